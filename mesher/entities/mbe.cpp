#include "mesher/entities/mbe.h"

namespace tessara::mesher {

void MBE::setLinks(const Links& links) {
    if (links.empty())
        return;
    links_.clear();
    for (MBELink* link : links)
        links_.push_back({link, nullptr});
}

Status MBE::notifyLinks(MBEEvent event) {
    Status status = Status::Ok;
    for (LinkSlot& slot : links_)
        if (slot.link->notify(*this, slot.handle, event) != Status::Ok)
            status = Status::Failed;
    return status;
}

void MBE::retract() {
    // The entity goes in any case, and the failure that led here is the one to report.
    static_cast<void>(notify(MBEEvent::Deleted));
}

} // namespace tessara::mesher
