#pragma once

#include "interfaces/answering.h"
#include "interfaces/persistent_object.h"

#include <array>
#include <cstdint>

namespace tessara {

enum class MaterialProperty : std::int32_t { ElasticModulus = 1, PoissonRatio = 2, Density = 3, ThermalExpansion = 4 };

inline constexpr std::array kMaterialProperties{MaterialProperty::ElasticModulus, MaterialProperty::PoissonRatio,
                                                MaterialProperty::Density, MaterialProperty::ThermalExpansion};

class ITSMaterialValues : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("AD7C4010-DB8C-11D0-9FAE-080036830803");

    virtual double getValue(MaterialProperty property) const = 0;

protected:
    ~ITSMaterialValues() = default;
};

class ITSMaterial : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("A5A57B26-0B77-11D0-A1A7-08003629CC02");

    /// Says in which units the values are. It is not a unit system's number: see materialUnitSystem().
    virtual std::int32_t getUnitCode() const = 0;

protected:
    ~ITSMaterial() = default;
};

/// The unit system of a material's unit code; for an unknown code 9, which is no system.
constexpr std::int32_t materialUnitSystem(std::int32_t unitCode) {
    constexpr std::array<std::int32_t, 10> kSystemOfCode{0, 1, 2, 3, 4, 0, 5, 6, 7, 8};
    constexpr std::int32_t kNoSystem = 9;
    return unitCode >= 0 && unitCode < std::ssize(kSystemOfCode) ? kSystemOfCode[unitCode] : kNoSystem;
}

/// An isotropic material. Every value and the unit code start at 0.
class MaterialObject : public Answering<TSPersistentObject, ITSMaterialValues, ITSMaterial> {
public:
    MaterialObject() : Answering(ClassId::Material) {}

    virtual void setValue(MaterialProperty property, double value) = 0;
    /// The solution controller does not watch the code.
    virtual void setUnitCode(std::int32_t unitCode) = 0;
    virtual void copyFrom(const MaterialObject& source) = 0;
};

} // namespace tessara
