/*
 * Spreads a moment over the boundary triangles that a node list covers, as forces on their six
 * nodes. The triangles are found from the tetrahedra, each is sampled at six points, and the
 * samples supply the area, the centroid, the inertia and finally the forces. Using one set of
 * samples throughout makes the resultant vanish and the moment come out right to rounding, even on
 * curved faces.
 */
#include "host/solver/face_moment.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <algorithm>
#include <map>

namespace tessara::host {
namespace {

/// Corners, then the mid-side nodes of the edges 01, 12, 20.
using Tri6 = std::array<int, 6>;

// Each row lists three corners, then the mid-side nodes in the edge order of Tri6: for the face 0,
// 1, 3 they are 4, 8 and 7, since the last edge runs from 3 back to 0.
constexpr Tri6 kFacesOfTet[4] = {{0, 1, 2, 4, 5, 6}, {0, 1, 3, 4, 8, 7}, {1, 2, 3, 5, 9, 8}, {0, 2, 3, 6, 9, 7}};

struct SurfaceSample {
    Tri6 nodes;
    std::array<double, 6> shape;
    Vec3 position;
    double area;
};

/// The triangles on the mesh's boundary that have all their nodes in the list.
std::vector<Tri6> coveredTriangles(const Problem& problem, const std::vector<int>& nodes) {
    std::vector<bool> listed(problem.nodes.size());
    for (const int node : nodes)
        listed[node] = true;
    std::map<Tri6, Tri6> bySortedNodes;
    for (const Tet10& element : problem.elements) {
        for (Tri6 face : kFacesOfTet) {
            for (int& node : face)
                node = element[node];
            if (!std::ranges::all_of(face, [&](int node) { return bool(listed[node]); }))
                continue;
            // Two elements that share a face may list its nodes in different orders, so the sorted
            // nodes identify it. The second sighting removes the entry, which leaves the faces
            // that belong to one element.
            Tri6 key = face;
            std::ranges::sort(key);
            if (const auto [twin, isNew] = bySortedNodes.emplace(key, face); !isNew)
                bySortedNodes.erase(twin);
        }
    }
    std::vector<Tri6> triangles;
    triangles.reserve(bySortedNodes.size());
    for (const auto& [key, face] : bySortedNodes)
        triangles.push_back(face);
    return triangles;
}

SurfaceSample sampleAt(const Problem& problem, const Tri6& nodes, const Vec3& barycentric, double weight) {
    SurfaceSample sample{nodes, {}, Vec3::Zero(), 0.0};
    // Column a is the derivative of the position by barycentric coordinate a.
    Mat3 slopes = Mat3::Zero();
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3;
        const Vec3& corner = problem.nodes[nodes[a]];
        const Vec3& middle = problem.nodes[nodes[3 + a]];
        sample.shape[a] = barycentric[a] * (2.0 * barycentric[a] - 1.0);
        sample.shape[3 + a] = 4.0 * barycentric[a] * barycentric[b];
        sample.position += sample.shape[a] * corner + sample.shape[3 + a] * middle;
        slopes.col(a) += (4.0 * barycentric[a] - 1.0) * corner + 4.0 * barycentric[b] * middle;
        slopes.col(b) += 4.0 * barycentric[a] * middle;
    }
    // The barycentric coordinates add up to 1, so column 0 is subtracted to get two independent
    // tangents. The weights of a triangle's six samples also add up to 1, so a flat right triangle
    // with unit legs gets 0.5 in all.
    sample.area = 0.5 * weight * (slopes.col(1) - slopes.col(0)).cross(slopes.col(2) - slopes.col(0)).norm();
    return sample;
}

/// The symmetric six-point rule of degree four on every triangle.
std::vector<SurfaceSample> sampleSurface(const Problem& problem, const std::vector<Tri6>& triangles) {
    // Each pair is a share and a weight; the share 0.4459 gives the point (0.1081, 0.4459, 0.4459)
    // and its two permutations.
    constexpr double kOrbits[2][2] = {{0.445948490915965, 0.223381589678011}, {0.091576213509771, 0.109951743655322}};
    std::vector<SurfaceSample> samples;
    for (const Tri6& triangle : triangles) {
        for (const auto [share, weight] : kOrbits) {
            for (int corner = 0; corner < 3; ++corner) {
                Vec3 barycentric = Vec3::Constant(share);
                barycentric[corner] = 1.0 - 2.0 * share;
                samples.push_back(sampleAt(problem, triangle, barycentric, weight));
            }
        }
    }
    return samples;
}

} // namespace

void addMomentForces(const Problem& problem, const FaceMoment& load, NodalVectors& forces) {
    const auto samples = sampleSurface(problem, coveredTriangles(problem, load.nodes));
    if (samples.empty())
        throw NoSolution("a moment acts on no face of the mesh");

    double area = 0.0;
    Vec3 centroid = Vec3::Zero();
    for (const SurfaceSample& sample : samples) {
        area += sample.area;
        centroid += sample.area * sample.position;
    }
    centroid /= area;

    // The traction w x r has the moment I w, with I the face's tensor of inertia.
    Mat3 inertia = Mat3::Zero();
    for (const SurfaceSample& sample : samples) {
        const Vec3 arm = sample.position - centroid;
        inertia += sample.area * (arm.squaredNorm() * Mat3::Identity() - arm * arm.transpose());
    }
    const Vec3 twist = inertia.inverse() * load.moment;
    // The shape functions add up to 1 and reproduce the position, so the nodal forces keep both
    // the sum and the moment of the traction. They are added to what the vectors already hold.
    for (const SurfaceSample& sample : samples)
        for (int a = 0; a < 6; ++a)
            forces[sample.nodes[a]] += sample.area * sample.shape[a] * twist.cross(sample.position - centroid);
}

} // namespace tessara::host
