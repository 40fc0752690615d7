// The solver as the engine sees it: one service with an interface for each kind of analysis.

#include "host/solver/environment_reader.h"
#include "host/solver/modes.h"
#include "host/solver/structure.h"
#include "host/solver/topology.h"
#include "interfaces/service_object.h"
#include "interfaces/solver.h"

namespace tessara::host {
namespace {

// The number asked for; the results are sized by the modes that come back.
constexpr int kModeCount = 6;

// Never returns null. The exception is meant for `run`, which makes a status of it, so call this
// only from within an analysis.
template <class T>
std::unique_ptr<T> create(ClassId classId) {
    auto object = createObject<T>(classId);
    if (!object)
        throw NoSolution("the host has no class for the results");
    return object;
}

// One row of three components for each node, divided by `unit`: with a unit of 0.001, a component
// of 0.002 is stored as 2.
std::unique_ptr<ResultSet> toResultSet(const NodalVectors& vectors, double unit) {
    auto set = create<ResultSet>(ClassId::ResultSet);
    set->setSize(static_cast<std::int32_t>(vectors.size()), 3);
    for (std::int32_t node = 0; node < set->getRowCount(); ++node) {
        const Vec3 row = vectors[node] / unit;
        set->setRow(node, {row.data(), 3});
    }
    return set;
}

// One row of a single value for each element, in the order of `values`.
std::unique_ptr<ElementValueSet> toElementSet(const std::vector<double>& values) {
    auto set = create<ElementValueSet>(ClassId::ElementValueSet);
    set->setSize(static_cast<std::int32_t>(values.size()), 1);
    for (std::int32_t element = 0; element < set->getRowCount(); ++element)
        set->setRow(element, {&values[element], 1});
    return set;
}

// The status carries no text, so the reason goes to the console, and callers can return the result
// directly.
SolverStatus noSolution(const char* reason) {
    theQel()->getConsole()->print("No solution: %s\n", reason);
    return SolverStatus::NoSolution;
}

/// Nothing supplies a conductivity or thermal conditions. It is a base of its own because its `solve` has the
/// signature of the static one.
class ThermalSolver : public ITSThermalSolver {
public:
    SolverStatus solve(std::unique_ptr<ResultSet>& /*temperatures*/) override {
        return noSolution("this solver has no thermal analysis");
    }

protected:
    // Protected, so that outside code cannot delete the service through this base.
    ~ThermalSolver() = default;
};

/// Forwards the static `solve` under a name that the thermal one does not share.
class StaticSolver : public ITSLinearStaticSolver {
public:
    SolverStatus solve(std::unique_ptr<ResultSet>& displacements) override { return solveLinearStatic(displacements); }

protected:
    ~StaticSolver() = default;

private:
    virtual SolverStatus solveLinearStatic(std::unique_ptr<ResultSet>& displacements) = 0;
};

/// Forwards the modal `solve` under a name of its own, so that no `solve` hides another in the service.
class ModalSolver : public ITSModalSolver {
public:
    SolverStatus solve(std::vector<std::unique_ptr<ResultSet>>& modes,
                       std::unique_ptr<ModeFrequencies>& frequencies) override {
        return solveModal(modes, frequencies);
    }

protected:
    ~ModalSolver() = default;

private:
    virtual SolverStatus solveModal(std::vector<std::unique_ptr<ResultSet>>& modes,
                                    std::unique_ptr<ModeFrequencies>& frequencies) = 0;
};

// The setters only store what they are given; each solve then reads the environment afresh through
// `run`. The analyses throw to end early, and `run` is where those exceptions become statuses.
class TSSolverService final : public ServiceObject<StaticSolver, ModalSolver, ThermalSolver, ITSTopologySolver> {
public:
    TSSolverService() : ServiceObject("TSSolver") {}

    void setEnvironment(ObjectId environment) override { environment_ = environment; }
    void setProgressFunction(ProgressCallback progress) override { progress_ = progress; }
    void setResultCallback(ResultCallback callback) override { onIteration_ = callback; }

    // The result is built in full before it is assigned, so a failed or cancelled solve leaves the
    // caller's pointer as it was.
    SolverStatus solveLinearStatic(std::unique_ptr<ResultSet>& displacements) override {
        return run([&](const EnvironmentProblem& read, const SolveProgress& progress) {
            displacements = toResultSet(solveStatic(read.problem, progress), read.lengthUnit);
        });
    }

    SolverStatus solveModal(std::vector<std::unique_ptr<ResultSet>>& modes,
                            std::unique_ptr<ModeFrequencies>& frequencies) override {
        return run([&](const EnvironmentProblem& read, const SolveProgress& progress) {
            // Filled in one loop, so that shape i and frequency i belong to the same mode. `modes`
            // is assigned last, once nothing more can throw.
            std::vector<std::unique_ptr<ResultSet>> shapes;
            std::vector<double> hertz;
            for (const Mode& mode : solveModes(read.problem, kModeCount, progress)) {
                // A unit of 1 leaves the shape as the solver scaled it, unlike a displacement,
                // which is converted to the environment's length unit.
                shapes.push_back(toResultSet(mode.shape, 1.0));
                hertz.push_back(mode.frequency);
            }
            frequencies = create<ModeFrequencies>(ClassId::ModeFrequencies);
            frequencies->setFrequencies(hertz);
            modes = std::move(shapes);
        });
    }

    SolverStatus optimize(std::int32_t percentKept, std::int32_t iterations, double& compliance) override {
        // A callback that returns false stops the optimisation by exception, which `run` reports
        // as cancelled. Without a callback the test ends at once and no result set is built.
        const auto show = [this](const std::vector<double>& densities) {
            if (onIteration_ && !onIteration_(toElementSet(densities)))
                throw SolveStopped();
        };
        return run([&](const EnvironmentProblem& read, const SolveProgress& progress) {
            // Dividing by 100.0 keeps the fraction: 30 gives 0.3, where integer division would
            // give 0. `compliance` is written only if the optimisation runs to its return.
            compliance = 2.0 * optimiseTopology(read.problem, percentKept / 100.0, iterations, show, progress);
        });
    }

private:
    /// Runs an analysis of the environment, and turns whatever ends it early into a status.
    template <class Analysis>
    SolverStatus run(const Analysis& analysis) const {
        // A callback that returns 0 asks for a stop. The exception unwinds out of the analysis
        // from wherever it reported its progress; without a callback the analysis runs on.
        const SolveProgress progress = [this](int percent) {
            if (progress_ && progress_(percent, stage::kSolve) == 0)
                throw SolveStopped();
        };
        try {
            // Inside the `try` because this first report may already throw; it lets the caller
            // cancel before the environment is read.
            progress(0);
            // The environment read here is a temporary that lasts until the analysis returns, so
            // the analysis may refer to it but must not keep a reference.
            analysis(readEnvironment(environment_), progress);
            return SolverStatus::Solved;
        } catch (const SolveStopped&) {
            // The handlers are tried in order, so the particular ones must stay ahead of
            // `std::exception`: `std::bad_alloc` derives from it and would otherwise lose its
            // advice on the mesh. A cancellation prints nothing, since it is no failure.
            return SolverStatus::Cancelled;
        } catch (const std::bad_alloc&) {
            return noSolution("memory ran out; try a coarser mesh");
        } catch (const std::exception& error) {
            return noSolution(error.what());
        }
    }

    ObjectId environment_ = 0;
    // Both callbacks may stay null; they are tested before each call.
    ProgressCallback progress_ = nullptr;
    ResultCallback onIteration_ = nullptr;
};

constexpr ClassRegistration kRegistration{.clsid = CLSID_TSSolverService, .description = "TSSolverService Class"};

} // namespace
} // namespace tessara::host

TS_SERVER_ENTRY_POINTS(tessara::host::TSSolverService, tessara::host::kRegistration)
