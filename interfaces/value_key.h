#pragma once

#include "interfaces/task_vector.h"

#include <cstdint>
#include <initializer_list>

namespace tessara {

/// An id with a word of the host's own beside it. Only the id takes part in equality and order.
struct ValueKey {
    std::uint32_t value = 0;
    std::uint32_t companion = 0;

    void init(std::uint32_t newValue, std::uint32_t newCompanion) { *this = {newValue, newCompanion}; }
    void clear() { *this = {}; }
    void copy(const ValueKey& other) { *this = other; }

    bool isId(std::uint32_t id) const { return value == id; }
    bool equal(const ValueKey& other) const { return value == other.value; }
    bool less(const ValueKey& other) const { return value < other.value; }
    bool greater(const ValueKey& other) const { return other.less(*this); }

    friend bool operator==(const ValueKey& a, const ValueKey& b) { return a.equal(b); }
    friend bool operator<(const ValueKey& a, const ValueKey& b) { return a.less(b); }
    friend bool operator>(const ValueKey& a, const ValueKey& b) { return a.greater(b); }
};

/// Keys in the order in which they were added.
class ValueKeyList {
public:
    /// What at() answers outside the list.
    static constexpr ValueKey kNoKey{0xFFFFFFFF, 0};

    ValueKeyList() = default;
    ValueKeyList(std::initializer_list<ValueKey> keys) : items_(keys) {}

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    ValueKey at(int index) const { return index >= 0 && index < count() ? items_[index] : kNoKey; }
    void add(const ValueKey& key) { items_.push_back(key); }
    void reset() { items_.clear(); }

private:
    TaskVector<ValueKey> items_;
};

} // namespace tessara
