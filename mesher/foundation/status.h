#pragma once

// How the mesher fails. The operation that finds the fault returns `fail(...)`; every caller passes it on with
// `TS_TRY`, so that one failure leaves a trail of positions from the innermost outwards.

#include <source_location>

namespace tessara::mesher {

enum class [[nodiscard]] Status{Ok = 0, Failed = 1};

/// Writes a position record to the console and the output stream, when mesher output is on.
void reportError(const std::source_location& where = std::source_location::current());

/// Writes a message record, then the position. `context` names the class or the activity that failed.
void reportErrorMsg(const char* context, int number, const char* message,
                    const std::source_location& where = std::source_location::current());

[[gnu::cold]] inline Status fail(const std::source_location& where = std::source_location::current()) {
    reportError(where);
    return Status::Failed;
}

[[gnu::cold]] inline Status fail(const char* context, int number, const char* message,
                                 const std::source_location& where = std::source_location::current()) {
    reportErrorMsg(context, number, message, where);
    return Status::Failed;
}

} // namespace tessara::mesher

/// Passes a failure on, adding this position to the trail.
#define TS_TRY(...)                                                                                                    \
    do {                                                                                                               \
        if ((__VA_ARGS__) != ::tessara::mesher::Status::Ok)                                                            \
            return ::tessara::mesher::fail();                                                                          \
    } while (false)
