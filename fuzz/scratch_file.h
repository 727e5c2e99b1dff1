#pragma once
// A scratch file of one fuzzing process, for readers that take a path on the
// host file system (files()). Each input overwrites it whole; the file is
// removed when the process ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/host_file_system.h"

namespace zzfuzz {

class ScratchFile {
public:
    explicit ScratchFile(const char* tag) {
        std::random_device random;
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%08x%08x", static_cast<unsigned>(random()),
                      static_cast<unsigned>(random()));
        path_ = std::string("/tmp/zz_fuzz_") + tag + "_" + suffix;
    }
    ~ScratchFile() {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the file's contents; a failed write would make every later
    // comparison meaningless, so it ends the run.
    const std::string& write(const void* data, size_t size) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr) std::abort();
        bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
        ok = std::fclose(f) == 0 && ok;
        if (!ok) std::abort();
        return path_;
    }
    const std::string& path() const { return path_; }
    const zz::FileSystem& files() const { return files_; }

private:
    std::string path_;
    zz::HostFileSystem files_;
};

// Ends the run with a visible reason when an expectation fails.
inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "expectation failed: %s\n", what);
        std::abort();
    }
}

}  // namespace zzfuzz
