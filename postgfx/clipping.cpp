/*
 * Cuts polygons and segments at height 0 of a frame, keeping what lies at or below it, and cuts
 * polygons at levels of a value given at the nodes. The polygon cutters collect the corners with a
 * height or value for each, decide which corners stay, and pass the edges in order to `clipEdge`,
 * which builds the new outline. The list functions first sort out what is wholly kept or removed,
 * so only crossing shapes are cut. `clipToBand` makes two level cuts in a row.
 */
#include "postgfx/clipping.h"

#include "postgfx/post_model.h"

#include <algorithm>

namespace tessara::postgfx {

// Zero counts for neither side: 0, 1, 2 is removed, 0, -1, -2 is kept, and so are a polygon lying
// in the plane and an empty list.
PlaneSide sideOfPlane(std::span<const double> heights) {
    const bool above = std::ranges::any_of(heights, [](double d) { return d > 0.0; });
    const bool below = std::ranges::any_of(heights, [](double d) { return d < 0.0; });
    if (above && below)
        return PlaneSide::Crossing;
    // A polygon that only touches the plane from above goes whole: clipped, it would leave an edge without area.
    return above ? PlaneSide::Removed : PlaneSide::Kept;
}

namespace {

/// One step of the walk round a polygon that keeps some of its corners: edge i to j adds j when both are kept, the
/// crossing when the walk leaves the kept part, and the crossing and j when it comes back.
void clipEdge(PostPolygon& clipped, const Vertex& from, const Vertex& to, bool fromKept, bool toKept, double t) {
    // No branch adds `from`: if it is kept, the edge that ended there has added it. This holds
    // only when the edges are walked as a closed ring.
    if (fromKept && toKept) {
        clipped.addVertex(to);
    } else if (fromKept) {
        clipped.addVertex(Vertex::between(from, to, t));
    } else if (toKept) {
        clipped.addVertex(Vertex::between(from, to, t));
        clipped.addVertex(to);
    }
}

// The fraction of the way at which `target` is reached: from -2 to 6, zero lies at 2 / 8 = 0.25.
// It is computed for uncrossed edges too, so equal ends must not divide by zero; `clipEdge`
// ignores the result there.
double along(double from, double to, double target) {
    return to == from ? 0.0 : (target - from) / (to - from);
}

} // namespace

std::unique_ptr<PostPolygon> clipByPlane(const PostModel& model, const PostPolygon& polygon,
                                         const std::vector<double>& frameCoordinates) {
    auto clipped = PostPolygon::ofVertices(polygon.element());
    clipped->setNormal(polygon.normal());
    const NodeField heights = NodeField::heights(frameCoordinates.data());
    const int n = polygon.cornerCount();
    std::vector<Vertex> corners;
    std::vector<double> d;
    for (int i = 0; i < n; ++i) {
        corners.push_back(polygon.corner(model, i));
        d.push_back(heights.at(corners.back()));
    }
    // Heights -1, 1, 1 give a triangle: the first edge adds its midpoint, the second nothing, and
    // the last its midpoint and corner 0.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const auto ui = static_cast<std::size_t>(i);
        const auto uj = static_cast<std::size_t>(j);
        clipEdge(*clipped, corners[ui], corners[uj], d[ui] <= 0.0, d[uj] <= 0.0, along(d[ui], d[uj], 0.0));
    }
    return clipped;
}

std::unique_ptr<PostPolygon> clipByLevel(const PostModel& model, const PostPolygon& polygon, const double* values,
                                         double level, bool keepAbove) {
    const int n = polygon.cornerCount();
    if (n == 0)
        return nullptr;
    std::vector<Vertex> corners;
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        corners.push_back(polygon.corner(model, i));
        v.push_back(corners.back().value(values));
    }
    const auto strictlyKept = [&](double value) { return keepAbove ? value > level : value < level; };
    const auto kept = [&](double value) { return keepAbove ? value >= level : value <= level; };
    // The corner before the first is judged on its own; every later one after the one before it.
    std::vector<bool> isKept(static_cast<std::size_t>(n));
    // A corner exactly at the level follows the one before it: it stays after a kept corner and
    // goes after a dropped one. With level 5, keeping above, the values 5, 8, 2 keep only the 8.
    // The edge from 5 to 8 then adds its crossing at t = 0, which is the corner at 5, and the 8;
    // the edge from 8 to 2 adds its midpoint.
    bool previous = kept(v.back());
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        isKept[i] = previous ? kept(v[i]) : strictlyKept(v[i]);
        previous = isKept[i];
    }
    auto clipped = PostPolygon::ofVertices(polygon.element());
    clipped->setNormal(polygon.normal());
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const std::size_t j = (i + 1) % static_cast<std::size_t>(n);
        clipEdge(*clipped, corners[i], corners[j], isKept[i], isKept[j], along(v[i], v[j], level));
    }
    // Fewer than three corners enclose no area, so callers must expect null.
    if (clipped->cornerCount() < 3)
        return nullptr;
    return clipped;
}

std::unique_ptr<PostPolygon> clipToBand(const PostModel& model, const PostPolygon& polygon, const double* values,
                                        double low, double high) {
    const std::vector<double> v = polygon.values(model, values);
    if (v.empty())
        return nullptr;
    // Skipping the first value needs a list that is not empty, which the test above ensures.
    const auto rest = std::span<const double>(v).subspan(1);
    // Drops a polygon that at most touches the limit from outside. One whose first value equals
    // the limit passes both tests and is left to the cuts below.
    if (v[0] > high && std::ranges::none_of(rest, [high](double x) { return x < high; }))
        return nullptr;
    if (v[0] < low && std::ranges::none_of(rest, [low](double x) { return x > low; }))
        return nullptr;
    // The limits belong to the band. The input stays with the caller, so even an uncut polygon is
    // answered as a copy.
    if (std::ranges::all_of(v, [&](double x) { return x >= low && x <= high; }))
        return polygon.clone();
    // The second cut works on the result of the first, whose new corners lie at `low`. For a band
    // of 2 to 6 and values 0, 4, 8, the first cut crosses at t = 0.5 and t = 0.75.
    auto aboveLow = clipByLevel(model, polygon, values, low, true);
    if (!aboveLow)
        return nullptr;
    return clipByLevel(model, *aboveLow, values, high, false);
}

void clipPolygonsByPlane(const PostModel& model, PolygonList& polygons, const std::vector<double>& frameCoordinates) {
    PolygonList clippedOnes;
    PolygonList keptOnes;
    for (auto& polygon : polygons) {
        const std::vector<Xyz> frame = polygon->positions(model, frameCoordinates.data());
        std::vector<double> heights;
        heights.reserve(frame.size());
        for (const Xyz& p : frame)
            heights.push_back(p[2]);
        switch (sideOfPlane(heights)) {
        case PlaneSide::Removed:
            break;
        case PlaneSide::Crossing:
            // Adding at the front reverses the cut polygons. The list A, K, B, with A and B
            // crossing and K kept, ends as B, A, K.
            clippedOnes.push_front(clipByPlane(model, *polygon, frameCoordinates));
            break;
        case PlaneSide::Kept:
            keptOnes.push_back(std::move(polygon));
            break;
        }
    }
    // Kept polygons have been moved out by now; this destroys the removed ones and the originals
    // of those that were cut.
    polygons.clear();
    for (auto& polygon : clippedOnes)
        polygons.push_back(std::move(polygon));
    for (auto& polygon : keptOnes)
        polygons.push_back(std::move(polygon));
}

void clipSegmentsByPlane(SegmentList& segments, const std::vector<double>& frameCoordinates) {
    const NodeField heights = NodeField::heights(frameCoordinates.data());
    SegmentList splitOnes;
    SegmentList keptOnes;
    for (Segment& segment : segments) {
        const double h0 = heights.at(segment.ends[0]);
        const double h1 = heights.at(segment.ends[1]);
        // Removed means that no end is below and at least one is above. A segment lying in the
        // plane, with both heights 0, is kept.
        const bool removed = (h0 > 0.0 && h1 >= 0.0) || (h0 == 0.0 && h1 > 0.0);
        const bool split = (h0 > 0.0 && h1 < 0.0) || (h0 < 0.0 && h1 > 0.0);
        if (removed)
            continue;
        if (!split) {
            keptOnes.push_back(std::move(segment));
            continue;
        }
        // The heights have strictly opposite signs here, so the divisor is not zero: -1 and 3 give
        // t = 0.25.
        Vertex onPlane = Vertex::between(segment.ends[0], segment.ends[1], -h0 / (h1 - h0));
        Vertex below = h0 < 0.0 ? segment.ends[0] : segment.ends[1];
        // The point on the plane comes first whichever end was below, so a segment that started
        // below changes direction. Cut segments end up reversed and ahead of the kept ones, as
        // with polygons.
        splitOnes.push_front(Segment{{std::move(onPlane), std::move(below)}});
    }
    segments.clear();
    for (Segment& segment : splitOnes)
        segments.push_back(std::move(segment));
    for (Segment& segment : keptOnes)
        segments.push_back(std::move(segment));
}

} // namespace tessara::postgfx
