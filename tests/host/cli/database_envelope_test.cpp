/*
 * Checks the trailer that sealDatabase adds to a stream and that unsealDatabase verifies before it
 * gives the stream back. Damage is tried exhaustively on short inputs, bit by bit and length by
 * length. The size check is also tested on a trailer alone, without the stream it belongs to.
 */
#include "host/cli/database_envelope.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using host::sealDatabase;
using host::unsealDatabase;

TEST(DatabaseEnvelope, ChecksumIsTheStandardCrc64) {
    // The check value of CRC-64/XZ.
    EXPECT_EQ(host::crc64("123456789"), 0x995DC9BBDF1939FAULL);
    EXPECT_EQ(host::crc64(""), 0U);
}

TEST(DatabaseEnvelope, GivesBackTheStreamAndRefusesEveryFlippedBitAndEveryCut) {
    std::string stream;
    // 37 is odd, so the bytes run through all 256 values before they repeat, NUL and newline
    // included.
    for (int i = 0; i < 600; ++i)
        stream.push_back(static_cast<char>((i * 37) % 256));
    for (const std::string& content : {std::string(), stream}) {
        const std::string sealed = sealDatabase(content);
        ASSERT_EQ(unsealDatabase(sealed), content);
        for (std::size_t bit = 0; bit < 8 * sealed.size(); ++bit) {
            // A fresh copy each time, so that exactly one bit differs.
            std::string damaged = sealed;
            damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
            ASSERT_FALSE(unsealDatabase(damaged)) << "bit " << bit;
        }
        for (std::size_t size = 0; size < sealed.size(); ++size)
            ASSERT_FALSE(unsealDatabase(sealed.substr(0, size))) << "cut to " << size;
        EXPECT_FALSE(unsealDatabase(sealed + '\0'));
    }
    EXPECT_FALSE(unsealDatabase(stream));
}

TEST(DatabaseEnvelope, KnowsAFileGrownOrCutByItsSizeAndItsTrailerAlone) {
    const std::string trailer = host::databaseTrailer("stream");
    ASSERT_EQ(trailer.size(), host::kDatabaseTrailerBytes);
    EXPECT_EQ(host::sealedStreamLength(trailer, 6 + trailer.size()), 6U);
    // With a trailer of 32 bytes the right size is 38: 37 and 39 miss it by one, and 31 is too
    // short for the trailer itself.
    for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{31}, std::uint64_t{37}, std::uint64_t{39},
                                     std::uint64_t{1} << 40U, ~std::uint64_t{0}})
        EXPECT_FALSE(host::sealedStreamLength(trailer, size)) << size;
    EXPECT_FALSE(host::sealedStreamLength(trailer.substr(1), 6 + trailer.size()));
    EXPECT_FALSE(host::sealedStreamLength(std::string(trailer.size(), '\0'), trailer.size()));
}

} // namespace
} // namespace tessara::testing
