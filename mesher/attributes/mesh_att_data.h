#pragma once

#include "interfaces/host_model.h"
#include "interfaces/topoid.h"
#include "mesher/attributes/geom.h"
#include "mesher/foundation/box.h"
#include "mesher/foundation/pointer_list.h"
#include "mesher/foundation/status.h"

#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

namespace tessara::mesher {

class MBE0;
class MBE1;
class MBE2;
class MBE3;
class MeshAttData;

/// The shape recognised in a face, with what its size measure then is. A band lies between two parallel circles.
enum class FeatureCode : std::uint8_t {
    None = 0,            ///< A thin face of any other shape still gets its width as measure.
    Annulus = 1,         ///< A plane between concentric circles; the difference of the radii.
    CylinderBand = 2,    ///< No taller than its radius; the height.
    SlenderCylinder = 3, ///< A pin or a hole, taller than its radius; the radius.
    TorusBand = 4,       ///< The distance between the circles, as for the other bands.
    OtherBand = 6,       ///< Collapsed like a band, but given to no face.
    ConeBand = 7,
    SphereBand = 8,
    TwoEdges = 10, ///< Any other face with exactly two edges; the largest sampled distance between them.
};

/// An attribute with a direction: `reversed` when it runs against whatever the pair was asked of.
struct OrientedAtt {
    MeshAttData* attribute = nullptr;
    bool reversed = false;
};
using OrientedAttList = std::vector<OrientedAtt>;

/// What the mesher knows about one vertex, edge, face or region of the host's model, and the mesh that lies on it.
///
/// Defeaturing may merge one entity into another. The merged one is then a slave, is not meshed, and stands for the
/// master at the end of its chain.
class MeshAttData {
public:
    /// The size measure of an entity that has none.
    static constexpr float kNoSizeMeasure = std::numeric_limits<float>::infinity();

    /// Nothing yet, or the node of a vertex, or the list of an edge, face or region. The entities are not owned.
    using MeshEntities = std::variant<std::monostate, MBE0*, PointerList<MBE1>, PointerList<MBE2>, PointerList<MBE3>>;

    MeshAttData() = default;
    MeshAttData(const MeshAttData&) = delete;
    MeshAttData& operator=(const MeshAttData&) = delete;

    /// Builds the geometry of the entity that the run's topology root has under this id; a curve also grows
    /// `modelBox`. A record that has its geometry is left as it is.
    Status initFromEntity(Topoid id, Box& modelBox);

    Topoid id() const { return id_; }
    /// Containers order attributes by id.
    Serial serial() const { return id_; }
    /// Valid after `initFromEntity`.
    const QelEntity& entity() const { return *entity_; }
    int dimension() const { return dimension_; }
    bool isVertex() const { return dimension_ == kVertexDimension; }
    bool isEdge() const { return dimension_ == kEdgeDimension; }
    bool isFace() const { return dimension_ == kFaceDimension; }

    // Geometry. Each of the three kinds is null for an entity of another kind, and for one without geometry.
    Geom& geom() { return geom_; }
    const Geom& geom() const { return geom_; }
    MBPoint* point() const { return geom_.getPoint(); }
    Curve* curve() const { return geom_.getCurve(); }
    Surface* surface() const { return geom_.getSurface(); }
    /// A face's box is that of its boundary; the region's stays empty.
    const Box& box() const { return box_; }
    void growBox(const Box& other) { box_.unite(other); }

    // The mesh on the entity. Each getter is null until the entity has been given a mesh of that kind.
    MBE0* getMBE0() const {
        MBE0* const* node = std::get_if<MBE0*>(&mesh_);
        return node ? *node : nullptr;
    }
    PointerList<MBE1>* getMBE1List() { return std::get_if<PointerList<MBE1>>(&mesh_); }
    PointerList<MBE2>* getMBE2List() { return std::get_if<PointerList<MBE2>>(&mesh_); }
    PointerList<MBE3>* getMBE3List() { return std::get_if<PointerList<MBE3>>(&mesh_); }
    const PointerList<MBE1>* getMBE1List() const { return std::get_if<PointerList<MBE1>>(&mesh_); }
    const PointerList<MBE2>* getMBE2List() const { return std::get_if<PointerList<MBE2>>(&mesh_); }
    const PointerList<MBE3>* getMBE3List() const { return std::get_if<PointerList<MBE3>>(&mesh_); }
    const MeshEntities& getMeshEntities() const { return mesh_; }
    bool hasMesh() const { return !std::holds_alternative<std::monostate>(mesh_); }
    /// The setters fail when the entity already has a mesh. A list then stays in place for the rest of the run.
    Status setMBE0(MBE0* node);
    Status setMBE1List(PointerList<MBE1> edges = {});
    Status setMBE2List(PointerList<MBE2> triangles = {});
    Status setMBE3List(PointerList<MBE3> tetrahedra = {});
    /// Stores the node whatever was there; null leaves the vertex without a mesh.
    void replaceMBE0(MBE0* node);

    /// Some operation has changed the entity's mesh since the face clean-up last settled it.
    bool isMeshChanged() const { return meshChanged_; }
    void setMeshChanged(bool on) { meshChanged_ = on; }
    /// Sliver edges of the face have been collapsed, so the clean-up does not mesh it afresh.
    bool hasCollapsedSlivers() const { return collapsedSlivers_; }
    void setCollapsedSlivers(bool on) { collapsedSlivers_ = on; }
    /// Removed by defeaturing and never meshed. The setter applies to the entity's slaves too.
    bool isSuppressed() const { return suppressed_; }
    void setSuppressed(bool on);
    /// The face has merged edges, which need not lie on its surface: it is meshed as a general curved face.
    bool isBoundaryChanged() const { return boundaryChanged_; }
    void setBoundaryChanged(bool on) { boundaryChanged_ = on; }
    /// The entity may be removed: no load or support is attached to it, and defeaturing has not declined it.
    bool isDefeaturable() const { return defeaturable_; }
    void setDefeaturable(bool on) { defeaturable_ = on; }
    /// Whether the last of the entity's users to be set up was defeaturable.
    bool isUserDefeaturable() const { return userDefeaturable_; }
    void setUserDefeaturable(bool on) { userDefeaturable_ = on; }
    /// Asks the host whether loads or supports are attached; the entity is defeaturable when there are none.
    void updateDefeaturable(const QelModelRoot& root);

    // The same flags by their numbers.
    void setFlagBit8(bool on) { setMeshChanged(on); }
    void setFlag9(bool on) { setCollapsedSlivers(on); }
    bool getFlag12() const { return isBoundaryChanged(); }
    void setFlag12(bool on) { setBoundaryChanged(on); }
    bool getFlag13() const { return isDefeaturable(); }
    void setFlag13(bool on) { setDefeaturable(on); }
    bool getFlag14() const { return isUserDefeaturable(); }

    FeatureCode getFeatureCode() const { return featureCode_; }
    /// The width of a narrow face, or `kNoSizeMeasure`.
    float getSizeMeasure() const { return sizeMeasure_; }
    void setSizeMeasure(double measure) { sizeMeasure_ = static_cast<float>(measure); }
    /// How hard the entity is to mesh; the faces with the highest scores are meshed first.
    int getPriority() const { return priority_; }
    /// A squared length: a point no further than this from the geometry lies on the entity.
    double getTolerance() const { return tolerance_; }

    // Computed once, at set-up. A face's need its boundary's attributes, and its priority needs its size measure.
    Status computeFaceSizeMeasure();
    void computeFacePriority();
    void computeEdgePriority();
    void computeTolerance();

    /// The entity into which this one was merged directly; null for a master.
    MeshAttData* getMaster() const { return master_; }
    void setMaster(MeshAttData* master) { master_ = master; }
    /// Whether this entity runs against `getMaster()`.
    bool isReversed() const { return reversed_; }
    void setReversed(bool reversed) { reversed_ = reversed; }
    /// Every entity merged into this one, directly or through others, in order of id.
    const PointerList<MeshAttData>& children() const { return children_; }
    /// Adds `other` and its children.
    void addChild(MeshAttData& other);
    /// Forgets master and children; their own records are not touched.
    void clearRelations();

    /// The end of the master chain (this entity itself when it is no slave), with `reversed` inverted at every
    /// reversed link.
    OrientedAtt resolveMaster(bool reversed = false) {
        MeshAttData* attribute = this;
        for (; attribute->master_; attribute = attribute->master_)
            reversed = reversed != attribute->reversed_;
        return {attribute, reversed};
    }
    MeshAttData& resolved() { return *resolveMaster().attribute; }
    /// Makes the master of `other` a slave of this entity's master. `reversed`: `other` runs against this entity.
    void merge(MeshAttData& other, bool reversed);

    // Neighbours one dimension down and up. A pair is reversed when the host's use runs against its user.
    /// The host's own boundary, each entity once, in order of id.
    OrientedAttList getBoundingEntities() const;
    /// The boundary as defeaturing left it: masters, none suppressed, once for every use and in the host's order.
    OrientedAttList getResolvedBoundingEntities() const;
    /// The host's own users, each once, in order of id.
    OrientedAttList getUsingEntities() const;
    /// The users of the entity's master and of all its slaves: masters, none suppressed, each once, in order of id.
    OrientedAttList getResolvedUsingEntities();

private:
    Status buildPoint();
    Status buildCurve(Box& modelBox);
    Status buildSurface();
    template <class Mesh>
    Status setMesh(Mesh mesh, const char* messageWhenSet);

    Geom geom_;
    Topoid id_ = 0;
    const QelEntity* entity_ = nullptr;
    Box box_;
    float sizeMeasure_ = kNoSizeMeasure;
    MeshAttData* master_ = nullptr;
    bool reversed_ = false;
    int priority_ = 0;
    PointerList<MeshAttData> children_;
    double tolerance_ = 0.0;
    std::uint8_t dimension_ = kVertexDimension;
    FeatureCode featureCode_ = FeatureCode::None;
    bool meshChanged_ = false;
    bool collapsedSlivers_ = false;
    bool suppressed_ = false;
    bool boundaryChanged_ = false;
    bool defeaturable_ = true;
    bool userDefeaturable_ = false;
    MeshEntities mesh_;
};

} // namespace tessara::mesher
