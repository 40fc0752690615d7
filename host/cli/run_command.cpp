#include "host/cli/run_command.h"

#include "host/cli/database_envelope.h"
#include "host/cli/engine_session.h"
#include "host/cli/errors.h"
#include "host/cli/interrupt.h"
#include "host/cli/left_out.h"
#include "host/cli/mesh_command.h"
#include "host/cli/mesh_failure.h"
#include "host/cli/output_files.h"
#include "host/cli/output_set.h"
#include "host/cli/progress_display.h"
#include "host/cli/step_clock.h"
#include "host/cli/study_project.h"
#include "host/cli/study_results.h"
#include "host/cli/study_units.h"
#include "host/renderer/picture.h"
#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/mesh.h"
#include "interfaces/progress.h"
#include "interfaces/validation.h"

#include <array>
#include <climits>
#include <fstream>
#include <functional>
#include <iomanip>
#include <new>
#include <optional>
#include <sstream>

namespace tessara::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDatabaseName = "study.tsdb";
constexpr const char* kMeshName = "results.vtu";
constexpr const char* kSummaryName = "summary.json";
constexpr const char* kAdaptiveLoops = "ADAPTIVE_LOOPS";

std::string plotFileName(std::size_t plot) {
    return "plot-" + std::to_string(plot + 1) + ".png";
}

/// Every file that a run of the study writes into its folder.
std::vector<std::string> outputNames(const Study& study) {
    std::vector<std::string> names{kMeshName, kSummaryName, kDatabaseName};
    for (const ResultRequest& result : study.results)
        names.push_back(result.name + ".png");
    for (std::size_t plot = 0; plot < study.plots.size(); ++plot)
        names.push_back(plotFileName(plot));
    return names;
}

/// Throws BadInput unless the folder is one, or can be made, that the outputs can be written into.
void checkFolder(const fs::path& folder) {
    // The engine reads a backslash in a path as a slash, so it would save the database under another folder.
    if (folder.string().find('\\') != std::string::npos)
        throw BadInput(folder.string() +
                       " holds a backslash, which the engine reads as a slash; give -o a folder without one");
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(folder, error)) && !fs::exists(fs::status(folder, error)))
        throw BadInput(folder.string() + " is a link to nothing; give -o a folder, or a link to one");
    if (!fs::exists(folder, error))
        return requireWritable(folder);
    if (!fs::is_directory(folder, error))
        throw BadInput(folder.string() + " is not a folder; give -o a folder for the results");
    requireWritable(folder / kMeshName);
}

/// The settings that name a file the engine writes. Such a file goes into the output folder, under a plain name.
constexpr std::array<const char*, 2> kFileSettings = {"tsmesh output", "tsmesh debugoutput"};

/// The study's setting of the file setting, in whatever spelling the study gives it; nothing when it has none.
const std::pair<const std::string, std::string>* fileSetting(const Study& study, const char* setting) {
    const auto found =
        std::ranges::find_if(study.settings, [&](const auto& entry) { return sameVariableName(entry.first, setting); });
    return found == study.settings.end() || found->second.empty() ? nullptr : &*found;
}

/// Whether the file that a setting names in the folder is the study or its part, which a log would overwrite. A
/// folder given as the study's own holds both.
std::optional<std::string> inputNamed(const Study& study, const fs::path& folder, const std::string& name) {
    std::error_code error;
    const fs::path file = folder / name;
    if (fs::equivalent(file, study.file, error))
        return "the study";
    if (fs::equivalent(file, study.part, error))
        return "the part";
    return std::nullopt;
}

/// Whether a damaged database may be kept under `name`: "study.tsdb.damaged", or that with "-2", "-3" and on.
bool isKeptDatabaseName(std::string_view name) {
    const std::string kept = std::string(kDatabaseName) + ".damaged";
    if (!name.starts_with(kept))
        return false;
    const std::string_view number = name.substr(kept.size());
    return number.empty() || (number.size() > 1 && number.front() == '-' &&
                              std::ranges::all_of(number.substr(1), [](char c) { return c >= '0' && c <= '9'; }));
}

/// Throws BadInput unless each setting that names a file names one that can only be in the folder, and none of the
/// outputs or the inputs.
void checkFileSettings(const Study& study, const std::vector<std::string>& outputs, const fs::path& folder) {
    for (const char* setting : kFileSettings) {
        const auto* found = fileSetting(study, setting);
        if (!found)
            continue;
        const std::string& name = found->second;
        const StudyPlace& place = study.settingPlaces.at(found->first);
        // The engine turns a backslash of a path into a slash, so that one too would lead out of the folder.
        if (name.find_first_of("/\\") != std::string::npos || name == "." || name == ".." ||
            name.starts_with(".tessara-"))
            throw BadInput(place.problem("a file that the engine writes takes a plain name, and goes into the output "
                                         "folder; '" +
                                         name + "' is not one"));
        // The engine would open no such file, and the run would end without the log it was asked for.
        if (name.size() > NAME_MAX)
            throw BadInput(place.problem("a file name holds at most " + std::to_string(NAME_MAX) + " bytes"));
        // It opens the log by its whole path, which can pass what a path may have where the folder's own does not.
        std::error_code unknown;
        if (fs::absolute(folder / name, unknown).native().size() >= PATH_MAX)
            throw BadInput(place.problem("the path of the log in " + folder.string() + " would be longer than the " +
                                         std::to_string(PATH_MAX - 1) +
                                         " bytes that a path may have; give -o a shorter folder or the log a "
                                         "shorter name"));
        // Nor would it open a folder, which stays as it is.
        if (std::error_code error; fs::is_directory(fs::symlink_status(folder / name, error)))
            throw BadInput(place.problem("'" + name + "' is a folder in " + folder.string() +
                                         ", which takes no log; give the log another name"));
        if (std::ranges::find(outputs, name) != outputs.end() || isKeptDatabaseName(name))
            throw BadInput(place.problem("'" + name + "' is the name of an output"));
        if (const auto input = inputNamed(study, folder, name))
            throw BadInput(place.problem("'" + name + "' is " + *input + ", which the log would overwrite"));
    }
    // Each log opens its file afresh, so two of one name would cut into each other.
    const auto* first = fileSetting(study, kFileSettings[0]);
    const auto* second = fileSetting(study, kFileSettings[1]);
    if (first && second && first->second == second->second)
        throw BadInput(study.settingPlaces.at(second->first)
                           .problem("'" + second->second + "' is the file of '" + first->first +
                                    "' as well; give each log a name of its own"));
}

/// Throws BadInput when the study or its part stands in the folder under the name of an output, which the run would
/// replace. A link of that name is the folder's entry alone, and is replaced without harm to what it leads to.
void checkInputsAreNoOutputs(const Study& study, const std::vector<std::string>& outputs, const fs::path& folder) {
    std::vector<std::string> names = outputs;
    names.push_back(std::string(kDatabaseName) + ".damaged");
    for (const std::string& name : names) {
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(folder / name, error)))
            continue;
        if (const auto input = inputNamed(study, folder, name))
            throw BadInput((folder / name).string() + " is " + *input +
                           ", and the run would replace it with an output of that name; give -o another folder");
    }
}

/// The settings of the study, those that name files put into the folder. A symbolic or hard link there is taken away
/// rather than written through, and so is a pipe or a device, which would stall the run or carry the log elsewhere.
void applySettings(EngineSession& session, const Study& study, const fs::path& folder) {
    for (const auto& [name, value] : study.settings)
        session.setVariable(name, value);
    for (const char* setting : kFileSettings)
        if (const auto* found = fileSetting(study, setting)) {
            const fs::path file = fs::absolute(folder / found->second);
            std::error_code ignored;
            const fs::file_status status = fs::symlink_status(file, ignored);
            const bool sharedFile = fs::is_regular_file(status) && fs::hard_link_count(file, ignored) != 1;
            if (fs::exists(status) && !fs::is_directory(status) && (!fs::is_regular_file(status) || sharedFile))
                fs::remove(file, ignored);
            session.setVariable(found->first, file.string());
        }
}

/// The mark of a folder that a version before the sets wrote in place: its database, as a file that begins as the
/// engine's stream does. A file of the user's under that name marks no such folder, and the user's files under the
/// outputs' names are then kept, not taken for an earlier version's outputs.
std::string inPlaceMarkOf(const fs::path& folder) {
    const fs::path database = folder / kDatabaseName;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(database, error)))
        return kDatabaseName;
    std::array<char, 4> head{};
    std::ifstream stream(database, std::ios::binary);
    stream.read(head.data(), head.size());
    return beginsAsEngineStream({head.data(), static_cast<std::size_t>(stream.gcount())}) ? kDatabaseName : "";
}

/// The system variables that steer the engine's work. A database that a run wrote holds those of its study alone, and
/// the record of its settings says which; one that holds others has been made by hand, and they go, so that the run
/// does what a fresh run of the study does, within its bounds.
constexpr std::array<const char*, 17> kEngineSettings = {
    "ADAPTIVE_LOOPS",     "ADAPTIVE_ACCURACY",    "ADAPTIVE_CUTOFF",         "ADAPTIVE_SELECTION", "tsmesh slider",
    "tsmesh defeature",   "tsmesh element",       "tsmesh canBeStraight",    "tsmesh delauney",    "tsmesh trans",
    "tsmesh refinetimes", "tsmesh edgedefeature", "tsmesh defeaturePercent", "tsmesh postitermx",  "tsmesh splititermx",
    "tsmesh timings",     "tsmesh highlight"};

void clearSettingsNotInStudy(EngineSession& session, const Study& study) {
    for (const char* setting : kEngineSettings)
        if (std::ranges::none_of(study.settings,
                                 [&](const auto& entry) { return sameVariableName(entry.first, setting); }))
            session.setVariable(setting, "");
}

/// Where `database` is kept aside: `folder/name`, or with "-2", "-3" and on after it, the first that names nothing, so
/// that what was kept before stays; or the one that already holds it, kept by a run that failed after.
fs::path keptNameFor(const fs::path& folder, const std::string& name, const fs::path& database) {
    std::error_code error;
    fs::path place = folder / name;
    for (int number = 2; fs::exists(fs::symlink_status(place, error)); ++number) {
        if (fs::equivalent(place, database, error))
            return place;
        place = folder / (name + "-" + std::to_string(number));
    }
    return place;
}

/// The project of an earlier run when it is of the same part, solid, units and settings; else a new one. A database
/// that cannot be read is kept aside for the user, and the run starts afresh.
StudyProject openProject(EngineSession& session, const Study& study, const std::vector<PlacedCondition>& conditions,
                         OutputSet& outputs, const fs::path& folder, ProgressDisplay& display) {
    const fs::path database = outputs.current(kDatabaseName);
    std::error_code error;
    if (!database.empty() && !fs::is_regular_file(fs::status(database, error))) {
        // A folder, a pipe or a device in the set's place for the database holds nothing to keep, and a pipe or a
        // device would stall the run or feed it without end.
        display.note("cannot read " + (folder / kDatabaseName).string() + ": it is not a file; the run starts afresh");
    } else if (!database.empty()) {
        if (!session.openDatabase(database)) {
            const fs::path aside = keptNameFor(folder, std::string(kDatabaseName) + ".damaged", database);
            std::string kept = "it is kept as " + aside.string();
            // Whatever stops it being kept must not block the run.
            try {
                if (!fs::equivalent(aside, database, error))
                    outputs.setAside(kDatabaseName, aside.filename().string());
            } catch (const Failure& failure) {
                kept = "it cannot be kept (" + std::string(failure.what()) + ")";
            }
            display.note("cannot read " + (folder / kDatabaseName).string() +
                         ": it is damaged, cut short or of another version; " + kept + ", and the run starts afresh");
        } else if (auto reopened = StudyProject::reopen(study); std::holds_alternative<StudyProject>(reopened)) {
            StudyProject& project = std::get<StudyProject>(reopened);
            clearSettingsNotInStudy(session, study);
            applySettings(session, study, folder);
            project.edit(study, conditions, *session.qel().getModelLayer());
            return std::move(project);
        } else {
            display.note(std::get<std::string>(reopened) + " from the study of " + database.string() +
                         "; starting afresh");
        }
        session.startEmptyDatabase();
    }
    applySettings(session, study, folder);
    return StudyProject::build(study, conditions, *session.qel().getModelLayer());
}

/// The text of a system variable that the study sets, in whatever spelling; nothing when it does not.
std::optional<std::string> settingText(const Study& study, const char* name) {
    const auto found =
        std::ranges::find_if(study.settings, [&](const auto& entry) { return sameVariableName(entry.first, name); });
    return found == study.settings.end() ? std::nullopt : std::optional(found->second);
}

FeatureRemoval featureRemovalOf(const Study& study) {
    return FeatureRemoval::read(study.defeature, settingText(study, "tsmesh defeature"),
                                settingText(study, "tsmesh defeaturePercent"), "[mesh] defeature");
}

/// The environment's mesh, or null when it has none, as after a failure of the mesher.
ComPtr<ITSMesh> findMeshOf(ObjectId environment, Lookup<TSPersistentObject>& holder) {
    const auto owner = lookupForRead<TSEnvironment>(environment);
    holder = lookupForRead(owner ? owner->getMesh() : 0);
    return queryInterface<ITSMesh>(holder.get());
}

/// What the environment's mesh leaves out; nothing when it has no mesh.
std::optional<LeftOut> leftOutOf(ObjectId environment, const SolidModel& model) {
    Lookup<TSPersistentObject> holder;
    const ComPtr<ITSMesh> mesh = findMeshOf(environment, holder);
    return mesh ? std::optional(findLeftOut(*mesh, model)) : std::nullopt;
}

/// Why a support or a load cannot be placed on the environment's mesh, which leaves out what it acts on.
std::optional<std::string> conditionOffMesh(const Study& study, const std::vector<PlacedCondition>& conditions,
                                            ObjectId environment, const SolidModel& model) {
    const std::optional<LeftOut> leftOut = leftOutOf(environment, model);
    return leftOut ? conditionLeftOut(conditions, *leftOut, model, featureRemovalOf(study)) : std::nullopt;
}

std::string adviceFor(const Study& study) {
    std::string advice =
        study.accuracy ? "try another accuracy in [mesh]" : "try an accuracy in [mesh], or a defeature factor";
    // A longer collapse length closes more of the boundary, and what a condition holds on it may then not mesh.
    if (const std::optional<std::string> share = settingText(study, "tsmesh defeaturePercent");
        share && leadingNumber(*share) > kDefaultCollapseShare)
        advice += ", or a smaller tsmesh defeaturePercent";
    return advice;
}

/// The stages in which the mesher meshes the edges of the boundary and then closes what is narrower than the collapse
/// length. A failure to mesh an edge names the edge; one without a culprit is one of the closing.
bool isEdgeStage(std::string_view code) {
    return code == stage::kMeshEdges || code == stage::kRefineEdges;
}

/// Why the mesher stopped as it closed the boundary, and what to try: a longer collapse length than the mesher's own
/// closes more, and a shorter one less; at its own length the accuracy and the defeature factor are what the study
/// can change.
std::string edgeStageFailure(const Study& study, const SolidModel& model) {
    const FeatureRemoval removal = featureRemovalOf(study);
    const std::string why = "the mesher failed while meshing edges, where it closes what is narrower than " +
                            collapseLengthText(model, removal) + "; ";
    return why + (removal.collapseShare > kDefaultCollapseShare ? "choose a smaller tsmesh defeaturePercent"
                                                                : adviceFor(study));
}

/// What the program knows of the study and its part, beyond what the engine holds.
struct RunContext {
    const SolidModel& model;
    const Study& study;
    const std::vector<PlacedCondition>& conditions;
    const StudyProject& project; ///< Made afresh in place when the run starts again.
};

/// Why the update failed, as the engine's console and its trail say, or the mesh that leaves out what a load is on.
std::string failureOf(EngineSession& session, const RunContext& run, const StepClock& clock) {
    const SolidModel& model = run.model;
    const Study& study = run.study;
    const std::string where = study.file.filename().string() + ": ";
    const std::vector<Topoid> culprits = session.takeFailedEntities();
    if (const std::string tooFine = session.consoleLine(kTooFinePrefix); !tooFine.empty()) {
        if (clock.lastStep() != "refine")
            throw BadInput(where + "the accuracy " + tooFine + "; choose a coarser accuracy");
        return where + tooFine + "; ask for fewer ADAPTIVE_LOOPS or a smaller ADAPTIVE_CUTOFF";
    }
    if (!culprits.empty())
        return where + meshFailureText(model, culprits) + touchingFacesText(model, culprits) + "; " + adviceFor(study);
    if (const auto offMesh = conditionOffMesh(study, run.conditions, run.project.ids().environment, model))
        return where + *offMesh;
    if (const std::string reason = session.consoleLine("No solution: "); !reason.empty())
        return where + "no solution: " + reason;
    if (clock.lastStep() == "mesh" && isEdgeStage(clock.lastMeshingStage()))
        return where + edgeStageFailure(study, model);
    return where + "the analysis failed; run again with --verbose to see the engine's log";
}

/// Makes a fresh project of the study in an empty database, and answers its validation.
using StartAfresh = std::function<ObjectId()>;

/// Brings the study up to date, or throws. Work that a late failure leaves standing is kept, and the failure is
/// answered. A refinement that fails leaves the solution before it on its own mesh, whose results are then made
/// without a further refinement. A step that fails after a refinement, on the refined mesh (its loads, its solve or
/// its results), has lost the mesh solved before, which the refinement replaced; the loop is deterministic, so a fresh
/// run with one refinement fewer ends on that mesh and its solution. A second failure keeps nothing.
std::optional<std::string> update(EngineSession& session, const RunContext& run, ObjectId validation,
                                  const StepClock& clock, const StartAfresh& startAfresh) {
    const Study& study = run.study;
    const auto updater = createObject<ITSHierarchyUpdate>(ClassId::HierarchyUpdate);
    if (!updater)
        throw Failure("the engine's solution controller is not in " + engineFolder().string() + "; build again");
    StepResult answer = updater->update(validation, StepClock::hostCallback);
    throwIfInterrupted();
    if (answer == StepResult::Done)
        return std::nullopt;
    if (answer == StepResult::ServiceNotLoaded)
        throw Failure("a service of the engine would not load; build again");
    const std::string failure = failureOf(session, run, clock);
    const bool refinementFailed = clock.lastStep() == "refine";
    const int refinements = clock.refinements();
    if (!refinementFailed && refinements == 0)
        throw Failure(failure);

    const int loops = refinementFailed ? 0 : refinements - 1;
    const std::string again = failure + "; the results of the last solve could not be made again either";
    try {
        if (!refinementFailed)
            validation = startAfresh();
        session.setVariable(kAdaptiveLoops, std::to_string(loops));
        answer = updater->update(validation, StepClock::hostCallback);
    } catch (const std::bad_alloc&) {
        throw Failure(again + ": memory ran out");
    }
    throwIfInterrupted();
    if (answer != StepResult::Done)
        throw Failure(again);
    const std::string where = study.file.filename().string() + ": ";
    const std::string reason = failure.substr(where.size());
    if (refinementFailed)
        return where + "the mesh could not be refined after the last solve: " + reason +
               "; the results written are those of the last solve";
    return where + "the analysis of the mesh after refinement " + std::to_string(refinements) + " failed: " + reason +
           "; the results written are those of the last solve, made again from a fresh mesh with " + kAdaptiveLoops +
           " = " + std::to_string(loops);
}

/// The environment's mesh, as the solver and the posts saw it.
ComPtr<ITSMesh> meshOf(ObjectId environment, Lookup<TSPersistentObject>& holder) {
    ComPtr<ITSMesh> mesh = findMeshOf(environment, holder);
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
void writePictures(OutputSet& outputs, const Study& study, const StudyResults& results, const ITSMesh& mesh,
                   ProgressDisplay& display) {
    constexpr int kAll = 100;
    const StudyUnits units(study.unitSystem);
    const auto named = [&](const std::string& name) {
        return std::ranges::find(results.results, name, [](const StudyResult& result) { return result.values.name; });
    };
    const std::size_t count = results.results.size() + study.plots.size();
    std::size_t drawn = 0;
    const auto draw = [&](const std::string& file, const StudyResult& result, const PictureView& view) {
        display.show("drawing the pictures", int(drawn++ * kAll / count));
        std::string bytes;
        try {
            bytes = drawPicture(mesh, picturedResult(result), view);
        } catch (const std::bad_alloc&) {
            throw Failure(study.file.filename().string() + ": memory ran out while drawing " + file +
                          "; give the run more memory, or try a lower accuracy");
        }
        outputs.write(file, [&](std::ostream& out) { out << bytes; });
        throwIfInterrupted();
    };
    for (const StudyResult& result : results.results)
        draw(result.values.name + ".png", result, {});
    for (std::size_t plot = 0; plot < study.plots.size(); ++plot)
        draw(plotFileName(plot), *named(study.plots[plot].result), pictureView(study.plots[plot], units));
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
    Study study = readStudy(options.study);
    // "out/" is the folder "out", made if need be.
    fs::path folder = options.output;
    while (!folder.has_filename() && folder.has_relative_path())
        folder = folder.parent_path();
    const std::vector<std::string> names = outputNames(study);
    checkFileSettings(study, names, folder);
    checkInputsAreNoOutputs(study, names, folder);
    checkFolder(folder);
    OutputSet outputs(folder, names, inPlaceMarkOf(folder));
    std::optional<ProgressDisplay> display(std::in_place, err, ProgressDisplay::styleFor(err, options.verbose));
    for (const std::string& warning : study.warnings)
        display->note("tessara: warning: " + warning);
    const auto model = readStudyPart(study);
    const std::vector<PlacedCondition> conditions = placeConditions(study, *model);
    for (const PlacedCondition& placed : conditions)
        display->note(placedConditionLine(placed));
    throwIfInterrupted();

    EngineSession session(model, options.verbose);
    StudyProject project = openProject(session, study, conditions, outputs, folder, *display);
    StepClock clock;
    const RunContext run{*model, study, conditions, project};
    const std::optional<std::string> lateFailure = update(session, run, project.ids().validation, clock, [&] {
        session.startEmptyDatabase();
        applySettings(session, study, folder);
        project = StudyProject::build(study, conditions, *session.qel().getModelLayer());
        return project.ids().validation;
    });
    const std::vector<StepTime> steps = clock.steps();

    display->show("writing the results", kAll);
    Lookup<TSPersistentObject> meshHolder;
    const ComPtr<ITSMesh> mesh = meshOf(project.ids().environment, meshHolder);
    // A load that the engine placed nowhere would leave the results without it.
    const LeftOut leftOut = findLeftOut(*mesh, *model);
    const FeatureRemoval removal = featureRemovalOf(study);
    if (const auto offMesh = conditionLeftOut(conditions, leftOut, *model, removal))
        throw Failure(study.file.filename().string() + ": " + *offMesh);
    for (const std::string& line : leftOutLines(*model, leftOut, removal, /*withResults=*/true))
        display->note("tessara: warning: " + line);
    StudyResults results = collectResults(study, project, *mesh);
    results.facesLeftOut = leftOut.faces;
    std::vector<PointArray> arrays;
    arrays.reserve(results.results.size() + 1);
    for (const StudyResult& result : results.results)
        arrays.push_back(result.values);
    if (results.displacement)
        arrays.push_back(*results.displacement);

    const double lengthFactor = StudyUnits(study.unitSystem).lengthFactorFromDrawing();
    outputs.write(kMeshName, [&](std::ostream& file) { writeVtu(file, *mesh, arrays, lengthFactor); });
    outputs.write(kSummaryName, [&](std::ostream& file) { writeSummary(file, study, conditions, results, steps); });
    writePictures(outputs, study, results, *mesh, *display);
    meshHolder.release();
    // Without a database the next run starts afresh, and meets the same failure rather than these results silently.
    if (!lateFailure)
        session.saveDatabase(outputs.stage(kDatabaseName), folder);
    outputs.commit();
    display.reset();
    printTable(out, results);
    if (lateFailure)
        throw Failure(*lateFailure);
}

} // namespace tessara::host
