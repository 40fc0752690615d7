#pragma once

#include "mesher/foundation/pointer_list.h"

#include <cstdint>
#include <vector>

namespace tessara::mesher {

struct MetricSortItem {
    double metric;
    std::int32_t id; ///< -1 for an unregistered entity.
    ListEntry entry;
};

/// Fills the list with the items in the order of `sortPointerListOnMetric`.
void fillInMetricOrder(GenPointerList& list, std::vector<MetricSortItem> items);

/// Orders the list by ascending metric, counted in steps of 1e-4 of the least one so that rounding noise does not
/// decide, and within a step by ascending `getId()`. Metrics beyond 4e5 times the least share one step. When the least
/// metric is negative the metrics are compared as they are.
template <class T, class MetricOf>
void sortPointerListOnMetric(PointerList<T>& list, MetricOf metricOf) {
    std::vector<MetricSortItem> items;
    items.reserve(list.size());
    for (T* item : list)
        items.push_back({metricOf(item), static_cast<std::int32_t>(item->getId()), ListEntry::of(item)});
    fillInMetricOrder(list.untyped(), std::move(items));
}

/// The same by the items' own measure: `sortMetric()` where they have one, else `getMetric()`.
template <class T>
void sortPointerListOnMetric(PointerList<T>& list) {
    sortPointerListOnMetric(list, [](auto* item) -> double {
        if constexpr (requires { item->sortMetric(); })
            return item->sortMetric();
        else
            return item->getMetric();
    });
}

} // namespace tessara::mesher
