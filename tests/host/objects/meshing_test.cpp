/*
 * Tests building and refining meshes, with a fake mesher registered under the class id of the
 * mesher service. The host creates the mesher through the factory, so a test has no pointer to it:
 * it sets the outcome in the global script beforehand, and the fake appends its calls there. The
 * fixture resets the script, registers the fake and withdraws it again. The last two tests leave
 * the mesher out and drive MeshUpdate directly.
 */
#include "host/model/model_layer.h"
#include "host/objects/mesh_update.h"
#include "interfaces/mesher.h"
#include "interfaces/service_manager.h"
#include "interfaces/service_object.h"
#include "tests/support/project/live_project.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using host::MeshUpdate;
using ::testing::ElementsAre;

std::vector<Xyz> pointsOf(const ITSMesh& mesh, std::span<const std::int32_t> nodes) {
    std::vector<Xyz> points;
    for (const std::int32_t node : nodes)
        points.push_back(mesh.getNodeCoordinates(node));
    return points;
}

MeshNodes nodeAt(const Xyz& point) {
    MeshNodes nodes;
    nodes.push_back(std::make_unique<host::MeshNode>(point, std::span<const Topoid>()));
    return nodes;
}

MeshElements elementOn(const std::vector<std::int32_t>& nodes) {
    MeshElements elements;
    elements.push_back(std::make_unique<host::MeshElement>(nodes));
    return elements;
}

/// What the fake mesher is to do, and what it was asked.
struct Script {
    bool initFails = false;
    // Empty means that the fake leaves the caller's status as it found it.
    std::optional<std::int32_t> status = mesh_status::kDone;
    std::vector<std::string> calls = {};
} script;

class FakeMesher final : public ServiceObject<ITSMesher, ITSAdaptive> {
public:
    FakeMesher() : ServiceObject("Fake") {}

    // Calls progress unchecked, so the host must pass a callable function even when the request
    // has none. S_FALSE is a refusal that the SUCCEEDED macro would let through.
    HRESULT Init(ProgressCallback progress) override {
        script.calls.push_back("Init");
        progress(0, stage::kStartMeshing);
        progress(100, stage::kStartMeshing);
        return script.initFails ? S_FALSE : S_OK;
    }
    HRESULT Term() override { return note("Term"); }
    HRESULT Mesh(double slider, TSmesh&, ProgressCallback, std::int32_t& status) override {
        status = script.status.value_or(status);
        return note("Mesh " + std::to_string(slider));
    }
    HRESULT MeshDefeatured(double, double factor, TSmesh&, ProgressCallback, std::int32_t& status) override {
        status = script.status.value_or(status);
        return note("Defeatured " + std::to_string(factor));
    }
    // Removes the elements not marked to be kept and adds nothing, so refining one of three leaves
    // two. The codes are read by element index, one for each element of the mesh.
    HRESULT Adapt(ITSMesh& mesh, const std::int32_t* codes, std::int32_t, TSmeshUpdate& update,
                  std::int32_t& status) override {
        for (std::int32_t element = 0; element < mesh.getElementCount(); ++element)
            if (codes[element] != kKeepElement)
                update.removeElements(std::array{element});
        status = script.status.value_or(status);
        return note("Adapt");
    }
    HRESULT Reserved(std::int32_t) override { return E_FAIL; }
    HRESULT Defeature(double, double, std::int32_t&, TSIdList&) override { return E_FAIL; }
    HRESULT SetDefeature(bool) override { return E_FAIL; }

private:
    static HRESULT note(std::string call) {
        script.calls.push_back(std::move(call));
        return S_OK;
    }
};

// Returns 0 at 0 percent and 1 for any other figure, so of Init's two reports the second asks for
// the stop.
int stopAtFirstReport(int percent, const char*) {
    return percent != 0;
}

class Meshing : public ::testing::Test {
protected:
    // The script outlives a test, so it starts afresh here. The members, factory_ among them, are
    // complete when this body runs.
    Meshing() {
        script = {};
        CoRegisterClassObject(CLSID_TSMesherService, factory_.get());
    }
    // Runs while live_ still exists, so it can check that the service manager has let go of the
    // mesher before the registration is withdrawn.
    ~Meshing() override {
        EXPECT_EQ(live_.qel().getServiceManager()->get(CLSID_TSMesherService), nullptr) << "the mesher stays loaded";
        CoRegisterClassObject(CLSID_TSMesherService, nullptr);
    }

    static ComPtr<IClassFactory> makeFactory() {
        void* factory = nullptr;
        createAndQuery<ClassFactory<FakeMesher>>(IClassFactory::kIid, &factory);
        return ComPtr(static_cast<IClassFactory*>(factory));
    }

    ComPtr<IClassFactory> factory_ = makeFactory();
    LiveProject live_;
    std::unique_ptr<MeshRequest> request_ = createObject<MeshRequest>(ClassId::MeshRequest);
    std::unique_ptr<TSmesh> mesh_ = makeLooseTets(3);
};

TEST_F(Meshing, TheRequestChoosesTheMeshersOperation) {
    request_->setAccuracy(0.5);
    // The size alone changes nothing: the first build still calls Mesh, and MeshDefeatured comes
    // with the type.
    request_->setDefeatureSize(2.0);
    EXPECT_EQ(mesh_->build(*request_), mesh_status::kDone);
    request_->setDefeatureType(Defeature::kOn);
    EXPECT_EQ(mesh_->build(*request_), mesh_status::kDone);
    EXPECT_THAT(script.calls, ElementsAre("Init", "Mesh 0.500000", "Term", "Init", "Defeatured 2.000000", "Term"));
}

TEST_F(Meshing, OnlyAStopThatWasAskedForCountsAsACancel) {
    struct Case {
        Script script;
        ProgressCallback progress;
        std::int32_t expected;
    };
    // remesh needs a code for each of the three elements, or it would fail for that reason alone.
    const std::array selection{0, 0, 0};
    request_->setElementSelection(selection);
    for (const Case& each : {Case{{.initFails = true}, nullptr, mesh_status::kFailed},
                             Case{{.initFails = true}, stopAtFirstReport, mesh_status::kCancelled},
                             Case{{.status = 1}, nullptr, mesh_status::kFailed},
                             Case{{.status = 1}, stopAtFirstReport, mesh_status::kCancelled},
                             Case{{.status = std::nullopt}, nullptr, mesh_status::kFailed}}) {
        // Also empties the calls, so the count of Term below covers this case alone.
        script = each.script;
        request_->setProgressFunction(each.progress);
        EXPECT_EQ(mesh_->build(*request_), each.expected);
        std::unique_ptr<TSmesh> refined;
        EXPECT_EQ(mesh_->remesh(*request_, refined), each.expected);
        EXPECT_FALSE(refined);
        // One for build and one for remesh: Term is due even when Init has failed.
        EXPECT_EQ(std::ranges::count(script.calls, "Term"), 2);
    }
}

TEST_F(Meshing, ARefinementIsANewMeshThatAnswersForItsBase) {
    std::unique_ptr<TSmesh> refined;
    EXPECT_EQ(mesh_->remesh(*request_, refined), mesh_status::kFailed) << "a code is needed for each element";

    const std::array selection{ITSAdaptive::kKeepElement, ITSAdaptive::kRefineElement, ITSAdaptive::kKeepElement};
    request_->setElementSelection(selection);
    ASSERT_EQ(mesh_->remesh(*request_, refined), mesh_status::kDone);
    EXPECT_EQ(refined->getElementCount(), 2);
    EXPECT_EQ(mesh_->getElementCount(), 3);
    EXPECT_FALSE(queryInterface<ITSMeshReference>(mesh_.get()));

    // Set while the test still owns the mesh; after the reload the mesh is found by id, and 41
    // must have been saved with it.
    queryInterface<ITSMeshReference>(refined.get())->setBaseMesh(41);
    const ObjectId id = addObject(std::move(refined));
    ASSERT_TRUE(live_.saveAndReload());
    EXPECT_EQ(queryInterface<ITSMeshReference>(read(id).get())->getBaseMesh(), 41u);
}

TEST_F(Meshing, ARefinementOffTheSolidGivesNoMesh) {
    // The loose tetrahedra fill none of the block, so the refined mesh does not stand for it.
    // The application owns its model layer: the one replaced here is the test's to delete.
    const std::unique_ptr<QelModelLayer> replaced(live_.qel().getModelLayer());
    live_.qel().setModelLayer(new host::ModelLayer(box(10, 10, 10).model()));
    // The same codes succeed in the test above, so the failure comes from the box alone.
    const std::array selection{ITSAdaptive::kKeepElement, ITSAdaptive::kRefineElement, ITSAdaptive::kKeepElement};
    request_->setElementSelection(selection);
    std::unique_ptr<TSmesh> refined;
    EXPECT_EQ(mesh_->remesh(*request_, refined), mesh_status::kFailed);
    EXPECT_FALSE(refined);
}

TEST_F(Meshing, AnUpdateAppliesItsChangesAndDropsUnusedNodes) {
    MeshUpdate update(*mesh_);
    // Element and node numbers refer to the base mesh throughout. It has nodes 0 to 29, ten to an
    // element, so 30 is the first free number.
    update.removeElements(std::array{0, 2});
    // Node 30 is named here before addNodes supplies it, so the order of these calls must not
    // matter until finish().
    update.addElements(elementOn({30, 2, 10, 21}));
    update.replaceNodes(nodeAt({5, 5, 5}), std::array{2});
    update.addNodes(nodeAt({7, 7, 7}), std::array{30});
    update.setBoundaryTriangles(std::array{3, 30, 2, 21});
    const auto refined = update.finish();

    ASSERT_TRUE(refined);
    // The kept element brings nodes 10 to 19; the new one shares 10 and adds 2, 21 and 30, which
    // makes 13.
    EXPECT_EQ(refined->getNodeCount(), 13);
    EXPECT_EQ(pointsOf(*refined, refined->getElementNodes(0)), pointsOf(*mesh_, mesh_->getElementNodes(1)));
    EXPECT_THAT(pointsOf(*refined, refined->getElementNodes(1)),
                ElementsAre(Xyz{7, 7, 7}, Xyz{5, 5, 5}, Xyz{1, 0, 0}, Xyz{3, 0, 0}));
    EXPECT_THAT(pointsOf(*refined, refined->getBoundaryTriangles().subspan(1)),
                ElementsAre(Xyz{7, 7, 7}, Xyz{5, 5, 5}, Xyz{3, 0, 0}));
}

TEST_F(Meshing, AnUpdateThatDoesNotFitGivesNoMesh) {
    const std::vector<std::function<void(MeshUpdate&)>> faults{
        [](auto& update) { update.removeElements(std::array{3}); },
        [](auto& update) {
            update.addElements(elementOn({0, 1, 2, 30}));
        },
        [](auto& update) { update.addElements(MeshElements(1)); },
        [](auto& update) { update.replaceNodes(nodeAt({}), std::array{30}); },
        [](auto& update) { update.addNodes(nodeAt({}), std::array{31}); },
        [](auto& update) {
            // Nodes 0, 1 and 2 belong only to element 0, so they go with it and the triangle has
            // nothing to stand on.
            update.removeElements(std::array{0});
            update.setBoundaryTriangles(std::array{3, 0, 1, 2});
        },
    };
    for (std::size_t i = 0; i < faults.size(); ++i) {
        MeshUpdate update(*mesh_);
        faults[i](update);
        EXPECT_FALSE(update.finish()) << "case " << i;
    }
}

} // namespace
} // namespace tessara::testing
