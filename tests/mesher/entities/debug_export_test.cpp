/*
 * Compares the text that the mesh dumps write, byte for byte in places, and reads a triangulation
 * back from text. The dumps are found under fixed names in the working folder, while the readers
 * open the file whose name is typed at the prompt. The fixture therefore changes the folder and
 * answers prompts from memory.
 */
#include "framework/base/stream_console.h"
#include "mesher/entities/debug_export.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/scratch_folder.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

/// Works in a scratch folder, at a console whose user types "typed" at every prompt.
class DebugExport : public ::testing::Test {
protected:
    // The old console is deleted before the new one takes its place. The member home has already
    // stored the starting folder by the time the path changes.
    DebugExport() {
        std::filesystem::current_path(folder.path());
        delete live.qel().getConsole();
        live.qel().setConsole(new TSStreamConsole([this](const char* text) { printed += text; }, input));
    }
    ~DebugExport() override {
        // The path is set back here because the scratch folder is a member and is destroyed after
        // this body, when it should no longer be the working folder.
        std::fclose(input);
        std::filesystem::current_path(home);
    }

    const std::filesystem::path home = std::filesystem::current_path();
    ScratchFolder folder;
    std::string keys = "typed typed typed typed typed typed";
    // The stream reads straight from the buffer of keys, so keys has to be declared first and must
    // not change while the stream is open.
    std::FILE* input = fmemopen(keys.data(), keys.size(), "r");
    std::string printed;
    LiveQel live;
    MeshRun run;
};

TEST_F(DebugExport, NumbersCornersByIdAndMidSidePointsAfterThem) {
    // This node takes id 0 and belongs to no triangle, so it must not be written. The corners have
    // ids 1 to 3 and are written as 2 to 4, one higher, and the mid-side points follow from 5.
    run.node({9, 9, 9});
    MBE2* face = MBE2::init(7, true, {&run.node({0, 0, 0}), &run.node({2, 0, 0}), &run.node({0, 2, 0})});
    // The face is passed twice but must be written once. A triangle goes out as an eight-node quad
    // with its last corner repeated: 2 3 4 4, and 4 again as the middle of the side that has no
    // length.
    ASSERT_EQ(dumpMBE2List({face, face}), Status::Ok);
    EXPECT_EQ(printed, "Enter output file name: ");
    EXPECT_EQ(folder.read("faces.dat"), "node 2 0 0 0\nnode 3 2 0 0\nnode 4 0 2 0\n"
                                        "node 5 1 0 0 # edge 0 on 7\n"
                                        "node 6 1 1 0 # edge 1 on 7\n"
                                        "node 7 0 1 0 # edge 2 on 7\n"
                                        "define 1 quad8\nuse 1\n"
                                        "element 2 3 4 4 5 6 4 7 # triangle 0 quality 0.866025 on 7\n"
                                        "# edges 0 1 2\noffset 1000\n");

    // An edge becomes two line elements that meet at its mid-point. With 4 as the highest corner
    // number, that point is now 5.
    ASSERT_EQ(dumpMBE1List({face->getMBE1(1)}), Status::Ok);
    EXPECT_THAT(folder.read("edges.dat"), HasSubstr("node 5 1 1 0 # edge 1\ndefine 1 line2\nuse 1\n"
                                                    "element 3 5 # on 7 edge 1\nelement 5 4 # on 7 edge 1\n"));
    // The list of ids goes to the same file as the full dump and replaces it.
    ASSERT_EQ(dumpMBE2Ids({face}), Status::Ok);
    EXPECT_EQ(folder.read("faces.dat"), "0\n");
}

TEST_F(DebugExport, WritesATetrahedronOnTwoLines) {
    // With no elements the dump still succeeds and writes its frame.
    ASSERT_EQ(dumpAllMBE3s(), Status::Ok);
    EXPECT_EQ(folder.read("elements.dat"), "define 1 tet10\nuse 1\noffset 1000\n");

    const std::array corners{&run.node({0, 0, 0}), &run.node({2, 0, 0}), &run.node({0, 2, 0}), &run.node({0, 0, 2})};
    const MBE3* tet = MBE3::init(run.volume(), corners);
    // Four corners and six mid-side points make ten numbers; eight stand on the element line and
    // two on the line after it.
    ASSERT_EQ(dumpAllMBE3s(), Status::Ok);
    EXPECT_THAT(folder.read("elements.dat"), StartsWith("node 1 0 0 0 # node 0 on " + std::to_string(run.volume())));
    EXPECT_THAT(folder.read("elements.dat"), HasSubstr("\nelement 1 2 3 4 5 6 7 8\nmore 9 10 # metric 15.396 "));
    ASSERT_EQ(tet->dumpToFile(), Status::Ok);
    EXPECT_THAT(folder.read("mbe3.dat"),
                EndsWith("node 10 0 1 1\ndefine 1 tet10\nuse 1\nelement 1 2 3 4 5 6 7 8\nmore 9 10\noffset 20\n"));
}

TEST_F(DebugExport, FailsWhenTheFileCannotBeMade) {
    // A folder that already has the name of the file keeps it from being opened for writing.
    std::filesystem::create_directory("edges.dat");
    EXPECT_EQ(dumpAllMBE1s(), Status::Failed);
}

TEST_F(DebugExport, BuildsATriangulationFromTwoFilesAndRefusesAShortOne) {
    std::vector<Point3> points;
    std::vector<IndexTriple> triples;
    // No file called "typed" exists yet, so the first read fails. The next file promises two
    // billion rows and holds one, and must be refused.
    EXPECT_EQ(readPoints(points), Status::Failed);
    folder.write("typed", "2000000000\n1 2 3 0\n");
    EXPECT_EQ(readIndexTriples(triples), Status::Failed);

    // The first line is the number of rows. Each point row has a number and three coordinates, and
    // each triple names its corners by those numbers, starting at 1.
    folder.write("typed", "4\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n");
    ASSERT_EQ(readPoints(points), Status::Ok);
    folder.write("typed", "4\n1 3 2 0\n1 2 4 0\n2 3 4 0\n3 1 4 0\n");
    ASSERT_EQ(readIndexTriples(triples), Status::Ok);
    PointerList<MBE0> nodes;
    PointerList<MBE2> faces;
    ASSERT_EQ(makeMBE0sFromPoints(run.volume(), points, nodes), Status::Ok);
    ASSERT_EQ(makeMBE2sFromTriples(MeshRun::kFace, triples, nodes, faces), Status::Ok);
    EXPECT_FALSE(nodes[0]->getPoint().isMovable());
    // The four triangles close a tetrahedron with their corners ordered outwards, as in 1 3 2 for
    // the bottom, so an element over the same nodes fits them.
    ASSERT_NE(MBE3::init(run.volume(), {nodes[0], nodes[1], nodes[2], nodes[3]}), nullptr);
    EXPECT_TRUE(auditVolumeMesh());
}

} // namespace
} // namespace tessara::testing
