#pragma once
// Reading the arguments of a macro command: a missing one is 414, one of
// the wrong kind 413, and a term's own error passes on.
#include <string_view>

#include "macro/macro_errors.h"
#include "macro/macro_run_state.h"

namespace zz {

inline int requireTerm(MacroCommandCall& call, TermValue& term, TermKind kind) {
    const int r = call.evaluator.evalTerm(call.cursor, term);
    if (isMacroError(r)) return r;
    if (r == 0) return MacroErrorArgumentMissing;
    return term.kind == kind ? MacroOk : MacroErrorArgumentKind;
}
inline int requireString(MacroCommandCall& call, TermValue& term) { return requireTerm(call, term, TermKind::String); }
inline int requireNumber(MacroCommandCall& call, TermValue& term) { return requireTerm(call, term, TermKind::Number); }

// An optional term: 0 with kind None when the line has ended.
inline int optionalTerm(MacroCommandCall& call, TermValue& term) {
    const int r = call.evaluator.evalTerm(call.cursor, term);
    if (isMacroError(r)) return r;
    if (r == 0) term.kind = TermKind::None;
    return MacroOk;
}

// The next token without reading it as a term (sub-words, names, letters).
inline bool peekToken(const MacroCursor& cursor, MacroToken& token) {
    MacroCursor copy = cursor;
    return nextMacroToken(copy, token);
}

// A token that starts like a number (digits, or a sign and a digit).
inline bool looksLikeNumber(std::string_view token) {
    if (token.empty()) return false;
    std::size_t i = (token[0] == '-' || token[0] == '+') ? 1 : 0;
    return i < token.size() && token[i] >= '0' && token[i] <= '9';
}

}  // namespace zz
