#pragma once

#include "mesher/attributes/settings.h"

namespace tessara::mesher {

enum class FillMethod { Kit, AdvancingFront };

inline FillMethod chosenFillMethod() {
    return settingBeginsWith("tsmesh delauney", 'n') ? FillMethod::AdvancingFront : FillMethod::Kit;
}

} // namespace tessara::mesher
