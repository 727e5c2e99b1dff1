#include "platform/memory_file_system.h"

#include <algorithm>

namespace zz {

namespace {

// "/a/b/" and "/a/b" are the same path; "" stands for the current directory.
std::string normal(const std::string& hostPath) {
    std::string path = hostPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The path with "." and empty components taken out and ".." applied, as a
// host without links would resolve it.
std::string lexicallyNormal(const std::string& hostPath) {
    const bool absolute = !hostPath.empty() && hostPath[0] == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find('/', start);
        if (end == std::string::npos) end = hostPath.size();
        const std::string part = hostPath.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) path += (i ? "/" : "") + parts[i];
    return path;
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr unsigned OwnerWrite = 0200;

}  // namespace

MemoryFileSystem::MemoryFileSystem() {
    nodes_["/"] = Node{Kind::Directory, {}, 0755};
    nodes_[""] = Node{Kind::Directory, {}, 0755};
}

void MemoryFileSystem::addFile(const std::string& hostPath, std::string bytes, unsigned mode) {
    std::lock_guard lock(mutex_);
    const std::string path = normal(hostPath);
    addDirectory(parentOf(path));
    nodes_[path] = Node{Kind::File, std::move(bytes), mode};
}

void MemoryFileSystem::addDirectory(const std::string& hostPath) {
    std::lock_guard lock(mutex_);
    const std::string path = normal(hostPath);
    if (find(path)) return;
    addDirectory(parentOf(path));
    nodes_[path] = Node{Kind::Directory, {}, 0755};
}

void MemoryFileSystem::addDevice(const std::string& hostPath) {
    std::lock_guard lock(mutex_);
    const std::string path = normal(hostPath);
    addDirectory(parentOf(path));
    nodes_[path] = Node{Kind::Device, {}, 0666};
}

std::optional<std::string> MemoryFileSystem::contents(const std::string& hostPath) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(hostPath);
    if (!node || node->kind != Kind::File) return std::nullopt;
    return node->bytes;
}

std::optional<unsigned> MemoryFileSystem::permissions(const std::string& hostPath) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(hostPath);
    if (!node) return std::nullopt;
    return node->mode;
}

std::vector<std::string> MemoryFileSystem::paths() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [path, node] : nodes_)
        if (!path.empty() && path != "/") out.push_back(path);
    return out;
}

const MemoryFileSystem::Node* MemoryFileSystem::find(const std::string& hostPath) const {
    auto it = nodes_.find(normal(hostPath));
    return it == nodes_.end() ? nullptr : &it->second;
}

int MemoryFileSystem::parentResult(const std::string& hostPath) const {
    // The host answers "missing" for a missing directory on the way, and
    // "path not found" where a file stands in for a directory.
    bool missing = false;
    for (std::string dir = parentOf(normal(hostPath));; dir = parentOf(dir)) {
        if (const Node* node = find(dir)) {
            if (node->kind != Kind::Directory) return DosPathNotFound;
            return missing ? DosFileNotFound : DosOk;
        }
        if (dir.empty() || dir == "/") return DosFileNotFound;
        missing = true;
    }
}

int MemoryFileSystem::readFile(const std::string& hostPath, std::string& bytes, std::size_t limit) const {
    std::lock_guard lock(mutex_);
    bytes.clear();
    const Node* node = find(hostPath);
    if (!node) {
        int r = parentResult(hostPath);
        return r == DosOk ? DosFileNotFound : r;
    }
    if (node->kind != Kind::File) return DosAccessDenied;
    bytes = node->bytes.substr(0, std::min(limit, node->bytes.size()));
    return DosOk;
}

int MemoryFileSystem::writeFile(const std::string& hostPath, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (int r = parentResult(hostPath); r != DosOk) return r;
    const Node* node = find(hostPath);
    if (node && (node->kind != Kind::File || !(node->mode & OwnerWrite))) return DosAccessDenied;
    Node& target = nodes_[normal(hostPath)];
    // A failed write has truncated the file, as on the host.
    target.bytes = writesFail_ ? std::string() : std::string(bytes);
    return writesFail_ ? DosWriteFault : DosOk;
}

int MemoryFileSystem::replaceFile(const std::string& hostPath, std::string_view bytes, const ReplaceRules& rules) {
    std::lock_guard lock(mutex_);
    if (int r = parentResult(hostPath); r != DosOk) return r;
    const Node* old = find(hostPath);
    if (old && old->kind != Kind::File) return DosAccessDenied;
    if (old && rules.readOnlyRefuses && !(old->mode & OwnerWrite)) return DosAccessDenied;
    if (writesFail_) return DosWriteFault;  // the old file stays, the temporary is gone
    unsigned mode = NewFileMode;
    if (rules.permissions == ReplacedPermissions::OwnerOnly) mode = 0600;
    if (rules.permissions == ReplacedPermissions::KeepOld && old) mode = old->mode;
    nodes_[normal(hostPath)] = Node{Kind::File, std::string(bytes), mode};
    return DosOk;
}

bool MemoryFileSystem::exists(const std::string& hostPath) const {
    std::lock_guard lock(mutex_);
    return find(hostPath) != nullptr;
}

bool MemoryFileSystem::isFile(const std::string& hostPath) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(hostPath);
    return node && node->kind == Kind::File;
}

bool MemoryFileSystem::isDirectory(const std::string& hostPath) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(hostPath);
    return node && node->kind == Kind::Directory;
}

bool MemoryFileSystem::makeDirectories(const std::string& hostPath) {
    std::lock_guard lock(mutex_);
    const std::string path = normal(hostPath);
    for (std::string dir = path; !dir.empty() && dir != "/"; dir = parentOf(dir)) {
        if (const Node* node = find(dir)) {
            if (node->kind != Kind::Directory) return false;
            break;
        }
    }
    addDirectory(path);
    return true;
}

int MemoryFileSystem::listDirectory(const std::string& hostPath, std::vector<DirectoryEntry>& entries) const {
    std::lock_guard lock(mutex_);
    entries.clear();
    const std::string path = normal(hostPath);
    const Node* node = find(path);
    if (!node || node->kind != Kind::Directory) return DosPathNotFound;
    // The map is sorted, so the children follow the prefix; deeper names are skipped.
    const std::string prefix = path.empty() ? std::string() : path == "/" ? path : path + "/";
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        const std::string name = it->first.substr(prefix.size());
        if (name.empty() || name.find('/') != std::string::npos) continue;
        const Kind kind = it->second.kind;
        entries.push_back({name, kind == Kind::File        ? DirectoryEntry::Kind::File
                                 : kind == Kind::Directory ? DirectoryEntry::Kind::Directory
                                                           : DirectoryEntry::Kind::Other});
    }
    return DosOk;
}

int MemoryFileSystem::setModificationTime(const std::string& hostPath, int64_t seconds) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(normal(hostPath));
    if (it == nodes_.end()) {
        const int r = parentResult(hostPath);
        return r == DosOk ? DosFileNotFound : r;
    }
    if (it->second.kind != Kind::File) return DosAccessDenied;
    if (writesFail_) return DosAccessDenied;
    it->second.modified = seconds;
    return DosOk;
}

bool MemoryFileSystem::sameFile(const std::string& first, const std::string& second) const {
    std::lock_guard lock(mutex_);
    const std::string a = lexicallyNormal(first), b = lexicallyNormal(second);
    return a == b && find(a) != nullptr;
}

int MemoryFileSystem::renameFile(const std::string& from, const std::string& to, bool replace) {
    std::lock_guard lock(mutex_);
    const Node* source = find(from);
    if (!source) {
        int r = parentResult(from);
        return r == DosOk ? DosFileNotFound : r;
    }
    if (source->kind != Kind::File) return DosAccessDenied;
    if (int r = parentResult(to); r != DosOk) return r;
    if (const Node* target = find(to)) {
        if (target->kind != Kind::File) return DosAccessDenied;
        if (!replace) return DosFileExists;
    }
    if (normal(from) == normal(to)) return DosOk;
    Node moved = *source;
    nodes_.erase(normal(from));
    nodes_[normal(to)] = std::move(moved);
    return DosOk;
}

int MemoryFileSystem::removeFile(const std::string& hostPath) {
    std::lock_guard lock(mutex_);
    const Node* node = find(hostPath);
    if (!node) {
        int r = parentResult(hostPath);
        return r == DosOk ? DosFileNotFound : r;
    }
    if (node->kind != Kind::File) return DosAccessDenied;
    nodes_.erase(normal(hostPath));
    return DosOk;
}

int MemoryFileSystem::removeDirectory(const std::string& hostPath) {
    std::lock_guard lock(mutex_);
    const std::string path = normal(hostPath);
    const Node* node = find(path);
    if (!node || node->kind != Kind::Directory) return DosPathNotFound;
    if (path.empty() || path == "/") return DosAccessDenied;
    std::vector<DirectoryEntry> entries;
    listDirectory(path, entries);
    if (!entries.empty()) return DosAccessDenied;
    nodes_.erase(path);
    return DosOk;
}

bool MemoryFileSystem::modificationTime(const std::string& hostPath, int64_t& seconds) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(hostPath);
    if (!node || node->kind != Kind::File) return false;
    seconds = node->modified;
    return true;
}

}  // namespace zz
