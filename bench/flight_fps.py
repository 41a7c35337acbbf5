#!/usr/bin/env python3
"""Frame rate of a flight of one or more vtrnative binaries, side by side.

Each binary flies the mission (a direct start, 1280x720, --fps) for --seconds; the once-a-second
"N fps" lines after the first --skip are its figures. The runs are interleaved so that the
machine's load falls on all alike. Prints each binary's median frames a second and the ratio
against the first binary.

    taskset -c 0-3 bench/flight_fps.py --res DEMO/RESOURCE.RES OLD/vtrnative NEW/vtrnative

Offscreen SDL and Mesa's software renderer unless SDL_VIDEODRIVER says otherwise; llvmpipe
starts as many threads as the process may use cores (pin it with taskset).
"""
import argparse
import os
import re
import statistics
import subprocess

FPS = re.compile(r"vtrnative: ([0-9.]+) fps")


def run_once(binary, res, mission, seconds, skip):
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    try:
        done = subprocess.run([binary, "--res", res, "--fps", mission], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              timeout=seconds)
        err = done.stderr
    except subprocess.TimeoutExpired as e:
        err = e.stderr.decode() if isinstance(e.stderr, bytes) else (e.stderr or "")
    return [float(m.group(1)) for m in FPS.finditer(err)][skip:]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--res", required=True)
    ap.add_argument("--mission", default="QMC01")
    ap.add_argument("--seconds", type=float, default=12)
    ap.add_argument("--skip", type=int, default=2, help="first figures left out (the load)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("binaries", nargs="+")
    args = ap.parse_args()
    figures = {b: [] for b in args.binaries}
    for _ in range(args.runs):
        for b in args.binaries:
            figures[b] += run_once(b, args.res, args.mission, args.seconds, args.skip)
    base = None
    for b in args.binaries:
        if not figures[b]:
            print(f"{b}: no frame-rate figures")
            continue
        median = statistics.median(figures[b])
        base = base or median
        print(f"{median:7.2f} fps  ratio {median / base:5.3f}  ({len(figures[b])} figures)  {b}")


if __name__ == "__main__":
    main()
