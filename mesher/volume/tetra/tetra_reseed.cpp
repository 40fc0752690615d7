// A face for which no point was found: the tetrahedra around it go, and new points are put where it looks.

#include "mesher/attributes/options.h"
#include "mesher/entities/gather.h"
#include "mesher/volume/tetra/interior_points.h"
#include "mesher/volume/tetra/tetra.h"

#include <cmath>

namespace tessara::mesher {

namespace {

constexpr const char* kContext = " tet mesher ";

/// The face's four sub-triangles through its edge midpoints, each with its corners, centroid and unit normal toward
/// the growth side.
struct SubTriangle {
    std::array<Point3, 3> corners;
    Point3 centroid;
    Vector3 normal;
    Box box;
};

Status subTriangles(const std::array<Point3, 3>& p, const std::array<Point3, 3>& m, std::array<SubTriangle, 4>& out) {
    out[0].corners = {m[0], m[1], m[2]};
    out[1].corners = {m[0], p[0], m[2]};
    out[2].corners = {m[0], p[1], m[1]};
    out[3].corners = {m[1], p[2], m[2]};
    const std::array<Vector3, 4> normals{(m[1] - m[2]).cross(m[0] - m[2]), (m[2] - p[0]).cross(m[0] - p[0]),
                                         (m[0] - p[1]).cross(m[1] - p[1]), (m[1] - p[2]).cross(m[2] - p[2])};
    for (std::size_t t = 0; t < 4; ++t) {
        auto& [a, b, c] = out[t].corners;
        out[t].centroid = a.centroid3(b, c);
        out[t].normal = normals[t];
        if (!out[t].normal.normalize())
            return fail(kContext, 0, " Cannot normalise the normal of a failed face ");
    }
    return Status::Ok;
}

/// Where the axis from `base` along `normal` meets the flat triangle, as a height along the normal; nothing when it
/// misses. `q` and `r` complete the normal to a frame.
std::optional<double> axisHeight(const Point3& base, const Vector3& normal, const Vector3& q, const Vector3& r,
                                 const std::array<Point3, 3>& corners) {
    std::array<double, 3> a, b, h;
    for (std::size_t i = 0; i < 3; ++i) {
        const Vector3 d = corners[i] - base;
        a[i] = q.dot(d);
        b[i] = r.dot(d);
        h[i] = normal.dot(d);
    }
    const auto leastProduct = [](const std::array<double, 3>& v) {
        return std::min({v[0] * v[1], v[1] * v[2], v[0] * v[2]});
    };
    if (leastProduct(a) > 0.0 || leastProduct(b) > 0.0)
        return std::nullopt;
    const std::array<double, 3> w{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    if (!(leastProduct(w) > 0.0))
        return std::nullopt;
    return (w[0] * h[0] + w[1] * h[1] + w[2] * h[2]) / (w[0] + w[1] + w[2]);
}

double squaredLengthThrough(const Point3& a, const Point3& mid, const Point3& b) {
    const double length = a.distance(mid) + mid.distance(b);
    return length * length;
}

} // namespace

Status Tetra::handleFailedFace() {
    MBE2* face = face_;
    const bool model = face->isOnModelFace();
    TS_TRY(face->notify(MBEEvent::SideOpened));
    const int failures = face->getCounter();
    face->setCounter(failures + 1);
    TS_TRY(reseedAroundFace(model, failures));

    // The clearing may have taken the face itself.
    face = MBE2::findById(faceId_);
    face_ = nullptr;
    if (face && model && canBeStraight() && failures != 0 && !face->isStraightSided())
        TS_TRY(face->relaxEdgeMidPoints());
    return Status::Ok;
}

Status Tetra::reseedAroundFace(bool model, int failures) {
    // What is needed of the face is copied already: its corners, midpoints and centroid are the Tetra's own.
    const auto& p = base_.positions;
    std::array<SubTriangle, 4> subs;
    TS_TRY(subTriangles(p, mids_, subs));
    Box around;
    for (const SubTriangle& sub : subs)
        around.extend(sub.centroid);
    around.extendByPoints(p);
    around.extendByPoints(mids_);
    const double d = around.diagonal();
    const double h = std::min((failures + 1) * 0.1, 0.75) * d;

    PointerList<MBE2> clear, near;
    for (SubTriangle& sub : subs) {
        sub.box = Box::fromPoints({sub.corners[0], sub.corners[1], sub.corners[2], sub.centroid + sub.normal * h});
        TS_TRY(in_.faceBins.itemsInBoxF(sub.box, near));
        for (MBE2* face : near)
            if (face->getBox().overlaps(sub.box))
                clear.addUnique(face);
    }
    MBE2* face = face_;
    if (model) {
        for (const MBE1* edge : face->getMBE1s())
            if (edge->getAdjacencyCount(kVolumeDimension) != 0)
                for (MBE2* other : edge->getMBE2List())
                    clear.addUnique(other);
    } else {
        clear.addUnique(face);
    }

    PointerList<MBE3> tets = PointerList<MBE3>::from(gatherMBE3sOfMBE2List(clear));
    if (failures > 0 && failures % 2 == 0)
        for (int layer = 0; layer < std::min(failures / 2, 3); ++layer) {
            for (const MBE3* tet : tets)
                for (MBE2* side : tet->getMBE2s())
                    clear.addUnique(side);
            tets = PointerList<MBE3>::from(gatherMBE3sOfMBE2List(clear));
        }

    const int queuedBefore = in_.elementQueue.size();
    TS_TRY(releaseLeavingPoints(idsOf(tets), [](const MBE3& tet) { return tet.getCentroid(); }));
    face = nullptr; // it may be gone

    const int perSub = std::max(2, failures);
    for (const SubTriangle& sub : subs) {
        TS_TRY(in_.faceBins.itemsInBoxF(sub.box, near));
        Vector3 q = mids_[2] - centroid_;
        if (!q.normalize())
            return fail(kContext, 0, " Cannot normalise the frame of a failed face ");
        Vector3 r = sub.normal.cross(q);
        if (!r.normalize())
            return fail(kContext, 0, " Cannot normalise the frame of a failed face ");
        q = r.cross(sub.normal);

        double lower = model ? 0.2 * d : -0.2 * d;
        double upper = model ? 1.2 * d : 0.6 * d;
        for (const MBE2* other : near) {
            if (other->getId() == faceId_ || !other->getBox().overlaps(around))
                continue;
            const auto s = axisHeight(sub.centroid, sub.normal, q, r, other->getCornerPositions());
            if (!s)
                continue;
            if (*s > 0.01 * d)
                upper = std::min(upper, *s);
            if (*s < 0.001 * d)
                lower = std::max(lower, *s);
        }

        const double step = (upper - lower) / (perSub + 1);
        for (int i = 1; i <= perSub; ++i) {
            const Point3 at = sub.centroid + sub.normal * (lower + i * step);
            if (model) {
                const Tet10 tet{p[0],
                                p[2],
                                p[1],
                                at,
                                mids_[2],
                                mids_[1],
                                mids_[0],
                                p[0].midpoint(at),
                                p[2].midpoint(at),
                                p[1].midpoint(at)};
                const double lengths = squaredLengthThrough(p[0], mids_[0], p[1]) +
                                       squaredLengthThrough(p[1], mids_[1], p[2]) +
                                       squaredLengthThrough(p[2], mids_[2], p[0]) + p[0].squaredDistance(at) +
                                       p[1].squaredDistance(at) + p[2].squaredDistance(at);
                if (!(quadTetQuality(tet, lengths) > 0.0))
                    continue;
            }
            TS_TRY(addCandidatePoint(in_.pointBins, at, in_.volume, false,
                                     {"MBE2", 9, " Cannot allocate memory for mbpoint"}));
        }
    }

    deletedTets_ += std::max(queuedBefore - in_.elementQueue.size(), 0);
    return Status::Ok;
}

} // namespace tessara::mesher
