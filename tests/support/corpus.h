#pragma once

// Real parts made elsewhere. They are not in the repository, so a test that needs them skips where they are absent.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessara::testing {

struct CorpusPart {
    std::string name;
    std::string tier; ///< basic, machined or production
    std::filesystem::path file;
    double volume = 0;
    double area = 0;
};

/// The parts that shared/parts/parts.csv lists, in the nearest folder above the sources that has it; else none.
inline std::vector<CorpusPart> corpusParts() {
    std::filesystem::path above = TESSARA_SOURCE_DIR;
    while (above.has_relative_path() && !std::filesystem::exists(above / "shared/parts/parts.csv"))
        above = above.parent_path();
    std::ifstream table(above / "shared/parts/parts.csv");
    std::vector<CorpusPart> parts;
    std::string line, faces;
    for (std::getline(table, line); std::getline(table, line);) {
        std::ranges::replace(line, ',', ' ');
        CorpusPart& part = parts.emplace_back();
        std::istringstream(line) >> part.name >> part.tier >> faces >> part.volume >> part.area;
        part.file = above / "shared/parts" / (part.name + ".step");
    }
    return parts;
}

} // namespace tessara::testing
