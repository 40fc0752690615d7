#include "host/cli/study_units.h"

#include "mesher/loads/units/unit_system.h"

namespace tessara::host {
namespace {

const UnitSystemTable& unitTable() {
    static const UnitSystemTable table;
    return table;
}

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

} // namespace

double StudyUnits::toDrawing(double length) const {
    return unitTable().convert(system_, kDrawingUnitSystem, Quantity::Length, length);
}

Xyz StudyUnits::toDrawing(const Xyz& point) const {
    return {toDrawing(point[0]), toDrawing(point[1]), toDrawing(point[2])};
}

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
    std::string text;
    for (const UnitDef& part : unit.numerator())
        if (const std::string name = bare(part.label); !name.empty())
            text += (text.empty() ? "" : "-") + name;
    for (const UnitDef& part : unit.denominator())
        if (const std::string name = bare(part.label); !name.empty())
            text += "/" + name;
    return text;
}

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
