/*
 * Starts an engine for each test of the strain, stress and safety calculations, and turns plain
 * rows of numbers into stored result sets that those calculations take by id.
 */
#pragma once

#include "host/objects/host_classes.h"
#include "interfaces/calculations.h"
#include "interfaces/service.h"
#include "tests/support/qel/live_qel.h"

#include <gtest/gtest.h>

namespace tessara::testing {

/// An engine with the two result services and the host's classes.
class CalculationTest : public ::testing::Test {
protected:
    // The first row sets the column count, so the list must hold at least one row.
    static ObjectId addRows(const std::vector<std::vector<double>>& rows) {
        auto set = createObject<ResultSet>(ClassId::ResultSet);
        set->setSize(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows.front().size()));
        for (std::int32_t row = 0; row < set->getRowCount(); ++row)
            set->setRow(row, rows[row]);
        return addObject(std::move(set));
    }

    LiveQel engine{{.services = {CLSID_TSStrainStressService, CLSID_TSStressSafetyService},
                    .prepareHost = [](TSQel& qel) { host::registerHostClasses(qel); }}};
};

} // namespace tessara::testing
