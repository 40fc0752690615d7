/*
 * Builds a temporary record of an environment's two temperatures and hands it to the database,
 * which then owns it.
 */
#include "services/validation/temperatures.h"

#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/temperature_record.h"

namespace tessara::validation {

ObjectId makeTemperatureRecord(ObjectId environment) {
    auto record = createObject<TemperatureRecord>(ClassId::TemperatureRecord);
    if (!record)
        return 0;
    TemperatureSettings settings;
    // Without a readable environment the record is still made, from default settings and with the
    // unit system it was created with.
    if (const auto source = lookupForRead<TSEnvironment>(environment)) {
        record->setUnitSystem(source->getUnitSystem());
        settings = source->getSettings();
    }
    record->setFirstTemperature(settings.apply() ? settings.firstTemperature : 0.0);
    record->setSecondTemperature(settings.apply() ? settings.secondTemperature : 0.0);
    return addObject(std::move(record), Lifetime::Transient);
}

} // namespace tessara::validation
