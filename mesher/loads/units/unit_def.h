#pragma once

#include "mesher/loads/units/quantity.h"

#include <string_view>

namespace tessara {

/// An elementary unit.
struct UnitDef {
    Quantity quantity;
    /// For display, such as "(psi)"; "~" when it has no dimension.
    std::string_view label;
    /// One of this unit, in SI.
    double factor;

    constexpr UnitDef clone() const { return *this; }
    friend constexpr bool operator==(const UnitDef&, const UnitDef&) = default;
};

namespace unit {

inline constexpr UnitDef kMetrePerSecond2{Quantity::Acceleration, "(m/sec^2)", 1.0};
inline constexpr UnitDef kCentimetrePerSecond2{Quantity::Acceleration, "(cm/sec^2)", 0.01};
inline constexpr UnitDef kMillimetrePerSecond2{Quantity::Acceleration, "(mm/sec^2)", 0.001};
inline constexpr UnitDef kInchPerSecond2{Quantity::Acceleration, "(in/sec^2)", 0.0254};
inline constexpr UnitDef kFootPerSecond2{Quantity::Acceleration, "(ft/sec^2)", 0.3048};

inline constexpr UnitDef kRadian{Quantity::Angle, "(rad)", 1.0};

inline constexpr UnitDef kJoule{Quantity::Energy, "(J)", 1.0};
inline constexpr UnitDef kBtu{Quantity::Energy, "(BTU)", 1055.06};

inline constexpr UnitDef kDyne{Quantity::Force, "(dyne)", 1e-05};
inline constexpr UnitDef kNewton{Quantity::Force, "(N)", 1.0};
inline constexpr UnitDef kPoundForce{Quantity::Force, "(lbf)", 4.44822};

inline constexpr UnitDef kHertz{Quantity::Frequency, "(Hz)", 1.0};
/// A radian per second is 1/(2 pi) Hz. No system composes a frequency from it.
inline constexpr UnitDef kRadianPerSecond{Quantity::Frequency, "(rad/sec)", 0.159155};

inline constexpr UnitDef kWattPerMetre2{Quantity::HeatFlux, "(W/m^2)", 1.0};
inline constexpr UnitDef kWattPerCentimetre2{Quantity::HeatFlux, "(W/cm^2)", 10000.0};
inline constexpr UnitDef kWattPerMillimetre2{Quantity::HeatFlux, "(W/mm^2)", 1000000.0};
inline constexpr UnitDef kBtuPerSecondInch2{Quantity::HeatFlux, "(BTU/sec-in^2)", 1635346.0};
inline constexpr UnitDef kBtuPerSecondFoot2{Quantity::HeatFlux, "(BTU/sec-ft^2)", 11356.57};

inline constexpr UnitDef kMillimetre{Quantity::Length, "(mm)", 0.001};
inline constexpr UnitDef kCentimetre{Quantity::Length, "(cm)", 0.01};
inline constexpr UnitDef kMetre{Quantity::Length, "(m)", 1.0};
inline constexpr UnitDef kInch{Quantity::Length, "(in)", 0.0254};
inline constexpr UnitDef kFoot{Quantity::Length, "(ft)", 0.3048};

inline constexpr UnitDef kGram{Quantity::Mass, "(g)", 0.001};
inline constexpr UnitDef kKilogram{Quantity::Mass, "(kg)", 1.0};
/// The pound is exactly 0.45359237 kg, and the two masses below follow from it with standard gravity. A pound taken
/// as 0.4532 kg would put every quantity of the foot and inch systems that is measured with a mass 0.08 % off.
inline constexpr UnitDef kPoundMass{Quantity::Mass, "(lbm)", 0.45359237};
/// The masses that one pound of force accelerates by a foot, and by an inch, per second squared.
inline constexpr UnitDef kSlug{Quantity::Mass, "(lbm/32.2)", 14.593902937206};
inline constexpr UnitDef kInchSlug{Quantity::Mass, "(lbm/386.4)", 175.126835246476};

inline constexpr UnitDef kNewtonMetre{Quantity::Moment, "(N-m)", 1.0};
inline constexpr UnitDef kDyneCentimetre{Quantity::Moment, "(dyne-cm)", 1e-07};
inline constexpr UnitDef kNewtonMillimetre{Quantity::Moment, "(N-mm)", 0.001};
inline constexpr UnitDef kPoundForceInch{Quantity::Moment, "(lbf-in)", 0.1129848};
inline constexpr UnitDef kPoundForceFoot{Quantity::Moment, "(lbf-ft)", 1.355817};

inline constexpr UnitDef kRatio{Quantity::PoissonsRatio, "~", 1.0};
inline constexpr UnitDef kWatt{Quantity::Power, "(W)", 1.0};
inline constexpr UnitDef kStrain{Quantity::Strain, "~", 1.0};

inline constexpr UnitDef kPascal{Quantity::Stress, "(Pa)", 1.0};
inline constexpr UnitDef kMegapascal{Quantity::Stress, "(MPa)", 1000000.0};
inline constexpr UnitDef kDynePerCentimetre2{Quantity::Stress, "(dyne/cm^2)", 0.1};
inline constexpr UnitDef kPsi{Quantity::Stress, "(psi)", 6894.755};
inline constexpr UnitDef kPsf{Quantity::Stress, "(psf)", 47.88024};

inline constexpr UnitDef kCelsius{Quantity::Temperature, "(C)", 1.0};
inline constexpr UnitDef kFahrenheit{Quantity::Temperature, "(F)", 0.5555556};

inline constexpr UnitDef kSecond{Quantity::Time, "(sec)", 1.0};

} // namespace unit
} // namespace tessara
