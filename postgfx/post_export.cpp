// The debug export: the mesh and its results as four text files, written in the C locale whatever the process's.

#include "postgfx/post_model.h"

#include <charconv>
#include <fstream>
#include <string>

namespace tessara::postgfx {
namespace {

/// A double as printf's "%f" writes it in the C locale.
void appendFixed(std::string& out, double value) {
    // The longest finite double takes 317 characters: a sign, 309 digits, the point and six
    // decimals. The buffer therefore cannot run out, and the error code of to_chars is not looked
    // at.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

void appendInt(std::string& out, std::int32_t value) {
    out += std::to_string(value);
}

/// Replaces the file by the text; false when it cannot be written.
bool writeFile(const std::string& name, const std::string& text) {
    // Binary mode keeps each line end a single byte on every platform.
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file << text;
    // Flushing here brings a failed write into the result; left to the destructor, it would go
    // unreported.
    return static_cast<bool>(file.flush());
}

} // namespace

// The files go out one after the other and the first failure ends the export, so files written
// before it stay on disk.
int PostModel::exportPostFiles(const char* baseName, std::int32_t componentCount, const double* displacements,
                               const double* const* components) const {
    if (!baseName)
        return 0;
    const std::string base = baseName;
    const auto nodes = nodeCount();

    std::string text;
    appendInt(text, elementCount());
    text += '\n';
    for (std::int32_t e = 0; e < elementCount(); ++e) {
        const auto list = elementNodes(e);
        // Each element fills one line of kTet10NodeCount entries: a shorter list is padded with 0
        // and a longer one is cut. Node numbers are written as the model holds them, counted from
        // 0.
        for (std::size_t i = 0; i < static_cast<std::size_t>(kTet10NodeCount); ++i) {
            appendInt(text, i < list.size() ? list[i] : 0);
            text += "   ";
        }
        text += '\n';
    }
    if (!writeFile(base + ".elt", text))
        return 0;

    text.clear();
    if (coordinates_) {
        appendInt(text, nodes);
        text += '\n';
        for (std::int32_t i = 0; i < nodes; ++i)
            for (std::size_t k = 0; k < 3; ++k) {
                appendFixed(text, coordinates_[3 * static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(k)]);
                text += k < 2 ? "   " : "\n";
            }
    }
    // Without coordinates an empty .nod file is still written, and the export then ends before
    // .sol and .dof.
    if (!writeFile(base + ".nod", text) || !coordinates_)
        return 0;

    text.clear();
    appendInt(text, nodes);
    text += '\n';
    appendInt(text, componentCount);
    text += '\n';
    for (std::int32_t i = 0; i < nodes && components; ++i)
        for (std::int32_t j = 0; j < componentCount; ++j) {
            // The components of one node follow each other, one to a line, before the next node
            // begins. A null component counts as 0.0 at each node, while a null table leaves only
            // the two header lines.
            appendFixed(text, components[j] ? components[j][i] : 0.0);
            text += '\n';
        }
    if (!writeFile(base + ".sol", text))
        return 0;

    text.clear();
    appendInt(text, nodes);
    text += "\n3\n";
    for (std::int32_t i = 0; i < nodes && displacements; ++i)
        for (std::size_t k = 0; k < 3; ++k) {
            appendFixed(text, displacements[3 * static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(k)]);
            text += k < 2 ? "   " : "\n";
        }
    return writeFile(base + ".dof", text) ? 1 : 0;
}

} // namespace tessara::postgfx
