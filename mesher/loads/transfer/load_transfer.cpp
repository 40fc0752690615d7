#include "mesher/loads/transfer/load_transfer.h"

#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/host_mesh/mesh_import.h"
#include "mesher/foundation/output.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/loads/transfer/load_placer.h"
#include "mesher/loads/units/unit_system.h"

#include <unordered_set>

namespace tessara::mesher {

namespace {

/// Nothing when the value is not finite, or has to be converted from or to a system that does not exist: a value of
/// 0 in its place would make the load vanish, and the answer would look sound.
std::optional<double> convertUnits(int from, int to, Quantity quantity, double value) {
    // Read-only once built, so one serves every transfer of the process.
    static const UnitSystemTable table;
    const auto isSystem = [](int system) { return system >= 0 && system < unit_system::kCount; };
    if (!std::isfinite(value) || (from != to && !(isSystem(from) && isSystem(to))))
        return std::nullopt;
    return table.convert(from, to, quantity, value);
}

bool needsCylinder(ClassId kind) {
    return kind == ClassId::RadialSupport || kind == ClassId::RadialAxialSupport || kind == ClassId::PinSupport;
}

/// An entity that the mesher has dropped is tiny, and so is a pressure on it; but it would take a whole force with it.
bool actsInFull(const TSBoundaryCondition& load) {
    return dynamic_cast<const TSForceLoad*>(&load) || dynamic_cast<const TSMomentLoad*>(&load);
}

class LoadTransfer {
public:
    /// `loads` are the objects that the environment contains; `unitSystem` is the drawing's.
    LoadTransfer(const LoadedMesh& mesh, const QelModelRoot& model, TSIdList loads, int unitSystem)
        : mesh_(mesh), model_(model), loads_(std::move(loads)), unitSystem_(unitSystem) {}

    Status run(std::unique_ptr<NodalLoadTable>& table) {
        TS_TRY(setUpResult());
        // All frames come first, because a prescribed displacement is written in the frame that its node has by then.
        TS_TRY(transferFaceFrameLoads());
        TS_TRY(transferFaceFrameLoads2());
        TS_TRY(transferFaceLoads());
        TS_TRY(transferEdgeLoads());
        TS_TRY(transferVertexLoads());
        TS_TRY(checkAllPlaced());
        table = std::move(result_);
        return Status::Ok;
    }

private:
    Status transferFaceFrameLoads() {
        return runPass(kFaceDimension, stage::kFaceFrames,
                       {ClassId::RadialSupport, ClassId::RadialAxialSupport, ClassId::PinSupport});
    }
    Status transferFaceFrameLoads2() {
        return runPass(kFaceDimension, stage::kFaceFrames, {ClassId::FrictionlessSupport});
    }
    Status transferFaceLoads() {
        return runPass(kFaceDimension, stage::kFaceLoads,
                       {ClassId::Pressure, ClassId::FaceForce, ClassId::BearingLoad, ClassId::FixedFace,
                        ClassId::FaceDisplacement, ClassId::FixedCylinder, ClassId::Moment});
    }
    Status transferEdgeLoads() {
        return runPass(kEdgeDimension, stage::kEdgeLoads,
                       {ClassId::EdgeForce, ClassId::FixedEdge, ClassId::EdgeDisplacement});
    }
    Status transferVertexLoads() {
        return runPass(kVertexDimension, stage::kVertexLoads,
                       {ClassId::VertexForce, ClassId::FixedVertex, ClassId::VertexDisplacement});
    }

    Status setUpResult();
    void collectTopology();
    Status runPass(int dimension, const char* stageCode, std::initializer_list<ClassId> kinds);
    Status transfer(ObjectId id, const TSBoundaryCondition& load, Topoid entity);
    Status placeSupport(ClassId kind, Topoid entity);
    Status placeForce(const TSForceLoad& load, Topoid entity);
    Status placePressure(const TSPressureLoad& load, Topoid face);
    Status placeDisplacement(const TSDisplacementLoad& load, Topoid entity);
    Status placeMoment(const TSMomentLoad& load, Topoid face);
    Status toDrawingUnits(const TSLoad& load, Topoid entity, Quantity quantity, double& value) const;
    Status checkAllPlaced() const;

    LoadPlacer placer() const { return {mesh_, *result_}; }

    const LoadedMesh& mesh_;
    const QelModelRoot& model_;
    TSIdList loads_;
    int unitSystem_;
    std::unique_ptr<NodalLoadTable> result_;
    /// The vertices, edges and faces, each in the order in which they are found from the body down.
    std::array<std::vector<Topoid>, 3> entities_;
    std::unordered_set<ObjectId> placed_;
};

Status LoadTransfer::setUpResult() {
    result_ = createObject<NodalLoadTable>(ClassId::NodalLoadTable);
    if (!result_)
        return fail();
    collectTopology();
    return Status::Ok;
}

void LoadTransfer::collectTopology() {
    std::unordered_set<Topoid> seen;
    // By its own dimension, since a face may use a vertex directly, as a cone does its apex.
    const auto fileBoundaryOf = [&](const QelEntity& user) {
        for (const QelUse& use : user.downUses())
            if (const QelEntity& used = use.usedEntity(); seen.insert(used.id()).second)
                entities_.at(used.dimension()).push_back(used.id());
    };
    fileBoundaryOf(*model_.getRegion());
    for (const int dimension : {kFaceDimension, kEdgeDimension})
        for (const Topoid id : entities_[dimension])
            fileBoundaryOf(*model_.getEntity(id));
}

Status LoadTransfer::runPass(int dimension, const char* stageCode, std::initializer_list<ClassId> kinds) {
    const std::vector<Topoid>& entities = entities_[dimension];
    TSIdList attached;
    announceProgress(0, stageCode);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        announceProgress(static_cast<int>(i * 100 / entities.size()), stageCode);
        model_.getAttachedIds(entities[i], attached);
        for (const ObjectId id : attached) {
            if (!loads_.contains(id))
                continue;
            const auto load = lookupForRead<TSBoundaryCondition>(id);
            if (load && std::ranges::find(kinds, load->classId()) != kinds.end())
                TS_TRY(transfer(id, *load, entities[i]));
        }
    }
    announceProgress(100, stageCode);
    TS_TRY(checkCancel());
    return Status::Ok;
}

Status LoadTransfer::transfer(ObjectId id, const TSBoundaryCondition& load, Topoid entity) {
    // A radial support holds no other kind of face. It is named here and left for checkAllPlaced, which fails the
    // transfer when the support then holds nothing at all.
    if (needsCylinder(load.classId()) && model_.getEntity(entity)->geomType() != GeomType::Cylinder) {
        reportUnplacedLoad(entity, " This support holds only a cylindrical face ");
        return Status::Ok;
    }
    if (!LoadedMesh::hasMesh(entity)) {
        if (!actsInFull(load))
            return Status::Ok;
        // The force would leave the analysis without a word, and its answer would look sound.
        if (TSConsole* console = mesherConsole())
            console->print("Load \"%s\" acts on an entity that has no mesh\n", load.getName().c_str());
        return fail();
    }

    placed_.insert(id);
    if (const auto* force = dynamic_cast<const TSForceLoad*>(&load))
        return placeForce(*force, entity);
    if (const auto* pressure = dynamic_cast<const TSPressureLoad*>(&load))
        return placePressure(*pressure, entity);
    if (const auto* displacement = dynamic_cast<const TSDisplacementLoad*>(&load))
        return placeDisplacement(*displacement, entity);
    if (const auto* moment = dynamic_cast<const TSMomentLoad*>(&load))
        return placeMoment(*moment, entity);
    return placeSupport(load.classId(), entity);
}

Status LoadTransfer::placeSupport(ClassId kind, Topoid entity) {
    if (kind == ClassId::FixedVertex)
        placer().fixVertex(entity);
    else if (kind == ClassId::FixedEdge)
        placer().fixEdge(entity);
    else if (kind == ClassId::FixedFace || kind == ClassId::FixedCylinder)
        placer().fixFace(entity);
    else
        TS_TRY(placer().constrainFaceNormal(entity));

    if (kind == ClassId::RadialAxialSupport)
        TS_TRY(placer().constrainFaceAxial(entity));
    else if (kind == ClassId::PinSupport)
        placer().addFaceNodeGroup(entity);
    return Status::Ok;
}

Status LoadTransfer::placeForce(const TSForceLoad& load, Topoid entity) {
    Vector3 force(load.getForce());
    for (int k = 0; k < 3; ++k)
        TS_TRY(toDrawingUnits(load, entity, Quantity::Force, force[k]));

    if (load.classId() == ClassId::VertexForce) {
        placer().applyVertexForce(entity, force);
    } else if (load.classId() == ClassId::EdgeForce) {
        placer().applyEdgeForce(entity, force / placer().edgeLength(entity));
    } else if (load.classId() == ClassId::FaceForce) {
        placer().applyFaceTraction(entity, force / placer().faceArea(entity));
    } else if (placer().applyBearingLoad(entity, force) != Status::Ok) {
        reportUnplacedLoad(entity, " Bolt load not transfered ");
        return fail();
    }
    return Status::Ok;
}

Status LoadTransfer::placePressure(const TSPressureLoad& load, Topoid face) {
    double pressure = load.getPressure();
    TS_TRY(toDrawingUnits(load, face, Quantity::Pressure, pressure));
    const bool normalPointsOut = model_.getEntity(face)->firstUpUse()->sense();
    placer().applyFacePressure(face, normalPointsOut ? pressure : -pressure);
    return Status::Ok;
}

Status LoadTransfer::placeDisplacement(const TSDisplacementLoad& load, Topoid entity) {
    FlaggedVector displacement = load.getDisplacement();
    for (int k = 0; k < 3; ++k)
        if (displacement.has(k))
            TS_TRY(toDrawingUnits(load, entity, Quantity::Length, displacement.values[k]));

    if (load.classId() == ClassId::VertexDisplacement)
        return placer().applyVertexDisplacement(entity, displacement);
    if (load.classId() == ClassId::EdgeDisplacement)
        return placer().applyEdgeDisplacement(entity, displacement);
    return placer().applyFaceDisplacement(entity, displacement);
}

Status LoadTransfer::placeMoment(const TSMomentLoad& load, Topoid face) {
    double moment = load.getMoment();
    TS_TRY(toDrawingUnits(load, face, Quantity::Moment, moment));
    return placer().applyFaceMoment(face, moment, Vector3(load.getAxis()));
}

Status LoadTransfer::toDrawingUnits(const TSLoad& load, Topoid entity, Quantity quantity, double& value) const {
    const std::optional<double> converted = convertUnits(load.getUnitSystem(), unitSystem_, quantity, value);
    if (!converted) {
        reportUnplacedLoad(entity, " The value cannot be given in the units of the drawing ");
        return fail();
    }
    value = *converted;
    return Status::Ok;
}

/// A load or support that reaches no node would vanish from the analysis, and the answer would look sound; so the
/// transfer fails and names it.
Status LoadTransfer::checkAllPlaced() const {
    for (const ObjectId id : loads_) {
        const auto load = lookupForRead<TSBoundaryCondition>(id);
        if (!load || placed_.contains(id))
            continue;
        if (TSConsole* console = mesherConsole())
            console->print("Load or support \"%s\" acts on no node of the mesh\n", load->getName().c_str());
        return fail();
    }
    return Status::Ok;
}

} // namespace

Status transferLoadsToMesh(ObjectId environmentId, ProgressCallback progress, std::unique_ptr<NodalLoadTable>& table) {
    runState().progress = progress;
    const auto environment = lookupForRead<TSEnvironment>(environmentId);
    if (!environment)
        return fail();
    const auto model = lookupForRead<TSModel>(environment->getModel());
    const auto meshObject = lookupForRead(environment->getMesh());
    if (!model || !meshObject)
        return fail();
    const auto mesh = queryInterface<ITSMesh>(meshObject.get());
    if (!mesh)
        return fail();

    // Only the boundary matters here; whether an element is shaped well enough is for the solver to judge.
    const ScopedValue lenient(entityModes.strictShapeCheck, false);
    TSmeshtoMBE import(*mesh, topologyRoot());
    TS_TRY(import.buildMBEs());

    const LoadedMesh loadedMesh(*mesh, import.nodeNumbers());
    return LoadTransfer(loadedMesh, topologyRoot(), environment->getContainedObjects(), model->getDrawingUnitSystem())
        .run(table);
}

} // namespace tessara::mesher
