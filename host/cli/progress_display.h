#pragma once

#include <ostream>
#include <string_view>

namespace tessara::host {

/// Shows the engine's progress while it lives: a bar on a terminal, elsewhere a line for each stage.
/// The engine's callbacks carry no context, so they reach the display that was made last.
class ProgressDisplay {
public:
    enum class Style { Bar, Lines };

    /// A bar when `err` is the standard error, that is a terminal, and no verbose log is to run through it.
    static Style styleFor(const std::ostream& err, bool verbose);

    ProgressDisplay(std::ostream& err, Style style);
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
    ~ProgressDisplay();

    /// A `ProgressCallback` and a `HostProgressCallback`. Both ask the engine to stop after Ctrl-C.
    static int callback(int percent, const char* stageCode);
    static int hostCallback(int context1, int context2, int percent, const char* stageCode);

    /// `stage` must outlive the display.
    void show(std::string_view stage, int percent);
    /// Prints a line of the program's own, such as a notice, without garbling the bar.
    void note(std::string_view line);
    /// The stage shown last, which a note does not clear; empty before the first.
    std::string_view lastStage() const { return lastStage_; }

private:
    void eraseBar();

    std::ostream& err_;
    Style style_;
    ProgressDisplay* outer_;
    std::string_view stage_;
    std::string_view lastStage_;
    int percent_ = 0;
};

} // namespace tessara::host
