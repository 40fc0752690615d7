/*
 * Computes how much of a material's strength the stresses use, under four failure theories. Limits
 * and input columns are set first; calculate then refuses zero limits and hands makeSafetySet a
 * function that turns the stresses of one row into a ratio. Reading the inputs, checking them and
 * building the output rows is left to makeSafetySet, so a class here holds only its settings and
 * its formula.
 */
#include "services/results/stress_safety/failure_theories.h"

#include "services/results/stress_safety/safety_set.h"

#include <algorithm>
#include <limits>
#include <new>

namespace tessara::results {
namespace {

// A limit that was never set passes the zero check and makes the ratio practically 0, so it does
// not restrict anything.
constexpr double kNoLimit = std::numeric_limits<double>::max();
constexpr const char* kZeroLimit = "Cannot process a zero limit stress\n";

/// What the theories with one input and one limit share.
template <class Interface>
class SingleLimitCalcs : public Interface {
public:
    using Interface::Interface;

    void setLimit(double limit) override { limit_ = limit; }
    void setInput(ObjectId stresses, std::int16_t column) override { input_ = {stresses, column}; }

protected:
    double limit_ = kNoLimit;
    StressColumn input_;
};

// Compression is clamped to a ratio of 0: with a limit of 200, a stress of 50 gives 0.25 and one
// of -50 gives 0.
class MaxTensileStressCalcs final : public SingleLimitCalcs<ITSSafetyCalcs> {
public:
    MaxTensileStressCalcs() : SingleLimitCalcs(ClassId::MaxTensileStressCalcs) {}

    std::unique_ptr<ResultSet> calculate() override {
        constexpr const char* kName = "MaxTensileStressCalcs";
        if (limit_ == 0.0)
            return refuse(kName, kZeroLimit);
        return makeSafetySet(kName, {input_}, [this](auto stress) { return std::max(stress[0], 0.0) / limit_; });
    }
};

class MaxEquivStressCalcs final : public SingleLimitCalcs<ITSSafetyCalcs> {
public:
    MaxEquivStressCalcs() : SingleLimitCalcs(ClassId::MaxEquivStressCalcs) {}

    std::unique_ptr<ResultSet> calculate() override {
        constexpr const char* kName = "MaxEquivStressCalcs";
        if (limit_ == 0.0)
            return refuse(kName, kZeroLimit);
        return makeSafetySet(kName, {input_}, [this](auto stress) { return stress[0] / limit_; });
    }
};

// The limit in force is the product of both settings: a limit of 250 with a factor of 0.5 allows
// 125, so a stress of 50 gives 0.4. Either one being zero would make the divisor zero, hence the
// double check.
class MaxShearStressCalcs final : public SingleLimitCalcs<ITSMaxShearCalcs> {
public:
    void setLimitFactor(double factor) override { limitFactor_ = factor; }

    std::unique_ptr<ResultSet> calculate() override {
        constexpr const char* kName = "MaxShearStressCalcs";
        if (limit_ == 0.0 || limitFactor_ == 0.0)
            return refuse(kName, "Cannot process a zero shear stress limit\n");
        return makeSafetySet(kName, {input_}, [this](auto stress) { return stress[0] / (limitFactor_ * limit_); });
    }

private:
    double limitFactor_ = 1.0;
};

// Takes two input columns, whose order in the list passed to makeSafetySet fixes the indices:
// stress[0] is tensile and stress[1] compressive. A value of the opposite sign in either column
// adds nothing. The compressive limit keeps its sign in the division, so limits of 100 and -200
// with stresses of 50 and -60 give 0.5 + 0.3 = 0.8.
class CoulombMohrStressCalcs final : public ITSCoulombMohrCalcs {
public:
    void setTensileLimit(double limit) override { tensileLimit_ = limit; }
    void setCompressiveLimit(double limit) override { compressiveLimit_ = limit; }
    void setTensileInput(ObjectId stresses, std::int16_t column) override { tensile_ = {stresses, column}; }
    void setCompressiveInput(ObjectId stresses, std::int16_t column) override { compressive_ = {stresses, column}; }

    std::unique_ptr<ResultSet> calculate() override {
        constexpr const char* kName = "CoulombMohrStressCalcs";
        if (tensileLimit_ == 0.0 || compressiveLimit_ == 0.0)
            return refuse(kName, kZeroLimit);
        return makeSafetySet(kName, {tensile_, compressive_}, [this](auto stress) {
            return std::max(stress[0], 0.0) / tensileLimit_ + std::min(stress[1], 0.0) / compressiveLimit_;
        });
    }

private:
    double tensileLimit_ = kNoLimit;
    double compressiveLimit_ = kNoLimit;
    StressColumn tensile_;
    StressColumn compressive_;
};

} // namespace

TSObjectBase* createMaxTensileStressCalcs() {
    return new (std::nothrow) MaxTensileStressCalcs;
}

TSObjectBase* createCoulombMohrStressCalcs() {
    return new (std::nothrow) CoulombMohrStressCalcs;
}

TSObjectBase* createMaxEquivStressCalcs() {
    return new (std::nothrow) MaxEquivStressCalcs;
}

TSObjectBase* createMaxShearStressCalcs() {
    return new (std::nothrow) MaxShearStressCalcs;
}

} // namespace tessara::results
