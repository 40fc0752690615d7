/*
 * Derives facts about faces, edges and vertices from the model, the later ones building on the
 * earlier: the hole test needs an outward normal, which needs a described point. A missing fact is
 * computed on demand, so calls may come in any order. Stored facts are never cleared, so they hold
 * only while the model stays unchanged.
 */
#include "host/cli/part_facts.h"

#include <vector>

namespace tessara::host {

const EntityDescription& PartFacts::description(Topoid id) {
    // Map nodes do not move, so this reference survives entries that other calls add.
    std::optional<EntityDescription>& description = entity(id).description;
    if (!description)
        description = model_.describe(id);
    return *description;
}

std::string_view PartFacts::kind(Topoid entity) {
    return description(entity).kind;
}

const Xyz& PartFacts::point(Topoid entity) {
    return description(entity).point;
}

const std::set<Topoid>& PartFacts::closure(Topoid id) {
    std::optional<std::set<Topoid>>& closure = entity(id).closure;
    if (closure)
        return *closure;
    closure.emplace(std::set<Topoid>{id});
    std::vector<Topoid> open{id};
    while (!open.empty()) {
        const QelEntity* current = model_.getEntity(open.back());
        open.pop_back();
        // Edges share vertices: only an id newly inserted is queued, so each entity is expanded
        // once.
        for (const QelUse& use : current->downUses())
            if (closure->insert(use.usedEntity().id()).second)
                open.push_back(use.usedEntity().id());
    }
    return *closure;
}

const Xyz& PartFacts::outwardNormal(Topoid face, Topoid part) {
    if (const auto found = normals_.find({face, part}); found != normals_.end())
        return found->second;
    std::optional<bool>& isOutward = entity(face).isOutward;
    if (!isOutward) {
        // The region uses each of its faces once; a face it does not use counts as outward.
        isOutward = true;
        for (const QelUse& use : model_.getRegion()->downUses())
            if (use.usedEntity().id() == face)
                isOutward = use.sense() == use.usedEntity().sameSense();
    }
    const QelEntity& surface = *model_.getEntity(face);
    const Uv uv = surface.surfaceGeom()->project(point(part), {kNoStart, kNoStart}).uv;
    Xyz normal = surface.surfaceGeom()->normal(uv.u, uv.v);
    for (double& component : normal)
        component = *isOutward ? component : -component;
    return normals_.emplace(std::pair{face, part}, normal).first->second;
}

bool PartFacts::isRoundHole(Topoid face) {
    std::optional<bool>& isRoundHole = entity(face).isRoundHole;
    if (isRoundHole)
        return *isRoundHole;
    const QelEntity& surface = *model_.getEntity(face);
    const auto* cylinder = surface.dataAs<QelCylinderData>();
    if (surface.closure() != Closure::FullCylinder || !cylinder)
        return *(isRoundHole = false);
    const Xyz& onFace = point(face);
    const Xyz& normal = outwardNormal(face, face);
    const Xyz axis = cylinder->axis(), base = cylinder->axisPoint();
    double along = 0, axisSquared = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        along += (onFace[i] - base[i]) * axis[i];
        axisSquared += axis[i] * axis[i];
    }
    double outwardFromAxis = 0;
    // Taking away the part along the axis leaves the radial offset; dividing by axisSquared allows
    // an axis of any length. With base (0,0,0), axis (0,0,2) and point (3,0,4), the offset is
    // (3,0,0), and normal (-1,0,0) gives -3: a hole.
    for (std::size_t i = 0; i < 3; ++i)
        outwardFromAxis += (onFace[i] - base[i] - along / axisSquared * axis[i]) * normal[i];
    return *(isRoundHole = outwardFromAxis < 0);
}

} // namespace tessara::host
