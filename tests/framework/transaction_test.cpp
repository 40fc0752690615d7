/*
 * Checks how objects of a TSDatabase are added, locked, changed and removed, inside and outside
 * transactions. One long random run is compared step by step with plain maps; the shorter tests
 * pin down single rules, such as what a commit does with a copy still held. Results are taken from
 * return values, later lookups and the event log, whose take call hands over the events since the
 * last take.
 */
#include "framework/database_imp.h"
#include "tests/framework/event_log.h"
#include "tests/support/note_object.h"
#include "tests/support/qel/live_qel.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace tessara::testing {
namespace {

class Transactions : public ::testing::Test {
protected:
    ObjectId addNote(int number) { return addObject(std::make_unique<Note>(number)); }

    LiveQel live{{.prepareHost = Note::registerWith}};
    TSDatabase& database = live.database();
    EventLog events{live.dispatcher()};
};

/// The table as two plain maps: what is committed, and what lookups see.
struct Model {
    // committed is what an abort goes back to, visible is what a lookup finds, and readers counts
    // the read locks held on an id. Read locks block writing and removal only inside a
    // transaction.
    std::map<ObjectId, int> committed, visible, readers;
    int nesting = 0;
    ObjectId lastId = 0;

    // Without an open transaction, held read locks lapse at the next add, successful remove or
    // begin, and they also lapse when the outermost transaction ends.
    void boundary() {
        if (nesting == 0)
            readers.clear();
    }
    void edited() {
        if (nesting == 0)
            committed = visible;
    }
};

TEST_F(Transactions, RandomEditsAgreeWithAPlainMap) {
    enum Operation { Add, Remove, Write, HoldRead, EndRead, Begin, Commit, Abort, OperationCount };
    std::mt19937 random(1);
    Model model;

    for (int step = 0; step < 20000; ++step) {
        // Gives ids from lastId - 6 to lastId + 1, so hits and misses both occur. Near the start
        // the subtraction can wrap, which gives an id that does not exist.
        const ObjectId id = model.lastId + 1 - random() % 8;
        const std::string subject = std::to_string(id) + ";";
        const bool available = model.visible.contains(id) && (model.nesting == 0 || model.readers[id] == 0);
        std::string expected;

        switch (random() % OperationCount) {
        case Add:
            model.boundary();
            ASSERT_EQ(addNote(step), ++model.lastId);
            model.visible[model.lastId] = step;
            expected = "added " + std::to_string(model.lastId) + ";";
            break;
        case Remove:
            ASSERT_EQ(database.remove(id), available ? Note::kClass : ClassId::None);
            if (available) {
                model.boundary();
                model.visible.erase(id);
                // Sent at once even inside a transaction; an abort later brings the object back
                // without an event.
                expected = "doomed " + subject;
                expected += "removed " + subject;
            }
            break;
        case Write: {
            auto* note = static_cast<Note*>(database.lookup(id, Access::Write));
            ASSERT_EQ(note != nullptr, available);
            if (note)
                note->number = model.visible[id] = step;
            // Inside a transaction the note is a copy that even readers cannot get past until
            // release, which sends the event. Outside one the write takes effect directly and
            // sends none.
            if (note && model.nesting > 0) {
                ASSERT_FALSE(database.lookup(id, Access::Read));
                ASSERT_EQ(note->release(), Note::kClass);
                expected = "changed " + subject;
            }
            break;
        }
        case HoldRead:
            model.readers[id] += database.lookup(id, Access::Read) ? 1 : 0;
            break;
        case EndRead:
            ASSERT_EQ(database.release(id), ClassId::None);
            model.readers[id] = std::max(0, model.readers[id] - 1);
            break;
        case Begin:
            database.beginTransaction(Table::Main);
            model.boundary();
            ++model.nesting;
            break;
        case Commit:
            ASSERT_TRUE(database.commitTransaction(Table::Main));
            if (model.nesting > 0 && --model.nesting == 0)
                model.boundary();
            break;
        case Abort:
            database.abortTransaction(Table::Main);
            // An inner abort only closes its level. Begin, begin, write, abort, commit keeps the
            // write; with the last two swapped it is lost.
            if (model.nesting > 0 && --model.nesting == 0) {
                model.boundary();
                model.visible = model.committed;
            }
            break;
        }
        model.edited();

        ASSERT_EQ(events.take(), expected) << "step " << step;
        // Compared with != because lastId - 8 wraps below zero at the start, where < would end the
        // loop at once.
        for (ObjectId near = model.lastId - 8; near != model.lastId + 2; ++near) {
            const auto note = lookupForRead<Note>(near);
            ASSERT_EQ(note ? note->number : -1, model.visible.contains(near) ? model.visible[near] : -1)
                << "step " << step;
        }
    }

    // A transaction may still be open here, so the iterator is compared with the committed objects
    // and not the visible ones. It lists them by rising id.
    const auto stored = database.iterate(Table::Main, Lifetime::Persistent);
    for (const auto& [id, number] : model.committed)
        ASSERT_EQ(stored->next(), id);
    EXPECT_FALSE(stored->next());
}

TEST_F(Transactions, ACommitCopiesIntoTheStoredObjectAndDropsAnUnreleasedCopy) {
    const ObjectId released = addNote(1);
    const ObjectId held = addNote(2);
    // Stays usable after its read lock is gone, because the commit copies into this object instead
    // of replacing it.
    const Note* stored = lookupForRead<Note>(released).get();

    Transaction transaction;
    lookupForWrite<Note>(released)->number = 10;
    // The raw lookup never gives its lock back, unlike the temporary above, so the commit drops
    // this copy and 2 remains.
    static_cast<Note*>(database.lookup(held, Access::Write))->number = 20;
    EXPECT_EQ(stored->number, 1);
    EXPECT_TRUE(transaction.commit());
    EXPECT_EQ(stored->number, 10);
    EXPECT_EQ(lookupForRead<Note>(held)->number, 2);
}

TEST_F(Transactions, AnExceptionAbortsTheScopedTransaction) {
    const ObjectId id = addNote(1);
    const auto interrupted = [id] {
        Transaction transaction;
        lookupForWrite<Note>(id)->number = 2;
        throw std::bad_alloc();
    };
    EXPECT_THROW(interrupted(), std::bad_alloc);
    EXPECT_EQ(lookupForRead<Note>(id)->number, 1);
}

TEST_F(Transactions, AnObjectThatCannotBeCopiedIsNotLockedForWriting) {
    const ObjectId id = addNote(1);
    // Registered again with nullptr, the class offers no way to make the transaction's copy. The
    // failed write lookup must not leave a lock, or the read after it would fail too.
    live.registry().registerClass(Note::kClass, nullptr, Note::kVersion);
    Transaction transaction;
    EXPECT_FALSE(lookupForWrite(id));
    EXPECT_TRUE(lookupForRead(id));
}

TEST_F(Transactions, ADestructorMayRemoveOtherObjects) {
    struct Owner : Note {
        using Note::Note;
        ~Owner() override { database()->remove(number); }
    };
    const ObjectId owned = addNote(0);
    const ObjectId owner = addObject(std::make_unique<Owner>(owned));
    database.remove(owner);
    EXPECT_FALSE(lookupForRead(owned));

    // The owner gets id 3 and points at 4, the note added next, so clear meets a removal from the
    // table it is emptying.
    addObject(std::make_unique<Owner>(database.nextId() + 1));
    addNote(0);
    database.clear();
    EXPECT_FALSE(database.iterate(Table::Main, Lifetime::Persistent)->next());
}

TEST_F(Transactions, AnIdInUseIsNeverGivenToAnotherObject) {
    database.setNextId(100);
    EXPECT_EQ(addNote(1), 100u);
    auto twin = std::make_unique<Note>(2);
    twin->stamp(&database, 100);
    // Id 100 is taken, so the twin is dropped without an event. Below, addNote reports the same
    // clash by returning 0.
    database.insert(std::move(twin), Table::Main);
    database.setNextId(100);
    EXPECT_EQ(addNote(3), 0u);
    EXPECT_EQ(lookupForRead<Note>(100)->number, 1);
    EXPECT_EQ(events.take(), "added 100;");
}

TEST_F(Transactions, TheSecondTableSharesTheIdsAndHasItsOwnEvents) {
    addNote(0);
    events.take();
    ObjectId id = 0;
    EXPECT_TRUE(database.addSecond(id, std::make_unique<Note>(5, "abc"), Lifetime::Transient));
    EXPECT_FALSE(lookupForRead(id));
    EXPECT_EQ(database.iterate(Table::Second, Lifetime::Transient)->next(), 2u);
    {
        Transaction transaction(&database, Table::Second);
        auto* note = static_cast<Note*>(database.lookupSecond(id, Access::Write));
        note->number = 6;
        // Refused because the note is locked for writing.
        EXPECT_EQ(database.removeSecond(id), ClassId::None);
        note->releaseSecond();
    }
    EXPECT_EQ(database.removeSecond(id), Note::kClass);
    EXPECT_EQ(events.take(), "second added 2 5 3;second changed 2 0 0;second removed 2 6 3;");
}

TEST_F(Transactions, AProviderOfBothTablesTakesTheirOperationsAndIsDeletedOnce) {
    auto* provider = new TSDatabaseImp(live.qel());
    EXPECT_EQ(database.setProvider(provider, ProviderOf::BothTables), provider);
    const ObjectId id = addNote(1);
    {
        Transaction transaction;
        lookupForWrite<Note>(id)->number = 2;
        const auto reader = lookupForRead(id);
        EXPECT_EQ(reader->database(), &database);
        EXPECT_EQ(database.remove(id), ClassId::None);
    }
    // With the provider in place each event comes twice. No removal is among them, because the
    // reader's lock blocked it.
    EXPECT_EQ(events.take(), "added 1;added 1;changed 1;changed 1;");
    EXPECT_EQ(lookupForRead<Note>(id, provider)->number, 2);

    // The provider still serves the second table, so it must stay alive here and can be set for
    // the main table again below.
    database.clearProvider(ProviderOf::MainTable);
    EXPECT_FALSE(lookupForRead(id));
    EXPECT_EQ(database.getProvider(ProviderOf::BothTables), nullptr);
    database.setProvider(provider, ProviderOf::MainTable);
    database.clear();
    EXPECT_FALSE(lookupForRead(id, provider));
}

} // namespace
} // namespace tessara::testing
