#pragma once
// The settings that survive a restart and the one table that binds each key of
// ZOZIZOZU.INI to its setting. Every reader and writer of the file goes through
// ConfigKeyTable; other code names a setting by its key.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zz {

constexpr std::size_t UserMenuEntries = 20;

// Member names are the key names as they stand in the file. Texts are code
// page 437 bytes; readers keep them within the capacity of their table entry.
// Numbers are stored as read; every use clamps them to its meaningful range.
struct Settings {
    // SCREEN
    int16_t FOREGROUND = 0;
    int16_t BACKGROUND = 0;
    int16_t MOUSEAREA = 0;
    int16_t COLORS = 0;
    int16_t MOUSESWAP = 0;
    uint8_t MENUBOXV = 0, MENUBOXH = 0;
    uint8_t MENUNORMV = 0, MENUNORMH = 0;
    uint8_t MENUAKTV = 0, MENUAKTH = 0;
    uint8_t MENUDISV = 0, MENUDISH = 0;
    uint8_t MENUKEYV = 0, MENUKEYH = 0;
    uint8_t DLGBOXV = 0, DLGBOXH = 0;
    uint8_t DLGTEXTV = 0, DLGTEXTH = 0;
    uint8_t DLGDISV = 0, DLGDISH = 0;
    uint8_t DLGKEYV = 0, DLGKEYH = 0;
    uint8_t DLGLINEV = 0, DLGLINEH = 0;
    uint8_t DLGEDITV = 0, DLGEDITH = 0;
    uint8_t DLGMARKV = 0, DLGMARKH = 0;
    uint8_t DLGLISTV = 0, DLGLISTH = 0;
    uint8_t DLGLAKTV = 0, DLGLAKTH = 0;
    uint8_t BITMAPV = 0, BITMAPH = 0;

    // PRINTER
    int16_t PRINTNO = 0;
    int16_t LINESBEVOR = 0;
    int16_t LINESAFTER = 0;
    int16_t PRINTLEFT = 0;
    int16_t PRINTFROM = 0;
    int16_t PRINTTO = 0;
    int16_t PRINTLINES = 0;
    uint8_t PRINTERTYP = 0;
    uint8_t PRINTART = 0;
    int16_t FFBEVOR = 0;
    int16_t FFAFTER = 0;
    int16_t PRINTDATE = 0;

    // PAGE
    std::string PAGEDIR;
    std::string EXTERN;
    int16_t FORMAT = 0;
    int16_t FROM = 0;
    int16_t TO = 0;
    int16_t LINE_1 = 0;
    int16_t COLUMN_1 = 0;
    int16_t LENGTH_1 = 0;
    int16_t LINE_2 = 0;
    int16_t COLUMN_2 = 0;
    int16_t LENGTH_2 = 0;
    int16_t DATE = 0;
    int16_t TIME = 0;
    int16_t SORT = 0;
    int16_t APPEND = 0;
    int16_t OVERWRITE = 0;
    int16_t ATTRIBUT = 0;
    int16_t BTXSHOW = 0;

    // WORKING
    int16_t INSFORMAT = 0;
    int16_t INSCUT = 0;

    // DIASHOW
    int16_t DIATIME = 0;
    uint8_t DIAPAGES = 0;
    int16_t DIAWAITKEY = 0;
    int16_t DIAREPEAT = 0;
    int16_t DIANAME = 0;

    // MODEM
    std::string MODEMNAME;
    std::string ONLINE;
    std::string OFFLINE;
    int16_t MODEMTYP = 0;
    int16_t MODEMCODE = 0;

    // DECODER
    std::string DRIVER;
    std::string LANPATH;
    std::string NETID;
    std::string ISDN;
    int16_t DECODERNO = 0;
    int16_t INDEX = 0;
    int16_t PORT = 0;
    int16_t IRQ = 0;
    int16_t BAUD = 0;
    int16_t COM = 0;

    // SHORTS, MACRO
    std::string SHORTKEY;
    std::string MAKRO;

    // USER
    std::string COUNTRY;
    std::string USERNAME;
    std::string TIMEOUTSTR;
    int16_t TIMEOUTLIMIT = 0;
    int16_t TIMEOUTON = 0;

    // USERMENU: entry texts and the macro files they run
    std::string ME[UserMenuEntries];
    std::string MA[UserMenuEntries];

    // Live switches, never stored: the menu toggles change these, not the keys.
    bool liveColours = false;    // pages drawn in colour now
    bool liveKeepAlive = false;  // keep-alive active now
    // The file exists but could not be read: writing the defaults over it
    // would lose the user's settings, so it stays as it is for this run.
    bool keepConfigurationFile = false;
};

enum class ConfigKind : uint8_t { Section, Text, Number, SmallNumber, Flag };

// One key of the file. Exactly one binding is set, matching `kind`
// (none for a section); `userMenuText` with `userMenuIndex` binds ME/MA entries.
struct ConfigKey {
    const char* name;
    ConfigKind kind;
    uint8_t capacity = 0;  // Text: characters kept, without the terminating zero
    std::string Settings::*text = nullptr;
    std::string (Settings::*userMenuText)[UserMenuEntries] = nullptr;
    uint8_t userMenuIndex = 0;
    int16_t Settings::*number = nullptr;  // Number and Flag
    uint8_t Settings::*smallNumber = nullptr;
    // Built-in default. A text with `underHome` is prefixed by the home
    // directory. Colour keys take theirs from DefaultInterfaceColours instead.
    int16_t defaultNumber = 0;
    const char* defaultText = "";
    bool underHome = false;
};

constexpr std::size_t ConfigKeyCount = 145;

// All keys in the order of the file, sections included.
extern const std::array<ConfigKey, ConfigKeyCount> ConfigKeyTable;

// First entry whose name equals `name` ignoring ASCII case; nullptr if none.
const ConfigKey* findConfigKey(std::string_view name);

// The setting an entry is bound to (the entry's kind must match).
std::string& textSetting(Settings& settings, const ConfigKey& key);
const std::string& textSetting(const Settings& settings, const ConfigKey& key);
int16_t& numberSetting(Settings& settings, const ConfigKey& key);
int16_t numberSetting(const Settings& settings, const ConfigKey& key);
uint8_t& smallNumberSetting(Settings& settings, const ConfigKey& key);
uint8_t smallNumberSetting(const Settings& settings, const ConfigKey& key);

// Interface colour elements in the order of DefaultInterfaceColours (which
// differs from the order of their keys in the file: LINE and EDIT before KEY).
enum InterfaceElement : uint8_t {
    ElementMenuBox, ElementMenuNorm, ElementMenuAkt, ElementMenuDis, ElementMenuKey,
    ElementDlgBox, ElementDlgText, ElementDlgDis, ElementDlgLine, ElementDlgEdit,
    ElementDlgKey, ElementDlgMark, ElementDlgList, ElementDlgLakt, ElementBitmap,
    InterfaceElementCount
};

// Per element: low nibble foreground, high nibble background.
extern const std::array<uint8_t, InterfaceElementCount> DefaultInterfaceColours;
// The same for the monochrome Hercules screen.
extern const std::array<uint8_t, InterfaceElementCount> HerculesInterfaceColours;

// The two settings of each element, its key ending in V and the one in H.
struct InterfaceColourPair {
    uint8_t Settings::*foreground;
    uint8_t Settings::*background;
};
extern const std::array<InterfaceColourPair, InterfaceElementCount> InterfaceColourPairs;

// Sets all 30 interface colour settings from the default table of the adapter.
void applyInterfaceColourDefaults(Settings& settings, bool hercules);

// Gives every key of the table its built-in default; paths are formed from
// `homeDirectory` (DOS form ending in a backslash, e.g. "C:\ZZ\RUN\") and cut
// to their capacity. Also sets the live switches to match the defaults.
// The caller resets what other owners keep: the four user-data search paths
// (to the home directory) and the short-dial hotkey table.
void applyConfigDefaults(Settings& settings, const std::string& homeDirectory, bool hercules);
// True when every default path under `homeDirectory` fits its setting whole
// (a cut one would name another file).
bool homeFitsDefaults(const std::string& homeDirectory);

}  // namespace zz
