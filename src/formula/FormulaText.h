#pragma once

// Texts and message boxes of the formula engine and the indicator store.
//
// The engine and the store keep their messages as text numbers; FormulaResText turns a number into the text
// shown to the user through a hook that the program sets to its texts by number (LoadResText); without the hook,
// or for a number the hook has no text for, it answers "error <number>".
//
// The engine (a quoted reference whose argument count is unknown, text 4701) and the store (import and export
// results and questions) show message boxes through a hook, so neither needs a window: the program installs its
// skinned message box with SetFormulaMessageBoxHook (its first button answers 1); until then the text is written
// to the daily log and the answer is 1.

#include "platform/String.h"
#include "platform/Types.h"

// Error and message text numbers of the engine and the store.
enum : int {
    FORMULA_TEXT_ALL_GROUPS = 4660,
    FORMULA_TEXT_PROTECTED = 4661,
    FORMULA_TEXT_REF_ARGS_UNKNOWN = 4701,
    FORMULA_TEXT_EXPORT_EXISTS = 4703,
    FORMULA_TEXT_EXPORT_LOCKED = 4704,
    FORMULA_TEXT_EXPORTED_1 = 4705,
    FORMULA_TEXT_EXPORTED_2 = 4706,
    FORMULA_TEXT_IMPORT_OPEN_FAILED = 5117,
    FORMULA_TEXT_IMPORT_DAMAGED = 5118,
    FORMULA_TEXT_IMPORTED_1 = 5119,
    FORMULA_TEXT_IMPORTED_2 = 5120,
    FORMULA_TEXT_SYNTAX = 5082,
    FORMULA_TEXT_TOO_MANY_FLOATS = 5083,
    FORMULA_TEXT_TOO_MANY_INTS = 5084,
    FORMULA_TEXT_NAME_TOO_LONG = 5085,
    FORMULA_TEXT_COLON_AT_END = 5086,
    FORMULA_TEXT_TOO_MANY_VARIABLES = 5087,
    FORMULA_TEXT_TOO_MANY_LINES = 5088,
    FORMULA_TEXT_BAD_COLOR = 5089, // a name beginning "color" that is not "color" and six hex digits
    FORMULA_TEXT_NAME_DECLARED = 5090,
    FORMULA_TEXT_OPERATOR_AT_END = 5091,
    FORMULA_TEXT_BAD_OPERATOR_PAIR = 5092,
    FORMULA_TEXT_ASSIGN_TO_KEYWORD = 5093,
    FORMULA_TEXT_ASSIGN_MISPLACED = 5094,
    FORMULA_TEXT_DOUBLE_QUOTE_OPEN = 5095,
    FORMULA_TEXT_SINGLE_QUOTE_OPEN = 5096,
    FORMULA_TEXT_OPERAND_MISSING = 5097,
    FORMULA_TEXT_OPERATOR_MISSING = 5098,
    FORMULA_TEXT_EMPTY_GROUP = 5099,
    FORMULA_TEXT_UNMATCHED_CLOSE = 5100,
    FORMULA_TEXT_UNCLOSED_OPEN = 5101,
    FORMULA_TEXT_QUOTED_REFERENCE = 5102,
    FORMULA_TEXT_NO_ARGUMENT_LIST = 5104,
    FORMULA_TEXT_ARGUMENT_COUNT = 5105,
    FORMULA_TEXT_PERIOD_NAME = 5106,
    FORMULA_TEXT_RUN_TWICE = 5107,
    FORMULA_TEXT_RUN_FAILED = 5108,
    // "%s" the name as written, then its line and its character in the line (both from 1).
    FORMULA_TEXT_UNKNOWN_FUNCTION = 5109, // an unknown name followed by "("
    FORMULA_TEXT_UNKNOWN_NAME = 5110,     // any other unknown name
};

// The text of a text number.
CString FormulaResText(int nTextId);
// The text of an unknown function or name (FORMULA_TEXT_UNKNOWN_FUNCTION, FORMULA_TEXT_UNKNOWN_NAME): the name as
// strSource spells it at nPos (nLength characters), and where it stands there (line and character, from 1).
CString FormulaUnknownNameText(int nTextId, const CString& strSource, int nPos, int nLength);
// The texts-by-number hook: number -> text (empty when unknown). Null removes it.
typedef CString (*PFN_FORMULA_TEXT)(UINT nTextId);
void SetFormulaTextHook(PFN_FORMULA_TEXT pfn);

// The message box hook: (text, flags) -> the box's result.
typedef int (*PFN_FORMULA_MESSAGEBOX)(const CString& strText, UINT nFlags);
// Installs the program's message box; null puts the logging default back.
void SetFormulaMessageBoxHook(PFN_FORMULA_MESSAGEBOX pfn);
// Shows the message through the hook.
int FormulaMessageBox(const CString& strText, UINT nFlags);
