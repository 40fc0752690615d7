// The pipeline and its stages, seen from the mesh entities.

#include "interfaces/tet_kit.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/volume/kit/kit_fill.h"
#include "mesher/volume/kit/ts_tet_mesher.h"
#include "mesher/volume/pipeline/boundary_stats.h"
#include "mesher/volume/pipeline/mesh_volume.h"
#include "tests/mesher/volume/pipeline/scripted_kit.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;

// A list of its own, so the registry may change while the mesher works through it.
PointerList<MBE2> allTriangles() {
    return PointerList<MBE2>::from(MBE2::getRegistry().toVector());
}

int entityCount() {
    return MBE0::getCount() + MBE1::getCount() + MBE2::getCount() + MBE3::getCount();
}

TEST(Pipeline, TheMeshHasTheTopologyOfItsSolidAndNothingLeftOver) {
    struct Case {
        const char* name;
        Solid solid;
        int eulerNumber;
    };
    // The Euler number here counts tetrahedra too: 1 for a plain lump, one less for each hole
    // through it, one more for each cavity. The holed block gives 1 - 1 = 0 and the hollow sphere
    // 1 + 1 = 2.
    const Case cases[] = {
        {"cube", box(5, 5, 5), 1},
        {"thin plate", box(100, 80, 0.5).askew(), 1},
        {"holed block", holedBlock(10, 8, 4, 2), 0},
        {"hollow sphere", hollowSphere(5, 3), 2},
        {"thin shell", hollowSphere(5, 4.9).askew(), 2},
        {"torus", torus(4, 1.5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRun run(c.solid.model());
        setParametersFromSlider(0.0);
        ASSERT_EQ(meshVolumeEntity(run.volume()), Status::Ok);
        EXPECT_TRUE(auditVolumeMesh());
        EXPECT_EQ(eulerNumber(), c.eulerNumber);
        // The volume's own list must account for every tetrahedron there is, so none is left
        // unowned.
        EXPECT_EQ(findAttribute(run.volume())->getMBE3List()->size(), MBE3::getCount());
    }
}

TEST(Pipeline, AFailureLeavesNothingBehindAndIsFinal) {
    const MeshRun run(cylinder(3, 10).model());
    setParametersFromSlider(-1.0);
    // A face is not a volume and is refused.
    EXPECT_EQ(meshVolumeEntity(makeTopoid(kFaceDimension, 1)), Status::Failed);
    {
        const ScriptedKit kit([](KitRun& answer) { answer.tets.pop_back(); });
        EXPECT_EQ(meshVolumeEntity(run.volume()), Status::Failed);
    }
    EXPECT_EQ(entityCount(), 0);
    EXPECT_TRUE(auditMesh());
    // The kit is no longer scripted here, so this failure is the remembered one.
    EXPECT_EQ(meshVolumeEntity(run.volume()), Status::Failed);

    // Suppression takes precedence over the earlier failure: the volume succeeds without any
    // entities.
    findAttribute(run.volume())->setSuppressed(true);
    EXPECT_EQ(meshVolumeEntity(run.volume()), Status::Ok);
    EXPECT_EQ(entityCount(), 0);
}

TEST(KitFill, FillsExactlyTheGrowthSidesAndEmptiesCavities) {
    const MeshRun run;
    // A block of 4 x 4 x 4 around a cavity of 2 x 2 x 2.
    run.buildSurface(blockOfTets(4, 4, 4, [](int i, int j, int k) { return i % 3 == 0 || j % 3 == 0 || k % 3 == 0; }));
    BoundaryStats stats;
    ASSERT_EQ(boundaryFaceStats(allTriangles(), stats), Status::Ok);
    // The block has 64 unit cells and the cavity 8, which leaves 56. Each triangle is half a unit
    // square, so its cross product has length 1.
    EXPECT_DOUBLE_EQ(stats.sixVolume, 6 * 56.0);
    EXPECT_DOUBLE_EQ(stats.meanCross, 1.0);
    EXPECT_NEAR(stats.minRatio, 5 * std::sqrt(3.0), 1e-8);

    PointerList<MBE3> tets;
    // Set beforehand, so that the check below shows the call clearing it.
    bool retry = true;
    ASSERT_EQ(runTetMesher(run.volume(), 0, allTriangles(), {}, retry, tets), Status::Ok);
    ASSERT_FALSE(retry);
    EXPECT_TRUE(auditVolumeMesh());
    // 64 here would mean that the cavity had been filled as well.
    EXPECT_NEAR(cornerVolume(), 56.0, 1e-10);
    EXPECT_EQ(tets.size(), MBE3::getCount());
    EXPECT_TRUE(std::ranges::all_of(tets, [](const MBE3* tet) { return tet->linkCount() == 0; }));
}

TEST(KitFill, ALumpThatTheKitLeavesOutIsAFailure) {
    const MeshRun run;
    // Leaving out the middle cell gives two separate unit cubes, at x from 0 to 1 and from 2 to 3.
    run.buildSurface(blockOfTets(3, 1, 1, [](int i, int, int) { return i != 1; }));
    // Kit numbers start at 1 and ids at 0. Numbers above the node count are points added by the
    // kit, which have no MBE0 to look up.
    const auto isInSecondLump = [](std::int32_t number) {
        return number <= MBE0::getCount() && MBE0::findById(number - 1)->getPosition().x > 1.5;
    };
    // The first cube stays properly filled, so only the emptiness of the second can give the fault
    // away.
    const ScriptedKit kit([&](KitRun& answer) {
        std::erase_if(answer.tets, [&](const auto& tet) { return std::ranges::any_of(tet, isInSecondLump); });
    });
    PointerList<MBE3> tets;
    bool retry = false;
    EXPECT_EQ(runTetMesher(run.volume(), 0, allTriangles(), {}, retry, tets), Status::Failed);
}

TEST(KitWrapper, SizesTheWorkArrayWithoutOverflow) {
    const MeshRun run;
    // The array takes 40 words per estimated element, but at least 1.2 million: 30,000 just
    // reaches that floor and 100,000 gives 4 million. For 60 million the product, 2.4 billion,
    // exceeds a 32-bit integer and is capped at INT32_MAX.
    for (const auto& [estimate, words] :
         {std::pair{0, 1'200'000}, {30'000, 1'200'000}, {100'000, 4'000'000}, {60'000'000, INT32_MAX}}) {
        TSTetMesher kit;
        static_cast<void>(kit.init(nullptr, {}, estimate));
        EXPECT_EQ(kit.workWords, words);
    }
}

TEST(KitWrapper, PassesReportsOnAndTurnsAStopIntoACancel) {
    const MeshRun run;
    // Static, so that the callback can reach it without a capture.
    static std::string heard;
    const auto progress = [](int percent, const char* stageCode) {
        heard = std::to_string(percent) + " " + (stageCode ? stageCode : "-");
        return percent == 13 ? 0 : 1;
    };
    // The wrapper is a temporary and gone after this line; the hook must still find the callback
    // that init was given.
    ASSERT_EQ(TSTetMesher().init(progress, {}, 0), Status::Ok);
    // Codes 103 and 104 pass their value on as the percentage. Code 105 squeezes 0 to 100 into 72
    // to 85: a value of 50 gives 72 + 6.5, cut to 78. An unknown code sends a message in place of
    // the stage.
    const std::tuple<int, int, const char*> reports[] = {{0, 40, "0 -"},
                                                         {103, 40, "40 070"},
                                                         {104, 40, "40 080"},
                                                         {105, 0, "72 080"},
                                                         {105, 50, "78 080"},
                                                         {105, 100, "85 080"},
                                                         {106, 7, "7 Invalid Tet Mesher Call Back..."}};
    for (const auto& [code, value, expected] : reports) {
        EXPECT_EQ(tetMesherProgressHook(code, value, 0), kKitGoOn);
        EXPECT_EQ(heard, expected);
    }
    EXPECT_FALSE(runState().cancelFlag);
    // The callback answers 0 at 13 percent, a value that no report above produces, so the flag was
    // still clear until now.
    EXPECT_EQ(tetMesherProgressHook(104, 13, 0), kKitStop);
    EXPECT_TRUE(runState().cancelFlag);
}

} // namespace
} // namespace tessara::testing
