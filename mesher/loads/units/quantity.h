#pragma once

namespace tessara {

/// The physical quantities that a unit system knows.
enum class Quantity {
    Acceleration,
    Angle,
    AngularVelocity,
    Area,
    Conductivity,
    Density,
    Displacement,
    Energy,
    FilmCoefficient,
    Force,
    ForceIntensity,
    Frequency,
    HeatFlux,
    HeatGeneration,
    HeatRate,
    Length,
    Mass,
    Moment,
    MomentOfInertiaOfArea,
    PoissonsRatio,
    Power,
    Pressure,
    SectionModulus,
    SpecificHeat,
    SpecificWeight,
    ShearStrain,
    Strain,
    Stress,
    Strength,
    ThermalExpansion,
    /// An absolute temperature: converting it adds the scales' offset, so never pass a difference.
    Temperature,
    Time,
    Velocity,
    Volume,
};
inline constexpr int kQuantityCount = static_cast<int>(Quantity::Volume) + 1;

/// The numbers of the unit systems, as objects store them.
namespace unit_system {
inline constexpr int kMetre = 0;      ///< kg, N, Pa, J, W, C
inline constexpr int kCentimetre = 1; ///< g, dyne, J, W, C
inline constexpr int kMillimetre = 2; ///< kg, N, MPa, J, W, C
inline constexpr int kFoot = 3;       ///< lbm, lbf, psf, BTU, F
inline constexpr int kInch = 4;       ///< lbm, lbf, psi, BTU, F
// In the rest every quantity derives from length, mass and time, so that force is mass times acceleration.
inline constexpr int kConsistentCentimetre = 5;
inline constexpr int kConsistentMillimetre = 6;
inline constexpr int kConsistentFoot = 7;
inline constexpr int kConsistentInch = 8;
inline constexpr int kCount = 9;
} // namespace unit_system

} // namespace tessara
