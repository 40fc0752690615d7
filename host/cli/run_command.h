#pragma once

#include <ostream>
#include <string>

namespace tessara::host {

struct RunOptions {
    std::string study;
    std::string output; ///< The folder, made when it is not there.
    bool verbose = false;
};

/// `tessara run`: brings the study's project up to date through the engine and writes its results into the folder.
void runStudy(const RunOptions& options, std::ostream& out, std::ostream& err);

} // namespace tessara::host
