// Short lists of entities in ascending id order: cross references, and the answers of neighbourhood queries.
#pragma once

#include "mesher/foundation/small_vector.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <span>

namespace tessara::mesher {

/// A view of entities. One that an entity gives of its neighbours is valid only until they change: take a
/// `copyOf` it before making or releasing anything.
template <class Entity>
using EntitySpan = std::span<Entity* const>;

/// The entities around a node or an edge, off the heap for any ordinary neighbourhood.
template <class Entity>
using NearList = SmallVector<Entity*, 96>;

template <class Entity>
NearList<Entity> copyOf(EntitySpan<Entity> entities) {
    return NearList<Entity>(entities.begin(), entities.end());
}

struct ById {
    template <class Entity>
    bool operator()(const Entity* a, const Entity* b) const {
        return a->getId() < b->getId();
    }
};

/// Sorts by ascending id and drops repeats.
template <class List>
void sortUniqueById(List& list) {
    std::sort(list.begin(), list.end(), ById{});
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

/// The entities that `partsOf` gives for each of `wholes`, ascending, each once; nulls are left out.
template <class Part, class Wholes, class PartsOf>
NearList<Part> collectParts(const Wholes& wholes, PartsOf partsOf) {
    NearList<Part> parts;
    for (const auto* whole : wholes)
        for (Part* part : std::invoke(partsOf, *whole))
            if (part)
                parts.push_back(part);
    sortUniqueById(parts);
    return parts;
}

/// Adds `entity` at its place in an ascending list, unless it is there. New entities cost one comparison.
template <class Entity, std::size_t N>
void addById(SmallVector<Entity*, N>& list, Entity* entity) {
    Entity** place = list.end();
    while (place != list.begin() && ById{}(entity, place[-1]))
        --place;
    if (place == list.begin() || place[-1] != entity)
        list.insert(place, entity);
}

/// The entities that two ascending lists share, ascending.
template <class Entity>
NearList<Entity> intersectById(EntitySpan<Entity> a, EntitySpan<Entity> b) {
    NearList<Entity> common;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common), ById{});
    return common;
}

/// The entities of either of two ascending lists, ascending.
template <class Entity>
NearList<Entity> uniteById(EntitySpan<Entity> a, EntitySpan<Entity> b) {
    NearList<Entity> all;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all), ById{});
    return all;
}

} // namespace tessara::mesher
