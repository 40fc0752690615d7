#include "mesher/surface/boundary/merge_roles.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/distance.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/nurbs_surf.h"
#include "mesher/geometry/surface.h"
#include "mesher/surface/boundary/boundary_edges.h"

#include <algorithm>
#include <optional>

namespace tessara::mesher {

namespace {

constexpr std::size_t kMaxTopoids = 200;
constexpr int kMaxEdges = 10;
/// Opposed faces are joined only across a gap below this fraction of the tolerance.
constexpr double kOpposedGapFraction = 0.01;
/// How far, over the gap, a node may lie behind a face and still count as in front of it.
constexpr double kSideSlack = 0.05;
/// Lines that differ by more than 60 degrees cross rather than run together.
constexpr double kParallelCosine = 0.5;
/// A node this near a crease, over the parameter range, holds the crease in place.
constexpr double kCreaseZone = 0.05;

/// One of the two nodes.
struct Party {
    MBE0& node;
    TopoidSet topoids;
    SmallVector<Vector3, 8> ownNormals{}; ///< outward, of the faces that the other node is not on
    SmallVector<Topoid, 8> ownFaces{};    ///< those faces, one for each normal

    MBPoint& point() const { return node.getPoint(); }
    bool liesOn(Topoid topoid) const { return std::ranges::binary_search(topoids, topoid); }
};

enum class Keep { Neither, Visited, Target };

/// Where a point lies with respect to all the own faces of a node.
enum class Facing { InFront, Behind, Mixed };

bool areOpposed(const Vector3& a, const Vector3& b) {
    return a.dot(b) < mesherParameters().edgeAngleCosineLimit;
}

/// Null unless the topoid is a face on a NURBS surface with creases.
const NurbsSurf* creasedSurface(Topoid topoid) {
    const MeshAttData* attribute = findAttribute(topoid);
    const auto* surface = attribute ? dynamic_cast<const NurbsSurf*>(attribute->surface()) : nullptr;
    return surface && !(surface->getUCreaseList().empty() && surface->getVCreaseList().empty()) ? surface : nullptr;
}

/// The outward normals, on `point`, of the faces of `party` that `other` is not on.
Status collectOwnNormals(MBPoint& point, Party& party, const Party& other) {
    for (const Topoid face : party.topoids) {
        if (topoidDimension(face) != kFaceDimension || other.liesOn(face))
            continue;
        SmallVector<Vector3, 8> normal;
        TS_TRY(point.collectFaceNormals(std::span(&face, 1), {}, normal));
        if (normal.empty())
            continue;
        party.ownNormals.push_back(normal[0]);
        party.ownFaces.push_back(face);
    }
    return Status::Ok;
}

/// Whether the two faces share an edge of the model.
bool meetAlongAnEdge(Topoid a, Topoid b) {
    const MeshAttData* faceA = findAttribute(a);
    const MeshAttData* faceB = findAttribute(b);
    if (!faceA || !faceB)
        return false;
    const OrientedAttList edgesB = faceB->getResolvedBoundingEntities();
    return std::ranges::any_of(faceA->getResolvedBoundingEntities(), [&](const OrientedAtt& edge) {
        return edge.attribute->isEdge() &&
               std::ranges::any_of(edgesB, [&](const OrientedAtt& other) { return other.attribute == edge.attribute; });
    });
}

/// Opposed faces of the two nodes with the body between them or, for `slot`, with a void between them: each outward
/// normal then points at the other node. With `meeting`, only faces that also share an edge of the model count.
bool faceEachOther(const Party& a, const Party& b, bool slot, bool meeting = false) {
    const Vector3 toB = b.node.getPosition() - a.node.getPosition();
    for (std::size_t i = 0; i < a.ownNormals.size(); ++i)
        for (std::size_t j = 0; j < b.ownNormals.size(); ++j) {
            const Vector3 &normal = a.ownNormals[i], &other = b.ownNormals[j];
            if (areOpposed(normal, other) && (normal.dot(toB) > 0.0 && other.dot(toB) < 0.0) == slot &&
                (!meeting || meetAlongAnEdge(a.ownFaces[i], b.ownFaces[j])))
                return true;
        }
    return false;
}

/// A slot closes only whole: not where an edge across it, shorter than the tolerance, must stay, as one that carries a
/// load or that the removal of small features has kept. Such an edge bounds a face of either node or a face next to
/// one, as the sides of a slot lie next to its floor and ceiling.
///
/// Nor where its sides meet along an edge of the model at a sharp angle, as the walls of a V-notch do at its root: that
/// gap is narrow only near their common edge, so closing it there would leave the faces across it, such as the face
/// the notch runs out of, lying over the root while the walls stay apart below.
bool slotMayClose(const Party& a, const Party& b, double tolerance) {
    if (faceEachOther(a, b, true, true))
        return false;
    const auto mustStay = [&](const OrientedAtt& edge) {
        const Curve* curve = edge.attribute->isEdge() ? edge.attribute->curve() : nullptr;
        return curve && curve->length() < tolerance && !edge.attribute->isDefeaturable();
    };
    const auto keepsAnEdge = [&](const MeshAttData& face) {
        return std::ranges::any_of(face.getResolvedBoundingEntities(), mustStay);
    };
    for (const Party* party : {&a, &b})
        for (const Topoid topoid : party->topoids) {
            const MeshAttData* face = topoidDimension(topoid) == kFaceDimension ? findAttribute(topoid) : nullptr;
            if (!face)
                continue;
            if (keepsAnEdge(*face))
                return false;
            for (const OrientedAtt& edge : face->getResolvedBoundingEntities())
                for (const OrientedAtt& next : edge.attribute->getResolvedUsingEntities())
                    if (next.attribute->isFace() && keepsAnEdge(*next.attribute))
                        return false;
        }
    return true;
}

/// The gap is a wall, or a fold: it lies between opposed faces with the body between them, or between two leaves of
/// one folded face. A slot, open between opposed faces, closes like any other gap where it may close whole.
Status isWallOrFold(const Party& a, const Party& b, const MergeGap& gap, bool& found) {
    found = !(gap.distance < kOpposedGapFraction * gap.tolerance) &&
            (faceEachOther(a, b, false) || (faceEachOther(a, b, true) && !slotMayClose(a, b, gap.tolerance)));
    for (const Topoid face : a.topoids) {
        if (found || !b.liesOn(face) || !creasedSurface(face))
            continue;
        SurfaceNormal atA;
        SurfaceNormal atB;
        TS_TRY(a.point().getSurfaceNormal(face, atA));
        TS_TRY(b.point().getSurfaceNormal(face, atB));
        found = areOpposed(atA.normal, atB.normal);
    }
    return Status::Ok;
}

Facing facing(const Party& party, const Party& other, double slack) {
    const Vector3 toOther = other.node.getPosition() - party.node.getPosition();
    const auto inFront =
        std::ranges::count_if(party.ownNormals, [&](const Vector3& n) { return n.dot(toOther) >= -slack; });
    if (party.ownNormals.empty() || (inFront > 0 && inFront < std::ssize(party.ownNormals)))
        return Facing::Mixed;
    return inFront > 0 ? Facing::InFront : Facing::Behind;
}

/// The unit direction, of either sense, of the line through the node; nothing where lines cross or many meet.
Status lineDirection(const MBE0& node, std::optional<Vector3>& direction) {
    direction.reset();
    SmallVector<Vector3, kMaxEdges> along;
    for (const MBE1* edge : node.getMBE1List()) {
        along.push_back(edge->getMidPoint() - node.getPosition());
        if (!along.back().normalize())
            return fail();
    }
    if (along.empty())
        return fail();
    Vector3 tangent = along[0];
    // An edge is not compared with the one just before it, so a node with two edges may be any corner.
    for (std::size_t i = 2; i < along.size(); ++i) {
        for (std::size_t j = 0; j + 2 <= i; ++j)
            if (std::abs(along[j].dot(along[i])) < kParallelCosine)
                return Status::Ok;
        tangent += along[0].dot(along[i]) >= 0.0 ? along[i] : -along[i];
    }
    if (!tangent.normalize())
        return fail();
    direction = tangent;
    return Status::Ok;
}

Status runTogether(const MBE0& a, const MBE0& b, bool& together) {
    std::optional<Vector3> atA;
    std::optional<Vector3> atB;
    if (a.edgeCount() <= kMaxEdges && b.edgeCount() <= kMaxEdges)
        TS_TRY(lineDirection(a, atA));
    if (atA)
        TS_TRY(lineDirection(b, atB));
    together = atA && atB && std::abs(atA->dot(*atB)) >= kParallelCosine;
    return Status::Ok;
}

/// The largest squared distance from `party` to the projection of `other` onto an entity of `party` alone; nothing
/// when there is no such entity.
Status projectionGap(const Party& party, const Party& other, std::optional<double>& gap) {
    MBPoint probe = other.point(); // a record on the node itself would put it on the entity
    for (const Topoid topoid : party.topoids) {
        if (other.liesOn(topoid))
            continue;
        Classification projection;
        TS_TRY(probe.classifyOn(topoid, projection));
        gap = std::max(gap.value_or(0.0), party.node.getPosition().squaredDistance(projection.position));
    }
    return Status::Ok;
}

/// Whether `party` lies on a face that `other` is not on and whose surface is not a plane.
bool hasCurvedOwnFace(const Party& party, const Party& other) {
    return std::ranges::any_of(party.topoids, [&](Topoid topoid) {
        const MeshAttData* face = topoidDimension(topoid) == kFaceDimension ? findAttribute(topoid) : nullptr;
        return face && !other.liesOn(topoid) && face->surface() && face->surface()->surfaceKind() != SurfaceKind::Plane;
    });
}

Status chooseBetweenEdgeNodes(const Party& visited, const Party& target, const MergeGap& gap, Keep& keep) {
    bool together = false;
    TS_TRY(runTogether(visited.node, target.node, together));
    if (!together) {
        keep = Keep::Neither;
        return Status::Ok;
    }
    // A plane whose boundary has moved is meshed with relaxed angles, but a curved face holds its triangles to its
    // surface: a rim moved off it, as where a line leaves a vertex tangent to a round, tilts every triangle on it. So
    // where only one node has a curved face that the other is not on, that node stays, and the plane's rim comes to it.
    const bool visitedCurved = hasCurvedOwnFace(visited, target);
    if (visitedCurved != hasCurvedOwnFace(target, visited)) {
        keep = visitedCurved ? Keep::Visited : Keep::Target;
        return Status::Ok;
    }
    // At a step, the outer node stays.
    const Facing targetLies = facing(visited, target, kSideSlack * gap.footDistance);
    const Facing visitedLies = facing(target, visited, kSideSlack * gap.footDistance);
    if (targetLies != visitedLies && targetLies != Facing::Mixed && visitedLies != Facing::Mixed) {
        keep = targetLies == Facing::InFront ? Keep::Target : Keep::Visited;
        return Status::Ok;
    }
    std::optional<double> visitedGap;
    std::optional<double> targetGap;
    TS_TRY(projectionGap(visited, target, visitedGap));
    TS_TRY(projectionGap(target, visited, targetGap));
    const bool targetFitsBetter = visitedGap && targetGap && *targetGap > *visitedGap;
    const bool visitedIsLooseEnd = visited.node.edgeCount() == 1 && target.node.edgeCount() > 1;
    keep = targetFitsBetter || visitedIsLooseEnd ? Keep::Target : Keep::Visited;
    return Status::Ok;
}

Status chooseSurvivor(const Party& visited, const Party& target, const MergeGap& gap, Keep& keep) {
    const bool visitedIsVertex = visited.point().isOnVertex();
    const bool targetIsVertex = target.point().isOnVertex();
    if (!visitedIsVertex && !targetIsVertex)
        return chooseBetweenEdgeNodes(visited, target, gap, keep);
    if (visitedIsVertex != targetIsVertex && !gap.mustClose)
        keep = Keep::Neither;
    else
        keep = visitedIsVertex ? Keep::Visited : Keep::Target;
    return Status::Ok;
}

Status isAtCrease(const MBE0& node, bool& found) {
    const auto isNear = [](double value, const GenArray<double>& creases, const Interval& range) {
        return std::ranges::any_of(creases, [&](double c) { return std::abs(value - c) < kCreaseZone * range.span(); });
    };
    found = false;
    TopoidSet topoids;
    TS_TRY(node.collectTopoids(topoids));
    for (const Topoid face : topoids) {
        const NurbsSurf* surface = creasedSurface(face);
        if (found || !surface)
            continue;
        Classification place;
        TS_TRY(node.getPoint().classifyOn(face, place));
        const Uv uv = place.record->getUV();
        const UvRange range = surface->parameterRange();
        found = isNear(uv.u, surface->getUCreaseList(), range.u) || isNear(uv.v, surface->getVCreaseList(), range.v);
    }
    return Status::Ok;
}

/// The model edges that carry the node: the one that it lies on, or those that end at its vertex.
struct Carriers {
    std::vector<const MeshAttData*> edges;
    std::vector<const MeshAttData*> corners; ///< the node's own vertex and the ends of those edges
};

void addCarrier(Carriers& carriers, MeshAttData* entity) {
    if (!entity)
        return;
    if (entity->isVertex())
        carriers.corners.push_back(entity->resolveMaster().attribute);
    if (!entity->isEdge())
        return;
    carriers.edges.push_back(entity->resolveMaster().attribute);
    for (const OrientedAtt& end : entity->getResolvedBoundingEntities())
        carriers.corners.push_back(end.attribute);
}

/// The edges that carry the node and their corners. A node's own topoids hold the edges around its vertex, but only
/// the faces around an edge that it lies on: `withOwnEdge` adds that edge, and its corners, from the point's records.
Carriers carriersOf(const Party& party, bool withOwnEdge) {
    Carriers carriers;
    if (withOwnEdge)
        for (const Topoid topoid : party.point().collectTopoids())
            if (topoidDimension(topoid) != kFaceDimension)
                addCarrier(carriers, findAttribute(topoid));
    for (const Topoid topoid : party.topoids)
        if (topoidDimension(topoid) != kFaceDimension)
            addCarrier(carriers, findAttribute(topoid));
    return carriers;
}

/// The distance from the node across the face: to the nearest stretch of its boundary on a model edge that neither
/// carries the node nor meets one that does, which would measure a corner rather than a width. Unless `acrossOnly`,
/// the segments of the edge that the node lies on count too, those that end at the node excepted.
double widthOfFaceAt(const MeshAttData& face, const Party& party, bool acrossOnly) {
    const Carriers carriers = carriersOf(party, acrossOnly);
    const auto holds = [](const std::vector<const MeshAttData*>& list, const MeshAttData* entity) {
        return std::ranges::find(list, entity) != list.end();
    };
    const auto meetsTheNode = [&](const MeshAttData& edge) {
        return holds(carriers.edges, &edge) ||
               std::ranges::any_of(edge.getResolvedBoundingEntities(),
                                   [&](const auto& end) { return holds(carriers.corners, end.attribute); });
    };
    double width = HUGE_VAL;
    for (const OrientedAtt& edge : face.getResolvedBoundingEntities()) {
        const PointerList<MBE1>* segments = edge.attribute->isEdge() ? edge.attribute->getMBE1List() : nullptr;
        if (!segments || meetsTheNode(*edge.attribute))
            continue;
        for (const MBE1* segment : *segments) {
            if (segment->hasEnd(party.node))
                continue;
            const auto [a, b] = segment->getEndPositions();
            width = std::min(
                width, party.node.getPosition().distance(closestPointOnSegment(party.node.getPosition(), a, b).point));
        }
    }
    return width;
}

/// Twice the farthest that the node may move before the face folds. A curved face holds its triangles to its
/// surface, so on one its rim may move by no more than half the segments beside the node: where two arcs on a plane
/// come within the tolerance of each other, moving one cylinder's rim onto the other's left no triangle along it within
/// the face's angle limit. A plane whose rim has moved is meshed with relaxed angles, and the triangles along its rim
/// are as tall as the element size, not as short as the rim's segments: within the plane's width, its rim may move by
/// half that size. Else a narrow strip along a plane's rim, whose segments are short at a fine accuracy, would close
/// only in part, or not at all.
double foldingWidth(const MeshAttData& face, const Party& party) {
    const double alongRim = widthOfFaceAt(face, party, false);
    if (!face.surface() || face.surface()->surfaceKind() != SurfaceKind::Plane)
        return alongRim;
    return std::min(widthOfFaceAt(face, party, true), std::max(alongRim, getMesherParameter(Parameter::ElementSize)));
}

/// The face of the node meets an opposed face of the other node across a void, as a slot's ceiling meets its floor.
Status closesOnto(const Party& party, const Party& other, Topoid face, bool& closes) {
    SmallVector<Vector3, 8> normal;
    TS_TRY(party.point().collectFaceNormals(std::span(&face, 1), {}, normal));
    const Vector3 toOther = other.node.getPosition() - party.node.getPosition();
    closes = !normal.empty() && normal[0].dot(toOther) > 0.0 &&
             std::ranges::any_of(other.ownNormals, [&](const Vector3& facing) {
                 return areOpposed(normal[0], facing) && facing.dot(toOther) < 0.0;
             });
    return Status::Ok;
}

/// Moving a node by more than half the width of a face that only it bounds would fold that face, as where a thin
/// strip meets a wall at a tangent: the strip's boundary would leave its surface. A face that closes onto its
/// opposite, as a slot's ceiling onto its floor, goes with the slot rather than folding.
Status foldsOwnFace(const Party& gone, const Party& kept, bool& folds) {
    folds = false;
    const double move = gone.node.getPosition().distance(kept.node.getPosition());
    for (const Topoid topoid : gone.topoids) {
        const MeshAttData* face = topoidDimension(topoid) == kFaceDimension ? findAttribute(topoid) : nullptr;
        if (!face || kept.liesOn(topoid) || !(2.0 * move > foldingWidth(*face, gone)))
            continue;
        bool closes = false;
        TS_TRY(closesOnto(gone, kept, topoid, closes));
        if (!closes) {
            folds = true;
            return Status::Ok;
        }
    }
    return Status::Ok;
}

/// The outward normals at `node` of the faces of `party` that `other` is not on and that `node` lies on.
Status ownNormalsAt(const MBE0& node, const Party& party, const Party& other, SmallVector<Vector3, 8>& normals) {
    TopoidSet onNode;
    TS_TRY(node.collectTopoids(onNode));
    TopoidSet faces;
    for (const Topoid topoid : party.topoids)
        if (!other.liesOn(topoid) && std::ranges::binary_search(onNode, topoid))
            faces.push_back(topoid);
    MBPoint point = node.getPoint(); // a copy: finding a normal may add a record to the point
    return point.collectFaceNormals(faces, {}, normals);
}

/// Joining the two nodes also joins their edges to a neighbour that both have, and with them their faces along that
/// edge. Where those faces already meet back to back at the neighbour, with the body between them, as where the wall
/// of a hole touches a bore below a narrow strip, the joined edge is a knife edge: a wall of no thickness along which
/// the triangles of the two faces pass through each other however finely they are split. The gap stays open.
Status makesKnifeEdge(const Party& gone, const Party& kept, bool& knife) {
    knife = false;
    const Vector3 toKept = kept.node.getPosition() - gone.node.getPosition();
    for (const MBE1* edge : gone.node.getMBE1List()) {
        const MBE0& neighbour = *edge->otherEnd(gone.node);
        if (&neighbour == &kept.node || !kept.node.findMBE1To(neighbour))
            continue;
        SmallVector<Vector3, 8> goneNormals;
        SmallVector<Vector3, 8> keptNormals;
        TS_TRY(ownNormalsAt(neighbour, gone, kept, goneNormals));
        TS_TRY(ownNormalsAt(neighbour, kept, gone, keptNormals));
        knife = std::ranges::any_of(goneNormals, [&](const Vector3& normal) {
            return normal.dot(toKept) < 0.0 && std::ranges::any_of(keptNormals, [&](const Vector3& other) {
                       return areOpposed(normal, other) && other.dot(toKept) > 0.0;
                   });
        });
        if (knife)
            return Status::Ok;
    }
    return Status::Ok;
}

} // namespace

Status chooseMergeRoles(const VisitedNode& visited, MBE0& target, const MergeGap& gap, MergeRoles& roles) {
    roles = {};
    Party a{visited.node, visited.topoids};
    Party b{target, {}};
    TS_TRY(target.collectTopoids(b.topoids));
    if (!shareTopoid(a.topoids, b.topoids))
        return Status::Ok;
    if (std::max(a.topoids.size(), b.topoids.size()) > kMaxTopoids)
        return fail();

    TS_TRY(collectOwnNormals(a.point(), a, b));
    TS_TRY(collectOwnNormals(b.point(), b, a));
    bool wallOrFold = false;
    TS_TRY(isWallOrFold(a, b, gap, wallOrFold));
    Keep keep = Keep::Neither;
    if (!wallOrFold)
        TS_TRY(chooseSurvivor(a, b, gap, keep));
    if (keep == Keep::Neither)
        return Status::Ok;

    const bool keepsVisited = keep == Keep::Visited;
    const MergeRoles chosen = keepsVisited ? MergeRoles{&a.node, &b.node} : MergeRoles{&b.node, &a.node};
    bool atCrease = false;
    TS_TRY(isAtCrease(*chosen.gone, atCrease));
    bool folds = false;
    if (!atCrease)
        TS_TRY(keepsVisited ? foldsOwnFace(b, a, folds) : foldsOwnFace(a, b, folds));
    bool knife = false;
    if (!atCrease && !folds)
        TS_TRY(keepsVisited ? makesKnifeEdge(b, a, knife) : makesKnifeEdge(a, b, knife));
    if (!atCrease && !folds && !knife)
        roles = chosen;
    return Status::Ok;
}

Status liesAcrossSlot(const VisitedNode& visited, const MBE1& edge, double tolerance, bool& across) {
    across = false;
    const auto [a, b] = edge.getEndPositions();
    const Point3& at = visited.node.getPosition();
    if (at.distance(closestPointOnSegment(at, a, b).point) >= tolerance)
        return Status::Ok;
    MBE0& end = *edge.getMBE0(at.squaredDistance(a) <= at.squaredDistance(b) ? 0 : 1);
    Party node{visited.node, visited.topoids};
    Party other{end, {}};
    TS_TRY(end.collectTopoids(other.topoids));
    if (!shareTopoid(node.topoids, other.topoids) || std::max(node.topoids.size(), other.topoids.size()) > kMaxTopoids)
        return Status::Ok;
    // On copies, since the normals classify a point on its faces, and the question is to change nothing.
    MBPoint atNode = node.point();
    MBPoint atEnd = other.point();
    TS_TRY(collectOwnNormals(atNode, node, other));
    TS_TRY(collectOwnNormals(atEnd, other, node));
    across = faceEachOther(node, other, true) && slotMayClose(node, other, tolerance);
    return Status::Ok;
}

} // namespace tessara::mesher
