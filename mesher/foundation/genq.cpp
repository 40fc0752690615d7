#include "mesher/foundation/genq.h"

namespace tessara::mesher {

/// Enters a node whose own links already name its neighbours.
GenqNode* Genq::link(GenqNode* node) {
    (node->prev ? node->prev->next : head_) = node;
    (node->next ? node->next->prev : tail_) = node;
    ++count_;
    return node;
}

void Genq::detach(GenqNode* node) {
    (node == head_ ? head_ : node->prev->next) = node->next;
    (node == tail_ ? tail_ : node->next->prev) = node->prev;
    --count_;
}

void* Genq::take(GenqNode* node) {
    if (!node)
        return nullptr;
    void* item = node->entry.item;
    detach(node);
    delete node;
    return item;
}

Status Genq::unlink(GenqNode* node) {
    if (node && node != head_ && node != tail_) {
        if (!node->next || node->next->prev != node)
            return fail("Genq", 0, " Pointer's next previous not equal to current pointer");
        if (!node->prev || node->prev->next != node)
            return fail("Genq", 0, " Pointer's previous next not equal to current pointer");
    }
    take(node);
    return Status::Ok;
}

void Genq::moveToFront(GenqNode* node) {
    if (!node || node == head_)
        return;
    detach(node);
    node->prev = nullptr;
    node->next = head_;
    link(node);
}

void Genq::clear() {
    while (head_)
        delete std::exchange(head_, head_->next);
    tail_ = nullptr;
    count_ = 0;
}

Genq& Genq::copyFrom(const Genq& other) {
    if (this != &other) {
        clear();
        for (const GenqNode* node = other.head_; node && node->entry.item; node = node->next)
            pushBack(node->entry);
    }
    return *this;
}

void Genq::toList(GenPointerList& list) const {
    list.reset();
    list.reserve(count_);
    for (const GenqNode* node = head_; node && node->entry.item; node = node->next)
        list.append(node->entry);
    list.setSortedFlag(false);
}

} // namespace tessara::mesher
