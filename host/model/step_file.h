#pragma once

#include "host/model/model_error.h"
#include "host/model/solid_model.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace tessara::host {

/// The solid of a STEP file, in millimetres and where its assembly places it. Of several solids, `solidNumber`
/// (from 1) must pick one. Prints nothing. Whatever is wrong with the file is thrown as a ModelError that names it.
std::shared_ptr<SolidModel> readStepFile(const std::filesystem::path& file, std::optional<int> solidNumber = {});

} // namespace tessara::host
