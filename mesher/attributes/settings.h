#pragma once

// The mesher's settings are system variables of the current database; `readVariable` gives their plain text.

#include <optional>

namespace tessara::mesher {

/// The decimal number with which the setting begins, whatever the locale; 0 when it begins with no finite number.
std::optional<double> readNumberSetting(const char* name);

/// A number setting for the accuracy slider or the defeature factor, raised to -1, where their scales begin.
std::optional<double> readSliderSetting(const char* name);

/// Whether the setting is present and begins with this character.
bool settingBeginsWith(const char* name, char first);

/// Whether the setting is present and does not begin with 'n'.
bool isSettingOn(const char* name);

} // namespace tessara::mesher
