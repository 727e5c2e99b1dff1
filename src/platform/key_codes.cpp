#include "platform/key_codes.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include "platform/ascii_case.h"

namespace zz {

namespace {

// German-layout scan codes of the letters A..Z.
constexpr std::array<uint8_t, 26> kGermanLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x2C, 0x15,
};

uint16_t ext(int scan) { return static_cast<uint16_t>(256 + scan); }

struct NamedKey {
    const char* name;
    uint8_t scan;
};
constexpr NamedKey kNamedKeys[] = {
    {"ESC", ScanEsc},     {"ESCAPE", ScanEsc},   {"BACKSPACE", ScanBackspace}, {"BS", ScanBackspace},
    {"TAB", ScanTab},     {"ENTER", ScanEnter},  {"RETURN", ScanEnter},        {"HOME", ScanHome},
    {"UP", ScanUp},       {"PGUP", ScanPgUp},    {"PAGEUP", ScanPgUp},         {"LEFT", ScanLeft},
    {"RIGHT", ScanRight}, {"END", ScanEnd},      {"DOWN", ScanDown},           {"PGDN", ScanPgDn},
    {"PAGEDOWN", ScanPgDn}, {"INS", ScanIns},    {"INSERT", ScanIns},          {"DEL", ScanDel},
    {"DELETE", ScanDel},  {"F11", ScanF11},      {"F12", ScanF12},             {"SPACE", ScanSpace},
    {"KP*", ScanKeypadStar}, {"KP+", ScanKeypadPlus},
};

}  // namespace

uint16_t altLetterCode(char letter) {
    int i = asciiUpper(letter) - 'A';
    if (i < 0 || i >= 26) return 0;
    return ext(kGermanLetterScan[i]);
}

std::optional<uint16_t> keyCodeFor(uint8_t scan, char letter, KeyModifiers m) {
    if (scan == ScanKeypadStar) return KeyKeypadStar;
    if (scan == ScanKeypadPlus) return KeyKeypadPlus;
    if (scan >= ScanF1 && scan <= ScanF10) {
        int i = scan - ScanF1;
        if (m.alt) return ext(0x68 + i);
        if (m.ctrl) return ext(0x5E + i);
        if (m.shift) return ext(0x54 + i);
        return ext(scan);
    }
    if (scan == ScanF11 || scan == ScanF12) {
        int i = scan - ScanF11;
        if (m.alt) return ext(0x8B + i);
        if (m.ctrl) return ext(0x89 + i);
        if (m.shift) return ext(0x87 + i);
        return ext(0x85 + i);
    }
    switch (scan) {
    case ScanEsc: return uint16_t{27};
    case ScanBackspace: return uint16_t{8};
    case ScanTab: return m.shift ? ext(0x0F) : uint16_t{9};
    case ScanEnter: return m.ctrl ? uint16_t{10} : uint16_t{13};
    case ScanHome: return ext(m.ctrl ? 0x77 : ScanHome);
    case ScanUp: return ext(ScanUp);
    case ScanPgUp: return ext(m.ctrl ? 0x84 : ScanPgUp);
    case ScanLeft: return ext(m.ctrl ? 0x73 : ScanLeft);
    case ScanRight: return ext(m.ctrl ? 0x74 : ScanRight);
    case ScanEnd: return ext(m.ctrl ? 0x75 : ScanEnd);
    case ScanDown: return ext(ScanDown);
    case ScanPgDn: return ext(m.ctrl ? 0x76 : ScanPgDn);
    case ScanIns: return ext(ScanIns);
    case ScanDel: return ext(ScanDel);
    default: break;
    }
    char up = asciiUpper(letter);
    if (m.alt) {
        if (up >= 'A' && up <= 'Z') return altLetterCode(up);
        if (up >= '1' && up <= '9') return ext(0x78 + (up - '1'));
        if (up == '0') return ext(0x81);
        return std::nullopt;
    }
    if (m.ctrl && up >= 'A' && up <= 'Z') return static_cast<uint16_t>(up - 'A' + 1);
    return std::nullopt;
}

std::optional<uint16_t> parseKeyName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(name[0])) && name.size() > 1) {
        unsigned value = 0;
        auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
        if (ec == std::errc() && p == name.data() + name.size() && value <= 0xFFFF) return static_cast<uint16_t>(value);
        return std::nullopt;
    }
    KeyModifiers m;
    std::string rest = asciiUpper(name);
    for (;;) {
        if (rest.rfind("SHIFT+", 0) == 0) { m.shift = true; rest.erase(0, 6); }
        else if (rest.rfind("CTRL+", 0) == 0) { m.ctrl = true; rest.erase(0, 5); }
        else if (rest.rfind("ALT+", 0) == 0) { m.alt = true; rest.erase(0, 4); }
        else break;
    }
    if (rest.empty()) return std::nullopt;
    if (rest.size() >= 2 && rest[0] == 'F' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
        int n = 0;
        auto [p, ec] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), n);
        if (ec == std::errc() && p == rest.data() + rest.size() && n >= 1 && n <= 12) {
            uint8_t scan = n <= 10 ? static_cast<uint8_t>(ScanF1 + n - 1) : static_cast<uint8_t>(ScanF11 + n - 11);
            return keyCodeFor(scan, 0, m);
        }
    }
    for (const NamedKey& k : kNamedKeys) {
        if (rest == k.name) {
            if (k.scan == ScanSpace) return m.alt || m.ctrl ? std::nullopt : std::optional<uint16_t>(32);
            return keyCodeFor(k.scan, 0, m);
        }
    }
    if (rest.size() == 1) {
        char c = rest[0];
        if (auto code = keyCodeFor(0, c, m)) return code;
        if (!m.alt && !m.ctrl) {
            char original = name.back();
            return static_cast<uint16_t>(static_cast<unsigned char>(m.shift ? c : original));
        }
    }
    return std::nullopt;
}

}  // namespace zz
