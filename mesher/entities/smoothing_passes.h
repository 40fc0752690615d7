// Smoothing a set of nodes over and over, for as long as the triangles or tetrahedra around them gain by it.
#pragma once

#include "mesher/entities/mbe0.h"
#include "mesher/foundation/id_index.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessara::mesher {

/// Of the shape measures of some elements. A measure that is not positive counts as 0.
struct QualityStatistics {
    double average = 0.0;      ///< over all of them
    double minimum = HUGE_VAL; ///< over those that are not 0
    int zeros = 0;

    template <class Elements, class MeasureOf>
    static QualityStatistics of(const Elements& elements, MeasureOf measureOf) {
        QualityStatistics statistics;
        double sum = 0.0;
        for (const auto* element : elements) {
            if (const double measure = std::invoke(measureOf, element); measure > 0.0) {
                sum += measure;
                statistics.minimum = std::min(statistics.minimum, measure);
            } else {
                ++statistics.zeros;
            }
        }
        statistics.average = elements.empty() ? 0.0 : sum / elements.size();
        return statistics;
    }
};

/// Passes go on while the average gains enough; beyond that, while the count of invalid elements changes and, once
/// none is left, the minimum has gained enough. A node is tried again only after something next to it has changed.
/// With output on, each pass adds a row to the quality table. Fails on a cancel too.
Status smoothInPasses(const IdIndex& nodeIds, const std::function<QualityStatistics()>& measure);

} // namespace tessara::mesher
