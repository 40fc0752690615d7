#pragma once

#include "mesher/loads/units/unit_def.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tessara {

/// The unit of one quantity in one system: a quotient of products of elementary units.
class UnitQuantity {
public:
    enum class Place { Numerator = 0, Denominator = 1 };

    UnitQuantity() = default;
    UnitQuantity(Quantity quantity, std::string_view name) : index_(static_cast<int>(quantity)), name_(name) {}

    void addUnit(Place place, const UnitDef& unit);

    /// The quantity's number; -1 outside a system.
    int index() const { return index_; }
    std::string_view name() const { return name_; }
    /// One of this unit, in SI.
    double factor() const { return factor_; }
    const std::vector<UnitDef>& numerator() const { return numerator_; }
    const std::vector<UnitDef>& denominator() const { return denominator_; }

private:
    double factor_ = 1.0;
    int index_ = -1;
    std::string_view name_;
    std::vector<UnitDef> numerator_;
    std::vector<UnitDef> denominator_;
};

class UnitSystem {
public:
    /// Every quantity starts with the factor 1. A name of more than 30 characters is cut to 29.
    UnitSystem(int index, std::string_view name);

    int index() const { return index_; }
    const std::string& name() const { return name_; }
    UnitQuantity& quantity(Quantity which) { return quantities_[static_cast<int>(which)]; }
    const UnitQuantity& quantity(Quantity which) const { return quantities_[static_cast<int>(which)]; }

private:
    std::string name_;
    int index_;
    std::array<UnitQuantity, kQuantityCount> quantities_;
};

/// The nine systems, complete from construction on.
class UnitSystemTable {
public:
    UnitSystemTable();

    const UnitSystem& system(int index) const { return systems_.at(index); }

    /// The value unchanged when `from` equals `to`; otherwise 0 for a system or a quantity that does not exist.
    double convert(int from, int to, Quantity quantity, double value) const;

private:
    std::vector<UnitSystem> systems_;
};

/// Nothing for a quantity that does not exist.
std::optional<double> convertQuantity(const UnitSystem& from, const UnitSystem& to, Quantity quantity, double value);
double convertTemperature(const UnitSystem& from, const UnitSystem& to, double value);

constexpr double fahrenheitToCelsius(double fahrenheit) {
    return (fahrenheit - 32.0) * (5.0 / 9.0);
}
constexpr double celsiusToFahrenheit(double celsius) {
    return celsius * 1.8 + 32.0;
}

} // namespace tessara
