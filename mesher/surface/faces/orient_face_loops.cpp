#include "mesher/surface/faces/orient_face_loops.h"

#include "mesher/entities/gather.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace tessara::mesher {

namespace {

constexpr int kMaxRequeues = 15;
constexpr std::size_t kPopsPerNode = 10;
constexpr std::size_t kMinPops = 100;

using EdgeList = SmallVector<MBE1*, 8>;

/// The directions that end at the node less those that start there. It is kept in the node's target valence, which
/// the swapper has no use for yet.
int balance(const MBE0& node) {
    return node.getTargetValence();
}

/// What the edge's directions add to the balance of one of its ends.
int inflow(const MBE1& edge, const MBE0& end) {
    const int towardEnd1 = edge.isSideOpen(0) - edge.isSideOpen(1);
    return &end == edge.getMBE0(1) ? towardEnd1 : -towardEnd1;
}

/// Opens and closes the edge's sides, and keeps the balances of its ends true.
void setDirections(MBE1& edge, bool along, bool against) {
    const int change = (along - against) - inflow(edge, *edge.getMBE0(1));
    edge.setSideOpen(0, along);
    edge.setSideOpen(1, against);
    edge.getMBE0(0)->setTargetValence(balance(*edge.getMBE0(0)) - change);
    edge.getMBE0(1)->setTargetValence(balance(*edge.getMBE0(1)) + change);
}

bool isTwoSided(const MBE1& edge) {
    return edge.isSideOpen(0) && edge.isSideOpen(1);
}

bool isSettled(const MBE1& edge) {
    return edge.hasWalkMark();
}

void settle(MBE1& edge) {
    edge.setWalkMark(true);
}

/// Whether `point` lies on the face's side of a boundary edge.
Status liesInside(Topoid face, const MBE1& edge, const Point3& point, bool& inside) {
    const auto [from, to] = edge.getOrderedMBE0s(edge.isSideOpen(0));
    SurfaceNormal surface;
    TS_TRY(from->getPoint().getSurfaceNormal(face, surface));
    if (surface.singular)
        TS_TRY(to->getPoint().getSurfaceNormal(face, surface));

    Vector3 turn = (to->getPosition() - from->getPosition()).cross(point - from->getPosition());
    if (!turn.normalize() || !surface.normal.normalize())
        return fail();
    inside = turn.dot(surface.normal) > 0.0;
    return Status::Ok;
}

class LoopOrienter {
public:
    LoopOrienter(Topoid face, const PointerList<MBE1>& irregular, const PointerList<MBE1>& boundary)
        : face_(face), irregular_(irregular.begin(), irregular.end()), boundary_(boundary.begin(), boundary.end()) {}

    bool isIrregular(const MBE1* edge) const { return irregular_.contains(edge); }
    bool isBoundary(const MBE1* edge) const { return boundary_.contains(edge); }

    /// Finds the node's balance; queues it when unbalanced, and accepts a plain chain through it otherwise.
    void survey(MBE0& node) {
        const Junction at = junction(node);
        int sum = 0;
        for (const EdgeList* edges : {&at.known, &at.irregular})
            for (const MBE1* edge : *edges)
                sum += inflow(*edge, node);
        node.setTargetValence(sum);

        if (sum != 0)
            work_.push_back(&node);
        else if (at.known.size() == 1 && at.irregular.size() == 1)
            acceptChain(node, *at.irregular.front());
    }

    Status balanceQueuedNodes() {
        const std::size_t limit = std::max(kPopsPerNode * work_.size(), kMinPops);
        for (std::size_t pops = 0; pops < limit && !work_.empty(); ++pops) {
            MBE0& node = *work_.front();
            work_.pop_front();
            if (balance(node) != 0)
                TS_TRY(balanceNode(node));
        }
        return Status::Ok;
    }

private:
    /// The boundary edges at a node.
    struct Junction {
        EdgeList known;
        EdgeList irregular;
        EdgeList unsettled; ///< those of the irregular ones whose direction is still open to doubt
    };
    enum class Turn { Next, Last };

    Junction junction(const MBE0& node) const {
        Junction at;
        for (MBE1* edge : node.getMBE1List()) {
            if (!isBoundary(edge))
                continue;
            (isIrregular(edge) ? at.irregular : at.known).push_back(edge);
            if (isIrregular(edge) && !isSettled(*edge))
                at.unsettled.push_back(edge);
        }
        return at;
    }

    /// Accepts the edge, and the chain beyond it through the balanced nodes that were surveyed before `start`. The
    /// survey of a later node carries on from there.
    void acceptChain(MBE0& start, MBE1& first) {
        MBE0* node = &start;
        for (MBE1* edge = &first;;) {
            settle(*edge);
            irregular_.erase(edge);
            node = edge->otherEnd(*node);
            const Junction at = junction(*node);
            if (node->getId() > start.getId() || balance(*node) != 0 || at.known.size() != 1 ||
                at.irregular.size() != 1)
                return;
            edge = at.irregular.front();
        }
    }

    Status balanceNode(MBE0& node) {
        const Junction at = junction(node);
        if (at.irregular.size() > 2)
            return Status::Ok;
        if (std::abs(balance(node)) > 2 || at.unsettled.empty())
            return fail();
        if (at.unsettled.size() == 2)
            return postpone(node);

        MBE1& edge = *at.unsettled.front();
        settle(edge);
        if (std::abs(balance(node)) == 2)
            return reverse(node, edge);
        if (at.known.empty())
            drop(edge, Turn::Next);
        else if (at.known.size() == 1 && isTwoSided(edge))
            TS_TRY(continueDirection(node, *at.known.front(), edge));
        else if (at.known.size() == 2)
            TS_TRY(slitOrDrop(node, *at.known.front(), edge));
        else if (at.known.size() + at.irregular.size() == 3)
            drop(edge, Turn::Last);
        else
            return fail();
        return Status::Ok;
    }

    /// Waits for one of the node's two doubtful edges to be settled from its other end.
    Status postpone(MBE0& node) {
        if (node.getLoopWalkCount() >= kMaxRequeues)
            return fail();
        node.setLoopWalkCount(node.getLoopWalkCount() + 1);
        work_.push_back(&node);
        return Status::Ok;
    }

    Status reverse(const MBE0& node, MBE1& edge) {
        if (isTwoSided(edge))
            return fail();
        setDirections(edge, edge.isSideOpen(1), edge.isSideOpen(0));
        queueEnds(edge, Turn::Next);

        // If that has balanced the far end too, the one doubtful edge left there must be right.
        if (const MBE0& far = *edge.otherEnd(node); balance(far) == 0)
            if (const EdgeList unsettled = junction(far).unsettled; unsettled.size() == 1)
                settle(*unsettled.front());
        return Status::Ok;
    }

    /// Leaves a two-sided edge the one direction that carries on that of the known edge at the node. The direction is
    /// chosen by which end of the edge the node is as well as by the known edge: the known edge alone would give an
    /// edge that starts at the node the direction of one that ends there, and leave the node unbalanced by two. Both
    /// ends are looked at next, since both balances have changed: an end left out of the queue would stay unbalanced.
    Status continueDirection(const MBE0& node, const MBE1& known, MBE1& edge) {
        if (!known.isSideOpen(0) && !known.isSideOpen(1))
            return fail();
        const bool knownArrives = known.getOrderedMBE0s(known.isSideOpen(0))[1] == &node;
        const bool along = knownArrives == (edge.getMBE0(0) == &node);
        setDirections(edge, along, !along);
        queueEnds(edge, Turn::Next);
        return Status::Ok;
    }

    /// An edge that branches off a loop is a slit when it leads into the face, and no part of the face otherwise.
    Status slitOrDrop(const MBE0& node, const MBE1& known, MBE1& edge) {
        bool inside = false;
        TS_TRY(liesInside(face_, known, edge.otherEnd(node)->getPosition(), inside));
        if (inside) {
            setDirections(edge, true, true);
            queueEnds(edge, Turn::Last);
        } else {
            drop(edge, Turn::Last);
        }
        return Status::Ok;
    }

    /// Takes the edge out of the face whatever directions it had, and keeps the balances of its ends true: an edge
    /// without a direction added nothing to them, and taking back one direction of a two-sided edge would leave its
    /// ends unbalanced by the other. So a drop cannot fail.
    void drop(MBE1& edge, Turn turn) {
        setDirections(edge, false, false);
        irregular_.erase(&edge);
        boundary_.erase(&edge);
        queueEnds(edge, turn);
    }

    void queueEnds(const MBE1& edge, Turn turn) {
        for (MBE0* end : edge.getMBE0s())
            if (balance(*end) != 0)
                work_.insert(turn == Turn::Next ? work_.begin() : work_.end(), end);
    }

    Topoid face_;
    std::unordered_set<const MBE1*> irregular_;
    std::unordered_set<const MBE1*> boundary_;
    std::deque<MBE0*> work_; ///< nodes that were unbalanced when they joined
};

} // namespace

Status orientFaceLoops(Topoid face, PointerList<MBE1>& irregularEdges, PointerList<MBE1>& boundaryEdges) {
    for (MBE1* edge : boundaryEdges) {
        edge->setWalkMark(false);
        for (MBE0* end : edge->getMBE0s()) {
            end->setTargetValence(0);
            end->setLoopWalkCount(0);
        }
    }

    LoopOrienter orienter(face, irregularEdges, boundaryEdges);
    for (MBE0* node : gatherMBE0sOfMBE1List(irregularEdges))
        orienter.survey(*node);
    TS_TRY(orienter.balanceQueuedNodes());

    irregularEdges.removeIf([&](const MBE1* edge) { return !orienter.isIrregular(edge); });
    boundaryEdges.removeIf([&](const MBE1* edge) { return !orienter.isBoundary(edge); });
    return Status::Ok;
}

} // namespace tessara::mesher
