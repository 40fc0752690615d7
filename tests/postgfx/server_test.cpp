// The server, its class factory and the model interface as the host reaches them.

#include "box_model.h"
#include "postgfx/server.h"
#include "tests/support/scratch_folder.h"

#include <fstream>
#include <sstream>

namespace tessara::postgfx::testing {
namespace {

// The class object comes with a reference already counted for the caller, and the ComPtr takes
// that reference over. If the call fails, the pointer is empty and the test has already recorded
// the failure.
ComPtr<IClassFactory> factory() {
    void* object = nullptr;
    EXPECT_EQ(getClassObject(CLSID_PostGfxServer, IClassFactory::kIid, &object), S_OK);
    return ComPtr<IClassFactory>(static_cast<IClassFactory*>(object));
}

// Each call makes a new server that has no model yet. The factory is released at the end of the
// statement, while the interface lives on by its own reference.
ComPtr<ITSPostModel> newModelInterface() {
    void* object = nullptr;
    EXPECT_EQ(factory()->CreateInstance(nullptr, ITSPostModel::kIid, &object), S_OK);
    return ComPtr<ITSPostModel>(static_cast<ITSPostModel*>(object));
}

// Each test runs in a process of its own, so the library's counters start at zero here.
TEST(Server, ClassObjectAndUnloading) {
    // The pointer starts out non-null, so finding it null afterwards proves that the failed call
    // cleared it.
    void* object = &object;
    EXPECT_EQ(getClassObject(makeGuid("B4D19BDA-C2F5-11D0-A1BC-080036880C03"), IClassFactory::kIid, &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    object = &object;
    // Here the class is right and only the interface is wrong, which must give a different error
    // from an unknown class.
    EXPECT_EQ(getClassObject(CLSID_PostGfxServer, ITSPostModel::kIid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(canUnloadNow(), S_OK);

    ComPtr<IClassFactory> classFactory = factory();
    classFactory->LockServer(true);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    classFactory->LockServer(false);
    // The factory is still held here, so holding one does not keep the library loaded; only the
    // lock did.
    EXPECT_EQ(canUnloadNow(), S_OK);

    // Another server serves as the outer object. Making it already changes the library's state,
    // which is why the lock checks come before this line.
    ComPtr<IUnknown> outer(newModelInterface().detach());
    // COM allows an aggregated object to be asked only for IUnknown at creation, so this request
    // fails and the next one succeeds.
    EXPECT_EQ(classFactory->CreateInstance(outer.get(), ITSPostModel::kIid, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(classFactory->CreateInstance(outer.get(), IUnknown::kIid, &object), S_OK);
    ComPtr<IUnknown> server(static_cast<IUnknown*>(object));
    ComPtr<ITSPostModel> model = queryInterface<ITSPostModel>(server.get());
    ASSERT_TRUE(model);
    EXPECT_TRUE(queryInterface<ITSPostGfxServer>(server.get()));
    EXPECT_TRUE(queryInterface<ITSPostModel>(model.get())) << "the interface answers for itself";
    EXPECT_FALSE(queryInterface<IClassFactory>(server.get()));
    // From here the model interface holds the only reference the test has to this server. The
    // answer of -1 comes from a live server without a model.
    server.reset();
    EXPECT_EQ(model->nodeCount(), -1) << "the interface keeps its server";
    model.reset();
    outer.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "once a server was made the library stays";
}

TEST(Server, IsCreatedFromItsLibraryByClass) {
    // Unlike the tests that call getClassObject themselves, this one finds the server through its
    // registered class.
    registerServers(TESSARA_ENGINE_DIR);
    ComPtr<ITSPostModel> model = createInstance<ITSPostModel>(CLSID_PostGfxServer);
    ASSERT_TRUE(model);
    TableMesh box = boxMesh({1, 1, 1}, 2);
    EXPECT_EQ(model->createModel(kPostElementTet10, &box), 1);
    // Two cells along each side make 8 cells, and each is split into 6 tetrahedra.
    EXPECT_EQ(model->elementCount(), 48);
}

TEST(Server, EveryOperationWithoutAModelAnswersAsDocumented) {
    ComPtr<ITSPostModel> model = newModelInterface();
    RecordingRenderer renderer;
    const Xyz p{0, 0, 0};
    // The directions are proper, non-zero vectors, so the refusals below come from the missing
    // model and not from the arguments.
    const Xyz n{1, 0, 0};
    const Xyz r{0, 1, 0};
    double values[1]{1.0};
    // The sevens are markers: an operation without a model must leave its output arguments alone,
    // which the last checks confirm.
    double d = 7;
    std::int32_t i = 7;
    Xyz centre{7, 7, 7};
    EXPECT_EQ(model->setNodalValues(values, 1), 0);
    EXPECT_EQ(model->setNodeCoordinates(values, 1), 0);
    model->releaseCoordinates();
    model->releaseValues();
    model->draw(&renderer, 1, 0, nullptr);
    EXPECT_EQ(model->selectDisplay(1), 0);
    EXPECT_EQ(model->currentDisplayKind(), -1);
    EXPECT_EQ(model->setAutoLevels(3), 0);
    EXPECT_EQ(model->setLevels(1, values), 0);
    EXPECT_EQ(model->setValueBand(0, 1), 0);
    model->setColourScale(1, 0, &renderer, 0, 1, 1);
    EXPECT_EQ(model->setSectionPlane(p, n, r), 0);
    EXPECT_EQ(model->setSectionOffset(1), 0);
    EXPECT_EQ(model->addCut(p, n, r), 0);
    EXPECT_EQ(model->removeLastCut(), 0);
    EXPECT_EQ(model->setProbeLine(p, n), 0);
    EXPECT_EQ(model->rebuildDisplays(), 0);
    // One variable can stand for all six bounds because the only question is whether anything is
    // written.
    EXPECT_EQ(model->getBounds(d, d, d, d, d, d), 0);
    model->getCentre(centre);
    // A count of -1 tells a missing model from an empty one.
    EXPECT_EQ(model->nodeCount(), -1);
    EXPECT_EQ(model->elementCount(), -1);
    EXPECT_EQ(model->coordinates(), nullptr);
    EXPECT_EQ(model->values(), nullptr);
    EXPECT_EQ(model->maxValue(), 0.0);
    EXPECT_EQ(model->minValue(), 0.0);
    model->setMaxValue(1);
    model->setMinValue(1);
    model->preparePicking(1, &renderer, 10);
    EXPECT_EQ(model->pick(0, 1, 1, 1, 1), 0);
    model->selectPicked();
    model->deselectPicked();
    model->clearSelection();
    model->resetPicking();
    model->pickRectangle(i, i, i, i);
    EXPECT_EQ(model->pickedValue(&d), 0);
    model->addPickPolygon(nullptr);
    EXPECT_EQ(model->exportPostFiles("unused", 0, nullptr, nullptr), 0);
    // Drawing, colour scale and picking were all given this renderer, and none of them may have
    // used it.
    EXPECT_EQ(renderer.calls(), 0);
    EXPECT_TRUE(renderer.colourScales.empty());
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(centre, (Xyz{7, 7, 7}));
}

TEST(Server, ModelsReplaceEachOtherAndRefuseBrokenMeshes) {
    ComPtr<ITSPostModel> model = newModelInterface();
    TableMesh box = boxMesh({1, 1, 1}, 1);
    const std::vector<double> coordinates = box.coordinates();
    ASSERT_EQ(model->createModel(kPostElementTet10, &box), 1);
    // The cut needs the coordinates, so they are set before it is added.
    model->setNodeCoordinates(coordinates.data(), 0);
    ASSERT_EQ(model->selectDisplay(post_display::kCuts), 1);
    ASSERT_EQ(model->addCut({0.5, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1);
    // The cuts show their result on the exterior faces, so that is the kind reported after kCuts
    // was selected.
    EXPECT_EQ(model->currentDisplayKind(), post_display::kExteriorFaces);

    TableMesh small = boxMesh({1, 1, 1}, 1);
    small.elements.resize(1);
    // The same interface is given a second mesh without being released. The element count and the
    // lost cut show that nothing of the first model remains.
    ASSERT_EQ(model->createModel(kPostElementTet10, &small), 1);
    EXPECT_EQ(model->elementCount(), 1);
    EXPECT_EQ(model->currentDisplayKind(), -1) << "the displays went with the first model";
    EXPECT_EQ(model->removeLastCut(), 0);

    TableMesh broken = boxMesh({1, 1, 1}, 1);
    // Nodes are numbered from zero, so the node count is the first number out of range.
    broken.elements[2][5] = static_cast<std::int32_t>(broken.nodes.size());
    EXPECT_EQ(model->createModel(kPostElementTet10, &broken), 0);
    // The refused mesh does not bring the former model back: the server is left without one.
    EXPECT_EQ(model->nodeCount(), -1);
    // Cutting the element to four nodes also drops the bad number in position 5, so this refusal
    // is due to the node count alone.
    broken.elements[2].resize(4);
    EXPECT_EQ(model->createModel(kPostElementTet10, &broken), 0) << "a 10-node element needs ten nodes";
    EXPECT_EQ(model->createModel(kPostElementTet10, nullptr), 0);
}

TEST(Model, ValuesColourScaleAndBounds) {
    // With x from 0 to 2 the values run from -5 to 15, beyond both ends of the colour range 0 to
    // 10 used below.
    BoxModel box({2, 1, 1}, 1, [](const Xyz& p) { return 10 * p[0] - 5; });
    PostModel& model = box.model;
    EXPECT_EQ(model.maxValue(), 15.0);
    EXPECT_EQ(model.minValue(), -5.0);
    RecordingRenderer renderer;
    model.setColourScale(3, 1, &renderer, 0, 10, 1);
    EXPECT_TRUE(renderer.colourScales.empty()) << "an unknown scale does nothing";

    model.setColourScale(post_colour_scale::kFiveSteps, 42, &renderer, 0, 10, 1);
    ASSERT_EQ(renderer.colourScales.size(), 1u);
    EXPECT_EQ(renderer.colourScales[0], (std::array<std::int32_t, 2>{2, 42}));
    for (std::int32_t node = 0; node < model.nodeCount(); ++node) {
        // Five steps give a scale of 0 to 4. A value of 5 becomes 2, while -5 and 15 would become
        // -2 and 6 and are held at 0 and 4.
        const double v = box.values[static_cast<std::size_t>(node)];
        EXPECT_DOUBLE_EQ(model.scaledValues()[node], std::clamp(v * 4 / 10, 0.0, 4.0));
    }
    // Equal limits would mean dividing by zero, so this case needs an answer of its own.
    model.setColourScale(post_colour_scale::kTenSteps, 0, &renderer, 3, 3, 1);
    EXPECT_EQ(model.scaledValues()[0], 0.0) << "an empty range puts everything at the bottom";
    model.setColourScale(post_colour_scale::kTenSteps, 0, &renderer, -5, 0, 0);
    // The value at node 1 is 15, which on the range -5 to 0 would scale to 9 * 20 / 5 = 36 and is
    // held at 9.
    model.setNodalValues(box.values.data(), post_value_mode::kRescale);
    EXPECT_EQ(model.scaledValues()[1], 9.0) << "node 1 lies at x = 2, above the range";

    std::vector<double> flat(box.values.size(), 2.5);
    model.setNodalValues(flat.data(), post_value_mode::kFindRange);
    EXPECT_EQ(model.maxValue(), 2.5);
    EXPECT_EQ(model.minValue(), 2.5);
    // The values now reach 15 again, but this mode keeps the range found before.
    model.setNodalValues(box.values.data(), post_value_mode::kKeepLevels);
    EXPECT_EQ(model.maxValue(), 2.5);

    double b[6]{};
    std::vector<double> moved = box.coordinates;
    for (double& c : moved)
        c += 1;
    model.setNodeCoordinates(moved.data(), 0);
    ASSERT_EQ(model.getBounds(b[0], b[1], b[2], b[3], b[4], b[5]), 1);
    EXPECT_EQ((std::array{b[0], b[1], b[2], b[3], b[4], b[5]}), (std::array<double, 6>{0, 2, 0, 1, 0, 1}))
        << "without force the first box stays";
    // With force the upper ends follow the moved nodes, while the lower ends stay at 0 although no
    // node lies below 1 any more. The centre is the middle of these bounds.
    model.setNodeCoordinates(moved.data(), 1);
    model.getBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ((std::array{b[0], b[1], b[2], b[3], b[4], b[5]}), (std::array<double, 6>{0, 3, 0, 2, 0, 2}));
    EXPECT_EQ(model.centre(), (Xyz{1.5, 1, 1}));
    model.releaseCoordinates();
    EXPECT_EQ(model.getBounds(b[0], b[1], b[2], b[3], b[4], b[5]), 0);
    EXPECT_EQ(model.selectDisplay(post_display::kExteriorFaces), 0);
}

// A file that cannot be opened gives an empty string, which the export test relies on to show that
// nothing was written.
std::string contents(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Model, ExportWritesFourTextFiles) {
    TableMesh mesh;
    mesh.nodes = {{0, 0, 0}, {1.5, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The element is given by its four corners and the mesh adds the six mid-side nodes, hence the
    // ten nodes in the files.
    mesh.addTet({0, 1, 2, 3});
    std::vector<double> coordinates = mesh.coordinates();
    PostModel model;
    ASSERT_EQ(model.initialise(kPostElementTet10, mesh), 1);
    const ::tessara::testing::ScratchFolder folder;
    const std::string base = folder.path() + "/part";
    EXPECT_EQ(model.exportPostFiles(base.c_str(), 0, nullptr, nullptr), 0) << "nothing without coordinates";
    EXPECT_EQ(contents(base + ".nod"), "");
    model.setNodeCoordinates(coordinates.data(), 0);

    // A component holds one value per node, so 10, and the displacements hold three per node, so
    // 30. The three components differ in sign and size to make their order in the file visible.
    const std::vector<double> first(10, 0.25);
    const std::vector<double> second(10, -2.0);
    const std::vector<double> third(10, 1e6);
    const double* components[]{first.data(), second.data(), third.data()};
    std::vector<double> displacements(30, 0.5);
    EXPECT_EQ(model.exportPostFiles(base.c_str(), 3, displacements.data(), components), 1);

    // The element count comes first, then the node numbers from zero, with three spaces after each
    // one, the last included.
    EXPECT_EQ(contents(base + ".elt"), "1\n0   1   2   3   4   5   6   7   8   9   \n");
    const std::string nodes = contents(base + ".nod");
    EXPECT_TRUE(nodes.starts_with("10\n0.000000   0.000000   0.000000\n1.500000   0.000000   0.000000\n")) << nodes;
    const std::string solution = contents(base + ".sol");
    // The header gives the nodes and the components. The values then go node by node, so 0.25
    // returns after one value of each component.
    EXPECT_TRUE(solution.starts_with("10\n3\n0.250000\n-2.000000\n1000000.000000\n0.250000\n")) << solution;
    // Two header lines are followed by one line for each of the 10 * 3 values.
    EXPECT_EQ(std::count(solution.begin(), solution.end(), '\n'), 2 + 30);
    EXPECT_TRUE(contents(base + ".dof").starts_with("10\n3\n0.500000   0.500000   0.500000\n"));
}

} // namespace
} // namespace tessara::postgfx::testing
