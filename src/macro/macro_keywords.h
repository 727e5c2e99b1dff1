#pragma once
// The keyword lists of the macro language and the block words. A word is
// matched by its beginning and the first entry in list order wins, so the
// order of the entries is part of the language.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zz {

struct KeywordEntry {
    std::string_view word;  // up to 12 characters
    uint16_t code;
};

enum KeywordGroup : int {
    KeywordsCommand = 0,
    KeywordsBtx = 1,
    KeywordsPage = 2,       // after SEITE
    KeywordsDirectory = 3,  // after VERZEICHNIS
    KeywordsShortDial = 4,  // after KURZWAHL
    KeywordsMacro = 5,      // after MAKRO
    KeywordsOption = 6,     // after OPTION
    KeywordsPrinter = 7,    // after DRUCKER
    KeywordsDataFile = 8,   // after DATEI
};
constexpr int kKeywordGroupCount = 9;

// The code of no entry.
constexpr uint16_t kNoKeyword = 99;

// Codes of the action words; equal codes mean the same word in every list.
enum KeywordCode : uint16_t {
    KwBtx = 101, KwAnwahl = 102, KwAbwahl = 103, KwAttribute = 104, KwAufdecken = 105,
    KwFarbe = 106, KwTimeout = 107, KwSenden = 108, KwKurzwahlSenden = 109, KwLesen = 110,
    KwWarten = 111, KwSuchen = 112, KwEnde = 113, KwSeite = 114, KwVerzeichnis = 115,
    KwKurzwahl = 116, KwMakro = 117, KwOption = 118, KwDrucker = 119, KwAblage = 120,
    KwDatei = 121, KwCom = 122, KwStart = 123, KwWenn = 124, KwWennEnde = 125, KwSonst = 126,
    KwVon = 127, KwVonEnde = 128, KwGehezu = 129, KwBei = 130, KwSignal = 131, KwSolange = 132,
    KwSolangeEnde = 133, KwFenster = 134, KwMeldung = 135, KwDialog = 136, KwKontrolle = 137,
    KwText = 138, KwLaden = 139, KwSpeichern = 140, KwDrucken = 141, KwLoeschen = 142,
    KwUmbenennen = 143, KwKopieren = 144, KwWechseln = 145, KwListen = 146,
    KwRestaurieren = 147, KwDiashow = 148, KwNaechste = 149, KwUebernehmen = 150,
    KwAusfuehren = 151, KwTeilnehmer = 152, KwDecoder = 153, KwModem = 154,
    KwBildschirm = 155, KwLand = 156, KwOeffnen = 157, KwSchliessen = 158, KwFont = 159,
    KwVorhanden = 160, KwEditor = 161, KwDebug = 162, KwDos = 163,
};

// The entries of a group in their order; empty for a number that is no group.
std::span<const KeywordEntry> keywordGroup(int group);

// The code of the first entry of the group whose word begins with `word`
// (the empty word matches the first entry); 99 when there is none.
uint16_t findKeyword(std::string_view word, int group);

// The word of the first entry of the group with that code; empty when none.
std::string_view keywordWord(uint16_t code, int group);

// Command words that are in the list but start assignments: they can only
// serve as variable names.
bool isReservedCommandWord(uint16_t code);

// The words the block commands look for anywhere in a normalised line.
enum class BlockWord { Sonst, Wenn, WennEnde, Dann, Sol, SolangeEnde, Von, VonEnde, Bis, Schr };
constexpr std::array<std::string_view, 10> BlockWords = {"SONST", "WENN", "WENNE", "DANN", "SOL",
                                                         "SOLANGEE", "VON", "VONE", "BIS", "SCHR"};

constexpr std::string_view blockWord(BlockWord w) { return BlockWords[static_cast<std::size_t>(w)]; }
// True when the block word occurs anywhere in the text (inside other words
// and quotes too).
constexpr bool containsBlockWord(std::string_view text, BlockWord w) {
    return text.find(blockWord(w)) != std::string_view::npos;
}

}  // namespace zz
