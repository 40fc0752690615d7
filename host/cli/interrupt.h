#pragma once

namespace tessara::host {

/// From now on Ctrl-C and SIGTERM only raise a flag, which the engine's progress callback turns into a cancel.
/// A second one ends the program at once.
void catchInterrupts();

bool isInterrupted();

/// For the places between the engine's steps. Whatever a command throws after Ctrl-C is reported as that stop.
void throwIfInterrupted();

} // namespace tessara::host
