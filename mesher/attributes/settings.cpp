/*
 * Turns the text of a variable into a number or a yes-or-no answer. An absent variable gives an
 * empty optional or false, so a caller can tell it from a number of 0.
 */
#include "mesher/attributes/settings.h"

#include "interfaces/database_access.h"

#include <algorithm>

namespace tessara::mesher {

std::optional<double> readNumberSetting(const char* name) {
    const auto text = readVariable(name);
    return text ? std::optional(leadingNumber(*text)) : std::nullopt;
}

std::optional<double> readSliderSetting(const char* name) {
    const auto number = readNumberSetting(name);
    // -3 becomes -1, while 2.5 passes unchanged.
    return number ? std::optional(std::max(*number, -1.0)) : std::nullopt;
}

bool settingBeginsWith(const char* name, char first) {
    const auto text = readVariable(name);
    return text && text->starts_with(first);
}

bool isSettingOn(const char* name) {
    const auto text = readVariable(name);
    return text && !text->starts_with('n');
}

} // namespace tessara::mesher
