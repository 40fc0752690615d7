/*
 * Recomputes what the mesh entities store about themselves and each other, and collects the
 * differences as readable faults. An Audit first gathers the addresses of the registered entities
 * and tests references against them without following them. Only if that finds no fault does it go
 * on to geometry, mutual links and counts, and then to the surface and volume rules that the
 * caller adds. The free functions at the end measure the same registries. As these are global, the
 * answers concern the whole current mesh.
 */
#include "tests/support/meshes/mesh_audit.h"

#include "mesher/attributes/run_state.h"
#include "mesher/entities/mbe3.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

namespace tessara::testing {

using namespace mesher;

namespace {

std::string nameOf(const MBE0& node) {
    return "node " + std::to_string(node.getId());
}
std::string nameOf(const MBE1& edge) {
    return "edge " + std::to_string(edge.getId());
}
std::string nameOf(const MBE2& face) {
    return "triangle " + std::to_string(face.getId());
}
std::string nameOf(const MBE3& tet) {
    return "tetrahedron " + std::to_string(tet.getId());
}
std::string nameOf(const MeshAttData& attribute) {
    return "attribute " + std::to_string(attribute.dimension()) + ":" + std::to_string(topoidNumber(attribute.id()));
}
// Lets `expect` take plain text as its subject, for faults that belong to a whole registry and not
// to one entity.
std::string nameOf(const char* text) {
    return text;
}

// The tolerance is relative to `b`, the freshly computed value in the calls below. The added 1e-3
// keeps some room when `b` is near zero: with b = 0.5 and tolerance 1e-5 the limit is 5.01e-6,
// with b = 0 it is 1e-8.
bool isClose(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance * (std::abs(b) + 1e-3);
}

// Compares addresses only and does not follow the pointers.
bool holds(const auto& entities, const void* entity) {
    return std::ranges::find(entities, entity) != entities.end();
}

// Searches for a neighbouring pair that is not in ascending order. Equal neighbours are such a
// pair, so an entry listed twice fails too; lists of none or one pass.
bool ascendsStrictly(const auto& entities) {
    return std::ranges::adjacent_find(entities, std::not_fn(ById{})) == entities.end();
}

// The two extreme corners are enough, since a box is the range between them along each axis.
bool encloses(const Box& outer, const Box& inner) {
    return outer.contains(inner.minCorner()) && outer.contains(inner.maxCorner());
}

/// Face meshing leaves the flag clear; it is set before the volume is filled.
bool isOfSurface(const MBE2& face) {
    // Without tetrahedra, lying on a model face is enough. From the first tetrahedron on, only the
    // flag counts.
    return face.isOnModelFace() || (MBE3::getCount() == 0 && topoidDimension(face.getTopoid()) == kFaceDimension);
}

// Good for one audit: `checkEntities` has to run first, as it fills `live_` and `listedFaces_`,
// which the later steps read. Run twice on the same object, it would report the listed triangles
// as duplicates.
class Audit {
public:
    explicit Audit(const AuditOptions& options) : options_(options) {}

    /// False when a reference dangles; nothing else can then be looked at safely.
    bool checkEntities() {
        // The four kinds must be noted before the references are tested, because they refer to
        // each other in both directions.
        noteLive<MBE0>("nodes");
        noteLive<MBE1>("edges");
        noteLive<MBE2>("triangles");
        noteLive<MBE3>("tetrahedra");
        checkReferencesAreLive();
        // Stops on any fault so far, also on a wrong registry count or a triangle listed twice,
        // not only on a dangling reference.
        if (faultCount_ > 0)
            return false;
        checkEach<MBE0>();
        checkEach<MBE1>();
        checkEach<MBE2>();
        checkEach<MBE3>();
        checkCounts();
        return true;
    }

    void checkSurface() {
        for (const MBE1* edge : MBE1::getRegistry()) {
            int balance = 0;
            // Surface triangles that run along the edge forwards add 1, the others subtract 1. Two
            // neighbours of like orientation cancel out; an open border leaves 1 or -1, and two
            // triangles running the same way leave 2 or -2. An edge inside the volume has no
            // surface triangles and stays at 0.
            for (const MBE2* face : edge->getMBE2List())
                if (const auto place = face->findMBE1(*edge); place && isOfSurface(*face))
                    balance += place->sense ? 1 : -1;
            expect(balance == 0, *edge, "the surface is open or changes orientation here");
        }
        for (const MBE2* face : MBE2::getRegistry()) {
            const MeshAttData* attribute = findAttribute(face->getTopoid());
            // Works in both directions: a surface triangle absent from the lists is a fault, and
            // so is a listed one that is not of the surface. Faces without an attribute or a list
            // are passed over.
            if (attribute && attribute->getMBE2List())
                expect(isOfSurface(*face) == listedFaces_.contains(face), *face, "model flag and list disagree");
        }
    }

    void checkVolume() {
        for (const MBE0* node : MBE0::getRegistry())
            expect(node->tetCount() > 0, *node, "has no tetrahedron");
        for (const MBE1* edge : MBE1::getRegistry())
            expect(edge->tetCount() > 0, *edge, "has no tetrahedron");
        // Beyond a triangle on a model face there is nothing to fill, so one side stays empty; an
        // inner triangle separates two tetrahedra.
        for (const MBE2* face : MBE2::getRegistry())
            expect(face->tetCount() == (face->isOnModelFace() ? 1 : 2), *face, "has the wrong number of tetrahedra");
    }

    ::testing::AssertionResult result() const {
        if (faultCount_ == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << faultCount_ << " faults in the mesh, first:" << faults_;
    }

private:
    // Limits the text, not the count: 20 faults are reported as 20, with the first eight spelled
    // out.
    static constexpr int kFaultsShown = 8;

    void expect(bool sound, const auto& subject, const char* fault) {
        // The count goes up only for a fault, as `&&` skips the increment otherwise, and the name
        // is built only for faults that are shown.
        if (!sound && faultCount_++ < kFaultsShown)
            faults_ += "\n  " + nameOf(subject) + ": " + fault;
    }

    template <class Entity>
    void noteLive(const char* name) {
        expect(Entity::getCount() == static_cast<int>(Entity::getRegistry().size()), name,
               "count is not that registered");
        for (const Entity* entity : Entity::getRegistry()) {
            // Looking an entity up by its own id must lead back to it; an id shared by two
            // registered entities fails for at least one of them.
            expect(Entity::findById(entity->getId()) == entity, *entity, "is registered under another id");
            live_.insert(entity);
        }
    }

    // Takes the pointers as plain addresses, so a deleted entity is not read. Null is not in
    // `live_` and counts as a fault.
    void expectLive(const auto& owner, const auto& entities) {
        for (const void* entity : entities)
            expect(live_.contains(entity), owner, "refers to a deleted entity");
    }

    void checkReferencesAreLive() {
        for (const MBE0* node : MBE0::getRegistry())
            expectLive(*node, node->getMBE1List());
        for (const MBE1* edge : MBE1::getRegistry()) {
            expectLive(*edge, edge->getMBE0s());
            expectLive(*edge, edge->getMBE2List());
        }
        for (const MBE2* face : MBE2::getRegistry()) {
            expectLive(*face, face->getMBE0s());
            expectLive(*face, face->getMBE1s());
            // Null is allowed here, as a triangle may have a tetrahedron on one side only or none,
            // so `expectLive` would be too strict.
            for (const MBE3* tet : face->getMBE3s())
                expect(!tet || live_.contains(tet), *face, "refers to a deleted tetrahedron");
        }
        for (const MBE3* tet : MBE3::getRegistry()) {
            expectLive(*tet, tet->getMBE0s());
            expectLive(*tet, tet->getMBE1s());
            expectLive(*tet, tet->getMBE2s());
        }
        if (const MeshAttTable* table = getMeshAttTable())
            for (const MeshAttData* attribute : table->all())
                checkAttribute(*attribute);
    }

    // A volume's list is left out: local operations do not keep it.
    void checkAttribute(const MeshAttData& attribute) {
        expect(!attribute.getMBE0() || live_.contains(attribute.getMBE0()), attribute, "holds a deleted node");
        if (const auto* edges = attribute.getMBE1List())
            expectLive(attribute, *edges);
        if (const auto* faces = attribute.getMBE2List()) {
            expectLive(attribute, *faces);
            // One set serves the lists of the whole table, so a triangle is caught when it stands
            // twice in one list and also when it stands in the lists of two attributes.
            for (const MBE2* face : *faces)
                expect(listedFaces_.insert(face).second, attribute, "holds a triangle that is listed twice");
        }
    }

    template <class Entity>
    void checkEach() {
        for (const Entity* entity : Entity::getRegistry())
            check(*entity);
    }

    void check(const MBE0& node) {
        expect(node.getPosition().isFinite(), node, "has no finite position");
        expect(ascendsStrictly(node.getMBE1List()), node, "lists its edges out of order");
        for (const MBE1* edge : node.getMBE1List())
            expect(edge->hasEnd(node), node, "lists an edge that does not end at it");
        expect(node.getNeighbourMBE0s().size() == node.getMBE1List().size(), node, "has two edges to one neighbour");
    }

    void check(const MBE1& edge) {
        for (const MBE0* end : edge.getMBE0s()) {
            expect(holds(end->getMBE1List(), &edge), edge, "is not listed by an end");
            expect(edge.getBox().contains(end->getPosition()), edge, "has an end outside its box");
        }
        expect(ascendsStrictly(edge.getMBE2List()), edge, "lists its triangles out of order");
        std::vector<const MBE0*> apexes;
        for (const MBE2* face : edge.getMBE2List()) {
            expect(face->hasMBE1(edge), edge, "lists a triangle that does not have it");
            // Triangles on the same edge with the same opposite node have the same three corners.
            expect(!holds(apexes, face->getOppositeMBE0(edge)), edge, "has two triangles with the same corners");
            apexes.push_back(face->getOppositeMBE0(edge));
        }

        const auto [a, b] = edge.getEndPositions();
        const Point3 mid = edge.getMidPoint();
        // Rounding grows with the distance from the origin, not only with the length: an edge of
        // length 1 near coordinate 1000 gets about 1e-9.
        const double slack = 1e-12 * (edge.getLength() + a.maxAbsComponent());
        // The length in use is that of the two chords through the middle. Ends (0, 0, 0) and (2,
        // 0, 0) with middle (1, 1, 0) make about 2.828, not 2.
        expect(std::abs(edge.getLength() - a.distance(mid) - b.distance(mid)) <= slack, edge, "has a stale length");
        expect(!edge.isFlaggedStraight() || !edge.ownsMidPoint() ||
                   edge.getOwnedMidPoint()->position().distance(mid) <= slack,
               edge, "is straight, but its point is off the chord");
        expect(!options_.storedMeasures || edge.getBox().contains(mid), edge, "has its middle outside its box");
        expect(edge.getTopoid() != 0, edge, "lies on no model entity");
    }

    void check(const MBE2& face) {
        for (int i = 0; i < 3; ++i) {
            const MBE1& edge = *face.getMBE1(i);
            const std::array corners{face.getMBE0(i), face.getMBE0((i + 1) % 3)};
            // Edge i runs from corner i to the next one, so edge 2 closes the ring from corner 2
            // to corner 0. The sense tells in which direction the triangle uses the edge.
            expect(edge.getOrderedMBE0s(face.getEdgeSense(i)) == corners, face, "has an edge off its corners");
            expect(holds(edge.getMBE2List(), &face), face, "is not listed by an edge");
            expect(encloses(face.getBox(), edge.getBox()), face, "has an edge outside its box");
        }
        for (const MBE3* tet : face.getMBE3s())
            expect(!tet || tet->findMBE2(face), face, "has a tetrahedron that does not have it");
        if (options_.storedMeasures)
            expect(isClose(face.getQuality(), face.computeQuality(), 1e-5), face, "has a stale quality");
    }

    void check(const MBE3& tet) {
        for (int i = 0; i < 6; ++i)
            for (const int corner : MBE3::kEdgeNodes[i])
                expect(tet.getMBE1(i)->hasEnd(*tet.getMBE0(corner)), tet, "has an edge off its corners");
        for (int i = 0; i < 4; ++i) {
            const MBE2& face = *tet.getMBE2(i);
            const auto [a, b, c] = MBE3::kFaceNodes[i];
            const auto first = face.findMBE0(*tet.getMBE0(a));
            // `first` is tested before it is used, so a face lacking corner a is reported and not
            // dereferenced.
            const bool onCorners = first && face.hasMBE0(*tet.getMBE0(b)) && face.hasMBE0(*tet.getMBE0(c));
            // Aligned means that corner b follows corner a in the face's own order, with
            // wrap-around: for a at place 2, b must be at place 0.
            const bool aligned = first && face.getMBE0((*first + 1) % 3) == tet.getMBE0(b);
            expect(onCorners, tet, "has a face off its corners");
            // An aligned tetrahedron belongs in slot 0 of the face and a reversed one in slot 1,
            // so two tetrahedra on one face must see it in opposite orders.
            expect(tet.isFaceAligned(i) == aligned && face.getMBE3s()[aligned ? 0 : 1] == &tet, tet,
                   "is not on the right side of a face");
            expect(encloses(tet.getBox(), face.getBox()), tet, "has a face outside its box");
        }
        if (options_.positiveTets)
            expect(tet.getSixVolume() > 0.0 && tet.getMetric() > 0.0, tet, "is flat or inverted");
        if (options_.storedMeasures)
            expect(isClose(tet.getMetric(), freshMetric(tet), 1e-4), tet, "has a stale metric");
    }

    /// The 10-node measure also stands for the linear one, as long as the edges are straight.
    static double freshMetric(const MBE3& tet) {
        double squaredEdgeSum = 0.0;
        // Uses the stored lengths, which the check of the edges has already compared with their
        // end and middle points.
        for (const MBE1* edge : tet.getMBE1s())
            squaredEdgeSum += edge->getLength() * edge->getLength();
        return quadTetQuality(tet.getNodePositions(), squaredEdgeSum);
    }

    // Counts anew by walking from the larger entities down to their parts. The vectors are indexed
    // by id and sized by the next free id, so gaps left by deleted entities do no harm and simply
    // stay 0.
    void checkCounts() {
        std::vector<int> facesAtNode(MBE0::getNextId());
        std::vector<int> tetsAtNode(MBE0::getNextId());
        std::vector<int> tetsAtEdge(MBE1::getNextId());
        for (const MBE2* face : MBE2::getRegistry())
            for (const MBE0* node : face->getMBE0s())
                ++facesAtNode[node->getId()];
        for (const MBE3* tet : MBE3::getRegistry()) {
            for (const MBE0* node : tet->getMBE0s())
                ++tetsAtNode[node->getId()];
            for (const MBE1* edge : tet->getMBE1s())
                ++tetsAtEdge[edge->getId()];
        }
        for (const MBE0* node : MBE0::getRegistry()) {
            expect(node->faceCount() == facesAtNode[node->getId()], *node, "miscounts its triangles");
            expect(node->tetCount() == tetsAtNode[node->getId()], *node, "miscounts its tetrahedra");
        }
        for (const MBE1* edge : MBE1::getRegistry())
            expect(edge->tetCount() == tetsAtEdge[edge->getId()], *edge, "miscounts its tetrahedra");
    }

    AuditOptions options_;
    std::unordered_set<const void*> live_;
    std::unordered_set<const MBE2*> listedFaces_;
    std::string faults_;
    int faultCount_ = 0;
};

} // namespace

::testing::AssertionResult auditMesh(const AuditOptions& options) {
    Audit audit(options);
    // The return value is not needed, as no further step follows and `result` reports the same
    // faults.
    audit.checkEntities();
    return audit.result();
}

::testing::AssertionResult auditSurfaceMesh(const AuditOptions& options) {
    Audit audit(options);
    // The surface check follows pointers and reads `listedFaces_`, so it is left out after a fault
    // in the entities.
    if (audit.checkEntities())
        audit.checkSurface();
    return audit.result();
}

::testing::AssertionResult auditVolumeMesh(const AuditOptions& options) {
    Audit audit(options);
    if (audit.checkEntities()) {
        audit.checkSurface();
        audit.checkVolume();
    }
    return audit.result();
}

// One tetrahedron gives 4 - 6 + 4 - 1 = 1. Entities left over from a deletion would shift the
// result.
int eulerNumber() {
    return MBE0::getCount() - MBE1::getCount() + MBE2::getCount() - MBE3::getCount();
}

double cornerVolume() {
    double volume = 0.0;
    // A positive and an inverted tetrahedron cancel out here, so a correct sum alone does not show
    // that each one is positive.
    for (const MBE3* tet : MBE3::getRegistry())
        volume += tet->getSixVolume() / 6.0;
    return volume;
}

double curvedVolume() {
    double volume = 0.0;
    for (const MBE3* tet : MBE3::getRegistry())
        volume += quadTetJacobian(tet->getNodePositions()).volume;
    return volume;
}

double surfaceArea() {
    double area = 0.0;
    // Uses the same test as the audit, so the area is also available before the volume is filled.
    for (const MBE2* face : MBE2::getRegistry())
        if (isOfSurface(*face))
            area += face->getArea();
    return area;
}

} // namespace tessara::testing
