#pragma once

#include "mesher/entities/mbe.h"

#include <initializer_list>

namespace tessara::mesher {

/// Gives every entity the same `links`, in place of those it had, and sends it the events in order. With `Created`
/// this enters existing entities into the containers of the links.
template <class Entities>
Status attachLinksAndNotify(const Entities& entities, const Links& links,
                            std::initializer_list<MBEEvent> events = {MBEEvent::Created}) {
    for (MBE* entity : entities) {
        entity->setLinks(links);
        for (const MBEEvent event : events)
            TS_TRY(entity->notify(event));
    }
    return Status::Ok;
}

} // namespace tessara::mesher
