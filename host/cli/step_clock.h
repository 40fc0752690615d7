#pragma once

// Which of the analysis steps ran, and for how long, as the engine's progress reports show it.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tessara::host {

struct StepTime {
    std::string name; ///< "mesh", "loads", "solve", "refine" or "post".
    double seconds = 0.0;
};

/// Times the steps while it lives. The engine's callbacks carry no context, so they reach the clock made last.
class StepClock {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit StepClock(Clock clock = std::chrono::steady_clock::now);
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;
    ~StepClock();

    /// A `HostProgressCallback` that times the report's step and passes it on to the progress display.
    static int hostCallback(int context1, int context2, int percent, const char* stageCode);

    /// Notes a report of the engine with its stage code.
    void report(const char* stageCode);
    /// Each step once, in the order in which they first ran, with all the time spent in it.
    std::vector<StepTime> steps() const;
    /// The step reported last, whether or not it has ended; empty before any.
    std::string lastStep() const { return last_ < 0 ? std::string() : steps_[std::size_t(last_)].name; }
    /// The code of the mesher's last report while it meshed or refined, as `stage` gives them; empty before any.
    const std::string& lastMeshingStage() const { return meshingStage_; }
    /// How many refinements of the mesh have started. Each follows a solve, so a failure in any later step leaves
    /// them all made.
    int refinements() const { return refinements_; }

private:
    void stopCurrent();

    Clock clock_;
    StepClock* outer_;
    std::vector<StepTime> steps_;
    std::string meshingStage_;
    int current_ = -1;
    int last_ = -1;
    std::chrono::steady_clock::time_point since_{};
    bool hasSolved_ = false;
    int refinements_ = 0;
};

} // namespace tessara::host
