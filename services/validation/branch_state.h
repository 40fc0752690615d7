#pragma once

#include "interfaces/persistent_object.h"
#include "services/validation/step_states.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessara::validation {

/// The database group that lists every stored branch state.
inline constexpr const char* kBranchStateGroup = "valbranchstates";

/// One object of a branch, with the class under which the branch counts it.
struct BranchMember {
    ObjectId id = 0;
    ClassId classId = ClassId::None;
};

/// The stored state of one analysis branch: the objects it is made of, and a state for each step of a solve.
/// Members may repeat; every search takes the first match.
class FABranchState final : public TSPersistentObject {
public:
    static constexpr std::int32_t kVersion = 6;

    FABranchState();

    /// In task memory, like everything that one library makes and another frees.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    bool save(TSArchive& archive) const override;
    /// Reads the layout of the stored class version; another version reads nothing and still succeeds.
    bool load(TSArchive& archive, std::int32_t version) override;
    int dump(PrintFunction print) const override;

    /// These three ignore a type that is no step: it needs to run and is never up to date.
    void markToRun(StepType type);
    std::int32_t needsRun(StepType type) const;
    bool isUpToDate(StepType type) const;

    /// Null for a type that is no step.
    TSStepState* step(StepType type);
    const TSStepState* step(StepType type) const;
    /// These two copy through TSStepState::copyFrom, so the target must be of the step's kind.
    void copyStepOut(StepType type, TSStepState& target) const;
    void copyStepIn(StepType type, const TSStepState& source);

    MesherStepState& mesher() { return mesher_; }
    MeshRefinerStepState& refiner() { return refiner_; }
    LoadTransferStepState& loadTransfer() { return loadTransfer_; }
    LinearStaticSolverStepState& linearStaticSolver() { return linearStaticSolver_; }
    ModalSolverStepState& modalSolver() { return modalSolver_; }
    ThermalSolverStepState& thermalSolver() { return thermalSolver_; }
    TopologySolverStepState& topologySolver() { return topologySolver_; }
    const MesherStepState& mesher() const { return mesher_; }
    const MeshRefinerStepState& refiner() const { return refiner_; }
    const LoadTransferStepState& loadTransfer() const { return loadTransfer_; }
    const LinearStaticSolverStepState& linearStaticSolver() const { return linearStaticSolver_; }
    const ModalSolverStepState& modalSolver() const { return modalSolver_; }
    const ThermalSolverStepState& thermalSolver() const { return thermalSolver_; }
    const TopologySolverStepState& topologySolver() const { return topologySolver_; }
    LinearStaticPostStepState& linearStaticPost() { return linearStaticPost_; }
    ModalPostStepState& modalPost() { return modalPost_; }
    ThermalPostStepState& thermalPost() { return thermalPost_; }
    const LinearStaticPostStepState& linearStaticPost() const { return linearStaticPost_; }
    const ModalPostStepState& modalPost() const { return modalPost_; }
    const ThermalPostStepState& thermalPost() const { return thermalPost_; }

    void addMember(ObjectId id, ClassId classId);
    /// The index must be below memberCount().
    BranchMember memberAt(int index) const { return members_[index]; }
    /// 0 when there is none.
    ObjectId memberOfClass(ClassId classId) const;
    /// ClassId::None when there is none.
    ClassId classOfMember(ObjectId id) const;
    bool hasMember(ObjectId id) const;
    /// Removes the first member with that id, keeping the order of the others.
    void removeMember(ObjectId id);
    /// Removes every member whose class the predicate accepts.
    template <class Predicate>
    void removeMembersOfClass(Predicate accepts) {
        std::erase_if(members_, [&](const BranchMember& member) { return accepts(member.classId); });
    }
    int memberCount() const { return static_cast<int>(members_.size()); }
    const TaskVector<BranchMember>& members() const { return members_; }

private:
    MesherStepState mesher_;
    MeshRefinerStepState refiner_;
    LoadTransferStepState loadTransfer_;
    LinearStaticSolverStepState linearStaticSolver_;
    ModalSolverStepState modalSolver_;
    ThermalSolverStepState thermalSolver_;
    TopologySolverStepState topologySolver_;
    LinearStaticPostStepState linearStaticPost_;
    ModalPostStepState modalPost_;
    ThermalPostStepState thermalPost_;
    TopologyPostStepState topologyPost_;
    TaskVector<BranchMember> members_;
};

} // namespace tessara::validation
