#pragma once

// The process-wide tables of the formula language, shared by every engine: keywords (text to token code), the
// character classes and the argument count of every function. Built once by the first engine on the interface
// thread, read-only afterwards except for the "sin2" registration.

#include <string>
#include <unordered_map>

// Character classes of the tokenizer.
enum : int {
    FORMULA_CHAR_BRACE = 1,    // { }
    FORMULA_CHAR_BLANK = 2,    // blank, line feed, tab, carriage return
    FORMULA_CHAR_NUMBER = 3,   // 0-9 .
    FORMULA_CHAR_NAME = 4,     // a-z _ # $ @, and every character outside the table
    FORMULA_CHAR_OPERATOR = 5, // + - * / > , < = ) ( ! :
    FORMULA_CHAR_DQUOTE = 6,
    FORMULA_CHAR_SQUOTE = 7,
};

int FormulaCharClass(char16_t ch);
// Both tables; the first call builds them.
const std::unordered_map<std::u16string, int>& FormulaKeywordMap();
const std::unordered_map<int, int>& FormulaArgCountMap();
