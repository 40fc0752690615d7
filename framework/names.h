#pragma once

#include <algorithm>
#include <string_view>

namespace tessara {

/// Names of commands, groups and variables are equal when they differ only in the case of ASCII letters.
inline bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

inline std::string_view textOrEmpty(const char* text) {
    return text ? text : "";
}

} // namespace tessara
