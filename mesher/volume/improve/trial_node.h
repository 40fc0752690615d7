#pragma once

#include "mesher/entities/replacement.h"

#include <memory>

namespace tessara::mesher {

/// A new node on trial, with the pieces into which it would cut the model's surface. The pieces are built beside the
/// mesh, so that trial tetrahedra are measured with the curved edges they would really have. Once the node is made, the
/// trial ends in either `commit` or `discard`.
class TrialNode {
public:
    explicit TrialNode(const LinkSets& links) : links_(links) {}

    Status init(std::unique_ptr<MBPoint> point);
    MBE0& node() const { return *node_; }

    /// Builds the halves of an edge of the surface.
    Status cutEdge(MBE1& edge);
    /// Builds the pieces of a triangle of the surface: one for each of `corners`, with the node in its place.
    Status cutFace(MBE2& face, EntitySpan<MBE0> corners);
    bool hasValidFaces() const;

    /// Puts the pieces in the place of what was cut, and `fresh` in the place of `old`.
    Status commit(EntitySpan<MBE3> old, std::span<const TetCorners> fresh, Topoid volume);
    /// Takes the node and its pieces away.
    Status discard();

private:
    const LinkSets& links_;
    MBE0* node_ = nullptr;
    MBE1* cutEdge_ = nullptr;
    std::array<MBE1*, 2> halves_{};
    SmallVector<MBE2*, 2> cutFaces_;
    SmallVector<MBE2*, 4> pieces_;
};

} // namespace tessara::mesher
