#include "archive/page_folder_listing.h"

#include <map>
#include <set>

#include "archive/page_directory.h"
#include "archive/page_index.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace zz {

namespace {

const char* indexFault(IndexReadResult r) {
    switch (r) {
    case IndexReadResult::TooShort: return "is shorter than its header";
    case IndexReadResult::TooManyPages: return "counts more than 512 pages";
    case IndexReadResult::Truncated: return "holds fewer entries than it counts";
    case IndexReadResult::BadNumber: return "names a file number outside 1001-2008";
    case IndexReadResult::DuplicateNumber: return "names one file number twice";
    case IndexReadResult::Ok: break;
    }
    return "cannot be read";
}

}  // namespace

std::string pageNameAsFileName(std::string_view name) {
    std::string utf8 = cp437ToUtf8(name);
    const size_t first = utf8.find_first_not_of(' ');
    if (first == std::string::npos) return "_";
    utf8 = utf8.substr(first, utf8.find_last_not_of(' ') - first + 1);
    std::string safe;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        const bool unsafe = u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        safe += unsafe ? '_' : c;
    }
    if (safe.front() == '.') safe.front() = '_';
    return safe;
}

bool listPageFolder(const FileSystem& files, const std::string& folder, std::vector<NamedPage>& pages,
                    std::string& error) {
    std::vector<DirectoryEntry> entries;
    if (files.listDirectory(folder, entries) != DosOk) return false;
    // Archives copied from DOS media may carry their names in small letters.
    std::map<std::string, std::string> byUpperName;
    for (const DirectoryEntry& e : entries)
        if (e.kind == DirectoryEntry::Kind::File) byUpperName.emplace(asciiUpper(e.name), e.name);
    const auto index = byUpperName.find(kIndexFileName);
    if (index == byUpperName.end()) return false;

    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::string bytes;
    // An index larger than 512 entries is broken anyway; one byte more tells.
    const size_t limit = kIndexHeaderBytes + kIndexEntryBytes * (kMaxPages + 1);
    if (files.readFile(base + index->second, bytes, limit) != DosOk) {
        error = base + index->second + " cannot be read";
        return true;
    }
    PageIndex pageIndex;
    const IndexReadResult read = pageIndex.decode(bytes);
    if (read != IndexReadResult::Ok) {
        error = base + index->second + " " + indexFault(read);
        return true;
    }
    std::set<std::string> taken;
    for (const PageIndexEntry& e : pageIndex.entries()) {
        const std::string fileName = PageDirectory::pageFileNameOf(e.number);
        const auto actual = byUpperName.find(fileName);
        const std::string name = pageNameAsFileName(e.name);
        std::string unique = name;
        for (int n = 2; !taken.insert(unique).second; ++n) unique = name + " (" + std::to_string(n) + ")";
        // A page whose file is missing is still listed: rendering it reports it.
        pages.push_back({base + (actual == byUpperName.end() ? fileName : actual->second), unique});
    }
    return true;
}

}  // namespace zz
