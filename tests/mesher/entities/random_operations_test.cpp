// Long seeded runs of every operation that changes a mesh, with the audit all along.

#include "mesher/attributes/options.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/attach_links.h"
#include "mesher/entities/bin_links.h"
#include "mesher/entities/four_tet_collapse.h"
#include "mesher/entities/queue_links.h"
#include "mesher/entities/replacement.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <map>
#include <random>

namespace tessara::testing {
namespace {

using namespace mesher;

// A run of 20000 steps is audited 20 times. A run of exactly this many steps is audited once,
// after its last step.
constexpr int kStepsBetweenAudits = 1000;
constexpr TetQualityMode kMode = TetQualityMode::Element;

/// Draws operations, and counts those that changed the mesh.
class RandomRun {
public:
    /// Sets `changed` when it did something.
    using Operation = std::function<Status(bool& changed)>;

    // The draws below are remainders of mt19937 output, whose sequence the C++ standard fixes, so
    // a seed gives the same draws with every standard library.
    explicit RandomRun(unsigned seed) : random_(seed) {}

    // The operation is stored `weight` times, so a plain uniform draw respects the weights: with a
    // total of 49, an entry of weight 2 comes up twice in 49 draws on average. The zero entry
    // makes an operation that never succeeds show up at the end of go(). Names must differ, or two
    // operations would share one count.
    void add(const std::string& name, int weight, const Operation& operation) {
        operations_.insert(operations_.end(), weight, {name, operation});
        changes_[name] = 0;
    }

    template <class Entity>
    Entity& any() {
        // Deleted entities leave gaps in the ids, so the draw is repeated until it meets a live
        // one. With 10 ids given out and only 2 and 7 alive, four draws in five are repeated. At
        // least one entity of the class must be alive, or the loop has no end.
        for (;;)
            if (Entity* entity = Entity::findById(static_cast<std::int32_t>(random_() % Entity::getNextId())))
                return *entity;
    }

    /// Well inside the simplex.
    template <std::size_t N>
    Point3 pointIn(const std::array<Point3, N>& corners) {
        // The weights lie between 100 and 199, so no corner gets a share near zero: at least 100 /
        // 299, about 0.33, on an edge, 100 / 498, about 0.20, in a triangle and 100 / 697, about
        // 0.14, in a tetrahedron.
        Vector3 sum;
        double total = 0.0;
        for (const Point3& corner : corners) {
            const double weight = 100.0 + static_cast<double>(random_() % 100);
            sum += asVector3(corner) * weight;
            total += weight;
        }
        return asPoint3(sum / total);
    }

    // Stops at the first failure. An ASSERT inside `check` leaves only that function, so the loop
    // condition has to notice the failure, while an operation that does not return Ok leaves go()
    // at once. The trace names the operation and the step in every message.
    void go(int steps, const std::function<void()>& check) {
        for (int step = 1; step <= steps && !::testing::Test::HasFailure(); ++step) {
            const auto& [name, operation] = operations_[random_() % operations_.size()];
            SCOPED_TRACE(name + " at step " + std::to_string(step));
            bool changed = false;
            ASSERT_EQ(operation(changed), Status::Ok);
            changes_[name] += changed;
            if (step % kStepsBetweenAudits == 0)
                check();
        }
        // An operation that never changed the mesh was not tested at all, which counts as a
        // failure, except after an earlier failure, when the run was cut short and the counts mean
        // little.
        for (const auto& [name, count] : changes_)
            EXPECT_TRUE(count > 0 || ::testing::Test::HasFailure()) << name << " never happened";
    }

private:
    std::mt19937 random_;
    std::vector<std::pair<std::string, Operation>> operations_;
    std::map<std::string, int> changes_;
};

/// An operation on a random entity that is `suitable`, which has changed the mesh if the entity is gone.
template <class Entity>
RandomRun::Operation consuming(RandomRun& random, auto suitable, auto operation) {
    // The result is stored inside `random` and refers back to it, so it must not be used with
    // another run or outlive this one. An unsuitable entity uses up the step and reports no
    // change.
    return [&random, suitable, operation](bool& changed) {
        Entity& entity = random.any<Entity>();
        // The id is kept because the entity may not exist after the operation. Ids are not given
        // out twice, so finding nothing under it means that this entity went, even if others took
        // its place.
        const std::int32_t id = entity.getId();
        const Status status = suitable(entity) ? operation(entity) : Status::Ok;
        changed = !Entity::findById(id);
        return status;
    };
}

constexpr auto always = [](const auto&) { return true; };

RandomRun::Operation smoothing(RandomRun& random) {
    return [&random](bool& moved) { return random.any<MBE0>().smooth(moved, 1e-12); };
}

/// A queue and box bins that follow the entities of one class through their links.
template <class Entity, class ToQueue>
struct Followers {
    // Only entities already in the registry get their links here, so the mesh must be built first.
    // Later ones are followed only if the operations that create them are given the same links.
    Followers() {
        EXPECT_EQ(bins.init(modelBox(), GenBinsXYZ::kThreeDimensions, 0.5), Status::Ok);
        EXPECT_EQ(attachLinksAndNotify(Entity::getRegistry(), links), Status::Ok);
    }

    // The queue must hold each live entity exactly once, in whatever order, hence the sort by id
    // before the comparison with the registry.
    void expectCurrent() {
        std::vector<Entity*> queued(queue.begin(), queue.end());
        std::ranges::sort(queued, ById{});
        EXPECT_EQ(queued, Entity::getRegistry().toVector());

        // New bins are filled from the boxes as they are now and compared bin by bin, which shows
        // an entity that moved or grew without its link updating the old bins. Both sets need the
        // same arguments to init, or equal bin numbers would mean different places.
        BinsXYZ<Entity> fresh;
        ASSERT_EQ(fresh.init(modelBox(), GenBinsXYZ::kThreeDimensions, 0.5), Status::Ok);
        for (Entity* entity : queued)
            ASSERT_EQ(fresh.addToBoxBins(entity->getBox(), entity), Status::Ok);
        // The lists are compared in order, so itemsOfBin must not let the history of additions and
        // removals show in what it returns.
        for (int bin = 0; bin < bins.totalBins(); ++bin) {
            PointerList<Entity> followed, rebuilt;
            bins.itemsOfBin(bin, followed);
            fresh.itemsOfBin(bin, rebuilt);
            ASSERT_TRUE(std::ranges::equal(followed, rebuilt)) << "bin " << bin;
        }
    }

    // The links below hold references to the queue and the bins, so these two are declared first,
    // which also makes them the last to be destroyed.
    PointerQueue<Entity> queue;
    BinsXYZ<Entity> bins;
    ToQueue toQueue{queue};
    BoxBinLink<Entity> toBins{bins};
    Links links{&toQueue, &toBins};
};

/// The point lies on every model edge and face that it is classified on.
void expectOnModel(const MBPoint& point) {
    for (const GeomPoint& record : point.records()) {
        const MeshAttData& attribute = *findAttribute(record.getTopoid());
        if (!attribute.curve() && !attribute.surface())
            continue;
        // The place is sought with a copy classified on this one record, so the point of the mesh
        // is not touched.
        MBPoint copy(point.position(), record.getTopoid());
        Classification place;
        ASSERT_EQ(copy.classifyOn(record.getTopoid(), place), Status::Ok);
        EXPECT_LE(point.squaredDistanceTo(place.position), attribute.getTolerance());
    }
}

/// The mesh edges in the list of each model edge are those that lie on it.
void expectModelEdgesListed() {
    // Counts all list entries, then takes one off for each classification of a mesh edge on a
    // model edge. Lists of 3 and 2 entries give 5, and five classified edges bring that to 0.
    // holds() finds an edge missing from its list, and a remainder above 0 finds an entry that is
    // stale or doubled.
    int listed = 0;
    for (const MeshAttData* attribute : getMeshAttTable()->all())
        listed += attribute->getMBE1List() ? attribute->getMBE1List()->size() : 0;
    for (const MBE1* edge : MBE1::getRegistry()) {
        for (const Topoid topoid : edge->getClassifiedTopoids()) {
            if (topoidDimension(topoid) == kEdgeDimension) {
                EXPECT_TRUE(findAttribute(topoid)->getMBE1List()->holds(edge));
                --listed;
            }
        }
    }
    EXPECT_EQ(listed, 0);
}

// Splitting only sound elements keeps a long run clear of pieces that are flat to rounding.

bool isSound(const MBE3* tet) {
    // A missing tetrahedron counts as sound, so that the empty side of a boundary triangle does
    // not rule out a split. A regular tetrahedron scores about 20 on this scale, so 1.0 shuts out
    // only very poor shapes.
    return !tet || tet->getMetric() > 1.0;
}
bool hasSoundTets(const MBE1& edge) {
    return std::ranges::all_of(edge.getMBE3List(), isSound);
}

// The operations run long after this function has returned. They therefore copy `volume` and
// `options`, which end with it, and refer to `random` and `links`, which belong to the caller and
// must outlive the run.
void addVolumeOperations(RandomRun& random, Topoid volume, const LinkSets& links) {
    const SplitOptions options{.linkAllFaces = true};
    random.add("edge split", 2, consuming<MBE1>(random, hasSoundTets, [=, &links](MBE1& edge) {
                   SplitHalves halves;
                   return edge.split(options, links, halves);
               }));
    random.add("edge split at a point", 1, consuming<MBE1>(random, hasSoundTets, [=, &random, &links](MBE1& edge) {
                   SplitHalves halves;
                   return edge.splitAtPoint(random.pointIn(edge.getEndPositions()), options, links, halves);
               }));
    random.add("triangle split", 1,
               consuming<MBE2>(
                   random, [](const MBE2& face) { return std::ranges::all_of(face.getMBE3s(), isSound); },
                   [&](MBE2& face) { return face.splitAtPoint(random.pointIn(face.getCornerPositions()), links); }));
    random.add("tetrahedron split", 1,
               consuming<MBE3>(
                   random, [](const MBE3& tet) { return isSound(&tet); },
                   [&, volume](MBE3& tet) {
                       return tet.splitAtPoint(volume, random.pointIn(tet.getCornerPositions()), links);
                   }));
    // Each ring size is an operation with a name of its own, so go() demands that both were
    // carried out. `ring` is copied into the condition because the loop variable is gone when that
    // runs.
    for (const int ring : {3, 4})
        random.add("removal in a ring of " + std::to_string(ring), 10,
                   consuming<MBE1>(
                       random, [ring](const MBE1& edge) { return edge.tetCount() == ring; },
                       [&, volume](MBE1& edge) { return edge.removeInteriorEdge(volume, kMode, links); }));
    random.add("two-to-three swap", 10, consuming<MBE2>(random, always, [&, volume](MBE2& face) {
                   return face.swapTwoToThree(volume, kMode, links);
               }));
    // Any node may be drawn, and one that cannot be collapsed must give Ok and stay, which counts
    // as no change.
    random.add("four-tet collapse", 4, consuming<MBE0>(random, always, [&, volume](MBE0& node) {
                   return collapseFourTetNode(node, volume, kMode, links);
               }));
    random.add("smoothing", 10, smoothing(random));
}

TEST(RandomOperations, KeepAPolyhedronFilledExactly) {
    struct Case {
        Solid solid;
        TetTable table;
        double volume, area;
        int euler;
    };
    // The box has the area 2 * (6 + 6 + 4) = 32. The ring has the volume 9 - 1 = 8 and the area 2
    // * 8 for top and bottom, 12 outside and 4 in the hole, again 32.
    const Case cases[] = {{box(3, 2, 2), blockOfTets(3, 2, 2), 12, 32, 1},
                          {box(3, 3, 1).cut(box(1, 1, 1).moved({1, 1, 0})), ringOfTets(), 8, 32, 0}};
    for (const Case& c : cases) {
        MeshRun run(c.solid.model());
        run.build(c.table);
        // The order matters: the model gives the box for the bins, and the mesh must exist before
        // its tetrahedra can be followed.
        Followers<MBE3, MBE3ToElemQueue> tets;
        const LinkSets links{.tets = tets.links};
        RandomRun random(c.euler);
        addVolumeOperations(random, run.volume(), links);
        random.go(20000, [&] {
            ASSERT_TRUE(auditVolumeMesh());
            EXPECT_EQ(eulerNumber(), c.euler);
            EXPECT_NEAR(cornerVolume(), c.volume, 1e-10 * c.volume);
            EXPECT_NEAR(surfaceArea(), c.area, 1e-10 * c.area);
            expectModelEdgesListed();
            tets.expectCurrent();
        });
    }
}

TEST(RandomOperations, KeepABallOnItsSphere) {
    MeshRun run(sphere(1).model());
    run.build(octahedronOfTets(1));
    // A split does not look whether the curved pieces are valid; its callers do.
    setStrictShapeCheck(false);
    const LinkSets links;
    RandomRun random(7);
    addVolumeOperations(random, run.volume(), links);
    random.go(20000, [&] {
        // Curved pieces may turn out with no positive volume while the strict check is off, so the
        // audit does not ask for it. Volume and area are not compared either, since they change as
        // the mesh follows the sphere more closely.
        ASSERT_TRUE(auditVolumeMesh({.positiveTets = false}));
        EXPECT_EQ(eulerNumber(), 1);
        for (const MBE0* node : MBE0::getRegistry())
            expectOnModel(node->getPoint());
    });
}

bool hasSoundFaces(const MBE1* edge) {
    return std::ranges::all_of(edge->getMBE2List(), [](const MBE2* face) { return face->getQuality() > 0.2; });
}
// Looks at every triangle on the three edges, so both the face itself and those across its sides
// must be sound.
bool hasSoundNeighbours(const MBE2& face) {
    return std::ranges::all_of(face.getMBE1s(), hasSoundFaces);
}

/// A collapse leaves the geometry to its caller: no triangle may tip over or vanish, whichever end goes.
bool canCollapse(const MBE1& edge) {
    // Both ends are tried, because the collapse may remove either one.
    for (const MBE0* gone : edge.getMBE0s()) {
        for (const MBE2* face : gone->getMBE2List()) {
            const auto [a, b, c] = face->getCornerPositions();
            // The triangle as it would be after the collapse, with the corner that goes replaced
            // by the other end of the edge.
            const FaceCorners corners = withCorner(face->getMBE0s(), *gone, *edge.otherEnd(*gone));
            const Point3 p = corners[0]->getPosition(), q = corners[1]->getPosition(), r = corners[2]->getPosition();
            // The normals before and after are compared. A cosine above 0.8 lets a triangle turn
            // by at most about 37 degrees.
            const bool stays = (q - p).cross(r - p).normalized().dot((b - a).cross(c - a).normalized()) > 0.8;
            // The triangles on the edge itself are exempt, since two of their corners become one
            // and they disappear with the edge.
            if (!face->hasMBE1(edge) && !(stays && triQuality(p, q, r) > 0.05))
                return false;
        }
    }
    return true;
}

void addSurfaceOperations(RandomRun& random, const LinkSets& links) {
    random.add("edge split", 3,
               consuming<MBE1>(
                   random, [](const MBE1& edge) { return hasSoundFaces(&edge); },
                   [&](MBE1& edge) {
                       SplitHalves halves;
                       return edge.split({.linkAllFaces = true}, links, halves);
                   }));
    random.add("split into four", 1, consuming<MBE2>(random, hasSoundNeighbours, [&](MBE2& face) {
                   SplitQuarters quarters;
                   return face.splitIntoFour(true, false, links, quarters);
               }));
    random.add("triangle split", 1, consuming<MBE2>(random, hasSoundNeighbours, [&](MBE2& face) {
                   return face.splitAtPoint(random.pointIn(face.getCornerPositions()), links);
               }));
    // `done` is not looked at: a collapse counts when the edge is gone, and one that was declined
    // leaves it in place.
    random.add("collapse", 8, consuming<MBE1>(random, canCollapse, [&](MBE1& edge) {
                   bool done = false;
                   return edge.collapseInFace(0, true, links.faces, done);
               }));
    random.add("smoothing", 10, smoothing(random));
}

TEST(RandomOperations, KeepASurfaceClosed) {
    for (const bool isBall : {false, true}) {
        MeshRun run(isBall ? sphere(1).model() : box(3, 2, 2).model());
        run.buildSurface(isBall ? octahedronOfTets(1) : blockOfTets(3, 2, 2));
        setMesherOption(Option::SurfaceMode, true);
        Followers<MBE2, MBE2ToFaceQueue> faces;
        const LinkSets links{.faces = faces.links};
        RandomRun random(11);
        addSurfaceOperations(random, links);
        random.go(10000, [&] {
            ASSERT_TRUE(auditSurfaceMesh());
            // A closed surface without holes has the Euler number 2, whether it is a box or a
            // ball. The area is compared for the flat box alone, because on the ball it depends on
            // how fine the mesh is.
            EXPECT_EQ(eulerNumber(), 2);
            if (!isBall) {
                EXPECT_NEAR(surfaceArea(), 32.0, 1e-9);
                for (const MBE0* node : MBE0::getRegistry())
                    expectOnModel(node->getPoint());
            }
            expectModelEdgesListed();
            faces.expectCurrent();
        });
    }
}

TEST(RandomOperations, KeepAWireFrameListedWhileItShrinks) {
    for (unsigned seed = 0; seed < 4; ++seed) {
        MeshRun run(prism({{0, 0}, {2, 0}, {0, 2}}, 2).model());
        run.buildWireFrame();
        RandomRun random(seed);
        random.add("edge split", 2, consuming<MBE1>(random, always, [](MBE1& edge) {
                       SplitHalves halves;
                       return edge.split({}, {}, halves);
                   }));
        // Written out instead of using consuming(), because collapseShortEdge reports for itself
        // whether it collapsed and the mesh is to be audited after every attempt, not just every
        // 1000 steps.
        random.add("collapse", 3, [&](bool& collapsed) {
            MBE1& edge = random.any<MBE1>();
            // An edge with an end that no other edge shares is left alone. This is read before the
            // collapse, after which the edge may no longer exist.
            const bool hasLooseEnd = edge.getMBE0(0)->edgeCount() == 1 || edge.getMBE0(1)->edgeCount() == 1;
            const Status status = hasLooseEnd ? Status::Ok : edge.collapseShortEdge(collapsed, 10.0);
            EXPECT_TRUE(auditMesh());
            return status;
        });
        // The list check runs just once, after the last step.
        random.go(kStepsBetweenAudits, expectModelEdgesListed);
    }
}

} // namespace
} // namespace tessara::testing
