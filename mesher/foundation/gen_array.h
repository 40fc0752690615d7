#pragma once

#include "mesher/foundation/serial.h"
#include "mesher/foundation/sorting.h"

#include <cassert>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tessara::mesher {

/// A key (a pointer to an item with a serial, or an id) that carries a count or a flag. Only the key is compared.
template <class Key>
struct PtrIntPair {
    Ordered<Key> key{};
    int value = 0;

    void set(Key newKey, int newValue) { *this = {newKey, newValue}; }
    bool operator==(const PtrIntPair& other) const { return key == other.key; }
    std::weak_ordering operator<=>(const PtrIntPair& other) const { return key <=> other.key; }
};

/// A key and an integer, ordered by the key and then by the integer.
template <class Key>
struct PtrIntKey {
    Ordered<Key> key{};
    int value = 0;

    auto operator<=>(const PtrIntKey&) const = default;
};

/// A growable array of values that knows whether they ascend. Every search sorts an unsorted array in place first.
/// Ids belong in an array of an unsigned type; pointers are ordered by their items' serials.
///
/// The storage is a standard vector and grows geometrically, where fixed steps would make filling an array quadratic.
template <class T>
class GenArray {
public:
    using value_type = Ordered<T>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    GenArray() = default;
    GenArray(std::initializer_list<T> values) {
        for (const T& value : values)
            append(value);
    }

    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    bool isSorted() const { return sorted_; }
    /// The index is clamped into the array, which must not be empty.
    T at(int index) const { return (*this)[std::clamp(index, 0, std::max(size() - 1, 0))]; }
    const value_type& operator[](int index) const {
        assert(index >= 0 && index < size());
        return items_[index];
    }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    void reserve(int count) { items_.reserve(static_cast<std::size_t>(std::max(count, 0))); }
    void setInitialSize(int count) {
        if (items_.capacity() == 0)
            reserve(count);
    }
    void append(const T& value) { insertAt(value, size()); }
    /// A position past the end fills the gap with default values. The flag stays on while the value keeps the order,
    /// so that adding values one at a time at their sorted places does not make every search sort again.
    void insertAt(const T& value, int position) {
        assert(position >= 0);
        const value_type item = value;
        sorted_ = position <= size() && (sorted_ || empty());
        if (position > size())
            items_.resize(position);
        items_.insert(items_.begin() + position, item);
        checkOrderAround(position);
    }
    void setAt(int position, const T& value) {
        items_.at(position) = value;
        checkOrderAround(position);
    }
    /// Inserts an absent value at its sorted place; true when it was added.
    bool addUnique(const T& value) {
        const SearchResult place = find(value);
        if (!place.found)
            insertAt(value, std::max(place.position, 0));
        return !place.found;
    }
    /// Empties the array and keeps its storage.
    void reset() { items_.clear(); }
    /// Empties the array, frees its storage and turns the sorted flag off, as a list's `clear` does.
    void clear() {
        *this = GenArray();
        sorted_ = false;
    }

    /// The position is -1 for an empty array.
    SearchResult find(const T& value) {
        if (empty())
            return {false, -1};
        sort();
        return binarySearch(items_, value_type(value));
    }
    bool contains(const T& value) { return find(value).found; }
    void sort() {
        if (sorted_)
            return;
        // Equal integers and pointers cannot be told apart, so any sort gives the same array.
        if constexpr (std::is_integral_v<T> || std::is_pointer_v<T>)
            std::sort(items_.begin(), items_.end());
        else
            shellSort(SortDirection::Ascending, items_);
        sorted_ = true;
    }
    /// Sorts and drops repeated values.
    void sortUnique() {
        sort();
        items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
    }

    /// The same values in any order. Arrays of equal size are both sorted.
    bool equals(GenArray& other) {
        if (size() != other.size())
            return false;
        sort();
        other.sort();
        return items_ == other.items_;
    }
    /// This array, sorted, with the values of the other that it lacks.
    GenArray unionWith(const GenArray& other) const {
        GenArray result = *this;
        result.sort();
        for (const value_type& value : other)
            result.addUnique(value);
        return result;
    }
    /// The common values, sorted and each once, as the larger array holds them (this one on equal sizes). The other
    /// is sorted in place unless it is the larger. The whole of the larger array is walked: stopping where its first
    /// key comes again would lose the common values after it.
    GenArray intersect(GenArray& other) const {
        if (other.size() <= size())
            return valuesAlsoIn(other);
        GenArray smaller = *this;
        return other.valuesAlsoIn(smaller);
    }

    /// A cursor that wraps from the last value to the first. Both answer nothing for an empty array.
    std::optional<T> cursorFirst() { return moveCursor(0); }
    std::optional<T> cursorNext() { return moveCursor(cursor_ + 1 < size() ? cursor_ + 1 : 0); }

private:
    void checkOrderAround(int position) {
        if constexpr (requires(const value_type& value) { value < value; })
            if ((position > 0 && items_[position] < items_[position - 1]) ||
                (position + 1 < size() && items_[position + 1] < items_[position]))
                sorted_ = false;
    }
    GenArray valuesAlsoIn(GenArray& other) const {
        GenArray result;
        for (const value_type& value : items_)
            if (other.contains(value))
                result.addUnique(value);
        return result;
    }
    std::optional<T> moveCursor(int index) {
        cursor_ = index;
        return empty() ? std::nullopt : std::optional<T>(at(index));
    }

    std::vector<value_type> items_;
    int cursor_ = 0;
    bool sorted_ = true;
};

} // namespace tessara::mesher
