// Reads the input as a database file's trailer would be read, and seals it as a file would be written. Whatever is
// accepted must be exactly a stream with its trailer; whatever is sealed must come back, and no flipped bit of it may.

#include "host/cli/database_envelope.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessara::host;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::string_view> stream = unsealDatabase(input); stream && sealDatabase(*stream) != input)
        std::abort();
    std::string sealed = sealDatabase(input);
    if (unsealDatabase(sealed) != input)
        std::abort();
    const std::size_t bit = (size > 0 ? data[0] * 131U + data[size - 1] : 0U) % (8 * sealed.size());
    sealed[bit / 8] = static_cast<char>(sealed[bit / 8] ^ (1U << (bit % 8)));
    if (unsealDatabase(sealed))
        std::abort();
    return 0;
}
