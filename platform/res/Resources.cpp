// Lookups in the resource tables generated from res/ (tools/resgen).

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <atomic>

#include "platform/Image.h"
#include "platform/PlatformLog.h"
#include "platform/Resources.h"
#include "platform/ToolBarResource.h"
#include "platform/res/ResourceData.h"

namespace {

// Holds the enum as the plain integer that StringTable::language is compared with. Being atomic,
// it can be read by a lookup on another thread while SetResourceLanguage stores a new value.
std::atomic<int> g_language{static_cast<int>(ResourceLanguage::Neutral)};

// Binary search, so the table must be sorted by ascending id or existing entries are missed.
// lower_bound gives the first entry whose id is not below the wanted one; an absent id lands on
// its successor or on the end, and both become null. With ids 10, 20 and 30, a search for 15 stops
// at 20 and returns null.
template <class T> const T* FindById(const T* table, int count, UINT id) {
    const T* end = table + count;
    const T* it = std::lower_bound(table, end, id, [](const T& e, UINT v) { return e.id < v; });
    return it != end && it->id == id ? it : nullptr;
}

// Searches just the first table of the language; falling back to another language is left to
// LookUpString.
const resdata::StringEntry* FindString(int language, UINT id) {
    for (int i = 0; i < resdata::kStringTableCount; ++i) {
        const resdata::StringTable& t = resdata::kStringTables[i];
        if (t.language == language) return FindById(t.entries, t.count, id);
    }
    return nullptr;
}

// The current language's text, else the neutral one's; null when neither has it.
const char16_t* LookUpString(UINT id) {
    const int lang = g_language.load();
    const resdata::StringEntry* e = FindString(lang, id);
    // Skipped for Neutral, whose table has just been searched.
    if (!e && lang != static_cast<int>(ResourceLanguage::Neutral))
        e = FindString(static_cast<int>(ResourceLanguage::Neutral), id);
    return e ? e->text : nullptr;
}

} // namespace

// The result points into the generated table, so the caller must not free it. A miss is logged and
// gives null.
const DialogTemplate* FindDialogTemplate(UINT nIDTemplate) {
    const DialogTemplate* t = FindById(resdata::kDialogs, resdata::kDialogCount, nIDTemplate);
    if (!t) PlatformLog("resource: no dialog template %u", nIDTemplate);
    return t;
}

const MenuTemplate* FindMenuTemplate(UINT nIDResource) {
    const MenuTemplate* t = FindById(resdata::kMenus, resdata::kMenuCount, nIDResource);
    if (!t) PlatformLog("resource: no menu %u", nIDResource);
    return t;
}

const AcceleratorTable* FindAcceleratorTable(UINT nIDResource) {
    const AcceleratorTable* t = FindById(resdata::kAccelerators, resdata::kAcceleratorCount, nIDResource);
    if (!t) PlatformLog("resource: no accelerator table %u", nIDResource);
    return t;
}

const ToolBarTemplate* FindToolBarTemplate(UINT nIDResource) {
    const ToolBarTemplate* t = FindById(resdata::kToolBars, resdata::kToolBarCount, nIDResource);
    if (!t) PlatformLog("resource: no tool bar %u", nIDResource);
    return t;
}

// The first match in table order wins. Both sides are cut down to the shift, control and alt bits:
// other flags make no difference, but an extra modifier does, so an entry for Ctrl+S does not
// answer Ctrl+Shift+S. 0 means no match or no table.
WORD FindAcceleratorCommand(const AcceleratorTable* table, UINT nVirtKey, BYTE modifiers) {
    if (!table) return 0;
    const BYTE wanted = modifiers & (FSHIFT | FCONTROL | FALT);
    for (int i = 0; i < table->count; ++i) {
        const ACCEL& a = table->entries[i];
        if (a.key == nVirtKey && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == wanted) return a.cmd;
    }
    return 0;
}

// Sets the language of the string lookups, then Qt's default locale and Qt's own translation.
// Before the application object exists the translation part is left out, so it needs another call
// afterwards.
void SetResourceLanguage(ResourceLanguage lang) {
    g_language.store(static_cast<int>(lang));
    QLocale locale = QLocale::system();
    QString translation;
    switch (lang) {
    case ResourceLanguage::SimplifiedChinese:
        locale = QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
        translation = "qtbase_zh_CN";
        break;
    case ResourceLanguage::TraditionalChinese:
        locale = QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
        translation = "qtbase_zh_TW";
        break;
    case ResourceLanguage::English:
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
        break;
    // Keeps the system locale chosen above.
    case ResourceLanguage::Neutral:
        break;
    }
    QLocale::setDefault(locale);
    // The toolkit's own words; without its translation files they stay English, which is logged once.
    static QTranslator* s_translator = nullptr; // interface thread; lives with the application
    if (!QCoreApplication::instance())
        return;
    // Dropped even when the new language has no translation file, so a change from Chinese to
    // English leaves no Chinese button texts behind.
    if (s_translator) {
        QCoreApplication::removeTranslator(s_translator);
        delete s_translator;
        s_translator = nullptr;
    }
    if (translation.isEmpty())
        return;
    auto* translator = new QTranslator;
    if (translator->load(translation, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        s_translator = translator;
        return;
    }
    delete translator;
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        PlatformLog("no toolkit translation %s: the common dialogs' buttons stay English", translation.toUtf8().constData());
    }
}

ResourceLanguage GetResourceLanguage() { return static_cast<ResourceLanguage>(g_language.load()); }

CString LoadResString(UINT nID) {
    CString s;
    AfxLoadString(nID, s);
    return s;
}

// A missing id empties the caller's string, so no earlier text is left in it.
BOOL AfxLoadString(UINT nID, CString& rString) {
    const char16_t* text = LookUpString(nID);
    if (!text) {
        PlatformLog("resource: no string %u", nID);
        rString.Empty();
        return FALSE;
    }
    rString = CString(text);
    return TRUE;
}

// Copies at most nBufferMax - 1 characters and adds the closing zero: with nBufferMax 4, "Hello"
// becomes "Hel" and 3 is returned. For an unknown id the buffer holds an empty string.
int LoadString(HANDLE, UINT uID, LPTSTR lpBuffer, int nBufferMax) {
    if (!lpBuffer || nBufferMax <= 0) return 0;
    lpBuffer[0] = 0;
    const char16_t* text = LookUpString(uID);
    if (!text) {
        PlatformLog("resource: no string %u", uID);
        return 0;
    }
    int n = 0;
    while (text[n] && n < nBufferMax - 1) {
        lpBuffer[n] = text[n];
        ++n;
    }
    lpBuffer[n] = 0;
    return n;
}

// Hands out a pointer into the table, not a copy. Either out pointer may be null; on a miss
// neither is written.
BOOL FindResourceImage(UINT nID, const BYTE** ppData, std::size_t* pSize) {
    const resdata::ImageEntry* e = FindById(resdata::kImages, resdata::kImageCount, nID);
    if (!e) {
        PlatformLog("resource: no image %u", nID);
        return FALSE;
    }
    if (ppData) *ppData = e->data;
    if (pSize) *pSize = e->size;
    return TRUE;
}

// Unlike FindResourceImage, a miss is not logged here.
int GetResourceImageFrames(UINT nID) {
    const resdata::ImageEntry* e = FindById(resdata::kImages, resdata::kImageCount, nID);
    return e ? e->frames : 0;
}

void RegisterResourceImages() {
    // Every image here is PNG data, which the loaders decode whatever type the caller names.
    SetImageResourceSource([](UINT nID, const char*, std::vector<std::uint8_t>& bytes) {
        const resdata::ImageEntry* e = FindById(resdata::kImages, resdata::kImageCount, nID);
        if (!e) return false;
        bytes.assign(e->data, e->data + e->size);
        return true;
    });
}
