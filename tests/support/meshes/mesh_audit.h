#pragma once

// Checks of the whole mesh, that is of every registered entity, against a recount from scratch:
//
//     ASSERT_TRUE(auditVolumeMesh());
//     EXPECT_EQ(eulerNumber(), 1);

#include <gtest/gtest.h>

namespace tessara::testing {

struct AuditOptions {
    /// Stored qualities and metrics equal fresh ones. They need not after a linear mode or a limit has been changed.
    bool storedMeasures = true;
    /// Every tetrahedron has a positive volume and a positive metric.
    bool positiveTets = true;
};

/// Holds for any mesh, also one under construction: every reference is to a live entity and is mutual, counts and
/// orientations are right, no two entities have the same corners, lengths and boxes are current, and the attributes
/// hold live entities only.
::testing::AssertionResult auditMesh(const AuditOptions& options = {});

/// `auditMesh`, and: the triangles on model faces make closed, consistently oriented surfaces, and each is in the list
/// of its face's attribute, where that has one.
::testing::AssertionResult auditSurfaceMesh(const AuditOptions& options = {});

/// `auditSurfaceMesh`, and: a triangle on a model face has one tetrahedron, any other has two, and no node or edge is
/// without one.
::testing::AssertionResult auditVolumeMesh(const AuditOptions& options = {});

/// V - E + F - T: 1 for a solid block, 0 for a solid ring, 2 for the surface of a ball.
int eulerNumber();

/// The sum of the signed volumes of the tetrahedra's corners, and the same with their mid-side points.
double cornerVolume();
double curvedVolume();

/// The area of the triangles on model faces, with their mid-side points.
double surfaceArea();

} // namespace tessara::testing
