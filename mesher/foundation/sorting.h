#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace tessara::mesher {

enum class SortDirection { Ascending, Descending };

/// Shell sort with gaps n/2, n/4, ..., 1. It is not stable, and the order in which it leaves equal items steers the
/// meshing, so no other sort may take its place where keys can tie.
template <std::ranges::random_access_range Items, class Less = std::less<>>
void shellSort(SortDirection direction, Items&& items, Less less = {}) {
    const auto first = std::ranges::begin(items);
    const std::ptrdiff_t count = std::ranges::distance(items);
    const auto outOfOrder = [&](const auto& lower, const auto& upper) {
        return direction == SortDirection::Ascending ? less(upper, lower) : less(lower, upper);
    };
    for (std::ptrdiff_t gap = count / 2; gap > 0; gap /= 2)
        for (std::ptrdiff_t i = 0; i < count - gap; ++i)
            for (std::ptrdiff_t low = i; low >= 0 && outOfOrder(first[low], first[low + gap]); low -= gap)
                std::iter_swap(first + low, first + low + gap);
}

struct SearchResult {
    bool found = false;
    int position = 0; ///< The item's index, or else where inserting it keeps the order.

    explicit operator bool() const { return found; }
};

/// Searches ascending items. Of several equal ones it finds the first.
template <std::ranges::random_access_range Items, class T>
SearchResult binarySearch(const Items& items, const T& item) {
    const auto place = std::lower_bound(std::begin(items), std::end(items), item);
    return {place != std::end(items) && !(item < *place), static_cast<int>(place - std::begin(items))};
}

} // namespace tessara::mesher
