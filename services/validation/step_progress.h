#pragma once

// How the solution controller reports progress to the host and keeps the host's windows alive meanwhile. One state
// serves the whole library: the callback stays stored after a run, until the next run replaces it.

#include "interfaces/progress.h"

#include <cstdint>

namespace tessara::validation {

/// Keeps the host's callback (null reports to no one) and reads the host's edition from the variable "appname".
void setProgressCallback(HostProgressCallback callback);

/// Hands the percent, cut to 0..100, to the host and answers what it said: 1 to go on, 0 to stop; 1 without a
/// callback. Lets the host handle its waiting messages at most once a second.
int reportProgress(int percent, const char* stageCode);

/// reportProgress() in the form of ProgressCallback, for the steps, the services and the load transfer.
int stepProgress(int percent, const char* stageCode);

/// Handles every message that waits in the host's queue.
void pumpMessages();

/// 1 for the editions whose posts differ; read by the posts.
int hostEditionFlag();

/// Seconds of calendar time. Tests put a clock of their own in place of the system's; null restores it.
using ProgressClock = std::int64_t (*)();
void setProgressClock(ProgressClock clock);

/// Forgets callback, answer, pumping time and edition, as at the library's start.
void resetProgress();

} // namespace tessara::validation
