#pragma once

// What the checks of a study ask of the part's faces, edges and vertices. The part measures an entity to describe it,
// and a study may name one entity in a thousand conditions, so each fact is found once, when first asked for, and
// kept for the run.

#include "host/model/solid_model.h"

#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace tessara::host {

class PartFacts {
public:
    /// The model must outlive the facts.
    explicit PartFacts(const SolidModel& model) : model_(model) {}

    const SolidModel& model() const { return model_; }

    /// "plane", "cylinder", "line" and so on, as SolidModel::describe gives it.
    std::string_view kind(Topoid entity);
    /// A point on the entity, clear of its boundary, as SolidModel::describe gives it.
    const Xyz& point(Topoid entity);
    /// The entity and every entity on its boundary: a face's edges and vertices, an edge's vertices.
    const std::set<Topoid>& closure(Topoid entity);
    /// Out of the material, at the point of the face's surface nearest to the point of `part`: the face itself or a
    /// vertex of it. Not of unit length.
    const Xyz& outwardNormal(Topoid face, Topoid part);
    /// A face that goes all the way round a hole: the material lies outside the cylinder, so the face's outward normal
    /// points to the axis. The outside of a boss or a shaft goes all the way round as well, and is no hole.
    bool isRoundHole(Topoid face);

private:
    struct Entity {
        std::optional<EntityDescription> description;
        std::optional<std::set<Topoid>> closure;
        std::optional<bool> isOutward; ///< Of a face: whether the region uses it with the normal of its surface.
        std::optional<bool> isRoundHole;
    };

    Entity& entity(Topoid id) { return entities_[id]; }
    const EntityDescription& description(Topoid id);

    const SolidModel& model_;
    std::map<Topoid, Entity> entities_;
    std::map<std::pair<Topoid, Topoid>, Xyz> normals_;
};

} // namespace tessara::host
