// Writing parts of the mesh as text for inspection, into a file named at the console, and reading a triangulation back.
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

Status readIndexTriples(std::vector<IndexTriple>& triples);
Status readPoints(std::vector<Point3>& points);

/// Appends a fixed node for each point.
Status makeMBE0sFromPoints(Topoid topoid, std::span<const Point3> points, PointerList<MBE0>& nodes,
                           const Links& nodeLinks = {});
/// Appends a planar triangle on a model face, free to grow on side 1, for each triple.
Status makeMBE2sFromTriples(Topoid topoid, std::span<const IndexTriple> triples, const PointerList<MBE0>& nodes,
                            PointerList<MBE2>& faces, const LinkSets& links = {});

} // namespace tessara::mesher
