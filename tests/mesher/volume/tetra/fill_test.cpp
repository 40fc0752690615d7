// Volumes filled by the mesher's own advancing front.

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/volume/pipeline/mesh_volume.h"
#include "mesher/volume/tetra/tetra_fill.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstring>

namespace tessara::testing {
namespace {

using namespace mesher;

// Sums the live entities of all four dimensions; zero means that a run left nothing behind.
int entityCount() {
    return MBE0::getCount() + MBE1::getCount() + MBE2::getCount() + MBE3::getCount();
}

class AdvancingFront : public ::testing::Test {
protected:
    AdvancingFront() { qel.set("tsmesh delauney", "no"); }

    LiveQel qel;
};

TEST_F(AdvancingFront, FillsSolidsWithSoundTetrahedraThatMakeUpTheirVolume) {
    struct Case {
        const char* name;
        Solid solid;
        // Flat-faced solids must match to rounding, while the cylinder is only approximated by its
        // curved elements and gets 1.5 percent.
        double tolerance; ///< of the volume with mid-side points
    };
    const Case cases[] = {
        {"cube", box(5, 5, 5), 1e-9},
        {"L-block", lBlock(6, 2, 3).askew(), 1e-9},
        {"cylinder", cylinder(3, 10), 0.015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRun run(c.solid.model());
        setParametersFromSlider(0.0);
        ASSERT_EQ(meshVolumeEntity(run.volume()), Status::Ok);
        EXPECT_TRUE(auditVolumeMesh());
        // Nodes minus edges plus faces minus tets is 1 for a solid without holes or cavities, as
        // for one tet: 4 - 6 + 4 - 1.
        EXPECT_EQ(eulerNumber(), 1);
        EXPECT_EQ(findAttribute(run.volume())->getMBE3List()->size(), MBE3::getCount());
        EXPECT_NEAR(curvedVolume() / c.solid.model()->volume(), 1.0, c.tolerance);
        // The improvement has had the volume's size to go by.
        EXPECT_FALSE(findAttribute(run.volume())->box().isEmpty());
    }
}

// The state is static because the progress hook is a plain function pointer, so each run must
// reset it first.
struct StoppingHost {
    static inline int calls = 0;
    static inline int stopAt = 0;
    static inline bool filling = false;

    static int progress(int, const char* stage) {
        // Latches at stage "080", so earlier calls are neither counted nor stopped; the stage may
        // be null.
        filling = filling || (stage && std::strcmp(stage, "080") == 0);
        // Zero asks for a stop. With stopAt at 50, calls 1 to 49 return 1, and the 50th and all
        // later ones return 0.
        return !filling || ++calls < stopAt;
    }
};

TEST_F(AdvancingFront, AStopWhileFillingFailsAtOnceAndLeavesNothing) {
    for (const int stopAt : {1, 50, 2000}) {
        SCOPED_TRACE(stopAt);
        const MeshRun run(cylinder(3, 10).model());
        setParametersFromSlider(0.0);
        StoppingHost::calls = 0;
        StoppingHost::stopAt = stopAt;
        StoppingHost::filling = false;
        runState().progress = &StoppingHost::progress;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(meshVolumeEntity(run.volume()), Status::Failed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_TRUE(runState().cancelFlag);
        // What merely tells of progress after the stop cannot stop again.
        EXPECT_LE(StoppingHost::calls, stopAt + 1);
        EXPECT_EQ(entityCount(), 0);
        EXPECT_TRUE(auditMesh());
        runState().progress = nullptr;
    }
}

/// Ten seconds pass between any two readings.
std::int64_t hastyClock() {
    // The first readings are 10, 20 and 30, so a time limit counted in seconds runs out after a
    // few readings.
    static std::int64_t seconds = 0;
    return seconds += 10;
}

TEST(AdvancingFrontStall, AFrontThatCannotCloseFailsInBoundedTimeAndLeavesNoTetrahedron) {
    const LiveQel qel;
    const MeshRun run(box(4, 4, 4).model());
    setParametersFromSlider(0.0);
    run.buildSurface(blockOfTets(4, 4, 4));
    // A hole in the top lets the front out, and it runs away; a clock that hurries lets that be seen at once.
    PointerList<MBE2> boundary;
    for (MBE2* face : MBE2::getRegistry()) {
        // The z limit picks faces lying in the top at z = 4, and the x and y limits keep the hole
        // to one corner.
        if (face->getCentroid().z > 3.9 && face->getCentroid().x < 1 && face->getCentroid().y < 1) {
            // Taken off its model face's list before the release, so that the list does not go on
            // naming a released face.
            findAttribute(face->getTopoid())->getMBE2List()->remove(face);
            face->setOnModelFace(false);
            ASSERT_EQ(face->release(), Status::Ok);
            continue;
        }
        boundary.append(face);
    }
    frontFillClock().clock = &hastyClock;
    PointerList<MBE3> tets;
    const auto start = std::chrono::steady_clock::now();
    // Called directly with the opened boundary, since meshing the whole volume would start from a
    // surface of its own.
    EXPECT_EQ(meshVolumeTetra(run.volume(), boundary, tets), Status::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    // The clock is reached through shared state, so it is reset before later fills can read the
    // hurried one.
    frontFillClock().clock = nullptr;
    // Giving up on a stalled front is told apart from a host's stop, which leaves this flag set.
    EXPECT_FALSE(runState().cancelFlag);
    EXPECT_EQ(MBE3::getCount(), 0);
    EXPECT_TRUE(tets.empty());
    EXPECT_TRUE(auditMesh());
}

} // namespace
} // namespace tessara::testing
