/*
 * Checks how the objects of the project hierarchy are stored, loaded, dumped and given defaults.
 * The table in everyLayout() pairs the fields of each stored version with the fields the object
 * must write once loaded, and most tests draw their records from it. Records are functions that
 * write to an archive when called, so they can be joined with + and turned into bytes as often as
 * needed. An old version passes when it loads, leaves the archive exactly at its end and saves as
 * the current record.
 */
#include "framework/base/memory_archive.h"
#include "interfaces/archive_fields.h"
#include "tests/support/project/live_project.h"
#include "tests/support/project/stored_form.h"

#include <gmock/gmock.h>

#include <limits>

namespace tessara::testing {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

/// Writes the fields by their types: an int, an unsigned long (1u), a double, a string, an id list.
using Record = std::function<void(TSArchive&)>;

template <class... Fields>
Record fields(Fields... values) {
    // Captures copies, since the record is called long after the arguments are gone.
    return [=](TSArchive& archive) { FieldWriter{archive}(values...); };
}

Record operator+(const Record& first, const Record& second) {
    return [=](TSArchive& archive) {
        first(archive);
        second(archive);
    };
}

struct Layout {
    ClassId classId;
    std::int32_t version;
    Record stored;
    /// The record of the current version that holds the same; the stored one when empty.
    Record current = {};
};

std::vector<Layout> everyLayout() {
    using enum ClassId;
    const TSIdList ids{4, 2};
    // Head and tail are kept apart because version 1 stores the modified date after the tail
    // instead of between the two.
    const Record projectHead = fields("n"s, "o"s, "d"s, "m"s, "c"s, 1, "cd"s, "ct"s);
    const Record projectTail = fields("mt"s, "ad"s, "at"s);
    const Record project = projectHead + fields("md"s) + projectTail + fields("drawing"s);
    const Record bodyLoads = fields(1, 20.0, 120.0, Xyz{1, 2, 3}, Xyz{4, 5, 6}, Xyz{7, 8, 9});
    const Record environment = fields("e"s, ids) + bodyLoads + fields(4);
    const Record noEstimate = fields("v"s, 0.0, 0);
    const Record resultHead = fields("r"s, 47, 9u);
    const Record range = fields(-1.5, 2.5, 1, -1, 3);
    const Record alerts = fields(1, 0, 1, 5, 0.25, 0.75);
    // Six zeros for the alerts and a seventh for the scalar control value, which version 4 did not
    // store either.
    const Record noAlerts = fields(0, 0, 0, 0, 0.0, 0.0, 0.0);
    const Record result = resultHead + range + fields(ids) + alerts + fields(0.3);
    const Record plotHead = fields("p"s, 8u, 0, 1, 0, 1, 1, 0, 0, 1, 2, 1, 1, 3, 1.5);
    // Values such as 99 and "lost" stand in old records for fields that the current version drops,
    // so they must not turn up in the second record. Fields an old version lacks get defaults: an
    // id list comes back as a lone 0, the count of an empty list, as for Result 2. The first entry
    // of a class is the one that loaded() uses, so it must hold the current layout.
    return {
        {Drawing, 1, fields("d"s, 2)},
        {Project, 3, project},
        {Project, 2, project + fields(99), project},
        {Project, 1, projectHead + fields("lost"s) + projectTail + fields("md"s, "drawing"s, ids, 99), project},
        {Model, 4, fields("m"s, 0.5, 6, 1, 0.2, 1)},
        {Model, 4, fields("m"s, 0.5, 6, 2, 0.2, 0), fields("m"s, 0.5, 6, 1, 0.2, 0)},
        {Model, 3, fields("m"s, 0.5, 99, 6, 1, 0.2, 1), fields("m"s, 0.5, 6, 1, 0.2, 1)},
        {Model, 2, fields("m"s, 0.5, 99, 6, 2, 0.2), fields("m"s, 0.5, 6, 1, 0.2, 0)},
        {Model, 1, fields(99u, ids, ids, 99u, "m"s, 0.5, 99, 6), fields("m"s, 0.5, 6, 0, 0.0, 0)},
        {Model, 5, fields(), fields("UNNAMED_MODEL"s, 0.0, 0, 0, 0.0, 1)},
        {Environment, 3, environment},
        {Environment, 2, fields("e"s, ids) + bodyLoads + fields(99, 99, 99, 4), environment},
        {Environment, 1, fields("e"s, ids, TSIdList{99}, 9u, 9u, 9u, 9u, 9u, ids) + bodyLoads + fields(9, 9, 9, 4, 9),
         environment},
        {Prototype, 3, fields("p"s, 7u, 8u, 5u, "t"s)},
        {Prototype, 2, fields("p"s, 7u, 5u, "t"s), fields("p"s, 7u, 0u, 5u, "t"s)},
        {Prototype, 1, fields("p"s, 99u, 99u, 7u, 8u, 5u, "t"s), fields("p"s, 7u, 8u, 5u, "t"s)},
        {Validation, 4, fields("v"s, 1.5, 1)},
        {Validation, 3, fields("v"s), noEstimate},
        {Validation, 2, fields("v"s, ids, 99), noEstimate},
        {Validation, 1, fields("v"s, ids, 99u, 99), noEstimate},
        {Result, 6, result},
        {Result, 5, result},
        {Result, 4, resultHead + range + fields(ids) + alerts, resultHead + range + fields(ids) + alerts + fields(0.0)},
        {Result, 3, resultHead + range + fields(ids), resultHead + range + fields(ids) + noAlerts},
        {Result, 2, resultHead + range, resultHead + range + fields(0) + noAlerts},
        {Result, 1, resultHead + fields(99u) + range, resultHead + range + fields(0) + noAlerts},
        {Plot, 4, plotHead + fields(2.5, 7, 9, 2, 1, 5, 1, 0.4)},
        {Plot, 3, plotHead + fields(2.5, 7, 9), plotHead + fields(2.5, 7, 9, 0, 0)},
        {Plot, 2, plotHead + fields(7, 9), plotHead + fields(0.0, 7, 9, 0, 0)},
        {Plot, 1, plotHead, plotHead + fields(0.0, 0, 1, 0, 0)},
    };
}

class HierarchyRecords : public ::testing::Test {
protected:
    template <class Object>
    std::unique_ptr<Object> loaded(ClassId classId) {
        auto object = createObject<Object>(classId);
        const auto layouts = everyLayout();
        // Takes the first layout of the class and does not check that there is one, so the class
        // must be in the table.
        EXPECT_TRUE(loadRecord(*object, bytesWrittenBy(std::ranges::find(layouts, classId, &Layout::classId)->stored)));
        return object;
    }

    LiveProject live_;
};

TEST_F(HierarchyRecords, EveryVersionLoadsAndReadsExactlyItsRecord) {
    for (const Layout& layout : everyLayout()) {
        SCOPED_TRACE(std::to_string(static_cast<int>(layout.classId)) + " version " + std::to_string(layout.version));
        // The sentinel shows where loading stopped: a field too few or too many would make the
        // next string something else.
        TSMemoryArchive archive;
        (layout.stored + fields("sentinel"s))(archive);
        const auto object = createObject<TSPersistentObject>(layout.classId);
        ASSERT_TRUE(object->load(archive, layout.version));
        std::string next;
        archive.readString(next);
        EXPECT_EQ(next, "sentinel");
        // An empty second record means that the object saves the same bytes it was loaded from.
        EXPECT_EQ(recordOf(*object), bytesWrittenBy(layout.current ? layout.current : layout.stored));
    }
}

TEST_F(HierarchyRecords, StoredFieldsReachTheirOwnGetters) {
    const auto environment = loaded<TSEnvironment>(ClassId::Environment);
    EXPECT_EQ(environment->getSettings(), (TemperatureSettings{1, 20.0, 120.0}));
    EXPECT_EQ(environment->getVectorA(), (Xyz{1, 2, 3}));
    EXPECT_EQ(environment->getVectorsBC(), (VectorsBC{{4, 5, 6}, {7, 8, 9}}));

    const auto plot = loaded<TSPlot>(ClassId::Plot);
    EXPECT_THAT((std::array{plot->getSelectorA(), plot->getSelectorB(), plot->getSelectorC()}), ElementsAre(1, 2, 3));
    EXPECT_TRUE(plot->getSwitch7() && plot->getSwitch8() && !plot->getSwitch0());
    plot->setSelectorA(6);
    // The 6 is not kept but reads back as 2, and selector B still has the 2 it was loaded with.
    EXPECT_THAT((std::array{plot->getSelectorA(), plot->getSelectorB()}), ElementsAre(2, 2));
    EXPECT_THAT(plot->getIntegerList(), ElementsAre(1, 5));

    EXPECT_EQ(dumpOf(*loaded<TSResult>(ClassId::Result)),
              "Tessara CLSID = 00000520 :- TSResult\nName = r\nResult type = 47\nResults object = 9\n"
              "Min = -1.5 (Validity = 1)\nMax = 2.5 (Validity = -1)\nUnit system = 3\nAlerts are active\n"
              "Min alert is active\nScalar Control Value : 0.3\n");
    EXPECT_EQ(dumpOf(*loaded<TSProject>(ClassId::Project)),
              "Tessara CLSID = 00000103 :- TSProject\n" + std::string(30, ' ') +
                  "\nProject name  : n\nProject owner : o\nDepartment    : d\nManager       : m\nComments      : c\n"
                  "Created       : cd @ ct\nLast modified : md @ mt\nLast accessed : ad @ at\nOwner drawing : drawing\n"
                  "Project is currently marked as READ ONLY\n");
}

TEST_F(HierarchyRecords, ACutRecordOrAnImpossibleCountFails) {
    for (const Layout& layout : everyLayout()) {
        // loadRecord() is given no version, so just the layouts of the registered version can be
        // tried here.
        if (layout.version != live_.registry().classVersion(layout.classId))
            continue;
        const std::string record = bytesWrittenBy(layout.stored);
        EXPECT_FALSE(
            loadRecord(*createObject<TSPersistentObject>(layout.classId), record.substr(0, record.size() - 1)));
    }
    const Record plot = fields("p"s, 8u, std::array<std::int32_t, 12>{}, 1.0, 0.0, 0, 1);
    // The largest 32-bit integer stands where the count of the integer list belongs. No record can
    // hold that many entries, so loading has to fail.
    EXPECT_FALSE(loadRecord(*createObject<TSPlot>(ClassId::Plot),
                            bytesWrittenBy(plot + fields(std::numeric_limits<std::int32_t>::max(), 0))));
}

TEST_F(HierarchyRecords, SavingConvertsAnOldModeTypeAfterWritingIt) {
    const auto result = createObject<TSResult>(ClassId::Result);
    result->setResultType(ResultType{43});
    // The value is turned down for this type, and what is read at the end is 3.0, not 5.0.
    EXPECT_FALSE(result->setScalarControlValue(5.0));
    const auto copy = createObject<TSResult>(ClassId::Result);
    // recordOf() saves the object, and that is what changes its type. The record still holds 43,
    // as the copy shows, while the saved object itself has moved on, so this has to come before
    // the checks below.
    ASSERT_TRUE(loadRecord(*copy, recordOf(*result)));
    EXPECT_EQ(copy->getResultType(), ResultType{43});
    EXPECT_EQ(result->getResultType(), ResultType::FrequencyMode);
    EXPECT_EQ(result->getScalarControlValue(), 3.0);
}

TEST_F(HierarchyRecords, NewObjectsHaveTheirDefaults) {
    const auto project = createObject<TSProject>(ClassId::Project);
    // Handing an object its own name must not lose the name.
    project->setName(project->getName());
    EXPECT_EQ(project->getName(), "UNNAMED_PROJECT");
    // The values depend on when the object is made, so just their shape can be compared.
    EXPECT_THAT(project->getAccessedDate() + project->getModifiedTime(),
                MatchesRegex("[01][0-9]/[0-3][0-9]/[0-9]{4}:[0-5][0-9]:[0-6][0-9]"));
    EXPECT_EQ(createObject<TSDrawing>(ClassId::Drawing)->getUnitSystem(), kNoUnitSystem);
    // The tail of 0.0, 0, 1 and two empty lists is the same that a version 1 plot is filled up
    // with.
    EXPECT_EQ(recordOf(*createObject<TSPlot>(ClassId::Plot)),
              bytesWrittenBy(fields("UNNAMED_PLOT"s, 0u, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 0, 0, 1.0, 0.0, 0, 1, 0, 0)));
}

} // namespace
} // namespace tessara::testing
