#pragma once

#include "mesher/surface/triangulator/trial.h"

namespace tessara::mesher::triangulator {

/// The search for a new node ahead of one front edge on a surface. It goes on from one trial to the next.
class NewNodeSearch {
public:
    NewNodeSearch(Front& front, const EdgeFrame& frame, Trial& trial);

    /// Builds the node and its triangle when the current trial allows. Shortens the trial's distance when the surface
    /// does not let the node lie that far away.
    Status makeNewNode(bool& found);

private:
    bool placeApex();
    std::optional<Proposal> triangleTo(const Corner& apex) const;
    void straighten(Proposal& triangle, double fraction) const;
    double improveShape(Proposal& triangle) const;
    Status checkStraighteningIfLate(Proposal& triangle, double& quality, bool& accepted) const;
    Status spread(Proposal& triangle) const;

    Front& front_;
    const FaceSurface& face_;
    const EdgeFrame& frame_;
    Trial& trial_;
    Corner newPoint_;
    bool placed_ = true; ///< the last trial got its point onto the surface
};

} // namespace tessara::mesher::triangulator
