/*
 * Checks how a transfer behaves as a whole: its progress calls, its cancelling, and the status and
 * message it gives when a load has no place to go. The callbacks leave a trace in a shared string,
 * which is read and emptied after a run so that the next one starts afresh. Failures are matched
 * by a part of the text taken from the live project's output.
 */
#include "tests/mesher/loads/transfer/loaded_part.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using ::testing::HasSubstr;

// The callbacks capture nothing, so they write to this string outside the tests.
std::string progressLog;

TEST(LoadTransfer, ReportsFivePassesAndStopsOnlyAtThePollAfterEach) {
    LoadedPart part(cylinder(3, 4).askew(), -1);
    ASSERT_EQ(part.transfer([](int percent, const char* stageCode) {
        // A percentage of 0 is logged as the stage code, other percentages as numbers. A call
        // without a stage code is the poll at the end of a pass and is logged as a question mark.
        progressLog += stageCode ? (percent == 0 ? stageCode : std::to_string(percent)) + " " : "? ";
        return 1;
    }),
              mesh_status::kDone);
    EXPECT_EQ(std::exchange(progressLog, {}), "120 120 33 66 100 ? 120 120 33 66 100 ? 110 110 33 66 100 ? "
                                              "130 130 50 100 ? 140 140 50 100 ? ");
    EXPECT_TRUE(part.table->getNodalLoads().empty());

    const auto refuse = [](int, const char*) {
        progressLog += '.';
        return 0;
    };
    EXPECT_EQ(part.transfer(refuse), mesh_status::kCancelled);
    // The first pass makes six calls, "120 120 33 66 100 ?". The refusals in the first five have
    // no effect; the sixth, at the poll, cancels.
    EXPECT_EQ(std::exchange(progressLog, {}), "......");
}

TEST(LoadTransfer, FailsAndSaysWhyWhenALoadCannotBePlaced) {
    LoadedPart part(cylinder(3, 4).askew(), -1);
    const Topoid top = part.faceAt({0, 0, 4});
    const std::pair<const char*, std::function<void()>> cases[] = {
        {" Bolt load not transfered ",
         [&] {
             part.addForce(ClassId::BearingLoad, {top}, {1, 0, 0});
         }},
        {"only a cylindrical face", [&] { part.add(ClassId::PinSupport, {top}); }},
        {"only a cylindrical face", [&] { part.add(ClassId::RadialAxialSupport, {top}); }},
        {"acts on no node",
         [&] {
             part.addForce(ClassId::EdgeForce, {top}, {1, 0, 0});
         }},
        {"acts on no node", [&] { part.addPressure({}, 1); }},
        {"no axis", [&] { part.add<TSMomentLoad>(ClassId::Moment, {top}, [](auto& load) { load.setMoment(1, {}); }); }},
        {"units of the drawing", [&] { part.addPressure({top}, NAN); }},
        {"units of the drawing", [&] {
             part.addPressure({top}, 1);
             // clearLoads does not undo this edit of the drawing, so the cases that need valid
             // units stand before it.
             edit<TSDrawing>(part.path.drawing, [](TSDrawing& drawing) { drawing.setUnitSystem(-1); });
         }}};
    for (const auto& [message, addLoad] : cases) {
        part.clearLoads();
        addLoad();
        EXPECT_EQ(part.transfer(), mesh_status::kFailed) << message;
        EXPECT_THAT(part.live.takeOutput(), HasSubstr(message));
    }

    part.path.environment = part.path.project;
    EXPECT_EQ(part.transfer(), mesh_status::kFailed) << "that is no environment";
}

TEST(LoadTransfer, PassesOverAnEntityWithoutAMeshUnlessALoadIsLostThatWay) {
    LoadedPart part(box(4, 4, 4).askew(), -1);
    const Topoid kept = part.nearest(kVertexDimension, {0, 0, 0});
    const Topoid dropped = part.nearest(kVertexDimension, {4, 0, 0});
    // The node of the corner is reclassified to the edge beside it, so no node is left on the
    // vertex. The change reaches the transfer because that copies this mesh.
    part.mesh->getNodes()[*part.nodesOn(dropped).begin()]->setTopoids({part.nearest(kEdgeDimension, {2, 0, 0})});

    part.add(ClassId::FixedVertex, {kept, dropped});
    ASSERT_TRUE(part.transfers());
    EXPECT_THAT(part.live.takeOutput(), HasSubstr("vertex load: No MBE0 attached to this topoid"));
    EXPECT_EQ(part.table->getNodalLoads().size(), 1u);

    // The support could do without one of its two vertices, but the force would lose the part
    // meant for the dropped one, so the same gap is now a failure.
    part.addForce(ClassId::VertexForce, {kept, dropped}, {1, 0, 0});
    EXPECT_FALSE(part.transfers());
    const std::string said = part.live.takeOutput();
    EXPECT_THAT(said, HasSubstr("No MBE0 attached to this topoid (vertex "));
    EXPECT_THAT(said, HasSubstr("\" acts on an entity that has no mesh"));
    part.clearLoads();
    // With the dropped vertex as its sole entity, even a support would have no effect at all, so
    // this fails too.
    part.add(ClassId::FixedVertex, {dropped});
    EXPECT_FALSE(part.transfers());
}

} // namespace
} // namespace tessara::testing
