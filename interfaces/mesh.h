#pragma once

// The host's mesh of 10-node tetrahedra. Nodes and elements are numbered from 0.

#include "interfaces/answering.h"
#include "interfaces/persistent_object.h"
#include "interfaces/progress.h"
#include "interfaces/topoid.h"
#include "interfaces/xyz.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessara {

inline constexpr int kTetCornerCount = 4;
inline constexpr int kTet10NodeCount = 10;
/// The corners between which the nodes 4 to 9 of an element lie.
inline constexpr std::array<std::array<int, 2>, 6> kTet10EdgeCorners{{{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}}};

class TSmeshNode : public TSObjectBase {
public:
    TSmeshNode() : TSObjectBase(ClassId::MeshNode) {}

    virtual const Xyz& getCoordinates() const = 0;
    virtual void setCoordinates(const Xyz& coordinates) = 0;
    /// The model entities on which the node lies, the prime one first.
    virtual void setTopoids(const TSIdList& topoids) = 0;
    /// The prime topoid; 0 when there is none.
    virtual Topoid getTopoid() const = 0;
    virtual std::span<const Topoid> getTopoids() const = 0;
};

class TSmeshElement : public TSObjectBase {
public:
    TSmeshElement() : TSObjectBase(ClassId::MeshElement) {}

    /// Four positively oriented corners, then the mid-side nodes in the order of kTet10EdgeCorners.
    virtual std::span<const std::int32_t> getNodeIndices() const = 0;
    /// Indices beyond the tenth are dropped.
    virtual void setNodeIndices(std::span<const std::int32_t> indices) = 0;
};

using MeshNodes = std::vector<std::unique_ptr<TSmeshNode>>;
using MeshElements = std::vector<std::unique_ptr<TSmeshElement>>;

/// What a mesh is to be built or refined with.
class MeshRequest : public TSObjectBase {
public:
    MeshRequest() : TSObjectBase(ClassId::MeshRequest) {}

    /// The mesher's slider: -1 is coarse.
    virtual void setAccuracy(double accuracy) = 0;
    virtual double getAccuracy() const = 0;
    /// The mesher's defeature factor, which counts only with a defeature type other than 0.
    virtual void setDefeatureSize(double size) = 0;
    virtual double getDefeatureSize() const = 0;
    virtual void setDefeatureType(std::int32_t type) = 0;
    virtual std::int32_t getDefeatureType() const = 0;
    virtual void setProgressFunction(ProgressCallback progress) = 0;
    virtual ProgressCallback getProgressFunction() const = 0;
    /// ITSAdaptive::kRefineElement or kKeepElement for each element. Borrowed: it must outlive the request's use.
    virtual void setElementSelection(std::span<const std::int32_t> selection) = 0;
    virtual std::span<const std::int32_t> getElementSelection() const = 0;
};

class TSmesh;

/// Reads a mesh. Everything handed out is borrowed, and an index must be below its count.
class ITSMesh : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("255267D4-C258-11D0-9F96-080036830803");

    virtual std::int32_t getNodeCount() const = 0;
    virtual std::int32_t getElementCount() const = 0;
    virtual const Xyz& getNodeCoordinates(std::int32_t node) const = 0;
    virtual const TSmeshNode& getNode(std::int32_t node) const = 0;
    virtual std::span<const std::int32_t> getElementNodes(std::int32_t element) const = 0;
    virtual const TSmeshElement& getElement(std::int32_t element) const = 0;
    virtual const MeshNodes& getNodes() const = 0;
    virtual const MeshElements& getElements() const = 0;
    /// Flat triangles that cover the boundary, each as the number 3 and three node indices.
    virtual std::span<const std::int32_t> getBoundaryTriangles() const = 0;
    /// The share of the volume that lies in elements which touch the boundary.
    virtual double getBoundaryVolumeRatio() const = 0;

    /// Has the mesher refine the request's selection on the current body and answers a `mesh_status`. With kDone,
    /// `refined` is the new mesh, which answers ITSMeshReference; otherwise it is null. This mesh stays as it is.
    virtual std::int32_t remesh(const MeshRequest& request, std::unique_ptr<TSmesh>& refined) = 0;

protected:
    ~ITSMesh() = default;
};

/// Fills a mesh, and keeps track of the objects that use it.
class ITSMeshBuild : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("0AA9A832-C7D7-11D0-9F9C-080036830803");

    /// Takes over the source's nodes, elements and boundary, but none of its users.
    virtual void copyFrom(const ITSMesh& source) = 0;
    /// Has the mesher mesh the current body and answers a `mesh_status`.
    virtual std::int32_t build(const MeshRequest& request) = 0;
    virtual std::int32_t getUserCount() const = 0;
    /// A user counts once, however often it is attached.
    virtual void attachUser(ObjectId user) = 0;
    virtual void detachUser(ObjectId user) = 0;

protected:
    ~ITSMeshBuild() = default;
};

/// Answered by the two things that an environment can own in place of its prototype's mesh: a reference to that mesh
/// (ClassId::MeshReference, which also answers the mesh's ITSMesh), and a refinement of it. A first mesh does not
/// answer.
class ITSMeshReference : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("FD52BC76-CC92-11D0-9FA3-080036830803");

    /// The mesh referred to, or the first mesh of a chain of refinements.
    virtual ObjectId getBaseMesh() const = 0;
    virtual void setBaseMesh(ObjectId mesh) = 0;
    /// Makes this the successor of `origin`, whose base mesh it takes.
    virtual void inheritFrom(const ITSMeshReference& origin) = 0;
    /// True for a reference, which has the very nodes of its base mesh; false for a refinement.
    virtual bool standsForBaseMesh() const = 0;

protected:
    ~ITSMeshReference() = default;
};

class TSmesh : public Answering<TSPersistentObject, ITSMesh, ITSMeshBuild> {
public:
    TSmesh() : Answering(ClassId::Mesh) {}

    /// In the form of ITSMesh::getBoundaryTriangles.
    virtual void setBoundaryTriangles(std::span<const std::int32_t> triangles) = 0;
    virtual void setNodesAndElements(MeshNodes nodes, MeshElements elements) = 0;
    virtual void setBoundaryVolumeRatio(double ratio) = 0;
};

/// Receives what a refinement changed, in the order of these operations. New elements arrive before their nodes.
class TSmeshUpdate {
public:
    virtual ~TSmeshUpdate() = default;

    /// The indices are those of the mesh before the refinement.
    virtual void removeElements(std::span<const std::int32_t> indices) = 0;
    virtual void addElements(MeshElements elements) = 0;
    /// Each node takes the place of the one at its index.
    virtual void replaceNodes(MeshNodes nodes, std::span<const std::int32_t> indices) = 0;
    /// The indices continue the numbering of the nodes so far.
    virtual void addNodes(MeshNodes nodes, std::span<const std::int32_t> indices) = 0;
    virtual void setBoundaryVolumeRatio(double ratio) = 0;
    virtual void setBoundaryTriangles(std::span<const std::int32_t> triangles) = 0;
};

} // namespace tessara
