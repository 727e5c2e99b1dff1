/*
 * Turns words of the macro language into action codes and codes back into words, using one
 * constant list per context, such as the words that may follow SEITE. Both lookups take their list
 * from keywordGroup and scan it from the top, so the position of an entry decides which
 * abbreviations it answers to. The lists are fixed at compile time and no state is kept, so the
 * calls need no particular order.
 */
#include "macro/macro_keywords.h"

namespace zz {

namespace {

// Position settles the short forms: "S" and "SE" give SENDEN (108), "SEI" gives SEITE (114), "SO"
// gives SONST (126) and "SOL" gives SOLANGE (132). Moving an entry can change what an abbreviated
// macro does.
constexpr KeywordEntry kCommandWords[] = {
    {"ABLAGE", 120},  {"ABWAHL", 103},      {"ANWAHL", 102},  {"ATTRIBUTE", 104}, {"AUFDECKEN", 105},
    {"BEI", 130},     {"BTX", 101},         {"COM", 122},     {"DATEI", 121},     {"DIALOG", 136},
    {"DRUCKER", 119}, {"ENDE", 113},        {"FARBE", 106},   {"FENSTER", 134},   {"GEHEZU", 129},
    {"KONTROLLE", 137}, {"KURZWAHL", 116},  {"LESEN", 110},   {"MAKRO", 117},     {"MELDUNG", 135},
    {"OPTION", 118},  {"SENDEN", 108},      {"SCHREIBEN", 108}, {"SUCHEN", 112},  {"SEITE", 114},
    {"START", 123},   {"SONST", 126},       {"SIGNAL", 131},  {"SOLANGE", 132},   {"SOLANGEENDE", 133},
    {"TEXT", 138},    {"TIMEOUT", 107},     {"VERZEICHNIS", 115}, {"VON", 127},   {"VONENDE", 128},
    {"WARTEN", 111},  {"WENN", 124},        {"WENNENDE", 125}, {"DEBUG", 162},    {"DOS", 163},
    {"AUSFUEHREN", 163}, {"EDITOR", 161},
};
static_assert(std::size(kCommandWords) == 42);

constexpr KeywordEntry kBtxWords[] = {
    {"ABWAHL", 103}, {"ANWAHL", 102},  {"ATTRIBUTE", 104}, {"AUFDECKEN", 105}, {"ENDE", 113},
    {"FARBE", 106},  {"LESEN", 110},   {"SENDEN", 108},    {"SCHREIBEN", 108}, {"SUCHEN", 112},
    {"TEXT", 138},   {"TIMEOUT", 107}, {"WARTEN", 111},
};

constexpr KeywordEntry kPageWords[] = {
    {"DRUCKEN", 141}, {"KOPIEREN", 144}, {"LADEN", 139}, {"LOESCHEN", 142},
    {"SUCHEN", 112},  {"SPEICHERN", 140}, {"UMBENENNEN", 143},
};

constexpr KeywordEntry kDirectoryWords[] = {
    {"DIASHOW", 148}, {"DRUCKEN", 141}, {"LISTEN", 146}, {"LOESCHEN", 142}, {"RESTAURIEREN", 147}, {"WECHSELN", 145},
};

constexpr KeywordEntry kShortDialWords[] = {
    {"SENDEN", 109}, {"NAECHSTE", 149}, {"UEBERNEHMEN", 150}, {"LADEN", 139}, {"LOESCHEN", 142}, {"DRUCKEN", 141},
};

constexpr KeywordEntry kMacroWords[] = {
    {"AUSFUEHREN", 151}, {"DRUCKEN", 141}, {"LOESCHEN", 142}, {"KOPIEREN", 144},
    {"ENDE", 113},       {"TIMEOUT", 107}, {"EDITOR", 161},
};

// The ninth entry of the described list (an empty word, code 0) can never be
// reached and is left out.
constexpr KeywordEntry kOptionWords[] = {
    {"TEILNEHMER", 152}, {"DECODER", 153}, {"MODEM", 154},   {"DRUCKER", 119},
    {"BILDSCHIRM", 155}, {"SEITE", 114},   {"TIMEOUT", 107}, {"LAND", 156},
};

constexpr KeywordEntry kPrinterWords[] = {
    {"OEFFNEN", 157}, {"SCHLIESSEN", 158}, {"SENDEN", 108}, {"SCHREIBEN", 108},
};

// "L" means LOESCHEN (142) here because it stands before LESEN, which needs at least "LE".
constexpr KeywordEntry kDataFileWords[] = {
    {"OEFFNEN", 157}, {"SCHLIESSEN", 158}, {"LOESCHEN", 142}, {"SENDEN", 108},
    {"SCHREIBEN", 108}, {"UMBENENNEN", 143}, {"SUCHEN", 112}, {"LESEN", 110},
    {"KOPIEREN", 144}, {"FONT", 159}, {"VORHANDEN", 160},
};

// The index is the KeywordGroup value, so the lists must stand in the order of that enum.
constexpr std::span<const KeywordEntry> kGroups[kKeywordGroupCount] = {
    kCommandWords, kBtxWords, kPageWords, kDirectoryWords, kShortDialWords,
    kMacroWords,   kOptionWords, kPrinterWords, kDataFileWords,
};

}  // namespace

std::span<const KeywordEntry> keywordGroup(int group) {
    // The empty span lets both lookups run their loop zero times and return their "not found"
    // value.
    if (group < 0 || group >= kKeywordGroupCount) return {};
    return kGroups[group];
}

uint16_t findKeyword(std::string_view word, int group) {
    // The entry must begin with the given word, not the reverse, so "SENDENX" matches nothing.
    // Letter case counts.
    for (const KeywordEntry& e : keywordGroup(group))
        if (e.word.starts_with(word)) return e.code;
    return kNoKeyword;
}

std::string_view keywordWord(uint16_t code, int group) {
    // Where two words share a code the earlier one comes back: 108 in the command list gives
    // SENDEN, not SCHREIBEN.
    for (const KeywordEntry& e : keywordGroup(group))
        if (e.code == code) return e.word;
    return {};
}

bool isReservedCommandWord(uint16_t code) {
    return code == KwAblage || code == KwCom || code == KwFenster || code == KwDebug;
}

}  // namespace zz
