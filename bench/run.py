#!/usr/bin/python3
"""Measures how fast the tessara program is, against the targets it is held to.

    bench/run.py BUILD [--parts FOLDER] [--json FILE] [--only studies]

- machined parts: `tessara mesh` at the default accuracy, whole process, median over the
  `machined` tier of FOLDER/parts.csv (or over the example parts when there is no such folder);
- cube_cyl at some 10,000, 100,000 and 1,000,000 elements: all meshing against the kit's own
  fill of the same surface, with time and peak memory for each element (the memory counted above
  the program's resident set with the coarsest mesh of the part);
- a static study of some 100,000 unknowns: load transfer and posts against the solver, and the
  solver against its factorisation;
- its modal twin, the same mesh and support for the lowest six modes: the solver against its
  factorisation and the solutions with the factor that the eigensolver asks for.

The factorisation and the solutions are timed by BUILD/bench/call_timer.so, preloaded into the
program, as is the kit's fill. The solver runs OpenBLAS and OpenMP on the caller's thread alone,
whatever OPENBLAS_NUM_THREADS, GOTO_NUM_THREADS or OMP_NUM_THREADS say; the benchmark states
what the environment sets, and leaves it as it finds it. A benchmark, not a test: it prints its figures and
judges them, and exits 1 only when the program fails.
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
    "static study": "loads and posts take less than the solver; the solver at most 1.3 times its factorisation",
    "modal study": "a figure beside the static one",
}


def blas_threads():
    """What the environment asks of the maths libraries' thread counts. The solver keeps to one thread whatever it
    asks."""
    asked = [f"{name}={os.environ[name]}" for name in ("OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS")
             if os.environ.get(name)]
    return {"setting": " ".join(asked) or "unset", "threads": 1, "openmp": 1}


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


def run_study(scratch, name):
    """Runs a study of the benchmark afresh: its summary, its steps' seconds and the timed calls."""
    output = pathlib.Path(scratch) / name
    done = run([tessara, "run", HERE / f"{name}_study.toml", "-o", output], scratch)
    if done["exit"]:
        sys.exit(f"the {name} study failed: {done['stderr'][-400:]}")
    summary = json.loads((output / "summary.json").read_text())
    steps = {step["name"]: step["seconds"] for step in summary["steps"]}
    seconds = {name: done["calls"].get(name, [0, 0.0])[1] for name in ("ordering", "analysis", "factorisation")}
    row = {"nodes": summary["mesh"]["nodes"], "elements": summary["mesh"]["elements"],
           "unknowns": 3 * summary["mesh"]["nodes"], "steps": steps, "whole_seconds": done["seconds"],
           **{f"{name}_seconds": value for name, value in seconds.items()},
           "solutions": done["calls"].get("solution", [0, 0.0])[0],
           "solution_seconds": done["calls"].get("solution", [0, 0.0])[1],
           "solver_over_factorisation": steps["solve"] / sum(seconds.values())}
    print(f"{name} study: {row['unknowns']} unknowns on {row['elements']} elements; steps " +
          ", ".join(f"{step} {time:.2f} s" for step, time in steps.items()) +
          f"; whole {done['seconds']:.2f} s; ordering {row['ordering_seconds']:.2f} s, symbolic analysis "
          f"{row['analysis_seconds']:.2f} s, numeric factorisation {row['factorisation_seconds']:.2f} s; "
          f"{row['solutions']} solutions with the factor {row['solution_seconds']:.2f} s; solver "
          f"{row['solver_over_factorisation']:.2f} times the factorisation", flush=True)
    return row, summary


def bench_static(scratch):
    row, _ = run_study(scratch, "static")
    around = row["steps"].get("loads", 0.0) + row["steps"].get("post", 0.0)
    row["loads_and_posts_seconds"] = around
    row["met"] = {"loads_and_posts": around < row["steps"]["solve"], "solver": row["solver_over_factorisation"] <= 1.3}
    print(f"static study: loads and posts {around:.2f} s; met {row['met']}")
    return row


def bench_modal(scratch):
    row, summary = run_study(scratch, "modal")
    row["frequencies"] = {name: result.get("frequency") for name, result in summary["results"].items()}
    print("modal study: " + ", ".join(f"{name} {hertz:.1f} Hz" for name, hertz in row["frequencies"].items()))
    return row


parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
parser.add_argument("build", type=pathlib.Path)
parser.add_argument("--parts", type=pathlib.Path, default=HERE.parent.parent / "shared" / "parts")
parser.add_argument("--json", type=pathlib.Path, help="also write every figure here")
parser.add_argument("--only", choices=["studies"], help="measure the static and modal studies alone")
args = parser.parse_args()
args.build = args.build.resolve()
args.parts = args.parts.resolve()
tessara = args.build / "bin" / "tessara"
cube_cyl = args.parts / "cube_cyl.step"

with tempfile.TemporaryDirectory() as scratch:
    figures = {"machine": {"processors": os.cpu_count(), "load_average": os.getloadavg(), "blas": blas_threads()},
               "targets": TARGETS}
    print(f"{os.cpu_count()} processors, load average {os.getloadavg()[0]:.1f}; OpenBLAS threads: "
          f"{figures['machine']['blas']['threads']} ({figures['machine']['blas']['setting']}); OpenMP threads: "
          f"{figures['machine']['blas']['openmp']}", flush=True)
    if not args.only:
        figures["machined"] = bench_machined(scratch)
        figures["cube_cyl"] = bench_cube_cyl(scratch) if cube_cyl.exists() else None
    figures["static"] = bench_static(scratch)
    figures["modal"] = bench_modal(scratch)
if args.json:
    args.json.write_text(json.dumps(figures, indent=1))
