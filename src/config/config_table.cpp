/*
 * Binds each configuration key to a member of Settings and fills those members with their built-in
 * defaults. Small constexpr builders make the rows of one table, so that a row carries just the
 * binding that suits its kind. Callers find a row by name, then reach the member through the
 * accessor for that kind. Resetting walks the whole table first, then lays the adapter's colours
 * over it, and sets the live switches last because they depend on values written before.
 */
#include "config/config_table.h"

#include "platform/ascii_case.h"

namespace zz {

namespace {

// Byte 0x81 is a u with diaeresis in code page 437. The escape ends there because the next letter,
// r, is no hexadecimal digit. The text has 19 characters and so fits the 20 an ME entry keeps.
constexpr const char* UserMenuDefault = "( frei f\x81r Makros )";

// A section row leaves its member pointers null, so code walking the table must test kind before
// it uses an accessor.
constexpr ConfigKey section(const char* name) { return {name, ConfigKind::Section}; }

// With underHome the home directory is joined straight to defaultText. No separator is added, so
// the directory must bring its own trailing backslash.
constexpr ConfigKey text(const char* name, std::string Settings::*member, uint8_t capacity,
                         const char* defaultText = "", bool underHome = false) {
    ConfigKey key{name, ConfigKind::Text, capacity};
    key.text = member;
    key.defaultText = defaultText;
    key.underHome = underHome;
    return key;
}

constexpr ConfigKey number(const char* name, int16_t Settings::*member, int16_t defaultValue) {
    ConfigKey key{name, ConfigKind::Number};
    key.number = member;
    key.defaultNumber = defaultValue;
    return key;
}

// Shares the int16_t binding with number rows, so numberSetting serves both; only the kind tells
// them apart.
constexpr ConfigKey flag(const char* name, int16_t Settings::*member, int16_t defaultValue) {
    ConfigKey key{name, ConfigKind::Flag};
    key.number = member;
    key.defaultNumber = defaultValue;
    return key;
}

// The default is held as int16_t and narrowed to uint8_t when applied, so keep it within 0 to 255:
// 256 would be stored as 0.
constexpr ConfigKey small(const char* name, uint8_t Settings::*member, int16_t defaultValue) {
    ConfigKey key{name, ConfigKind::SmallNumber};
    key.smallNumber = member;
    key.defaultNumber = defaultValue;
    return key;
}

// Interface colours: their defaults come from the colour table of the adapter.
constexpr ConfigKey colour(const char* name, uint8_t Settings::*member) {
    // This 0 does not last: applyConfigDefaults writes it in its loop, then replaces it from the
    // adapter's colour table.
    return small(name, member, 0);
}

// C++ has no member pointer to one element of an array member, so the row binds the whole array
// and keeps the index beside it. The index must stay below UserMenuEntries, because textSetting
// subscripts with it directly.
constexpr ConfigKey userMenu(const char* name, std::string (Settings::*row)[UserMenuEntries],
                             uint8_t index, uint8_t capacity, const char* defaultText) {
    ConfigKey key{name, ConfigKind::Text, capacity};
    key.userMenuText = row;
    key.userMenuIndex = index;
    key.defaultText = defaultText;
    return key;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths keep b[i] in range below and stop MA1 from matching MA10.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

}  // namespace

// A new key needs a member in Settings, a row under its section and a higher ConfigKeyCount. More
// rows than the count do not compile; fewer do, but leave rows with a null name at the end, which
// findConfigKey would then read.
const std::array<ConfigKey, ConfigKeyCount> ConfigKeyTable = {{
    section("SCREEN"),
    number("FOREGROUND", &Settings::FOREGROUND, 7),
    number("BACKGROUND", &Settings::BACKGROUND, 0),
    number("MOUSEAREA", &Settings::MOUSEAREA, 2),
    flag("COLORS", &Settings::COLORS, 1),
    flag("MOUSESWAP", &Settings::MOUSESWAP, 0),
    colour("MENUBOXV", &Settings::MENUBOXV), colour("MENUBOXH", &Settings::MENUBOXH),
    colour("MENUNORMV", &Settings::MENUNORMV), colour("MENUNORMH", &Settings::MENUNORMH),
    colour("MENUAKTV", &Settings::MENUAKTV), colour("MENUAKTH", &Settings::MENUAKTH),
    colour("MENUDISV", &Settings::MENUDISV), colour("MENUDISH", &Settings::MENUDISH),
    colour("MENUKEYV", &Settings::MENUKEYV), colour("MENUKEYH", &Settings::MENUKEYH),
    colour("DLGBOXV", &Settings::DLGBOXV), colour("DLGBOXH", &Settings::DLGBOXH),
    colour("DLGTEXTV", &Settings::DLGTEXTV), colour("DLGTEXTH", &Settings::DLGTEXTH),
    colour("DLGDISV", &Settings::DLGDISV), colour("DLGDISH", &Settings::DLGDISH),
    colour("DLGKEYV", &Settings::DLGKEYV), colour("DLGKEYH", &Settings::DLGKEYH),
    colour("DLGLINEV", &Settings::DLGLINEV), colour("DLGLINEH", &Settings::DLGLINEH),
    colour("DLGEDITV", &Settings::DLGEDITV), colour("DLGEDITH", &Settings::DLGEDITH),
    colour("DLGMARKV", &Settings::DLGMARKV), colour("DLGMARKH", &Settings::DLGMARKH),
    colour("DLGLISTV", &Settings::DLGLISTV), colour("DLGLISTH", &Settings::DLGLISTH),
    colour("DLGLAKTV", &Settings::DLGLAKTV), colour("DLGLAKTH", &Settings::DLGLAKTH),
    colour("BITMAPV", &Settings::BITMAPV), colour("BITMAPH", &Settings::BITMAPH),

    section("PRINTER"),
    number("PRINTNO", &Settings::PRINTNO, 0),
    number("LINESBEVOR", &Settings::LINESBEVOR, 10),
    number("LINESAFTER", &Settings::LINESAFTER, 0),
    number("PRINTLEFT", &Settings::PRINTLEFT, 5),
    number("PRINTFROM", &Settings::PRINTFROM, 1),
    number("PRINTTO", &Settings::PRINTTO, 24),
    number("PRINTLINES", &Settings::PRINTLINES, 72),
    small("PRINTERTYP", &Settings::PRINTERTYP, 2),
    small("PRINTART", &Settings::PRINTART, 1),
    flag("FFBEVOR", &Settings::FFBEVOR, 0),
    flag("FFAFTER", &Settings::FFAFTER, 1),
    flag("PRINTDATE", &Settings::PRINTDATE, 0),

    section("PAGE"),
    text("PAGEDIR", &Settings::PAGEDIR, 99, "STANDARD.BPV\\0000.INX", true),
    text("EXTERN", &Settings::EXTERN, 99, "BTXSEITE.TXT", true),
    number("FORMAT", &Settings::FORMAT, 1),
    number("FROM", &Settings::FROM, 0),
    number("TO", &Settings::TO, 24),
    number("LINE_1", &Settings::LINE_1, 24),
    number("COLUMN_1", &Settings::COLUMN_1, 24),
    number("LENGTH_1", &Settings::LENGTH_1, 17),
    number("LINE_2", &Settings::LINE_2, 0),
    number("COLUMN_2", &Settings::COLUMN_2, 0),
    number("LENGTH_2", &Settings::LENGTH_2, 0),
    flag("DATE", &Settings::DATE, 1),
    flag("TIME", &Settings::TIME, 0),
    flag("SORT", &Settings::SORT, 1),
    flag("APPEND", &Settings::APPEND, 0),
    flag("OVERWRITE", &Settings::OVERWRITE, 0),
    flag("ATTRIBUT", &Settings::ATTRIBUT, 0),
    flag("BTXSHOW", &Settings::BTXSHOW, 0),

    section("WORKING"),
    number("INSFORMAT", &Settings::INSFORMAT, 4),
    flag("INSCUT", &Settings::INSCUT, 1),

    section("DIASHOW"),
    number("DIATIME", &Settings::DIATIME, 2),
    small("DIAPAGES", &Settings::DIAPAGES, 4),
    flag("DIAWAITKEY", &Settings::DIAWAITKEY, 0),
    flag("DIAREPEAT", &Settings::DIAREPEAT, 0),
    flag("DIANAME", &Settings::DIANAME, 0),

    section("MODEM"),
    text("MODEMNAME", &Settings::MODEMNAME, 32),
    text("ONLINE", &Settings::ONLINE, 32),
    text("OFFLINE", &Settings::OFFLINE, 32),
    number("MODEMTYP", &Settings::MODEMTYP, 0),
    number("MODEMCODE", &Settings::MODEMCODE, 0),

    section("DECODER"),
    text("DRIVER", &Settings::DRIVER, 12),
    text("LANPATH", &Settings::LANPATH, 99),
    text("NETID", &Settings::NETID, 8),
    text("ISDN", &Settings::ISDN, 17),
    number("DECODERNO", &Settings::DECODERNO, 0),
    number("INDEX", &Settings::INDEX, 0),
    number("PORT", &Settings::PORT, 0),
    number("IRQ", &Settings::IRQ, 0),
    number("BAUD", &Settings::BAUD, 0),
    number("COM", &Settings::COM, 0),

    section("SHORTS"),
    text("SHORTKEY", &Settings::SHORTKEY, 99, "STANDARD.BPK", true),

    section("MACRO"),
    text("MAKRO", &Settings::MAKRO, 99, "STANDARD.BPM", true),

    section("USER"),
    text("COUNTRY", &Settings::COUNTRY, 25, "Deutschland"),
    // A base name of at most 8 + "." + 3 characters.
    text("USERNAME", &Settings::USERNAME, 12, "STANDARD"),
    text("TIMEOUTSTR", &Settings::TIMEOUTSTR, 15, "*09#"),
    number("TIMEOUTLIMIT", &Settings::TIMEOUTLIMIT, 60),
    flag("TIMEOUTON", &Settings::TIMEOUTON, 1),

    section("USERMENU"),
    userMenu("ME0", &Settings::ME, 0, 20, UserMenuDefault), userMenu("MA0", &Settings::MA, 0, 50, ""),
    userMenu("ME1", &Settings::ME, 1, 20, UserMenuDefault), userMenu("MA1", &Settings::MA, 1, 50, ""),
    userMenu("ME2", &Settings::ME, 2, 20, UserMenuDefault), userMenu("MA2", &Settings::MA, 2, 50, ""),
    userMenu("ME3", &Settings::ME, 3, 20, UserMenuDefault), userMenu("MA3", &Settings::MA, 3, 50, ""),
    userMenu("ME4", &Settings::ME, 4, 20, UserMenuDefault), userMenu("MA4", &Settings::MA, 4, 50, ""),
    userMenu("ME5", &Settings::ME, 5, 20, UserMenuDefault), userMenu("MA5", &Settings::MA, 5, 50, ""),
    userMenu("ME6", &Settings::ME, 6, 20, UserMenuDefault), userMenu("MA6", &Settings::MA, 6, 50, ""),
    userMenu("ME7", &Settings::ME, 7, 20, UserMenuDefault), userMenu("MA7", &Settings::MA, 7, 50, ""),
    userMenu("ME8", &Settings::ME, 8, 20, UserMenuDefault), userMenu("MA8", &Settings::MA, 8, 50, ""),
    userMenu("ME9", &Settings::ME, 9, 20, UserMenuDefault), userMenu("MA9", &Settings::MA, 9, 50, ""),
    userMenu("ME10", &Settings::ME, 10, 20, UserMenuDefault), userMenu("MA10", &Settings::MA, 10, 50, ""),
    userMenu("ME11", &Settings::ME, 11, 20, UserMenuDefault), userMenu("MA11", &Settings::MA, 11, 50, ""),
    userMenu("ME12", &Settings::ME, 12, 20, UserMenuDefault), userMenu("MA12", &Settings::MA, 12, 50, ""),
    userMenu("ME13", &Settings::ME, 13, 20, UserMenuDefault), userMenu("MA13", &Settings::MA, 13, 50, ""),
    userMenu("ME14", &Settings::ME, 14, 20, UserMenuDefault), userMenu("MA14", &Settings::MA, 14, 50, ""),
    userMenu("ME15", &Settings::ME, 15, 20, UserMenuDefault), userMenu("MA15", &Settings::MA, 15, 50, ""),
    userMenu("ME16", &Settings::ME, 16, 20, UserMenuDefault), userMenu("MA16", &Settings::MA, 16, 50, ""),
    userMenu("ME17", &Settings::ME, 17, 20, UserMenuDefault), userMenu("MA17", &Settings::MA, 17, 50, ""),
    userMenu("ME18", &Settings::ME, 18, 20, UserMenuDefault), userMenu("MA18", &Settings::MA, 18, 50, ""),
    userMenu("ME19", &Settings::ME, 19, 20, UserMenuDefault), userMenu("MA19", &Settings::MA, 19, 50, ""),
}};

// Sections are searched too, so a hit may be a heading such as PAGE; look at kind before using a
// binding. The pointer leads into the static table and is not the caller's to free.
const ConfigKey* findConfigKey(std::string_view name) {
    for (const ConfigKey& key : ConfigKeyTable) {
        if (equalsIgnoringCase(key.name, name)) return &key;
    }
    return nullptr;
}

std::string& textSetting(Settings& settings, const ConfigKey& key) {
    // Menu rows have a null text pointer, so their binding is tested first. The row ME3 holds the
    // array ME and index 3 and yields settings.ME[3], while PAGEDIR falls through to
    // settings.PAGEDIR.
    if (key.userMenuText) return (settings.*key.userMenuText)[key.userMenuIndex];
    return settings.*key.text;
}

const std::string& textSetting(const Settings& settings, const ConfigKey& key) {
    if (key.userMenuText) return (settings.*key.userMenuText)[key.userMenuIndex];
    return settings.*key.text;
}

// For Number and Flag rows only, as key.number is null in the other kinds. This form gives a
// reference for writing, the const one a copy.
int16_t& numberSetting(Settings& settings, const ConfigKey& key) { return settings.*key.number; }
int16_t numberSetting(const Settings& settings, const ConfigKey& key) { return settings.*key.number; }
uint8_t& smallNumberSetting(Settings& settings, const ConfigKey& key) {
    return settings.*key.smallNumber;
}
uint8_t smallNumberSetting(const Settings& settings, const ConfigKey& key) {
    return settings.*key.smallNumber;
}

// Byte i belongs to the InterfaceElement with value i, so a new element needs its byte at the same
// place in both colour tables and its row in InterfaceColourPairs.
const std::array<uint8_t, InterfaceElementCount> DefaultInterfaceColours = {
    0x60,  // MENUBOX
    0x60,  // MENUNORM
    0x03,  // MENUAKT
    0x67,  // MENUDIS
    0x60,  // MENUKEY
    0x60,  // DLGBOX
    0x60,  // DLGTEXT
    0x67,  // DLGDIS
    0x60,  // DLGLINE
    0x60,  // DLGEDIT
    0x60,  // DLGKEY
    0x47,  // DLGMARK
    0x60,  // DLGLIST
    0x03,  // DLGLAKT
    0x60,  // BITMAP
};

// Hercules has only black and white: normal elements white on black, the
// highlighted ones (and the panel bitmaps) black on white.
const std::array<uint8_t, InterfaceElementCount> HerculesInterfaceColours = {
    0x0F,  // MENUBOX
    0x0F,  // MENUNORM
    0xF0,  // MENUAKT
    0x0F,  // MENUDIS
    0x0F,  // MENUKEY
    0x0F,  // DLGBOX
    0x0F,  // DLGTEXT
    0x0F,  // DLGDIS
    0x0F,  // DLGLINE
    0x0F,  // DLGEDIT
    0x0F,  // DLGKEY
    0xF0,  // DLGMARK
    0x0F,  // DLGLIST
    0xF0,  // DLGLAKT
    0xF0,  // BITMAP
};

// Row i must name the settings of the element that byte i of the colour tables describes, since
// the two are joined by index alone. All these members have one type, so a swapped row, or V
// swapped with H, still compiles and shows only as wrong colours.
const std::array<InterfaceColourPair, InterfaceElementCount> InterfaceColourPairs = {{
    {&Settings::MENUBOXV, &Settings::MENUBOXH},
    {&Settings::MENUNORMV, &Settings::MENUNORMH},
    {&Settings::MENUAKTV, &Settings::MENUAKTH},
    {&Settings::MENUDISV, &Settings::MENUDISH},
    {&Settings::MENUKEYV, &Settings::MENUKEYH},
    {&Settings::DLGBOXV, &Settings::DLGBOXH},
    {&Settings::DLGTEXTV, &Settings::DLGTEXTH},
    {&Settings::DLGDISV, &Settings::DLGDISH},
    {&Settings::DLGLINEV, &Settings::DLGLINEH},
    {&Settings::DLGEDITV, &Settings::DLGEDITH},
    {&Settings::DLGKEYV, &Settings::DLGKEYH},
    {&Settings::DLGMARKV, &Settings::DLGMARKH},
    {&Settings::DLGLISTV, &Settings::DLGLISTH},
    {&Settings::DLGLAKTV, &Settings::DLGLAKTH},
    {&Settings::BITMAPV, &Settings::BITMAPH},
}};

void applyInterfaceColourDefaults(Settings& settings, bool hercules) {
    const auto& table = hercules ? HerculesInterfaceColours : DefaultInterfaceColours;
    for (std::size_t i = 0; i < InterfaceColourPairs.size(); ++i) {
        // MENUDIS has 0x67 in the default table: the mask stores 7 in MENUDISV and the shift
        // stores 6 in MENUDISH.
        settings.*InterfaceColourPairs[i].foreground = static_cast<uint8_t>(table[i] & 0x0F);
        settings.*InterfaceColourPairs[i].background = static_cast<uint8_t>(table[i] >> 4);
    }
}

// Makes the same length test as applyConfigDefaults but changes nothing, so it can be asked
// beforehand. The longest default under the home directory is PAGEDIR with 21 characters and a
// capacity of 99: a directory of 78 characters fits, one of 79 does not.
bool homeFitsDefaults(const std::string& homeDirectory) {
    for (const ConfigKey& key : ConfigKeyTable)
        if (key.kind == ConfigKind::Text && key.underHome &&
            homeDirectory.size() + std::string_view(key.defaultText).size() > key.capacity)
            return false;
    return true;
}

// Members without a row keep their values, apart from the two live switches;
// keepConfigurationFile, for one, is not reset.
void applyConfigDefaults(Settings& settings, const std::string& homeDirectory, bool hercules) {
    for (const ConfigKey& key : ConfigKeyTable) {
        switch (key.kind) {
        case ConfigKind::Section:
            break;
        case ConfigKind::Text: {
            std::string value = key.underHome ? homeDirectory + key.defaultText : key.defaultText;
            // The cut takes characters from the end, so an overlong path loses part of its file
            // name first.
            if (value.size() > key.capacity) value.resize(key.capacity);
            textSetting(settings, key) = std::move(value);
            break;
        }
        case ConfigKind::Number:
        case ConfigKind::Flag:
            numberSetting(settings, key) = key.defaultNumber;
            break;
        case ConfigKind::SmallNumber:
            smallNumberSetting(settings, key) = static_cast<uint8_t>(key.defaultNumber);
            break;
        }
    }
    // Has to follow the loop, which has just set the colour members to the 0 of their rows.
    applyInterfaceColourDefaults(settings, hercules);
    // COLORS and TIMEOUTON hold their default 1 here, so keep-alive starts on, and colours do too
    // except on Hercules. COLORS itself stays 1 there; only the live switch is off.
    settings.liveColours = !hercules && settings.COLORS == 1;
    settings.liveKeepAlive = settings.TIMEOUTON == 1;
}

}  // namespace zz
