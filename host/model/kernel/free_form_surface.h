#pragma once

#include "host/model/kernel/parameter_box.h"

#include <GeomAdaptor_Surface.hxx>
#include <vector>

namespace tessara::host {

/// A rectangle of any kernel surface, with normals and nearest points everywhere on it, poles and seams included.
class FreeFormSurface {
public:
    FreeFormSurface(const Handle(Geom_Surface) & surface, const ParameterBox& box);

    gp_Pnt point(const gp_XY& uv) const { return surface_.Value(uv.X(), uv.Y()); }
    /// Along Su x Sv; at a pole, the limit from inside the box.
    gp_Dir normal(const gp_XY& uv) const;
    /// The parameters of the nearest point. Any guess will do; a good one saves time and chooses the side of a seam.
    gp_XY nearest(const gp_Pnt& target, const gp_XY& guess) const;

private:
    struct Foot {
        gp_XY uv;
        double squaredDistance = HUGE_VAL;
        bool isSettled = false; ///< The descent ended in a true minimum.
    };

    gp_Vec areaVector(const gp_XY& uv) const;
    gp_XY cellMiddle(int cell) const;
    /// The cells that are nearer to `target` than all their neighbours, the nearest first.
    const std::vector<int>& valleys(const gp_Pnt& target) const;
    gp_XY newtonStep(const gp_Pnt& target, const gp_XY& uv) const;
    Foot descend(const gp_Pnt& target, const gp_XY& start) const;

    GeomAdaptor_Surface surface_;
    ParameterBox box_;
    int uCells_;
    int vCells_;
    std::vector<gp_Pnt> samples_; ///< At the cells' middles, and so never on a pole or a seam; v runs fastest.
    double size_ = 0;
    double middleArea_ = 0;
    mutable std::vector<double> squaredDistances_;
    mutable std::vector<int> valleys_;
};

} // namespace tessara::host
