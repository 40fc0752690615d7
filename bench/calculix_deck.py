#!/usr/bin/python3
"""Writes an input deck for CalculiX from the benchmark's static study, to time another solver on the same mesh.

    bench/calculix_deck.py RESULTS.vtu DECK.inp [--modes N]

RESULTS.vtu is what `tessara run bench/static_study.toml` wrote. The nodes that the study's fixed support holds (those
that its displacement leaves exactly at rest) are held; the study's 1000 N along x is shared equally among the nodes
of the loaded hole, the cylinder of radius 8 mm round the line y = 20 mm, z = 42 mm. With --modes the deck asks for the
lowest N modes instead, as the modal study does. Units are millimetres, newtons and tonnes. The deck is for timing: the
bearing load's own distribution is not carried over, and it changes the solver's work not at all.
"""
import argparse

import meshio
import numpy as np

parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
parser.add_argument("results")
parser.add_argument("deck")
parser.add_argument("--modes", type=int)
args = parser.parse_args()

mesh = meshio.read(args.results)
points, elements = mesh.points, mesh.cells_dict["tetra10"]
held = np.flatnonzero(np.all(mesh.point_data["displacement"] == 0.0, axis=1))
radius = np.hypot(points[:, 1] - 20.0, points[:, 2] - 42.0)
hole = np.flatnonzero((np.abs(radius - 8.0) < 1e-3) & (points[:, 0] < 8.0 + 1e-6))

with open(args.deck, "w") as deck:
    deck.write("*NODE\n")
    deck.writelines(f"{n + 1}, {x!r}, {y!r}, {z!r}\n" for n, (x, y, z) in enumerate(points))
    # Both number a quadratic tetrahedron's nodes alike: the corners, then the edges 01, 12, 20, 03, 13, 23.
    deck.write("*ELEMENT, TYPE=C3D10, ELSET=EALL\n")
    deck.writelines(f"{e + 1}, " + ", ".join(str(n + 1) for n in nodes) + "\n" for e, nodes in enumerate(elements))
    deck.write("*NSET, NSET=HELD\n")
    deck.writelines(f"{n + 1},\n" for n in held)
    deck.write("*BOUNDARY\nHELD, 1, 3\n")
    deck.write("*MATERIAL, NAME=STEEL\n*ELASTIC\n210000.0, 0.3\n*DENSITY\n7.85e-9\n")
    deck.write("*SOLID SECTION, ELSET=EALL, MATERIAL=STEEL\n")
    if args.modes:
        deck.write(f"*STEP\n*FREQUENCY, SOLVER=SPOOLES\n{args.modes}\n")
    else:
        deck.write("*STEP\n*STATIC, SOLVER=SPOOLES\n*CLOAD\n")
        deck.writelines(f"{n + 1}, 1, {1000.0 / len(hole)!r}\n" for n in hole)
    deck.write("*NODE FILE\nU\n*END STEP\n")
print(f"{len(points)} nodes, {len(elements)} elements, {len(held)} held, {len(hole)} loaded")
