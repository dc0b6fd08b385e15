#pragma once

// The built-in reference of the formula language: 230 rows, 13 category headings each followed by its
// functions, every function with its signature and short description ("MA(X,N)---...") and a help text of a
// few lines. The insert-function dialog lists it and the formula box's tip looks words up in it. The rows
// start in simplified Chinese and LoadFunctionHelpTexts puts the current language's texts in at every use.
// Interface thread only.

#include "platform/String.h"

constexpr int FUNCTION_HELP_ROWS = 230;
// The dialog and the tips use the rows before the three distribution functions.
constexpr int FUNCTION_HELP_LISTED_ROWS = 227;
// A row's texts hold at most this many characters, terminator included.
constexpr int FUNCTION_HELP_TEXT_SIZE = 512;

constexpr int FUNCTION_HELP_HEADING = -1;
constexpr int FUNCTION_HELP_FUNCTION = 0;

struct FunctionHelpEntry {
    CString text;     // heading: the category name; function: signature, "---", short description
    int category = 0; // FUNCTION_HELP_HEADING or FUNCTION_HELP_FUNCTION
    CString help;     // lines separated by CR LF; empty for headings
};

extern FunctionHelpEntry FunctionHelpTable[FUNCTION_HELP_ROWS];

// Replaces the rows' texts with those of the current language, numbered in row order from 4182 (TIME and
// LINETHICKX have numbers of their own, PARTLINE and RGB keep theirs).
void LoadFunctionHelpTexts();

// What inserting a reference row puts into a formula: the row text before its first "--" (nothing without
// one), with the line-width, conditional-line and colour rows given their usable forms.
CString GetFunctionInsertText(const CString& strRowText);

// The first listed function row whose text begins with the word followed by "-" or "(" (word in upper case);
// -1 when there is none.
int FindFunctionHelpRow(const CString& strWord);
