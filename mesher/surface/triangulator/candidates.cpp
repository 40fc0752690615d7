/*
 * Rates existing nodes as the apex of a triangle on the front edge and ranks those good enough for
 * the current trial. Ratings stay in records_ from trial to trial, while ranks_ is rebuilt by each
 * ranking and refers to records by index. Since a rating depends on the front edge, the records
 * must be reset before another edge is ranked. A node passes the cheap position tests first, then
 * has its sides placed, and is finally judged against the trial's limits.
 */
#include "mesher/surface/triangulator/candidates.h"

#include "mesher/foundation/numeric.h"

#include <tuple>

namespace tessara::mesher::triangulator {

namespace {

/// The tangents of 5, 4, 3, 2 and 1 degrees: how near to the surface normal, seen from the edge, a candidate may lie.
constexpr std::array<double, Trial::kCount> kLeastSlope{0.08748866353, 0.06992681194, 0.05240777928, 0.03492076949,
                                                        0.01745506493};

bool liesAhead(const FaceSurface& face, const EdgeFrame& frame, const Trial& trial, const Point3& point) {
    const double ahead = frame.ahead(point);
    if (!(ahead > 0.0))
        return false;
    const double above = std::abs(frame.faceNormal.dot(point - frame.mid.position));
    // A point 1 above the tangent plane must be more than 0.087 ahead under the first limit, but
    // only 0.017 under the last. Without relaxed angles or a late trial the first limit holds
    // throughout.
    return face.planarMode || ahead > above * kLeastSlope[face.relaxedAngles || frame.lateTrial ? trial.trialIndex : 0];
}

bool isWithinReach(const EdgeFrame& frame, const Trial& trial, const MBE0& node) {
    const auto isNear = [&](const Spot& spot) {
        return node.getPosition().squaredDistance(spot.position) <= square(trial.searchRadius);
    };
    // Normally the node must be near the middle and both ends of the edge. With either flag set,
    // being near the middle is enough, and a node that closes the front passes at any distance.
    if (frame.neighbourFlag || frame.closingFound)
        return frame.closesAt(node) || isNear(frame.mid);
    return isNear(frame.mid) && isNear(frame.a) && isNear(frame.b);
}

bool normalsAgree(const FaceSurface& face, const EdgeFrame& frame, const Corner& apex) {
    return face.planarMode || !apex.hasApexNormal() ||
           (frame.faceNormal.dot(apex.normal) >= face.cosMin && frame.endsAgreeWith(apex.normal, face.cosMin));
}

// Whether sides that are already edges of the mesh may be relaxed too, or only the sides still to
// be made.
enum class ExistingSides { Keep, Relax };

Status relaxSideMidPoint(SideRecord& side, const Corner& end, const Corner& apex, ExistingSides existing) {
    if (!side.edge)
        side.straighten(end.position, apex.position, kQuarterWay);
    else if (existing == ExistingSides::Relax && !side.mid.parametric)
        TS_TRY(side.relaxEdge());
    return Status::Ok;
}

Status rateRelaxed(const EdgeFrame& frame, CandidateRecord& record, ExistingSides existing) {
    TS_TRY(relaxSideMidPoint(record.sideB, frame.b, record.apex, existing));
    TS_TRY(relaxSideMidPoint(record.sideA, frame.a, record.apex, existing));
    record.quality = quadQuality(frame, record);
    return Status::Ok;
}

/// Gives a poor candidate whose corners are off the surface a second chance with straighter sides.
Status judge(const EdgeFrame& frame, const Trial& trial, CandidateRecord& record, bool& accepted) {
    accepted = false;
    if (!record.rated)
        return Status::Ok;
    if (record.quality == 0.0 && !record.apex.parametric && !record.sideA.edge && !frame.a.parametric)
        TS_TRY(rateRelaxed(frame, record, ExistingSides::Keep));

    const double leastQuality = getMesherParameter(Parameter::MinTriangleQuality);
    // Two of these cases look again at a triangle that may already be good enough, to try it with
    // relaxed sides. The new quality stays in the record, so later trials start from it.
    const bool reconsider = record.quality < trial.minQuality ||
                            (frame.closingFound && record.quality > leastQuality) ||
                            (record.marked && trial.trialIndex > 1);
    if (reconsider && record.marked)
        TS_TRY(rateRelaxed(frame, record, ExistingSides::Relax));
    // Once a closing is found, the general minimum replaces the trial's: with 0.1 and 0.5 for the
    // two, a quality of 0.2 is accepted.
    accepted = !reconsider || record.quality >= (frame.closingFound ? leastQuality : trial.minQuality);
    return Status::Ok;
}

} // namespace

void rateCandidate(const FaceSurface& face, const EdgeFrame& frame, CandidateRecord& record) {
    const auto sideTo = [&](const Corner& end, SideRecord& side) {
        const auto found = sideMidPoint(face, record.apex, end);
        side = found.value_or(SideRecord{});
        return found && (face.planarMode || face.normalAt(side.mid.uv));
    };
    // Side B is not tried when side A is refused, so the sides of an unrated record must not be
    // used.
    record.rated = sideTo(frame.a, record.sideA) && sideTo(frame.b, record.sideB);
    if (!record.rated)
        return;
    record.quality = quadQuality(frame, record);

    const auto isMarkedSide = [](const SideRecord& side) { return side.edge && isMarked(*side.edge); };
    const GeomPoint* onFace = record.apex.node->getPoint().findGeomPoint(face.faceId);
    record.marked = frame.markedEdge || isMarkedSide(record.sideA) || isMarkedSide(record.sideB) ||
                    (onFace && !onFace->isOnGeometry());
}

Status Candidates::addRecord(const FaceSurface& face, const EdgeFrame& frame, MBE0& node) {
    CandidateRecord& record = records_.emplace_back();
    TS_TRY(face.apexAt(node, record.apex));
    // A node whose normal disagrees keeps its unrated record, so later trials reject it without
    // working it out again.
    if (normalsAgree(face, frame, record.apex))
        rateCandidate(face, frame, record);
    return Status::Ok;
}

Status Candidates::rankCandidates(const FaceSurface& face, const EdgeFrame& frame, const Trial& trial) {
    ranks_.clear();
    // Only records of earlier trials are searched, which relies on nearNodes naming a node once.
    const std::size_t known = records_.size();
    for (MBE0* node : trial.near.nearNodes) {
        if (node == frame.a.node || node == frame.b.node)
            continue;
        std::size_t index = 0;
        while (index < known && records_[index].apex.node != node)
            ++index;
        if (index == known) {
            // A node refused here gets no record and is tested afresh in the next trial, whose
            // limits may be wider. A node with a record skips these tests.
            if (!liesAhead(face, frame, trial, node->getPosition()) || !isWithinReach(frame, trial, *node))
                continue;
            index = records_.size();
            TS_TRY(addRecord(face, frame, *node));
        }
        bool accepted = false;
        // The record is reached by index because adding records can move the whole vector.
        TS_TRY(judge(frame, trial, records_[index], accepted));
        if (accepted)
            ranks_.push_back({0, node->getId(), index});
    }
    sortRanks();
    return Status::Ok;
}

// Qualities are compared in steps of 1e-4 of the least, so that rounding noise does not decide; then newer nodes win.
void Candidates::sortRanks() {
    constexpr double kSteps = 10000.0;
    constexpr double kTopGrade = 4e9;
    constexpr double kLeastQuality = 1e-10;
    double least = HUGE_VAL;
    for (const Rank& rank : ranks_)
        least = std::min(least, records_[rank.record].quality);
    // Keeps the division below defined when the least quality is 0.
    least = std::max(least, kLeastQuality);
    for (Rank& rank : ranks_)
        rank.grade = static_cast<std::int64_t>(std::min(kSteps * records_[rank.record].quality / least, kTopGrade));
    std::ranges::sort(ranks_, std::greater{}, [](const Rank& rank) { return std::tuple(rank.grade, rank.nodeId); });
}

} // namespace tessara::mesher::triangulator
