#!/usr/bin/env python3
"""A night of play: headless clients that play by themselves (tessaro --autoplay)
against the development server, with faults on purpose.

Four clients (each its own data folder and device id) sit at one table, a
fifth plays at another with computer players. Every client reaches the server
through a TCP relay of this program, so that a connection can be cut under a
client (the relay closes both of its sockets) while everything else stays.
Every --cut-every games one client's connection is cut and it must come back
to its seat through the retry dialog; every --restart-every games the server
is stopped (SIGTERM, the second time SIGKILL) and started again on the same
data folder and ports, and every client must reach the lobby or its table
again. At the end it checks and prints:

- no client crashed or hung (a client that logs nothing for --hang-seconds);
- each client's chips, as its options window showed them last, equal the
  server's store, and the store's chip ledger adds up for every player;
- every round of four people moved chips only between them (its changes add
  up to zero), and all chips together changed only by the start and free
  chips and the rounds with computer players;
- no hand of another player was drawn face up before its round over (the
  dumps the clients print after their own turns);
- each client's resident memory after game 10 and after the last game, its
  frame time (median, 99th percentile) and its CPU while it waited in the
  waiting room for the others.

Exit code 0 when every check held. Run by hand (see bench/soak/README.md):

  bench/soak/soak.py --server build/server/app/tessaro-server --client build/app/tessaro --games 100
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

PAGE = os.sysconf("SC_PAGE_SIZE")
TICKS = os.sysconf("SC_CLK_TCK")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/statm") as f:
            return int(f.read().split()[1]) * PAGE / 1e6
    except OSError:
        return None


def rss_parts_mb(pid):
    """Resident memory by kind (RssAnon, RssFile, RssShmem of /proc/PID/status):
    what the program allocated, pages of files it maps (a font), shared memory."""
    parts = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("RssAnon", "RssFile", "RssShmem"):
                    parts[key[3:].lower()] = int(value.split()[0]) / 1e3
    except (OSError, ValueError, IndexError):
        return None
    return parts or None


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except OSError:
        return None


class Relay:
    """Listens on a port of its own and passes each connection on to the server."""

    def __init__(self, upstream):
        self.upstream = upstream  # a callable: the server's current port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.open = []  # pairs of sockets of the live connections
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            try:
                server = socket.create_connection(("127.0.0.1", self.upstream()), timeout=5)
                server.settimeout(None)
            except OSError:
                client.close()  # the server is down: the client sees its connection fail
                continue
            pair = (client, server)
            with self.lock:
                self.open.append(pair)
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self._pump, args=(a, b, pair), daemon=True).start()

    def _pump(self, src, dst, pair):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                dst.sendall(data)
        except OSError:
            pass
        self._close(pair)

    def _close(self, pair):
        with self.lock:
            if pair in self.open:
                self.open.remove(pair)
        for s in pair:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()

    def cut(self):
        """Closes every live connection; the number closed."""
        with self.lock:
            pairs = list(self.open)
        for pair in pairs:
            self._close(pair)
        return len(pairs)


GAME_OVER = re.compile(r"Autoplay: game (\d+) over")
CHIPS = re.compile(r"Autoplay: chips (\d+) \(the options window\)")
LOGIN = re.compile(r'"Job_Id":"TRet_Login","UID":(\d+)')
MEMORY = re.compile(r"Memory: after game (\d+): heap ([\d.]+) MB in use")
FRAME = re.compile(r"Frame time: median ([\d.]+) ms, 99th percentile ([\d.]+) ms over (\d+) frames")


class Client:
    def __init__(self, index, args, folder, relay, upload_port, ca, room, games):
        self.index = index
        self.name = f"client{index}"
        self.data = os.path.join(folder, self.name)
        os.makedirs(self.data, exist_ok=True)
        with open(os.path.join(self.data, "tessaro.conf"), "w") as f:
            f.write(f"device_id = soak-device-{index}\n")
        self.log_path = os.path.join(folder, self.name + ".log")
        self.log = open(self.log_path, "w")
        command = [args.client, "--headless", "--autoplay", "--games", str(games), "--seed", str(index),
                   "--room", str(room), "--data-dir", self.data, "--host", "127.0.0.1", "--port",
                   str(relay.port), "--upload-port", str(upload_port), "--ca-file", ca, "--size", args.size]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, errors="replace")
        self.relay = relay
        self.games = 0
        self.rss = {}
        self.rss_parts = {}
        self.heap = {}  # MB in use, as the client counts it after each game
        self.chips = None
        self.uid = None
        self.frame = None
        self.last_line = time.monotonic()
        self.retries = 0
        self.scenes = []
        self.face_up = []
        self.dumps = 0
        self.own_turn_since_over = False
        self.cuts = []  # per cut: [time, retried, back]
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.process.stdout:
            self.log.write(line)
            self.last_line = time.monotonic()
            self._take(line)
        self.log.flush()

    def _take(self, line):
        with self.lock:
            if line.startswith("dump: "):
                self._check_dump(line[6:])
                return
            if line.startswith("scene: "):
                self.scenes.append(line[7:].strip())
            m = GAME_OVER.search(line)
            if m:
                self.games = int(m.group(1))
                self.own_turn_since_over = False
                self.rss[self.games] = rss_mb(self.process.pid)
                self.rss_parts[self.games] = rss_parts_mb(self.process.pid)
                return
            if "Autoplay: my turn" in line:
                self.own_turn_since_over = True
            if "Rcv:TTessaro_Service  TEvent_RoundOver" in line:
                self.own_turn_since_over = False  # the hands are shown from here on
            if "Autoplay: the connection is lost" in line:
                self.retries += 1
                for cut in self.cuts:
                    cut[1] = True
            if "Autoplay: my turn" in line or GAME_OVER.search(line):
                for cut in self.cuts:
                    cut[2] = cut[2] or cut[1]
            m = MEMORY.search(line)
            if m:
                self.heap[int(m.group(1))] = float(m.group(2))
            m = CHIPS.search(line)
            if m:
                self.chips = int(m.group(1))
            m = LOGIN.search(line)
            if m:
                self.uid = int(m.group(1))
            m = FRAME.search(line)
            if m:
                self.frame = (float(m.group(1)), float(m.group(2)), int(m.group(3)))

    def _check_dump(self, text):
        try:
            hand = json.loads(text)
        except ValueError:
            return
        self.dumps += 1
        if not self.own_turn_since_over:
            return  # dumped after a round over: the hands are shown on purpose
        for piece in hand.get("children", []):
            sprite = piece.get("sprite") or ""
            if piece["name"].startswith("Pa (") and piece.get("active") and not sprite.endswith("/00"):
                self.face_up.append((self.games, hand["name"], piece["name"], sprite))

    def alive(self):
        return self.process.poll() is None


class Soak:
    def __init__(self, args):
        self.args = args
        self.folder = args.out or tempfile.mkdtemp(prefix="tessaro-soak-")
        os.makedirs(self.folder, exist_ok=True)
        self.server_data = os.path.join(self.folder, "server")
        self.game_port = free_port()
        self.upload_port = free_port()
        self.server = None
        self.server_log = open(os.path.join(self.folder, "server.log"), "a")
        self.restarts = []
        self.faults = []
        self.started = time.monotonic()

    def say(self, text):
        print(f"[{time.monotonic() - self.started:7.1f} s] {text}", flush=True)

    # ---- the server
    def start_server(self):
        a = self.args
        command = [a.server, "--data-dir", self.server_data, "--port", str(self.game_port), "--upload-port",
                   str(self.upload_port), "--seed", "8", "--turn-time-ms", str(a.turn_ms), "--claim-time-ms",
                   str(a.claim_ms), "--join-wait-time-ms", str(a.join_ms)]
        for _ in range(50):
            self.server = subprocess.Popen(command, stdout=self.server_log, stderr=subprocess.STDOUT)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and self.server.poll() is None:
                try:
                    socket.create_connection(("127.0.0.1", self.game_port), timeout=1).close()
                    return
                except OSError:
                    time.sleep(0.1)
            self.server.kill()
            self.server.wait()
            time.sleep(0.5)  # a port still held by the one before
        raise SystemExit("the development server did not start")

    def restart_server(self, kill):
        how = "SIGKILL" if kill else "SIGTERM"
        self.say(f"server: stopped by {how}, then started again on the same data folder")
        self.end(self.server, "the server", signal.SIGKILL if kill else signal.SIGTERM, 20)
        self.start_server()
        self.restarts.append({"how": how, "at": time.monotonic(), "seen": {}})

    # ---- the run
    def run(self):
        a = self.args
        self.start_server()
        ca = os.path.join(self.server_data, "tls", "ca.pem")
        relays = [Relay(lambda: self.game_port) for _ in range(a.clients + a.extra)]
        # The extra client plays at a table of its own, with computer players, until the others are done.
        self.clients = []
        for i in range(a.clients + a.extra):
            room, games = (1, a.games) if i < a.clients else (2 + i - a.clients, 1 << 20)
            self.clients.append(Client(i + 1, a, self.folder, relays[i], self.upload_port, ca, room, games))
            if i == a.clients - 2 and a.figures:
                self.wait_figures()
            time.sleep(1)
        table = self.clients[:a.clients]
        self.say(f"{len(self.clients)} clients started; logs in {self.folder}")
        cuts_done = restarts_done = 0
        next_cut, next_restart = a.cut_every, a.restart_every
        shown = 0
        deadline = time.monotonic() + a.minutes * 60
        self.four_until = None  # the time the first of the four left: the table had four people until then
        while any(c.alive() for c in table):
            time.sleep(0.5)
            if self.four_until is None and not all(c.alive() for c in table):
                self.four_until = time.time()
            games = max(c.games for c in table)
            if games != shown:
                shown = games
                self.say(f"game {games} over; " + ", ".join(f"{c.name} {c.games}" for c in table))
            self.watch_hangs()
            if games >= next_cut and games < a.games and cuts_done < a.max_cuts:
                victim = table[cuts_done % len(table)]
                closed = victim.relay.cut()
                self.say(f"{victim.name}: its connection cut ({closed} closed)")
                with victim.lock:
                    victim.cuts.append([time.monotonic(), False, False])
                cuts_done += 1
                next_cut += a.cut_every
            if games >= next_restart and games < a.games and restarts_done < a.max_restarts:
                self.restart_server(kill=restarts_done == 1)
                restarts_done += 1
                next_restart += a.restart_every
            if time.monotonic() > deadline:
                self.faults.append(f"the run did not end within {a.minutes} minutes")
                break
        for c in self.clients:
            self.stop(c)
        self.end(self.server, "the server", signal.SIGTERM, 20)
        for c in self.clients:
            c.thread.join(10)
        return self.report(table)

    def wait_figures(self):
        """CPU of the clients that wait in the waiting room for the others."""
        time.sleep(self.args.settle)
        waiting = [c for c in self.clients if c.alive()]
        before = [cpu_seconds(c.process.pid) for c in waiting]
        t0 = time.monotonic()
        time.sleep(self.args.idle_seconds)
        spent = time.monotonic() - t0
        self.idle_cpu = [(c.name, (cpu_seconds(c.process.pid) - b) / spent * 100) for c, b in zip(waiting, before)]

    def watch_hangs(self):
        now = time.monotonic()
        for c in self.clients:
            if c.alive() and now - c.last_line > self.args.hang_seconds:
                self.faults.append(f"{c.name} hung: nothing logged for {self.args.hang_seconds} s")
                c.process.kill()

    def stop(self, client):
        self.end(client.process, client.name, signal.SIGTERM, 30)

    def end(self, process, name, sig, seconds):
        """Sends the signal and waits; a process that does not end is a fault, and killed."""
        if process.poll() is None:
            process.send_signal(sig)
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.faults.append(f"{name} did not end on {signal.Signals(sig).name}")
            process.kill()
            process.wait()

    def end_all(self):
        """Nothing this run started outlives it."""
        for p in [c.process for c in getattr(self, "clients", [])] + [self.server]:
            if p and p.poll() is None:
                p.kill()
                p.wait()

    # ---- the checks
    def report(self, table):
        a = self.args
        print("\n==== soak figures ====")
        print(f"machine: {os.cpu_count()} cores, load average {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
        print(f"time: {(time.monotonic() - self.started) / 60:.1f} min, server restarts: "
              + ", ".join(r["how"] for r in self.restarts))
        for c in self.clients:
            code = c.process.returncode
            if code not in (0, -signal.SIGTERM) or (c in table and code != 0):
                self.faults.append(f"{c.name} ended with {code}")
            if c in table and c.games < a.games:
                self.faults.append(f"{c.name} played {c.games} of {a.games} games")
            first = c.rss.get(min(10, a.games))
            last = c.rss.get(c.games)
            grow = last - first if first is not None and last is not None else None
            if a.figures and c in table and grow is not None and a.games >= 10 and grow > a.rss_mb:
                self.faults.append(f"{c.name}: resident memory grew {grow:.1f} MB from game 10 to {c.games}")
            heap_first, heap_last = c.heap.get(min(10, a.games)), c.heap.get(c.games)
            heap_grow = heap_last - heap_first if heap_first is not None and heap_last is not None else None
            frame = c.frame or (0, 0, 0)
            if a.figures and c.frame and frame[1] > a.frame_ms:
                self.faults.append(f"{c.name}: frame time 99th percentile {frame[1]} ms")
            for cut in c.cuts:
                if not cut[1] or not cut[2]:
                    self.faults.append(f"{c.name}: after its cut connection, retried {cut[1]}, back at the table {cut[2]}")
            if c.face_up:
                self.faults.append(f"{c.name}: another hand face up before its round over: {c.face_up[:3]}")
            print(f"{c.name}: exit {code}, games {c.games}, retries {c.retries}, cuts {len(c.cuts)}, "
                  f"RSS game {min(10, a.games)} {first and round(first, 1)} MB, last {last and round(last, 1)} MB"
                  f" (growth {grow and round(grow, 2)} MB), heap in use {heap_first} MB, last {heap_last} MB"
                  f" (growth {heap_grow and round(heap_grow, 2)} MB), frame median {frame[0]} ms p99 {frame[1]} ms over "
                  f"{frame[2]} frames, hands dumped {c.dumps}, chips shown {c.chips}, uid {c.uid}")
            parts_first, parts_last = c.rss_parts.get(min(10, a.games)), c.rss_parts.get(c.games)
            if parts_first and parts_last:
                print(f"{c.name}: resident by kind, game {min(10, a.games)} -> last: " + ", ".join(
                    f"{kind} {parts_first.get(kind, 0):.1f} -> {parts_last.get(kind, 0):.1f} MB"
                    for kind in ("anon", "file", "shmem")))
        for name, cpu in getattr(self, "idle_cpu", []):
            print(f"{name}: CPU while waiting for the others {cpu:.1f} % of a core")
            if cpu > a.idle_cpu:
                self.faults.append(f"{name}: CPU while waiting {cpu:.1f} % of a core")
        self.check_store(table)
        print("\n".join(["faults:"] + ["  " + f for f in self.faults]) if self.faults else "faults: none")
        return 1 if self.faults else 0

    def check_store(self, table):
        db = sqlite3.connect(os.path.join(self.server_data, "tessaro.db"))
        users = dict(db.execute("SELECT uid, chip FROM users"))
        for c in table:
            if c.uid is None or c.chips is None:
                self.faults.append(f"{c.name}: no chips or no user id seen")
            elif users.get(c.uid) != c.chips:
                self.faults.append(f"{c.name}: shows {c.chips} chips, the store has {users.get(c.uid)}")
        for uid, chip, ledger, last in db.execute(
                "SELECT u.uid, u.chip, SUM(c.delta), (SELECT total FROM chips WHERE uid = u.uid ORDER BY id DESC "
                "LIMIT 1) FROM users u JOIN chips c ON c.uid = u.uid GROUP BY u.uid"):
            if chip != ledger or chip != last:
                self.faults.append(f"user {uid}: {chip} chips, the ledger adds up to {ledger}, last total {last}")
        people = {c.uid for c in table}
        rows = db.execute("SELECT uid, delta, reason, at FROM chips ORDER BY id").fetchall()
        # A round's changes are stored together, one row a person, in one
        # second: consecutive rows of one table and time where nobody comes
        # twice (the rounds of one table are many seconds apart).
        rounds = []
        for uid, delta, reason, at in rows:
            last = rounds[-1] if rounds else None
            if last and last["reason"] == reason and abs(at - last["at"]) <= 1 and uid not in last["uids"]:
                last["uids"].add(uid)
                last["sum"] += delta
            else:
                rounds.append({"reason": reason, "uids": {uid}, "sum": delta, "at": at})
        four_until = self.four_until or time.time()
        four = [r for r in rounds if r["reason"] == "table 1-1" and r["uids"] <= people and r["at"] < four_until]
        unbalanced = [r for r in four if r["sum"] != 0]
        by_reason = {}
        for r in rounds:
            kind = r["reason"] if not r["reason"].startswith("table") else (
                "rounds of four people" if r in four else "rounds with computer players")
            by_reason[kind] = by_reason.get(kind, 0) + r["sum"]
        total = sum(users.values())
        print(f"store: {len(users)} players, {total} chips in all = " +
              " + ".join(f"{v} ({k})" for k, v in sorted(by_reason.items())))
        print(f"rounds settled at the table of four: {len(four)}, whose changes do not add up to zero: "
              f"{len(unbalanced)}")
        if unbalanced:
            self.faults.append(f"rounds of four people that moved chips in or out: {unbalanced[:3]}")
        if total != sum(by_reason.values()):
            self.faults.append(f"all chips {total}, the ledger's changes {sum(by_reason.values())}")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--server", required=True)
    p.add_argument("--client", required=True)
    p.add_argument("--games", type=int, default=100)
    p.add_argument("--clients", type=int, default=4)
    p.add_argument("--extra", type=int, default=1, help="clients at tables with computer players")
    p.add_argument("--cut-every", type=int, default=10)
    p.add_argument("--restart-every", type=int, default=25)
    p.add_argument("--max-cuts", type=int, default=1 << 30)
    p.add_argument("--max-restarts", type=int, default=1 << 30)
    p.add_argument("--turn-ms", type=int, default=2000)
    p.add_argument("--claim-ms", type=int, default=2000)
    p.add_argument("--join-ms", type=int, default=60000)
    p.add_argument("--size", default="1280x720")
    p.add_argument("--minutes", type=float, default=240)
    p.add_argument("--hang-seconds", type=float, default=120)
    p.add_argument("--settle", type=float, default=15, help="seconds before the waiting clients are measured")
    p.add_argument("--idle-seconds", type=float, default=10)
    p.add_argument("--rss-mb", type=float, default=5)
    p.add_argument("--frame-ms", type=float, default=8)
    p.add_argument("--idle-cpu", type=float, default=3)
    p.add_argument("--no-figures", dest="figures", action="store_false",
                   help="checks only what must hold on any machine: no figure is measured against its bound")
    p.add_argument("--out", help="folder of the logs and the server's data (default: a new temporary one)")
    args = p.parse_args()
    soak = Soak(args)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))  # ends through the finally below
    try:
        code = soak.run()
    finally:
        soak.end_all()
    if code == 0 and not args.out:
        shutil.rmtree(soak.folder, ignore_errors=True)
    elif code != 0:
        print(f"logs and the server's data: {soak.folder}")
    sys.exit(code)


if __name__ == "__main__":
    main()
