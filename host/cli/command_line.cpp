// The only file that knows the argument parser, which is slow to compile.

#include "host/cli/command_line.h"

#include "host/cli/info_command.h"
#include "host/cli/interrupt.h"
#include "host/cli/mesh_command.h"
#include "host/cli/run_command.h"
#include "host/model/model_error.h"

#include <CLI/CLI.hpp>

namespace tessara::host {
namespace {

// The parser keeps references to these fields and writes them when it parses, so `part` has to
// outlive the parse. The empty type name keeps a type such as TEXT out of the help.
void addPartOptions(CLI::App& command, PartChoice& part) {
    command.add_option("PART.step", part.file, "The part")->required()->type_name("");
    command.add_option("--solid", part.solid, "Which of several solids in the file, from 1")->type_name("N");
}

void addInfoCommand(CLI::App& program, std::ostream& out) {
    CLI::App& command = *program.add_subcommand("info", "List a part's volume, faces, edges and vertices");
    // Shared, because the parser fills it after this function has returned. The callback's copy
    // keeps it alive as long as the command itself; a local struct would leave the options with
    // dangling references.
    const auto part = std::make_shared<PartChoice>();
    addPartOptions(command, *part);
    // The callback runs inside `program.parse`, once this command's options are filled. What the
    // command throws passes through the parser to `runCommandLine`.
    command.callback([part, &out] { runInfo(*part, out); });
}

void addMeshCommand(CLI::App& program, std::ostream& out, std::ostream& err) {
    CLI::App& command = *program.add_subcommand("mesh", "Mesh a part with 10-node tetrahedra");
    const auto options = std::make_shared<MeshOptions>();
    addPartOptions(command, options->part);
    command.add_option("-o,--output", options->output, "The mesh to write, in millimetres")
        ->required()
        ->type_name("MESH.vtu");
    command.add_option("--accuracy", options->accuracy, "From -1 (coarse) to below 3; else 0.2, 0.6 and 1 are tried")
        ->type_name("A");
    command
        .add_option("--defeature", options->defeature, "Suppress small features: from -1 to 1, and larger keeps more")
        ->type_name("F");
    // Each --set takes one value and is repeated for more. In `--set a=1 part.step` the second
    // word thus stays the part, where a list option would go on taking words.
    command.add_option("--set", options->settings, "Set a system variable")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    command.add_flag("--verbose", options->verbose, "Show the mesher's log and the trail of a failure");
    command.callback([options, &out, &err] { runMesh(*options, out, err); });
}

void addRunCommand(CLI::App& program, std::ostream& out, std::ostream& err) {
    CLI::App& command = *program.add_subcommand("run", "Bring a study up to date and write its results");
    const auto options = std::make_shared<RunOptions>();
    command.add_option("STUDY.toml", options->study, "The study")->required()->type_name("");
    command.add_option("-o,--output", options->output, "The folder for the results, kept between runs")
        ->required()
        ->type_name("FOLDER");
    command.add_flag("--verbose", options->verbose, "Show the engine's log and the mesher's trail of a failure");
    command.callback([options, &out, &err] { runStudy(*options, out, err); });
}

/// Runs the command that the arguments name, or prints the help that they ask for.
void parseAndRun(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CLI::App program("Finite element analysis of solid parts.", "tessara");
    program.set_version_flag("--version", "tessara " TESSARA_VERSION);
    // Zero commands pass here, so that the check after the parse can word that error itself; two
    // are refused.
    program.require_subcommand(0, 1);
    addInfoCommand(program, out);
    addMeshCommand(program, out, err);
    addRunCommand(program, out, err);
    try {
        // This overload takes the arguments from the back of the vector, hence the reversed copy.
        program.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
    } catch (const CLI::Success& request) {
        program.exit(request, out, err);
        return;
    } catch (const CLI::ParseError& error) {
        // The command parsed before the error picks the hint: a bad option after `mesh` gives
        // 'tessara mesh --help', and an unknown first word gives 'tessara --help'.
        const std::vector<CLI::App*> named = program.get_subcommands();
        const std::string command = named.empty() ? "" : named.front()->get_name() + " ";
        throw BadInput(std::string(error.what()) + "; try 'tessara " + command + "--help'");
    }
    if (program.get_subcommands().empty())
        throw BadInput("no command given; try 'tessara --help'");
}

// After an interrupt the message and code give way to "stopped" and 130, since the error is then
// most likely a result of the stop.
ExitCode report(ExitCode code, const char* message, std::ostream& err) {
    err << "tessara: " << (isInterrupted() ? "stopped" : message) << '\n';
    return isInterrupted() ? ExitCode::Interrupted : code;
}

} // namespace

ExitCode runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    try {
        parseAndRun(arguments, out, err);
        // Buffered output may meet a full disk or a closed pipe only when flushed, and would
        // otherwise be lost with exit code 0.
        if (!out.flush())
            throw Failure("cannot write to standard output");
        return ExitCode::Done;
    } catch (const BadInput& error) {
        return report(ExitCode::BadInput, error.what(), err);
    } catch (const ModelError& error) {
        return report(ExitCode::BadInput, error.what(), err);
    } catch (const std::bad_alloc&) {
        return report(ExitCode::Failed, "out of memory; try a lower accuracy", err);
    } catch (const std::exception& error) {
        return report(ExitCode::Failed, error.what(), err);
    }
}

} // namespace tessara::host
