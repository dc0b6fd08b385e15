// Configuration kept as blobs of the local database: colour schemes (type 2), fonts (3), integer settings (4),
// text slots (5), the database version (105), the K-line period list (106) and the report-column layouts (108 to
// 113). Every blob is read and written
// field by field, little-endian; a reader takes only what the blob's real size holds.

#include <algorithm>
#include <cstring>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/TextConvert.h"
#include "localdb/RudevaVidov.h"

namespace {

// Moves settings between CConfig's members and byte blobs that CRudevaVidov stores by type number,
// and for layouts also by name. Loads pass through ReadSizedBlob, which returns an empty vector
// both for an absent blob and for a failed read, so the load routines treat the two alike. Saves
// build the bytes with PutInt32 or fixed-size fields in the order the readers expect, so a layout
// change has to be made on both sides. Period names are not stored: RefreshTexts fills them and
// has to run after LoadPeriodOrder.
constexpr int kBlobColorScheme = 2;
constexpr int kBlobFonts = 3;
constexpr int kBlobIntSettings = 4;
constexpr int kBlobTextSlots = 5;
constexpr int kBlobDbVersion = 105;
constexpr int kBlobPeriods = 106;

// Five 4-byte numbers, eight single bytes and 32 two-byte characters: 20 + 8 + 64 = 92.
constexpr std::size_t kFontBytes = 92;
constexpr std::size_t kSchemeBytes = CONFIG_SCHEME_COLORS * 4;
constexpr std::size_t kTextSlotBytes = 512;
constexpr std::size_t kPeriodBytes = 8;
constexpr std::size_t kColumnBytes = 8;

// A blob read the library's way: load(nullptr, size) asks for its size, load(buffer, size) reads it. Empty when
// either step fails or the blob is empty; the bytes are cut to the size the read reports.
template <typename Load> std::vector<unsigned char> ReadSizedBlob(Load load) {
    int size = 0;
    if (!load(nullptr, size) || size <= 0)
        return {};
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    if (!load(data.data(), size) || size <= 0)
        return {};
    data.resize(std::min<std::size_t>(data.size(), static_cast<std::size_t>(size)));
    return data;
}

// The blob's bytes in a buffer of their own and its size in size; null (size 0) for an empty blob.
std::unique_ptr<unsigned char[]> OwnedCopy(const std::vector<unsigned char>& blob, int& size) {
    size = static_cast<int>(blob.size());
    if (blob.empty())
        return nullptr;
    auto out = std::make_unique<unsigned char[]>(blob.size());
    std::memcpy(out.get(), blob.data(), blob.size());
    return out;
}

// The market-list key whose presence in the hub makes the column list of that blob be saved.
struct ColumnBlobKey {
    int key;
    int blob;
};
// Keys are compared after SaveColumnLayouts has masked the list key to 24 bits, so entries here
// must fit in them. A list key of 0x01080302 becomes 0x080302 and is saved as blob 108.
constexpr ColumnBlobKey kColumnBlobKeys[] = {{0x080302, 108}, {0x080301, 109}, {0x080304, 110},
                                             {0x080305, 111}, {0x080303, 112}, {255, 113}};

void PutInt32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// p must have four readable bytes. Each byte is widened to unsigned before the shift, because p[3]
// << 24 on a plain int would run into the sign bit for values from 0x80 up.
std::uint32_t GetInt32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteFont(std::vector<unsigned char>& out, const LOGFONTW& lf) {
    for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight})
        PutInt32(out, static_cast<std::uint32_t>(v));
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                   lf.lfQuality, lf.lfPitchAndFamily})
        out.push_back(b);
    for (int i = 0; i < 32; ++i) {
        const auto c = static_cast<std::uint16_t>(lf.lfFaceName[i]);
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
    }
}

LOGFONTW ReadFont(const unsigned char* p) {
    LOGFONTW lf{};
    lf.lfHeight = static_cast<LONG>(GetInt32(p));
    lf.lfWidth = static_cast<LONG>(GetInt32(p + 4));
    lf.lfEscapement = static_cast<LONG>(GetInt32(p + 8));
    lf.lfOrientation = static_cast<LONG>(GetInt32(p + 12));
    lf.lfWeight = static_cast<LONG>(GetInt32(p + 16));
    lf.lfItalic = p[20];
    lf.lfUnderline = p[21];
    lf.lfStrikeOut = p[22];
    lf.lfCharSet = p[23];
    lf.lfOutPrecision = p[24];
    lf.lfClipPrecision = p[25];
    lf.lfQuality = p[26];
    lf.lfPitchAndFamily = p[27];
    for (int i = 0; i < 32; ++i)
        lf.lfFaceName[i] = static_cast<char16_t>(p[28 + 2 * i] | (p[29 + 2 * i] << 8));
    lf.lfFaceName[31] = 0; // the face name always ends inside its field
    return lf;
}

// The kinds handled here are the ones in the default list of LoadPeriodOrder. A kind that a stored
// list holds beyond them is kept and gets the fixed text of the default branch; a new kind needs a
// case here, and an entry there to appear without a stored list.
CString PeriodName(int kind) {
    switch (kind) {
    case 0:
        return LoadResText(2020);
    case 1:
        return LoadResText(2022);
    case 2:
        return LoadResText(2023);
    case 3:
        return LoadResText(2024);
    case 4:
        return LoadResText(6119);
    case 5:
        return LoadResText(2028);
    case 6:
        return LoadResText(2029);
    case 7:
        return LoadResText(2030);
    case 15:
        return LoadResText(50264);
    case 16:
        return LoadResText(2033);
    case 17:
        return LoadResText(50263);
    case 35:
        return LoadResText(2021);
    case 36:
        return LoadResText(2073);
    case 37:
        return CString(u"120") + LoadResText(50265);
    case 38:
        return CString(u"240") + LoadResText(50265);
    default:
        return u"未知周期";
    }
}

// Hot-key names: a text by number through the resource library, or through the text library where marked.
struct HotKeyName {
    int id;
    UINT text;
    bool textRes;           // through CTextRes
    const char16_t* prefix; // put before the text
};

// prefix is an empty string rather than null where there is none, because it is passed to CString
// in each case. Id 18 yields +1 followed by text 7168 of the text library.
constexpr HotKeyName kHotKeyNames[] = {
    {1, 2020, false, u""},   {2, 2021, false, u""},   {3, 2073, false, u""},   {4, 2022, false, u""},
    {5, 2023, false, u""},   {6, 2024, false, u""},   {7, 2025, false, u""},   {8, 2026, false, u""},
    {9, 2027, false, u""},   {10, 2028, false, u""},  {11, 2029, false, u""},  {12, 2030, false, u""},
    {13, 2031, false, u""},  {14, 2032, false, u""},  {15, 2033, false, u""},  {16, 2034, false, u""},
    {17, 7166, true, u""},   {18, 7168, true, u"+1"}, {19, 7168, true, u"+2"}, {20, 7168, true, u"+3"},
    {21, 7168, true, u"+4"}, {22, 2040, false, u""},  {23, 2041, false, u""},  {24, 2042, false, u""},
    {25, 2072, false, u""},  {26, 2043, false, u""},  {27, 2044, false, u""},  {28, 2045, false, u""},
    {29, 2046, false, u""},  {30, 2047, false, u""},  {31, 2048, false, u""},  {32, 2049, false, u""},
    {33, 2050, false, u""},  {34, 2051, false, u""},  {35, 2052, false, u""},  {36, 2053, false, u""},
    {37, 61070, true, u""},  {38, 341, false, u""},   {39, 2056, false, u""},  {40, 342, false, u""},
    {41, 2058, false, u""},  {42, 2059, false, u""},  {43, 2060, false, u""},  {44, 2067, false, u""},
    {45, 340, false, u""},   {46, 2069, false, u""},  {47, 2070, false, u""},  {48, 2071, false, u""},
    {49, 4159, false, u""},  {50, 50101, false, u""}, {51, 50103, false, u""}, {52, 50102, false, u""},
    {53, 50119, false, u""}, {54, 50255, false, u""}, {55, 50257, false, u""}, {56, 50258, false, u""},
    {57, 50266, false, u""}, {58, 60045, false, u""},
};

} // namespace

CString HotKeyNameForId(int id) {
    for (const HotKeyName& n : kHotKeyNames) {
        if (n.id == id)
            return CString(n.prefix) + (n.textRes ? LoadLangText(n.text) : LoadResText(n.text));
    }
    return CString(); // ids outside the table have no name
}

// Takes whole colours only, 60 at most, and leaves the rest of clr as it was: 100 bytes set the
// first 25. The caller must therefore pass an array already filled with usable values.
void CConfig::ColorsFromBlob(const std::vector<unsigned char>& blob, COLORREF* clr) {
    const std::size_t n = std::min<std::size_t>(blob.size() / 4, CONFIG_SCHEME_COLORS);
    for (std::size_t i = 0; i < n; ++i)
        clr[i] = GetInt32(blob.data() + 4 * i);
}

std::vector<unsigned char> CConfig::ReadLayoutBlob(bool user, int type, const CString& name) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    return ReadSizedBlob([&](void* data, int& size) {
        return user ? db->LoadUserLayoutBlobInfo(type, name, data, size)
                    : db->LoadDefaultLayoutBlobInfo(type, name, data, size);
    });
}

// ---- blob access ---------------------------------------------------------------------------------------------

std::vector<unsigned char> CConfig::LoadUserBlob(int type) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    return ReadSizedBlob([&](void* data, int& size) { return db->LoadUserConfigParamBlobInfo(type, data, size); });
}

std::vector<unsigned char> CConfig::LoadDefaultBlob(int type) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    return ReadSizedBlob([&](void* data, int& size) { return db->LoadDefaultConfigParamBlobInfo(type, data, size); });
}

BOOL CConfig::SaveUserBlob(int type, const std::vector<unsigned char>& data) {
    return CRudevaVidov::GetInstance()->SavUserConfigParamBlobInfo(type, data.data(), static_cast<int>(data.size()));
}

// ---- colour schemes ------------------------------------------------------------------------------------------

int CConfig::LoadUserLayouts() {
    // The list is emptied before the database is asked, so a user without schemes ends with an
    // empty list and result 0, while m_clrScheme keeps its colours.
    m_lstUserSchemes.clear();
    CLayoutInfoList layouts;
    CRudevaVidov::GetInstance()->LoadUserAllLayoutBlobInfo(kBlobColorScheme, layouts);
    if (layouts.empty())
        return 0;
    for (const _LayoutInfo& info : layouts) {
        // An unreadable scheme ends the load with 0. Schemes read before it stay in the list, and
        // one of them may already have been made the active one.
        const std::vector<unsigned char> blob = ReadLayoutBlob(true, kBlobColorScheme, info.strName);
        if (blob.empty())
            return 0;
        UserColorScheme rec;
        rec.strName = info.strName;
        rec.nId = info.nId;
        rec.nExtra = info.nExtra;
        ColorsFromBlob(blob, rec.clr);
        m_lstUserSchemes.push_back(rec);
        // m_nStyle serves as the id of the active scheme, so it must be loaded first, as
        // LoadUserIniInfo does. When no scheme has that id, m_clrScheme and m_nSchemeId stay
        // unchanged.
        if (rec.nId == m_nStyle) {
            std::memcpy(m_clrScheme, rec.clr, sizeof(m_clrScheme));
            m_nSchemeId = rec.nId;
        }
    }
    return 1;
}

// Writes the list as it stands, not m_clrScheme, so colours changed there have to be put into
// their list record first. The first failed save ends the loop with 0; saves made before it are
// not undone here.
int CConfig::SaveUserLayouts() {
    for (const UserColorScheme& rec : m_lstUserSchemes) {
        std::vector<unsigned char> data;
        for (COLORREF c : rec.clr)
            PutInt32(data, c);
        if (!CRudevaVidov::GetInstance()->SavUserLayoutBlobInfo(kBlobColorScheme, rec.strName, rec.nId, rec.nExtra,
                                                                data.data(), static_cast<int>(kSchemeBytes)))
            return 0;
    }
    return 1;
}

// ---- fonts and integer settings ------------------------------------------------------------------------------

std::vector<unsigned char> CConfig::FontsToBlob() const {
    std::vector<unsigned char> out;
    for (const LOGFONTW& lf : m_lfFonts)
        WriteFont(out, lf);
    return out;
}

// Only whole 92-byte records are used: 500 bytes replace fonts 0 to 4 and the last 40 bytes are
// ignored. Fonts past the end of the blob stay, so user fonts loaded over the defaults replace
// just the ones they hold, apart from font 9 below.
void CConfig::FontsFromBlob(const std::vector<unsigned char>& blob) {
    const std::size_t n = std::min<std::size_t>(blob.size() / kFontBytes, CONFIG_FONT_COUNT);
    for (std::size_t i = 0; i < n; ++i)
        m_lfFonts[i] = ReadFont(blob.data() + i * kFontBytes);
    // Font 9 gets this height and weight after any non-empty blob, whatever the blob says, but
    // keeps its face and other fields. A negative height asks for character height rather than
    // cell height, and 400 is normal weight.
    m_lfFonts[9].lfHeight = -14;
    m_lfFonts[9].lfWeight = 400;
}

int CConfig::LoadDefaultFonts() {
    const std::vector<unsigned char> blob = LoadDefaultBlob(kBlobFonts);
    if (blob.empty())
        return 0;
    FontsFromBlob(blob);
    return 1;
}

int CConfig::LoadUserFonts() {
    const std::vector<unsigned char> blob = LoadUserBlob(kBlobFonts);
    if (blob.empty())
        return 0;
    FontsFromBlob(blob);
    return 1;
}

std::vector<unsigned char> CConfig::IntSettingsToBlob() const {
    std::vector<unsigned char> out;
    for (int v : m_nIntSettings)
        PutInt32(out, static_cast<std::uint32_t>(v));
    return out;
}

int CConfig::LoadIntSettings() {
    const std::vector<unsigned char> blob = LoadUserBlob(kBlobIntSettings);
    if (blob.empty())
        return 0;
    const std::size_t n = std::min<std::size_t>(blob.size() / 4, CONFIG_INT_SETTINGS);
    for (std::size_t i = 0; i < n; ++i) {
        // These four settings are held at 1 whatever was stored, but only when the blob reaches
        // them: 20 bytes give n = 5, so setting 1 is forced while 6, 8 and 12 keep their earlier
        // values. An absent blob forces none.
        const bool forced = i == 1 || i == 6 || i == 8 || i == 12;
        m_nIntSettings[i] = forced ? 1 : static_cast<int>(GetInt32(blob.data() + 4 * i));
    }
    return 1;
}

// ---- text slots ----------------------------------------------------------------------------------------------

int CConfig::LoadStringSlots() {
    const std::vector<unsigned char> blob = LoadUserBlob(kBlobTextSlots);
    if (blob.empty())
        return 0;
    // Slots beyond the end of a short blob keep their values; a slot's text is at most 511 bytes.
    for (int i = 0; i < CONFIG_TEXT_SLOTS; ++i) {
        const std::size_t off = kTextSlotBytes * static_cast<std::size_t>(i);
        // A slot is read only when all its 512 bytes are there: a blob of 1300 bytes fills slots 0
        // and 1, and slot 2, which would need 1536, ends the loop.
        if (off + kTextSlotBytes > blob.size())
            break;
        const char* p = reinterpret_cast<const char*>(blob.data() + off);
        // The search stops one byte before the slot's end, so a slot without a null still gives a
        // bounded text and does not run into the next one.
        const std::size_t len = static_cast<std::size_t>(std::find(p, p + kTextSlotBytes - 1, '\0') - p);
        m_strTextSlots[i] = AnsiToCString(std::string_view(p, len));
    }
    return 1;
}

int CConfig::SaveStringSlots() {
    // The buffer starts as zeros and each text is cut to 511 bytes, so the slot's last byte stays
    // 0 and LoadStringSlots finds an end. All 20 slots are written, 10240 bytes, and an empty text
    // clears what was stored before.
    std::vector<unsigned char> data(kTextSlotBytes * CONFIG_TEXT_SLOTS, 0);
    for (int i = 0; i < CONFIG_TEXT_SLOTS; ++i) {
        std::string bytes = CStringToAnsi(m_strTextSlots[i]);
        if (bytes.size() > kTextSlotBytes - 1)
            bytes.resize(kTextSlotBytes - 1);
        std::memcpy(data.data() + kTextSlotBytes * static_cast<std::size_t>(i), bytes.data(), bytes.size());
    }
    return SaveUserBlob(kBlobTextSlots, data) ? 1 : 0;
}

// ---- database version ----------------------------------------------------------------------------------------

int CConfig::CheckUserDbVersion() {
    // A missing or short blob counts as version 0. Result 1 tells the caller that the stored
    // version is below 9: a stored 8 gives 1 and m_nUserDbVersion becomes 9, while 9 or more gives
    // 0. Only the member is raised here; the new number is not written to the blob.
    const std::vector<unsigned char> blob = LoadUserBlob(kBlobDbVersion);
    m_nUserDbVersion = blob.size() >= 4 ? static_cast<int>(GetInt32(blob.data())) : 0;
    if (m_nUserDbVersion < CONFIG_USER_DB_VERSION) {
        m_nUserDbVersion = CONFIG_USER_DB_VERSION;
        return 1;
    }
    return 0;
}

std::vector<unsigned char> IntToBlob(int value) {
    std::vector<unsigned char> out;
    PutInt32(out, static_cast<std::uint32_t>(value));
    return out;
}

std::unique_ptr<unsigned char[]> CConfig::LoadDefaultParamBlob(int& size) const {
    return OwnedCopy(LoadDefaultBlob(1), size);
}

std::unique_ptr<unsigned char[]> CConfig::LoadUserLayoutBlob(const CString& name, int& size) const {
    return OwnedCopy(ReadLayoutBlob(true, 1, name), size);
}

// ---- period list ---------------------------------------------------------------------------------------------

void CConfig::LoadPeriodOrder() {
    m_vecPeriods.clear();
    const std::vector<unsigned char> blob = LoadUserBlob(kBlobPeriods);
    // Twenty bytes give two entries; the last four are no whole record and are dropped. Kinds are
    // neither checked nor compared, so a repeated kind gives two entries.
    for (std::size_t off = 0; off + kPeriodBytes <= blob.size(); off += kPeriodBytes) {
        PeriodEntry e;
        e.nKind = static_cast<int>(GetInt32(blob.data() + off));
        e.nVisible = static_cast<int>(GetInt32(blob.data() + off + 4));
        m_vecPeriods.push_back(e);
    }
    // Taken for an absent blob and also for one shorter than a record. The order here becomes the
    // order of the list. Names stay empty until RefreshTexts runs, for stored and default entries
    // alike.
    if (m_vecPeriods.empty()) {
        static const int kDefault[][2] = {{0, 0},  {35, 1}, {36, 1}, {1, 1}, {2, 1},  {3, 1},  {4, 1}, {37, 1},
                                          {38, 1}, {5, 1},  {6, 1},  {7, 1}, {16, 0}, {17, 0}, {15, 0}};
        for (const auto& p : kDefault)
            m_vecPeriods.push_back(PeriodEntry{p[0], p[1], CString()});
    }
}

void CConfig::SavePeriodOrder() {
    // An empty list would be read back as the defaults, so nothing is written and the stored order
    // survives.
    if (m_vecPeriods.empty())
        return;
    std::vector<unsigned char> data;
    for (const PeriodEntry& e : m_vecPeriods) {
        PutInt32(data, static_cast<std::uint32_t>(e.nKind));
        PutInt32(data, static_cast<std::uint32_t>(e.nVisible));
    }
    SaveUserBlob(kBlobPeriods, data);
}

// Call it once the period and hot-key lists are loaded, since it names just the records that are
// in them at that moment.
void CConfig::RefreshTexts() {
    const int lang = CLangPublic::GetInstance()->m_nLangType;
    // A Chinese name mode follows the language as at start-up: traditional names under the traditional interface,
    // simplified ones under any other, so English shows the same names whichever language came before it.
    if (m_nNameMode == 0 || m_nNameMode == 1)
        m_nNameMode = lang == 1 ? 1 : 0;
    if (const auto select = GetCoreHooks().selectNameLanguage)
        select(m_nNameMode);
    for (HotKeyRecord* rec : m_lstHotKeys)
        SetHotKeyText(rec->szName, 20, HotKeyNameForId(rec->nId));
    for (PeriodEntry& e : m_vecPeriods)
        e.strName = PeriodName(e.nKind);
}

// ---- report-column layouts -----------------------------------------------------------------------------------

void CConfig::LoadColumnLayouts(int blob) {
    const CoreHooks& hooks = GetCoreHooks();
    if (!hooks.getStoredColumns || !hooks.setStoredColumns || !hooks.getStoredColumns(blob, nullptr))
        return;
    const std::vector<unsigned char> data = LoadUserBlob(blob);
    if (data.empty())
        return;
    if (data.size() < kColumnBytes) {
        WriteLog(1, u"column layout blob %d: %d bytes, shorter than one column; the default columns stay", blob,
                 static_cast<int>(data.size()));
        return;
    }
    if (data.size() % kColumnBytes != 0)
        WriteLog(1, u"column layout blob %d: %d bytes, the incomplete last column is ignored", blob,
                 static_cast<int>(data.size()));
    // Each record is the column's field and then its width, as SaveColumnLayouts writes them; 20
    // bytes give two columns. The layout is built in full first, so the hook gets one finished
    // list.
    ColumnLayout columns;
    for (std::size_t off = 0; off + kColumnBytes <= data.size(); off += kColumnBytes)
        columns.emplace_back(static_cast<int>(GetInt32(data.data() + off)),
                             static_cast<int>(GetInt32(data.data() + off + 4)));
    hooks.setStoredColumns(blob, columns);
}

void CConfig::SaveColumnLayouts() {
    const CoreHooks& hooks = GetCoreHooks();
    if (!hooks.marketListKeys || !hooks.getStoredColumns)
        return;
    // The keys from this hook decide which blobs are written, while the columns themselves come
    // from getStoredColumns. The blob of a list that is not among the keys is left as it was
    // stored.
    for (const int listKey : hooks.marketListKeys()) {
        const int key = listKey & 0xFFFFFF;
        const auto it = std::find_if(std::begin(kColumnBlobKeys), std::end(kColumnBlobKeys),
                                     [key](const ColumnBlobKey& k) { return k.key == key; });
        if (it == std::end(kColumnBlobKeys))
            continue;
        ColumnLayout columns;
        if (!hooks.getStoredColumns(it->blob, &columns) || columns.empty())
            continue; // an empty list would be read back as no layout: nothing to keep
        std::vector<unsigned char> data;
        for (const auto& [field, width] : columns) {
            PutInt32(data, static_cast<std::uint32_t>(field));
            PutInt32(data, static_cast<std::uint32_t>(width));
        }
        SaveUserBlob(it->blob, data);
    }
}

// ---- chart period list ---------------------------------------------------------------------------------------

std::vector<int> CConfig::GetChartPeriodKeys() {
    // 25 tick, 35 one minute, 1 to 8 five minutes to year.
    return {25, 35, 1, 2, 3, 4, 5, 6, 7, 8};
}
