// How each of the nine systems composes its quantities from elementary units.

#include "mesher/loads/units/unit_system.h"

#include <algorithm>

namespace tessara {
namespace {

using Place = UnitQuantity::Place;

/// A quotient of products of units. A unit that stands on both sides cancels.
struct Formula {
    std::vector<UnitDef> numerator;
    std::vector<UnitDef> denominator;

    // With nothing on either side this stands for one, which compose divides by the temperature to
    // get the unit of thermal expansion.
    Formula() = default;
    // Left implicit so that a bare unit can stand where a formula is expected, as in length *
    // length and in the rows of baseUnitsOfSystems.
    Formula(const UnitDef& unit) : numerator{unit} {}
};

// Each unit removes at most one equal unit from the opposite side: dividing dyne * cm by cm * cm
// cancels one cm and leaves the other in the denominator. Units are equal only if quantity, label
// and factor all agree, so an inch never cancels a foot.
void multiplyIn(const std::vector<UnitDef>& units, std::vector<UnitDef>& side, std::vector<UnitDef>& opposite) {
    for (const UnitDef& unit : units) {
        if (const auto twin = std::ranges::find(opposite, unit); twin != opposite.end())
            opposite.erase(twin);
        else
            side.push_back(unit);
    }
}

// The left operand is a copy, so a product such as area * area still reads its right operand
// unchanged.
Formula operator*(Formula a, const Formula& b) {
    multiplyIn(b.numerator, a.numerator, a.denominator);
    multiplyIn(b.denominator, a.denominator, a.numerator);
    return a;
}

Formula operator/(const Formula& a, Formula b) {
    // Dividing is multiplying by the reciprocal; b is a copy, so the caller's formula is not
    // turned over.
    std::swap(b.numerator, b.denominator);
    return a * b;
}

/// What a system chooses freely; the rest follows.
struct BaseUnits {
    UnitDef length;
    UnitDef mass;
    UnitDef temperature;
    // Formulas rather than single units, because a consistent system builds these from its length,
    // mass and time.
    Formula force;
    Formula stress;
    Formula energy;
    Formula power;
};

// Derives stress, energy and power from the force, so no joule or watt enters. With centimetre and
// dyne the stress is dyne/cm^2, 1e-05 / 0.01 / 0.01 = 0.1 Pa.
BaseUnits consistent(const UnitDef& length, const UnitDef& mass, const UnitDef& temperature, const Formula& force) {
    return {
        length, mass, temperature, force, force / (length * length), force * length, force * length / unit::kSecond};
}

// Takes force as mass times acceleration. For slug and foot that is 14.5939 * 0.3048 = 4.44822 N,
// one pound of force.
BaseUnits consistent(const UnitDef& length, const UnitDef& mass, const UnitDef& temperature) {
    return consistent(length, mass, temperature, mass * length / (unit::kSecond * unit::kSecond));
}

std::array<BaseUnits, unit_system::kCount> baseUnitsOfSystems() {
    using namespace unit;
    // The position of a row is the number of its system, so the order must follow the constants in
    // unit_system. The first five rows name their energy and power units outright.
    return {{
        {kMetre, kKilogram, kCelsius, kNewton, kPascal, kJoule, kWatt},
        {kCentimetre, kGram, kCelsius, kDyne, kDyne / (kCentimetre * kCentimetre), kJoule, kWatt},
        {kMillimetre, kKilogram, kCelsius, kNewton, kMegapascal, kJoule, kWatt},
        {kFoot, kPoundMass, kFahrenheit, kPoundForce, kPsf, kBtu, kBtu / kSecond},
        {kInch, kPoundMass, kFahrenheit, kPoundForce, kPsi, kBtu, kBtu / kSecond},
        consistent(kCentimetre, kGram, kCelsius, kDyne),
        consistent(kMillimetre, kKilogram, kCelsius),
        consistent(kFoot, kSlug, kFahrenheit),
        consistent(kInch, kInchSlug, kFahrenheit),
    }};
}

void compose(UnitSystem& system, const BaseUnits& base) {
    using enum Quantity;
    using namespace unit;
    const auto& [length, mass, temperature, force, stress, energy, power] = base;
    const Formula area = length * length;
    const Formula volume = area * length;
    // Each quantity needs an entry here, apart from Strain, which is added below; one left out
    // would receive no units.
    const std::pair<Quantity, Formula> formulas[] = {
        {Acceleration, length / (kSecond * kSecond)},
        {Angle, kRadian},
        {AngularVelocity, kRadian / kSecond},
        {Area, area},
        {Conductivity, power / (length * temperature)},
        {Density, mass / volume},
        {Displacement, length},
        {Energy, energy},
        {FilmCoefficient, power / (area * temperature)},
        {Force, force},
        {ForceIntensity, force / length},
        {Frequency, kHertz},
        {HeatFlux, power / area},
        {HeatGeneration, power / volume},
        {HeatRate, power},
        {Length, length},
        {Mass, mass},
        {Moment, force * length},
        {MomentOfInertiaOfArea, area * area},
        {PoissonsRatio, kRatio},
        {Power, power},
        {Pressure, stress},
        {SectionModulus, volume},
        {SpecificHeat, energy / (mass * temperature)},
        {SpecificWeight, force / volume},
        {ShearStrain, kRadian},
        {Stress, stress},
        {Strength, stress},
        {ThermalExpansion, Formula() / temperature},
        {Temperature, temperature},
        {Time, kSecond},
        {Velocity, length / kSecond},
        {Volume, volume},
    };
    // The formulas have cancelled already, so a quantity receives only the units that remain, and
    // its factor is built from those.
    for (const auto& [quantity, formula] : formulas) {
        for (const UnitDef& def : formula.numerator)
            system.quantity(quantity).addUnit(Place::Numerator, def);
        for (const UnitDef& def : formula.denominator)
            system.quantity(quantity).addUnit(Place::Denominator, def);
    }
    // A strain is shown as a length over a length, which a formula would cancel.
    system.quantity(Strain).addUnit(Place::Numerator, length);
    system.quantity(Strain).addUnit(Place::Denominator, length);
}

} // namespace

// Each system is composed from its own base units alone, so the order in which they are filled changes no factor.
UnitSystemTable::UnitSystemTable() {
    // The size is read before the element is added, so the systems are numbered from 0 in row
    // order, and UnitSystemTable::convert can use the number as an index.
    for (const BaseUnits& base : baseUnitsOfSystems())
        compose(systems_.emplace_back(static_cast<int>(systems_.size()), "Unit system"), base);
}

} // namespace tessara
