#pragma once

#include "interfaces/object_base.h"

namespace tessara::results {

/// Makes an `ITSComponentCalcs`; null when memory has run out.
TSObjectBase* createComponentStrainStressCalcs();

} // namespace tessara::results
