#include "services/validation/solver_calls.h"

#include "interfaces/answers.h"
#include "interfaces/database_access.h"
#include "interfaces/event_dispatcher.h"
#include "interfaces/hierarchy.h"
#include "interfaces/mesh.h"
#include "interfaces/result.h"
#include "interfaces/service_manager.h"
#include "interfaces/solver.h"
#include "platform/message_queue.h"
#include "services/validation/adaptive_settings.h"
#include "services/validation/mesh_links.h"
#include "services/validation/object_interface.h"
#include "services/validation/result_posts.h"
#include "services/validation/step_progress.h"

#include <strings.h>

#include <vector>

namespace tessara::validation {
namespace {

constexpr const char* kNoStaticSolver = "FAILED to load TSQTVSAL service\n";
constexpr const char* kNoModalSolver = "FAILED to load TSQTV service\n";
/// The edition in which an optimisation is not shown while it runs.
constexpr const char* kEditionWithoutLivePlot = "Tessara for Quorin";
constexpr std::int32_t kOptimisationIterations = 10;

/// What the topology solver's callback works on while one optimisation runs.
struct TopologyContext {
    BranchObjects branch;
    ObjectId result = 0;
    ObjectId nodalSet = 0;
};

struct ValidationState {
    ErrorEstimate estimate;
    TopologyContext topology;
};

ValidationState& state() {
    static ValidationState instance;
    return instance;
}

void setValidationParameters(ObjectId validation, const ValidationParameters& parameters) {
    if (const auto write = lookupForWrite<TSValidationItem>(validation))
        write->setParameters(parameters);
}

/// The estimate belongs to the static solution; a solve of another kind on the same validation leaves it alone.
void resetValidationParameters(ObjectId validation) {
    TSIdList children;
    if (const auto read = lookupForRead<TSValidationItem>(validation))
        children = read->getChildren();
    for (const ObjectId child : children) {
        if (const auto result = lookupForRead<TSResult>(child); result && isLinearStaticResult(result->getResultType()))
            return;
        if (const auto answer = lookupForRead<TSAnswer>(child);
            answer && answer->getCode() >= AnswerCode::Stress1 && answer->getCode() <= AnswerCode::Stress4)
            return;
    }
    setValidationParameters(validation, {});
}

void removeObject(ObjectId id) {
    if (id != 0)
        currentDatabase()->remove(id);
}

StepResult stepResultOf(SolverStatus status) {
    return status == SolverStatus::Solved ? StepResult::Done : StepResult::NoSolution;
}

/// A loaded solver and the interface of one kind; empty when either is missing, which has been reported.
template <class Solver>
struct SolverUse {
    explicit SolverUse(const char* failure) : service(CLSID_TSSolverService), solver(service.query<Solver>()) {
        if (!service)
            tellUser(failure);
    }

    LoadedService service;
    ComPtr<Solver> solver;
};

std::int32_t drawingUnitSystem(ObjectId drawing) {
    const auto read = lookupForRead<TSDrawing>(drawing);
    return read ? read->getUnitSystem() : kNoUnitSystem;
}

std::int32_t modelUnitSystem(ObjectId model) {
    const auto read = lookupForRead<TSModel>(model);
    return read ? read->getDrawingUnitSystem() : 0;
}

void storeStaticSolution(ObjectId environment, ObjectId solution, std::int32_t unitSystem) {
    if (const auto write = lookupForWrite<TSEnvironment>(environment)) {
        write->setSolution(solution);
        write->setSolutionUnitSystem(unitSystem);
    }
}

/// Solves for one kind whose `solve` gives a single set, and stores it as the environment's solution.
template <class Solver>
StepResult solveForSet(const BranchObjects& branch, const char* failure, std::int32_t unitSystem) {
    ObjectId previous = 0;
    if (const auto read = lookupForRead<TSEnvironment>(branch.environment))
        previous = read->getSolution();
    SolverUse<Solver> use(failure);
    if (!use.solver)
        return StepResult::ServiceNotLoaded;
    // A solution that cannot be had must not stand for one of the new inputs.
    removeObject(previous);
    use.solver->setEnvironment(branch.environment);
    use.solver->setProgressFunction(stepProgress);
    std::unique_ptr<ResultSet> solution;
    const StepResult result = stepResultOf(use.solver->solve(solution));
    const ObjectId id = result == StepResult::Done ? addObject(std::move(solution)) : 0;
    storeStaticSolution(branch.environment, id, unitSystem);
    return result == StepResult::Done && id == 0 ? StepResult::Failed : result;
}

TSIdList topologyResults(ObjectId validation) {
    TSIdList children, found;
    if (const auto read = lookupForRead<TSValidationItem>(validation))
        children = read->getChildren();
    for (const ObjectId child : children)
        if (const auto result = lookupForRead<TSResult>(child);
            result && result->getResultType() == ResultType::Topology)
            found.addUnique(child);
    return found;
}

/// The share of the volume to keep, in whole percents; a control value such as 0.29 stored a little short still
/// counts as 29 percent removed.
std::int32_t percentKept(ObjectId result) {
    const auto read = lookupForRead<TSResult>(result);
    const double removed = read ? read->getScalarControlValue().value_or(0.0) : 0.0;
    return 100 - static_cast<std::int32_t>(100.0 * removed + 1e-9);
}

bool showsLivePlot() {
    const std::optional<std::string> edition = readVariable("appname");
    return !edition || strcasecmp(edition->c_str(), kEditionWithoutLivePlot) != 0;
}

void applySetToResult(ObjectId result, ObjectId set) {
    const auto write = lookupForWrite<TSResult>(result);
    if (!write)
        return;
    write->setResultsObject(set);
    if (const auto values = queryObjectInterface<ITSResultSet>(set)) {
        write->setMin(values->getMinimum(0));
        write->setMax(values->getMaximum(0));
    }
}

void updateTopologyResult(TopologyContext& context, const ITSResultSet& densities) {
    removeObject(std::exchange(context.nodalSet, 0));
    std::unique_ptr<ResultSet> nodal = nodalSetFromElementValues(context.branch.environment, densities);
    if (nodal)
        context.nodalSet = addObject(std::move(nodal));
    applySetToResult(context.result, context.nodalSet);
}

std::unique_ptr<TSPlot> makeVolumeReductionPlot(ObjectId result) {
    auto plot = createObject<TSPlot>(ClassId::Plot);
    if (!plot)
        return nullptr;
    plot->setOwner(result);
    plot->setName("Volume Reduction");
    plot->setOptionB(9);
    for (const int index : {3, 4, 5, 7, 2, 6, 1, 8})
        plot->setSwitch(index, false);
    plot->setIntegerList({1, 5, 8});
    plot->setRealList({0.0, 0.4, 0.6, 1.0});
    return plot;
}

/// Shows the iteration at once: the host hears of the new plot and repaints while the optimisation goes on.
void showPlot(ObjectId result) {
    auto plot = makeVolumeReductionPlot(result);
    if (!plot)
        return;
    TSEventDispatcher* dispatcher = theQel()->getEventDispatcher();
    dispatcher->resume();
    {
        const Transaction transaction;
        const ObjectId id = addObject(std::move(plot));
        if (const auto write = lookupForWrite<TSResult>(result))
            write->setOwnedObjects({id});
        currentDatabase()->setGroup("visible", {id});
    }
    requestHostPaint();
    pumpMessages();
    dispatcher->suspend();
}

bool showVolumeReduction(std::unique_ptr<ElementValueSet> densities) {
    TopologyContext& context = state().topology;
    if (densities)
        updateTopologyResult(context, *densities);
    densities.reset();
    if (!showsLivePlot())
        return true;
    removeOwnedObjects({context.result}, OwnedObjects::RemoveAlways);
    showPlot(context.result);
    return true;
}

StepResult optimiseEach(const BranchObjects& branch, const TSIdList& results) {
    SolverUse<ITSTopologySolver> use(kNoStaticSolver);
    if (!use.solver)
        return StepResult::ServiceNotLoaded;
    use.solver->setEnvironment(branch.environment);
    use.solver->setProgressFunction(stepProgress);
    use.solver->setResultCallback(showVolumeReduction);
    TSEventDispatcher* dispatcher = theQel()->getEventDispatcher();
    StepResult outcome = StepResult::Done;
    for (const ObjectId result : results) {
        TopologyContext& context = state().topology;
        context = {branch, result, 0};
        if (const auto read = lookupForRead<TSResult>(result))
            context.nodalSet = read->getResultsObject();
        const std::int32_t kept = percentKept(result);
        double compliance = 0.0;
        dispatcher->resume();
        const SolverStatus status = use.solver->optimize(kept, kOptimisationIterations, compliance);
        dispatcher->suspend();
        if (status != SolverStatus::Solved) {
            outcome = StepResult::NoSolution;
            break;
        }
    }
    state().topology = {};
    // The plots made during the optimisation.
    removeOwnedObjects(results, OwnedObjects::RemoveAlways);
    return outcome;
}

} // namespace

ErrorEstimate& errorEstimate() {
    return state().estimate;
}

StepResult solveLinearStatic(const BranchObjects& branch) {
    const StepResult result =
        solveForSet<ITSLinearStaticSolver>(branch, kNoStaticSolver, drawingUnitSystem(branch.drawing));
    ValidationParameters parameters;
    if (result == StepResult::Done) {
        ErrorEstimate estimate = estimateError(branch);
        if (estimate.elementErrors) {
            parameters = {estimate.percent, true};
            errorEstimate() = std::move(estimate);
        }
    }
    setValidationParameters(branch.validation, parameters);
    return result;
}

StepResult solveModal(const BranchObjects& branch) {
    SolutionEntry previous;
    if (const auto read = lookupForRead<TSEnvironment>(branch.environment))
        previous = read->getSolutionEntry();
    const std::int32_t unitSystem = modelUnitSystem(branch.model);
    StepResult result = StepResult::ServiceNotLoaded;
    if (SolverUse<ITSModalSolver> use(kNoModalSolver); use.solver) {
        removeObject(previous.solution);
        for (const ObjectId mode : previous.modes)
            removeObject(mode);
        use.solver->setEnvironment(branch.environment);
        use.solver->setProgressFunction(stepProgress);
        std::vector<std::unique_ptr<ResultSet>> modes;
        std::unique_ptr<ModeFrequencies> frequencies;
        result = stepResultOf(use.solver->solve(modes, frequencies));
        SolutionEntry entry;
        if (result == StepResult::Done) {
            for (auto& mode : modes)
                entry.modes.add(addObject(std::move(mode)), true);
            entry.solution = addObject(std::move(frequencies));
            if (entry.solution == 0 || entry.modes.contains(0))
                result = StepResult::Failed;
        }
        if (const auto write = lookupForWrite<TSEnvironment>(branch.environment)) {
            write->setSolutionEntry(entry);
            write->setSolutionUnitSystem(unitSystem);
        }
    }
    resetValidationParameters(branch.validation);
    return result;
}

StepResult solveThermal(const BranchObjects& branch) {
    const StepResult result = solveForSet<ITSThermalSolver>(branch, kNoModalSolver, modelUnitSystem(branch.model));
    resetValidationParameters(branch.validation);
    return result;
}

StepResult solveTopology(const BranchObjects& branch) {
    const TSIdList results = topologyResults(branch.validation);
    const StepResult result = results.empty() ? StepResult::Done : optimiseEach(branch, results);
    resetValidationParameters(branch.validation);
    return result;
}

std::unique_ptr<ResultSet> nodalSetFromElementValues(ObjectId environment, const ITSResultSet& elementValues) {
    const auto mesh = queryObjectInterface<ITSMesh>(linkedMeshOf(environment));
    if (!mesh)
        return nullptr;
    auto nodal = createObject<ResultSet>(ClassId::ResultSet);
    if (!nodal)
        return nullptr;
    const std::int32_t nodeCount = mesh->getNodeCount();
    const std::int32_t elementCount = mesh->getElementCount();
    std::vector<double> sums(static_cast<std::size_t>(nodeCount), 0.0);
    std::vector<int> counts(sums.size(), 0);
    const auto valid = [nodeCount](std::int32_t node) { return node >= 0 && node < nodeCount; };

    for (std::int32_t element = 0; element < elementCount; ++element) {
        const std::span<const double> value = elementValues.getRow(element);
        if (value.empty())
            continue;
        const std::span<const std::int32_t> nodes = mesh->getElementNodes(element);
        for (std::size_t corner = 0; corner < nodes.size() && corner < kTetCornerCount; ++corner)
            if (valid(nodes[corner])) {
                sums[static_cast<std::size_t>(nodes[corner])] += value.front();
                ++counts[static_cast<std::size_t>(nodes[corner])];
            }
    }
    for (std::size_t node = 0; node < sums.size(); ++node)
        if (counts[node] > 1)
            sums[node] /= counts[node];

    // A mid-side node takes the mean of its corners in the first element that reaches it.
    for (std::int32_t element = 0; element < elementCount; ++element) {
        const std::span<const std::int32_t> nodes = mesh->getElementNodes(element);
        if (nodes.size() != kTet10NodeCount || !std::ranges::all_of(nodes, valid))
            continue;
        for (std::size_t edge = 0; edge < kTet10EdgeCorners.size(); ++edge) {
            const auto node = static_cast<std::size_t>(nodes[kTetCornerCount + edge]);
            if (counts[node] != 0)
                continue;
            const auto [a, b] = kTet10EdgeCorners[edge];
            sums[node] = 0.5 * (sums[static_cast<std::size_t>(nodes[a])] + sums[static_cast<std::size_t>(nodes[b])]);
            counts[node] = 1;
        }
    }
    nodal->setSize(nodeCount, 1);
    for (std::int32_t node = 0; node < nodeCount; ++node)
        nodal->setRow(node, {&sums[static_cast<std::size_t>(node)], 1});
    return nodal;
}

} // namespace tessara::validation
