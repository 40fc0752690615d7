// Refinement through the host's mesh, judged from the meshes that the host gets back.

#include "interfaces/mesher.h"
#include "mesher/foundation/vector3.h"
#include "tests/support/project/live_project.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace tessara::testing {
namespace {

using mesher::Point3;
using mesher::Vector3;

/// A solid in a project in millimetres, with the mesh that the mesher gives it.
struct MeshedPart {
    explicit MeshedPart(const Solid& solid)
        : model(solid.model()), live(std::make_unique<host::ModelLayer>(model)), path(addProjectPath()) {
        const auto request = createObject<MeshRequest>(ClassId::MeshRequest);
        if (mesh->build(*request) != mesh_status::kDone)
            throw std::runtime_error("the solid cannot be meshed");
    }

    std::shared_ptr<host::SolidModel> model;
    LiveProject live;
    ProjectPath path;
    std::unique_ptr<TSmesh> mesh = createObject<TSmesh>(ClassId::Mesh);
};

/// The host's numbering of the mid-side nodes, after the four corners.
constexpr std::array<std::array<int, 2>, 6> kMidSides{{{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}}};

Point3 nodeAt(const ITSMesh& mesh, std::int32_t node) {
    return Point3(mesh.getNodeCoordinates(node));
}

/// The Jacobian determinant of the 10-node element at barycentric coordinates `l`, from its shape functions.
double jacobianAt(const ITSMesh& mesh, std::int32_t element, const std::array<double, 4>& l) {
    const std::span<const std::int32_t> nodes = mesh.getElementNodes(element);
    std::array<Vector3, 4> byL; // the derivatives by each barycentric coordinate
    for (int i = 0; i < 4; ++i)
        byL[i] += Vector3(nodeAt(mesh, nodes[i]) - Point3()) * (4 * l[i] - 1);
    for (int m = 0; m < 6; ++m) {
        const auto [i, j] = kMidSides[m];
        const Vector3 x = Vector3(nodeAt(mesh, nodes[4 + m]) - Point3());
        byL[i] += x * (4 * l[j]);
        byL[j] += x * (4 * l[i]);
    }
    const Vector3 r = byL[1] - byL[0], s = byL[2] - byL[0], t = byL[3] - byL[0];
    return r.dot(s.cross(t));
}

/// Corners, mid-sides, face centres and the centroid.
std::vector<std::array<double, 4>> samplePoints() {
    std::vector<std::array<double, 4>> points;
    for (int i = 0; i < 4; ++i) {
        std::array<double, 4> corner{};
        corner[i] = 1;
        points.push_back(corner);
        std::array<double, 4> face{1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3};
        face[i] = 0;
        points.push_back(face);
    }
    for (const auto& [i, j] : kMidSides) {
        std::array<double, 4> mid{};
        mid[i] = mid[j] = 0.5;
        points.push_back(mid);
    }
    points.push_back({0.25, 0.25, 0.25, 0.25});
    return points;
}

double cornerVolume(const ITSMesh& mesh) {
    double volume = 0;
    for (std::int32_t e = 0; e < mesh.getElementCount(); ++e) {
        const auto nodes = mesh.getElementNodes(e);
        const Point3 p0 = nodeAt(mesh, nodes[0]);
        volume += (nodeAt(mesh, nodes[1]) - p0).cross(nodeAt(mesh, nodes[2]) - p0).dot(nodeAt(mesh, nodes[3]) - p0) / 6;
    }
    return volume;
}

/// The element sides that one element has, by their corners.
std::vector<std::array<std::int32_t, 6>> boundarySides(const ITSMesh& mesh) {
    // Corners opposite to each corner, then the mid-sides between them.
    constexpr std::array<std::array<int, 6>, 4> kSides{
        {{1, 2, 3, 5, 9, 8}, {0, 2, 3, 6, 9, 7}, {0, 1, 3, 4, 8, 7}, {0, 1, 2, 4, 5, 6}}};
    std::map<std::array<std::int32_t, 3>, std::pair<int, std::array<std::int32_t, 6>>> sides;
    for (std::int32_t e = 0; e < mesh.getElementCount(); ++e) {
        const auto nodes = mesh.getElementNodes(e);
        for (const auto& side : kSides) {
            std::array<std::int32_t, 6> six;
            std::ranges::transform(side, six.begin(), [&](int k) { return nodes[k]; });
            std::array<std::int32_t, 3> key{six[0], six[1], six[2]};
            std::ranges::sort(key);
            auto& [count, stored] = sides[key];
            ++count;
            stored = six;
        }
    }
    std::vector<std::array<std::int32_t, 6>> boundary;
    for (const auto& [key, entry] : sides) {
        EXPECT_LE(entry.first, 2) << "a triangle of more than two elements";
        if (entry.first == 1)
            boundary.push_back(entry.second);
    }
    return boundary;
}

/// V - E + F of the boundary's corners.
int boundaryEuler(const std::vector<std::array<std::int32_t, 6>>& sides) {
    std::set<std::int32_t> corners;
    std::set<std::pair<std::int32_t, std::int32_t>> edges;
    for (const auto& side : sides)
        for (int i = 0; i < 3; ++i) {
            corners.insert(side[i]);
            edges.insert(std::minmax(side[i], side[(i + 1) % 3]));
        }
    return static_cast<int>(corners.size() - edges.size() + sides.size());
}

struct Case {
    const char* name;
    Solid solid;
    /// How far a corner node is from the model's surface, and a mid-side node from the band between it and the chord.
    std::function<double(const Point3& corner)> offModel;
    std::function<double(const Point3& mid, const Point3& a, const Point3& b)> offBand;
    bool polyhedron;
    int euler;
};

double offBox(const Point3& p, double x, double y, double z) {
    return std::min(
        {std::abs(p.x), std::abs(p.x - x), std::abs(p.y), std::abs(p.y - y), std::abs(p.z), std::abs(p.z - z)});
}

/// The block of 20 x 12 x 5 with a hole of radius 3 through it at (10, 6).
double offHoleBand(const Point3& mid, const Point3& a, const Point3& b) {
    const auto radius = [](const Point3& p) { return std::hypot(p.x - 10, p.y - 6); };
    const double inner = std::min(radius(a.midpoint(b)), 3.0);
    return std::max({inner - radius(mid), radius(mid) - 3.0, 0.0});
}

/// The torus of radii 20 and 5 about the z axis: a point's distance from the circle at the middle of its tube.
double tubeRadius(const Point3& p) {
    return std::hypot(std::hypot(p.x, p.y) - 20, p.z);
}

const Case kCases[] = {
    {"box", box(10, 6, 4), [](const Point3& p) { return offBox(p, 10, 6, 4); },
     [](const Point3& p, const Point3&, const Point3&) { return offBox(p, 10, 6, 4); }, true, 2},
    {"holed block", holedBlock(20, 12, 5, 3),
     [](const Point3& p) { return std::min(offBox(p, 20, 12, 5), std::abs(std::hypot(p.x - 10, p.y - 6) - 3)); },
     [](const Point3& mid, const Point3& a, const Point3& b) {
         return std::min(offBox(mid, 20, 12, 5), offHoleBand(mid, a, b));
     },
     false, 0},
    // Curved all over, so that the improvement after each split has elements on the surface to mend. Where the
    // surface is saddle-shaped, as round the hole, a straight side's chord lies outside the tube.
    {"torus", torus(20, 5), [](const Point3& p) { return std::abs(tubeRadius(p) - 5); },
     [](const Point3& mid, const Point3& a, const Point3& b) {
         const double chord = tubeRadius(a.midpoint(b));
         const double r = tubeRadius(mid);
         return std::max({std::min(chord, 5.0) - r, r - std::max(chord, 5.0), 0.0});
     },
     false, 0},
};

/// Refines the elements whose centroid lies below x = `below`.
std::vector<std::int32_t> codesBelow(const ITSMesh& mesh, double below) {
    std::vector<std::int32_t> codes;
    for (std::int32_t e = 0; e < mesh.getElementCount(); ++e) {
        Vector3 sum;
        for (const std::int32_t node : mesh.getElementNodes(e).first(4))
            sum += nodeAt(mesh, node) - Point3();
        codes.push_back(sum.x / 4 < below ? ITSAdaptive::kRefineElement : ITSAdaptive::kKeepElement);
    }
    return codes;
}

void expectSound(const Case& c, const ITSMesh& mesh, double volume) {
    const auto samples = samplePoints();
    for (std::int32_t e = 0; e < mesh.getElementCount(); ++e)
        for (const auto& l : samples)
            ASSERT_GT(jacobianAt(mesh, e, l), 0.0) << "element " << e;

    const auto sides = boundarySides(mesh);
    EXPECT_EQ(boundaryEuler(sides), c.euler);
    constexpr double kOnModel = 1e-6;
    for (const auto& side : sides) {
        for (int i = 0; i < 3; ++i)
            ASSERT_LT(c.offModel(nodeAt(mesh, side[i])), kOnModel);
        for (int i = 0; i < 3; ++i)
            ASSERT_LT(c.offBand(nodeAt(mesh, side[3 + i]), nodeAt(mesh, side[i]), nodeAt(mesh, side[(i + 1) % 3])),
                      kOnModel);
    }
    if (c.polyhedron) {
        EXPECT_NEAR(cornerVolume(mesh), volume, 1e-10 * volume);
    }
}

/// Three refinements in a row, each of the part nearest the origin; gives every mesh's nodes and elements.
std::vector<double> refineThrice(const Case& c) {
    MeshedPart part(c.solid);
    const double volume = cornerVolume(*part.mesh);
    std::vector<double> record;
    std::unique_ptr<TSmesh> current = std::move(part.mesh);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("refinement " + std::to_string(round + 1));
        const auto request = createObject<MeshRequest>(ClassId::MeshRequest);
        const std::vector<std::int32_t> codes = codesBelow(*current, 2.0 / (round + 1));
        request->setElementSelection(codes);
        std::unique_ptr<TSmesh> refined;
        EXPECT_EQ(current->remesh(*request, refined), mesh_status::kDone);
        if (!refined)
            return record;
        EXPECT_GT(refined->getElementCount(), current->getElementCount());
        expectSound(c, *refined, volume);
        for (std::int32_t node = 0; node < refined->getNodeCount(); ++node) {
            const Xyz& x = refined->getNodeCoordinates(node);
            record.insert(record.end(), x.begin(), x.end());
        }
        for (std::int32_t e = 0; e < refined->getElementCount(); ++e)
            for (const std::int32_t node : refined->getElementNodes(e))
                record.push_back(node);
        current = std::move(refined);
    }
    return record;
}

TEST(Refinement, ThreeInARowLeaveASoundMeshOnTheModelTheSameEveryTime) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> first = refineThrice(c);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == refineThrice(c));
    }
}

TEST(Refinement, AStopOrAMissingCodeGivesNoMesh) {
    MeshedPart part(box(10, 6, 4));
    const auto request = createObject<MeshRequest>(ClassId::MeshRequest);
    std::unique_ptr<TSmesh> refined;
    const std::vector<std::int32_t> tooFew(static_cast<std::size_t>(part.mesh->getElementCount() - 1),
                                           ITSAdaptive::kRefineElement);
    request->setElementSelection(tooFew);
    EXPECT_EQ(part.mesh->remesh(*request, refined), mesh_status::kFailed);
    EXPECT_FALSE(refined);

    const std::vector<std::int32_t> all(static_cast<std::size_t>(part.mesh->getElementCount()),
                                        ITSAdaptive::kRefineElement);
    request->setElementSelection(all);
    static int callsLeft;
    for (const int calls : {1, 3, 10}) {
        callsLeft = calls;
        request->setProgressFunction([](int, const char*) { return --callsLeft > 0 ? 1 : 0; });
        EXPECT_EQ(part.mesh->remesh(*request, refined), mesh_status::kCancelled) << calls;
        EXPECT_FALSE(refined);
    }
    request->setProgressFunction(nullptr);
    EXPECT_EQ(part.mesh->remesh(*request, refined), mesh_status::kDone) << "a stop spoils no later run";
}

} // namespace
} // namespace tessara::testing
