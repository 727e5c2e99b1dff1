#include "archive/page_index.h"

#include <algorithm>
#include <set>
#include <utility>

namespace zz {

namespace {

uint16_t littleEndian16(const char* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

uint32_t bigEndian32(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(p[i]);
    return v;
}

}  // namespace

std::string paddedPageName(std::string_view name) {
    std::string padded(name.substr(0, kPageNameLength));
    padded.resize(kPageNameLength, ' ');
    return padded;
}

std::string nameSortKey(std::string_view name) {
    std::string key;
    key.reserve(name.size() + 4);
    for (const char ch : name) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (c >= 'A' && c <= 'Z') key += static_cast<char>(c + 32);
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += static_cast<char>(c);
        else if (std::string_view(" '()+,-./:=?").find(static_cast<char>(c)) != std::string_view::npos) key += ch;
        else if (c == 0x81 || c == 0x9A || c == 0xFC || c == 0xDC) key += "ue";
        else if (c == 0x84 || c == 0x8E || c == 0xE4 || c == 0xC4) key += "ae";
        else if (c == 0x94 || c == 0x99 || c == 0xF6 || c == 0xD6) key += "oe";
        else if (c == 0xE1 || c == 0xDF) key += "ss";
    }
    return key;
}

IndexReadResult PageIndex::decode(std::string_view bytes) {
    clear();
    if (bytes.size() < kIndexHeaderBytes) return IndexReadResult::TooShort;
    const int n = littleEndian16(bytes.data());
    if (n > kMaxPages) return IndexReadResult::TooManyPages;
    if (bytes.size() < kIndexHeaderBytes + kIndexEntryBytes * static_cast<size_t>(n)) return IndexReadResult::Truncated;
    std::vector<PageIndexEntry> read;
    read.reserve(static_cast<size_t>(n));
    std::set<int> numbers;
    for (int i = 0; i < n; ++i) {
        const char* p = bytes.data() + kIndexHeaderBytes + kIndexEntryBytes * static_cast<size_t>(i);
        PageIndexEntry e;
        e.name.assign(p, kPageNameLength);
        e.time = bigEndian32(p + 17);
        e.number = littleEndian16(p + 21);
        if (e.number < kFirstPageNumber || e.number > kLastPageNumber) return IndexReadResult::BadNumber;
        if (!numbers.insert(e.number).second) return IndexReadResult::DuplicateNumber;
        read.push_back(std::move(e));
    }
    for (const PageIndexEntry& e : read) mark(e.number, true);
    entries_ = std::move(read);
    return IndexReadResult::Ok;
}

std::string PageIndex::encode() const {
    std::string out;
    out.reserve(kIndexHeaderBytes + kIndexEntryBytes * entries_.size());
    const size_t n = entries_.size();
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8 & 0xFF);
    out.append(reinterpret_cast<const char*>(bitmap_.data()), bitmap_.size());
    for (const PageIndexEntry& e : entries_) {
        out += paddedPageName(e.name);
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(e.time >> shift & 0xFF);
        out += static_cast<char>(e.number & 0xFF);
        out += static_cast<char>(e.number >> 8 & 0xFF);
    }
    return out;
}

void PageIndex::clear() {
    entries_.clear();
    bitmap_.fill(0);
}

void PageIndex::sort(bool byName) {
    // A Shell sort whose passes repeat until nothing moves: entries with equal
    // keys end up where this order puts them, as in every index written so far.
    const size_t n = entries_.size();
    std::vector<std::string> names;
    if (byName) {
        names.reserve(n);
        for (const PageIndexEntry& e : entries_) names.push_back(nameSortKey(e.name));
    }
    auto greater = [&](size_t a, size_t b) {
        if (byName) return names[a] > names[b];
        const PageIndexEntry& x = entries_[a];
        const PageIndexEntry& y = entries_[b];
        return x.time != y.time ? x.time > y.time : x.number > y.number;
    };
    for (size_t gap = n / 2; gap > 0; gap /= 2) {
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (size_t i = 0; i + gap < n; ++i) {
                if (!greater(i, i + gap)) continue;
                std::swap(entries_[i], entries_[i + gap]);
                if (byName) std::swap(names[i], names[i + gap]);
                swapped = true;
            }
        }
    }
}

int PageIndex::findByName(std::string_view name) const {
    const std::string wanted = paddedPageName(name);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == wanted) return static_cast<int>(i);
    return -1;
}

int PageIndex::findByNumber(int number) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].number == number) return static_cast<int>(i);
    return -1;
}

bool PageIndex::inUse(int number) const {
    if (number < kFirstPageNumber || number > kLastPageNumber) return false;
    const int bit = number - kFirstPageNumber;
    return bitmap_[static_cast<size_t>(bit / 8)] >> (bit % 8) & 1;
}

void PageIndex::mark(int number, bool used) {
    if (number < kFirstPageNumber || number > kLastPageNumber) return;
    const int bit = number - kFirstPageNumber;
    uint8_t& byte = bitmap_[static_cast<size_t>(bit / 8)];
    const uint8_t mask = static_cast<uint8_t>(1 << (bit % 8));
    byte = used ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

bool PageIndex::append(const PageIndexEntry& entry) {
    if (full() || entry.number < kFirstPageNumber || entry.number > kLastPageNumber || inUse(entry.number))
        return false;
    entries_.push_back(entry);
    entries_.back().name = paddedPageName(entry.name);
    mark(entry.number, true);
    return true;
}

bool PageIndex::insert(int position, const PageIndexEntry& entry) {
    if (!append(entry)) return false;
    std::rotate(entries_.begin() + std::clamp(position, 0, count() - 1), entries_.end() - 1, entries_.end());
    return true;
}

void PageIndex::remove(int position) {
    if (position < 0 || position >= count()) return;
    mark(entries_[static_cast<size_t>(position)].number, false);
    entries_.erase(entries_.begin() + position);
}

}  // namespace zz
