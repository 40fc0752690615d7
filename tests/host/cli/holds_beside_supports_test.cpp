// Studies that hold a point or an edge beside a sliding support, run as a user runs them and held against the
// answers of elasticity.

#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <sstream>

namespace tessara::testing {
namespace {

constexpr double kModulus = 210000.0, kPressure = 100.0;
// A bar along x from the origin: length, width along y, height along z.
constexpr double kLength = 100.0, kWidth = 10.0, kHeight = 20.0;
const double kCos30 = std::cos(std::numbers::pi / 6), kSin30 = std::sin(std::numbers::pi / 6);

/// A point of the bar as it stands, or turned by 30 degrees about z.
std::string at(double x, double y, double z, bool turned = false) {
    std::ostringstream text;
    text.precision(17);
    if (turned)
        std::tie(x, y) = std::pair(x * kCos30 - y * kSin30, x * kSin30 + y * kCos30);
    text << '[' << x << ", " << y << ", " << z << ']';
    return text.str();
}

std::string support(const std::string& type, const std::string& faces) {
    return "[[support]]\ntype = \"" + type + "\"\nfaces = [" + faces + "]\n\n";
}
std::string displacement(const std::string& on, const std::string& entities, const std::string& values) {
    return "[[load]]\ntype = \"displacement\"\n" + on + " = [" + entities + "]\n" + values + "\n\n";
}
std::string load(const std::string& type, const std::string& faces, const std::string& value) {
    return "[[load]]\ntype = \"" + type + "\"\nfaces = [" + faces + "]\nvalue = " + value + "\n\n";
}

/// What a result must read: its least or greatest value, or the larger of their sizes.
struct Expected {
    const char* result;
    const char* where; ///< "min", "max" or "extreme"
    double value;
};

struct ClosedForm {
    std::string name;
    Solid part;
    double poissonRatio;
    std::string conditions;
    std::vector<Expected> expected;
    /// Relative: 0.1 % where quadratic elements carry the field exactly, else 1 %.
    double tolerance;
    /// The size of the motion, against which a value of 0 is judged.
    double scale;
    /// The mesh's.
    std::string accuracy = "0.0";

    friend void PrintTo(const ClosedForm& form, std::ostream* out) { *out << form.name; }
};

/// Pulled by a pressure on its far end, free to contract: a stress of p along the bar, a strain of p / E.
std::vector<ClosedForm> closedForms() {
    const double strain = kPressure / kModulus, nu = 0.3;
    const std::string end = at(0, kWidth / 2, kHeight / 2), midPlane = at(kLength / 2, 0, kHeight / 2);
    const std::string far = at(kLength, kWidth / 2, kHeight / 2);
    const std::string pull = load("pressure", far, "-100.0");
    const std::vector<Expected> tension{{"stress_xx", "min", kPressure},
                                        {"stress_xx", "max", kPressure},
                                        {"deformation_x", "max", strain * kLength},
                                        {"deformation_y", "min", -nu * strain * kWidth},
                                        {"deformation_z", "min", -nu * strain * kHeight}};
    std::vector<ClosedForm> forms;
    forms.push_back(
        {"the half bar, held in z at the vertex of its end on the mid-plane", box(kLength, kWidth, kHeight), nu,
         support("frictionless", end + ", " + midPlane) + displacement("vertices", at(0, 0, 0), "z = 0") + pull,
         tension, 1e-3, strain * kLength});
    // Held along the whole edge, the end could not contract across the bar: without contraction the stress stays
    // uniform.
    forms.push_back(
        {"the half bar, held in z along the edge of its end on the mid-plane",
         box(kLength, kWidth, kHeight),
         0.0,
         support("frictionless", end + ", " + midPlane) + displacement("edges", at(0, 0, kHeight / 2), "z = 0") + pull,
         {{"stress_xx", "min", kPressure},
          {"stress_xx", "max", kPressure},
          {"deformation_x", "max", strain * kLength},
          {"deformation_z", "extreme", 0.0}},
         1e-3,
         strain * kLength});
    forms.push_back({"3-2-1: an end that slides, a corner of it held in y and z, another in z",
                     box(kLength, kWidth, kHeight), nu,
                     support("frictionless", end) + displacement("vertices", at(0, 0, 0), "y = 0\nz = 0") +
                         displacement("vertices", at(0, kWidth, 0), "z = 0") + pull,
                     tension, 1e-3, strain * kLength});

    // A turned end: every hold at the corners lies across the axes of the end's frame.
    const double turnedStretch =
        strain * std::sqrt(kLength * kLength + nu * nu * (kWidth * kWidth + kHeight * kHeight));
    forms.push_back({"3-2-1 on an end turned 30 degrees about z",
                     box(kLength, kWidth, kHeight).turned({0, 0, 1}, 30),
                     nu,
                     support("frictionless", at(0, kWidth / 2, kHeight / 2, true)) +
                         displacement("vertices", at(0, 0, 0, true), "y = 0\nz = 0") +
                         displacement("vertices", at(0, kWidth, 0, true), "z = 0") +
                         load("pressure", at(kLength, kWidth / 2, kHeight / 2, true), "-100.0"),
                     {{"stress_xx", "max", kPressure * kCos30 * kCos30},
                      {"stress_yy", "min", kPressure * kSin30 * kSin30},
                      {"stress_xy", "max", kPressure * kSin30 * kCos30},
                      {"deformation", "max", turnedStretch},
                      {"deformation_z", "min", -nu * strain * kHeight}},
                     1e-3,
                     turnedStretch});

    // Pure bending of the half beam about y: sigma = M c / I, and the far end rises by M L^2 / (2 E I) whatever the
    // anticlastic curvature, since the hold is at a corner of the end.
    constexpr double kMoment = 1e5;
    const double inertia = kWidth * std::pow(kHeight, 3) / 12;
    forms.push_back({"the half beam in pure bending",
                     box(kLength, kWidth, kHeight),
                     nu,
                     support("frictionless", end + ", " + midPlane) + displacement("vertices", at(0, 0, 0), "z = 0") +
                         load("moment", far, "[0.0, 100000.0, 0.0]"),
                     {{"stress_xx", "min", -kMoment * kHeight / 2 / inertia},
                      {"stress_xx", "max", kMoment * kHeight / 2 / inertia},
                      {"deformation_z", "extreme", kMoment * kLength * kLength / (2 * kModulus * inertia)}},
                     1e-3,
                     1.0});
    return forms;
}

/// A point of the bar turned by 30 degrees about y.
std::string tilted(double x, double y, double z) {
    return at(x * kCos30 + z * kSin30, y, z * kCos30 - x * kSin30);
}

/// The bar with its sliding end turned about y, pulled as above and slid along the end.
std::vector<ClosedForm> slidEnds() {
    const double strain = kPressure / kModulus;
    std::vector<ClosedForm> forms;
    // An end turned about y, slid along itself by a displacement along z: its nodes move along the end, so that the
    // bar moves as a whole along the end besides its stretch.
    constexpr double kSlide = 0.1;
    const std::string end = tilted(0, kWidth / 2, kHeight / 2);
    const std::string held = support("frictionless", end + ", " + tilted(kLength / 2, 0, kHeight / 2));
    const std::string pull = load("pressure", tilted(kLength, kWidth / 2, kHeight / 2), "-100.0");
    forms.push_back({"an end turned 30 degrees about y, slid 0.1 mm along itself",
                     box(kLength, kWidth, kHeight).turned({0, 1, 0}, 30),
                     0.0,
                     held + displacement("faces", end, "z = 0.1") + pull,
                     {{"stress_xx", "min", kPressure * kCos30 * kCos30},
                      {"stress_xx", "max", kPressure * kCos30 * kCos30},
                      {"stress_zz", "max", kPressure * kSin30 * kSin30},
                      {"deformation_z", "max", kSlide},
                      {"deformation_z", "min", kSlide - strain * kLength * kSin30},
                      {"deformation_x", "min", kSlide * kSin30 / kCos30},
                      {"deformation_y", "extreme", 0.0}},
                     1e-3,
                     kSlide});

    // The same slide given as a user gives a direction along the end, to four digits: what it asks across the end is
    // rounding, and the end's hold stands.
    forms.push_back({"an end turned 30 degrees about y, slid along itself by a motion given to four digits",
                     box(kLength, kWidth, kHeight).turned({0, 1, 0}, 30),
                     0.0,
                     held + displacement("faces", end, "x = 0.05\nz = 0.0866") + pull,
                     {{"stress_xx", "max", kPressure * kCos30 * kCos30},
                      {"deformation_z", "max", kSlide * kCos30},
                      {"deformation_z", "min", kSlide * kCos30 - strain * kLength * kSin30},
                      {"deformation_x", "min", kSlide * kSin30},
                      {"deformation_y", "extreme", 0.0}},
                     1e-3,
                     kSlide});
    return forms;
}

/// A tube along z whose bore a radial support holds, pulled by a pressure on its top and sliding on its foot. The
/// bore cannot shrink, so the strain along the tube is less than p / E; the stress along it is p all the same.
std::vector<ClosedForm> tubes() {
    constexpr double kOuter = 10, kInner = 5, kTall = 40, nu = 0.3;
    const double lambda = kModulus * nu / ((1 + nu) * (1 - 2 * nu)), mu = kModulus / (2 * (1 + nu));
    // u_r = A r + B / r with u_r(a) = 0 and no radial stress at b: A = alpha e_z, B = -A a^2.
    const double alpha = -lambda / (2 * (lambda + mu) + 2 * mu * kInner * kInner / (kOuter * kOuter));
    const double strain = kPressure / (lambda * (2 * alpha + 1) + 2 * mu);
    // The outside moves in the most, by |u_r(b)|. The stresses across the wall fall as 1 / r^2 from the bore, and the
    // nodal stresses there, averaged over the elements around each node, stand some 2 % off the uniform p along the
    // tube on this mesh: the stress is judged where it is least.
    const double radialMotion = std::abs(alpha * strain) * (kOuter - kInner * kInner / kOuter);
    const std::vector<Expected> expected{{"stress_zz", "min", kPressure},
                                         {"deformation_z", "max", strain * kTall},
                                         {"deformation_x", "extreme", radialMotion}};
    const std::string conditions = support("radial", "[0, 5, 20]") + support("frictionless", "[0, 7.5, 0]") +
                                   load("pressure", "[0, 7.5, 40]", "-100.0");
    std::vector<ClosedForm> forms;
    // Held in y where the bore meets the sliding foot, and where it meets the pulled top: at either the node holds
    // its radius and y, and the turn about the axis is stopped.
    for (const double z : {0.0, kTall})
        forms.push_back(
            {"a tube with a radial bore, held in y at a vertex of the bore at z = " + std::to_string(int(z)),
             tube(kOuter, kInner, kTall), nu, conditions + displacement("vertices", at(kInner, 0, z), "y = 0"),
             expected, 1e-2, strain * kTall});
    return forms;
}

class HoldsBesideSupports : public ::testing::TestWithParam<ClosedForm> {};

TEST_P(HoldsBesideSupports, MeetTheClosedForm) {
    const ClosedForm& form = GetParam();
    const ScratchFolder folder, streams;
    form.part.writeStep(folder.path("part.step"));
    std::ostringstream study;
    study.precision(17);
    study << "part = \"part.step\"\nunits = \"mm\"\n\n[material]\nelastic_modulus = " << kModulus
          << "\npoisson_ratio = " << form.poissonRatio << "\n\n[mesh]\naccuracy = " << form.accuracy << "\n\n"
          << form.conditions;
    for (const char* result : {"stress_xx", "stress_yy", "stress_zz", "stress_xy", "deformation", "deformation_x",
                               "deformation_y", "deformation_z"})
        study << "[[result]]\ntype = \"" << result << "\"\n\n";
    folder.write("study.toml", study.str());
    ASSERT_EQ(exitCodeOf(startProgram({"run", "study.toml", "-o", "out"}, folder.path(), streams)), 0)
        << streams.read("err");

    const nlohmann::json results = nlohmann::json::parse(folder.read("out/summary.json"))["results"];
    for (const auto& [result, where, value] : form.expected) {
        const double least = results[result]["min"], greatest = results[result]["max"];
        const double observed = std::string_view(where) == "min"   ? least
                                : std::string_view(where) == "max" ? greatest
                                                                   : std::max(std::abs(least), std::abs(greatest));
        EXPECT_NEAR(observed, value, form.tolerance * (value != 0.0 ? std::abs(value) : form.scale))
            << form.name << ": " << result << " " << where;
    }
}

// A direction given to two digits asks for a motion across the end that is meant, and the end's hold would override
// it: the refusal says which direction is held, in digits enough to give it back.
TEST(HoldsBesideSupports, RefuseAMotionAcrossATurnedEndThatIsMoreThanRounding) {
    const ScratchFolder folder, streams;
    box(kLength, kWidth, kHeight).turned({0, 1, 0}, 30).writeStep(folder.path("part.step"));
    folder.write("study.toml", "part = \"part.step\"\nunits = \"mm\"\n\n[material]\nelastic_modulus = 210000.0\n"
                               "poisson_ratio = 0.3\n\n[mesh]\naccuracy = 0\n\n" +
                                   support("frictionless", tilted(0, kWidth / 2, kHeight / 2)) +
                                   displacement("faces", tilted(0, kWidth / 2, kHeight / 2), "x = 0.05\nz = 0.087") +
                                   "[[result]]\ntype = \"deformation\"\n");
    EXPECT_EQ(exitCodeOf(startProgram({"run", "study.toml", "-o", "out"}, folder.path(), streams)), 2);
    EXPECT_THAT(streams.read("err"),
                ::testing::HasSubstr("along what support[1] (frictionless) holds there, the normal "
                                     "of face 1, (-0.866025404, 0, 0.5)"));
}

INSTANTIATE_TEST_SUITE_P(Studies, HoldsBesideSupports, ::testing::ValuesIn([] {
                             std::vector<ClosedForm> forms = closedForms();
                             for (ClosedForm& form : slidEnds())
                                 forms.push_back(std::move(form));
                             for (ClosedForm& form : tubes())
                                 forms.push_back(std::move(form));
                             return forms;
                         }()),
                         [](const auto& param) { return "Case" + std::to_string(param.index); });

} // namespace
} // namespace tessara::testing
