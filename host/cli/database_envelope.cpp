/*
 * Seals a database stream with a trailer and checks it in two steps of rising cost.
 * `sealedStreamLength` needs the last bytes and the file's size alone, while `unsealDatabase`
 * repeats that check on the whole content and then compares the CRC. The functions share no
 * mutable state and answer a bad file with an empty optional, not an exception.
 */
#include "host/cli/database_envelope.h"

#include <array>

namespace tessara::host {
namespace {

constexpr std::string_view kMagic = "tessara-tsdb-v1\n";
constexpr std::size_t kWordBytes = 8;
constexpr std::size_t kTrailerBytes = kDatabaseTrailerBytes;
// Ties the header's constant to the layout here: 8 + 8 + 16 = 32.
static_assert(kTrailerBytes == 2 * kWordBytes + kMagic.size());

// Entry n is the CRC register after the eight bits of n, lowest bit first, which lets `crc64` take
// a byte per step.
constexpr std::array<std::uint64_t, 256> crcTable() {
    constexpr std::uint64_t kPolynomial = 0xC96C5795D7870F42ULL;
    std::array<std::uint64_t, 256> table{};
    for (std::uint64_t byte = 0; byte < table.size(); ++byte) {
        std::uint64_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1U) != 0 ? (crc >> 1U) ^ kPolynomial : crc >> 1U;
        table[byte] = crc;
    }
    return table;
}

// Shifting makes the byte order independent of the machine: 0x0102 is written as 02 01 and six
// zeros.
void putWord(std::string& out, std::uint64_t word) {
    for (std::size_t byte = 0; byte < kWordBytes; ++byte)
        out.push_back(static_cast<char>((word >> (8 * byte)) & 0xFFU));
}

// The caller ensures that eight bytes follow `offset`. Without the unsigned cast, bytes from 0x80
// up would extend their sign over the higher bits.
std::uint64_t wordAt(std::string_view bytes, std::size_t offset) {
    std::uint64_t word = 0;
    for (std::size_t byte = 0; byte < kWordBytes; ++byte)
        word |= std::uint64_t(static_cast<unsigned char>(bytes[offset + byte])) << (8 * byte);
    return word;
}

} // namespace

std::uint64_t crc64(std::string_view bytes) {
    static constexpr std::array<std::uint64_t, 256> kTable = crcTable();
    std::uint64_t crc = ~0ULL;
    for (const char c : bytes)
        crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFU] ^ (crc >> 8U);
    return ~crc;
}

std::string databaseTrailer(std::string_view stream) {
    std::string trailer;
    putWord(trailer, stream.size());
    putWord(trailer, crc64(stream));
    trailer += kMagic;
    return trailer;
}

std::string sealDatabase(std::string_view stream) {
    return std::string(stream) + databaseTrailer(stream);
}

std::optional<std::uint64_t> sealedStreamLength(std::string_view trailer, std::uint64_t fileSize) {
    // The size is tested before the subtraction, which would wrap below 32. A file of 132 bytes
    // must state a length of 100.
    if (trailer.size() != kTrailerBytes || fileSize < kTrailerBytes || !trailer.ends_with(kMagic) ||
        wordAt(trailer, 0) != fileSize - kTrailerBytes)
        return std::nullopt;
    return fileSize - kTrailerBytes;
}

std::optional<std::string_view> unsealDatabase(std::string_view file) {
    if (file.size() < kTrailerBytes || !sealedStreamLength(file.substr(file.size() - kTrailerBytes), file.size()))
        return std::nullopt;
    const std::string_view stream = file.substr(0, file.size() - kTrailerBytes);
    if (wordAt(file, stream.size() + kWordBytes) != crc64(stream))
        return std::nullopt;
    // A view into `file`, valid only as long as the caller keeps those bytes.
    return stream;
}

bool beginsAsEngineStream(std::string_view bytes) {
    // The engine writes its format's marker first, the 32-bit integer -1.
    constexpr std::string_view kMarker("\xff\xff\xff\xff", 4);
    return bytes.starts_with(kMarker);
}

} // namespace tessara::host
