#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "tests/services/validation/solve_study.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Solving : public ::testing::Test {
protected:
    Solving() {
        reports.clear();
        stopAtReport = 0;
    }

    /// No step may leave a service loaded, the dispatcher suspended or a transaction open.
    void expectNothingLeftOpen(ObjectId anyObject) const {
        for (const CLSID& service : {CLSID_TSMesherService, CLSID_TSSolverService, CLSID_TSStrainStressService})
            EXPECT_EQ(live_.qel().getServiceManager()->get(service), nullptr) << guidText(service) << " stays loaded";
        TSEvent probe(EventKind::Host2);
        EXPECT_TRUE(live_.dispatcher().fire(EventKind::Host2, probe, Delivery::Immediate)) << "events stay suspended";
        // Outside a transaction a write lookup takes no lock and gives the object itself.
        TSPersistentObject* first = live_.database().lookup(anyObject, Access::Write);
        TSPersistentObject* second = live_.database().lookup(anyObject, Access::Write);
        EXPECT_TRUE(first && first == second) << "a transaction stays open";
        live_.database().release(anyObject);
        live_.database().release(anyObject);
    }

    FakeServices fakes_;
    LiveProject live_;
};

TEST_F(Solving, AStaticStudyRunsEachStepOnceAndThenNothing) {
    const Study study = buildStudy(live_, {});
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, ElementsAre("mesh", "loads", "static"));
    EXPECT_THAT(reports, ::testing::IsSupersetOf({"010 0", "010 100", "100 0", "100 100", "180 0", "180 100"}));
    EXPECT_EQ(reports.front(), "010 0");
    for (const ResultView& result : resultsOf(study.path.validation)) {
        EXPECT_EQ(result.validity, 3) << static_cast<int>(result.type);
        EXPECT_GT(result.rows, 0);
    }
    expectNothingLeftOpen(study.path.validation);

    fakeScript.calls.clear();
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, IsEmpty());
    EXPECT_THAT(reports, ElementsAre("010 0", "190 100"));
}

TEST_F(Solving, AValidationWithoutABranchIsAFailure) {
    EXPECT_EQ(update(999), StepResult::Failed);
}

} // namespace
} // namespace tessara::testing
