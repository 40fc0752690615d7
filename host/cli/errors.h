#pragma once

// A command ends badly by throwing. The text is one line: what is wrong, where, and what to try.

#include <stdexcept>
#include <string>

namespace tessara::host {

enum class ExitCode { Done = 0, Failed = 1, BadInput = 2, Interrupted = 130 };

/// The arguments, the study or the place for the outputs will not do. A ModelError counts the same.
class BadInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Meshing, analysis or writing failed on sound input. Any other exception counts the same.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tessara::host
