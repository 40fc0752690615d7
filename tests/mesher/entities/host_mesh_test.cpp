/*
 * Checks the passage between the mesher's own entities and the host's quadratic mesh, in both
 * directions and as a delta. The entities sit in class-wide registries under a MeshRun, so the
 * import and delta tests export a mesh in one run, let that run end and import it into a second
 * run on the same model. Import is judged by exporting again, and the delta by comparing its
 * result with a full export.
 */
#include "host/objects/host_classes.h"
#include "host/objects/mesh_update.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/host_mesh/mesh_delta.h"
#include "mesher/entities/host_mesh/mesh_export.h"
#include "tests/support/mesh_comparison.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/solids/solids.h"

namespace tessara::mesher {
namespace {

using namespace tessara::testing;
using Model = std::shared_ptr<host::SolidModel>;

// Three tetrahedra of volume 1 make up the prism, whose triangle has area 1 and whose height is 3.
// Their corner order gives each a positive volume.
const TetTable kPrismOfThree{{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 3}, {2, 0, 3}, {0, 1, 3}},
                             {{0, 1, 2, 3}, {1, 2, 3, 4}, {2, 3, 4, 5}}};
// Four tetrahedra cut off corners 0, 3, 5 and 6 with 1/6 of the cube each, and the last fills the
// 1/3 left between corners 1, 2, 4 and 7.
const TetTable kCubeOfFive{blockOfTets(1, 1, 1).points,
                           {{0, 1, 2, 4}, {3, 2, 1, 7}, {5, 1, 4, 7}, {6, 4, 2, 7}, {1, 2, 4, 7}}};

class HostMesh : public ::testing::Test {
protected:
    // Hands the registry's tetrahedra to the volume's attribute as well, which is where bodyTets()
    // looks them up. A failed ASSERT leaves this function only; the caller goes on.
    static void fill(const MeshRun& run, const TetTable& table) {
        run.build(table);
        ASSERT_EQ(findAttribute(run.volume())->setMBE3List(PointerList<MBE3>::from(MBE3::getRegistry())), Status::Ok);
    }

    static std::unique_ptr<TSmesh> exported(const Model& model, const TetTable& table) {
        const MeshRun run(model);
        fill(run, table);
        return createTSmeshFromMBEs();
    }

    static const PointerList<MBE3>& bodyTets() { return *findAttribute(host::SolidModel::kRegionId)->getMBE3List(); }

    LiveQel qel{{.prepareHost = [](TSQel& engine) { host::registerHostClasses(engine); }}};
};

TEST_F(HostMesh, ExportNumbersEveryCornerAndEdgeOnceAndPutsTheWorstElementFirst) {
    const MeshRun run(box(3, 3, 3).model());
    TetTable table = blockOfTets(3, 3, 3);
    // Point 21 = 1 + 4 + 16 is the inner node at (1, 1, 1). Shifting it makes the shapes unequal,
    // so that the order of the elements can be tested.
    table.points[21] += Vector3(0.3, 0.2, 0.1);
    fill(run, table);
    const auto mesh = createTSmeshFromMBEs();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getNodeCount(), MBE0::getCount() + MBE1::getCount());
    EXPECT_LT(mesh->getBoundaryVolumeRatio(), 1.0);
    EXPECT_GT(mesh->getBoundaryVolumeRatio(), 25.0 / 27);

    const auto at = [&](std::int32_t node) { return Point3(mesh->getNodeCoordinates(node)); };
    double previous = 0.0;
    for (const auto& element : mesh->getElements()) {
        const auto n = element->getNodeIndices();
        double metric = 0.0;
        ASSERT_EQ(tetQualityLinear(at(n[0]), at(n[1]), at(n[2]), at(n[3]), metric), Status::Ok);
        // Quality may not fall from one element to the next, but for a slack of 0.1 percent
        // between nearly equal ones.
        EXPECT_GT(metric, previous * 0.999);
        previous = metric;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(at(n[4 + k]), at(n[kTet10EdgeCorners[k][0]]).midpoint(at(n[kTet10EdgeCorners[k][1]])));
    }

    double enclosed = 0.0;
    const auto triangles = mesh->getBoundaryTriangles();
    // A triangle takes four entries, with its corners at 1 to 3. Each adds the signed volume of
    // the tetrahedron it forms with the origin, which sums to +27 for a closed surface facing
    // outward.
    for (std::size_t i = 0; i < triangles.size(); i += 4) {
        const auto corner = [&](int k) { return asVector3(at(triangles[i + k])); };
        enclosed += corner(1).dot(corner(2).cross(corner(3))) / 6;
    }
    EXPECT_NEAR(enclosed, 27.0, 1e-12);
}

TEST_F(HostMesh, AFailedExportLeavesTheHostsMeshAlone) {
    const MeshRun run(box(2, 1, 1).model());
    const auto mesh = createObject<TSmesh>(ClassId::Mesh);
    EXPECT_EQ(writeMBEsToTSmesh(*mesh), Status::Failed) << "there are no tetrahedra";
    fill(run, blockOfTets(2, 1, 1));
    EXPECT_EQ(MBEtoTSmesh({bodyTets().front()}).write(*mesh), Status::Failed) << "they do not reach all the boundary";
    EXPECT_EQ(mesh->getNodeCount(), 0);
    EXPECT_EQ(mesh->getBoundaryVolumeRatio(), 0.0);
}

TEST_F(HostMesh, ImportPutsExactlyTheOuterTrianglesOnTheirFacesAndExportsTheSameMesh) {
    // The imprinted prism splits the cube's bottom along the line from (1, 0, 0) to (0, 1, 0).
    // That is edge 1-2 of kCubeOfFive, so each half gets exactly one triangle although both lie in
    // one plane.
    const std::tuple<const char*, Solid, TetTable> cases[] = {
        {"prism", prism({{0, 0}, {2, 0}, {0, 1}}, 3), kPrismOfThree},
        {"cube", box(1, 1, 1), kCubeOfFive},
        {"rod", box(6, 1, 1), blockOfTets(6, 1, 1)},
        {"faces that share a plane", box(1, 1, 1).imprinted(prism({{0, 0}, {1, 0}, {0, 1}}, 1).moved({0, 0, -1})),
         kCubeOfFive},
        {"ring", box(3, 3, 1).cut(box(1, 1, 1).moved({1, 1, 0})), ringOfTets()},
        {"sphere", sphere(2), octahedronOfTets(2)}};
    for (const auto& [name, solid, table] : cases) {
        SCOPED_TRACE(name);
        const Model model = solid.model();
        const auto mesh = exported(model, table);
        const MeshRun run(model);
        ASSERT_EQ(TSmeshtoMBE(*mesh, *model).buildMBEs(), Status::Ok);
        ASSERT_TRUE(auditVolumeMesh());
        EXPECT_TRUE(isSameMesh(*mesh, *createTSmeshFromMBEs(), 1e-12));

        for (std::uint32_t number = 1; number <= model->count(kFaceDimension); ++number) {
            const Topoid face = makeTopoid(kFaceDimension, number);
            ASSERT_TRUE(findAttribute(face)->hasMesh());
            double area = 0.0;
            for (const MBE2* triangle : *findAttribute(face)->getMBE2List()) {
                area += triangle->getArea();
                EXPECT_FALSE(triangle->getMBE3s()[0]) << "it faces outward";
                // The improvement of a refined mesh bends and splits only what is inside the material.
                for (const MBE1* side : triangle->getMBE1s())
                    EXPECT_TRUE(side->isOnModelEdge()) << "a side of a boundary triangle lies on the boundary";
            }
            const host::EntityDescription exact = model->describe(face);
            // The sum shows a triangle that is missing or on the wrong face: a side of the unit
            // cube has two of 0.5, and losing one halves the ratio. Curved faces are only
            // approximated by triangles.
            EXPECT_NEAR(area / exact.size, 1.0, exact.kind == "plane" ? 1e-9 : 0.1);
        }
    }
}

TEST_F(HostMesh, ImportRefusesWhatDoesNotFitTheRun) {
    const Model model = box(1, 1, 1).model();
    const auto importStatus = [&](const std::function<void(TSmesh&)>& spoil) {
        const auto mesh = exported(model, kCubeOfFive);
        const MeshRun run(model);
        spoil(*mesh);
        return TSmeshtoMBE(*mesh, *model).buildMBEs();
    };
    const auto changeElement = [](auto change) {
        return [change](TSmesh& mesh) {
            std::vector nodes(mesh.getElementNodes(0).begin(), mesh.getElementNodes(0).end());
            change(nodes);
            mesh.getElements()[0]->setNodeIndices(nodes);
        };
    };
    // The cube has 8 corners and 18 edges, so 26 nodes, and 1000 is none of them.
    EXPECT_EQ(importStatus(changeElement([](auto& nodes) { nodes[7] = 1000; })), Status::Failed);
    EXPECT_EQ(importStatus(changeElement([](auto& nodes) { std::swap(nodes[0], nodes[1]); })), Status::Failed);
    EXPECT_EQ(importStatus([](TSmesh& mesh) { mesh.getNodes()[0]->setTopoids({makeTopoid(kFaceDimension, 99)}); }),
              Status::Failed);
    EXPECT_EQ(importStatus([&](TSmesh& mesh) { ASSERT_EQ(TSmeshtoMBE(mesh, *model).buildMBEs(), Status::Ok); }),
              Status::Failed)
        << "a second import would double every load";
}

TEST_F(HostMesh, TheDeltaSendsOnlyWhatChangedAndGivesWhatAFreshExportGives) {
    const Model model = box(3, 3, 3).model();
    const auto mesh = exported(model, blockOfTets(3, 3, 3));
    const MeshRun run(model);
    TSmeshtoMBE import(*mesh, *model);
    ASSERT_EQ(import.buildMBEs(), Status::Ok);

    // Removed elements, new elements, replaced nodes, added nodes.
    using Counts = std::array<std::size_t, 4>;
    // Delivers the delta and compares the result exactly with a full export, then computes the
    // delta again to count its parts. The baseline stays the mesh first exported, so counts add up
    // over successive changes.
    const auto checkedDelta = [&] {
        const auto tets = PointerList<MBE3>::from(MBE3::getRegistry());
        host::MeshUpdate update(*mesh);
        EXPECT_EQ(deliverMeshDelta(*mesh, import, tets, update), Status::Ok);
        const auto fresh = createObject<TSmesh>(ClassId::Mesh);
        EXPECT_EQ(MBEtoTSmesh(tets).write(*fresh), Status::Ok);
        EXPECT_TRUE(isSameMesh(*update.finish(), *fresh, 0.0));

        MBEtoTSmeshDelta delta(*mesh, tets, PointerList<MBE1>::from(MBE1::getRegistry()),
                               PointerList<MBE0>::from(MBE0::getRegistry()), import);
        EXPECT_EQ(delta.computeNodeDelta(), Status::Ok);
        EXPECT_EQ(delta.computeElementDelta(), Status::Ok);
        return Counts{delta.getRemovedElements().size(), delta.getNewElements().size(),
                      delta.getReplacedNodes().nodes.size(), delta.getAddedNodes().nodes.size()};
    };
    EXPECT_EQ(checkedDelta(), (Counts{0, 0, 0, 0}));

    MBE0* inner = nullptr;
    for (MBE0* node : MBE0::getRegistry())
        if (!node->getPoint().isOnBoundary())
            inner = node;
    ASSERT_EQ(inner->moveTo(MBPoint(inner->getPosition() + Vector3(0.1, 0, 0), run.volume()), 0.0), Status::Ok);
    // The node itself and the mid-side node of each edge at it move. The elements keep their node
    // numbers, so none is sent.
    const std::size_t moved = 1 + inner->getMBE1List().size();
    EXPECT_EQ(checkedDelta(), (Counts{0, 0, moved, 0}));

    MBE1& edge = *(*findAttribute(run.nearest(kEdgeDimension, {1.5, 0, 0}))->getMBE1List())[0];
    const std::size_t tets = edge.getMBE3List().size();
    // Counted before the split, which uses up the edge. It leaves two halves and a new edge across
    // each triangle around it. With 2 tetrahedra and 3 triangles that is 5 new edges, 2 elements
    // removed and 4 new. Of the 6 new nodes, the corner counts as replaced, so 5 are added.
    const std::size_t newEdges = 2 + edge.getMBE2List().size();
    SplitHalves halves;
    ASSERT_EQ(edge.split({}, {}, halves), Status::Ok);
    EXPECT_EQ(checkedDelta(), (Counts{tets, 2 * tets, moved + 1, newEdges})) << "the new corner takes the freed index";
}

} // namespace
} // namespace tessara::mesher
