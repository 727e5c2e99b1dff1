#include "platform/executable_path.h"

#include <filesystem>
#include <system_error>

namespace zz {

std::string executableDirectory() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return exe.parent_path().string();
}

std::string runDirectoryBesideExecutable(const FileSystem& files, const std::string& markerFile) {
    const std::string directory = executableDirectory();
    if (directory.empty()) return {};
    const std::string run = directory + "/run";
    return files.exists(run + "/" + markerFile) ? run : std::string();
}

}  // namespace zz
