#include "core/LangPublic.h"

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/IniFile.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"

const CLangTable* g_hLangModule = nullptr;
int g_nLangType = 0;

namespace {

CLangPublic* g_pLangPublic = nullptr;

constexpr int kNoLanguageChosen = 1000;
constexpr UINT kCodePageSimplifiedChinese = 936;

} // namespace

CLangPublic* CLangPublic::GetInstance() {
    if (g_pLangPublic == nullptr)
        g_pLangPublic = new CLangPublic(); // owned by the singleton variable; deleted by Clear
    return g_pLangPublic;
}

bool CLangPublic::Init() {
    int type = IniReadInt(GetAppDir() + u"UserData/User.ini", u"INFO", u"nLang", kNoLanguageChosen);
    if (type < LANG_SIMPLIFIED_CHINESE || type > LANG_ENGLISH)
        type = GetACP() == kCodePageSimplifiedChinese ? LANG_SIMPLIFIED_CHINESE : LANG_TRADITIONAL_CHINESE;
    SetLanguage(type);
    return true;
}

void CLangPublic::Clear() {
    g_hLangModule = nullptr; // the table itself belongs to the text library
    if (g_pLangPublic == this)
        g_pLangPublic = nullptr;
    delete this; // the singleton ends here
}

bool CLangPublic::SetLanguage(int type) {
    if (type == m_nLangType)
        return true;
    if (CClientConfig::GetInstance()->GetIniInt(u"FUNCCTL", u"onlychsimple", 0) != 0)
        type = LANG_SIMPLIFIED_CHINESE;
    if (type < LANG_SIMPLIFIED_CHINESE || type > LANG_ENGLISH)
        return false;
    const CLangTable* table = CTextRes::GetInstance()->GetTable(type);
    if (table == nullptr || !table->IsLoaded())
        return false;
    g_hLangModule = table;
    g_nLangType = type;
    m_nLangType = type;
    CData::GetInstance()->m_dict.SelectNameLanguage(type);
    CTextRes::GetInstance()->SetLangType(type);
    NotifyWnds(LANG_CODE_CHANGED, 0);
    return true;
}

CString LoadResText(UINT id) {
    return g_hLangModule ? g_hLangModule->GetString(id) : CString();
}

CString LoadLangText(UINT id) {
    return CTextRes::GetInstance()->LoadStringW(id, 1);
}
