#pragma once
// Text and file-name helpers on code page 437 byte strings. Helpers that
// change a text do so in place and return it; each also takes a temporary
// and returns the changed copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zz {

class HostInput;
struct CalendarTime;

// Removes trailing characters with codes below 33 (blanks, tabs, CR, LF, ...).
std::string& trimRight(std::string& text);
// Removes leading blanks (only the blank itself).
std::string& trimLeft(std::string& text);
// trimLeft, then trimRight.
std::string& trimBoth(std::string& text);
// What trimBoth leaves of a text, as a view into it.
std::string_view trimmedView(std::string_view text);
// Cuts the text at `width` and fills it with blanks up to `width`.
std::string& padRight(std::string& text, int width);
// Cuts the text at `width`; a shorter text is moved right and filled from the
// left with `fill`.
std::string& padLeft(std::string& text, int width, char fill = ' ');
// 1-based position of the first `c`, 0 when absent.
int findChar(std::string_view text, char c);
// Replaces every `from` by `to`.
std::string& replaceChar(std::string& text, char from, char to);
// The same on the first `length` bytes of a buffer (zero bytes included).
void replaceChar(char* data, size_t length, char from, char to);
// Removes every `c`.
std::string& removeChar(std::string& text, char c);
// Deletes `count` characters from the 1-based `position` (0 counts as 1);
// the count is cut at the text's end.
std::string& deleteRange(std::string& text, int position, int count);
// Inserts `text` into `into` before the 1-based `position` (0 counts as 1, a
// position behind the end appends).
std::string& insertText(std::string_view text, std::string& into, int position);
// A text of n copies of c (none for n <= 0).
std::string repeatChar(char c, int n);
// ISO 8859-1 umlauts and sharp s to code page 437.
std::string& isoToPc(std::string& text);
void isoToPc(char* data, size_t length);
// Converts the text to capitals in place and reads it as a hexadecimal
// number (16 bits, wrapping); reading stops at the first character that is
// not a hexadecimal digit.
uint16_t parseHex(std::string& text);
// "DD.MM.YY".
std::string dateText(int day, int month, int year);
std::string dateText(const CalendarTime& date);
// Reads and discards all waiting keys.
void flushKeyboard(HostInput& input);

// File names. The file-name part is what follows the last "\" (or "/") or,
// when there is none, the last ":". The extension is what follows the last
// "." of the file-name part.
// Up to three characters after the last "."; empty when there is none.
std::string extensionOf(std::string_view name);
// True when the extension equals `ext`, ignoring case and a leading "." of ext.
bool hasExtension(std::string_view name, std::string_view ext);
// Cuts the name at the last "." of its file-name part, only when that part is
// longer than two characters (so "." and ".." stay).
std::string& stripExtension(std::string& name);
// stripExtension, then "." (unless ext begins with one) and ext.
std::string& replaceExtension(std::string& name, std::string_view ext);
// The file-name part, at most 12 characters.
std::string fileNamePart(std::string_view path);
// True when the file-name part equals `name`, ignoring case.
bool sameFileName(std::string_view path, std::string_view name);
// The text before the last "\" (C:\DIR\X gives C:\DIR, C:\X gives C:); with
// no "\" but a ":", the text up to and including the ":"; otherwise empty.
std::string directoryPart(std::string_view path);

// Temporaries in, changed copies out.
inline std::string trimRight(std::string&& t) { trimRight(t); return std::move(t); }
inline std::string trimLeft(std::string&& t) { trimLeft(t); return std::move(t); }
inline std::string trimBoth(std::string&& t) { trimBoth(t); return std::move(t); }
inline std::string padRight(std::string&& t, int w) { padRight(t, w); return std::move(t); }
inline std::string padLeft(std::string&& t, int w, char f = ' ') { padLeft(t, w, f); return std::move(t); }
inline std::string replaceChar(std::string&& t, char a, char b) { replaceChar(t, a, b); return std::move(t); }
inline std::string removeChar(std::string&& t, char c) { removeChar(t, c); return std::move(t); }
inline std::string deleteRange(std::string&& t, int p, int n) { deleteRange(t, p, n); return std::move(t); }
inline std::string insertText(std::string_view s, std::string&& t, int p) { insertText(s, t, p); return std::move(t); }
inline std::string isoToPc(std::string&& t) { isoToPc(t); return std::move(t); }
inline std::string stripExtension(std::string&& t) { stripExtension(t); return std::move(t); }
inline std::string replaceExtension(std::string&& t, std::string_view e) { replaceExtension(t, e); return std::move(t); }

}  // namespace zz
