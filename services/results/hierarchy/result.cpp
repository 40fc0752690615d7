/*
 * Keeps one result as a database object: its type, the id of its result set, a stored range, alert
 * settings and a list of owned ids. Save and load go through the fields in the same order, and
 * load leaves out what an older version lacks. The type decides whether there is a scalar control
 * value and where the range comes from: a frequency mode asks its result set on each call, other
 * types use the stored bounds. The parent is not a field but is read from the structure tree.
 */
#include "interfaces/result.h"

#include "interfaces/database_access.h"
#include "interfaces/result_set.h"
#include "services/results/hierarchy/kind.h"
#include "services/results/hierarchy/relations.h"

namespace tessara::hierarchy {
namespace {

// The number of the format that save writes, registered with the class. A field added to save
// needs a higher number here and a matching version test at the end of load.
constexpr std::int32_t kVersion = 5;

class Result final : public Kind<TSResult> {
public:
    Result() : Kind("UNNAMED_RESULT") {}

    int dump(PrintFunction print) const override;
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t version) override;

    ResultType getResultType() const override { return type_; }
    void setResultType(ResultType type) override { type_ = type; }
    void setResultsObject(ObjectId resultSet) override;
    ObjectId getResultsObject() const override { return resultSet_; }
    ObjectId getParent() const override { return Relations(*this).parent(kAnyClass); }
    double getMin() const override { return minimum_; }
    void setMin(double minimum) override { minimum_ = minimum; }
    double getMax() const override { return maximum_; }
    void setMax(double maximum) override { maximum_ = maximum; }
    void setMinValidity(std::int8_t validity) override { minValidity_ = validity; }
    std::int8_t getMinValidity() const override { return minValidity_; }
    void setMaxValidity(std::int8_t validity) override { maxValidity_ = validity; }
    std::int8_t getMaxValidity() const override { return maxValidity_; }
    void setUnitSystem(std::int32_t unitSystem) override { unitSystem_ = unitSystem; }
    std::int32_t getUnitSystem() const override { return unitSystem_; }

    TSIdList getOwnedObjects() const override { return owned_; }
    // Replaces the ids alone. Unlike setResultsObject, it removes no object from the database.
    void setOwnedObjects(const TSIdList& objects) override { owned_ = objects; }
    int addOwnedObject(ObjectId object) override {
        return owned_.add(object, false) ? owned_.count() : owned_.find(object);
    }
    void removeOwnedObject(ObjectId object) override { owned_.remove(object); }

    void setAlertsActive(bool active) override { alertsActive_ = active; }
    bool getAlertsActive() const override { return alertsActive_; }
    void setMaxAlertActive(bool active) override { maxAlertActive_ = active; }
    bool getMaxAlertActive() const override { return maxAlertActive_; }
    void setMinAlertActive(bool active) override { minAlertActive_ = active; }
    bool getMinAlertActive() const override { return minAlertActive_; }
    void setAuxValueA(double value) override { auxValueA_ = value; }
    double getAuxValueA() const override { return auxValueA_; }
    void setAuxValueB(double value) override { auxValueB_ = value; }
    double getAuxValueB() const override { return auxValueB_; }
    void setAuxMode(std::int32_t mode) override { auxMode_ = mode; }
    std::int32_t getAuxMode() const override { return auxMode_; }

    std::optional<double> getScalarControlValue() const override {
        return hasControlValue() ? std::optional(controlValue_) : std::nullopt;
    }
    // For a type without a control value, nothing is stored and the answer is false.
    bool setScalarControlValue(double value) override {
        if (hasControlValue())
            controlValue_ = value;
        return hasControlValue();
    }
    // For a frequency mode the stored bounds are passed over here, though getMin and getMax still
    // return them.
    double getRangeMin() const override { return isMode() ? boundOfValues(&ITSResultSet::getMinimum) : minimum_; }
    double getRangeMax() const override { return isMode() ? boundOfValues(&ITSResultSet::getMaximum) : maximum_; }

private:
    bool isMode() const { return type_ == ResultType::FrequencyMode; }
    // A topology result has a control value too, but its range stays the stored one, since
    // boundOfValues is used for modes alone.
    bool hasControlValue() const { return isMode() || type_ == ResultType::Topology; }
    double boundOfValues(double (ITSResultSet::*bound)(std::int32_t) const) const;
    void convertOldModeType() const;

    // Saving converts a frequency mode of the older form, which changes these two but not what the result stands for.
    mutable ResultType type_ = ResultType::None;
    mutable double controlValue_ = 0.0;
    // 0 stands for no result set. Loading overwrites this id directly, without the removal that
    // setResultsObject does.
    ObjectId resultSet_ = 0;
    std::int32_t unitSystem_ = 0;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    std::int8_t minValidity_ = 0;
    std::int8_t maxValidity_ = 0;
    TSIdList owned_;
    bool alertsActive_ = false;
    bool maxAlertActive_ = false;
    bool minAlertActive_ = false;
    std::int32_t auxMode_ = 0;
    double auxValueA_ = 0.0;
    double auxValueB_ = 0.0;
};

int Result::dump(PrintFunction print) const {
    dumpClassLine(print, "TSResult");
    print("Name = %s\n", name_.c_str());
    print("Result type = %d\n", static_cast<int>(type_));
    print("Results object = %d\n", static_cast<int>(resultSet_));
    print("Min = %lg (Validity = %d)\n", minimum_, minValidity_);
    print("Max = %lg (Validity = %d)\n", maximum_, maxValidity_);
    print("Unit system = %d\n", unitSystem_);
    if (alertsActive_)
        print("Alerts are active\n");
    if (maxAlertActive_)
        print("Max alert is active\n");
    if (minAlertActive_)
        print("Min alert is active\n");
    // Printed for every type, even where getScalarControlValue would give nothing. The return
    // value is that of this last print.
    return print("Scalar Control Value : %lg\n", controlValue_);
}

bool Result::save(TSArchive& archive) const {
    FieldWriter write(archive);
    write(name_, type_, resultSet_, minimum_, maximum_, minValidity_, maxValidity_, unitSystem_, owned_);
    write(alertsActive_, maxAlertActive_, minAlertActive_, auxMode_, auxValueA_, auxValueB_, controlValue_);
    convertOldModeType();
    return !archive.failed();
}

// Turns a type that carries the mode number in itself into the general mode type, with the number
// as control value, counted from 1. A type two above OldFirstMode gives 2 + 1 = 3. Types outside
// the old range are left alone, so a second call changes nothing.
void Result::convertOldModeType() const {
    if (type_ < ResultType::OldFirstMode || type_ > ResultType::OldSixthMode)
        return;
    controlValue_ = static_cast<int>(type_) - static_cast<int>(ResultType::OldFirstMode) + 1;
    type_ = ResultType::FrequencyMode;
}

/// Versions only ever added fields, so a later one is read as the current.
bool Result::load(TSArchive& archive, std::int32_t version) {
    FieldReader read(archive);
    read(name_, type_, resultSet_);
    // Version 1 has one more 32-bit number at this place. It has to be read past, or the minimum
    // and all that follows would come from the wrong position in the archive.
    if (version == 1)
        read.discard<std::uint32_t>();
    read(minimum_, maximum_, minValidity_, maxValidity_, unitSystem_);
    // These tests build on each other: a version 4 record gives the owned ids, the alerts and the
    // aux fields, but no control value. A field that the record lacks keeps what it held before
    // the load, which is its initializer on a new object.
    if (version >= 3)
        read(owned_);
    if (version >= 4)
        read(alertsActive_, maxAlertActive_, minAlertActive_, auxMode_, auxValueA_, auxValueB_);
    if (version >= 5)
        read(controlValue_);
    return !archive.failed();
}

// The result owns its set, so a set that is replaced is removed from the database. Going from 7 to
// 9 removes 7, and so does going from 7 to 0. Setting 7 again removes nothing, as the set is still
// in use. Without a current database just the id changes.
void Result::setResultsObject(ObjectId resultSet) {
    if (resultSet_ != 0 && resultSet_ != resultSet && currentDatabase())
        currentDatabase()->remove(resultSet_);
    resultSet_ = resultSet;
}

// The argument picks the minimum or the maximum, which is asked for index 0. When the lookup finds
// nothing, or an object that is no result set, the bound is 0.
double Result::boundOfValues(double (ITSResultSet::*bound)(std::int32_t) const) const {
    // Held until the return, because the interface below is obtained from this object.
    const auto object = lookupForRead(resultSet_);
    const auto values = queryInterface<ITSResultSet>(object.get());
    return values ? (*values.*bound)(0) : 0.0;
}

} // namespace

void registerResult(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Result, creatorOf<Result>, kVersion);
}

} // namespace tessara::hierarchy
