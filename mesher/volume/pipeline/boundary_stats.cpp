#include "mesher/volume/pipeline/boundary_stats.h"

#include "mesher/attributes/run_state.h"

namespace tessara::mesher {

Status boundaryFaceStats(const PointerList<MBE2>& faces, BoundaryStats& stats) {
    constexpr double kEquilateralScale = 34.64101615; // 20 sqrt 3

    stats = {};
    if (faces.empty())
        return fail();
    double crossSum = 0.0;
    for (const MBE2* face : faces) {
        stats.box.unite(face->getBox());
        auto [p0, p1, p2] = face->getCornerPositions();
        // The normal is to point away from the growth side.
        if (face->canGrowOnSide(0))
            std::swap(p0, p2);

        const Vector3 e1 = p1 - p0, e2 = p2 - p0;
        const double squaredEdgeSum = e1.squaredLength() + e2.squaredLength() + (e1 - e2).squaredLength();
        if (squaredEdgeSum == 0.0)
            return fail();
        const double cross = e1.cross(e2).length();
        stats.minRatio = std::min(stats.minRatio, cross * kEquilateralScale / squaredEdgeSum);
        stats.minCross = std::min(stats.minCross, cross);
        crossSum += cross;
        if (!face->canGrowOnSide(0) || !face->canGrowOnSide(1))
            stats.sixVolume += asVector3(p0).dot(asVector3(p1).cross(asVector3(p2)));
    }
    stats.meanCross = crossSum / faces.size();
    return Status::Ok;
}

Status startVolumeFill(Topoid volume, const PointerList<MBE2>& faces, BoundaryStats& stats) {
    TS_TRY(boundaryFaceStats(faces, stats));
    MeshAttData* attribute = findAttribute(volume);
    if (!attribute)
        return fail();
    attribute->growBox(stats.box);
    return Status::Ok;
}

} // namespace tessara::mesher
