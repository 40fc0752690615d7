/*
 * Provides the stored objects behind the engine's answer and sub-answer interfaces and registers
 * how to create them. Setters and getters only keep values; nothing here computes a verdict. Each
 * class lists its persistent members once, in fields, and hands them to whatever transfer it is
 * given.
 */
#include "interfaces/answers.h"

#include "host/objects/stored_object.h"
#include "interfaces/structure.h"

#include <utility>

namespace tessara::host {
namespace {

class Answer final : public StoredObject<Answer, TSAnswer> {
public:
    // Because self is deduced, one list serves both const and mutable objects. A member left out
    // of it never reaches transfer, so a new setting has to be added here too.
    static bool fields(auto& self, auto transfer) {
        auto& settings = self.settings_;
        return transfer(self.name_, self.part_, self.code_, self.result_, settings.unitSystem, settings.alertsActive,
                        settings.maxAlertActive, settings.minAlertActive, settings.maxAlertValue,
                        settings.minAlertValue, settings.alertMode);
    }

    const std::string& getName() const override { return name_; }
    void setName(std::string name) override { name_ = std::move(name); }
    // The owner is not a member: it is looked up from this object's id each time, among parents of
    // the Validation class. A sub-answer stores its owner instead.
    ObjectId getOwner() const override { return parentOf(objectId(), ClassId::Validation); }
    void setPart(ObjectId part) override { part_ = part; }
    ObjectId getPart() const override { return part_; }
    void setCode(AnswerCode code) override { code_ = code; }
    AnswerCode getCode() const override { return code_; }
    void setResult(ObjectId result) override { result_ = result; }
    ObjectId getResult() const override { return result_; }
    void setSettings(const AnswerSettings& settings) override { settings_ = settings; }
    AnswerSettings getSettings() const override { return settings_; }

private:
    std::string name_;
    ObjectId part_ = 0;
    AnswerCode code_ = AnswerCode::None;
    ObjectId result_ = 0;
    AnswerSettings settings_;
};

/// This host takes its safety factors straight from the calculations and draws no verdicts, so a sub-answer only keeps
/// its criterion and whether a post has reached it.
class SubAnswer final : public StoredObject<SubAnswer, TSSubAnswer> {
public:
    using StoredObject::StoredObject;

    static bool fields(auto& self, auto transfer) {
        auto& criterion = self.criterion_;
        // The evaluated flag travels with the criterion, so it is part of the transferred state as
        // well.
        return transfer(self.owner_, criterion.unitSystem, criterion.limit, criterion.secondLimit,
                        criterion.limitFactor, self.evaluated_);
    }

    void setOwner(ObjectId answer) override { owner_ = answer; }
    ObjectId getOwner() const override { return owner_; }
    void setCriterion(const AnswerCriterion& criterion) override { criterion_ = criterion; }
    AnswerCriterion getCriterion() const override { return criterion_; }
    // Clears only the flag; the criterion stays for the next evaluation.
    void discardEvaluation() override { evaluated_ = false; }
    void evaluate() override { evaluated_ = true; }
    bool isEvaluated() const override { return evaluated_; }

private:
    ObjectId owner_ = 0;
    AnswerCriterion criterion_;
    bool evaluated_ = false;
};

} // namespace

// One SubAnswer class serves four class ids, while Answer has a single id.
void registerAnswers(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Answer, creatorOf<Answer>, kStoredVersion);
    registerUnderClasses<SubAnswer, ClassId::SubAnswer1, ClassId::SubAnswer2, ClassId::SubAnswer3, ClassId::SubAnswer4>(
        registry);
}

} // namespace tessara::host
