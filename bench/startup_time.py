#!/usr/bin/env python3
"""Start-up to the first menu frame of one or more vtrnative binaries, side by side.

Each binary runs with VTR_STARTUP_TRACE=exit (the process ends after its first frame) on the
given data folder with --nointro, the runs interleaved so that the machine's load falls on all
alike. Prints, per binary, the medians of the time from exec to the first frame shown and of
each traced phase, and the ratio of each binary's total against the first one's.

    bench/startup_time.py --res DEMO/RESOURCE.RES --runs 15 OLD/vtrnative NEW/vtrnative

Pin it like the other figures: taskset -c 0-3 bench/startup_time.py ...
"""
import argparse
import os
import re
import statistics
import subprocess
import time

LINE = re.compile(r"startup:\s+([0-9.]+) ms\s+(.+?)\s+([0-9.]+) ms$")
START = re.compile(r"startup: process start at (\d+) ns")


def run_once(binary, res, extra):
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env["VTR_STARTUP_TRACE"] = "exit"
    before = time.monotonic_ns()
    done = subprocess.run([binary, "--res", res, "--nointro", *extra], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          timeout=60)
    phases = {}
    start = None
    shown = None
    for line in done.stderr.splitlines():
        if m := START.match(line):
            start = int(m.group(1))
        elif m := LINE.match(line):
            phases[m.group(2)] = float(m.group(3))
            if m.group(2) == "first frame shown":
                shown = float(m.group(1))
    if start is None or shown is None:
        raise SystemExit(f"{binary}: no first frame in its trace:\n{done.stderr}")
    # Exec and the dynamic loader come before the program's own first clock reading.
    phases["loader (exec to program start)"] = (start - before) / 1e6
    phases["total (exec to first frame)"] = (start - before) / 1e6 + shown
    return phases


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--res", required=True)
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("binaries", nargs="+")
    ap.add_argument("--arg", dest="extra", action="append", default=[],
                    help="one more argument for every run (repeatable)")
    args = ap.parse_args()
    results = {b: [] for b in args.binaries}
    for _ in range(args.runs):
        for b in args.binaries:
            results[b].append(run_once(b, args.res, args.extra))
    totals = {}
    for b in args.binaries:
        print(f"{b} ({args.runs} runs, medians):")
        names = list(results[b][0].keys())
        for name in names:
            values = [r[name] for r in results[b] if name in r]
            print(f"  {name:34s} {statistics.median(values):8.2f} ms")
        totals[b] = statistics.median(r["total (exec to first frame)"] for r in results[b])
    base = totals[args.binaries[0]]
    for b in args.binaries:
        print(f"total {totals[b]:8.2f} ms  ratio {totals[b] / base:5.3f}  {b}")


if __name__ == "__main__":
    main()
