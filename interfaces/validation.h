#pragma once

// What the host calls of the solution controller.

#include "interfaces/progress.h"
#include "interfaces/result_set.h"
#include "interfaces/result_type.h"

#include <cstdint>
#include <memory>

namespace tessara {

enum class StepResult : std::int32_t {
    Failed = 0,
    Done = 1,
    Stopped = 2,
    ServiceNotLoaded = 3,
    /// The mesher may succeed with other settings.
    Retry = 4,
    NoSolution = 5,
};

/// Brings a validation up to date. It is made as ClassId::HierarchyUpdate.
class ITSHierarchyUpdate : public TSObjectBase {
public:
    ITSHierarchyUpdate() : TSObjectBase(ClassId::HierarchyUpdate) {}

    /// Runs exactly the steps that are out of date. Answers Done, Failed (a cancel too) or ServiceNotLoaded.
    /// Done does not prove that results exist: without a request, a material or a support nothing is computed.
    virtual StepResult update(ObjectId validation, HostProgressCallback progress) = 0;
    /// Updates only when nothing but posts is due, as after a load. Failed when more is due.
    virtual StepResult updateIfPostPending(ObjectId validation, HostProgressCallback progress) = 0;
};

/// Leads from an answer to the values that show it. It is made as ClassId::AnswersLookup.
class ITSAnswersLookup : public TSObjectBase {
public:
    ITSAnswersLookup() : TSObjectBase(ClassId::AnswersLookup) {}

    /// The results object of the last result of that type in the answer's validation; 0 when there is none.
    virtual ObjectId findResult(ObjectId answer, ResultType type) = 0;
    /// Computes a transient set that belongs to no result; 0 when that fails.
    virtual ObjectId computeResult(ObjectId answer, ResultType type) = 0;
    /// A new set that holds one column of the source.
    virtual std::unique_ptr<ResultSet> wrapResultSet(const ITSResultSet& source, std::int32_t column) = 0;
};

} // namespace tessara
