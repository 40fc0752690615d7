#pragma once

// A study built through the host's edits, brought up to date through the hierarchy update, and read back as the host
// reads its results.

#include "interfaces/structure.h"
#include "interfaces/validation.h"
#include "tests/services/validation/solve_fakes.h"

#include <random>

namespace tessara::testing {

/// What a study asks for; the same values give the same results, whatever was asked before.
struct StudyInputs {
    double accuracy = 0.5;
    bool adaptive = false;
    double modulus = 210000.0;
    Xyz gravity{};
    std::vector<Xyz> forces{{0.0, 0.0, -10.0}};
    int supports = 1;
    std::vector<ResultType> results{ResultType::Deformation, ResultType::DeformationX, ResultType::EquivalentStress};
    std::vector<int> modes = {};
    std::vector<double> topologies = {};
    /// A second validation of the environment, with a static result and an optimisation.
    bool secondValidation = false;
    /// A second environment of the model, with a force, a support and a static result of its own.
    bool secondEnvironment = false;
};

/// The live objects of one study.
struct Study {
    ProjectPath path;
    ObjectId secondValidation = 0;
    /// The validation of the second environment.
    ObjectId otherEnvironmentValidation = 0;
    std::vector<ObjectId> forces;
    std::vector<ObjectId> supports;
    /// The results asked for in `StudyInputs::results`, in their order.
    std::vector<ObjectId> results;
};

inline constexpr Topoid kLoadedFace = makeTopoid(kFaceDimension, 3);
inline constexpr Topoid kHeldFace = makeTopoid(kFaceDimension, 4);
inline constexpr std::int32_t kStudyUnitSystem = 2; // millimetres, as the drawing

inline ObjectId addForce(LiveProject& live, ObjectId environment, const Xyz& force) {
    const ObjectId id =
        addUnder<TSForceLoad>(environment, ClassId::FaceForce, [&](TSForceLoad& load) { load.setForce(force); });
    live.linkRecorder().linkId(kLoadedFace, id);
    return id;
}

inline ObjectId addSupport(LiveProject& live, ObjectId environment) {
    const ObjectId id = addUnder(environment, ClassId::FixedFace);
    live.linkRecorder().linkId(kHeldFace, id);
    return id;
}

inline Study buildStudy(LiveProject& live, const StudyInputs& inputs) {
    const Transaction transaction;
    Study study{addProjectPath(), 0, 0, {}, {}, {}};
    edit<TSModel>(study.path.model, [&](TSModel& model) {
        model.setAccuracy(inputs.accuracy);
        model.setMeshFlag(inputs.adaptive);
    });
    edit<MaterialObject>(study.path.material,
                         [&](MaterialObject& m) { m.setValue(MaterialProperty::ElasticModulus, inputs.modulus); });
    edit<TSEnvironment>(study.path.environment, [&](TSEnvironment& e) { e.setVectorA(inputs.gravity); });
    for (const Xyz& force : inputs.forces)
        study.forces.push_back(addForce(live, study.path.environment, force));
    for (int i = 0; i < inputs.supports; ++i)
        study.supports.push_back(addSupport(live, study.path.environment));
    for (const ResultType type : inputs.results)
        study.results.push_back(addResult(study.path.validation, type));
    for (const int mode : inputs.modes)
        addResult(study.path.validation, ResultType::FrequencyMode, mode);
    for (const double share : inputs.topologies)
        addResult(study.path.validation, ResultType::Topology, share);
    if (inputs.secondValidation) {
        study.secondValidation = addUnder(study.path.environment, ClassId::Validation);
        addResult(study.secondValidation, ResultType::StressXX);
        addResult(study.secondValidation, ResultType::Topology, 0.4);
    }
    if (inputs.secondEnvironment) {
        const ObjectId environment = addUnder<TSEnvironment>(study.path.model, ClassId::Environment,
                                                             [](auto& e) { e.setUnitSystem(kStudyUnitSystem); });
        addForce(live, environment, {1.0, 0.0, 0.0});
        addSupport(live, environment);
        study.otherEnvironmentValidation = addUnder(environment, ClassId::Validation);
        addResult(study.otherEnvironmentValidation, ResultType::Deformation);
    }
    return study;
}

/// What the host reads of a result.
struct ResultView {
    ResultType type;
    int validity;
    double min, max;
    std::int32_t rows;
    double firstValue;

    bool operator==(const ResultView&) const = default;
};

inline std::vector<ResultView> resultsOf(ObjectId validation) {
    std::vector<ResultView> views;
    for (const ObjectId child : read<TSValidationItem>(validation)->getChildren()) {
        const auto result = lookupForRead<TSResult>(child);
        if (!result)
            continue;
        ResultView view{result->getResultType(),
                        result->getMinValidity() + 2 * result->getMaxValidity(),
                        result->getMin(),
                        result->getMax(),
                        0,
                        0.0};
        if (const auto set = queryInterface<ITSResultSet>(lookupForRead(result->getResultsObject()).get())) {
            view.rows = set->getRowCount();
            view.firstValue = set->getRow(0).empty() ? 0.0 : set->getRow(0).front();
        }
        views.push_back(view);
    }
    return views;
}

/// What the host's callback heard, as "stage percent".
inline std::vector<std::string> reports;
/// The report of this number, counted from 1, answers stop.
inline int stopAtReport = 0;

inline int hostProgress(int, int, int percent, const char* stage) {
    reports.push_back(std::string(stage ? stage : "") + " " + std::to_string(percent));
    return static_cast<int>(reports.size()) == stopAtReport ? 0 : 1;
}

inline StepResult update(ObjectId validation) {
    reports.clear();
    const auto updater = createObject<ITSHierarchyUpdate>(ClassId::HierarchyUpdate);
    return updater ? updater->update(validation, hostProgress) : StepResult::ServiceNotLoaded;
}

} // namespace tessara::testing
