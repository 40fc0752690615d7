// The links that keep spatial bins of entities current.
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/bins_xyz.h"

namespace tessara::mesher {

/// Keeps nodes in the bin of their position. It does not follow a node that moves.
class MBE0ToPointBin final : public TargetedLink<BinsXYZ<MBE0>> {
public:
    using TargetedLink::TargetedLink;

private:
    Status react(MBE& node, MBEHandle& handle, MBEEvent event) override;
};

/// For bins of candidate points, which are made with `new` and belong to whoever keeps the bins. A new node takes its
/// point out of them; a deleted one gives its point back.
class MBE0ToInterPointBin final : public TargetedLink<BinsXYZ<MBPoint>> {
public:
    using TargetedLink::TargetedLink;

private:
    Status react(MBE& node, MBEHandle& handle, MBEEvent event) override;
};

/// For the same bins: a new tetrahedron takes out and deletes the candidate points in its box.
class MBE3ToInterPointBin final : public TargetedLink<BinsXYZ<MBPoint>> {
public:
    using TargetedLink::TargetedLink;

private:
    Status react(MBE& tet, MBEHandle& handle, MBEEvent event) override;
};

/// Keeps an entity in every bin that its box overlaps. `Created`, `SideOpened` and `AfterMove` enter it; `Deleted`,
/// `SideClosed` and `BeforeMove` take it out.
template <class Entity>
class BoxBinLink final : public TargetedLink<BinsXYZ<Entity>> {
public:
    using TargetedLink<BinsXYZ<Entity>>::TargetedLink;

private:
    Status react(MBE& entity, MBEHandle& handle, MBEEvent event) override;
};

extern template class BoxBinLink<MBE1>;
extern template class BoxBinLink<MBE2>;
extern template class BoxBinLink<MBE3>;

using MBE1ToExterMBE1Bin = BoxBinLink<MBE1>;
using MBE2ToExterMBE2Bin = BoxBinLink<MBE2>;
using MBE3ToMBE3Cent = BoxBinLink<MBE3>;

} // namespace tessara::mesher
