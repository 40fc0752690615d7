// A study's project in the engine's database: built as a CAD application builds one, and edited in place.

#include "host/cli/engine_session.h"
#include "host/cli/study_project.h"
#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/material.h"
#include "interfaces/result.h"
#include "mesher/loads/units/quantity.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using ::testing::ElementsAre;

// A 10 x 8 x 4 block: face numbers come from the model.
constexpr const char* kStudy = R"(part = "part.step"
units = "in"

[material]
elastic_modulus = 30e6
poisson_ratio = 0.3
tensile_limit = 36000

[[support]]
type = "fixed"
faces = [[0, 0.1, 0.1]]

[[load]]
type = "pressure"
faces = [[0.3937, 0.1, 0.1]]
value = PRESSURE

[[result]]
type = "stress_xx"

[[result]]
type = "safety_equivalent"
)";

class StudyProjectTest : public ::testing::Test {
protected:
    // Pastes `pressure` unquoted in place of the word PRESSURE, so it must read as a number in
    // TOML, and appends `extra` after the last [[result]], where bare keys would join that result.
    // The call also writes an empty part.step, so a test that needs a real part on disk must write
    // it after this call.
    host::Study study(const std::string& pressure = "100", const std::string& extra = "") const {
        std::string text = kStudy;
        text.replace(text.find("PRESSURE"), 8, pressure);
        folder.write("part.step", "");
        return host::readStudy(folder.write("study.toml", text + extra));
    }

    // Keeps the contained objects that the lookup can give as a TSLoad; for another class the
    // lookup yields null, which is how the fixed support drops out. Of the two objects that the
    // study above puts in its environment, the pressure is left.
    static TSIdList loadsOf(ObjectId environment) {
        TSIdList loads;
        for (const ObjectId id : lookupForRead<TSEnvironment>(environment)->getContainedObjects())
            if (lookupForRead<TSLoad>(id))
                loads.addUnique(id);
        return loads;
    }

    // Names come in the order of the item's children, and the tests compare that order too. The
    // helper suits a validation item whose children are all results, as each one is dereferenced
    // as a TSResult.
    static std::vector<std::string> resultNames(ObjectId validation) {
        std::vector<std::string> names;
        for (const ObjectId id : lookupForRead<TSValidationItem>(validation)->getChildren())
            names.push_back(lookupForRead<TSResult>(id)->getName());
        return names;
    }

    const ScratchFolder folder;
    const std::shared_ptr<host::SolidModel> model = box(10, 8, 4).model();
};

TEST_F(StudyProjectTest, BuildsThePathFromDrawingToResultsWithLinkedLoads) {
    host::EngineSession session(model, false);
    const host::Study given = study();
    const auto conditions = host::placeConditions(given, *model);
    const host::StudyProject project = host::StudyProject::build(given, conditions, *session.qel().getModelLayer());
    const host::ProjectIds& ids = project.ids();

    // The drawing is in the part's millimetres while the material and the environment carry the
    // study's inches. The numbers are therefore stored as written: the modulus reads back as 30e6
    // and the pressure as 100.
    EXPECT_EQ(lookupForRead<TSDrawing>(ids.drawing)->getUnitSystem(), unit_system::kMillimetre);
    EXPECT_EQ(lookupForRead<TSDrawing>(ids.drawing)->getProjects(), TSIdList({ids.project}));
    EXPECT_EQ(lookupForRead<TSModel>(ids.model)->getPrototype(), ids.prototype);
    EXPECT_TRUE(lookupForRead<TSModel>(ids.model)->getMeshFlag());
    EXPECT_EQ(lookupForRead<TSPrototype>(ids.prototype)->getMaterial(), ids.material);
    const auto material = lookupForRead<MaterialObject>(ids.material);
    EXPECT_EQ(dynamic_cast<const ITSMaterial&>(*material).getUnitCode(), unit_system::kInch);
    EXPECT_EQ(dynamic_cast<const ITSMaterialValues&>(*material).getValue(MaterialProperty::ElasticModulus), 30e6);
    EXPECT_EQ(lookupForRead<TSEnvironment>(ids.environment)->getUnitSystem(), unit_system::kInch);
    EXPECT_EQ(lookupForRead<TSEnvironment>(ids.environment)->getValidations(), TSIdList({ids.validation}));

    const TSIdList contained = lookupForRead<TSEnvironment>(ids.environment)->getContainedObjects();
    // An ASSERT, since the lines below index both entries; the support comes first and the load
    // second.
    ASSERT_EQ(contained.count(), 2);
    EXPECT_EQ(lookupForRead(contained.at(0))->classId(), ClassId::FixedFace);
    const auto pressure = lookupForRead<TSPressureLoad>(contained.at(1));
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->getPressure(), 100);
    EXPECT_EQ(pressure->getUnitSystem(), unit_system::kInch);
    EXPECT_EQ(pressure->getOwner(), ids.environment);
    EXPECT_EQ(model->linkedEntities(contained.at(1)), TSIdList({model->nearest(kFaceDimension, {10, 2, 2})}));
    EXPECT_EQ(model->linkedEntities(contained.at(0)), TSIdList({model->nearest(kFaceDimension, {0, 2, 2})}));

    // The safety factor is the program's; the engine gives it the stresses that it needs.
    EXPECT_THAT(resultNames(ids.validation),
                ElementsAre("stress_xx", "(for safety factors) 1", "(for safety factors) 2", "(for safety factors) 4",
                            "(for safety factors) 5"));
    EXPECT_EQ(lookupForRead<TSResult>(project.resultNamed("stress_xx"))->getResultType(), ResultType::StressXX);
}

TEST_F(StudyProjectTest, ReopensItsDatabaseAndEditsOnlyWhatTheStudyChanged) {
    host::ProjectIds first;
    ObjectId pressureId = 0;
    {
        // The first session ends with this block, so what the second one knows comes from the
        // saved file. The ids are copied into `first` because the project itself is a temporary
        // that ends with its statement.
        host::EngineSession session(model, false);
        const host::Study given = study();
        first = host::StudyProject::build(given, host::placeConditions(given, *model), *session.qel().getModelLayer())
                    .ids();
        pressureId = loadsOf(first.environment).at(0);
        session.saveDatabase(folder.path("study.tsdb"));
    }
    // A second model of the same size: links found on `again` cannot be left over from the block
    // that the first session used.
    const auto again = box(10, 8, 4).model();
    host::EngineSession session(again, false);
    ASSERT_TRUE(session.openDatabase(folder.path("study.tsdb")));

    // Another value keeps the load and its links.
    const host::Study stronger = study("250");
    auto reopened = host::StudyProject::reopen(stronger);
    // reopen gives either a project or the text of its reason for refusing. The reason is streamed
    // only if the assertion fails; on success std::get for the string would throw.
    ASSERT_TRUE(std::holds_alternative<host::StudyProject>(reopened)) << std::get<std::string>(reopened);
    auto& project = std::get<host::StudyProject>(reopened);
    EXPECT_EQ(project.ids().validation, first.validation);
    project.edit(stronger, host::placeConditions(stronger, *again), *session.qel().getModelLayer());
    EXPECT_EQ(loadsOf(first.environment), TSIdList({pressureId}));
    EXPECT_EQ(lookupForRead<TSPressureLoad>(pressureId)->getPressure(), 250);
    EXPECT_EQ(again->linkedEntities(pressureId), TSIdList({again->nearest(kFaceDimension, {10, 2, 2})}));

    // Other faces make another load; a result that the study no longer asks for goes, and a new one comes.
    std::string moved = kStudy;
    // 20 is the length of the list being replaced. The new point is (2.54, 2.54, 4.0) mm, on the
    // top face, so the load keeps its type and its value of 250 and changes only its face.
    moved.replace(moved.find("[[0.3937, 0.1, 0.1]]"), 20, "[[0.1, 0.1, 0.15748]]");
    moved.replace(moved.find("PRESSURE"), 8, "250");
    moved.replace(moved.find("safety_equivalent"), 17, "deformation");
    const host::Study other = host::readStudy(folder.write("study.toml", moved));
    project.edit(other, host::placeConditions(other, *again), *session.qel().getModelLayer());
    const TSIdList loads = loadsOf(first.environment);
    ASSERT_EQ(loads.count(), 1);
    EXPECT_NE(loads.at(0), pressureId);
    // The old id must no longer resolve: the load is gone from the database, not only from the
    // environment's list.
    EXPECT_FALSE(lookupForRead(pressureId));
    EXPECT_EQ(again->linkedEntities(loads.at(0)), TSIdList({again->nearest(kFaceDimension, {2, 2, 4})}));
    // With the safety factor go the four stresses that the engine had added for it.
    EXPECT_THAT(resultNames(first.validation), ElementsAre("stress_xx", "deformation"));

    // Other units make a fresh project.
    std::string metric = kStudy;
    metric.replace(metric.find("\"in\""), 4, "\"mm\"");
    metric.replace(metric.find("PRESSURE"), 8, "1");
    // reopen is given the study alone, before any condition is placed, so the refusal rests on the
    // units and not on where the points would now fall.
    const auto refused = host::StudyProject::reopen(host::readStudy(folder.write("study.toml", metric)));
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused),
              "the part, its solid, the units, the settings or whether a static result refines the mesh differ");
}

// The record names the part that the project was made of, not the file as it stands once the project is made: a
// part saved over while a run had read it would otherwise give the next run the results of the part before.
TEST_F(StudyProjectTest, RecordsThePartAsItWasReadNotAsItIsWhenTheProjectIsMade) {
    host::Study given = study();
    box(10, 8, 4).writeStep(folder.path("part.step"));
    const auto read = host::readStudyPart(given);
    // From here the file holds a 15 mm long block while `read` still holds the 10 mm one, and the
    // project is built from `read`.
    box(15, 8, 4).writeStep(folder.path("part.step"));
    {
        host::EngineSession session(read, false);
        host::StudyProject::build(given, host::placeConditions(given, *read), *session.qel().getModelLayer());
        session.saveDatabase(folder.path("study.tsdb"));
    }
    host::Study again = host::readStudy(folder.path("study.toml"));
    const auto saved = host::readStudyPart(again);
    host::EngineSession session(saved, false);
    ASSERT_TRUE(session.openDatabase(folder.path("study.tsdb")));
    // The study's text is the same, but the part read now is 15 mm long. A record taken from the
    // file at build time would match it and the project would reopen; the refusal shows that the
    // record is of the 10 mm block.
    const auto reopened = host::StudyProject::reopen(again);
    ASSERT_TRUE(std::holds_alternative<std::string>(reopened));
    EXPECT_EQ(std::get<std::string>(reopened),
              "the part, its solid, the units, the settings or whether a static result refines the mesh differ");
}

} // namespace
} // namespace tessara::testing
