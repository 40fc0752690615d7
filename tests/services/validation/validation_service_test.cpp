/*
 * Checks what the validation service adds to a running program: its registered classes, its
 * description, and the branch state it keeps as the project hierarchy grows. The second test also
 * unloads the service, to show that later additions no longer have an effect.
 */
#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "services/validation/branch_state.h"
#include "tests/support/project/live_project.h"

#include <gtest/gtest.h>

#include <regex>

namespace tessara::testing {
namespace {

TEST(ValidationService, RegistersItsStoredClassesAndDescribesItsBuild) {
    const LiveProject live;
    EXPECT_EQ(live.registry().classVersion(ClassId::BranchState), validation::FABranchState::kVersion);
    for (const ClassId classId : {ClassId::ViewStructure, ClassId::ViewBase})
        EXPECT_EQ(live.registry().classVersion(classId), 1) << static_cast<int>(classId);
    const std::unique_ptr<TSObjectBase> state(live.registry().create(ClassId::BranchState));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->classId(), ClassId::BranchState);

    const auto service = queryInterface<ITSService>(live.qel().getServiceManager()->get(CLSID_TSValidationService));
    ASSERT_TRUE(service);
    std::array<char, ITSService::kDescriptionSize> text{};
    EXPECT_EQ(service->GetDescription(text.data()), S_OK);
    // The day may be padded with a space instead of a zero, hence the class that allows both
    // before its last digit.
    EXPECT_TRUE(std::regex_match(text.data(), std::regex("TSValidation Service: [A-Z][a-z]{2} [ 0-9]\\d \\d{4} "
                                                         "\\d{2}:\\d{2}:\\d{2}")))
        << text.data();
    // A null buffer is accepted and still reported as success.
    EXPECT_EQ(service->GetDescription(nullptr), S_OK);
}

TEST(ValidationService, FollowsTheHierarchyUntilItEnds) {
    const LiveProject live;
    addProjectPath();
    EXPECT_EQ(objectsOfClass(ClassId::BranchState).count(), 1);
    TSIdList group;
    ASSERT_TRUE(live.database().getGroup(validation::kBranchStateGroup, group));
    // The group and the search by class must lead to the same single object.
    EXPECT_EQ(group, objectsOfClass(ClassId::BranchState));

    live.qel().getServiceManager()->unload(CLSID_TSValidationService);
    // A drawing added after the unload brings no second branch state, and the existing one stays
    // in the database.
    addUnder(0, ClassId::Drawing);
    EXPECT_EQ(objectsOfClass(ClassId::BranchState).count(), 1);
}

} // namespace
} // namespace tessara::testing
