#pragma once

// The host's solid model as the engine sees it: a region, its faces, their edges and their vertices, joined by uses.
// There are no shells or loops. All objects stay the host's and live until the mesher's Term.

#include "interfaces/host_geometry.h"
#include "interfaces/topoid.h"
#include "interfaces/value_key.h"

#include <cstdint>

namespace tessara {

class QelEntity;
class TSIdList;

enum class Closure {
    Other = 0,
    ClosedCurve = 1,
    OpenArc = 2,
    /// A cylindrical face that goes all the way round; its first two uses are full circles.
    FullCylinder = 5,
};

/// One use of an entity on the boundary of another. Each use stands in two chains, which end with null.
class QelUse {
public:
    virtual ~QelUse() = default;

    virtual const QelEntity& user() const = 0;
    virtual const QelEntity& usedEntity() const = 0;
    /// The user's next use of a bounding entity.
    virtual const QelUse* nextDown() const = 0;
    /// The next use of the same used entity.
    virtual const QelUse* nextUp() const = 0;
    /// True for the same direction: the face lies to the left of the edge seen from the tip of its normal, or the
    /// face's normal points out of the material.
    virtual bool sense() const = 0;
};

/// A chain of uses, for a range-based loop.
template <const QelUse* (QelUse::*Next)() const>
class UseChain {
public:
    explicit UseChain(const QelUse* first) : use_(first) {}

    UseChain begin() const { return *this; }
    UseChain end() const { return UseChain(nullptr); }
    const QelUse& operator*() const { return *use_; }
    void operator++() { use_ = (use_->*Next)(); }
    bool operator==(const UseChain&) const = default;

private:
    const QelUse* use_;
};

/// A vertex, an edge, a face or the region.
class QelEntity {
public:
    virtual ~QelEntity() = default;

    /// An edge's uses give its start vertex, then its end vertex; a closed edge has its vertex once.
    virtual const QelUse* firstDownUse() const = 0;
    virtual const QelUse* firstUpUse() const = 0;
    virtual int dimension() const = 0;
    virtual Topoid id() const = 0;
    virtual GeomType geomType() const = 0;
    virtual Closure closure() const = 0;
    /// Null for the region.
    virtual const QelGeometry* geometry() const = 0;
    /// Null for a geometry type without a description.
    virtual const QelAnalyticData* analyticData() const = 0;
    /// False when the entity runs against its geometry.
    virtual bool sameSense() const = 0;

    auto downUses() const { return UseChain<&QelUse::nextDown>(firstDownUse()); }
    auto upUses() const { return UseChain<&QelUse::nextUp>(firstUpUse()); }
    bool isClosed() const { return closure() == Closure::ClosedCurve; }
    bool isFullCircle() const { return geomType() == GeomType::Circle && isClosed(); }

    // The geometry of a vertex, an edge and a face, and the description that goes with the geometry type.
    const QelPointGeom* pointGeom() const { return static_cast<const QelPointGeom*>(geometry()); }
    const QelCurveGeom* curveGeom() const { return static_cast<const QelCurveGeom*>(geometry()); }
    const QelSurfaceGeom* surfaceGeom() const { return static_cast<const QelSurfaceGeom*>(geometry()); }
    template <class Data>
    const Data* dataAs() const {
        return static_cast<const Data*>(analyticData());
    }
};

/// The topology of one body.
class QelModelRoot {
public:
    virtual ~QelModelRoot() = default;

    virtual const QelEntity* getRegion() const = 0;
    /// Null when there is no such entity.
    virtual const QelEntity* getEntity(Topoid id) const = 0;
    /// Replaces `ids` by the loads and supports, of every environment, that are attached to the entity.
    virtual void getAttachedIds(Topoid id, TSIdList& ids) const = 0;
};

/// The host's model layer, a component of `TSQel`, which deletes it.
class QelModelLayer {
public:
    virtual ~QelModelLayer() = default;

    /// The current body, or null. With `refresh` the host first brings its topology up to date with the part.
    virtual const QelModelRoot* getRoot(bool refresh) = 0;
    /// Makes the body of a part the current one.
    virtual void setCurrent(const ValueKey& partReference) = 0;
    /// Replaces `entities` by the host entities to which a database object is linked.
    virtual void getLinkedIds(std::uint32_t objectId, TSIdList& entities) = 0;
    virtual void linkId(Topoid entity, std::uint32_t objectId) = 0;
};

/// Shows entities in the host's window; `TSQel` keeps and deletes it. When meshing fails, the mesher leaves the
/// entities at fault highlighted, the likeliest first.
class QelHighlighter {
public:
    virtual ~QelHighlighter() = default;

    virtual void highlight(Topoid entity, bool on) = 0;
};

} // namespace tessara
