/*
 * Turns the text of one demo page into the bytes sent to the terminal and the page's index entry.
 * The source is split into numbered lines and read twice: the first pass checks directives and
 * fills info_, the second writes content, tags and picture or character blocks. The second pass
 * relies on the first, since row limits, cursor and frame come from info_. Page content goes
 * through emit into writer_, which holds the growing page, while parallel_ follows the attribute
 * mode as tags change it. The first error is kept with its line, stops the second pass and leaves
 * the result without a page.
 */
#include "demo/demo_page_compiler.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "demo/cept_writer.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/hex_digit.h"

namespace zz {

namespace {

constexpr uint8_t US = 0x1F;
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CSI = 0x9B;

// Exactly two hex digits, so "9" or "123" is refused. Both raw byte tags and the codes after @char
// use this test.
bool isHexByte(std::string_view s) { return s.size() == 2 && hexDigitValue(s[0]) >= 0 && hexDigitValue(s[1]) >= 0; }

// Splits at runs of blanks and tabs. Leading, trailing or repeated blanks give no empty tokens,
// and a blank string gives an empty vector, which callers check before they use the first token.
std::vector<std::string> tokens(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

// The code page 437 byte a field label keeps for a character: only those the
// code page holds and the page can show; -1 for any other. A label's blanks
// are plain ones, so the no-break space is refused.
int labelByte(uint32_t cp) {
    if (cp == 0xA0 || ceptForCodePoint(cp).empty()) return -1;
    return cp == 0xA7 ? 0x15 : unicodeToCp437(cp);  // the section sign sits in the control range
}

// The next character of a source line; an invalid sequence gives U+FFFD.
uint32_t nextCharacter(std::string_view s, size_t& i) {
    // decodeUtf8 moves i past what it read. The loops in header and content have no other step for
    // ordinary characters, so they rely on this to end.
    const long cp = decodeUtf8(s, i);
    return cp < 0 ? 0xFFFD : static_cast<uint32_t>(cp);
}

// The position in either table is the colour number, and a single digit 0 to 7 is taken as it is.
// Callers add the result to a base code, so it must stay within 0 to 7: "rot" gives 1 and <FG rot>
// sends 0x81. Anything else gives -1.
int colourNumber(std::string_view name) {
    static const char* const english[] = {"BLACK", "RED", "GREEN", "YELLOW", "BLUE", "MAGENTA", "CYAN", "WHITE"};
    static const char* const german[] = {"SCHWARZ", "ROT", "GRUEN", "GELB", "BLAU", "MAGENTA", "CYAN", "WEISS"};
    std::string n = asciiUpper(name);
    for (int i = 0; i < 8; ++i)
        if (n == english[i] || n == german[i]) return i;
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '7') return n[0] - '0';
    return -1;
}

// Letters count in lower case alone; any other character, "w" and "R" included, becomes white. The
// caller has already dropped the pixels that are off.
int pixelColour(char c) {
    switch (c) {
    case 'k': return 0;
    case 'r': return 1;
    case 'g': return 2;
    case 'y': return 3;
    case 'b': return 4;
    case 'm': return 5;
    case 'c': return 6;
    default: return 7;
    }
}

bool pixelOff(char c) { return c == '.' || c == ' '; }

// A source line with its 1-based number. Blocks are copied out of the source, so each line carries
// its number along for error messages.
struct Line {
    int number;
    std::string text;
};

// Holds the state of one compilation. Nothing resets the members, so each source needs a new
// object, as compileDemoPage makes.
class PageCompiler {
public:
    DemoCompileResult run(std::string_view source);

private:
    // Keeps the first error and ignores later ones, so a follow-on failure cannot hide the cause.
    // It returns false so that callers can leave with "return fail(...)"; run ignores those
    // results and looks at error_ instead.
    bool fail(int line, std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
            errorLine_ = line;
        }
        return false;
    }
    bool header(const Line& line);
    bool content(const Line& line);
    bool tag(std::string_view body, int line);
    bool mosaic(const std::vector<std::string>& args, const std::vector<Line>& block, int line);
    bool drcs(const std::vector<std::string>& args, const std::vector<Line>& block, int line);
    bool text(uint32_t cp, int line);

    // The way content bytes reach writer_. After a colour or character definition the next byte
    // must be US, or the error is recorded against currentLine_. The function returns nothing, so
    // callers that need to know must look at error_. The flag covers one byte and is cleared here,
    // which is why definitions set it after their own last byte.
    void emit(uint8_t b) {
        if (needUnit_ && b != US && error_.empty()) {
            error_ = "a colour or character definition must be followed by a unit such as <APA>";
            errorLine_ = currentLine_;
        }
        needUnit_ = false;
        writer_.byte(b);
    }
    void emit(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) emit(b);
    }

    // Filled by the directive pass and left unchanged while the page is written.
    DemoPageInfo info_;
    CeptWriter writer_;
    // The mode in force at the current point of the source. It decides which attribute names tag
    // accepts and whether a mosaic picture may be drawn.
    bool parallel_ = true;
    bool needUnit_ = false;
    // The line emit blames, as it gets no line number of its own. run sets it for each source
    // line, and the block methods move it on inside their blocks.
    int currentLine_ = 0;
    std::string error_;
    int errorLine_ = 0;
};

// Handles one directive outside the block kinds and stores its values in info_. A repeated @page,
// @rows, @next, @cursor or a choice for the same digit replaces the earlier value, while @field
// adds another field. Checks against the page height are left to run, because @rows may come
// further down.
bool PageCompiler::header(const Line& line) {
    std::vector<std::string> t = tokens(std::string_view(line.text).substr(1));
    if (t.empty()) return fail(line.number, "empty directive");
    std::string name = asciiUpper(t[0]);
    if (name == "PAGE") {
        if (t.size() != 2 || !isDemoPageId(t[1])) return fail(line.number, "@page needs a page number such as 10a");
        info_.id = t[1];
    } else if (name == "ROWS") {
        int rows = 0;
        if (t.size() != 2 || !parseDemoNumber(t[1], rows) || (rows != 20 && rows != 24))
            return fail(line.number, "@rows is 20 or 24");
        info_.rows = rows;
    } else if (name == "NEXT") {
        if (t.size() != 2 || !isDemoPageId(t[1])) return fail(line.number, "@next needs a page number");
        info_.next = t[1];
    } else if (name == "CHOICE") {
        int digit = -1;
        if (t.size() != 3 || !parseDemoNumber(t[1], digit) || digit < 0 || digit > 9 || !isDemoPageId(t[2]))
            return fail(line.number, "@choice needs a digit and a page number");
        info_.choices[static_cast<size_t>(digit)] = t[2];
    } else if (name == "FIELD") {
        DemoField f;
        if (t.size() < 5 || !parseDemoNumber(t[1], f.row) || !parseDemoNumber(t[2], f.column) || !parseDemoNumber(t[3], f.length))
            return fail(line.number, "@field needs row, column, length and a label");
        // The last cell is column + length - 1: column 3 with length 38 ends at 40 and fits,
        // column 4 does not.
        if (f.row < 2 || f.column < 1 || f.length < 1 || f.length > DemoMaxFieldLength || f.column + f.length - 1 > 40)
            return fail(line.number, "@field lies outside the page or is longer than 38");
        std::string label;
        // The label was split into tokens, so its words are joined again with one blank each;
        // wider gaps in the source shrink to one.
        for (size_t k = 4; k < t.size(); ++k) label += (k > 4 ? " " : "") + t[k];
        // Each character becomes one code page 437 byte, while the source label may hold several
        // UTF-8 bytes for it. That is why the index is moved by nextCharacter and not by the loop.
        for (size_t i = 0; i < label.size();) {
            int c = labelByte(nextCharacter(label, i));
            if (c < 0 || c == ';' || c == ',') return fail(line.number, "@field label has a character it cannot keep");
            f.label.push_back(static_cast<char>(c));
        }
        if (info_.fields.size() >= DemoMaxFields) return fail(line.number, "at most six fields");
        info_.fields.push_back(std::move(f));
    } else if (name == "CURSOR") {
        // Row 0 is refused because info_ uses it to mean that no @cursor was given.
        if (t.size() != 3 || !parseDemoNumber(t[1], info_.cursorRow) || !parseDemoNumber(t[2], info_.cursorColumn) ||
            info_.cursorRow < 1 || info_.cursorColumn < 1 || info_.cursorColumn > 40)
            return fail(line.number, "@cursor needs row and column");
    } else if (name != "MOSAIC" && name != "DRCS" && name != "CHAR" && name != "END") {
        return fail(line.number, "unknown directive @" + t[0]);
    }
    return true;
}

// Writes one character in its CEPT form, which may take several bytes. An empty form means the
// page cannot show it, and the error then names the code point.
bool PageCompiler::text(uint32_t cp, int line) {
    std::string bytes = ceptForCodePoint(cp);
    if (bytes.empty()) {
        static const char hex[] = "0123456789ABCDEF";
        std::string code;
        // Takes four bits at a time from the top: 0x20AC gives 2, 0, A, C.
        for (int shift = 12; shift >= 0; shift -= 4) code += hex[(cp >> shift) & 15];
        return fail(line, "character U+" + code + " has no form on the page");
    }
    for (char c : bytes) emit(static_cast<uint8_t>(c));
    return true;
}

// Writes one content line from left to right. A "<" opens a tag that must close on the same line;
// a ">" outside a tag is plain text.
bool PageCompiler::content(const Line& line) {
    const std::string& s = line.text;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            size_t end = s.find('>', i);
            if (end == std::string::npos) return fail(line.number, "tag without '>'");
            if (!tag(std::string_view(s).substr(i + 1, end - i - 1), line.number)) return false;
            i = end + 1;
            continue;
        }
        uint32_t cp = nextCharacter(s, i);
        // run has removed a carriage return at the line end; any other one in the line is skipped
        // here without output.
        if (cp == '\r') continue;
        if (!text(cp, line.number)) return false;
    }
    // emit can record an error while tag and text still return true, so the result comes from
    // error_.
    return error_.empty();
}

// Translates the inside of one tag. Raw hex bytes are tried first, then the names in turn; a
// branch that matches emits its bytes and returns. A name whose argument count does not suit its
// branch can fall through to the unknown tag error at the end, as <CON 1> does.
bool PageCompiler::tag(std::string_view body, int line) {
    std::vector<std::string> t = tokens(body);
    if (t.empty()) return fail(line, "empty tag");
    // The tag is raw only if every token is a hex byte, so <1B 23> is sent as two bytes.
    if (std::all_of(t.begin(), t.end(), [](const std::string& x) { return isHexByte(x); })) {
        for (const std::string& x : t) {
            int b = hexDigitValue(x[0]) * 16 + hexDigitValue(x[1]);
            if (b < 8) return fail(line, "bytes 00-07 never reach the page");
            if (b == DemoEndOfPage) return fail(line, "the end-of-page byte is added at the end");
            emit(static_cast<uint8_t>(b));
        }
        return true;
    }
    std::string name = asciiUpper(t[0]);
    size_t argc = t.size() - 1;
    // Reads argument k, counted from 1 because t[0] is the name, and checks its range. A missing
    // argument gives false like a bad one.
    auto number = [&](size_t k, int low, int high, int& v) {
        return k < t.size() && parseDemoNumber(t[k], v) && v >= low && v <= high;
    };

    // Several names share a code, either as plain synonyms such as CS and CLS or because the
    // meaning depends on the mode, as with NPO and BBD. The mode sets below keep the second kind
    // apart.
    static const std::map<std::string, uint8_t> simple = {
        {"APB", 0x08}, {"APF", 0x09}, {"APD", 0x0A}, {"APU", 0x0B}, {"CS", 0x0C}, {"CLS", 0x0C},
        {"APR", 0x0D}, {"SO", 0x0E}, {"LS1", 0x0E}, {"SI", 0x0F}, {"LS0", 0x0F}, {"CON", 0x11},
        {"COF", 0x14}, {"CAN", 0x18}, {"SS2", 0x19}, {"SS3", 0x1D}, {"APH", 0x1E}, {"FSH", 0x88},
        {"STD", 0x89}, {"EBX", 0x8A}, {"SBX", 0x8B}, {"NSZ", 0x8C}, {"DBH", 0x8D}, {"DBW", 0x8E},
        {"DBS", 0x8F}, {"CDY", 0x98}, {"STL", 0x99}, {"SPL", 0x9A}, {"NPO", 0x9C}, {"IPO", 0x9D},
        {"TRB", 0x9E}, {"STC", 0x9F}, {"BBD", 0x9C}, {"NBD", 0x9D}, {"HMS", 0x9E}, {"RMS", 0x9F},
    };
    if (auto it = simple.find(name); it != simple.end() && argc == 0) {
        // 0x9C..0x9F mean different things in the two modes.
        static const std::set<std::string> parallelOnly = {"NPO", "IPO", "TRB"};
        static const std::set<std::string> serialOnly = {"BBD", "NBD", "HMS", "RMS"};
        if (!parallel_ && parallelOnly.count(name)) return fail(line, "<" + name + "> is a parallel attribute");
        if (parallel_ && serialOnly.count(name)) return fail(line, "<" + name + "> is a serial attribute");
        if (!parallel_ && name == "STC") emit({CSI, 0x42});  // 0x9F is RMS in serial mode
        else emit(it->second);
        return true;
    }
    if (name == "LT" && argc == 0) {
        emit('<');
        return true;
    }
    if (name == "RPT") {
        int n = 0;
        if (argc != 1 || !number(1, 1, 62, n)) return fail(line, "<RPT n> repeats 1 to 62 times");
        // The count is added to 0x40, so 1 to 62 gives 0x41 to 0x7E; <RPT 5> sends 12 45.
        emit({0x12, static_cast<uint8_t>(0x40 + n)});
        return true;
    }
    if (name == "FG" || name == "BG" || name == "MOSAIC" || name == "SCREENBG" || name == "ROWFG" || name == "ROWBG") {
        // A wrong number of arguments leaves c at -1 and so ends in the same error as an unknown
        // colour. TRANSPARENT is no colour number either, so it is refused for all of these tags
        // but SCREENBG.
        int c = argc == 1 ? colourNumber(t[1]) : -1;
        bool transparent = argc == 1 && asciiUpper(t[1]) == "TRANSPARENT";
        if (transparent && name == "SCREENBG") {
            emit({ESC, 0x23, 0x20, 0x5E});
            return true;
        }
        if (c < 0) return fail(line, "<" + name + "> needs a colour");
        // <BG> and <MOSAIC> send the same codes 0x90 to 0x97, and the mode gives them their
        // meaning. Each name is therefore accepted in one mode, so that a page cannot ask for one
        // effect and get the other.
        if (name == "BG" && !parallel_) return fail(line, "<BG> in serial mode is a mosaic colour: use <MOSAIC>, <NBD> or <BBD>");
        if (name == "MOSAIC" && parallel_) return fail(line, "<MOSAIC> colours are serial attributes");
        if (name == "FG") emit(static_cast<uint8_t>(0x80 + c));
        else if (name == "BG" || name == "MOSAIC") emit(static_cast<uint8_t>(0x90 + c));
        else if (name == "SCREENBG") emit({ESC, 0x23, 0x20, static_cast<uint8_t>(0x50 + c)});
        else if (name == "ROWFG") emit({ESC, 0x23, 0x21, static_cast<uint8_t>(0x40 + c)});
        else emit({ESC, 0x23, 0x21, static_cast<uint8_t>(0x50 + c)});
        return true;
    }
    if (name == "ROWATTR") {
        // Apart from TRANSPARENT, each value is the parallel code of the same name in the table
        // above less 0x40: FSH is 0x88 there and 0x48 here.
        static const std::map<std::string, uint8_t> attrs = {
            {"FSH", 0x48}, {"STD", 0x49}, {"EBX", 0x4A}, {"SBX", 0x4B}, {"NSZ", 0x4C}, {"CDY", 0x58},
            {"STL", 0x59}, {"SPL", 0x5A}, {"NPO", 0x5C}, {"IPO", 0x5D}, {"TRANSPARENT", 0x5E}, {"STC", 0x5F},
        };
        auto it = argc == 1 ? attrs.find(asciiUpper(t[1])) : attrs.end();
        if (it == attrs.end()) return fail(line, "unknown row attribute");
        emit({ESC, 0x23, 0x21, it->second});
        return true;
    }
    if (name == "APA") {
        int r = 0, c = 1;
        // The column stays 1 if it is left out. Row and column are added to 0x40, so <APA 3 5>
        // sends 1F 43 45. The row limit is final here, wherever @rows stands in the source.
        if (argc < 1 || argc > 2 || !number(1, 1, info_.rows, r) || (argc == 2 && !number(2, 1, 40, c)))
            return fail(line, "<APA row col> lies outside the page");
        emit({US, static_cast<uint8_t>(0x40 + r), static_cast<uint8_t>(0x40 + c)});
        return true;
    }
    if (name == "CLUT") {
        int n = 0;
        if (argc != 1 || !number(1, 0, 3, n)) return fail(line, "<CLUT n> takes 0 to 3");
        emit({CSI, static_cast<uint8_t>(0x30 + n), 0x40});
        return true;
    }
    if (name == "PROTECT" || name == "UNPROTECT") {
        emit({CSI, 0x31, static_cast<uint8_t>(name == "PROTECT" ? 0x50 : 0x51)});
        return true;
    }
    if (name == "SCROLLAREA" || name == "NOSCROLLAREA") {
        int top = 0, bottom = 0;
        // The lower bound of the second number is the top row just read, so the two checks must
        // run in this order.
        if (argc != 2 || !number(1, 1, info_.rows, top) || !number(2, top, info_.rows, bottom))
            return fail(line, "<" + name + " top bottom> needs rows of the page");
        emit(CSI);
        // The rows go out as decimal digits with 0x3B between them: <SCROLLAREA 5 20> sends 9B 35
        // 3B 32 30 55.
        for (char d : std::to_string(top)) emit(static_cast<uint8_t>(d));
        emit(0x3B);
        for (char d : std::to_string(bottom)) emit(static_cast<uint8_t>(d));
        emit(static_cast<uint8_t>(name == "SCROLLAREA" ? 0x55 : 0x56));
        return true;
    }
    if (name == "SCROLLUP" || name == "SCROLLDOWN") {
        emit({CSI, static_cast<uint8_t>(name == "SCROLLUP" ? 0x30 : 0x31), 0x60});
        return true;
    }
    if (name == "IMPLICIT") {
        std::string v = argc == 1 ? asciiUpper(t[1]) : "";
        if (v != "ON" && v != "OFF") return fail(line, "<IMPLICIT on|off>");
        emit({CSI, static_cast<uint8_t>(v == "ON" ? 0x32 : 0x33), 0x60});
        return true;
    }
    if (name == "FLASHFORM") {
        int p = 0;
        if (argc != 1 || !number(1, 0, 6, p)) return fail(line, "<FLASHFORM p> takes 0 to 6");
        emit({CSI, static_cast<uint8_t>(0x30 + p), 0x41});
        return true;
    }
    if (name.size() == 2 && name[0] == 'G' && name[1] >= '0' && name[1] <= '3') {
        static const std::map<std::string, uint8_t> sets = {
            {"PRIMARY", 0x40}, {"SUPPLEMENTARY", 0x62}, {"MOSAIC2", 0x63}, {"MOSAIC3", 0x64}, {"DRCS", 0x20},
        };
        auto it = argc == 1 ? sets.find(asciiUpper(t[1])) : sets.end();
        if (it == sets.end()) return fail(line, "<" + name + "> needs a character set");
        // The digit of the name picks the second byte, 0x28 for G0 up to 0x2B for G3; <G1 mosaic2>
        // sends 1B 29 63. The DRCS set takes one more byte, 0x40, after its 0x20.
        emit({ESC, static_cast<uint8_t>(0x28 + name[1] - '0'), it->second});
        if (it->second == 0x20) emit(0x40);
        return true;
    }
    static const std::map<std::string, uint8_t> shifts = {
        {"LS2", 0x6E}, {"LS3", 0x6F}, {"LS1R", 0x7E}, {"LS2R", 0x7D}, {"LS3R", 0x7C},
    };
    if (auto it = shifts.find(name); it != shifts.end() && argc == 0) {
        emit({ESC, it->second});
        return true;
    }
    if ((name == "PARALLEL" || name == "SERIAL") && argc == 0) {
        // Kept in step with the bytes sent, so the tags that follow are checked against the new
        // mode.
        parallel_ = name == "PARALLEL";
        emit({ESC, 0x22, static_cast<uint8_t>(parallel_ ? 0x41 : 0x40)});
        return true;
    }
    if (name == "RESET") {
        std::string mode = argc >= 1 ? asciiUpper(t[1]) : "";
        bool keep = argc == 2 && asciiUpper(t[2]) == "KEEP";
        if ((mode != "SERIAL" && mode != "PARALLEL") || (argc == 2 && !keep) || argc > 2)
            return fail(line, "<RESET serial|parallel [keep]>");
        parallel_ = mode == "PARALLEL";
        // The base depends on KEEP and parallel adds one: <RESET serial> ends in 0x41, <RESET
        // parallel keep> in 0x44.
        emit({US, 0x2F, static_cast<uint8_t>((keep ? 0x43 : 0x41) + (parallel_ ? 1 : 0))});
        return true;
    }
    if (name == "SERVICEBREAK") {
        int r = 0;
        if (argc != 1 || !number(1, 1, info_.rows, r)) return fail(line, "<SERVICEBREAK row>");
        emit({US, 0x2F, 0x40, static_cast<uint8_t>(0x40 + r)});
        return true;
    }
    if (name == "RESETCOLOURS" && argc == 0) {
        emit({US, 0x26, 0x21});
        // Set after the emit, which would otherwise clear it again.
        needUnit_ = true;
        return true;
    }
    if (name == "COLOURS") {
        int index = 0;
        // argc counts the index as well, so argc - 1 colours follow. Index 30 takes two colours,
        // for entries 30 and 31; a third is refused.
        if (argc < 2 || !number(1, 0, 31, index) || index + static_cast<int>(argc) - 1 > 32)
            return fail(line, "<COLOURS index rgb...> defines entries 0 to 31");
        // The start index goes out as two decimal digits, so 16 becomes 31 36.
        emit({US, 0x26, 0x20, US, 0x26, static_cast<uint8_t>(0x30 + index / 10), static_cast<uint8_t>(0x30 + index % 10)});
        for (size_t k = 2; k < t.size(); ++k) {
            const std::string& rgb = t[k];
            if (rgb.size() != 3 || hexDigitValue(rgb[0]) < 0 || hexDigitValue(rgb[1]) < 0 || hexDigitValue(rgb[2]) < 0)
                return fail(line, "colours are three hex digits: red, green, blue");
            int r = hexDigitValue(rgb[0]), g = hexDigitValue(rgb[1]), b = hexDigitValue(rgb[2]);
            auto pick = [](int v, int bit) { return (v >> bit) & 1; };
            // Each colour is packed into two bytes: the first holds the two high bits of red,
            // green and blue, the second the two low bits, each in the order R G B R G B. For
            // "f80" that gives 0x74 and 0x64.
            int b1 = 0x40 | pick(r, 3) << 5 | pick(g, 3) << 4 | pick(b, 3) << 3 | pick(r, 2) << 2 | pick(g, 2) << 1 | pick(b, 2);
            int b2 = 0x40 | pick(r, 1) << 5 | pick(g, 1) << 4 | pick(b, 1) << 3 | pick(r, 0) << 2 | pick(g, 0) << 1 | pick(b, 0);
            emit({static_cast<uint8_t>(b1), static_cast<uint8_t>(b2)});
        }
        needUnit_ = true;
        return true;
    }
    if (name == "DRCSCOLOURS") {
        if (argc < 1 || argc > 4) return fail(line, "<DRCSCOLOURS> takes one to four colour entries");
        emit({US, 0x26, 0x20, 0x22, 0x20, 0x35, 0x40, US, 0x26, 0x30});
        for (size_t k = 1; k < t.size(); ++k) {
            int v = 0;
            if (!number(k, 0, 31, v)) return fail(line, "DRCS colours are entries 0 to 31");
            emit(static_cast<uint8_t>(0x40 + v));
        }
        needUnit_ = true;
        return true;
    }
    return fail(line, "unknown tag <" + t[0] + ">");
}

// Draws a block picture, with two pixels across and three lines down to a cell. args are the words
// after the directive name, and block holds every line up to @end, empty ones included. An empty
// block passes and sends no more than the G1 designation.
bool PageCompiler::mosaic(const std::vector<std::string>& args, const std::vector<Line>& block, int line) {
    int row = 0, column = 0;
    if (args.size() < 2 || !parseDemoNumber(args[0], row) || !parseDemoNumber(args[1], column) || row < 1 || column < 1 || column > 40)
        return fail(line, "@mosaic needs row and column");
    if (!parallel_) return fail(line, "@mosaic pictures are drawn in parallel mode");
    bool separated = false;
    int background = -1;
    for (size_t k = 2; k < args.size(); ++k) {
        std::string a = asciiUpper(args[k]);
        if (a == "SEPARATED") separated = true;
        else if (a.rfind("BG=", 0) == 0 && (background = colourNumber(a.substr(3))) >= 0) continue;
        else return fail(line, "unknown @mosaic option " + args[k]);
    }
    if (block.size() % 3 != 0) return fail(line, "a mosaic picture has three pixel lines per row");
    // The longest line sets the width, and an odd width is rounded up: 5 pixels take 3 cells.
    // Shorter lines are filled with pixels that are off.
    size_t width = 0;
    for (const Line& l : block) width = std::max(width, l.text.size());
    size_t cells = (width + 1) / 2;
    int cellRows = static_cast<int>(block.size() / 3);
    if (row + cellRows - 1 > info_.rows || column + static_cast<int>(cells) - 1 > 40)
        return fail(line, "the mosaic picture does not fit on the page");
    // The bit of each pixel by line and side, added to the blank cell 0x20. Top left and bottom
    // right together give 0x61, a full cell 0x7F. The value 0x20 is missing here because it is
    // already part of every code.
    static const int bits[3][2] = {{0x01, 0x02}, {0x04, 0x08}, {0x10, 0x40}};
    emit({ESC, 0x29, 0x63});  // G1: the second mosaic set
    for (int cr = 0; cr < cellRows; ++cr) {
        currentLine_ = block[static_cast<size_t>(cr) * 3].number;
        // Each cell row is positioned on its own, and the separated form and background are sent
        // again after it.
        emit({US, static_cast<uint8_t>(0x40 + row + cr), static_cast<uint8_t>(0x40 + column)});
        if (separated) emit(0x9A);
        if (background >= 0) emit(static_cast<uint8_t>(0x90 + background));
        // Brings G1 into use for the mosaic codes; the 0x0F after the row returns to G0, so that
        // later text is not drawn as blocks.
        emit(0x0E);
        int current = 7;  // APA makes the foreground white
        for (size_t cell = 0; cell < cells; ++cell) {
            int code = 0x20, colour = -1;
            for (int y = 0; y < 3; ++y) {
                const std::string& text = block[static_cast<size_t>(cr) * 3 + static_cast<size_t>(y)].text;
                for (int x = 0; x < 2; ++x) {
                    size_t at = cell * 2 + static_cast<size_t>(x);
                    char p = at < text.size() ? text[at] : '.';
                    if (pixelOff(p)) continue;
                    int c = pixelColour(p);
                    // A cell has one foreground, so all its lit pixels must agree. The error names
                    // the pixel line at fault, not the directive.
                    if (colour >= 0 && c != colour)
                        return fail(block[static_cast<size_t>(cr) * 3 + static_cast<size_t>(y)].number,
                                    "one mosaic cell holds one colour");
                    colour = c;
                    code |= bits[y][x];
                }
            }
            // A colour code is sent just when the colour changes. A cell with no lit pixel has no
            // colour and leaves the current one in force.
            if (colour >= 0 && colour != current) {
                emit(static_cast<uint8_t>(0x80 + colour));
                current = colour;
            }
            emit(static_cast<uint8_t>(code));
        }
        emit(0x0F);
    }
    return error_.empty();
}

// Writes one header for the set and then a unit for each @char in the block. The whole set shares
// one resolution and number of bits. run has already dropped empty lines, so a character is its
// @char line followed at once by its pixel rows.
bool PageCompiler::drcs(const std::vector<std::string>& args, const std::vector<Line>& block, int line) {
    if (args.size() < 2) return fail(line, "@drcs needs a resolution and bits per pixel");
    std::string res = asciiUpper(args[0]);
    int cls = res == "12X10" ? 0 : res == "6X10" ? 1 : res == "6X5" ? 2 : -1;
    int bits = 0;
    if (cls < 0 || !parseDemoNumber(args[1], bits) || (bits != 1 && bits != 2 && bits != 4))
        return fail(line, "@drcs 12x10|6x10|6x5 1|2|4");
    if ((cls == 0 && bits == 4) || (cls == 2 && bits == 1)) return fail(line, "this resolution cannot show that many bits");
    bool clear = args.size() == 3 && asciiUpper(args[2]) == "CLEAR";
    if (args.size() > 3 || (args.size() == 3 && !clear)) return fail(line, "unknown @drcs option");
    // The x10 in the option names holds for 24 rows. With @rows 20 a character has 12 pixel rows,
    // and the 6x5 kind has 6 in place of 5.
    int height = info_.rows == 20 ? 12 : 10;
    int rows = cls == 2 ? height / 2 : height;
    int width = cls == 0 ? 12 : 6;
    // These two combinations take two character codes each, so the code after the given one is
    // used up as well.
    int units = (cls == 0 && bits == 2) || (cls == 1 && bits == 4) ? 2 : 1;
    // At height 12 there are 2048 / 24 = 85 units, so the last code is 0x74. At height 10 the sum
    // gives 0x85, and the limit of 0x7F applied below takes over.
    int lastCode = 0x20 + 2048 / (height * 2) - 1;  // the store holds this many units

    emit({US, 0x23, 0x20});
    if (clear) emit(0x28);
    emit({static_cast<uint8_t>(cls == 0 ? 0x47 : cls == 1 ? 0x4B : 0x4C), static_cast<uint8_t>(0x40 + bits)});

    std::set<int> used;
    size_t k = 0;
    while (k < block.size()) {
        const Line& head = block[k];
        currentLine_ = head.number;
        std::vector<std::string> t = tokens(head.text);
        if (t.size() != 2 || asciiUpper(t[0]) != "@CHAR" || !isHexByte(t[1])) return fail(head.number, "expected @char HEX");
        int code = hexDigitValue(t[1][0]) * 16 + hexDigitValue(t[1][1]);
        if (code < 0x21 || code > 0x7E || code + units - 1 > std::min(lastCode, 0x7F))
            return fail(head.number, "character code outside 21-7E or the pattern store");
        for (int u = 0; u < units; ++u)
            if (!used.insert(code + u).second) return fail(head.number, "character overlaps another one");
        if (k + 1 + static_cast<size_t>(rows) > block.size()) return fail(head.number, "character needs " + std::to_string(rows) + " rows");
        std::vector<std::vector<int>> pixels;
        for (int r = 0; r < rows; ++r) {
            const Line& l = block[k + 1 + static_cast<size_t>(r)];
            // Tested before the width, so that a character with too few rows gets the message
            // about rows when the next @char begins early.
            if (!l.text.empty() && l.text[0] == '@') return fail(l.number, "character needs " + std::to_string(rows) + " rows");
            if (static_cast<int>(l.text.size()) != width)
                return fail(l.number, "a pixel row has " + std::to_string(width) + " characters");
            std::vector<int> row(static_cast<size_t>(width));
            for (int x = 0; x < width; ++x) {
                char c = l.text[static_cast<size_t>(x)];
                // With one bit any character but "." is on. Otherwise the hex value must fit the
                // bits: with 2 bits, 3 is accepted and 4 refused, and a character that is no hex
                // digit comes back negative.
                int v = c == '.' ? 0 : bits == 1 ? 1 : hexDigitValue(c);
                if (v < 0 || v >= (1 << bits)) return fail(l.number, "pixel value out of range");
                row[static_cast<size_t>(x)] = v;
            }
            pixels.push_back(std::move(row));
        }
        k += 1 + static_cast<size_t>(rows);

        emit({US, 0x23, static_cast<uint8_t>(code), 0x30});
        // Sends the pixel values one bit plane at a time, lowest bit first. Plane 0 is sent even
        // if it is blank; a blank higher plane is left out, and the marker before each higher
        // plane tells which one follows.
        for (int plane = 0; plane < bits; ++plane) {
            bool any = false;
            for (const auto& row : pixels)
                for (int v : row) any = any || ((v >> plane) & 1);
            if (!any && plane > 0) continue;  // the character starts out empty
            if (plane > 0) emit(static_cast<uint8_t>(0x30 + plane));
            for (const auto& row : pixels) {
                int mask = 0;
                // The leftmost pixel ends up in the highest bit, so ".####." gives 0x1E and is
                // sent as 0x5E. Rows all off or all on have a one-byte short form. A 12 pixel row
                // is split into its upper and lower six bits: "######......" sends 7F 40.
                for (int x = 0; x < width; ++x) mask = mask << 1 | ((row[static_cast<size_t>(x)] >> plane) & 1);
                if (mask == 0) emit(0x2C);
                else if (mask == (1 << width) - 1) emit(0x2D);
                else if (width == 12) emit({static_cast<uint8_t>(0x40 | mask >> 6), static_cast<uint8_t>(0x40 | (mask & 0x3F))});
                else emit(static_cast<uint8_t>(0x40 | mask));
            }
        }
    }
    needUnit_ = true;
    return error_.empty();
}

// Runs both passes and builds the result. Block contents are not compiled in the first pass, which
// checks only that blocks open and close properly.
DemoCompileResult PageCompiler::run(std::string_view source) {
    std::vector<Line> lines;
    int number = 0;
    size_t start = 0;
    // The comparison includes the end, so the text after the last line break counts as a line even
    // when empty. An empty source therefore gives one empty line.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string text(source.substr(start, end - start));
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({++number, std::move(text)});
        start = end + 1;
    }

    // Directives first: the frame depends on them.
    bool inBlock = false;
    for (const Line& l : lines) {
        if (l.text.empty() || l.text[0] != '@') continue;
        std::vector<std::string> t = tokens(std::string_view(l.text).substr(1));
        std::string name = t.empty() ? std::string() : asciiUpper(t[0]);
        if (name == "MOSAIC" || name == "DRCS") {
            if (inBlock) fail(l.number, "blocks do not nest");
            inBlock = true;
        } else if (name == "END") {
            if (!inBlock) fail(l.number, "@end without a block");
            inBlock = false;
        } else if (name == "CHAR") {
            if (!inBlock) fail(l.number, "@char outside @drcs");
        } else {
            header(l);
        }
    }
    if (inBlock && error_.empty()) fail(number, "block without @end");
    if (info_.id.empty() && error_.empty()) fail(1, "the page has no @page");
    for (const DemoField& f : info_.fields)
        if (f.row > info_.rows && error_.empty()) fail(1, "a field lies below the last row");
    if (info_.cursorRow > info_.rows && error_.empty()) fail(1, "@cursor lies below the last row");

    if (error_.empty()) {
        writer_.beginPage(info_.rows);
        for (size_t i = 0; i < lines.size() && error_.empty(); ++i) {
            const Line& l = lines[i];
            currentLine_ = l.number;
            // Lines inside a block do not come past here, because the index jumps over them; a
            // line starting with ";" in a block is pixel data.
            if (l.text.empty() || l.text[0] == ';') continue;
            if (l.text[0] != '@') {
                content(l);
                continue;
            }
            std::vector<std::string> t = tokens(std::string_view(l.text).substr(1));
            std::string name = t.empty() ? "" : asciiUpper(t[0]);
            // The other directives were dealt with in the first pass.
            if (name != "MOSAIC" && name != "DRCS") continue;
            std::vector<Line> block;
            size_t j = i + 1;
            for (; j < lines.size(); ++j) {
                if (asciiUpper(lines[j].text).rfind("@END", 0) == 0) break;
                // An empty line in a mosaic is a pixel line with all pixels off and must count
                // towards the three per cell row. In a character block it is just spacing.
                if (name == "MOSAIC" || !lines[j].text.empty()) block.push_back(lines[j]);
            }
            std::vector<std::string> args(t.begin() + 1, t.end());
            if (name == "MOSAIC") mosaic(args, block, l.number);
            else drcs(args, block, l.number);
            // Leaves the index on the @end line, and the loop's own step moves past it.
            i = j;
        }
        needUnit_ = false;  // the frame's end begins with a unit
        // An explicit @cursor wins; without one the cursor goes to the first field, or on a page
        // without fields to the last row. info_ itself keeps row 0, so the index entry still shows
        // that none was given.
        int cursorRow = info_.cursorRow ? info_.cursorRow : info_.rows;
        if (!info_.fields.empty() && !info_.cursorRow) cursorRow = info_.fields[0].row;
        int cursorColumn = !info_.fields.empty() && !info_.cursorRow ? info_.fields[0].column : info_.cursorColumn;
        writer_.endPage(info_.id, cursorRow, cursorColumn);
    }

    DemoCompileResult result;
    result.ok = error_.empty();
    result.error = error_;
    result.line = errorLine_;
    // After an error the page stays empty, so half-written bytes do not reach the caller.
    if (result.ok) {
        result.page.info = info_;
        result.page.bytes = writer_.take();
    }
    return result;
}

}  // namespace

DemoCompileResult compileDemoPage(std::string_view source) { return PageCompiler().run(source); }

}  // namespace zz
