// Writes small databases, binary and text, as seeds for the database fuzzer.

#include "framework/base/file_archive.h"
#include "tests/support/note_object.h"
#include "tests/support/qel/live_qel.h"

#include <string>

using namespace tessara;

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const testing::LiveQel live({.prepareHost = testing::Note::registerWith});
    for (int size = 0; size < 4; ++size) {
        live.newDatabase();
        TSIdList group;
        // Size 3 gives notes numbered 0, 7 and 14 with texts of 0, 1 and 2 letters.
        for (int i = 0; i < size; ++i)
            group.addUnique(addObject(std::make_unique<testing::Note>(i * 7, std::string(std::size_t(i), 'n'))));
        addObject(std::make_unique<testing::Note>(1, "kept apart"), Lifetime::Transient);
        if (size > 1) {
            live.database().setGroup("Parts", group);
            live.database().setVariable("tsmesh slider", "0.5", true);
            live.database().setVariable("ADAPTIVE_LOOPS", "2", false);
        }
        for (const ArchiveMode mode : {ArchiveMode::Binary, ArchiveMode::Text}) {
            TSFileArchive archive(folder + "/" + std::to_string(size) + (mode == ArchiveMode::Text ? ".txt" : ".bin"),
                                  mode);
            // Writes a value as the single word that the database fuzzer's readHook reads.
            archive.writeHook = [](TSArchive& to, const TSValue& value) {
                return to.writeULong(value.get()) == ArchiveStatus::Ok;
            };
            if (!live.database().save(archive))
                return 1;
        }
    }
    return 0;
}
