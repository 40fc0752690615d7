/*
 * Makes one chosen allocation fail and checks what the mesher then returns, logs and leaves
 * behind. failAllocationAfter(n) lets n allocations pass and fails the next one;
 * reportingAllocation turns that failure into Status::Failed and a log record, unless the
 * container or class at fault has written its own. The fixture keeps the log in a file that
 * takeLog reads and starts anew. Early tests fail the first allocation of a single step, while the
 * later loops move the failure on until a whole run passes without one.
 */
#include "mesher/attributes/mesh_att_data.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/gen_bins_xyz.h"
#include "mesher/foundation/gen_pointer_list.h"
#include "mesher/foundation/least_squ_fit.h"
#include "mesher/foundation/output.h"
#include "mesher/foundation/pooled.h"
#include "mesher/geometry/surface.h"
#include "mesher/surface/sizer.h"
#include "mesher/volume/pipeline/mesh_volume.h"
#include "tests/support/allocation/failing_allocator.h"
#include "tests/support/de_boor.h"
#include "tests/support/fake_host.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tessara::mesher {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

/// The mesher's log of one step, with the failure of an allocation on the way.
class FailedAllocation : public ::testing::Test {
protected:
    FailedAllocation() { mesherLog().open(path_.string()); }
    ~FailedAllocation() override {
        // Disarms first: closing the log and removing the file may allocate, and an exception must
        // not leave a destructor.
        testing::failAllocationAfter(-1);
        mesherLog().close();
        fs::remove(path_);
    }
    // Closing flushes what was logged, and reopening must start the file afresh, or a later step
    // would be judged by older records. This allocates itself, so a failure still pending must be
    // switched off before the call; one that has struck is already spent.
    std::string takeLog() {
        mesherLog().close();
        std::ostringstream text;
        text << std::ifstream(path_).rdbuf();
        mesherLog().open(path_.string());
        return text.str();
    }

private:
    // The process id keeps test processes that run at the same time from writing to one file.
    const fs::path path_ = fs::temp_directory_path() / ("tessara_allocation_" + std::to_string(getpid()) + ".out");
};

/// A pooled class of its own for each kind, so that its first `new` must take a chunk from the allocator.
template <Allocated Kind>
struct Probe : Pooled<Probe<Kind>, Kind> {
    double payload[4];
};

template <Allocated Kind>
Status makeProbe() {
    // If no chunk can be had, `new` throws and the Ok below is not reached.
    delete new Probe<Kind>;
    return Status::Ok;
}

// A record is three lines: a name, a number and a message. The first entry is the default for
// kinds without their own; MBE1 replaces the message alone, MBPoint all three.
constexpr AllocationMessages kModule =
    AllocationMessages::of(" some meshing ", 0, " Cannot allocate memory ")
        .with(Allocated::MBE1, " Cannot allocate memory for MBE1 ")
        .with(Allocated::MBPoint, {"MBE1", 2, " Cannot allocate memory for MBPoint "});

TEST_F(FailedAllocation, NamesWhatCouldNotBeHadInTheWordsOfTheModule) {
    const struct {
        Status (*step)();
        const char* record;
    } cases[] = {
        {makeProbe<Allocated::MBE1>, " some meshing \n0\n Cannot allocate memory for MBE1 \n"},
        {makeProbe<Allocated::MBPoint>, "MBE1\n2\n Cannot allocate memory for MBPoint \n"},
        {makeProbe<Allocated::MBE3>, " some meshing \n0\n Cannot allocate memory \n"},
        {[] {
             // A plain container belongs to no pooled kind, so it gets the default record, as MBE3
             // does for want of an entry.
             std::vector<double> values(16);
             return values.empty() ? Status::Failed : Status::Ok;
         },
         " some meshing \n0\n Cannot allocate memory \n"},
    };
    for (const auto& [step, record] : cases) {
        // Zero fails the very next allocation.
        testing::failAllocationAfter(0);
        EXPECT_EQ(reportingAllocation(kModule, step), Status::Failed);
        // Proves that the status came from the planned failure and not from some other fault.
        EXPECT_TRUE(testing::allocationHasFailed());
        EXPECT_THAT(takeLog(), HasSubstr(record));
    }
    testing::failAllocationAfter(-1);
    EXPECT_EQ(reportingAllocation(kModule, makeProbe<Allocated::MBE2>), Status::Ok);
    // A step that succeeds writes nothing; this also shows that the records of the cases above are
    // gone.
    EXPECT_EQ(takeLog(), "");
}

TEST_F(FailedAllocation, AContainerGivesItsOwnMessageAndTheModuleItsPlace) {
    GenPointerList list;
    testing::failAllocationAfter(0);
    EXPECT_EQ(reportingAllocation(kModule,
                                  [&] {
                                      // A list allocates at its first append, not when it is
                                      // constructed, so this is the allocation that fails.
                                      list.append({});
                                      return Status::Ok;
                                  }),
              Status::Failed);
    // Kept in a variable because a second takeLog would find an empty file.
    const std::string log = takeLog();
    EXPECT_THAT(log, HasSubstr("GenPointerList\n10\n Cannot allocate list memory\n"));
    EXPECT_THAT(log, Not(HasSubstr(" some meshing ")));
    // The list supplies name, number and message, yet the log still names the file where the step
    // was wrapped.
    EXPECT_THAT(log, HasSubstr("allocation_failure_test.cpp"));
    EXPECT_TRUE(list.empty());

    // A growth gives no number; a first size too large to be an initial length gives 0.
    const auto failedAppendRecord = [&](GenPointerList& grown) {
        testing::failAllocationAfter(0);
        EXPECT_EQ(reportingAllocation(kModule,
                                      [&] {
                                          grown.append({});
                                          return Status::Ok;
                                      }),
                  Status::Failed);
        return takeLog();
    };
    // One item fills a list of length 1, so the append under test has to grow it.
    GenPointerList full(1);
    full.append({});
    EXPECT_THAT(failedAppendRecord(full), HasSubstr("GenPointerList\n0\n Cannot allocate list memory\n"));
    GenPointerList large(70000);
    EXPECT_THAT(failedAppendRecord(large), HasSubstr("GenPointerList\n0\n Cannot allocate list memory\n"));
    GenPointerList sized(25);
    EXPECT_THAT(failedAppendRecord(sized), HasSubstr("GenPointerList\n25\n Cannot allocate list memory\n"));

    testing::failAllocationAfter(0);
    // Called without reportingAllocation: setLength catches the failure itself, logs it and
    // returns it as a status.
    EXPECT_EQ(list.setLength(100), Status::Failed);
    EXPECT_THAT(takeLog(), HasSubstr("GenPointerList\n0\n Cannot allocate memory for list \n"));

    GenBinsXYZ bins(1000);
    testing::failAllocationAfter(0);
    EXPECT_EQ(bins.initFromBox({0, 0, 0, 10, 10, 10}, 3, 0.5), Status::Failed);
    EXPECT_THAT(takeLog(), HasSubstr("GenBinsXYZ\n4\n Error getting memory for list for bins\n"));
    // The failure is spent after one strike, and the same bins must accept the same call again.
    EXPECT_EQ(bins.initFromBox({0, 0, 0, 10, 10, 10}, 3, 0.5), Status::Ok);
}

TEST_F(FailedAllocation, ACopiedListAndABinFailAsListsDo) {
    GenPointerList original;
    // Eleven items are one more than the 10 reported above for a list of no given size, so
    // assigning them to a list with one item has to allocate.
    for (int item = 0; item < 11; ++item)
        original.append({});
    GenPointerList copy;
    copy.append({});
    const auto failFirstAllocationOf = [&](auto step) {
        testing::failAllocationAfter(0);
        // The comma discards the result of the step, so Failed can come only from an exception
        // that was caught and reported.
        EXPECT_EQ(reportingAllocation(kModule, [&] { return step(), Status::Ok; }), Status::Failed);
        return takeLog();
    };
    EXPECT_THAT(failFirstAllocationOf([&] { copy = original; }),
                HasSubstr("GenPointerList\n0\n Cannot allocate memory for list \n"));
    // After a failed assignment the target has neither its old item nor a part of the new ones.
    EXPECT_TRUE(copy.empty());
    EXPECT_THAT(failFirstAllocationOf([&] {
                    // Copy and append form one step, and the failure strikes whichever allocates
                    // first; the message expected is that of the copy, not of an append.
                    GenPointerList another(original);
                    another.append({});
                }),
                HasSubstr("GenPointerList\n0\n Cannot allocate memory for list \n"));

    GenBinsXYZ bins(1000);
    // Set up before the failure is armed, so that the first allocation to fail is that of the new
    // bin's list.
    ASSERT_EQ(bins.initFromBox({0, 0, 0, 10, 10, 10}, 3, 0.5), Status::Ok);
    EXPECT_THAT(failFirstAllocationOf([&] {
                    (void)bins.updatePointBin(GenBinsXYZ::Update::Add, {1, 1, 1}, {});
                }),
                HasSubstr("GenPointerList\n20\n Cannot allocate list memory\n"));
    // The bin whose list could not be had must not remain as an empty one.
    EXPECT_EQ(bins.binCount(), 0);
}

TEST_F(FailedAllocation, AFitThatCannotListItsPointsSaysSo) {
    const std::array<Point3, 4> points{Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
    // The fit takes its points as integers that hold addresses, so `points` must stay in place
    // through both fits.
    std::array<std::uintptr_t, 4> addresses{};
    std::ranges::transform(points, addresses.begin(),
                           [](const Point3& point) { return reinterpret_cast<std::uintptr_t>(&point); });
    const std::array<double, 4> values{1, 2, 3, 4};
    LeastSquFit fit;
    testing::failAllocationAfter(0);
    // The fit reports for itself, without a module around it.
    EXPECT_EQ(fit.fitFromAddresses(addresses, values), Status::Failed);
    EXPECT_THAT(takeLog(), HasSubstr(" least square fit \n0\n Fitting error \n"));
    EXPECT_EQ(fit.fitFromAddresses(addresses, values), Status::Ok);
    // The values follow 1 + x + 2y + 3z, which is 2 at (1, 0, 0).
    EXPECT_NEAR(fit.evaluate(1, 0, 0), 2, 1e-2);
}

TEST_F(FailedAllocation, ASizerThatCannotTakeASourceSaysSo) {
    const testing::MeshRun run;
    // The edge is made before the failure is armed, so that the sizer's own allocation is the one
    // to fail.
    const MBE1& edge = *MBE1::initStraight(run.volume(), run.node({0, 0, 0}), run.node({1, 0, 0}));
    Sizer sizer;
    testing::failAllocationAfter(0);
    EXPECT_EQ(reportingAllocation(kModule,
                                  [&] {
                                      sizer.addEdge(edge);
                                      return Status::Ok;
                                  }),
              Status::Failed);
    const std::string log = takeLog();
    EXPECT_THAT(log, HasSubstr("Sizer\n0\n Cannot allocate memory for sizer \n"));
    EXPECT_THAT(log, Not(HasSubstr(" some meshing ")));
}

/// A face of a hand-made host, alone in its model.
class FailedAllocationOnAFace : public FailedAllocation, private QelModelRoot {
protected:
    // The fixture is itself the model root, so lookups of the mesher by id come back to getEntity
    // below.
    FailedAllocationOnAFace() { runState().root = this; }
    // Resets the run state, which would otherwise keep a pointer to a destroyed root.
    ~FailedAllocationOnAFace() override { runState() = {}; }

    /// The attribute of the face, with the geometry that the factory chose.
    Status initAttribute(const QelEntity& face, std::unique_ptr<MeshAttData>& attribute) {
        // Must be set before the attribute is initialised, since getEntity answers any id with
        // this face.
        face_ = &face;
        attribute = std::make_unique<MeshAttData>();
        Box box;
        return attribute->initFromEntity(face.id(), box);
    }

private:
    const QelEntity* getRegion() const override { return nullptr; }
    const QelEntity* getEntity(Topoid) const override { return face_; }
    void getAttachedIds(Topoid, TSIdList&) const override {}

    const QelEntity* face_ = nullptr;
};

TEST_F(FailedAllocationOnAFace, ANurbsSurfaceThatCannotBeSetUpSaysWhatItLackedAndLeavesTheFaceToTheHost) {
    // Evenly spaced control points on clamped cubic knots give x = 3t.
    const auto line = testing::bspline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // The product surface is (3u, 3v, 0.1 * 3u * 3v), the same shape as the host's 0.9uv below, so
    // either evaluation describes one face.
    const auto sheet = testing::tensorProduct(line, line, [](const Xyz& a, const Xyz& b) {
        return Xyz{a[0], b[0], 0.1 * a[0] * b[0]};
    });
    testing::FakeHost host;
    const testing::FakeSurface onHost([](double u, double v) { return Xyz{3 * u, 3 * v, 0.9 * u * v}; }, {0, 0, 1, 1});
    const testing::FakeEntity& face = host.face(GeomType::NurbsSurface, onHost).setData(sheet);

    // What the surface lacked, and where: the points are those of its evaluator and those of its samples.
    const std::set<std::pair<std::string, std::string>> lacks{
        {" Cannot allocate memory for surface data ", "nurbs_surf.cpp"},
        {" Cannot allocate memory for points ", "nurbs_surf.cpp"},
        {" Cannot allocate memory for surface ", "nurbs_surf.cpp"},
        {" Cannot allocate memory for points ", "sample_grid.cpp"},
    };
    std::set<std::pair<std::string, std::string>> said;
    // Each round fails one allocation later than the last, until the set-up finishes before the
    // count runs out.
    for (long allocations = 0;; allocations += 1) {
        SCOPED_TRACE(allocations);
        std::unique_ptr<MeshAttData> attribute;
        testing::failAllocationAfter(allocations);
        const Status made = reportingAllocation(kModule, [&] { return initAttribute(face, attribute); });
        // Disarmed before the log is read; this leaves the flag that allocationHasFailed returns
        // untouched.
        testing::failAllocationAfter(-1);
        const std::string log = takeLog();
        if (!testing::allocationHasFailed()) {
            ASSERT_EQ(made, Status::Ok);
            EXPECT_EQ(attribute->surface()->surfaceKind(), SurfaceKind::Nurbs);
            break;
        }
        // The failure struck outside the NURBS surface, which this test does not judge.
        if (log.find("Nurbs Surface") == std::string::npos)
            continue;
        // The surface failed in its own words; the face goes on with the host's evaluation.
        EXPECT_EQ(made, Status::Ok);
        ASSERT_TRUE(attribute && attribute->surface());
        EXPECT_EQ(attribute->surface()->surfaceKind(), SurfaceKind::HostEvaluated);
        EXPECT_THAT(log, Not(HasSubstr(" some meshing ")));
        for (const auto& [lack, where] : lacks) {
            // The position of the failure is the record that follows its message.
            const std::string record = "Nurbs Surface\n0\n" + lack + "\n";
            const std::size_t found = log.find(record);
            if (found == std::string::npos)
                continue;
            const std::size_t position = found + record.size();
            // The line after the record names the source file. Two of the entries share the
            // message about points and differ by this file alone.
            const std::string file = log.substr(position, log.find('\n', position) - position);
            // The slash makes the whole file name match, not just its ending.
            if (file.ends_with("/" + where))
                said.insert({lack, where});
        }
    }
    EXPECT_THAT(said, IsSupersetOf(lacks));
}

TEST_F(FailedAllocation, AtAnyMomentOfMeshingAVolumeGivesASoundMeshOrAFailureThatLeavesNothing) {
    for (const testing::Solid& solid : {testing::cylinder(3, 6), testing::holedBlock(10, 8, 4, 2)}) {
        const auto model = solid.model();
        int failures = 0;
        // Every allocation of the first hundreds, then ever more sparsely.
        for (long allocations = 0;; allocations += 1 + allocations / 64) {
            SCOPED_TRACE(allocations);
            // A new run for each round, so that nothing left by the last failure can affect the
            // next.
            const testing::MeshRun run(model);
            setParametersFromSlider(-1.0);
            testing::failAllocationAfter(allocations);
            // Starts as Failed, so an exception that escaped could not pass for a finished mesh.
            Status meshed = Status::Failed;
            EXPECT_NO_THROW(meshed = meshVolumeEntity(run.volume()));
            testing::failAllocationAfter(-1);
            const std::string log = takeLog();
            if (!testing::allocationHasFailed()) {
                EXPECT_EQ(meshed, Status::Ok);
                break;
            }
            // The kit's work array is asked for without a throw, and a flip that cannot be tested is not made.
            if (meshed == Status::Ok) {
                // The failure was absorbed on the way, so the mesh must be as sound as one made
                // without it.
                ASSERT_TRUE(testing::auditVolumeMesh());
                continue;
            }
            ++failures;
            EXPECT_THAT(log, HasSubstr("mesh_volume.cpp"));
            // The counts of live entities must all be back at zero, so a failed run leaves no part
            // of a mesh.
            EXPECT_EQ(MBE0::getCount() + MBE1::getCount() + MBE2::getCount() + MBE3::getCount(), 0);
            ASSERT_TRUE(testing::auditMesh());
        }
        // Guards against a loop that ends early or a mesher that absorbs nearly all failures,
        // where the checks above would hardly run.
        EXPECT_GT(failures, 100);
    }
}

} // namespace
} // namespace tessara::mesher
