/*
 * Maps text bytes, read as GB 2312 codes, to sets of pinyin letters, and uses the sets to match
 * typed letters against names and to build initials. PinyinSetIndexAt is the shared step: it
 * classifies one character and reports its byte length, by which both walks advance. A Chinese
 * character goes through GbIndexOfChar to its place in the set table, while ASCII and some
 * full-width characters are assigned sets directly. The two walks treat a character without a set
 * differently: matching gives up, building initials substitutes the set of "a".
 */
#include "core/PinyinInitials.h"

#include <string>

#include "platform/Encoding.h"

namespace {

constexpr unsigned char kFirstHanziLead = 0xB0;
constexpr unsigned char kLastHanziLead = 0xF7;
constexpr unsigned char kShortRowLead = 0xD7; // row D7 holds 89 characters
constexpr unsigned char kShortRowLastTrail = 0xF9;
constexpr unsigned char kFirstTrail = 0xA1;
constexpr unsigned char kLastTrail = 0xFE;
constexpr unsigned char kFullWidthRow = 0xA3; // full-width ASCII: A3 + (ASCII code + 0x80)
constexpr unsigned int kIdeographicSpace = 0xA1A1;
constexpr std::size_t kInitialsMaxBytes = 512;

bool IsLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int LetterSet(unsigned char c) {
    // Setting bit 0x20 folds upper case to lower. Call it with letters only, since another byte
    // would index outside the table.
    return pinyin_tables::kLetterIndex[(c | 0x20) - 'a'];
}

// The set of an ASCII character: letters, digits, '*' and space have their own; anything else counts as "a".
int AsciiSet(unsigned char c) {
    if (IsLetter(c))
        return LetterSet(c);
    if (c >= '0' && c <= '9')
        return pinyin_tables::kDigitBase + (c - '0');
    if (c == '*')
        return pinyin_tables::kStarIndex;
    if (c == ' ')
        return pinyin_tables::kSpaceIndex;
    return LetterSet('a');
}

} // namespace

int GbIndexOfChar(unsigned int code) {
    const unsigned int lead = code >> 8;
    const unsigned int trail = code & 0xFF;
    if (lead < kFirstHanziLead || lead > kLastHanziLead || trail < kFirstTrail || trail > kLastTrail)
        return -1;
    if (lead == kShortRowLead && trail > kShortRowLastTrail)
        return -1;
    // Each row has 94 cells, so B0A1 gives 0 and B1A1 gives 94.
    int index = static_cast<int>((lead - kFirstHanziLead) * 94 + (trail - kFirstTrail));
    if (lead > kShortRowLead)
        index -= 5;
    return index;
}

const char* GetPinyinLetterSet(int index) {
    if (index < 0 || index >= pinyin_tables::kSetCount)
        return nullptr;
    return pinyin_tables::kSets[index];
}

int PinyinSetIndexAt(std::string_view text, std::size_t pos, int& nLen) {
    // The length is set on failure too, so a caller can step over a character that has no set.
    nLen = 1;
    if (pos >= text.size())
        return -1;
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return AsciiSet(lead);
    if (pos + 1 >= text.size())
        return -1; // a lead byte without its trail byte
    nLen = 2;
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    const int gb = GbIndexOfChar((static_cast<unsigned int>(lead) << 8) | trail);
    if (gb >= 0)
        return pinyin_tables::kHanziSets[gb];
    if ((static_cast<unsigned int>(lead) << 8 | trail) == kIdeographicSpace)
        return pinyin_tables::kSpaceIndex;
    if (lead == kFullWidthRow && trail >= 0xA0) {
        // Full-width A is A3C1, and C1 - 80 gives 41, the ASCII letter. Other full-width marks get
        // no set, unlike ASCII marks, which count as "a".
        const auto ascii = static_cast<unsigned char>(trail - 0x80);
        if (IsLetter(ascii) || (ascii >= '0' && ascii <= '9') || ascii == '*')
            return AsciiSet(ascii);
    }
    return -1;
}

// Walks the name once, with k counting the typed letters matched in a row. Typed letters are
// compared as they are, so they must have the case the sets use.
bool PinyinMatchName(std::string_view name, std::string_view typed, bool bSkipSpaces) {
    const std::size_t n = typed.size();
    if (n == 0)
        return false;
    // Characters of the name not yet walked, so that the walk can stop once too few remain.
    std::size_t remaining = 0;
    for (std::size_t i = 0; i < name.size(); ++remaining)
        i += static_cast<unsigned char>(name[i]) >= 0x80 ? 2 : 1;

    std::size_t k = 0; // typed letters matched so far
    std::size_t pos = 0;
    while (pos < name.size()) {
        // k stays below n here, so the unsigned subtraction cannot wrap.
        if (remaining < n - k)
            return false;
        int len = 1;
        const int set = PinyinSetIndexAt(name, pos, len);
        if (set < 0)
            return false;
        // A skipped space neither advances nor breaks the run.
        if (set == pinyin_tables::kSpaceIndex && bSkipSpaces) {
            pos += static_cast<std::size_t>(len);
            --remaining;
            continue;
        }
        const std::string_view letters(pinyin_tables::kSets[set]);
        if (letters.find(typed[k]) != std::string_view::npos) {
            ++k;
            if (k == n)
                return true;
        } else if (k != 0) {
            // The position stays put, but this cannot loop: with k at 0 a second miss falls
            // through to the advance below.
            k = 0; // the run broke: test this same character again against the first typed letter
            continue;
        }
        pos += static_cast<std::size_t>(len);
        --remaining;
    }
    return false;
}

CString GetPinyinInitials(const CString& strText) {
    std::string bytes = CStringToAnsi(strText);
    if (bytes.size() > kInitialsMaxBytes) {
        // Cut at a character boundary.
        std::size_t end = 0;
        while (end < bytes.size()) {
            const std::size_t len = static_cast<unsigned char>(bytes[end]) >= 0x80 ? 2 : 1;
            // A two-byte character starting at byte 511 would end at 513, so the text is cut to
            // 511 bytes.
            if (end + len > kInitialsMaxBytes)
                break;
            end += len;
        }
        bytes.resize(end);
    }
    std::u16string out;
    for (std::size_t pos = 0; pos < bytes.size();) {
        int len = 1;
        int set = PinyinSetIndexAt(bytes, pos, len);
        if (set < 0)
            set = LetterSet('a');
        // Just the set's first letter is written, though matching accepts each letter in it. Every
        // character yields one output unit.
        out.push_back(static_cast<char16_t>(pinyin_tables::kSets[set][0]));
        pos += static_cast<std::size_t>(len);
    }
    return CString(out);
}

void StorePinyinInitials(const CString& strText, CString& strOut) {
    strOut = GetPinyinInitials(strText);
}
