// The links that keep queues of entities current.
//
// An entity's handle is its node in the queue. Whoever takes an entity out of a queue directly (pop, clear) must send
// it `ForgetHandle`, or clear its links, before any other event reaches it.
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

#include <cstdint>

namespace tessara::mesher {

template <class Entity>
class QueueLink : public TargetedLink<PointerQueue<Entity>> {
public:
    using TargetedLink<PointerQueue<Entity>>::TargetedLink;

protected:
    /// Does nothing for an entity that is queued already.
    void append(MBE& entity, MBEHandle& handle) {
        if (!handle)
            handle = this->target().pushBack(static_cast<Entity*>(&entity));
    }
    Status unlink(MBEHandle& handle) {
        TS_TRY(this->target().unlink(handle));
        handle = nullptr;
        return Status::Ok;
    }
    /// The common ground: `Created` and `Requeue` append, `Deleted` unlinks, `ForgetHandle` forgets.
    Status follow(MBE& entity, MBEHandle& handle, MBEEvent event) {
        if (event == MBEEvent::Deleted)
            return unlink(handle);
        if (event == MBEEvent::Created || event == MBEEvent::Requeue)
            append(entity, handle);
        else if (event == MBEEvent::ForgetHandle)
            handle = nullptr;
        return Status::Ok;
    }
    /// `follow`, and: `SideOpened` appends, `SideClosed` unlinks, `MoveToFront` moves.
    Status followFront(MBE& entity, MBEHandle& handle, MBEEvent event) {
        if (event == MBEEvent::SideClosed)
            return unlink(handle);
        if (event == MBEEvent::SideOpened)
            append(entity, handle);
        else if (event == MBEEvent::MoveToFront)
            this->target().moveToFront(handle);
        return follow(entity, handle, event);
    }
};

/// Queues nodes when they are created or requeued.
class MBE0ToNodeQueue final : public QueueLink<MBE0> {
public:
    using QueueLink::QueueLink;

private:
    Status react(MBE& node, MBEHandle& handle, MBEEvent event) override;
};

/// Keeps the edges of the front queued.
class MBE1ToEdgeQueue final : public QueueLink<MBE1> {
public:
    using QueueLink::QueueLink;

private:
    Status react(MBE& edge, MBEHandle& handle, MBEEvent event) override;
};

/// Keeps the triangles of the front queued. Under `Option::ImprovingVolume`, sides that open or close change nothing.
class MBE2ToFaceQueue final : public QueueLink<MBE2> {
public:
    using QueueLink::QueueLink;

private:
    Status react(MBE& face, MBEHandle& handle, MBEEvent event) override;
};

/// Queues tetrahedra on `BadTet` only.
class MBE3ToBadTetQueue final : public QueueLink<MBE3> {
public:
    using QueueLink::QueueLink;

private:
    Status react(MBE& tet, MBEHandle& handle, MBEEvent event) override;
};

/// Queues poor tetrahedra on `Created` and `QueueForImprovement`. It forgets on `ForgetImprovementHandle` alone, so
/// that it can stand beside an element queue link.
class MBE3ToElemImpQueue final : public QueueLink<MBE3> {
public:
    /// A tetrahedron whose metric is not below this is left out.
    static constexpr double kPoorMetric = 2.0;

    using QueueLink::QueueLink;

private:
    Status react(MBE& tet, MBEHandle& handle, MBEEvent event) override;
};

/// Queues tetrahedra when they are created or requeued, and can report the progress of a fill by their volume. All its
/// volumes are six times the true ones.
class MBE3ToElemQueue final : public QueueLink<MBE3> {
public:
    /// Tells the time in whole seconds.
    using Clock = std::int64_t (*)();

    explicit MBE3ToElemQueue(double runningVolume = 0.0) : runningVolume_(runningVolume) {}
    explicit MBE3ToElemQueue(PointerQueue<MBE3>& queue) : QueueLink(queue) {}

    /// Without progress reports.
    void setTarget(PointerQueue<MBE3>& queue);
    /// Each new tetrahedron then reports the percentage filled. A fill that is found, in checks at least ten seconds
    /// apart, to have passed one tenth after another up to 110 per cent has run away, and `Created` fails.
    void setTargetWithVolume(PointerQueue<MBE3>& queue, double expectedVolume, Clock clock = wallClock);

    double getRunningVolume() const { return runningVolume_; }
    /// 0 without progress reports.
    double getExpectedVolume() const { return expectedVolume_; }

private:
    static std::int64_t wallClock();

    Status react(MBE& tet, MBEHandle& handle, MBEEvent event) override;
    Status reportFill();
    void printFill(double ratio, std::int64_t seconds) const;

    Clock clock_ = nullptr; ///< null without progress reports
    double expectedVolume_ = 0.0;
    double runningVolume_ = 0.0;
    int tenthsPassed_ = 0;
    std::int64_t startTime_ = 0;
    std::int64_t lastReportTime_ = 0;
};

/// For the end of a stage that has linked the whole mesh.
template <class Entity>
void clearLinksOfAll() {
    for (Entity* entity : Entity::getRegistry())
        entity->clearLinks();
}

} // namespace tessara::mesher
