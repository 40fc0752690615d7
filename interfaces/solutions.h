#pragma once

// The host objects in which an environment keeps what the solver made.

#include "interfaces/persistent_object.h"

#include <cstdint>
#include <span>

namespace tessara {

/// The unit system of a drawing that was given none, and of a solution that does not exist.
inline constexpr std::int32_t kNoUnitSystem = -1;

/// The ids of what a modal solve made.
struct SolutionEntry {
    /// A ModeFrequencies.
    ObjectId solution = 0;
    /// A ResultSet for each mode shape, lowest frequency first.
    TSIdList modes;

    bool operator==(const SolutionEntry&) const = default;
};

class StaticSolutionHolder : public TSPersistentObject {
public:
    StaticSolutionHolder() : TSPersistentObject(ClassId::StaticSolution) {}

    /// The ResultSet of the displacements.
    virtual void setSolution(ObjectId solution) = 0;
    virtual ObjectId getSolution() const = 0;
    virtual void setUnitSystem(std::int32_t unitSystem) = 0;
    virtual std::int32_t getUnitSystem() const = 0;
};

class ModalSolutionHolder : public TSPersistentObject {
public:
    ModalSolutionHolder() : TSPersistentObject(ClassId::ModalSolution) {}

    virtual void setEntry(const SolutionEntry& entry) = 0;
    virtual SolutionEntry getEntry() const = 0;
};

/// The natural frequencies of a modal solution, in Hz.
class ModeFrequencies : public TSPersistentObject {
public:
    ModeFrequencies() : TSPersistentObject(ClassId::ModeFrequencies) {}

    virtual void setFrequencies(std::span<const double> frequencies) = 0;
    virtual std::int32_t getModeCount() const = 0;
    /// Modes count from 0 here; 0 for a mode that is not there.
    virtual double getFrequency(std::int32_t mode) const = 0;
};

} // namespace tessara
