#pragma once

// What a branch remembers of each step of a solve: whether it must run again, and the inputs that were current when
// it last ran. A new step state must run and holds zeros.

#include "interfaces/archive.h"
#include "interfaces/id_list.h"
#include "interfaces/task_vector.h"
#include "interfaces/value_key.h"
#include "interfaces/xyz.h"

#include <cstdint>

namespace tessara::validation {

/// The steps of a solve, by the number under which a branch keeps their states.
enum class StepType : std::int32_t {
    Mesher = 0,
    LoadTransfer = 1,
    LinearStaticSolver = 2,
    ModalSolver = 3,
    ThermalSolver = 4,
    TopologySolver = 5,
    LinearStaticPost = 6,
    ModalPost = 7,
    ThermalPost = 8,
    TopologyPost = 9,
    MeshRefiner = 10,
};

inline constexpr int kStepTypeCount = 11;

constexpr bool isStepType(StepType type) {
    return static_cast<std::int32_t>(type) >= 0 && static_cast<std::int32_t>(type) < kStepTypeCount;
}

/// Hears one line of text; what it answers is handed back.
using StatusPrint = int (*)(const char* text);

/// The value of `needsRun` that asks for a run. Any other value means up to date.
inline constexpr std::int32_t kMustRun = 1;
inline constexpr std::int32_t kUpToDate = 0;

/// The record of one step. The stored form of each kind is read under the class version of the branch state that
/// holds it; from class version 5 on each record also starts with a version of its own.
class TSStepState {
public:
    TSStepState() = default;
    TSStepState(const TSStepState&) = default;
    TSStepState& operator=(const TSStepState&) = default;
    virtual ~TSStepState() = default;

    virtual bool save(TSArchive& archive) const = 0;
    /// A record version that is not known is read no further, and the state keeps what it held.
    virtual bool load(TSArchive& archive, std::int32_t classVersion) = 0;
    /// Prints the one status line of the step.
    virtual int describe(StatusPrint print) const = 0;
    /// Copies every field, `needsRun` too, from a state of the same kind; another kind is ignored.
    virtual void copyFrom(const TSStepState& other) = 0;

    bool mustRun() const { return needsRun == kMustRun; }

    std::int32_t needsRun = kMustRun;
};

/// The status line of a step: the first while it must run, the second once it is up to date.
const char* statusLineOf(StepType type, bool mustRun);

/// What every kind of step state shares: its status line, and a copy that takes only a state of its own kind.
template <class Derived, StepType Type, class Base = TSStepState>
class StepStateOf : public Base {
public:
    static constexpr StepType kType = Type;

    int describe(StatusPrint print) const final { return print(statusLineOf(Type, this->mustRun())); }
    void copyFrom(const TSStepState& other) final {
        if (const auto* source = dynamic_cast<const Derived*>(&other))
            static_cast<Derived&>(*this) = *source;
    }
};

/// The environment's rotation and acceleration as a solver state records them.
struct VectorSettings {
    Xyz vectorA{};
    Xyz vectorB{};
    Xyz vectorC{};
};

class MesherStepState final : public StepStateOf<MesherStepState, StepType::Mesher> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;

    /// The prototype's part when the mesh was made.
    ValueKey partKey{};
    double accuracy = 0.0;
    double defeatureSize = 0.0;
    /// Stored as one character: only its low byte survives a save and load, read back with its sign.
    std::int32_t defeatureType = 0;
    /// 1 when the model was meshed adaptively.
    std::int32_t meshFlag = 0;
};

class MeshRefinerStepState final : public StepStateOf<MeshRefinerStepState, StepType::MeshRefiner> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;

    /// The prototype's mesh that was refined.
    std::uint32_t meshId = 0;
    /// The environment's solution when the refinement ran.
    std::uint32_t solutionStamp = 0;
    /// When 1, a new solution makes the refiner run again.
    std::int32_t watchSolution = 0;
};

/// The values of one load or support when its loads were transferred. A flag says whether the load has that value.
struct LoadRecord {
    std::uint32_t loadId = 0;
    double value1 = 0.0;
    double value2 = 0.0;
    double value3 = 0.0;
    std::uint8_t hasValue1 = 0;
    std::uint8_t hasValue2 = 0;
    std::uint8_t hasValue3 = 0;
};

class LoadTransferStepState final : public StepStateOf<LoadTransferStepState, StepType::LoadTransfer> {
public:
    static constexpr int kInitialRoom = 5;

    LoadTransferStepState() { records_.reserve(kInitialRoom); }

    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;

    /// The room stays.
    void clearRecords() { records_.clear(); }
    void appendRecord(const LoadRecord& record) { records_.push_back(record); }
    /// The first record of the load; null when there is none.
    const LoadRecord* findRecord(std::uint32_t loadId) const;
    const TaskVector<LoadRecord>& records() const { return records_; }

    /// The mesh onto which the loads were transferred.
    std::uint32_t meshId = 0;
    /// The drawing's unit system, into which the loads were converted.
    std::int32_t drawingUnitSystem = 0;

private:
    TaskVector<LoadRecord> records_;
};

/// What the four solvers share: the load table and the material they solved with, and how many requests of their
/// kind the branch had.
class SolverStepState : public TSStepState {
public:
    std::uint32_t loadTableId = 0;
    double material1 = 0.0;
    double material2 = 0.0;
    double material3 = 0.0;
    double material4 = 0.0;
    std::uint16_t requestCount = 0;
};

/// The solvers that also see temperatures and the environment's vectors.
class BodyLoadSolverStepState : public SolverStepState {
public:
    double firstTemperature = 0.0;
    double secondTemperature = 0.0;
    VectorSettings vectors{};
    /// 1 when the temperatures apply.
    std::uint16_t temperatureSwitch = 0;
};

class LinearStaticSolverStepState final
    : public StepStateOf<LinearStaticSolverStepState, StepType::LinearStaticSolver, BodyLoadSolverStepState> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;
};

class ModalSolverStepState final : public StepStateOf<ModalSolverStepState, StepType::ModalSolver, SolverStepState> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;
};

class ThermalSolverStepState final
    : public StepStateOf<ThermalSolverStepState, StepType::ThermalSolver, SolverStepState> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;
};

class TopologySolverStepState final
    : public StepStateOf<TopologySolverStepState, StepType::TopologySolver, BodyLoadSolverStepState> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;

    /// The scalar control value of the branch's last topology result.
    double controlValue = 0.0;
};

class LinearStaticPostStepState final : public StepStateOf<LinearStaticPostStepState, StepType::LinearStaticPost> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;

    /// The environment's solution that was posted.
    std::uint32_t solutionStamp = 0;
};

class ModalPostStepState final : public StepStateOf<ModalPostStepState, StepType::ModalPost> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;

    /// The modal solution that was posted.
    std::uint32_t modeStamp = 0;
};

class ThermalPostStepState final : public StepStateOf<ThermalPostStepState, StepType::ThermalPost> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;

    std::uint32_t solutionStamp = 0;
};

class TopologyPostStepState final : public StepStateOf<TopologyPostStepState, StepType::TopologyPost> {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t classVersion) override;
};

} // namespace tessara::validation
