#pragma once

#include <TopoDS_Shape.hxx>
#include <filesystem>
#include <optional>

namespace tessara::host {

/// The file's only solid, or its `solidNumber`th (from 1), placed and in millimetres. Throws ModelError.
TopoDS_Shape readStepSolid(const std::filesystem::path& file, std::optional<int> solidNumber);

} // namespace tessara::host
