#pragma once

// A box meshed with straight-sided 10-node tetrahedra, a linear field over it, and a renderer that records what it is
// sent, for the display-model tests.

#include "interfaces/postgfx.h"
#include "postgfx/plane_math.h"
#include "postgfx/polygon.h"
#include "postgfx/post_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace tessara::postgfx::testing {

/// A mesh as the host lends it: nodes and ten node indices per element.
class TableMesh final : public ITSMesh {
public:
    std::vector<Xyz> nodes;
    std::vector<std::vector<std::int32_t>> elements;

    HRESULT QueryInterface(const IID&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    std::int32_t getNodeCount() const override { return static_cast<std::int32_t>(nodes.size()); }
    std::int32_t getElementCount() const override { return static_cast<std::int32_t>(elements.size()); }
    const Xyz& getNodeCoordinates(std::int32_t node) const override { return nodes[static_cast<std::size_t>(node)]; }
    std::span<const std::int32_t> getElementNodes(std::int32_t element) const override {
        return elements[static_cast<std::size_t>(element)];
    }
    const TSmeshNode& getNode(std::int32_t) const override { throw std::logic_error("not read by the display model"); }
    const TSmeshElement& getElement(std::int32_t) const override {
        throw std::logic_error("not read by the display model");
    }
    const MeshNodes& getNodes() const override { throw std::logic_error("not read by the display model"); }
    const MeshElements& getElements() const override { throw std::logic_error("not read by the display model"); }
    std::span<const std::int32_t> getBoundaryTriangles() const override { return {}; }
    double getBoundaryVolumeRatio() const override { return 0.0; }
    std::int32_t remesh(const MeshRequest&, std::unique_ptr<TSmesh>&) override { return -1; }

    /// Three doubles for each node, as the host lends them.
    std::vector<double> coordinates() const {
        std::vector<double> flat;
        for (const Xyz& p : nodes)
            flat.insert(flat.end(), p.begin(), p.end());
        return flat;
    }
    template <class Field>
    std::vector<double> valuesOf(Field field) const {
        std::vector<double> values;
        for (const Xyz& p : nodes)
            values.push_back(field(p));
        return values;
    }

    /// Adds a positively oriented tetrahedron on four corner nodes, with mid-side nodes shared along edges.
    void addTet(std::array<std::int32_t, 4> corners) {
        const auto at = [&](int i) { return nodes[static_cast<std::size_t>(corners[static_cast<std::size_t>(i)])]; };
        if (dot(cross(minus(at(1), at(0)), minus(at(2), at(0))), minus(at(3), at(0))) < 0)
            std::swap(corners[1], corners[2]);
        std::vector<std::int32_t> element(corners.begin(), corners.end());
        for (const auto& [a, b] : kTet10EdgeCorners)
            element.push_back(midNode(corners[static_cast<std::size_t>(a)], corners[static_cast<std::size_t>(b)]));
        elements.push_back(std::move(element));
    }

private:
    std::int32_t midNode(std::int32_t a, std::int32_t b) {
        const auto key = std::minmax(a, b);
        if (const auto found = midNodes_.find(key); found != midNodes_.end())
            return found->second;
        const Xyz& p = nodes[static_cast<std::size_t>(a)];
        const Xyz& q = nodes[static_cast<std::size_t>(b)];
        nodes.push_back({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
        return midNodes_[key] = static_cast<std::int32_t>(nodes.size() - 1);
    }

    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> midNodes_;
};

/// The box [0, size x] x [0, size y] x [0, size z], cut into cells x cells x cells cubes of six tetrahedra each.
inline TableMesh boxMesh(const Xyz& size, int cells) {
    TableMesh mesh;
    const auto corner = [cells](int i, int j, int k) {
        return static_cast<std::int32_t>(i + (cells + 1) * (j + (cells + 1) * k));
    };
    for (int k = 0; k <= cells; ++k)
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i)
                mesh.nodes.push_back({size[0] * i / cells, size[1] * j / cells, size[2] * k / cells});
    // Each cube in six tetrahedra around its diagonal, one for each order in which the path along it takes the axes.
    constexpr std::array<std::array<int, 3>, 6> kOrders{
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    for (int k = 0; k < cells; ++k)
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                for (const auto& order : kOrders) {
                    std::array<int, 3> step{i, j, k};
                    std::array<std::int32_t, 4> tet{corner(i, j, k), 0, 0, 0};
                    for (std::size_t s = 0; s < 3; ++s) {
                        ++step[static_cast<std::size_t>(order[s])];
                        tet[s + 1] = corner(step[0], step[1], step[2]);
                    }
                    mesh.addTet(tet);
                }
    return mesh;
}

/// What a renderer was sent.
class RecordingRenderer final : public PostRenderer {
public:
    struct Polygon {
        std::vector<Xyz> positions;
        std::vector<Xyz> vectors;
    };
    struct ColouredTriangle {
        std::array<Xyz, 3> corners;
        std::array<double, 3> scaled;
        bool hasVectors;
    };

    std::vector<Polygon> polygons;
    std::vector<ColouredTriangle> colouredTriangles;
    std::vector<std::array<Xyz, 2>> segments;
    int exteriorStarts = 0;
    int groups = 0;
    std::vector<std::array<std::int32_t, 2>> colourScales;
    /// Seen from +z: screen x and y are the model's, scaled; depth is -z.
    double screenScale = 100.0;

    void drawSegment(const Xyz& from, const Xyz& to) override { segments.push_back({from, to}); }
    void getEyePoint(Xyz& point) override { point = {0, 0, 1000}; }
    void getTargetPoint(Xyz& point) override { point = {0, 0, 0}; }
    void drawPolygon(std::span<const Xyz> positions, std::span<const Xyz> vectors) override {
        polygons.push_back({{positions.begin(), positions.end()}, {vectors.begin(), vectors.end()}});
    }
    void beginExteriorFaces() override { ++exteriorStarts; }
    void beginGroup() override { ++groups; }
    void drawColouredTriangle(const std::array<Xyz, 3>& corners, const std::array<double, 3>& scaled,
                              const std::array<Xyz, 3>* vectors) override {
        colouredTriangles.push_back({corners, scaled, vectors != nullptr});
    }
    void setColourScale(std::int32_t scaleType, std::int32_t hostArgument) override {
        colourScales.push_back({scaleType, hostArgument});
    }
    void project(const Xyz& point, Xyz& screen) override {
        screen = {point[0] * screenScale, point[1] * screenScale, -point[2]};
    }

    void clear() { *this = RecordingRenderer(); }
    int calls() const {
        return static_cast<int>(polygons.size() + colouredTriangles.size() + segments.size()) + exteriorStarts + groups;
    }
};

/// The area of a flat polygon given in order around it.
inline double polygonArea(std::span<const Xyz> p) {
    Xyz sum{};
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
        const Xyz c = cross(minus(p[k], p[0]), minus(p[k + 1], p[0]));
        sum = {sum[0] + c[0], sum[1] + c[1], sum[2] + c[2]};
    }
    return length(sum) / 2;
}

inline double drawnArea(const RecordingRenderer& renderer) {
    double area = 0;
    for (const auto& polygon : renderer.polygons)
        area += polygonArea(polygon.positions);
    return area;
}

inline double listArea(const PostModel& model, const PolygonList& polygons) {
    double area = 0;
    for (const auto& polygon : polygons)
        area += polygonArea(polygon->positions(model, model.coordinates()));
    return area;
}

inline double segmentLength(const PostModel& model, const SegmentList& segments) {
    double total = 0;
    for (const Segment& s : segments)
        total += length(minus(s.ends[1].position(model.coordinates()), s.ends[0].position(model.coordinates())));
    return total;
}

/// The box of most tests, and how finely it is meshed.
inline const Xyz kBox{2.0, 1.5, 1.0};
inline constexpr int kCells = 3;
/// What closed forms on it are held to.
inline constexpr double kTight = 1e-10;

inline double linearInX(const Xyz& p) {
    return 2 * p[0] + 1;
}

/// A model of a box with a field, its arrays kept alive beside it.
struct BoxModel {
    TableMesh mesh;
    std::vector<double> coordinates;
    std::vector<double> values;
    PostModel model;

    template <class Field>
    BoxModel(const Xyz& size, int cells, Field field) : mesh(boxMesh(size, cells)) {
        coordinates = mesh.coordinates();
        values = mesh.valuesOf(field);
        EXPECT_EQ(model.initialise(kPostElementTet10, mesh), 1);
        model.setNodeCoordinates(coordinates.data(), 0);
        model.setNodalValues(values.data(), post_value_mode::kFindRange);
    }
};

} // namespace tessara::postgfx::testing
