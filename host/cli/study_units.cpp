/*
 * Converts lengths and engine values between the study's unit system, the drawing's and the one a
 * result is kept in, and builds the unit labels shown beside the values. The conversions go
 * through one shared table, built on first use. A result's type first yields its quantity through
 * quantityOfResult, and that quantity then selects both the conversion and the label.
 */
#include "host/cli/study_units.h"

#include "mesher/loads/units/unit_system.h"

#include <string>
#include <utility>
#include <vector>

namespace tessara::host {
namespace {

const UnitSystemTable& unitTable() {
    static const UnitSystemTable table;
    return table;
}

// A system number outside the table, negative or from kCount upwards, is read as the drawing's
// units instead of indexing past the end.
std::int32_t orDrawing(std::int32_t system) {
    return system >= 0 && system < unit_system::kCount ? system : kDrawingUnitSystem;
}

/// "(MPa)" becomes "MPa"; a unit without dimension, "~", gives nothing.
std::string bare(std::string_view label) {
    if (label == "~")
        return {};
    if (label.starts_with('(') && label.ends_with(')'))
        label = label.substr(1, label.size() - 2);
    return std::string(label);
}

/// The named units of one side of a quotient, a unit that repeats written once with its power: "cm/cm" is
/// "cm^2". Units without a name are left out.
template <class Units>
std::string joinPowers(const Units& units, std::string_view separator) {
    // Only neighbours are merged: cm, cm, s gives "cm^2" and "s", but cm, s, cm stays three parts.
    std::vector<std::pair<std::string, int>> powers;
    for (const UnitDef& part : units)
        if (std::string name = bare(part.label); !name.empty()) {
            if (!powers.empty() && powers.back().first == name)
                ++powers.back().second;
            else
                powers.emplace_back(std::move(name), 1);
        }
    std::string text;
    for (const auto& [name, power] : powers) {
        if (!text.empty())
            text += separator;
        text += power == 1 ? name : name + "^" + std::to_string(power);
    }
    return text;
}

} // namespace

double StudyUnits::toDrawing(double length) const {
    return unitTable().convert(system_, kDrawingUnitSystem, Quantity::Length, length);
}

Xyz StudyUnits::toDrawing(const Xyz& point) const {
    return {toDrawing(point[0]), toDrawing(point[1]), toDrawing(point[2])};
}

// One factor serves for every length because length systems differ by scale alone, with no offset.
double StudyUnits::lengthFactorFromDrawing() const {
    return unitTable().convert(kDrawingUnitSystem, system_, Quantity::Length, 1.0);
}

double StudyUnits::toSystem(std::int32_t system, Quantity quantity, double value) const {
    return unitTable().convert(system_, orDrawing(system), quantity, value);
}

double StudyUnits::fromSystem(std::int32_t system, Quantity quantity, double value) const {
    return unitTable().convert(orDrawing(system), system_, quantity, value);
}

std::string StudyUnits::label(Quantity quantity) const {
    const UnitQuantity& unit = unitTable().system(system_).quantity(quantity);
    // A ratio of like units, such as a strain's m/m, has no dimension.
    if (unit.numerator() == unit.denominator())
        return {};
    const std::string numerator = joinPowers(unit.numerator(), "-");
    const std::string denominator = joinPowers(unit.denominator(), "/");
    // Each further unit below the line gets its own slash, so kg over m and s reads "kg/m/s".
    return denominator.empty() ? numerator : numerator + "/" + denominator;
}

// The ranges rely on the order of the ResultType enumerators: one inserted between two bounds
// takes on that quantity. Types outside them have none.
std::optional<Quantity> quantityOfResult(ResultType type) {
    if (type >= ResultType::EquivalentStress && type <= ResultType::StressZX)
        return Quantity::Stress;
    if (type >= ResultType::EquivalentStrain && type <= ResultType::StrainZX)
        return Quantity::Strain;
    if (type >= ResultType::Deformation && type <= ResultType::DeformationZ)
        return Quantity::Displacement;
    return std::nullopt;
}

} // namespace tessara::host
