#include "host/cli/mesh_command.h"

#include "host/cli/engine_session.h"
#include "host/cli/errors.h"
#include "host/cli/interrupt.h"
#include "host/cli/left_out.h"
#include "host/cli/mesh_failure.h"
#include "host/cli/output_files.h"
#include "host/cli/output_set.h"
#include "host/cli/part_read.h"
#include "host/cli/progress_display.h"
#include "host/cli/study.h"
#include "host/cli/vtu_writer.h"
#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/mesher.h"
#include "platform/paths.h"

#include <cmath>
#include <sstream>

namespace tessara::host {
namespace {

/// Whether the two paths lead to one file, or would once it is made.
bool namesOneFile(const std::filesystem::path& first, const std::filesystem::path& second) {
    std::error_code unknown;
    if (std::filesystem::equivalent(first, second, unknown))
        return true;
    const auto resolved = [](const std::filesystem::path& path) {
        // A relative path of which nothing is there yet would stay relative.
        std::error_code error;
        const std::filesystem::path whole =
            std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
        return error ? std::filesystem::path() : whole;
    };
    const std::filesystem::path one = resolved(first);
    return !one.empty() && one == resolved(second);
}

/// Whether the file, with every link on its way followed, lies in a run's hidden set or takes the name of one.
bool landsInARunsSet(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path whole =
        std::filesystem::weakly_canonical(std::filesystem::absolute(file, error), error);
    return !error && (!enclosingSet(whole.parent_path()).empty() || isHiddenName(whole.filename().string()));
}

void checkOptions(const MeshOptions& options) {
    if (options.accuracy && !isMesherAccuracy(*options.accuracy))
        throw BadInput("--accuracy runs from -1 (coarse) to below 3");
    if (options.defeature && !isDefeatureFactor(*options.defeature))
        throw BadInput("--defeature takes a number from -1 to 1; a larger one keeps more features");
    for (const std::string& setting : options.settings) {
        const std::size_t sign = setting.find('=');
        if (sign == 0 || sign == std::string::npos)
            throw BadInput("--set takes NAME=VALUE, not '" + setting + "'");
        // The slider takes the place of --accuracy, and keeps to its bound: towards 3 the elements shrink without end.
        // Without a number at its start the engine reads 0, and below -1 it reads -1. The defeature factor, which an
        // empty value takes away, keeps to the bound of --defeature in the same way.
        const std::optional<double> number = leadingFiniteNumber(setting.substr(sign + 1));
        if (sameVariableName(setting.substr(0, sign), "tsmesh slider") && !(number && isMesherAccuracy(*number)))
            throw BadInput("--set " + setting + ": the mesher's accuracy is a number from -1 (coarse) to below 3, " +
                           "as --accuracy takes");
        if (sameVariableName(setting.substr(0, sign), "tsmesh defeature") && sign + 1 < setting.size() &&
            !(number && isDefeatureFactor(*number)))
            throw BadInput("--set " + setting + ": the defeature factor is a number from -1 to 1, as --defeature " +
                           "takes");
        if (sameVariableName(setting.substr(0, sign), "tsmesh defeaturePercent") && sign + 1 < setting.size() &&
            !number)
            throw BadInput("--set " + setting + ": the collapse length's share of the part's diagonal is a number, " +
                           "at most 0.5, and a negative one takes the default");
        // The mesher opens its logs by their paths as it starts, truncating what they name, and reads a backslash as
        // a slash.
        std::error_code unrelated;
        const bool isLog = sameVariableName(setting.substr(0, sign), "tsmesh output") ||
                           sameVariableName(setting.substr(0, sign), "tsmesh debugoutput");
        if (isLog && std::filesystem::equivalent(nativePath(setting.substr(sign + 1)), options.part.file, unrelated))
            throw BadInput("--set " + setting + ": the log would overwrite the part; give it another file");
        // The log truncates the file as the mesher starts, and the mesh takes its name once written: a mesher that
        // stops leaves the log in place of the mesh before, and one that succeeds leaves no log.
        if (isLog && namesOneFile(nativePath(setting.substr(sign + 1)), options.output))
            throw BadInput("--set " + setting + ": the mesh would replace the log; give it another file");
        // Followed through the links of a run's folder, as the mesher opens it, the log would land in that run's set.
        if (isLog && landsInARunsSet(nativePath(setting.substr(sign + 1))))
            throw BadInput("--set " + setting + ": the log would change what the folder of a run shows; give it a " +
                           "file outside the run's hidden outputs");
    }
    // A mesh written there would change what a run's folder shows, and that run's next one would take it away.
    std::error_code unnamed;
    const std::filesystem::path target = std::filesystem::absolute(options.output, unnamed);
    if (const std::string set = enclosingSet(target.parent_path());
        !unnamed && (!set.empty() || isHiddenName(target.filename().string())))
        throw BadInput(options.output + " is " + (set.empty() ? "the name of" : "inside " + set + ",") +
                       " a run's hidden outputs; give -o a file outside them");
    requireWritable(options.output);

    // A link of that name is replaced, not written through, so it leaves the part as it is.
    std::error_code missing;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(options.output, missing)) &&
        std::filesystem::equivalent(options.part.file, options.output, missing))
        throw BadInput("the mesh would replace the part " + options.output + "; give -o another file");
}

/// The accuracy that a `tsmesh slider` of --set gives, which the mesher takes in place of --accuracy.
std::optional<double> sliderSetting(const std::vector<std::string>& settings) {
    std::optional<double> slider;
    for (const std::string& setting : settings)
        if (const std::size_t sign = setting.find('='); sameVariableName(setting.substr(0, sign), "tsmesh slider"))
            slider = leadingFiniteNumber(setting.substr(sign + 1));
    return slider;
}

/// The value of the last --set of a system variable; nothing without one.
std::optional<std::string> settingText(const std::vector<std::string>& settings, const char* name) {
    std::optional<std::string> text;
    for (const std::string& setting : settings)
        if (const std::size_t sign = setting.find('='); sameVariableName(setting.substr(0, sign), name))
            text = setting.substr(sign + 1);
    return text;
}

void applySettings(EngineSession& session, const std::vector<std::string>& settings) {
    for (const std::string& setting : settings) {
        const std::size_t sign = setting.find('=');
        session.setVariable(setting.substr(0, sign), setting.substr(sign + 1));
    }
}

/// Null when the mesher gives up.
std::unique_ptr<TSmesh> tryMeshing(double accuracy, std::optional<double> defeature) {
    const auto request = createObject<MeshRequest>(ClassId::MeshRequest);
    request->setAccuracy(accuracy);
    request->setDefeatureType(defeature ? Defeature::kOn : Defeature::kOff);
    request->setDefeatureSize(defeature.value_or(0.0));
    request->setProgressFunction(ProgressDisplay::callback);

    auto mesh = createObject<TSmesh>(ClassId::Mesh);
    const std::int32_t status = mesh->build(*request);
    throwIfInterrupted();
    if (status == mesh_status::kMesherNotLoaded || status == mesh_status::kMesherNotAnswering)
        throw Failure("the mesher in " + engineFolder().string() + " would not start; build again");
    return status == mesh_status::kDone ? std::move(mesh) : nullptr;
}

FeatureRemoval featureRemovalOf(const MeshOptions& options) {
    return FeatureRemoval::read(options.defeature, settingText(options.settings, "tsmesh defeature"),
                                settingText(options.settings, "tsmesh defeaturePercent"), "--defeature");
}

/// A collapse length that the settings made longer than the mesher's own closes more of the part, and is the first
/// thing to change.
std::string adviceFor(const MeshOptions& options) {
    std::string advice = options.defeature ? "try another --accuracy or --defeature"
                                           : "try another --accuracy, or --defeature 0 to suppress small features";
    if (featureRemovalOf(options).collapseShare > kDefaultCollapseShare)
        return "choose a smaller tsmesh defeaturePercent, or " + advice;
    return advice;
}

struct Meshed {
    std::unique_ptr<TSmesh> mesh;
    double accuracy;
};

Meshed meshPart(EngineSession& session, const SolidModel& model, const MeshOptions& options, ProgressDisplay& display) {
    // A slider among the settings is the one accuracy that the mesher meshes at, whatever it is passed.
    std::optional<double> chosen = sliderSetting(options.settings);
    if (!chosen)
        chosen = options.accuracy;
    const std::vector<double> ladder = chosen ? std::vector{*chosen} : std::vector{0.2, 0.6, 1.0};
    for (auto accuracy = ladder.begin();;) {
        if (auto mesh = tryMeshing(*accuracy, options.defeature))
            return {std::move(mesh), *accuracy};
        std::ostringstream problem;
        // A finer accuracy would only ask for more.
        if (const std::string reason = session.consoleLine(kTooFinePrefix); !reason.empty()) {
            problem << options.part.file << ": accuracy " << *accuracy << ' ' << reason << "; choose a coarser one";
            throw BadInput(problem.str());
        }
        const std::vector<Topoid> culprits = session.takeFailedEntities();
        problem << meshFailureText(model, culprits);
        // Where the mesher names no entity, the stage it stopped in is what there is to tell.
        if (culprits.empty() && !display.lastStage().empty())
            problem << " while " << display.lastStage();
        problem << " with accuracy " << *accuracy << touchingFacesText(model, culprits) << "; ";
        if (++accuracy == ladder.end())
            throw Failure(options.part.file + ": " + problem.str() + adviceFor(options));
        problem << "trying " << *accuracy;
        display.note(problem.str());
    }
}

} // namespace

void runMesh(const MeshOptions& options, std::ostream& out, std::ostream& err) {
    constexpr int kAll = 100;
    checkOptions(options);
    const FolderShare share(options.output);
    std::optional<ProgressDisplay> display(std::in_place, err, ProgressDisplay::styleFor(err, options.verbose));
    const auto model = readSteadyPart(options.part).model;
    throwIfInterrupted();

    EngineSession session(model, options.verbose);
    applySettings(session, options.settings);
    const auto [mesh, accuracy] = meshPart(session, *model, options, *display);

    const FeatureRemoval removal = featureRemovalOf(options);
    const LeftOut leftOut = findLeftOut(*mesh, *model);
    for (const std::string& line : leftOutLines(*model, leftOut, removal, /*withResults=*/false))
        display->note("tessara: warning: " + line);

    display->show("writing the mesh", kAll);
    OutputFiles outputs;
    outputs.write(options.output, [&mesh = *mesh](std::ostream& file) { writeVtu(file, mesh); });
    outputs.commit();
    display.reset();
    out << "accuracy  " << accuracy << "\nnodes     " << mesh->getNodeCount() << "\nelements  "
        << mesh->getElementCount() << '\n';
}

} // namespace tessara::host
