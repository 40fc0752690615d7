#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tessara::testing {

/// A new folder for a test's files, removed with them at the end of its scope.
class ScratchFolder {
public:
    ScratchFolder() : folder_(std::filesystem::temp_directory_path() / "tessara-XXXXXX") {
        if (!mkdtemp(folder_.data()))
            throw std::runtime_error("cannot make " + folder_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& path() const { return folder_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    /// Makes or replaces the file, and the folders above it; answers its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    std::string read(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

private:
    std::string folder_;
};

} // namespace tessara::testing
