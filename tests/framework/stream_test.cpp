/*
 * Checks how a TSDatabase is written to and read from a stream, in binary and in text, against
 * images spelled out by hand. The fixture feeds bytes to the database through a scratch file and
 * fetches saved ones the same way, so tests compare whole files. A load replaces what was there
 * before, which lets the loops reuse one database. expectCleanFailure leaves two notes behind, and
 * the next load has to clear them away.
 */
#include "framework/base/file_archive.h"
#include "framework/base/keyed_tables.h"
#include "framework/base/memory_archive.h"
#include "tests/framework/event_log.h"
#include "tests/support/note_object.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <random>

namespace tessara::testing {
namespace {

using namespace std::string_literals;

// Packs each value into four bytes, lowest first, and drops the upper half. With 64-bit parameters
// -1 and 0xFFFFFFFF can both be listed without a narrowing error; they give the same bytes.
std::string words(std::initializer_list<std::int64_t> values) {
    std::string bytes;
    for (const std::int64_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(value >> shift);
    return bytes;
}

const std::string kTableEnd = words({0, 0, 0});
// The first four words are a marker, the number of groups, the number of variables and the last id
// given out. Each of the two tables then closes with its own end.
const std::string kEmptyImage = words({-1, 0, 0, 0}) + kTableEnd + kTableEnd;

// One group, one variable, a note and a list table in the main table, and a note in the second.
const std::string kImage = words({-1, 1, 2}) + "g\0"s + words({2, 3, 1}) + words({1, 2}) + "v\0"s + words({3}) +
                           "on\0"s + words({1, 9}) + words({2, 9001, 1, -5, 3}) + "hi\0"s +
                           words({2, 10001, 3, 7, 8, 2, 4, 6, 0, 8}) + kTableEnd + words({2, 9001, 2, 6, 1}) + "\0"s +
                           kTableEnd;
// The same content as text. A string is its length, closing NUL included, and then its characters,
// so "on" has length 3. An object starts with version, class and id: 2, 9001, 1 is the note with
// id 1, followed by its number -5 and its text. The 9 before it is the last id given out, so the
// next one is 10.
const std::string kTextImage = "-1\n1\n2 g\n2 3 1\n1\n2 v\n3 on\n1\n9\n"
                               "2\n9001\n1\n-5\n3 hi\n2\n10001\n3\n7\n8\n2\n4\n6\n0\n8\n0\n0\n0\n"
                               "2\n9001\n2\n6\n1 \n0\n0\n0\n";

class Stream : public ::testing::Test {
protected:
    bool load(const std::string& bytes, ArchiveMode mode = ArchiveMode::Binary) {
        TSFileArchive archive(folder.write("in", bytes), mode);
        return database.load(archive);
    }

    std::string saved(ArchiveMode mode = ArchiveMode::Binary) {
        TSFileArchive archive(folder.write("out", ""), mode);
        EXPECT_TRUE(database.save(archive));
        // The archive is still open here, so save must have handed its last byte to the file
        // before it returns.
        return folder.read("out");
    }

    /// Nothing is left, the dispatcher runs, and no transaction keeps an addition from being stored.
    void expectCleanFailure(const std::string& bytes, ArchiveMode mode = ArchiveMode::Binary) {
        EXPECT_FALSE(load(bytes, mode));
        EXPECT_EQ(saved(), kEmptyImage);
        ObjectId id = 0;
        database.add(id, std::make_unique<Note>(), Lifetime::Persistent);
        database.addSecond(id, std::make_unique<Note>(), Lifetime::Persistent);
        EXPECT_EQ(database.iterate(Table::Main, Lifetime::Persistent)->next(), 1u);
        EXPECT_EQ(database.iterate(Table::Second, Lifetime::Persistent)->next(), 2u);
        // A failed load sends willLoad but no wasLoaded. Ids start again at 1 and are shared by
        // both tables; the two zeros are the default note's number and text length.
        EXPECT_EQ(events.take(), "willLoad;added 1;second added 2 0 0;");
    }

    LiveQel live{{.prepareHost = Note::registerWith}};
    TSDatabase& database = live.database();
    EventLog events{live.dispatcher()};
    ScratchFolder folder;
};

TEST_F(Stream, HandWrittenImagesLoadAndAreSavedByteForByte) {
    EXPECT_EQ(saved(), kEmptyImage);

    ASSERT_TRUE(load(kImage));
    EXPECT_EQ(events.take(), "willLoad;wasLoaded;");
    EXPECT_EQ(lookupForRead<Note>(1)->number, -5);
    EXPECT_EQ(lookupForRead<TSKeyedIdListTable>(3)->entries().at({7, 0}), (TSIdList{4, 6}));
    // Stored as v and found as V: lookup ignores case, yet the save below writes v again.
    const auto variable = database.getVariable("V");
    ASSERT_TRUE(variable.has_value());
    EXPECT_TRUE(variable->readOnly);
    EXPECT_EQ(database.nextId(), 10u);
    EXPECT_EQ(saved(), kImage);
    EXPECT_EQ(saved(ArchiveMode::Text), kTextImage);
}

TEST_F(Stream, OlderAndForeignFormsLoadAlike) {
    std::string crlf;
    for (const char c : kTextImage)
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    // In order: binary without the leading -1 word, plain text, text with CR LF line ends, and
    // text without its last newline.
    const std::pair<std::string, ArchiveMode> forms[] = {
        {kImage.substr(4), ArchiveMode::Binary},
        {kTextImage, ArchiveMode::Text},
        {crlf, ArchiveMode::Text},
        {kTextImage.substr(0, kTextImage.size() - 1), ArchiveMode::Text}};
    for (const auto& [bytes, mode] : forms) {
        EXPECT_TRUE(load(bytes, mode));
        EXPECT_EQ(saved(), kImage);
    }

    ASSERT_TRUE(load(words({-1, 0, 0, 1, 1, 9001, 1, 42}) + kTableEnd + kTableEnd)) << "a note of version 1";
    EXPECT_EQ(lookupForRead<Note>(1)->number, 42);
}

TEST_F(Stream, EveryTruncationFailsCleanly) {
    for (std::size_t size = 0; size < kImage.size() && !HasFailure(); ++size)
        expectCleanFailure(kImage.substr(0, size));
    // The bound leaves out the image that lacks just its last newline, because that one loads.
    for (std::size_t size = 0; size + 1 < kTextImage.size() && !HasFailure(); ++size)
        expectCleanFailure(kTextImage.substr(0, size), ArchiveMode::Text);
}

TEST_F(Stream, ImpossibleContentFailsCleanly) {
    const std::string note = words({2, 9001, 1, 0, 1}) + "\0"s;
    const std::pair<const char*, std::string> cases[] = {
        {"huge group count", words({-1, 0x7FFFFFFF, 0, 0})},
        {"negative group count", words({-1, -1, 0, 0})},
        {"negative variable count", words({-1, 0, -3, 0})},
        {"huge string", words({-1, 1, 0xFFFFFFFF, 0, 0, 0})},
        {"huge id list", words({-1, 1, 1}) + "\0"s + words({0x7FFFFFFF, 0, 0})},
        {"huge keyed list", words({-1, 0, 0, 1, 2, 10001, 1, 7, 0, 0xFFFFFFFF, 0, 0})},
        {"keyed value without a hook", words({-1, 0, 0, 1, 2, 10000, 1, 0, 7, 0, 0, 0})},
        {"unregistered class", words({-1, 0, 0, 2}) + note + words({1, 777, 2})},
        {"one id twice", words({-1, 0, 0, 1}) + note + note},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string image = bytes;
        // Both table ends are added so that a repeated id or an unregistered class is refused for
        // itself and not for a missing end.
        image += kTableEnd;
        image += kTableEnd;
        expectCleanFailure(image);
    }
}

TEST_F(Stream, RandomDamageGivesASoundDatabaseOrAnEmptyOne) {
    std::mt19937 random(2);
    for (int trial = 0; trial < 1000; ++trial) {
        const ArchiveMode mode = trial % 2 ? ArchiveMode::Text : ArchiveMode::Binary;
        std::string bytes = mode == ArchiveMode::Text ? kTextImage : kImage;
        // For example, trial 5 hits the text image three times with arbitrary bytes, while trial 6
        // hits the binary one once with a byte copied from the image itself.
        for (int hits = 1 + trial % 3; hits > 0; --hits) {
            const char stray = trial % 4 < 2 ? static_cast<char>(random()) : bytes[random() % bytes.size()];
            bytes[random() % bytes.size()] = stray;
        }
        const bool loaded = load(bytes, mode);
        const std::string image = saved();
        // Damage may still load, for instance when it only changes a note's number. Then the
        // result must save to an image that loads and saves unchanged.
        ASSERT_TRUE(loaded || image == kEmptyImage) << "trial " << trial;
        ASSERT_TRUE(load(image)) << "trial " << trial;
        ASSERT_EQ(saved(), image) << "trial " << trial;
    }
}

TEST_F(Stream, ASaveThatCouldNotBeLoadedSaysSo) {
    addObject(std::make_unique<Note>());
    for (const std::string& path : {"/dev/full"s, folder.path("no/such/folder")}) {
        TSFileArchive archive(path, ArchiveMode::Binary);
        EXPECT_FALSE(database.save(archive)) << path;
    }

    // Its own save and load report success, so the refusal has to come from the database: class
    // 777 is not registered and could not be created on loading.
    struct Stranger : TSPersistentObject {
        Stranger() : TSPersistentObject(ClassId{777}) {}
        bool save(TSArchive&) const override { return true; }
        bool load(TSArchive&, std::int32_t) override { return true; }
    };
    addObject(std::make_unique<Stranger>());
    TSMemoryArchive archive;
    EXPECT_FALSE(database.save(archive));
}

TEST_F(Stream, KeyedTablesSurviveTheCopiesOfATransaction) {
    const ObjectId values = addObject(createObject<TSKeyedValueTable>(ClassId::KeyedValueTable));
    const ObjectId lists = addObject(std::make_unique<TSKeyedIdListTable>());
    {
        // Declared before the two table pointers, so they are released before it commits at the
        // end of the block. A copy still held at the commit would be dropped.
        Transaction transaction;
        const auto valueTable = lookupForWrite<TSKeyedValueTable>(values);
        EXPECT_TRUE(valueTable->insert({0x80000000, 3}, 8));
        EXPECT_TRUE(valueTable->insert({5, 1}, 7));
        // The id alone decides whether a key is taken; another companion does not make it a new
        // one.
        EXPECT_FALSE(valueTable->insert({5, 2}, 9));
        const auto listTable = lookupForWrite<TSKeyedIdListTable>(lists);
        // Id 0 is not stored, an empty list is, and the repeated 2 is dropped.
        listTable->insert({0, 0}, {1});
        listTable->insert({4, 0}, {});
        listTable->insert({6, 0}, {2, 3, 2});
    }
    const auto valueTable = lookupForRead<TSKeyedValueTable>(values);
    ASSERT_EQ(valueTable->entries().size(), 2u);
    EXPECT_EQ(valueTable->entries().begin()->second.get(), 7u);
    EXPECT_EQ(valueTable->entries().rbegin()->first.companion, 3u);
    const std::map<ValueKey, TSIdList> expected{{{4, 0}, {}}, {{6, 0}, {2, 3}}};
    EXPECT_EQ(lookupForRead<TSKeyedIdListTable>(lists)->entries(), expected);
}

TEST_F(Stream, KeysOfVersionOneAreLoneIds) {
    // After version 1, class 10001 and id 1 comes key 7 without a second word, a list of one id,
    // 4, and the closing 0.
    ASSERT_TRUE(load(words({-1, 0, 0, 1, 1, 10001, 1, 7, 1, 4, 0}) + kTableEnd + kTableEnd));
    EXPECT_EQ(lookupForRead<TSKeyedIdListTable>(1)->entries().at({7, 0}), TSIdList{4});
}

} // namespace
} // namespace tessara::testing
