// Single-line and multi-line edits.

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>

#include "platform/Dialog.h"
#include "platform/ctrl/CtrlInternal.h"
#include "platform/wnd/WndInternal.h"

namespace {

QPlainTextEdit* Multi(const CEdit* e) { return ctrl::WidgetAs<QPlainTextEdit>(e); }
QLineEdit* Single(const CEdit* e) { return ctrl::WidgetAs<QLineEdit>(e); }

// The multi-line edit whose text is being set by code (interface thread only).
const CEdit* g_pSettingByCode = nullptr;

// The space between a never-scrolling multi-line box's edge and its text, in pixels.
constexpr qreal kFixedBoxMargin = 1;

// The word a double-click at `at` selects, as the desktop's edit finds it: the run between white space, so that a
// figure (2620.5, 0.05) is one word; [start, end).
std::pair<int, int> WordAt(const QString& text, int at) {
    int start = std::clamp(at, 0, static_cast<int>(text.size()));
    int end = start;
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    return {start, end};
}

// A single-line box whose double-click selects the word as the desktop's edit does.
class WordLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QLineEdit::mouseDoubleClickEvent(e);
        if (e->button() != Qt::LeftButton || echoMode() != QLineEdit::Normal)
            return;
        const auto [start, end] = WordAt(text(), cursorPositionAt(e->position().toPoint()));
        if (end > start)
            setSelection(start, end - start);
    }
};

// A never-scrolling multi-line box whose text shows whole from its top: the text of a face whose glyphs reach above
// its ascent (the Chinese bitmap strikes' do, by a few rows) is laid that much lower, or the box would cut their tops.
class FixedBoxEdit : public QPlainTextEdit {
public:
    explicit FixedBoxEdit(QWidget* parent) : QPlainTextEdit(parent) {
        // The rows above the text are the box's face, as the text's own ground.
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        FitGlyphs();
    }

protected:
    void changeEvent(QEvent* e) override {
        QPlainTextEdit::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            FitGlyphs();
    }
    // A double-click selects the word as the desktop's edit does (a figure whole).
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QPlainTextEdit::mouseDoubleClickEvent(e);
        if (e->button() != Qt::LeftButton)
            return;
        QTextCursor c = cursorForPosition(e->position().toPoint());
        const QTextBlock block = c.block();
        const auto [start, end] = WordAt(block.text(), c.positionInBlock());
        if (end <= start)
            return;
        c.setPosition(block.position() + start);
        c.setPosition(block.position() + end, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }

private:
    // The rows the tallest glyphs of the font ink above its ascent.
    static int InkAboveAscent(const QFont& font) {
        const QFontMetrics fm(font);
        const int size = std::max(fm.height(), 1);
        QImage img(4 * size, 3 * size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(size / 2, size + fm.ascent(), QString::fromUtf16(u"\u56FD\u5E73\u9F98\u8BBE\u7F6E|"));
        }
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) != 0)
                    return size - y;
        return 0;
    }
    void FitGlyphs() { setViewportMargins(0, InkAboveAscent(font()), 0, 0); }
};

// Windows counts a line break as "\r\n" in an edit's text; the widget keeps '\n'.
QString ToWidgetText(const QString& s) {
    QString t = s;
    t.replace("\r\n", "\n");
    return t;
}
QString FromWidgetText(const QString& s) {
    QString t = s;
    t.replace('\n', "\r\n");
    return t;
}

// What a person may type into a single-line edit: digits only (ES_NUMBER), and no more characters than the
// edit's limit. The limit restricts typing only, as a Windows edit's does: text set by code is kept whole, and
// while the text is longer than the limit a person may still delete, never lengthen it. A typed or pasted
// piece that does not fit is cut to what fits. ES_UPPERCASE and ES_LOWERCASE turn every letter that enters the
// edit, typed or set by code, to their case.
class TypingRules : public QValidator {
public:
    TypingRules(QLineEdit* edit, DWORD style)
        : QValidator(edit), m_bDigitsOnly((style & ES_NUMBER) != 0), m_bUpper((style & ES_UPPERCASE) != 0),
          m_bLower((style & ES_LOWERCASE) != 0) {
        QObject::connect(edit, &QLineEdit::textChanged, this,
                         [this](const QString& text) { m_nLastLength = static_cast<int>(text.size()); });
    }

    State validate(QString& input, int& pos) const override {
        // Character by character, so that the caret keeps its place.
        if (m_bUpper || m_bLower)
            for (QChar& c : input)
                c = m_bUpper ? c.toUpper() : c.toLower();
        if (m_bSettingByCode)
            return Acceptable;
        if (m_bDigitsOnly && std::any_of(input.begin(), input.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
            return Invalid;
        if (m_nLimit <= 0)
            return Acceptable;
        const int allowed = std::max(m_nLimit, m_nLastLength);
        const int excess = static_cast<int>(input.size()) - allowed;
        if (excess <= 0)
            return Acceptable;
        if (pos < excess) // the new characters are not just before the caret: refuse the change
            return Invalid;
        input.remove(pos - excess, excess);
        pos -= excess;
        return Acceptable;
    }

    int m_nLimit = 0; // 0: no limit
    bool m_bSettingByCode = false;

private:
    bool m_bDigitsOnly;
    bool m_bUpper;
    bool m_bLower;
    int m_nLastLength = 0;
};

TypingRules* RulesOf(QLineEdit* e) {
    return e ? dynamic_cast<TypingRules*>(const_cast<QValidator*>(e->validator())) : nullptr;
}

// Sets the text as code does: neither the limit nor the digits rule applies.
void SetTextByCode(QLineEdit* e, const QString& text) {
    TypingRules* rules = RulesOf(e);
    if (rules)
        rules->m_bSettingByCode = true;
    e->setText(text);
    if (rules)
        rules->m_bSettingByCode = false;
}

} // namespace

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CEdit::CreatePeerWidget(QWidget* parent) {
    const DWORD style = GetStyle();
    CString text;
    GetWindowText(text);
    if (style & ES_MULTILINE) {
        const bool fixedBox = !(style & (WS_VSCROLL | ES_AUTOVSCROLL));
        auto* edit = fixedBox ? new FixedBoxEdit(parent) : new QPlainTextEdit(parent);
        QTextOption option = edit->document()->defaultTextOption();
        option.setAlignment((style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
        edit->document()->setDefaultTextOption(option);
        // Scroll bars only where the style asks for them, as on the desktop.
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (fixedBox) {
            // A box that never scrolls (a one-line number box made multi-line for its centring) shows its text from
            // its first line, close to its edges as the desktop's edit does: the toolkit's wide margin pushed a line
            // of a box sized to its font partly out, and the box scrolled it off to keep the caret in sight.
            edit->document()->setDocumentMargin(kFixedBoxMargin);
            QScrollBar* bar = edit->verticalScrollBar();
            QObject::connect(bar, &QScrollBar::valueChanged, bar, [bar](int value) {
                if (value != bar->minimum()) bar->setValue(bar->minimum());
            });
        }
        edit->setPlainText(ToWidgetText(ctrl::ToQ(text)));
        edit->setReadOnly(style & ES_READONLY);
        edit->setLineWrapMode((style & WS_HSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        edit->setFrameStyle((style & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
        return edit;
    }
    auto* edit = new WordLineEdit(parent);
    auto* rules = new TypingRules(edit, style);
    rules->m_nLimit = static_cast<int>(m_limit);
    edit->setValidator(rules);
    SetTextByCode(edit, ctrl::ToQ(text));
    edit->setReadOnly(style & ES_READONLY);
    edit->setFrame((style & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE));
    if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    if (style & ES_CENTER) edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    if (style & ES_RIGHT) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

void CEdit::ConnectPeer() {
    HWND self = m_hWnd;
    auto changed = [this, self]() {
        if (!IsWindow(self)) return;
        NotifyCommand(EN_UPDATE);
        if (IsWindow(self)) NotifyCommand(EN_CHANGE);
        // The box is drawn anew with its new text, and asks its parent for the colours again as it would for any
        // drawing: a figure typed over one shown red is shown in the colour of the new figure.
        if (IsWindow(self)) ctrl::ApplyColors(this);
    };
    // Focus notifications come from the window's WM_SETFOCUS / WM_KILLFOCUS.
    if (auto* e = Single(this))
        QObject::connect(e, &QLineEdit::textChanged, e, changed);
    else if (auto* m = Multi(this))
        QObject::connect(m, &QPlainTextEdit::textChanged, m, changed);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
    if (auto* e = Single(this)) {
        const int len = static_cast<int>(e->text().size());
        if (nStartChar < 0) {
            e->deselect();
        } else {
            const int end = (nEndChar < 0 || nEndChar > len) ? len : nEndChar;
            const int start = std::min(nStartChar, len);
            e->setSelection(start, end - start);
        }
    } else if (auto* m = Multi(this)) {
        QTextCursor c = m->textCursor();
        const int len = m->document()->characterCount() - 1;
        if (nStartChar < 0) {
            c.clearSelection();
        } else {
            c.setPosition(std::min(nStartChar, len));
            c.setPosition((nEndChar < 0 || nEndChar > len) ? len : nEndChar, QTextCursor::KeepAnchor);
        }
        m->setTextCursor(c);
    }
    // Set while the box has no focus: what the focus finds when it comes back to the box.
    if (CWnd::GetFocus() != this)
        GetSel(m_keptSelStart, m_keptSelEnd);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    nStartChar = nEndChar = 0;
    if (auto* e = Single(this)) {
        if (e->hasSelectedText()) {
            nStartChar = e->selectionStart();
            nEndChar = e->selectionEnd();
        } else {
            nStartChar = nEndChar = e->cursorPosition();
        }
    } else if (auto* m = Multi(this)) {
        nStartChar = m->textCursor().selectionStart();
        nEndChar = m->textCursor().selectionEnd();
    }
}

DWORD CEdit::GetSel() const {
    int s = 0, e = 0;
    GetSel(s, e);
    return MAKELONG(s, e);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL) {
    const QString t = ToWidgetText(ctrl::ToQ(lpszNewText));
    if (auto* e = Single(this))
        e->insert(t);
    else if (auto* m = Multi(this))
        m->insertPlainText(t);
}

void CEdit::Clear() {
    if (auto* e = Single(this))
        e->del();
    else if (auto* m = Multi(this))
        m->textCursor().removeSelectedText();
}
void CEdit::Copy() {
    if (auto* e = Single(this))
        e->copy();
    else if (auto* m = Multi(this))
        m->copy();
}
void CEdit::Cut() {
    if (auto* e = Single(this))
        e->cut();
    else if (auto* m = Multi(this))
        m->cut();
}
void CEdit::Paste() {
    if (auto* e = Single(this))
        e->paste();
    else if (auto* m = Multi(this))
        m->paste();
}
BOOL CEdit::Undo() {
    if (auto* e = Single(this)) {
        if (!e->isUndoAvailable()) return FALSE;
        e->undo();
        return TRUE;
    }
    if (auto* m = Multi(this)) {
        m->undo();
        return TRUE;
    }
    return FALSE;
}

void CEdit::SetLimitText(UINT nMax) {
    m_limit = nMax;
    if (TypingRules* rules = RulesOf(Single(this)))
        rules->m_nLimit = static_cast<int>(nMax);
}

UINT CEdit::GetLimitText() const { return m_limit ? m_limit : 30000; }

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0);
    if (auto* e = Single(this))
        e->setReadOnly(bReadOnly);
    else if (auto* m = Multi(this))
        m->setReadOnly(bReadOnly);
    ctrl::ApplyColors(this);
    return TRUE;
}

void CEdit::SetPasswordChar(TCHAR ch) {
    if (auto* e = Single(this)) e->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}

void CEdit::SetMargins(UINT nLeft, UINT nRight) {
    if (auto* e = Single(this))
        e->setTextMargins(static_cast<int>(nLeft), 0, static_cast<int>(nRight), 0);
    else if (auto* m = Multi(this))
        m->document()->setDocumentMargin(static_cast<qreal>(std::max(nLeft, nRight)));
}

int CEdit::GetLineCount() const {
    if (auto* m = Multi(this)) return m->document()->blockCount();
    return 1;
}

BOOL CEdit::GetModify() const {
    if (g_pSettingByCode == this) return FALSE;
    if (auto* e = Single(this)) return e->isModified();
    if (auto* m = Multi(this)) return m->document()->isModified();
    return FALSE;
}

BOOL CEdit::SelectsAllOnFocus() const {
    const DWORD style = GetStyle();
    if ((style & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)) return FALSE;
    return dynamic_cast<CDialog*>(GetParent()) ? TRUE : FALSE;
}

void CEdit::SetModify(BOOL bModified) {
    if (auto* e = Single(this))
        e->setModified(bModified);
    else if (auto* m = Multi(this))
        m->document()->setModified(bModified);
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT: {
        const QString t = ctrl::ToQ(reinterpret_cast<LPCTSTR>(lParam));
        // A focused box whose text was wholly selected (or empty) keeps it so: a value the program puts in after
        // giving the focus (a ticket filling its lots) is replaced by what is typed next, not joined.
        int start = 0, end = 0;
        GetSel(start, end);
        int length = 0;
        if (auto* e = Single(this))
            length = static_cast<int>(e->text().size());
        else if (auto* m = Multi(this))
            length = m->document()->characterCount() - 1;
        const bool focused = CWnd::GetFocus() == this;
        const bool keepWhole = focused && SelectsAllOnFocus() && (length == 0 || (start == 0 && end == length));
        if (auto* e = Single(this)) {
            if (e->text() != t) SetTextByCode(e, t);
        } else if (auto* m = Multi(this)) {
            if (FromWidgetText(m->toPlainText()) != t) {
                // Text set by code is no change of the user's, also for the parent that asks in its EN_CHANGE (the
                // widget clears its flag only after it told of the change).
                const CEdit* outer = g_pSettingByCode;
                g_pSettingByCode = this;
                m->setPlainText(ToWidgetText(t));
                g_pSettingByCode = outer;
            }
        }
        if (keepWhole) SetSel(0, -1);
        // A text the program puts in meanwhile is found as the box shows it (the caret after it) when the focus
        // comes back.
        if (!focused)
            GetSel(m_keptSelStart, m_keptSelEnd);
        break;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // Bring the window's copy up to date with what was typed.
        QString t;
        if (auto* e = Single(this))
            t = e->text();
        else if (auto* m = Multi(this))
            t = FromWidgetText(m->toPlainText());
        else
            break;
        const CString text = ctrl::FromQ(t);
        CControlWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
        break;
    }
    case WM_SETFOCUS: {
        HWND self = m_hWnd;
        CControlWnd::DefWindowProc(message, wParam, lParam);
        if (!IsWindow(self)) return 0;
        // The focus given back to a window made active again finds the caret and the selection as they were, so
        // that a figure half typed goes on; any other way selects the whole text (a click's press, which comes
        // next, puts the caret where it lands).
        if (wndimpl::FocusComesBack(this))
            SetSel(m_keptSelStart, m_keptSelEnd);
        else if (SelectsAllOnFocus())
            SetSel(0, -1);
        NotifyCommand(EN_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS:
        GetSel(m_keptSelStart, m_keptSelEnd);
        CControlWnd::DefWindowProc(message, wParam, lParam);
        NotifyCommand(EN_KILLFOCUS);
        return 0;
    default:
        break;
    }
    return CControlWnd::DefWindowProc(message, wParam, lParam);
}
