#pragma once

#include "mesher/foundation/box.h"
#include "mesher/foundation/small_vector.h"

#include <cstddef>
#include <vector>

namespace tessara::mesher {

/// Finds the boxes nearest to a point, and takes new boxes between queries.
///
/// The boxes lie in balanced trees of distinct power-of-two sizes. Two trees of one size are rebuilt as one, like a
/// carry in a binary counter, so no order of insertion can unbalance the search.
class BoxTree {
public:
    struct Hit {
        double squaredDistance;
        int number;

        auto operator<=>(const Hit&) const = default;
    };
    using Hits = SmallVector<Hit, 16>;

    /// Gives the number of the box; numbers rise from 0 and are not reused.
    int add(const Box& box);
    void remove(int number) { removed_[number] = true; }

    /// Of the boxes that overlap `within`, the `count` nearest to `point`: nearest first, and of equals the oldest.
    Hits nearest(const Point3& point, const Box& within, std::size_t count) const;

private:
    struct Entry {
        Box box;
        int number;
    };
    /// Node 1 bounds all entries; the children of node i, 2i and 2i + 1, bound one half of its entries each.
    struct Tree {
        std::vector<Entry> entries;
        std::vector<Box> bounds;

        void build(std::size_t node, std::span<Entry> part);
    };
    class Search;

    std::vector<Entry> loose_; ///< too few to fill a leaf
    std::vector<Tree> trees_;  ///< largest first
    std::vector<bool> removed_;
};

} // namespace tessara::mesher
