// Existing nodes as the third corner of the front edge's triangle.
#pragma once

#include "mesher/surface/triangulator/trial.h"

#include <vector>

namespace tessara::mesher::triangulator {

struct CandidateRecord : Proposal {
    double quality = 0.0;
    bool rated = false;  ///< both sides could be placed
    bool marked = false; ///< the triangle touches geometry that is off the surface, so its sides may be straightened
};

/// Places the sides to `record.apex` and measures the triangle; leaves the record unrated when a side is refused.
void rateCandidate(const FaceSurface& face, const EdgeFrame& frame, CandidateRecord& record);

/// The ratings of the nodes near one front edge, kept from one of its trials to the next.
class Candidates {
public:
    /// Forgets the ratings; for a new front edge, or after the edge has changed.
    void reset() { records_.clear(); }

    /// Finds the nodes that are good enough for this trial.
    Status rankCandidates(const FaceSurface& face, const EdgeFrame& frame, const Trial& trial);

    /// The best that `accept` takes, or null. Valid until the next ranking.
    template <class Accept>
    Status findFirst(Accept accept, const Proposal*& found) const {
        found = nullptr;
        for (const Rank& rank : ranks_) {
            bool accepted = false;
            TS_TRY(accept(records_[rank.record], accepted));
            if (accepted) {
                found = &records_[rank.record];
                break;
            }
        }
        return Status::Ok;
    }

private:
    struct Rank {
        std::int64_t grade;
        std::int32_t nodeId;
        std::size_t record;
    };

    Status addRecord(const FaceSurface& face, const EdgeFrame& frame, MBE0& node);
    void sortRanks();

    std::vector<CandidateRecord> records_;
    std::vector<Rank> ranks_;
};

} // namespace tessara::mesher::triangulator
