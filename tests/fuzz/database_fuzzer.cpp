// Loads the input as a database file, binary and text. Whatever loads must save and load again; whatever does not must
// leave nothing behind.

#include "framework/base/file_archive.h"
#include "platform/export.h"
#include "tests/support/note_object.h"
#include "tests/support/qel/live_qel.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace tessara;

bool readWord(TSArchive& archive, TSValue& value) {
    std::uint32_t word = 0;
    archive.readULong(word);
    value.set(word);
    return !archive.failed();
}

bool isEmpty(const TSDatabase& database) {
    return database.nextId() == 1 && !database.iterate(Table::Main, Lifetime::Persistent)->next() &&
           !database.iterate(Table::Second, Lifetime::Persistent)->next();
}

/// The path of a file in memory that holds the bytes.
std::string fileOf(const std::uint8_t* data, std::size_t size) {
    static const int file = memfd_create("database", 0);
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    return "/proc/self/fd/" + std::to_string(file);
}

} // namespace

extern "C" TS_EXPORT int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const testing::LiveQel live({.prepareHost = testing::Note::registerWith});
    const std::string path = fileOf(data, size);
    for (const ArchiveMode mode : {ArchiveMode::Binary, ArchiveMode::Text}) {
        TSFileArchive archive(path, mode);
        archive.readHook = readWord;
        const bool sound = live.database().load(archive) ? live.saveAndReload() : isEmpty(live.database());
        if (!sound)
            std::abort();
    }
    return 0;
}
