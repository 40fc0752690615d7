/*
 * Calls the command line inside the test process, with string streams in place of the terminal,
 * and checks exit code, output and error text together. The interrupted run happens in a child
 * process, since it has to end in an exit. The progress display is driven through its static
 * callbacks, which find the living display without being given it.
 */
#include "host/cli/command_line.h"
#include "host/cli/interrupt.h"
#include "host/cli/progress_display.h"
#include "interfaces/progress.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <csignal>
#include <gmock/gmock.h>
#include <iostream>
#include <sstream>

namespace tessara::testing {
namespace {

using host::ExitCode;
using host::ProgressDisplay;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

struct Outcome {
    ExitCode code;
    std::string out;
    std::string err;
};

Outcome run(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const ExitCode code = host::runCommandLine(arguments, out, err);
    return {code, out.str(), err.str()};
}

TEST(Info, ListsTheVolumeAndEveryEntityWithAPointOnIt) {
    const ScratchFolder folder;
    // Radius 2 and height 10 give 40 pi for the volume and for the side, and 4 pi for each cap's
    // area and each rim's length. The shift by 1000 shows in the points: 998 and 1002 lie on
    // opposite sides of a rim.
    cylinder(2, 10).moved({1000, 0, 0}).writeStep(folder.path("rod.step"));
    const Outcome outcome = run({"info", folder.path("rod.step")});
    EXPECT_EQ(outcome.code, ExitCode::Done);
    EXPECT_EQ(outcome.err, "");
    // The anchors ^ and $ also demand that the volume comes first and vertex 2 last.
    for (const char* line :
         {"^volume 125.663706 mm\\^3\n", "face 1 +cylinder +area 125.6637 mm\\^2 +at \\[.*, 5]\n",
          "face 3 +plane +area 12.56637 mm\\^2 +at \\[1000, 0, 0]\n",
          "edge 2 +circle +length 12.56637 mm +at \\[998, 0, 0]\n", "vertex 2 +point +at \\[1002, 0, 0]\n$"})
        EXPECT_THAT(outcome.out, ContainsRegex(line));
}

TEST(CommandLine, BadInputGetsOneLineAndItsOwnExitCode) {
    const ScratchFolder folder;
    const std::string part = folder.path("box.step");
    box(1, 1, 1).writeStep(part);
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "tessara --help"},
        {{"polish"}, "polish"},
        {{"info"}, "PART.step is required; try 'tessara info --help'"},
        {{"info", part, "--solid", "one"}, "--solid"},
        {{"info", part, "--solid", "2"}, "box.step: there is no solid 2"},
        {{"info", folder.path("absent.step")}, "absent.step: cannot be read"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.code, ExitCode::BadInput) << message;
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, HasSubstr(message));
        EXPECT_EQ(std::ranges::count(outcome.err, '\n'), 1) << outcome.err;
    }
    EXPECT_EQ(run({"info", "--help"}).code, ExitCode::Done);
}

TEST(CommandLineDeathTest, CtrlCCancelsTheEngineAndEndsWithItsOwnExitCode) {
    const ScratchFolder folder;
    box(1, 1, 1).writeStep(folder.path("box.step"));
    const auto interruptedRun = [&] {
        host::catchInterrupts();
        std::raise(SIGINT);
        // The callback returns 0 to stop the engine and 1 to go on. If it does not return 0, the
        // child never exits by itself and the test fails.
        if (ProgressDisplay::callback(0, nullptr) == 0)
            _exit(int(host::runCommandLine({"info", folder.path("box.step")}, std::cout, std::cerr)));
    };
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EXIT(interruptedRun(), ::testing::ExitedWithCode(130), "^tessara: stopped\n$");
}

TEST(Progress, IsALineForEachStageOrABarThatLeavesNothingBehind) {
    const auto shown = [](ProgressDisplay::Style style) {
        std::ostringstream err;
        {
            // The inner block destroys the display before err is read, because that is when a bar
            // erases itself.
            const ProgressDisplay display(err, style);
            // Only the first of these calls shows: a null code, a repeated stage and an unknown
            // code print nothing more.
            for (const char* code : {stage::kMeshFaces, static_cast<const char*>(nullptr), stage::kMeshFaces, "?"})
                EXPECT_EQ(ProgressDisplay::callback(50, code), 1);
            ProgressDisplay::hostCallback(0, 0, 140, stage::kSolve);
        }
        return err.str();
    };
    EXPECT_EQ(shown(ProgressDisplay::Style::Lines), "meshing faces\nsolving\n");
    // The bar has 30 cells, so 50 percent fills 15 of them, and the 140 is capped at 100.
    EXPECT_EQ(shown(ProgressDisplay::Style::Bar), "\r\033[K[###############...............] 50% meshing faces"
                                                  "\r\033[K[##############################] 100% solving\r\033[K");
}

} // namespace
} // namespace tessara::testing
