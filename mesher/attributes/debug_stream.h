#pragma once

// The mesher's second log, in which the meshing steps trace their work.

#include <ostream>
#include <string>

namespace tessara::mesher {

/// Whether a trace was asked for. Steps test this before they write.
bool isDebugOn();

/// The trace file; "TSMesherDebug.out" is opened when none is open.
std::ostream& debugStream();

/// Creates or truncates the file and switches tracing on.
void openDebugStream(const std::string& fileName);

/// Switches tracing off and closes the file.
void closeDebugStream();

} // namespace tessara::mesher
