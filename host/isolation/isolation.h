#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tessara::host {

/// Runs `work` in a child process that can print nothing, and answers the bytes it returns.
/// Answers none when the work throws, crashes, is interrupted or uses more processor time than `limit`, and when
/// `keepWaiting`, which is asked many times a second, says no. The work sees none of the caller's open files, and ends
/// with the caller.
std::optional<std::string> runIsolated(const std::function<std::string()>& work, std::chrono::seconds limit,
                                       const std::function<bool()>& keepWaiting = {});

} // namespace tessara::host
