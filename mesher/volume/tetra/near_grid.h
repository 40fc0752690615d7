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

private:
    using Cells = std::array<int, 6>; ///< lowest cell on each axis, then highest, both inclusive
    Cells cellsOf(const Box& box) const;
    void index();
    bool holds(const Box& query) const;

    std::span<const Box> boxes_;
    bool built_ = false;
    Box region_, bounds_, inner_;
    bool innerListed_ = false;
    std::vector<int> innerBoxes_; ///< in ascending order, those that meet `inner_`
    std::array<double, 3> scale_{};
    int perAxis_ = 1;
    std::vector<int> first_;   ///< per cell, where its entries start in `entries_`; one more at the end
    std::vector<int> entries_; ///< box indices, cell after cell
    std::vector<Cells> spans_;
    std::vector<int> fill_;
    std::vector<std::uint32_t> stamp_;
    std::uint32_t query_ = 0;
};

} // namespace tessara::mesher
