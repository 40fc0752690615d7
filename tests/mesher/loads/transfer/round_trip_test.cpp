// Load transfer relies on the import to find the faces of real meshes again.

#include "mesher/entities/host_mesh/mesh_export.h"
#include "mesher/entities/host_mesh/mesh_import.h"
#include "tests/mesher/loads/transfer/loaded_part.h"
#include "tests/support/mesh_comparison.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"

namespace tessara::testing {
namespace {

TEST(RoundTrip, KeepsTheMeshOfEveryKindOfSolid) {
    for (const auto& [name, solid] : solidsOfEveryKind()) {
        SCOPED_TRACE(name);
        const LoadedPart part(solid.askew(), -0.3);
        const MeshRun run(part.model);
        ASSERT_EQ(mesher::TSmeshtoMBE(*part.mesh, *part.model).buildMBEs(), mesher::Status::Ok);
        EXPECT_TRUE(auditVolumeMesh());
        EXPECT_TRUE(isSameMesh(*part.mesh, *mesher::createTSmeshFromMBEs(), 1e-4));
    }
}

} // namespace
} // namespace tessara::testing
