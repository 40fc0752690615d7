/*
 * Keeps the option switches in one global block, where setMesherOption decides by number whether a
 * write also changes the mode.
 */
#include "mesher/attributes/options.h"

#include <initializer_list>

namespace tessara::mesher {

constinit MesherOptions detail::optionBlock;

namespace {

void store(Option option, bool on) {
    mesherOptions().values[static_cast<std::size_t>(option)] = on;
}

void switchMode(Option mode, bool on) {
    // Switching off clears this mode alone and brings no earlier one back.
    if (on)
        for (Option other : {Option::StandaloneMode, Option::VolumeMode, Option::SurfaceMode, Option::AuxiliaryMode})
            store(other, false);
    store(mode, on);
}

} // namespace

void setMesherOption(Option option, bool on) {
    using enum Option;
    if (option == JacobianAtCorners || option == SurfaceMode || option == ImprovingVolume || option == Defeature) {
        store(option, on);
    } else if (option == StandaloneMode || option == VolumeMode) {
        switchMode(option, on);
    } else if (option >= AuxiliaryVariant1 && option <= SurfaceVariant8) {
        store(option, on);
        // Number 46 still selects AuxiliaryMode, 47 already SurfaceMode.
        switchMode(option <= AuxiliaryVariant4 ? AuxiliaryMode : SurfaceMode, on);
    }
}

void setDefeatureOn(bool on) {
    setMesherOption(Option::Defeature, on);
}

void resetMesherOptions() {
    // The right side is built first, so the element flag is read before the assignment overwrites
    // the block.
    mesherOptions() = {.elementFlag = mesherOptions().elementFlag};
}

} // namespace tessara::mesher
