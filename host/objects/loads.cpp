/*
 * Implements the supports and loads that act on a model, built up in layers. Condition holds the
 * name and owner, Load adds the unit system and the interface watched by the solution controller,
 * and each final class adds its own values. Every final class lists its stored members in
 * fields(), which StoredObject is given through the class's own type. One class may serve several
 * class numbers, each registered at the end of the file.
 */
#include "interfaces/loads.h"

#include "host/objects/stored_object.h"
#include "interfaces/answering.h"

#include <cmath>
#include <utility>

namespace tessara::host {
namespace {

template <class Base>
class Condition : public Base {
public:
    using Base::Base;

    const std::string& getName() const override { return name_; }
    void setName(std::string name) override { name_ = std::move(name); }
    ObjectId getOwner() const override { return owner_; }
    void setOwner(ObjectId environment) override { owner_ = environment; }

protected:
    std::string name_;
    ObjectId owner_ = 0;
};

/// `Watched` is the interface through which the solution controller reads the load's values.
template <class Base, class Watched>
class Load : public Condition<Answering<Base, Watched>> {
public:
    using Condition<Answering<Base, Watched>>::Condition;

    std::int32_t getUnitSystem() const override { return unitSystem_; }
    void setUnitSystem(std::int32_t unitSystem) override { unitSystem_ = unitSystem; }

protected:
    // Each load's fields() calls this first, so the common values lead every load's record. The
    // transfer is taken by reference, so the derived class carries on with the same one.
    static bool loadFields(auto& self, auto& transfer) { return transfer(self.name_, self.owner_, self.unitSystem_); }

private:
    // Private because derived loads need it only through the accessors and loadFields.
    std::int32_t unitSystem_ = 0;
};

// Eight class numbers share this class. It has no values of its own, so the class number alone
// tells a fixed face from a pin support.
class Support final : public StoredObject<Support, Condition<TSBoundaryCondition>> {
public:
    using StoredObject::StoredObject;

    static bool fields(auto& self, auto transfer) { return transfer(self.name_, self.owner_); }
};

class PressureLoad final : public StoredObject<PressureLoad, Load<TSPressureLoad, ITSLoadVector>> {
public:
    using StoredObject::StoredObject;

    // The && ends the transfer when the common fields fail, and the pressure is then left
    // untouched.
    static bool fields(auto& self, auto transfer) { return loadFields(self, transfer) && transfer(self.pressure_); }

    double getPressure() const override { return pressure_; }
    void setPressure(double pressure) override { pressure_ = pressure; }
    // Gives the watching interface the same value as getPressure, so the two cannot drift apart.
    double getValue() const override { return pressure_; }

private:
    double pressure_ = 0.0;
};

class ForceLoad final : public StoredObject<ForceLoad, Load<TSForceLoad, ITSLoadVectorPair>> {
public:
    using StoredObject::StoredObject;

    static bool fields(auto& self, auto transfer) { return loadFields(self, transfer) && transfer(self.force_); }

    Xyz getForce() const override { return force_; }
    void setForce(const Xyz& force) override { force_ = force; }
    Xyz getValues() const override { return force_; }

private:
    Xyz force_{};
};

class DisplacementLoad final : public StoredObject<DisplacementLoad, Load<TSDisplacementLoad, ITSLoadFlags>> {
public:
    using StoredObject::StoredObject;

    static bool fields(auto& self, auto transfer) {
        // Values and flags are transferred as two separate fields, in this order.
        return loadFields(self, transfer) && transfer(self.displacement_.values, self.displacement_.flags);
    }

    FlaggedVector getDisplacement() const override { return displacement_; }
    void setDisplacement(const FlaggedVector& displacement) override { displacement_ = displacement; }
    FlaggedVector getFlaggedValues() const override { return displacement_; }

private:
    FlaggedVector displacement_;
};

class FaceMoment final : public StoredObject<FaceMoment, Load<TSMomentLoad, ITSLoadVectorPair>> {
public:
    using StoredObject::StoredObject;

    static bool fields(auto& self, auto transfer) {
        return loadFields(self, transfer) && transfer(self.moment_, self.axis_);
    }

    double getMoment() const override { return moment_; }
    Xyz getAxis() const override { return axis_; }
    void setMoment(double moment, const Xyz& axis) override {
        moment_ = moment;
        axis_ = axis;
    }

    /// Only three values are watched. The moment vector changes exactly when the load does.
    Xyz getValues() const override {
        // The axis gives only a direction, so its length is divided out. A moment of 10 about (0,
        // 3, 4) has length 5 and scale 2, giving (0, 6, 8), whose length is 10 again. Doubling the
        // axis gives the same vector and so does not count as a change. An axis of zero length
        // yields a zero vector instead of a division by zero.
        const double length = std::hypot(axis_[0], axis_[1], axis_[2]);
        const double scale = length > 0.0 ? moment_ / length : 0.0;
        return {axis_[0] * scale, axis_[1] * scale, axis_[2] * scale};
    }

private:
    double moment_ = 0.0;
    // A nonzero default gives a new load a valid direction, so setting it never starts from an
    // axis without length.
    Xyz axis_{0.0, 0.0, 1.0};
};

} // namespace

void registerLoadsAndSupports(TSClassRegistry& registry) {
    using enum ClassId;
    // The creator passes the class number to the constructor, which is why every class here
    // inherits the constructors of its base.
    registerUnderClasses<PressureLoad, Pressure>(registry);
    registerUnderClasses<ForceLoad, FaceForce, EdgeForce, VertexForce, BearingLoad>(registry);
    registerUnderClasses<DisplacementLoad, FaceDisplacement, EdgeDisplacement, VertexDisplacement>(registry);
    registerUnderClasses<FaceMoment, Moment>(registry);
    registerUnderClasses<Support, FixedFace, FixedEdge, FixedVertex, FixedCylinder, RadialSupport, RadialAxialSupport,
                         FrictionlessSupport, PinSupport>(registry);
}

} // namespace tessara::host
