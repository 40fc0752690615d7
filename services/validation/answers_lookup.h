#pragma once

#include "interfaces/validation.h"

namespace tessara::validation {

/// Leads the host from an answer to the values that show it.
class TSAnswersLookup final : public ITSAnswersLookup {
public:
    ObjectId findResult(ObjectId answer, ResultType type) override;
    ObjectId computeResult(ObjectId answer, ResultType type) override;
    std::unique_ptr<ResultSet> wrapResultSet(const ITSResultSet& source, std::int32_t column) override;
    int dump(PrintFunction print) const override;
};

} // namespace tessara::validation
