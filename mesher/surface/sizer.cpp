#include "mesher/surface/sizer.h"

#include "mesher/attributes/parameters.h"
#include "mesher/entities/mbe2.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/dense.h"

#include <algorithm>
#include <array>

namespace tessara::mesher {

namespace {

constexpr std::size_t kMaxSamples = 8;
constexpr std::size_t kMinSamplesForFit = 4;
/// The terms of a quadratic.
constexpr int kTerms = 3;
/// Half the width of the cube in which sources are sought, in search sizes: the first cube, then the tripled one.
constexpr std::array kSearchHalfWidths{0.5, 1.5};

constexpr AllocationMessage kNoMemory{"Sizer", 0, " Cannot allocate memory for sizer "};

} // namespace

void Sizer::addEdge(const MBE1& edge) {
    edgeSources_[edge.getId()] = addSource(edge.getBox(), edge.getLength());
}

void Sizer::addFace(const MBE2& face) {
    double perimeter = 0.0;
    for (const MBE1* edge : face.getMBE1s())
        perimeter += edge->getLength();
    faceSources_[face.getId()] = addSource(face.getBox(), perimeter / 3.0);
}

void Sizer::removeEdge(const MBE1& edge) {
    removeSource(edgeSources_, edge.getId());
}

void Sizer::removeFace(const MBE2& face) {
    removeSource(faceSources_, face.getId());
}

int Sizer::addSource(const Box& box, double size) {
    // Sources are added as entities are made, so a failure goes up with the entity's own.
    try {
        sources_.push_back({box, static_cast<float>(size)});
        return tree_.add(box);
    } catch (const std::bad_alloc&) {
        throwReportedAllocationFailure(kNoMemory);
    }
}

void Sizer::removeSource(SourceMap& sources, std::int32_t id) {
    if (const auto source = sources.extract(id))
        tree_.remove(source.mapped());
}

BoxTree::Hits Sizer::candidates(const Point3& point) const {
    BoxTree::Hits hits;
    for (const double halfWidth : kSearchHalfWidths) {
        Box filter = Box::fromPoint(point);
        filter.inflate(std::min(halfWidth * searchSize_, reach_));
        hits = tree_.nearest(point, filter, kMaxSamples + 1);
        if (!hits.empty())
            break;
    }
    // The order decides between equally small samples: by distance when some are left out, else by age.
    if (hits.size() > kMaxSamples)
        hits.pop_back();
    else
        std::ranges::sort(hits, {}, &BoxTree::Hit::number);
    return hits;
}

double Sizer::meanSize(const BoxTree::Hits& hits) const {
    const bool withElementSize = blend_ || hits.empty();
    double sum = withElementSize ? getMesherParameter(Parameter::ElementSize) : 0.0;
    for (const BoxTree::Hit& hit : hits)
        sum += sources_[hit.number].size;
    return sum / static_cast<double>(hits.size() + withElementSize);
}

double Sizer::sizeAt(const Point3& point) const {
    const BoxTree::Hits hits = candidates(point);
    if (hits.size() < kMinSamplesForFit)
        return meanSize(hits);

    SmallVector<SizeSample, kMaxSamples> samples;
    for (const BoxTree::Hit& hit : hits)
        samples.push_back({sources_[hit.number].box.clampPoint(point), sources_[hit.number].size});
    const double fitted = fitSizeQuadratic(samples, point);
    if (fitted == 0.0)
        return meanSize(hits);

    const auto [smallest, largest] = std::ranges::minmax(samples, {}, &SizeSample::size);
    const double size = std::clamp(fitted, smallest.size, largest.size);
    const double elementSize = getMesherParameter(Parameter::ElementSize);
    return blend_ && size < 0.5 * elementSize ? 0.5 * (size + elementSize) : size;
}

// A fitted size is clamped into the range of its samples and a blend or a mean only rises towards the element size,
// so no answer is smaller than every sample and the element size.
double Sizer::leastSizeIn(const Box& box) const {
    Box reached = box;
    reached.inflate(std::min(kSearchHalfWidths.back() * searchSize_, reach_));
    double least = getMesherParameter(Parameter::ElementSize);
    for (const SourceMap* sources : {&edgeSources_, &faceSources_})
        for (const auto& [id, number] : *sources)
            if (sources_[number].box.overlaps(reached))
                least = std::min(least, static_cast<double>(sources_[number].size));
    return least;
}

double fitSizeQuadratic(std::span<const SizeSample> samples, const Point3& point) {
    if (samples.empty())
        return 0.0;
    const auto [smallest, largest] = std::ranges::minmax(samples, {}, &SizeSample::size);
    const double middle = 0.5 * (smallest.size + largest.size);
    if (samples.size() < kTerms)
        return middle;

    // The normal equations, column by column, with the right-hand side last.
    std::array<double, kTerms*(kTerms + 1)> system{};
    const std::span coefficients = std::span(system).last<kTerms>();
    for (const SizeSample& sample : samples) {
        const double d = sample.position.distance(smallest.position);
        const std::array<double, kTerms> powers{1.0, d, d * d};
        for (int row = 0; row < kTerms; ++row) {
            for (int column = 0; column < kTerms; ++column)
                system[row + column * kTerms] += powers[row] * powers[column];
            coefficients[row] += powers[row] * sample.size;
        }
    }
    if (!gaussJordan(system, kTerms, kTerms, 1))
        return middle;
    const double d = point.distance(smallest.position);
    const double fitted = coefficients[0] + coefficients[1] * d + coefficients[2] * d * d;
    return std::isfinite(fitted) ? fitted : middle;
}

} // namespace tessara::mesher
