/*
 * Keeps items with their ranks in one array that also serves as an ordered set. Sorting is lazy:
 * changes to the list only track whether the ranks still ascend, and searches and set operations
 * sort first when that flag is off. A lookup can therefore reorder the list, and positions noted
 * before it may no longer fit. Order and equality go by rank alone, never by the item's address.
 * Growth and copying hand a failed allocation to throwReportedAllocationFailure, while setLength
 * returns a failed status.
 */
#include "mesher/foundation/gen_pointer_list.h"

#include "mesher/foundation/allocation_failure.h"

namespace tessara::mesher {
namespace {

constexpr const char* kCannotAllocate = " Cannot allocate list memory";
constexpr AllocationMessage kCannotGrow{"GenPointerList", 0, kCannotAllocate};
constexpr AllocationMessage kCannotCopy{"GenPointerList", 0, " Cannot allocate memory for list "};
/// The largest first size that a list holds as its initial length. A larger one is held as the size of a first
/// allocation still to come, and the initial length then counts as 0.
constexpr int kLargestInitialLength = 0xFFFF;

} // namespace

GenPointerList::GenPointerList(const GenPointerList& other)
    : entries_(other.entries_.get_allocator()), initialLength_(other.initialLength_),
      growIncrement_(other.growIncrement_), sorted_(other.sorted_) {
    copyEntriesOf(other);
}

GenPointerList& GenPointerList::operator=(const GenPointerList& other) {
    if (this != &other) {
        // Copied first because it can throw: the settings and the flag below are then still the
        // old ones.
        copyEntriesOf(other);
        initialLength_ = other.initialLength_;
        growIncrement_ = other.growIncrement_;
        sorted_ = other.sorted_;
    }
    return *this;
}

void GenPointerList::copyEntriesOf(const GenPointerList& other) {
    // Storage is reused only if it is large enough and has the same allocator; otherwise the
    // entries would stay in the wrong allocation mode.
    if (entries_.get_allocator() == other.entries_.get_allocator() && entries_.capacity() >= other.entries_.size()) {
        entries_.assign(other.entries_.begin(), other.entries_.end());
        return;
    }
    try {
        entries_ = Storage(other.entries_, other.entries_.get_allocator());
    } catch (const std::bad_alloc&) {
        entries_ = Storage(other.entries_.get_allocator());
        throwReportedAllocationFailure(kCannotCopy);
    }
}

void GenPointerList::setDefaults() {
    clear();
    // Must follow clear(), which turns the flag off.
    sorted_ = true;
    initialLength_ = growIncrement_ = kDefaultLength;
}

Status GenPointerList::setLength(int length) {
    if (length == 0)
        return fail("GenPointerList", 0, " No new length specified ");
    try {
        reserve(length);
    } catch (const std::bad_alloc&) {
        return fail("GenPointerList", 0, " Cannot allocate memory for list ");
    }
    return Status::Ok;
}

Status GenPointerList::setAllocMode(ListAllocMode mode, BlockPool* pool) {
    // Capacity counts, not size: a list emptied by reset() still holds storage from its old
    // allocator.
    const bool modeFixed = capacity() > 0;
    if (modeFixed || mode > ListAllocMode::Pool || (mode == ListAllocMode::Pool && !pool))
        return Status::Failed;
    if (mode == ListAllocMode::Pool)
        listAllocSettings().listBlockPool = pool;
    entries_ = Storage(ListAllocator<ListEntry>{{mode, pool}});
    return Status::Ok;
}

// With the default settings the capacities asked for run 10, 20, 40; with an increment of 50 they
// run 10, 60, 120, since doubling takes over once the capacity exceeds the increment.
void GenPointerList::grow() {
    const bool first = capacity() == 0;
    try {
        if (first)
            reserve(initialLength_ > 0 ? initialLength_ : kDefaultLength);
        else
            reserve(capacity() + std::max(capacity(), growIncrement_));
    } catch (const std::bad_alloc&) {
        // The record of a failed first allocation carries the list's initial length as its number.
        const int initialLength = initialLength_ > kLargestInitialLength ? 0
                                  : initialLength_ > 0                   ? initialLength_
                                                                         : kDefaultLength;
        // A first size of 25 is reported as 25, one of 0 as 10 and one of 70000 as 0. Later growth
        // reports 0.
        throwReportedAllocationFailure(first ? AllocationMessage{"GenPointerList", initialLength, kCannotAllocate}
                                             : kCannotGrow);
    }
}

void GenPointerList::appendAll(std::span<const ListEntry> entries) {
    // Worked out before the insertion, while back() is still the old last entry. Appending ranks
    // 5, 9 to 2, 5 keeps the flag, as equal neighbours are in order; appending 4, 9 clears it. The
    // span must not view this list's own storage, which the insertion may move.
    sorted_ = (empty() || (sorted_ && (entries.empty() || !(entries.front() < entries_.back())))) &&
              std::is_sorted(entries.begin(), entries.end());
    try {
        entries_.insert(entries_.end(), entries.begin(), entries.end());
    } catch (const std::bad_alloc&) {
        throwReportedAllocationFailure(kCannotGrow);
    }
}

void GenPointerList::insertAt(ListEntry entry, int position) {
    if (position >= size()) {
        append(entry);
        return;
    }
    assert(position >= 0);
    // Growing here keeps to the list's own increment; a full vector would otherwise pick its own
    // new capacity.
    if (size() == capacity())
        grow();
    entries_.insert(entries_.begin() + position, entry);
    checkOrderAround(position);
}

void GenPointerList::setAt(int position, ListEntry entry) {
    entries_.at(position) = entry;
    checkOrderAround(position);
}

void GenPointerList::checkOrderAround(int position) {
    // slotAt clamps, so at either end the entry is compared with itself and passes. The flag is
    // only ever cleared here: repairing one place says nothing about the rest.
    if (slotAt(position) < slotAt(position - 1) || slotAt(position + 1) < slotAt(position))
        sorted_ = false;
}

bool GenPointerList::addUnique(ListEntry entry) {
    const SearchResult place = find(entry);
    // An empty list gives position -1, which becomes 0 and ends in append.
    if (!place.found)
        insertAt(entry, std::max(place.position, 0));
    return !place.found;
}

// The last slot is taken without a look, as a caller that just found the item there expects; a position outside the
// list is refused, since erasing there would write outside the storage.
bool GenPointerList::removeAt(const void* item, int position) {
    if (position < 0 || position >= size() || (position < size() - 1 && entries_[position].item != item))
        return false;
    entries_.erase(entries_.begin() + position);
    return true;
}

bool GenPointerList::remove(ListEntry entry) {
    const SearchResult place = find(entry);
    if (place.found)
        entries_.erase(entries_.begin() + place.position);
    return place.found;
}

void GenPointerList::reverse() {
    std::reverse(entries_.begin(), entries_.end());
    // Longer lists count as unsorted even if the reversal made them ascend; the next search then
    // merely sorts them.
    sorted_ = size() < 2;
}

void GenPointerList::clear() {
    entries_ = Storage(entries_.get_allocator());
    sorted_ = false;
}

SearchResult GenPointerList::find(ListEntry entry) {
    if (empty())
        return {false, -1};
    sort();
    return binarySearch(entries_, entry);
}

// Ranks are serials, distinct for distinct items, so no two entries tie and any sort leaves the same list.
void GenPointerList::sortItems() {
    std::sort(entries_.begin(), entries_.end());
    sorted_ = true;
}

void GenPointerList::sortUnique() {
    sort();
    // unique drops only adjacent equals, hence the sort first. Entries without a serial all have
    // rank 0 and shrink to one.
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
}

GenPointerList GenPointerList::sortedCopy() const {
    GenPointerList copy = *this;
    copy.sort();
    return copy;
}

// Sorts both lists in place once their sizes match. Order is ignored but repeats count: 3, 3, 5
// differs from 3, 5, 5.
bool GenPointerList::equals(GenPointerList& other) {
    if (size() != other.size())
        return false;
    sort();
    other.sort();
    return entries_ == other.entries_;
}

void GenPointerList::merge(GenPointerList& other) {
    if (other.empty())
        return;
    // Here the other list's order, repeats and settings are taken over as they are.
    if (empty()) {
        *this = other;
        return;
    }
    sort();
    other.sort();
    Storage merged(entries_.get_allocator());
    // The sum of both sizes is the most a union can need, so the inserter never reallocates.
    merged.reserve(entries_.size() + other.entries_.size());
    std::set_union(entries_.begin(), entries_.end(), other.entries_.begin(), other.entries_.end(),
                   std::back_inserter(merged));
    entries_ = std::move(merged);
}

GenPointerList GenPointerList::unionWith(const GenPointerList& other) const {
    GenPointerList added = other;
    // Null items are dropped from the other list only; those already in this one stay.
    added.removeIf([](const ListEntry& entry) { return !entry.item; });
    added.sortUnique();
    GenPointerList result = sortedCopy();
    result.merge(added);
    return result;
}

GenPointerList GenPointerList::intersect(GenPointerList& other) const {
    GenPointerList result;
    if (empty() || other.empty())
        return result;
    // The copy is sorted, so this recurses just once and leaves the const list's order alone.
    if (!sorted_)
        return sortedCopy().intersect(other);
    other.sort();
    // Writes past append, yet the new list's sorted flag stays true because the output ascends.
    std::set_intersection(entries_.begin(), entries_.end(), other.entries_.begin(), other.entries_.end(),
                          std::back_inserter(result.entries_));
    return result;
}

GenPointerList GenPointerList::symmetricDifference(GenPointerList& other) const {
    other.sort();
    GenPointerList mine = *this, theirs = other, result;
    // Without this, 3, 3 against 3 would leave a 3, since the algorithm subtracts the numbers of
    // repeats.
    mine.sortUnique();
    theirs.sortUnique();
    std::set_symmetric_difference(mine.entries_.begin(), mine.entries_.end(), theirs.entries_.begin(),
                                  theirs.entries_.end(), std::back_inserter(result.entries_));
    return result;
}

} // namespace tessara::mesher
