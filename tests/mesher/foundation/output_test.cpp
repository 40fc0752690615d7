/*
 * Checks how a failure is reported, from the return status through the log file to the captured
 * output, and how a 3x3 matrix is stored and multiplied. The fixture runs each log test in its own
 * folder, since log names are relative to the current one.
 */
#include "mesher/foundation/output.h"

#include "framework/base/memory_archive.h"
#include "mesher/foundation/matrix3x3.h"
#include "tests/support/qel/live_qel.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tessara::mesher {
namespace {

namespace fs = std::filesystem;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::EndsWith;

// Must stay exactly two lines above the failing return, as the trail is compared with this number.
constexpr int kInnerLine = __LINE__ + 2;
Status inner() {
    return fail("Thing", -3, " 100% broken");
}

// Likewise tied to the TS_TRY line, where the second position is recorded.
constexpr int kOuterLine = __LINE__ + 2;
Status outer() {
    TS_TRY(inner());
    return Status::Ok;
}

/// Works in an empty folder, where the default log would appear.
class ErrorTrail : public ::testing::Test {
protected:
    ErrorTrail() {
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    ~ErrorTrail() override {
        // The log is closed and the folder left before it is deleted.
        mesherLog().close();
        fs::current_path(home);
        fs::remove_all(folder);
    }
    static std::vector<std::string> linesOf(const char* name) {
        std::ifstream file(name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    testing::LiveQel qel;
    const fs::path home = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / ("tessara_trail_" + std::to_string(getpid()));
};

TEST_F(ErrorTrail, IsSilentWhileOutputIsOff) {
    EXPECT_EQ(outer(), Status::Failed);
    EXPECT_EQ(qel.takeOutput(), "");
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ErrorTrail, RunsFromTheInnermostPositionOutwards) {
    mesherLog().setEnabled(true);
    EXPECT_EQ(outer(), Status::Failed);
    // The file is read while the log is still open, so the text must already have reached it.
    // Three lines describe the error, then each position adds four.
    EXPECT_THAT(linesOf("TSMesher.out"),
                ElementsAre("Thing", "-3", " 100% broken", EndsWith("output_test.cpp"), std::to_string(kInnerLine), _,
                            _, EndsWith("output_test.cpp"), std::to_string(kOuterLine), _, _));
    EXPECT_THAT(qel.takeOutput(), ::testing::StartsWith("Thing \n -3 \n  100% broken \n"));
}

TEST_F(ErrorTrail, ReopeningALogStartsItAfresh) {
    mesherLog().open("run.log");
    mesherOutStream() << "unflushed text of the first run";
    mesherLog().open("run.log");
    Vector3 row(1, 2, 3);
    // Rows run from 0 to 2; a refused call leaves the output argument untouched.
    EXPECT_EQ(Matrix3X3().getRow(3, row), Status::Failed);
    EXPECT_EQ(row, Vector3(1, 2, 3));
    mesherLog().close();
    EXPECT_THAT(linesOf("run.log"), ElementsAre("Matrix3X3", "1", " Row number out of range ", _, _, _, _, _, _, _, _));
}

TEST(Matrix3X3, SurvivesAnArchiveAndMultipliesBothWays) {
    Matrix3X3 matrix = Matrix3X3::fromRows({1, 2, 0}, {4, 5, 0}, {7, 8, 0}), restored;
    ASSERT_EQ(matrix.setColumn(2, Vector3(3, 6, 9)), Status::Ok);
    TSMemoryArchive archive;
    ASSERT_TRUE(matrix.save(archive) && restored.restore(archive));
    // Powers of ten expose each entry as a digit: 1 + 2*10 + 3*100 = 321.
    EXPECT_EQ(restored.multiply({1, 10, 100}), Vector3(321, 654, 987));
    EXPECT_EQ(restored.multiplyTransposed({1, 10, 100}), Vector3(741, 852, 963));
    // The first restore has used up the archive.
    EXPECT_FALSE(restored.restore(archive));
}

} // namespace
} // namespace tessara::mesher
