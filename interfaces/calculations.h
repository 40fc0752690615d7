#pragma once

// The calculations of the strain/stress and stress safety services, made by their class numbers. Inputs are ids in the
// current database. Every set made is the caller's, and null when the calculation failed.

#include "interfaces/result_set.h"

#include <cstdint>
#include <memory>

namespace tessara {

/// The columns of a set of strains or stresses. Shear strains are engineering strains.
namespace tensor_column {
enum : std::int32_t { kXX, kYY, kZZ, kXY, kYZ, kZX, kCount };
}

/// The columns of a set of principal values.
namespace principal_column {
enum : std::int32_t { kLargest, kMiddle, kSmallest, kIntensity, kEquivalent, kMaxShear, kCount };
}

/// The columns of a safety set: the factor is 1 / ratio, capped at about 10, and the margin is the factor less 1.
namespace safety_column {
enum : std::int32_t { kMargin, kFactor, kRatio, kCount };
}

/// The energy-norm error of a solution.
struct ErrorEstimate {
    /// The error energy of each element for a unit of its volume; null when there is no estimate.
    std::unique_ptr<ElementValueSet> elementErrors;
    double percent = 0.0;
};

/// Nodal strains and stresses, and the error estimate, from displacements.
class ITSComponentCalcs : public TSObjectBase {
public:
    ITSComponentCalcs() : TSObjectBase(ClassId::ComponentStrainStressCalcs) {}

    virtual void setSolution(ObjectId displacements) = 0;
    virtual void setMesh(ObjectId mesh) = 0;
    virtual void setMaterial(ObjectId material) = 0;
    virtual void setTemperatures(ObjectId temperatureRecord) = 0;
    /// The units of the mesh and the displacements, and so of the results.
    virtual void setUnitSystem(std::int32_t unitSystem) = 0;
    virtual void requestStrains() = 0;
    virtual void requestStresses() = 0;
    virtual void requestErrorEstimate() = 0;
    virtual void calculate() = 0;
    /// Each of these hands its result over, so it answers once for a calculation.
    virtual std::unique_ptr<ResultSet> getStrainResult() = 0;
    virtual std::unique_ptr<ResultSet> getStressResult() = 0;
    virtual ErrorEstimate getErrorResult() = 0;
};

class ITSPrincipalCalcs : public TSObjectBase {
public:
    ITSPrincipalCalcs() : TSObjectBase(ClassId::PrincipalStrainStressCalcs) {}

    /// A set of strains or of stresses.
    virtual void setInput(ObjectId tensors) = 0;
    /// Has no effect: principal values do not depend on the mesh.
    virtual void setMesh(ObjectId mesh) = 0;
    virtual std::unique_ptr<ResultSet> principalStrains() = 0;
    virtual std::unique_ptr<ResultSet> principalStresses() = 0;
};

/// A failure theory that holds one column of stresses against one limit: ClassId::MaxTensileStressCalcs,
/// MaxEquivStressCalcs and MaxShearStressCalcs.
class ITSSafetyCalcs : public TSObjectBase {
public:
    using TSObjectBase::TSObjectBase;

    virtual void setLimit(double limit) = 0;
    virtual void setInput(ObjectId stresses, std::int16_t column) = 0;
    virtual std::unique_ptr<ResultSet> calculate() = 0;
};

class ITSMaxShearCalcs : public ITSSafetyCalcs {
public:
    ITSMaxShearCalcs() : ITSSafetyCalcs(ClassId::MaxShearStressCalcs) {}

    /// The share of the limit that shear may reach; at first 1.
    virtual void setLimitFactor(double factor) = 0;
};

class ITSCoulombMohrCalcs : public TSObjectBase {
public:
    ITSCoulombMohrCalcs() : TSObjectBase(ClassId::CoulombMohrStressCalcs) {}

    virtual void setTensileLimit(double limit) = 0;
    /// To be given negative.
    virtual void setCompressiveLimit(double limit) = 0;
    /// The largest and the smallest principal stress.
    virtual void setTensileInput(ObjectId stresses, std::int16_t column) = 0;
    virtual void setCompressiveInput(ObjectId stresses, std::int16_t column) = 0;
    virtual std::unique_ptr<ResultSet> calculate() = 0;
};

} // namespace tessara
