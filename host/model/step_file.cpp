/*
 * Reads one solid, builds the model from it and puts the file's path before the text of either
 * model error, keeping its type for the caller.
 */
#include "host/model/step_file.h"

#include "host/model/kernel/step_reader.h"

namespace tessara::host {

std::shared_ptr<SolidModel> readStepFile(const std::filesystem::path& file, std::optional<int> solidNumber) {
    try {
        return std::make_shared<SolidModel>(readStepSolid(file, solidNumber));
    } catch (const ModelError& error) {
        throw ModelError(file.string() + ": " + error.what());
    } catch (const ModelFault& error) {
        throw ModelFault(file.string() + ": " + error.what());
    }
}

} // namespace tessara::host
