/*
 * Holds material property values and a pair of temperatures, each with a code for its units, as
 * two stored object classes. A material keeps its values in an array ordered like
 * kMaterialProperties, and both accessors find the position through indexOf.
 */
#include "interfaces/material.h"

#include "host/objects/stored_object.h"
#include "interfaces/temperature_record.h"

#include <algorithm>

namespace tessara::host {
namespace {

class Material final : public StoredObject<Material, MaterialObject> {
public:
    static bool fields(auto& self, auto transfer) { return transfer(self.values_, self.unitCode_); }

    // A property missing from the list gets an index equal to the array's size, so at() throws
    // std::out_of_range instead of reading past the end.
    double getValue(MaterialProperty property) const override { return values_.at(indexOf(property)); }
    void setValue(MaterialProperty property, double value) override { values_.at(indexOf(property)) = value; }
    std::int32_t getUnitCode() const override { return unitCode_; }
    void setUnitCode(std::int32_t unitCode) override { unitCode_ = unitCode; }

    void copyFrom(const MaterialObject& source) override {
        // Reads through the interface, so the source may be any implementation of MaterialObject.
        // Every listed property is overwritten.
        for (const MaterialProperty property : kMaterialProperties)
            setValue(property, source.getValue(property));
        unitCode_ = source.getUnitCode();
    }

private:
    static std::size_t indexOf(MaterialProperty property) {
        // The third property in the list has index 2. As the array is stored in this order,
        // reordering the list would assign the values of existing records to other properties.
        return std::ranges::find(kMaterialProperties, property) - kMaterialProperties.begin();
    }

    std::array<double, kMaterialProperties.size()> values_{};
    std::int32_t unitCode_ = 0;
};

class Temperatures final : public StoredObject<Temperatures, TemperatureRecord> {
public:
    // The order here is the order in the record; both temperatures share the one unit system.
    static bool fields(auto& self, auto transfer) { return transfer(self.first_, self.second_, self.unitSystem_); }

    void setFirstTemperature(double temperature) override { first_ = temperature; }
    double getFirstTemperature() const override { return first_; }
    void setSecondTemperature(double temperature) override { second_ = temperature; }
    double getSecondTemperature() const override { return second_; }
    void setUnitSystem(std::int32_t unitSystem) override { unitSystem_ = unitSystem; }
    std::int32_t getUnitSystem() const override { return unitSystem_; }

private:
    double first_ = 0.0;
    double second_ = 0.0;
    std::int32_t unitSystem_ = 0;
};

} // namespace

void registerMaterialAndTemperatures(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Material, creatorOf<Material>, kStoredVersion);
    registry.registerClass(ClassId::TemperatureRecord, creatorOf<Temperatures>, kStoredVersion);
}

} // namespace tessara::host
