#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

namespace tessara::mesher {

/// Last in, first out, on a chain of chunks, so that an item never moves while it is on the stack and growing copies
/// nothing. Each new chunk holds `growthPercent` of all that the stack holds room for so far (rounded up), at most
/// `chunkCap` items when that is positive. Every chunk below the top one is full; a top chunk that has been emptied is
/// given back only when a pop finds it empty, so pushes and pops around a chunk's edge do not allocate each time.
template <class T>
class GenStack {
public:
    static constexpr int kFirstChunk = 50;
    static constexpr int kGrowthPercent = 50;

    /// A first chunk of less than one item holds one.
    explicit GenStack(int firstChunk = kFirstChunk, int growthPercent = kGrowthPercent, int chunkCap = 0)
        : growth_(static_cast<float>(growthPercent) / 100.0F), chunkCap_(chunkCap) {
        addChunk(std::max(firstChunk, 1));
    }

    /// No older chunk holds an item: every chunk below the top one is full.
    bool isEmpty() const { return chunks_.back().empty() && (chunks_.size() < 2 || chunks_.end()[-2].empty()); }
    int size() const { return count_; }
    /// The room of all chunks held.
    int totalCapacity() const { return totalCapacity_; }
    int chunkCount() const { return static_cast<int>(chunks_.size()); }

    void push(T item) {
        if (chunks_.back().size() == chunks_.back().capacity())
            addChunk(nextChunkSize());
        chunks_.back().push_back(std::move(item));
        ++count_;
    }
    /// The stack must not be empty.
    T pop() {
        dropEmptyTopChunk();
        assert(!chunks_.back().empty());
        T item = std::move(chunks_.back().back());
        chunks_.back().pop_back();
        --count_;
        return item;
    }

protected:
    void dropEmptyTopChunk() {
        if (chunks_.back().empty() && chunks_.size() > 1) {
            totalCapacity_ -= static_cast<int>(chunks_.back().capacity());
            chunks_.pop_back();
        }
    }
    bool topChunkEmpty() const { return chunks_.back().empty(); }

private:
    /// A growth that would give no room at all still gives one item.
    int nextChunkSize() const {
        int size = static_cast<int>(std::trunc(static_cast<double>(totalCapacity_) * growth_ + 0.999));
        if (chunkCap_ > 0 && size > chunkCap_)
            size = chunkCap_;
        return std::max(size, 1);
    }
    void addChunk(int size) {
        std::vector<T> chunk;
        chunk.reserve(static_cast<std::size_t>(size));
        // A chunk is full at the room that it really has, and that is the room counted.
        chunks_.push_back(std::move(chunk));
        totalCapacity_ += static_cast<int>(chunks_.back().capacity());
    }

    std::vector<std::vector<T>> chunks_; ///< Oldest first; the storage of each stays where it is when the chain grows.
    float growth_;
    int chunkCap_;
    int totalCapacity_ = 0;
    int count_ = 0;
};

/// A stack of pointers that it does not own. Popping it when empty gives null.
template <class T>
class PtrStack : public GenStack<T*> {
public:
    using GenStack<T*>::GenStack;

    T* pop() {
        this->dropEmptyTopChunk();
        return this->topChunkEmpty() ? nullptr : GenStack<T*>::pop();
    }
};

} // namespace tessara::mesher
