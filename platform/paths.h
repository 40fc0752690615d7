#pragma once

#include <algorithm>
#include <string>

namespace tessara {

/// A path of the engine, written with backslashes, as this platform's file system wants it.
inline std::string nativePath(std::string path) {
    std::ranges::replace(path, '\\', '/');
    return path;
}

} // namespace tessara
