#pragma once

#include <cstdint>

namespace tessara {

/// The number by which the class registry makes an object and a database file records its class.
enum class ClassId : std::int32_t {
    None = 0,
    InterfaceProvider = 1,
    AppObject = 3,

    // The host's mesh, solution and material objects.
    MeshNode = 100,
    MeshElement = 101,
    Mesh = 110,
    ResultSet = 111,
    ModeFrequencies = 112,
    StaticSolution = 113,
    ModalSolution = 114,
    MeshRequest = 115,
    MeshReference = 116,
    NodalLoadTable = 123,
    TemperatureRecord = 124,
    ElementValueSet = 131,
    Material = 406,

    // The object hierarchy.
    Project = 103,
    Model = 104,
    Environment = 105,
    Validation = 107,
    Prototype = 400,
    Plot = 405,
    Result = 520,
    Drawing = 802,

    // Calculations of derived results.
    ComponentStrainStressCalcs = 156,
    PrincipalStrainStressCalcs = 157,
    MaxTensileStressCalcs = 158,
    CoulombMohrStressCalcs = 159,
    MaxEquivStressCalcs = 160,
    MaxShearStressCalcs = 161,

    // The host's answers; the sub-answer of answer code n has the number Answer + n.
    Answer = 450,
    SubAnswer1 = 451,
    SubAnswer2 = 452,
    SubAnswer3 = 453,
    SubAnswer4 = 454,

    // The host's loads and supports.
    Pressure = 500,
    FaceForce = 501,
    EdgeForce = 502,
    VertexForce = 503,
    BearingLoad = 505,
    FixedFace = 510,
    FixedEdge = 511,
    FixedVertex = 512,
    FaceDisplacement = 513,
    EdgeDisplacement = 514,
    VertexDisplacement = 515,
    RadialSupport = 516,
    RadialAxialSupport = 517,
    FrictionlessSupport = 518,
    FixedCylinder = 519, ///< Holds its face exactly as FixedFace does.
    PinSupport = 525,
    Moment = 650,

    // The solution controller.
    HierarchyUpdate = 601,
    AnswersLookup = 603,
    SolveController = 604,
    ViewBase = 801, ///< Its creator hands out a shared object, which the caller must not delete.
    ViewStructure = 803,
    StructureRoot = 805,
    BranchState = 850,

    // The mesher's geometry.
    LineCurve = 1100,
    ArcCurve = 1101,
    CircleCurve = 1102,
    NurbsCurve = 1104,
    PlaneSurf = 1110,
    TorusSurf = 1111,
    SphSurf = 1112,
    CylSurf = 1113,
    ConeSurf = 1115,
    NurbsSurf = 1117,

    // The framework's keyed tables.
    KeyedValueTable = 10000,
    KeyedIdListTable = 10001,
};

} // namespace tessara
