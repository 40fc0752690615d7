#pragma once

#include <optional>
#include <string>

namespace tessara::host {

/// The solid that a command or a study is about.
struct PartChoice {
    std::string file;
    std::optional<int> solid; ///< From 1; needed when the file holds several.
};

} // namespace tessara::host
