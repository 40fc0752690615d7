#include "mesher/attributes/parameters.h"

#include "interfaces/database_access.h"
#include "mesher/attributes/options.h"
#include "mesher/attributes/settings.h"

#include <algorithm>

namespace tessara::mesher {

constinit MesherParameters detail::parameterBlock;

namespace {

using enum Parameter;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kChordalToleranceAtZero = 0.03;

/// a x^2 + b x + c
double quadratic(double x, double a, double b, double c) {
    return a * (x * x) + b * x + c;
}

/// The least element size along an edge, as a fraction of the element size.
double minimumSizeFraction(double f) {
    return quadratic(f, 0.0125, -0.0875, 0.175);
}

/// Up to slider 1 each value follows a parabola through its coarse, middle and fine settings.
void applyNormalRange(double f, double baseSize) {
    const double elementSize = quadratic(f, 0.25, -0.75, 1.0) * baseSize;
    setMesherParameter(ElementSize, elementSize);
    setMesherParameter(RepairAccuracy, f);
    setMesherParameter(RelativeChordalTolerance, quadratic(f, 0.167, -0.833, 1.0) * kChordalToleranceAtZero);
    setMesherParameter(AngleLimit, quadratic(f, 0.5, -15.5, 75.0) * kRadiansPerDegree);
    setMesherParameter(ProximitySplitRatio, quadratic(f, -0.5, -3.0, 7.5));
    setMesherParameter(RoomSizeRatio, quadratic(f, 0.375, -0.625, 3.5));
    setMesherParameter(SpareGrowthRatio, quadratic(f, 0.05, -0.45, 1.5));
    setMesherParameter(MaxTrialDistanceRatio, 2.0 - 0.5 * f);
    setMesherParameter(SearchRadiusFactor, getMesherParameter(MaxTrialDistanceRatio));
    mesherParameters().curveMeshTolerance = minimumSizeFraction(f) * elementSize;
    mesherParameters().sliverEdgeRatio = quadratic(f, 0.005, -0.015, 0.07);
}

/// Beyond slider 1 the parabolas would turn back, so straight lines with floors take over.
void applyFineRange(double f, double baseSize) {
    const double fraction = 0.75 - 0.25 * f;
    const double elementSize = (fraction > 0.0 ? fraction : 0.001) * baseSize;
    setMesherParameter(ElementSize, elementSize);
    setMesherParameter(RepairAccuracy, 1.0);
    setMesherParameter(RelativeChordalTolerance, std::max((0.834 - 0.5 * f) * kChordalToleranceAtZero, 0.005));
    setMesherParameter(AngleLimit, std::max(74.5 - 14.5 * f, 10.0) * kRadiansPerDegree);
    setMesherParameter(ProximitySplitRatio, std::max(8.5 - 4.5 * f, 3.0));
    setMesherParameter(SpareGrowthRatio, std::max(1.45 - 0.35 * f, 1.1));
    // The bound keeps the value that it has at slider 1. Lower, a front edge could not grow back to the size around
    // it: each row of a front would be finer than the one before, and a front with far to go would collapse.
    const double maxTrialDistanceRatio = std::max(2.0 - 0.5 * f, 1.5);
    setMesherParameter(MaxTrialDistanceRatio, maxTrialDistanceRatio);
    setMesherParameter(SearchRadiusFactor, maxTrialDistanceRatio);
    mesherParameters().curveMeshTolerance = std::clamp(minimumSizeFraction(f), 0.075, 0.3) * elementSize;
    mesherParameters().sliverEdgeRatio = std::clamp(0.065 - 0.005 * f, 0.04, 0.09);
}

void applySliderToParameters(double f) {
    // A quadratic segment of a quarter circle bulges so far from its chord that the elements on a hole or a torus
    // cannot keep their mid-side points on it, and the repair that pulls them to the chords leaves the hole square:
    // a third of its section lost, whatever the size of the part. A sixth of a circle keeps the chords within 13 % of
    // the radius, and the elements sound, at every slider position.
    constexpr int kLeastCircleSegments = 6;
    const double modelSize = getMesherParameter(ModelSize);
    const double baseSize = getMesherParameter(ElementSizeFraction) * modelSize;

    setMesherParameter(AppliedSizeFraction, getMesherParameter(ElementSizeFraction));
    if (f > 1.0)
        applyFineRange(f, baseSize);
    else
        applyNormalRange(f, baseSize);

    setMesherParameter(ChordalTolerance, modelSize * getMesherParameter(RelativeChordalTolerance));
    setMesherParameter(QualityAcceptanceRatio, 1.0);
    setMesherParameter(NeighbourLengthRatio, getMesherParameter(SearchRadiusFactor));
    setMesherParameter(TrialSizeFactor, getMesherParameter(SearchRadiusFactor));
    mesherParameters().secondPassLimitA = quadratic(f, -1.0, -4.5, 19.0);
    mesherParameters().secondPassLimitB = quadratic(f, 0.75, -3.25, 13.0);
    mesherParameters().minCircleSegments = kLeastCircleSegments;
}

void applySliderToOptions(double f) {
    constexpr double kCoarseThird = -0.3333333333333;
    MesherOptions& options = mesherOptions();
    if (const auto element = readVariable("tsmesh element"))
        options.elementFlag = element->starts_with('s');

    const bool defeature = getMesherOption(Option::Defeature);
    resetMesherOptions();
    setDefeatureOn(defeature);

    options.sliderFlagB = f <= kCoarseThird || options.elementFlag;
    // Every slider position allows straightening; the setting can ask for it but not forbid it.
    options.sliderFlagC = true;
    if (settingBeginsWith("tsmesh canBeStraight", 'y'))
        options.sliderFlagC = true;
}

} // namespace

void setParametersFromSlider(double slider) {
    const double f = readSliderSetting("tsmesh slider").value_or(slider);
    applySliderToParameters(f);
    applySliderToOptions(f);
}

void setDefeatureFactor(double factor) {
    constexpr double kShortLengthFraction = 0.0025;
    const double shortLength =
        quadratic(factor, 0.25, -0.75, 1.0) * kShortLengthFraction * getMesherParameter(ModelSize);
    setDefeatureOn(true);
    setMesherParameter(ShortLengthFraction, kShortLengthFraction);
    setMesherParameter(DefeatureShortLength, shortLength);
    setMesherParameter(DefeatureSlenderness, quadratic(factor, -2.5, 22.5, 100.0));
    setMesherParameter(DefeatureMaxMeasure, quadratic(factor, 0.125, -0.625, 3.0) * shortLength);
}

} // namespace tessara::mesher
