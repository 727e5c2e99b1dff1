#pragma once
// The file system of the host, through the DOS file layer.
#include "platform/file_system.h"

namespace zz {

class HostFileSystem : public FileSystem {
public:
    int readFile(const std::string& hostPath, std::string& bytes, std::size_t limit = NoLimit) const override;
    int writeFile(const std::string& hostPath, std::string_view bytes) override;
    int replaceFile(const std::string& hostPath, std::string_view bytes, const ReplaceRules& rules = {}) override;
    bool exists(const std::string& hostPath) const override;
    bool isFile(const std::string& hostPath) const override;
    bool isDirectory(const std::string& hostPath) const override;
    bool makeDirectories(const std::string& hostPath) override;
    int listDirectory(const std::string& hostPath, std::vector<DirectoryEntry>& entries) const override;
    int renameFile(const std::string& from, const std::string& to, bool replace) override;
    int removeFile(const std::string& hostPath) override;
    int removeDirectory(const std::string& hostPath) override;
    bool modificationTime(const std::string& hostPath, int64_t& seconds) const override;
    int setModificationTime(const std::string& hostPath, int64_t seconds) override;
    bool sameFile(const std::string& first, const std::string& second) const override;
};

}  // namespace zz
