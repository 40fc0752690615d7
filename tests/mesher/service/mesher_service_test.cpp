// The mesher as a host meets it: loaded from its library and reached through its interfaces.

#include "host/model/step_file.h"
#include "host/objects/host_classes.h"
#include "interfaces/mesh.h"
#include "interfaces/mesher.h"
#include "interfaces/service.h"
#include "tests/support/corpus.h"
#include "tests/support/fake_host.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tessara {
namespace {

using namespace tessara::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Plays the part of a COM host: take the class factory from the library, create the object, move
// between its interfaces, release everything. DllCanUnloadNow is asked before, during and after,
// so a reference left behind by any step, refused ones included, would show as S_FALSE at the end.
TEST(MesherServer, IsOneObjectBehindFourInterfacesAndUnloadsOnlyWhenUnused) {
    void* library = dlopen(TESSARA_ENGINE_DIR "/TSMesher.so", RTLD_NOW);
    ASSERT_TRUE(library) << dlerror();
    const auto getClassObject =
        reinterpret_cast<HRESULT (*)(const CLSID&, const IID&, void**)>(dlsym(library, "DllGetClassObject"));
    const auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllCanUnloadNow"));

    void* object = nullptr;
    // A class the library does not serve gives E_FAIL. A served class asked for anything but its
    // factory gives E_NOINTERFACE, as here the mesher's own interface does.
    EXPECT_EQ(getClassObject(CLSID_TSValidationService, IClassFactory::kIid, &object), E_FAIL);
    EXPECT_EQ(getClassObject(CLSID_TSMesherService, ITSMesher::kIid, &object), E_NOINTERFACE);
    EXPECT_EQ(canUnload(), S_OK);
    ASSERT_EQ(getClassObject(CLSID_TSMesherService, IClassFactory::kIid, &object), S_OK);
    ComPtr<IClassFactory> factory(static_cast<IClassFactory*>(object));
    // A non-null first argument asks for aggregation; the factory's own pointer serves as the
    // outer object, since the request is refused anyway.
    EXPECT_EQ(factory->CreateInstance(factory.get(), ITSMesher::kIid, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, ITSService::kIid, &object), E_NOINTERFACE);
    ASSERT_EQ(factory->CreateInstance(nullptr, ITSMesher::kIid, &object), S_OK);
    // With the factory gone, the object alone must keep the library loaded.
    factory.reset();
    {
        ComPtr<ITSMesher> mesher(static_cast<ITSMesher*>(object));
        // Each interface is asked of the one before it, not of the first, so the queries must work
        // from any of these starting points.
        const auto loads = queryInterface<ITSLoadTransfer>(mesher.get());
        const auto adaptive = queryInterface<ITSAdaptive>(loads.get());
        const auto service = queryInterface<ITSServiceOld>(adaptive.get());
        ASSERT_TRUE(service);
        // COM tells objects apart by their IUnknown pointer: equal pointers reached from two
        // interfaces prove one object.
        EXPECT_EQ(queryInterface<IUnknown>(mesher.get()).get(), queryInterface<IUnknown>(service.get()).get());
        EXPECT_TRUE(queryInterface<IClassFactory>(service.get()));
        EXPECT_EQ(mesher->Reserved(0), E_FAIL);
        // The pointers that remain must keep the object alive for the calls below.
        mesher.reset();

        // GetDescription is told no length, so the caller must bring enough room: the prefix
        // checked below takes 18 characters, which leaves 20 and the terminator.
        char description[39];
        service->GetDescription(nullptr);
        service->GetDescription(description);
        EXPECT_THAT(description, StartsWith("TSMesher Service: "));
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    EXPECT_EQ(canUnload(), S_OK);
}

/// A host's progress display; it asks to stop from the `stopAt`-th call on.
struct Progress {
    // The callback captures nothing, so its state is static. There is one display at a time, and
    // `calls` holds what was reported since the latest stoppingAt().
    static inline std::vector<std::string> calls;
    static inline std::size_t stopAt = 0;

    // Returning 1 means go on, 0 means stop. With 3, calls one and two return 1 and the third
    // returns 0; 0 and 1 both stop at the first call, and the default never stops.
    static ProgressCallback stoppingAt(std::size_t call = SIZE_MAX) {
        calls.clear();
        stopAt = call;
        return [](int percent, const char* stageCode) {
            calls.push_back(std::string(stageCode ? stageCode : "") + ":" + std::to_string(percent));
            return calls.size() < stopAt ? 1 : 0;
        };
    }
};

struct Highlighter final : QelHighlighter {
    // An entity is held once however often it is switched on, so one switch-off clears it.
    void highlight(Topoid entity, bool on) override { on ? lit.addUnique(entity) : lit.remove(entity); }
    TSIdList lit;
};

/// A model layer whose body a test can exchange.
struct Layer final : QelModelLayer {
    // Null until a test sets a body. The pointer is borrowed: exchanging `body` frees the old
    // model unless someone else shares it.
    const QelModelRoot* getRoot(bool) override { return body.get(); }
    void setCurrent(const ValueKey&) override {}
    void getLinkedIds(std::uint32_t, TSIdList&) override {}
    void linkId(Topoid, std::uint32_t) override {}
    std::shared_ptr<const QelModelRoot> body;
};

class MesherRun : public ::testing::Test {
protected:
    // The mesh is created here and not in an initializer, because the host classes must be
    // registered before one is made by class id.
    MesherRun() {
        qel.qel().setModelLayer(layer);
        qel.qel().setHighlighter(highlighter);
        host::registerHostClasses(qel.qel());
        mesh = createObject<TSmesh>(ClassId::Mesh);
    }
    // Runs while the members still exist. Some tests have called Term() themselves, so a second
    // call must do no harm.
    ~MesherRun() override { mesher->Term(); }

    // The call returns S_OK even for a failed or cancelled run; only the status tells the outcome.
    std::int32_t meshStatus(ProgressCallback progress = nullptr) {
        std::int32_t status = mesh_status::kDone;
        EXPECT_EQ(mesher->Mesh(0.0, *mesh, progress, status), S_OK);
        return status;
    }
    std::int32_t defeatureStatus() {
        std::int32_t status = mesh_status::kDone;
        EXPECT_EQ(mesher->Defeature(0.0, 0.0, status, removed), S_OK);
        return status;
    }

    // Declared first, hence built before the mesher that needs its service and destroyed after it.
    LiveQel qel{{.services = {CLSID_TSMesherService}}};
    ComPtr<ITSMesher> mesher = createInstance<ITSMesher>(CLSID_TSMesherService);
    Layer* layer = new Layer;
    Highlighter* highlighter = new Highlighter;
    std::unique_ptr<TSmesh> mesh;
    TSIdList removed;
};

TEST_F(MesherRun, InitReportsEachFaceUnderTheStageOfItsInterface) {
    layer->body = cylinder(1, 1).model();
    ASSERT_EQ(mesher->Init(Progress::stoppingAt()), S_OK);
    // A cylinder has three faces: 0 at the start, then 100/3 = 33, 200/3 = 66 and 100 after each
    // face, and a closing 100.
    EXPECT_THAT(Progress::calls, ElementsAre("010:0", "010:33", "010:66", "010:100", "010:100"));
    ASSERT_EQ(queryInterface<ITSLoadTransfer>(mesher.get())->Init(Progress::stoppingAt()), S_OK);
    EXPECT_EQ(Progress::calls.back(), "095:100");
    ASSERT_EQ(queryInterface<ITSAdaptive>(mesher.get())->Init(Progress::stoppingAt()), S_OK);
    EXPECT_EQ(Progress::calls.back(), "095:100");
}

// The two statuses differ: failed where no Init has run or Term has ended it, cancelled where Init
// ran but returned S_FALSE.
TEST_F(MesherRun, NothingWorksWithoutASuccessfulInit) {
    EXPECT_EQ(meshStatus(), mesh_status::kFailed);
    EXPECT_EQ(defeatureStatus(), mesh_status::kFailed);
    EXPECT_EQ(mesher->Init(nullptr), S_FALSE) << "there is no body";
    EXPECT_EQ(meshStatus(), mesh_status::kCancelled);
    EXPECT_EQ(defeatureStatus(), mesh_status::kCancelled);

    layer->body = box(1, 1, 1).model();
    ASSERT_EQ(mesher->Init(nullptr), S_OK);
    mesher->Term();
    EXPECT_EQ(meshStatus(), mesh_status::kFailed);
}

TEST_F(MesherRun, ARunAfterAStoppedOrUnendedOneEqualsAFreshOne) {
    layer->body = holedBlock(60, 60, 40, 0.1).model();
    ASSERT_EQ(mesher->Init(nullptr), S_OK);
    // Leftover ids show that the list is replaced and not appended to.
    removed = {7, 8};
    ASSERT_EQ(defeatureStatus(), mesh_status::kDone);
    const TSIdList fresh = removed;
    // Two circles and the wall of the hole.
    ASSERT_EQ(fresh.count(), 3);

    // A cylinder's three faces gave five calls, so a holed block's seven give nine; stops 1 to 8
    // hit each one before the last. No Term() comes between the runs.
    for (std::size_t call = 1; call <= 8; ++call) {
        EXPECT_EQ(mesher->Init(Progress::stoppingAt(call)), S_FALSE);
        EXPECT_EQ(meshStatus(), mesh_status::kCancelled);
        EXPECT_EQ(defeatureStatus(), mesh_status::kCancelled);
        // The host is free to drop the old body before it starts again.
        layer->body = holedBlock(60, 60, 40, 0.1).model();
        ASSERT_EQ(mesher->Init(nullptr), S_OK);
        ASSERT_EQ(defeatureStatus(), mesh_status::kDone);
        EXPECT_EQ(removed, fresh);
    }
    EXPECT_TRUE(highlighter->lit.empty());
}

TEST_F(MesherRun, AMeshThatWasGivenUpStaysFailed) {
    layer->body = box(1, 1, 1).model();
    ASSERT_EQ(mesher->Init(nullptr), S_OK);
    EXPECT_NE(meshStatus(Progress::stoppingAt(0)), mesh_status::kDone);
    // Nothing stops this second attempt, yet without a new Init it must not succeed.
    EXPECT_NE(meshStatus(), mesh_status::kDone);
}

TEST_F(MesherRun, AMeshStoppedAtAnyStageLeavesTheHostsMeshEmptyAndTheNextRunWhole) {
    layer->body = cylinder(1, 2).model();
    // Makes a new mesh and a new Init each time, so that the counts come from this run alone.
    const auto freshRun = [&] {
        mesh = createObject<TSmesh>(ClassId::Mesh);
        EXPECT_EQ(mesher->Init(nullptr), S_OK);
        EXPECT_EQ(meshStatus(Progress::stoppingAt()), mesh_status::kDone);
        return std::pair(mesh->getNodeCount(), mesh->getElementCount());
    };
    const auto fresh = freshRun();
    ASSERT_GT(fresh.second, 0);
    // Read before the next stoppingAt() clears the list.
    const std::size_t calls = Progress::calls.size();
    ASSERT_GT(calls, 2u);

    // The host is asked thousands of times; stops that lie half as far again apart reach every stage.
    std::vector<std::size_t> stops{calls};
    // Gives 1, 2, 4, 7, 11, 17 and so on. Without the + 1 it would stay at 1 for ever, as 1 * 3 /
    // 2 is 1.
    for (std::size_t call = 1; call < calls; call = call * 3 / 2 + 1)
        stops.push_back(call);
    for (const std::size_t call : stops) {
        SCOPED_TRACE(call);
        mesh = createObject<TSmesh>(ClassId::Mesh);
        ASSERT_EQ(mesher->Init(nullptr), S_OK);
        const std::int32_t status = meshStatus(Progress::stoppingAt(call));
        // A late stop, such as one at the very last call, may no longer matter: the mesh is then
        // whole. Otherwise it must be empty, never partly filled.
        if (status == mesh_status::kDone)
            EXPECT_EQ(std::pair(mesh->getNodeCount(), mesh->getElementCount()), fresh);
        else
            EXPECT_EQ(mesh->getNodeCount() + mesh->getElementCount(), 0);
        EXPECT_EQ(freshRun(), fresh);
    }
}

TEST_F(MesherRun, MeshDefeaturesOnlyWhenAskedTo) {
    layer->body = holedBlock(60, 60, 40, 0.1).model();
    // Mesh is stopped at its first progress call, so no full mesh is needed. Unlike after a
    // stopped Init, Defeature still works and its id count is the result.
    const auto featuresLeftByMesh = [&] {
        EXPECT_EQ(mesher->Init(nullptr), S_OK);
        meshStatus(Progress::stoppingAt(0));
        EXPECT_EQ(defeatureStatus(), mesh_status::kDone);
        return removed.count();
    };
    qel.set("tsmesh defeature", "0");
    EXPECT_EQ(featuresLeftByMesh(), 0);
    qel.set("tsmesh defeature", "");
    EXPECT_EQ(featuresLeftByMesh(), 3);
}

TEST_F(MesherRun, InitAndTermRunOnEveryRealPart) {
    const std::vector<CorpusPart> parts = corpusParts();
    if (parts.empty())
        GTEST_SKIP() << "no ../shared/parts";
    for (const CorpusPart& part : parts) {
        SCOPED_TRACE(part.name);
        layer->body = host::readStepFile(part.file);
        EXPECT_EQ(mesher->Init(nullptr), S_OK);
        EXPECT_EQ(defeatureStatus(), mesh_status::kDone);
        mesher->Term();
        EXPECT_TRUE(highlighter->lit.empty());
    }
}

/// A region with at most one face, which has no boundary.
struct BrokenBody final : QelModelRoot {
    // Without the face the region is empty; with it, there is a face that has neither geometry nor
    // edges.
    explicit BrokenBody(bool withFace) {
        if (withFace)
            region.use(face);
    }
    const QelEntity* getRegion() const override { return &region; }
    // Any id other than the region's yields the face, even when the region does not use it.
    const QelEntity* getEntity(Topoid id) const override { return id == region.id() ? &region : &face; }
    void getAttachedIds(Topoid, TSIdList&) const override {}

    FakeEntity region{makeTopoid(kVolumeDimension, 1), GeomType::None};
    FakeEntity face{makeTopoid(kFaceDimension, 5), GeomType::None};
};

TEST_F(MesherRun, InitRefusesABodyWithoutExtentAndPointsAtAFaceItCannotUse) {
    layer->body = std::make_shared<BrokenBody>(false);
    EXPECT_EQ(mesher->Init(nullptr), S_FALSE);
    layer->body = std::make_shared<BrokenBody>(true);
    EXPECT_EQ(mesher->Init(nullptr), S_FALSE);
    // The mark outlives the failed Init so that the user can find the face; runs that succeed
    // leave nothing lit.
    EXPECT_EQ(highlighter->lit, TSIdList{makeTopoid(kFaceDimension, 5)});
}

TEST_F(MesherRun, LogsOnlyWhileTheSettingNamesAFile) {
    // The process id keeps test runs side by side from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("mesher_log_" + std::to_string(getpid()));
    layer->body = box(1, 1, 1).model();
    qel.set("tsmesh output", path);
    qel.takeOutput();
    // Init through this interface must not create the log; the ITSMesher one below does.
    ASSERT_EQ(queryInterface<ITSAdaptive>(mesher.get())->Init(nullptr), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(mesher->Init(nullptr), S_OK);
    // Term comes before the file is read, since the text sought there is the time of the clean-up.
    mesher->Term();
    EXPECT_THAT(qel.takeOutput(), HasSubstr("\n Time to traverse QEL and set up attributes: "));
    std::ifstream file(path);
    EXPECT_THAT(std::string(std::istreambuf_iterator<char>(file), {}), HasSubstr("\n Time to clean memory: "));

    qel.set("tsmesh output", "");
    // Drops earlier output, so that the check sees only what the next Init writes.
    qel.takeOutput();
    ASSERT_EQ(mesher->Init(nullptr), S_OK);
    EXPECT_EQ(qel.takeOutput(), "");
    std::filesystem::remove(path);
}

} // namespace
} // namespace tessara
