#!/usr/bin/env python3
"""Counts what the slow frames of client logs did.

A client logs each frame over 8 ms as
  Slow frame N: T ms (drawing D ms, main thread CPU C ms): NOTE, NOTE x2 (M ms), ...; drawn whole ...: ...
and its frame-time summary at the end. For each log this prints the summary,
how many slow frames there were by length, how many waited (their main
thread's CPU under 60 % of their time: the machine was busy, or a disk or a
pipe held them), and per kind of note the frames it came in and the time it
took in them ("nothing noted": drawing only), and how the slow frames were
drawn (whole or in parts; the counts after "drawn ..." are not split up).

  bench/soak/slow_frames.py OUT/client1.log OUT/client2.log ...
"""

import collections
import re
import sys

SLOW = re.compile(r"Slow frame (\d+): ([\d.]+) ms \(drawing ([\d.]+) ms, main thread CPU ([\d.]+) ms\)(?:: (.*))?")
NOTE = re.compile(r"^(.*?)(?: x\d+)?(?: \(([\d.]+) ms\))?$")
SUMMARY = re.compile(r"Frame time: (.*)")
BUCKETS = ((16, "8-16 ms"), (33, "16-33 ms"), (50, "33-50 ms"), (float("inf"), "50 ms or more"))


def kind_of(note):
    """A note without its count and time; a template's or a scene's name stays."""
    m = NOTE.match(note.strip())
    return m.group(1), float(m.group(2) or 0)


def split_drawing(line):
    """The line without how the frame was drawn, and that ("drawn whole" or
    "drawn partial"), which the renderer adds last, after "; ", with its own
    commas (a note may have "drawn" in it too)."""
    at = line.rfind("; drawn ")
    if at < 0:
        return line, ""
    return line[:at], " ".join(line[at + 2:].split(" ")[:2]).rstrip(",:")


def summarize(path):
    frames = 0
    waited = 0
    lengths = collections.Counter()
    kinds = collections.Counter()
    kind_ms = collections.Counter()
    drawings = collections.Counter()
    summary = None
    with open(path, errors="replace") as log:
        for line in log:
            head, drawn = split_drawing(line.rstrip("\n"))
            m = SLOW.search(head)
            if m:
                frames += 1
                ms, cpu = float(m.group(2)), float(m.group(4))
                waited += cpu < 0.6 * ms
                lengths[next(name for bound, name in BUCKETS if ms < bound)] += 1
                notes = m.group(5) or ""
                if drawn:
                    drawings[drawn] += 1
                seen = set()
                for note in filter(str.strip, notes.split(", ")):
                    kind, took = kind_of(note)
                    if kind != "log line":
                        seen.add(kind)
                        kind_ms[kind] += took
                for kind in seen or {"nothing noted"}:
                    kinds[kind] += 1
                continue
            m = SUMMARY.search(line)
            if m:
                summary = m.group(1)
    print(f"{path}: {summary or 'no frame-time summary (the client did not end)'}")
    print(f"  {frames} slow frames: " + ", ".join(f"{lengths[name]} of {name}" for _, name in BUCKETS) +
          f"; {waited} waited")
    for kind, count in kinds.most_common(15):
        took = f", {kind_ms[kind]:.0f} ms in all" if kind_ms[kind] else ""
        print(f"  {count:6d} frames  {kind}{took}")
    for drawn, count in drawings.most_common():
        print(f"  {count:6d} frames  {drawn}")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for path in sys.argv[1:]:
        summarize(path)


if __name__ == "__main__":
    main()
