/*
 * Keeps numbered boxes in a set of implicit binary trees and finds the nearest ones by branch and
 * bound. A new box waits in a short loose list; when that fills, it becomes a tree and absorbs the
 * trees of its own size. A query runs one search through the trees and then the loose list, so
 * hits from one part prune the next. Removal only sets a flag: the entry stays in its tree and its
 * bounds, and the search skips it.
 */
#include "mesher/surface/box_tree.h"

#include <algorithm>
#include <utility>

namespace tessara::mesher {

namespace {

constexpr std::size_t kLeafSize = 8;
constexpr std::size_t kRoot = 1;

} // namespace

class BoxTree::Search {
public:
    Search(const BoxTree& owner, const Point3& point, const Box& within, std::size_t count)
        : removed_(owner.removed_), point_(point), within_(within), count_(count) {}

    void scan(std::span<const Entry> entries) {
        for (const Entry& entry : entries)
            if (entry.box.overlaps(within_) && !removed_[entry.number])
                offer({entry.box.squaredDistance(point_), entry.number});
    }

    // The bound is tested on entry, so the farther child is judged against the hits that the
    // nearer one has just supplied.
    void descend(const Tree& tree, std::size_t node, std::span<const Entry> part) {
        if (!mayImprove(tree.bounds[node]))
            return;
        if (part.size() <= kLeafSize)
            return scan(part);
        const std::size_t half = part.size() / 2;
        const std::size_t left = 2 * node;
        const std::size_t nearer =
            tree.bounds[left + 1].squaredDistance(point_) < tree.bounds[left].squaredDistance(point_);
        for (const std::size_t side : {nearer, 1 - nearer})
            descend(tree, left + side, part.subspan(side * half, half));
    }

    Hits hits;

private:
    // An equal distance still passes, because an older box at that distance ranks before the last
    // hit and would displace it.
    bool mayImprove(const Box& bound) const {
        return bound.overlaps(within_) &&
               (hits.size() < count_ || bound.squaredDistance(point_) <= hits.back().squaredDistance);
    }

    void offer(const Hit& hit) {
        hits.insert(std::upper_bound(hits.begin(), hits.end(), hit), hit);
        if (hits.size() > count_)
            hits.pop_back();
    }

    const std::vector<bool>& removed_;
    Point3 point_;
    Box within_;
    std::size_t count_;
};

void BoxTree::Tree::build(std::size_t node, std::span<Entry> part) {
    for (const Entry& entry : part)
        bounds[node].unite(entry.box);
    if (part.size() <= kLeafSize)
        return;
    const int axis = bounds[node].halfSize().maxAbsAxis();
    const std::size_t half = part.size() / 2;
    // The sum of min and max orders boxes as their centres would. Entries change places here, so
    // each carries its own number.
    std::ranges::nth_element(part, part.begin() + static_cast<std::ptrdiff_t>(half), {},
                             [axis](const Entry& entry) { return entry.box.min(axis) + entry.box.max(axis); });
    build(2 * node, part.first(half));
    build(2 * node + 1, part.subspan(half));
}

int BoxTree::add(const Box& box) {
    const int number = static_cast<int>(removed_.size());
    removed_.push_back(false);
    loose_.push_back({box, number});
    if (loose_.size() < kLeafSize)
        return number;

    Tree tree{std::exchange(loose_, {}), {}};
    // With trees of 16 and 8 entries, eight new boxes absorb first the 8, then the 16, and end as
    // one tree of 32.
    while (!trees_.empty() && trees_.back().entries.size() == tree.entries.size()) {
        tree.entries.insert(tree.entries.end(), trees_.back().entries.begin(), trees_.back().entries.end());
        trees_.pop_back();
    }
    // 32 entries make 4 leaves and 7 nodes; the eighth bound, at index 0, stays unused.
    tree.bounds.resize(2 * tree.entries.size() / kLeafSize);
    tree.build(kRoot, tree.entries);
    trees_.push_back(std::move(tree));
    return number;
}

BoxTree::Hits BoxTree::nearest(const Point3& point, const Box& within, std::size_t count) const {
    // With a count of zero, `mayImprove` would read the last of no hits.
    if (count == 0)
        return {};
    Search search(*this, point, within, count);
    for (const Tree& tree : trees_)
        search.descend(tree, kRoot, tree.entries);
    search.scan(loose_);
    return std::move(search.hits);
}

} // namespace tessara::mesher
