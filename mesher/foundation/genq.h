#pragma once

#include "mesher/foundation/gen_pointer_list.h"
#include "mesher/foundation/status.h"

namespace tessara::mesher {

/// A place in a queue. Whoever keeps it can take the item out, or move it, in constant time.
struct GenqNode {
    GenqNode* prev = nullptr;
    GenqNode* next = nullptr;
    ListEntry entry;
};

/// The untyped doubly linked queue behind PointerQueue. It owns its nodes, never the items.
class Genq {
public:
    Genq() = default;
    Genq(const Genq& other) : Genq() { copyFrom(other); }
    // copyFrom leaves the queue alone when it is the other one.
    Genq& operator=(const Genq& other) { return copyFrom(other); } // NOLINT(bugprone-unhandled-self-assignment)
    ~Genq() { clear(); }

    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const GenqNode* head() const { return head_; }
    const GenqNode* tail() const { return tail_; }

    GenqNode* pushBack(ListEntry entry) { return link(new GenqNode{tail_, nullptr, entry}); }
    GenqNode* pushFront(ListEntry entry) { return link(new GenqNode{nullptr, head_, entry}); }
    /// Null when the queue is empty.
    void* popFront() { return take(head_); }
    void* popBack() { return take(tail_); }
    /// Frees the node; null is accepted. A node whose neighbours do not point back at it is reported and left alone,
    /// and so is an inner node that lacks a neighbour: it belongs to another queue, and following it would crash.
    Status unlink(GenqNode* node);
    /// Null is accepted. The node stays the same object.
    void moveToFront(GenqNode* node);
    void clear();
    /// Takes the other's items up to the first null one.
    Genq& copyFrom(const Genq& other);
    /// Replaces the list's items by the queue's, up to the first null one.
    void toList(GenPointerList& list) const;

private:
    GenqNode* link(GenqNode* node);
    void detach(GenqNode* node);
    void* take(GenqNode* node);

    GenqNode* head_ = nullptr;
    GenqNode* tail_ = nullptr;
    int count_ = 0;
};

/// A cursor from head to tail. It remembers the head and the count, so make it anew after the head has changed.
class GenqIter {
public:
    explicit GenqIter(const Genq& queue) : head_(queue.head()), current_(head_), count_(queue.size()) {}

    void reset() {
        current_ = head_;
        index_ = 0;
    }
    /// Null once the walk has ended.
    void* item() const { return current_ ? current_->entry.item : nullptr; }
    /// Advances and answers the new item, following the links to the true end.
    void* next() {
        if (current_) {
            current_ = current_->next;
            ++index_;
        }
        return item();
    }
    /// Advances, but not into items that were pushed after the cursor was made.
    void advanceBounded() {
        next();
        if (index_ >= count_)
            current_ = nullptr;
    }

private:
    const GenqNode* head_;
    const GenqNode* current_;
    int count_;
    int index_ = 0;
};

} // namespace tessara::mesher
