#pragma once

#include "interfaces/hierarchy.h"
#include "interfaces/result_type.h"
#include "interfaces/task_vector.h"

#include <cstdint>
#include <optional>

namespace tessara {

/// One quantity asked of a validation, with its values and their range once it has been computed.
class TSResult : public TSNamedObject {
public:
    TSResult() : TSNamedObject(ClassId::Result) {}

    virtual ResultType getResultType() const = 0;
    virtual void setResultType(ResultType type) = 0;
    /// The ResultSet of its values. One that this replaces is removed from the database.
    virtual void setResultsObject(ObjectId resultSet) = 0;
    virtual ObjectId getResultsObject() const = 0;
    virtual ObjectId getParent() const = 0;
    /// For a frequency mode both are the frequency; see getRangeMin().
    virtual double getMin() const = 0;
    virtual void setMin(double minimum) = 0;
    virtual double getMax() const = 0;
    virtual void setMax(double maximum) = 0;
    /// 1 once the value has been computed.
    virtual void setMinValidity(std::int8_t validity) = 0;
    virtual std::int8_t getMinValidity() const = 0;
    virtual void setMaxValidity(std::int8_t validity) = 0;
    virtual std::int8_t getMaxValidity() const = 0;
    virtual void setUnitSystem(std::int32_t unitSystem) = 0;
    virtual std::int32_t getUnitSystem() const = 0;
    /// The objects that go when it goes, such as its plots.
    virtual TSIdList getOwnedObjects() const = 0;
    virtual void setOwnedObjects(const TSIdList& objects) = 0;
    /// Answers the new count, or the index at which the id already stands.
    virtual int addOwnedObject(ObjectId object) = 0;
    virtual void removeOwnedObject(ObjectId object) = 0;

    // The alerts and auxiliary values belong to the host's display.
    virtual void setAlertsActive(bool active) = 0;
    virtual bool getAlertsActive() const = 0;
    virtual void setMaxAlertActive(bool active) = 0;
    virtual bool getMaxAlertActive() const = 0;
    virtual void setMinAlertActive(bool active) = 0;
    virtual bool getMinAlertActive() const = 0;
    virtual void setAuxValueA(double value) = 0;
    virtual double getAuxValueA() const = 0;
    virtual void setAuxValueB(double value) = 0;
    virtual double getAuxValueB() const = 0;
    virtual void setAuxMode(std::int32_t mode) = 0;
    virtual std::int32_t getAuxMode() const = 0;

    /// Only a topology result and a frequency mode have one; the setter refuses other types, so set the type first.
    virtual std::optional<double> getScalarControlValue() const = 0;
    virtual bool setScalarControlValue(double value) = 0;
    /// The range of the values shown: getMin() and getMax(), but for a frequency mode that of its results object.
    virtual double getRangeMin() const = 0;
    virtual double getRangeMax() const = 0;
};

/// Display settings that belong to another object. What they mean is up to the host.
class TSPlot : public TSNamedObject {
public:
    static constexpr int kSwitchCount = 9;

    TSPlot() : TSNamedObject(ClassId::Plot) {}

    virtual ObjectId getOwner() const = 0;
    virtual void setOwner(ObjectId owner) = 0;

    /// `index` is below kSwitchCount.
    virtual bool getSwitch(int index) const = 0;
    virtual void setSwitch(int index, bool on) = 0;
    bool getSwitch0() const { return getSwitch(0); }
    void setSwitch0(bool on) { setSwitch(0, on); }
    bool getSwitch1() const { return getSwitch(1); }
    void setSwitch1(bool on) { setSwitch(1, on); }
    bool getSwitch2() const { return getSwitch(2); }
    void setSwitch2(bool on) { setSwitch(2, on); }
    bool getSwitch3() const { return getSwitch(3); }
    void setSwitch3(bool on) { setSwitch(3, on); }
    bool getSwitch4() const { return getSwitch(4); }
    void setSwitch4(bool on) { setSwitch(4, on); }
    bool getSwitch5() const { return getSwitch(5); }
    void setSwitch5(bool on) { setSwitch(5, on); }
    bool getSwitch6() const { return getSwitch(6); }
    void setSwitch6(bool on) { setSwitch(6, on); }
    bool getSwitch7() const { return getSwitch(7); }
    void setSwitch7(bool on) { setSwitch(7, on); }
    bool getSwitch8() const { return getSwitch(8); }
    void setSwitch8(bool on) { setSwitch(8, on); }

    /// A selector keeps the two low bits of its value.
    virtual std::int32_t getSelectorA() const = 0;
    virtual void setSelectorA(std::int32_t value) = 0;
    virtual std::int32_t getSelectorB() const = 0;
    virtual void setSelectorB(std::int32_t value) = 0;
    virtual std::int32_t getSelectorC() const = 0;
    virtual void setSelectorC(std::int32_t value) = 0;

    virtual double getValueA() const = 0;
    virtual void setValueA(double value) = 0;
    virtual double getValueB() const = 0;
    virtual void setValueB(double value) = 0;
    virtual void setOptionA(std::int32_t option) = 0;
    virtual std::int32_t getOptionA() const = 0;
    virtual void setOptionB(std::int32_t option) = 0;
    virtual std::int32_t getOptionB() const = 0;
    virtual const GrowArray<std::int32_t>& getIntegerList() const = 0;
    virtual void setIntegerList(GrowArray<std::int32_t> integers) = 0;
    virtual const GrowArray<double>& getRealList() const = 0;
    virtual void setRealList(GrowArray<double> reals) = 0;
};

} // namespace tessara
