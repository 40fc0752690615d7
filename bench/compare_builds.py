#!/usr/bin/python3
"""Times `tessara mesh` of two builds on the same parts, taking turns, to tell a change in speed from a busy machine.

    bench/compare_builds.py BEFORE AFTER [--rounds N] [--parts FOLDER] [--tier machined] [NAME...]

BEFORE and AFTER are two tessara programs. Each round meshes every part once by each program, the order of the two
changing from round to round, so that both see the same load. For each part it prints the best wall time and the
best processor time (user and system, the program and its children) of each, and their ratio AFTER/BEFORE; then the
medians over the parts, and the median of the ratios, the figure that a change in speed is judged by. A part that
either program fails is reported and left out.
"""
import argparse
import csv
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent


def mesh_once(program, step, output):
    """Wall and processor seconds of one mesh, or None when it fails."""
    start = time.perf_counter()
    child = subprocess.Popen([program, "mesh", str(step), "-o", str(output)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        return None
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("names", nargs="*")
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--parts", default=str(HERE.parent.parent / "shared" / "parts"))
    parser.add_argument("--tier", default="machined")
    args = parser.parse_intermixed_args()

    folder = pathlib.Path(args.parts)
    names = args.names or [row["name"] for row in csv.DictReader(open(folder / "parts.csv"))
                           if row["tier"] == args.tier]
    programs = [args.before, args.after]
    best = {name: [[float("inf")] * 2, [float("inf")] * 2] for name in names}
    failed = set()
    with tempfile.TemporaryDirectory() as scratch:
        for round_number in range(args.rounds):
            for name in names:
                for k in ([0, 1] if round_number % 2 == 0 else [1, 0]):
                    timing = mesh_once(programs[k], folder / f"{name}.step", pathlib.Path(scratch) / f"{k}.vtu")
                    if timing is None:
                        failed.add((name, programs[k]))
                        continue
                    for figure in range(2):
                        best[name][figure][k] = min(best[name][figure][k], timing[figure])

    for name, program in sorted(failed):
        print(f"failed: {program} on {name}", file=sys.stderr)
    kept = [name for name in names if all((name, program) not in failed for program in programs)]
    if not kept:
        sys.exit(1)
    print(f"{'part':24} {'wall before':>11} {'after':>7} {'ratio':>6}   {'cpu before':>10} {'after':>7} {'ratio':>6}")
    for name in kept:
        (wall, cpu) = best[name]
        print(f"{name:24} {wall[0]:11.3f} {wall[1]:7.3f} {wall[1] / wall[0]:6.3f}   "
              f"{cpu[0]:10.3f} {cpu[1]:7.3f} {cpu[1] / cpu[0]:6.3f}")
    for figure, label in ((0, "wall"), (1, "processor")):
        before = statistics.median(best[name][figure][0] for name in kept)
        after = statistics.median(best[name][figure][1] for name in kept)
        ratio = statistics.median(best[name][figure][1] / best[name][figure][0] for name in kept)
        print(f"median {label} time: before {before:.3f} s, after {after:.3f} s; median ratio {ratio:.3f}")
    print(f"{len(kept)} parts, {args.rounds} rounds; load average at the end {os.getloadavg()[0]:.1f} "
          f"on {os.cpu_count()} processors")


if __name__ == "__main__":
    main()
