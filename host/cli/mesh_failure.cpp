#include "host/cli/mesh_failure.h"

#include "host/cli/entity_text.h"

#include <algorithm>

namespace tessara::host {

std::string meshFailureText(const SolidModel& model, std::span<const Topoid> culprits) {
    constexpr std::size_t kMostNamed = 2;
    const std::size_t named = std::min(culprits.size(), kMostNamed);
    std::string text = "meshing failed";
    for (std::size_t i = 0; i < named; ++i)
        text += (i == 0 ? " at " : " and ") + entityText(model, culprits[i]);
    if (culprits.size() > named)
        text += " and " + std::to_string(culprits.size() - named) + " more";
    return text;
}

} // namespace tessara::host
