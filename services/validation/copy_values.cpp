/*
 * Transfers values between two existing objects, with the overload chosen by the static type of
 * the arguments. Most overloads go property by property, so a property without a line here is not
 * carried over. Meshes, result sets and materials hand the work to one copying call of their own
 * class. Only the boundary condition overload looks at the dynamic type, because its parameter is
 * a base of several kinds of load.
 */
#include "services/validation/copy_values.h"

namespace tessara::validation {

void copyValues(const TSProject& source, TSProject& copy) {
    copy.setName(source.getName());
    copy.setOwner(source.getOwner());
    copy.setDepartment(source.getDepartment());
    copy.setManager(source.getManager());
    copy.setComments(source.getComments());
    copy.setCreatedDate(source.getCreatedDate());
    copy.setCreatedTime(source.getCreatedTime());
    copy.setModifiedDate(source.getModifiedDate());
    copy.setModifiedTime(source.getModifiedTime());
    copy.setAccessedDate(source.getAccessedDate());
    copy.setAccessedTime(source.getAccessedTime());
    copy.setOwnerDrawing(source.getOwnerDrawing());
    copy.setReadOnly(source.isReadOnly());
}

void copyValues(const TSModel& source, TSModel& copy) {
    copy.setName(source.getName());
    copy.setAccuracy(source.getAccuracy());
    copy.setMeshFlag(source.getMeshFlag());
    copy.setDefeature(source.getDefeature());
}

void copyValues(const TSPrototype& source, TSPrototype& copy) {
    copy.setName(source.getName());
    copy.setText(source.getText());
    copy.setPartReference(source.getPartReference());
}

void copyValues(const TSEnvironment& source, TSEnvironment& copy) {
    copy.setName(source.getName());
    copy.setUnitSystem(source.getUnitSystem());
    copy.setSettings(source.getSettings());
    copy.setVectorA(source.getVectorA());
    copy.setVectorsBC(source.getVectorsBC());
}

void copyValues(const TSValidationItem& source, TSValidationItem& copy) {
    copy.setName(source.getName());
}

void copyValues(const TSResult& source, TSResult& copy) {
    copy.setName(source.getName());
    copy.setResultType(source.getResultType());
    copy.setUnitSystem(source.getUnitSystem());
    copy.setMin(source.getMin());
    copy.setMax(source.getMax());
    copy.setMinValidity(source.getMinValidity());
    copy.setMaxValidity(source.getMaxValidity());
    copy.setAlertsActive(source.getAlertsActive());
    copy.setMaxAlertActive(source.getMaxAlertActive());
    copy.setMinAlertActive(source.getMinAlertActive());
    copy.setAuxValueA(source.getAuxValueA());
    copy.setAuxValueB(source.getAuxValueB());
    copy.setAuxMode(source.getAuxMode());
    // The control value is optional. When the source has none the setter is not called, so the
    // copy keeps whatever it held before.
    if (const std::optional<double> controlValue = source.getScalarControlValue())
        copy.setScalarControlValue(*controlValue);
}

void copyValues(const TSAnswer& source, TSAnswer& copy) {
    copy.setName(source.getName());
    copy.setCode(source.getCode());
    copy.setSettings(source.getSettings());
}

void copyValues(const TSSubAnswer& source, TSSubAnswer& copy) {
    copy.setCriterion(source.getCriterion());
}

void copyValues(const TSBoundaryCondition& source, TSBoundaryCondition& copy) {
    copy.setName(source.getName());
    // Only the source is tested. The static casts of the copy here and below rely on both objects
    // being of one class; with a copy of another class they would be undefined behaviour.
    if (const auto* load = dynamic_cast<const TSLoad*>(&source))
        static_cast<TSLoad&>(copy).setUnitSystem(load->getUnitSystem());

    // At most one of these kinds applies. A force load fails the pressure test, has its force
    // copied and skips the rest. An object of none of the four kinds gets just its name and, if it
    // is a TSLoad, its unit system.
    if (const auto* pressure = dynamic_cast<const TSPressureLoad*>(&source))
        static_cast<TSPressureLoad&>(copy).setPressure(pressure->getPressure());
    else if (const auto* force = dynamic_cast<const TSForceLoad*>(&source))
        static_cast<TSForceLoad&>(copy).setForce(force->getForce());
    else if (const auto* displacement = dynamic_cast<const TSDisplacementLoad*>(&source))
        static_cast<TSDisplacementLoad&>(copy).setDisplacement(displacement->getDisplacement());
    else if (const auto* moment = dynamic_cast<const TSMomentLoad*>(&source))
        static_cast<TSMomentLoad&>(copy).setMoment(moment->getMoment(), moment->getAxis());
}

void copyValues(const TSmesh& source, TSmesh& copy) {
    copy.copyFrom(source);
}

void copyValues(const ResultSet& source, ResultSet& copy) {
    // The constant takes the place of a single column, so one call covers the whole set.
    copy.copyColumn(source, ResultSet::kAllColumns);
}

void copyValues(const MaterialObject& source, MaterialObject& copy) {
    copy.copyFrom(source);
}

} // namespace tessara::validation
