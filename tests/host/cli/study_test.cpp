// Reading a study, and finding its faces on the part.

#include "host/cli/errors.h"
#include "host/cli/study.h"
#include "host/cli/study_project.h"
#include "host/cli/study_units.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <chrono>
#include <iomanip>
#include <regex>
#include <sstream>

namespace tessara::testing {
namespace {

using host::BadInput;
using ::testing::HasSubstr;

constexpr const char* kHeader = R"(part = "part.step"
units = "mm"

[material]
elastic_modulus = 210000.0
poisson_ratio = 0.3
)";

constexpr const char* kSupport = R"(
[[support]]
type = "fixed"
faces = [1]
)";

// Also begins with a line break. Where it closes the text, a bare key added after it belongs to
// this result: `colour` appended there is reported as result[1].colour.
constexpr const char* kResult = R"(
[[result]]
type = "equivalent_stress"
)";

/// The text `count` times over.
std::string repeated(const std::string& text, int count) {
    // Puts nothing between the copies, so the text must end in its own line break if tables are to
    // follow one another. A count of zero gives an empty text.
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

/// Settings "v1" to "v`count`".
std::string numberedSettings(int count) {
    // The names are all distinct, so 201 of them meet the bound on the number of settings and not
    // the check for two spellings of one variable.
    std::string all;
    for (int i = 1; i <= count; ++i)
        all += "v" + std::to_string(i) + " = \"1\"\n";
    return all;
}

/// A load on so many points, each given as one of the faces it is on.
std::string loadOnPoints(int count) {
    // The points are [0, 0, 0], [1, 0, 0] and so on, all on one line of the study. They are
    // counted while the study is read, before there is a part to measure them against: 600 in one
    // load and 401 in the next make 1001, one over the bound, and the second load is the one that
    // the message names.
    std::string all = "[[load]]\ntype = \"pressure\"\nvalue = 1\nfaces = [";
    for (int i = 0; i < count; ++i)
        all += std::string(i == 0 ? "" : ", ") + "[" + std::to_string(i) + ", 0, 0]";
    return all + "]\n";
}

// Texts go through a real file because the reader names the file in its messages and takes the
// part's path from the study's folder. Each read writes over the same study.toml, so the file on
// disk is that of the latest text, while a Study returned earlier keeps its own values.
class StudyFile : public ::testing::Test {
protected:
    host::Study read(const std::string& text) const { return host::readStudy(folder.write("study.toml", text)); }

    /// The message of the BadInput that reading the text throws.
    std::string problemOf(const std::string& text) const {
        // Turns the exception into its message, so that a table of cases can compare texts. Only
        // BadInput is caught: another exception leaves the method and fails the test. A text that
        // the reader accepts gives the closing phrase, which contains none of the messages
        // expected in the table of mistakes, so a mistake that goes unnoticed fails with a
        // readable text.
        try {
            read(text);
        } catch (const BadInput& error) {
            return error.what();
        }
        return "no problem found";
    }

    const ScratchFolder folder;
};

// One study that uses each kind of table. The numbers must come out as they are written, without
// conversion: the modulus stays 30e6 and gravity -386.1, both in the study's inches. The comment
// after the first value, lists that mix whole numbers and decimals, and a quoted key with a space
// are part of what the reader must take.
TEST_F(StudyFile, ReadsEveryTableInTheStudysOwnUnits) {
    const host::Study study = read(R"(part = "parts/bracket.step"  # beside the study
units = "in"
solid = 2

[material]
elastic_modulus = 30e6
poisson_ratio = 0.29
density = 0.284
thermal_expansion = 6.5e-6
tensile_limit = 36000
compressive_limit = 40000

[mesh]
accuracy = 0.5
defeature = 0

[environment]
gravity = [0, 0, -386.1]
angular_velocity = [0, 0, 100]
axis_point = [1, 2, 3]
reference_temperature = 68
temperature = 150

[settings]
ADAPTIVE_LOOPS = "2"
"tsmesh slider" = "1 fine"

[[support]]
type = "pin"
faces = [3, [0.0, 5, 10]]

[[load]]
type = "force"
edges = [12]
value = [0.0, 0.0, -1000]

[[load]]
type = "displacement"
vertices = [2]
x = 0.01
z = 0

[[result]]
type = "min_principal_strain"

[[result]]
type = "mode"
name = "second"
mode = 2

[[result]]
type = "safety_coulomb_mohr"

[[result]]
type = "topology"
volume_reduction = 0.3

[[plot]]
result = "second"
display = "band"
range = [0, 1]

[[plot]]
result = "second"
display = "section"
point = [0, 0, 0]
normal = [0, 3e-300, -4e-300]
)");
    // The path is taken from the folder of the study, not from the working directory. No such part
    // has been written, so reading a study must not depend on opening it.
    EXPECT_EQ(study.part, std::filesystem::path(folder.path()) / "parts/bracket.step");
    EXPECT_EQ(study.solid, 2);
    EXPECT_EQ(study.unitSystem, unit_system::kInch);
    EXPECT_EQ(study.material.elasticModulus, 30e6);
    EXPECT_EQ(study.material.compressiveLimit, 40000);
    EXPECT_EQ(study.accuracy, 0.5);
    EXPECT_EQ(study.defeature, 0.0);
    EXPECT_EQ(study.gravity, (Xyz{0, 0, -386.1}));
    EXPECT_EQ(study.axisPoint, (Xyz{1, 2, 3}));
    EXPECT_EQ(study.temperature, 150);
    EXPECT_EQ(study.settings.at("ADAPTIVE_LOOPS"), "2");

    // The sizes are asserted before the entries are indexed, since operator[] on a vector does not
    // check its bounds.
    ASSERT_EQ(study.supports.size(), 1u);
    EXPECT_EQ(study.supports[0].classId, ClassId::PinSupport);
    ASSERT_EQ(study.supports[0].entities.size(), 2u);
    // An entity is held either as a number or as a point, and std::get throws if it is the other.
    // In the text a bare 3 is a number, while a list of three is a point, whose whole numbers 5
    // and 10 are read as doubles beside the 0.0.
    EXPECT_EQ(std::get<std::uint32_t>(study.supports[0].entities[0].numberOrPoint), 3u);
    EXPECT_EQ(std::get<Xyz>(study.supports[0].entities[1].numberOrPoint), (Xyz{0, 5, 10}));
    ASSERT_EQ(study.loads.size(), 2u);
    // The class follows from the type together with the list that it comes with: a force on
    // `edges` becomes an EdgeForce, and the displacement on `vertices` below a VertexDisplacement.
    EXPECT_EQ(study.loads[0].classId, ClassId::EdgeForce);
    EXPECT_EQ(study.loads[0].vector, (Xyz{0, 0, -1000}));
    EXPECT_EQ(study.loads[1].classId, ClassId::VertexDisplacement);
    // Both x = 0.01 and z = 0 raise their flags; y, which is not given, raises none. The flags are
    // what tell an axis held at zero from one left free, as the stored value is zero for both.
    EXPECT_EQ(study.loads[1].displacement, (FlaggedVector{{0.01, 0, 0}, FlaggedVector::kX | FlaggedVector::kZ}));

    ASSERT_EQ(study.results.size(), 4u);
    // A result that gives no name takes that of its type, which is why two results of one type
    // need a name on at least one of them.
    EXPECT_EQ(study.results[0].name, "min_principal_strain");
    EXPECT_EQ(study.results[0].engineType, ResultType::MinPrincipalStrain);
    EXPECT_EQ(study.results[1].engineType, ResultType::FrequencyMode);
    // controlValue serves more than one type of result: for a mode it is the mode's number, and
    // for the topology below it is the share of the volume to remove, 0.3.
    EXPECT_EQ(study.results[1].controlValue, 2);
    EXPECT_EQ(study.results[2].safety, host::SafetyTheory::CoulombMohr);
    EXPECT_EQ(study.results[3].controlValue, 0.3);
    // The first plot finds its result by the name "second", not by its type. The second plot's
    // normal has components whose squares, 9e-600 and 16e-600, are zero in a double, so a plain
    // sum of squares would give it no length. Scaled first, 3 and -4 over a length of 5 give 0.6
    // and -0.8.
    EXPECT_EQ(study.plots.at(0).range, (std::array<double, 2>{0, 1}));
    // A normal is a direction: however small its numbers, the plot gets it at unit length.
    EXPECT_THAT(study.plots.at(1).normal,
                ::testing::ElementsAre(0.0, ::testing::DoubleNear(0.6, 1e-15), ::testing::DoubleNear(-0.8, 1e-15)));
}

TEST_F(StudyFile, NamesEveryResultTypeAsTheEngineNumbersThem) {
    // Takes types from the stresses, the strains and the deformations, with some of their
    // components, because a name tied to a neighbouring enumerator would still read without
    // complaint and show the wrong result.
    const std::pair<const char*, ResultType> cases[] = {
        {"equivalent_stress", ResultType::EquivalentStress},
        {"stress_intensity", ResultType::StressIntensity},
        {"stress_xx", ResultType::StressXX},
        {"stress_zx", ResultType::StressZX},
        {"equivalent_strain", ResultType::EquivalentStrain},
        {"max_shear_strain", ResultType::MaxShearStrain},
        {"strain_xy", ResultType::StrainXY},
        {"deformation", ResultType::Deformation},
        {"deformation_z", ResultType::DeformationZ},
    };
    for (const auto& [name, type] : cases) {
        // The result is the only one in the study, so at(0) below is the one under test. It takes
        // the place of kResult, whose type would otherwise come first.
        const host::Study study = read(std::string(kHeader) + kSupport + "[[result]]\ntype = \"" + name + "\"\n");
        EXPECT_EQ(study.results.at(0).engineType, type) << name;
    }
}

// Each case gives a text with a mistake and a part of the message that must name it. Several texts
// lack whole tables that a study needs, and still the message is of the mistake that comes first:
// `units = "furlong"` is reported although no material, support or result follows it. A change in
// the order of the reader's checks can therefore change which message a case gets.
TEST_F(StudyFile, NamesTheFileLineAndKeyOfEachKindOfMistake) {
    const std::string base = std::string(kHeader) + kSupport + kResult;
    // Some of the numbers are chosen for what is left of them in 32 bits. -4294967285 is 11 -
    // 2^32, so its low bits are 11, one more than the ten refinements allowed. 4294967346 is 2^32
    // + 50, whose low bits would pass for a cutoff of 50. As the number of a face, 4294967296 is
    // 2^32, the first that an unsigned 32-bit number cannot hold. All three must be refused, not
    // cut down to what fits.
    const std::pair<std::string, std::string> cases[] = {
        // syntax
        {"part = \"part.step\nunits = 1", "study.toml:1: syntax error"},
        {"part = \"part.step\"\n[#material]\n", "study.toml:2: syntax error"},
        {"part = \"part.step\"\nsolid = 1\xcb\x94\n", "study.toml:2: syntax error"},
        {"part = \"part.step\"\nsolid = 1\xe2\xb2\x94\n", "study.toml:2: syntax error"},
        {"part = \"part.step\"\nunits = n\n", "study.toml:2: syntax error"},
        // a quoted line break, or a terminal's command, stays on the one line of the message
        {"part = \"part.step\"\nunits = \"m\\nm\"\n", "study.toml:2: units: unknown units 'm\\nm'"},
        {"\"a\\u001b[2Jb\" = 1\n" + base, "study.toml:1: a\\x1b[2Jb: unknown key"},
        // a NUL would end the text where the program passes it on
        {"part = \"part.step\\u0000.txt\"\n", "study.toml:1: part: a text may hold no NUL character"},
        {base + "[settings]\n\"ADAPTIVE_LOOPS\\u0000x\" = \"1\"\n",
         "study.toml:15: settings.ADAPTIVE_LOOPS\\x00x: a variable's name may hold no NUL"},
        // unknown keys, at every level
        {"colour = \"red\"\n" + base, "study.toml:1: colour: unknown key"},
        {base + "colour = \"red\"\n", "study.toml:14: result[1].colour: unknown key"},
        {std::string(kHeader) + "colour = 1\n" + kSupport + kResult, "study.toml:7: material.colour: unknown key"},
        {base + "[[load]]\ntype = \"pressure\"\nfaces = [2]\nvalue = 1\nside = 2\n",
         "study.toml:18: load[1].side: unknown key"},
        // missing values
        {"units = \"mm\"\n", "study.toml:1: part: missing"},
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\npoisson_ratio = 0.3\n",
         "study.toml:3: material.elastic_modulus: missing"},
        {base + "[[load]]\ntype = \"force\"\nfaces = [2]\n", "study.toml:14: load[1].value: missing"},
        {base + "[[load]]\ntype = \"pressure\"\nvalue = 1.0\n", "load[1].faces: missing"},
        {base + "[[load]]\ntype = \"displacement\"\nfaces = [2]\n", "load[1]: give at least one of x, y and z"},
        {std::string(kHeader) + kSupport, "result: no result asked for"},
        {base + "[environment]\ngravity = [0, 0, -9810]\n", "material: density is missing; gravity needs it"},
        {base + "[[result]]\ntype = \"safety_shear\"\n", "material: tensile_limit is missing"},
        // impossible values
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\nelastic_modulus = 0\npoisson_ratio = 0.3\n" +
             std::string(kSupport) + kResult,
         "study.toml:4: material.elastic_modulus: the modulus must be positive"},
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\nelastic_modulus = 1\npoisson_ratio = 0.5\n" +
             std::string(kSupport) + kResult,
         "study.toml:5: material.poisson_ratio: Poisson's ratio lies between -1 and 0.5"},
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\nelastic_modulus = inf\npoisson_ratio = 0.3\n" +
             std::string(kSupport) + kResult,
         "study.toml:4: material.elastic_modulus: expected a finite number"},
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\nelastic_modulus = 1\npoisson_ratio = 0.3\n"
         "tensile_limit = -5\n" +
             std::string(kSupport) + kResult,
         "study.toml:6: material.tensile_limit: a limit must be positive"},
        {base + "[material]\n", "syntax error"},
        {"part = \"p.step\"\nunits = \"furlong\"\n", "study.toml:2: units: unknown units 'furlong'"},
        {base + "[[load]]\ntype = \"pressure\"\nfaces = [0]\nvalue = 1\n",
         "load[1].faces: numbers of entities start at 1"},
        {base + "[[load]]\ntype = \"pressure\"\nfaces = [4294967296]\nvalue = 1\n",
         "load[1].faces: no part has an entity 4294967296; see 'tessara info'"},
        {base + "[[load]]\ntype = \"pressure\"\nfaces = [[1, 2]]\nvalue = 1\n", "load[1].faces: expected a number"},
        {"part = 1\n", "study.toml:1: part: expected a text in quotes"},
        {base + "[[load]]\ntype = \"force\"\nfaces = [2]\nvalue = 1\n",
         "study.toml:17: load[1].value: expected three numbers, as [x, y, z]"},
        {base + "[[load]]\ntype = \"pressure\"\nedges = [1]\nvalue = 1\n",
         "load[1].edges: a pressure load is only on faces"},
        {base + "[[load]]\ntype = \"weight\"\n", "load[1].type: unknown load 'weight'"},
        {base + "[[result]]\ntype = \"mode\"\nmode = 7\n", "result[2].mode: the number of the mode is one of 1 to 6"},
        {base + "[[result]]\ntype = \"topology\"\nvolume_reduction = 1\n", "result[2].volume_reduction"},
        {base + "[[result]]\ntype = \"topology\"\nvolume_reduction = 0.333\n",
         "result[2].volume_reduction: the share of the volume to remove is a whole percent"},
        {base + "[[result]]\ntype = \"equivalent_stress\"\n",
         "result[2].type: two results are named 'equivalent_stress'"},
        {base + "[[result]]\ntype = \"deformation\"\nname = \"displacement\"\n",
         "result[2].name: the name 'displacement' is taken"},
        {base + "[[result]]\ntype = \"deformation\"\nname = \"equivalent_stress\"\n",
         "result[2].name: two results are named 'equivalent_stress'"},
        {base + "[[result]]\ntype = \"deformation\"\nname = \"plot-2\"\n", "is that of a plot's picture"},
        {base + "[[plot]]\nresult = \"stresses\"\n", "plot[1]: no result is named 'stresses'"},
        // a name that would put its picture outside the folder
        {base + "[[result]]\ntype = \"deformation\"\nname = \"../x\"\n",
         "result[2].name: a result's name may hold no slash"},
        {base + "[[plot]]\nresult = \"equivalent_stress\"\ndisplay = \"cut\"\npoint = [0, 0, 0]\n",
         "plot[1].normal: missing"},
        // no support
        {std::string(kHeader) + kResult, "study.toml:1: support: no support"},
        // numbers that a solve cannot carry: the modulus would overflow, or vanish in the error estimate
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\nelastic_modulus = 1e308\npoisson_ratio = 0.3\n" +
             std::string(kSupport) + kResult,
         "study.toml:4: material.elastic_modulus: its size lies between 1e-06 and 1e+30"},
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\nelastic_modulus = 1e-308\npoisson_ratio = 0.3\n" +
             std::string(kSupport) + kResult,
         "material.elastic_modulus: its size lies between"},
        {"part = \"p.step\"\nunits = \"m\"\n[material]\nelastic_modulus = 1e-7\npoisson_ratio = 0.3\n" +
             std::string(kSupport) + kResult,
         "material.elastic_modulus: its size lies between"},
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\nelastic_modulus = 1\npoisson_ratio = 0.49999999\n" +
             std::string(kSupport) + kResult,
         "study.toml:5: material.poisson_ratio: a ratio of 0.49999999 leaves the stiffness beyond what double"},
        {"part = \"p.step\"\nunits = \"mm\"\n[material]\nelastic_modulus = 1\npoisson_ratio = -0.99999999\n" +
             std::string(kSupport) + kResult,
         "Poisson's ratio lies between -0.9999999 and 0.4999999"},
        {std::string(kHeader) + "density = 1e31\n" + kSupport + kResult, "material.density: its size lies between"},
        {std::string(kHeader) + "thermal_expansion = -1e-31\n" + kSupport + kResult,
         "material.thermal_expansion: its size lies between 1e-30"},
        {std::string(kHeader) + "tensile_limit = 1e300\n" + kSupport + kResult, "material.tensile_limit: its size"},
        // loads so small that the displacements' squares vanish
        {base + "[[load]]\ntype = \"force\"\nfaces = [2]\nvalue = [1e-200, 0, 0]\n",
         "load[1].value: its size is 0 or at least 1e-30"},
        {base + "[[load]]\ntype = \"pressure\"\nfaces = [2]\nvalue = -1e-31\n", "load[1].value: its size is 0"},
        {base + "[[load]]\ntype = \"moment\"\nfaces = [2]\nvalue = [1e-300, 1e-300, 0]\n", "load[1].value: its size"},
        {base + "[[load]]\ntype = \"displacement\"\nfaces = [2]\nx = 0\ny = 1e-31\n", "load[1].y: its size is 0"},
        {base + "[environment]\ngravity = [0, 0, -1e-200]\n", "environment.gravity: its size is 0 or at least 1e-30"},
        {base + "[environment]\nreference_temperature = 0\ntemperature = 1e-200\n", "environment.temperature: its"},
        // below absolute zero, in the study's own degrees: a slip of sign or unit
        {base + "[environment]\nreference_temperature = 20\ntemperature = -273.16\n",
         "environment.temperature: below absolute zero, -273.15 C in a study in mm"},
        {std::string(base).replace(base.find("\"mm\""), 4, "\"in\"") +
             "[environment]\nreference_temperature = -459.68\ntemperature = 68\n",
         "environment.reference_temperature: below absolute zero, -459.67 F in a study in in"},
        // work without a bound
        {base + "[settings]\nADAPTIVE_LOOPS = \"1000000000\"\n",
         "study.toml:15: settings.ADAPTIVE_LOOPS: at most 10 refinements"},
        {base + "[settings]\nadaptive_loops = \" +11\"\n", "settings.adaptive_loops: at most 10"},
        {base + "[settings]\nADAPTIVE_LOOPS = \"99999999999999999999999\"\n", "at most 10 refinements"},
        // read by the engine as the low bits of the number, 11 here
        {base + "[settings]\nADAPTIVE_LOOPS = \"-4294967285\"\n", "at most 10 refinements"},
        // what the engine would read as another number than the one written
        {base + "[settings]\nADAPTIVE_LOOPS = \"1e9\"\n",
         "study.toml:15: settings.ADAPTIVE_LOOPS: a whole number, not '1e9', of which the engine would read only"},
        {base + "[settings]\nADAPTIVE_LOOPS = \"0x5\"\n", "settings.ADAPTIVE_LOOPS: a whole number, not '0x5'"},
        {base + "[settings]\nadaptive_loops = \" +11 and more\"\n", "settings.adaptive_loops: a whole number"},
        {base + "[settings]\nADAPTIVE_ACCURACY = \"0.5\"\n", "settings.ADAPTIVE_ACCURACY: a whole number"},
        {base + "[settings]\nADAPTIVE_CUTOFF = \"50%\"\n", "settings.ADAPTIVE_CUTOFF: a whole number, not '50%'"},
        // beyond the engine's whole numbers: it would read 50 and the least of its range, not the most
        {base + "[settings]\nADAPTIVE_CUTOFF = \"4294967346\"\n",
         "study.toml:15: settings.ADAPTIVE_CUTOFF: the share of elements to split, in percent"},
        {base + "[settings]\nadaptive_cutoff = \"2147483648\"\n", "settings.adaptive_cutoff: the share of elements"},
        {base + "[settings]\nADAPTIVE_ACCURACY = \"150\"\n",
         "study.toml:15: settings.ADAPTIVE_ACCURACY: the first mesh's accuracy, in hundredths, runs from -100"},
        {base + "[settings]\nadaptive_accuracy = \"-101\"\n", "settings.adaptive_accuracy: the first mesh's accuracy"},
        {base + "[settings]\n" + numberedSettings(201), "study.toml:14: settings: at most 200 settings"},
        // each point is measured against every face: a bound on them all, whatever the lists
        {base + loadOnPoints(600) + loadOnPoints(401), "load[2].faces: more than 1000 points in the study's supports"},
        {base + "[settings]\n\"tsmesh slider\" = \"1000\"\n",
         "study.toml:15: settings.tsmesh slider: the mesher's accuracy is a number from -1 (coarse) to below 3"},
        {base + "[settings]\n\"TSMESH SLIDER\" = \" +3 and finer\"\n", "settings.TSMESH SLIDER: the mesher's accuracy"},
        {base + "[settings]\n\"tsmesh slider\" = \"1e300\"\n", "settings.tsmesh slider: the mesher's accuracy"},
        // what the engine would read as another accuracy than the one written
        {base + "[settings]\n\"tsmesh slider\" = \"-1e300\"\n", "settings.tsmesh slider: the mesher's accuracy"},
        {base + "[settings]\n\"tsmesh slider\" = \"nan\"\n", "below 3, as 'tessara mesh --accuracy' takes, not 'nan'"},
        {base + "[settings]\n\"tsmesh slider\" = \"fine\"\n", "settings.tsmesh slider: the mesher's accuracy"},
        {base + "[settings]\n\"tsmesh slider\" = \"1e400\"\n", "settings.tsmesh slider: the mesher's accuracy"},
        // two spellings of one variable, and a dump of the mesher into the working directory in any spelling
        {base + "[settings]\nadaptive_loops = \"1\"\nADAPTIVE_LOOPS = \"2\"\n",
         "study.toml:15: settings.adaptive_loops: the same variable as 'ADAPTIVE_LOOPS'"},
        {base + "[settings]\n\"tsmesh dumpfaces\" = \"y\"\n", "study.toml:15: settings.tsmesh dumpfaces: the mesher's"},
        {base + "[settings]\n\"TSMESH DUMPEDGES\" = \"no\"\n", "settings.TSMESH DUMPEDGES: the mesher's dump"},
        {base + "[settings]\n\"tsmesh dumpelements\" = \"1\"\n", "settings.tsmesh dumpelements: the mesher's"},
        {base + "[settings]\n\"Tsmesh DumpFacesI\" = \"yes\"\n", "settings.Tsmesh DumpFacesI: the mesher's"},
        // a defeature factor beyond 1, which would suppress more again, or no number, which the engine reads as 0
        {base + "[mesh]\ndefeature = 5\n", "study.toml:15: mesh.defeature: the defeature factor runs from -1 to 1"},
        {base + "[settings]\n\"tsmesh defeature\" = \"8\"\n", "settings.tsmesh defeature: the defeature factor is"},
        {base + "[settings]\n\"tsmesh defeature\" = \"keep\"\n", "from -1 to 1, as [mesh] defeature takes, not 'keep'"},
        // a collapse share that is no number, which the engine reads as 0, the shortest, where "inf" asks for the
        // longest
        {base + "[settings]\n\"tsmesh defeaturePercent\" = \"inf\"\n",
         "settings.tsmesh defeaturePercent: the collapse length's share of the part's diagonal is a number"},
        {base + "[settings]\n\"TSMESH DEFEATUREPERCENT\" = \"nan\"\n", "the default; not 'nan'"},
        // the engine's own record of where its tree is, which any value, even none, would lose
        {base + "[settings]\nTS_VALIDATION_HIERARCHY = \"1\"\n",
         "study.toml:15: settings.TS_VALIDATION_HIERARCHY: the engine keeps there"},
        {base + "[settings]\nts_validation_hierarchy = \"\"\n", "settings.ts_validation_hierarchy: the engine keeps"},
        {base + repeated("[[result]]\ntype = \"deformation\"\nname = \"d\"\n", 100),
         "result: asks for 101, and a study takes at most 100"},
        {base + repeated("[[load]]\ntype = \"pressure\"\nfaces = [2]\nvalue = 1\n", 1001),
         "load: asks for 1001, and a study takes at most 1000"},
        {base + repeated("[[plot]]\nresult = \"equivalent_stress\"\n", 101),
         "plot: asks for 101, and a study takes at most 100"},
        // a name whose picture no folder can hold
        {base + "[[result]]\ntype = \"deformation\"\nname = \"" + std::string(300, 'n') + "\"\n",
         "result[2].name: a result's name names its picture too, and may be at most 251 bytes long, not 300"},
    };
    // HasSubstr matches anywhere in the message, so a case may give its beginning, its middle or
    // its end. The second matcher applies to every case: a message keeps to one line even where it
    // quotes a line break or a control character from the study, which it shows as \n or \x1b. The
    // text of the case is streamed to tell which one failed.
    for (const auto& [text, message] : cases)
        EXPECT_THAT(problemOf(text), ::testing::AllOf(HasSubstr(message), ::testing::Not(HasSubstr("\n")))) << text;
    // A bare word is a syntax error on the first line. A study that is not there gives the same
    // type of exception as a mistake in its text, so one catch serves both.
    EXPECT_THAT(problemOf("bad"), HasSubstr("study.toml:1: syntax error"));
    EXPECT_THROW(host::readStudy(folder.path("missing.toml")), BadInput);
}

TEST_F(StudyFile, WarnsOfLockingAndOfADensityThatNoSolidHasInTheUnitsItExpects) {
    const auto study = [](const std::string& units, const std::string& material) {
        return "part = \"part.step\"\nunits = \"" + units + "\"\n[material]\nelastic_modulus = 1\n" + material +
               kSupport + kResult;
    };
    // Here the modulus matters. The speed of the waves is the square root of modulus over density
    // in SI units: 2.1e11 MPa is 2.1e17 Pa, and at 7850 kg/m^3 that gives 5.172e6 m/s, while
    // 210000 MPa gives 5172 m/s and passes. Diamond, at 1050e9 Pa and 3510 kg/m^3, reaches some
    // 17300 m/s and must pass too.
    const auto stiff = [](const std::string& units, const std::string& modulus, const std::string& density) {
        return "part = \"part.step\"\nunits = \"" + units + "\"\n[material]\nelastic_modulus = " + modulus +
               "\npoisson_ratio = 0.3\ndensity = " + density + "\n" + kSupport + kResult;
    };
    // An empty list asks for no warning; otherwise the texts are all parts of one warning. The
    // window for the density works in kg/m^3 whatever the study's units: 7.85e-9 kg/mm^3 times 1e9
    // is 7.85, below 9. The speed check finds what the window lets through: 0.000735 lbm/in^3 is
    // about 20.3 kg/m^3, believable for a foam, but not together with a modulus of 30e6 psi.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {study("mm", "poisson_ratio = 0.3\ndensity = 7.85e-6\n"), {}},
        {study("mm", "poisson_ratio = 0.489\n"), {}},
        {study("mm", "poisson_ratio = 0.49\n"), {"study.toml:5: material.poisson_ratio: a ratio of 0.49", "lock"}},
        {study("mm", "poisson_ratio = 0.4999999\n"), {"a ratio of 0.4999999 makes the material nearly"}},
        {study("mm", "poisson_ratio = -0.899\n"), {}},
        {study("mm", "poisson_ratio = -0.9\n"), {"study.toml:5: material.poisson_ratio: a ratio of -0.9", "lock"}},
        {study("mm", "poisson_ratio = -0.9999999\n"), {"shear stiffness many times its bulk stiffness"}},
        // steel in tonnes per cubic millimetre, and in grams per cubic centimetre where kilograms are meant
        {study("mm", "poisson_ratio = 0.3\ndensity = 7.85e-9\n"),
         {"study.toml:6: material.density: 7.85e-09 kg/mm^3, that is 7.85 kg/m^3, is below 9 kg/m^3, as a density "
          "1000 times too small for a metal would read; in a study in mm the density is in kg/mm^3, steel's being "
          "7.85e-06"}},
        {study("m", "poisson_ratio = 0.3\ndensity = 7.85\n"), {"7.85 kg/m^3 is below", "steel's being 7850"}},
        {study("m", "poisson_ratio = 0.3\ndensity = 7850000\n"), {"is heavier than any solid"}},
        {study("m", "poisson_ratio = 0.3\ndensity = 25001\n"), {"25001 kg/m^3 is heavier than any solid"}},
        {study("in", "poisson_ratio = 0.3\ndensity = 0.2836\n"), {}},
        {study("in", "poisson_ratio = 0.3\ndensity = 490\n"), {"lbm/in^3", "is heavier"}},
        {study("cm", "poisson_ratio = 0.3\ndensity = 2.7\n"), {}},
        // a density in the window whose stiffness no solid has at it: steel in slugs per cubic foot for pounds, and a
        // modulus in pascals in a study in millimetres; diamond is the stiffest for its weight
        {stiff("ft", "4.176e9", "15.2"),
         {"study.toml:6: material.density: with the elastic modulus of ", " psf, 15.2 lbm/ft^3 carries waves at",
          "faster than any solid does", "in a study in ft the modulus is in psf and the density in lbm/ft^3"}},
        {stiff("ft", "4.176e9", "490"), {}},
        // steel in pound-force square seconds per inch to the fourth, where a study in inches takes pounds per cubic
        // inch, is as light as a foam
        {stiff("in", "30e6", "7.35e-4"),
         {"0.000735 lbm/in^3 carries waves at 1.008e+05 m/s", "steel's being 3.046e+07 and 0.2836"}},
        {stiff("mm", "2.1e11", "7.85e-6"), {"carries waves at 5.172e+06 m/s"}},
        {stiff("mm", "210000", "7.85e-6"), {}},
        {stiff("m", "1050e9", "3510"), {}},
        // a limit in pascals where megapascals are meant reads as safe; the strongest real ones do not warn
        {study("mm", "poisson_ratio = 0.3\ntensile_limit = 250e6\n"),
         {"study.toml:6: material.tensile_limit: 2.5e+08 MPa, that is 2.5e+14 Pa, is stronger than any",
          "in a study in mm the limits are in MPa, a structural steel's yield being some 250"}},
        {study("m", "poisson_ratio = 0.3\ncompressive_limit = 3e10\n"), {"material.compressive_limit: 3e+10 Pa is"}},
        {study("mm", "poisson_ratio = 0.3\ntensile_limit = 7000\ncompressive_limit = 20000\n"), {}},
        {study("in", "poisson_ratio = 0.3\ntensile_limit = 36000\n"), {}},
    };
    for (const auto& [text, expected] : cases) {
        // `this->` is needed because the variable `read` is already in scope in its own
        // initializer and hides the method of that name.
        const host::Study read = this->read(text);
        if (expected.empty()) {
            EXPECT_THAT(read.warnings, ::testing::IsEmpty()) << text;
            continue;
        }
        // Exactly one warning is wanted, so two checks must not both speak about the same number.
        // As an ASSERT it also guards the index below, and a failure ends the whole test, not just
        // this case.
        ASSERT_EQ(read.warnings.size(), 1u) << text;
        for (const std::string& part : expected)
            EXPECT_THAT(read.warnings[0], HasSubstr(part)) << text;
    }
    // At the bounds the numbers are taken.
    EXPECT_NO_THROW(read(study("mm", "poisson_ratio = 0.3\nthermal_expansion = 0\n")));
    // 1e30 is still taken, where 1e31 is refused in the table of mistakes. Only the absence of an
    // exception is asked for here, since a density this large lies far above the 25001 kg/m^3 that
    // already brings a warning.
    EXPECT_NO_THROW(read(study("mm", "poisson_ratio = 0.3\ndensity = 1e30\n")));
    // 100 plots and 10 refinements are the largest counts that pass, one below the 101 and the 11
    // among the mistakes. An off-by-one in either bound shows up in one of the two tests.
    EXPECT_NO_THROW(read(std::string(kHeader) + kSupport + kResult +
                         repeated("[[plot]]\nresult = \"equivalent_stress\"\n", 100) +
                         "[settings]\nADAPTIVE_LOOPS = \"10\"\n"));
    // Spaces around a number, a sign in front of it and an empty value are all accepted, so the
    // check for whole numbers must not insist on bare digits. What it refuses is text left over
    // after the number, as in "50%" or " +11 and more".
    EXPECT_NO_THROW(
        read(std::string(kHeader) + kSupport + kResult +
             "[settings]\nADAPTIVE_LOOPS = \" -10 \"\nADAPTIVE_CUTOFF = \"+50\"\nADAPTIVE_ACCURACY = \"\"\n"));
    // The engine holds a cutoff that it reads as written between 0 and 100.
    EXPECT_NO_THROW(read(std::string(kHeader) + kSupport + kResult + "[settings]\nADAPTIVE_CUTOFF = \"2147483647\"\n"));
}

TEST_F(StudyFile, WarnsOfAMetalsDensityTakenAThousandTimesTooSmallButNotOfFoamsOrHoneycombsInAnyUnits) {
    // Kilograms per cubic metre in each system's unit, from the pound of 0.45359237 kg and the inch of 25.4 mm.
    constexpr double kPound = 0.45359237, kFoot = 0.3048, kInch = 0.0254;
    // Each factor is what 1 kg/m^3 reads in that system. For inches it is 0.0254^3 / 0.45359237,
    // about 3.613e-5 lbm/in^3, so the steel of 7.85 is written as about 2.836e-4. The factors are
    // worked out here from the definitions and not asked of the program, so that an error in its
    // conversion cannot cancel itself out.
    const std::pair<std::string, double> systems[] = {{"m", 1},
                                                      {"cm", 1e-3},
                                                      {"mm", 1e-9},
                                                      {"ft", kFoot * kFoot * kFoot / kPound},
                                                      {"in", kInch * kInch * kInch / kPound}};
    // A rigid foam, an aluminium honeycomb core, a light expanded polystyrene; steel, titanium, aluminium and
    // copper, as grams per cubic centimetre or tonnes per cubic millimetre read where kilograms are meant.
    const std::pair<double, bool> densities[] = {{20, false},  {48, false}, {10, false}, {7.85, true},
                                                 {4.43, true}, {2.7, true}, {8.96, true}};
    // Five systems and seven densities make 35 studies. 8.96 and 10 stand closest to the threshold
    // of 9 kg/m^3, one on each side, so a conversion that came out half a percent too large or
    // more than a tenth too small would turn one of them.
    for (const auto& [units, perKilogramPerCubicMetre] : systems)
        for (const auto& [perCubicMetre, isWarned] : densities) {
            std::ostringstream text;
            // Seventeen significant digits carry the double through the text unchanged; the six
            // that a stream writes by default would round it.
            text << std::setprecision(17) << "part = \"part.step\"\nunits = \"" << units
                 << "\"\n[material]\nelastic_modulus = 1\npoisson_ratio = 0.3\ndensity = "
                 << perCubicMetre * perKilogramPerCubicMetre << '\n'
                 << kSupport << kResult;
            const std::vector<std::string> warnings = read(text.str()).warnings;
            // The foams and the honeycomb must be silent altogether, not merely free of this one
            // warning, so the low modulus of 1 is also checked to bring no complaint of its own.
            if (!isWarned) {
                EXPECT_THAT(warnings, ::testing::IsEmpty()) << perCubicMetre << " kg/m^3 in " << units;
                continue;
            }
            ASSERT_EQ(warnings.size(), 1u) << perCubicMetre << " kg/m^3 in " << units;
            // The threshold is given in kg/m^3 in every system, while the advice names the study's
            // own units. The last matcher keeps out the other two density warnings, "heavier than
            // any solid" and "faster than any solid", which would send the reader of the message
            // after the wrong mistake.
            EXPECT_THAT(warnings[0], ::testing::AllOf(HasSubstr("is below 9 kg/m^3, as a density 1000 times too small "
                                                                "for a metal would read"),
                                                      HasSubstr("in a study in " + units + " the density is in"),
                                                      ::testing::Not(HasSubstr("any solid"))))
                << units;
        }
}

TEST_F(StudyFile, FindsFacesByNumberOrNearestPointInTheStudysUnits) {
    // A 10 x 8 x 4 mm block with a hole of radius 2 mm along z.
    const auto model = holedBlock(10, 8, 4, 2).model();
    // The expected faces are looked up on the model by points in millimetres, so the test does not
    // depend on how the modeller numbers them. The axis of the hole runs through (5, 4), so (5, 6,
    // 2) lies on its wall, and (1, 1, 4) lies on the top clear of the hole.
    const Topoid top = model->nearest(kFaceDimension, {1, 1, 4});
    const Topoid hole = model->nearest(kFaceDimension, {5, 6, 2});
    // Only the first `mm` is replaced, which is the value of `units`. Both words have two letters,
    // so the lines and positions in the header stay as they were.
    const std::string inches = std::string(kHeader).replace(std::string(kHeader).find("mm"), 2, "in");
    // The points are those above in inches: 0.19685, 0.23622 and 0.07874 are 5, 6 and 2 mm to
    // within 0.0001 mm, and 0.03937 and 0.15748 are 1 and 4. Taken as millimetres they would lie
    // inside the corner of the block and miss the hole. The load lists the top twice, by number
    // and by point.
    const host::Study study =
        read(inches +
             "[[support]]\ntype = \"radial\"\nfaces = [[0.19685, 0.23622, 0.07874]]\n"
             "[[load]]\ntype = \"pressure\"\nfaces = [" +
             std::to_string(topoidNumber(top)) + ", [0.03937, 0.03937, 0.15748]]\nvalue = 1\n" + kResult);
    // Supports come before loads in the result, so index 0 is the radial support and index 1 the
    // pressure.
    const std::vector<host::PlacedCondition> placed = host::placeConditions(study, *model);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].entities, TSIdList({hole}));
    // The same face twice counts once.
    EXPECT_EQ(placed[1].entities, TSIdList({top}));

    // Reads and places in one step, with the header in millimetres, so that the points in these
    // conditions are in the model's own units. The message may come from either step, as both
    // throw BadInput.
    const auto problemOnPart = [&](const std::string& condition) {
        try {
            host::placeConditions(read(std::string(kHeader) + condition + kResult), *model);
        } catch (const BadInput& error) {
            return std::string(error.what());
        }
        return std::string("no problem found");
    };
    EXPECT_THAT(problemOnPart("[[support]]\ntype = \"fixed\"\nfaces = [1,\n 99]\n"),
                HasSubstr("study.toml:10: support[1].faces: no face 99; the part has " +
                          std::to_string(model->count(kFaceDimension))));
    // 40 lies beyond the block's ten vertices: eight corners and one on each rim of the hole.
    EXPECT_THAT(problemOnPart("[[support]]\ntype = \"fixed\"\nvertices = [40]\n"),
                HasSubstr("support[1].vertices: no vertex 40"));
    // The number is a valid one, so it is the shape of the face that is refused. The message says
    // what the face is as well as what the support needs.
    EXPECT_THAT(problemOnPart("[[support]]\ntype = \"radial\"\nfaces = [" + std::to_string(topoidNumber(top)) + "]\n"),
                HasSubstr("is a plane; a radial support needs a cylindrical face"));
    // Half a hole takes no bearing load.
    const auto half = holedBlock(10, 8, 4, 2).cut(box(10, 4, 4)).model();
    // The same text is placed on both parts, so only the shape of the hole can decide. Cutting
    // away y from 0 to 4 leaves the upper half of the wall, on which (5, 6, 2) still lies: the
    // point is found, and what is refused is a cylinder that does not go all the way round.
    const std::string bearing =
        "[[support]]\ntype = \"fixed\"\nfaces = [1]\n[[load]]\ntype = \"bearing\"\nfaces = [[5, 6, 2]]\n"
        "value = [1, 0, 0]\n";
    EXPECT_NO_THROW(host::placeConditions(read(std::string(kHeader) + bearing + kResult), *model));
    EXPECT_THROW(host::placeConditions(read(std::string(kHeader) + bearing + kResult), *half), BadInput);
}

// Placing checks the conditions against each other as well as against the part, and what counts is
// direction. A fixed support holds every direction, a frictionless one the normal of its face, a
// radial one the radius of its hole, and a radial_axial one the axis as well. A load or a
// displacement along a held direction is refused, because it would move nothing or be overridden;
// one across it passes.
TEST_F(StudyFile, RefusesAFarPointAndConditionsThatCancelOrOverrideEachOther) {
    // A 10 x 8 x 4 mm block with a hole of radius 2 mm along z: its size, the diagonal, is 13.4 mm.
    const auto model = holedBlock(10, 8, 4, 2).model();
    // The messages name entities by numbers that the modeller gives out, so the expected texts are
    // put together from numbers looked up on this model and do not depend on a particular
    // numbering.
    const auto number = [&](int dimension, const Xyz& point) {
        return std::to_string(topoidNumber(model->nearest(dimension, point)));
    };
    // The edge at x = 0, y = 0 belongs both to `end` and to the face at y = 0. Many cases turn on
    // this: a condition on either face reaches the edge, and so can clash with one that names the
    // edge itself or the other face.
    const std::string end = number(kFaceDimension, {0, 4, 2}), edge = number(kEdgeDimension, {0, 0, 2});
    // Gives one table that ends in a line break, with `extra` as further keys after the list.
    // `extra` must end in its own break, or the next table would begin on its last line. Tables
    // can then be joined in any order. Messages count supports and loads apart, each from 1 in the
    // order written, so a support that stands between two loads leaves them load[1] and load[2].
    const auto condition = [](const char* table, const char* type, const char* on, const char* extra = "") {
        return std::string("[[") + table + "]]\ntype = \"" + type + "\"\n" + on + "\n" + extra;
    };
    // The point is the centre of the face at x = 0. One on the border of the face would be equally
    // near its neighbour and be refused as naming neither.
    const std::string fixedEnd = condition("support", "fixed", "faces = [[0, 4, 2]]");
    // A corner that no face of the displacements below touches.
    const std::string farCorner = condition("support", "fixed", "vertices = [[0, 8, 4]]");
    // An empty message means that placing must succeed; such cases sit beside refusals that they
    // resemble and mark where a rule stops. A point may lie off by 1 % of the diagonal: sqrt(100 +
    // 64 + 16) is 13.416 mm, so the reach is 0.1342 mm, x = -0.1 is taken and x = -1 refused. At
    // the rim's vertex (7, 4, 0) the normal of the hole is (-1, 0, 0), so beside a radial support
    // a displacement along y passes there and one along x does not.
    const std::pair<std::string, std::string> cases[] = {
        // a point off by a slip of a digit, and one within reach
        {condition("support", "fixed", "faces = [[-1, 4, 2]]"),
         "study.toml:9: support[1].faces: the point [-1, 4, 2] is 1 mm from the nearest face, face " + end +
             "; a point must lie within 0.1342 mm (1 % of the part's size)"},
        {condition("support", "fixed", "faces = [[-0.1, 4, 2]]"), ""},
        {condition("support", "fixed", "vertices = [[0.5, 0, 0]]"), "is 0.5 mm from the nearest vertex"},
        {condition("support", "fixed", "faces = [[1e200, 4, 2]]"),
         "the point [1e+200, 4, 2] lies further from the part than a distance can be measured"},
        // a point on what two entities share names neither
        {condition("support", "fixed", "faces = [[0, 0, 2]]"),
         "support[1].faces: the point [0, 0, 2] is equally near face "},
        {condition("support", "fixed", "edges = [[0, 0, 0]]"), " and edge "},
        {condition("support", "fixed", "faces = [1, 2, 3, 4, 5, 6, 7, 1]"),
         "support[1].faces: lists 8 entries, and the part has only 7 faces"},
        {condition("support", "fixed", "vertices = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]"),
         "lists 11 entries, and the part has only 10 vertices; list each once"},
        // a load on what a fixed support holds moves nothing
        {fixedEnd + condition("load", "pressure", "faces = [[0, 4, 2]]", "value = 1\n"),
         "load[1].faces: load[1] (pressure) acts on face " + end + ", which support[1] (fixed) holds"},
        {fixedEnd + condition("load", "force", "edges = [[0, 0, 2]]", "value = [1, 0, 0]\n"),
         "load[1] (force) acts on edge " + edge + " of face " + end + ", which support[1] (fixed) holds"},
        {condition("support", "fixed", "edges = [[0, 0, 2]]") +
             condition("load", "force", "edges = [[0, 0, 2]]", "value = [1, 0, 0]\n"),
         "which support[1] (fixed) holds"},
        {fixedEnd + condition("load", "displacement", "faces = [[10, 4, 2]]", "x = 0.1\ny = 0\nz = 0\n") +
             condition("load", "moment", "faces = [[10, 4, 2]]", "value = [1, 0, 0]\n"),
         "load[2] (moment) acts on face " + number(kFaceDimension, {10, 4, 2}) +
             ", which load[1] (displacement) holds"},
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("load", "pressure", "faces = [[0, 4, 2]]", "value = 1\n"),
         "load[1] (pressure) pushes on face " + end + " along its normal, which support[1] (frictionless) holds"},
        {fixedEnd + condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "pressure", "faces = [[5, 6, 2]]", "value = 1\n"),
         "along its normal, which support[2] (pin) holds"},
        // a pin moves its face along the axis as one, so a fixed rim holds all of it there
        {condition("support", "fixed", "faces = [[5, 1, 4]]") + condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "force", "faces = [[5, 6, 2]]", "value = [0, 0, 1]\n"),
         "load[1] (force) pushes face " + number(kFaceDimension, {5, 6, 2}) +
             " along its axis, which support[2] (pin) moves as one and support[1] (fixed) holds"},
        {fixedEnd + condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "force", "faces = [[5, 6, 2]]", "value = [0, 0, 1]\n"),
         ""},
        // and so its rims move along the axis as one: a displacement of one rim must agree with what holds the other
        {condition("support", "fixed", "faces = [[5, 1, 4]]") + condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "faces = [[5, 1, 0]]", "z = 0.1\n"),
         "load[1] (displacement) on face " + number(kFaceDimension, {5, 1, 0}) + " moves edge " +
             number(kEdgeDimension, {5, 4, 0}) + " along the axis of face " + number(kFaceDimension, {5, 6, 2}) +
             " otherwise than support[1] (fixed) on face " + number(kFaceDimension, {5, 1, 4}) + " holds edge " +
             number(kEdgeDimension, {5, 4, 4})},
        {condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "faces = [[5, 1, 0]]", "z = 0.1\n") +
             condition("load", "displacement", "faces = [[5, 1, 4]]", "x = 0\nz = 0.2\n"),
         "load[2] (displacement) on face " + number(kFaceDimension, {5, 1, 4})},
        {condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "faces = [[5, 1, 0]]", "z = 0.1\n") +
             condition("load", "displacement", "faces = [[5, 1, 4]]", "x = 0\nz = 0.1\n"),
         ""},
        {condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "faces = [[5, 1, 0]]", "z = 0.1\n"),
         ""},
        // a displacement and a support, or two supports, on one entity: one would override the other
        {fixedEnd + condition("load", "displacement", "faces = [[0, 4, 2]]", "x = 0.1\n"),
         "support[1] (fixed) and load[1] (displacement) both set the motion of face " + end},
        {fixedEnd + condition("load", "displacement", "edges = [[0, 0, 2]]", "z = 0.1\n"),
         "both set the motion of edge " + edge + " of face " + end},
        {fixedEnd + condition("support", "frictionless", "faces = [[0, 4, 2]]"),
         "support[2].faces: support[1] (fixed) and support[2] (frictionless) both hold face " + end},
        // beside a sliding support a displacement stands where it gives no motion along what the support holds
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("load", "displacement", "edges = [[0, 0, 2]]", "x = 0.1\n"),
         "load[1].edges: load[1] (displacement) moves edge " + edge + " of face " + end +
             " along what support[1] (frictionless) holds there, the normal of face " + end + ", (-1, 0, 0)"},
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("load", "displacement", "edges = [[0, 0, 2]]", "y = 0\nz = 0.1\n"),
         ""},
        {condition("load", "displacement", "faces = [[0, 4, 2]]", "x = 0\ny = 0.1\n") +
             condition("support", "frictionless", "faces = [[0, 4, 2]]"),
         ""},
        {condition("load", "displacement", "faces = [[0, 4, 2]]", "x = 0\ny = 0.1\nz = 0.1\n") +
             condition("support", "frictionless", "faces = [[0, 4, 2]]"),
         ""},
        {fixedEnd + condition("support", "radial", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "vertices = [[7, 4, 0]]", "y = 0.1\n"),
         ""},
        {fixedEnd + condition("support", "radial", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "vertices = [[7, 4, 0]]", "x = 0.1\ny = 0\n"),
         "load[1] (displacement) moves vertex " + number(kVertexDimension, {7, 4, 0}) + " of face " +
             number(kFaceDimension, {5, 6, 2}) + " along what support[2] (radial) holds there, the radius of face " +
             number(kFaceDimension, {5, 6, 2}) + ", (-1, 0, 0), and one would override the other"},
        {fixedEnd + condition("support", "radial", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "edges = [[5, 2, 0]]", "y = 0.1\n"),
         "holds there, the radii of face " + number(kFaceDimension, {5, 6, 2}) + ", across its axis, and one"},
        {fixedEnd + condition("support", "radial_axial", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "vertices = [[7, 4, 4]]", "z = 0.1\n"),
         "along what support[2] (radial_axial) holds there, the radius of face " + number(kFaceDimension, {5, 6, 2}) +
             ", (-1, 0, 0) and its axis"},
        {fixedEnd + condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "faces = [[5, 6, 2]]", "z = 0.1\n"),
         ""},
        {condition("load", "displacement", "faces = [[10, 4, 2]]", "x = 0.1\n") + fixedEnd +
             condition("load", "displacement", "edges = [[10, 0, 2]]", "x = 0\n"),
         "load[1] (displacement) and load[2] (displacement) both set the motion of edge"},
        // a load along what a support or a displacement holds: that part of it moves nothing
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("load", "force", "faces = [[0, 4, 2]]", "value = [0, 0, 1]\n") +
             condition("load", "force", "faces = [[0, 4, 2]]", "value = [1, 0, 1]\n"),
         "load[2] (force) pushes face " + end + " along a direction that support[1] (frictionless) holds"},
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("load", "force", "edges = [[0, 0, 2]]", "value = [-1, 0, 0]\n"),
         "load[1] (force) pushes edge " + edge + " of face " + end + " along a direction"},
        {fixedEnd + condition("load", "displacement", "faces = [[10, 4, 2]]", "z = 0.1\n") +
             condition("load", "force", "faces = [[10, 4, 2]]", "value = [0, 0, -1]\n"),
         "load[2] (force) pushes face " + number(kFaceDimension, {10, 4, 2}) +
             " along a direction that load[1] (displacement) holds"},
        {fixedEnd + condition("load", "displacement", "faces = [[10, 4, 2]]", "x = 0.1\n") +
             condition("load", "pressure", "faces = [[10, 4, 2]]", "value = 1\n"),
         "load[2] (pressure) pushes on face " + number(kFaceDimension, {10, 4, 2}) +
             " along its normal, which load[1] (displacement) holds"},
        {fixedEnd + condition("support", "radial", "faces = [[5, 6, 2]]") +
             condition("load", "force", "faces = [[5, 6, 2]]", "value = [1, 0, 0]\n"),
         "along a direction that support[2] (radial) holds"},
        {fixedEnd + condition("support", "frictionless", "faces = [[10, 4, 2]]") +
             condition("load", "moment", "faces = [[10, 4, 2]]", "value = [0, 1, 0]\n"),
         "load[1] (moment) pushes face " + number(kFaceDimension, {10, 4, 2}) +
             " along a direction that support[2] (frictionless) holds, so that part of the moment would move nothing"},
        // displacements on two faces must agree along an axis at the edge that the faces share
        {farCorner + condition("load", "displacement", "faces = [[10, 4, 2]]", "x = 0.1\n") +
             condition("load", "displacement", "faces = [[5, 0, 2]]", "x = 0.3\n"),
         "give edge " + number(kEdgeDimension, {10, 0, 2}) + " different motions along x"},
        // a support on one face holds the edge it shares with a displaced face: along what it holds there, the
        // displacement must give nothing
        {fixedEnd + condition("load", "displacement", "faces = [[5, 0, 2]]", "x = 0.1\n"),
         "load[1] (displacement) on face " + number(kFaceDimension, {5, 0, 2}) + " moves edge " + edge +
             " along what support[1] (fixed) on face " + end + " holds there"},
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("load", "displacement", "faces = [[5, 0, 2]]", "x = -0.1\nz = 0\n"),
         "along what support[1] (frictionless) on face " + end + " holds there, the normal of face " + end +
             ", (-1, 0, 0), and one"},
        {condition("support", "radial", "faces = [[5, 6, 2]]") +
             condition("load", "displacement", "faces = [[1, 1, 4]]", "y = 0.1\n"),
         "along what support[1] (radial) on face " + number(kFaceDimension, {5, 6, 2}) + " holds there"},
        // two displacements along one axis of one entity, however it is named
        {fixedEnd + condition("load", "displacement", "faces = [[10, 4, 2]]", "z = 0.2\n") +
             condition("load", "displacement", ("faces = [" + number(kFaceDimension, {10, 4, 2}) + "]").c_str(),
                       "y = 0\nz = 0.1\n"),
         "load[1] (displacement) and load[2] (displacement) both set the motion of face " +
             number(kFaceDimension, {10, 4, 2})},
        {fixedEnd + condition("load", "displacement", "vertices = [[10, 0, 0]]", "z = 0.2\n") +
             condition("load", "displacement", "vertices = [[10, 0, 0]]", "z = 0.1\n"),
         "both set the motion of vertex " + number(kVertexDimension, {10, 0, 0})},
        // loads of one type that add up to nothing where they act alike
        {fixedEnd + condition("load", "pressure", "faces = [[10, 4, 2]]", "value = -100\n") +
             condition("load", "pressure", "faces = [[10, 4, 2], [5, 0, 2]]", "value = 100\n"),
         "load[2].faces: load[1] (pressure) and load[2] (pressure) cancel each other on face " +
             number(kFaceDimension, {10, 4, 2}) + ": together they put no load there"},
        {fixedEnd + condition("load", "force", "faces = [[10, 4, 2], [5, 0, 2]]", "value = [0.1, 0.2, 0]\n") +
             condition("load", "force", "faces = [[5, 0, 2], [10, 4, 2]]", "value = [-0.3, 0, 0]\n") +
             condition("load", "force", "faces = [[10, 4, 2], [5, 0, 2]]", "value = [0.2, -0.2, 0]\n"),
         "load[1] (force) and the others to load[3] (force) cancel each other on face "},
        {fixedEnd + condition("load", "pressure", "faces = [[10, 4, 2]]", "value = -100\n") +
             condition("load", "pressure", "faces = [[10, 4, 2]]", "value = 50\n"),
         ""},
        // a force or a moment acts in full on each entity that it lists, so they add up entity by entity
        {fixedEnd + condition("load", "force", "faces = [[10, 4, 2]]", "value = [1, 0, 0]\n") +
             condition("load", "force", "faces = [[10, 4, 2], [5, 0, 2]]", "value = [-1, 0, 0]\n"),
         "load[1] (force) and load[2] (force) cancel each other on face " + number(kFaceDimension, {10, 4, 2})},
        {fixedEnd + condition("load", "moment", "faces = [[10, 4, 2], [5, 0, 2]]", "value = [0, 0, 1]\n") +
             condition("load", "moment", "faces = [[5, 0, 2]]", "value = [0, 0, -1]\n") +
             condition("load", "moment", "faces = [[10, 4, 2]]", "value = [0, 0, -1]\n"),
         "(moment) cancel each other on face "},
        {fixedEnd + condition("load", "force", "faces = [[10, 4, 2]]", "value = [1, 0, 0]\n") +
             condition("load", "force", "faces = [[5, 0, 2]]", "value = [-1, 0, 0]\n"),
         ""},
        // bearing loads across the axis press on the halves of the hole that face them, which no sum undoes; along
        // the axis they pull the whole face alike
        {fixedEnd + condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [1, 0, 0]\n") +
             condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [-1, 0, 0]\n"),
         ""},
        {fixedEnd + condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [1, 0, 1]\n") +
             condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [-1, 0, -1]\n"),
         ""},
        {fixedEnd + condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [0, 0, 1]\n") +
             condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [0, 0, -1]\n"),
         "load[1] (bearing) and load[2] (bearing) cancel each other on face " + number(kFaceDimension, {5, 6, 2})},
        {fixedEnd + condition("load", "pressure", "faces = [[10, 4, 2]]", "value = 0\n") +
             condition("load", "pressure", "faces = [[10, 4, 2]]", "value = 0\n"),
         ""},
        // what holds together
        {fixedEnd + condition("support", "frictionless", "faces = [[10, 4, 2]]") +
             condition("load", "moment", "faces = [[10, 4, 2]]", "value = [1, 0, 0]\n"),
         ""},
        {farCorner + condition("load", "displacement", "faces = [[10, 4, 2]]", "x = 0.1\n") +
             condition("load", "displacement", "faces = [[5, 0, 2]]", "x = 0.1\ny = 0\n"),
         ""},
        {fixedEnd + condition("load", "displacement", "faces = [[10, 4, 2]]", "x = 0.1\n") +
             condition("load", "displacement", "edges = [[10, 0, 2]]", "z = 0\n"),
         ""},
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("support", "fixed", "vertices = [[0, 0, 0]]"),
         ""},
        {fixedEnd + condition("load", "displacement", "faces = [[5, 0, 2]]", "x = 0\nz = 0\n"), ""},
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("load", "displacement", "faces = [[5, 0, 2]]", "y = 0.1\nz = 0.2\n"),
         ""},
        {fixedEnd + fixedEnd + condition("load", "force", "faces = [[5, 0, 2]]", "value = [1, 0, 0]\n"), ""},
        {condition("support", "frictionless", "faces = [[0, 4, 2]]") +
             condition("load", "force", "faces = [[0, 4, 2]]", "value = [0, 1, 1]\n") +
             condition("load", "force", "vertices = [[0, 0, 0]]", "value = [0, 0, 1]\n"),
         ""},
        {fixedEnd + condition("load", "displacement", "faces = [[10, 4, 2]]", "z = 0.1\n") +
             condition("load", "pressure", "faces = [[10, 4, 2]]", "value = 1\n") +
             condition("load", "force", "faces = [[10, 4, 2]]", "value = [1, 1, 0]\n"),
         ""},
        {fixedEnd + condition("support", "radial", "faces = [[5, 6, 2]]") +
             condition("load", "force", "faces = [[5, 6, 2]]", "value = [0, 0, 1]\n"),
         ""},
        // at a vertex a round's supports hold one radial direction, not every one across the axis
        {fixedEnd + condition("support", "radial", "faces = [[5, 6, 2]]") +
             condition("load", "force", "vertices = [[7, 4, 0]]", "value = [0, 1, 0]\n"),
         ""},
        {fixedEnd + condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "force", "vertices = [[7, 4, 0]]", "value = [1, 1, 0]\n"),
         "load[1] (force) pushes vertex " + number(kVertexDimension, {7, 4, 0}) + " of face " +
             number(kFaceDimension, {5, 6, 2}) + " along a direction that support[2] (pin) holds"},
        {fixedEnd + condition("support", "radial_axial", "faces = [[5, 6, 2]]") +
             condition("load", "force", "vertices = [[7, 4, 4]]", "value = [0, 1, 1]\n"),
         "along a direction that support[2] (radial_axial) holds"},
        {fixedEnd + condition("support", "radial_axial", "faces = [[5, 6, 2]]") +
             condition("load", "force", "vertices = [[7, 4, 4]]", "value = [0, 1, 0]\n"),
         ""},
        // a bearing load pushes its hole along its own part across the axis, and along the axis
        {fixedEnd + condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [1, 0, 0]\n") +
             condition("support", "radial", "faces = [[5, 6, 2]]"),
         "load[1] (bearing) pushes face " + number(kFaceDimension, {5, 6, 2}) +
             " along a direction that support[2] (radial) holds, so that part of the bearing load would move nothing"},
        {fixedEnd + condition("load", "displacement", "faces = [[5, 6, 2]]", "x = 0\n") +
             condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [1, 0, 0.5]\n"),
         "load[2] (bearing) pushes face " + number(kFaceDimension, {5, 6, 2}) +
             " along a direction that load[1] (displacement) holds"},
        {fixedEnd + condition("load", "displacement", "faces = [[5, 6, 2]]", "z = 0\n") +
             condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [0, 1, 1]\n"),
         "along a direction that load[1] (displacement) holds"},
        {fixedEnd + condition("load", "displacement", "faces = [[5, 6, 2]]", "y = 0\n") +
             condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [1, 0, 0.5]\n"),
         ""},
        {fixedEnd + condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "bearing", "faces = [[5, 6, 2]]", "value = [0, 0, 1]\n"),
         ""},
        // a twist about a whole round's axis pushes across its normals, which these supports leave free
        {fixedEnd + condition("support", "frictionless", "faces = [[5, 6, 2]]") +
             condition("load", "moment", "faces = [[5, 6, 2]]", "value = [0, 0, 1]\n"),
         ""},
        {fixedEnd + condition("support", "pin", "faces = [[5, 6, 2]]") +
             condition("load", "moment", "faces = [[5, 6, 2]]", "value = [0, 0, -1]\n"),
         ""},
        {fixedEnd + condition("support", "radial", "faces = [[5, 6, 2]]") +
             condition("load", "moment", "faces = [[5, 6, 2]]", "value = [1, 0, 1]\n"),
         "load[1] (moment) pushes face " + number(kFaceDimension, {5, 6, 2}) + " along a direction that support[2]"},
    };
    // In the case of three forces the x components are 0.1, -0.3 and 0.2. Added as doubles in that
    // order they leave about 2.8e-17, not zero, and the case still expects them to cancel, so the
    // sum has to be judged against the size of the forces and not compared with zero exactly.
    for (const auto& [conditions, message] : cases) {
        // Set anew for each case, so that the message of one cannot stand in for the next, which
        // may be meant to succeed.
        std::string problem = "no problem found";
        try {
            // Reading is inside the try as well: a slip in the text of a case then shows up as
            // that case's problem, and the rest of the table still runs.
            host::placeConditions(read(std::string(kHeader) + conditions + kResult), *model);
        } catch (const BadInput& error) {
            problem = error.what();
        }
        // The empty expectation has to be replaced by the phrase for success. HasSubstr of an
        // empty text matches any message, so the cases that must be accepted would otherwise pass
        // even when they are refused.
        EXPECT_THAT(problem, HasSubstr(message.empty() ? std::string("no problem found") : message)) << conditions;
    }

    // Along a straight edge a cylinder has one normal: half a bore's edge may move across it.
    const auto halfBore = holedBlock(10, 8, 4, 2).cut(box(10, 4, 4)).model();
    // The half that is left has y from 4 to 8, and its bore ends in straight edges on the plane y
    // = 4. Along the one at x = 7 the normal is (-1, 0, 0) from end to end, so a motion along y is
    // across it. On the rim of the full hole the normals turn all the way round, which is why the
    // table above refuses y = 0.1 on an edge there.
    const auto onHalfBore = [&](const char* values) {
        try {
            // The fixed face at y = 8 does not touch the edge at y = 4, so the radial support,
            // support[2], is the one that decides.
            host::placeConditions(read(std::string(kHeader) + condition("support", "fixed", "faces = [[5, 8, 2]]") +
                                       condition("support", "radial", "faces = [[5, 6, 2]]") +
                                       condition("load", "displacement", "edges = [[7, 4, 2]]", values) + kResult),
                                  *halfBore);
        } catch (const BadInput& error) {
            return std::string(error.what());
        }
        return std::string("no problem found");
    };
    // Both y and z lie across the normal, so neither is held by the radial support. The x of the
    // next check lies along it, and the message names a single radius with its direction, not the
    // radii that it gives for a rim.
    EXPECT_EQ(onHalfBore("y = 0.1\nz = 0\n"), "no problem found");
    EXPECT_THAT(onHalfBore("x = 0.1\n"),
                HasSubstr("along what support[2] (radial) holds there, the radius of face " +
                          std::to_string(topoidNumber(halfBore->nearest(kFaceDimension, {5, 6, 2}))) + ", (-1, 0, 0)"));

    // A bearing load presses on a hole, not on the outside of a tube or a shaft.
    const auto tubeModel = tube(5, 2, 10).model();
    // The support's point (3, 0, 0) lies on the flat end of the tube, between the radii 2 and 5,
    // and on the flat end of the solid shaft as well. The support is therefore good on both parts,
    // and what can be refused is the bearing load at `point`.
    const auto bearingOn = [&](const char* point) {
        return read(std::string(kHeader) + "[[support]]\ntype = \"fixed\"\nfaces = [[3, 0, 0]]\n" +
                    condition("load", "bearing", point, "value = [1, 0, 0]\n") + kResult);
    };
    // Halfway along the tube, x = 2 is on the bore and x = 5 on the outside. Both faces are full
    // round cylinders, so being round is not enough: the check has to know on which side of the
    // face the material lies.
    EXPECT_NO_THROW(host::placeConditions(bearingOn("faces = [[2, 0, 5]]"), *tubeModel));
    // The call is wrapped in a lambda because the matcher runs it itself, then checks both the
    // type of the exception and its message.
    EXPECT_THAT([&] { host::placeConditions(bearingOn("faces = [[5, 0, 5]]"), *tubeModel); },
                ::testing::ThrowsMessage<BadInput>(
                    HasSubstr("is the outside of a cylinder; a bearing load needs the face of a full round hole")));
    // A shaft has no bore at all, and its outside at (0, 5, 5) is refused as the tube's is.
    EXPECT_THROW(host::placeConditions(bearingOn("faces = [[0, 5, 5]]"), *cylinder(5, 10).model()), BadInput);
}

TEST_F(StudyFile, ChecksTheMostConditionsOnEveryFaceWithoutMeetingEachPairOfThem) {
    // Each pin's face is tied along its axis by the supports at its rims, and each support reaches the edges and
    // vertices that it shares with the others: checked pair by pair, and measured again for each, this took minutes.
    const auto model = holedBlock(10, 8, 4, 2).model();
    // The hole is kept apart because it takes the pin, which needs a round face; the remaining
    // faces are flat and take the frictionless supports.
    const Topoid hole = model->nearest(kFaceDimension, {5, 6, 2});
    std::string others;
    // Numbers of faces start at 1, hence the inclusive bound. With the hole left out, the six
    // sides of the block remain, and the separator is skipped before the first of them.
    for (std::uint32_t face = 1; face <= model->count(kFaceDimension); ++face)
        if (makeTopoid(kFaceDimension, face) != hole)
            others += (others.empty() ? "" : ", ") + std::to_string(face);
    // Faces are listed by number and not by point. The 500 copies list 3500 entries between them,
    // and the bound of 1000 that the table of mistakes shows is on points, so the study is still
    // accepted.
    const std::string pair = "[[support]]\ntype = \"pin\"\nfaces = [" + std::to_string(topoidNumber(hole)) +
                             "]\n[[support]]\ntype = \"frictionless\"\nfaces = [" + others + "]\n";
    // 500 pairs make 1000 supports, which would be 499500 comparisons if each were held against
    // every other. Supports of one type may repeat on a face, as the doubled fixed end does in the
    // test above, so the check has to work through the whole list and cannot stop early at a
    // repeat.
    constexpr int kPairs = 500;
    const host::Study study = read(std::string(kHeader) + repeated(pair, kPairs) + kResult);

    // steady_clock does not jump when the system's time is set. The study has been read by now, so
    // the time is that of placing alone.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<host::PlacedCondition> placed = host::placeConditions(study, *model);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Repeated supports are not merged: each keeps an entry of its own in the order written. The
    // first is therefore a pin on the hole and the last a frictionless support on the six sides.
    // The cast keeps the comparison between unsigned numbers.
    ASSERT_EQ(placed.size(), std::size_t(2 * kPairs));
    EXPECT_EQ(placed.front().entities, TSIdList({hole}));
    EXPECT_EQ(placed.back().entities.count(), 6);
    // About a tenth of a second; the bound leaves room for a loaded machine and the sanitizers.
    EXPECT_LT(took.count(), 30.0);
}

// Needs neither a file nor a part, so it does without the fixture. A StudyUnits object stands for
// the study's side of a conversion; the other side is the drawing, in millimetres, or the system
// named in the call.
TEST(StudyUnits, ConvertsThroughTheEnginesTable) {
    const host::StudyUnits inches(unit_system::kInch);
    // One inch becomes 25.4 mm, and the factor for the way back is the reciprocal, so a length
    // that goes to the drawing and returns keeps its value.
    EXPECT_DOUBLE_EQ(inches.toDrawing(1.0), 25.4);
    EXPECT_DOUBLE_EQ(inches.lengthFactorFromDrawing(), 1 / 25.4);
    // Megapascals of the engine become psi.
    EXPECT_NEAR(inches.fromSystem(unit_system::kMillimetre, Quantity::Stress, 1.0), 145.0377, 1e-3);
    // The inverse of the check above. 145.0377 is 1 MPa in psi rounded to four places, off by
    // about 4e-5 psi; that is about 3e-7 MPa and fits within the tolerance of 1e-6.
    EXPECT_NEAR(inches.toSystem(unit_system::kMillimetre, Quantity::Stress, 145.0377), 1.0, 1e-6);
    // A result without a system is in the drawing's.
    EXPECT_EQ(inches.fromSystem(-1, Quantity::Stress, 1.0), inches.fromSystem(2, Quantity::Stress, 1.0));
    // The label must match the numbers that the conversion gives: stress in a study in inches
    // comes out in psi, and in millimetres it stays in the MPa of the engine.
    EXPECT_EQ(inches.label(Quantity::Stress), "psi");
    EXPECT_EQ(host::StudyUnits(unit_system::kMillimetre).label(Quantity::Stress), "MPa");
    EXPECT_EQ(host::StudyUnits(unit_system::kMillimetre).label(Quantity::Displacement), "mm");
    // Strain is a length over a length, so its label is an empty text: the quantity is known and
    // has no unit.
    EXPECT_EQ(host::StudyUnits(unit_system::kMetre).label(Quantity::Strain), "");
    // A unit that repeats is written once with its power.
    EXPECT_EQ(host::StudyUnits(unit_system::kCentimetre).label(Quantity::Stress), "dyne/cm^2");
    // Links a type of result to the quantity that it is converted and labelled by. A topology
    // result has none, and gets nullopt, which is not the same as strain's empty label: a caller
    // must test for it before asking for a conversion.
    EXPECT_EQ(host::quantityOfResult(ResultType::StressZX), Quantity::Stress);
    EXPECT_EQ(host::quantityOfResult(ResultType::Topology), std::nullopt);
}

} // namespace
} // namespace tessara::testing
