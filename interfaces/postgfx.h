#pragma once

// The display-model server: a nodal result over a mesh of 10-node tetrahedra, prepared for a renderer of the host.
//
// The host creates the server, asks it for ITSPostModel, makes a model of its mesh, lends it node coordinates and
// nodal values, and has one of seven displays drawn through a renderer of its own. Coordinates and values stay the
// host's arrays: the model reads them on every draw and never frees them, so the host releases them from the model
// before it frees them.

#include "interfaces/mesh.h"
#include "interfaces/xyz.h"
#include "platform/com.h"

#include <array>
#include <cstdint>
#include <span>

namespace tessara {

inline constexpr CLSID CLSID_PostGfxServer = makeGuid("1B56DE58-7F92-11D0-A741-080036430E03");

/// The element kind of a mesh of 10-node tetrahedra; models of other kinds have no faces to show.
inline constexpr std::int32_t kPostElementTet10 = 2;

/// The seven displays of a model.
namespace post_display {
/// The boundary surface of the mesh, with the caps of the cuts.
inline constexpr std::int32_t kExteriorFaces = 1;
/// The sharp edges of the boundary surface and the outlines that cuts leave on it.
inline constexpr std::int32_t kFeatureEdges = 2;
/// Planes that take away what lies on their normal's side; the caps are drawn with the exterior faces, so
/// selecting the cuts leaves the exterior faces current.
inline constexpr std::int32_t kCuts = 3;
/// The section of the mesh with a plane.
inline constexpr std::int32_t kSection = 4;
/// The surfaces inside the solid on which the value equals given levels.
inline constexpr std::int32_t kIsoSurfaces = 5;
/// The surface and the material whose value lies in a band.
inline constexpr std::int32_t kValueBand = 6;
/// The segments of a straight line inside the mesh.
inline constexpr std::int32_t kProbeLine = 7;
} // namespace post_display

/// How `draw` sends a display to the renderer. Each display answers those of the modes that suit it.
namespace post_draw_mode {
/// Whole polygons, shaded: the exterior faces, the caps and the section.
inline constexpr std::int32_t kPolygons = 0;
/// Flat triangles, shaded: the exterior faces, the caps and the value band.
inline constexpr std::int32_t kTriangles = 1;
/// Triangles coloured by the scaled values: the exterior faces and the section.
inline constexpr std::int32_t kColoured = 2;
/// Nothing is drawn: the polygons are sorted into the pick grid.
inline constexpr std::int32_t kPicking = 20;
} // namespace post_draw_mode

/// How `setNodalValues` treats new values.
namespace post_value_mode {
/// Maps the values onto the colour scale.
inline constexpr std::int32_t kRescale = 0;
/// Finds the values' maximum and minimum; the scaled values stay as they were.
inline constexpr std::int32_t kFindRange = 1;
/// Only keeps the array; iso-surfaces are rebuilt at their given levels at the next draw.
inline constexpr std::int32_t kKeepLevels = 2;
} // namespace post_value_mode

/// The colour scales of `setColourScale`.
namespace post_colour_scale {
/// Scaled values run from 0 to 9.
inline constexpr std::int32_t kTenSteps = 1;
/// Scaled values run from 0 to 4.
inline constexpr std::int32_t kFiveSteps = 2;
} // namespace post_colour_scale

/// The displays whose polygons `preparePicking` sorts into its grid. These codes are not the display kinds.
namespace post_pick_display {
inline constexpr std::int32_t kExteriorFaces = 1;
inline constexpr std::int32_t kFeatureEdges = 2;
inline constexpr std::int32_t kSection = 3;
inline constexpr std::int32_t kIsoSurfaces = 4;
inline constexpr std::int32_t kCuts = 5;
inline constexpr std::int32_t kProbeLine = 6;
} // namespace post_pick_display

/// The answers of `pick`.
namespace post_pick {
inline constexpr std::int32_t kNothing = 0;
inline constexpr std::int32_t kNewPick = 1;
inline constexpr std::int32_t kSameAsBefore = 2;
} // namespace post_pick

/// What the display models draw with: an object of the host, handed to `draw`, `setColourScale` and
/// `preparePicking`. Positions are in the coordinates of the model's mesh (the array the host lends), with an offset
/// of `draw` added where a display says so; screen coordinates are those of `pick`.
///
/// Polygons are two-sided and of either winding. The vectors that come with them are zero, a unit normal of the
/// polygon or its triangle, or null: a renderer that shades computes its own normals.
class PostRenderer {
public:
    virtual ~PostRenderer() = default;

    /// One line segment: a feature edge, or a piece of one.
    virtual void drawSegment(const Xyz& from, const Xyz& to) = 0;
    /// The point the view is seen from (an orthographic view may give any point on the line of sight, on the
    /// viewer's side). `getEyePoint` minus `getTargetPoint` points at the viewer.
    virtual void getEyePoint(Xyz& point) = 0;
    /// The point the view looks at.
    virtual void getTargetPoint(Xyz& point) = 0;
    /// One flat polygon, its corners in order around it; one vector for each corner.
    virtual void drawPolygon(std::span<const Xyz> positions, std::span<const Xyz> vectors) = 0;
    /// Comes before the exterior faces of a draw.
    virtual void beginExteriorFaces() = 0;
    /// Separates groups of drawing: it comes before the exterior faces when there are cuts, after the faces, before
    /// the caps as a whole and before each cap, and before a section, the iso-surfaces or a band. It may be ignored.
    virtual void beginGroup() = 0;
    /// One triangle coloured by its scaled values, interpolated across it. The values lie on the scale that the last
    /// `setColourScale` chose: 0 to 9 for post_colour_scale::kTenSteps, 0 to 4 for kFiveSteps. `vectors` may be null.
    virtual void drawColouredTriangle(const std::array<Xyz, 3>& corners, const std::array<double, 3>& scaledValues,
                                      const std::array<Xyz, 3>* vectors) = 0;
    /// Chooses the colour scale: one of post_colour_scale, with the argument that the host gave `setColourScale`.
    virtual void setColourScale(std::int32_t scaleType, std::int32_t hostArgument) = 0;
    /// Projects a point of the mesh's coordinates onto the screen: x and y in the screen units of `pick`, then a
    /// depth, smaller for what is nearer the viewer.
    virtual void project(const Xyz& point, Xyz& screen) = 0;
};

/// A polygon of one of the model's displays. Its form is the model's own.
class PostPolygon;

/// The server's identity; it has no operations of its own.
class ITSPostGfxServer : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("350FFD5C-7F92-11D0-A741-080036430E03");

protected:
    ~ITSPostGfxServer() = default;
};

/// The current display model of the server, and everything that can be done with it. Without a current model every
/// operation after `createModel` does nothing and answers the value its comment gives "without a model".
class ITSPostModel : public IUnknown {
public:
    static constexpr IID kIid = makeGuid("5FB2CAD0-7F92-11D0-A741-080036430E03");

    /// Replaces the current model, with all its displays, by a model of the mesh, whose nodes and elements it copies.
    /// 1 made; 0 failed, leaving no model.
    virtual std::int32_t createModel(std::int32_t elementKind, ITSMesh* mesh) = 0;
    /// Lends the model one value for each node (see post_value_mode). 1; 0 without a model.
    virtual std::int32_t setNodalValues(const double* values, std::int32_t mode) = 0;
    /// Lends the model x, y and z for each node, and widens the bounding box by them unless it has one already and
    /// `force` is 0. 1; 0 without a model.
    virtual std::int32_t setNodeCoordinates(const double* coordinates, std::int32_t force) = 0;
    /// Forgets the coordinates; nothing is drawn or picked until new ones are lent.
    virtual void releaseCoordinates() = 0;
    /// Forgets the values.
    virtual void releaseValues() = 0;
    /// Selects the display kind as `selectDisplay` does and draws the current display in a post_draw_mode. Some
    /// displays add `offset` (three doubles, or null) to what they draw.
    virtual void draw(PostRenderer* renderer, std::int32_t kind, std::int32_t mode, const double* offset) = 0;
    /// Makes the display (and those it rests on) when missing and makes it current. 1 done; 0 refused (no
    /// coordinates, no values for iso-surfaces, or a kind outside post_display).
    virtual std::int32_t selectDisplay(std::int32_t kind) = 0;
    /// -1 when there is none, or without a model.
    virtual std::int32_t currentDisplayKind() = 0;
    /// Selects the iso-surfaces and spreads `count` levels (0 to 30) evenly over the value range. 1; 0 without a
    /// model or with a count out of range.
    virtual std::int32_t setAutoLevels(std::int32_t count) = 0;
    /// Selects the iso-surfaces at the given levels (0 to 30 of them). 1; 0 without a model or with a count out of
    /// range.
    virtual std::int32_t setLevels(std::int32_t count, const double* levels) = 0;
    /// Selects the value band and sets it; a low above the high changes nothing. 1; 0 without a model.
    virtual std::int32_t setValueBand(double low, double high) = 0;
    /// Maps the values from low..high onto a post_colour_scale and tells the renderer. `rescale` 1 maps them at once.
    virtual void setColourScale(std::int32_t scaleType, std::int32_t hostArgument, PostRenderer* renderer, double low,
                                double high, std::int32_t rescale) = 0;
    /// Selects the section and sets its plane; the section appears with `setSectionOffset`. The normal's side is
    /// above the plane. A zero normal or reference direction changes nothing. 1; 0 without a model.
    virtual std::int32_t setSectionPlane(const Xyz& point, const Xyz& normal, const Xyz& reference) = 0;
    /// Selects the section and moves it this far along the plane's normal. 1; 0 without a model.
    virtual std::int32_t setSectionOffset(double offset) = 0;
    /// Selects the cuts and adds one: every display loses what lies on the normal's side of the plane, and the
    /// exterior faces gain the cap. A plane met before, or a zero normal or reference, changes nothing. 1; 0 without a
    /// model.
    virtual std::int32_t addCut(const Xyz& point, const Xyz& normal, const Xyz& reference) = 0;
    /// Selects the cuts and takes the newest away. 1 done; 0 without a cut, coordinates or a model.
    virtual std::int32_t removeLastCut() = 0;
    /// Selects the probe line and lays it through the mesh. 1; 0 without a model.
    virtual std::int32_t setProbeLine(const Xyz& point, const Xyz& direction) = 0;
    /// Finds the exterior faces again, which takes every cut away, and refreshes the other displays. 1; 0 without a
    /// model.
    virtual std::int32_t rebuildDisplays() = 0;
    /// The bounding box of all coordinates lent so far. 1; 0 without coordinates or a model.
    virtual std::int32_t getBounds(double& xMin, double& xMax, double& yMin, double& yMax, double& zMin,
                                   double& zMax) = 0;
    /// The middle of the bounding box.
    virtual void getCentre(Xyz& centre) = 0;
    /// -1 without a model.
    virtual std::int32_t nodeCount() = 0;
    /// -1 without a model.
    virtual std::int32_t elementCount() = 0;
    /// The host's array as lent; null without one or without a model.
    virtual const double* coordinates() = 0;
    /// The host's array as lent; null without one or without a model.
    virtual const double* values() = 0;
    /// The range that post_value_mode::kFindRange found or that was set; 0.0 without a model.
    virtual double maxValue() = 0;
    virtual double minValue() = 0;
    virtual void setMaxValue(double value) = 0;
    virtual void setMinValue(double value) = 0;
    /// Projects the nodes through the renderer and lays a grid of `cellCount` cells (1 to 50) across the taller
    /// side of the screen for the display of a post_pick_display code. Its polygons enter the grid with a draw in
    /// post_draw_mode::kPicking.
    virtual void preparePicking(std::int32_t displayCode, PostRenderer* renderer, std::int32_t cellCount) = 0;
    /// Finds the nearest polygon, or a polygon's corner, under a rectangle of the screen centred at (x, y). A
    /// post_pick answer; 0 without a model.
    virtual std::int32_t pick(std::int32_t unused, double x, double y, double width, double height) = 0;
    /// Adds the current pick to the selection.
    virtual void selectPicked() = 0;
    /// Takes the current pick out of the selection.
    virtual void deselectPicked() = 0;
    virtual void clearSelection() = 0;
    /// Empties the grid and forgets its screen bounds.
    virtual void resetPicking() = 0;
    /// The screen rectangle around the picked polygon, with a margin of two units; a picked corner writes nothing.
    virtual void pickRectangle(std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height) = 0;
    /// The value at the picked point. 1 when one was written; 0 without a pick, values or a model.
    virtual std::int32_t pickedValue(double* value) = 0;
    /// Puts one polygon of the display being picked into the grid.
    virtual void addPickPolygon(PostPolygon* polygon) = 0;
    /// Writes the mesh and results as the text files base name plus ".elt" (elements), ".nod" (coordinates),
    /// ".sol" (`componentCount` arrays of one value for each node) and ".dof" (three displacements for each node).
    /// 1 written; 0 when a file cannot be opened, without coordinates, or without a model.
    virtual std::int32_t exportPostFiles(const char* baseName, std::int32_t componentCount, const double* displacements,
                                         const double* const* components) = 0;

protected:
    ~ITSPostModel() = default;
};

} // namespace tessara
