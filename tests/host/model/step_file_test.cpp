/*
 * Tests reading STEP files by round trip. Solids built in memory are written as STEP text, the
 * text is often edited into what another system or a fault would leave, and the result is read
 * back and compared with the solid it came from. The fixture writes and reads through one file in
 * a scratch folder, so tests pass the text around as a string. Refusals are checked by the message
 * of the ModelError.
 */
#include "host/model/kernel/coordinates.h"
#include "host/model/step_file.h"
#include "tests/host/model/model_audit.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gmock/gmock.h>
#include <random>
#include <regex>
#include <sys/stat.h>

namespace tessara::testing {
namespace {

using host::readStepFile;
using ::testing::HasSubstr;

TopoDS_Shape assemblyOf(const std::vector<TopoDS_Shape>& parts) {
    TopoDS_Compound compound;
    BRep_Builder().MakeCompound(compound);
    for (const TopoDS_Shape& part : parts)
        BRep_Builder().Add(compound, part);
    return compound;
}

class StepFile : public ::testing::Test {
protected:
    std::string textOf(const TopoDS_Shape& shape, const char* unit = "MM", bool asAssembly = false) const {
        writeStepFile(shape, file, unit, asAssembly);
        return folder.read(file.filename());
    }

    std::shared_ptr<host::SolidModel> read(const std::string& text, std::optional<int> solid = {}) const {
        return readStepFile(folder.write(file.filename(), text), solid);
    }

    // A read that succeeds yields "no error", which then fails the caller's match with a clear
    // message. An exception of another type passes through and fails the test.
    std::string errorOf(const std::string& text, std::optional<int> solid = {}) const {
        try {
            read(text, solid);
        } catch (const host::ModelError& error) {
            return error.what();
        }
        return "no error";
    }

    // Must stay ahead of file, whose initializer calls it: members are initialized in order of
    // declaration.
    ScratchFolder folder;
    std::filesystem::path file = folder.path("part.step");
};

std::string replaceFirst(const std::string& text, const char* pattern, const char* replacement) {
    return std::regex_replace(text, std::regex(pattern), replacement, std::regex_constants::format_first_only);
}

TEST_F(StepFile, EveryKindOfSolidComesBackAsItWasWritten) {
    for (const auto& [name, solid] : solidsOfEveryKind())
        for (const Solid& placed : {solid.scaled(0.01), solid.mirrored().askew().moved({3e4, -1e4, 2e4})}) {
            SCOPED_TRACE(name);
            const auto written = placed.model(), model = read(textOf(placed.shape()));
            // The tolerance is relative because scaling by 0.01 divides the volume by a million; a
            // fixed one could hide a large error there.
            EXPECT_NEAR(model->volume(), written->volume(), 1e-5 * written->volume());
            for (const int dimension : {kVertexDimension, kEdgeDimension, kFaceDimension})
                EXPECT_EQ(model->count(dimension), written->count(dimension));
            auditModel(*model, 1e-5);
        }
}

TEST_F(StepFile, LengthsArriveInMillimetres) {
    const Solid part = cone(4, 2, 6).cut(cylinder(1, 6));
    for (const auto& [unit, mark] : {std::pair("INCH", "'INCH'"), std::pair("M", "SI_UNIT($,.METRE.)")}) {
        const std::string text = textOf(part.shape(), unit);
        // Makes sure that the unit reached the file; a file in millimetres would pass the volume
        // check without any conversion.
        ASSERT_THAT(text, HasSubstr(mark));
        EXPECT_NEAR(read(text)->volume(), part.model()->volume(), 1e-6) << unit;
    }
}

TEST_F(StepFile, FacesWrittenWithoutSeamsOrInsideOutArriveSound) {
    // Most systems write no seams; the reader then cuts one, through whatever edge is in its way.
    const std::string rod = textOf(cylinder(3, 10).shape());
    // Matches the side face's one loop of four edges. It captures the loop's number and the first
    // and third edges, the two rims; the second and fourth are the seam, passed once each way.
    const std::regex sideLoop(
        R"(FACE_BOUND\('',(#\d+),\.T\.\);\s*#\d+ = EDGE_LOOP\('',\((#\d+),#\d+,(#\d+),#\d+\)\);)");
    // Gives each rim a loop of its own. The first keeps the old loop's number; 901 and 902 must be
    // free in the written file.
    std::string seamless = std::regex_replace(rod, sideLoop,
                                              "FACE_BOUND('',$1,.T.);$1=EDGE_LOOP('',($2));"
                                              "#901=FACE_BOUND('',#902,.T.);#902=EDGE_LOOP('',($3));");
    ASSERT_NE(seamless, rod);
    // Adds the second loop to the first face in the file, which has to be the side.
    seamless = replaceFirst(seamless, R"((ADVANCED_FACE\('',\(#\d+))", "$1,#901");
    // Moves the top rim's vertex by a quarter turn, from (3, 0, 10) to (0, 3, 10), still at radius
    // 3. No straight seam can now join the vertices of the two rims.
    seamless = replaceFirst(seamless, R"(\(3\.,[^,]*,10\.\))", "(0.,3.,10.)");
    const std::string insideOut = textOf(cylinder(3, 10).shape().Reversed());

    for (const std::string& text : {seamless, insideOut}) {
        const auto model = read(text);
        EXPECT_NEAR(model->volume(), cylinder(3, 10).model()->volume(), 1e-6);
        EXPECT_EQ(model->count(kEdgeDimension), 2u);
        EXPECT_EQ(model->getEntity(model->nearest(kFaceDimension, {3, 0, 5}))->closure(), Closure::FullCylinder);
        auditModel(*model, 1e-6);
    }
}

TEST_F(StepFile, OneOfSeveralPlacedSolidsMustBePicked) {
    gp_Trsf placement;
    // SetRotation resets the translation, so it has to come first.
    placement.SetRotation(gp::OX(), 1);
    placement.SetTranslationPart({100, 0, 0});
    const TopoDS_Shape part = holedBlock(10, 8, 4, 2).shape();
    const std::string text = textOf(assemblyOf({part, part.Moved(placement), sphere(1).shape()}), "MM", true);
    ASSERT_THAT(text, HasSubstr("NEXT_ASSEMBLY_USAGE_OCCURRENCE"));

    EXPECT_THAT(errorOf(text), HasSubstr("holds 3 solids; pick one with --solid"));
    // Numbers start at 1, so with three solids both 4 and 0 are out of range.
    EXPECT_THAT(errorOf(text, 4), HasSubstr("no solid 4"));
    EXPECT_THAT(errorOf(text, 0), HasSubstr("no solid 0"));
    const auto placed = read(text, 2);
    auditModel(*placed, 1e-6);
    // The corner goes to about (110, 0.957, 8.893). A reader that dropped the placement would have
    // no vertex there.
    const gp_Pnt corner = gp_Pnt(10, 8, 4).Transformed(placement);
    const Xyz found = placed->describe(placed->nearest(kVertexDimension, host::toXyz(corner))).point;
    EXPECT_LT(corner.Distance(host::toPoint(found)), 1e-9);
}

TEST_F(StepFile, WhatIsNoSoundSolidIsRefusedInOneSilentLine) {
    const Solid block = holedBlock(10, 8, 4, 2);
    const std::string sound = textOf(block.shape());
    const char* firstFace = R"((CLOSED_SHELL\('',\()#\d+,)";
    // Each row holds a text and a part of the message it must give. In "$013." the group has two
    // digits, as "$13." would mean group 13; the radius becomes 3 in place of 2 and no longer fits
    // the edges.
    const std::pair<std::string, const char*> cases[] = {
        {"", "empty"},
        {"solid part\nendsolid\n", "not a STEP file"},
        {sound.substr(0, sound.size() / 2), "cut short"},
        {"ISO-10303-21;\nHEADER;((\nEND-ISO-10303-21;", "damaged"},
        {textOf(TopExp_Explorer(block.shape(), TopAbs_FACE).Current()), "no solid"},
        {textOf(TopExp_Explorer(block.shape(), TopAbs_EDGE).Current()), "no solid"},
        {replaceFirst(sound, firstFace, "$1"), "open"},
        {replaceFirst(textOf(assemblyOf({block.shape(), sphere(1).shape()})), firstFace, "$1"), "open"},
        {replaceFirst(sound, R"(\.MILLI\.)", ".MILL."), "damaged at entity"},
        {replaceFirst(sound, R"((CYLINDRICAL_SURFACE\('',#\d+,)2\.)", "$013."), "damaged"},
    };
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Errors are collected first and checked after the capture ends, so that the checks' own
    // failure reports are not captured.
    std::vector<std::string> errors;
    for (const auto& row : cases)
        errors.push_back(errorOf(row.first));
    EXPECT_EQ(::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout(), "");
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_THAT(errors[i], ::testing::AllOf(::testing::StartsWith(file.string() + ": "), HasSubstr(cases[i].second),
                                                ::testing::Not(HasSubstr("\n"))))
            << "case " << i;
    EXPECT_THROW(readStepFile(folder.path("absent.step")), host::ModelError);
    EXPECT_THROW(readStepFile(folder.path()), host::ModelError);
    // Devices and pipes are refused before a byte is read: reading them would never end.
    const std::filesystem::path pipe = folder.path("pipe.step");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::filesystem::path& endless : {std::filesystem::path("/dev/zero"), pipe}) {
        try {
            readStepFile(endless);
            ADD_FAILURE() << endless << " was read";
        } catch (const host::ModelError& error) {
            EXPECT_THAT(error.what(), HasSubstr("not a file")) << endless;
        }
    }
}

TEST_F(StepFile, ABrokenReferenceGivesAnErrorOrTheSameSolid) {
    const Solid part = holedBlock(10, 8, 4, 2).cut(sphere(1).moved({2, 2, 2}));
    const std::string sound = textOf(part.shape());
    std::mt19937 random(1);
    int refusals = 0;
    for (int trial = 0; trial < 80; ++trial) {
        // The search starts before the last '#', so it finds one, and at is the place just after
        // it. The number hit may be a reference or an entity's own.
        const std::size_t at = sound.find('#', random() % sound.rfind('#')) + 1;
        const std::size_t digits = sound.find_first_not_of("0123456789", at) - at;
        try {
            const auto model = read(std::string(sound).replace(at, digits, "99999"));
            EXPECT_NEAR(model->volume(), part.model()->volume(), 1e-6) << sound.substr(at - 40, 80);
        } catch (const host::ModelError&) {
            ++refusals;
        }
    }
    EXPECT_GT(refusals, 0);
}

} // namespace
} // namespace tessara::testing
