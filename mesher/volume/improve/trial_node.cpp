/*
 * Builds the surface pieces around a trial node and then either puts them into the model or
 * removes them. `cutEdge` and `cutFace` only add entities and record what these would replace; the
 * old edge and triangles stay in the model until `commit`.
 */
#include "mesher/volume/improve/trial_node.h"

#include <algorithm>

namespace tessara::mesher {

Status TrialNode::init(std::unique_ptr<MBPoint> point) {
    node_ = MBE0::init(std::move(point), links_.nodes);
    return node_ ? Status::Ok : fail();
}

Status TrialNode::cutEdge(MBE1& edge) {
    const auto [end0, end1] = edge.getMBE0s();
    cutEdge_ = &edge;
    halves_ = {MBE1::initWithGeometricMidPoint(edge.getTopoid(), edge.isStraight(), *end0, *node_, links_.edges),
               MBE1::initWithGeometricMidPoint(edge.getTopoid(), edge.isStraight(), *node_, *end1, links_.edges)};
    return halves_[0] && halves_[1] ? Status::Ok : fail();
}

Status TrialNode::cutFace(MBE2& face, EntitySpan<MBE0> corners) {
    const FaceTraits traits(face);
    cutFaces_.push_back(&face);
    // Cutting (a, b, c) on its edge a-b with the corners a and b gives (n, b, c) and (a, n, c);
    // each piece keeps the order of the corners.
    for (const MBE0* corner : corners) {
        MBE2* piece = traits.makeFace(withCorner(face.getMBE0s(), *corner, *node_), links_);
        if (!piece)
            return fail();
        // Kept one by one, so that after a failure `discard` still finds those already built.
        pieces_.push_back(piece);
    }
    return Status::Ok;
}

bool TrialNode::hasValidFaces() const {
    // True as well when no triangle was cut.
    return std::ranges::all_of(pieces_, [](const MBE2* piece) { return piece->getQuality() > 0.0; });
}

// What is retired here stays until its last tetrahedron has gone.
Status TrialNode::commit(EntitySpan<MBE3> old, std::span<const TetCorners> fresh, Topoid volume) {
    if (cutEdge_) {
        replaceInModelEdges(*cutEdge_, {halves_[0], halves_[1]});
        TS_TRY(retireEdge(*cutEdge_));
    }
    for (MBE2* face : cutFaces_) {
        removeFromModelFace(*face);
        TS_TRY(retireFace(*face));
    }
    for (MBE2* piece : pieces_) {
        addToModelFace(*piece);
        // Marks the sides between the pieces too, so `isSwappable` refuses them.
        for (MBE1* side : piece->getMBE1s())
            side->setOnModelEdge(true);
    }
    return replaceTets(old, fresh, volume, links_);
}

// The last piece takes the last new edge with it, and that the node.
Status TrialNode::discard() {
    if (pieces_.empty())
        return node_->release();
    for (MBE2* piece : pieces_)
        TS_TRY(retireFace(*piece));
    return Status::Ok;
}

} // namespace tessara::mesher
