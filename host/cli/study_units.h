#pragma once

// Between the study's units and the engine's, by the engine's own unit table. The drawing, and so every point and
// length inside, is in millimetres.

#include "interfaces/result_type.h"
#include "interfaces/xyz.h"
#include "mesher/loads/units/quantity.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessara::host {

/// The unit system of the drawing: millimetres, newtons and megapascals.
inline constexpr std::int32_t kDrawingUnitSystem = unit_system::kMillimetre;

class StudyUnits {
public:
    explicit StudyUnits(std::int32_t system) : system_(system) {}

    std::int32_t system() const { return system_; }

    /// A length or point of the study in the drawing's millimetres.
    double toDrawing(double length) const;
    Xyz toDrawing(const Xyz& point) const;
    /// The drawing's millimetres in the study's length unit.
    double lengthFactorFromDrawing() const;

    /// A value of the study in another system; a temperature must not be a difference.
    double toSystem(std::int32_t system, Quantity quantity, double value) const;
    /// A value of another system, such as a result's, in the study's units. A system that is none counts as the
    /// drawing's.
    double fromSystem(std::int32_t system, Quantity quantity, double value) const;
    /// Such as "MPa", "lbf/in^2" or "" for a ratio.
    std::string label(Quantity quantity) const;

private:
    std::int32_t system_;
};

/// The quantity of a result type; nothing for a ratio, such as a topology's share of material.
std::optional<Quantity> quantityOfResult(ResultType type);

} // namespace tessara::host
