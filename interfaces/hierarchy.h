#pragma once

// The objects of which an analysis is made, from the top: drawing, project, model (with its prototype), environment,
// validation, result. Results and plots are in result.h.
//
// They hold no links to each other. Every relation is read from and written to the structure tree of the current
// database under the object's id, so a relation's setter must wait until the object has been added. Without a tree,
// getters answer 0 or an empty list and setters do nothing. A child that drops out of a list stays in the database.

#include "interfaces/persistent_object.h"
#include "interfaces/solutions.h"
#include "interfaces/value_key.h"
#include "interfaces/xyz.h"

#include <cstdint>
#include <string>

namespace tessara {

/// The database groups that the hierarchy service keeps equal to the objects of a class; null for other classes.
constexpr const char* groupOfClass(ClassId classId) {
    switch (classId) {
    case ClassId::Drawing:
        return "drawings";
    case ClassId::Project:
        return "projects";
    case ClassId::Model:
        return "models";
    case ClassId::Prototype:
        return "prototypes";
    case ClassId::Environment:
        return "environments";
    case ClassId::Validation:
        return "validations";
    case ClassId::Result:
        return "results";
    default:
        return nullptr;
    }
}

/// What every object of the hierarchy has.
class TSNamedObject : public TSPersistentObject {
public:
    using TSPersistentObject::TSPersistentObject;

    virtual const std::string& getName() const = 0;
    virtual void setName(std::string name) = 0;
};

class TSDrawing : public TSNamedObject {
public:
    TSDrawing() : TSNamedObject(ClassId::Drawing) {}

    virtual void setProjects(const TSIdList& projects) = 0;
    virtual TSIdList getProjects() const = 0;
    /// The units of the geometry, into which loads are converted. At first kNoUnitSystem.
    virtual void setUnitSystem(std::int32_t unitSystem) = 0;
    virtual std::int32_t getUnitSystem() const = 0;
};

/// Dates read like "03/05/26" and times like "09:07:03"; all start at the moment of construction.
class TSProject : public TSNamedObject {
public:
    TSProject() : TSNamedObject(ClassId::Project) {}

    virtual ObjectId getDrawing() const = 0;
    virtual const std::string& getOwner() const = 0;
    virtual void setOwner(std::string owner) = 0;
    virtual const std::string& getDepartment() const = 0;
    virtual void setDepartment(std::string department) = 0;
    virtual const std::string& getManager() const = 0;
    virtual void setManager(std::string manager) = 0;
    virtual const std::string& getComments() const = 0;
    virtual void setComments(std::string comments) = 0;
    virtual bool isReadOnly() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual const std::string& getCreatedDate() const = 0;
    virtual void setCreatedDate(std::string date) = 0;
    virtual const std::string& getCreatedTime() const = 0;
    virtual void setCreatedTime(std::string time) = 0;
    virtual const std::string& getModifiedDate() const = 0;
    virtual void setModifiedDate(std::string date) = 0;
    virtual const std::string& getModifiedTime() const = 0;
    virtual void setModifiedTime(std::string time) = 0;
    virtual const std::string& getAccessedDate() const = 0;
    virtual void setAccessedDate(std::string date) = 0;
    virtual const std::string& getAccessedTime() const = 0;
    virtual void setAccessedTime(std::string time) = 0;
    virtual const std::string& getOwnerDrawing() const = 0;
    virtual void setOwnerDrawing(std::string drawingName) = 0;
    virtual TSIdList getModels() const = 0;
    virtual void setModels(const TSIdList& models) = 0;
};

/// How small features are suppressed before meshing.
struct Defeature {
    static constexpr std::int32_t kOff = 0;
    static constexpr std::int32_t kOn = 1;

    std::int32_t type = kOff;
    /// The mesher's defeature factor.
    double size = 0.0;

    bool operator==(const Defeature&) const = default;
};

/// A part with its meshing settings.
class TSModel : public TSNamedObject {
public:
    TSModel() : TSNamedObject(ClassId::Model) {}

    virtual void setEnvironments(const TSIdList& environments) = 0;
    virtual TSIdList getEnvironments() const = 0;
    /// A prototype that this replaces is removed from the database.
    virtual void setPrototype(ObjectId prototype) = 0;
    virtual ObjectId getPrototype() const = 0;
    virtual ObjectId getProject() const = 0;
    /// The mesher's slider, from -1 to 1. An adaptive model does not use it.
    virtual double getAccuracy() const = 0;
    virtual void setAccuracy(double accuracy) = 0;
    /// 0 when no drawing is above the model.
    virtual std::int32_t getDrawingUnitSystem() const = 0;
    virtual void setDefeature(const Defeature& defeature) = 0;
    virtual Defeature getDefeature() const = 0;
    /// Whether the mesh is refined adaptively, as it is at first.
    virtual void setMeshFlag(bool adaptive) = 0;
    virtual bool getMeshFlag() const = 0;
};

/// Stands for the host's part under a model.
class TSPrototype : public TSNamedObject {
public:
    TSPrototype() : TSNamedObject(ClassId::Prototype) {}

    virtual ObjectId getModel() const = 0;
    virtual const std::string& getText() const = 0;
    virtual void setText(std::string text) = 0;
    /// What QelModelLayer::setCurrent takes; the value 0 means no part.
    virtual ValueKey getPartReference() const = 0;
    virtual void setPartReference(const ValueKey& part) = 0;
    virtual ObjectId getMaterial() const = 0;
    virtual void setMaterial(ObjectId material) = 0;
    /// Becomes a user of the new mesh. The old one leaves the database unless it has other users.
    virtual void setMesh(ObjectId mesh) = 0;
    virtual ObjectId getMesh() const = 0;
};

struct TemperatureSettings {
    static constexpr std::int32_t kOff = 0;
    static constexpr std::int32_t kOn = 1;

    /// The temperatures apply only with kOn.
    std::int32_t temperatureSwitch = kOff;
    /// The temperature at which the part is free of stress.
    double firstTemperature = 0.0;
    double secondTemperature = 0.0;

    bool apply() const { return temperatureSwitch == kOn; }
    bool operator==(const TemperatureSettings&) const = default;
};

/// A steady rotation of the part.
struct VectorsBC {
    /// The angular velocity.
    Xyz b{};
    /// A point on the axis.
    Xyz c{};

    bool operator==(const VectorsBC&) const = default;
};

/// One set of loads and supports on a model, with the mesh, load table and solutions made for it.
class TSEnvironment : public TSNamedObject {
public:
    TSEnvironment() : TSNamedObject(ClassId::Environment) {}

    /// Its loads and supports. The list is its own, not a relation.
    virtual void setContainedObjects(const TSIdList& objects) = 0;
    virtual TSIdList getContainedObjects() const = 0;
    virtual void setValidations(const TSIdList& validations) = 0;
    virtual TSIdList getValidations() const = 0;
    virtual ObjectId getModel() const = 0;
    /// A table that this replaces is removed from the database.
    virtual void setLoadTable(ObjectId table) = 0;
    virtual ObjectId getLoadTable() const = 0;
    /// A mesh or mesh reference that this replaces is removed from the database.
    virtual void setMesh(ObjectId mesh) = 0;
    /// Its own mesh or mesh reference, else the prototype's mesh.
    virtual ObjectId getMesh() const = 0;
    /// The ResultSet of the static displacements. One that this replaces stays in the database.
    virtual void setSolution(ObjectId solution) = 0;
    virtual ObjectId getSolution() const = 0;
    /// The acceleration with which the part is pulled, gravity for one.
    virtual void setVectorA(const Xyz& acceleration) = 0;
    virtual Xyz getVectorA() const = 0;
    virtual void setVectorsBC(const VectorsBC& rotation) = 0;
    virtual VectorsBC getVectorsBC() const = 0;
    virtual void setSettings(const TemperatureSettings& settings) = 0;
    virtual TemperatureSettings getSettings() const = 0;
    /// The modal solution. Objects that this replaces stay in the database.
    virtual void setSolutionEntry(const SolutionEntry& entry) = 0;
    virtual SolutionEntry getSolutionEntry() const = 0;
    /// The units of its temperatures and vectors, at first 0.
    virtual void setUnitSystem(std::int32_t unitSystem) = 0;
    virtual std::int32_t getUnitSystem() const = 0;
    /// kNoUnitSystem while there is no StaticSolutionHolder.
    virtual void setSolutionUnitSystem(std::int32_t unitSystem) = 0;
    virtual std::int32_t getSolutionUnitSystem() const = 0;
    /// The holders in which the solution's setters keep their values: the modal one, then the static one.
    virtual TSIdList getSolutionObjects() const = 0;
    /// Adopts a holder; an object of any other class is ignored.
    virtual void addSolutionObject(ObjectId holder, ClassId classId) = 0;
};

/// The estimated error of the last linear-static solution.
struct ValidationParameters {
    double errorPercent = 0.0;
    bool valid = false;

    bool operator==(const ValidationParameters&) const = default;
};

/// The results and answers that are asked of an environment.
class TSValidationItem : public TSNamedObject {
public:
    TSValidationItem() : TSNamedObject(ClassId::Validation) {}

    virtual void setChildren(const TSIdList& children) = 0;
    virtual TSIdList getChildren() const = 0;
    virtual ObjectId getEnvironment() const = 0;
    virtual ValidationParameters getParameters() const = 0;
    virtual void setParameters(const ValidationParameters& parameters) = 0;
};

} // namespace tessara
