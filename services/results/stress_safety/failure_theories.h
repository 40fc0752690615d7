#pragma once

// The creators of the four safety calculations. Each answers null when memory has run out.

#include "interfaces/object_base.h"

namespace tessara::results {

TSObjectBase* createMaxTensileStressCalcs();
TSObjectBase* createCoulombMohrStressCalcs();
TSObjectBase* createMaxEquivStressCalcs();
TSObjectBase* createMaxShearStressCalcs();

} // namespace tessara::results
