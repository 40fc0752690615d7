#pragma once

// A database file is the engine's stream followed by a trailer of the program's own, which tells an intact file from
// a damaged or a cut one before the engine reads a byte of it. The stream stays as the engine writes it, so that the
// engine reads the file in place and stops where its stream ends.
//
// The trailer, 32 bytes: the stream's length and its CRC-64 (the ECMA-182 polynomial, reflected, as xz uses it), both
// as eight bytes little-endian, then the line "tessara-tsdb-v1\n". Any damage of up to 64 bits in a row, any change of
// length, and all but one in 2^64 of other changes are seen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessara::host {

std::uint64_t crc64(std::string_view bytes);

/// What follows the stream in its file.
std::string databaseTrailer(std::string_view stream);

/// The stream and its trailer.
std::string sealDatabase(std::string_view stream);

/// The stream at the start of `file`, or nothing when `file` is not a whole and intact stream with its trailer.
std::optional<std::string_view> unsealDatabase(std::string_view file);

/// The bytes of the trailer.
inline constexpr std::size_t kDatabaseTrailerBytes = 32;

/// The length of the stream that `trailer`, the last bytes of a file of `fileSize` bytes, ends; nothing when they are
/// no trailer, or when it gives the file another size than it has. So a file grown or cut is known by its size and
/// its end alone, however large it has grown, before a byte of its stream is read.
std::optional<std::uint64_t> sealedStreamLength(std::string_view trailer, std::uint64_t fileSize);

/// Whether the bytes begin as the engine's stream does, with the marker of its format, as the database of any version
/// of this program, enveloped or not, does.
bool beginsAsEngineStream(std::string_view bytes);

} // namespace tessara::host
