#pragma once

// The display model of one mesh: its own copy of the connectivity, the host's coordinates and values (borrowed), the
// colour scale, the bounding box, the seven displays, made on demand, and the pick grid.

#include "interfaces/postgfx.h"
#include "postgfx/mesh_copy.h"
#include "postgfx/pick_grid.h"
#include "postgfx/tet_topology.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessara::postgfx {

class PostDisplay;
class ExteriorFaceDisplay;
class FeatureEdgeDisplay;
class CutDisplay;
class SectionDisplay;
class IsoSurfaceDisplay;
class ValueBandDisplay;
class ProbeLineDisplay;

/// The box of all coordinates lent so far; it only widens.
struct Bounds {
    bool computed = false;
    Xyz min{1e40, 1e40, 1e40};
    Xyz max{-1e40, -1e40, -1e40};
};

class PostModel {
public:
    PostModel();
    PostModel(const PostModel&) = delete;
    PostModel& operator=(const PostModel&) = delete;
    ~PostModel();

    /// Copies the mesh and sets the model up for its element kind; 1 done.
    int initialise(std::int32_t elementKind, const ITSMesh& mesh);

    std::int32_t elementKind() const { return elementKind_; }
    std::int32_t nodeCount() const { return mesh_.nodeCount(); }
    std::int32_t elementCount() const { return mesh_.elementCount(); }
    std::span<const std::int32_t> elementNodes(std::int32_t element) const { return mesh_.elementNodes(element); }
    /// Faces of each element: 4 for the 10-node tetrahedron, 0 for the kinds without topology.
    int facesPerElement() const { return elementKind_ == kPostElementTet10 ? kTetFaceCount : 0; }
    /// The global nodes of a face, in order around it.
    std::array<std::int32_t, kFaceNodeCount> faceNodes(std::int32_t element, int face) const;

    // Values and coordinates: borrowed, null until lent.
    void setNodalValues(const double* values, std::int32_t mode);
    void setNodeCoordinates(const double* coordinates, std::int32_t force);
    void releaseCoordinates() { coordinates_ = nullptr; }
    void releaseValues() { values_ = nullptr; }
    const double* coordinates() const { return coordinates_; }
    const double* values() const { return values_; }
    const double* scaledValues() const { return scaled_.data(); }
    /// Three doubles for each node, handed to the renderer with the faces; zero.
    const double* nodeVectors() const { return nodeVectors_.data(); }
    double maxValue() const { return max_; }
    double minValue() const { return min_; }
    void setMaxValue(double value) { max_ = value; }
    void setMinValue(double value) { min_ = value; }
    /// 0 without coordinates.
    int getBounds(double& xMin, double& xMax, double& yMin, double& yMax, double& zMin, double& zMax) const;
    Xyz centre() const;

    // The colour scale.
    void setColourScale(std::int32_t scaleType, std::int32_t hostArgument, PostRenderer* renderer, double low,
                        double high, std::int32_t rescale);
    /// Maps the values onto the scale; 0 without values.
    int rescale();

    // The unit normals of the sub-triangles of the exterior faces, kept by element; zero where none was stored.
    Xyz subTriangleNormal(std::int32_t element, int face, int subTriangle) const;
    void storeSubTriangleNormal(std::int32_t element, int face, int subTriangle, const Xyz& normal);

    // Displays.
    int selectDisplay(std::int32_t kind);
    void draw(PostRenderer* renderer, std::int32_t kind, std::int32_t mode, const double* offset);
    std::int32_t currentDisplayKind() const;
    PostDisplay* display(std::int32_t kind) const;
    ExteriorFaceDisplay* exteriorFaces() const { return exterior_.get(); }
    FeatureEdgeDisplay* featureEdges() const { return featureEdges_.get(); }
    CutDisplay* cuts() const { return cuts_.get(); }
    SectionDisplay* section() const { return section_.get(); }
    IsoSurfaceDisplay* isoSurfaces() const { return isoSurfaces_.get(); }
    ValueBandDisplay* valueBand() const { return valueBand_.get(); }
    ProbeLineDisplay* probeLine() const { return probeLine_.get(); }

    PickGrid& pickGrid() { return pickGrid_; }
    const PickGrid& pickGrid() const { return pickGrid_; }

    /// Writes the four text files of the debug export; 1 when all were written.
    int exportPostFiles(const char* baseName, std::int32_t componentCount, const double* displacements,
                        const double* const* components) const;

private:
    void makeDisplay(std::int32_t kind);

    std::int32_t elementKind_ = 0;
    MeshCopy mesh_;
    const double* coordinates_ = nullptr;
    const double* values_ = nullptr;
    std::vector<double> scaled_;
    double max_ = -1e50;
    double min_ = 1e50;
    std::vector<double> nodeVectors_;
    /// Per element: one normal for each sub-triangle of each face; empty for an element without exterior faces.
    std::vector<std::vector<Xyz>> subTriangleNormals_;
    Bounds bounds_;

    struct ColourScale {
        double targetLow = 0.0;
        double targetHigh = 1.0;
        double valueLow = 0.0;
        double valueHigh = 0.0;
    } scale_;

    // The grid goes after the displays, whose polygons leave it as they go.
    PickGrid pickGrid_;
    PostDisplay* current_ = nullptr;
    std::unique_ptr<ExteriorFaceDisplay> exterior_;
    std::unique_ptr<FeatureEdgeDisplay> featureEdges_;
    std::unique_ptr<CutDisplay> cuts_;
    std::unique_ptr<SectionDisplay> section_;
    std::unique_ptr<IsoSurfaceDisplay> isoSurfaces_;
    std::unique_ptr<ValueBandDisplay> valueBand_;
    std::unique_ptr<ProbeLineDisplay> probeLine_;
};

} // namespace tessara::postgfx
