/*
 * Checks answers, which group a sub-answer and a result under a validation, through lookup, update
 * and reload. Studies run against fake services whose recorded calls show which steps an update
 * really took. Some tests save and reload the project, because modal answers are turned into mode
 * results on loading and posts become due again then. The remaining ones follow what happens to
 * evaluated answers and to the objects that results own.
 */
#include "interfaces/answers.h"
#include "tests/services/validation/solve_study.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using ::testing::IsEmpty;

struct AnswerObjects {
    ObjectId answer, part, result;
};

// Builds the answer with its part and one result in a single transaction, so the branch never
// meets an answer that is only half made. The part's class depends on the code, with the modal
// answer given its class directly.
AnswerObjects addAnswer(ObjectId validation, AnswerCode code) {
    AnswerObjects made{};
    const Transaction transaction;
    made.answer = addUnder<TSAnswer>(validation, ClassId::Answer, [=](TSAnswer& answer) { answer.setCode(code); });
    const ClassId partClass = code == AnswerCode::Modal ? ClassId::SubAnswer1 : subAnswerClass(code);
    made.part = addUnder(made.answer, partClass);
    made.result = addUnder<TSResult>(made.answer, ClassId::Result,
                                     [](TSResult& result) { result.setResultType(ResultType::EquivalentStress); });
    return made;
}

// Returns the names of the results and puts the word answer for any child that is not a result. On
// the way it checks that each result is a frequency mode whose control value is its place in the
// list.
std::vector<std::string> namesOfChildren(ObjectId validation) {
    std::vector<std::string> names;
    for (const ObjectId child : read<TSValidationItem>(validation)->getChildren())
        if (const auto result = lookupForRead<TSResult>(child)) {
            EXPECT_EQ(result->getResultType(), ResultType::FrequencyMode);
            // The size is read before the name is added, so the first result must have control
            // value 1, the second 2, and so on.
            EXPECT_EQ(result->getScalarControlValue(), static_cast<double>(names.size() + 1));
            names.push_back(result->getName());
        } else {
            names.push_back("answer");
        }
    return names;
}

const std::vector<std::string> kModeNames{"1st Frequency Mode", "2nd Frequency Mode", "3rd Frequency Mode",
                                          "4th Frequency Mode", "5th Frequency Mode", "6th Frequency Mode"};

class Answers : public ::testing::Test {
protected:
    // Makes a new lookup at each call, so no test depends on what an earlier call left in it.
    static std::unique_ptr<ITSAnswersLookup> lookup() { return createObject<ITSAnswersLookup>(ClassId::AnswersLookup); }

    FakeServices fakes_;
    LiveProject live_;
};

TEST_F(Answers, TheLookupFindsTheLastResultOfATypeOrComputesOne) {
    // Two results of the same type are needed to tell the last one from the first. They are added
    // before the answer and so are the children 0 and 1.
    const Study study = buildStudy(live_, {.results = {ResultType::Deformation, ResultType::Deformation}});
    const AnswerObjects stress = addAnswer(study.path.validation, AnswerCode::Stress1);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_TRUE(read<TSSubAnswer>(stress.part)->isEvaluated());

    const TSIdList children = read<TSValidationItem>(study.path.validation)->getChildren();
    EXPECT_EQ(lookup()->findResult(stress.answer, ResultType::Deformation),
              read<TSResult>(children.at(1))->getResultsObject());
    EXPECT_EQ(lookup()->findResult(children.at(0), ResultType::Deformation), 0u) << "a result is no answer";
    // No result asks for StressXX, so finding gives 0. Computing it, as below, makes a result set
    // with one row for each node.
    EXPECT_EQ(lookup()->findResult(stress.answer, ResultType::StressXX), 0u);

    const ObjectId computed = lookup()->computeResult(stress.answer, ResultType::StressXX);
    const auto set = queryInterface<ITSResultSet>(read(computed).get());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getRowCount(),
              queryInterface<ITSMesh>(read(environmentMesh(study.path.environment)).get())->getNodeCount());
    // Computing also wants the id of an answer; the result below that answer gives 0.
    EXPECT_EQ(lookup()->computeResult(stress.result, ResultType::StressXX), 0u);

    // The wrapper presents column 0 alone. One row is compared to show that the values come from
    // the set it wraps.
    const auto wrapped = lookup()->wrapResultSet(*set, 0);
    EXPECT_EQ(wrapped->getColumnCount(), 1);
    EXPECT_EQ(wrapped->getRow(3)[0], set->getRow(3)[0]);
}

TEST_F(Answers, AStudyThatLosesItsLastSupportKeepsNoEvaluatedAnswer) {
    const Study study = buildStudy(live_, {});
    const AnswerObjects stress = addAnswer(study.path.validation, AnswerCode::Stress1);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    ASSERT_TRUE(read<TSSubAnswer>(stress.part)->isEvaluated());

    // The study has been solved once, so the part is evaluated when the support goes. The failed
    // update has to clear that, or the answer would still offer values for a study that can no
    // longer be solved.
    currentDatabase()->remove(study.supports.front());
    EXPECT_EQ(update(study.path.validation), StepResult::Failed);
    EXPECT_FALSE(read<TSSubAnswer>(stress.part)->isEvaluated());
}

TEST_F(Answers, OnlySomeEditionsLoseTheObjectsOfPostedResults) {
    // Both editions go through the same steps in one project, each with a study of its own, so the
    // edition name alone decides whether the plot survives.
    for (const char* edition : {"Tessara for Quorin", "Tessara for Vantrel"}) {
        live_.set("appname", edition);
        const Study study = buildStudy(live_, {.results = {ResultType::Deformation}});
        const ObjectId result = read<TSValidationItem>(study.path.validation)->getChildren().at(0);
        // Result and plot refer to each other: the plot names its owner, and the result lists the
        // plot among its owned objects.
        const ObjectId plot = addUnder<TSPlot>(0, ClassId::Plot, [&](TSPlot& p) { p.setOwner(result); });
        edit<TSResult>(result, [&](TSResult& r) { r.setOwnedObjects({plot}); });
        ASSERT_EQ(update(study.path.validation), StepResult::Done);
        EXPECT_EQ(exists(plot), std::string(edition) == "Tessara for Quorin") << edition;
    }
}

TEST_F(Answers, ALoadedModalAnswerBecomesSixModeResults) {
    // The study starts with no results and no modes, so the mode results found after the reload
    // can only come from the answer.
    const Study study = buildStudy(live_, {.results = {}, .modes = {}});
    const AnswerObjects modal = addAnswer(study.path.validation, AnswerCode::Modal);
    ASSERT_TRUE(live_.saveAndReload());

    EXPECT_EQ(namesOfChildren(study.path.validation), kModeNames);
    // The answer goes together with its part and its result; none of the three may stay behind in
    // the database.
    for (const ObjectId gone : {modal.answer, modal.part, modal.result})
        EXPECT_FALSE(exists(gone));
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    // One modal solve serves all six results.
    EXPECT_EQ(fakeScript.count("modes"), 1);
}

TEST_F(Answers, ALoadedModalAnswerBesideAStaticOneMovesToACopyOfTheEnvironment) {
    const Study study = buildStudy(live_, {.results = {}});
    const AnswerObjects stress = addAnswer(study.path.validation, AnswerCode::Stress2);
    const AnswerObjects modal = addAnswer(study.path.validation, AnswerCode::Modal);
    // An empty validation beside the first, to show below that it is not taken into the copy.
    addUnder(study.path.environment, ClassId::Validation);
    ASSERT_TRUE(live_.saveAndReload());

    // The static answer stays where it was, under its old id.
    EXPECT_EQ(read<TSValidationItem>(study.path.validation)->getChildren(), TSIdList{stress.answer});
    EXPECT_FALSE(exists(modal.answer));
    const TSIdList environments = read<TSModel>(study.path.model)->getEnvironments();
    ASSERT_EQ(environments.count(), 2);
    const TSIdList copied = read<TSEnvironment>(environments.at(1))->getValidations();
    ASSERT_EQ(copied.count(), 1) << "only the validation of the modal answer is copied";
    EXPECT_EQ(namesOfChildren(copied.at(0)), kModeNames);

    // The copy must be a complete study that can be solved by itself. After that the original
    // needs only its static solve.
    ASSERT_EQ(update(copied.at(0)), StepResult::Done);
    EXPECT_EQ(fakeScript.count("modes"), 1);
    EXPECT_EQ(read<TSResult>(read<TSValidationItem>(copied.at(0))->getChildren().at(0))->getMinValidity(), 1);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_EQ(fakeScript.count("static"), 1);
}

TEST_F(Answers, AfterALoadOnlyPostsAreDueAndTheyRunWhenAsked) {
    const Study study = buildStudy(live_, {});
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    ASSERT_TRUE(live_.saveAndReload());
    fakeScript.calls.clear();
    const auto updater = createObject<ITSHierarchyUpdate>(ClassId::HierarchyUpdate);
    // The solve marks have come back with the project, so only posts are pending. They run without
    // a call to any service, and the rows checked below show that they did run.
    EXPECT_EQ(updater->updateIfPostPending(study.path.validation, hostProgress), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, IsEmpty());
    for (const ResultView& result : resultsOf(study.path.validation))
        EXPECT_GT(result.rows, 0);

    edit<MaterialObject>(study.path.material,
                         [](MaterialObject& m) { m.setValue(MaterialProperty::PoissonRatio, 0.25); });
    // The new Poisson ratio makes a solve due. This call does not start one but fails, and leaves
    // the solving to a full update.
    EXPECT_EQ(updater->updateIfPostPending(study.path.validation, hostProgress), StepResult::Failed);
    EXPECT_THAT(fakeScript.calls, IsEmpty()) << "nothing runs while a solve is due";
}

} // namespace
} // namespace tessara::testing
