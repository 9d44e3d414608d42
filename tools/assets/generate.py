#!/usr/bin/python3
"""Regenerates every asset into a fresh folder, writes the catalogue and the contact sheets.

Usage: generate.py OUT_DIR [group ...]   (all groups when none is named)
Each group writes its files and returns its catalogue rows; a group named on the
command line is regenerated into OUT_DIR without touching the other groups' files,
which is only for working on one group (the full run replaces the whole folder)."""

import os
import shutil
import sys
import time
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common  # noqa: E402

GROUPS = ["pieces", "table", "lobby", "people", "emotes", "ui", "effects", "voices", "music", "text"]


def run_group(name, root):
    started = time.monotonic()
    module = __import__(name)
    cat = common.Catalogue(root)
    module.generate(root, cat)
    return name, cat.rows, time.monotonic() - started


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    out = os.path.abspath(sys.argv[1])
    groups = sys.argv[2:] or GROUPS
    full = not sys.argv[2:]
    work = out + ".new" if full else out
    if full:
        shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work, exist_ok=True)
    cat = common.Catalogue(work)
    started = time.monotonic()
    with ProcessPoolExecutor(max_workers=min(len(groups), os.cpu_count() or 2)) as pool:
        for name, rows, secs in pool.map(run_group, groups, [work] * len(groups)):
            print(f"{name}: {len(rows)} resources in {secs:.1f} s")
            cat.merge(rows)
    if full:
        cat.write()
        import sheets

        sheets.generate(work)
        shutil.rmtree(out, ignore_errors=True)
        os.rename(work, out)
    print(f"done in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
