// The whole road of a static study with the real mesher, load transfer, solver and strain/stress service.

#include "interfaces/loads.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "interfaces/solver.h"
#include "interfaces/validation.h"
#include "tests/support/project/live_project.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

// The force below is set under this unit system, to match a bar measured in millimetres and a
// stress in N/mm².
constexpr std::int32_t kMillimetres = 2;

// Progress callback that answers 1 at each call, so the update runs through to Done.
int goOn(int, int, int, const char*) {
    return 1;
}

/// A bar of 100 x 10 x 10 mm, held at x = 0 and pulled at x = 100 by 1000 N, without lateral contraction: the stress
/// is F/A everywhere, and the end moves FL/EA.
TEST(StaticBar, CarriesForceOverAreaAndStretchesByForceTimesLengthOverStiffness) {
    const auto model = box(100, 10, 10).model();
    LiveProject live(std::make_unique<host::ModelLayer>(model));
    const ProjectPath path = addProjectPath();
    edit<TSModel>(path.model, [](TSModel& m) {
        m.setMeshFlag(false);
        m.setAccuracy(0.0);
    });
    // With a ratio of 0 the held face has no lateral contraction to hinder. Otherwise the stress
    // near x = 0 would not be uniform, and the minimum and maximum would miss the tight tolerance.
    edit<MaterialObject>(path.material, [](MaterialObject& m) { m.setValue(MaterialProperty::PoissonRatio, 0.0); });
    const ObjectId held = addUnder(path.environment, ClassId::FixedFace);
    // The point is the middle of the end face at x = 0, so no other face is equally near.
    model->link(model->nearest(kFaceDimension, {0, 5, 5}), held);
    const ObjectId pulled = addUnder<TSForceLoad>(path.environment, ClassId::FaceForce, [](TSForceLoad& load) {
        load.setUnitSystem(kMillimetres);
        load.setForce({1000.0, 0.0, 0.0});
    });
    model->link(model->nearest(kFaceDimension, {100, 5, 5}), pulled);
    const std::array types{ResultType::StressXX, ResultType::EquivalentStress, ResultType::MaxPrincipalStress,
                           ResultType::DeformationX};
    std::vector<ObjectId> results;
    results.reserve(types.size());
    // The results keep the order of the types: the loop below pairs results[i] with types[i], and
    // results[3] is the deformation.
    for (const ResultType type : types)
        results.push_back(addResult(path.validation, type));

    const auto updater = createObject<ITSHierarchyUpdate>(ClassId::HierarchyUpdate);
    ASSERT_EQ(updater->update(path.validation, goOn), StepResult::Done) << live.takeOutput();

    // 1000 N on 10 x 10 mm gives 10 N/mm². The stretch is 1000 * 100 / (210000 * 100), about
    // 0.00476 mm, which holds only while the path's material has a modulus of 210000.
    constexpr double kStress = 1000.0 / 100.0;
    constexpr double kStretch = 1000.0 * 100.0 / (210000.0 * 100.0);
    // In pure tension the XX stress, the equivalent stress and the largest principal stress are
    // equal, so one value serves all three.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto result = read<TSResult>(results[i]);
        EXPECT_EQ(result->getMaxValidity(), 1);
        EXPECT_NEAR(result->getMin(), kStress, 1e-6 * kStress) << static_cast<int>(types[i]);
        EXPECT_NEAR(result->getMax(), kStress, 1e-6 * kStress) << static_cast<int>(types[i]);
    }
    const auto stretch = read<TSResult>(results[3]);
    EXPECT_NEAR(stretch->getMax(), kStretch, 1e-6 * kStretch);
    // The expected value is 0, so the tolerance is taken from the stretch at the other end.
    EXPECT_NEAR(stretch->getMin(), 0.0, 1e-9 * kStretch);
    for (const CLSID& service : {CLSID_TSMesherService, CLSID_TSSolverService, CLSID_TSStrainStressService})
        EXPECT_EQ(live.qel().getServiceManager()->get(service), nullptr);
}

} // namespace
} // namespace tessara::testing
