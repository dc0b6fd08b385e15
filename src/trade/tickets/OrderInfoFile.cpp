/*
 * Reads and writes one product's remembered ticket inputs in an ini file. Reads and writes alike
 * first pass the section through the name check and then need a non-empty file path; if either
 * fails, a read gives zero values and a write does nothing. Text values meet the number check on
 * reading only, so a write stores what it is given.
 */
#include "trade/tickets/OrderInfoFile.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "core/IniFile.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "tradedata/TradeData.h"

namespace {

// strtod must consume the whole text, so "1.5" passes while "1.5x" fails; isfinite also turns away
// "inf" and "nan", which strtod accepts.
bool IsNumberText(const CString& text) {
    const std::string narrow = CStringToUtf8(text);
    if (narrow.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(narrow.c_str(), &end);
    return end != narrow.c_str() && *end == '\0' && std::isfinite(v);
}

CString FilePath() {
    return TradeUserFilePath(u"OrderInfo.ini");
}

} // namespace

namespace OrderInfoFile {

bool IsUsableSection(const std::string& section) {
    if (section.empty())
        return false;
    for (const char c : section) {
        const auto u = static_cast<unsigned char>(c);
        // Brackets, '=' and line breaks would change how the ini text is parsed. The cast to
        // unsigned keeps bytes from 0x80 up, as in multi-byte names, from comparing below 0x20.
        if (c == '[' || c == ']' || c == '=' || u < 0x20 || u == 0x7f) {
            static std::set<std::string> s_logged; // interface thread only
            if (s_logged.insert(section).second)
                WriteLog(1, u"OrderInfo.ini: refused section name of %d bytes", static_cast<int>(section.size()));
            return false;
        }
    }
    return true;
}

CString ReadKey(const std::string& section, const char16_t* key) {
    if (!IsUsableSection(section))
        return u"0";
    const CString file = FilePath();
    if (file.IsEmpty())
        return u"0";
    CString value = IniReadString(file, AnsiToCString(section), key, u"0");
    return IsNumberText(value) ? value : CString(u"0");
}

void WriteKey(const std::string& section, const char16_t* key, const CString& value) {
    if (!IsUsableSection(section))
        return;
    const CString file = FilePath();
    if (!file.IsEmpty())
        IniWriteString(file, AnsiToCString(section), key, value);
}

void Load(const std::string& section, OrderInfoRecord& record) {
    // Reset first, so an early return leaves the defaults rather than a previous product's inputs.
    record = OrderInfoRecord();
    if (!IsUsableSection(section))
        return;
    const CString file = FilePath();
    if (file.IsEmpty())
        return;
    const CString name = AnsiToCString(section);
    record.strBand = ReadKey(section, u"Band");
    record.strHands = ReadKey(section, u"Hands");
    record.nPips = IniReadInt(file, name, u"nPips", 0);
    record.strConPrice = ReadKey(section, u"ConPrice");
    record.strConHands = ReadKey(section, u"ConHands");
    record.nConPips = IniReadInt(file, name, u"ConPips", 0);
}

void Save(const std::string& section, const OrderInfoRecord& record, bool bPending) {
    CString flag;
    if (bPending) {
        WriteKey(section, u"ConPrice", record.strConPrice);
        WriteKey(section, u"ConHands", record.strConHands);
        flag.Format(u"%d", record.nConPips);
        WriteKey(section, u"ConPips", flag);
    } else {
        WriteKey(section, u"Band", record.strBand);
        WriteKey(section, u"Hands", record.strHands);
        flag.Format(u"%d", record.nPips);
        WriteKey(section, u"nPips", flag);
    }
}

} // namespace OrderInfoFile
