#pragma once
// The result codes of macro commands. 0-2 are success (1 and 2 tell the kind
// of the last term read), 3 ends a macro level normally; every code above 3
// is an error whose text is message 4000 + code.
namespace zz {

enum MacroResult : int {
    MacroOk = 0,
    MacroKindString = 1,
    MacroKindNumber = 2,
    MacroEndLevel = 3,
    MacroStoppedByUser = 98,

    MacroErrorConnect64 = 64,
    MacroErrorTimeout = 99,
    MacroErrorConnect128 = 128,
    MacroErrorDataFileOpen = 104,
    MacroErrorDataFileMode = 107,
    MacroErrorDataFileEnd = 108,
    MacroErrorPageNotFound = 222,
    MacroErrorFileNotOpened = 401,
    MacroErrorLabelNotFound = 410,
    MacroErrorSyntax = 411,        // no condition, no BTX word, "=" missing
    MacroErrorNoSubWord = 412,
    MacroErrorArgumentKind = 413,  // wrong kind or value
    MacroErrorArgumentMissing = 414,
    MacroErrorVariableTableFull = 415,
    MacroErrorNestedTooDeep = 416,
    MacroErrorNothingAfterEquals = 417,
    MacroErrorOperator = 418,
    MacroErrorNoOperator = 419,
    MacroErrorKindsDiffer = 420,
    MacroErrorIfEndWithoutIf = 421,
    MacroErrorWhileEndWithoutWhile = 422,
    MacroErrorThenMissing = 423,
    MacroErrorNoDataFile = 450,
    MacroErrorPrinterNotOpen = 464,
    MacroErrorPrinterNotReady = 465,
    MacroErrorNoMemory = 496,
    MacroErrorDriverStart = 530,
    MacroErrorDialogFile = 901,
    MacroErrorTooManyLevels = 902,
    MacroErrorDialogNotFound = 903,
    MacroErrorDialogButtons = 904,
    MacroErrorDialogEnd = 905,
    MacroErrorDialogOpen = 906,
    MacroErrorNoMemoryForFile = 999,
};

constexpr bool isMacroError(int result) { return result > MacroEndLevel; }

}  // namespace zz
