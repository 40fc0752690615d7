#pragma once

// The registry: text values under keys whose levels are separated by backslashes. It lives in memory and starts
// empty; servers and the host fill it. Names are compared without regard to case.

#include "platform/export.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessara::registry {

enum class Root { Classes, LocalMachine };

/// The empty `name` is the key's default value.
TS_EXPORT void setValue(Root root, std::string_view key, std::string_view name, std::string_view value);
TS_EXPORT std::optional<std::string> getValue(Root root, std::string_view key, std::string_view name);

/// Removes a key with its values and everything below it.
TS_EXPORT void deleteKey(Root root, std::string_view key);

} // namespace tessara::registry
