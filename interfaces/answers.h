#pragma once

// The host's answers: verdicts on a part, kept under a validation beside its results.

#include "interfaces/persistent_object.h"

#include <cstdint>
#include <string>

namespace tessara {

/// The four stress answers each have the sub-answer class of their number.
enum class AnswerCode : std::int32_t { None = 0, Stress1 = 1, Stress2 = 2, Stress3 = 3, Stress4 = 4, Modal = 5 };

/// The class of the sub-answer that goes with a code; ClassId::None unless it is a stress answer's.
constexpr ClassId subAnswerClass(AnswerCode code) {
    if (code < AnswerCode::Stress1 || code > AnswerCode::Stress4)
        return ClassId::None;
    return static_cast<ClassId>(static_cast<std::int32_t>(ClassId::Answer) + static_cast<std::int32_t>(code));
}

constexpr bool isSubAnswerClass(ClassId classId) {
    return classId >= ClassId::SubAnswer1 && classId <= ClassId::SubAnswer4;
}

/// How the host presents an answer. The engine only copies it.
struct AnswerSettings {
    std::int32_t unitSystem = 0;
    bool alertsActive = false;
    bool maxAlertActive = false;
    bool minAlertActive = false;
    double maxAlertValue = 0.0;
    double minAlertValue = 0.0;
    std::int32_t alertMode = 0;

    bool operator==(const AnswerSettings&) const = default;
};

class TSAnswer : public TSPersistentObject {
public:
    TSAnswer() : TSPersistentObject(ClassId::Answer) {}

    virtual const std::string& getName() const = 0;
    virtual void setName(std::string name) = 0;
    /// The validation that lists it; 0 when none does.
    virtual ObjectId getOwner() const = 0;
    /// Its TSSubAnswer.
    virtual void setPart(ObjectId part) = 0;
    virtual ObjectId getPart() const = 0;
    virtual void setCode(AnswerCode code) = 0;
    virtual AnswerCode getCode() const = 0;
    /// The TSResult that shows it.
    virtual void setResult(ObjectId result) = 0;
    virtual ObjectId getResult() const = 0;
    virtual void setSettings(const AnswerSettings& settings) = 0;
    virtual AnswerSettings getSettings() const = 0;
};

/// What a sub-answer holds the stresses against. The engine only copies it.
struct AnswerCriterion {
    std::int32_t unitSystem = 0;
    double limit = 0.0;
    double secondLimit = 0.0;
    double limitFactor = 1.0;

    bool operator==(const AnswerCriterion&) const = default;
};

class TSSubAnswer : public TSPersistentObject {
public:
    using TSPersistentObject::TSPersistentObject;

    /// Its TSAnswer.
    virtual void setOwner(ObjectId answer) = 0;
    virtual ObjectId getOwner() const = 0;
    virtual void setCriterion(const AnswerCriterion& criterion) = 0;
    virtual AnswerCriterion getCriterion() const = 0;

    /// A linear-static post calls these two, in this order, once the stresses are new.
    virtual void discardEvaluation() = 0;
    virtual void evaluate() = 0;
    virtual bool isEvaluated() const = 0;
};

} // namespace tessara
