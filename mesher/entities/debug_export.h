// Writing parts of the mesh as text for inspection, into a file named at the console, and reading a triangulation back.
//
// The text has one keyword a line, and comments after a '#':
//     node NUMBER X Y Z     corners are numbered by id + 1, mid-side points follow in the order of the edges' ids
//     define 1 SHAPE        and then
//     use 1                 for the elements that follow
//     element NUMBER...     up to eight node numbers
//     more NUMBER...        and the rest of them
//     offset 1000           what to add to the node numbers of any mesh read after this one
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_list.h"

#include <array>
#include <span>
#include <vector>

namespace tessara::mesher {

/// By default into "elements.dat".
Status dumpMBE3List(const PointerList<MBE3>& tets);
Status dumpAllMBE3s();

/// By default into "faces.dat".
Status dumpMBE2List(const PointerList<MBE2>& faces);
Status dumpAllMBE2s();
/// One id a line.
Status dumpMBE2Ids(const PointerList<MBE2>& faces);

/// By default into "edges.dat".
Status dumpMBE1List(const PointerList<MBE1>& edges);
Status dumpAllMBE1s();

/// The corners of a triangle, as indices from 0.
using IndexTriple = std::array<int, 3>;

// Both read a file named at the console: a count, then that many entries. They fail when there are fewer.

/// An entry is three node numbers, counted from 1, and an integer that is ignored.
Status readIndexTriples(std::vector<IndexTriple>& triples);
/// An entry is an integer that is ignored, and three coordinates.
Status readPoints(std::vector<Point3>& points);

/// Appends a fixed node for each point.
Status makeMBE0sFromPoints(Topoid topoid, std::span<const Point3> points, PointerList<MBE0>& nodes,
                           const Links& nodeLinks = {});
/// Appends a planar triangle on a model face, free to grow on side 1, for each triple.
Status makeMBE2sFromTriples(Topoid topoid, std::span<const IndexTriple> triples, const PointerList<MBE0>& nodes,
                            PointerList<MBE2>& faces, const LinkSets& links = {});

} // namespace tessara::mesher
