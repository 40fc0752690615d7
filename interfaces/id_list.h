#pragma once

#include "interfaces/task_vector.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <unordered_set>

namespace tessara {

/// The id of an object in a database. Ids start at 1; 0 means no object.
using ObjectId = std::uint32_t;

/// 32-bit ids in the order in which they were added. Searches are linear and give the first match.
///
/// A full list grows by at least 10 and at least doubles, and gives storage back only once more than half is free:
/// steps of a fixed 10 would make filling a list of n ids take time in n squared. Contents, order and answers are
/// those of fixed steps; only the capacity differs.
class TSIdList {
public:
    /// What at() answers outside the list: -1 as an unsigned word.
    static constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

    TSIdList() = default;
    TSIdList(std::initializer_list<std::uint32_t> entries) : items_(entries) {}

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    int capacity() const { return static_cast<int>(items_.capacity()); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    std::uint32_t at(int index) const { return index >= 0 && index < count() ? items_[index] : kNoEntry; }

    /// The index of the entry, -1 when it is absent.
    int find(std::uint32_t entry) const { return findFrom(entry, 0); }
    int findFrom(std::uint32_t entry, int start) const {
        const auto found = std::find(begin() + std::clamp(start, 0, count()), end(), entry);
        return found == end() ? -1 : static_cast<int>(found - begin());
    }
    bool contains(std::uint32_t entry) const { return find(entry) >= 0; }

    /// Appends the entry; false when it is left out as a duplicate.
    bool add(std::uint32_t entry, bool allowDuplicates) {
        if (!allowDuplicates && contains(entry))
            return false;
        grow(kMinimumRoom);
        items_.push_back(entry);
        return true;
    }
    void addUnique(std::uint32_t entry) { add(entry, false); }

    /// Takes out the first occurrence of the entry and keeps the order of the rest.
    void remove(std::uint32_t entry) {
        if (const int index = find(entry); index >= 0) {
            items_.erase(begin() + index);
            shrink(kMinimumRoom);
        }
    }

    /// Keeps the first occurrence of every entry, in linear time.
    void dropDuplicates() {
        if (count() < 2)
            return;
        std::unordered_set<std::uint32_t> seen(items_.size());
        std::erase_if(items_, [&seen](std::uint32_t entry) { return !seen.insert(entry).second; });
    }

    /// When the list is full, makes room for at least `room` more entries.
    void grow(int room) {
        if (count() == capacity())
            items_.reserve(items_.size() + std::max(room, count()));
    }

    /// Gives storage back once more than `room` slots, and more than half of all, are free.
    void shrink(int room) {
        if (count() >= capacity() - std::max(room, capacity() / 2))
            return;
        TaskVector<std::uint32_t> smaller;
        smaller.reserve(std::max(room, count() + count() / 2));
        smaller.assign(begin(), end());
        items_.swap(smaller);
    }

    TSIdList& assign(const TSIdList& other) { return *this = TSIdList(other); }

    /// Each of these leaves an empty list without storage. `release` too: a list that kept its count and its
    /// pointer after freeing them would read freed memory at its next use.
    void reset() { items_ = TaskVector<std::uint32_t>(); }
    void init() { reset(); }
    void release() { reset(); }

    bool operator==(const TSIdList&) const = default;

private:
    static constexpr int kMinimumRoom = 10;

    TaskVector<std::uint32_t> items_;
};

} // namespace tessara
