#include "framework/base/stream_console.h"

#include "platform/task_memory.h"

#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace tessara {
namespace {

constexpr int kNumberBufferSize = 100;

/// Takes the number with which the next word begins.
template <class Number>
void readNumber(TSConsole& console, const char* prompt, Number& value) {
    char word[kNumberBufferSize];
    console.readString(prompt, word, kNumberBufferSize);
    const char* start = word[0] == '+' && word[1] != '-' ? word + 1 : word;
    std::from_chars(start, word + std::strlen(word), value);
}

} // namespace

TSStreamConsole::TSStreamConsole() : TSStreamConsole([](const char* text) { std::fputs(text, stdout); }) {}

TSStreamConsole::TSStreamConsole(OutputFunction outputFunction, std::FILE* input)
    : outputFunction_(std::move(outputFunction)), input_(input) {}

void* TSStreamConsole::alloc(std::size_t size) {
    return taskAlloc(size);
}

void* TSStreamConsole::realloc(void* block, std::size_t size) {
    return taskRealloc(block, size);
}

void TSStreamConsole::free(void* block) {
    taskFree(block);
}

char* TSStreamConsole::strDup(const char* text) {
    if (!text)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    void* copy = taskAlloc(size);
    return static_cast<char*>(copy ? std::memcpy(copy, text, size) : nullptr);
}

bool TSStreamConsole::readString(const char* prompt, char* buffer, int size) {
    if (prompt)
        print("%s", prompt);
    std::fflush(stdout);
    if (!buffer || size < 1)
        return false;

    int c = std::fgetc(input_);
    while (c != EOF && std::isspace(c))
        c = std::fgetc(input_);
    // The rest of a word that does not fit is dropped, or it would answer the next prompt.
    int length = 0;
    for (; c != EOF && !std::isspace(c); c = std::fgetc(input_))
        if (length < size - 1)
            buffer[length++] = static_cast<char>(c);
    buffer[length] = '\0';
    return false;
}

void TSStreamConsole::readInt(const char* prompt, std::int32_t& value) {
    readNumber(*this, prompt, value);
}

void TSStreamConsole::readDouble(const char* prompt, double& value) {
    readNumber(*this, prompt, value);
}

int TSStreamConsole::print(const char* format, ...) {
    if (!outputFunction_)
        return 1;
    char message[kMaxMessageLength + 1] = "";
    va_list values;
    va_start(values, format);
    std::vsnprintf(message, sizeof message, format, values);
    va_end(values);
    outputFunction_(message);
    return 1;
}

} // namespace tessara
