// The base of the four mesh entity classes: links, events, ids and the switches that hold for all entities.
//
// An entity is made by a static `init` of its class, which gives null after a failure and then leaves nothing behind.
// The registry of its class owns it; it goes through `release`, which may delete lower entities in turn. An operation
// that has to know whether an entity survived keeps its id and asks `findById`.
#pragma once

#include "mesher/entities/mbe_id_map.h"
#include "mesher/foundation/serial.h"
#include "mesher/foundation/small_vector.h"
#include "mesher/foundation/status.h"

#include <cstdint>

namespace tessara::mesher {

struct GenqNode;
class MBE;
class MBE0;
class MBE1;
class MBE2;
class MBE3;

/// What an entity tells its links.
enum class MBEEvent : std::int32_t {
    Deleted = 0,                  ///< about to be deleted, or, for an edge, to change an end node
    Released = 1,                 ///< released, but still in use
    Created = 2,                  ///< complete; also sent by a stage after it has attached links
    SideOpened = 4,               ///< a side has become free: back on the front
    SideClosed = 5,               ///< no free side is left: off the front
    ForgetHandle = 6,             ///< the owner of the queue has taken the entity out itself
    Requeue = 7,                  ///< go on the queue, unless already on it
    MoveToFront = 9,              ///< go to the head of the queue, if on it
    BeforeMove = 10,              ///< the entity's box is about to change
    AfterMove = 11,               ///< the box has changed
    ForgetImprovementHandle = 12, ///< `ForgetHandle` for the element-improvement queue
    QueueForImprovement = 13,     ///< `Requeue` for the element-improvement queue
    BadTet = 14,                  ///< the new tetrahedron lies on a side of a triangle that may not grow
};

/// The place that a queue link keeps for one entity: its node in the queue, null when it is not queued.
using MBEHandle = GenqNode*;

/// Keeps one container in step with the entities that carry it. The stage that made a link owns it, and takes it off
/// every entity (`MBE::clearLinks`) before the link or its container goes.
class MBELink {
public:
    virtual Status notify(MBE& entity, MBEHandle& handle, MBEEvent event) = 0;

protected:
    MBELink() = default;
    MBELink(const MBELink&) = delete;
    MBELink& operator=(const MBELink&) = delete;
    ~MBELink() = default;
};

/// A link and its container, which it does not own. Without one it ignores every event.
template <class Container>
class TargetedLink : public MBELink {
public:
    TargetedLink() = default;
    explicit TargetedLink(Container& target) : target_(&target) {}

    void setTarget(Container& target) { target_ = &target; }
    Status notify(MBE& entity, MBEHandle& handle, MBEEvent event) final {
        return target_ ? react(entity, handle, event) : Status::Ok;
    }

protected:
    ~TargetedLink() = default;

    Container& target() const { return *target_; }
    virtual Status react(MBE& entity, MBEHandle& handle, MBEEvent event) = 0;

private:
    Container* target_ = nullptr;
};

/// The links for the entities of one class, as in `Links{&queueLink, &binLink}`.
using Links = SmallVector<MBELink*, 4>;

/// The links that an operation gives to the entities it makes.
struct LinkSets {
    Links nodes{};
    Links edges{};
    Links faces{};
    Links tets{};
};

/// What `MBE2::getMetric` gives.
enum class MetricMode { CornerQuality = 0, TwiceCornerArea = 1, WeightedArea = 2, CornerArea = 3 };

/// The switches of the entity model. A `ScopedValue` changes one for the length of a scope.
struct EntityModes {
    bool notify = true;            ///< links hear events
    bool linearEdges = false;      ///< every edge counts as straight
    bool linearFaces = false;      ///< every triangle counts as planar
    bool updateFaces = true;       ///< `MBE1::updateGeometry` refreshes the triangles of the edge
    bool updateTets = true;        ///< and its tetrahedra
    bool strictGrowthCheck = true; ///< a tetrahedron on a side that may not grow is a failure
    bool strictShapeCheck = true;  ///< a shape metric that is not positive is a failure
    MetricMode metricMode = MetricMode::CornerQuality;
    int improvementPassCounter = 0; ///< the round of improvement; later rounds ask more of a node move
};

inline constinit EntityModes entityModes;

class MBE : public SerialNumbered {
public:
    MBE(const MBE&) = delete;
    MBE& operator=(const MBE&) = delete;

    /// Unique within the class and the meshing run, rising from 0 in the order of creation, as `serial` does.
    std::int32_t getId() const { return id_; }

    /// Replaces the links and forgets their handles, without any event. An empty list changes nothing.
    void setLinks(const Links& links);
    /// Also gives back the room of a longer list, since an entity outlives the stage that linked it.
    void clearLinks() { links_ = LinkSlots(); }
    int linkCount() const { return static_cast<int>(links_.size()); }

    /// Tells every link, also after one has failed.
    Status notify(MBEEvent event) { return links_.empty() || !entityModes.notify ? Status::Ok : notifyLinks(event); }
    static void enableNotify() { entityModes.notify = true; }
    static void disableNotify() { entityModes.notify = false; }

protected:
    MBE() = default;
    ~MBE() = default;

    void setId(std::int32_t id) { id_ = id; }
    /// Takes an entity whose `init` is being undone out of the containers that it has entered.
    void retract();
    /// Takes back the edges or triangles that a failed `init` has made: those from `firstId` on.
    template <class Entity>
    static void discardFrom(std::int32_t firstId) {
        for (std::int32_t id = firstId; id < Entity::getNextId(); ++id)
            if (Entity* entity = Entity::findById(id))
                entity->discard();
    }

private:
    struct LinkSlot {
        MBELink* link;
        MBEHandle handle;
    };

    // One link in place: a stage gives most entities one, a few stages two or three, and once the stages are done
    // (the mesh as it is handed over, the largest that the run holds) none has any.
    using LinkSlots = SmallVector<LinkSlot, 1>;

    Status notifyLinks(MBEEvent event);

    LinkSlots links_;
    std::int32_t id_ = -1;
};

/// What each of the four classes has once: registry, running id, live count and modified flag.
template <class Entity>
class RegisteredMBE : public MBE {
public:
    static const MBEIdMap<Entity>& getRegistry() { return state_.registry; }
    /// Null when the entity has been deleted or never was.
    static Entity* findById(std::int32_t id) { return state_.registry.find(id); }
    /// The id that the next entity will take.
    static std::int32_t getNextId() { return state_.registry.nextId(); }

    static int getCount() { return state_.count; }
    static void setCount(int count) { state_.count = count; }
    static void incrementCount() { ++state_.count; }
    static void decrementCount() { --state_.count; }

    /// Set whenever an entity of the class is made or deleted; a pass clears it to learn whether it changed anything.
    static bool wasModified() { return state_.modified; }
    static bool getModifiedFlag() { return wasModified(); }
    static void setModifiedFlag(bool on) { state_.modified = on; }

    /// Deletes the entity outright: no event, and whatever refers to it is left dangling.
    void destroy() {
        unregisterId();
        decrementCount();
        setModifiedFlag(true);
        delete static_cast<Entity*>(this);
    }

    /// Destroys every entity of the class.
    static void destroyAll() {
        for (Entity* entity : getRegistry())
            entity->destroy();
        setCount(0);
    }

    /// Destroys every entity of the class and starts the ids at 0 again.
    static void resetClass() {
        destroyAll();
        state_ = {};
    }

protected:
    RegisteredMBE() = default;
    ~RegisteredMBE() = default;

    /// A new entity, owned by the registry from the start, so that nothing leaks if its wiring runs out of memory.
    static Entity& makeRegistered() {
        state_.registry.reserveOne();
        Entity& entity = *new Entity;
        entity.registerId();
        incrementCount();
        setModifiedFlag(true);
        return entity;
    }

private:
    struct ClassState {
        MBEIdMap<Entity> registry;
        int count = 0;
        bool modified = false;
    };

    void registerId() { setId(state_.registry.add(static_cast<Entity&>(*this))); }
    void unregisterId() { state_.registry.remove(getId()); }

    static constinit inline ClassState state_{};
};

} // namespace tessara::mesher
