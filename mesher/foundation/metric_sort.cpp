#include "mesher/foundation/metric_sort.h"

#include <cmath>
#include <tuple>

namespace tessara::mesher {
namespace {

constexpr double kStepsPerLeastMetric = 1e4;
constexpr double kLastStep = 4e9;
constexpr double kLeastMetricInPlaceOfZero = 1e-10;

/// Turns each metric into its sort key. A metric that is not a number counts as the least.
void quantise(std::vector<MetricSortItem>& items) {
    double least = HUGE_VAL;
    for (const MetricSortItem& item : items)
        least = std::min(least, item.metric);
    if (least == 0)
        least = kLeastMetricInPlaceOfZero;
    for (MetricSortItem& item : items) {
        item.metric = std::max(least, item.metric);
        // Steps of a negative least metric would turn the order round and put the most folded element last, so with a
        // folded element among them the metrics are their own keys.
        if (least > 0)
            item.metric = std::trunc(std::min(kLastStep, item.metric * kStepsPerLeastMetric / least));
    }
}

} // namespace

void fillInMetricOrder(GenPointerList& list, std::vector<MetricSortItem> items) {
    quantise(items);
    // The step and the id are compared as a pair, the order that a key of the step plus the id as a fraction would
    // give, but exact: that fraction runs out of digits once the ids reach the millions and the steps the billions.
    const auto before = [](const MetricSortItem& a, const MetricSortItem& b) {
        return std::tie(a.metric, a.id) < std::tie(b.metric, b.id);
    };
    // Only unregistered entities can tie.
    if (std::ranges::any_of(items, [](const MetricSortItem& item) { return item.id < 0; }))
        shellSort(SortDirection::Ascending, items, before);
    else
        std::ranges::sort(items, before);

    list.reset();
    for (const MetricSortItem& item : items)
        list.append(item.entry);
}

} // namespace tessara::mesher
