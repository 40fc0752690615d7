#pragma once

#include <array>
#include <cstddef>

namespace tessara::mesher {

/// The numbered switches. Four of them are modes that exclude one another: StandaloneMode, VolumeMode, SurfaceMode
/// and AuxiliaryMode. The last two have variants, which carry their mode with them; no step uses a variant.
enum class Option {
    StandaloneMode = 9, ///< No step reads it.
    /// A 10-node tetrahedron's volume counts its Jacobian's magnitude. That is all it decides now: the Jacobian
    /// ratio is always judged throughout the element, from the Bezier coefficients of the determinant, since corners
    /// and sample points can all be sound where the element folds between them.
    JacobianAtCorners = 42,
    AuxiliaryVariant1 = 43,
    AuxiliaryVariant2 = 44,
    AuxiliaryVariant3 = 45,
    AuxiliaryVariant4 = 46,
    SurfaceVariant1 = 47,
    SurfaceVariant2 = 48,
    SurfaceVariant3 = 49,
    SurfaceVariant4 = 50,
    SurfaceVariant5 = 51,
    SurfaceVariant6 = 52,
    SurfaceVariant7 = 53,
    SurfaceVariant8 = 54,
    VolumeMode = 55,      ///< The surface is finished and the volume is being filled.
    SurfaceMode = 56,     ///< Triangles keep the side flags of their edges, and smoothing works on triangles.
    AuxiliaryMode = 57,   ///< Set only through its variants; no step reads it.
    ImprovingVolume = 58, ///< Triangles that open or close neither join nor leave the front queue.
    Defeature = 59,       ///< Small features are removed before meshing.
};

/// The option block. A default-constructed one has everything off.
struct MesherOptions {
    static constexpr std::size_t kCount = 60;

    std::array<bool, kCount> values{}; ///< Indexed by Option.
    bool sliderFlagA = false;          ///< Cleared by the slider and never set.
    bool sliderFlagB = false;          ///< See useLinearElements().
    bool sliderFlagC = false;          ///< See canBeStraight().
    bool elementFlag = false;          ///< "tsmesh element" last asked for straight elements. Survives between runs.
};

namespace detail {
extern constinit MesherOptions optionBlock;
}

inline MesherOptions& mesherOptions() {
    return detail::optionBlock;
}

/// False for a number that names no option.
inline bool getMesherOption(Option option) {
    const auto number = static_cast<std::size_t>(option);
    return number < MesherOptions::kCount && mesherOptions().values[number];
}

/// Switching on a variant, StandaloneMode or VolumeMode switches the other modes off; SurfaceMode itself is only
/// stored. AuxiliaryMode, and a number that names no option, are ignored.
void setMesherOption(Option option, bool on);

/// Switches Option::Defeature without touching the thresholds, whose defaults are absolute lengths.
void setDefeatureOn(bool on);

/// Switches off every option and slider flag. The element flag stays.
void resetMesherOptions();

/// The volume is filled with straight-sided elements: the slider is at most -1/3, or the element flag is set.
inline bool useLinearElements() {
    return mesherOptions().sliderFlagB;
}

/// The advancing front may straighten a curved triangle to make a tetrahedron on it valid.
inline bool canBeStraight() {
    return mesherOptions().sliderFlagC;
}

} // namespace tessara::mesher
