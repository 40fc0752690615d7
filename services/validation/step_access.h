#pragma once

// How the marks, edits and checks of a branch reach its stored state: they read with a read lookup, decide, and only
// then change the state through a write lookup in a transaction of its own.

#include "services/validation/analysis_branch.h"

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace tessara::validation {

/// A copy of the step's state; nothing when the branch's state cannot be read.
template <class State>
std::optional<State> readStep(const AnalysisBranch& branch, StepType type) {
    const auto state = branch.state();
    if (!state)
        return std::nullopt;
    State step;
    state->copyStepOut(type, step);
    return step;
}

template <class Change>
void changeState(const AnalysisBranch& branch, Change change) {
    const Transaction transaction;
    if (const auto state = branch.stateForWrite())
        change(*state);
}

/// Lets `fill` change a copy of the step, and stores the copy.
template <class State, class Fill>
void updateStep(const AnalysisBranch& branch, StepType type, Fill fill) {
    std::optional<State> step = readStep<State>(branch, type);
    if (!step)
        return;
    fill(*step);
    changeState(branch, [&](FABranchState& state) { state.copyStepIn(type, *step); });
}

/// The step is up to date, with what `fill` records.
template <class State, class Fill>
void markStepDone(const AnalysisBranch& branch, StepType type, Fill fill) {
    updateStep<State>(branch, type, [&](State& step) {
        step.needsRun = kUpToDate;
        fill(step);
    });
}

/// Steps that a check has found out of date, or that an edit puts out of date.
class StepSet {
public:
    StepSet() = default;
    StepSet(std::initializer_list<StepType> steps) {
        for (const StepType type : steps)
            add(type);
    }

    void add(StepType type) { bits_ |= 1u << static_cast<int>(type); }
    bool contains(StepType type) const { return (bits_ >> static_cast<int>(type) & 1u) != 0; }
    bool empty() const { return bits_ == 0; }

    void markIn(FABranchState& state) const {
        for (int type = 0; type < kStepTypeCount; ++type)
            if (contains(static_cast<StepType>(type)))
                state.markToRun(static_cast<StepType>(type));
    }

private:
    std::uint32_t bits_ = 0;
};

/// Marks the steps that must run again, if any.
inline void markToRun(const AnalysisBranch& branch, StepSet steps) {
    if (!steps.empty())
        changeState(branch, [steps](FABranchState& state) { steps.markIn(state); });
}

} // namespace tessara::validation
