#pragma once

// Texts and the one message box of the formula engine.
//
// The engine keeps its error messages as text numbers; FormulaResText turns a number into the text shown to
// the user. Until the language tables are wired in, it answers "error <number>".
//
// The engine shows one message box (a quoted reference whose argument count is unknown, text 4701). It goes
// through a hook so the engine needs no window: the program installs its skinned message box with
// SetFormulaMessageBoxHook; until then the text is written to the daily log.

#include "platform/String.h"
#include "platform/Types.h"

// Error and message text numbers of the engine.
enum : int {
    FORMULA_TEXT_REF_ARGS_UNKNOWN = 4701,
    FORMULA_TEXT_SYNTAX = 5082,
    FORMULA_TEXT_TOO_MANY_FLOATS = 5083,
    FORMULA_TEXT_TOO_MANY_INTS = 5084,
    FORMULA_TEXT_NAME_TOO_LONG = 5085,
    FORMULA_TEXT_COLON_AT_END = 5086,
    FORMULA_TEXT_TOO_MANY_VARIABLES = 5087,
    FORMULA_TEXT_TOO_MANY_LINES = 5088,
    FORMULA_TEXT_UNKNOWN_NAME = 5089,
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
};

// The text of a text number.
CString FormulaResText(int nTextId);

// The message box hook: (text, flags) -> the box's result.
typedef int (*PFN_FORMULA_MESSAGEBOX)(const CString& strText, UINT nFlags);
// Installs the program's message box; null puts the logging default back.
void SetFormulaMessageBoxHook(PFN_FORMULA_MESSAGEBOX pfn);
// Shows the message through the hook.
int FormulaMessageBox(const CString& strText, UINT nFlags);
