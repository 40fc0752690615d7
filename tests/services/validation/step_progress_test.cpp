/*
 * Checks how progress reports reach a host callback and when they let the host handle waiting
 * messages. The fixture puts the functions of HostSide in place of the real clock and message
 * queue, and the tests steer and observe them through its static fields. Those fields keep their
 * values from one test to the next within a process.
 */
#include "platform/message_queue.h"
#include "services/validation/step_progress.h"
#include "tests/support/qel/live_qel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessara::testing {
namespace {

using namespace validation;

struct HostSide {
    static int callback(int context1, int context2, int percent, const char* stage) {
        calls.push_back({context1, context2, percent, stage});
        return answer;
    }
    static std::int64_t clock() { return now; }

    struct Call {
        int context1, context2, percent;
        // Holds a copy of the text, so calls compare by content and not by pointer.
        std::string stage;
        bool operator==(const Call&) const = default;
    };
    static inline std::vector<Call> calls;
    static inline int answer = 1;
    static inline std::int64_t now = 1000;
    static inline int waiting = 0;
    static inline int dispatched = 0;
};

class StepProgress : public ::testing::Test {
protected:
    StepProgress() {
        setProgressClock(HostSide::clock);
        setMessageQueueHooks({.dispatchOne =
                                  [] {
                                      // False means that nothing is waiting; with `waiting` at 3,
                                      // three calls return true and the fourth false.
                                      if (HostSide::waiting == 0)
                                          return false;
                                      --HostSide::waiting;
                                      ++HostSide::dispatched;
                                      return true;
                                  },
                              .requestPaint = {}});
    }
    ~StepProgress() override {
        setMessageQueueHooks({});
        setProgressClock(nullptr);
    }

    LiveQel live_;
};

TEST_F(StepProgress, ForwardsTheClampedPercentAndTheHostsLastAnswer) {
    EXPECT_EQ(stepProgress(40, "010"), 1); // no callback yet
    setProgressCallback(HostSide::callback);
    EXPECT_EQ(reportProgress(-5, "010"), 1);
    EXPECT_EQ(stepProgress(250, "100"), 1);
    // A zero answer is not sticky: the next report still reaches the callback and returns its new
    // answer.
    HostSide::answer = 0;
    EXPECT_EQ(stepProgress(50, "180"), 0);
    HostSide::answer = 1;
    EXPECT_EQ(stepProgress(60, "180"), 1);
    // The report made before a callback was set is absent; -5 arrives as 0 and 250 as 100.
    EXPECT_EQ(HostSide::calls, (std::vector<HostSide::Call>{
                                   {0, 0, 0, "010"}, {0, 0, 100, "100"}, {0, 0, 50, "180"}, {0, 0, 60, "180"}}));
    // The fixture's destructor does not clear the callback, so it is done here.
    setProgressCallback(nullptr);
    EXPECT_EQ(stepProgress(70, "180"), 1);
}

TEST_F(StepProgress, LetsTheHostHandleItsMessagesAtMostOnceASecond) {
    HostSide::now += 100; // a time after any report so far, as the start is
    HostSide::waiting = 3;
    stepProgress(0, "010");
    EXPECT_EQ(HostSide::dispatched, 3);
    HostSide::waiting = 2;
    // The clock has not moved since the last report, so both messages stay waiting.
    stepProgress(10, "010");
    EXPECT_EQ(HostSide::dispatched, 3);
    ++HostSide::now;
    stepProgress(20, "010");
    EXPECT_EQ(HostSide::dispatched, 5);
    EXPECT_EQ(HostSide::waiting, 0);
}

TEST_F(StepProgress, ReadsTheEditionWhenTheCallbackIsStored) {
    const std::vector<std::pair<std::string, int>> editions{
        {"Tessara for Vantrel", 1}, {"Tessara for Quorin", 0}, {"Brevane", 1}, {"TessaraNP", 1},
        {"tessaranp", 0},           {"Brevane ", 0},           {"UNKNOWN", 0},
    };
    for (const auto& [name, flag] : editions) {
        live_.set("appname", name);
        // Storing even a null callback reads `appname` again, so the name must be set first.
        setProgressCallback(nullptr);
        EXPECT_EQ(hostEditionFlag(), flag) << name;
    }
}

} // namespace
} // namespace tessara::testing
