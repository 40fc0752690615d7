/*
 * Writes into the step states of a branch the inputs that each step has just used, so that later
 * changes can be told from them. Each mark function hands markStepDone a callback that fills the
 * state of its step with values read from the database at that moment. The solver marks share
 * recordSolver, and the linear-static and topology solvers add the body loads. The request count
 * updates and setRefinerWatch go through updateStep instead and write a single field. In most
 * helpers an object that cannot be read leaves the fields that depend on it as they were.
 */
#include "interfaces/hierarchy.h"
#include "interfaces/result.h"
#include "services/validation/analysis_branch.h"
#include "services/validation/branch_inputs.h"
#include "services/validation/mesh_links.h"
#include "services/validation/step_access.h"

#include <limits>

namespace tessara::validation {
namespace {

// Keeps the low 16 bits and does not clamp: 65535 stays 65535, 65536 becomes 0 and 65537 becomes
// 1. Two counts that lie 65536 apart are therefore recorded as equal.
std::uint16_t cutTo16Bits(std::int64_t value) {
    return static_cast<std::uint16_t>(value & std::numeric_limits<std::uint16_t>::max());
}

void recordMaterial(const AnalysisBranch& branch, SolverStepState& step) {
    // The four values are replaced together or not at all, so a record never mixes two materials.
    if (const auto values = materialValuesOf(branch.material())) {
        step.material1 = (*values)[0];
        step.material2 = (*values)[1];
        step.material3 = (*values)[2];
        step.material4 = (*values)[3];
    }
}

void recordLoadTable(const AnalysisBranch& branch, SolverStepState& step) {
    if (const auto table = readValue(branch.environment(), &TSEnvironment::getLoadTable))
        step.loadTableId = *table;
}

void recordBodyLoads(const AnalysisBranch& branch, BodyLoadSolverStepState& step) {
    const auto environment = lookupForRead<TSEnvironment>(branch.environment());
    if (!environment)
        return;
    const TemperatureSettings settings = environment->getSettings();
    step.temperatureSwitch = cutTo16Bits(settings.temperatureSwitch);
    step.firstTemperature = settings.firstTemperature;
    step.secondTemperature = settings.secondTemperature;
    const VectorsBC rotation = environment->getVectorsBC();
    // The first vector has its own getter, while the other two come together from getVectorsBC.
    // Their order in the record is A, B, C.
    step.vectors = {environment->getVectorA(), rotation.b, rotation.c};
}

void recordSolver(const AnalysisBranch& branch, SolverStepState& step, AnalysisKind kind) {
    recordLoadTable(branch, step);
    recordMaterial(branch, step);
    step.requestCount = cutTo16Bits(branch.countRequests(kind));
}

/// The control value of the validation's last topology result; 0 without one.
double lastTopologyControlValue(const AnalysisBranch& branch) {
    const auto children = readValue(branch.validation(), &TSValidationItem::getChildren);
    double value = 0.0;
    // An unreadable validation gives an empty list and so the value 0. value_or returns the list
    // by value, and the loop keeps that temporary alive until it ends.
    for (const ObjectId child : children.value_or(TSIdList()))
        if (const auto result = lookupForRead<TSResult>(child);
            result && resultTypeHasKind(result->getResultType(), AnalysisKind::Topology))
            value = result->getScalarControlValue().value_or(0.0);
    return value;
}

template <class State>
void recordSolutionStamp(const AnalysisBranch& branch, State& step) {
    if (const auto solution = readValue(branch.environment(), &TSEnvironment::getSolution))
        step.solutionStamp = *solution;
}

template <class State>
void updateRequestCount(const AnalysisBranch& branch, StepType type, AnalysisKind kind) {
    // Counts the requests afresh instead of adding or subtracting one, so a repeated call does no
    // harm to the count.
    updateStep<State>(branch, type, [&](State& step) { step.requestCount = cutTo16Bits(branch.countRequests(kind)); });
}

} // namespace

void AnalysisBranch::markMesherDone() {
    markStepDone<MesherStepState>(*this, StepType::Mesher, [this](MesherStepState& step) {
        // The call needs this-> because the new variable model hides the member function of the
        // same name within its own initializer.
        if (const auto model = lookupForRead<TSModel>(this->model())) {
            step.accuracy = model->getAccuracy();
            const Defeature defeature = model->getDefeature();
            step.defeatureType = defeature.type;
            step.defeatureSize = defeature.size;
            step.meshFlag = model->getMeshFlag() ? 1 : 0;
        }
        // Stands outside the test of the model, so the part is recorded even when the model cannot
        // be read.
        if (const auto part = readValue(prototype(), &TSPrototype::getPartReference))
            step.partKey = *part;
    });
}

void AnalysisBranch::markRefinerDone(bool lastPass) {
    markStepDone<MeshRefinerStepState>(*this, StepType::MeshRefiner, [&](MeshRefinerStepState& step) {
        // The lookup only tests that the prototype can be read; otherwise the mesh id recorded
        // before stays.
        if (lookupForRead<TSPrototype>(prototype()))
            step.meshId = prototypeMeshOf(prototype());
        recordSolutionStamp(*this, step);
        // Only the last pass switches the watch off. After an earlier pass it is 1, the same value
        // that setRefinerWatch sets.
        step.watchSolution = lastPass ? 0 : 1;
    });
}

void AnalysisBranch::markLoadTransferDone() {
    markStepDone<LoadTransferStepState>(*this, StepType::LoadTransfer, [this](LoadTransferStepState& step) {
        if (const auto unitSystem = readValue(drawing(), &TSDrawing::getUnitSystem))
            step.drawingUnitSystem = *unitSystem;
        const auto contained = readValue(environment(), &TSEnvironment::getContainedObjects);
        // The unit system is already recorded at this point, while the mesh id and the load
        // records keep their earlier contents.
        if (!contained)
            return;
        step.meshId = loadMeshOf(environment());
        // Appending without clearing would leave the records of the previous run in front: two old
        // and three new loads would give five records.
        step.clearRecords();
        // Every contained object gets a record, in the order of the list, even one without any
        // load values.
        for (const ObjectId load : *contained)
            step.appendRecord(loadRecordOf(load));
    });
}

void AnalysisBranch::markLinearStaticSolverDone() {
    markStepDone<LinearStaticSolverStepState>(*this, StepType::LinearStaticSolver,
                                              [this](LinearStaticSolverStepState& step) {
                                                  recordBodyLoads(*this, step);
                                                  recordSolver(*this, step, AnalysisKind::LinearStatic);
                                              });
}

void AnalysisBranch::markModalSolverDone() {
    markStepDone<ModalSolverStepState>(*this, StepType::ModalSolver, [this](ModalSolverStepState& step) {
        // Unlike the linear-static and topology marks, this one and the thermal one record no
        // temperatures or vectors.
        recordSolver(*this, step, AnalysisKind::Modal);
    });
}

void AnalysisBranch::markThermalSolverDone() {
    markStepDone<ThermalSolverStepState>(*this, StepType::ThermalSolver, [this](ThermalSolverStepState& step) {
        recordSolver(*this, step, AnalysisKind::Thermal);
    });
}

void AnalysisBranch::markTopologySolverDone() {
    markStepDone<TopologySolverStepState>(*this, StepType::TopologySolver, [this](TopologySolverStepState& step) {
        recordBodyLoads(*this, step);
        recordSolver(*this, step, AnalysisKind::Topology);
        // Only this solver also records the control value, which comes from the validation; its
        // other object values come from the environment and the material.
        step.controlValue = lastTopologyControlValue(*this);
    });
}

void AnalysisBranch::markLinearStaticPostDone() {
    markStepDone<LinearStaticPostStepState>(*this, StepType::LinearStaticPost, [this](LinearStaticPostStepState& step) {
        recordSolutionStamp(*this, step);
    });
}

void AnalysisBranch::markModalPostDone() {
    markStepDone<ModalPostStepState>(*this, StepType::ModalPost, [this](ModalPostStepState& step) {
        // The stamp comes from the solution entry here, not from getSolution as in the
        // linear-static and thermal posts.
        if (const auto entry = readValue(environment(), &TSEnvironment::getSolutionEntry))
            step.modeStamp = entry->solution;
    });
}

void AnalysisBranch::markThermalPostDone() {
    markStepDone<ThermalPostStepState>(*this, StepType::ThermalPost,
                                       [this](ThermalPostStepState& step) { recordSolutionStamp(*this, step); });
}

void AnalysisBranch::markTopologyPostDone() {
    // This step records no inputs, so the callback is empty and only the marking itself takes
    // place.
    markStepDone<TopologyPostStepState>(*this, StepType::TopologyPost, [](TopologyPostStepState&) {});
}

void AnalysisBranch::updateLinearStaticRequestCount() {
    updateRequestCount<LinearStaticSolverStepState>(*this, StepType::LinearStaticSolver, AnalysisKind::LinearStatic);
}

void AnalysisBranch::updateModalRequestCount() {
    updateRequestCount<ModalSolverStepState>(*this, StepType::ModalSolver, AnalysisKind::Modal);
}

void AnalysisBranch::updateThermalRequestCount() {
    updateRequestCount<ThermalSolverStepState>(*this, StepType::ThermalSolver, AnalysisKind::Thermal);
}

void AnalysisBranch::updateTopologyRequestCount() {
    updateRequestCount<TopologySolverStepState>(*this, StepType::TopologySolver, AnalysisKind::Topology);
}

void AnalysisBranch::setRefinerWatch() {
    // The recorded mesh id and solution stamp stay untouched; markRefinerDone sets the watch back
    // to 0 on a last pass.
    updateStep<MeshRefinerStepState>(*this, StepType::MeshRefiner,
                                     [](MeshRefinerStepState& step) { step.watchSolution = 1; });
}

} // namespace tessara::validation
