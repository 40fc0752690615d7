#pragma once

#include "mesher/foundation/sorting.h"

#include <cassert>
#include <optional>
#include <span>
#include <vector>

namespace tessara::mesher {

template <class Value>
struct KeyedEntry {
    double key = 0;
    Value value{};

    static bool less(const KeyedEntry& a, const KeyedEntry& b) { return a.key < b.key; }
};

/// Values with a key each: filled, sorted once and read back. Equal keys come out as `shellSort` leaves them.
template <class Value>
class KeyedArray {
public:
    using Entry = KeyedEntry<Value>;

    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    const Entry& operator[](int index) const {
        assert(index >= 0 && index < size());
        return entries_[index];
    }
    /// Nothing when the index is outside the array.
    std::optional<Entry> get(int index) const {
        return index >= 0 && index < size() ? std::optional(entries_[index]) : std::nullopt;
    }

    /// Makes room for that many entries; beyond them the storage grows geometrically, whatever the step, so that
    /// filling an array never takes time in the square of its size.
    void setGrowStep(int count) { entries_.reserve(static_cast<std::size_t>(std::max(count, 0))); }
    void append(double key, Value value) { entries_.push_back({key, std::move(value)}); }
    /// Replaces the entries by pairs of a key and the value at the same index.
    void assign(std::span<const double> keys, std::span<const Value> values) {
        assert(keys.size() == values.size());
        reset();
        for (std::size_t i = 0; i < keys.size(); ++i)
            append(keys[i], values[i]);
    }
    /// Empties the array and keeps its storage.
    void reset() { entries_.clear(); }
    void sort(SortDirection direction = SortDirection::Ascending) {
        shellSort(direction, entries_, [](const Entry& a, const Entry& b) { return Entry::less(a, b); });
    }

private:
    std::vector<Entry> entries_;
};

} // namespace tessara::mesher
