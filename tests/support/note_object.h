/*
 * Gives tests a persistent object whose two values can be registered, saved, loaded by version and
 * summed up in two words.
 */
#pragma once

#include "interfaces/persistent_object.h"

#include <string>
#include <utility>

namespace tessara::testing {

/// The smallest useful object for a database: a number and a text.
struct Note : TSPersistentObject {
    static constexpr ClassId kClass{9001};
    /// Version 1 had no text.
    static constexpr std::int32_t kVersion = 2;

    explicit Note(std::int32_t aNumber = 0, std::string aText = "")
        : TSPersistentObject(kClass), number(aNumber), text(std::move(aText)) {}

    static void registerWith(TSQel& qel) { qel.getClassRegistry()->registerClass(kClass, creatorOf<Note>, kVersion); }

    bool save(TSArchive& archive) const override {
        archive.writeInt(number);
        archive.writeString(text.c_str());
        return !archive.failed();
    }
    bool load(TSArchive& archive, std::int32_t version) override {
        archive.readInt(number);
        // A version 1 record ends after the number, so no text may be read from it; the text then
        // stays as it was before the load.
        if (version >= kVersion)
            archive.readString(text);
        return !archive.failed();
    }
    std::array<std::uint32_t, 2> eventWords() const override {
        // The text enters by its length alone: "ab" and "cd" give the same words.
        return {static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(text.size())};
    }

    std::int32_t number;
    std::string text;
};

} // namespace tessara::testing
