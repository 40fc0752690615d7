#pragma once

// Picking on the screen: every node is projected through the renderer, the polygons of one display are sorted into a
// grid of screen cells, and a small rectangle finds the nearest polygon under its centre, or a corner of it inside
// the rectangle. A polygon that goes leaves the grid, the picks and the selection.

#include "interfaces/postgfx.h"
#include "postgfx/vertex.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessara::postgfx {

class PostModel;

class PickGrid {
public:
    /// The most cells across the taller side of the screen.
    static constexpr std::int32_t kMaxCells = 50;

    explicit PickGrid(PostModel& model) : model_(model) {}
    PickGrid(const PickGrid&) = delete;
    PickGrid& operator=(const PickGrid&) = delete;
    ~PickGrid();

    void prepare(std::int32_t displayCode, PostRenderer* renderer, std::int32_t cellCount);
    void addPolygon(PostPolygon& polygon);
    std::int32_t pick(double x, double y, double width, double height);
    void selectPicked();
    void deselectPicked();
    void clearSelection() { selection_.clear(); }
    void reset();
    void pickRectangle(std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height) const;
    std::int32_t pickedValue(double* value) const;
    /// What the current pick denotes: the element a picked polygon was made from, the node of a picked corner, or -1
    /// (nothing picked, or a corner that is not a node).
    std::int32_t pickedIndex() const;
    /// Draws the picked polygon whole, with the per-node vectors, so that the host can show what was picked; a
    /// picked corner draws nothing.
    void drawPicked(PostRenderer& renderer) const;
    /// Drops every entry of a polygon that is going.
    void forget(PostPolygon* polygon);

    bool isPrepared() const { return prepared_; }
    std::size_t selectionSize() const { return selection_.size(); }

private:
    /// A polygon, or a corner of one that the pick owns.
    struct Entry {
        PostPolygon* polygon = nullptr;
        std::optional<Vertex> vertex;
        /// What the entry points at; equal targets are the same polygon, or corners at the same point.
        bool sameTarget(const Entry& other) const;
        void draw(const PostModel& model, PostRenderer& renderer) const;
        std::int32_t targetIndex() const;
    };
    using EntryList = std::deque<Entry>;
    struct CellRange {
        int column0, column1, row0, row1;
    };
    struct Hit {
        Entry entry;
        double depth;
    };
    /// What the last successful pick found, and where.
    struct Result {
        Entry entry;
        double x;
        double y;
    };

    EntryList& cell(int row, int column);
    int column(double x) const;
    int row(double y) const;
    std::vector<Xyz> projected(const PostPolygon& polygon) const;
    /// The depth of the polygon at the point, when one of its triangles holds it.
    std::optional<double> depthAt(const PostPolygon& polygon, double x, double y) const;
    const Hit& nearer(const Hit& earlier, const Hit& later) const;
    bool isHeld(const PostPolygon* polygon) const;
    void dropGrid();

    PostModel& model_;
    bool prepared_ = false;
    bool hasEntries_ = false;
    /// Screen x, screen y and depth of every node.
    std::vector<double> projected_;
    double xMin_ = 1e50;
    double yMin_ = 1e50;
    double xMax_ = -1e50;
    double yMax_ = -1e50;
    double cellWidth_ = 0.0;
    double cellHeight_ = 0.0;
    int rows_ = 5;
    int columns_ = 5;
    /// Row-major; empty until prepared.
    std::vector<EntryList> cells_;
    /// Every polygon that knows this grid: the cells it was put into, none once the cells are gone while a pick or
    /// the selection still holds it.
    std::unordered_map<PostPolygon*, std::optional<CellRange>> gridded_;
    EntryList current_;
    EntryList previous_;
    EntryList selection_;
    std::optional<Result> result_;
    Xyz viewVector_{};
};

} // namespace tessara::postgfx
