#pragma once

#include <cassert>
#include <deque>
#include <utility>

namespace tessara::mesher {

/// Last in, first out. The storage is a chain of chunks, so an item never moves while it is on the stack: the standard
/// library's deque, which keeps that promise as a hand-made chain of blocks would. The deque sizes its blocks itself,
/// so a stack takes no first size, growth or cap; what it pops is the same whatever the blocks are.
template <class T>
class GenStack {
public:
    bool isEmpty() const { return items_.empty(); }
    int size() const { return static_cast<int>(items_.size()); }
    void push(T item) { items_.push_back(std::move(item)); }
    /// The stack must not be empty.
    T pop() {
        assert(!isEmpty());
        T item = std::move(items_.back());
        items_.pop_back();
        return item;
    }

private:
    std::deque<T> items_;
};

/// A stack of pointers that it does not own. Popping it when empty gives null.
template <class T>
class PtrStack : public GenStack<T*> {
public:
    T* pop() { return this->isEmpty() ? nullptr : GenStack<T*>::pop(); }
};

} // namespace tessara::mesher
