/*
 * Packs yes-or-no flags into 32-bit words, with constants and functions for one word, functions
 * for a span of words, and a set that owns its words. The set hands its vector to the span
 * functions, which split an index into a word and a bit and build on the one-bit shift. No index
 * is checked on the way, so the caller must keep it within the words that exist.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace tessara::mesher {

inline constexpr int kBitsPerWord = 32;

/// The word that has only the given bit, 0 to 31.
constexpr std::uint32_t bitValue(int index) {
    // The shifted 1 is unsigned and 32 bits wide, so bit 31 is reached without touching a sign; a
    // negative index or one above 31 would be undefined behaviour.
    return std::uint32_t{1} << index;
}

inline constexpr std::uint32_t allBits = 0xFFFFFFFF;
inline constexpr std::uint32_t noBits = 0;

// clang-format off
inline constexpr std::uint32_t
    bit0 = bitValue(0), bit1 = bitValue(1), bit2 = bitValue(2), bit3 = bitValue(3),
    bit4 = bitValue(4), bit5 = bitValue(5), bit6 = bitValue(6), bit7 = bitValue(7),
    bit8 = bitValue(8), bit9 = bitValue(9), bit10 = bitValue(10), bit11 = bitValue(11),
    bit12 = bitValue(12), bit13 = bitValue(13), bit14 = bitValue(14), bit15 = bitValue(15),
    bit16 = bitValue(16), bit17 = bitValue(17), bit18 = bitValue(18), bit19 = bitValue(19),
    bit20 = bitValue(20), bit21 = bitValue(21), bit22 = bitValue(22), bit23 = bitValue(23),
    bit24 = bitValue(24), bit25 = bitValue(25), bit26 = bitValue(26), bit27 = bitValue(27),
    bit28 = bitValue(28), bit29 = bitValue(29), bit30 = bitValue(30), bit31 = bitValue(31);

inline constexpr std::uint32_t
    notBit0 = ~bit0, notBit1 = ~bit1, notBit2 = ~bit2, notBit3 = ~bit3,
    notBit4 = ~bit4, notBit5 = ~bit5, notBit6 = ~bit6, notBit7 = ~bit7,
    notBit8 = ~bit8, notBit9 = ~bit9, notBit10 = ~bit10, notBit11 = ~bit11,
    notBit12 = ~bit12, notBit13 = ~bit13, notBit14 = ~bit14, notBit15 = ~bit15,
    notBit16 = ~bit16, notBit17 = ~bit17, notBit18 = ~bit18, notBit19 = ~bit19,
    notBit20 = ~bit20, notBit21 = ~bit21, notBit22 = ~bit22, notBit23 = ~bit23,
    notBit24 = ~bit24, notBit25 = ~bit25, notBit26 = ~bit26, notBit27 = ~bit27,
    notBit28 = ~bit28, notBit29 = ~bit29, notBit30 = ~bit30, notBit31 = ~bit31;
// clang-format on

constexpr bool testBit(std::uint32_t word, int index) {
    return (word & bitValue(index)) != 0;
}
/// The word with the bit set.
[[nodiscard]] constexpr std::uint32_t setBit(std::uint32_t word, int index) {
    return word | bitValue(index);
}

constexpr bool testBitInWords(std::span<const std::uint32_t> words, int index) {
    // Index 37, for example, falls in word 37 / 32 = 1 at bit 37 % 32 = 5.
    return testBit(words[index / kBitsPerWord], index % kBitsPerWord);
}
constexpr void setBitInWords(std::span<std::uint32_t> words, int index) {
    words[index / kBitsPerWord] |= bitValue(index % kBitsPerWord);
}

/// A set of the numbers from 0 to a fixed last one. Indices are not checked.
class BitMask {
public:
    explicit BitMask(int lastIndex = 0) { init(lastIndex); }

    /// Starts over with room for 0..lastIndex, all clear.
    void init(int lastIndex) {
        // A last index of 31 gives 31 / 32 + 1 = 1 word and 32 gives 2. A negative one counts as
        // 0, so there is at least one word.
        words_.assign(std::max(lastIndex, 0) / kBitsPerWord + 1, noBits);
        setCount_ = 0;
    }
    void set(int index) {
        setBitInWords(words_, index);
        ++setCount_;
    }
    bool test(int index) const { return testBitInWords(words_, index); }
    void clear() {
        // The number of words stays, so the same indices remain valid after clearing.
        std::ranges::fill(words_, noBits);
        setCount_ = 0;
    }
    /// The calls of `set` since the last `init` or `clear`, repeats included.
    int setCount() const { return setCount_; }

private:
    std::vector<std::uint32_t> words_;
    int setCount_ = 0;
};

} // namespace tessara::mesher
