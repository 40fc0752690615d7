#pragma once

#include "mesher/foundation/small_vector.h"

#include <cstdint>

namespace tessara::mesher {

/// Makes nodes, edges or triangles non-deletable until the end of the scope, so that they and all below them survive
/// the release of what they bound. Afterwards they are deletable as before, but are not released.
template <class Entity>
class KeepAlive {
public:
    KeepAlive() = default;
    template <class Entities>
    explicit KeepAlive(const Entities& entities) {
        for (Entity* entity : entities)
            add(*entity);
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    ~KeepAlive() {
        for (const std::int32_t id : held_)
            if (Entity* entity = Entity::findById(id))
                entity->setDeletable(true);
    }

    void add(Entity& entity) {
        if (!entity.isDeletable())
            return;
        held_.push_back(entity.getId());
        entity.setDeletable(false);
    }

private:
    SmallVector<std::int32_t, 32> held_;
};

} // namespace tessara::mesher
