#pragma once
// A file system held in memory, for tests and fuzz targets: files,
// directories and "devices" (anything that is no regular file) under host
// paths, with writes that can be made to fail on purpose.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zz {

class MemoryFileSystem : public FileSystem {
public:
    // Permissions a newly created file gets (as under the usual umask).
    static constexpr unsigned NewFileMode = 0644;

    MemoryFileSystem();

    // Setting up: parents are created as directories.
    void addFile(const std::string& hostPath, std::string bytes, unsigned mode = NewFileMode);
    void addDirectory(const std::string& hostPath);
    void addDevice(const std::string& hostPath);
    // Every write from now on fails (a full disk) until switched off again.
    void setWritesFail(bool fail) { writesFail_ = fail; }

    // Inspecting: the contents and permissions of a file, nothing when there
    // is no such file; every path held, in order.
    std::optional<std::string> contents(const std::string& hostPath) const;
    std::optional<unsigned> permissions(const std::string& hostPath) const;
    std::vector<std::string> paths() const;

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
    // Files start at time 0; setting up may give them another.
    int setModificationTime(const std::string& hostPath, int64_t seconds) override;
    // Paths are compared after "." and ".." and doubled slashes are taken out.
    bool sameFile(const std::string& first, const std::string& second) const override;

private:
    enum class Kind { File, Directory, Device };
    struct Node {
        Kind kind = Kind::File;
        std::string bytes;
        unsigned mode = NewFileMode;
        int64_t modified = 0;
    };
    const Node* find(const std::string& hostPath) const;
    // 0 when the directory that would hold `hostPath` exists, else 2 or 3 as
    // the host answers.
    int parentResult(const std::string& hostPath) const;

    std::map<std::string, Node> nodes_;
    // Every public member holds it; setting up calls itself, hence recursive.
    mutable std::recursive_mutex mutex_;
    bool writesFail_ = false;
};

}  // namespace zz
