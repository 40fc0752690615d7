#pragma once

#include "host/cli/errors.h"

#include <ostream>
#include <string>
#include <vector>

namespace tessara::host {

/// The whole program, given the arguments after its name. Results go to `out`; progress and errors go to `err`.
ExitCode runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace tessara::host
