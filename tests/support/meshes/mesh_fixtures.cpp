/*
 * Builds small meshes directly from tables of points and tetrahedra, without running a mesher. The
 * table functions are pure geometry; MeshRun ties a table to a host model. `attach` has to come
 * before the building methods, which need its attribute table, locator and volume id. `build`
 * first derives the boundary, places it on model faces, edges and vertices by nearness, and then
 * adds the inner nodes and tetrahedra. Entities and settings are global, so MeshRun resets them at
 * both ends of its life.
 */
#include "tests/support/meshes/mesh_fixtures.h"

#include "mesher/attributes/attribute_setup.h"
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/free_entities.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <map>
#include <numbers>
#include <stdexcept>

namespace tessara::testing {

using namespace mesher;

namespace {

// Throwing ends the construction at once, also inside functions that return a value, before a null
// result is used.
void require(bool built) {
    if (!built)
        throw std::runtime_error("the test mesh cannot be built");
}

void addPositiveTet(TetTable& table, std::array<int, 4> c) {
    const auto& p = table.points;
    // Swapping two corners reverses the sign of the volume and keeps the shape: -1 becomes 1. A
    // flat tetrahedron stays as it is.
    if (sixTetVolume(p[c[0]], p[c[1]], p[c[2]], p[c[3]]) < 0.0)
        std::swap(c[2], c[3]);
    table.tets.push_back(c);
}

// Clears settings along with entities; otherwise the infinite chordal tolerance set by `attach`
// could carry over into the next test.
void resetRun() {
    resetEntityState();
    runState() = {};
    mesherParameters() = {};
    mesherOptions() = {};
}

/// The boundary of a table of tetrahedra, with the model entity on which each part of it lies.
struct Boundary {
    std::vector<std::pair<std::array<int, 3>, Topoid>> triangles;
    // The key has the smaller index first, so both triangles at an edge reach the same entry.
    std::map<std::pair<int, int>, Topoid> edges;
    std::map<int, Topoid> points;
};

std::vector<std::array<int, 3>> outwardTriangles(const TetTable& table) {
    // A triangle between two tetrahedra is inserted by the first and erased by the second, so the
    // boundary remains. The key is sorted because the two list the corners in different orders.
    std::map<std::array<int, 3>, std::array<int, 3>> unpaired;
    for (const auto& tet : table.tets) {
        for (const auto& [a, b, c] : MBE3::kFaceNodes) {
            // The last two corners are swapped, which reverses the order in kFaceNodes.
            const std::array outward{tet[a], tet[c], tet[b]};
            std::array key = outward;
            std::ranges::sort(key);
            if (!unpaired.erase(key))
                unpaired.emplace(key, outward);
        }
    }
    std::vector<std::array<int, 3>> triangles;
    triangles.reserve(unpaired.size());
    for (const auto& [key, outward] : unpaired)
        triangles.push_back(outward);
    return triangles;
}

/// An edge between two model faces lies on a model edge, and a point between two model edges on a vertex.
Boundary classifyBoundary(const TetTable& table, const MeshRun& run) {
    const auto& p = table.points;
    Boundary boundary;
    for (const auto& c : outwardTriangles(table)) {
        // The centroid lies inside one model face, whereas corners and sides may lie on the border
        // of two.
        const Topoid face = run.nearest(kFaceDimension, p[c[0]].centroid3(p[c[1]], p[c[2]]));
        boundary.triangles.emplace_back(c, face);
        for (int i = 0; i < 3; ++i) {
            const auto [a, b] = std::minmax(c[i], c[(i + 1) % 3]);
            // The first triangle leaves its face here. A second one on the same face changes
            // nothing; one on another face turns the entry into the model edge nearest to the
            // chord's middle.
            if (Topoid& edge = boundary.edges.try_emplace({a, b}, face).first->second; edge != face)
                edge = run.nearest(kEdgeDimension, p[a].midpoint(p[b]));
        }
    }
    for (const auto& [ends, topoid] : boundary.edges) {
        for (const int end : {ends.first, ends.second}) {
            Topoid& point = boundary.points.try_emplace(end, topoid).first->second;
            const bool twoEdges = topoidDimension(point) == kEdgeDimension && topoidDimension(topoid) == kEdgeDimension;
            // The lowest dimension wins, which relies on topoids of lower dimension comparing
            // less. A point seen on a face, then on edge 1, then on edge 2 goes from face to edge
            // 1 to a vertex, and later edges leave that vertex in place.
            point = twoEdges && point != topoid ? run.nearest(kVertexDimension, p[end]) : std::min(point, topoid);
        }
    }
    return boundary;
}

// Without an attribute there is no shape to follow, so the side is straight. Expects an edge or a
// face: an attribute without a curve must have a surface.
bool isFlat(const MeshAttData* attribute) {
    if (!attribute)
        return true;
    return attribute->curve() ? attribute->curve()->kind() == CurveKind::Line
                              : attribute->surface()->surfaceKind() == SurfaceKind::Plane;
}

void addBoundaryEdge(Topoid topoid, MBE0& a, MBE0& b) {
    MeshAttData* attribute = findAttribute(topoid);
    MBE1* edge = MBE1::initWithGeometricMidPoint(topoid, isFlat(attribute), a, b);
    require(edge);
    // Set for each boundary edge, also for one in the middle of a model face; only those on a
    // model edge enter an attribute's list below.
    edge->setOnModelEdge(true);
    if (attribute && attribute->isEdge()) {
        // The list is created by the first edge that needs it.
        require(attribute->hasMesh() || attribute->setMBE1List() == Status::Ok);
        attribute->getMBE1List()->append(edge);
    }
}

void addBoundaryTriangle(Topoid topoid, const std::array<MBE0*, 3>& corners) {
    MeshAttData* attribute = findAttribute(topoid);
    MBE2* face = MBE2::init(topoid, isFlat(attribute), corners);
    require(face);
    face->setOnModelFace(true);
    // The corners run against kFaceNodes, so the tetrahedron behind the triangle is not aligned
    // with it and belongs in slot 1.
    face->setGrowOnSide(1, true);
    if (attribute) {
        require(attribute->hasMesh() || attribute->setMBE2List() == Status::Ok);
        attribute->getMBE2List()->append(face);
    }
}

} // namespace

TetTable blockOfTets(int nx, int ny, int nz, const std::function<bool(int, int, int)>& keep) {
    TetTable table;
    for (int k = 0; k <= nz; ++k) {
        for (int j = 0; j <= ny; ++j) {
            for (int i = 0; i <= nx; ++i) {
                const int origin = static_cast<int>(table.points.size());
                // Points are added for the full grid, x fastest, also where no cube is kept. This
                // keeps index steps constant: with nx = ny = 3, one step in x, y or z is 1, 4 or
                // 16.
                table.points.emplace_back(i, j, k);
                if (i == nx || j == ny || k == nz || (keep && !keep(i, j, k)))
                    continue;
                // One tetrahedron for each way along the axes to the opposite corner of the cube.
                std::array steps{1, nx + 1, (nx + 1) * (ny + 1)};
                // The steps start in ascending order for nx and ny of at least 1, so the loop runs
                // through all six orders. Every cube is cut along the same diagonal, so
                // neighbouring cubes split their common square alike.
                do {
                    const auto [a, b, c] = steps;
                    table.tets.push_back({origin, origin + a, origin + a + b, origin + a + b + c});
                } while (std::ranges::next_permutation(steps).found);
            }
        }
    }
    // Orientation has to wait until here, as a cube refers to points that are added after it.
    for (const auto& corners : std::exchange(table.tets, {}))
        addPositiveTet(table, corners);
    return table;
}

TetTable ringOfTets() {
    return blockOfTets(3, 3, 1, [](int i, int j, int) { return i != 1 || j != 1; });
}

// Needs a count of at least 3, since with 2 the points lie in one plane. The modulo closes the
// ring: for count 4 the last tetrahedron is {0, 1, 5, 2}.
TetTable tetsAroundEdge(int count, double halfHeight) {
    TetTable table{{{0, 0, -halfHeight}, {0, 0, halfHeight}}, {}};
    for (int i = 0; i < count; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / count;
        table.points.emplace_back(std::cos(angle), std::sin(angle), 0.0);
        table.tets.push_back({0, 1, 2 + i, 2 + (i + 1) % count});
    }
    return table;
}

// Eight tetrahedra share the centre, one per octant, with a total volume of 4/3 of the cubed
// radius. Mirrored octants have opposite orientation, hence `addPositiveTet`.
TetTable octahedronOfTets(double radius) {
    const double r = radius;
    TetTable table{{{0, 0, 0}, {r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}}, {}};
    for (const int x : {1, 2})
        for (const int y : {3, 4})
            for (const int z : {5, 6})
                addPositiveTet(table, {0, x, y, z});
    return table;
}

MeshRun::MeshRun() {
    resetRun();
}

MeshRun::~MeshRun() {
    resetRun();
}

void MeshRun::attach(std::shared_ptr<const QelModelRoot> root, Locator locate) {
    root_ = std::move(root);
    locate_ = std::move(locate);
    volume_ = root_->getRegion()->id();
    require(attachBody(*root_, RunMode::Meshing) == Status::Ok);
    // The default is an absolute length, below the bulge of so coarse a mesh.
    setMesherParameter(Parameter::ChordalTolerance, std::numeric_limits<double>::infinity());
}

MBE0& MeshRun::node(const Point3& position, Topoid topoid) {
    auto point = std::make_unique<MBPoint>(position, topoid);
    // Only a point on an entity with an attribute is classified; inner points have none.
    require(!findAttribute(topoid) || point->classifyOn(topoid) == Status::Ok);
    return *MBE0::init(std::move(point));
}

void MeshRun::buildWireFrame() const {
    // Vertices get their nodes in a pass of their own, because the edges below take their ends
    // from them.
    for (MeshAttData* attribute : getMeshAttTable()->all())
        if (attribute->isVertex())
            attribute->replaceMBE0(&node(attribute->point()->position(), attribute->id()));
    for (const MeshAttData* attribute : getMeshAttTable()->all())
        if (const OrientedAttList ends = attribute->getBoundingEntities(); attribute->isEdge())
            addBoundaryEdge(attribute->id(), *ends[0].attribute->getMBE0(), *ends[1].attribute->getMBE0());
}

std::vector<MBE0*> MeshRun::buildSurface(const TetTable& table) const {
    const Boundary boundary = classifyBoundary(table, *this);
    // Keeps the table's indices. Inner points stay null here, for `build` to fill.
    std::vector<MBE0*> nodes(table.points.size());
    for (const auto& [index, topoid] : boundary.points) {
        nodes[index] = &node(table.points[index], topoid);
        if (topoidDimension(topoid) == kVertexDimension)
            findAttribute(topoid)->replaceMBE0(nodes[index]);
    }
    for (const auto& [ends, topoid] : boundary.edges)
        addBoundaryEdge(topoid, *nodes[ends.first], *nodes[ends.second]);
    for (const auto& [c, topoid] : boundary.triangles)
        addBoundaryTriangle(topoid, {nodes[c[0]], nodes[c[1]], nodes[c[2]]});
    return nodes;
}

std::vector<MBE0*> MeshRun::build(const TetTable& table, const LinkSets& tetLinks) const {
    std::vector<MBE0*> nodes = buildSurface(table);
    for (const auto& c : table.tets) {
        for (const int index : c)
            if (!nodes[index])
                nodes[index] = &node(table.points[index]);
        require(MBE3::init(volume_, {nodes[c[0]], nodes[c[1]], nodes[c[2]], nodes[c[3]]}, tetLinks));
    }
    return nodes;
}

} // namespace tessara::testing
