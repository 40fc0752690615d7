/*
 * Puts a failed allocation on the trail, either as a failure returned to the caller or as a
 * message followed by a throw.
 */
#include "mesher/foundation/allocation_failure.h"

namespace tessara::mesher {

Status reportAllocationFailure(const AllocationMessages& messages, Allocated what, const std::source_location& where) {
    const AllocationMessage& message = messages[what];
    if (!message.context)
        return fail(where);
    return fail(message.context, message.number, message.text, where);
}

void throwReportedAllocationFailure(const AllocationMessage& message, const std::source_location& where) {
    // The message must go first, since the handler of this exception adds only a position.
    reportErrorMsg(message.context, message.number, message.text, where);
    throw ReportedAllocationFailure();
}

} // namespace tessara::mesher
