#include "host/cli/part_read.h"

#include "host/model/model_error.h"
#include "host/model/step_file.h"

#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <system_error>

namespace tessara::host {

namespace fs = std::filesystem;

std::string contentHash(const fs::path& file) {
    // FNV-1a: only equality matters.
    constexpr std::uint64_t kOffset = 14695981039346656037ULL, kPrime = 1099511628211ULL;
    std::ifstream stream(file, std::ios::binary);
    std::uint64_t hash = kOffset;
    for (std::istreambuf_iterator<char> byte(stream), end; byte != end; ++byte)
        hash = (hash ^ static_cast<unsigned char>(*byte)) * kPrime;
    std::ostringstream text;
    text << std::hex << std::setw(16) << std::setfill('0') << hash;
    return text.str();
}

PartRead readSteadyPart(const PartChoice& part) {
    // Only a regular file is hashed: the reader refuses anything else before it would be read to an end.
    std::error_code error;
    const std::string before = fs::is_regular_file(part.file, error) ? contentHash(part.file) : std::string();
    PartRead read{readStepFile(part.file, part.solid), before};
    if (contentHash(part.file) != before)
        throw ModelError(part.file + " changed while it was read; run again once it is written in full");
    return read;
}

} // namespace tessara::host
