#pragma once

// The boundary surface of the mesh: the element faces that belong to one element only. Cuts replace its faces by
// their clipped parts; a rebuild finds the whole surface again and refreshes every other display.

#include "postgfx/polygon.h"
#include "postgfx/post_display.h"

namespace tessara::postgfx {

class ExteriorFaceDisplay final : public PostDisplay {
public:
    explicit ExteriorFaceDisplay(PostModel& model) : PostDisplay(model) {}

    /// Finds the faces, keeps a copy of them as first found, and stores the normals of their sub-triangles.
    void build();
    /// Finds the faces again, which takes every cut away, and refreshes the other displays.
    void rebuild();

    void setCoordinates(const double* coordinates, std::int32_t force) override;
    void drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) override;
    std::int32_t kind() const override { return post_display::kExteriorFaces; }

    /// The faces as they are now, cut where cuts pass.
    PolygonList& faces() { return faces_; }
    const PolygonList& faces() const { return faces_; }
    /// The faces as first found.
    const PolygonList& savedFaces() const { return savedFaces_; }

private:
    void findFaces();
    void storeSubTriangleNormals();

    PolygonList faces_;
    PolygonList savedFaces_;
};

} // namespace tessara::postgfx
