#pragma once
// One macro line in its canonical form: upper case outside quotes, the
// German letters spelt out, comments cut off.
#include <string_view>

#include "macro/fixed_text.h"
#include "macro/macro_file.h"

namespace zz {

using MacroLineText = FixedText<kMacroLineLimit>;

// The line's text as the interpreter copies it: at most 127 bytes, ending
// before a zero byte.
MacroLineText copyMacroLine(std::string_view text);

// Rewrites the line in place: leading blanks and trailing control characters
// go, ";" outside quotes ends it, ASCII letters become capitals and the
// umlauts and sharp s become AE OE UE SS; quoted texts stay as written.
void normaliseMacroLine(MacroLineText& line);

// copyMacroLine, then normaliseMacroLine.
MacroLineText normalisedMacroLine(std::string_view text);

}  // namespace zz
