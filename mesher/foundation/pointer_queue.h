#pragma once

#include "mesher/foundation/genq.h"
#include "mesher/foundation/pointer_list.h"

namespace tessara::mesher {

/// A doubly linked queue of pointers that it does not own. Pushing answers the node, for `unlink` and `moveToFront`.
template <class T>
class PointerQueue : private Genq {
public:
    /// Walks from head to tail. It stays valid while the node it stands on is in the queue.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;

        Iterator() = default;
        explicit Iterator(const GenqNode* node) : node_(node) {}
        T* operator*() const { return itemOf(node_); }
        Iterator& operator++() { return *this = Iterator(node_->next); }
        Iterator operator++(int) { return Iterator(std::exchange(node_, node_->next)); }
        bool operator==(const Iterator&) const = default;

    private:
        const GenqNode* node_ = nullptr;
    };
    using value_type = T*;
    using const_iterator = Iterator;

    using Genq::clear, Genq::empty, Genq::moveToFront, Genq::size, Genq::unlink;

    GenqNode* pushBack(T* item) { return Genq::pushBack(ListEntry::of(item)); }
    GenqNode* pushFront(T* item) { return Genq::pushFront(ListEntry::of(item)); }
    /// These four answer null for an empty queue.
    T* popFront() { return static_cast<T*>(Genq::popFront()); }
    T* popBack() { return static_cast<T*>(Genq::popBack()); }
    T* front() const { return itemOf(head()); }
    T* back() const { return itemOf(tail()); }

    Iterator begin() const { return Iterator(head()); }
    Iterator end() const { return Iterator(); }

    /// The items in queue order, up to the first null one.
    PointerList<T> toList() const {
        PointerList<T> list;
        Genq::toList(list.untyped());
        return list;
    }

    Genq& untyped() { return *this; }
    const Genq& untyped() const { return *this; }

private:
    static T* itemOf(const GenqNode* node) { return node ? static_cast<T*>(node->entry.item) : nullptr; }
};

/// The typed GenqIter.
template <class T>
class PointerQueueIter : private GenqIter {
public:
    explicit PointerQueueIter(const PointerQueue<T>& queue) : GenqIter(queue.untyped()) {}

    using GenqIter::advanceBounded, GenqIter::reset;
    T* item() const { return static_cast<T*>(GenqIter::item()); }
    T* next() { return static_cast<T*>(GenqIter::next()); }
};

} // namespace tessara::mesher
