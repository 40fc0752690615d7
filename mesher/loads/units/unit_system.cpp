/*
 * Holds for every quantity of a unit system the factor that takes it to SI, and converts values
 * between systems by the ratio of two such factors. The factors grow as units are added through
 * addUnit, so a system must be fully composed before it takes part in a conversion.
 * UnitSystemTable::convert looks systems up by number and passes them to convertQuantity.
 * Temperatures branch off from there to convertTemperature, because their scales differ by an
 * offset that no factor can express.
 */
#include "mesher/loads/units/unit_system.h"

namespace tessara {
namespace {

constexpr std::size_t kLongestSystemName = 30;

// Indexed by the value of Quantity, so the order must match the enumeration; a name inserted in
// the wrong place would shift those after it.
constexpr std::array<std::string_view, kQuantityCount> kQuantityNames{"Acceleration",
                                                                      "Angle",
                                                                      "Angular Velocity",
                                                                      "Area",
                                                                      "Conductivity",
                                                                      "Density",
                                                                      "Displacement",
                                                                      "Energy",
                                                                      "Film Coefficient",
                                                                      "Force",
                                                                      "Force Intensity",
                                                                      "Frequency",
                                                                      "Heat Flux",
                                                                      "Heat Generation",
                                                                      "Heat Rate",
                                                                      "Length",
                                                                      "Mass",
                                                                      "Moment",
                                                                      "Moment of Inertia of Area",
                                                                      "Poisson's Ratio",
                                                                      "Power",
                                                                      "Pressure",
                                                                      "Section Modulus",
                                                                      "Specific Heat",
                                                                      "Specific Weight",
                                                                      "Shear Strain",
                                                                      "Strain",
                                                                      "Stress",
                                                                      "Strength",
                                                                      "Thermal Expansion",
                                                                      "Temperature",
                                                                      "Time",
                                                                      "Velocity",
                                                                      "Volume"};

// The exact comparison relies on the temperature being composed of a single unit, which leaves its
// factor equal to the constant without rounding.
bool usesFahrenheit(const UnitSystem& system) {
    return system.quantity(Quantity::Temperature).factor() == unit::kFahrenheit.factor;
}

} // namespace

void UnitQuantity::addUnit(Place place, const UnitDef& unit) {
    const bool multiplies = place == Place::Numerator;
    // For dyne/(cm * cm) this multiplies by 1e-05 and divides twice by 0.01, which makes 0.1.
    factor_ = multiplies ? factor_ * unit.factor : factor_ / unit.factor;
    auto& units = multiplies ? numerator_ : denominator_;
    // Each unit goes in front, so the lists hold the units in the reverse of the order in which
    // they were added.
    units.insert(units.begin(), unit.clone());
}

// A name of up to 30 characters is kept whole; a longer one is cut to its first 29. The quantities
// get their names here but no units yet.
UnitSystem::UnitSystem(int index, std::string_view name)
    : name_(name.size() > kLongestSystemName ? name.substr(0, kLongestSystemName - 1) : name), index_(index) {
    for (int q = 0; q < kQuantityCount; ++q)
        quantities_[q] = UnitQuantity(static_cast<Quantity>(q), kQuantityNames[q]);
}

double UnitSystemTable::convert(int from, int to, Quantity quantity, double value) const {
    // Equal numbers return the value before the range check, even if no such system exists.
    if (from == to)
        return value;
    const auto exists = [](int system) { return system >= 0 && system < unit_system::kCount; };
    // The result for an unknown system is 0.0, the same as for a converted zero, so callers that
    // must tell them apart have to check the numbers themselves.
    if (!exists(from) || !exists(to))
        return 0.0;
    return convertQuantity(systems_[from], systems_[to], quantity, value).value_or(0.0);
}

std::optional<double> convertQuantity(const UnitSystem& from, const UnitSystem& to, Quantity quantity, double value) {
    // The factor of a temperature gives only the size of a degree. Quantities per degree, such as
    // conductivity, need just that and take the ratio below.
    if (quantity == Quantity::Temperature)
        return convertTemperature(from, to, value);
    // Keeps a number cast to Quantity from indexing past the quantities of a system.
    if (static_cast<int>(quantity) < 0 || static_cast<int>(quantity) >= kQuantityCount)
        return std::nullopt;
    // Multiplying by the first factor gives SI, and dividing by the second leaves it: 2 ft to
    // inches is 0.3048 * 2 / 0.0254 = 24.
    return from.quantity(quantity).factor() * value / to.quantity(quantity).factor();
}

double convertTemperature(const UnitSystem& from, const UnitSystem& to, double value) {
    // Any system not in Fahrenheit counts as Celsius, so a third scale would need its own case
    // here.
    if (usesFahrenheit(from) == usesFahrenheit(to))
        return value;
    return usesFahrenheit(from) ? fahrenheitToCelsius(value) : celsiusToFahrenheit(value);
}

} // namespace tessara
