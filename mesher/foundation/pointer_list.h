#pragma once

#include "mesher/foundation/gen_pointer_list.h"

#include <initializer_list>
#include <iterator>
#include <memory>
#include <ranges>

namespace tessara::mesher {

template <class T>
class PointerQueue;

/// A growable list of pointers that it does not own.
///
/// The list knows whether its items ascend by serial. Every search sorts an unsorted list in place first, so code that
/// needs the order of insertion does not search (`holds` is the exception). Items in the list may have been deleted;
/// an item handed to an operation must be alive. Items without a `serial()` can be stored but not searched.
template <class T>
class PointerList : private GenPointerList {
public:
    class Iterator;
    using value_type = T*;
    using const_iterator = Iterator;

    PointerList() = default;
    explicit PointerList(int initialLength, int growIncrement = kDefaultLength)
        : GenPointerList(initialLength, growIncrement) {}
    PointerList(std::initializer_list<T*> items) { appendAll(items); }
    explicit PointerList(GenPointerList list) : GenPointerList(std::move(list)) {}
    /// The items of any range of pointers, in its order.
    template <std::ranges::range Items>
    static PointerList from(const Items& items) {
        PointerList list;
        list.appendAll(items);
        return list;
    }

    using GenPointerList::capacity, GenPointerList::empty, GenPointerList::size;
    using GenPointerList::clear, GenPointerList::reset, GenPointerList::reverse;
    using GenPointerList::isSorted, GenPointerList::setSortedFlag;
    using GenPointerList::reserve, GenPointerList::setAllocMode, GenPointerList::setLength;
    using GenPointerList::setGrowIncrement, GenPointerList::setInitialLength;

    /// The index is clamped into the list, which must not be empty.
    T* at(int index) const { return static_cast<T*>(slotAt(index).item); }
    T* operator[](int index) const {
        assert(index >= 0 && index < size());
        return static_cast<T*>(entries()[index].item);
    }
    T* front() const { return at(0); }
    T* back() const { return at(size() - 1); }
    Iterator begin() const { return Iterator(entries().data()); }
    Iterator end() const { return Iterator(entries().data() + size()); }

    void append(T* item) { GenPointerList::append(ListEntry::of(item)); }
    /// Appends the items of another list or range.
    void appendAll(const PointerList& other) { GenPointerList::appendAll(other.entries()); }
    template <std::ranges::range Items>
    void appendAll(const Items& items) {
        for (T* item : items)
            append(item);
    }
    /// The position lies in 0..size().
    void insertAt(T* item, int position) { GenPointerList::insertAt(ListEntry::of(item), position); }
    void setAt(int position, T* item) { GenPointerList::setAt(position, ListEntry::of(item)); }
    /// Inserts an absent item at its sorted place; true when it was added. For many items, append them all and call
    /// `sortUnique`, which gives the same list without moving the tail each time.
    bool addUnique(T* item) { return GenPointerList::addUnique(searchEntry(item)); }
    /// True when the item was present. This is a search: it sorts.
    bool remove(const T* item) { return GenPointerList::remove(searchEntry(item)); }
    /// Keeps the order. False, and nothing removed, when a slot before the last holds another item.
    bool removeAt(const T* item, int position) { return GenPointerList::removeAt(item, position); }
    /// Keeps the order; answers how many went.
    template <class Predicate>
    int removeIf(Predicate unwanted) {
        return GenPointerList::removeIf([&](const ListEntry& entry) { return unwanted(static_cast<T*>(entry.item)); });
    }
    /// Deletes the items themselves and empties the list.
    void freeItems() {
        for (T* item : *this)
            std::default_delete<T>()(item);
        reset();
    }

    /// The position is -1 for an empty list.
    SearchResult find(const T* item) { return GenPointerList::find(searchEntry(item)); }
    bool contains(const T* item) { return find(item).found; }
    /// A linear search by address, which neither reorders the list nor looks at the item.
    bool holds(const T* item) const { return std::find(begin(), end(), item) != end(); }
    void sort() { searchable().sort(); }
    /// Sorts and drops repeated items.
    void sortUnique() { searchable().sortUnique(); }

    /// The same items in any order. Lists of equal size are both sorted.
    bool equals(PointerList& other) { return searchable().equals(other); }
    /// A function rather than `operator!=`, since it sorts both lists.
    bool notEquals(PointerList& other) { return !equals(other); }
    /// Becomes the sorted union, and sorts the other. An empty list just copies the other, in its order.
    void merge(PointerList& other) { searchable().merge(other); }
    /// This list, sorted, with the non-null items of the other that it lacks.
    PointerList unionWith(const PointerList& other) const { return PointerList(searchable().unionWith(other)); }
    /// The common items, sorted. The other list is sorted in place; this one keeps its order.
    PointerList intersect(PointerList& other) const { return PointerList(searchable().intersect(other)); }
    PointerList intersect(PointerList&& other) const { return intersect(other); }
    /// The items in exactly one of the lists, sorted. The other list is sorted in place.
    PointerList symmetricDifference(PointerList& other) const {
        return PointerList(searchable().symmetricDifference(other));
    }

    /// Replaces the queue's items by these, in order.
    void toQueue(PointerQueue<T>& queue) const {
        queue.clear();
        for (const ListEntry& entry : entries())
            queue.untyped().pushBack(entry);
    }

    GenPointerList& untyped() { return *this; }
    const GenPointerList& untyped() const { return *this; }

private:
    static constexpr void requireSerial() {
        static_assert(HasSerial<T>, "only items with a serial() can be sorted or searched");
    }
    static ListEntry searchEntry(const T* item) {
        requireSerial();
        return ListEntry::of(item);
    }
    GenPointerList& searchable() {
        requireSerial();
        return *this;
    }
    const GenPointerList& searchable() const {
        requireSerial();
        return *this;
    }
};

/// Yields the items by value. Any change of the list invalidates it.
template <class T>
class PointerList<T>::Iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T*;

    Iterator() = default;
    explicit Iterator(const ListEntry* entry) : entry_(entry) {}

    T* operator*() const { return static_cast<T*>(entry_->item); }
    T* operator[](difference_type n) const { return *(*this + n); }
    Iterator& operator+=(difference_type n) { return *this = *this + n; }
    Iterator& operator-=(difference_type n) { return *this = *this - n; }
    Iterator& operator++() { return *this += 1; }
    Iterator& operator--() { return *this -= 1; }
    Iterator operator++(int) { return Iterator(entry_++); }
    Iterator operator--(int) { return Iterator(entry_--); }
    Iterator operator+(difference_type n) const { return Iterator(entry_ + n); }
    Iterator operator-(difference_type n) const { return Iterator(entry_ - n); }
    difference_type operator-(const Iterator& other) const { return entry_ - other.entry_; }
    friend Iterator operator+(difference_type n, const Iterator& iterator) { return iterator + n; }
    auto operator<=>(const Iterator&) const = default;

private:
    const ListEntry* entry_ = nullptr;
};

} // namespace tessara::mesher
