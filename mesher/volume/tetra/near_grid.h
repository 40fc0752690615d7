// A small uniform grid over the boxes of the faces or edges near the current face, built once per search pass, so that
// each of the many segments and candidate tetrahedra tested in that pass looks only at the boxes around it.
#pragma once

#include "mesher/foundation/box.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tessara::mesher {

class NearGrid {
public:
    /// Indexes the boxes by their position in `boxes`, which must outlive the queries. The grid is laid over `region`,
    /// where most queries fall; it is made at the first query, and only for many boxes. A query that lies wholly in
    /// `inner` looks only at the boxes that meet `inner`.
    void build(std::span<const Box> boxes, const Box& region, const Box& inner);
    /// The indices of the boxes that overlap `query`, each once and in no set order: exactly those for which
    /// `Box::overlaps` holds.
    void overlapping(const Box& query, std::vector<int>& indices);
    /// The indices of the boxes that the segment from `a` to `b` passes through or within a few float roundings of,
    /// each once and in no set order. They include every box for which `Box::segmentEntry` holds in either direction,
    /// and the query costs about the cells along the segment rather than those of its box.
    void alongSegment(const Point3& a, const Point3& b, std::vector<int>& indices);
    /// Whether box `index` passes the test by which `alongSegment(a, b)` keeps the boxes it looks at: a box for which
    /// this holds is listed by it whenever the segment enters the box.
    bool keepsAlongSegment(int index, const Point3& a, const Point3& b) const;

private:
    using Cells = std::array<int, 6>; ///< lowest cell on each axis, then highest, both inclusive
    Cells cellsOf(const Box& box) const;
    void index();
    void layCells();
    std::size_t cellAt(int x, int y, int z) const;
    bool holds(const Box& query) const;
    const std::vector<int>& innerBoxes();
    /// Starts a query in the grid: every box is unseen by it.
    void nextStamp();

    std::span<const Box> boxes_;
    bool built_ = false;
    Box region_, bounds_, inner_;
    bool innerListed_ = false;
    std::vector<int> innerBoxes_; ///< in ascending order, those that meet `inner_`
    std::array<double, 3> scale_{};
    std::array<int, 3> perAxis_{1, 1, 1};
    std::vector<double> sizes_; ///< of the boxes, while the cells are laid
    std::vector<int> first_;    ///< per cell, where its entries start in `entries_`; one more at the end
    std::vector<int> entries_;  ///< box indices, cell after cell
    std::vector<Cells> spans_;
    std::vector<int> fill_;
    std::vector<std::uint32_t> stamp_;     ///< per box, the last query that looked at it
    std::vector<std::uint32_t> cellStamp_; ///< per cell, the same
    std::uint32_t query_ = 0;
};

} // namespace tessara::mesher
