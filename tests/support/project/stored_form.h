/*
 * Runs an object's own dump, save and load, and turns the outcome into strings that a test can
 * compare. Each archive file lives in a scratch folder of its own, which is gone when the call
 * returns.
 */
#pragma once

// An object as text and as bytes.

#include "framework/base/file_archive.h"
#include "interfaces/persistent_object.h"
#include "tests/support/scratch_folder.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace tessara::testing {

inline std::string dumpOf(const TSObjectBase& object) {
    // Static, because the print function is passed without any context and a local struct cannot
    // reach automatic variables. It outlives the call, hence the clear below.
    static std::string text;
    struct Printer {
        static int print(const char* format, ...) {
            std::array<char, 256> line{};
            std::va_list values;
            va_start(values, format);
            const int length = std::vsnprintf(line.data(), line.size(), format, values);
            va_end(values);
            text += line.data();
            return length;
        }
    };
    text.clear();
    object.dump(Printer::print);
    return text;
}

/// The file that `write(archive)` leaves.
template <class Write>
std::string bytesWrittenBy(Write write, ArchiveMode mode = ArchiveMode::Binary) {
    const ScratchFolder folder;
    {
        // The inner scope destroys the archive before the file is read, so that nothing is still
        // held back in it.
        TSFileArchive archive(folder.path("record"), mode);
        write(archive);
    }
    return folder.read("record");
}

inline std::string recordOf(const TSPersistentObject& object, ArchiveMode mode = ArchiveMode::Binary) {
    return bytesWrittenBy([&](TSArchive& archive) { object.save(archive); }, mode);
}

/// Loads a record of the object's registered version.
inline bool loadRecord(TSPersistentObject& object, const std::string& record, ArchiveMode mode = ArchiveMode::Binary) {
    const ScratchFolder folder;
    TSFileArchive archive(folder.write("record", record), mode);
    // Needs a running engine in whose registry the object's class is entered.
    return object.load(archive, theQel()->getClassRegistry()->classVersion(object.classId()));
}

} // namespace tessara::testing
