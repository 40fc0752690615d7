#pragma once

#include <cstdint>

namespace tessara {

/// The quantity that a TSResult shows. Strains xy, yz and zx are engineering shear strains.
enum class ResultType : std::int32_t {
    None = 0,

    EquivalentStress = 1,
    MaxPrincipalStress = 2,
    MidPrincipalStress = 3,
    MinPrincipalStress = 4,
    MaxShearStress = 5,
    StressIntensity = 6,
    StressXX = 7,
    StressYY = 8,
    StressZZ = 9,
    StressXY = 10,
    StressYZ = 11,
    StressZX = 12,

    EquivalentStrain = 13,
    MaxPrincipalStrain = 14,
    MidPrincipalStrain = 15,
    MinPrincipalStrain = 16,
    MaxShearStrain = 17,
    StrainIntensity = 18,
    StrainXX = 19,
    StrainYY = 20,
    StrainZZ = 21,
    StrainXY = 22,
    StrainYZ = 23,
    StrainZX = 24,

    Deformation = 25,
    DeformationX = 26,
    DeformationY = 27,
    DeformationZ = 28,

    /// The older form of frequency modes 1 to 6, one type for each.
    OldFirstMode = 41,
    OldSixthMode = 46,
    /// Its control value is the share of the volume to remove.
    Topology = 47,
    /// Its control value is the number of the mode, from 1.
    FrequencyMode = 48,
};

constexpr bool isLinearStaticResult(ResultType type) {
    return type >= ResultType::EquivalentStress && type <= ResultType::DeformationZ;
}

} // namespace tessara
