/*
 * Turns item, block and tool-bar slot numbers into keys of two INI files and returns the values as
 * text, numbers or picture paths. Reads of config/qdclt.ini mostly go through GetIniString and
 * GetIniInt; URL, tool-bar and [INDENT] reads go through GetServerIniString and GetServerIniInt,
 * whose path comes from CConfig and so follows the demo or real environment. Captions also depend
 * on the language CTextRes reports, and URLs on m_nUrlLang, which has to be set before a URL is
 * asked for. AdPictureStore stands apart: it composes the local path of an advertisement picture
 * from entries placed in its maps beforehand.
 */
#include "core/ClientConfig.h"

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/LangPublic.h"
#include "platform/FileSystem.h"
#include "textres/TextRes.h"

namespace {

CClientConfig* g_pClientConfig = nullptr;

// One row of an item table: the number callers pass, the key read for it, and the value used when
// the file lacks that key.
struct IntItem {
    int item;
    const char16_t* key;
    int def;
};

// The index is the item number less one: item 8 is u"f11-logo" at index 7. A key inserted anywhere
// but at the end renumbers all later items for the callers.
constexpr const char16_t* kPictureKeys[] = {u"login-bk",        u"mzsm-bk",        u"mzsm-bk-white",     u"main-logo",
                                            u"main-logo-white", u"mini-logo",      u"mini-logo-white",   u"f11-logo",
                                            u"main-ico",        u"login-min",      u"login-close",       u"login-btn",
                                            u"html-logo",       u"html-news-logo", u"html-calendar-logo"};

// Keys of [TEXT]; the "w" variant is read under languages other than simplified Chinese, except item 4.
constexpr const char16_t* kTextKeys[] = {u"about-tip",      u"statusbar-tip",   u"main-title",     u"wndclass-name",
                                         u"realtime-title", u"commission-name", u"face-stylename", u"face-name",
                                         u"minidlg-title",  u"fenbilist-title"};

// Rows are found by their item field, not by position, so their order is free, but a repeated
// number would hide the later row.
constexpr IntItem kFuncCtl[] = {
    {1, u"cjvideo-enable", 1},      {2, u"realtimeurl-busy", 1}, {3, u"minilogo-show", 1},
    {4, u"uspread-float", 1},       {5, u"endtime-show", 1},     {6, u"orderlist-sequence", 1},
    {7, u"kline-8hour", 1},         {8, u"uptrend-1day", 1},     {9, u"reportviewsort", 1},
    {10, u"onlychsimple", 0},       {11, u"audiomenu-show", 1},  {12, u"grid-sort", 0},
    {13, u"deepreport-sort", 0},    {14, u"holiday-gmt", 1},     {15, u"add-zixuan", 0},
    {16, u"editcolumnoil-show", 1}, {17, u"mn_living", 0},       {18, u"mn_financevideo", 1},
    {19, u"mn_rm0item", 0}};

// [CONFIGVALUE] integers; item 1 (cached) and item 15 (never read) are handled apart.
constexpr IntItem kConfigInts[] = {{4, u"symbolparam-ndigits", 5},  {5, u"login-companyid", 1},
                                   {6, u"timespan-foreign", 21600}, {7, u"firstqueryid", 3223601},
                                   {8, u"calendar-shellopen", 0},   {9, u"videolive-shellopen", 2},
                                   {11, u"gmt-timezone", 0},        {12, u"list-ver", 0}};

// Indexed like the picture keys: item 7 is u"NewsCjrl". The same keys are looked up in each of the
// three URL sections.
constexpr const char16_t* kUrlKeys[] = {
    u"RegReal",   u"RegDemo",     u"ForgetPwd",    u"LoginLeftPic",   u"NewsInstant",    u"NewsSsjp",
    u"NewsCjrl",  u"NewsComment", u"NewsVideo",    u"CommonQuestion", u"LiveRoom",       u"OnlineService",
    u"QQService", u"FrontIndex",  u"FrontCunkuan", u"FrontQukuan",    u"FrontModifyPwd", u"FrontModifyInfo",
    u"Report",    u"Friend",      u"DataCollect"};

constexpr int kToolbarSlots = 30;
constexpr int kToolbarFindId = 51056;
// Highest blockid number that GetBlockNameById tries.
constexpr int kBlockIdScan = 9;

bool IsChineseSimplifiedTextLanguage() {
    return CTextRes::GetInstance()->GetLangType() == 0;
}

// Builds a numbered key: u"blockid" and 3 give "blockid3".
CString Numbered(const char16_t* word, int n) {
    CString key;
    key.Format(u"%s%d", word, n);
    return key;
}

} // namespace

CClientConfig* CClientConfig::GetInstance() {
    if (g_pClientConfig == nullptr)
        g_pClientConfig = new CClientConfig(); // owned by the singleton variable; deleted by DeleteInstance
    // A pointer kept by a caller dangles after DeleteInstance; a later call here builds a fresh
    // object with empty caches and m_nUrlLang back at 2.
    return g_pClientConfig;
}

void CClientConfig::DeleteInstance() {
    delete g_pClientConfig;
    g_pClientConfig = nullptr;
}

CClientConfig::~CClientConfig() = default;

CString GetExeDirectory() {
    return GetAppDir();
}

CString CClientConfig::FilePath() const {
    return GetExeDirectory() + u"config/qdclt.ini";
}

CString CClientConfig::ImagePath(const CString& value) const {
    // An entry without a value has to stay empty; joined to the folder it would look like a path
    // and callers could not tell that no picture is configured.
    if (value.IsEmpty())
        return CString();
    return GetAppDir() + u"img/" + value;
}

CString CClientConfig::GetIniString(const char16_t* section, const char16_t* key, const char16_t* def) const {
    return IniReadString(FilePath(), section, key, def);
}

int CClientConfig::GetIniInt(const char16_t* section, const char16_t* key, int def) const {
    return IniReadInt(FilePath(), section, key, def);
}

CString CClientConfig::GetPicture(int item) const {
    // The table is indexed directly, so items 0, 16 and negative ones must be turned away first.
    if (item < 1 || item > static_cast<int>(std::size(kPictureKeys)))
        return CString();
    return ImagePath(GetIniString(u"PIC", kPictureKeys[item - 1], u""));
}

CString CClientConfig::GetText(int item) const {
    if (item < 1 || item > static_cast<int>(std::size(kTextKeys)))
        return CString();
    CString key = kTextKeys[item - 1];
    // Item 4 uses its plain key under every language, so the name does not change with the
    // interface language.
    if (item == 4 || IsChineseSimplifiedTextLanguage())
        return GetIniString(u"TEXT", key, u"");
    // The "w" key is the traditional-Chinese caption; English takes its own "e" key where the file gives one.
    if (CTextRes::GetInstance()->GetLangType() == 2)
        if (CString english = GetIniString(u"TEXT", key + u"e", u""); !english.IsEmpty())
            return english;
    // Reached by the remaining languages, and by English when its own key is missing or empty.
    // Item 3 under English thus tries "main-titlee", then "main-titlew"; the plain key is not a
    // further fallback.
    return GetIniString(u"TEXT", key + u"w", u"");
}

bool CClientConfig::GetFuncCtl(int item) const {
    for (const IntItem& f : kFuncCtl) {
        if (f.item == item)
            return GetIniInt(u"FUNCCTL", f.key, f.def) != 0;
    }
    // An item outside the table counts as switched on.
    return true;
}

bool CClientConfig::IsUSpreadFloat() const {
    // With the key absent this gives false, while GetFuncCtl(4) gives true for the same key
    // because its table default is 1.
    return GetIniInt(u"FUNCCTL", u"uspread-float", 0) != 0;
}

bool CClientConfig::IsNewLoginBackground() const {
    // Function-level statics keep the answer for the life of the process: a later edit of the file
    // has no effect, and even DeleteInstance does not reset it.
    static bool s_read = false;
    static bool s_value = false;
    if (!s_read) {
        s_value = GetIniInt(u"FUNCCTL", u"newloginbk", 0) != 0;
        s_read = true;
    }
    return s_value;
}

int CClientConfig::GetConfigInt(int item) {
    if (item == CLIENT_CONFIG_COMPANY_MODE) {
        // 0 marks the mode as not read yet. A file value of 0 is therefore returned correctly but
        // read again at each call.
        if (m_nCompanyMode == 0)
            m_nCompanyMode = GetIniInt(u"CONFIGVALUE", u"company-mode", 1);
        return m_nCompanyMode;
    }
    for (const IntItem& c : kConfigInts) {
        // Items 2, 3, 10 and 13 are texts served by GetConfigString; asked for here they fall
        // through to 0.
        if (c.item == item)
            return GetIniInt(u"CONFIGVALUE", c.key, c.def);
    }
    return 0; // item 15 (level-margin) included: never read
}

CString CClientConfig::GetConfigString(int item) {
    switch (item) {
    case 2:
        // Empty doubles as the mark for "not read yet", so a missing code is looked up again at
        // each call, while a code once found stays until the object is deleted.
        if (m_strCodeXauusd.IsEmpty())
            m_strCodeXauusd = GetIniString(u"CONFIGVALUE", u"code-xauusd", u"");
        return m_strCodeXauusd;
    case 3:
        if (m_strCodeXagusd.IsEmpty())
            m_strCodeXagusd = GetIniString(u"CONFIGVALUE", u"code-xagusd", u"");
        return m_strCodeXagusd;
    case 10:
        return GetIniString(u"CONFIGVALUE", u"help-pdf", u"ZEP4-help.pdf");
    case 13:
        return GetIniString(u"CONFIGVALUE", u"ws-platform", u"wkst");
    default:
        return CString();
    }
}

CString CClientConfig::BlockName(const char16_t* section, int n) const {
    if (IsChineseSimplifiedTextLanguage())
        return GetIniString(section, Numbered(u"blockname", n), u"");
    // English reads the block's English name where the file gives one ("blocknamee"), else the traditional name.
    if (CTextRes::GetInstance()->GetLangType() == 2) {
        const CString english = GetIniString(section, Numbered(u"blocknamee", n), u"");
        if (!english.IsEmpty())
            return english;
    }
    // Block 2 under English reads "blocknamee2" and, if that is empty, "blocknamew2"; the number
    // follows the language letter.
    return GetIniString(section, Numbered(u"blocknamew", n), u"");
}

CString CClientConfig::GetBlockName(int n) const {
    return BlockName(u"BLOCK", n);
}
CString CClientConfig::GetSelectBlockName(int n) const {
    return BlockName(u"SELECTBLOCK", n);
}

CString CClientConfig::GetBlockNameById(int id) const {
    for (int n = 1; n <= kBlockIdScan; ++n) {
        const int blockId = GetIniInt(u"BLOCK", Numbered(u"blockid", n), 0);
        // The first absent or zero id ends the search, so the blocks must be numbered without
        // gaps. With blockid1=5, blockid2 missing and blockid3=7, a search for 7 returns an empty
        // name. An id of 0 is likewise never found.
        if (blockId == 0)
            break;
        if (blockId == id)
            return GetBlockName(n);
    }
    return CString();
}

CString CClientConfig::GetSkinDir() const {
    return GetIniString(u"skin", u"dir", u".");
}

void CClientConfig::GetSkinEntry(int n, CString& displayName, CString& fileName, CString& ini) const {
    // All three outputs are overwritten, with an empty string where the key is missing. For n = 2
    // the keys are skin-2-displayname, skin-2-filename and skin-2-ini.
    CString key;
    key.Format(u"skin-%d-%s", n, u"displayname");
    displayName = GetIniString(u"skin", key, u"");
    key.Format(u"skin-%d-%s", n, u"filename");
    fileName = GetIniString(u"skin", key, u"");
    key.Format(u"skin-%d-%s", n, u"ini");
    ini = GetIniString(u"skin", key, u"");
}

int CClientConfig::GetPhoneEnvType() const {
    return GetIniInt(u"PhoneAccount", u"EnvType", 0);
}
CString CClientConfig::GetPhoneAddInfoUrl() const {
    return GetIniString(u"PhoneAccount", u"AddInfoUrl", u"");
}

void CClientConfig::GetRegDemoTexts(CString& first, CString& second) const {
    // One language text is the default of both outputs, so a file with neither key yields the same
    // text twice. The two getters below work the same way with their own texts.
    const CString def = LoadLangText(60736);
    first = GetIniString(u"login-text", u"reg-demo", def);
    second = GetIniString(u"login-text", u"reg-demo2", def);
}

void CClientConfig::GetRegRealTexts(CString& first, CString& second) const {
    const CString def = LoadLangText(60739);
    first = GetIniString(u"login-text", u"reg-real", def);
    second = GetIniString(u"login-text", u"reg-real2", def);
}

void CClientConfig::GetRegPwdTexts(CString& first, CString& second) const {
    const CString def = LoadLangText(60742);
    first = GetIniString(u"login-text", u"reg-pwd", def);
    second = GetIniString(u"login-text", u"reg-pwd2", def);
}

// ---- environment server file ---------------------------------------------------------------------------------

CString GetServerIniString(const char16_t* section, const char16_t* key) {
    // The path is asked for at each call, so a change of environment takes effect with the next
    // read.
    return IniReadString(CConfig::GetInstance()->GetServerIniPath(), section, key);
}

int GetServerIniInt(const char16_t* section, const char16_t* key) {
    return IniReadInt(CConfig::GetInstance()->GetServerIniPath(), section, key, 0);
}

CString CClientConfig::GetUrlString(const char16_t* key) const {
    // Only the section changes with the language; a key missing from [URL2] or [URL3] is not
    // looked up in [URL].
    const char16_t* section = m_nUrlLang == 3 ? u"URL2" : (m_nUrlLang == 1 ? u"URL3" : u"URL");
    return GetServerIniString(section, key);
}

CString CClientConfig::GetUrl(int item) const {
    if (item < 1 || item > static_cast<int>(std::size(kUrlKeys)))
        return CString();
    return GetUrlString(kUrlKeys[item - 1]);
}

CString CClientConfig::GetToolbarButtonName(int n) const {
    return GetServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonname", n));
}
CString CClientConfig::GetToolbarButtonNameW(int n) const {
    return GetServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonnamew", n));
}
CString CClientConfig::GetToolbarButtonNameT(int n) const {
    return GetServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonnamet", n));
}
CString CClientConfig::GetToolbarImageBlack(int n) const {
    return ImagePath(GetServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonimage_black", n)));
}
CString CClientConfig::GetToolbarImageWhite(int n) const {
    return ImagePath(GetServerIniString(u"COMMONTOOLBAR", Numbered(u"buttonimage_white", n)));
}

int CClientConfig::FindToolbarSlot() const {
    // Slots without an id read as 0 and are passed over, so gaps do not end this search, unlike
    // the one in GetBlockNameById. The lowest matching slot wins; -1 means none of the 30 matches.
    for (int n = 1; n <= kToolbarSlots; ++n) {
        if (GetServerIniInt(u"COMMONTOOLBAR", Numbered(u"buttonid", n)) == kToolbarFindId)
            return n;
    }
    return -1;
}

CString CClientConfig::GetGoFrontImageBlack() const {
    return ImagePath(GetServerIniString(u"INDENT", u"gofrontimage_black"));
}
CString CClientConfig::GetGoFrontImageWhite() const {
    return ImagePath(GetServerIniString(u"INDENT", u"gofrontimage_white"));
}

bool IsLoginEnabled() {
    // Does not need the CClientConfig object; a missing key means login is not enabled.
    return IniReadInt(GetExeDirectory() + u"config/qdclt.ini", u"source", u"LoginEnable", 0) != 0;
}

// ---- advertisement pictures ----------------------------------------------------------------------------------

AdPictureStore& AdPictureStore::GetInstance() {
    // Built on the first call and shared from then on, so entries added through one reference are
    // seen through all others.
    static AdPictureStore s_store;
    return s_store;
}

void AdPictureStore::GetLocalPicturePath(int position, int demo, CString& text, CString& link, CString& localPath) {
    const CString folder = GetAppDir() + u"ad/";
    // The folder is made before the lookup, so it is created even when there is no entry to
    // return.
    if (!PathIsDirectory(folder))
        CreateDirectory(folder);
    // These three positions use the shared map in both environments; any other position uses the
    // demo map when demo is exactly 1.
    const bool shared = position == 100 || position == 1000 || position == 1001;
    const auto& map = (shared || demo != 1) ? m_mapShared : m_mapDemo;
    const auto it = map.find(position);
    // The outputs are not touched on this path, so a caller must pass them in empty to recognise a
    // missing entry.
    if (it == map.end() || it->second.empty())
        return;
    // Only the first entry of a position is used; later ones in the list are ignored.
    const Entry& e = it->second.front();
    link = e.strLink;
    text = e.strText;
    // The local file keeps the extension of the picture name, taken after the last dot: "a.b.jpg"
    // gives "jpg". A name without a dot gets "png".
    const int dot = e.strPicture.ReverseFind(u'.');
    const CString ext = dot < 0 ? CString(u"png") : e.strPicture.Mid(dot + 1);
    CString name;
    // Position 101 has different entries per environment, so its demo picture gets its own file:
    // "101(demo).jpg" beside "101.jpg".
    if (position == 101 && demo == 1)
        name.Format(u"%d(demo).%s", position, ext);
    else
        name.Format(u"%d.%s", position, ext);
    // Only the path is composed here; whether the file exists is not checked.
    localPath = folder + name;
}
