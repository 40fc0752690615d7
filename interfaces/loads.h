#pragma once

// The host's loads and supports. To take effect, one must be contained in an environment and linked to model entities.

#include "interfaces/persistent_object.h"
#include "interfaces/xyz.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace tessara {

/// A prescribed displacement is a load, not a support.
inline constexpr std::array kLoadClasses{
    ClassId::Pressure,         ClassId::FaceForce,          ClassId::EdgeForce,
    ClassId::VertexForce,      ClassId::BearingLoad,        ClassId::FaceDisplacement,
    ClassId::EdgeDisplacement, ClassId::VertexDisplacement, ClassId::Moment};
inline constexpr std::array kSupportClasses{
    ClassId::FixedFace,          ClassId::FixedEdge,           ClassId::FixedVertex,   ClassId::RadialSupport,
    ClassId::RadialAxialSupport, ClassId::FrictionlessSupport, ClassId::FixedCylinder, ClassId::PinSupport};

constexpr bool isLoadClass(ClassId classId) {
    return std::ranges::find(kLoadClasses, classId) != kLoadClasses.end();
}
constexpr bool isSupportClass(ClassId classId) {
    return std::ranges::find(kSupportClasses, classId) != kSupportClasses.end();
}
constexpr bool isLoadOrSupportClass(ClassId classId) {
    return isLoadClass(classId) || isSupportClass(classId);
}

/// A load or a support. A support is nothing more: its class says what it holds.
class TSBoundaryCondition : public TSPersistentObject {
public:
    using TSPersistentObject::TSPersistentObject;

    virtual const std::string& getName() const = 0;
    virtual void setName(std::string name) = 0;
    /// The environment that contains it.
    virtual ObjectId getOwner() const = 0;
    virtual void setOwner(ObjectId environment) = 0;
};

class TSLoad : public TSBoundaryCondition {
public:
    using TSBoundaryCondition::TSBoundaryCondition;

    /// The unit system of its values, at first 0. The solution controller does not watch it.
    virtual std::int32_t getUnitSystem() const = 0;
    virtual void setUnitSystem(std::int32_t unitSystem) = 0;
};

class TSPressureLoad : public TSLoad {
public:
    using TSLoad::TSLoad;

    /// A positive pressure pushes on the face.
    virtual double getPressure() const = 0;
    virtual void setPressure(double pressure) = 0;
};

/// A force on faces, edges or vertices, or a bearing load. It acts in full on each entity it is linked to.
class TSForceLoad : public TSLoad {
public:
    using TSLoad::TSLoad;

    virtual Xyz getForce() const = 0;
    virtual void setForce(const Xyz& force) = 0;
};

/// Three components of which only some count.
struct FlaggedVector {
    static constexpr std::uint8_t kX = 1;
    static constexpr std::uint8_t kY = 2;
    static constexpr std::uint8_t kZ = 4;

    Xyz values{};
    std::uint8_t flags = 0;

    /// Whether component 0, 1 or 2 counts.
    constexpr bool has(int component) const { return (flags >> component & 1) != 0; }
    bool operator==(const FlaggedVector&) const = default;
};

/// Prescribes global components of the displacement of faces, edges or vertices.
class TSDisplacementLoad : public TSLoad {
public:
    using TSLoad::TSLoad;

    virtual FlaggedVector getDisplacement() const = 0;
    virtual void setDisplacement(const FlaggedVector& displacement) = 0;
};

class TSMomentLoad : public TSLoad {
public:
    using TSLoad::TSLoad;

    /// Right-handed about the axis, whose length does not matter.
    virtual double getMoment() const = 0;
    virtual Xyz getAxis() const = 0;
    virtual void setMoment(double moment, const Xyz& axis) = 0;
};

// Every load answers one of these three, through which the solution controller sees that its values have changed.

class ITSLoadVector : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("7C1E5A40-3B6D-4F2A-8D51-2E90A4C7B301");

    virtual double getValue() const = 0;

protected:
    ~ITSLoadVector() = default;
};

class ITSLoadVectorPair : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("7C1E5A40-3B6D-4F2A-8D51-2E90A4C7B302");

    virtual Xyz getValues() const = 0;

protected:
    ~ITSLoadVectorPair() = default;
};

class ITSLoadFlags : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("7C1E5A40-3B6D-4F2A-8D51-2E90A4C7B303");

    virtual FlaggedVector getFlaggedValues() const = 0;

protected:
    ~ITSLoadFlags() = default;
};

} // namespace tessara
