/*
 * Compares two meshes by position, not by number. Cheap totals are tested first; then the elements
 * of one mesh are looked up by their exact corner coordinates in a map of the other's. Each
 * matched pair is walked node by node, which builds up a node-to-node pairing that must stay the
 * same across elements.
 */
#pragma once

#include "interfaces/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace tessara::testing {

/// The same elements, with the same corners in the same order, however nodes and elements are numbered. Mid-side nodes
/// agree to `midTolerance` of their edge's length; prime topoids, boundary triangle count and volume ratio agree too.
inline ::testing::AssertionResult isSameMesh(const ITSMesh& a, const ITSMesh& b, double midTolerance) {
    const auto failure = [](const char* what) { return ::testing::AssertionFailure() << what << " differ"; };
    // Equal element counts let the later loop walk `a` alone: once each of its elements has taken
    // a different one of `b`, none is left over.
    if (a.getNodeCount() != b.getNodeCount() || a.getElementCount() != b.getElementCount())
        return failure("the counts");
    if (a.getBoundaryTriangles().size() != b.getBoundaryTriangles().size())
        return failure("the boundary triangles");
    if (std::abs(a.getBoundaryVolumeRatio() - b.getBoundaryVolumeRatio()) > 1e-12)
        return failure("the boundary volume ratios");

    using Corners = std::array<Xyz, kTetCornerCount>;
    const auto cornersOf = [](const ITSMesh& mesh, std::int32_t element) {
        Corners corners;
        for (int k = 0; k < kTetCornerCount; ++k)
            corners[k] = mesh.getNodeCoordinates(mesh.getElementNodes(element)[k]);
        return corners;
    };
    const auto distance = [](const Xyz& p, const Xyz& q) { return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]); };
    std::map<Corners, std::int32_t> elementsOfB;
    for (std::int32_t element = 0; element < b.getElementCount(); ++element)
        elementsOfB.emplace(cornersOf(b, element), element);

    std::map<std::int32_t, std::int32_t> partners;
    for (std::int32_t element = 0; element < a.getElementCount(); ++element) {
        const Corners corners = cornersOf(a, element);
        // Extracting uses the entry up, so one element of `b` cannot match twice. Corners are
        // compared exactly and in order.
        const auto match = elementsOfB.extract(corners);
        if (!match)
            return failure("the corners");
        for (int k = 0; k < kTet10NodeCount; ++k) {
            const std::int32_t inA = a.getElementNodes(element)[k];
            const std::int32_t inB = b.getElementNodes(match.mapped())[k];
            // The first meeting records the partner of a node; later ones must find the same
            // partner, so shared nodes are shared in both meshes.
            if (partners.emplace(inA, inB).first->second != inB)
                return failure("the connections");
            if (a.getNode(inA).getTopoid() != b.getNode(inB).getTopoid())
                return failure("the topoids");
            if (k < kTetCornerCount)
                continue;
            const auto [i, j] = kTet10EdgeCorners[k - kTetCornerCount];
            // With an edge of length 2 and a tolerance of 0.01, the points may be 0.02 apart.
            if (distance(a.getNodeCoordinates(inA), b.getNodeCoordinates(inB)) >
                midTolerance * distance(corners[i], corners[j]))
                return failure("the mid-side nodes");
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace tessara::testing
