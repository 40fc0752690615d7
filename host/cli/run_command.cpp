#include "host/cli/run_command.h"

#include "host/cli/engine_session.h"
#include "host/cli/errors.h"
#include "host/cli/interrupt.h"
#include "host/cli/mesh_failure.h"
#include "host/cli/output_files.h"
#include "host/cli/progress_display.h"
#include "host/cli/step_clock.h"
#include "host/cli/study_project.h"
#include "host/cli/study_results.h"
#include "host/cli/study_units.h"
#include "host/model/model_error.h"
#include "host/model/step_file.h"
#include "host/renderer/picture.h"
#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/mesh.h"
#include "interfaces/validation.h"

#include <iomanip>
#include <set>
#include <sstream>

namespace tessara::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDatabaseName = "study.tsdb";

/// Throws BadInput unless the folder is one, or can be made, that the outputs can be written into.
void checkFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error))
        return requireWritable(folder);
    if (!fs::is_directory(folder, error))
        throw BadInput(folder.string() + " is not a folder; give -o a folder for the results");
    requireWritable(folder / "results.vtu");
}

/// The folder for the outputs, made only once there are outputs to go into it, and taken away again when they fail
/// to arrive in a folder made for them.
class OutputFolder {
public:
    explicit OutputFolder(const fs::path& folder) : folder_(folder) {
        std::error_code error;
        if (fs::exists(folder_, error))
            return;
        if (!fs::create_directory(folder_, error))
            throw Failure("cannot make the folder " + folder_.string() + ": " + error.message());
        isMade_ = true;
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder() {
        std::error_code ignored;
        if (isMade_)
            fs::remove(folder_, ignored);
    }

    void keep() { isMade_ = false; }

private:
    fs::path folder_;
    bool isMade_ = false;
};

std::shared_ptr<SolidModel> readPart(const Study& study) {
    try {
        return readStepFile(study.part, study.solid);
    } catch (const ModelError& error) {
        throw BadInput(study.partPlace.problem(error.what()));
    }
}

/// The project of an earlier run when it is of the same part, solid, units and settings; else a new one.
StudyProject openProject(EngineSession& session, const Study& study, const std::vector<PlacedCondition>& conditions,
                         const fs::path& folder, ProgressDisplay& display) {
    const fs::path database = folder / kDatabaseName;
    std::error_code error;
    if (fs::exists(database, error)) {
        if (!session.openDatabase(database)) {
            display.note("cannot read " + database.string() + "; starting afresh");
        } else if (auto reopened = StudyProject::reopen(study); std::holds_alternative<StudyProject>(reopened)) {
            StudyProject& project = std::get<StudyProject>(reopened);
            project.edit(study, conditions, *session.qel().getModelLayer());
            return std::move(project);
        } else {
            display.note(std::get<std::string>(reopened) + " from the study of " + database.string() +
                         "; starting afresh");
        }
        session.startEmptyDatabase();
    }
    for (const auto& [name, value] : study.settings)
        session.setVariable(name, value);
    return StudyProject::build(study, conditions, *session.qel().getModelLayer());
}

std::string adviceFor(const Study& study) {
    return study.accuracy ? "try another accuracy in [mesh]" : "try an accuracy in [mesh], or a defeature factor";
}

void update(EngineSession& session, const SolidModel& model, const Study& study, ObjectId validation) {
    const auto updater = createObject<ITSHierarchyUpdate>(ClassId::HierarchyUpdate);
    if (!updater)
        throw Failure("the engine's solution controller is not in " + engineFolder().string() + "; build again");
    const StepResult answer = updater->update(validation, StepClock::hostCallback);
    throwIfInterrupted();
    if (answer == StepResult::Done)
        return;
    if (answer == StepResult::ServiceNotLoaded)
        throw Failure("a service of the engine would not load; build again");
    const std::string where = study.file.filename().string() + ": ";
    if (const std::vector<Topoid> culprits = session.takeFailedEntities(); !culprits.empty())
        throw Failure(where + meshFailureText(model, culprits) + touchingFacesText(model, culprits) + "; " +
                      adviceFor(study));
    if (const std::string reason = session.consoleLine("No solution: "); !reason.empty())
        throw Failure(where + "no solution: " + reason);
    throw Failure(where + "the analysis failed; run again with --verbose to see the engine's log");
}

/// The environment's mesh, as the solver and the posts saw it.
ComPtr<ITSMesh> meshOf(ObjectId environment, Lookup<TSPersistentObject>& holder) {
    const auto owner = lookupForRead<TSEnvironment>(environment);
    holder = lookupForRead(owner ? owner->getMesh() : 0);
    ComPtr<ITSMesh> mesh = queryInterface<ITSMesh>(holder.get());
    if (!mesh)
        throw Failure("the engine made no mesh; run again with --verbose");
    return mesh;
}

PicturedResult picturedResult(const StudyResult& result) {
    PicturedResult pictured{.name = result.values.name,
                            .unit = result.unit,
                            .note = {},
                            .values = result.values.values,
                            .minimum = result.min,
                            .maximum = result.max,
                            .lowIsCritical = result.type.starts_with("safety_")};
    if (result.frequency) {
        std::ostringstream note;
        note << std::setprecision(6) << *result.frequency << " Hz";
        pictured.note = note.str();
    }
    return pictured;
}

PictureView pictureView(const PlotRequest& plot, const StudyUnits& units) {
    PictureView view;
    view.display = plot.display == "cut"       ? PictureDisplay::Cut
                   : plot.display == "section" ? PictureDisplay::Section
                   : plot.display == "band"    ? PictureDisplay::Band
                                               : PictureDisplay::Faces;
    // The mesh is in the drawing's millimetres; a direction needs no conversion.
    view.point = units.toDrawing(plot.point);
    view.normal = plot.normal;
    view.low = plot.range[0];
    view.high = plot.range[1];
    return view;
}

/// A picture of each result under its name, and one of each plot.
std::set<fs::path> writePictures(OutputFiles& outputs, const fs::path& folder, const Study& study,
                                 const StudyResults& results, const ITSMesh& mesh, ProgressDisplay& display) {
    constexpr int kAll = 100;
    const StudyUnits units(study.unitSystem);
    const auto named = [&](const std::string& name) {
        return std::ranges::find(results.results, name, [](const StudyResult& result) { return result.values.name; });
    };
    const std::size_t count = results.results.size() + study.plots.size();
    std::set<fs::path> drawn;
    const auto draw = [&](const fs::path& file, const StudyResult& result, const PictureView& view) {
        display.show("drawing the pictures", int(drawn.size() * kAll / count));
        drawn.insert(file.filename());
        const std::string bytes = drawPicture(mesh, picturedResult(result), view);
        outputs.write(file, [&](std::ostream& out) { out << bytes; });
        throwIfInterrupted();
    };
    for (const StudyResult& result : results.results)
        draw(folder / (result.values.name + ".png"), result, {});
    for (std::size_t plot = 0; plot < study.plots.size(); ++plot)
        draw(folder / ("plot-" + std::to_string(plot + 1) + ".png"), *named(study.plots[plot].result),
             pictureView(study.plots[plot], units));
    return drawn;
}

/// The pictures of an earlier run that this one has not drawn again: they would show results no longer asked for.
std::vector<fs::path> stalePictures(const fs::path& folder, const std::set<fs::path>& drawn) {
    std::vector<fs::path> stale;
    std::error_code error;
    // Without a summary the folder holds no earlier run, and its pictures are someone else's.
    if (!fs::exists(folder / "summary.json", error))
        return stale;
    const std::set<std::string> earlier = resultNamesInSummary(folder / "summary.json");
    const auto isPlot = [](std::string_view stem) {
        return stem.starts_with("plot-") && stem.size() > 5 &&
               std::ranges::all_of(stem.substr(5), [](char c) { return c >= '0' && c <= '9'; });
    };
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".png" || drawn.contains(file.filename()))
            continue;
        if (const std::string stem = file.stem().string(); isPlot(stem) || earlier.contains(stem))
            stale.push_back(file);
    }
    return stale;
}

void printTable(std::ostream& out, const StudyResults& results) {
    out << "nodes     " << results.usedNodes << "\nelements  " << results.elements << '\n';
    if (results.errorPercent)
        out << "error     " << *results.errorPercent << " %\n";
    for (const StudyResult& result : results.results) {
        out << result.values.name << "  min " << result.min << "  max " << result.max;
        if (!result.unit.empty())
            out << ' ' << result.unit;
        if (result.frequency)
            out << "  frequency " << *result.frequency << " Hz";
        out << '\n';
    }
}

} // namespace

void runStudy(const RunOptions& options, std::ostream& out, std::ostream& err) {
    constexpr int kAll = 100;
    const Study study = readStudy(options.study);
    const fs::path folder = options.output;
    checkFolder(folder);
    std::optional<ProgressDisplay> display(std::in_place, err, ProgressDisplay::styleFor(err, options.verbose));
    const auto model = readPart(study);
    const std::vector<PlacedCondition> conditions = placeConditions(study, *model);
    throwIfInterrupted();

    EngineSession session(model, options.verbose);
    StudyProject project = openProject(session, study, conditions, folder, *display);
    StepClock clock;
    update(session, *model, study, project.ids().validation);
    const std::vector<StepTime> steps = clock.steps();

    display->show("writing the results", kAll);
    Lookup<TSPersistentObject> meshHolder;
    const ComPtr<ITSMesh> mesh = meshOf(project.ids().environment, meshHolder);
    const StudyResults results = collectResults(study, project, *mesh);
    std::vector<PointArray> arrays;
    arrays.reserve(results.results.size() + 1);
    for (const StudyResult& result : results.results)
        arrays.push_back(result.values);
    if (results.displacement)
        arrays.push_back(*results.displacement);

    OutputFolder made(folder);
    OutputFiles outputs;
    const double lengthFactor = StudyUnits(study.unitSystem).lengthFactorFromDrawing();
    outputs.write(folder / "results.vtu", [&](std::ostream& file) { writeVtu(file, *mesh, arrays, lengthFactor); });
    outputs.write(folder / "summary.json", [&](std::ostream& file) { writeSummary(file, study, results, steps); });
    const std::set<fs::path> drawn = writePictures(outputs, folder, study, results, *mesh, *display);
    meshHolder.release();
    session.saveDatabase(outputs.stage(folder / kDatabaseName), folder);
    const std::vector<fs::path> stale = stalePictures(folder, drawn);
    outputs.commit();
    made.keep();
    for (const fs::path& picture : stale) {
        std::error_code ignored;
        fs::remove(picture, ignored);
    }
    display.reset();
    printTable(out, results);
}

} // namespace tessara::host
