#pragma once

#include "mesher/foundation/list_allocator.h"
#include "mesher/foundation/serial.h"
#include "mesher/foundation/sorting.h"
#include "mesher/foundation/status.h"

#include <cassert>
#include <span>
#include <vector>

namespace tessara::mesher {

/// An untyped item with the rank it had when it was entered, so that sorting and searching never touch the items.
struct ListEntry {
    void* item = nullptr;
    Serial rank = 0;

    /// The entry of a living item. An item without a serial can be stored but not searched for.
    template <class T>
    static ListEntry of(T* item) {
        // sizeof of an incomplete class does not compile: that is the test.
        static_assert(sizeof(T) > 0, "the item's class must be complete here"); // NOLINT(bugprone-sizeof-expression)
        void* untyped = const_cast<std::remove_const_t<T>*>(item);
        if constexpr (HasSerial<T>)
            return {untyped, rankOf(item)};
        else
            return {untyped, 0};
    }

    bool operator==(const ListEntry& other) const { return rank == other.rank; }
    bool operator<(const ListEntry& other) const { return rank < other.rank; }
};

/// The untyped list behind PointerList, which says what the operations mean. A copy keeps the original's first size
/// and growth as well as its allocation mode.
class GenPointerList {
public:
    static constexpr int kDefaultLength = 10;

    explicit GenPointerList(int initialLength = kDefaultLength, int growIncrement = kDefaultLength)
        : initialLength_(initialLength), growIncrement_(growIncrement) {}
    /// A copy takes the original's allocation mode. When its storage cannot be had, the copy is left empty without
    /// storage and the failure is on the trail.
    GenPointerList(const GenPointerList& other);
    GenPointerList& operator=(const GenPointerList& other);
    GenPointerList(GenPointerList&&) noexcept = default;
    GenPointerList& operator=(GenPointerList&&) noexcept = default;
    ~GenPointerList() = default;

    /// The slots of the first allocation; 0 means the default.
    void setInitialLength(int length) { initialLength_ = length; }
    /// The least number of slots that a growth adds. Storage at least doubles, whatever is set here.
    void setGrowIncrement(int increment) { growIncrement_ = increment; }
    /// Back to the state of a new list, in the same allocation mode.
    void setDefaults();
    /// Makes room for that many items and never shrinks. A length of 0 is an error.
    Status setLength(int length);
    void reserve(int length) { entries_.reserve(static_cast<std::size_t>(std::max(length, 0))); }
    /// Refused while the list holds storage, and for mode Pool without a pool. The pool becomes `listBlockPool`.
    /// Only storage ties a list to its mode, so a list that has freed its storage may take another.
    Status setAllocMode(ListAllocMode mode, BlockPool* pool = nullptr);

    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    int capacity() const { return static_cast<int>(entries_.capacity()); }
    bool isSorted() const { return sorted_; }
    /// Setting the flag is a promise that the items ascend.
    void setSortedFlag(bool sorted) { sorted_ = sorted; }
    std::span<const ListEntry> entries() const { return entries_; }
    /// The index is clamped into the list, which must not be empty.
    const ListEntry& slotAt(int index) const {
        assert(!empty());
        return entries_[std::clamp(index, 0, size() - 1)];
    }

    /// An empty list counts as sorted, so its first item leaves it sorted whatever the flag said.
    void append(ListEntry entry) {
        sorted_ = empty() || (sorted_ && !(entry < entries_.back()));
        if (entries_.size() == entries_.capacity())
            grow();
        entries_.push_back(entry);
    }
    void appendAll(std::span<const ListEntry> entries);
    /// An item that breaks the order turns the flag off, so that no later search trusts an order that is gone;
    /// inserting at a search's position keeps a sorted list sorted.
    void insertAt(ListEntry entry, int position);
    void setAt(int position, ListEntry entry);
    bool addUnique(ListEntry entry);
    bool removeAt(const void* item, int position);
    bool remove(ListEntry entry);
    template <class Predicate>
    int removeIf(Predicate unwanted) {
        return static_cast<int>(std::erase_if(entries_, unwanted));
    }
    void reverse();
    /// Empties the list and keeps its storage.
    void reset() { entries_.clear(); }
    /// Empties the list and frees its storage.
    void clear();

    SearchResult find(ListEntry entry);
    void sort() {
        if (!sorted_)
            sortItems();
    }
    void sortUnique();
    bool equals(GenPointerList& other);
    void merge(GenPointerList& other);
    GenPointerList unionWith(const GenPointerList& other) const;
    GenPointerList intersect(GenPointerList& other) const;
    /// Against an empty list this is the other list's items, each once: nothing the mesher does relies on more.
    GenPointerList symmetricDifference(GenPointerList& other) const;

private:
    using Storage = std::vector<ListEntry, ListAllocator<ListEntry>>;

    void grow();
    void copyEntriesOf(const GenPointerList& other);
    void sortItems();
    void checkOrderAround(int position);
    GenPointerList sortedCopy() const;

    Storage entries_;
    int initialLength_;
    int growIncrement_;
    bool sorted_ = true;
};

} // namespace tessara::mesher
