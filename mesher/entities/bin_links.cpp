/*
 * Each link answers an entity's events by entering it into the bins that are its target or taking
 * it out. Removal passes the position or box that the entity has at that moment, so it must still
 * be the one used at entry; hence `BeforeMove` has to arrive before the change and `AfterMove`
 * after it.
 */
#include "mesher/entities/bin_links.h"

namespace tessara::mesher {

Status MBE0ToPointBin::react(MBE& node, MBEHandle&, MBEEvent event) {
    auto& binned = static_cast<MBE0&>(node);
    if (event == MBEEvent::Created)
        TS_TRY(target().addToBin(binned.getPosition(), &binned));
    else if (event == MBEEvent::Deleted)
        TS_TRY(target().subtractFromBin(binned.getPosition(), &binned));
    return Status::Ok;
}

Status MBE0ToInterPointBin::react(MBE& node, MBEHandle&, MBEEvent event) {
    auto& owner = static_cast<MBE0&>(node);
    if (event == MBEEvent::Created) {
        TS_TRY(target().subtractFromBin(owner.getPosition(), &owner.getPoint()));
    } else if (event == MBEEvent::Deleted) {
        // The point is back in its bin before the node lets go of it, so it is never without a
        // keeper.
        TS_TRY(target().addToBin(owner.getPosition(), &owner.getPoint()));
        owner.detachPoint();
    }
    return Status::Ok;
}

Status MBE3ToInterPointBin::react(MBE& tet, MBEHandle&, MBEEvent event) {
    if (event != MBEEvent::Created)
        return Status::Ok;
    const Box& box = static_cast<MBE3&>(tet).getBox();
    PointerList<MBPoint> covered;
    TS_TRY(target().itemsInBoxF(box, covered, [&](const MBPoint* point) { return box.contains(point->position()); }));
    // Runs over a separate list, so the bins are not changed while they are searched.
    for (MBPoint* point : covered) {
        // Must precede the delete, or the bin would keep a dangling pointer.
        TS_TRY(target().subtractFromBin(point->position(), point));
        delete point;
    }
    return Status::Ok;
}

template <class Entity>
Status BoxBinLink<Entity>::react(MBE& entity, MBEHandle&, MBEEvent event) {
    using enum MBEEvent;
    auto& binned = static_cast<Entity&>(entity);
    if (event == Created || event == SideOpened || event == AfterMove)
        TS_TRY(this->target().addToBoxBins(binned.getBox(), &binned));
    else if (event == Deleted || event == SideClosed || event == BeforeMove)
        TS_TRY(this->target().subtractFromBoxBins(binned.getBox(), &binned));
    return Status::Ok;
}

template class BoxBinLink<MBE1>;
template class BoxBinLink<MBE2>;
template class BoxBinLink<MBE3>;

} // namespace tessara::mesher
