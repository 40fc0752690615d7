#pragma once

#include <array>
#include <cstddef>

namespace tessara::mesher {

/// The numbered tolerances, sizes and limits of the meshing steps. Lengths are in model units.
enum class Parameter {
    TrialDistanceFactor = 0,        ///< Triangulator: trial distance over the local size.
    MaxTrialDistanceRatio = 1,      ///< Triangulator: upper bound of the trial distance over the front edge's length.
    MinTrialDistanceRatio = 2,      ///< Triangulator: lower bound of the same ratio.
    SpareFactorA = 3,               ///< No step reads it.
    SpareFactorB = 4,               ///< No step reads it.
    SmoothingToleranceFactor = 5,   ///< Smallest worthwhile node move over the size of the face or volume.
    DegeneracyTolerance = 6,        ///< Relative size below which a length, area or volume counts as zero.
    LeastSquaresTolerance = 7,      ///< Tolerance of the least-squares fit.
    NeighbourLengthRatio = 8,       ///< Triangulator: length ratio of neighbouring front edges in the closing step.
    PointTolerance = 10,            ///< Coincidence of points; scaled by the squared model size at initialisation.
    ElementSize = 11,               ///< Target edge length.
    SmoothingImprovementLimit = 12, ///< Relative gain in quality below which smoothing stops.
    MinSquaredSmoothingMove = 13,   ///< Smallest squared move that smoothing makes.
    AngleLimit = 14,                ///< Radians: largest arc of one segment, and largest angle between normals.
    ChordalTolerance = 15,          ///< Largest distance of the mesh from the geometry.
    RelativeChordalTolerance = 16,  ///< ChordalTolerance over ModelSize.
    QualityAcceptanceRatio = 17,    ///< Least ratio of new to old worst quality at which a reconnection is accepted.
    SizerBoxFactor = 18,            ///< Widening of a size source's box, over the diagonal of the boundary.
    SizerSearchFactor = 19,         ///< Search size of the size function, over a box diagonal.
    ProximitySplitRatio = 20,       ///< An edge longer than this times its distance to another edge is split.
    RoomSizeRatio = 21,             ///< A boundary triangle larger than this times the size wanted over it is split.
    SpareGrowthRatio = 22,          ///< Follows the slider; no step reads it.
    TrialSizeFactor = 23,           ///< Triangulator: size inside a face over the size function's answer.
    MaxTetJacobianRatio = 24,       ///< Largest over smallest Jacobian beyond which a 10-node tetrahedron scores 0.
    MaxTriJacobianRatio = 25,       ///< The same for a 6-node triangle.
    MinTriangleQuality = 26,        ///< Least acceptable triangle quality.
    MinTetShapeMeasure = 27,        ///< Shape measure below which a tetrahedron counts as degenerate.
    SearchRadiusFactor = 28,        ///< Triangulator: search radius over the apex height.
    ModelSize = 29,                 ///< Diagonal of the box of the model's curves.
    DefaultSizeFraction = 30,       ///< The value of AppliedSizeFraction before the slider is applied.
    ElementSizeFraction = 31,       ///< ElementSize over ModelSize at slider 0.
    SpareFractionA = 32,            ///< No step reads it.
    SpareFractionB = 33,            ///< No step reads it.
    AppliedSizeFraction = 34,       ///< The size fraction that the slider last used; no step reads it.
    RepairAccuracy = 35,            ///< The slider, capped at 1. Below 2/3 a bad triangle may be straightened.
    ShortLengthFraction = 36,       ///< DefeatureShortLength over ModelSize at defeature factor 0.
    DefeatureSlenderness = 37,      ///< A face whose diagonal is this many times its width is a small feature.
    DefeatureMaxMeasure = 38,       ///< Largest width of a face that may be removed.
    DefeatureShortLength = 39,      ///< Shorter edges, and faces no wider, are small features.
};

enum class IntParameter {
    MaxSmoothingPasses = 40,
    MinCircleSegments = 41, ///< Least number of segments of a full circle.
};

/// The parameter block. A default-constructed one holds the values with which every run starts.
struct MesherParameters {
    static constexpr std::size_t kCount = 40;

    /// Indexed by Parameter. There is no parameter 9; its place stays 0.
    std::array<double, kCount> values = defaultValues();
    int maxSmoothingPasses = 10;
    int minCircleSegments = 3;

    double midPointDistortionLimit = 0.75;       ///< Least `midPointDeviation` of a mid-side point.
    double edgeAngleCosineLimit = -0.8660254038; ///< cos 150 degrees: normals further apart face each other.
    double sliverEdgeRatio = 0.02;               ///< Quality below which a triangle is a sliver.
    double secondPassLimitA = 10.0;              ///< Surface clean-up: largest ratio of edge lengths at a node.
    double secondPassLimitB = 15.0;              ///< Surface clean-up: largest ratio of areas across an edge.
    double curveMeshTolerance = 0.1;             ///< Lower bound of the local element size along a model edge.

private:
    static constexpr std::array<double, kCount> defaultValues() {
        std::array<double, kCount> v{};
        const auto set = [&v](Parameter parameter, double value) { v[static_cast<std::size_t>(parameter)] = value; };
        using enum Parameter;
        set(TrialDistanceFactor, 1.01);
        set(MaxTrialDistanceRatio, 4.0);
        set(MinTrialDistanceRatio, 0.55);
        set(SpareFactorA, 0.8);
        set(SpareFactorB, 0.8);
        set(SmoothingToleranceFactor, 1e-4);
        set(DegeneracyTolerance, 1e-12);
        set(LeastSquaresTolerance, 0.001);
        set(NeighbourLengthRatio, 2.5);
        set(PointTolerance, 1e-10);
        set(ElementSize, 2.0);
        set(SmoothingImprovementLimit, 0.02);
        set(MinSquaredSmoothingMove, 0.001);
        set(AngleLimit, 2.0943951023931953); // 120 degrees
        set(ChordalTolerance, 0.1);
        set(RelativeChordalTolerance, 0.05);
        set(QualityAcceptanceRatio, 0.6);
        set(SizerBoxFactor, 0.15);
        set(SizerSearchFactor, 0.05);
        set(ProximitySplitRatio, 2.5);
        set(RoomSizeRatio, 2.5);
        set(SpareGrowthRatio, 1.1);
        set(TrialSizeFactor, 4.0);
        set(MaxTetJacobianRatio, 40.0);
        set(MaxTriJacobianRatio, 40.0);
        set(MinTriangleQuality, 0.01);
        set(MinTetShapeMeasure, 1e-4);
        set(SearchRadiusFactor, 4.0);
        set(ModelSize, 1.0);
        set(DefaultSizeFraction, 0.2);
        set(ElementSizeFraction, 0.0625);
        set(SpareFractionA, 0.075);
        set(SpareFractionB, 0.25);
        set(AppliedSizeFraction, 0.2);
        set(RepairAccuracy, 0.0);
        set(ShortLengthFraction, 0.001);
        set(DefeatureSlenderness, 100.0);
        set(DefeatureMaxMeasure, 100.0);
        set(DefeatureShortLength, 0.002);
        return v;
    }
};

namespace detail {
extern constinit MesherParameters parameterBlock;
}

/// The module's one block; the unnumbered parameters are read from it directly.
inline MesherParameters& mesherParameters() {
    return detail::parameterBlock;
}

/// Whether a parameter has this number.
constexpr bool exists(Parameter parameter) {
    constexpr std::size_t kGap = 9;
    const auto number = static_cast<std::size_t>(parameter);
    return number < MesherParameters::kCount && number != kGap;
}

/// 0 for a number that names no parameter.
inline double getMesherParameter(Parameter parameter) {
    return exists(parameter) ? mesherParameters().values[static_cast<std::size_t>(parameter)] : 0.0;
}

/// The value lasts until the slider or the next run rewrites it. A number that names no parameter is ignored.
inline void setMesherParameter(Parameter parameter, double value) {
    if (exists(parameter))
        mesherParameters().values[static_cast<std::size_t>(parameter)] = value;
}

/// 0 for a number that names no parameter. To change one, assign to its field of mesherParameters().
inline int getMesherIntParameter(IntParameter parameter) {
    switch (parameter) {
    case IntParameter::MaxSmoothingPasses:
        return mesherParameters().maxSmoothingPasses;
    case IntParameter::MinCircleSegments:
        return mesherParameters().minCircleSegments;
    }
    return 0;
}

/// Derives the sizes and limits from the accuracy slider (-1 coarse, 1 fine, finer still up to 3) and the model
/// size, so it must follow attribute set-up. The setting "tsmesh slider" overrides the argument. Switches off every
/// option but Option::Defeature.
void setParametersFromSlider(double slider);

/// Switches defeaturing on and derives its three thresholds from the model size; a larger factor keeps more.
void setDefeatureFactor(double factor);

} // namespace tessara::mesher
