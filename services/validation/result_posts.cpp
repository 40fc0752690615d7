/*
 * Turns solutions into the values that results show and has the stress answers judged. The strain
 * and stress post collects what the validation asks for, then calculates displacement lengths,
 * component sets and principal sets in that order, because the principals are made from the
 * components. It then cuts one column per request out of those sets and stores it in the result.
 * The single-type post takes the same steps for one type but hands the set back instead of storing
 * it. The modal post fills frequency-mode results from the mode shapes, and the error estimate
 * uses the component calculations alone.
 */
#include "services/validation/result_posts.h"

#include "interfaces/answers.h"
#include "interfaces/database_access.h"
#include "interfaces/event_dispatcher.h"
#include "interfaces/hierarchy.h"
#include "interfaces/result.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "services/validation/adaptive_settings.h"
#include "services/validation/mesh_links.h"
#include "services/validation/mesh_requests.h"
#include "services/validation/object_interface.h"
#include "services/validation/step_progress.h"
#include "services/validation/temperatures.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace tessara::validation {
namespace {

/// Where the values of a result type come from.
enum class Source { None, PrincipalStress, ComponentStress, PrincipalStrain, ComponentStrain, Magnitude, Solution };

// Names the set that holds a type's values and the column to take from it. The default,
// Source::None, leads to no set, and the result is then stored as failed.
struct Column {
    Source source = Source::None;
    std::int32_t column = 0;
};

/// The principal columns of the types that count from the equivalent value: equivalent, largest, middle, smallest,
/// maximum shear, intensity.
constexpr std::array<std::int32_t, 6> kPrincipalColumns{principal_column::kEquivalent, principal_column::kLargest,
                                                        principal_column::kMiddle,     principal_column::kSmallest,
                                                        principal_column::kMaxShear,   principal_column::kIntensity};

// The position within a range of types gives the column, so the enumerators of each range must
// follow one another without gaps, in column order. Component and displacement types use the
// position directly. Principal types go through kPrincipalColumns: a type two places after
// EquivalentStress has position 2 and reads principal_column::kMiddle. Those ranges may span six
// types at most, the size of that table.
Column columnOf(ResultType type) {
    const auto n = static_cast<std::int32_t>(type);
    const auto from = [n](ResultType first) { return n - static_cast<std::int32_t>(first); };
    if (type >= ResultType::EquivalentStress && type <= ResultType::StressIntensity)
        return {Source::PrincipalStress, kPrincipalColumns[from(ResultType::EquivalentStress)]};
    if (type >= ResultType::StressXX && type <= ResultType::StressZX)
        return {Source::ComponentStress, from(ResultType::StressXX)};
    if (type >= ResultType::EquivalentStrain && type <= ResultType::StrainIntensity)
        return {Source::PrincipalStrain, kPrincipalColumns[from(ResultType::EquivalentStrain)]};
    if (type >= ResultType::StrainXX && type <= ResultType::StrainZX)
        return {Source::ComponentStrain, from(ResultType::StrainXX)};
    // The magnitude set has a single column, so the column is 0.
    if (type == ResultType::Deformation)
        return {Source::Magnitude, 0};
    if (type >= ResultType::DeformationX && type <= ResultType::DeformationZ)
        return {Source::Solution, from(ResultType::DeformationX)};
    return {};
}

bool isStressAnswer(AnswerCode code) {
    return code >= AnswerCode::Stress1 && code <= AnswerCode::Stress4;
}

/// The post's reports; false when the host asks to stop.
bool goOn(int percent) {
    return stepProgress(percent, stage::kPost) != 0;
}

/// The console line of a step that could not load the calculations.
constexpr const char* kNoCalculations = "FAILED to load TSStrainStress service\n";

/// One post's work: what is asked, the intermediate sets, and what has been made for each result.
class StrainStressPost {
public:
    explicit StrainStressPost(const BranchObjects& branch) : branch_(branch) {}
    StrainStressPost(const StrainStressPost&) = delete;
    StrainStressPost& operator=(const StrainStressPost&) = delete;
    // The component sets are database objects because the principal calculations take their input
    // by id. They are needed only while the post runs, and removing them here covers the early
    // returns too.
    ~StrainStressPost() {
        for (const ObjectId id : {strainSetId_, stressSetId_})
            if (id != 0)
                currentDatabase()->remove(id);
    }

    /// The results and answers of the validation that a static solution serves.
    void collectRequests() {
        // Result ids and requested types are appended together, so the type at position i belongs
        // to the result at position i; wrapResults and storeResults rely on this. Stress answers
        // add no type of their own, so a validation with nothing but answers goes through run
        // without component or principal calculations.
        collectSolution();
        TSIdList children;
        if (const auto validation = lookupForRead<TSValidationItem>(branch_.validation))
            children = validation->getChildren();
        for (const ObjectId child : children) {
            if (const auto result = lookupForRead<TSResult>(child);
                result && isLinearStaticResult(result->getResultType())) {
                resultIds_.addUnique(child);
                requestType(result->getResultType());
            } else if (const auto answer = lookupForRead<TSAnswer>(child);
                       answer && isStressAnswer(answer->getCode())) {
                answerIds_.addUnique(child);
            }
        }
    }

    // No result id goes with this type. The set that wrapResults makes for it is fetched with
    // takeFirstMadeSet.
    void requestOnly(ResultType type) {
        collectSolution();
        requestType(type);
    }

    bool wantsMagnitude() const { return wants(Source::Magnitude); }
    // Also true when only principal values are asked for, since those are calculated from the
    // component sets.
    bool wantsComponents() const { return wantsStrains() || wantsStresses(); }
    bool wantsPrincipals() const { return wants(Source::PrincipalStrain) || wants(Source::PrincipalStress); }
    bool hasAnswers() const { return !answerIds_.empty(); }
    const TSIdList& processedIds() const { return processedIds_; }

    bool makeMagnitude() {
        const auto solution = queryObjectInterface<ITSResultSet>(solutionId_);
        magnitude_ = solution ? makeMagnitudeSet(*solution) : nullptr;
        return magnitude_ != nullptr;
    }

    bool runComponentCalcs() {
        if (solutionId_ == 0)
            return false;
        // Solution, mesh and material must be there before a temperature record is made, so the
        // early returns leave nothing to remove.
        const ObjectId mesh = linkedMeshOf(branch_.environment);
        const ObjectId material = materialOf(branch_.prototype);
        if (mesh == 0 || material == 0)
            return false;
        const ObjectId temperatures = makeTemperatureRecord(branch_.environment);
        const auto calcs = createObject<ITSComponentCalcs>(ClassId::ComponentStrainStressCalcs);
        bool ok = calcs != nullptr;
        if (calcs) {
            prepare(*calcs, mesh, material, temperatures);
            // The requests have to precede calculate, and the sets can be fetched only after it.
            if (wantsStrains())
                calcs->requestStrains();
            if (wantsStresses())
                calcs->requestStresses();
            calcs->calculate();
            // keep stands before `&& ok` so that it runs even after an earlier failure. If the
            // strains fail, the stresses are still put in the database, where the principal
            // calculations and wrapResults can find them.
            if (wantsStrains())
                ok = keep(calcs->getStrainResult(), strainSetId_) && ok;
            if (wantsStresses())
                ok = keep(calcs->getStressResult(), stressSetId_) && ok;
        }
        // The temperature record serves this calculation only and goes whether or not the
        // calculations could be created.
        removeObject(temperatures);
        return ok;
    }

    bool runPrincipalCalcs() {
        const ObjectId mesh = linkedMeshOf(branch_.environment);
        const auto calcs = createObject<ITSPrincipalCalcs>(ClassId::PrincipalStrainStressCalcs);
        if (!calcs)
            return false;
        // One calculation object serves both kinds. Each input is set just before its own result
        // is fetched, so the strain values must be taken before the stress set replaces the input.
        calcs->setMesh(mesh);
        bool ok = mesh != 0;
        if (wants(Source::PrincipalStrain)) {
            // Without a component set there is nothing to calculate from; the principal set stays
            // null, and the line below turns that into a failure. The stresses are still tried
            // when the strains have failed.
            if (strainSetId_ != 0) {
                calcs->setInput(strainSetId_);
                principalStrains_ = calcs->principalStrains();
            }
            ok = principalStrains_ != nullptr && ok;
        }
        if (wants(Source::PrincipalStress)) {
            if (stressSetId_ != 0) {
                calcs->setInput(stressSetId_);
                principalStresses_ = calcs->principalStresses();
            }
            ok = principalStresses_ != nullptr && ok;
        }
        return ok;
    }

    void wrapResults() {
        // These three lookups keep the sets open until the function ends, which the bare pointers
        // answered by sourceOf depend on.
        const auto solution = queryObjectInterface<ITSResultSet>(solutionId_);
        const auto strains = queryObjectInterface<ITSResultSet>(strainSetId_);
        const auto stresses = queryObjectInterface<ITSResultSet>(stressSetId_);
        const auto sourceOf = [&](Source source) -> const ITSResultSet* {
            switch (source) {
            case Source::PrincipalStress:
                return principalStresses_.get();
            case Source::ComponentStress:
                return stresses ? &*stresses : nullptr;
            case Source::PrincipalStrain:
                return principalStrains_.get();
            case Source::ComponentStrain:
                return strains ? &*strains : nullptr;
            case Source::Magnitude:
                return magnitude_.get();
            case Source::Solution:
                return solution ? &*solution : nullptr;
            case Source::None:
                break;
            }
            return nullptr;
        };
        for (const ResultType type : requestedTypes_) {
            const Column column = columnOf(type);
            const ITSResultSet* source = sourceOf(column.source);
            // A missing source still takes up a place, as a null entry. If it were skipped, the
            // later sets would be stored in the wrong results: with three requests and no source
            // for the second, the third set would land in the second result.
            madeSets_.push_back(source ? wrapResultSet(*source, column.column) : nullptr);
        }
    }

    void storeResults() {
        std::int32_t unitSystem = kNoUnitSystem;
        if (const auto environment = lookupForRead<TSEnvironment>(branch_.environment))
            unitSystem = environment->getSolutionUnitSystem();
        // Sets and results are paired by position, and the loop ends with the shorter list. A null
        // set counts as processed too, because store has then already cleared the result.
        for (std::size_t i = 0; i < madeSets_.size() && i < static_cast<std::size_t>(resultIds_.count()); ++i) {
            const ObjectId id = resultIds_.at(static_cast<int>(i));
            if (const auto result = lookupForWrite<TSResult>(id))
                store(*result, std::move(madeSets_[i]), unitSystem);
            processedIds_.addUnique(id);
        }
        // Their contents have been moved into the results, so only empty pointers would remain.
        madeSets_.clear();
    }

    /// Has every stress answer judge the new stresses.
    bool processAnswers() {
        // One answer that cannot be judged makes the whole step fail but does not keep the others
        // from being judged.
        bool ok = true;
        for (const ObjectId id : answerIds_) {
            // Both ids are copied out so that the lookup on the answer has ended before its part
            // is opened for writing.
            ObjectId part = 0, result = 0;
            if (const auto answer = lookupForRead<TSAnswer>(id)) {
                part = answer->getPart();
                result = answer->getResult();
            } else {
                ok = false;
                continue;
            }
            if (const auto subAnswer = lookupForWrite<TSSubAnswer>(part);
                subAnswer && isSubAnswerClass(subAnswer->classId())) {
                // The earlier evaluation is dropped first, so that evaluate starts without a
                // judgement of older stresses.
                subAnswer->discardEvaluation();
                subAnswer->evaluate();
            } else {
                ok = false;
                continue;
            }
            // The answer's own result joins the processed ones, so that run also clears what that
            // result owns.
            processedIds_.addUnique(result);
        }
        return ok;
    }

    /// The calculations, from the solution to the stored results and the judged answers.
    StepResult run() {
        // The host can stop the post between steps. A step is skipped when nothing needs it, and a
        // failed step ends the run at once, because the later steps read its sets.
        if (!goOn(10))
            return StepResult::Stopped;
        if (wantsMagnitude() && !makeMagnitude())
            return StepResult::Failed;
        if (!goOn(20))
            return StepResult::Stopped;
        if (wantsComponents() && !runComponentCalcs())
            return StepResult::Failed;
        if (!goOn(45))
            return StepResult::Stopped;
        if (wantsPrincipals() && !runPrincipalCalcs())
            return StepResult::Failed;
        if (!goOn(65))
            return StepResult::Stopped;
        wrapResults();
        // The reply is ignored here, so wrapping and storing go through together. A stop is
        // noticed again at 85 percent, when the results already have their values.
        stepProgress(75, stage::kPost);
        storeResults();
        if (!goOn(85))
            return StepResult::Stopped;
        if (hasAnswers() && !processAnswers())
            return StepResult::Failed;
        stepProgress(95, stage::kPost);
        removeOwnedObjects(processedIds(), OwnedObjects::RemoveInEdition);
        stepProgress(100, stage::kPost);
        return StepResult::Done;
    }

    /// A post that stops early must not leave the values of an earlier solution looking current.
    void invalidateUnstoredResults() const {
        // After a stop at 45 percent nothing has been processed, and each collected result is
        // cleared. After a stop at 85 percent the results are in processedIds_ and keep their new
        // values.
        for (const ObjectId id : resultIds_) {
            if (processedIds_.contains(id))
                continue;
            if (const auto result = lookupForWrite<TSResult>(id)) {
                result->setMinValidity(0);
                result->setMaxValidity(0);
                result->setResultsObject(0);
            }
        }
    }

    // The caller becomes the owner of the set. The answer is null both when nothing was requested
    // and when the request had no source.
    std::unique_ptr<ResultSet> takeFirstMadeSet() { return madeSets_.empty() ? nullptr : std::move(madeSets_.front()); }

private:
    bool wants(Source source) const { return wanted_[static_cast<std::size_t>(source)]; }
    bool wantsStrains() const { return wants(Source::ComponentStrain) || wants(Source::PrincipalStrain); }
    bool wantsStresses() const { return wants(Source::ComponentStress) || wants(Source::PrincipalStress); }

    void collectSolution() {
        if (const auto environment = lookupForRead<TSEnvironment>(branch_.environment))
            solutionId_ = environment->getSolution();
    }

    void requestType(ResultType type) {
        requestedTypes_.push_back(type);
        // Displacements along an axis are columns of the solution itself, so they need no
        // calculation and are not marked. The other sources are marked, which makes the matching
        // step run.
        if (const Source source = columnOf(type).source; source != Source::Solution)
            wanted_[static_cast<std::size_t>(source)] = true;
    }

    static ObjectId materialOf(ObjectId prototype) {
        const auto read = lookupForRead<TSPrototype>(prototype);
        return read ? read->getMaterial() : 0;
    }

    void prepare(ITSComponentCalcs& calcs, ObjectId mesh, ObjectId material, ObjectId temperatures) const {
        std::int32_t unitSystem = kNoUnitSystem;
        if (const auto environment = lookupForRead<TSEnvironment>(branch_.environment))
            unitSystem = environment->getSolutionUnitSystem();
        calcs.setSolution(solutionId_);
        calcs.setMesh(mesh);
        calcs.setMaterial(material);
        calcs.setTemperatures(temperatures);
        calcs.setUnitSystem(unitSystem);
    }

    // Hands the set to the database and notes its id for the later steps and the destructor. A
    // null set or a refused addition leaves the id at 0 and answers false.
    static bool keep(std::unique_ptr<ResultSet> set, ObjectId& id) {
        id = set ? addObject(std::move(set), Lifetime::Transient) : 0;
        return id != 0;
    }

    static void removeObject(ObjectId id) {
        if (id != 0)
            currentDatabase()->remove(id);
    }

    static void store(TSResult& result, std::unique_ptr<ResultSet> set, std::int32_t unitSystem) {
        // With both validities at 0 and no results object, the result shows no values left from an
        // earlier solution.
        if (!set) {
            if (TSConsole* console = theQel()->getConsole())
                console->print("Processing failed for %s\n", result.getName().c_str());
            result.setMinValidity(0);
            result.setMaxValidity(0);
            result.setResultsObject(0);
            return;
        }
        result.setMinValidity(1);
        result.setMaxValidity(1);
        // The extremes are read before the set is moved into the database, since the pointer is
        // empty afterwards. Column 0 is the only one that a wrapped set has.
        result.setMin(set->getMinimum(0));
        result.setMax(set->getMaximum(0));
        result.setUnitSystem(unitSystem);
        result.setResultsObject(addObject(std::move(set), Lifetime::Transient));
    }

    BranchObjects branch_;
    ObjectId solutionId_ = 0;
    ObjectId strainSetId_ = 0;
    ObjectId stressSetId_ = 0;
    std::unique_ptr<ResultSet> magnitude_;
    std::unique_ptr<ResultSet> principalStrains_;
    std::unique_ptr<ResultSet> principalStresses_;
    // One flag for each Source, indexed by its value. A new enumerator needs a larger array.
    std::array<bool, 7> wanted_{};
    TSIdList resultIds_;
    TSIdList answerIds_;
    TSIdList processedIds_;
    std::vector<ResultType> requestedTypes_;
    std::vector<std::unique_ptr<ResultSet>> madeSets_;
};

// Answers false only when the frequencies cannot be read, and then leaves the results untouched. A
// single mode without a shape clears its own result and does not count as a failure.
bool fillModeResults(const BranchObjects& branch, const TSIdList& modalResults) {
    SolutionEntry entry;
    if (const auto environment = lookupForRead<TSEnvironment>(branch.environment))
        entry = environment->getSolutionEntry();
    const auto frequencies = lookupForRead<ModeFrequencies>(entry.solution);
    if (!frequencies)
        return false;
    for (const ObjectId id : modalResults) {
        const auto result = lookupForWrite<TSResult>(id);
        if (!result)
            continue;
        // Control values are whole mode numbers, perhaps stored a little short.
        const int mode = static_cast<int>(result->getScalarControlValue().value_or(0.0) + 0.05);
        std::unique_ptr<ResultSet> magnitude;
        // Mode numbers start at 1 and the list at 0, so mode 3 reads entry 2. A stored 2.96
        // becomes 3.01 and is cut to 3, while an unset control value becomes 0.05 and is cut to 0,
        // which this test turns away.
        if (mode > 0 && mode <= entry.modes.count())
            if (const auto shape = queryObjectInterface<ITSResultSet>(entry.modes.at(mode - 1)))
                magnitude = makeMagnitudeSet(*shape);
        if (!magnitude) {
            result->setMinValidity(0);
            result->setMaxValidity(0);
            result->setResultsObject(0);
            continue;
        }
        const double frequency = frequencies->getFrequency(mode - 1);
        result->setMinValidity(1);
        result->setMaxValidity(1);
        // Minimum and maximum both hold the frequency of the mode, not the extremes of the shape.
        // The lengths of the shape's displacements are in the results object.
        result->setMin(frequency);
        result->setMax(frequency);
        result->setResultsObject(addObject(std::move(magnitude), Lifetime::Transient));
    }
    return true;
}

TSIdList resultsOfType(ObjectId validation, ResultType type) {
    TSIdList children, found;
    if (const auto read = lookupForRead<TSValidationItem>(validation))
        children = read->getChildren();
    for (const ObjectId child : children)
        if (const auto result = lookupForRead<TSResult>(child); result && result->getResultType() == type)
            found.addUnique(child);
    return found;
}

} // namespace

StepResult runStrainStressPost(const BranchObjects& branch) {
    StrainStressPost post(branch);
    if (!goOn(0))
        return StepResult::Stopped;
    LoadedService calculations(CLSID_TSStrainStressService);
    if (!calculations) {
        tellUser(kNoCalculations);
        return StepResult::ServiceNotLoaded;
    }
    if (!goOn(5))
        return StepResult::Stopped;
    // Requests are collected once the calculations are loaded. From here on an unfinished run has
    // its unstored results cleared before its outcome is passed on.
    post.collectRequests();
    const StepResult result = post.run();
    if (result != StepResult::Done)
        post.invalidateUnstoredResults();
    return result;
}

std::unique_ptr<ResultSet> runSingleTypePost(const BranchObjects& branch, ResultType type) {
    StrainStressPost post(branch);
    LoadedService calculations(CLSID_TSStrainStressService);
    if (!calculations) {
        tellUser(kNoCalculations);
        return nullptr;
    }
    // The outcomes of the steps below are not checked one by one. If a step fails, the set it
    // should have made is missing, wrapResults finds no source, and the caller receives null.
    post.requestOnly(type);
    if (post.wantsMagnitude())
        post.makeMagnitude();
    if (post.wantsComponents())
        post.runComponentCalcs();
    if (post.wantsPrincipals())
        post.runPrincipalCalcs();
    post.wrapResults();
    // The set handed over holds its own column, so it outlasts the component sets that the
    // destructor of `post` removes.
    return post.takeFirstMadeSet();
}

ErrorEstimate estimateError(const BranchObjects& branch) {
    ObjectId solution = 0, material = 0;
    std::int32_t unitSystem = kNoUnitSystem;
    if (const auto environment = lookupForRead<TSEnvironment>(branch.environment)) {
        solution = environment->getSolution();
        unitSystem = environment->getSolutionUnitSystem();
    }
    if (const auto prototype = lookupForRead<TSPrototype>(branch.prototype))
        material = prototype->getMaterial();
    // Takes the mesh the environment is analysed on, which may be its own refinement, so the
    // errors belong to the elements that refineMesh would work on.
    const ObjectId mesh = branchMesh(branch);
    const ObjectId temperatures = makeTemperatureRecord(branch.environment);

    ErrorEstimate estimate;
    // With one of the four inputs missing, the caller gets the estimate in its default state, and
    // the calculations are not even loaded.
    if (mesh != 0 && material != 0 && solution != 0 && temperatures != 0) {
        LoadedService calculations(CLSID_TSStrainStressService);
        const auto calcs =
            calculations ? createObject<ITSComponentCalcs>(ClassId::ComponentStrainStressCalcs) : nullptr;
        if (!calculations)
            tellUser(kNoCalculations);
        if (calcs) {
            calcs->setSolution(solution);
            calcs->setMesh(mesh);
            calcs->setMaterial(material);
            calcs->setTemperatures(temperatures);
            calcs->setUnitSystem(unitSystem);
            calcs->requestErrorEstimate();
            calcs->calculate();
            estimate = calcs->getErrorResult();
        }
    }
    // Stands outside the block above so that the temperature record goes on each path, including
    // the one where the calculations could not be loaded.
    if (temperatures != 0)
        currentDatabase()->remove(temperatures);
    return estimate;
}

StepResult modalPost(const BranchObjects& branch) {
    const TSIdList modalResults = resultsOfType(branch.validation, ResultType::FrequencyMode);
    const bool filled = fillModeResults(branch, modalResults);
    // What the results own is cleared whether or not they could be filled, and `filled` alone
    // decides the outcome.
    removeOwnedObjects(modalResults, OwnedObjects::RemoveInEdition);
    return filled ? StepResult::Done : StepResult::Failed;
}

StepResult thermalPost() {
    stepProgress(0, stage::kPost);
    return StepResult::Failed;
}

std::unique_ptr<ResultSet> makeMagnitudeSet(const ITSResultSet& source) {
    auto set = createObject<ResultSet>(ClassId::ResultSet);
    if (!set)
        return nullptr;
    const std::int32_t rows = source.getRowCount();
    set->setSize(rows, 1);
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::span<const double> values = source.getRow(row);
        double squares = 0.0;
        // Only the first three values of a row count as displacement. A row of 1, 2, 2, 9 gives
        // the square root of 9, which is 3; a shorter row uses the values it has, and an empty one
        // gives 0.
        for (std::size_t i = 0; i < values.size() && i < 3; ++i)
            squares += values[i] * values[i];
        const double length = std::sqrt(squares);
        set->setRow(row, {&length, 1});
    }
    return set;
}

std::unique_ptr<ResultSet> wrapResultSet(const ITSResultSet& source, std::int32_t column) {
    auto set = createObject<ResultSet>(ClassId::ResultSet);
    if (set)
        set->copyColumn(source, column);
    return set;
}

void removeOwnedObjects(const TSIdList& results, OwnedObjects when) {
    // In this mode the removal depends on the host's edition flag. The return stands before
    // resume, so the dispatcher is left as it was.
    if (when == OwnedObjects::RemoveInEdition && !hostEditionFlag())
        return;
    TSEventDispatcher* dispatcher = theQel()->getEventDispatcher();
    // Events are let through during the removals, so that the host hears of them, and suspended
    // again at the end. The caller must therefore arrive with events suspended and gets them back
    // that way.
    dispatcher->resume();
    for (const ObjectId id : results) {
        const auto result = lookupForWrite<TSResult>(id);
        if (!result)
            continue;
        for (const ObjectId owned : result->getOwnedObjects()) {
            currentDatabase()->remove(owned);
            // The result also drops the id, so that it does not go on listing an object that has
            // been removed.
            result->removeOwnedObject(owned);
        }
    }
    dispatcher->suspend();
}

} // namespace tessara::validation
