#pragma once

#include "interfaces/persistent_object.h"

#include <cstdint>

namespace tessara {

/// The two uniform temperatures of an analysis: the thermal strain is (second - first) times the expansion.
class TemperatureRecord : public TSPersistentObject {
public:
    TemperatureRecord() : TSPersistentObject(ClassId::TemperatureRecord) {}

    /// The temperature at which the part is free of stress.
    virtual void setFirstTemperature(double temperature) = 0;
    virtual double getFirstTemperature() const = 0;
    virtual void setSecondTemperature(double temperature) = 0;
    virtual double getSecondTemperature() const = 0;
    virtual void setUnitSystem(std::int32_t unitSystem) = 0;
    virtual std::int32_t getUnitSystem() const = 0;
};

} // namespace tessara
