#include "framework/base/file_archive.h"
#include "framework/base/memory_archive.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unistd.h>

namespace tessara::testing {
namespace {

using namespace std::string_literals;
using Doubles = std::numeric_limits<double>;

const double kDoubles[] = {0.1 + 0.2, -0.0, Doubles::max(), Doubles::denorm_min(), HUGE_VAL, -HUGE_VAL};
const std::string kTexts[] = {"", "  leading", "two\nlines\r\n", " "};
const std::string kChars = "a \n\r\0\xff"s;

void writeAwkwardValues(TSArchive& archive) {
    for (const double value : kDoubles)
        archive.writeDouble(value);
    for (const std::string& text : kTexts)
        archive.writeString(text.c_str());
    archive.writeString(nullptr);
    archive.writeUShort(0xFFFF);
    for (const char c : kChars)
        archive.writeChar(c);
    archive.writeFloatTriple({1.0f / 3, 16777215.0f, -1e-38f});
    archive.writeIdPair({0xFFFFFFFF, 2});
    archive.writeIdList({5, 7, 5});
    archive.writeIdSequence({5, 7, 5});
    archive.writeInt(INT32_MIN);
}

template <class T>
T read(TSArchive& archive, ArchiveStatus (TSArchive::*operation)(T&)) {
    T value{};
    EXPECT_EQ((archive.*operation)(value), ArchiveStatus::Ok);
    return value;
}

void expectAwkwardValues(TSArchive& archive) {
    for (const double value : kDoubles) {
        const double back = read(archive, &TSArchive::readDouble);
        EXPECT_EQ(back, value);
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    for (const std::string& text : kTexts)
        EXPECT_EQ(read(archive, &TSArchive::readString), text);
    EXPECT_EQ(read(archive, &TSArchive::readString), "");
    EXPECT_EQ(read(archive, &TSArchive::readUShort), 0xFFFF);
    for (const char c : kChars)
        EXPECT_EQ(read(archive, &TSArchive::readChar), c);
    EXPECT_EQ(read(archive, &TSArchive::readFloatTriple), (TSArchive::FloatTriple{1.0f / 3, 16777215.0f, -1e-38f}));
    const ValueKey key = read(archive, &TSArchive::readIdPair);
    EXPECT_EQ(std::pair(key.value, key.companion), std::pair(0xFFFFFFFFu, 2u));
    EXPECT_EQ(read(archive, &TSArchive::readIdList), (TSIdList{5, 7}));
    EXPECT_EQ(read(archive, &TSArchive::readIdSequence), (TSIdList{5, 7, 5}));
    EXPECT_EQ(read(archive, &TSArchive::readInt), INT32_MIN);
    EXPECT_FALSE(archive.failed());

    std::int32_t beyond = 3;
    archive.readInt(beyond);
    EXPECT_EQ(beyond, 3);
    EXPECT_TRUE(archive.failed());
}

TEST(Archive, EveryValueComesBackExactly) {
    const ScratchFolder folder;
    for (const ArchiveMode mode : {ArchiveMode::Binary, ArchiveMode::Text}) {
        const std::string path = folder.path(mode == ArchiveMode::Text ? "text" : "binary");
        SCOPED_TRACE(path);
        TSFileArchive writer(path, mode);
        writeAwkwardValues(writer);
        ASSERT_EQ(writer.flush(), ArchiveStatus::Ok);
        TSFileArchive reader(path, mode);
        expectAwkwardValues(reader);
    }
    TSMemoryArchive memory;
    writeAwkwardValues(memory);
    expectAwkwardValues(memory);
}

TEST(Archive, TextPutsPairsTriplesAndListsOnOneLine) {
    const ScratchFolder folder;
    TSFileArchive archive(folder.path("text"), ArchiveMode::Text);
    archive.writeDoublePairAlt({0.5, 0.1});
    archive.writeFloatTripleAlt({1, 2, 0.1f});
    archive.writeIdPair({8, 9});
    archive.writeIdList({5, 7, 9});
    archive.writeIdList({});
    archive.flush();
    EXPECT_EQ(folder.read("text"), "0.5 0.10000000000000001\n1 2 0.100000001\n8\n9\n3 5 7 9\n0\n");
}

TEST(Archive, AStoredStringNeedNotBeTerminated) {
    const ScratchFolder folder;
    TSFileArchive archive(folder.write("binary", "\3\0\0\0abc"s), ArchiveMode::Binary);
    EXPECT_EQ(read(archive, &TSArchive::readString), "ab");
}

TEST(Archive, AReadOnlyFileIsReadAndRefusesWrites) {
    namespace fs = std::filesystem;
    const ScratchFolder folder;
    const std::string path = folder.write("text", "42\n");
    fs::permissions(folder.path(), fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Root may write to any file, so it opens this one as somebody else.
    constexpr uid_t kNobody = 65534;
    const bool isRoot = geteuid() == 0;
    if (isRoot && seteuid(kNobody) != 0)
        GTEST_SKIP() << "cannot give up root";
    TSFileArchive archive(path, ArchiveMode::Text);
    ASSERT_TRUE(!isRoot || seteuid(0) == 0);

    EXPECT_EQ(read(archive, &TSArchive::readInt), 42);
    EXPECT_EQ(archive.writeInt(1), ArchiveStatus::Failed);
}

TEST(Archive, MemoryReadsNothingOfTheWrongKind) {
    TSMemoryArchive archive;
    archive.writeInt(5);
    archive.writeDouble(2.5);
    EXPECT_EQ(read(archive, &TSArchive::readDouble), 0.0);
    EXPECT_TRUE(archive.failed());
    EXPECT_EQ(read(archive, &TSArchive::readInt), 5);
    EXPECT_EQ(read(archive, &TSArchive::readDouble), 2.5);

    archive.writeInt(6);
    archive.reset();
    EXPECT_TRUE(archive.atEnd());
    EXPECT_FALSE(archive.failed());
}

} // namespace
} // namespace tessara::testing
