/*
 * Brings the validations of older data into the form the modal post expects: each modal answer
 * gives way to frequency-mode results. The branches are taken one at a time; ids that no longer
 * lead to an object leave the environment first, then the modal answers are handled. A validation
 * that asks only for modes gets the results in place. One that also asks for static results keeps
 * those, and its modes go under a copied environment with a branch of its own. Children are
 * written before the branch list is told, and host events stay suspended meanwhile.
 */
#include "services/validation/mode_results.h"

#include "interfaces/answers.h"
#include "interfaces/database_access.h"
#include "interfaces/event_dispatcher.h"
#include "interfaces/hierarchy.h"
#include "interfaces/result.h"
#include "interfaces/structure.h"

#include <array>
#include <vector>

namespace tessara::validation {
namespace {

constexpr int kModeResultCount = 6;
constexpr std::array<const char*, kModeResultCount> kModeNames{"1st Frequency Mode", "2nd Frequency Mode",
                                                               "3rd Frequency Mode", "4th Frequency Mode",
                                                               "5th Frequency Mode", "6th Frequency Mode"};

/// The host hears of nothing until the children have been rewritten.
class Suspension {
public:
    // Copying is ruled out below so that one suspend is matched by one resume, and the stored
    // reference sends both to the same dispatcher.
    Suspension() : dispatcher_(*theQel()->getEventDispatcher()) { dispatcher_.suspend(); }
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;
    ~Suspension() { dispatcher_.resume(); }

private:
    TSEventDispatcher& dispatcher_;
};

/// While events are suspended the structure does not hear of a removal, so it is told here.
void removeObject(ObjectId id) {
    if (id == 0 || currentDatabase()->remove(id) == ClassId::None)
        return;
    if (const StructureLock structure{Access::Write})
        structure->removeObject(id);
}

TSIdList childrenOf(ObjectId validation) {
    const auto read = lookupForRead<TSValidationItem>(validation);
    return read ? read->getChildren() : TSIdList();
}

void setChildren(ObjectId validation, const TSIdList& children) {
    if (const auto write = lookupForWrite<TSValidationItem>(validation))
        write->setChildren(children);
}

struct ModalAnswers {
    TSIdList answers;
    /// Whether the validation also asks for a static result.
    bool staticRequests = false;
};

// Only the stress codes Stress1 to Stress4 and the linear static result types count as static
// requests; a child of another kind changes nothing.
ModalAnswers classify(ObjectId validation) {
    ModalAnswers found;
    for (const ObjectId child : childrenOf(validation)) {
        if (const auto answer = lookupForRead<TSAnswer>(child)) {
            if (answer->getCode() == AnswerCode::Modal)
                found.answers.addUnique(child);
            else if (answer->getCode() >= AnswerCode::Stress1 && answer->getCode() <= AnswerCode::Stress4)
                found.staticRequests = true;
        } else if (const auto result = lookupForRead<TSResult>(child)) {
            found.staticRequests = found.staticRequests || isLinearStaticResult(result->getResultType());
        }
    }
    return found;
}

/// The six results that replace one modal answer; their ids are appended to both lists.
void addModeResults(TSIdList& children, TSIdList& made) {
    // Mode 3, for example, takes kModeNames[2], "3rd Frequency Mode", and the control value 3, by
    // which the modal post later finds its shape. A mode whose result cannot be created or added
    // is left out, and the others still follow.
    for (int mode = 1; mode <= kModeResultCount; ++mode) {
        auto result = createObject<TSResult>(ClassId::Result);
        if (!result)
            continue;
        result->setName(kModeNames[static_cast<std::size_t>(mode - 1)]);
        result->setResultType(ResultType::FrequencyMode);
        result->setScalarControlValue(mode);
        if (const ObjectId id = addObject(std::move(result)); id != 0) {
            children.addUnique(id);
            made.addUnique(id);
        }
    }
}

/// Its part, its result with what that owns, and the answer itself.
void removeAnswer(ObjectId answer) {
    // The ids are copied out before removal starts, so none of these lookups is still open on an
    // object being removed. What the result owns goes first, since its list can no longer be read
    // once the result is gone.
    ObjectId part = 0, result = 0;
    if (const auto read = lookupForRead<TSAnswer>(answer)) {
        part = read->getPart();
        result = read->getResult();
    }
    TSIdList owned;
    if (const auto read = lookupForRead<TSResult>(result))
        owned = read->getOwnedObjects();
    for (const ObjectId id : owned)
        removeObject(id);
    for (const ObjectId id : {result, part, answer})
        removeObject(id);
}

void removeAnswers(ObjectId validation, const TSIdList& answers) {
    TSIdList children = childrenOf(validation);
    for (const ObjectId answer : answers)
        children.remove(answer);
    // The shortened list is written before the answers are removed, so the validation does not
    // list objects that are gone.
    setChildren(validation, children);
    for (const ObjectId answer : answers)
        removeAnswer(answer);
}

// Two modal answers give twelve results, six for each. The branch list hears of the new results
// before it hears that the answers are gone, and of both only once the database holds the final
// state.
void replaceModeAnswersInPlace(BranchList& branches, ObjectId validation, const TSIdList& answers) {
    TSIdList children = childrenOf(validation), made;
    for (const ObjectId answer : answers) {
        children.remove(answer);
        addModeResults(children, made);
    }
    setChildren(validation, children);
    for (const ObjectId answer : answers)
        removeAnswer(answer);
    for (const ObjectId result : made)
        branches.resultAdded(result);
    for (const ObjectId answer : answers)
        branches.answerRemoved(answer);
}

/// A copy of the environment under its model that holds only the copy of this validation, which it answers; 0 when
/// no copy could be made.
ObjectId copyEnvironmentFor(const AnalysisBranch& branch, ObjectId& copiedEnvironment) {
    const ObjectId environment = branch.environment();
    TSIdList validations;
    if (const auto read = lookupForRead<TSEnvironment>(environment))
        validations = read->getValidations();
    TSViewBase* view = currentViewBase();
    copiedEnvironment = view ? view->copyObject(environment, branch.model()) : 0;
    TSIdList copies;
    if (const auto read = lookupForRead<TSEnvironment>(copiedEnvironment))
        copies = read->getValidations();
    // The copy is expected to list its validations in the order of the source, so the second of
    // one matches the second of the other.
    const ObjectId target = copies.at(validations.find(branch.validation()));
    if (target == TSIdList::kNoEntry)
        return 0;
    for (const ObjectId other : copies)
        if (other != target) {
            for (const ObjectId child : childrenOf(other))
                removeObject(child);
            removeObject(other);
        }
    if (const auto write = lookupForWrite<TSEnvironment>(copiedEnvironment))
        write->setValidations({target});
    return target;
}

/// Keeps the static part of the validation where it is and puts the modes under a copy of the environment.
void moveModeResultsToNewValidation(BranchList& branches, const AnalysisBranch& branch, const TSIdList& answers) {
    // Taken now because environmentAdded changes the list that `branch` belongs to; the steps
    // after it use only this id and the answers.
    const ObjectId validation = branch.validation();
    ObjectId copiedEnvironment = 0;
    if (const ObjectId target = copyEnvironmentFor(branch, copiedEnvironment); target != 0) {
        // The copied validation may have brought children along, static requests included. It is
        // emptied so that it holds modes only.
        for (const ObjectId child : childrenOf(target))
            removeObject(child);
        TSIdList children, made;
        for (std::size_t i = 0; i < static_cast<std::size_t>(answers.count()); ++i)
            addModeResults(children, made);
        setChildren(target, children);
        // Filled first, so that the new branch takes its requests from the results.
        branches.environmentAdded(copiedEnvironment);
    }
    removeAnswers(validation, answers);
    for (const ObjectId answer : answers)
        branches.answerRemoved(answer);
}

void removeMissingObjects(const AnalysisBranch& branch) {
    const Suspension suspension;
    TSIdList contained;
    if (const auto read = lookupForRead<TSEnvironment>(branch.environment()))
        contained = read->getContainedObjects();
    TSIdList missing;
    for (const ObjectId id : contained)
        if (!lookupForRead(id))
            missing.addUnique(id);
    if (missing.empty())
        return;
    // Missing ids are collected in one pass and removed in another, so the list does not change
    // while it is being walked.
    for (const ObjectId id : missing)
        contained.remove(id);
    if (const auto write = lookupForWrite<TSEnvironment>(branch.environment()))
        write->setContainedObjects(contained);
}

void refreshModeResults(BranchList& branches, const AnalysisBranch& branch) {
    const Suspension suspension;
    const ModalAnswers modal = classify(branch.validation());
    if (modal.answers.empty())
        return;
    if (modal.staticRequests)
        moveModeResultsToNewValidation(branches, branch, modal.answers);
    else
        replaceModeAnswersInPlace(branches, branch.validation(), modal.answers);
}

} // namespace

void refreshBranchResults(BranchList& branches) {
    const Transaction transaction;
    // The branches made here for copied environments already hold mode results, not answers.
    std::vector<ObjectId> states;
    // The states are noted before the first change, since the loop below can add branches to the
    // list. Each branch is then looked up again by its state, because its position may have
    // shifted.
    states.reserve(static_cast<std::size_t>(branches.count()));
    for (int i = 0; i < branches.count(); ++i)
        states.push_back(branches.at(i).stateId());
    for (const ObjectId state : states) {
        for (int i = 0; i < branches.count(); ++i)
            if (AnalysisBranch& branch = branches.at(i); branch.stateId() == state) {
                // Missing ids go first, so that a copy of the environment is made from the
                // shortened list.
                removeMissingObjects(branch);
                refreshModeResults(branches, branch);
                // The search has to end here: the branch list may have changed, and `branch` need
                // no longer be valid.
                break;
            }
    }
}

} // namespace tessara::validation
