/*
 * Serves the display model to a host through COM. getClassObject() hands out a factory, the
 * factory makes a server object, and the server answers requests for ITSPostModel with an
 * interface object embedded in it. That interface forwards its operations to the one model the
 * server owns, mostly through act(), which also turns exceptions into a fallback result.
 * createModel() has to succeed before the other operations have a model to work on. Two global
 * counts decide whether the library may be unloaded.
 */
#include "postgfx/server.h"

#include "platform/server.h"
#include "postgfx/cut_display.h"
#include "postgfx/exterior_faces.h"
#include "postgfx/iso_surfaces.h"
#include "postgfx/post_model.h"
#include "postgfx/probe_line.h"
#include "postgfx/section_display.h"
#include "postgfx/value_band.h"

#include <memory>
#include <new>

namespace tessara::postgfx {
namespace {

/// Server objects ever made, never lowered, so that the library stays once it has served; and locks held.
struct ServerCounts {
    int objects = 0;
    int locks = 0;
};
// Shared by all factories: CreateInstance() raises objects, LockServer() moves locks, and
// canUnloadNow() reads both.
ServerCounts counts;

class PostGfxServer;

/// Answers the identity and the interface itself with a new reference; E_NOINTERFACE for anything else.
template <class Interface>
HRESULT answerAs(Interface* self, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IUnknown::kIid && iid != Interface::kIid)
        return E_NOINTERFACE;
    *object = self;
    // Taken through self, so for the model interface the reference lands on the server's count.
    self->AddRef();
    return S_OK;
}

/// Every operation lands on the owner's current model; without one it answers as the interface says.
class PostModelInterface final : public ITSPostModel {
public:
    explicit PostModelInterface(PostGfxServer& owner) : owner_(owner) {}

    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    std::int32_t createModel(std::int32_t elementKind, ITSMesh* mesh) override;
    std::int32_t setNodalValues(const double* values, std::int32_t mode) override {
        // The comma expression drops whatever the call gives and yields 1, so 1 means that a model
        // existed and nothing was thrown. It says nothing about what the model did with the
        // values.
        return act(0, [&](PostModel& m) { return (m.setNodalValues(values, mode), 1); });
    }
    std::int32_t setNodeCoordinates(const double* coordinates, std::int32_t force) override {
        return act(0, [&](PostModel& m) { return (m.setNodeCoordinates(coordinates, force), 1); });
    }
    void releaseCoordinates() override {
        act(0, [](PostModel& m) { return (m.releaseCoordinates(), 0); });
    }
    void releaseValues() override {
        act(0, [](PostModel& m) { return (m.releaseValues(), 0); });
    }
    void draw(PostRenderer* renderer, std::int32_t kind, std::int32_t mode, const double* offset) override {
        act(0, [&](PostModel& m) { return (m.draw(renderer, kind, mode, offset), 0); });
    }
    std::int32_t selectDisplay(std::int32_t kind) override {
        return act(0, [&](PostModel& m) { return m.selectDisplay(kind); });
    }
    std::int32_t currentDisplayKind() override {
        return act(-1, [](PostModel& m) { return m.currentDisplayKind(); });
    }
    std::int32_t setAutoLevels(std::int32_t count) override {
        // Here the display's own result goes back to the host, where many other operations answer
        // a plain 1 once they have run.
        return onDisplay(post_display::kIsoSurfaces, &PostModel::isoSurfaces,
                         [&](IsoSurfaceDisplay& d) { return d.setAutoLevels(count); });
    }
    std::int32_t setLevels(std::int32_t count, const double* levels) override {
        return onDisplay(post_display::kIsoSurfaces, &PostModel::isoSurfaces,
                         [&](IsoSurfaceDisplay& d) { return d.setLevels(count, levels); });
    }
    std::int32_t setValueBand(double low, double high) override {
        // A band with low > high changes nothing and still answers 1, as setValueBand() reports no
        // result.
        return onDisplay(post_display::kValueBand, &PostModel::valueBand,
                         [&](ValueBandDisplay& d) { return (d.setValueBand(low, high), 1); });
    }
    void setColourScale(std::int32_t scaleType, std::int32_t hostArgument, PostRenderer* renderer, double low,
                        double high, std::int32_t rescale) override {
        act(0,
            [&](PostModel& m) { return (m.setColourScale(scaleType, hostArgument, renderer, low, high, rescale), 0); });
    }
    std::int32_t setSectionPlane(const Xyz& point, const Xyz& normal, const Xyz& reference) override {
        // The answer is also 1 when the display turns the plane down, for example for a zero
        // normal.
        return onDisplay(post_display::kSection, &PostModel::section,
                         [&](SectionDisplay& d) { return (d.setSectionPlane(point, normal, reference), 1); });
    }
    std::int32_t setSectionOffset(double offset) override {
        // Needs a plane set before it; without one the display does nothing, and the answer is
        // still 1.
        return onDisplay(post_display::kSection, &PostModel::section,
                         [&](SectionDisplay& d) { return (d.setSectionOffset(offset), 1); });
    }
    std::int32_t addCut(const Xyz& point, const Xyz& normal, const Xyz& reference) override {
        return onDisplay(post_display::kCuts, &PostModel::cuts,
                         [&](CutDisplay& d) { return (d.addCut(point, normal, reference), 1); });
    }
    std::int32_t removeLastCut() override {
        // Without a cut display the answer is 0 instead of the usual 1, since no cut was removed.
        return onDisplay(
            post_display::kCuts, &PostModel::cuts, [](CutDisplay& d) { return d.removeLastCut(); }, 0);
    }
    std::int32_t setProbeLine(const Xyz& point, const Xyz& direction) override {
        return onDisplay(post_display::kProbeLine, &PostModel::probeLine,
                         [&](ProbeLineDisplay& d) { return (d.setProbeLine(point, direction), 1); });
    }
    std::int32_t rebuildDisplays() override {
        // Only the exterior faces are rebuilt here, and a model without that display still answers
        // 1.
        return act(0, [](PostModel& m) {
            if (ExteriorFaceDisplay* exterior = m.exteriorFaces())
                exterior->rebuild();
            return 1;
        });
    }
    std::int32_t getBounds(double& xMin, double& xMax, double& yMin, double& yMax, double& zMin,
                           double& zMax) override {
        // Without a model the result is 0 and the six outputs keep what the caller put in them.
        return act(0, [&](PostModel& m) { return m.getBounds(xMin, xMax, yMin, yMax, zMin, zMax); });
    }
    void getCentre(Xyz& centre) override {
        act(0, [&](PostModel& m) { return (centre = m.centre(), 0); });
    }
    std::int32_t nodeCount() override {
        // The fallback -1 sets a missing model apart from a model with no nodes.
        return act(-1, [](PostModel& m) { return m.nodeCount(); });
    }
    std::int32_t elementCount() override {
        return act(-1, [](PostModel& m) { return m.elementCount(); });
    }
    const double* coordinates() override {
        // The cast gives act() a pointer type to deduce. A bare nullptr would make Result
        // std::nullptr_t, to which the model's pointer does not convert.
        return act(static_cast<const double*>(nullptr), [](PostModel& m) { return m.coordinates(); });
    }
    const double* values() override {
        return act(static_cast<const double*>(nullptr), [](PostModel& m) { return m.values(); });
    }
    double maxValue() override {
        // The fallback has to be a double: a plain 0 would make Result an int and cut a value of
        // 2.7 down to 2.
        return act(0.0, [](PostModel& m) { return m.maxValue(); });
    }
    double minValue() override {
        return act(0.0, [](PostModel& m) { return m.minValue(); });
    }
    void setMaxValue(double value) override {
        act(0, [&](PostModel& m) { return (m.setMaxValue(value), 0); });
    }
    void setMinValue(double value) override {
        act(0, [&](PostModel& m) { return (m.setMinValue(value), 0); });
    }
    void preparePicking(std::int32_t displayCode, PostRenderer* renderer, std::int32_t cellCount) override {
        act(0, [&](PostModel& m) { return (m.pickGrid().prepare(displayCode, renderer, cellCount), 0); });
    }
    std::int32_t pick(std::int32_t /*unused*/, double x, double y, double width, double height) override {
        return act(0, [&](PostModel& m) { return m.pickGrid().pick(x, y, width, height); });
    }
    void selectPicked() override {
        act(0, [](PostModel& m) { return (m.pickGrid().selectPicked(), 0); });
    }
    void deselectPicked() override {
        act(0, [](PostModel& m) { return (m.pickGrid().deselectPicked(), 0); });
    }
    void clearSelection() override {
        act(0, [](PostModel& m) { return (m.pickGrid().clearSelection(), 0); });
    }
    void resetPicking() override {
        act(0, [](PostModel& m) { return (m.pickGrid().reset(), 0); });
    }
    void pickRectangle(std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height) override {
        act(0, [&](PostModel& m) { return (m.pickGrid().pickRectangle(x, y, width, height), 0); });
    }
    std::int32_t pickedValue(double* value) override {
        return act(0, [&](PostModel& m) { return m.pickGrid().pickedValue(value); });
    }
    void addPickPolygon(PostPolygon* polygon) override {
        act(0, [&](PostModel& m) {
            if (polygon)
                m.pickGrid().addPolygon(*polygon);
            return 0;
        });
    }
    std::int32_t exportPostFiles(const char* baseName, std::int32_t componentCount, const double* displacements,
                                 const double* const* components) override {
        return act(
            0, [&](PostModel& m) { return m.exportPostFiles(baseName, componentCount, displacements, components); });
    }

private:
    /// Runs the operation on the current model; `absent` without one, or when the operation fails on an exception,
    /// which must not leave the library.
    template <class Result, class Operation>
    Result act(Result absent, Operation&& operation);

    /// Selects the display kind first, as the host expects, then acts on that display when it exists.
    template <class Display, class Operation>
    std::int32_t onDisplay(std::int32_t kind, Display* (PostModel::*get)() const, Operation&& operation,
                           std::int32_t withoutDisplay = 1) {
        // There are three outcomes: 0 without a model or after an exception, withoutDisplay when
        // the getter gives null, and otherwise the operation's result. The getter is read after
        // the selection, so a display that the selection brings about is found. The result of
        // selectDisplay() itself is not looked at.
        return act(0, [&](PostModel& m) {
            m.selectDisplay(kind);
            Display* display = (m.*get)();
            return display ? operation(*display) : withoutDisplay;
        });
    }

    // A plain reference that holds no count: the interface is a member of its owner and ends with
    // it.
    PostGfxServer& owner_;
};

// Owns the current model and the interface object through which the host reaches it. References to
// either interface are counted here, so a host that holds only ITSPostModel still keeps the whole
// server and its model alive.
class PostGfxServer final : public ComObject<ITSPostGfxServer> {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        // The model interface is a member and not a base, so its pointer has to come from the
        // member itself.
        if (iid == ITSPostModel::kIid)
            return interface_.QueryInterface(iid, object);
        return answerAs<ITSPostGfxServer>(this, iid, object);
    }

    // Gives the owning pointer by reference, so that createModel() can empty or replace it.
    std::unique_ptr<PostModel>& model() { return model_; }

private:
    // The constructor merely stores the reference and calls nothing on the server, which is still
    // being constructed at this point.
    PostModelInterface interface_{*this};
    std::unique_ptr<PostModel> model_;
};

HRESULT PostModelInterface::QueryInterface(const IID& iid, void** object) {
    return answerAs<ITSPostModel>(this, iid, object);
}

std::uint32_t PostModelInterface::AddRef() {
    return owner_.AddRef();
}

std::uint32_t PostModelInterface::Release() {
    // The last release ends the server and this interface with it, so no member may be used after
    // the call.
    return owner_.Release();
}

// Defined after PostGfxServer because owner_.model() needs the complete class. Result is deduced
// from `absent`, and the operation's result is converted to it.
template <class Result, class Operation>
Result PostModelInterface::act(Result absent, Operation&& operation) {
    try {
        // Looked up on each call, so a model replaced by createModel() is picked up by the next
        // operation.
        PostModel* model = owner_.model().get();
        return model ? operation(*model) : absent;
    } catch (...) {
        return absent;
    }
}

std::int32_t PostModelInterface::createModel(std::int32_t elementKind, ITSMesh* mesh) {
    // Does not go through act(), which would run nothing while there is no model.
    std::unique_ptr<PostModel>& current = owner_.model();
    try {
        // The old model goes before the new one is built, so the two are not held in memory
        // together. Any failure from here on, a null mesh included, leaves the server without a
        // model.
        current.reset();
        if (!mesh)
            return 0;
        // Held in a local until initialise() answers 1. A model that fails half-way is destroyed
        // on return, and the other operations never see it.
        auto made = std::make_unique<PostModel>();
        if (made->initialise(elementKind, *mesh) != 1)
            return 0;
        current = std::move(made);
        return 1;
    } catch (...) {
        current.reset();
        return 0;
    }
}

// Makes a new server for each successful CreateInstance() call; a fresh server has no model until
// createModel() gives it one.
class PostGfxClassFactory final : public ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // An outer object is ignored when it asks for IUnknown: the server does not aggregate.
        if (outer && iid != IUnknown::kIid)
            return CLASS_E_NOAGGREGATION;
        // With std::nothrow a failed allocation of the server gives null, which becomes
        // E_OUTOFMEMORY instead of an exception in the host.
        auto* server = new (std::nothrow) PostGfxServer;
        if (!server)
            return E_OUTOFMEMORY;
        const HRESULT result = server->QueryInterface(iid, object);
        // A failed query took no reference, so nobody would ever release this server. It is
        // deleted and not counted: an unknown iid leaves objects as it was.
        if (failed(result)) {
            delete server;
            return result;
        }
        ++counts.objects;
        return result;
    }
    HRESULT LockServer(bool lock) override {
        // Each lock needs its own unlock: after two locks and one unlock, locks is 1 and
        // canUnloadNow() still answers S_FALSE.
        counts.locks += lock ? 1 : -1;
        return S_OK;
    }
};

} // namespace

HRESULT getClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_PostGfxServer)
        return E_FAIL;
    auto* factory = new (std::nothrow) PostGfxClassFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    // On success the caller holds the factory through the reference taken here. On failure none
    // was taken, so the factory is deleted.
    const HRESULT result = factory->QueryInterface(iid, object);
    if (failed(result))
        delete factory;
    return result;
}

HRESULT canUnloadNow() {
    // One server made and released leaves objects at 1, so the answer stays S_FALSE even with no
    // lock held.
    return counts.objects != 0 || counts.locks != 0 ? S_FALSE : S_OK;
}

} // namespace tessara::postgfx
