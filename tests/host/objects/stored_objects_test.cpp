/*
 * Host objects are built with known contents, written to records, read back and then questioned
 * through their methods or interfaces. Helpers at the top prepare the samples: `make` fills a
 * fresh object, `oneOfEachKind` gathers objects of many classes for the tests that treat them
 * alike, and `reloaded` passes an object through a record into a second one. A record is held as a
 * string, so a test can cut it short or write a damaged one field by field. Tests run on the
 * `HostObjects` fixture, which holds a live project while they do.
 */
#include "host/objects/mesh_parts.h"
#include "interfaces/archive_fields.h"
#include "interfaces/load_table.h"
#include "interfaces/result_set.h"
#include "interfaces/temperature_record.h"
#include "tests/support/project/live_project.h"
#include "tests/support/project/stored_form.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessara::testing {
namespace {

using ::testing::ElementsAre;

template <class Object, class Fill>
std::unique_ptr<Object> make(ClassId classId, Fill fill) {
    auto object = createObject<Object>(classId);
    fill(*object);
    return object;
}

// A failed load is reported but does not stop the test: the copy is returned all the same, and
// later checks run on whatever it holds.
template <class Object>
std::unique_ptr<Object> reloaded(const Object& object) {
    auto copy = createObject<Object>(object.classId());
    EXPECT_TRUE(loadRecord(*copy, recordOf(object)));
    return copy;
}

std::unique_ptr<TSmesh> sampleMesh() {
    auto mesh = makeLooseTets(2);
    // Node 4 gets two topoids and node 5 none, so a list of several entries and an empty one both
    // go through the record.
    mesh->getNodes()[4]->setTopoids({makeTopoid(kEdgeDimension, 3), makeTopoid(kFaceDimension, 9)});
    mesh->getNodes()[5]->setTopoids({});
    // The leading 3 is the number of node indices that follow for this one triangle.
    mesh->setBoundaryTriangles(std::array{3, 0, 4, 6});
    mesh->setBoundaryVolumeRatio(0.25);
    mesh->attachUser(12);
    return mesh;
}

// Node 900 is named first and again after node 3, and node 3 gets two forces. The table must
// therefore merge calls by node, keep the order of first mention, and let {1, 2, 3} replace {9, 9,
// 9}.
std::unique_ptr<NodalLoadTable> sampleTable() {
    return make<NodalLoadTable>(ClassId::NodalLoadTable, [](auto& table) {
        table.constrainY(900, 0.5);
        table.setForce(3, {9, 9, 9});
        table.setForce(3, {1, 2, 3});
        table.setNodeFrame(900, {90, 0, 45});
        table.addMoment({7.5, {0, 90, 0}, {4, 5}, {-1, -1, -1}, {1, 1, 1}});
        table.addNodeGroup(std::array{8, 6});
    });
}

// The middle row holds the minimum of column 0 (0.1) and the maximum of column 1 (-2). Column 1 is
// wholly negative, so a search for the maximum that began at zero would give a wrong answer.
std::unique_ptr<ResultSet> sampleSet() {
    return make<ResultSet>(ClassId::ResultSet, [](auto& set) {
        set.setSize(3, 2);
        set.setRow(0, std::array{1.0, -4.0});
        set.setRow(1, std::array{0.1, -2.0});
        set.setRow(2, std::array{3.0, -3.0});
    });
}

// Objects are changed after creation because the round-trip test demands a record that differs
// from a blank object's. A class added here is covered by both the round-trip and the truncation
// test.
std::vector<std::unique_ptr<TSPersistentObject>> oneOfEachKind() {
    std::vector<std::unique_ptr<TSPersistentObject>> all;
    // Ownership moves into the vector first. The returned reference is to the object, not to the
    // vector's slot, so it stays valid when the vector grows. The downcast holds because the
    // pointer came in with that very type.
    const auto add = [&all]<class Object>(std::unique_ptr<Object> object) -> Object& {
        return static_cast<Object&>(*all.emplace_back(std::move(object)));
    };
    add(sampleMesh());
    add(sampleTable());
    add(sampleSet());
    add(createObject<ElementValueSet>(ClassId::ElementValueSet)).setSize(1, 2, 3);
    // Created as the base class, this object has no setter in reach, so the value goes in through
    // its interface.
    queryInterface<ITSMeshReference>(&add(createObject<TSPersistentObject>(ClassId::MeshReference)))->setBaseMesh(4);
    add(createObject<TSPressureLoad>(ClassId::Pressure)).setPressure(2.5);
    add(createObject<TSForceLoad>(ClassId::BearingLoad)).setForce({1, 2, 3});
    add(createObject<TSDisplacementLoad>(ClassId::EdgeDisplacement)).setDisplacement({{}, FlaggedVector::kZ});
    add(createObject<TSMomentLoad>(ClassId::Moment)).setMoment(0.0, {1, 0, 0});
    add(createObject<TSLoad>(ClassId::VertexForce)).setUnitSystem(4);
    add(createObject<TSBoundaryCondition>(ClassId::PinSupport)).setOwner(5);
    add(createObject<MaterialObject>(ClassId::Material)).setValue(MaterialProperty::ThermalExpansion, 1e-5);
    add(createObject<TemperatureRecord>(ClassId::TemperatureRecord)).setSecondTemperature(120.0);
    add(createObject<StaticSolutionHolder>(ClassId::StaticSolution)).setUnitSystem(2);
    add(createObject<ModalSolutionHolder>(ClassId::ModalSolution)).setEntry({3, {4, 5}});
    add(createObject<ModeFrequencies>(ClassId::ModeFrequencies)).setFrequencies(std::array{10.0, 20.5});
    add(createObject<TSAnswer>(ClassId::Answer)).setSettings({.alertMode = 2});
    add(createObject<TSSubAnswer>(ClassId::SubAnswer3)).evaluate();
    return all;
}

class HostObjects : public ::testing::Test {
    // As a member of the fixture it is built anew before each test body and destroyed after it.
    LiveProject live_;
};

TEST_F(HostObjects, RecordsCarryTheWholeStateAndReplaceWhatWasThere) {
    for (const auto& object : oneOfEachKind()) {
        for (const ArchiveMode mode : {ArchiveMode::Binary, ArchiveMode::Text}) {
            SCOPED_TRACE(static_cast<int>(object->classId()));
            const auto copy = createObject<TSPersistentObject>(object->classId());
            const std::string blank = recordOf(*copy, mode);
            const std::string record = recordOf(*object, mode);
            EXPECT_NE(record, blank);
            // One copy takes all three loads in turn. The second load of the same record shows up
            // lists that are appended to instead of replaced, and the blank one shows up anything
            // left over from the full state.
            for (const std::string& next : {record, record, blank}) {
                ASSERT_TRUE(loadRecord(*copy, next, mode));
                EXPECT_EQ(recordOf(*copy, mode), next);
            }
        }
    }
}

TEST_F(HostObjects, ATruncatedRecordFailsToLoad) {
    for (const auto& object : oneOfEachKind()) {
        // The record is taken before the first load, so failed loads into the same object cannot
        // alter the input. Lengths run 0, 3, 6 and so on, below the full size, so the complete
        // record is never tried.
        const std::string record = recordOf(*object);
        for (std::size_t length = 0; length < record.size(); length += 3)
            EXPECT_FALSE(loadRecord(*object, record.substr(0, length)))
                << static_cast<int>(object->classId()) << " cut at " << length;
    }
}

TEST_F(HostObjects, StoredCountsAndIndicesAreNotTrusted) {
    constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();
    // Fields are written with exactly the types passed in, so a count that is stored in 16 bits
    // has to be given as a `std::uint16_t`.
    const auto record = [](auto... fields) {
        return bytesWrittenBy([&](TSArchive& archive) { FieldWriter{archive}(fields...); });
    };
    // Describes a mesh of one node and one element, which makes 0 the only valid node index.
    const auto meshWith = [&](std::int32_t elementNode, const std::vector<std::int32_t>& triangles) {
        return record(1, Xyz{}, std::uint16_t{0}, 1, std::uint16_t{1}, elementNode, triangles, 0.0, 0, 0, 0);
    };
    const auto loads = [](ClassId classId, const std::string& bytes) {
        return loadRecord(*createObject<TSPersistentObject>(classId), bytes);
    };
    // This control must load: it proves that the handwritten field order is right, so the failures
    // below come from the damaged values and not from a wrong layout.
    ASSERT_TRUE(loads(ClassId::Mesh, meshWith(0, {3, 0, 0, 0})));

    // With one node, element index 1 is just past the end and -1 just before the start; the
    // triangles fail on node 1 and on a missing third index. For result sets, 2 x 1 x 1 asks for
    // two values where one is stored, while -1 x -1 x 1 gives 1 and agrees with the data, so the
    // signs must be checked on their own. Three factors of `kHuge` overflow an integer product,
    // and a huge count must be refused although only one value follows it.
    const std::vector<std::pair<ClassId, std::string>> damaged{
        {ClassId::Mesh, record(kHuge, Xyz{})},
        {ClassId::Mesh, record(0, -1)},
        {ClassId::Mesh, meshWith(1, {})},
        {ClassId::Mesh, meshWith(-1, {})},
        {ClassId::Mesh, meshWith(0, {3, 0, 0, 1})},
        {ClassId::Mesh, meshWith(0, {3, 0, 0})},
        {ClassId::ResultSet, record(kHuge, kHuge, kHuge, std::vector{1.0})},
        {ClassId::ResultSet, record(2, 1, 1, std::vector{1.0})},
        {ClassId::ResultSet, record(-1, -1, 1, std::vector{1.0})},
        {ClassId::ResultSet, record(1, 1, 1, kHuge, 1.0)},
        {ClassId::NodalLoadTable, record(0, 0, 1, kHuge, 7)},
        {ClassId::ModeFrequencies, record(kHuge, 1.0)},
    };
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_FALSE(loads(damaged[i].first, damaged[i].second)) << "case " << i;
}

TEST_F(HostObjects, AStoredMeshKeepsItsTopoidsAndUsers) {
    const auto mesh = reloaded(*sampleMesh());
    EXPECT_EQ(mesh->getNode(4).getTopoid(), makeTopoid(kEdgeDimension, 3));
    EXPECT_EQ(mesh->getNode(4).getTopoids().back(), makeTopoid(kFaceDimension, 9));
    // An empty list answers 0 here, so 0 means that the node has no topoid.
    EXPECT_EQ(mesh->getNode(5).getTopoid(), 0u);
    EXPECT_EQ(mesh->getNodeCoordinates(mesh->getElementNodes(1)[9]), (Xyz{1.0, 0.5, 0.5}));
    EXPECT_EQ(mesh->getBoundaryVolumeRatio(), 0.25);
    // User 12 was attached before the mesh was stored; naming it again must not count it twice.
    mesh->attachUser(12);
    EXPECT_EQ(mesh->getUserCount(), 1);
}

TEST_F(HostObjects, ANodeKeepsTopoidListsOfAnyLengthInOrder) {
    // Up to three lie in place, more in a block of their own; a node goes from one kind to the other and back.
    const std::vector<Topoid> all{7, 3, 11, 5, 2, 13, 1};
    const auto node = createObject<TSmeshNode>(ClassId::MeshNode);
    for (const std::size_t count : {0u, 1u, 3u, 4u, 7u, 2u, 0u}) {
        const std::span<const Topoid> expected(all.data(), count);
        TSIdList list;
        for (const Topoid topoid : expected)
            list.add(topoid, true);
        node->setTopoids(list);
        EXPECT_TRUE(std::ranges::equal(node->getTopoids(), expected)) << count;
        EXPECT_EQ(node->getTopoid(), count ? all.front() : 0u);
        // The copy is made at each length, so both ways of holding the list are copied.
        const host::MeshNode copy(*node);
        EXPECT_TRUE(std::ranges::equal(copy.getTopoids(), expected)) << count;
    }
}

TEST_F(HostObjects, ALoadTableKeepsWhatEachNodeWasLastGiven) {
    const auto table = reloaded(*sampleTable());
    EXPECT_THAT(std::vector(table->getNodalLoads().begin(), table->getNodalLoads().end()),
                ElementsAre(NodalLoad{900, {std::nullopt, 0.5, std::nullopt}, std::nullopt, Xyz{90, 0, 45}},
                            NodalLoad{3, {}, Xyz{1, 2, 3}, std::nullopt}));
    EXPECT_TRUE(table->isConstrainedY(900));
    EXPECT_FALSE(table->isConstrainedY(3) || table->getForce(4) || table->getNodeFrame(3));
    EXPECT_EQ(table->getMoments()[0], (MomentLoad{7.5, {0, 90, 0}, {4, 5}, {-1, -1, -1}, {1, 1, 1}}));
    EXPECT_THAT(table->getNodeGroups()[0], ElementsAre(8, 6));
}

TEST_F(HostObjects, AResultSetGivesRangesAndColumnsAndRefusesWhatDoesNotFit) {
    const auto set = sampleSet();
    EXPECT_EQ(set->getMinimum(0), 0.1);
    EXPECT_EQ(set->getMaximum(1), -2.0);
    // As each call has to answer false, `||` goes on to the next and all three run: a row past the
    // end, a row of one value for two columns, and a column past the end.
    EXPECT_FALSE(set->setRow(3, std::array{0.0, 0.0}) || set->setRow(0, std::array{0.0}) || set->copyColumn(*set, 2));
    EXPECT_TRUE(set->getRow(-1).empty());

    // Source and target are the same set, so the column must be read before the old contents are
    // given up. Afterwards the set has only that column, and row 2 holds -3.
    ASSERT_TRUE(set->copyColumn(*set, 1));
    EXPECT_EQ(set->getColumnCount(), 1);
    EXPECT_EQ(set->getRow(2)[0], -3.0);
    // The NaN goes in the middle row, between ordinary numbers, and must still reach both ends of
    // the range instead of being passed over by comparisons.
    set->setRow(1, std::array{std::nan("")});
    EXPECT_TRUE(std::isnan(set->getMinimum(0)) && std::isnan(set->getMaximum(0)));
}

TEST_F(HostObjects, EveryLoadShowsItsValuesThroughExactlyOneInterface) {
    const auto interfacesOf = [](ClassId classId) {
        const auto object = createObject<TSBoundaryCondition>(classId);
        // `!!` turns each pointer into 0 or 1, so the sum is the number of interfaces the object
        // answers to.
        return !!queryInterface<ITSLoadVector>(object.get()) + !!queryInterface<ITSLoadVectorPair>(object.get()) +
               !!queryInterface<ITSLoadFlags>(object.get());
    };
    for (const ClassId classId : kLoadClasses)
        EXPECT_EQ(interfacesOf(classId), 1) << static_cast<int>(classId);
    for (const ClassId classId : kSupportClasses)
        EXPECT_EQ(interfacesOf(classId), 0) << static_cast<int>(classId);

    // The axis {0, 3, -4} has length 5, so its unit vector {0, 0.6, -0.8} times 10 gives {0, 6,
    // -8}.
    const auto moment = make<TSMomentLoad>(ClassId::Moment, [](auto& load) { load.setMoment(10.0, {0, 3, -4}); });
    EXPECT_EQ(queryInterface<ITSLoadVectorPair>(moment.get())->getValues(), (Xyz{0, 6, -8}));
}

} // namespace
} // namespace tessara::testing
