#pragma once

#include "platform/guid.h"

namespace tessara::testing {

/// A service that registers Note and appends its calls to the default value of a registry key of the local machine.
inline constexpr CLSID CLSID_ProbeService = makeGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
inline constexpr const char* kProbeLogKey = "Software\\Probe";

} // namespace tessara::testing
