#pragma once

#include "mesher/foundation/gen_bins_xyz.h"
#include "mesher/foundation/pointer_list.h"

namespace tessara::mesher {

/// A uniform grid that finds the items near a place. It does not own them, and they need a `serial()`.
///
/// An item is taken out with the same point, box or segment with which it was entered. A query replaces the list by
/// the items of every bin it reaches, each once and ascending by serial: candidates, which may lie outside the query.
/// Operations fail on a grid that is not set up, and for a point that is not a number.
template <class T>
class BinsXYZ : public GenBinsXYZ {
public:
    using GenBinsXYZ::GenBinsXYZ;

    Status addToBin(const Point3& point, T* item) { return updatePointBin(Update::Add, point, entryOf(item)); }
    Status subtractFromBin(const Point3& point, T* item) {
        return updatePointBin(Update::Subtract, point, entryOf(item));
    }
    /// The same with the point taken as a copy.
    Status addToBinCopy(Point3 point, T* item) { return addToBin(point, item); }
    Status subtractFromBinCopy(Point3 point, T* item) { return subtractFromBin(point, item); }
    Status addToBoxBins(const Box& box, T* item) { return walkBoxBins(Update::Add, box.toDoubles(), entryOf(item)); }
    Status subtractFromBoxBins(const Box& box, T* item) {
        return walkBoxBins(Update::Subtract, box.toDoubles(), entryOf(item));
    }
    Status addToSegmentBins(const Point3& p0, const Point3& p1, T* item) {
        return walkSegmentBins(Update::Add, p0, p1, entryOf(item));
    }
    Status subtractFromSegmentBins(const Point3& p0, const Point3& p1, T* item) {
        return walkSegmentBins(Update::Subtract, p0, p1, entryOf(item));
    }

    Status itemsNear(const Point3& centre, double halfWidth, PointerList<T>& items) const {
        BinNumbers bins;
        TS_TRY(getBins(centre, halfWidth, bins));
        gatherItems(bins, items.untyped());
        return Status::Ok;
    }
    Status itemsNearCopy(Point3 centre, double halfWidth, PointerList<T>& items) const {
        return itemsNear(centre, halfWidth, items);
    }
    /// The items along the segment, not those of the box that it spans.
    Status itemsInSpan(const Point3& p0, const Point3& p1, PointerList<T>& items) const {
        BinNumbers bins;
        TS_TRY(segmentBins(p0, p1, bins));
        gatherItems(bins, items.untyped());
        return Status::Ok;
    }
    Status itemsInBox(const BoxBounds& box, PointerList<T>& items) const {
        BinNumbers bins;
        TS_TRY(boxBins(box, bins));
        gatherItems(bins, items.untyped());
        return Status::Ok;
    }
    Status itemsInBoxF(const Box& box, PointerList<T>& items) const { return itemsInBox(box.toDoubles(), items); }
    /// Only the items that pass a cheap test, which saves sorting the rest. It may see an item more than once.
    template <class Predicate>
    Status itemsInBoxF(const Box& box, PointerList<T>& items, Predicate keep) const {
        BinNumbers bins;
        TS_TRY(boxBins(box.toDoubles(), bins));
        items.reset();
        for (const int number : bins)
            for (const ListEntry& entry : binList(number))
                if (keep(static_cast<T*>(entry.item)))
                    items.untyped().append(entry);
        items.sortUnique();
        return Status::Ok;
    }
    /// Hands every item of the bins that overlap the box to `visit`, some of them more than once, in no set order.
    template <class Visit>
    Status visitItemsInBoxF(const Box& box, Visit visit) const {
        BinNumbers bins;
        TS_TRY(boxBins(box.toDoubles(), bins));
        for (const int number : bins)
            for (const ListEntry& entry : binList(number))
                visit(static_cast<T*>(entry.item));
        return Status::Ok;
    }
    /// The number lies in 0..totalBins() - 1.
    void itemsOfBin(int number, PointerList<T>& items) const { gatherItems({number}, items.untyped()); }

private:
    static ListEntry entryOf(T* item) {
        static_assert(HasSerial<T>, "binned items need a serial()");
        return ListEntry::of(item);
    }
};

} // namespace tessara::mesher
