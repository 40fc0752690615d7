#pragma once

#include "mesher/foundation/box.h"
#include "mesher/surface/box_tree.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace tessara::mesher {

class MBE1;
class MBE2;

/// A place at which a size is wanted. It is a copy, and outlives the edge or triangle that it was taken from.
struct SizeSource {
    Box box;
    float size = 0.0f;
};

/// The size function: blends the sizes of the sources near a point, so that the mesh grades smoothly from small
/// features to the global element size. Without sources it answers that size.
class Sizer {
public:
    Sizer() = default;
    Sizer(const Sizer&) = delete;
    Sizer& operator=(const Sizer&) = delete;

    /// The width of the cube around a point in which sources are sought; one that holds none is tripled once.
    void setSearchSize(double size) { searchSize_ = size; }
    /// How far a source is felt beyond its box, whatever the search size; unlimited at first.
    void setTolerance(double reach) { reach_ = reach; }
    /// Whether the global element size counts as one more sample; it does at first.
    void setBlend(bool on) { blend_ = on; }

    /// The size of an edge is its length, that of a triangle the mean length of its edges.
    void addEdge(const MBE1& edge);
    void addFace(const MBE2& face);
    /// These do nothing for an entity that is no source.
    void removeEdge(const MBE1& edge);
    void removeFace(const MBE2& face);

    /// The edge length wanted at a point.
    double sizeAt(const Point3& point) const;
    /// A bound that `sizeAt` never falls below within `box`: the least of the element size and of the sources near
    /// enough to be sought from there.
    double leastSizeIn(const Box& box) const;

private:
    /// From the id of an entity to the number of its source.
    using SourceMap = std::unordered_map<std::int32_t, int>;

    int addSource(const Box& box, double size);
    void removeSource(SourceMap& sources, std::int32_t id);
    /// The sources that decide the size at a point.
    BoxTree::Hits candidates(const Point3& point) const;
    double meanSize(const BoxTree::Hits& hits) const;

    BoxTree tree_;
    std::vector<SizeSource> sources_; ///< by their numbers in the tree
    SourceMap edgeSources_;
    SourceMap faceSources_;
    double searchSize_ = 0.0;
    double reach_ = HUGE_VAL;
    bool blend_ = true;
};

struct SizeSample {
    Point3 position;
    double size = 0.0;
};

/// The value at `point` of the least-squares quadratic in the distance from the smallest sample. Where the samples do
/// not determine one, the middle of their range; 0 without samples.
double fitSizeQuadratic(std::span<const SizeSample> samples, const Point3& point);

} // namespace tessara::mesher
