// Writes the pinyin-initials tables of the symbol search and the keyboard wizard as C++ source.
//
//   tessera_pinyin_gen <common readings> <full reading list> <output .cpp>
//
// The common readings are an input-method dictionary that counts how often each reading of a character occurs
// in a text corpus; after its "..." header line, one entry a line:
//   <character><tab><toneless pinyin><tab><count>
// Entries of more than one character are phrases and are passed over. The full reading list maps a code point
// to all readings of the character, one line each:
//   <tab>0x5355: "dān,chán,shàn",
// It is consulted only for the few characters the common readings lack (some radicals).
//
// For every GB2312 hanzi (levels 1 and 2, lead bytes B0 to F7, 6763 characters) the set of the first letters of
// its readings becomes its letter set. A reading counts when the corpus saw it at least kMinReadingCount times:
// rare literary readings would otherwise give common characters letters nobody types for them. The most
// frequent reading (all of them on a tie) always counts, and a character the corpus never saw keeps all its
// readings. The distinct sets are sorted (so each single-letter set comes before the longer sets that begin
// with its letter), then follow "0" to "9", "*", " ", "i", "u" and "v". The character table holds one byte per
// hanzi, so more than 256 distinct sets stop the generator, as does a hanzi missing from both lists or a
// reading that does not begin with a pinyin letter.

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kHanziCount = 6763;
constexpr double kMinReadingCount = 4; // a reading the corpus saw fewer times is taken for noise
constexpr int kMaxHanziSets = 256;     // the character table holds bytes

struct CountedReading {
    std::string reading;
    double count = 0;
};

// The first letter of a reading, lower case, with its tone mark taken off; 0 when it is not a pinyin letter.
char InitialOf(const std::string& reading) {
    if (reading.empty())
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(reading.data());
    char32_t cp = 0;
    if (s[0] < 0x80)
        cp = s[0];
    else if ((s[0] & 0xE0) == 0xC0 && reading.size() >= 2)
        cp = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    else if ((s[0] & 0xF0) == 0xE0 && reading.size() >= 3)
        cp = ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    if (cp >= 'A' && cp <= 'Z')
        cp += 'a' - 'A';
    if (cp >= 'a' && cp <= 'z')
        return static_cast<char>(cp);
    static const std::map<char32_t, char> accented = {
        {0x00E0, 'a'}, {0x00E1, 'a'}, {0x0101, 'a'}, {0x01CE, 'a'}, {0x00E8, 'e'}, {0x00E9, 'e'}, {0x00EA, 'e'},
        {0x0113, 'e'}, {0x011B, 'e'}, {0x1EBF, 'e'}, {0x1EC1, 'e'}, {0x00F2, 'o'}, {0x00F3, 'o'}, {0x014D, 'o'},
        {0x01D2, 'o'}, {0x0144, 'n'}, {0x0148, 'n'}, {0x01F9, 'n'}, {0x1E3F, 'm'},
    };
    const auto it = accented.find(cp);
    return it == accented.end() ? 0 : it->second;
}

// The code point of a two-byte GB2312 character, 0 when it does not convert.
char32_t GbToCodePoint(iconv_t cd, unsigned char lead, unsigned char trail) {
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char out[8] = {};
    char* pin = in;
    char* pout = out;
    size_t nin = 2, nout = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &pin, &nin, &pout, &nout) == static_cast<size_t>(-1) || nout != sizeof(out) - 4)
        return 0;
    return static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8) |
           (static_cast<unsigned char>(out[2]) << 16) |
           (static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24);
}

bool ReadReadings(const char* path, std::map<char32_t, std::vector<std::string>>& readings) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        const auto hex = line.find("0x");
        const auto colon = line.find(':', hex == std::string::npos ? 0 : hex);
        const auto q1 = line.find('"', colon == std::string::npos ? 0 : colon);
        const auto q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
        if (hex == std::string::npos || colon == std::string::npos || q1 == std::string::npos ||
            q2 == std::string::npos)
            continue;
        const char32_t cp = static_cast<char32_t>(std::stoul(line.substr(hex + 2, colon - hex - 2), nullptr, 16));
        std::stringstream list(line.substr(q1 + 1, q2 - q1 - 1));
        std::string reading;
        while (std::getline(list, reading, ','))
            if (!reading.empty())
                readings[cp].push_back(reading);
    }
    return !readings.empty();
}

// The code point of a text that is exactly one UTF-8 character, 0 otherwise.
char32_t SingleCodePoint(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (n == 1 && s[0] < 0x80)
        return s[0];
    if (n == 2 && (s[0] & 0xE0) == 0xC0)
        return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    if (n == 3 && (s[0] & 0xF0) == 0xE0)
        return ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    if (n == 4 && (s[0] & 0xF8) == 0xF0)
        return ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    return 0;
}

// The single-character entries of an input-method dictionary (after its "..." line): character, reading,
// count. A missing or unreadable count counts as 0.
bool ReadCommonReadings(const char* path, std::map<char32_t, std::vector<CountedReading>>& readings) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    bool body = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!body) {
            body = line == "...";
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream fields(line);
        std::string text, reading, count;
        if (!std::getline(fields, text, '\t') || !std::getline(fields, reading, '\t') || reading.empty())
            continue;
        std::getline(fields, count, '\t');
        const char32_t cp = SingleCodePoint(text);
        if (cp == 0)
            continue; // a phrase
        char* end = nullptr;
        double value = std::strtod(count.c_str(), &end);
        if (end == count.c_str() || !(value >= 0))
            value = 0;
        readings[cp].push_back({reading, value});
    }
    return !readings.empty();
}

// The readings of a character that count (see the head of this file).
std::vector<std::string> CommonReadings(const std::vector<CountedReading>& counted) {
    double most = 0;
    for (const CountedReading& r : counted)
        most = std::max(most, r.count);
    std::vector<std::string> kept;
    for (const CountedReading& r : counted)
        if (r.count == most || r.count >= kMinReadingCount)
            kept.push_back(r.reading);
    return kept;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tessera_pinyin_gen <common readings> <full reading list> <output .cpp>\n";
        return 2;
    }
    std::map<char32_t, std::vector<CountedReading>> common;
    if (!ReadCommonReadings(argv[1], common)) {
        std::cerr << "tessera_pinyin_gen: cannot read the common readings " << argv[1] << "\n";
        return 1;
    }
    std::map<char32_t, std::vector<std::string>> readings;
    if (!ReadReadings(argv[2], readings)) {
        std::cerr << "tessera_pinyin_gen: cannot read the reading list " << argv[2] << "\n";
        return 1;
    }
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "tessera_pinyin_gen: no GBK conversion\n";
        return 1;
    }
    // Closed on every way out of this function.
    const std::unique_ptr<void, int (*)(iconv_t)> closeConversion(cd, &iconv_close);

    std::vector<std::string> hanziSets;
    hanziSets.reserve(kHanziCount);
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA)
                continue; // the five empty cells at the end of row D7
            const char32_t cp = GbToCodePoint(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            std::vector<std::string> chosen;
            if (const auto c = common.find(cp); cp != 0 && c != common.end())
                chosen = CommonReadings(c->second);
            else if (const auto it = readings.find(cp); cp != 0 && it != readings.end())
                chosen = it->second;
            if (chosen.empty()) {
                std::cerr << "tessera_pinyin_gen: no reading for GB2312 " << std::hex << lead << trail << "\n";
                return 1;
            }
            std::set<char> letters;
            for (const std::string& r : chosen) {
                const char c = InitialOf(r);
                if (c == 0) {
                    std::cerr << "tessera_pinyin_gen: reading \"" << r << "\" does not begin with a letter\n";
                    return 1;
                }
                letters.insert(c);
            }
            hanziSets.emplace_back(letters.begin(), letters.end());
        }
    }
    if (static_cast<int>(hanziSets.size()) != kHanziCount) {
        std::cerr << "tessera_pinyin_gen: " << hanziSets.size() << " hanzi instead of " << kHanziCount << "\n";
        return 1;
    }

    const std::set<std::string> distinct(hanziSets.begin(), hanziSets.end());
    std::vector<std::string> sets(distinct.begin(), distinct.end());
    const int hanziSetCount = static_cast<int>(sets.size());
    if (hanziSetCount > kMaxHanziSets) {
        std::cerr << "tessera_pinyin_gen: " << hanziSetCount << " letter sets do not fit the byte table\n";
        return 1;
    }
    std::map<std::string, int> indexOf;
    for (int i = 0; i < hanziSetCount; ++i)
        indexOf[sets[i]] = i;
    const int digitBase = hanziSetCount;
    for (char d = '0'; d <= '9'; ++d)
        sets.emplace_back(1, d);
    const int star = static_cast<int>(sets.size());
    sets.emplace_back("*");
    const int space = static_cast<int>(sets.size());
    sets.emplace_back(" ");
    for (const char* tail : {"i", "u", "v"})
        sets.emplace_back(tail);

    std::array<int, 26> letterIndex{};
    for (char c = 'a'; c <= 'z'; ++c) {
        int found = -1;
        for (int i = 0; i < static_cast<int>(sets.size()); ++i)
            if (sets[i] == std::string(1, c))
                found = i;
        if (found < 0) {
            std::cerr << "tessera_pinyin_gen: no single-letter set for " << c << "\n";
            return 1;
        }
        letterIndex[c - 'a'] = found;
    }

    std::ostringstream out;
    out << "// Generated at build time by tools/pinyin from the Mandarin reading list; do not edit.\n"
        << "#include \"core/PinyinInitials.h\"\n\nnamespace pinyin_tables {\n\n"
        << "const int kSetCount = " << sets.size() << ";\n"
        << "const int kHanziSetCount = " << hanziSetCount << ";\n"
        << "const int kDigitBase = " << digitBase << ";\n"
        << "const int kStarIndex = " << star << ";\n"
        << "const int kSpaceIndex = " << space << ";\n\n"
        << "const char* const kSets[] = {\n";
    for (const std::string& s : sets)
        out << "    \"" << s << "\",\n";
    out << "};\n\nconst std::uint8_t kLetterIndex[26] = {";
    for (int i = 0; i < 26; ++i)
        out << (i ? ", " : "") << letterIndex[i];
    out << "};\n\nconst std::uint8_t kHanziSets[" << kHanziCount << "] = {";
    for (int i = 0; i < kHanziCount; ++i)
        out << (i % 20 ? " " : "\n    ") << indexOf[hanziSets[i]] << ",";
    out << "\n};\n\n} // namespace pinyin_tables\n";

    std::ofstream file(argv[3], std::ios::trunc);
    file << out.str();
    if (!file) {
        std::cerr << "tessera_pinyin_gen: cannot write " << argv[3] << "\n";
        return 1;
    }
    const auto several =
        std::count_if(hanziSets.begin(), hanziSets.end(), [](const std::string& s) { return s.size() > 1; });
    std::cout << "pinyin tables: " << hanziSetCount << " letter sets, " << several
              << " characters with several initials\n";
    return 0;
}
