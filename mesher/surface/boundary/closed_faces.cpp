#include "mesher/surface/boundary/closed_faces.h"

#include "mesher/attributes/run_state.h"
#include "mesher/entities/mbe1.h"
#include "mesher/entities/replacement.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace tessara::mesher {

namespace {

/// The mesh edges that a face still runs along.
struct LiveBoundary {
    std::vector<const MBE1*> edges; ///< by ascending id
    bool cancelled = false;         ///< some edge fell together with another of the face
};

SideCode sideCodeOn(const MBE1& edge, Topoid face) {
    const MBPoint* middle = edge.isMerged() ? edge.getOwnedMidPoint() : nullptr;
    const GeomPoint* record = middle ? middle->findGeomPoint(face) : nullptr;
    return record ? record->getSideCode() : SideCode::Along;
}

LiveBoundary liveBoundaryOf(const MeshAttData& face) {
    LiveBoundary boundary;
    for (const QelUse& use : face.entity().downUses()) {
        const QelEntity& cell = use.usedEntity();
        MeshAttData* edge = cell.dimension() == kEdgeDimension ? findAttribute(cell.id()) : nullptr;
        if (!edge || edge->isSuppressed())
            continue;
        const PointerList<MBE1>* segments = edge->resolved().getMBE1List();
        if (!segments)
            continue;
        for (const MBE1* segment : *segments) {
            if (sideCodeOn(*segment, face.id()) == SideCode::Cancelled)
                boundary.cancelled = true;
            else
                boundary.edges.push_back(segment);
        }
    }
    std::ranges::sort(boundary.edges, {}, [](const MBE1* edge) { return edge->getId(); });
    boundary.edges.erase(std::unique(boundary.edges.begin(), boundary.edges.end()), boundary.edges.end());
    return boundary;
}

/// Each box within the tolerance of the other, all round.
bool liesAlong(const Box& first, const Box& second, double tolerance) {
    if (first.isEmpty() || second.isEmpty())
        return false;
    for (int axis = 0; axis < 3; ++axis)
        if (std::abs(first.min(axis) - second.min(axis)) > tolerance ||
            std::abs(first.max(axis) - second.max(axis)) > tolerance)
            return false;
    return true;
}

/// The other faces that the merges have put on the first edge of the boundary.
std::vector<Topoid> facesMergedOnto(const MBE1& edge, Topoid face) {
    std::vector<Topoid> others;
    if (const MBPoint* middle = edge.isMerged() ? edge.getOwnedMidPoint() : nullptr)
        for (const GeomPoint& record : middle->records())
            if (record.getTopoid() != face && topoidDimension(record.getTopoid()) == kFaceDimension &&
                record.getSideCode() != SideCode::Cancelled)
                others.push_back(record.getTopoid());
    return others;
}

/// The model edges of the faces, each once.
std::vector<MeshAttData*> edgesOf(const std::vector<MeshAttData*>& faces) {
    std::vector<MeshAttData*> edges;
    for (const MeshAttData* face : faces)
        for (const QelUse& use : face->entity().downUses())
            if (use.usedEntity().dimension() == kEdgeDimension)
                edges.push_back(&findAttribute(use.usedEntity().id())->resolved());
    std::ranges::sort(edges, {}, &MeshAttData::id);
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

/// Whether some face that is meshed still runs along the edge.
Status isStillUsed(const MBE1& edge, bool& used) {
    OrientedAttList faces;
    TS_TRY(edge.collectAttributes(faces));
    used = std::ranges::any_of(faces, [&](const OrientedAtt& face) {
        return face.attribute->isFace() && !face.attribute->isSuppressed() &&
               sideCodeOn(edge, face.attribute->id()) != SideCode::Cancelled;
    });
    return Status::Ok;
}

/// Deletes the mesh edges that only closed faces ran along, and suppresses the model edges and vertices that are left
/// without mesh, so that no face meshes them afresh and no node is left without an element.
Status dropMeshOfClosedFaces(const std::vector<MeshAttData*>& closed) {
    const std::vector<MeshAttData*> modelEdges = edgesOf(closed);
    std::vector<MBE1*> unused;
    for (MeshAttData* modelEdge : modelEdges)
        if (const PointerList<MBE1>* segments = modelEdge->getMBE1List())
            for (MBE1* segment : *segments) {
                bool used = true;
                TS_TRY(isStillUsed(*segment, used));
                if (!used)
                    unused.push_back(segment);
            }
    std::ranges::sort(unused, {}, [](const MBE1* edge) { return edge->getId(); });
    unused.erase(std::unique(unused.begin(), unused.end()), unused.end());

    for (MBE1* edge : unused) {
        std::vector<std::pair<std::int32_t, SmallVector<MeshAttData*, 4>>> ends;
        for (const MBE0* end : edge->getMBE0s())
            ends.emplace_back(end->getId(), verticesHolding(*end));
        replaceInModelEdges(*edge, {});
        TS_TRY(retireEdge(*edge));
        for (const auto& [id, vertices] : ends)
            if (!MBE0::findById(id))
                for (MeshAttData* vertex : vertices) {
                    vertex->replaceMBE0(nullptr);
                    vertex->setSuppressed(true);
                }
    }
    for (MeshAttData* modelEdge : modelEdges)
        if (const PointerList<MBE1>* segments = modelEdge->getMBE1List(); segments && segments->empty())
            modelEdge->setSuppressed(true);
    return Status::Ok;
}

/// The faces joined through their model edges into shells, all but the one with the largest box: the walls of each
/// cavity sealed inside the part.
std::vector<std::vector<MeshAttData*>> innerShells(const CellList& faces) {
    std::map<Topoid, std::size_t> indexOf;
    for (const QelEntity* cell : faces)
        indexOf.emplace(cell->id(), indexOf.size());
    std::vector<std::size_t> parent(indexOf.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    const auto root = [&](std::size_t face) {
        while (parent[face] != face)
            face = parent[face] = parent[parent[face]];
        return face;
    };
    for (const QelEntity* cell : faces)
        for (const QelUse& down : cell->downUses())
            for (const QelUse& up : down.usedEntity().upUses())
                if (const auto other = indexOf.find(up.user().id()); other != indexOf.end())
                    parent[root(indexOf.at(cell->id()))] = root(other->second);

    std::map<std::size_t, std::vector<MeshAttData*>> shells;
    std::map<std::size_t, Box> boxes;
    for (const QelEntity* cell : faces) {
        const std::size_t shell = root(indexOf.at(cell->id()));
        MeshAttData& face = findAttribute(cell->id())->resolved();
        shells[shell].push_back(&face);
        boxes[shell].unite(face.box());
    }
    if (shells.size() < 2)
        return {};
    const auto outer = std::ranges::max_element(
        boxes, {}, [](const std::pair<const std::size_t, Box>& shell) { return shell.second.diagonal(); });
    std::vector<std::vector<MeshAttData*>> inner;
    for (auto& [shell, walls] : shells)
        if (shell != outer->first)
            inner.push_back(std::move(walls));
    return inner;
}

/// Whether the faces of a shell that stay meshed leave some mesh edge with a face on one side only: a shell in part
/// closed, which has an opening where its closed faces were.
bool isLeftOpen(const std::vector<MeshAttData*>& walls, const std::vector<MeshAttData*>& doomed) {
    std::map<const MBE1*, int> uses;
    bool closes = false;
    for (const MeshAttData* wall : walls) {
        if (std::ranges::find(doomed, wall) != doomed.end()) {
            closes = true;
            continue;
        }
        if (wall->isSuppressed())
            continue;
        // Each use of a model edge counts, so that a seam, which a face runs along twice, is closed.
        for (const QelUse& use : wall->entity().downUses()) {
            MeshAttData* edge = findAttribute(use.usedEntity().id());
            const PointerList<MBE1>* segments =
                edge && !edge->isSuppressed() ? edge->resolved().getMBE1List() : nullptr;
            if (segments)
                for (const MBE1* segment : *segments)
                    if (sideCodeOn(*segment, wall->id()) != SideCode::Cancelled)
                        ++uses[segment];
        }
    }
    return closes && std::ranges::any_of(uses, [](const auto& edge) { return edge.second < 2; });
}

} // namespace

Status suppressClosedFaces(const CellList& faces, double tolerance) {
    std::vector<MeshAttData*> doomed;
    for (const QelEntity* cell : faces) {
        MeshAttData& face = findAttribute(cell->id())->resolved();
        if (face.isSuppressed())
            continue;
        const LiveBoundary boundary = liveBoundaryOf(face);
        if (boundary.edges.empty()) {
            if (boundary.cancelled)
                doomed.push_back(&face);
            continue;
        }
        if (!std::ranges::all_of(boundary.edges, &MBE1::isMerged))
            continue;
        const auto closesOnto = [&](Topoid other) {
            const MeshAttData* partner = findAttribute(other);
            return partner && !partner->isSuppressed() && liesAlong(face.box(), partner->box(), tolerance) &&
                   liveBoundaryOf(*partner).edges == boundary.edges;
        };
        if (std::ranges::any_of(facesMergedOnto(*boundary.edges.front(), face.id()), closesOnto))
            doomed.push_back(&face);
    }
    // A cavity closes whole or not at all, and where it closes the mesh fills it.
    for (const std::vector<MeshAttData*>& walls : innerShells(faces))
        if (isLeftOpen(walls, doomed))
            for (MeshAttData* wall : walls)
                if (!wall->isSuppressed() && std::ranges::find(doomed, wall) == doomed.end())
                    doomed.push_back(wall);
    for (MeshAttData* face : doomed)
        face->setSuppressed(true);
    return doomed.empty() ? Status::Ok : dropMeshOfClosedFaces(doomed);
}

} // namespace tessara::mesher
