#include "services/validation/withdrawn_analysis.h"

#include "interfaces/answers.h"
#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/result.h"
#include "services/validation/branch_list.h"

namespace tessara::validation {
namespace {

void removeObject(ObjectId id) {
    if (id != 0)
        currentDatabase()->remove(id);
}

void withdrawResult(ObjectId id) {
    const auto result = lookupForWrite<TSResult>(id);
    if (!result)
        return;
    // The results object goes with it.
    result->setResultsObject(0);
    result->setMinValidity(0);
    result->setMaxValidity(0);
    result->setMin(0.0);
    result->setMax(0.0);
}

/// The results of the validation, and the evaluations of its answers.
void withdrawResults(ObjectId validation) {
    TSIdList children;
    if (const auto read = lookupForRead<TSValidationItem>(validation))
        children = read->getChildren();
    for (const ObjectId child : children) {
        ObjectId part = 0;
        if (const auto answer = lookupForRead<TSAnswer>(child))
            part = answer->getPart();
        if (const auto evaluated = lookupForWrite<TSSubAnswer>(part))
            evaluated->discardEvaluation();
        else
            withdrawResult(child);
    }
    if (const auto write = lookupForWrite<TSValidationItem>(validation))
        write->setParameters({});
}

} // namespace

bool holdsAnalysisOutputs(ObjectId environment) {
    const auto read = lookupForRead<TSEnvironment>(environment);
    return read && (read->getLoadTable() != 0 || read->getSolution() != 0 || read->getSolutionEntry().solution != 0 ||
                    !read->getSolutionEntry().modes.empty());
}

void withdrawAnalysis(BranchList& branches, ObjectId environment) {
    ObjectId table = 0;
    ObjectId solution = 0;
    SolutionEntry modes;
    if (const auto read = lookupForRead<TSEnvironment>(environment)) {
        table = read->getLoadTable();
        solution = read->getSolution();
        modes = read->getSolutionEntry();
    }
    removeObject(table);
    removeObject(solution);
    removeObject(modes.solution);
    for (const ObjectId mode : modes.modes)
        removeObject(mode);
    if (const auto write = lookupForWrite<TSEnvironment>(environment)) {
        // A holder is made by a setter; an environment that never had one keeps none.
        if (table != 0)
            write->setLoadTable(0);
        if (solution != 0)
            write->setSolution(0);
        if (modes.solution != 0 || !modes.modes.empty())
            write->setSolutionEntry({});
    }
    TSIdList validations;
    for (int i = 0; i < branches.count(); ++i)
        if (branches.at(i).environment() == environment && branches.at(i).validation() != 0)
            validations.addUnique(branches.at(i).validation());
    for (const ObjectId validation : validations)
        withdrawResults(validation);
}

} // namespace tessara::validation
