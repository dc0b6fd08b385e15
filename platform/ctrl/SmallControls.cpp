// Spin buttons, scroll bars, date pickers, month calendars, progress bars, tool tips, and the factory that
// makes the control object of a template's window class.

#include <algorithm>

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QString>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ctrl/CtrlInternal.h"
#include "platform/wnd/WndInternal.h"
#include "platform/wnd/WindowRegistry.h"
#include "platform/wnd/WorkArea.h"

namespace {

// wDayOfWeek is not read, as the date alone fixes it. Fields that form no real date, such as month
// 13 or 30 February, give an invalid QDateTime rather than a corrected one, and
// CDateTimeCtrl::SetTime relies on that to refuse them.
QDateTime ToQt(const SYSTEMTIME& st) {
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

// Goes the other way from ToQt and fills every field, the weekday included, so the result can go
// straight into a notification or a caller's buffer.
SYSTEMTIME FromQt(const QDateTime& dt) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(dt.date().year());
    st.wMonth = static_cast<WORD>(dt.date().month());
    st.wDay = static_cast<WORD>(dt.date().day());
    // Qt counts Monday as 1 up to Sunday as 7, while SYSTEMTIME counts Sunday as 0 up to Saturday
    // as 6. The remainder turns 7 into 0 and leaves 1 to 6 alone.
    st.wDayOfWeek = static_cast<WORD>(dt.date().dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(dt.time().hour());
    st.wMinute = static_cast<WORD>(dt.time().minute());
    st.wSecond = static_cast<WORD>(dt.time().second());
    st.wMilliseconds = static_cast<WORD>(dt.time().msec());
    return st;
}

} // namespace

// ---- CSpinButtonCtrl ----

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

// Builds a plain box with two tool buttons in it. The arrows do nothing until ConnectPeer finds
// them by their object names, so the names set here and looked up there must stay the same.
QWidget* CSpinButtonCtrl::CreatePeerWidget(QWidget* parent) {
    auto* box = new QWidget(parent);
    // The cast gives both branches the common type QBoxLayout*, which the conditional operator
    // needs because the two layout classes are siblings.
    auto* layout = (GetStyle() & UDS_HORZ) ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(box);
    auto* down = new QToolButton(box);
    up->setObjectName("up");
    down->setObjectName("down");
    up->setArrowType((GetStyle() & UDS_HORZ) ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType((GetStyle() & UDS_HORZ) ? Qt::LeftArrow : Qt::DownArrow);
    // A button that repeats emits clicked again and again while it is held, so a held arrow keeps
    // calling Step without a timer of its own.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    up->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    down->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A horizontal pair reads left to right as down, up, and a vertical one top to bottom as up,
    // down. The up button thus sits on the side its arrow points to.
    layout->addWidget((GetStyle() & UDS_HORZ) ? down : up);
    layout->addWidget((GetStyle() & UDS_HORZ) ? up : down);
    return box;
}

void CSpinButtonCtrl::ConnectPeer() {
    QWidget* box = ctrl::PeerWidget(this);
    if (!box) return;
    // The handle is copied so the handlers can test whether the window still exists before they
    // touch the object through this. The button is the context of each connection, so the
    // connection also ends with it.
    HWND self = m_hWnd;
    if (auto* up = box->findChild<QToolButton*>("up"))
        QObject::connect(up, &QToolButton::clicked, up, [this, self] {
            if (IsWindow(self)) Step(+1);
        });
    if (auto* down = box->findChild<QToolButton*>("down"))
        QObject::connect(down, &QToolButton::clicked, down, [this, self] {
            if (IsWindow(self)) Step(-1);
        });
}

// Runs one step for an arrow click or a wheel notch: read the position, ask the parent, apply the
// range, store the value, then tell the parent. nDelta is +1 for up and -1 for down, whatever the
// direction of the range.
void CSpinButtonCtrl::Step(int nDelta) {
    // The value shown is where the step starts: typed into the buddy, or set there by the program.
    m_pos = PosFromBuddy();
    // A range given upside down counts the other way, as the up arrow moves towards nUpper.
    const int direction = m_upper >= m_lower ? 1 : -1;
    // With a range of 10 to 0 the direction is -1, so the up arrow proposes iDelta -1 and 5
    // becomes 4, one nearer to nUpper.
    NMUPDOWN nm{};
    nm.iPos = m_pos;
    nm.iDelta = nDelta * direction;
    HWND self = m_hWnd;
    // A nonzero answer cancels the step. The parent's handler may also destroy this window, so the
    // copied handle is checked before any member is used again.
    if (NotifyParent(&nm.hdr, UDN_DELTAPOS) != 0 || !IsWindow(self)) return; // refused
    const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    // iDelta is read back from the structure, so a parent that changed it in its handler decides
    // the size of the step.
    int pos = m_pos + nm.iDelta;
    // In a range of 0 to 10, a step up from 10 gives 11, which becomes 0 with UDS_WRAP and 10
    // without. In the second case the position is unchanged, and the test below returns before the
    // buddy is rewritten or a scroll message is sent.
    if (pos > hi) pos = (GetStyle() & UDS_WRAP) ? lo : hi;
    if (pos < lo) pos = (GetStyle() & UDS_WRAP) ? hi : lo;
    if (pos == m_pos) return;
    SetPos32(pos);
    // As on the desktop, the buddy box's whole new value is selected after a step: a figure typed next replaces it.
    if (auto* edit = dynamic_cast<CEdit*>(CWnd::FromHandle(m_buddy)); edit && (GetStyle() & UDS_SETBUDDYINT))
        edit->SetSel(0, -1);
    // Sent last, so a handler that reads the control or its buddy already finds the new value. The
    // message has room for only 16 bits of the position; a handler for a wider range should call
    // GetPos32.
    if (CWnd* parent = GetParent())
        parent->SendMessage((GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

// Reads the position from the buddy's text and falls back on m_pos when there is no live buddy,
// the style does not tie the two, or the text is no whole number. It changes nothing itself: Step
// stores the result, while SetPos32 and GetPos32 hand it to their caller.
int CSpinButtonCtrl::PosFromBuddy() const {
    if (!(GetStyle() & UDS_SETBUDDYINT) || !IsWindow(m_buddy)) return m_pos;
    CString text;
    CWnd::FromHandle(m_buddy)->GetWindowText(text);
    QString digits = ctrl::ToQ(text).trimmed();
    // Unless the style rules out thousands separators, commas are dropped before parsing, so
    // "1,234" reads as 1234. With UDS_NOTHOUSANDS the same text fails to parse and the stored
    // position is used.
    if (!(GetStyle() & UDS_NOTHOUSANDS)) digits.remove(QChar(u','));
    bool ok = false;
    // Parsed as 64 bits so that a figure too large for an int still counts as a number:
    // "5000000000" in a range of 0 to 100 gives 100. The cast to int comes after the clamp, when
    // the value is sure to fit.
    const qlonglong value = digits.toLongLong(&ok, 10);
    if (!ok) return m_pos; // not a whole number: the position stays
    const long long lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    return static_cast<int>(std::clamp<long long>(value, lo, hi));
}

LRESULT CSpinButtonCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CANCELMODE) {
        // A box came over a held arrow: it stops stepping, and its release steps no more.
        wndimpl::EndToolkitPress(ctrl::PeerWidget(this));
        return 0;
    }
    if (message == WM_MOUSEWHEEL && (GetStyle() & UDS_ARROWKEYS)) {
        // One notch is WHEEL_DELTA, which is 120, so a delta of 240 makes two steps up and -120
        // one step down.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        HWND self = m_hWnd;
        // Each step sends messages to the parent, which may destroy the control in between, so the
        // handle is tested before every further step.
        for (int i = 0; i < std::abs(notches) && IsWindow(self); ++i) Step(notches > 0 ? +1 : -1);
        return 0;
    }
    return CControlWnd::DefWindowProc(message, wParam, lParam);
}

// Finds the spin control that should act on arrow keys pressed in hBuddy. Only an enabled one with
// UDS_ARROWKEYS counts, and the first in sibling order wins if several share the buddy. The result
// is null when none fits.
CSpinButtonCtrl* CSpinButtonCtrl::ArrowKeysSpinOf(HWND hBuddy) {
    if (!hBuddy) return nullptr;
    // The buddy's siblings: an up-down control sits beside its buddy, under the same parent.
    CWnd* buddy = CWnd::FromHandle(hBuddy);
    CWnd* parent = buddy ? buddy->GetParent() : nullptr;
    if (!parent) return nullptr;
    for (CWnd* w = parent->GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(w);
            spin && spin->m_buddy == hBuddy && (spin->GetStyle() & UDS_ARROWKEYS) && spin->IsWindowEnabled())
            return spin;
    return nullptr;
}

// The limits are kept in the order given, since a lower limit above the upper one reverses the
// arrows. The stored position and the buddy's text are not touched here; SetPos32 applies the new
// limits when it is next called.
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
    m_lower = nLower;
    m_upper = nUpper;
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const {
    nLower = m_lower;
    nUpper = m_upper;
}

// Returns the position held before the call, which has to be read first because the buddy's text
// is overwritten below.
int CSpinButtonCtrl::SetPos32(int nPos) {
    const int old = PosFromBuddy();
    // std::clamp needs its low bound first, so the limits are sorted here in case the range is
    // upside down.
    m_pos = std::clamp(nPos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if ((GetStyle() & UDS_SETBUDDYINT) && IsWindow(m_buddy)) {
        CString text;
        text.Format(u"%d", m_pos);
        ::SetWindowText(m_buddy, text);
    }
    return old;
}

int CSpinButtonCtrl::GetPos32() const { return PosFromBuddy(); }

// Keeps only the window handle, so a buddy destroyed later is noticed through IsWindow instead of
// leaving a dangling pointer. A null argument detaches the buddy. The new buddy's text stays as it
// is until a position is set.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    CWnd* old = CWnd::FromHandle(m_buddy);
    m_buddy = pWndBuddy ? pWndBuddy->m_hWnd : nullptr;
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(m_buddy); }

// ---- CScrollBar ----

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CScrollBar::CreatePeerWidget(QWidget* parent) {
    auto* bar = new QScrollBar((GetStyle() & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    bar->setRange(0, 100);
    return bar;
}

void CScrollBar::ConnectPeer() {
    auto* bar = ctrl::WidgetAs<QScrollBar>(this);
    HWND self = m_hWnd;
    // The parent moves the thumb itself on WM_HSCROLL / WM_VSCROLL, as with a native bar.
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this, self, bar](int action) {
        // Nothing reaches the parent while the control is muted or once its window is gone.
        if (!IsWindow(self) || m_muted) return;
        UINT code = SB_ENDSCROLL;
        switch (action) {
        // The line and page codes have the same values as their left and right counterparts
        // (SB_LINEDOWN equals SB_LINERIGHT), so one mapping serves both orientations.
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        default: return;
        }
        // Qt emits this signal after moving sliderPosition but before updating value. A drag
        // therefore reports where the thumb is now, while the other actions report the position
        // before the action.
        const int pos = code == SB_THUMBTRACK ? bar->sliderPosition() : bar->value();
        if (CWnd* parent = GetParent())
            parent->SendMessage((GetStyle() & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                                reinterpret_cast<LPARAM>(m_hWnd));
    });
}

int CScrollBar::GetScrollPos() const {
    auto* bar = ctrl::WidgetAs<QScrollBar>(this);
    return bar ? bar->value() : 0;
}

int CScrollBar::SetScrollPos(int nPos, BOOL) {
    auto* bar = ctrl::WidgetAs<QScrollBar>(this);
    if (!bar) return 0;
    Mute mute(this);
    const int old = bar->value();
    bar->setValue(nPos);
    return old;
}

// Gives the range as Windows counts it, undoing the conversion in SetScrollInfo: a Qt maximum of
// 91 with a page of 10 comes back as 91 + 10 - 1 = 100. With a page of 0 nothing is added. Either
// pointer may be null.
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
    auto* bar = ctrl::WidgetAs<QScrollBar>(this);
    if (lpMinPos) *lpMinPos = bar ? bar->minimum() : 0;
    if (lpMaxPos) *lpMaxPos = bar ? bar->maximum() + bar->pageStep() - (bar->pageStep() ? 1 : 0) : 0;
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL) {
    // Only SIF_RANGE is set, so SetScrollInfo keeps the present page and ignores the zero given
    // for the position.
    SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(&si);
}

// Applies just the parts named in fMask. The current range and page are read back first, because
// Qt's maximum depends on both and must be worked out again when only one of them changes.
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO si, BOOL) {
    auto* bar = ctrl::WidgetAs<QScrollBar>(this);
    if (!bar || !si) return FALSE;
    Mute mute(this);
    // Windows' range includes the page; Qt's maximum is the last top position.
    int lo = bar->minimum(), hi = bar->maximum() + bar->pageStep() - (bar->pageStep() ? 1 : 0);
    int page = bar->pageStep();
    if (si->fMask & SIF_RANGE) {
        lo = si->nMin;
        // A maximum below the minimum is raised to it, leaving a range of a single position.
        hi = std::max(si->nMax, si->nMin);
    }
    if (si->fMask & SIF_PAGE) page = static_cast<int>(si->nPage);
    bar->setPageStep(page);
    // A range of 0 to 100 with a page of 10 gives a Qt maximum of 100 - 9 = 91, the last position
    // at which a full page still fits. A page larger than the range leaves the bar with lo as its
    // only position.
    bar->setRange(lo, std::max(lo, hi - std::max(page - 1, 0)));
    // Set after the range, as QScrollBar clamps a value to the limits in force at that moment;
    // earlier, a position valid only in the new range would be cut to the old one.
    if (si->fMask & SIF_POS) bar->setValue(si->nPos);
    return TRUE;
}

// Fills in all the values whatever nMask asks for; the mask is merely copied into the structure.
// nTrackPos follows the thumb during a drag.
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO si, UINT nMask) const {
    auto* bar = ctrl::WidgetAs<QScrollBar>(this);
    if (!bar || !si) return FALSE;
    si->fMask = nMask;
    GetScrollRange(&si->nMin, &si->nMax);
    si->nPage = static_cast<UINT>(bar->pageStep());
    si->nPos = bar->value();
    si->nTrackPos = bar->sliderPosition();
    return TRUE;
}

// ---- CDateTimeCtrl ----

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CDateTimeCtrl::CreatePeerWidget(QWidget* parent) {
    auto* edit = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    const DWORD style = GetStyle();
    // DTS_TIMEFORMAT consists of two bits, one of them shared with DTS_UPDOWN, so the whole value
    // must be compared. A plain bit test would take a date field with up-down arrows for a time
    // field.
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
        edit->setDisplayFormat("HH:mm:ss");
    else
        edit->setDisplayFormat((style & DTS_LONGDATEFORMAT) ? "yyyy'年'M'月'd'日'" : "yyyy-MM-dd");
    // The drop-down calendar is for dates only, and gives way to arrows when DTS_UPDOWN asks for
    // them. ConnectPeer reads this setting back to decide whether there is a popup to prepare.
    edit->setCalendarPopup(!(style & DTS_UPDOWN) && (style & DTS_TIMEFORMAT) != DTS_TIMEFORMAT);
    return edit;
}

void CDateTimeCtrl::ConnectPeer() {
    auto* edit = ctrl::WidgetAs<QDateTimeEdit>(this);
    HWND self = m_hWnd;
    // The click outside the open calendar that closes it is eaten, as a list's (CComboBox::ConnectPeer).
    if (edit->calendarPopup())
        if (QCalendarWidget* calendar = edit->calendarWidget())
            calendar->window()->setAttribute(Qt::WA_NoMouseReplay);
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this, self](const QDateTime& dt) {
        if (!IsWindow(self)) return;
        NMDATETIMECHANGE nm{};
        nm.dwFlags = GDT_VALID;
        nm.st = FromQt(dt);
        NotifyParent(&nm.nmhdr, DTN_DATETIMECHANGE);
    });
}

// Returns FALSE and leaves the shown value alone for a null pointer or for fields that form no
// valid date and time.
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTimeNew) {
    auto* edit = ctrl::WidgetAs<QDateTimeEdit>(this);
    if (!edit || !pTimeNew) return FALSE;
    const QDateTime dt = ToQt(*pTimeNew);
    if (!dt.isValid()) return FALSE;
    // Must be alive before setDateTime, which emits dateTimeChanged during the call and so runs
    // the handler made in ConnectPeer.
    Mute mute(this);
    edit->setDateTime(dt);
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* pTimeDest) const {
    auto* edit = ctrl::WidgetAs<QDateTimeEdit>(this);
    if (!edit || !pTimeDest) return GDT_NONE;
    *pTimeDest = FromQt(edit->dateTime());
    return GDT_VALID;
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat) {
    auto* edit = ctrl::WidgetAs<QDateTimeEdit>(this);
    if (!edit || !pstrFormat) return FALSE;
    // The system's picture letters (yyyy MM dd HH mm ss, tt for AM/PM) are Qt's but for "tt".
    QString f = ctrl::ToQ(pstrFormat);
    // Qt writes the AM/PM marker as "AP", so "hh:mm tt" becomes "hh:mm AP".
    f.replace("tt", "AP");
    edit->setDisplayFormat(f);
    return TRUE;
}

// The two limits are independent: a null pointer leaves that limit as it was.
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
    auto* edit = ctrl::WidgetAs<QDateTimeEdit>(this);
    if (!edit) return FALSE;
    if (pMinRange) edit->setMinimumDateTime(ToQt(*pMinRange));
    if (pMaxRange) edit->setMaximumDateTime(ToQt(*pMaxRange));
    return TRUE;
}

// ---- CMonthCalCtrl ----

BOOL CMonthCalCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CMonthCalCtrl::CreatePeerWidget(QWidget* parent) {
    auto* cal = new QCalendarWidget(parent);
    cal->setVerticalHeaderFormat((GetStyle() & MCS_WEEKNUMBERS) ? QCalendarWidget::ISOWeekNumbers
                                                                 : QCalendarWidget::NoVerticalHeader);
    cal->setGridVisible(false);
    return cal;
}

void CMonthCalCtrl::ConnectPeer() {
    auto* cal = ctrl::WidgetAs<QCalendarWidget>(this);
    HWND self = m_hWnd;
    // A single day is selected at a time, so the start and end of the reported selection are the
    // same date, at midnight.
    QObject::connect(cal, &QCalendarWidget::selectionChanged, cal, [this, self, cal]() {
        if (!IsWindow(self)) return;
        NMSELCHANGE nm{};
        nm.stSelStart = nm.stSelEnd = FromQt(QDateTime(cal->selectedDate(), QTime(0, 0)));
        NotifyParent(&nm.nmhdr, MCN_SELCHANGE);
    });
    // Qt emits activated when a day is confirmed by a double click or the Enter key, which is why
    // it maps to MCN_SELECT while a mere change of selection maps to MCN_SELCHANGE.
    QObject::connect(cal, &QCalendarWidget::activated, cal, [this, self, cal](QDate d) {
        if (!IsWindow(self)) return;
        NMSELCHANGE nm{};
        nm.stSelStart = nm.stSelEnd = FromQt(QDateTime(d, QTime(0, 0)));
        NotifyParent(&nm.nmhdr, MCN_SELECT);
    });
}

// Only the date fields are used, so a caller may leave the time unset. An impossible date is
// refused and the selection stays.
BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME* pDateTime) {
    auto* cal = ctrl::WidgetAs<QCalendarWidget>(this);
    if (!cal || !pDateTime) return FALSE;
    const QDate d(pDateTime->wYear, pDateTime->wMonth, pDateTime->wDay);
    if (!d.isValid()) return FALSE;
    Mute mute(this);
    cal->setSelectedDate(d);
    return TRUE;
}

BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME* pDateTime) const {
    auto* cal = ctrl::WidgetAs<QCalendarWidget>(this);
    if (!cal || !pDateTime) return FALSE;
    *pDateTime = FromQt(QDateTime(cal->selectedDate(), QTime(0, 0)));
    return TRUE;
}

BOOL CMonthCalCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
    auto* cal = ctrl::WidgetAs<QCalendarWidget>(this);
    if (!cal) return FALSE;
    if (pMinRange) cal->setMinimumDate(QDate(pMinRange->wYear, pMinRange->wMonth, pMinRange->wDay));
    if (pMaxRange) cal->setMaximumDate(QDate(pMaxRange->wYear, pMaxRange->wMonth, pMaxRange->wDay));
    return TRUE;
}

// ---- CProgressCtrl ----

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CProgressCtrl::CreatePeerWidget(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setOrientation((GetStyle() & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    // A new QProgressBar holds -1 until it gets a value, and GetPos would report that.
    bar->setValue(0);
    return bar;
}

void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    // An upper limit below the lower one is raised to it, so the bar never gets a reversed range.
    if (auto* bar = ctrl::WidgetAs<QProgressBar>(this)) bar->setRange(nLower, std::max(nLower, nUpper));
}

int CProgressCtrl::SetPos(int nPos) {
    auto* bar = ctrl::WidgetAs<QProgressBar>(this);
    if (!bar) return 0;
    const int old = bar->value();
    // QProgressBar ignores a value outside its range, so without the clamp a position past the end
    // would leave the bar where it was instead of filling it.
    bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const {
    auto* bar = ctrl::WidgetAs<QProgressBar>(this);
    return bar ? bar->value() : 0;
}

// Returns the position before the move, as SetPos does, and stops at the ends: 95 moved by 10 in a
// range of 0 to 100 gives 100, where StepIt would start over.
int CProgressCtrl::OffsetPos(int nPos) { return SetPos(GetPos() + nPos); }

int CProgressCtrl::SetStep(int nStep) {
    const int old = m_step;
    m_step = nStep;
    return old;
}

int CProgressCtrl::StepIt() {
    auto* bar = ctrl::WidgetAs<QProgressBar>(this);
    if (!bar) return 0;
    // Stepping past the end starts again at the beginning.
    const int old = bar->value();
    int pos = old + m_step;
    // In a range of 0 to 100, a step of 10 from 95 gives 105 and then 0 + 5 - 1 = 4. The -1 makes
    // the value just past the maximum land exactly on the minimum.
    if (pos > bar->maximum()) pos = bar->minimum() + (pos - bar->maximum()) - 1;
    bar->setValue(pos);
    return old;
}

// ---- CToolTipCtrl ----

namespace {

// Tool tips with subclassed tools, which see their tools' mouse messages (interface thread only).
std::vector<CToolTipCtrl*> g_subclassingTips;

// Takes the tip off the relay list and does nothing if it is not there, so the destructor can call
// it for a tip that never had a subclassed tool.
void StopRelay(CToolTipCtrl* tip) {
    g_subclassingTips.erase(std::remove(g_subclassingTips.begin(), g_subclassingTips.end(), tip),
                            g_subclassingTips.end());
}

// The tip's label text: the tool's text, under the title line with its icon when a title or icon is set.
void PresentTip(QLabel* label, UINT icon, const CString& title, const CString& text) {
    // With no heading the text is shown as plain text, so characters such as < and & need no
    // escaping.
    if (icon == TTI_NONE && title.IsEmpty()) {
        label->setTextFormat(Qt::PlainText);
        label->setText(ctrl::ToQ(text));
        return;
    }
    // Indexed by the icon value itself, from TTI_NONE at 0 to TTI_ERROR at 3, so the order of the
    // colours must follow those constants.
    static const char* const kIcons[] = {"", "#2F6FD0", "#D89A00", "#D0342C"};
    QString head;
    if (icon >= TTI_INFO && icon <= TTI_ERROR)
        head = QString("<span style=\"color:%1\">%2</span> ")
                   .arg(kIcons[icon], icon == TTI_ERROR ? QString(QChar(0x2716)) : QString("!"));
    head += "<b>" + ctrl::ToQ(title).toHtmlEscaped() + "</b>";
    label->setTextFormat(Qt::RichText);
    // The text is escaped before its line breaks become tags; in the other order the tags would be
    // escaped too and show up as text.
    label->setText(head + "<br>" + ctrl::ToQ(text).toHtmlEscaped().replace("\n", "<br>"));
}

} // namespace

// Passes one mouse message to each tip that has subclassed tools. Every tip is offered every
// message, and RelayEvent picks out those that concern its own tools.
void wndimpl::RelayToSubclassingTips(const MSG& msg) {
    // A copy: a relay may pop a tip, and the list must not change under the loop.
    const std::vector<CToolTipCtrl*> tips = g_subclassingTips;
    for (CToolTipCtrl* tip : tips) {
        MSG copy = msg;
        tip->RelayEvent(&copy);
    }
}

// The state behind a tip. pending and shown are indexes into tools, with -1 for none, so whatever
// removes a tool must first take the tip down and stop the show timer. A tool is identified by its
// window and id together.
struct CToolTipCtrl::Tools {
    struct Tool {
        HWND hwnd;
        UINT_PTR id;
        RECT rect;
        // True when the tool was added without a rectangle: it then covers its whole window and
        // rect is not consulted.
        bool byWindow;
        CString text;
        bool subclassed = false;
    };
    std::vector<Tool> tools;
    UINT titleIcon = TTI_NONE;
    CString title;
    bool active = true;
    int initialMs = 500;
    // Zero means the tip stays up until something else calls Pop.
    int autoPopMs = 5000;
    int maxWidth = -1;
    int pending = -1; // index of the tool under the mouse, waiting for the initial delay
    int shown = -1;   // index of the tool whose tip is up
    POINT at{0, 0};   // screen position of the last relayed mouse message
    QTimer showTimer;
    QTimer popTimer;
    QString colours;
};

// Both timers fire once per start. showTimer puts up the tip for the pending tool, and popTimer
// takes it down again. They belong to m_tools, so their connections end with this object.
CToolTipCtrl::CToolTipCtrl() : m_tools(std::make_unique<Tools>()) {
    m_tools->showTimer.setSingleShot(true);
    m_tools->popTimer.setSingleShot(true);
    QObject::connect(&m_tools->showTimer, &QTimer::timeout, [this] {
        Tools& t = *m_tools;
        // The timer was started by an earlier mouse message, so the window, the tool's index and
        // the active flag are all checked again when it fires.
        if (!m_hWnd || t.pending < 0 || t.pending >= static_cast<int>(t.tools.size()) || !t.active) return;
        if (t.tools[t.pending].text.IsEmpty()) return; // as on Windows, a tool without text shows no tip
        auto* label = ctrl::WidgetAs<QLabel>(this);
        if (!label) return;
        t.shown = t.pending;
        PresentTip(label, t.titleIcon, t.title, t.tools[t.shown].text);
        // A tip wraps only when its one line is wider than the maximum width, and then at that width: a wrapping
        // label left to size itself picks a narrow box and breaks Chinese text mid-word.
        label->setWordWrap(false);
        QSize size = label->sizeHint();
        // A maximum width of zero or below means no limit, and the tip stays unwrapped.
        if (t.maxWidth > 0 && size.width() > t.maxWidth) {
            label->setWordWrap(true);
            size = QSize(t.maxWidth, label->heightForWidth(t.maxWidth));
        }
        size = size.expandedTo(QSize(8, 8));
        // Below and right of the pointer, kept whole on the screen under it: at a right edge the tip ends there, at
        // the bottom it stands above the pointer.
        int x = t.at.x + 12;
        int y = t.at.y + 20;
        RECT work{};
        if (GetWorkAreaAt(t.at, &work)) {
            // With the pointer at x 1900, a right edge of 1920 and a tip 200 wide, x goes from
            // 1912 to 1720. The left edge is applied last, so a tip wider than the area loses its
            // right end rather than the start of its text.
            x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - size.width()));
            // With the pointer at y 1030, a bottom edge of 1040 and a tip 30 high, y would be
            // 1050, so it becomes 1030 - 4 - 30 = 996, with a gap of 4 above the pointer. The top
            // edge is the limit if there is too little room there.
            if (y + size.height() > work.bottom)
                y = std::max(static_cast<int>(work.top), static_cast<int>(t.at.y) - 4 - size.height());
        }
        MoveWindow(x, y, size.width(), size.height(), TRUE);
        // Shown only after it has been sized and moved, and without activation, so the focus stays
        // with the window the user is working in.
        ShowWindow(SW_SHOWNOACTIVATE);
        if (t.autoPopMs > 0) t.popTimer.start(t.autoPopMs);
    });
    QObject::connect(&m_tools->popTimer, &QTimer::timeout, [this] { Pop(); });
}

CToolTipCtrl::~CToolTipCtrl() {
    // The relay list holds plain pointers, so the tip must leave it before the object goes away.
    StopRelay(this);
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    // A second Create on a tip that already has a window is refused.
    if (!pParentWnd || m_hWnd) return FALSE;
    // A top-level tool window owned by the parent's window, shown next to the mouse.
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, GetControlClass(), nullptr,
                  (WS_POPUP | dwStyle) & ~WS_VISIBLE, RECT{0, 0, 10, 10}, pParentWnd, 0))
        return FALSE;
    BuildPeer();
    return TRUE;
}

QWidget* CToolTipCtrl::CreatePeerWidget(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(4);
    const bool balloon = GetStyle() & TTS_BALLOON;
    m_tools->colours = "color: #2B3A4A; background: #FFFBE8;";
    // The second arg works on the result of the first, so the colours string must not contain a
    // place marker such as %2.
    label->setStyleSheet(QString("QLabel { %1 border: 1px solid #9AA5B1; border-radius: %2px; }")
                             .arg(m_tools->colours)
                             .arg(balloon ? 6 : 0));
    return label;
}

// Adds a tool, or replaces the one with the same window and id, so a repeated call updates instead
// of adding a duplicate. A null rectangle covers the whole window, and null text is stored as
// empty, which shows no tip.
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    if (!pWnd || !pWnd->m_hWnd) return FALSE;
    Tools::Tool t{pWnd->m_hWnd, nIDTool, lpRectTool ? *lpRectTool : RECT{0, 0, 0, 0}, lpRectTool == nullptr,
                  lpszText ? CString(lpszText) : CString()};
    for (auto& existing : m_tools->tools)
        if (existing.hwnd == t.hwnd && existing.id == t.id) {
            // The entry is replaced whole, its subclassed flag included, which is why
            // AddSubclassedTool sets that flag only after AddTool has returned.
            existing = t;
            return TRUE;
        }
    m_tools->tools.push_back(t);
    return TRUE;
}

BOOL CToolTipCtrl::AddSubclassedTool(CWnd* pWnd, LPCTSTR lpszText) {
    if (!AddTool(pWnd, lpszText))
        return FALSE;
    for (auto& t : m_tools->tools)
        if (t.hwnd == pWnd->m_hWnd && t.id == 0)
            t.subclassed = true;
    // The tip is listed once however many subclassed tools it has; a second entry would relay each
    // message to it twice.
    if (std::find(g_subclassingTips.begin(), g_subclassingTips.end(), this) == g_subclassingTips.end())
        g_subclassingTips.push_back(this);
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    if (!pWnd) return;
    // Comes before the removal because erasing shifts the later indexes. Pop clears shown and
    // stops the show timer, so no old index is used before the next mouse move works out a new
    // one.
    Pop();
    auto& v = m_tools->tools;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Tools::Tool& t) { return t.hwnd == pWnd->m_hWnd && t.id == nIDTool; }),
            v.end());
    // The tip stays on the relay list as long as one subclassed tool is left.
    if (std::none_of(v.begin(), v.end(), [](const Tools::Tool& t) { return t.subclassed; }))
        StopRelay(this);
}

BOOL CToolTipCtrl::SetTitle(UINT uIcon, LPCTSTR lpszTitle) {
    // Icon values above TTI_ERROR are refused and the old title and icon stay. Accepted ones are
    // only stored here and appear when the tip text is next presented.
    if (uIcon > TTI_ERROR) return FALSE;
    m_tools->titleIcon = uIcon;
    m_tools->title = lpszTitle ? CString(lpszTitle) : CString();
    return TRUE;
}

UINT CToolTipCtrl::GetTitleIcon() const { return m_tools->titleIcon; }

CString CToolTipCtrl::GetTitle() const { return m_tools->title; }

BOOL CToolTipCtrl::IsShown() const { return m_tools->shown >= 0; }

// Changes the stored text, and if that tool's tip is up at the moment, refreshes it at once or
// takes it down when the new text is empty.
void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    if (!pWnd) return;
    for (std::size_t i = 0; i < m_tools->tools.size(); ++i) {
        auto& t = m_tools->tools[i];
        if (t.hwnd == pWnd->m_hWnd && t.id == nIDTool) {
            t.text = lpszText ? CString(lpszText) : CString();
            if (m_tools->shown == static_cast<int>(i)) {
                if (t.text.IsEmpty())
                    Pop();
                else if (auto* label = ctrl::WidgetAs<QLabel>(this))
                    PresentTip(label, m_tools->titleIcon, m_tools->title, t.text);
            }
        }
    }
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
    if (!pWnd || !lpRect) return;
    for (auto& t : m_tools->tools)
        if (t.hwnd == pWnd->m_hWnd && t.id == nIDTool) t.rect = *lpRect;
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(m_tools->tools.size()); }

// Drives the tip from mouse messages: a move finds the tool under the pointer and starts the
// delay, while a button press, the wheel or leaving the window ends it. Messages for windows
// without a tool here match nothing.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg) {
    if (!lpMsg || !m_hWnd) return;
    Tools& t = *m_tools;
    switch (lpMsg->message) {
    case WM_MOUSEMOVE: {
        // The signed macros matter, as client coordinates turn negative when the pointer is left
        // of or above the window during a mouse capture.
        const POINT client{GET_X_LPARAM(lpMsg->lParam), GET_Y_LPARAM(lpMsg->lParam)};
        POINT screen = client;
        ::ClientToScreen(lpMsg->hwnd, &screen);
        t.at = screen;
        int hit = -1;
        for (std::size_t i = 0; i < t.tools.size() && hit < 0; ++i) {
            const auto& tool = t.tools[i];
            if (tool.hwnd != lpMsg->hwnd) continue;
            const RECT& r = tool.rect;
            // The right and bottom edges are outside the rectangle, so two tools that share an
            // edge never both match. Where tools do overlap, the first one added wins because the
            // loop stops at the first hit.
            if (tool.byWindow || (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom))
                hit = static_cast<int>(i);
        }
        // Moving within the tool whose tip is up leaves the tip in place and its closing timer
        // running.
        if (hit == t.shown && hit >= 0) return;
        if (t.shown >= 0) Pop();
        // Starting a running timer begins its delay again, so while moves keep coming the tip
        // waits, and it appears once the pointer has rested for the whole initial delay.
        t.pending = hit;
        if (hit >= 0 && t.active)
            t.showTimer.start(t.initialMs);
        else
            t.showTimer.stop();
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSELEAVE:
    case WM_MOUSEWHEEL:
        Pop();
        // Forgets the tool as well, so after a click the tip returns only when a later mouse move
        // finds a tool again.
        t.pending = -1;
        break;
    default:
        break;
    }
}

// Switching off hides a visible tip and cancels a waiting one. Switching on shows nothing by
// itself; the next mouse move starts the delay.
void CToolTipCtrl::Activate(BOOL bActivate) {
    m_tools->active = bActivate;
    if (!bActivate) Pop();
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
    switch (dwDuration) {
    case TTDT_INITIAL: m_tools->initialMs = std::max(0, iTime); break;
    case TTDT_AUTOPOP: m_tools->autoPopMs = std::max(0, iTime); break;
    case TTDT_AUTOMATIC:
        m_tools->initialMs = std::max(0, iTime);
        // Keeps the visible time at ten times the initial delay, the ratio of the defaults: 500
        // gives 500 and 5000 ms. Negative times count as 0.
        m_tools->autoPopMs = std::max(0, iTime) * 10;
        break;
    default: break;
    }
}

// Takes effect when a tip is next put up, because the width is worked out in the show timer's
// handler. The previous limit is returned.
int CToolTipCtrl::SetMaxTipWidth(int iWidth) {
    const int old = m_tools->maxWidth;
    m_tools->maxWidth = iWidth;
    return old;
}

void CToolTipCtrl::SetTipBkColor(COLORREF clr) {
    if (auto* label = ctrl::WidgetAs<QLabel>(this)) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr)));
        // The rule is appended, and a later style sheet rule wins over an earlier one of equal
        // weight. A COLORREF keeps red in its lowest byte, so the bytes are reordered: RGB(255,
        // 128, 0) gives ff8000. Padding to six digits keeps the leading zeros of a colour such as
        // 0000ff.
        label->setStyleSheet(label->styleSheet() + QString("QLabel { background: #%1; }")
                                                       .arg((GetRValue(clr) << 16) | (GetGValue(clr) << 8) | GetBValue(clr), 6, 16, QChar('0')));
    }
}

void CToolTipCtrl::SetTipTextColor(COLORREF clr) {
    if (auto* label = ctrl::WidgetAs<QLabel>(this))
        label->setStyleSheet(label->styleSheet() + QString("QLabel { color: #%1; }")
                                                       .arg((GetRValue(clr) << 16) | (GetGValue(clr) << 8) | GetBValue(clr), 6, 16, QChar('0')));
}

// Ends both a visible and a waiting tip. pending is left alone, since the stopped timer cannot use
// it. Without a window there is nothing to hide, so a call before Create only resets the state.
void CToolTipCtrl::Pop() {
    m_tools->showTimer.stop();
    m_tools->popTimer.stop();
    m_tools->shown = -1;
    if (m_hWnd) ShowWindow(SW_HIDE);
}

CString CToolTipCtrl::GetShownText() const {
    const Tools& t = *m_tools;
    // The upper bound is checked too, so an index past the end of the list gives an empty string.
    return t.shown >= 0 && t.shown < static_cast<int>(t.tools.size()) ? t.tools[t.shown].text : CString();
}

// ---- the factory ----

std::unique_ptr<CControlWnd> CreateControlForClass(const CString& className) {
    const CString c = className;
    // Class names are compared without regard to case, as Windows does with window classes.
    auto is = [&](const char16_t* name) { return c.CompareNoCase(name) == 0; };
    if (is(u"BUTTON")) return std::make_unique<CButton>();
    if (is(u"EDIT")) return std::make_unique<CEdit>();
    if (is(u"STATIC")) return std::make_unique<CStatic>();
    if (is(u"COMBOBOX")) return std::make_unique<CComboBox>();
    if (is(u"LISTBOX")) return std::make_unique<CListBox>();
    if (is(u"SCROLLBAR")) return std::make_unique<CScrollBar>();
    if (is(u"SysListView32")) return std::make_unique<CListCtrl>();
    if (is(u"SysTreeView32")) return std::make_unique<CTreeCtrl>();
    // Several generations of the rich edit class share one control type.
    if (is(u"RichEdit20W") || is(u"RICHEDIT50W") || is(u"RichEdit20A")) return std::make_unique<CRichEditCtrl>();
    if (is(u"msctls_updown32")) return std::make_unique<CSpinButtonCtrl>();
    if (is(u"SysDateTimePick32")) return std::make_unique<CDateTimeCtrl>();
    if (is(u"SysMonthCal32")) return std::make_unique<CMonthCalCtrl>();
    if (is(u"msctls_progress32")) return std::make_unique<CProgressCtrl>();
    // An unknown class name gives a null pointer, which the caller must check before using the
    // result.
    return nullptr;
}
