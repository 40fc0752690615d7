// `tessara mesh`, run as a user runs it.

#include "host/cli/errors.h"
#include "host/cli/output_files.h"
#include "host/cli/output_set.h"
#include "tests/support/corpus.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <numbers>
#include <set>
#include <thread>

namespace tessara::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class MeshCommand : public ::testing::Test {
protected:
    /// Starts the program in `folder`, on its part.step.
    pid_t start(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"mesh", "part.step"});
        return startProgram(arguments, folder.path(), streams);
    }
    int run(const std::vector<std::string>& arguments) const { return exitCodeOf(start(arguments)); }

    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.insert(entry.path().filename());
        return names;
    }

    const ScratchFolder folder, streams;
};

TEST_F(MeshCommand, WritesTheSameBytesEveryTimeAndNothingElse) {
    holedBlock(10, 8, 4, 2).askew().writeStep(folder.path("part.step"));
    ASSERT_EQ(run({"-o", "a.vtu"}), 0) << streams.read("err");
    EXPECT_THAT(streams.read("out"), ContainsRegex("^accuracy +0.2\nnodes +[0-9]+\nelements +[0-9]+\n$"));
    EXPECT_EQ(streams.read("err"), "meshing edges\nmeshing faces\nimproving the surface\nfilling the volume\n"
                                   "improving the volume\nwriting the mesh\n");

    ASSERT_EQ(run({"--set", "tsmesh timings=t", "-o", "b.vtu", "--accuracy", "0.2", "--verbose"}), 0);
    EXPECT_THAT(streams.read("err"), AllOf(HasSubstr(" Total time: "), HasSubstr(" Number of elements generated: ")));
    ASSERT_EQ(run({"-o", "c.vtu", "--accuracy", "-1"}), 0);
    // The slider among the settings is the accuracy that the mesh is made at, and says so.
    ASSERT_EQ(run({"-o", "d.vtu", "--set", "tsmesh slider=-1"}), 0);
    EXPECT_THAT(streams.read("out"), ContainsRegex("^accuracy +-1\n"));
    EXPECT_TRUE(folder.read("a.vtu") == folder.read("b.vtu"));
    EXPECT_TRUE(folder.read("c.vtu") == folder.read("d.vtu"));
    EXPECT_LT(folder.read("c.vtu").size(), folder.read("a.vtu").size());
    EXPECT_THAT(files(), ElementsAre("a.vtu", "b.vtu", "c.vtu", "d.vtu", "part.step"));
}

TEST_F(MeshCommand, MeshesARingWhoseFlatTopIsWrittenAsACone) {
    // The top rises by 5e-6 over its width of 10: a cone within 1e-6 rad of a plane, all the way round from 45 degrees.
    revolved({{20, 0}, {30, 0}, {30, 10}, {20, 10 + 5e-6}}, 45)
        .cut(cylinder(3, 12).moved({0, 25, -1}))
        .writeStep(folder.path("part.step"));
    for (const char* accuracy : {"-1", "-0.5", "0", "0.5", "1", "1.5", "2"}) {
        EXPECT_EQ(run({"-o", "m.vtu", "--accuracy", accuracy}), 0) << accuracy << ": " << streams.read("err");
        EXPECT_THAT(streams.read("out"), HasSubstr("elements")) << accuracy;
    }
}

TEST_F(MeshCommand, KeepsTheBoreOfABossRoundAtTheCoarsestAccuracy) {
    // The elements are nearly as long as the bore is wide, and the boss's wall is a third of that.
    box(200, 100, 10)
        .fused(cylinder(25, 48).moved({100, 50, 0}))
        .cut(cylinder(16, 48).moved({100, 50, 0}))
        .writeStep(folder.path("part.step"));
    EXPECT_EQ(run({"-o", "m.vtu", "--accuracy", "-1"}), 0) << streams.read("err");
}

TEST_F(MeshCommand, MeshesABoreThatGrazesTheSideOfTheBlockAtEveryAccuracy) {
    // The side x = 0 touches the bore along a line. Nodes of the bore that the mesher moves off the side, where the
    // wall has next to no thickness, must not be moved into the side's triangles.
    box(30, 20, 10).cut(cylinder(3, 12).moved({3, 10, -1})).writeStep(folder.path("part.step"));
    for (const char* accuracy : {"-1", "0", "1", "2"})
        EXPECT_EQ(run({"-o", "m.vtu", "--accuracy", accuracy}), 0) << accuracy << ": " << streams.read("err");
}

TEST_F(MeshCommand, MeshesAPocketThatGrazesAnOuterWallWithoutAnEdgeThere) {
    // Four blind bores each touch an outer wall along a line, and the arc of each floor passes through the end of that
    // line without a vertex there: a node of the bore's mesh can fall on the wall's triangles.
    const std::vector<CorpusPart> parts = corpusParts();
    const auto part = std::ranges::find(parts, "printer_z_carriage_rear", &CorpusPart::name);
    if (part == parts.end() || !std::filesystem::exists(part->file))
        GTEST_SKIP() << "no ../shared/parts";
    // Turned and moved, so that nothing of it lines up with the axes as the original does. The tool is no part of what
    // is tested: the kernel's writer keeps what it allocates for the life of the process, which a leak check counts.
    const std::string transform = "ASAN_OPTIONS=detect_leaks=0 '" TESSARA_ENGINE_DIR "/../../bin/transform_step' '" +
                                  part->file.string() + "' '" + folder.path("part.step") +
                                  "' --turn 30 1 2 3 --move 100 -50 20";
    ASSERT_EQ(std::system(transform.c_str()), 0);
    for (const char* accuracy : {"-0.5", "0", "0.5"})
        EXPECT_EQ(run({"-o", "m.vtu", "--accuracy", accuracy}), 0) << accuracy << ": " << streams.read("err");
}

TEST_F(MeshCommand, JudgesTheBentElementsOfTheAdvancingFrontFillAtCoarseAccuracy) {
    // Coarse accuracy fills the volume with straight edges first; the bends of the curved faces must then count.
    for (const auto& part : {cylinder(10, 15), torus(20, 5)}) {
        part.writeStep(folder.path("part.step"));
        EXPECT_EQ(run({"-o", "m.vtu", "--accuracy", "-0.5", "--set", "tsmesh delauney=no"}), 0) << streams.read("err");
    }
}

TEST_F(MeshCommand, RefusesBadOptionsBeforeItStarts) {
    box(1, 1, 1).writeStep(folder.path("part.step"));
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "--output is required"},
        {{"-o", "m.vtu", "--accuracy", "3"}, "--accuracy runs from -1"},
        {{"-o", "m.vtu", "--accuracy", "nan"}, "--accuracy runs from -1"},
        {{"-o", "m.vtu", "--defeature", "-2"}, "--defeature takes"},
        // beyond 1 the factor would suppress more again, and soon no face meshes
        {{"-o", "m.vtu", "--defeature", "5"}, "--defeature takes a number from -1 to 1"},
        {{"-o", "m.vtu", "--set", "Tsmesh Defeature=8"}, "--set Tsmesh Defeature=8: the defeature factor is"},
        {{"-o", "m.vtu", "--set", "colour"}, "NAME=VALUE, not 'colour'"},
        {{"-o", "m.vtu", "--set", "tsmesh defeaturePercent=inf"}, "--set tsmesh defeaturePercent=inf: the collapse"},
        {{"-o", "m.vtu", "--set", "Tsmesh DefeaturePercent=large"}, "share of the part's diagonal is a number"},
        // the slider in place of --accuracy, beyond the bound where the elements would shrink without end
        {{"-o", "m.vtu", "--set", "TSMESH Slider=1000"}, "--set TSMESH Slider=1000: the mesher's accuracy is"},
        {{"-o", "m.vtu", "--set", "tsmesh slider= 3"}, "the mesher's accuracy is a number from -1 (coarse) to below 3"},
        {{"-o", "m.vtu", "--set", "tsmesh slider=nan"}, "--set tsmesh slider=nan: the mesher's accuracy is"},
        {{"-o", "m.vtu", "--set", "tsmesh slider=-1e300"}, "--set tsmesh slider=-1e300: the mesher's accuracy is"},
        {{"-o", "nowhere/m.vtu"}, "nowhere"},
        {{"-o", "./part.step"}, "would replace the part"},
        // the mesher opens its logs by their paths, through links, with a backslash read as a slash
        {{"-o", "m.vtu", "--set", "TSMESH Output=./part.step"},
         "--set TSMESH Output=./part.step: the log would overwrite the part"},
        {{"-o", "m.vtu", "--set", "tsmesh debugoutput=.\\part.step"}, "the log would overwrite the part"},
        // the mesh takes the log's place, or a stopped mesher leaves the log in place of the mesh before
        {{"-o", "m.vtu", "--set", "tsmesh output=./m.vtu"},
         "--set tsmesh output=./m.vtu: the mesh would replace the log"},
        {{"-o", "./sub/../m.vtu", "--set", "tsmesh debugoutput=m.vtu"}, "the mesh would replace the log"},
        // inside a run's hidden set, or in place of its link to the current set
        {{"-o", "out/.tessara-3/results.vtu"}, "is inside .tessara-3, a run's hidden outputs"},
        {{"-o", "out/.tessara-current"}, "is the name of a run's hidden outputs"},
        {{"-o", "m.vtu", "--set", "tsmesh debugoutput=out/.tessara-3/results.vtu"},
         "the log would change what the folder of a run shows"},
    };
    const std::string part = folder.read("part.step");
    for (const auto& [arguments, message] : cases) {
        EXPECT_EQ(run(arguments), 2) << message;
        EXPECT_THAT(streams.read("err"), HasSubstr(message));
    }
    EXPECT_THAT(files(), ElementsAre("part.step"));
    EXPECT_EQ(folder.read("part.step"), part);
}

TEST_F(MeshCommand, RefusesALogThatWouldWriteThroughARunsLinkIntoItsSet) {
    box(1, 1, 1).writeStep(folder.path("part.step"));
    // A run's folder: each output a link through the link to the current set.
    std::filesystem::create_directories(folder.path("out/.tessara-0"));
    folder.write("out/.tessara-0/results.vtu", "the run's");
    std::filesystem::create_symlink(".tessara-0", folder.path("out/.tessara-current"));
    std::filesystem::create_symlink(".tessara-current/results.vtu", folder.path("out/results.vtu"));
    EXPECT_EQ(run({"-o", "m.vtu", "--set", "tsmesh output=out/results.vtu"}), 2);
    EXPECT_THAT(streams.read("err"), HasSubstr("the log would change what the folder of a run shows"));
    EXPECT_EQ(folder.read("out/.tessara-0/results.vtu"), "the run's");
}

TEST_F(MeshCommand, ReplacesALinkToThePartAndLeavesThePartAlone) {
    box(1, 1, 1).writeStep(folder.path("part.step"));
    const std::string part = folder.read("part.step");
    std::filesystem::create_symlink("part.step", folder.path("l.vtu"));
    ASSERT_EQ(run({"-o", "l.vtu"}), 0) << streams.read("err");
    EXPECT_EQ(folder.read("part.step"), part);
    EXPECT_FALSE(std::filesystem::is_symlink(folder.path("l.vtu")));
    EXPECT_THAT(folder.read("l.vtu"), HasSubstr("<VTKFile"));
}

TEST_F(MeshCommand, WaitsForNoRunIntoItsFolderWhoseCommitWouldReplaceTheMesh) {
    box(1, 1, 1).writeStep(folder.path("part.step"));
    std::filesystem::create_directory(folder.path("out"));
    {
        const host::OutputSet run(folder.path("out"), {"results.vtu"});
        EXPECT_EQ(this->run({"-o", "out/results.vtu"}), 2);
        EXPECT_THAT(streams.read("err"), HasSubstr("a run is writing into " + folder.path("out")));
        EXPECT_FALSE(std::filesystem::exists(folder.path("out/results.vtu")));
    }
    // Meshes share a folder, and a run waits for them.
    const host::FolderShare mesh(folder.path("out/other.vtu"));
    ASSERT_EQ(run({"-o", "out/results.vtu"}), 0) << streams.read("err");
    EXPECT_THAT(folder.read("out/results.vtu"), HasSubstr("<VTKFile"));
    EXPECT_THROW(host::OutputSet(folder.path("out"), {"summary.json"}), host::BadInput);
}

TEST_F(MeshCommand, RefusesWithinSecondsAnAccuracyThatAsksForMoreThanItMakes) {
    // Near the top of the range the element size falls towards nothing, and the triangles grow as its inverse square.
    holedBlock(10, 8, 4, 2).writeStep(folder.path("part.step"));
    folder.write("m.vtu", "earlier");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run({"-o", "m.vtu", "--accuracy", "2.999"}), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_THAT(streams.read("err"),
                ContainsRegex("tessara: part.step: accuracy 2.999 asks for about [0-9.]+ million boundary triangles on "
                              "this part, more than the 3 million that the mesher makes; choose a coarser one\n$"));
    EXPECT_EQ(folder.read("m.vtu"), "earlier");
}

TEST_F(MeshCommand, NamesTheFacesThatWouldNotMeshAndKeepsTheEarlierFile) {
    // No chord of the outer sphere can stay clear of an inner one so close.
    sphere(5).cut(sphere(4.9999).turned({1, 2, 3}, 40)).writeStep(folder.path("part.step"));
    folder.write("m.vtu", "earlier");
    EXPECT_EQ(run({"-o", "m.vtu"}), 1);
    EXPECT_THAT(streams.read("err"),
                AllOf(HasSubstr("with accuracy 0.2; trying 0.6\n"),
                      ContainsRegex("tessara: part.step: meshing failed at face 1 \\(sphere, at .* "
                                    "and face 2 .* with accuracy 1; try [^\n]*\n$")));
    EXPECT_EQ(streams.read("out"), "");
    EXPECT_EQ(folder.read("m.vtu"), "earlier");
    EXPECT_THAT(files(), ElementsAre("m.vtu", "part.step"));
}

TEST_F(MeshCommand, NamesTheStageWhereNoEntityFailedAndAdvisesAShorterCollapseLength) {
    // A round bar of 300 narrow sides, which close onto nodes that more entities meet at than the mesher takes.
    std::vector<std::array<double, 2>> sides(300);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(sides.size());
        sides[i] = {5 * std::cos(angle), 5 * std::sin(angle)};
    }
    prism(sides, 2).writeStep(folder.path("part.step"));
    EXPECT_EQ(run({"-o", "m.vtu", "--accuracy", "0", "--set", "tsmesh defeaturePercent=0.3"}), 1);
    EXPECT_THAT(
        streams.read("err"),
        HasSubstr("meshing failed while meshing edges with accuracy 0; choose a smaller tsmesh "
                  "defeaturePercent, or try another --accuracy, or --defeature 0 to suppress small features\n"));
}

TEST_F(MeshCommand, CtrlCStopsEachLongStageWithinASecondAndLeavesNoFile) {
    holedBlock(10, 10, 10, 2).writeStep(folder.path("part.step"));
    for (const char* stage : {"meshing faces", "improving the surface", "filling the volume", "improving the volume"}) {
        const pid_t child = start({"-o", "m.vtu", "--accuracy", "1.5"});
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (streams.read("err").find(stage) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        const auto asked = std::chrono::steady_clock::now();
        kill(child, SIGINT);
        EXPECT_EQ(exitCodeOf(child), 130) << stage;
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s) << stage;
        EXPECT_THAT(files(), ElementsAre("part.step"));
    }
}

} // namespace
} // namespace tessara::testing
