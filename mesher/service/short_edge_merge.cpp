#include "mesher/service/short_edge_merge.h"

#include "mesher/attributes/curve_gap.h"
#include "mesher/attributes/mb_point.h"
#include "mesher/attributes/parameters.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessara::mesher {

namespace {

constexpr const char* kContext = "defeaturing Geometry";
constexpr std::size_t kMaxFacesAtVertex = 200;

/// The host's own faces around a vertex, ascending.
std::vector<Topoid> faceIdsAround(const MeshAttData& vertex) {
    AttSet faces;
    for (const OrientedAtt& edge : vertex.getUsingEntities())
        faces = faces.unionWith(toSet(edge.attribute->getUsingEntities()));
    std::vector<Topoid> ids;
    for (const MeshAttData* face : faces)
        ids.push_back(face->id());
    return ids;
}

/// An edge spans a thin wall when a face that touches only one end looks away from one that touches only the other.
/// Such an edge is short because the wall is thin, not because it is a small feature: merging its ends would pinch the
/// two sides of the wall together, and the body would no longer be a solid.
Status spansThinWall(const MeshAttData& v, const MeshAttData& w, bool& spans) {
    const std::vector<Topoid> aroundV = faceIdsAround(v);
    const std::vector<Topoid> aroundW = faceIdsAround(w);
    if (std::max(aroundV.size(), aroundW.size()) > kMaxFacesAtVertex || !v.point() || !w.point())
        return fail();
    SmallVector<Vector3, 8> normalsAtV, normalsAtW;
    TS_TRY(v.point()->collectFaceNormals(aroundV, aroundW, normalsAtV));
    TS_TRY(w.point()->collectFaceNormals(aroundW, aroundV, normalsAtW));
    spans = false;
    for (const Vector3& atV : normalsAtV)
        for (const Vector3& atW : normalsAtW)
            spans = spans || atV.dot(atW) < mesherParameters().edgeAngleCosineLimit;
    return Status::Ok;
}

/// Whether the faces may all vanish when these edges collapse. One with any other boundary may not: the edges then
/// form a small loop inside it, and without it the body would be open.
bool mayVanishWith(const AttSet& faces, const AttSet& edges) {
    return std::ranges::all_of(faces, &MeshAttData::isDefeaturable) &&
           std::ranges::all_of(unionBoundingEntities(faces), [&](const MeshAttData* e) { return edges.holds(e); });
}

bool bordersFaceThatMustStay(MeshAttData& edge) {
    return !std::ranges::all_of(usersOf(edge), &MeshAttData::isDefeaturable);
}

double totalLength(const AttSet& edges) {
    double length = 0.0;
    for (const MeshAttData* edge : edges)
        if (edge->curve())
            length += edge->curve()->length();
    return length;
}

/// Whether `a` rather than `b` becomes the master, when either could go.
bool isPreferredMaster(const MeshAttData& a, double lengthA, const MeshAttData& b, double lengthB) {
    return a.isUserDefeaturable() == b.isUserDefeaturable() ? lengthA > lengthB : a.isUserDefeaturable();
}

bool isMasterSide(MeshAttData& a, MeshAttData& b) {
    if (!a.isDefeaturable() || !b.isDefeaturable())
        return !a.isDefeaturable();
    if (bordersFaceThatMustStay(a) != bordersFaceThatMustStay(b))
        return bordersFaceThatMustStay(b);
    return isPreferredMaster(a, a.curve()->length(), b, b.curve()->length());
}

/// Whether the edge starts, rather than ends, at a vertex whose master is `vertex`.
Status startsAt(const MeshAttData& edge, const MeshAttData& vertex, bool& starts) {
    const OrientedAttList ends = edge.getResolvedBoundingEntities();
    if (ends.size() > 2)
        return fail(kContext, 0, " More that 2 verticies for an edge ");
    const auto end = std::ranges::find(ends, &vertex, &OrientedAtt::attribute);
    if (end == ends.end())
        return fail(kContext, 0, " Vertex not resolved ");
    starts = end == ends.begin();
    return Status::Ok;
}

/// The collapse of one edge between two different master vertices, v and w. Every check precedes the first mark.
class EdgeCollapse {
public:
    EdgeCollapse(MeshAttData& edge, MeshAttData& v, MeshAttData& w)
        : edge_(edge), v_(v), w_(w), edgesAtV_(usersOf(v)), edgesAtW_(usersOf(w)), faces_(usersOf(edge)),
          parallels_(edgesAtV_.intersect(edgesAtW_)) {
        parallels_.removeIf([&edge](const MeshAttData* other) { return other == &edge || !isShortEdge(*other); });
    }

    Status check(bool& allowed);
    Status apply(RemovedIds& removed);

private:
    /// A face with three sides: the short edge, `sideV` from v to a third vertex, and `sideW` from w to the same.
    struct ThinTriangle {
        MeshAttData& sideV;
        MeshAttData& sideW;
        AttSet faces;
    };

    AttSet facesSharedWith(MeshAttData& other) const { return faces_.intersect(usersOf(other)); }
    bool parallelsMayGo() const;
    template <class Visit>
    Status forEachThinTriangle(Visit visit) const;
    Status triangleMayClose(const ThinTriangle& triangle, bool& may) const;
    Status closeTriangle(const ThinTriangle& triangle, RemovedIds& removed) const;
    /// Decided before any merge changes the faces around either vertex.
    Status keepsV(bool& keeps) const;
    void mergeVertices(RemovedIds& removed) const;

    MeshAttData& edge_;
    MeshAttData& v_;
    MeshAttData& w_;
    // As they were before the collapse.
    AttSet edgesAtV_;
    AttSet edgesAtW_;
    AttSet faces_;
    /// The other short edges from v to w.
    AttSet parallels_;
    bool vIsMaster_ = false;
};

Status EdgeCollapse::check(bool& allowed) {
    TS_TRY(keepsV(vIsMaster_));
    allowed = (v_.isDefeaturable() || w_.isDefeaturable()) && parallelsMayGo();
    return forEachThinTriangle(
        [&](const ThinTriangle& triangle) { return allowed ? triangleMayClose(triangle, allowed) : Status::Ok; });
}

Status EdgeCollapse::apply(RemovedIds& removed) {
    for (MeshAttData* parallel : parallels_) {
        for (MeshAttData* face : facesSharedWith(*parallel))
            suppress(*face, removed);
        suppress(*parallel, removed);
    }
    TS_TRY(forEachThinTriangle([&](const ThinTriangle& triangle) { return closeTriangle(triangle, removed); }));
    edge_.setSuppressed(true);
    mergeVertices(removed);
    return Status::Ok;
}

bool EdgeCollapse::parallelsMayGo() const {
    const AttSet collapsing = parallels_.unionWith({&edge_});
    return std::ranges::all_of(parallels_, [&](MeshAttData* parallel) {
        return parallel->isDefeaturable() && mayVanishWith(facesSharedWith(*parallel), collapsing);
    });
}

/// Looks the faces up afresh for each pair of sides, so that a visit sees the merges of those before it.
template <class Visit>
Status EdgeCollapse::forEachThinTriangle(Visit visit) const {
    for (MeshAttData* tip : unionBoundingEntities(edgesAtV_).intersect(unionBoundingEntities(edgesAtW_))) {
        if (tip == &v_ || tip == &w_)
            continue;
        AttSet edgesAtTip = usersOf(*tip);
        const AttSet sidesW = edgesAtW_.intersect(edgesAtTip);
        for (MeshAttData* sideV : edgesAtV_.intersect(edgesAtTip)) {
            for (MeshAttData* candidate : sidesW) {
                MeshAttData& sideW = candidate->resolved();
                if (&sideW == &sideV->resolved())
                    continue;
                const ThinTriangle triangle{*sideV, sideW, facesSharedWith(*sideV).intersect(usersOf(sideW))};
                if (!triangle.faces.empty())
                    TS_TRY(visit(triangle));
            }
        }
    }
    return Status::Ok;
}

Status EdgeCollapse::triangleMayClose(const ThinTriangle& triangle, bool& may) const {
    may = (triangle.sideV.isDefeaturable() || triangle.sideW.isDefeaturable()) &&
          mayVanishWith(triangle.faces, {&edge_, &triangle.sideV, &triangle.sideW});
    if (!may)
        return Status::Ok;
    double squaredGap = 0.0;
    TS_TRY(sampledSquaredGap(*triangle.sideV.curve(), 0, *triangle.sideW.curve(), squaredGap));
    const double widest = getMesherParameter(Parameter::DefeatureMaxMeasure);
    may = squaredGap <= widest * widest;
    return Status::Ok;
}

Status EdgeCollapse::closeTriangle(const ThinTriangle& triangle, RemovedIds& removed) const {
    bool leavesV = false;
    bool leavesW = false;
    TS_TRY(startsAt(triangle.sideV, v_, leavesV));
    TS_TRY(startsAt(triangle.sideW, w_, leavesW));
    const bool reversed = leavesV != leavesW;
    if (isMasterSide(triangle.sideV.resolved(), triangle.sideW))
        mergeEdges(triangle.sideV, triangle.sideW, reversed, triangle.faces, removed);
    else
        mergeEdges(triangle.sideW, triangle.sideV, reversed, triangle.faces, removed);
    return Status::Ok;
}

/// Whether every face around `b` is around `a` too, and `a` has more. Merging `b` into `a` then keeps every corner on
/// the surfaces it lies on; the other way round would carry `a` off the surfaces of the faces that only it bounds, by
/// as much as the edge is long, and could fold their boundaries back on themselves.
bool liesOnMoreFaces(const MeshAttData& a, const MeshAttData& b) {
    const std::vector<Topoid> aroundA = faceIdsAround(a);
    const std::vector<Topoid> aroundB = faceIdsAround(b);
    return aroundA.size() > aroundB.size() && std::ranges::includes(aroundA, aroundB);
}

/// How far the slave's corners would leave their surfaces were it merged into `master`: over the faces around `slave`
/// but not `master`, the largest distance of the master's point from the face's surface, relative to the face's box
/// diagonal. A distance within the point tolerance counts as none.
Status relativeDeparture(const MeshAttData& master, const MeshAttData& slave, double& departure) {
    if (!master.point())
        return fail();
    const Point3& position = master.point()->position();
    const std::vector<Topoid> aroundMaster = faceIdsAround(master);
    const double tolerance = getMesherParameter(Parameter::PointTolerance);
    AttSet faces;
    for (const OrientedAtt& edge : slave.getUsingEntities())
        faces = faces.unionWith(toSet(edge.attribute->getUsingEntities()));
    departure = 0.0;
    for (const MeshAttData* face : faces) {
        if (std::ranges::binary_search(aroundMaster, face->id()))
            continue;
        if (!face->surface())
            return fail();
        SurfacePoint nearest;
        TS_TRY(face->surface()->project(kNoStartUv, position, nearest));
        const double squared = nearest.point.squaredDistance(position);
        const double extent = face->box().diagonal();
        if (squared > tolerance && extent > 0.0)
            departure = std::max(departure, std::sqrt(squared) / extent);
    }
    return Status::Ok;
}

/// Of two ends that could either go, and that the user marked alike, the one whose merge carries the other's corners
/// the less far off their surfaces, for the faces' sizes, stays: a step then moves a larger face's corner, where it is
/// small next to the face, and leaves a narrow face's corners in its plane, which they could leave by the step's whole
/// height. Where the two are equal, as where either merge keeps every corner on its surfaces, the end with the longer
/// edges stays.
Status EdgeCollapse::keepsV(bool& keeps) const {
    if (!v_.isDefeaturable() || !w_.isDefeaturable()) {
        keeps = !v_.isDefeaturable();
        return Status::Ok;
    }
    keeps = liesOnMoreFaces(v_, w_);
    if (keeps || liesOnMoreFaces(w_, v_))
        return Status::Ok;
    double departureKeepingV = 0.0;
    double departureKeepingW = 0.0;
    if (v_.isUserDefeaturable() == w_.isUserDefeaturable()) {
        TS_TRY(relativeDeparture(v_, w_, departureKeepingV));
        TS_TRY(relativeDeparture(w_, v_, departureKeepingW));
    }
    keeps = departureKeepingV == departureKeepingW
                ? isPreferredMaster(v_, totalLength(edgesAtV_), w_, totalLength(edgesAtW_))
                : departureKeepingV < departureKeepingW;
    return Status::Ok;
}

void EdgeCollapse::mergeVertices(RemovedIds& removed) const {
    MeshAttData& slave = vIsMaster_ ? w_ : v_;
    (vIsMaster_ ? v_ : w_).merge(slave, /*reversed=*/false);
    removed.addUnique(slave.id());
}

Status decline(MeshAttData& edge) {
    edge.setDefeaturable(false);
    return Status::Ok;
}

} // namespace

bool isShortEdge(const MeshAttData& edge) {
    return edge.curve() && edge.curve()->length() < getMesherParameter(Parameter::DefeatureShortLength);
}

Status mergeAtShortEdge(MeshAttData& edge, RemovedIds& removed) {
    const OrientedAttList ends = edge.getBoundingEntities();
    if (edge.getMaster() || ends.size() != 2)
        return Status::Ok;
    if (!ends[0].attribute->isDefeaturable() && !ends[1].attribute->isDefeaturable())
        return decline(edge);
    bool spansWall = false;
    TS_TRY(spansThinWall(*ends[0].attribute, *ends[1].attribute, spansWall));
    if (spansWall)
        return decline(edge);

    const OrientedAttList masters = edge.getResolvedBoundingEntities();
    if (masters.size() != 2)
        return fail(kContext, 0, " Vertex not resolved ");
    if (masters[0].attribute == masters[1].attribute) {
        edge.setSuppressed(true);
        return Status::Ok;
    }

    EdgeCollapse collapse(edge, *masters[0].attribute, *masters[1].attribute);
    bool allowed = false;
    TS_TRY(collapse.check(allowed));
    if (!allowed)
        return decline(edge);
    TS_TRY(collapse.apply(removed));
    return Status::Ok;
}

} // namespace tessara::mesher
