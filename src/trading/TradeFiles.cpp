// The per-user trade files under UserData/<user>/: TradeSetting.ini (the trade defaults) and the store's keys of
// OrderInfo.ini (digits and pips ratio per quote code, the ticket's last lots). The user name becomes a folder name,
// so a name that fails the shared folder-name check reads and writes nothing.

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "tradedata/TradeData.h"

namespace {

// UserData/<user>/<file> under the program folder; empty (and one log line) when the user name is refused.
CString UserFilePath(const char16_t* file) {
    const CString user = CConfig::GetInstance()->GetUserName();
    if (!IsSafeFolderName(user)) {
        // One line per refused name, not one per lookup; the feed threads look digits up too.
        static std::mutex s_lock;
        static CString s_strLastRefused;
        static bool s_bLogged = false;
        std::lock_guard<std::mutex> guard(s_lock);
        if (!s_bLogged || user != s_strLastRefused) {
            WriteLog(1, u"Trade files: refused user folder name %s", user);
            s_strLastRefused = user;
            s_bLogged = true;
        }
        return CString();
    }
    CString path;
    path.Format(u"%sUserData/%s/%s", GetAppDir(), user, file);
    return path;
}

// The value as the profile functions read integers (optional sign, leading digits); the default when the text has
// no digits to read.
int ReadIntOrDefault(const CString& file, const char16_t* section, const char16_t* key, int def) {
    const CString text = IniReadString(file, section, key, u"");
    int i = 0;
    if (i < text.GetLength() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i >= text.GetLength() || text[i] < u'0' || text[i] > u'9')
        return def;
    return IniReadInt(file, section, key, def);
}

// Lots as text converted to a number; text that is not a number gives 0.
double ReadLots(const CString& file, const char16_t* section, const char16_t* key) {
    const std::string text = CStringToUtf8(IniReadString(file, section, key, u""));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return (end == text.c_str() || !std::isfinite(v)) ? 0.0 : v;
}

void WriteLots(const CString& file, const char16_t* section, const char16_t* key, double lots) {
    CString text;
    text.Format(u"%.2f", lots);
    IniWriteString(file, section, key, text);
}

} // namespace

bool CTradeData::LoadTradeSetting() {
    m_settings = TradeSettings();
    m_dTicketLots = 0;
    const CString file = UserFilePath(u"TradeSetting.ini");
    if (file.IsEmpty() || !PathFileExists(file))
        return false;
    m_settings.TradeMode = ReadIntOrDefault(file, u"TradeSet", u"TradeMode", 0);
    m_settings.CloseMode = ReadIntOrDefault(file, u"TradeSet", u"CloseMode", 0);
    m_settings.IsConstVol = ReadIntOrDefault(file, u"VOLSet", u"IsConstVol", 0) != 0 ? 1 : 0;
    m_settings.ConstVol = ReadLots(file, u"VOLSet", u"ConstVol");
    m_settings.LastVol = ReadLots(file, u"VOLSet", u"LastVol");
    return true;
}

void CTradeData::SaveTradeSetting() {
    const CString file = UserFilePath(u"TradeSetting.ini");
    if (file.IsEmpty())
        return;
    IniWriteInt(file, u"TradeSet", u"TradeMode", m_settings.TradeMode);
    IniWriteInt(file, u"TradeSet", u"CloseMode", m_settings.CloseMode);
    IniWriteInt(file, u"VOLSet", u"IsConstVol", m_settings.IsConstVol != 0 ? 1 : 0);
    WriteLots(file, u"VOLSet", u"ConstVol", m_settings.ConstVol);
    WriteLots(file, u"VOLSet", u"LastVol", m_settings.LastVol);
}

void CTradeData::SaveSymbolDigits(const ZEP4_DATA_SYMBOL& symbol) {
    const CString file = UserFilePath(u"OrderInfo.ini");
    if (file.IsEmpty() || symbol.Source.IsEmpty())
        return;
    IniWriteInt(file, symbol.Source, u"Digit", symbol.Digits);
    IniWriteInt(file, symbol.Source, u"Pips", static_cast<int>(symbol.GetPipsRatio()));
}

bool CTradeData::LoadSymbolDigits(const std::string& code, int& digit, int& pips) const {
    const CString file = UserFilePath(u"OrderInfo.ini");
    if (file.IsEmpty() || !PathFileExists(file))
        return false;
    const CString section = AnsiToCString(code);
    digit = ReadIntOrDefault(file, section, u"Digit", 0);
    pips = ReadIntOrDefault(file, section, u"Pips", -1);
    return pips != -1;
}

void CTradeData::SaveOrderHands(double lots, const CString& product) {
    if (product.IsEmpty())
        return;
    const CString file = UserFilePath(u"OrderInfo.ini");
    if (!file.IsEmpty())
        WriteLots(file, product, u"Hands", lots);
}

CString TradeUserFilePath(const char16_t* file) { return UserFilePath(file); }
