#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tessara {

/// The bytes under a file archive: one position for reading and writing, and a count of what is left to read.
class ArchiveFile {
public:
    /// Opens for reading and writing without truncating; a missing file is made, and one that may not be written is
    /// opened for reading alone. When all that fails, so does every operation.
    explicit ArchiveFile(const std::string& path);

    bool read(void* bytes, std::size_t count);
    bool write(std::string_view bytes);
    bool flush();

    /// The next byte, left unread; EOF when there is none.
    int peek();
    /// Reads past the next byte if it is `expected`.
    bool skip(char expected);

    std::uint64_t bytesLeft() const { return size_ > position_ ? size_ - position_ : 0; }

private:
    enum class Direction { Reading, Writing };

    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    bool turnTo(Direction direction);

    std::unique_ptr<std::FILE, Close> file_;
    Direction direction_ = Direction::Reading;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
};

} // namespace tessara
