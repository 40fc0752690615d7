#pragma once

#include "platform/guid.h"

#include <optional>
#include <string_view>

namespace tessara {

/// The identifier with which a line of the service list begins: five groups of hexadecimal digits, without braces.
/// White space may precede it, and whatever follows a blank after it is ignored.
std::optional<GUID> parseGuidText(std::string_view line);

} // namespace tessara
