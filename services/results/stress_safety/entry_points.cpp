/*
 * Makes the four stress safety calculations available to the engine. When the service starts, it
 * registers a creator function for each class, and the entry point macro ties the service to its
 * registration data.
 */
#include "interfaces/service_object.h"
#include "services/results/stress_safety/failure_theories.h"

namespace tessara::results {
namespace {

class TSStressSafetyService final : public ServiceObject<> {
public:
    TSStressSafetyService() : ServiceObject("TSStressSafety") {}

private:
    // Each class id must be paired with the creator of the same theory, because all the creators
    // have the same signature and the compiler would accept a swapped pair.
    void start(TSQel& qel) override {
        TSClassRegistry& registry = *qel.getClassRegistry();
        registry.registerClass(ClassId::MaxTensileStressCalcs, createMaxTensileStressCalcs, 1);
        registry.registerClass(ClassId::CoulombMohrStressCalcs, createCoulombMohrStressCalcs, 1);
        registry.registerClass(ClassId::MaxEquivStressCalcs, createMaxEquivStressCalcs, 1);
        registry.registerClass(ClassId::MaxShearStressCalcs, createMaxShearStressCalcs, 1);
    }
};

constexpr ClassRegistration kRegistration{
    .clsid = CLSID_TSStressSafetyService,
    .description = "TSStressSafetyService Class",
    .progId = "TSStressSafetyService.TSStressSafetyService.1",
    .versionIndependentProgId = "TSStressSafetyService.TSStressSafetyService",
    .typeLibrary = {makeGuid("4087B5C8-BCA9-11D0-9F91-080036830803"), "TSSTRESSSAFETYLib"},
};

} // namespace
} // namespace tessara::results

TS_SERVER_ENTRY_POINTS(tessara::results::TSStressSafetyService, tessara::results::kRegistration)
