/*
 * Answers two requests about a stress answer: which stored results object shows it, and what a
 * freshly computed one would hold. Both start from the validation that owns the answer. The first
 * searches that validation's children, while the second needs a current branch list with a branch
 * for the validation, and runs a post on that branch's objects. An answer that leads nowhere gives
 * 0.
 */
#include "services/validation/answers_lookup.h"

#include "interfaces/answers.h"
#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/result.h"
#include "services/validation/analysis_drivers.h"
#include "services/validation/entry_guard.h"
#include "services/validation/result_posts.h"
#include "services/validation/view_base_table.h"

namespace tessara::validation {
namespace {

/// The validation that lists the answer; 0 for anything else.
ObjectId ownerOfAnswer(ObjectId answer) {
    const auto read = lookupForRead<TSAnswer>(answer);
    return read ? read->getOwner() : 0;
}

// When several children have the type, the last in the list wins: with matching results A and then
// B, B's object is returned.
ObjectId lastResultsObject(ObjectId answer, ResultType type) {
    TSIdList children;
    if (const auto validation = lookupForRead<TSValidationItem>(ownerOfAnswer(answer)))
        children = validation->getChildren();
    ObjectId found = 0;
    for (const ObjectId child : children)
        if (const auto result = lookupForRead<TSResult>(child); result && result->getResultType() == type)
            found = result->getResultsObject();
    return found;
}

// Stores a new transient object at each call; it neither asks whether a post is due nor marks one
// done.
ObjectId computeTransientSet(ObjectId answer, ResultType type) {
    const ObjectId validation = ownerOfAnswer(answer);
    BranchList* list = currentBranchList();
    AnalysisBranch* branch = validation != 0 && list ? list->findBranchByValidation(validation) : nullptr;
    if (!branch)
        return 0;
    return addObject(runSingleTypePost(objectsOf(*branch), type), Lifetime::Transient);
}

} // namespace

ObjectId TSAnswersLookup::findResult(ObjectId answer, ResultType type) {
    return answerOrFail(ObjectId{0}, [&] { return lastResultsObject(answer, type); });
}

ObjectId TSAnswersLookup::computeResult(ObjectId answer, ResultType type) {
    return answerOrFail(ObjectId{0}, [&] { return computeTransientSet(answer, type); });
}

std::unique_ptr<ResultSet> TSAnswersLookup::wrapResultSet(const ITSResultSet& source, std::int32_t column) {
    // The qualifier is needed: a bare name would find this member and call it again without end.
    return answerOrFail(std::unique_ptr<ResultSet>(), [&] { return validation::wrapResultSet(source, column); });
}

int TSAnswersLookup::dump(PrintFunction print) const {
    TSObjectBase::dump(print);
    return print(" :- TSAnswersLookup\n");
}

} // namespace tessara::validation
