#pragma once
// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes. Each one has a unique name, so tests
// running in parallel never share one.
#include <filesystem>
#include <string>
#include <string_view>

namespace zz::testing {

class TempDirectory {
public:
    explicit TempDirectory(const std::string& prefix = "zz");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::filesystem::path& relative) const { return path_ / relative; }
    // Writes the bytes to a file below the directory, making any missing
    // directories on the way; gives the file's path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;
    // The whole file, or nothing if it cannot be read.
    std::string read(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace zz::testing
