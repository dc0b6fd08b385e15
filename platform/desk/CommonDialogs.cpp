// The common dialogs: file open and save, colour, font and folder, over Qt's dialogs.

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>

#include "platform/ControlStyles.h"
#include "platform/Desktop.h"
#include "platform/Gdi.h"
#include "platform/desk/DeskInternal.h"
#include "platform/wnd/WndInternal.h"

namespace {

// Runs Qt's modal dialogs behind the file, colour, font and folder interfaces. A constructor
// records the request; DoModal translates it for Qt, blocks until the dialog closes and, once
// accepted, stores the result that the getters read. Cancelling leaves the stored values as they
// were, and BrowseForFolder likewise leaves the caller's folder alone.
QWidget* ParentWidget(CWnd* pWnd) { return pWnd ? wndimpl::WidgetOf(pWnd) : nullptr; }

// "Text files (*.txt)|*.txt|All files (*.*)|*.*||" to Qt's "Text files (*.txt);;All files (*)".
QString QtFilter(const CString& filter) {
    const QStringList parts = desk::ToQ(filter).split('|');
    QStringList out;
    // Takes description and pattern in pairs. "Text|*.txt;*.log||" splits into four parts, the
    // last two empty: the first pair becomes "Text (*.txt *.log)" and the empty description ends
    // the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        if (desc.isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // In Qt "*.*" would match only names with a dot, so it becomes "*" to cover all files.
        patterns.replace("*.*", "*");
        const int paren = desc.lastIndexOf('(');
        // Drops the description's own closing bracket group, since the patterns are appended in
        // brackets next. One that begins with the bracket is kept, as nothing would remain of it.
        if (paren > 0 && desc.endsWith(')')) desc = desc.left(paren).trimmed();
        out << desc + " (" + patterns.trimmed() + ")";
    }
    return out.join(";;");
}

} // namespace

// Null strings are stored as empty ones, and DoModal leaves Qt's default in place for each empty
// setting.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog), m_strDefExt(lpszDefExt ? lpszDefExt : u""),
      m_strFileName(lpszFileName ? lpszFileName : u""), m_strFilter(lpszFilter ? lpszFilter : u""),
      m_dwFlags(dwFlags), m_pParent(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
    QFileDialog dlg(ParentWidget(m_pParent));
    dlg.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(m_bOpen ? ((m_dwFlags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                            : QFileDialog::AnyFile);
    // Qt's option is the negative of the flag: without OFN_OVERWRITEPROMPT an existing file is
    // accepted silently.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(m_dwFlags & OFN_OVERWRITEPROMPT));
    if (!m_strFilter.IsEmpty()) dlg.setNameFilter(QtFilter(m_strFilter));
    if (!m_strDefExt.IsEmpty()) dlg.setDefaultSuffix(desk::ToQ(m_strDefExt));
    if (!m_strInitialDir.IsEmpty()) dlg.setDirectory(desk::ToQ(m_strInitialDir));
    // Comes after setDirectory so that a bare file name is taken within the initial folder.
    if (!m_strFileName.IsEmpty()) dlg.selectFile(desk::ToQ(m_strFileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return IDCANCEL;
    // Only the first file is kept, even when several were selected.
    m_strPath = desk::FromQ(dlg.selectedFiles().first());
    return IDOK;
}

CString CFileDialog::GetPathName() const { return m_strPath; }
CString CFileDialog::GetFileName() const { return desk::FromQ(QFileInfo(desk::ToQ(m_strPath)).fileName()); }
// The part after the last dot, without the dot: "a.tar.gz" gives "gz".
CString CFileDialog::GetFileExt() const { return desk::FromQ(QFileInfo(desk::ToQ(m_strPath)).suffix()); }
CString CFileDialog::GetFolderPath() const { return desk::FromQ(QFileInfo(desk::ToQ(m_strPath)).absolutePath()); }

CColorDialog::CColorDialog(COLORREF clrInit, DWORD, CWnd* pParentWnd) : m_color(clrInit), m_pParent(pParentWnd) {}

INT_PTR CColorDialog::DoModal() {
    const QColor c = QColorDialog::getColor(QColor(GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)),
                                            ParentWidget(m_pParent));
    // Qt reports a cancelled picker as an invalid colour.
    if (!c.isValid()) return IDCANCEL;
    m_color = RGB(c.red(), c.green(), c.blue());
    return IDOK;
}

struct CFontDialog::Impl {
    // Holds the initial font and, after an accepted dialog, the chosen one, so a second DoModal
    // starts from the last choice.
    LOGFONTW lf{};
    CWnd* parent = nullptr;
    DWORD flags = 0;
    COLORREF color = 0;
};

CFontDialog::CFontDialog(const LOGFONTW* lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd)
    : m_impl(std::make_unique<Impl>()) {
    if (lplfInitial) m_impl->lf = *lplfInitial;
    m_impl->parent = pParentWnd;
    m_impl->flags = dwFlags;
}

void CFontDialog::SetColor(COLORREF cr) { m_impl->color = cr; }
COLORREF CFontDialog::GetColor() const { return m_impl->color; }

CFontDialog::~CFontDialog() = default;

INT_PTR CFontDialog::DoModal() {
    LOGFONTW& lf = m_impl->lf;
    QFont initial(desk::ToQ(MapFontFace(lf.lfFaceName)));
    if (lf.lfHeight != 0) initial.setPixelSize(std::abs(static_cast<int>(lf.lfHeight)));
    // Weight 0 means no preference and becomes 400; others are held to 100 to 900, so 1000 becomes
    // 900.
    initial.setWeight(static_cast<QFont::Weight>(lf.lfWeight ? std::clamp<int>(lf.lfWeight, 100, 900) : 400));
    initial.setItalic(lf.lfItalic != 0);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, ParentWidget(m_impl->parent));
    if (!ok) return IDCANCEL;
    // A font sized in points has no pixel size, so it is converted at 96 dpi and rounded: 12 pt
    // gives 16 pixels, 10 pt gives 13.
    const int pixels = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * 96.0 / 72.0 + 0.5);
    // A negative lfHeight denotes character height, not cell height.
    lf.lfHeight = -pixels;
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfUnderline = f.underline() ? 1 : 0;
    lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    // Leaves room for the terminator, which the zero fill below provides.
    const QString face = f.family().left(LF_FACESIZE - 1);
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
    std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), lf.lfFaceName);
    // The effects' text colour: the font picker has none, so a colour picker follows it; closing that one
    // keeps the colour.
    if (m_impl->flags & CF_EFFECTS) {
        const COLORREF cr = m_impl->color;
        const QColor c = QColorDialog::getColor(QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)),
                                                ParentWidget(m_impl->parent));
        if (c.isValid()) m_impl->color = RGB(c.red(), c.green(), c.blue());
    }
    return IDOK;
}

void CFontDialog::GetCurrentFont(LOGFONTW* lplf) const {
    if (lplf) *lplf = m_impl->lf;
}

CString CFontDialog::GetFaceName() const { return CString(m_impl->lf.lfFaceName); }

// In tenths of a point: 16 pixels give 16 * 720 / 96 = 120, that is 12 pt.
int CFontDialog::GetSize() const { return std::abs(static_cast<int>(m_impl->lf.lfHeight)) * 720 / 96; }

BOOL BrowseForFolder(CWnd* pParent, const CString& title, CString& folder) {
    const QString dir = QFileDialog::getExistingDirectory(ParentWidget(pParent), desk::ToQ(title), desk::ToQ(folder));
    if (dir.isEmpty()) return FALSE;
    folder = desk::FromQ(dir);
    return TRUE;
}
