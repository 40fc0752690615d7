#pragma once

#include "mesher/foundation/output.h"

namespace tessara::mesher {

/// The mesher's second log, in which the meshing steps trace their work.
inline LogFile& debugLog() {
    static LogFile log("TSMesherDebug.out");
    return log;
}

/// Whether a trace was asked for. Steps test this before they write.
inline bool isDebugOn() {
    return debugLog().isEnabled();
}

inline std::ostream& debugStream() {
    return debugLog().stream();
}

} // namespace tessara::mesher
