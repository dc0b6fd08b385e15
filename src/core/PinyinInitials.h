#pragma once

// The pinyin-initials tables and the matching built on them, shared by the symbol dictionary's search and the
// keyboard wizard. Every Chinese character of GB2312 (levels 1 and 2, 6763 characters) has a letter set: the
// initial letters of all its readings ("cz" for a character read zhang and chang). The tables are generated at
// build time from the Mandarin reading list of the system's packages (tools/pinyin); nothing here is typed by
// hand. Texts are matched as code page 936 bytes. Constant data and pure functions: any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/String.h"

// The generated tables. The letter sets are sorted (each single-letter set stands before the longer sets that
// begin with its letter); after the kHanziSetCount sets of the characters come "0" to "9" (from kDigitBase),
// "*" (kStarIndex), " " (kSpaceIndex), then "i", "u" and "v".
namespace pinyin_tables {
extern const int kSetCount;
extern const int kHanziSetCount;
extern const int kDigitBase;
extern const int kStarIndex;
extern const int kSpaceIndex;
extern const char* const kSets[];
extern const std::uint8_t kLetterIndex[26]; // the single-letter set of 'a' to 'z'
extern const std::uint8_t kHanziSets[6763]; // by GbIndexOfChar
} // namespace pinyin_tables

constexpr int PINYIN_HANZI_COUNT = 6763;

// The table position of a double-byte code (lead byte x 256 + trail byte): lead B0 to F7, trail A1 to FE, row
// D7 ending at F9. -1 for any other code.
int GbIndexOfChar(unsigned int code);

// The letter set at an index, or null for an index outside the table.
const char* GetPinyinLetterSet(int index);

// The letter-set index of the code page 936 character at text[pos] (a GB2312 character, a letter or digit,
// ASCII or full-width, '*' or the full-width asterisk, a space or the ideographic space), and its byte length in
// nLen. Any other ASCII character has the set "a" (as GetPinyinInitials takes it); -1 for any other
// double-byte character and for a lead byte cut off at the end of the text.
int PinyinSetIndexAt(std::string_view text, std::size_t pos, int& nLen);

// True when the typed letters (code page 936, letters lower-cased; '*', digits and spaces allowed) match
// consecutive characters of the name (code page 936) by their letter sets. Spaces of the name are passed over
// without using a typed letter when bSkipSpaces is set; a double-byte character with no letter set ends the
// walk without a match. Empty typed text matches nothing.
bool PinyinMatchName(std::string_view name, std::string_view typed, bool bSkipSpaces);

// The initials text of a string: for each character of its code page 936 form (at most 512 bytes) the first
// letter of its letter set ("hj" for two characters read huang and jin). Characters without a set give "a".
CString GetPinyinInitials(const CString& strText);
void StorePinyinInitials(const CString& strText, CString& strOut);
