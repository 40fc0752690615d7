#pragma once

#include <cstddef>
#include <cstdint>

namespace tessara {

/// A printf-like function through which objects list themselves.
using PrintFunction = int (*)(const char* format, ...);

/// The engine's one channel for text to and from the user, and a way to task memory.
class TSConsole {
public:
    /// print() cuts a message after this many characters.
    static constexpr std::size_t kMaxMessageLength = 255;

    virtual ~TSConsole() = default;

    virtual void* alloc(std::size_t size) = 0;
    virtual void* realloc(void* block, std::size_t size) = 0;
    virtual void free(void* block) = 0;
    /// A copy in task memory; null for a null text.
    virtual char* strDup(const char* text) = 0;

    /// Prints the prompt as it stands and reads one word, of at most size - 1 characters, from standard input.
    /// True tells a caller that has a default to prefer the word; the framework's console never answers that.
    virtual bool readString(const char* prompt, char* buffer, int size) = 0;
    /// These two leave the value alone when the word is not a number.
    virtual void readInt(const char* prompt, std::int32_t& value) = 0;
    virtual void readDouble(const char* prompt, double& value) = 0;

    /// Always answers 1.
    [[gnu::format(printf, 2, 3)]] virtual int print(const char* format, ...) = 0;
};

} // namespace tessara
