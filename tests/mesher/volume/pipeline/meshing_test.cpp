// From a solid to the host's mesh, through the mesher's library and its interface.

#include "host/objects/host_classes.h"
#include "interfaces/mesh.h"
#include "interfaces/mesher.h"
#include "interfaces/service.h"
#include "tests/mesher/volume/pipeline/scripted_kit.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace tessara::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr double kCoarse = -1.0;

/// At the point with these barycentric coordinates.
double jacobianAt(const ITSMesh& mesh, std::int32_t element, const std::array<double, 4>& at) {
    const auto nodes = mesh.getElementNodes(element);
    std::array<Xyz, 4> by{}; // the derivative of the position by each coordinate
    const auto add = [&](int coordinate, double weight, int node) {
        for (int axis = 0; axis < 3; ++axis)
            by[coordinate][axis] += weight * mesh.getNodeCoordinates(nodes[node])[axis];
    };
    for (int corner = 0; corner < 4; ++corner)
        add(corner, 4 * at[corner] - 1, corner);
    // Mid-side nodes 4 to 9 follow the order of kTet10EdgeCorners; another order would bend the
    // wrong edges.
    for (int edge = 0; edge < 6; ++edge) {
        const auto [a, b] = kTet10EdgeCorners[edge];
        add(a, 4 * at[b], 4 + edge);
        add(b, 4 * at[a], 4 + edge);
    }
    // Rows are taken relative to coordinate 0 because the four coordinates sum to 1. The remainder
    // lets the expansion below count past the last axis: for axis 2 it asks for axes 3 and 4,
    // which are 0 and 1.
    const auto j = [&](int row, int axis) { return by[row + 1][axis % 3] - by[0][axis % 3]; };
    double determinant = 0;
    for (int axis = 0; axis < 3; ++axis)
        determinant += j(0, axis) * (j(1, axis + 1) * j(2, axis + 2) - j(1, axis + 2) * j(2, axis + 1));
    return determinant;
}

/// By a rule that is exact for a cubic.
double volumeOf(const ITSMesh& mesh) {
    double volume = 0;
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element) {
        // Each derivative is linear in the coordinates, so their determinant is a cubic and the
        // rule gives the volume without error beyond rounding. The weights sum to 1: -0.8 + 4 *
        // 0.45. The final division by 6 is the volume of the reference tetrahedron.
        volume -= 0.8 * jacobianAt(mesh, element, {0.25, 0.25, 0.25, 0.25});
        for (int corner = 0; corner < 4; ++corner) {
            std::array<double, 4> at{1 / 6.0, 1 / 6.0, 1 / 6.0, 1 / 6.0};
            at[corner] = 0.5;
            volume += 0.45 * jacobianAt(mesh, element, at);
        }
    }
    return volume / 6;
}

/// On a lattice in each element that holds its ten nodes.
double leastJacobian(const ITSMesh& mesh) {
    // Steps of a quarter are exact in binary, so the sums reach 1 exactly and the loops keep the
    // points on the far faces. A step that is rounded could overshoot 1 and lose them. Four steps
    // give 35 points, among them the corners and the middles of the edges.
    constexpr int kSteps = 4;
    double least = HUGE_VAL;
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element)
        for (double a = 0; a <= 1; a += 1.0 / kSteps)
            for (double b = 0; a + b <= 1; b += 1.0 / kSteps)
                for (double c = 0; a + b + c <= 1; c += 1.0 / kSteps)
                    least = std::min(least, jacobianAt(mesh, element, {a, b, c, 1 - a - b - c}));
    return least;
}

// Keeps the mesh's own order of nodes and elements, and is compared without tolerance: equal
// contents mean the same numbering and the same coordinates.
auto contentOf(const ITSMesh& mesh) {
    std::pair<std::vector<Xyz>, std::vector<std::int32_t>> content;
    for (const auto& node : mesh.getNodes())
        content.first.push_back(node->getCoordinates());
    for (const auto& element : mesh.getElements())
        std::ranges::copy(element->getNodeIndices(), std::back_inserter(content.second));
    return content;
}

// `lit` is what is lit now, while `everLit` only grows, so a highlight that was switched on and
// off again still shows.
struct Highlighter final : QelHighlighter {
    void highlight(Topoid entity, bool on) override {
        if (on)
            everLit.insert(entity), lit.insert(entity);
        else
            lit.erase(entity);
    }
    std::set<Topoid> lit, everLit;
};

/// The host's progress display: it notes the stage of every call, and asks to stop from the `stopAt`-th on.
struct Progress {
    // Static, because the callback captures nothing and has no object through which to reach them.
    static inline std::vector<std::string> stages;
    static inline std::size_t stopAt = 0;

    // Clears the record of the run before, so copy `stages` first if it is still needed. With
    // stopAt = 3 the first two calls answer 1, and the third and later ones 0; the default never
    // stops in practice.
    static ProgressCallback stoppingAt(std::size_t call = SIZE_MAX) {
        stages.clear();
        stopAt = call;
        return [](int, const char* stageCode) {
            stages.emplace_back(stageCode ? stageCode : "");
            return stages.size() < stopAt ? 1 : 0;
        };
    }
};

class Meshing : public ::testing::Test {
protected:
    Meshing() {
        qel.qel().setHighlighter(highlighter);
        host::registerHostClasses(qel.qel());
    }
    // meshAnew leaves its run open, so it is closed here while all members still exist.
    ~Meshing() override { mesher->Term(); }

    void use(const Solid& solid) {
        mesher->Term();
        model = solid.model();
        // Deletes the earlier layer only on return, when the new one has already taken its place.
        const std::unique_ptr<QelModelLayer> earlier(qel.qel().getModelLayer());
        qel.qel().setModelLayer(new host::ModelLayer(model));
    }
    /// Starts a run and leaves it open.
    std::int32_t meshAnew(double slider, ProgressCallback progress = nullptr) {
        // Tests call this repeatedly without Term in between, so Init must also succeed while the
        // last run is still open.
        EXPECT_EQ(mesher->Init(nullptr), S_OK);
        return meshAgain(slider, progress);
    }
    std::int32_t meshAgain(double slider, ProgressCallback progress = nullptr) {
        // Replaces the mesh of the call before; a test that compares two runs has to take
        // contentOf in between.
        mesh = createObject<TSmesh>(ClassId::Mesh);
        std::int32_t status = mesh_status::kDone;
        mesher->Mesh(slider, *mesh, progress, status);
        // Elements are there exactly when the status is kDone: a failed or cancelled run must hand
        // over an empty mesh, not part of one.
        EXPECT_EQ(mesh->getElementCount() > 0, status == mesh_status::kDone);
        return status;
    }

    // Declared first: it must offer the mesher's service before createInstance below asks for it,
    // and it is destroyed last, after the mesher and the mesh.
    LiveQel qel{{.services = {CLSID_TSMesherService}}};
    ComPtr<ITSMesher> mesher = createInstance<ITSMesher>(CLSID_TSMesherService);
    Highlighter* highlighter = new Highlighter;
    std::shared_ptr<host::SolidModel> model;
    std::unique_ptr<TSmesh> mesh;
};

TEST_F(Meshing, EveryKindOfSolidGetsValidElementsThatMakeUpItsVolume) {
    for (const auto& [name, solid] : solidsOfEveryKind()) {
        SCOPED_TRACE(name);
        use(solid.askew());
        ASSERT_EQ(meshAnew(0.2), mesh_status::kDone);
        EXPECT_GT(leastJacobian(*mesh), 0.0);
        // Flat faces are met exactly, up to rounding. Curved ones are only approximated by the
        // quadratic sides of the elements, hence the wider tolerance of 1.5 percent.
        const bool isPolyhedron = name == "box" || name == "lBlock";
        EXPECT_NEAR(volumeOf(*mesh) / model->volume(), 1.0, isPolyhedron ? 1e-6 : 0.015);
    }
    EXPECT_THAT(highlighter->everLit, IsEmpty());
}

TEST_F(Meshing, TheMeshDoesNotDependOnTheHeapOrOnEarlierRuns) {
    use(holedBlock(10, 8, 4, 2).filleted(0.5).askew());
    ASSERT_EQ(meshAnew(0.6), mesh_status::kDone);
    const auto first = contentOf(*mesh);
    // Asks for another accuracy without a new Init, so equal contents show that the first mesh is
    // handed out again.
    ASSERT_EQ(meshAgain(kCoarse), mesh_status::kDone) << "a volume is meshed once in a run";
    EXPECT_TRUE(contentOf(*mesh) == first);

    // Allocates 20000 blocks of up to 599 bytes and frees a random half, which leaves holes all
    // over the heap. New entities then land in a different address order, so any result that
    // depended on comparing pointers would change. The other half stays allocated during the run,
    // and the new seed for std::rand does the same for its numbers.
    std::mt19937 random(7);
    std::vector<std::vector<char>> litter(20000);
    for (std::vector<char>& piece : litter)
        piece.resize(random() % 600);
    std::ranges::shuffle(litter, random);
    litter.resize(litter.size() / 2);
    std::srand(99);
    ASSERT_EQ(meshAnew(0.6), mesh_status::kDone);
    EXPECT_TRUE(contentOf(*mesh) == first);
}

TEST_F(Meshing, AStopInAnyStageCancelsTheRunForGoodAndBlamesNothing) {
    use(holedBlock(10, 8, 4, 2));
    ASSERT_EQ(meshAnew(kCoarse, Progress::stoppingAt()), mesh_status::kDone);
    const auto whole = contentOf(*mesh);
    // Copied, since every later call of stoppingAt clears the record.
    const std::vector<std::string> stages = Progress::stages;
    EXPECT_THAT(std::set(stages.begin(), stages.end()),
                ElementsAre("", "020", "025", "030", "040", "050", "060", "070", "080", "090"));

    // The first calls of each stage, and some all through; but not the very last, which only say that all is done.
    std::set<std::size_t> stops;
    std::map<std::string, int> seen;
    // Calls count from 1 and `stages` from 0. With 100 calls the divisor is 4, so every fourth
    // call is tried besides the first three of each stage; it takes at least 25 calls for the
    // divisor not to be zero.
    for (std::size_t call = 1; call + 2 < stages.size(); ++call)
        if (++seen[stages[call - 1]] <= 3 || call % (stages.size() / 25) == 0)
            stops.insert(call);
    for (const std::size_t stop : stops) {
        SCOPED_TRACE("call " + std::to_string(stop) + ", in stage " + stages[stop - 1]);
        const ScriptedKit kit;
        EXPECT_EQ(meshAnew(kCoarse, Progress::stoppingAt(stop)), mesh_status::kCancelled);
        // No Init comes in between, so the cancelled run must not yield a mesh after all. The kit
        // may have run once if the stop came late, but neither call may start it again.
        EXPECT_NE(meshAgain(kCoarse), mesh_status::kDone);
        EXPECT_LE(kit.runs.size(), 1u);
    }
    EXPECT_THAT(highlighter->everLit, IsEmpty());

    // A new Init clears the cancellation, and nothing of the stopped runs shows in the result.
    ASSERT_EQ(meshAnew(kCoarse), mesh_status::kDone);
    EXPECT_TRUE(contentOf(*mesh) == whole);
}

TEST_F(Meshing, AFaultyKitNeverYieldsAMesh) {
    const auto invert = [](auto& tet) { std::swap(tet[0], tet[1]); };
    // The kit numbers nodes from 1, with those of the boundary first and its own points after
    // nodeCount. Three boundary corners mean an element with one interior point, one boundary
    // corner an element with three. The returned script copies boundaryCorners because it outlives
    // this call.
    const auto dropOneWith = [](int boundaryCorners) {
        return [=](KitRun& run) {
            run.tets.erase(std::ranges::find_if(run.tets, [&](const auto& tet) {
                return std::ranges::count_if(tet, [&](int node) { return node <= run.nodeCount; }) == boundaryCorners;
            }));
        };
    };
    const std::pair<const char*, ScriptedKit::Script> faults[] = {
        {"drops one at the boundary", dropOneWith(3)},
        {"drops one inside", dropOneWith(1)},
        {"gives none", [](KitRun& run) { run.tets.clear(); }},
        {"gives one twice", [](KitRun& run) { run.tets.push_back(run.tets.front()); }},
        {"inverts one", [&](KitRun& run) { invert(run.tets.back()); }},
        {"inverts all", [&](KitRun& run) { std::ranges::for_each(run.tets, invert); }},
        {"names a node 0", [](KitRun& run) { run.tets.back()[2] = 0; }},
        {"names a point that it does not give", [](KitRun& run) { run.points.pop_back(); }},
        {"gives a point that it does not use", [](KitRun& run) { run.points.push_back({}); }},
        {"gives a point that is no number", [](KitRun& run) { run.points[0][1] = NAN; }},
        {"errs", [](KitRun& run) { run.error = 5; }},
        {"errs in copying", [](KitRun& run) { run.copyError = 5; }},
    };
    // The scripts need a mesh with interior points: they alter the first or last point and erase
    // an element with a single boundary corner, which must exist.
    use(sphere(5));
    for (const auto& [fault, script] : faults) {
        SCOPED_TRACE(fault);
        {
            const ScriptedKit kit(script);
            EXPECT_EQ(meshAnew(0.0), mesh_status::kFailed);
            // Shows that the run got as far as the kit, so that the failure comes from the fault
            // and not from an earlier stage.
            EXPECT_THAT(kit.runs, Not(IsEmpty()));
        }
        // The script is gone by now, yet the run stays failed until the next Init.
        EXPECT_EQ(meshAgain(0.0), mesh_status::kFailed);
    }
}

TEST_F(Meshing, AKitThatDeclinesGetsMoreMemoryOnceAndThenOtherOrdersOfTheTriangles) {
    constexpr std::int32_t kNeedsMemory = 11004, kOtherError = 5, kWords = 1'200'000;
    struct Case {
        std::vector<std::int32_t> errors;
        std::vector<std::int32_t> words;
        std::size_t orders;
        std::int32_t status;
    };
    // Lack of memory doubles the work array once and keeps the order of the triangles: 1.2 million
    // words, then 2.4 million. If that is declined too, the next try has another order and the
    // first size again. Any other error goes straight to another order, and after three orders the
    // run fails.
    const Case cases[] = {
        {{kNeedsMemory}, {kWords, 2 * kWords}, 1, mesh_status::kDone},
        {{kNeedsMemory, kNeedsMemory}, {kWords, 2 * kWords, kWords}, 2, mesh_status::kDone},
        {{kOtherError, kOtherError}, {kWords, kWords, kWords}, 3, mesh_status::kDone},
        {{kOtherError, kOtherError, kOtherError}, {kWords, kWords, kWords}, 3, mesh_status::kFailed},
    };
    use(cone(4, 2, 6).askew());
    for (const Case& c : cases) {
        std::size_t call = 0;
        // Hands out the listed errors one per run. When they are used up, the kit's own result
        // stands.
        const ScriptedKit kit([&](KitRun& run) { run.error = call < c.errors.size() ? c.errors[call++] : run.error; });
        EXPECT_EQ(meshAnew(kCoarse), c.status);
        std::vector<std::int32_t> words;
        // A set, so a retry with the same triangles in the same order does not count again.
        std::set<std::vector<std::int32_t>> orders;
        for (const KitRun& run : kit.runs) {
            words.push_back(run.workWords);
            orders.insert(run.triangles);
        }
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(orders.size(), c.orders);
    }
}

TEST_F(Meshing, SettingsSelectTimingsHighlightsTracesAndCleanUpPasses) {
    const ScratchFolder folder;
    use(box(3, 2, 1));
    qel.set("tsmesh output", folder.path("log"));
    qel.set("tsmesh debugoutput", folder.path("trace"));
    qel.set("tsmesh timings", "c");
    qel.set("tsmesh highlight", "no");
    qel.set("tsmesh postitermx", "0.9");
    qel.set("tsmesh delauney", "No");
    ASSERT_EQ(meshAnew(kCoarse, Progress::stoppingAt()), mesh_status::kDone);
    EXPECT_THAT(qel.takeOutput(), AllOf(HasSubstr("\n Time to cleanup element faces: "), Not(HasSubstr("mesh edges")),
                                        HasSubstr("\n Nodes check with: "), Not(HasSubstr("do not check"))));
    EXPECT_THAT(folder.read("trace"), AllOf(HasSubstr(" Number Of Nodes In = "), HasSubstr("\n Face 0 ")));
    // One entry for each of the box's six faces, and all switched off again by the end of the run.
    EXPECT_EQ(highlighter->everLit.size(), 6u);
    EXPECT_THAT(highlighter->lit, IsEmpty());
    EXPECT_EQ(std::ranges::count(Progress::stages, "050"), 0);

    qel.set("tsmesh timings", "t");
    // Changed on the same mesher: the new Init picks the value up, and stage 050, absent with 0.9,
    // is reported again.
    qel.set("tsmesh postitermx", "-3");
    ASSERT_EQ(meshAnew(kCoarse, Progress::stoppingAt()), mesh_status::kDone);
    EXPECT_THAT(folder.read("log"), AllOf(HasSubstr("\n Time to mesh edges:      "), HasSubstr("\n Total time: ")));
    EXPECT_GT(std::ranges::count(Progress::stages, "050"), 0);
}

} // namespace
} // namespace tessara::testing
