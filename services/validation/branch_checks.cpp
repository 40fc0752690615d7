/*
 * Compares the inputs that steps recorded at their last run with the objects as they are now, and
 * marks the steps whose inputs differ. A step already marked to run is passed over, and no check
 * here clears a mark or records a new input. Most of the work is gathered in a StepSet, so that
 * one markToRun call covers a whole check. Lookups released by hand are released before that call.
 * checkPrototype ends by running checkMaterial, since the material is reached through the
 * prototype.
 */
#include "interfaces/hierarchy.h"
#include "interfaces/result.h"
#include "services/validation/analysis_branch.h"
#include "services/validation/branch_inputs.h"
#include "services/validation/mesh_links.h"
#include "services/validation/step_access.h"

#include <bit>
#include <cstdint>

namespace tessara::validation {
namespace {

/// Vector settings compare by their bytes, so that even a change of the sign of a zero counts.
bool bytesDiffer(const Xyz& current, const Xyz& recorded) {
    using Bytes = std::array<std::uint64_t, 3>;
    // A NaN with unchanged bytes counts as unchanged here, where a plain comparison of doubles
    // would report a change at every check.
    return std::bit_cast<Bytes>(current) != std::bit_cast<Bytes>(recorded);
}

// Compares by value, unlike bytesDiffer, so a vector of negative zeros is zero too.
bool isZero(const Xyz& vector) {
    return vector[0] == 0.0 && vector[1] == 0.0 && vector[2] == 0.0;
}

// Values are paired by position, so materialValuesOf must give them in the order of material1 to
// material4.
bool materialChanged(const std::array<double, 4>& current, const SolverStepState& recorded) {
    const std::array<double, 4> before{recorded.material1, recorded.material2, recorded.material3, recorded.material4};
    for (std::size_t index = 0; index < current.size(); ++index)
        if (materialDiffers(current[index], before[index]))
            return true;
    return false;
}

bool bodyLoadsChanged(const TSEnvironment& environment, const BodyLoadSolverStepState& recorded) {
    const TemperatureSettings settings = environment.getSettings();
    if (settings.temperatureSwitch != recorded.temperatureSwitch)
        return true;
    // The switches are equal by now. Temperatures count only while it is on: with it off, a first
    // temperature going from 20 to 30 puts nothing out of date.
    if (settings.temperatureSwitch == TemperatureSettings::kOn &&
        (settings.firstTemperature != recorded.firstTemperature ||
         settings.secondTemperature != recorded.secondTemperature))
        return true;
    const VectorsBC rotation = environment.getVectorsBC();
    // Without an angular velocity the point on the axis means nothing.
    return bytesDiffer(environment.getVectorA(), recorded.vectors.vectorA) ||
           bytesDiffer(rotation.b, recorded.vectors.vectorB) ||
           (!isZero(rotation.b) && bytesDiffer(rotation.c, recorded.vectors.vectorC));
}

// A value counts only when its flag is 1. If hasValue2 is 0 on both sides, a value2 of 5 against 7
// is no difference, but a flag going from 0 to 1 is one whatever the values.
bool recordDiffers(const LoadRecord& current, const LoadRecord& recorded) {
    return current.hasValue1 != recorded.hasValue1 || current.hasValue2 != recorded.hasValue2 ||
           current.hasValue3 != recorded.hasValue3 || (current.hasValue1 == 1 && current.value1 != recorded.value1) ||
           (current.hasValue2 == 1 && current.value2 != recorded.value2) ||
           (current.hasValue3 == 1 && current.value3 != recorded.value3);
}

} // namespace

void AnalysisBranch::checkMaterial() {
    const Transaction transaction;
    const auto values = materialValuesOf(material());
    auto current = state();
    if (!current)
        return;
    StepSet due;
    // These pointers lead into the state held by current, so it may be released only after the
    // last loop over them.
    const std::array<std::pair<StepType, const SolverStepState*>, 4> solvers{
        {{StepType::LinearStaticSolver, &current->linearStaticSolver()},
         {StepType::ModalSolver, &current->modalSolver()},
         {StepType::ThermalSolver, &current->thermalSolver()},
         {StepType::TopologySolver, &current->topologySolver()}}};
    // A solve made with a material that has gone stands for none: it must run again once there is one.
    if (!values) {
        for (const auto& [type, solver] : solvers)
            if (!solver->mustRun())
                due.add(type);
        current.release();
        markToRun(*this, due);
        return;
    }
    for (const auto& [type, solver] : solvers)
        if (!solver->mustRun() && materialChanged(*values, *solver)) {
            due.add(type);
            // With an adaptive mesh the load transfer starts the solve over.
            if (type == StepType::LinearStaticSolver && current->mesher().meshFlag == 1)
                due.add(StepType::LoadTransfer);
        }
    current.release();
    markToRun(*this, due);
}

void AnalysisBranch::checkDrawing() {
    const auto transfer = readStep<LoadTransferStepState>(*this, StepType::LoadTransfer);
    const auto unitSystem = readValue(drawing(), &TSDrawing::getUnitSystem);
    if (transfer && !transfer->mustRun() && unitSystem && *unitSystem != transfer->drawingUnitSystem)
        markToRun(*this, {StepType::LoadTransfer});
}

// The load transfer is marked along with the mesher because its loads are carried onto the mesh.
// If the mesher is already marked, the model is not compared at all.
void AnalysisBranch::checkModel() {
    const auto mesher = readStep<MesherStepState>(*this, StepType::Mesher);
    auto model = lookupForRead<TSModel>(this->model());
    if (!mesher || mesher->mustRun() || !model)
        return;
    const Defeature defeature = model->getDefeature();
    // The recorded flag is a number, so the model's bool is turned into 1 or 0 first: switching
    // adaptive meshing on compares 1 with 0 and marks both steps.
    const bool changed = model->getAccuracy() != mesher->accuracy || defeature.type != mesher->defeatureType ||
                         defeature.size != mesher->defeatureSize || (model->getMeshFlag() ? 1 : 0) != mesher->meshFlag;
    model.release();
    if (changed)
        markToRun(*this, {StepType::Mesher, StepType::LoadTransfer});
}

// Without a readable prototype or state it returns early, and the material is not checked either.
void AnalysisBranch::checkPrototype() {
    const auto part = readValue(prototype(), &TSPrototype::getPartReference);
    auto current = state();
    if (!part || !current)
        return;
    // A copy, so that the state can be released before the lookups of meshes below and still be
    // compared with them.
    const FABranchState recorded = *current;
    current.release();
    StepSet due;
    // A prototype that comes in for another, with its part but without its mesh, must be meshed as well.
    if (!recorded.mesher().mustRun() &&
        (part->value != recorded.mesher().partKey.value || prototypeMeshOf(prototype()) == 0)) {
        due.add(StepType::Mesher);
        due.add(StepType::LoadTransfer);
    }
    if (!recorded.refiner().mustRun() && prototypeMeshOf(prototype()) != recorded.refiner().meshId)
        due.add(StepType::MeshRefiner);
    if (!recorded.loadTransfer().mustRun() && loadMeshOf(environment()) != recorded.loadTransfer().meshId)
        due.add(StepType::LoadTransfer);
    markToRun(*this, due);
    // Reads the state afresh and adds marks for the solvers, which the comparisons above leave
    // alone.
    checkMaterial();
}

// A load that the last transfer did not see has changed as much as one whose values differ.
void AnalysisBranch::checkLoad(ObjectId load) {
    const Transaction transaction;
    const auto transfer = readStep<LoadTransferStepState>(*this, StepType::LoadTransfer);
    if (!transfer || transfer->mustRun())
        return;
    const LoadRecord* recorded = transfer->findRecord(load);
    // The order matters: a load without a record is settled by the first test, so the null pointer
    // is never dereferenced.
    if (!recorded || recordDiffers(loadRecordOf(load), *recorded))
        markToRun(*this, {StepType::LoadTransfer});
}

// Follows what the steps feed one another through the environment: mesh to load transfer, load
// table to solvers, solution to posts. After a step has replaced one of these, this check finds
// the later steps that still hold the old one.
void AnalysisBranch::checkEnvironment() {
    const Transaction transaction;
    auto current = state();
    if (!current)
        return;
    const FABranchState recorded = *current;
    current.release();
    const ObjectId environmentId = environment();
    StepSet due;

    const MeshRefinerStepState& refiner = recorded.refiner();
    const auto solution = readValue(environmentId, &TSEnvironment::getSolution);
    // A new solution counts only while watchSolution is 1. With a recorded stamp of 12 and a
    // current solution of 15, the refiner becomes due under the watch and stays up to date without
    // it; a changed mesh makes it due either way.
    if (!refiner.mustRun() && (prototypeMeshOf(environmentId) != refiner.meshId ||
                               (solution.value_or(0) != refiner.solutionStamp && refiner.watchSolution == 1)))
        due.add(StepType::MeshRefiner);
    if (!recorded.loadTransfer().mustRun() && loadMeshOf(environmentId) != recorded.loadTransfer().meshId)
        due.add(StepType::LoadTransfer);

    auto environment = lookupForRead<TSEnvironment>(environmentId);
    // When the environment cannot be read, the solvers and posts keep their marks as they are.
    if (environment) {
        const std::array<std::pair<StepType, const SolverStepState*>, 4> solvers{
            {{StepType::LinearStaticSolver, &recorded.linearStaticSolver()},
             {StepType::ModalSolver, &recorded.modalSolver()},
             {StepType::ThermalSolver, &recorded.thermalSolver()},
             {StepType::TopologySolver, &recorded.topologySolver()}}};
        const ObjectId loadTable = environment->getLoadTable();
        for (const auto& [type, solver] : solvers)
            if (!solver->mustRun() && loadTable != solver->loadTableId)
                due.add(type);
        // A solver marked for its load table above is not looked at again.
        const std::array<std::pair<StepType, const BodyLoadSolverStepState*>, 2> bodyLoadSolvers{
            {{StepType::LinearStaticSolver, &recorded.linearStaticSolver()},
             {StepType::TopologySolver, &recorded.topologySolver()}}};
        // With an adaptive mesh the load transfer is marked in place of the solver, which becomes
        // due itself once the environment's load table is no longer the one it recorded. The modal
        // and thermal solvers are not compared with body loads.
        for (const auto& [type, solver] : bodyLoadSolvers)
            if (!solver->mustRun() && !due.contains(type) && bodyLoadsChanged(*environment, *solver))
                due.add(recorded.mesher().meshFlag == 1 ? StepType::LoadTransfer : type);

        // Modal solutions have an entry of their own, so a new static solution does not put the
        // modal post out of date, nor the reverse.
        const SolutionEntry modal = environment->getSolutionEntry();
        // A solution that has been taken away reads as 0, which differs from any other recorded
        // stamp and so marks the post.
        if (!recorded.linearStaticPost().mustRun() && solution.value_or(0) != recorded.linearStaticPost().solutionStamp)
            due.add(StepType::LinearStaticPost);
        if (!recorded.modalPost().mustRun() && modal.solution != recorded.modalPost().modeStamp)
            due.add(StepType::ModalPost);
        if (!recorded.thermalPost().mustRun() && solution.value_or(0) != recorded.thermalPost().solutionStamp)
            due.add(StepType::ThermalPost);
    }
    environment.release();
    markToRun(*this, due);
}

void AnalysisBranch::checkTopologyResult(ObjectId result) {
    const auto solver = readStep<TopologySolverStepState>(*this, StepType::TopologySolver);
    const auto value = readValue(result, &TSResult::getScalarControlValue);
    // Two tests before the comparison: the result must be readable, and it must have a control
    // value. If either fails, the solver keeps its state.
    if (solver && !solver->mustRun() && value && *value && **value != solver->controlValue)
        markToRun(*this, {StepType::TopologySolver});
}

// Compares nothing, so it also serves when the contents have changed while the recorded part key
// and mesh id still match.
void AnalysisBranch::markMeshOutOfDate() {
    markToRun(*this, {StepType::Mesher, StepType::LoadTransfer});
}

} // namespace tessara::validation
