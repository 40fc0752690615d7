#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tessara::testing {

/// One run of the kit: what it was given, and what it is about to answer.
struct KitRun {
    std::int32_t workWords = 0;
    std::int32_t nodeCount = 0;
    std::vector<std::int32_t> triangles;

    std::int32_t error = 0;
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<std::int32_t, 4>> tets;
    std::int32_t copyError = 0; ///< of both copy calls
};

/// This program defines the kit's entries itself, and passes the work on to the real kit. While a ScriptedKit lives,
/// its script may tamper with every answer.
class ScriptedKit {
public:
    using Script = std::function<void(KitRun&)>;

    explicit ScriptedKit(Script script = {});
    ScriptedKit(const ScriptedKit&) = delete;
    ScriptedKit& operator=(const ScriptedKit&) = delete;
    ~ScriptedKit();

    void play(KitRun& run);

    std::vector<KitRun> runs; ///< as answered

private:
    Script script_;
};

} // namespace tessara::testing
