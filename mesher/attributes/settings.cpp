#include "mesher/attributes/settings.h"

#include "interfaces/database_access.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tessara::mesher {

namespace {

double leadingNumber(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double number = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return std::isfinite(number) ? number : 0.0;
}

} // namespace

std::optional<double> readNumberSetting(const char* name) {
    const auto text = readVariable(name);
    return text ? std::optional(leadingNumber(*text)) : std::nullopt;
}

std::optional<double> readSliderSetting(const char* name) {
    const auto number = readNumberSetting(name);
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
