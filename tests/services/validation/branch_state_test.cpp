/*
 * Checks how a branch state is stored and loaded, mostly by writing records field by field and
 * looking at what the state makes of them. filledState supplies a populated state for the round
 * trip, the copy tests and the newest format, while loadWritten feeds hand-written old records to
 * load and proves that exactly those bytes were consumed. stepsToRun then turns the loaded state
 * into a list that each version is compared with. The remaining tests cover refused input,
 * repeated members and step numbers out of range.
 */
#include "framework/base/memory_archive.h"
#include "interfaces/archive_fields.h"
#include "services/validation/branch_state.h"
#include "tests/support/project/stored_form.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using namespace validation;

// Written behind the data under test. A load that reads too little or too much does not find this
// value next.
constexpr std::int32_t kSentinel = 0x5E17;

/// A state in which every field differs from its default.
FABranchState filledState() {
    FABranchState state;
    state.mesher().partKey = {7, 3};
    state.mesher().accuracy = 0.25;
    state.mesher().defeatureSize = 0.5;
    state.mesher().defeatureType = -3;
    state.mesher().meshFlag = 1;
    state.mesher().needsRun = kUpToDate;
    state.refiner().meshId = 11;
    state.refiner().solutionStamp = 12;
    state.refiner().watchSolution = 1;
    state.loadTransfer().meshId = 13;
    state.loadTransfer().drawingUnitSystem = 2;
    // Seven records with ids 20 to 26. The last field alternates between 0 and 1, and the first
    // value is 1.5 times the id, so record 21 holds 31.5, which a later test looks up.
    for (std::uint32_t load = 20; load < 27; ++load)
        state.loadTransfer().appendRecord({load, 1.5 * load, -2.0, 3.0, 1, 0, static_cast<std::uint8_t>(load % 2)});
    state.linearStaticSolver().loadTableId = 14;
    state.linearStaticSolver().material1 = 210000.0;
    state.linearStaticSolver().material4 = 1.2e-5;
    state.linearStaticSolver().firstTemperature = 20.0;
    state.linearStaticSolver().secondTemperature = 120.0;
    state.linearStaticSolver().vectors = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    state.linearStaticSolver().temperatureSwitch = 1;
    state.linearStaticSolver().requestCount = 4;
    state.modalSolver().loadTableId = 15;
    state.modalSolver().material2 = 0.3;
    state.modalSolver().requestCount = 2;
    state.topologySolver().controlValue = 0.4;
    state.topologySolver().vectors.vectorC = {-1, -2, -3};
    state.linearStaticPost().solutionStamp = 16;
    state.modalPost().modeStamp = 17;
    state.markToRun(StepType::Mesher);
    // Eleven members, ids 1 to 11, all of the same class.
    for (ObjectId id = 1; id < 12; ++id)
        state.addMember(id, ClassId::Result);
    return state;
}

TEST(FABranchState, SavesLoadsAndSavesTheSameBytes) {
    const FABranchState original = filledState();
    for (const ArchiveMode mode : {ArchiveMode::Binary, ArchiveMode::Text}) {
        const std::string record = recordOf(original, mode);
        FABranchState loaded;
        {
            // The inner block ends the archive before anything is compared. The folder is declared
            // first, so it is destroyed after the archive that reads from it.
            const ScratchFolder folder;
            TSFileArchive archive(folder.write("record", record), mode);
            ASSERT_TRUE(loaded.load(archive, FABranchState::kVersion));
        }
        // Equal bytes show that load restored whatever save wrote. A field that both of them
        // skipped would go unnoticed here, which is why single values and the dump are compared as
        // well.
        EXPECT_EQ(recordOf(loaded, mode), record);
        EXPECT_EQ(loaded.loadTransfer().records().size(), 7u);
        EXPECT_EQ(loaded.memberCount(), 11);
        EXPECT_EQ(loaded.mesher().defeatureType, -3);
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // commas inside the braces.
        EXPECT_EQ(loaded.topologySolver().vectors.vectorC, (Xyz{-1, -2, -3}));
        EXPECT_EQ(dumpOf(loaded), dumpOf(original));
    }
}

TEST(FABranchState, ANewStateWritesElevenVersionedRecordsAndNoMembers) {
    const FABranchState state;
    // The type of each literal counts as much as its value: a char, an int, an unsigned and a
    // 16-bit word are different fields in the record.
    const auto expected = bytesWrittenBy([](TSArchive& archive) {
        FieldWriter write(archive);
        // A record starts with its own version and then the run state, where 1 means that the step
        // must run and 0 that it is up to date.
        write(5, 1, ValueKey{}, 0.0, 0.0, '\0', 0); // mesher
        // After the run state come the mesh id, the unit system and the number of load records,
        // here none.
        write(6, 1, 0u, 0, 0);                      // load transfer
        // The six doubles are the materials and the two temperatures, and the nine at the end are
        // the three vectors.
        write(6, 1, 0u, std::array<double, 6>{}, std::uint16_t{0}, std::uint16_t{0}, std::array<double, 9>{});
        // The modal and thermal solvers share one layout: table id, request count and four
        // materials, without temperatures or vectors.
        for (int solver = 0; solver < 2; ++solver)
            write(6, 1, 0u, std::uint16_t{0}, std::array<double, 4>{});
        // Same layout as the linear static solver, except that the control value stands in front
        // of the vectors.
        write(6, 1, 0u, std::array<double, 6>{}, std::uint16_t{0}, std::uint16_t{0}, 0.0, std::array<double, 9>{});
        // Three posts of version, run state and stamp, then the topology post, which has no stamp.
        write(5, 1, 0u, 5, 1, 0u, 5, 1, 0u, 5, 1); // the four posts
        // The refiner is stored last, although the dump names it second.
        write(2, 1, 0u, 0u, 0);                    // the refiner
        // The member count, which ends the state.
        write(0);
    });
    EXPECT_EQ(recordOf(state), expected);
    EXPECT_EQ(dumpOf(state), "Tessara CLSID = 00000850 :- FABranchState\n"
                             "The mesher needs to be run\n"
                             "Mesh refiner needs to be run\n"
                             "Load transfer needs to be run\n"
                             "Linear-static solver needs to be run\n"
                             "Modal solver needs to be run\n"
                             "Thermal solver needs to be run\n"
                             "Topological optimization solver needs to be run\n"
                             "Linear-static post needs to be run\n"
                             "Modal post needs to be run\n"
                             "Thermal post needs to be run\n"
                             "Topological Optimization post needs to be run\n");
}

/// Loads what `write` wrote, followed by a sentinel that must be what is left.
template <class Write>
FABranchState loadWritten(std::int32_t version, Write write) {
    TSMemoryArchive archive;
    FieldWriter fields(archive);
    write(fields);
    fields(kSentinel);
    FABranchState state;
    // EXPECT rather than ASSERT, because the fatal macros return without a value and this function
    // has to return the state.
    EXPECT_TRUE(state.load(archive, version));
    std::int32_t sentinel = 0;
    EXPECT_EQ(archive.readInt(sentinel), ArchiveStatus::Ok);
    EXPECT_EQ(sentinel, kSentinel);
    // With the sentinel read, nothing may be left over, and no earlier read may have put the
    // archive into its failed state.
    EXPECT_TRUE(archive.atEnd() && !archive.failed());
    return state;
}

std::vector<StepType> stepsToRun(const FABranchState& state) {
    std::vector<StepType> steps;
    // Walks the steps in the order of their enumerators, so the expected lists must follow that
    // order too. MeshRefiner therefore comes last in them.
    for (int type = 0; type < kStepTypeCount; ++type)
        if (!state.isUpToDate(static_cast<StepType>(type)))
            steps.push_back(static_cast<StepType>(type));
    return steps;
}

using enum StepType;

TEST(FABranchState, LoadsEveryStoredVersion) {
    // A count of two, then pairs of id and class. Member 41 is later found as the Project, which
    // shows that the id comes first.
    const auto members = [](FieldWriter& write) { write(2, 40u, 802u, 41u, 103u); };
    // Old solver records carry a word that is read and thrown away.
    const auto oldSolver = [](FieldWriter& write, std::uint32_t table) {
        // The 99 is the discarded word. No materials are stored, so they keep their default of 0.0
        // after the load.
        write(0, 99u, table, 20.0, 120.0, std::uint16_t{3}, std::uint16_t{1});
        // Old records store the vectors by component: first the three x values, then y, then z.
        // Vector B is made of the second, fifth and eighth numbers, which gives 4, 5, 6.
        write(std::array{1.0, 4.0, 7.0, 2.0, 5.0, 8.0, 3.0, 6.0, 9.0});
    };
    const auto oldSimpleSolver = [](FieldWriter& write, std::uint32_t table) {
        write(0, 99u, table, std::uint16_t{2});
    };

    // Version 1 has just five one-byte run flags and the members. The two zeros belong to the
    // mesher and the linear static solver. Steps without a flag of their own stay marked to run.
    const FABranchState first = loadWritten(1, [&](FieldWriter& write) {
        write('\0', '\1', '\0', '\1', '\1');
        members(write);
    });
    EXPECT_EQ(stepsToRun(first), (std::vector{LoadTransfer, ModalSolver, ThermalSolver, TopologySolver,
                                              LinearStaticPost, ModalPost, ThermalPost, TopologyPost, MeshRefiner}));
    EXPECT_EQ(first.memberOfClass(ClassId::Project), 41u);

    const FABranchState second = loadWritten(2, [&](FieldWriter& write) {
        // The byte FE must be read as signed, giving -2 and not 254. There is no mesh flag in this
        // version, so it stays 0.
        write(0, 77u, 0.5, 0.25, '\xFE'); // mesher with a lone part id
        write(0, 13u, 2);                 // load transfer
        oldSolver(write, 14);             // linear static
        oldSimpleSolver(write, 15);       // modal
        oldSimpleSolver(write, 16);       // thermal
        write(0, 21u, 0, 22u, 1, 23u);    // three posts
        members(write);
    });
    EXPECT_EQ(second.mesher().partKey.value, 77u);
    EXPECT_EQ(second.mesher().defeatureType, -2);
    EXPECT_EQ(second.mesher().meshFlag, 0);
    EXPECT_EQ(second.loadTransfer().meshId, 13u);
    EXPECT_EQ(second.linearStaticSolver().loadTableId, 14u);
    EXPECT_EQ(second.linearStaticSolver().vectors.vectorB, (Xyz{4, 5, 6}));
    EXPECT_EQ(second.linearStaticSolver().material1, 0.0);
    EXPECT_EQ(second.modalSolver().requestCount, 2);
    EXPECT_EQ(second.modalPost().modeStamp, 22u);
    // ThermalPost is here because its stored run state is 1. The other three have no record in
    // version 2 and keep the state of a new object.
    EXPECT_EQ(stepsToRun(second), (std::vector{TopologySolver, ThermalPost, TopologyPost, MeshRefiner}));

    // Differs from version 2 in the part key, which now has a companion. The run states of the
    // posts are all 1 this time, so that all three turn up in the list.
    const FABranchState third = loadWritten(3, [&](FieldWriter& write) {
        write(0, ValueKey{77, 9}, 0.5, 0.25, '\1'); // the part as a pair
        write(0, 13u, 2);
        oldSolver(write, 14);
        oldSimpleSolver(write, 15);
        oldSimpleSolver(write, 16);
        write(1, 21u, 1, 22u, 1, 23u);
        members(write);
    });
    EXPECT_EQ(third.mesher().partKey.companion, 9u);
    EXPECT_EQ(stepsToRun(third),
              (std::vector{TopologySolver, LinearStaticPost, ModalPost, ThermalPost, TopologyPost, MeshRefiner}));

    // Adds the topology solver and its post, so that only the refiner is left without a record.
    const FABranchState fourth = loadWritten(4, [&](FieldWriter& write) {
        write(0, ValueKey{77, 5}, 0.5, 0.25, '\1');
        write(0, 13u, 2);
        oldSolver(write, 14);
        oldSimpleSolver(write, 15);
        oldSimpleSolver(write, 16);
        oldSolver(write, 17); // topology, without a control value
        // The fourth post is a lone run state, with no stamp behind it.
        write(0, 21u, 0, 22u, 0, 23u, 0);
        members(write);
    });
    EXPECT_EQ(fourth.mesher().partKey.companion, 5u);
    EXPECT_EQ(fourth.topologySolver().loadTableId, 17u);
    EXPECT_EQ(fourth.topologySolver().controlValue, 0.0);
    EXPECT_EQ(stepsToRun(fourth), std::vector{MeshRefiner});

    // From version 5 on, each record opens with a version of its own. The helpers write the body
    // alone, so the 5 is written in front of each call.
    const FABranchState fifth = loadWritten(5, [&](FieldWriter& write) {
        write(5, 0, ValueKey{77, 5}, 0.5, 0.25, '\1', 1);
        write(5, 0, 13u, 2);
        write(5);
        oldSolver(write, 14);
        write(5);
        oldSimpleSolver(write, 15);
        write(5);
        oldSimpleSolver(write, 16);
        // Written out by hand because the control value, 0.75, sits between the 16-bit words and
        // the vectors, where the helper has no place for it.
        write(5, 0, 99u, 17u, 20.0, 120.0, std::uint16_t{3}, std::uint16_t{1}, 0.75, std::array<double, 9>{});
        write(5, 0, 21u, 5, 0, 22u, 5, 0, 23u, 5, 0);
        members(write);
    });
    EXPECT_EQ(fifth.mesher().meshFlag, 1);
    EXPECT_EQ(fifth.topologySolver().controlValue, 0.75);
    EXPECT_EQ(fifth.thermalSolver().loadTableId, 16u);
    EXPECT_EQ(stepsToRun(fifth), std::vector{MeshRefiner});

    // The first refiner record had no watch flag.
    const FABranchState sixth = filledState();
    // The first ten steps save themselves in the current format, in the order in which a load
    // expects them. Only the refiner record is written by hand.
    TSMemoryArchive archive;
    for (const StepType type : {Mesher, LoadTransfer, LinearStaticSolver, ModalSolver, ThermalSolver, TopologySolver,
                                LinearStaticPost, ModalPost, ThermalPost, TopologyPost})
        sixth.step(type)->save(archive);
    // The last 0 is the member count. A load that expected a watch flag here would take it for the
    // flag and then the sentinel for the count, so the check for zero members would fail.
    FieldWriter{archive}(1, 0, 31u, 32u, 0, kSentinel);
    FABranchState loaded;
    ASSERT_TRUE(loaded.load(archive, 6));
    EXPECT_EQ(loaded.refiner().meshId, 31u);
    EXPECT_EQ(loaded.refiner().watchSolution, 0);
    EXPECT_EQ(loaded.memberCount(), 0);
    EXPECT_EQ(loaded.loadTransfer().records().size(), 7u);
}

TEST(FABranchState, AnUnknownVersionReadsNothingAndAnUnknownRecordFailsTheLoad) {
    TSMemoryArchive archive;
    FieldWriter{archive}(kSentinel);
    FABranchState state;
    // A version above the newest one counts as success but consumes nothing, so the sentinel is
    // still there afterwards.
    EXPECT_TRUE(state.load(archive, 7));
    EXPECT_FALSE(archive.atEnd());

    TSMemoryArchive unknownRecord;
    // The mesher record comes first, and 9 is no version that it knows.
    FieldWriter{unknownRecord}(9, 0, kSentinel);
    EXPECT_FALSE(state.load(unknownRecord, 6));
    EXPECT_TRUE(unknownRecord.failed());
    // The bad record said 0, up to date, but that was not taken over: all eleven steps still have
    // to run.
    EXPECT_EQ(stepsToRun(state).size(), 11u);
}

TEST(FABranchState, RefusesACountThatTheArchiveCannotHold) {
    TSMemoryArchive archive;
    FieldWriter write(archive);
    // A complete mesher record, then a load transfer record that announces 1 << 30, about a
    // billion, load records and ends there. The count has to be refused before records are created
    // for it.
    write(5, 0, ValueKey{}, 0.0, 0.0, '\0', 0, 6, 0, 0u, 0, 1 << 30);
    FABranchState state;
    EXPECT_FALSE(state.load(archive, 6));
    EXPECT_TRUE(state.loadTransfer().records().empty());
}

TEST(FABranchState, MembersRepeatAndSearchesTakeTheFirst) {
    FABranchState state;
    state.addMember(5, ClassId::Result);
    state.addMember(6, ClassId::Model);
    state.addMember(5, ClassId::FixedFace);
    EXPECT_EQ(state.classOfMember(5), ClassId::Result);
    // Removes one entry, the first with this id. The second entry for 5 then becomes visible with
    // its own class.
    state.removeMember(5);
    EXPECT_EQ(state.classOfMember(5), ClassId::FixedFace);
    EXPECT_EQ(state.memberOfClass(ClassId::Model), 6u);
    // An id of 0 means that no member has the class.
    EXPECT_EQ(state.memberOfClass(ClassId::Project), 0u);
    EXPECT_FALSE(state.hasMember(7));
    // Removing an absent id changes nothing. Of the three entries, 6 and the second 5 remain.
    state.removeMember(7);
    EXPECT_EQ(state.memberCount(), 2);
}

TEST(FABranchState, StepsOutOfRangeAreIgnored) {
    FABranchState state = filledState();
    // One past the last step, the smallest number that is out of range.
    const auto outside = static_cast<StepType>(kStepTypeCount);
    state.markToRun(outside);
    // An unknown step is reported as still to run, so a caller cannot take it for finished.
    EXPECT_EQ(state.needsRun(outside), kMustRun);
    EXPECT_FALSE(state.isUpToDate(outside));
    LoadTransferStepState target;
    state.copyStepOut(outside, target);
    // The target is left alone: it still has its default 0, while the mesh id in the source is 13.
    EXPECT_EQ(target.meshId, 0u);

    // A copy takes the records along, and is a copy.
    state.copyStepOut(LoadTransfer, target);
    ASSERT_EQ(target.records().size(), 7u);
    target.clearRecords();
    EXPECT_EQ(state.loadTransfer().records().size(), 7u);
    ASSERT_NE(state.loadTransfer().findRecord(21), nullptr);
    EXPECT_EQ(state.loadTransfer().findRecord(21)->value1, 31.5);
    EXPECT_EQ(state.loadTransfer().findRecord(99), nullptr);
}

} // namespace
} // namespace tessara::testing
