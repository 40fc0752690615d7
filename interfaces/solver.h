#pragma once

// The outside solver service: one object that answers an interface for each kind of analysis. Given an environment,
// it reads mesh, load table, material and settings from the current database itself. What it makes is the caller's.

#include "interfaces/progress.h"
#include "interfaces/result_set.h"
#include "interfaces/solutions.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessara {

inline constexpr CLSID CLSID_TSSolverService = makeGuid("0029ABFF-C2F6-11D0-9F97-080036830803");

/// With anything but Solved, the outputs are left alone.
enum class SolverStatus : std::int32_t { Solved = 0, NoSolution = 1, Cancelled = 2 };

/// What the four solver interfaces have in common.
class ITSSolver : public IUnknown {
public:
    virtual void setEnvironment(ObjectId environment) = 0;
    virtual void setProgressFunction(ProgressCallback progress) = 0;

protected:
    ~ITSSolver() = default;
};

class ITSLinearStaticSolver : public ITSSolver {
public:
    static constexpr IID kIid = makeGuid("DFAF533C-43E1-11D0-A1AE-080036830803");

    /// A row for each node: its global displacement in the drawing's units.
    virtual SolverStatus solve(std::unique_ptr<ResultSet>& displacements) = 0;

protected:
    ~ITSLinearStaticSolver() = default;
};

class ITSModalSolver : public ITSSolver {
public:
    static constexpr IID kIid = makeGuid("DFAF533D-43E1-11D0-A1AE-080036830803");

    /// The mode shapes, lowest frequency first, each in the form of a static solution.
    virtual SolverStatus solve(std::vector<std::unique_ptr<ResultSet>>& modes,
                               std::unique_ptr<ModeFrequencies>& frequencies) = 0;

protected:
    ~ITSModalSolver() = default;
};

class ITSThermalSolver : public ITSSolver {
public:
    static constexpr IID kIid = makeGuid("DFAF533E-43E1-11D0-A1AE-080036830803");

    virtual SolverStatus solve(std::unique_ptr<ResultSet>& temperatures) = 0;

protected:
    ~ITSThermalSolver() = default;
};

class ITSTopologySolver : public ITSSolver {
public:
    static constexpr IID kIid = makeGuid("37F880E6-546A-11D0-A1B6-080036830803");

    /// Takes the densities of one iteration: a value from 0 to 1 for each element. An answer of false stops the run.
    using ResultCallback = bool (*)(std::unique_ptr<ElementValueSet> densities);

    virtual void setResultCallback(ResultCallback callback) = 0;
    /// Seeks the stiffest part that keeps so many percent of the volume; `compliance` is that of the last iteration.
    virtual SolverStatus optimize(std::int32_t percentKept, std::int32_t iterations, double& compliance) = 0;

protected:
    ~ITSTopologySolver() = default;
};

} // namespace tessara
