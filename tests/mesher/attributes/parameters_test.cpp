/*
 * Checks how one slider number, the text settings and the defeature factor turn into mesher
 * parameters and options. These live in shared state that the setters change and the getters read,
 * so the order of the calls in a test is part of what it checks. The fixture clears that state
 * before and after each test.
 */
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/settings.h"
#include "mesher/foundation/angles.h"
#include "tests/support/qel/live_qel.h"

#include <gtest/gtest.h>

namespace tessara::mesher {
namespace {

using enum Parameter;

class Parameters : public ::testing::Test {
protected:
    // The model size has to come after the reset, which would wipe it. The qel member is already
    // up when this body runs and is still there when the destructor resets.
    Parameters() {
        reset();
        setMesherParameter(ModelSize, 10.0);
    }
    ~Parameters() override { reset(); }

    static void reset() {
        mesherParameters() = {};
        mesherOptions() = {};
    }
    static double atSlider(double slider, Parameter parameter) {
        setParametersFromSlider(slider);
        return getMesherParameter(parameter);
    }

    testing::LiveQel qel;
};

TEST_F(Parameters, SliderSetsSizesAnglesAndElementKind) {
    struct Case {
        double slider, size, chordal, degrees;
        int segments;
        bool linear;
    };
    // The sizes belong to the model size of 10: slider 0 gives 0.625, a sixteenth of it. The
    // chordal tolerance has reached 0.05 at 1.5 and is no smaller at 5.
    for (const Case& c : {Case{-3, 3.4375, 1.5006, 126, 6, true}, Case{-1, 1.25, 0.6, 91, 6, true},
                          Case{0, 0.625, 0.3, 75, 6, false}, Case{1, 0.3125, 0.1002, 60, 6, false},
                          Case{1.5, 0.234375, 0.05, 52.75, 6, false}, Case{5, 0.000625, 0.05, 10, 6, false}}) {
        SCOPED_TRACE(c.slider);
        EXPECT_NEAR(atSlider(c.slider, ElementSize), c.size, 1e-12);
        EXPECT_NEAR(getMesherParameter(ChordalTolerance), c.chordal, 1e-12);
        EXPECT_NEAR(getMesherParameter(AngleLimit), c.degrees * kPi / 180, 1e-12);
        EXPECT_EQ(getMesherIntParameter(IntParameter::MinCircleSegments), c.segments);
        EXPECT_EQ(useLinearElements(), c.linear);
        EXPECT_TRUE(canBeStraight());
    }
}

TEST_F(Parameters, BothSliderRangesMeetAtOneAndSizeFallsThroughout) {
    // The two sliders lie on either side of the joint, so a jump between the ranges would show as
    // a difference beyond 1e-12 in some value.
    setParametersFromSlider(1.0);
    const MesherParameters below = mesherParameters();
    setParametersFromSlider(1.0 + 1e-14);
    for (std::size_t i = 0; i < MesherParameters::kCount; ++i)
        EXPECT_NEAR(mesherParameters().values[i], below.values[i], 1e-12) << "parameter " << i;
    EXPECT_NEAR(mesherParameters().curveMeshTolerance, below.curveMeshTolerance, 1e-12);
    EXPECT_NEAR(mesherParameters().sliverEdgeRatio, below.sliverEdgeRatio, 1e-12);

    // atSlider overwrites the shared parameters but returns a plain number, so two sliders can be
    // compared in one statement, whichever is evaluated first.
    for (double slider = -1.0; slider < 2.8; slider += 0.1) {
        EXPECT_GT(atSlider(slider, ElementSize), atSlider(slider + 0.1, ElementSize)) << slider;
        // A front edge can always grow back: its new legs may be half as long again as it is.
        EXPECT_GE(atSlider(slider, MaxTrialDistanceRatio), 1.5) << slider;
    }
}

TEST_F(Parameters, SettingsOverrideTheArgumentAndTheElementChoiceOutlivesThem) {
    const double coarsest = atSlider(-1.0, ElementSize);
    // As a setting, -3 gives the same size as -1, which is 1.25; as an argument it gives 3.4375.
    // The setting also wins over the argument 1.0.
    qel.set("tsmesh slider", "-3");
    EXPECT_EQ(atSlider(1.0, ElementSize), coarsest);
    qel.set("tsmesh slider", "");

    // Neither emptying the setting nor resetting the options brings curved elements back at slider
    // 1; that takes the setting "curved".
    qel.set("tsmesh element", "straight");
    setParametersFromSlider(1.0);
    qel.set("tsmesh element", "");
    resetMesherOptions();
    setParametersFromSlider(1.0);
    EXPECT_TRUE(useLinearElements());
    qel.set("tsmesh element", "curved");
    setParametersFromSlider(1.0);
    EXPECT_FALSE(useLinearElements());
}

TEST_F(Parameters, NumberSettingsReadTheirLeadingFiniteNumber) {
    // A setting that was never set gives no value, while text without a usable number gives 0.
    // Reading stops at the first character that does not fit, so "1,5" is 1, and 1e999 is too
    // large for a double and counts as 0.
    EXPECT_FALSE(readNumberSetting("tsmesh slider"));
    const std::pair<const char*, double> cases[] = {{" +0.5mm", 0.5}, {"-2e-1", -0.2}, {"1,5", 1},  {"fine", 0},
                                                    {"nan", 0},       {"inf", 0},      {"1e999", 0}};
    for (const auto& [text, number] : cases) {
        qel.set("tsmesh slider", text);
        EXPECT_EQ(readNumberSetting("tsmesh slider"), number) << text;
    }
}

TEST_F(Parameters, DefeatureFactorSetsThresholdsThatTheSliderLeavesOn) {
    // The thresholds are set before the slider call and must survive it, whereas the surface mode
    // must not.
    setDefeatureFactor(1.0);
    setMesherOption(Option::SurfaceMode, true);
    setParametersFromSlider(0.0);
    EXPECT_TRUE(getMesherOption(Option::Defeature));
    EXPECT_FALSE(getMesherOption(Option::SurfaceMode));
    EXPECT_DOUBLE_EQ(getMesherParameter(DefeatureShortLength), 0.0125);
    EXPECT_DOUBLE_EQ(getMesherParameter(DefeatureMaxMeasure), 2.5 * 0.0125);
    EXPECT_DOUBLE_EQ(getMesherParameter(DefeatureSlenderness), 120.0);
}

TEST_F(Parameters, ModesExcludeOneAnotherAndUnknownNumbersAreInert) {
    using enum Option;
    setMesherOption(VolumeMode, true);
    setMesherOption(SurfaceMode, true);
    EXPECT_TRUE(getMesherOption(VolumeMode)) << "the surface mode itself clears nothing";
    // Setting a variant turns on the mode it belongs to and clears the modes that were on.
    setMesherOption(AuxiliaryVariant4, true);
    EXPECT_TRUE(getMesherOption(AuxiliaryMode));
    EXPECT_FALSE(getMesherOption(VolumeMode) || getMesherOption(SurfaceMode));
    setMesherOption(SurfaceVariant1, true);
    EXPECT_TRUE(getMesherOption(SurfaceMode));
    EXPECT_FALSE(getMesherOption(AuxiliaryMode));
    setMesherOption(VolumeMode, true);
    EXPECT_FALSE(getMesherOption(SurfaceMode));

    // As options the numbers become 20, 30 and 1021. Writing to such a number has no effect, and
    // reading it gives 0 or false.
    for (const int number : {-1, 9, 1000}) {
        setMesherParameter(Parameter{number}, 7.0);
        EXPECT_EQ(getMesherParameter(Parameter{number}), 0.0);
        setMesherOption(Option{number + 21}, true);
        EXPECT_FALSE(getMesherOption(Option{number + 21}));
    }
}

} // namespace
} // namespace tessara::mesher
