#pragma once
// The index of a page directory: the file 0000.INX byte for byte and the
// entries in memory. Pure data: reading and writing files is the page
// directory's business.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

constexpr int kPageNameLength = 17;
constexpr int kFirstPageNumber = 1001;
constexpr int kBitmapBytes = 126;
constexpr int kLastPageNumber = kFirstPageNumber + 8 * kBitmapBytes - 1;  // 2008
constexpr int kMaxPages = 512;
constexpr size_t kIndexHeaderBytes = 2 + kBitmapBytes;  // 128
constexpr size_t kIndexEntryBytes = 23;

// One stored page: its 17-character name (code page 437, blank-padded), the
// time it was stored (local time as seconds since 1970) and its file number.
struct PageIndexEntry {
    std::string name;  // always kPageNameLength bytes
    uint32_t time = 0;
    uint16_t number = 0;
    bool operator==(const PageIndexEntry&) const = default;
};

// Cuts or pads a name to the 17 bytes it has in the index and page files.
std::string paddedPageName(std::string_view name);

// How the index file read.
enum class IndexReadResult {
    Ok,
    TooShort,          // shorter than its header
    TooManyPages,      // a count above 512
    Truncated,         // fewer bytes than the count's entries need
    BadNumber,         // a file number outside 1001-2008
    DuplicateNumber,   // two entries with one file number
};

class PageIndex {
public:
    const std::vector<PageIndexEntry>& entries() const { return entries_; }
    int count() const { return static_cast<int>(entries_.size()); }
    bool full() const { return count() >= kMaxPages; }

    // Reads an index file. On any fault the index is left empty and the
    // caller decides; a valid file's bitmap is rebuilt from its entries, so
    // a stale bitmap never hides or hands out a number twice.
    IndexReadResult decode(std::string_view bytes);
    // The file: count, bitmap, entries in their present order.
    std::string encode() const;

    void clear();
    // Sorts as the SORT setting says: by name (true) or by time.
    void sort(bool byName);
    // Position of the first entry whose name is exactly `name` padded to 17
    // characters, or -1.
    int findByName(std::string_view name) const;
    int findByNumber(int number) const;

    // The lowest free file number for which `taken` answers false (a file of
    // that number already on disk is never reused), or 0 when the directory
    // holds 512 pages or no number is left. Nothing is marked yet.
    template <typename Taken>
    int freeNumber(Taken taken) const {
        if (full()) return 0;
        for (int n = kFirstPageNumber; n <= kLastPageNumber; ++n)
            if (!inUse(n) && !taken(n)) return n;
        return 0;
    }
    bool inUse(int number) const;

    // Adds an entry with a free number (false when the number is in use, out
    // of range or the index is full).
    bool append(const PageIndexEntry& entry);
    // Removes the entry at `position` and frees its number.
    void remove(int position);
    // Puts a removed entry back at `position` (false when its number is taken).
    bool insert(int position, const PageIndexEntry& entry);
    PageIndexEntry& at(int position) { return entries_[static_cast<size_t>(position)]; }
    const PageIndexEntry& at(int position) const { return entries_[static_cast<size_t>(position)]; }

private:
    void mark(int number, bool used);
    std::vector<PageIndexEntry> entries_;
    std::array<uint8_t, kBitmapBytes> bitmap_{};
};

// The text names are compared by when sorting: letters small, umlauts and
// sharp s spelt out (code page 437 and ISO 8859-1 alike), digits, the blank
// and ' ( ) + , - . / : = ? kept, everything else dropped.
std::string nameSortKey(std::string_view name);

}  // namespace zz
