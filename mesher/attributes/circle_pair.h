#pragma once

#include "mesher/attributes/mesh_att_data.h"
#include "mesher/geometry/circular_curve.h"

#include <cmath>
#include <optional>

namespace tessara::mesher {

/// The two circles or arcs that bound a band, a washer or a pin.
struct CirclePair {
    const CircularCurve& first;
    const CircularCurve& second;

    /// Nothing unless both entities are edges on circles.
    static std::optional<CirclePair> of(const MeshAttData& a, const MeshAttData& b) {
        const auto* circleA = dynamic_cast<const CircularCurve*>(a.curve());
        const auto* circleB = dynamic_cast<const CircularCurve*>(b.curve());
        if (!circleA || !circleB)
            return std::nullopt;
        return CirclePair{*circleA, *circleB};
    }

    double centreDistance() const { return first.centre().distance(second.centre()); }
    double radiusDifference() const { return std::abs(first.radius() - second.radius()); }
    double largerRadius() const { return std::max(first.radius(), second.radius()); }
    /// The straight distance from one circle to the other, when they share their axis.
    double width() const { return std::hypot(centreDistance(), radiusDifference()); }
    /// The cosine of the angle between the normals; negative when the circles turn opposite ways.
    double normalCosine() const { return first.normal().dot(second.normal()); }
};

} // namespace tessara::mesher
