// Looking ahead at the 6-node triangles that an edge split would make.

#include "mesher/attributes/parameters.h"
#include "mesher/entities/mbe2.h"
#include "mesher/entities/mid_point.h"

namespace tessara::mesher {

namespace {

/// The points that a split would put on the edge itself: the node, and the mid-side points of the halves.
struct SplitPoints {
    MBPoint middle;
    // `quarters[end]` lies between end `end` of the edge and `middle`.
    std::array<MBPoint, 2> quarters;
};

// An edge that already has a mid-side point is split there. `middle` must be settled first,
// because both quarter points are placed between it and an end.
Status placeSplitPoints(const MBE1& edge, SplitPoints& points) {
    if (const MBPoint* owned = edge.getMidMBPoint())
        points.middle.assign(*owned);
    else
        TS_TRY(makeMidMBPointBetween(edge.getTopoid(), *edge.getMBE0(0), *edge.getMBE0(1), points.middle));
    for (const int end : {0, 1})
        TS_TRY(makeMidMBPointOnGeometry(edge.getTopoid(), edge.getMBE0(end)->getPoint(), points.middle,
                                        points.quarters[end]));
    return Status::Ok;
}

Status checkHalvesOf(const MBE2& face, const MBE1& edge, SplitPoints& points, bool& acceptable) {
    const MBE0& apex = *face.getOppositeMBE0(edge);
    MBPoint across;
    TS_TRY(makeMidMBPointOnGeometry(face.getTopoid(), apex.getPoint(), points.middle, across));
    const auto isAcceptableAt = [&](int end) {
        // The side from the end to the apex is an edge the triangle already has, and keeps its
        // mid-side point. The two halves wind opposite ways, which does not matter to
        // quadTriQuality: it judges each against the normal of its own corners.
        const Tri6 half{edge.getMBE0(end)->getPosition(),
                        apex.getPosition(),
                        points.middle.position(),
                        face.getOppositeMBE1(*edge.getMBE0(1 - end))->getMidPoint(),
                        across.position(),
                        points.quarters[end].position()};
        return quadTriQuality(half) >= getMesherParameter(Parameter::MinTriangleQuality);
    };
    acceptable = isAcceptableAt(0) && isAcceptableAt(1);
    return Status::Ok;
}

} // namespace

Status MBE1::checkQuadFaceQuality(bool& acceptable) {
    acceptable = false;
    if (tetCount() > 0)
        return fail();
    if (faceCount() != 2) {
        // An edge with one triangle, or with more than two, is turned down without an error; one
        // with none passes.
        acceptable = faces_.empty();
        return Status::Ok;
    }

    SplitPoints points;
    TS_TRY(placeSplitPoints(*this, points));
    bool firstAcceptable = false;
    TS_TRY(checkHalvesOf(*faces_[0], *this, points, firstAcceptable));
    // `acceptable` is still false here, so a bad first triangle settles the answer.
    if (firstAcceptable)
        TS_TRY(checkHalvesOf(*faces_[1], *this, points, acceptable));
    return Status::Ok;
}

} // namespace tessara::mesher
