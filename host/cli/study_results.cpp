// The only file that knows the JSON writer.

#include "host/cli/study_results.h"

#include "host/cli/errors.h"
#include "host/cli/study_units.h"
#include "interfaces/calculations.h"
#include "interfaces/database_access.h"
#include "interfaces/result.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace tessara::host {
namespace {

/// Column 0 of a set, or every column, row after row; NaN where a row is short.
std::vector<double> valuesOf(const ITSResultSet& set, std::int32_t rows, int columns) {
    // Values lie node after node: component k of node n is at n * columns + k, so with three
    // columns the second value of node 2 is at index 7. requireFinite reads the same layout. The
    // callers compare the set's row count with the mesh before they come here, as getRow is asked
    // for each row up to `rows`.
    std::vector<double> values;
    values.reserve(std::size_t(rows) * std::size_t(columns));
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::span<const double> content = set.getRow(row);
        for (int column = 0; column < columns; ++column)
            values.push_back(std::size_t(column) < content.size() ? content[std::size_t(column)]
                                                                  : std::numeric_limits<double>::quiet_NaN());
    }
    return values;
}

// The smallest and largest finite values; NaN and infinities are passed over, so {3, NaN, -1}
// gives {-1, 3}.
std::pair<double, double> rangeOf(const std::vector<double>& values) {
    // Starting from an inverted range, the first finite value sets both ends.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const double value : values)
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    // The range is still inverted when nothing finite was found, also for an empty list. The pair
    // of NaN then becomes null in the summary through numberOrNull.
    return low <= high ? std::pair{low, high} : std::pair{std::nan(""), std::nan("")};
}

// Goes from the result's id to the object that holds its values. An id of 0 stands for no object,
// so a missing result and a result without values both end in the same Failure.
Lookup<ResultSet> resultSetOf(ObjectId result, const std::string& name) {
    const auto object = lookupForRead<TSResult>(result);
    const ObjectId values = object ? object->getResultsObject() : 0;
    auto set = lookupForRead<ResultSet>(values);
    if (!set)
        throw Failure("the engine computed no values for the result " + name + "; run again with --verbose");
    return set;
}

/// Keeps a service loaded while it lives.
class LoadedService {
public:
    // When the load fails the constructor throws and the destructor does not run, so a service
    // that was not loaded is not unloaded either.
    explicit LoadedService(const CLSID& service) : service_(service) {
        if (!theQel()->getServiceManager()->load(service_))
            throw Failure("the engine's stress safety service would not load; build again");
    }
    // A copy would unload the service a second time, while the other holder still counts on it.
    LoadedService(const LoadedService&) = delete;
    LoadedService& operator=(const LoadedService&) = delete;
    ~LoadedService() { theQel()->getServiceManager()->unload(service_); }

private:
    CLSID service_;
};

// Like the first half of resultSetOf, but a missing result gives 0 and leaves the error to the
// caller, which can word it for safety factors.
ObjectId valuesObjectOf(ObjectId result) {
    const auto object = lookupForRead<TSResult>(result);
    return object ? object->getResultsObject() : 0;
}

/// The stresses that a safety factor is computed from, in their own units.
struct SafetyInputs {
    // Both are references: the study and the project must outlive this object, as they do in
    // collectResults, where it is a local.
    const Study& study;
    const StudyProject& project;

    // Searches the results that are not shown as well, since a safety factor may rest on a stress
    // that the study did not ask to see. The first of a type wins, and the study's own results
    // come first in the list. Gives 0 when no result has the type.
    ObjectId resultOf(ResultType type) const {
        for (const EngineResult& result : engineResults(study))
            if (result.type == type)
                return project.resultNamed(result.name);
        return 0;
    }
    ObjectId set(ResultType type) const {
        if (const ObjectId values = valuesObjectOf(resultOf(type)))
            return values;
        // Reached both when the project has no result of this type and when the result has no
        // values object.
        throw Failure("the engine computed no stresses for the safety factors; run again with --verbose");
    }
    /// A limit of the study in the units of the stresses; the study reader asks for it wherever a safety factor
    /// needs it.
    double limit(const std::optional<double>& given, const char* name) const {
        if (!given)
            throw Failure(std::string("the study gives no ") + name + " for its safety factors");
        const double value = *given;
        const auto stresses = lookupForRead<TSResult>(resultOf(ResultType::EquivalentStress));
        // The limit is brought to the stresses rather than the stresses to the limit, so one
        // number is converted instead of one for each node. If the study gives 250 in MPa and the
        // stresses are kept in Pa, the engine gets 250,000,000. Without an equivalent stress to
        // ask, the drawing's units are taken.
        const std::int32_t system = stresses ? stresses->getUnitSystem() : kDrawingUnitSystem;
        return StudyUnits(study.unitSystem).toSystem(system, Quantity::Stress, value);
    }
};

// The class is asked of the engine by its id, so the stress safety service must be loaded first;
// collectResults holds it through LoadedService.
template <class Calculation>
std::unique_ptr<Calculation> makeCalculation(ClassId classId) {
    auto calculation = createObject<Calculation>(classId);
    if (!calculation)
        throw Failure("the engine's stress safety service has no class " + std::to_string(std::int32_t(classId)));
    return calculation;
}

// For the theories that compare one stress with the tensile limit. The limit and the input have to
// be set before calculate() is called.
std::unique_ptr<ResultSet> singleLimitSafety(ClassId classId, ResultType input, const SafetyInputs& inputs,
                                             double shareOfLimit = 1.0) {
    auto calculation = makeCalculation<ITSSafetyCalcs>(classId);
    calculation->setLimit(inputs.limit(inputs.study.material.tensileLimit, "tensile_limit"));
    // The share applies to the shear calculation alone; for the other classes the cast gives null
    // and `shareOfLimit` has no effect. With a tensile limit of 250 and a share of 0.5, shear may
    // reach 125.
    if (auto* shear = dynamic_cast<ITSMaxShearCalcs*>(calculation.get()))
        shear->setLimitFactor(shareOfLimit);
    calculation->setInput(inputs.set(input), 0);
    return calculation->calculate();
}

// Pairs each theory with the stress it judges. A theory without a calculation gives null, which
// safetyResult turns into a Failure.
std::unique_ptr<ResultSet> computeSafety(SafetyTheory theory, const SafetyInputs& inputs) {
    // Shear may reach half the tensile limit, as Tresca's criterion has it.
    constexpr double kShearShareOfLimit = 0.5;
    switch (theory) {
    case SafetyTheory::Tensile:
        return singleLimitSafety(ClassId::MaxTensileStressCalcs, ResultType::MaxPrincipalStress, inputs);
    case SafetyTheory::Equivalent:
        return singleLimitSafety(ClassId::MaxEquivStressCalcs, ResultType::EquivalentStress, inputs);
    case SafetyTheory::Shear:
        return singleLimitSafety(ClassId::MaxShearStressCalcs, ResultType::MaxShearStress, inputs, kShearShareOfLimit);
    case SafetyTheory::CoulombMohr: {
        auto calculation = makeCalculation<ITSCoulombMohrCalcs>(ClassId::CoulombMohrStressCalcs);
        calculation->setTensileLimit(inputs.limit(inputs.study.material.tensileLimit, "tensile_limit"));
        // The study's limit is a magnitude, while compression is negative among the principal
        // stresses, so a limit of 800 is passed on as -800.
        calculation->setCompressiveLimit(-inputs.limit(inputs.study.material.compressiveLimit, "compressive_limit"));
        calculation->setTensileInput(inputs.set(ResultType::MaxPrincipalStress), 0);
        // The minimum principal stress is the most compressive one at a node, hence the partner of
        // the compressive limit, as the maximum is of the tensile one.
        calculation->setCompressiveInput(inputs.set(ResultType::MinPrincipalStress), 0);
        return calculation->calculate();
    }
    case SafetyTheory::None:
        break;
    }
    return nullptr;
}

// The factors are computed here and not read from the project. The calculation and its set are
// released before this returns, hence while the service is still loaded. The unit stays empty, as
// a factor has no dimension.
StudyResult safetyResult(const ResultRequest& request, const SafetyInputs& inputs, std::int32_t nodes) {
    const std::unique_ptr<ResultSet> factors = computeSafety(request.safety, inputs);
    if (!factors || factors->getRowCount() != nodes)
        throw Failure("the safety factors of " + request.name + " could not be computed; run again with --verbose");
    StudyResult result;
    result.values = {request.name, 1, {}};
    result.type = request.type;
    for (std::int32_t row = 0; row < nodes; ++row) {
        const std::span<const double> content = factors->getRow(row);
        // A row too short to hold the factor gives NaN, which requireFinite later reports if an
        // element uses the node.
        result.values.values.push_back(std::size_t(safety_column::kFactor) < content.size()
                                           ? content[safety_column::kFactor]
                                           : std::numeric_limits<double>::quiet_NaN());
    }
    std::tie(result.min, result.max) = rangeOf(result.values.values);
    return result;
}

// Reads a result that the engine computed, checks that it is valid and fits the mesh, and converts
// it to the study's units.
StudyResult engineResult(const ResultRequest& request, const StudyProject& project, const StudyUnits& units,
                         std::int32_t nodes) {
    const ObjectId id = project.resultNamed(request.name);
    const auto object = lookupForRead<TSResult>(id);
    if (!object)
        throw Failure("the project has lost the result " + request.name);
    // A topology result never gets a validity; its values show whether it was computed.
    const bool isTopology = request.engineType == ResultType::Topology;
    if (!isTopology && !(object->getMinValidity() == 1 && object->getMaxValidity() == 1))
        throw Failure("the engine could not compute the result " + request.name + "; run again with --verbose");
    // The row count is compared before the values are copied: a set from another mesh would pair
    // values with the wrong nodes.
    const Lookup<ResultSet> set = resultSetOf(id, request.name);
    if (set->getRowCount() != nodes)
        throw Failure("the values of the result " + request.name + " do not match the mesh");

    StudyResult result;
    result.values = {request.name, 1, valuesOf(*set, nodes, 1)};
    result.type = request.type;
    // A type without a quantity keeps the engine's numbers as they are and gets no unit.
    if (const std::optional<Quantity> quantity = quantityOfResult(request.engineType)) {
        for (double& value : result.values.values)
            value = units.fromSystem(object->getUnitSystem(), *quantity, value);
        result.unit = units.label(*quantity);
    }
    // Taken after the conversion, so that the range is in the same units as the values.
    std::tie(result.min, result.max) = rangeOf(result.values.values);
    // The frequency of a mode is read from the result object's minimum, not from the values at the
    // nodes, and is not converted.
    if (request.engineType == ResultType::FrequencyMode)
        result.frequency = object->getMin();
    return result;
}

// The displacements come from the environment's solution, not from a result object. Further
// columns of the solution are allowed and ignored.
PointArray displacementOf(ObjectId environment, const StudyUnits& units, std::int32_t nodes) {
    const auto holder = lookupForRead<TSEnvironment>(environment);
    const auto solution = lookupForRead<ResultSet>(holder ? holder->getSolution() : 0);
    constexpr int kComponents = 3;
    if (!solution || solution->getRowCount() != nodes || solution->getColumnCount() < kComponents)
        throw Failure("the engine kept no displacements that match the mesh; run again with --verbose");
    PointArray displacement{"displacement", kComponents, valuesOf(*solution, nodes, kComponents)};
    // The solver answers in the drawing's units.
    const double factor = units.lengthFactorFromDrawing();
    for (double& value : displacement.values)
        value *= factor;
    return displacement;
}

// Gives nothing when the parameters are not marked valid, so that a number left in them is not
// taken for an estimate.
std::optional<double> errorPercentOf(ObjectId validation) {
    const auto item = lookupForRead<TSValidationItem>(validation);
    const ValidationParameters parameters = item ? item->getParameters() : ValidationParameters{};
    return parameters.valid ? std::optional(parameters.errorPercent) : std::nullopt;
}

/// Whether an element uses each node: only those are written.
std::vector<bool> usedNodes(const ITSMesh& mesh) {
    // Node numbers in the elements count from 0. The checked at() throws for one beyond the node
    // count instead of writing outside the vector.
    std::vector<bool> isUsed(std::size_t(mesh.getNodeCount()));
    for (std::int32_t element = 0; element < mesh.getElementCount(); ++element)
        for (const std::int32_t node : mesh.getElementNodes(element))
            isUsed.at(std::size_t(node)) = true;
    return isUsed;
}

/// A value that is not finite would be written as a number that means nothing, or as none at all.
void requireFinite(const PointArray& array, const std::vector<bool>& isUsed) {
    // Nodes that no element uses are skipped, since they are not written and their values do not
    // matter. The message counts nodes from 1, so index 0 is reported as node 1.
    const std::size_t components = std::size_t(array.components);
    for (std::size_t node = 0; node < isUsed.size(); ++node)
        for (std::size_t k = 0; k < components && isUsed[node]; ++k)
            if (const double value = array.values.at(node * components + k); !std::isfinite(value))
                throw Failure("the result " + array.name + " is not a finite number at node " +
                              std::to_string(node + 1) +
                              "; the loads or the material lie beyond what double arithmetic carries");
}

// JSON has no NaN or infinity, so such a value is written as null.
nlohmann::json numberOrNull(double value) {
    return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

} // namespace

// Gathers everything first and checks that it is finite at the end, so a caller gets either
// complete results or an exception. `facesLeftOut` is not filled here.
StudyResults collectResults(const Study& study, const StudyProject& project, const ITSMesh& mesh) {
    const StudyUnits units(study.unitSystem);
    StudyResults collected;
    collected.nodes = mesh.getNodeCount();
    collected.elements = mesh.getElementCount();
    const std::vector<bool> isUsed = usedNodes(mesh);
    collected.usedNodes = std::int32_t(std::ranges::count(isUsed, true));
    // The estimate is the static solve's: a database that had one keeps it after the study no longer asks for it.
    if (study.asksForStatic())
        collected.errorPercent = errorPercentOf(project.ids().validation);
    if (collected.errorPercent && !std::isfinite(*collected.errorPercent))
        throw Failure("the error estimate is not a finite number; the loads or the material lie beyond what double "
                      "arithmetic carries");
    const bool hasSafety = std::ranges::any_of(
        study.results, [](const ResultRequest& request) { return request.safety != SafetyTheory::None; });
    // Declared outside the `if` so that the service stays loaded through the loop below and is
    // unloaded on return or when an exception leaves. It is loaded only if some result is a safety
    // factor.
    std::optional<LoadedService> safetyService;
    if (hasSafety)
        safetyService.emplace(CLSID_TSStressSafetyService);
    const SafetyInputs inputs{study, project};
    // One entry for each request, in the study's order; the stresses fetched only for safety
    // factors get none.
    for (const ResultRequest& request : study.results)
        collected.results.push_back(request.safety != SafetyTheory::None
                                        ? safetyResult(request, inputs, collected.nodes)
                                        : engineResult(request, project, units, collected.nodes));
    if (study.asksForStatic())
        collected.displacement = displacementOf(project.ids().environment, units, collected.nodes);
    // The ranges pass over values that are not finite, so a bad node would not show in them; it
    // has to be looked for here.
    for (const StudyResult& result : collected.results) {
        requireFinite(result.values, isUsed);
        if (result.frequency && !std::isfinite(*result.frequency))
            throw Failure("the frequency of " + result.values.name +
                          " is not a finite number; the material lies beyond what double arithmetic carries");
    }
    if (collected.displacement)
        requireFinite(*collected.displacement, isUsed);
    return collected;
}

// Expects results that collectResults has checked: the error estimate and the frequencies are
// written without a test for finite numbers. The ordered JSON type keeps the keys in the order in
// which they are added here.
void writeSummary(std::ostream& out, const Study& study, const std::vector<PlacedCondition>& conditions,
                  const StudyResults& results, const std::vector<StepTime>& steps) {
    nlohmann::ordered_json summary;
    summary["units"] = study.units;
    // Counts the nodes that elements use, so the number agrees with results.vtu and can be lower
    // than the mesh's own count.
    summary["mesh"] = {{"nodes", results.usedNodes}, {"elements", results.elements}};
    summary["faces_left_out"] = nlohmann::ordered_json::array();
    for (const Topoid face : results.facesLeftOut)
        summary["faces_left_out"].push_back(topoidNumber(face));
    summary["error_percent"] = results.errorPercent ? nlohmann::json(*results.errorPercent) : nlohmann::json(nullptr);
    summary["steps"] = nlohmann::ordered_json::array();
    for (const StepTime& step : steps)
        summary["steps"].push_back({{"name", step.name}, {"seconds", step.seconds}});
    // Both arrays are made before the loop, so a study without loads still gets an empty "loads".
    summary["supports"] = nlohmann::ordered_json::array();
    summary["loads"] = nlohmann::ordered_json::array();
    for (const PlacedCondition& placed : conditions) {
        nlohmann::ordered_json entities = nlohmann::ordered_json::array();
        for (const EntityName& name : placed.names)
            entities.push_back({{"entity", entityWord(name.kind)}, {"number", name.number}, {"kind", name.shape}});
        summary[placed.condition->isSupport ? "supports" : "loads"].push_back(
            {{"type", placed.condition->type}, {"entities", std::move(entities)}});
    }
    // The ordered object keeps its members in a vector, so adding another key to `summary` after
    // this could leave `entries` dangling. Add new keys above this line.
    nlohmann::ordered_json& entries = summary["results"] = nlohmann::ordered_json::object();
    for (const StudyResult& result : results.results) {
        // Keyed by name: two results of one name would share an entry, and the later would
        // overwrite the earlier.
        nlohmann::ordered_json& entry = entries[result.values.name];
        entry["type"] = result.type;
        entry["unit"] = result.unit;
        entry["min"] = numberOrNull(result.min);
        entry["max"] = numberOrNull(result.max);
        if (result.frequency)
            entry["frequency"] = *result.frequency;
    }
    // dump() builds the whole text before any of it is written, and throws for a string that is
    // not valid UTF-8, in which case `out` receives nothing.
    out << summary.dump(2) << '\n';
}

} // namespace tessara::host
