#pragma once

#include <stdexcept>

namespace tessara::host {

/// A part that cannot be used. The text is one line for the user: what is wrong and what to try.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A sound part that this program failed to take apart for meshing: its own fault, not the file's.
class ModelFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tessara::host
