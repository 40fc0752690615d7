/*
 * Reads material and load values from database objects through the interfaces they answer, and
 * compares a current material value with a recorded one. An unreadable material gives no array,
 * while a load always gives a record, if only with its id.
 */
#include "services/validation/branch_inputs.h"

#include "interfaces/loads.h"
#include "interfaces/material.h"
#include "services/validation/object_interface.h"

#include <cmath>

namespace tessara::validation {

std::optional<std::array<double, 4>> materialValuesOf(ObjectId material) {
    const auto values = queryObjectInterface<ITSMaterialValues>(material);
    if (!values)
        return std::nullopt;
    std::array<double, 4> result{};
    for (std::size_t index = 0; index < kMaterialProperties.size(); ++index)
        result[index] = values->getValue(kMaterialProperties[index]);
    return result;
}

LoadRecord loadRecordOf(ObjectId load) {
    LoadRecord record{.loadId = load};
    // The first interface that answers decides, and the later ones are not asked.
    if (const auto vector = queryObjectInterface<ITSLoadVector>(load)) {
        record.value1 = vector->getValue();
        record.hasValue1 = 1;
    } else if (const auto pair = queryObjectInterface<ITSLoadVectorPair>(load)) {
        const Xyz values = pair->getValues();
        record.value1 = values[0];
        record.value2 = values[1];
        record.value3 = values[2];
        record.hasValue1 = record.hasValue2 = record.hasValue3 = 1;
    } else if (const auto flagged = queryObjectInterface<ITSLoadFlags>(load)) {
        const FlaggedVector values = flagged->getFlaggedValues();
        record.value1 = values.values[0];
        record.value2 = values.values[1];
        record.value3 = values.values[2];
        record.hasValue1 = values.has(0);
        record.hasValue2 = values.has(1);
        record.hasValue3 = values.has(2);
    }
    return record;
}

bool materialDiffers(double current, double recorded) {
    // The tolerance scales with the current value: at 2e11 it is 0.2, so a difference of 0.1
    // passes and 0.3 counts as a change. At 0 any nonzero recorded value differs.
    return std::abs(current - recorded) > 1e-12 * std::abs(current);
}

} // namespace tessara::validation
