/*
 * Fills a volume with tetrahedra by handing its boundary to `TSTetMesher` and turning the result
 * into mesh entities. The boundary goes out as plain arrays with nodes numbered from 1, and
 * `NodeTable` ties those numbers to entities in both directions. Created nodes join the table
 * first, then the tetrahedra are built, and those outside the volume are removed again. When the
 * kit fails, `retryFlag` is set and success returned, so callers must read the flag before using
 * the list; a cancel during the kit's run, or a failure while entities are built, is returned as a
 * failure.
 */
#include "mesher/volume/kit/kit_fill.h"

#include "mesher/attributes/debug_stream.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/gather.h"
#include "mesher/entities/queue_links.h"
#include "mesher/volume/kit/ts_tet_mesher.h"
#include "mesher/volume/pipeline/boundary_stats.h"
#include "mesher/volume/pipeline/finish_volume.h"

#include <limits>

namespace tessara::mesher {

namespace {

/// The nodes by the kit's numbers less one: those of the boundary by ascending id, then the created ones.
using NodeTable = std::vector<MBE0*>;

constexpr int kPercentAtNodes = 85;
constexpr int kPercentAtTets = 90;
constexpr int kPercentAtEnd = 100;

Status reportShare(int from, int to, std::int64_t done, std::int64_t count) {
    // `done` is 64 bits wide, so the product is too. With 50 of 100 done between 85 and 90 this
    // reports 85 + 250 / 100 = 87. `count` must not be 0, which holds inside the loops that call
    // this.
    return reportProgress(from + static_cast<int>((to - from) * done / count), stage::kFillVolume);
}

// With meanCross 0.433 and sixVolume 100.5 the length is about 1 and the estimate 30 * 100 = 3000.
// A sixVolume below the cube of the length gives 0, as does a NaN, and a huge or infinite estimate
// is cut to the largest 32-bit number.
std::int32_t estimateTets(const BoundaryStats& stats) {
    constexpr double kFourOverRootThree = 2.309401077, kAllowance = 30.0;
    const double length = std::sqrt(stats.meanCross * kFourOverRootThree);
    const double estimate = kAllowance * std::trunc(stats.sixVolume / (length * length * length));
    return estimate > 0.0
               ? static_cast<std::int32_t>(std::min<double>(estimate, std::numeric_limits<std::int32_t>::max()))
               : 0;
}

void appendCoordinates(std::vector<double>& coordinates, const Point3& point) {
    coordinates.insert(coordinates.end(), {point.x, point.y, point.z});
}

TetMesherInput describeBoundary(const PointerList<MBE2>& faces, const NodeTable& nodes, const ExtraPointMap& extras) {
    TetMesherInput input;
    for (const MBE0* node : nodes)
        appendCoordinates(input.nodes, node->getPosition());
    for (const MBE2* face : faces) {
        std::array<MBE0*, 3> corners = face->getMBE0s();
        // Reversed, so that triangles growing on either side reach the kit turned the same way
        // towards the space to fill.
        if (face->canGrowOnSide(0))
            std::swap(corners[1], corners[2]);
        for (MBE0* corner : corners) {
            // The search needs the table in ascending id order with each corner in it, which holds
            // while it has only the boundary's nodes. The first node gets the number 1.
            const auto place = std::lower_bound(nodes.begin(), nodes.end(), corner, ById{});
            input.triangles.push_back(static_cast<std::int32_t>(place - nodes.begin()) + 1);
        }
    }
    for (const auto& [key, extra] : extras) {
        appendCoordinates(input.extraPoints, extra.position);
        input.extraValues.push_back(extra.value);
    }
    return input;
}

/// Each triple is written last to first.
void traceTriples(const char* label, const auto& numbers) {
    for (std::size_t i = 0; i < numbers.size(); i += 3)
        debugStream() << label << i / 3 << " " << numbers[i + 2] << ", " << numbers[i + 1] << ", " << numbers[i]
                      << '\n';
}

void traceInput(const TetMesherInput& input) {
    debugStream() << " Number Of Nodes In = " << input.nodeCount() << '\n';
    traceTriples(" Node ", input.nodes);
    traceTriples(" Face ", input.triangles);
    debugStream().flush();
}

Status makeInteriorNodes(Topoid volume, const TSTetMesher& kit, NodeTable& nodes) {
    if (kit.pointCount > 0)
        TS_TRY(reportProgress(kPercentAtNodes, stage::kFillVolume));
    for (std::int32_t i = 0; i < kit.pointCount; ++i) {
        const double* xyz = &kit.points[3 * static_cast<std::size_t>(i)];
        const Point3 position(xyz[0], xyz[1], xyz[2]);
        MBE0* node = position.isFinite() ? MBE0::init(std::make_unique<MBPoint>(position, volume)) : nullptr;
        if (!node)
            return fail();
        // Appended in the kit's order, so that the place in the table matches the kit's number for
        // the node.
        nodes.push_back(node);
        TS_TRY(reportShare(kPercentAtNodes, kPercentAtTets, i, kit.pointCount));
    }
    return Status::Ok;
}

/// The tetrahedra on sides that may not grow, and the link that queues them, which is taken off again at the end.
class OutsideTets {
public:
    OutsideTets() = default;
    OutsideTets(const OutsideTets&) = delete;
    OutsideTets& operator=(const OutsideTets&) = delete;
    // Runs on each way out of `buildEntities`. It clears the links of every registered
    // tetrahedron, since `link_` and `queue_` end with this object.
    ~OutsideTets() {
        for (MBE3* tet : MBE3::getRegistry())
            tet->clearLinks();
    }

    LinkSets links() { return {.tets = {&link_}}; }
    PointerQueue<MBE3>& queue() { return queue_; }

private:
    PointerQueue<MBE3> queue_;
    MBE3ToBadTetQueue link_{queue_};
};

Status makeTets(Topoid volume, const TSTetMesher& kit, const NodeTable& nodes, const LinkSets& links,
                PointerList<MBE3>& tets) {
    tets.reserve(kit.tetCount);
    auto number = kit.tets.begin();
    for (std::int32_t t = 0; t < kit.tetCount; ++t) {
        std::array<MBE0*, 4> corners;
        for (MBE0*& corner : corners) {
            // Numbers run from 1 to the size of the table; one outside that range fails before it
            // is used as an index. The iterator moves on by four for each tetrahedron.
            if (*number < 1 || *number > std::ssize(nodes))
                return fail();
            corner = nodes[static_cast<std::size_t>(*number++ - 1)];
        }
        MBE3* tet = MBE3::init(volume, corners, links);
        if (!tet) {
            for (const MBE0* corner : corners)
                noteFailureAt(*corner);
            return fail();
        }
        tets.append(tet);
        TS_TRY(reportShare(kPercentAtTets, kPercentAtEnd, t, kit.tetCount));
    }
    return Status::Ok;
}

bool isInterior(const MBE2& face) {
    return topoidDimension(face.getTopoid()) == kVolumeDimension;
}

/// Releases the queued tetrahedra and all that can be reached from them without passing the boundary: the kit may
/// have filled the cavities too.
Status removeOutsideTets(PointerList<MBE3>& tets, PointerQueue<MBE3>& outside) {
    // Releasing deletes tetrahedra, so the list is kept as ids and emptied; the survivors are
    // looked up afterwards and keep their order.
    std::vector<std::int32_t> ids;
    for (const MBE3* tet : tets)
        ids.push_back(tet->getId());
    tets.reset();

    while (MBE3* tet = outside.popFront()) {
        TS_TRY(tet->notify(MBEEvent::ForgetHandle));
        // The neighbours are queued before the release, while the triangles still lead to them. A
        // boundary triangle stops the spread.
        for (const MBE2* face : tet->getMBE2s())
            if (MBE3* neighbour = face->otherMBE3(*tet); neighbour && isInterior(*face))
                TS_TRY(neighbour->notify(MBEEvent::BadTet));
        TS_TRY(tet->release());
    }

    for (const std::int32_t id : ids)
        if (MBE3* tet = MBE3::findById(id))
            tets.append(tet);
    return Status::Ok;
}

Status buildEntities(Topoid volume, const TSTetMesher& kit, NodeTable& nodes, PointerList<MBE3>& tets) {
    TS_TRY(makeInteriorNodes(volume, kit, nodes));

    // A curved boundary may invalidate a tetrahedron that is sound on its corners; the improvement repairs that.
    MBE1::setLinearMode(false);
    MBE2::setLinearMode(false);
    setStrictShapeCheck(false);
    entityModes.strictGrowthCheck = false;
    TS_TRY(reportProgress(kPercentAtTets, stage::kFillVolume));

    OutsideTets outside;
    TS_TRY(makeTets(volume, kit, nodes, outside.links(), tets));
    // Every node, given or created, must be used. This is checked before the removal, which may
    // take all the tetrahedra of a node in a cavity.
    if (std::ranges::any_of(nodes, [](const MBE0* node) { return node->tetCount() == 0; }))
        return fail();
    if (!outside.queue().empty())
        TS_TRY(removeOutsideTets(tets, outside.queue()));
    return Status::Ok;
}

} // namespace

Status meshVolumeDelaunay(Topoid volume, const PointerList<MBE2>& boundaryFaces, bool& retryFlag,
                          PointerList<MBE3>& tets) {
    retryFlag = false;
    BoundaryStats stats;
    TS_TRY(startVolumeFill(volume, boundaryFaces, stats));

    TS_TRY(runTetMesher(volume, estimateTets(stats), boundaryFaces, ExtraPointMap{}, retryFlag, tets));
    if (!retryFlag)
        TS_TRY(finishVolumeMesh(volume, tets));
    return Status::Ok;
}

Status runTetMesher(Topoid volume, std::int32_t tetEstimate, const PointerList<MBE2>& boundaryFaces,
                    const ExtraPointMap& extraPointMap, bool& retryFlag, PointerList<MBE3>& tets) {
    const PointerList<MBE0> boundaryNodes = gatherMBE0sOfMBE2List(boundaryFaces);
    NodeTable nodes(boundaryNodes.begin(), boundaryNodes.end());
    const TetMesherInput input = describeBoundary(boundaryFaces, nodes, extraPointMap);

    TSTetMesher kit;
    retryFlag = kit.init(runState().progress, input, tetEstimate) != Status::Ok;
    if (retryFlag)
        return Status::Ok;
    if (isDebugOn())
        traceInput(input);
    if (kit.run(input) != Status::Ok) {
        // A cancel is no reason to try again and is passed on as a failure.
        retryFlag = !runState().cancelFlag;
        return retryFlag ? Status::Ok : fail();
    }

    TS_TRY(buildEntities(volume, kit, nodes, tets));
    // The triangles of the boundary and of every tetrahedron left are checked before the strict
    // checks, turned off in `buildEntities`, come back on.
    TS_TRY(checkFilled(boundaryFaces));
    for (const MBE3* tet : tets)
        TS_TRY(checkFilled(tet->getMBE2s()));

    entityModes.strictGrowthCheck = true;
    setStrictShapeCheck(true);
    announceProgress(kPercentAtEnd, stage::kFillVolume);
    return Status::Ok;
}

} // namespace tessara::mesher
