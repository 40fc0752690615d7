#include "framework/base/archive_file.h"

#include <filesystem>

namespace tessara {

ArchiveFile::ArchiveFile(const std::string& path) {
    // "x" makes the second attempt fail on a file that exists, which it would otherwise empty.
    for (const char* mode : {"r+b", "w+bx", "rb"})
        if (!file_)
            file_.reset(std::fopen(path.c_str(), mode));

    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    size_ = error ? 0 : size;
}

bool ArchiveFile::read(void* bytes, std::size_t count) {
    if (!turnTo(Direction::Reading))
        return false;
    const std::size_t done = fread_unlocked(bytes, 1, count, file_.get());
    position_ += done;
    return done == count;
}

bool ArchiveFile::write(std::string_view bytes) {
    if (!turnTo(Direction::Writing))
        return false;
    const std::size_t done = fwrite_unlocked(bytes.data(), 1, bytes.size(), file_.get());
    position_ += done;
    return done == bytes.size();
}

bool ArchiveFile::flush() {
    return file_ && (direction_ == Direction::Reading || std::fflush(file_.get()) == 0);
}

int ArchiveFile::peek() {
    if (!turnTo(Direction::Reading))
        return EOF;
    return std::ungetc(getc_unlocked(file_.get()), file_.get());
}

bool ArchiveFile::skip(char expected) {
    return peek() == expected && read(&expected, 1);
}

bool ArchiveFile::turnTo(Direction direction) {
    if (!file_)
        return false;
    if (direction == direction_)
        return true;
    direction_ = direction;
    // A C stream must be positioned between a read and a write.
    return std::fseek(file_.get(), static_cast<long>(position_), SEEK_SET) == 0;
}

} // namespace tessara
