#include "core/LangPublic.h"

#include <map>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/IniFile.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "textres/TextRes.h"

const CLangTable* g_hLangModule = nullptr;
int g_nLangType = 0;

namespace {

CLangPublic* g_pLangPublic = nullptr;

constexpr int kNoLanguageChosen = 1000;
constexpr UINT kCodePageSimplifiedChinese = 936;
constexpr UINT kMenuItemStateFlags = MF_GRAYED | MF_CHECKED;

// The menus handed out by LoadLangMenu, by number: each is destroyed when the same number is loaded again, when
// the language changes and at Clear. Interface thread only.
std::map<WORD, HMENU> g_mapLangMenus;

void DestroyLangMenus() {
    for (auto& [id, hMenu] : g_mapLangMenus)
        DestroyMenu(hMenu);
    g_mapLangMenus.clear();
}

// Builds a menu bar (or a pop-up) from the table's items; null when the menu cannot be made.
HMENU BuildMenu(const std::vector<LangMenuItem>& items, bool popup) {
    CMenu menu;
    if (!(popup ? menu.CreatePopupMenu() : menu.CreateMenu()))
        return nullptr;
    for (const LangMenuItem& item : items) {
        const UINT state = item.nFlags & kMenuItemStateFlags;
        if (item.IsSeparator()) {
            menu.AppendMenu(MF_SEPARATOR);
        } else if (item.IsPopup()) {
            if (const HMENU sub = BuildMenu(item.vecSubItems, true))
                menu.AppendMenu(MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), item.strText);
        } else {
            menu.AppendMenu(MF_STRING | state, item.nID, item.strText);
        }
    }
    return menu.Detach();
}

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
    DestroyLangMenus();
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
    DestroyLangMenus();
    g_nLangType = type;
    m_nLangType = type;
    // Products keep the names of the product-name mode (the windows' refresh of the language adjusts the mode).
    if (const auto select = GetCoreHooks().selectNameLanguage)
        select(CConfig::GetInstance()->m_nNameMode);
    CTextRes::GetInstance()->SetLangType(type);
    SetResourceLanguage(type == LANG_ENGLISH             ? ResourceLanguage::English
                        : type == LANG_TRADITIONAL_CHINESE ? ResourceLanguage::TraditionalChinese
                                                           : ResourceLanguage::SimplifiedChinese);
    NotifyWnds(LANG_CODE_CHANGED, 0);
    return true;
}

bool CLangPublic::ChooseLanguage(int type) {
    if (!SetLanguage(type))
        return false;
    CreateDirectory(GetAppDir() + u"UserData");
    if (!IniWriteInt(GetAppDir() + u"UserData/User.ini", u"INFO", u"nLang", m_nLangType))
        WriteLog(1, u"language %d chosen but not stored in UserData/User.ini", m_nLangType);
    return true;
}

CString LoadResText(UINT id) {
    return g_hLangModule ? g_hLangModule->GetString(id) : CString();
}

CString LoadLangText(UINT id) {
    return CTextRes::GetInstance()->LoadStringW(id, 1);
}

namespace {

// The number of the indicator store's word the table gives that text; 0 when none.
UINT FindStoreWord(const CLangTable* table, const CString& text) {
    constexpr UINT kFirstStoreWord = 64800;
    constexpr UINT kLastStoreWord = 64859;
    // The group names the program itself files formulas under (all, built-in, user indicators).
    constexpr UINT kGroupWords[] = {4660, 6132, 6133};
    if (!table || text.IsEmpty())
        return 0;
    for (UINT id : kGroupWords)
        if (table->HasString(id) && table->GetString(id) == text)
            return id;
    for (UINT id = kFirstStoreWord; id <= kLastStoreWord; ++id)
        if (table->HasString(id) && table->GetString(id) == text)
            return id;
    return 0;
}

} // namespace

CString LoadStoreWord(const CString& strStored) {
    if (g_nLangType == LANG_SIMPLIFIED_CHINESE)
        return strStored;
    const UINT id = FindStoreWord(CTextRes::GetInstance()->GetTable(LANG_SIMPLIFIED_CHINESE), strStored);
    const CString shown = id ? LoadResText(id) : CString();
    return shown.IsEmpty() ? strStored : shown;
}

CString StoredStoreWord(const CString& strShown) {
    if (g_nLangType == LANG_SIMPLIFIED_CHINESE)
        return strShown;
    const UINT id = FindStoreWord(g_hLangModule, strShown);
    const CLangTable* simplified = CTextRes::GetInstance()->GetTable(LANG_SIMPLIFIED_CHINESE);
    const CString stored = id && simplified ? simplified->GetString(id) : CString();
    return stored.IsEmpty() ? strShown : stored;
}

CMenu* LoadLangMenu(WORD id) {
    if (g_hLangModule == nullptr)
        return nullptr;
    const std::vector<LangMenuItem>* items = g_hLangModule->GetMenu(id);
    if (items == nullptr)
        return nullptr;
    const HMENU hMenu = BuildMenu(*items, false);
    if (hMenu == nullptr)
        return nullptr;
    const auto it = g_mapLangMenus.find(id);
    if (it != g_mapLangMenus.end())
        DestroyMenu(it->second);
    g_mapLangMenus[id] = hMenu;
    return CMenu::FromHandle(hMenu);
}
