#pragma once

#include <ctime>

namespace tessara::mesher {

/// Prints the wall-clock times of those stages that the setting "tsmesh timings" selects, in whole seconds.
class StageTimer {
public:
    /// Each has the letter that selects it; that of the last selects them all.
    enum class Stage : char { Edges = 'e', Faces = 'f', CleanUp = 'c', Volume = 't' };

    /// The first stage starts now.
    StageTimer();

    void startStage() { stageStart_ = std::time(nullptr); }
    /// The last stage prints the total too.
    void endStage(Stage stage) const;

private:
    char selection_ = '\0';
    std::time_t start_;
    std::time_t stageStart_;
};

} // namespace tessara::mesher
