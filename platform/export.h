#pragma once

/// Marks what a shared library offers to others; every other symbol is hidden.
#define TS_EXPORT __attribute__((visibility("default")))
