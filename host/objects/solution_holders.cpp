/*
 * Stores solution references and mode frequencies as archivable objects. Each class names its
 * persistent members once in `fields`, from which the shared base derives both saving and loading,
 * and the registration at the end ties each class to its id and stored version.
 */
#include "host/objects/stored_object.h"
#include "interfaces/solutions.h"

#include <vector>

namespace tessara::host {
namespace {

class StaticHolder final : public StoredObject<StaticHolder, StaticSolutionHolder> {
public:
    // The order here is the order in the archive. `self` is const when saving and mutable when
    // loading, so one list serves both.
    static bool fields(auto& self, auto transfer) { return transfer(self.solution_, self.unitSystem_); }

    void setSolution(ObjectId solution) override { solution_ = solution; }
    ObjectId getSolution() const override { return solution_; }
    void setUnitSystem(std::int32_t unitSystem) override { unitSystem_ = unitSystem; }
    std::int32_t getUnitSystem() const override { return unitSystem_; }

private:
    ObjectId solution_ = 0;
    std::int32_t unitSystem_ = kNoUnitSystem;
};

class ModalHolder final : public StoredObject<ModalHolder, ModalSolutionHolder> {
public:
    // The entry is archived as two separate fields, the solution before its modes.
    static bool fields(auto& self, auto transfer) { return transfer(self.entry_.solution, self.entry_.modes); }

    void setEntry(const SolutionEntry& entry) override { entry_ = entry; }
    SolutionEntry getEntry() const override { return entry_; }

private:
    SolutionEntry entry_;
};

class Frequencies final : public StoredObject<Frequencies, ModeFrequencies> {
public:
    static bool fields(auto& self, auto transfer) { return transfer(self.frequencies_); }

    // Copies the values, so the caller's span need not outlive the call.
    void setFrequencies(std::span<const double> frequencies) override {
        frequencies_.assign(frequencies.begin(), frequencies.end());
    }
    std::int32_t getModeCount() const override { return static_cast<std::int32_t>(frequencies_.size()); }
    // Modes count from 0. An index out of range gives 0.0, which looks the same as a stored
    // frequency of zero; getModeCount tells them apart.
    double getFrequency(std::int32_t mode) const override {
        return mode >= 0 && mode < getModeCount() ? frequencies_[mode] : 0.0;
    }

private:
    std::vector<double> frequencies_;
};

} // namespace

void registerSolutionHolders(TSClassRegistry& registry) {
    registry.registerClass(ClassId::StaticSolution, creatorOf<StaticHolder>, kStoredVersion);
    registry.registerClass(ClassId::ModalSolution, creatorOf<ModalHolder>, kStoredVersion);
    registry.registerClass(ClassId::ModeFrequencies, creatorOf<Frequencies>, kStoredVersion);
}

} // namespace tessara::host
