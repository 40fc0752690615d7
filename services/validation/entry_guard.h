#pragma once

#include <utility>

namespace tessara::validation {

/// Runs the body of an operation that the host calls, answering `failure` for any exception: none may leave the
/// library.
template <class Result, class Body>
Result answerOrFail(Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

} // namespace tessara::validation
