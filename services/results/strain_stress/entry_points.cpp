/*
 * Makes the strain and stress calculations available to the engine. When the service starts, it
 * registers a creator function for each of the two classes, and the entry point macro ties the
 * service to its registration data.
 */
#include "interfaces/service_object.h"
#include "services/results/strain_stress/component_calcs.h"
#include "services/results/strain_stress/principal_calcs.h"

namespace tessara::results {
namespace {

class TSStrainStressService final : public ServiceObject<> {
public:
    TSStrainStressService() : ServiceObject("TSStrainStress") {}

private:
    // Registration stores functions rather than objects, so no calculation object is made here. A
    // new calculation needs its own class id and creator in this list.
    void start(TSQel& qel) override {
        TSClassRegistry& registry = *qel.getClassRegistry();
        registry.registerClass(ClassId::ComponentStrainStressCalcs, createComponentStrainStressCalcs, 1);
        registry.registerClass(ClassId::PrincipalStrainStressCalcs, createPrincipalStrainStressCalcs, 1);
    }
};

constexpr ClassRegistration kRegistration{
    .clsid = CLSID_TSStrainStressService,
    .description = "TSStrainStressService Class",
    .progId = "TSStrainStressService.TSStrainStressService.1",
    .versionIndependentProgId = "TSStrainStressService.TSStrainStressService",
    .typeLibrary = {makeGuid("4087B5B9-BCA9-11D0-9F91-080036830803"), "TSSTRAINSTRESSLib", "4.0"},
};

} // namespace
} // namespace tessara::results

TS_SERVER_ENTRY_POINTS(tessara::results::TSStrainStressService, tessara::results::kRegistration)
