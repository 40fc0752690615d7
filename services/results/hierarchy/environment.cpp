#include "interfaces/database_access.h"
#include "interfaces/object_links.h"
#include "services/results/hierarchy/kind.h"
#include "services/results/hierarchy/relations.h"

namespace tessara::hierarchy {
namespace {

constexpr std::int32_t kVersion = 3;

class Environment final : public Kind<TSEnvironment> {
public:
    Environment() : Kind("UNNAMED_ENVIRONMENT") {}

    int dump(PrintFunction print) const override;
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t version) override;

    void setContainedObjects(const TSIdList& objects) override { contained_ = objects; }
    TSIdList getContainedObjects() const override { return contained_; }
    void setVectorA(const Xyz& acceleration) override { acceleration_ = acceleration; }
    Xyz getVectorA() const override { return acceleration_; }
    void setVectorsBC(const VectorsBC& rotation) override { rotation_ = rotation; }
    VectorsBC getVectorsBC() const override { return rotation_; }
    void setSettings(const TemperatureSettings& settings) override { temperatures_ = settings; }
    TemperatureSettings getSettings() const override { return temperatures_; }
    void setUnitSystem(std::int32_t unitSystem) override { unitSystem_ = unitSystem; }
    std::int32_t getUnitSystem() const override { return unitSystem_; }

    void setValidations(const TSIdList& validations) override {
        relations().setChildren(validations, ClassId::Validation);
    }
    TSIdList getValidations() const override { return relations().children(ClassId::Validation); }
    ObjectId getModel() const override { return relations().parent(ClassId::Model); }
    void setLoadTable(ObjectId table) override { relations().replaceChild(table, ClassId::NodalLoadTable); }
    ObjectId getLoadTable() const override { return relations().child(ClassId::NodalLoadTable); }
    void setMesh(ObjectId mesh) override { relations().replaceChild(mesh, ClassId::Mesh); }
    ObjectId getMesh() const override;

    void setSolution(ObjectId solution) override {
        store(ClassId::StaticSolution, &StaticSolutionHolder::setSolution, solution);
    }
    ObjectId getSolution() const override {
        const auto holder = staticHolder();
        return holder ? holder->getSolution() : 0;
    }
    void setSolutionUnitSystem(std::int32_t unitSystem) override {
        store(ClassId::StaticSolution, &StaticSolutionHolder::setUnitSystem, unitSystem);
    }
    std::int32_t getSolutionUnitSystem() const override {
        const auto holder = staticHolder();
        return holder ? holder->getUnitSystem() : kNoUnitSystem;
    }
    void setSolutionEntry(const SolutionEntry& entry) override {
        store(ClassId::ModalSolution, &ModalSolutionHolder::setEntry, entry);
    }
    SolutionEntry getSolutionEntry() const override {
        const auto holder = lookupForRead<ModalSolutionHolder>(relations().child(ClassId::ModalSolution));
        return holder ? holder->getEntry() : SolutionEntry();
    }
    TSIdList getSolutionObjects() const override;
    void addSolutionObject(ObjectId holder, ClassId holderClass) override {
        if (holderClass == ClassId::StaticSolution || holderClass == ClassId::ModalSolution)
            relations().link(holder, holderClass);
    }

private:
    Relations relations() const { return Relations(*this); }

    Lookup<StaticSolutionHolder> staticHolder() const {
        return lookupForRead<StaticSolutionHolder>(relations().child(ClassId::StaticSolution));
    }

    /// Hands a value to the solution holder of that class, which is made when there is none.
    template <class Holder, class Parameter, class Value>
    void store(ClassId holderClass, void (Holder::*set)(Parameter), const Value& value) {
        if (const ObjectId existing = relations().child(holderClass)) {
            if (const auto holder = lookupForWrite<Holder>(existing))
                (*holder.*set)(value);
        } else if (auto holder = createObject<Holder>(holderClass); holder && relations().exist()) {
            (*holder.*set)(value);
            relations().link(addObject(std::move(holder)), holderClass);
        }
    }

    static bool bodyLoadFields(auto& self, auto& transfer) {
        auto& temperatures = self.temperatures_;
        return transfer(temperatures.temperatureSwitch, temperatures.firstTemperature, temperatures.secondTemperature,
                        self.acceleration_, self.rotation_.b, self.rotation_.c);
    }

    TSIdList contained_;
    TemperatureSettings temperatures_;
    std::int32_t unitSystem_ = 0;
    Xyz acceleration_{};
    VectorsBC rotation_;
};

int Environment::dump(PrintFunction print) const {
    dumpHeader(print, "TSEnvironment");
    print("Name : %s\n", name_.c_str());
    print("Number of contained objects : %d\n", contained_.count());
    return print("Unit system = %d\n", unitSystem_);
}

bool Environment::save(TSArchive& archive) const {
    FieldWriter write(archive);
    return write(name_, contained_) && bodyLoadFields(*this, write) && write(unitSystem_);
}

bool Environment::load(TSArchive& archive, std::int32_t version) {
    if (version < 1 || version > kVersion)
        return true;
    FieldReader read(archive);
    read(name_, contained_);
    if (version == 1)
        read.discard<TSIdList, std::array<std::uint32_t, 5>, TSIdList>();
    bodyLoadFields(*this, read);
    if (version < 3)
        read.discard<std::array<std::int32_t, 3>>();
    read(unitSystem_);
    if (version == 1)
        read.discard<std::int32_t>();
    return !archive.failed();
}

ObjectId Environment::getMesh() const {
    if (const ObjectId own = relations().child(ClassId::Mesh))
        return own;
    // A query changes nothing that can be seen; it only makes the inner object.
    const auto link = queryInterface<ITSObjectLink>(const_cast<Environment*>(this));
    const auto prototype = lookupForRead(link ? link->getLinkedObject(ClassId::Prototype) : 0);
    const auto owned = queryInterface<ITSOwnedObjects>(prototype.get());
    return owned ? owned->getOwnedObject(ClassId::Mesh) : 0;
}

TSIdList Environment::getSolutionObjects() const {
    TSIdList holders = relations().children(ClassId::ModalSolution);
    for (const ObjectId holder : relations().children(ClassId::StaticSolution))
        holders.addUnique(holder);
    return holders;
}

} // namespace

void registerEnvironment(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Environment, creatorOf<Environment>, kVersion);
}

} // namespace tessara::hierarchy
