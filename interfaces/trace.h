#pragma once

namespace tessara {

/// Says why a calculation gave up. It prints nothing; it is a place for a debugger's breakpoint.
[[gnu::noinline]] inline void trace([[maybe_unused]] const char* source, [[maybe_unused]] const char* text) {
    asm volatile("");
}

} // namespace tessara
