#pragma once

// Reading the part a command works on. A file saved over while it is read gives a model of neither version, or of the
// one before; a command refuses such a file rather than mesh or describe a part the user no longer has.

#include "host/cli/part_choice.h"
#include "host/model/solid_model.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tessara::host {

/// A hash of the file's bytes: equal for equal files, and nothing more is asked of it.
std::string contentHash(const std::filesystem::path& file);

struct PartRead {
    std::shared_ptr<SolidModel> model;
    std::string hash; ///< Of the bytes the model is made of.
};

/// The chosen solid and the hash of its file. Throws ModelError when the file cannot be read, names no solid, or
/// changed while it was read.
PartRead readSteadyPart(const PartChoice& part);

} // namespace tessara::host
