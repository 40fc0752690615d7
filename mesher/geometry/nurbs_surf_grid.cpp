// How a NurbsSurf samples itself, and what it learns from the samples: its proportions and its creases.

#include "mesher/geometry/crease_search.h"
#include "mesher/geometry/nurbs_surf.h"
#include "mesher/geometry/sample_grid.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace tessara::mesher {
namespace {

// Numbers of grid lines in one direction.
constexpr int kMinLines = 10;
constexpr int kMaxLines = 100;
constexpr double kMaxLinesAlongStrip = 150;
constexpr int kDoubleLinesBelow = 50; // across creases

// A surface is rescaled when its parameter lines are this near to orthogonal and this evenly spread.
constexpr double kMaxMeanSkew = 0.1;
constexpr double kMinEvenness = 0.5;

// Creases are looked for when the greatest curvature is both large and an outlier.
constexpr double kMinPeakCurvature = 100.0;
constexpr double kMinPeakPerThreshold = 1.5;
constexpr double kThresholdSpreads = 3.0;

int lineCount(const KnotVector& knots) {
    return std::clamp(knots.poleCount() + 1, kMinLines, kMaxLines);
}

struct LineLengths {
    double mean = 0.0;     ///< Of a whole grid line.
    double evenness = 0.0; ///< The shortest piece between two samples over the longest.
};

Status measureLines(const NurbsSurf& surface, SurfDirection direction, std::span<const double> stations,
                    std::span<const double> lines, LineLengths& lengths) {
    double shortest = HUGE_VAL;
    double longest = 0.0;
    double sum = 0.0;
    for (double line : lines)
        for (std::size_t i = 1; i < stations.size(); ++i) {
            double piece = 0.0;
            TS_TRY(surface.isoLength(direction, stations[i - 1], stations[i], line, piece));
            shortest = std::min(shortest, piece);
            longest = std::max(longest, piece);
            sum += piece;
        }
    lengths = {sum / static_cast<double>(lines.size()), shortest / longest};
    return Status::Ok;
}

void rescaleU(ControlSurf& surf, double span) {
    mapKnotsToRange(surf.uKnots.first(), surf.uKnots.first() + span, surf.uKnots);
}

void rescaleV(ControlSurf& surf, double span) {
    mapKnotsToRange(surf.vKnots.first(), surf.vKnots.first() + span, surf.vKnots);
}

/// `count` regular lines, and one on every crease that is not on one of them.
std::vector<double> gridLines(Interval range, int count, const GenArray<double>& creases, double paramTol) {
    std::vector<double> lines = evenlySpaced(range, count);
    for (double crease : creases)
        if (std::ranges::none_of(lines, [=](double line) { return std::abs(line - crease) < paramTol; }))
            lines.insert(std::ranges::lower_bound(lines, crease), crease);
    return lines;
}

} // namespace

struct NurbsSurf::GridMeasures {
    std::vector<double> curvatures; ///< By sample index.
    double meanSkew = 0.0;
    double meanCurvature = 0.0; ///< Of the finite ones.
    double maxCurvature = 0.0;
    double threshold = 0.0; ///< A sample this curved stands out from the rest.

    void summariseCurvatures() {
        double count = 0.0;
        double sum = 0.0;
        double squares = 0.0;
        for (double curvature : curvatures) {
            maxCurvature = std::max(maxCurvature, curvature);
            if (std::isfinite(curvature)) {
                ++count;
                sum += curvature;
                squares += curvature * curvature;
            }
        }
        if (count == 0.0)
            return;
        meanCurvature = sum / count;
        // The standard error of the mean, not the standard deviation: the threshold lies little above the mean.
        const double spread = std::sqrt(std::max(squares - count * meanCurvature * meanCurvature, 0.0)) / count;
        threshold = meanCurvature + kThresholdSpreads * spread;
    }

    bool suggestCreases() const {
        return meanCurvature > 0.0 && maxCurvature > kMinPeakPerThreshold * threshold &&
               maxCurvature > kMinPeakCurvature;
    }
};

Status NurbsSurf::buildSampleGrid(ControlSurf surf) {
    uCreases_.reset();
    vCreases_.reset();
    GridMeasures measures;
    TS_TRY(sampleGrid(lineCount(surf.uKnots), lineCount(surf.vKnots), measures));
    if (measures.meanSkew < kMaxMeanSkew)
        TS_TRY(reparametrise(surf, measures));
    const FoldLines folds = foldLinesOf(surf.uKnots, surf.vKnots, tolerances_.knotTol);
    if (measures.suggestCreases() || !folds.empty())
        TS_TRY(insertCreaseLines(measures, folds));
    return Status::Ok;
}

Status NurbsSurf::replaceGrid(int rows, int columns) {
    auto grid = std::make_shared<SampleGrid>();
    TS_TRY(grid->build(*this, gridLines(range_.u, rows, uCreases_, paramTol()),
                       gridLines(range_.v, columns, vCreases_, paramTol()),
                       {range_.u.span() / (rows - 1), range_.v.span() / (columns - 1)}, controlBox_));
    grid_ = std::move(grid);
    return Status::Ok;
}

Status NurbsSurf::sampleGrid(int rows, int columns, GridMeasures& measures) {
    TS_TRY(replaceGrid(rows, columns));
    measures = {};
    const std::vector<double> vValues = evenlySpaced(range_.v, columns);
    for (double u : evenlySpaced(range_.u, rows))
        for (double v : vValues) {
            SampleMeasures sample;
            TS_TRY(sampleMeasures(*this, {u, v}, sample));
            measures.curvatures.push_back(sample.curvatureMeasure);
            measures.meanSkew += sample.skewMeasure / (rows * columns);
        }
    measures.summariseCurvatures();
    return Status::Ok;
}

Status NurbsSurf::reparametrise(ControlSurf& surf, GridMeasures& measures) {
    int rows = grid_->rows();
    int columns = grid_->columns();
    const std::vector<double> uValues = evenlySpaced(range_.u, rows);
    const std::vector<double> vValues = evenlySpaced(range_.v, columns);
    LineLengths alongU;
    LineLengths alongV;
    TS_TRY(measureLines(*this, SurfDirection::U, uValues, vValues, alongU));
    TS_TRY(measureLines(*this, SurfDirection::V, vValues, uValues, alongV));
    if (!(alongU.evenness > kMinEvenness && alongV.evenness > kMinEvenness))
        return Status::Ok;

    // A long strip also gets a grid line for each of its widths.
    const double aspect = std::max(alongU.mean / alongV.mean, alongV.mean / alongU.mean);
    const auto linesAlongStrip = static_cast<int>(std::min(aspect, kMaxLinesAlongStrip));
    if (alongU.mean > alongV.mean) {
        rescaleU(surf, aspect * range_.v.span());
        rows = std::max(rows, linesAlongStrip);
    } else {
        rescaleV(surf, aspect * range_.u.span());
        columns = std::max(columns, linesAlongStrip);
    }
    TS_TRY(setUp(surf, controlBox_));
    TS_TRY(sampleGrid(rows, columns, measures));
    isSimple_ = !closedCode().any() && !sideCode().any();
    return Status::Ok;
}

Status NurbsSurf::insertCreaseLines(const GridMeasures& measures, const FoldLines& folds) {
    // Without a peak that stands out, only the folds are looked at.
    const std::span<const double> peaks =
        measures.suggestCreases() ? std::span<const double>(measures.curvatures) : std::span<const double>();
    TS_TRY(findCreaseLines(*this, *grid_, peaks, measures.threshold, folds, uCreases_, vCreases_));
    if (uCreases_.empty() && vCreases_.empty())
        return Status::Ok;
    const auto refined = [](int lines, const GenArray<double>& creases) {
        return lines < kDoubleLinesBelow && !creases.empty() ? 2 * lines : lines;
    };
    TS_TRY(replaceGrid(refined(grid_->rows(), uCreases_), refined(grid_->columns(), vCreases_)));
    return Status::Ok;
}

} // namespace tessara::mesher
