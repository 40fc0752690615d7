#pragma once

#include "interfaces/object_base.h"

namespace tessara::results {

/// Makes an `ITSPrincipalCalcs`; null when memory has run out.
TSObjectBase* createPrincipalStrainStressCalcs();

} // namespace tessara::results
