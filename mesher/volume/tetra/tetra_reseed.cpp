// A face for which no point was found: the tetrahedra around it go, and new points are put where it looks.

#include "mesher/attributes/options.h"
#include "mesher/entities/gather.h"
#include "mesher/volume/tetra/interior_points.h"
#include "mesher/volume/tetra/tetra.h"

#include <cmath>

namespace tessara::mesher {

namespace {

constexpr const char* kContext = " tet mesher ";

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

/// The box of the face's corners, midpoints and sub-triangle centroids, whose diagonal sets every distance of the
/// re-seeding.
Box boxOfFace(const std::array<Point3, 3>& p, const std::array<Point3, 3>& m, const std::array<SubTriangle, 4>& subs) {
    Box around;
    for (const SubTriangle& sub : subs)
        around.extend(sub.centroid);
    around.extendByPoints(p);
    around.extendByPoints(m);
    return around;
}

/// Each sub-triangle's box reaches `height` along its normal from its centroid.
void raiseSubTriangles(std::array<SubTriangle, 4>& subs, double height) {
    for (SubTriangle& sub : subs)
        sub.box = Box::fromPoints({sub.corners[0], sub.corners[1], sub.corners[2], sub.centroid + sub.normal * height});
}

/// A face that has failed an even number of times takes one more layer of tetrahedra for every second failure, at
/// most three.
int extraLayers(int failures) {
    return failures > 0 && failures % 2 == 0 ? std::min(failures / 2, 3) : 0;
}

/// The tetrahedra on either side of the faces, grown by `layers` layers; the faces of each layer join `faces`.
PointerList<MBE3> tetsAround(PointerList<MBE2>& faces, int layers) {
    PointerList<MBE3> tets = PointerList<MBE3>::from(gatherMBE3sOfMBE2List(faces));
    for (int layer = 0; layer < layers; ++layer) {
        for (const MBE3* tet : tets)
            for (MBE2* side : tet->getMBE2s())
                faces.addUnique(side);
        tets = PointerList<MBE3>::from(gatherMBE3sOfMBE2List(faces));
    }
    return tets;
}

/// A frame square to the unit axis `normal`: `q` along the part of `toward` across the axis, `r` the third direction.
Status axisFrame(const Vector3& normal, Vector3 toward, Vector3& q, Vector3& r) {
    q = toward;
    if (!q.normalize())
        return fail(kContext, 0, " Cannot normalise the frame of a failed face ");
    r = normal.cross(q);
    if (!r.normalize())
        return fail(kContext, 0, " Cannot normalise the frame of a failed face ");
    q = r.cross(normal);
    return Status::Ok;
}

double squaredLengthThrough(const Point3& a, const Point3& mid, const Point3& b) {
    const double length = a.distance(mid) + mid.distance(b);
    return length * length;
}

/// The 10-node quality of the tetrahedron that the face, with corners `p` and edge midpoints `m`, would make with a
/// seeded point: its new edges straight, its length term through the face's midpoints.
double seededTetQuality(const std::array<Point3, 3>& p, const std::array<Point3, 3>& m, const Point3& at) {
    const Tet10 tet{p[0], p[2], p[1], at, m[2], m[1], m[0], p[0].midpoint(at), p[2].midpoint(at), p[1].midpoint(at)};
    const double lengths = squaredLengthThrough(p[0], m[0], p[1]) + squaredLengthThrough(p[1], m[1], p[2]) +
                           squaredLengthThrough(p[2], m[2], p[0]) + p[0].squaredDistance(at) +
                           p[1].squaredDistance(at) + p[2].squaredDistance(at);
    return quadTetQuality(tet, lengths);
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
    std::array<SubTriangle, 4> subs;
    TS_TRY(subTriangles(base_.positions, mids_, subs));
    const Box around = boxOfFace(base_.positions, mids_, subs);
    raiseSubTriangles(subs, std::min((failures + 1) * 0.1, 0.75) * around.diagonal());

    PointerList<MBE2> clear;
    TS_TRY(gatherFacesToClear(subs, model, clear));
    const PointerList<MBE3> tets = tetsAround(clear, extraLayers(failures));
    const int queuedBefore = in_.elementQueue.size();
    TS_TRY(releaseLeavingPoints(idsOf(tets), [](const MBE3& tet) { return tet.getCentroid(); }));

    for (const SubTriangle& sub : subs)
        TS_TRY(seedAlongNormal(sub, model, around, std::max(2, failures)));
    deletedTets_ += std::max(queuedBefore - in_.elementQueue.size(), 0);
    return Status::Ok;
}

Status Tetra::gatherFacesToClear(const std::array<SubTriangle, 4>& subs, bool model, PointerList<MBE2>& clear) const {
    PointerList<MBE2> near;
    for (const SubTriangle& sub : subs) {
        TS_TRY(in_.faceBins.itemsInBoxF(sub.box, near));
        for (MBE2* face : near)
            if (face->getBox().overlaps(sub.box))
                clear.addUnique(face);
    }
    // A model face bounds no tetrahedron yet; those on its edges go instead.
    if (model) {
        for (const MBE1* edge : face_->getMBE1s())
            if (edge->getAdjacencyCount(kVolumeDimension) != 0)
                for (MBE2* other : edge->getMBE2List())
                    clear.addUnique(other);
    } else {
        clear.addUnique(face_);
    }
    return Status::Ok;
}

Status Tetra::seedAlongNormal(const SubTriangle& sub, bool model, const Box& around, int count) {
    double lower = 0.0, upper = 0.0;
    TS_TRY(freeSpanOnAxis(sub, model, around, lower, upper));
    const double step = (upper - lower) / (count + 1);
    for (int i = 1; i <= count; ++i) {
        const Point3 at = sub.centroid + sub.normal * (lower + i * step);
        if (model && !(seededTetQuality(base_.positions, mids_, at) > 0.0))
            continue;
        TS_TRY(addCandidatePoint(in_.pointBins, at, in_.volume, false,
                                 {"MBE2", 9, " Cannot allocate memory for mbpoint"}));
    }
    return Status::Ok;
}

Status Tetra::freeSpanOnAxis(const SubTriangle& sub, bool model, const Box& around, double& lower,
                             double& upper) const {
    PointerList<MBE2> near;
    TS_TRY(in_.faceBins.itemsInBoxF(sub.box, near));
    Vector3 q, r;
    TS_TRY(axisFrame(sub.normal, mids_[2] - centroid_, q, r));

    const double d = around.diagonal();
    lower = model ? 0.2 * d : -0.2 * d;
    upper = model ? 1.2 * d : 0.6 * d;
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
    return Status::Ok;
}

} // namespace tessara::mesher
