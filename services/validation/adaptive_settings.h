#pragma once

// The settings of the adaptive loop. They are whole numbers, read as atoi reads them; the percentages are turned into
// fractions.

namespace tessara::validation {

/// ADAPTIVE_LOOPS: how many refinements a run may make; 1 when unset.
int readAdaptiveLoops();
/// ADAPTIVE_ACCURACY: the first target of an adaptive model's mesher; 0.2 when unset.
double readAdaptiveAccuracy();
/// ADAPTIVE_CUTOFF: the share of the error range, or of the elements, that is refined; 0.9 when unset, and kept
/// within [0, 1].
double readAdaptiveCutoff();
/// ADAPTIVE_SELECTION is exactly "ELEMENTS": refine a share of the elements rather than a share of the error range.
bool selectsShareOfElements();

/// `tsmesh slider` is set: the mesher then takes it in place of whatever accuracy it is asked for.
bool sliderOverridesAccuracy();

/// Prints a message for the user on the engine's console.
void tellUser(const char* message);

} // namespace tessara::validation
