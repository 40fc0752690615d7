/*
 * Tests a session that starts the engine on a part and stores its database, and the writer that
 * turns a mesh into a VTU file. The database is saved in one session and opened in a second, so
 * what is found there must have come from the file. The mesh file is read back by Python's meshio,
 * so that a separate reader judges the format.
 */
#include "host/cli/engine_session.h"
#include "host/cli/vtu_writer.h"
#include "interfaces/console.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using host::EngineSession;

/// The variables besides the log that name a file for the engine to write, or make the mesher write one.
constexpr const char* kFileVariables[] = {"tsmesh debugoutput", "tsloadtransfer output", "tsmesh dumpedges",
                                          "tsmesh dumpfaces",   "tsmesh dumpfacesi",     "tsmesh dumpelements"};

TEST(EngineSession, StartsOnItsPartSilentlyAndKeepsADatabaseBetweenRuns) {
    const ScratchFolder folder;
    const auto model = box(1, 1, 1).model();
    {
        EngineSession session(model, false);
        EXPECT_EQ(session.qel().getModelLayer()->getRoot(false), model.get());
        ::testing::internal::CaptureStdout();
        session.qel().getConsole()->print("chatter");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        session.setVariable("ADAPTIVE_LOOPS", "2");
        session.setVariable("tsmesh output", folder.path("victim"));
        for (const char* file : kFileVariables)
            session.setVariable(file, "y");
        session.saveDatabase(folder.path("study.tsdb"));
    }
    EngineSession session(model, false);
    ASSERT_TRUE(session.openDatabase(folder.path("study.tsdb")));
    EXPECT_EQ(session.database().getVariable("ADAPTIVE_LOOPS").value().value, "2");
    // A stored database names no file for the engine to write, nor has the mesher dump into the working directory.
    EXPECT_EQ(session.database().getVariable("tsmesh output").value().value, "/dev/null");
    for (const char* file : kFileVariables)
        EXPECT_FALSE(session.database().getVariable(file)) << file;
    EXPECT_FALSE(session.openDatabase(folder.write("damaged.tsdb", "no database")));
    // The failed open also does away with the database opened before it, so its variable is no
    // longer found.
    EXPECT_FALSE(session.database().getVariable("ADAPTIVE_LOOPS"));
}

TEST(VtuWriter, MeshioReadsBackTheUsedNodesAndTheirValues) {
    const EngineSession session(box(1, 1, 1).model(), false);
    constexpr int kNodeCount = 11;
    MeshNodes nodes;
    // The name holds characters that XML must escape. The values are thirds, which have no finite
    // binary form, so the exact comparison in the script needs enough digits in the file.
    host::PointArray scalar{"a <b> & \"c\"", 1, {}}, vector{"displacement", 3, {}};
    for (int node = 0; node < kNodeCount; ++node) {
        nodes.push_back(createObject<TSmeshNode>(ClassId::MeshNode));
        nodes.back()->setCoordinates({double(node), 0.1, -1});
        scalar.values.push_back(node / 3.0);
        vector.values.insert(vector.values.end(), {0, double(node), 1});
    }
    MeshElements elements;
    elements.push_back(createObject<TSmeshElement>(ClassId::MeshElement));
    // Node 2 is left out, so the writer drops it and renumbers those after it: 3 becomes 2 and 10
    // becomes 9.
    elements.back()->setNodeIndices(std::array{10, 0, 1, 3, 4, 5, 6, 7, 8, 9});
    const auto mesh = createObject<TSmesh>(ClassId::Mesh);
    mesh->setNodesAndElements(std::move(nodes), std::move(elements));

    const ScratchFolder folder;
    {
        // The block closes the file, which writes out its buffer before the script reads it.
        std::ofstream file(folder.path("mesh.vtu"));
        // The 2 scales the coordinates but not the point values: node 1 goes from (1, 0.1, -1) to
        // (2, 0.2, -2) and keeps its displacement (0, 1, 1).
        host::writeVtu(file, *mesh, std::array{scalar, vector}, 2);
    }
    const std::string script = folder.write("check.py", R"(
import meshio, sys
mesh, kept = meshio.read(sys.argv[1]), [0, 1, 3, 4, 5, 6, 7, 8, 9, 10]
assert mesh.points.tolist() == [[2 * n, 0.2, -2] for n in kept]
assert mesh.cells_dict["tetra10"].tolist() == [[9, 0, 1, 2, 3, 4, 5, 6, 7, 8]]
assert mesh.point_data['a <b> & "c"'].tolist() == [n / 3 for n in kept]
assert mesh.point_data["displacement"].tolist() == [[0, n, 1] for n in kept]
)");
    // A failed assert ends Python with a status other than 0, and so does a missing meshio, which
    // this interpreter must have installed.
    EXPECT_EQ(std::system(("/usr/bin/python3 " + script + " " + folder.path("mesh.vtu")).c_str()), 0);
}

} // namespace
} // namespace tessara::testing
