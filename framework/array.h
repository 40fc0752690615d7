#pragma once

#include "interfaces/task_vector.h"

#include <algorithm>
#include <utility>

namespace tessara {

/// The framework's list of records: in task memory, growing by a percentage of its capacity.
template <class T>
class TSArray {
public:
    TSArray() { init(kFirstCapacity, kGrowthPercent); }

    /// Starts empty, with room for at least one element.
    void init(int firstCapacity, int growthPercent) {
        items_ = TaskVector<T>();
        items_.reserve(std::max(firstCapacity, 1));
        growthPercent_ = growthPercent;
    }

    int count() const { return static_cast<int>(items_.size()); }
    int capacity() const { return static_cast<int>(items_.capacity()); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    T& at(int index) { return items_[index]; }
    const T& at(int index) const { return items_[index]; }

    void append(T element) {
        if (count() == capacity()) {
            const std::size_t roundedUp = (items_.size() * growthPercent_ + 99) / 100;
            items_.reserve(items_.size() + std::max<std::size_t>(roundedUp, 1));
        }
        items_.push_back(std::move(element));
    }

    /// The later elements move down by one.
    T removeAt(int index) {
        T element = std::move(items_[index]);
        items_.erase(items_.begin() + index);
        return element;
    }

    /// Never gives storage back, and grows to exactly `n`.
    void setCount(int n) {
        items_.reserve(n);
        items_.resize(n);
    }

    /// The index of the first element that satisfies the predicate, -1 when none does.
    template <class Predicate>
    int indexWhere(Predicate matches) const {
        const auto found = std::find_if(begin(), end(), matches);
        return found == end() ? -1 : static_cast<int>(found - begin());
    }

private:
    static constexpr int kFirstCapacity = 5;
    static constexpr int kGrowthPercent = 100;

    TaskVector<T> items_;
    int growthPercent_ = kGrowthPercent;
};

} // namespace tessara
