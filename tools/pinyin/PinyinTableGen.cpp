// Writes the pinyin-initials tables of the symbol search and the keyboard wizard as C++ source.
//
//   tessera_pinyin_gen <reading list> <output .cpp>
//
// The reading list maps a code point to all readings of the character, one line each:
//   <tab>0x5355: "dān,chán,shàn",
// For every GB2312 hanzi (levels 1 and 2, lead bytes B0 to F7, 6763 characters) the set of the first letters of
// all its readings becomes its letter set. The distinct sets are sorted (so each single-letter set comes before
// the longer sets that begin with its letter), then follow "0" to "9", "*", " ", "i", "u" and "v". A hanzi missing
// from the list, or a reading that does not begin with a pinyin letter, stops the generator with an error.

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kHanziCount = 6763;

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tessera_pinyin_gen <reading list> <output .cpp>\n";
        return 2;
    }
    std::map<char32_t, std::vector<std::string>> readings;
    if (!ReadReadings(argv[1], readings)) {
        std::cerr << "tessera_pinyin_gen: cannot read the reading list " << argv[1] << "\n";
        return 1;
    }
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "tessera_pinyin_gen: no GBK conversion\n";
        return 1;
    }

    std::vector<std::string> hanziSets;
    hanziSets.reserve(kHanziCount);
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA)
                continue; // the five empty cells at the end of row D7
            const char32_t cp = GbToCodePoint(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            const auto it = readings.find(cp);
            if (cp == 0 || it == readings.end()) {
                std::cerr << "tessera_pinyin_gen: no reading for GB2312 " << std::hex << lead << trail << "\n";
                return 1;
            }
            std::set<char> letters;
            for (const std::string& r : it->second) {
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
    iconv_close(cd);
    if (static_cast<int>(hanziSets.size()) != kHanziCount) {
        std::cerr << "tessera_pinyin_gen: " << hanziSets.size() << " hanzi instead of " << kHanziCount << "\n";
        return 1;
    }

    const std::set<std::string> distinct(hanziSets.begin(), hanziSets.end());
    std::vector<std::string> sets(distinct.begin(), distinct.end());
    const int hanziSetCount = static_cast<int>(sets.size());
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
    out << "};\n\nconst std::uint16_t kLetterIndex[26] = {";
    for (int i = 0; i < 26; ++i)
        out << (i ? ", " : "") << letterIndex[i];
    out << "};\n\nconst std::uint16_t kHanziSets[" << kHanziCount << "] = {";
    for (int i = 0; i < kHanziCount; ++i)
        out << (i % 20 ? " " : "\n    ") << indexOf[hanziSets[i]] << ",";
    out << "\n};\n\n} // namespace pinyin_tables\n";

    std::ofstream file(argv[2], std::ios::trunc);
    file << out.str();
    if (!file) {
        std::cerr << "tessera_pinyin_gen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
