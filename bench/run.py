#!/usr/bin/python3
"""Measures how fast the tessara program is, against the targets it is held to.

    bench/run.py BUILD [--parts FOLDER] [--json FILE]

- machined parts: `tessara mesh` at the default accuracy, whole process, median over the
  `machined` tier of FOLDER/parts.csv (or over the example parts when there is no such folder);
- cube_cyl at some 10,000, 100,000 and 1,000,000 elements: all meshing against the kit's own
  fill of the same surface, with time and peak memory for each element (the memory counted above
  the program's resident set with the coarsest mesh of the part);
- a static study of some 100,000 unknowns: load transfer and posts against the solver, and the
  solver against its factorisation.

The kit's fill and the factorisation are timed by BUILD/bench/call_timer.so, preloaded into the
program. A benchmark, not a test: it prints its figures and judges them, and exits 1 only when
the program fails.
"""
import argparse
import csv
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent

# Sliders of cube_cyl for some 10,000, 100,000 and 1,000,000 elements. Where the finest refuses,
# the next is measured in its place, and the refusal is reported.
CUBE_CYL_SLIDERS = {"10k": [1.2], "100k": [2.35], "1M": [2.8, 2.6]}

# The coarsest mesh of cube_cyl (some hundred elements): the program's resident set before the elements, that is
# the libraries, the part and the services, which the memory for each element is counted above.
START_SLIDER = -1

TARGETS = {
    "machined median": "under 0.5 s",
    "cube_cyl 100k": "all meshing at most 4 times the kit's fill",
    "cube_cyl 10k and 1M": "time for each element at most double that at 100k; under 1.5 KB an element",
    "static study": "loads and posts take less than the solver; the solver under 3 times its factorisation",
}


def run(command, scratch):
    """Runs the program with the timer preloaded: wall seconds, the peak resident KB of the program and of the
    kit's process, whichever is larger, the exit code, the output and the timed calls."""
    calls_file, peak_file = pathlib.Path(scratch) / "calls.txt", pathlib.Path(scratch) / "peak.txt"
    calls_file.unlink(missing_ok=True)
    environment = dict(os.environ, LD_PRELOAD=str(args.build / "bench" / "call_timer.so"),
                       TESSARA_CALL_TIMES=str(calls_file))
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file, *command], cwd=scratch, env=environment,
                          capture_output=True, text=True, check=False)
    seconds = time.perf_counter() - start
    calls = {}
    if calls_file.exists():
        for line in calls_file.read_text().split("\n"):
            if line:
                name, count, spent = line.split()
                total = calls.setdefault(name, [0, 0.0])
                total[0] += int(count)
                total[1] += float(spent)
    return {"seconds": seconds, "exit": done.returncode, "stdout": done.stdout, "stderr": done.stderr,
            "calls": calls, "peak_kb": int(peak_file.read_text().split()[-1])}


def mesh_counts(stdout):
    counts = dict(line.split()[:2] for line in stdout.splitlines() if line.strip())
    return int(counts.get("nodes", 0)), int(counts.get("elements", 0))


def machined_parts():
    table = args.parts / "parts.csv"
    if table.exists():
        return [args.parts / f"{row['name']}.step" for row in csv.DictReader(open(table)) if row["tier"] == "machined"]
    return sorted((HERE.parent / "examples").glob("*.step"))


def bench_machined(scratch):
    rows = []
    for part in machined_parts():
        done = run([tessara, "mesh", part, "-o", "mesh.vtu"], scratch)
        if done["exit"]:
            print(f"  {part.stem:24} refused", flush=True)
            continue
        rows.append({"part": part.stem, "seconds": done["seconds"], "elements": mesh_counts(done["stdout"])[1]})
        print(f"  {part.stem:24} {done['seconds']:6.2f} s {rows[-1]['elements']:8} elements", flush=True)
    median = statistics.median(row["seconds"] for row in rows)
    print(f"machined median {median:.3f} s over {len(rows)} parts (target under 0.5 s)")
    return {"parts": rows, "median_seconds": median, "met": median < 0.5}


def mesh_cube_cyl(scratch, slider, start=None):
    command = [tessara, "mesh", cube_cyl, "--accuracy", str(slider), "-o", "mesh.vtu"]
    done = run(command, scratch)
    if done["exit"]:
        return {"slider": slider, "refused": " ".join(done["stderr"].split("\n")[-2:]).strip()[-200:]}
    nodes, elements = mesh_counts(done["stdout"])
    kit = done["calls"].get("kit_fill", [0, 0.0])[1]
    kb = done["peak_kb"]
    row = {"slider": slider, "nodes": nodes, "elements": elements, "seconds": done["seconds"], "kit_seconds": kit,
           "kit_ratio": done["seconds"] / kit if kit else None, "us_per_element": 1e6 * done["seconds"] / elements,
           "peak_kb": kb, "kb_per_element": kb / elements}
    if start:
        row["kb_per_element_above_start"] = (kb - start["peak_kb"]) / (elements - start["elements"])
    return row


def bench_cube_cyl(scratch):
    start = mesh_cube_cyl(scratch, START_SLIDER)
    if "refused" in start:
        sys.exit(f"cube_cyl at slider {START_SLIDER} failed: {start['refused']}")
    print(f"  cube_cyl start slider {START_SLIDER}: {start['elements']} elements, peak {start['peak_kb']} KB",
          flush=True)
    sizes = {}
    for size, sliders in CUBE_CYL_SLIDERS.items():
        refusals = []
        for slider in sliders:
            row = mesh_cube_cyl(scratch, slider, start)
            if "refused" not in row:
                break
            refusals.append(row)
            print(f"  cube_cyl at {slider}: refused: {row['refused']}", flush=True)
        row["refusals"] = refusals
        sizes[size] = row
        if "refused" not in row:
            print(f"  cube_cyl {size:5} slider {row['slider']}: {row['elements']:8} elements {row['seconds']:7.2f} s, "
                  f"kit {row['kit_seconds']:.2f} s ({row['kit_ratio']:.2f} times), "
                  f"{row['us_per_element']:.1f} us an element; {row['kb_per_element_above_start']:.2f} KB an element "
                  f"above the start ({row['kb_per_element']:.2f} KB with it)", flush=True)
    middle = sizes["100k"]
    ends = [sizes[size] for size in ("10k", "1M") if "refused" not in sizes[size]]
    met = {
        "kit_ratio": "refused" not in middle and middle["kit_ratio"] <= 4,
        "time_per_element": "refused" not in middle
        and all(row["us_per_element"] <= 2 * middle["us_per_element"] for row in ends),
        "memory_per_element": all(row["kb_per_element_above_start"] < 1.5
                                  for row in [middle, *ends] if "refused" not in row),
    }
    print(f"cube_cyl: kit ratio met {met['kit_ratio']}, time for each element met {met['time_per_element']}, "
          f"memory for each element met {met['memory_per_element']}")
    return {"start": start, "sizes": sizes, "met": met}


def bench_static(scratch):
    output = pathlib.Path(scratch) / "static"
    done = run([tessara, "run", HERE / "static_study.toml", "-o", output], scratch)
    if done["exit"]:
        sys.exit(f"the static study failed: {done['stderr'][-400:]}")
    summary = json.loads((output / "summary.json").read_text())
    steps = {step["name"]: step["seconds"] for step in summary["steps"]}
    solve = steps["solve"]
    around = steps.get("loads", 0.0) + steps.get("post", 0.0)
    analysis = done["calls"].get("analysis", [0, 0.0])[1]
    factorisation = done["calls"].get("factorisation", [0, 0.0])[1]
    row = {"nodes": summary["mesh"]["nodes"], "elements": summary["mesh"]["elements"],
           "unknowns": 3 * summary["mesh"]["nodes"], "steps": steps, "whole_seconds": done["seconds"],
           "analysis_seconds": analysis, "factorisation_seconds": factorisation,
           "loads_and_posts_seconds": around,
           "solver_over_factorisation": solve / (analysis + factorisation)}
    row["met"] = {"loads_and_posts": around < solve, "solver": row["solver_over_factorisation"] < 3}
    print(f"static study: {row['unknowns']} unknowns on {row['elements']} elements; steps " +
          ", ".join(f"{name} {seconds:.2f} s" for name, seconds in steps.items()) +
          f"; whole {done['seconds']:.2f} s; ordering and symbolic analysis {analysis:.2f} s, "
          f"numeric factorisation {factorisation:.2f} s; solver {row['solver_over_factorisation']:.2f} times "
          f"the factorisation; met {row['met']}")
    return row


parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
parser.add_argument("build", type=pathlib.Path)
parser.add_argument("--parts", type=pathlib.Path, default=HERE.parent.parent / "shared" / "parts")
parser.add_argument("--json", type=pathlib.Path, help="also write every figure here")
args = parser.parse_args()
args.build = args.build.resolve()
args.parts = args.parts.resolve()
tessara = args.build / "bin" / "tessara"
cube_cyl = args.parts / "cube_cyl.step"

with tempfile.TemporaryDirectory() as scratch:
    figures = {"machine": {"processors": os.cpu_count()}, "targets": TARGETS}
    figures["machined"] = bench_machined(scratch)
    figures["cube_cyl"] = bench_cube_cyl(scratch) if cube_cyl.exists() else None
    figures["static"] = bench_static(scratch)
if args.json:
    args.json.write_text(json.dumps(figures, indent=1))
