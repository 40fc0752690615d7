/*
 * Finds what lies under a point of the screen. prepare projects the nodes and lays out empty
 * cells, addPolygon enters polygons into them, and pick searches the cells under a rectangle; the
 * selection, value and drawing calls then work from what pick stored. Cells, picks and selection
 * hold plain pointers, so each polygon entered is registered in gridded_ and told of the grid, and
 * its destructor calls forget to take it out everywhere.
 */
#include "postgfx/pick_grid.h"

#include "postgfx/plane_math.h"
#include "postgfx/polygon.h"
#include "postgfx/polygon_drawing.h"
#include "postgfx/post_model.h"

#include <algorithm>
#include <cmath>

namespace tessara::postgfx {
namespace {

double cross2(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

/// The weights of the triangle's corners at (x, y), when the triangle holds the point: each edge Pi to Pi+1 sees the
/// point on the same side, zero counting as positive. A triangle without area holds nothing.
std::optional<std::array<double, 3>> weightsAt(const std::array<Xyz, 3>& p, double x, double y) {
    // Twice the signed area, negative for a clockwise triangle. Dividing by it with its sign makes
    // the weights of an inside point positive for either orientation.
    const double area = cross2(p[1][0] - p[0][0], p[1][1] - p[0][1], p[2][0] - p[0][0], p[2][1] - p[0][1]);
    if (area == 0.0)
        return std::nullopt;
    std::array<double, 3> side{};
    for (std::size_t i = 0; i < 3; ++i) {
        const Xyz& a = p[i];
        const Xyz& b = p[(i + 1) % 3];
        side[i] = cross2(b[0] - a[0], b[1] - a[1], a[0] - x, a[1] - y);
    }
    const bool allPositive = side[0] >= 0.0 && side[1] >= 0.0 && side[2] >= 0.0;
    const bool allNegative = side[0] < 0.0 && side[1] < 0.0 && side[2] < 0.0;
    if (!allPositive && !allNegative)
        return std::nullopt;
    // The weight of a corner is the share of the area that the opposite edge spans with the point.
    const std::array<double, 3> w{
        cross2(p[1][0] - x, p[1][1] - y, p[2][0] - x, p[2][1] - y) / area,
        cross2(p[2][0] - x, p[2][1] - y, p[0][0] - x, p[0][1] - y) / area,
        cross2(p[0][0] - x, p[0][1] - y, p[1][0] - x, p[1][1] - y) / area,
    };
    return w;
}

} // namespace

bool PickGrid::Entry::sameTarget(const Entry& other) const {
    // A corner never equals a polygon, not even the one it was taken from.
    if (vertex || other.vertex)
        return vertex && other.vertex && *vertex == *other.vertex;
    return polygon == other.polygon;
}

void PickGrid::Entry::draw(const PostModel& model, PostRenderer& renderer) const {
    if (!vertex && polygon && model.coordinates())
        drawWholePolygon(renderer, model, *polygon, nullptr, std::nullopt);
}

std::int32_t PickGrid::Entry::targetIndex() const {
    // Without a vertex the polygon must be set; pick creates no entry that lacks both.
    return vertex ? vertex->nodeIndex() : polygon->element();
}

PickGrid::~PickGrid() {
    // Polygons may outlive the grid; a pointer left in them would make their destructors call into
    // a dead object.
    for (auto& [polygon, range] : gridded_)
        polygon->enterGrid(nullptr);
}

void PickGrid::prepare(std::int32_t displayCode, PostRenderer* renderer, std::int32_t cellCount) {
    static constexpr std::int32_t kKindOfCode[]{0,
                                                post_display::kExteriorFaces,
                                                post_display::kFeatureEdges,
                                                post_display::kSection,
                                                post_display::kIsoSurfaces,
                                                post_display::kCuts,
                                                post_display::kProbeLine};
    // Cleared before the checks, so after a refused call addPolygon does nothing until a later
    // prepare succeeds.
    prepared_ = false;
    PostDisplay* display = displayCode >= 1 && displayCode <= 6 ? model_.display(kKindOfCode[displayCode]) : nullptr;
    if (cellCount < 1 || cellCount > kMaxCells || !display || !model_.coordinates() || !renderer)
        return;
    Xyz eye{};
    Xyz target{};
    renderer->getEyePoint(eye);
    renderer->getTargetPoint(target);
    // Points from the target towards the eye; nearer uses it to tell which polygons face the
    // viewer.
    viewVector_ = minus(eye, target);

    const std::int32_t nodeCount = model_.nodeCount();
    projected_.resize(3 * static_cast<std::size_t>(nodeCount));
    const double* coordinates = model_.coordinates();
    for (std::int32_t i = 0; i < nodeCount; ++i) {
        const double* p = coordinates + 3 * static_cast<std::ptrdiff_t>(i);
        Xyz screen{};
        renderer->project({p[0], p[1], p[2]}, screen);
        std::copy(screen.begin(), screen.end(), projected_.begin() + 3 * static_cast<std::ptrdiff_t>(i));
        xMin_ = std::min(xMin_, screen[0]);
        xMax_ = std::max(xMax_, screen[0]);
        yMin_ = std::min(yMin_, screen[1]);
        yMax_ = std::max(yMax_, screen[1]);
    }
    // Cells are square, sized by the longer side of the bounds. A 200 by 100 area with a count of
    // 10 gives size 20, 11 columns and 6 rows, one more than the exact quotient each way.
    const double size = std::max(xMax_ - xMin_, yMax_ - yMin_) / cellCount;
    cellWidth_ = cellHeight_ = size;
    // Size 0 means that all nodes fall on one screen point; the row and column counts then stay as
    // they were and nothing is divided by 0.
    if (size != 0.0) {
        columns_ = static_cast<int>((xMax_ - xMin_) / size) + 1;
        rows_ = static_cast<int>((yMax_ - yMin_) / size) + 1;
    }
    // The recorded cell ranges belong to the old layout, so they go before the new cells are made;
    // forget would otherwise search the wrong cells.
    dropGrid();
    cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), {});
    prepared_ = true;
    hasEntries_ = false;
}

namespace {

/// The cell of a coordinate along one side of the grid: the first cell whose far edge reaches it, the end cells for
/// what lies beyond the bounds.
int cellAlong(double v, double lo, double hi, double size, int count) {
    if (v < lo)
        return 0;
    if (v > hi)
        return count - 1;
    if (size == 0.0)
        return 0;
    // A value on a border belongs to the lower cell: with lo 0 and size 20, 40 gives ceil(2) - 1 =
    // 1. The value lo itself would give -1 and is clamped to 0.
    int i = std::clamp(static_cast<int>(std::ceil((v - lo) / size)) - 1, 0, count - 1);
    // The division can round across a border. These two loops move the index until the borders,
    // computed as lo + i * size, enclose the value.
    while (i > 0 && lo + i * size >= v)
        --i;
    while (i < count - 1 && lo + (i + 1) * size < v)
        ++i;
    return i;
}

} // namespace

int PickGrid::column(double x) const {
    return cellAlong(x, xMin_, xMax_, cellWidth_, columns_);
}

int PickGrid::row(double y) const {
    return cellAlong(y, yMin_, yMax_, cellHeight_, rows_);
}

PickGrid::EntryList& PickGrid::cell(int row, int column) {
    // Unchecked: indices must come from row() and column(), which stay within the grid, or from a
    // range recorded for the present layout.
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
}

std::vector<Xyz> PickGrid::projected(const PostPolygon& polygon) const {
    return polygon.positions(model_, projected_.data());
}

void PickGrid::addPolygon(PostPolygon& polygon) {
    if (!prepared_ || projected_.empty())
        return;
    double x0 = 1e50;
    double x1 = -1e50;
    double y0 = 1e50;
    double y1 = -1e50;
    for (const Xyz& p : projected(polygon)) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    // The polygon goes into every cell its bounding box touches, including some it may not cover
    // itself; depthAt makes the exact test later.
    CellRange range{column(x0), column(x1), row(y0), row(y1)};
    for (int r = range.row0; r <= range.row1; ++r)
        for (int c = range.column0; c <= range.column1; ++c) {
            EntryList& entries = cell(r, c);
            // Entries go to the front, so this look at the front one stops a polygon added twice
            // in a row from being listed twice.
            if (entries.empty() || entries.front().polygon != &polygon)
                entries.push_front(Entry{&polygon, std::nullopt});
        }
    auto& known = gridded_[&polygon];
    // A polygon added again keeps the union of both ranges, so that forget reaches every cell that
    // may point to it.
    if (known)
        range = {std::min(range.column0, known->column0), std::max(range.column1, known->column1),
                 std::min(range.row0, known->row0), std::max(range.row1, known->row1)};
    known = range;
    polygon.enterGrid(this);
    hasEntries_ = true;
}

std::optional<double> PickGrid::depthAt(const PostPolygon& polygon, double x, double y) const {
    const std::vector<Xyz> p = projected(polygon);
    // The first triangle that holds the point decides, and its corner depths are blended by the
    // weights.
    for (const auto& triangle : polygon.triangles()) {
        const std::array<Xyz, 3> corners = atCorners(p, triangle);
        if (const auto w = weightsAt(corners, x, y))
            return (*w)[0] * corners[0][2] + (*w)[1] * corners[1][2] + (*w)[2] * corners[2][2];
    }
    return std::nullopt;
}

const PickGrid::Hit& PickGrid::nearer(const Hit& earlier, const Hit& later) const {
    if (earlier.depth != later.depth)
        return earlier.depth < later.depth ? earlier : later;
    // At equal depth the earlier hit stays only if its normal turns towards the eye; otherwise the
    // later one replaces it. Both entries must carry a polygon, as those from cells do.
    return dot(earlier.entry.polygon->normal(), viewVector_) > 0.0 ? earlier : later;
}

std::int32_t PickGrid::pick(double x, double y, double width, double height) {
    if (!hasEntries_)
        return post_pick::kNothing;
    // The last pick is put aside even if this one finds nothing. After a miss current_ is empty,
    // so picking the same target again then counts as new.
    previous_.clear();
    if (!current_.empty())
        previous_.push_back(current_.front());
    current_.clear();
    if (width < 0.0 || height < 0.0 || cells_.empty())
        return post_pick::kNothing;

    const double left = x - width / 2;
    const double right = x + width / 2;
    const double bottom = y - height / 2;
    const double top = y + height / 2;
    std::deque<Hit> hits;
    for (int r = row(bottom); r <= row(top); ++r)
        for (int c = column(left); c <= column(right); ++c)
            for (const Entry& entry : cell(r, c)) {
                // The rectangle only chooses the cells; the polygon itself must lie under the
                // centre point.
                const std::optional<double> depth = depthAt(*entry.polygon, x, y);
                if (depth && (hits.empty() || !hits.front().entry.sameTarget(entry)))
                    hits.push_front(Hit{entry, *depth});
            }
    if (hits.empty())
        return post_pick::kNothing;

    // nearer returns one of its two arguments, both elements of hits, so the pointer stays good
    // while hits is left unchanged.
    const Hit* nearest = &hits.front();
    for (const Hit& hit : hits)
        nearest = &nearer(*nearest, hit);
    Entry picked = nearest->entry;
    const std::vector<Xyz> corners = projected(*picked.polygon);
    for (std::size_t i = 0; i < corners.size(); ++i)
        if (corners[i][0] > left && corners[i][0] < right && corners[i][1] > bottom && corners[i][1] < top) {
            // The entry keeps its own vertex and no polygon pointer, so the pick outlasts the
            // polygon.
            picked = Entry{nullptr, picked.polygon->corner(model_, static_cast<int>(i))};
            break;
        }
    current_.push_back(picked);
    result_ = Result{picked, x, y};
    if (!previous_.empty() && previous_.front().sameTarget(picked))
        return post_pick::kSameAsBefore;
    return post_pick::kNewPick;
}

void PickGrid::selectPicked() {
    if (current_.empty())
        return;
    // Only the newest selection is compared: selecting A, B and A again lists A twice.
    // deselectPicked therefore removes every equal entry.
    if (selection_.empty() || !selection_.front().sameTarget(current_.front()))
        selection_.push_front(current_.front());
}

void PickGrid::deselectPicked() {
    if (current_.empty())
        return;
    const Entry picked = current_.front();
    std::erase_if(selection_, [&](const Entry& entry) { return entry.sameTarget(picked); });
}

void PickGrid::reset() {
    // Picks and selection survive a reset; only the cells, the stored result and the layout go
    // back to the start.
    dropGrid();
    result_.reset();
    xMin_ = yMin_ = 1e50;
    xMax_ = yMax_ = -1e50;
    prepared_ = hasEntries_ = false;
    rows_ = columns_ = 5;
    cellWidth_ = cellHeight_ = 0.0;
}

void PickGrid::pickRectangle(std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height) const {
    // With no pick, or a corner picked, the caller's four values stay untouched.
    if (current_.empty() || current_.front().vertex)
        return;
    double x0 = 1e50;
    double x1 = -1e50;
    double y0 = 1e50;
    double y1 = -1e50;
    for (const Xyz& p : projected(*current_.front().polygon)) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    // Leaves a margin of 2 on each side: x from 10.7 to 20.2 gives x 8 and width 13, fractions
    // being cut off.
    x = static_cast<std::int32_t>(x0) - 2;
    y = static_cast<std::int32_t>(y0) - 2;
    width = static_cast<std::int32_t>(x1 - x0 + 4);
    height = static_cast<std::int32_t>(y1 - y0 + 4);
}

std::int32_t PickGrid::pickedValue(double* value) const {
    const double* values = model_.values();
    if (!result_ || !value || !values)
        return 0;
    if (result_->entry.vertex) {
        *value = result_->entry.vertex->value(values);
        return 1;
    }
    const PostPolygon& polygon = *result_->entry.polygon;
    const std::vector<Xyz> p = projected(polygon);
    const std::vector<double> v = polygon.values(model_, values);
    // The picked point is located again in the projected triangles, and the nodal values are
    // blended as depthAt blends depths. If no triangle holds the point, the answer is 0.
    for (const auto& triangle : polygon.triangles())
        if (const auto w = weightsAt(atCorners(p, triangle), result_->x, result_->y)) {
            const std::array<double, 3> corner = atCorners(v, triangle);
            *value = (*w)[0] * corner[0] + (*w)[1] * corner[1] + (*w)[2] * corner[2];
            return 1;
        }
    return 0;
}

std::int32_t PickGrid::pickedIndex() const {
    return current_.empty() ? -1 : current_.front().targetIndex();
}

void PickGrid::drawPicked(PostRenderer& renderer) const {
    if (!current_.empty())
        current_.front().draw(model_, renderer);
}

bool PickGrid::isHeld(const PostPolygon* polygon) const {
    const auto holds = [polygon](const EntryList& list) {
        return std::ranges::any_of(list, [polygon](const Entry& entry) { return entry.polygon == polygon; });
    };
    return holds(current_) || holds(previous_) || holds(selection_) || (result_ && result_->entry.polygon == polygon);
}

void PickGrid::dropGrid() {
    cells_.clear();
    for (auto it = gridded_.begin(); it != gridded_.end();) {
        if (isHeld(it->first)) {
            // A polygon still held by a pick or the selection stays registered without a range, so
            // that its destructor still reaches forget and leaves no dangling pointer in those
            // lists.
            it->second.reset();
            ++it;
        } else {
            it->first->enterGrid(nullptr);
            it = gridded_.erase(it);
        }
    }
}

void PickGrid::forget(PostPolygon* polygon) {
    const auto known = gridded_.find(polygon);
    if (known == gridded_.end())
        return;
    // Without a range the polygon is in no cell, and only the picks, the selection and the result
    // need clearing.
    if (const auto& range = known->second; range && !cells_.empty())
        for (int r = range->row0; r <= range->row1; ++r)
            for (int c = range->column0; c <= range->column1; ++c)
                std::erase_if(cell(r, c), [polygon](const Entry& entry) { return entry.polygon == polygon; });
    gridded_.erase(known);
    const auto drop = [polygon](EntryList& list) {
        std::erase_if(list, [polygon](const Entry& entry) { return entry.polygon == polygon; });
    };
    drop(current_);
    drop(previous_);
    drop(selection_);
    if (result_ && result_->entry.polygon == polygon)
        result_.reset();
}

} // namespace tessara::postgfx
