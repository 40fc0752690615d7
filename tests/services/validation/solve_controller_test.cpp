/*
 * Runs the controller with scripted drivers that do no work, and compares the order of their steps
 * with the expected one. Drivers and progress callback write to the same log, so steps and reports
 * appear interleaved as they happened. A test adds its drivers, scripts them, and then calls run
 * once.
 */
#include "services/validation/solve_controller.h"

#include "services/validation/step_progress.h"
#include "tests/support/qel/live_qel.h"

#include <gmock/gmock.h>

#include <map>

namespace tessara::testing {
namespace {

using namespace validation;
using ::testing::ElementsAre;

// Global because recordStage is a plain function with no object to write to. The fixture clears
// it, or entries of an earlier test would break the match.
std::vector<std::string> log;

int recordStage(int, int, int percent, const char* stage) {
    log.push_back(std::string(stage) + " " + std::to_string(percent));
    return 1;
}

/// A driver that answers from a script and logs its steps as "name step".
class ScriptedDriver final : public TSAnalysisDriver {
public:
    explicit ScriptedDriver(std::string name) : name_(std::move(name)) {}

    /// The step fails on its first call; "again" asks for another pass as often as given.
    std::map<std::string, StepResult> failures;
    int passesAsked = 0;

    StepResult mesh() override { return step("mesh"); }
    StepResult loadTransfer() override { return step("loads"); }
    StepResult solve() override { return step("solve"); }
    StepResult post() override { return step("post"); }
    StepResult adaptiveCheck(bool& again) override {
        // With passesAsked at 1 the first check asks again and the second does not; further calls
        // count below zero and stay false.
        again = passesAsked-- > 0;
        return step("check");
    }

protected:
    bool solverNeedsRun() const override { return false; }

private:
    StepResult step(const std::string& name) {
        // Logged before the outcome is looked up, so a failing step still appears. A step without
        // an entry in failures is done.
        log.push_back(name_ + " " + name);
        const auto failure = failures.find(name);
        return failure == failures.end() ? StepResult::Done : failure->second;
    }

    std::string name_;
};

class SolveController : public ::testing::Test {
protected:
    SolveController() {
        log.clear();
        setProgressCallback(recordStage);
    }
    ~SolveController() override { resetProgress(); }

    ScriptedDriver& add(const std::string& name) {
        auto driver = std::make_unique<ScriptedDriver>(name);
        // Taken before the move. The controller then owns the driver, but the object stays where
        // it is, so a test can script it through this reference.
        ScriptedDriver& added = *driver;
        controller_.addDriver(std::move(driver));
        return added;
    }

    LiveQel live_;
    TSDefaultFAController controller_;
};

// Only the static driver asks, yet the modal one repeats loads, solve and check as well. Meshing
// is not repeated, and post waits for the last pass.
TEST_F(SolveController, ADriverThatAsksAgainTakesEveryLiveDriverIntoTheNextPass) {
    add("static").passesAsked = 1;
    add("modal");
    EXPECT_EQ(controller_.run(), StepResult::Done);
    EXPECT_TRUE(controller_.hasRun());
    EXPECT_THAT(log, ElementsAre("010 0", "static mesh", "modal mesh", "010 100",                       //
                                 "100 0", "static loads", "modal loads", "static solve", "modal solve", //
                                 "static check", "modal check", "100 100",                              //
                                 "100 0", "static loads", "modal loads", "static solve", "modal solve", //
                                 "static check", "modal check", "100 100",                              //
                                 "180 0", "static post", "modal post", "180 100"));
}

TEST_F(SolveController, AFailedStepDropsOnlyItsDriver) {
    add("static").failures = {{"mesh", StepResult::Retry}};
    add("modal");
    // The run answers Failed although the step answered Retry and the modal driver went through to
    // post.
    EXPECT_EQ(controller_.run(), StepResult::Failed);
    EXPECT_THAT(log, ElementsAre("010 0", "static mesh", "modal mesh", "010 100", "100 0", "modal loads", "modal solve",
                                 "modal check", "100 100", "180 0", "modal post", "180 100"));
}

TEST_F(SolveController, WithEveryDriverDroppedNoPostIsReported) {
    add("static").failures = {{"solve", StepResult::NoSolution}};
    EXPECT_EQ(controller_.run(), StepResult::Failed);
    // The failed solve leaves no driver, so the closing "100 100" is missing along with both post
    // reports.
    EXPECT_THAT(log, ElementsAre("010 0", "static mesh", "010 100", "100 0", "static loads", "static solve"));
}

TEST_F(SolveController, WithoutDriversARunOnlyReportsItsStart) {
    EXPECT_EQ(controller_.run(), StepResult::Done);
    EXPECT_THAT(log, ElementsAre("010 0"));
}

} // namespace
} // namespace tessara::testing
