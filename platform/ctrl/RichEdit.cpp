// Rich edit over a text edit: character formats on ranges, positions, undo, clipboard and events.

#include <unordered_map>

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/ctrl/CtrlInternal.h"

namespace {

// Drives a QTextEdit from rich edit calls and sends the widget's signals back to the parent as
// notifications filtered by m_eventMask. Selection and format calls take one of two paths:
// normally they act on the widget's own cursor, but between WM_SETREDRAW FALSE and TRUE they act
// on a cursor kept in Batches(), which is handed to the widget at the end. Positions count a
// paragraph break as one character, so ReplaceSel and WM_SETTEXT fold CR LF to LF, and WM_GETTEXT
// widens it again.
QTextEdit* Edit(const CRichEditCtrl* r) { return ctrl::WidgetAs<QTextEdit>(r); }

// CHARFORMAT heights are in twips: a yHeight of 210 is 10.5 points.
constexpr int kTwipsPerPoint = 20;

// While a rich edit's redrawing is off (WM_SETREDRAW FALSE) its selection and format changes go to a cursor of
// their own inside one edit block: the document lays itself out once, when redrawing comes back on, and the
// selection reaches the widget then. Interface thread only.
std::unordered_map<const CRichEditCtrl*, QTextCursor>& Batches() {
    static std::unordered_map<const CRichEditCtrl*, QTextCursor> batches;
    return batches;
}

// Null means redrawing is on and the widget's own cursor counts. The pointer is into the map, so
// it is good only until that control's entry is erased.
QTextCursor* BatchOf(const CRichEditCtrl* r) {
    auto it = Batches().find(r);
    return it == Batches().end() ? nullptr : &it->second;
}

// Every character of the cursor's selection already carries the format's properties: merging it would change
// nothing but still cost a pass over the document's layout.
bool AlreadyFormatted(const QTextCursor& c, const QTextCharFormat& f) {
    const int from = c.selectionStart(), to = c.selectionEnd();
    // Only properties set in the format are compared; a merge leaves the others alone, so they may
    // differ freely.
    const QMap<int, QVariant> wanted = f.properties();
    for (QTextBlock b = c.document()->findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments that merely touch the selection do not count: for 5 to 10, one covering 0
            // to 5 and one starting at 10 are both skipped.
            if (fragment.position() + fragment.length() <= from || fragment.position() >= to)
                continue;
            const QTextCharFormat have = fragment.charFormat();
            for (auto p = wanted.cbegin(); p != wanted.cend(); ++p)
                if (have.property(p.key()) != p.value())
                    return false;
        }
    return true;
}

// The anchor goes to the start and the caret to the end, both held within len. With len 10, (3,
// -1) selects 3 to 10 and (20, 25) leaves the caret at 10. A negative start only drops the
// selection.
void SelectOn(QTextCursor& c, int len, long nStartChar, long nEndChar) {
    if (nStartChar < 0) {
        c.clearSelection();
        return;
    }
    c.setPosition(std::min<int>(nStartChar, len));
    c.setPosition((nEndChar < 0 || nEndChar > len) ? len : static_cast<int>(nEndChar), QTextCursor::KeepAnchor);
}

// Sets just the attributes named in dwMask. The rest stay unset in the result, so merging it keeps
// what the text already has.
QTextCharFormat ToQt(const CHARFORMAT& cf) {
    QTextCharFormat f;
    if (cf.dwMask & CFM_BOLD) f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (cf.dwMask & CFM_ITALIC) f.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (cf.dwMask & CFM_UNDERLINE) f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    if (cf.dwMask & CFM_STRIKEOUT) f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR))
        f.setForeground(QColor(GetRValue(cf.crTextColor), GetGValue(cf.crTextColor), GetBValue(cf.crTextColor)));
    if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) f.setFontPointSize(static_cast<double>(cf.yHeight) / kTwipsPerPoint);
    if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0])
        f.setFontFamilies({ctrl::ToQ(MapFontFace(cf.szFaceName))});
    return f;
}

} // namespace

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CRichEditCtrl::CreatePeerWidget(QWidget* parent) {
    auto* edit = new QTextEdit(parent);
    const DWORD style = GetStyle();
    // Pasted or dropped text comes in plain; formats are applied through the control's methods.
    edit->setAcceptRichText(false);
    edit->setReadOnly(style & ES_READONLY);
    // Lines wrap at the widget's width only for a multiline control without a horizontal scroll
    // bar.
    edit->setLineWrapMode((style & ES_MULTILINE) && !(style & WS_HSCROLL) ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    edit->setFrameStyle((style & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    CString text;
    GetWindowText(text);
    edit->setPlainText(ctrl::ToQ(text));
    return edit;
}

void CRichEditCtrl::ConnectPeer() {
    QTextEdit* edit = Edit(this);
    HWND self = m_hWnd;
    // The window handle is checked before any member is read, as the signal may come when the
    // window is gone. The mask is read at each signal, so SetEventMask takes effect at once.
    QObject::connect(edit, &QTextEdit::textChanged, edit, [this, self]() {
        if (IsWindow(self) && (m_eventMask & ENM_CHANGE)) NotifyCommand(EN_CHANGE);
    });
    QObject::connect(edit, &QTextEdit::cursorPositionChanged, edit, [this, self, edit]() {
        if (!IsWindow(self) || !(m_eventMask & ENM_SELCHANGE)) return;
        SELCHANGE sc{};
        sc.chrg.cpMin = edit->textCursor().selectionStart();
        sc.chrg.cpMax = edit->textCursor().selectionEnd();
        NotifyParent(&sc.nmhdr, EN_SELCHANGE);
    });
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
    QTextEdit* e = Edit(this);
    if (!e) return;
    // characterCount includes the final paragraph separator, so an empty document counts 1 and
    // gives a length of 0.
    const int len = e->document()->characterCount() - 1;
    // While a batch is open the widget's cursor stays where it was, and no cursor signal is
    // raised.
    if (QTextCursor* batch = BatchOf(this)) {
        SelectOn(*batch, len, nStartChar, nEndChar);
        return;
    }
    QTextCursor c = e->textCursor();
    SelectOn(c, len, nStartChar, nEndChar);
    e->setTextCursor(c);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
    QTextEdit* e = Edit(this);
    const QTextCursor* batch = BatchOf(this);
    const QTextCursor c = batch ? *batch : (e ? e->textCursor() : QTextCursor());
    nStartChar = e ? c.selectionStart() : 0;
    nEndChar = e ? c.selectionEnd() : 0;
}

void CRichEditCtrl::ReplaceSel(LPCTSTR lpszNewText, BOOL) {
    if (QTextEdit* e = Edit(this)) {
        QString t = ctrl::ToQ(lpszNewText);
        t.replace("\r\n", "\n");
        e->textCursor().insertText(t);
    }
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
    QTextEdit* e = Edit(this);
    if (!e) return FALSE;
    // A change of format is no change of text: no EN_CHANGE, as on Windows.
    const QSignalBlocker quiet(e);
    if (QTextCursor* batch = BatchOf(this)) {
        const QTextCharFormat f = ToQt(cf);
        if (batch->hasSelection() && !AlreadyFormatted(*batch, f))
            batch->mergeCharFormat(f);
        return TRUE;
    }
    QTextCursor c = e->textCursor();
    // With nothing selected, the format is set for the text typed next.
    if (c.hasSelection())
        c.mergeCharFormat(ToQt(cf));
    else
        e->mergeCurrentCharFormat(ToQt(cf));
    return TRUE;
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
    QTextEdit* e = Edit(this);
    if (!e) return FALSE;
    const QSignalBlocker quiet(e);
    // A separate cursor spans the document, so the user's selection is not disturbed. The second
    // merge, on the widget, covers text typed afterwards.
    QTextCursor all(e->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(ToQt(cf));
    e->mergeCurrentCharFormat(ToQt(cf));
    return TRUE;
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
    QTextEdit* e = Edit(this);
    if (!e) return 0;
    const QTextCursor* batch = BatchOf(this);
    // Qt reports the format of the character before the cursor's position, so one character
    // answers for the whole selection.
    const QTextCharFormat f = batch ? batch->charFormat() : e->textCursor().charFormat();
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE;
    cf.dwEffects = 0;
    if (f.fontWeight() >= QFont::Bold) cf.dwEffects |= CFE_BOLD;
    if (f.fontItalic()) cf.dwEffects |= CFE_ITALIC;
    if (f.fontUnderline()) cf.dwEffects |= CFE_UNDERLINE;
    if (f.fontStrikeOut()) cf.dwEffects |= CFE_STRIKEOUT;
    const QColor c = f.foreground().color();
    cf.crTextColor = RGB(c.red(), c.green(), c.blue());
    cf.yHeight = static_cast<LONG>(f.fontPointSize() * kTwipsPerPoint);
    return cf.dwMask;
}

int CRichEditCtrl::CharFromPos(CPoint pt) const {
    QTextEdit* e = Edit(this);
    if (!e) return 0;
    // Points come in relative to the whole widget, but Qt looks up text relative to the viewport
    // inside the frame. PosFromChar maps the other way.
    const QPoint vp = e->viewport()->mapFrom(e, QPoint(pt.x, pt.y));
    const int pos = e->cursorForPosition(vp).position();
    const int line = e->document()->findBlock(pos).blockNumber();
    // The low word is the character position and the high word the zero-based paragraph number.
    return MAKELONG(pos, line);
}

CPoint CRichEditCtrl::PosFromChar(UINT nChar) const {
    QTextEdit* e = Edit(this);
    if (!e) return CPoint(0, 0);
    QTextCursor c(e->document());
    // An index past the end gives the place just after the last character.
    c.setPosition(std::min<int>(static_cast<int>(nChar), e->document()->characterCount() - 1));
    const QPoint p = e->viewport()->mapTo(e, e->cursorRect(c).topLeft());
    return CPoint(p.x(), p.y());
}

int CRichEditCtrl::GetTextLength() const {
    QTextEdit* e = Edit(this);
    return e ? e->document()->characterCount() - 1 : 0;
}

CString CRichEditCtrl::GetTextRange(int nFirst, int nLast) const {
    QTextEdit* e = Edit(this);
    if (!e) return CString();
    const QString all = e->toPlainText();
    const int len = static_cast<int>(all.size());
    // The range excludes nLast, and a negative nLast means the end. With 10 characters, (4, -1)
    // returns six and (4, 2) returns none, since the end is never taken below the start.
    const int a = std::clamp(nFirst, 0, len), b = (nLast < 0 || nLast > len) ? len : std::max(nLast, a);
    return ctrl::FromQ(all.mid(a, b - a));
}

int CRichEditCtrl::LineFromChar(int nIndex) const {
    QTextEdit* e = Edit(this);
    if (!e) return 0;
    // A negative index asks for the caret's line. Lines here are paragraphs; the rows made by
    // wrapping are not counted, nor are they in GetLineCount.
    const int pos = nIndex < 0 ? e->textCursor().position() : nIndex;
    return e->document()->findBlock(pos).blockNumber();
}

int CRichEditCtrl::GetLineCount() const {
    QTextEdit* e = Edit(this);
    return e ? e->document()->blockCount() : 0;
}

BOOL CRichEditCtrl::Undo() {
    QTextEdit* e = Edit(this);
    if (!e || !e->document()->isUndoAvailable()) return FALSE;
    e->undo();
    return TRUE;
}

BOOL CRichEditCtrl::CanUndo() const {
    QTextEdit* e = Edit(this);
    return e && e->document()->isUndoAvailable();
}

void CRichEditCtrl::EmptyUndoBuffer() {
    if (QTextEdit* e = Edit(this)) e->document()->clearUndoRedoStacks();
}

void CRichEditCtrl::Copy() {
    if (QTextEdit* e = Edit(this)) e->copy();
}
void CRichEditCtrl::Cut() {
    if (QTextEdit* e = Edit(this)) e->cut();
}
void CRichEditCtrl::Paste() {
    if (QTextEdit* e = Edit(this)) e->paste();
}
void CRichEditCtrl::Clear() {
    // Unlike Cut, this leaves the clipboard alone.
    if (QTextEdit* e = Edit(this)) e->textCursor().removeSelectedText();
}

BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly) {
    // The style bit is changed even when there is no widget, because CreatePeerWidget reads it to
    // set the initial state.
    ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0);
    if (QTextEdit* e = Edit(this)) e->setReadOnly(bReadOnly);
    return TRUE;
}

DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask) {
    // The old mask is returned so that a caller can silence events and restore them later.
    const DWORD old = m_eventMask;
    m_eventMask = dwEventMask;
    return old;
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
    if (QTextEdit* e = Edit(this)) {
        QPalette p = e->palette();
        // Base is the palette role behind the text; with bSysColor set, cr is ignored and white is
        // used.
        p.setColor(QPalette::Base, bSysColor ? QColor(Qt::white) : QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
        e->setPalette(p);
    }
    return cr;
}

LRESULT CRichEditCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETREDRAW:
        if (QTextEdit* e = Edit(this)) {
            // Repeated FALSE messages do not nest: the first opens the batch, later ones change
            // nothing, and a single TRUE closes it.
            if (!wParam && !BatchOf(this)) {
                // The batch starts from the widget's current selection, so a format change without
                // a SetSel before it still hits the right text.
                QTextCursor& batch = Batches()[this] = e->textCursor();
                batch.beginEditBlock();
            } else if (wParam) {
                if (QTextCursor* batch = BatchOf(this)) {
                    // The cursor is copied out first because erasing destroys the stored one. With
                    // the entry gone, calls made from here on use the widget's cursor again.
                    QTextCursor selection = *batch;
                    Batches().erase(this);
                    // Neither ending the edit block nor placing the selection may reach the parent
                    // as EN_CHANGE or EN_SELCHANGE.
                    const QSignalBlocker quiet(e);
                    selection.endEditBlock();
                    e->setTextCursor(selection);
                }
            }
        }
        break;
    case WM_DESTROY:
        // Entries are keyed by address, so one left behind could be taken for the batch of a later
        // control created at the same place.
        Batches().erase(this);
        break;
    case WM_SETTEXT:
        if (QTextEdit* e = Edit(this)) {
            QString t = ctrl::ToQ(reinterpret_cast<LPCTSTR>(lParam));
            t.replace("\r\n", "\n");
            e->setPlainText(t);
        }
        break;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (QTextEdit* e = Edit(this)) {
            QString t = e->toPlainText();
            t.replace('\n', "\r\n");
            const CString text = ctrl::FromQ(t);
            // The base class's stored text is refreshed from the widget, then the base answers the
            // original message below. Calling the base directly avoids the WM_SETTEXT case above,
            // which would reset the document. Breaks count two characters here: "a", break, "b"
            // has length 4, while GetTextLength gives 3.
            CControlWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
        }
        break;
    default:
        break;
    }
    return CControlWnd::DefWindowProc(message, wParam, lParam);
}
