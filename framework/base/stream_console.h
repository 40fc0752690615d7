#pragma once

#include "interfaces/console.h"

#include <cstdio>
#include <functional>

namespace tessara {

/// The console of the framework. A host that wants the text elsewhere gives TSQel one with its own output function.
class TSStreamConsole final : public TSConsole {
public:
    using OutputFunction = std::function<void(const char* text)>;

    /// On standard output and standard input.
    TSStreamConsole();
    /// An empty function drops the text.
    explicit TSStreamConsole(OutputFunction outputFunction, std::FILE* input = stdin);

    void* alloc(std::size_t size) override;
    void* realloc(void* block, std::size_t size) override;
    void free(void* block) override;
    char* strDup(const char* text) override;
    bool readString(const char* prompt, char* buffer, int size) override;
    void readInt(const char* prompt, std::int32_t& value) override;
    void readDouble(const char* prompt, double& value) override;
    [[gnu::format(printf, 2, 3)]] int print(const char* format, ...) override;

private:
    OutputFunction outputFunction_;
    std::FILE* input_;
};

} // namespace tessara
