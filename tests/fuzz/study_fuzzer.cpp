// Reads the input as a study. It must either be read or be refused with BadInput and one line that says why; any
// other exception would reach the user as a failed analysis instead of bad input.

#include "host/cli/errors.h"
#include "host/cli/study.h"
#include "platform/export.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

/// The path of a file in memory that holds the bytes.
std::string fileOf(const std::uint8_t* data, std::size_t size) {
    static const int file = memfd_create("study.toml", 0);
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    return "/proc/self/fd/" + std::to_string(file);
}

bool isOneLine(std::string_view text) {
    return !text.empty() && std::ranges::none_of(text, [](char c) { return c == '\n' || c == '\r'; });
}

} // namespace

extern "C" TS_EXPORT int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessara::host;
    try {
        const Study study = readStudy(fileOf(data, size));
        const auto hasNul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
        if (study.supports.empty() || study.results.empty() || hasNul(study.part.string()))
            std::abort();
        for (const auto& [name, value] : study.settings)
            if (hasNul(name) || hasNul(value))
                std::abort();
    } catch (const BadInput& refusal) {
        if (!isOneLine(refusal.what()))
            std::abort();
    }
    return 0;
}
