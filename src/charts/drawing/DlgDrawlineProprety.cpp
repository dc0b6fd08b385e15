/*
 * Edits the two anchor points of a drawn object, each a time and a price, together with its
 * colour. OnInitDialog spreads the members over the controls, splitting each time between a date
 * picker and a time picker, and OnOK joins the pickers again, keeping only the part of the day
 * that counts for m_nPeriodCode. The template's own buttons are hidden but still hold the layout:
 * skinned buttons lie over them, and OnSize copies the rectangles across. Clicks on the skinned
 * buttons come back as private messages through WindowProc, and the labels are painted by hand in
 * OnPaint.
 */
#include "charts/drawing/DlgDrawlineProprety.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "charts/drawing/DrawTools.h"
#include "charts/host/KLineView.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/Desktop.h"
#include "platform/SystemTime.h"
#include "platform/WindowDC.h"
#include "textres/TextRes.h"
#include "ui/pane/BusinessWnd.h"
#include "core/ColorManager.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextOk = 23711;
constexpr UINT kTextCancel = 23714;
constexpr UINT kTextColour = 64937; // "颜色"
constexpr UINT kTextFirstHeading = 50246;
constexpr UINT kTextDateRow = 50247;
constexpr UINT kTextPriceRow = 50248;
constexpr UINT kTextSecondHeading = 50249;
constexpr UINT kTextCaption = 50251;
constexpr UINT kButtonStripLight = 640;
constexpr UINT kButtonStripDark = 645;
constexpr int kButtonStates = 3;
constexpr int kEntryBackground = 48;
constexpr int kEntryText = 89;
constexpr int kPriceDecimals = 7;
constexpr LONG kLabelLeft = 4;
constexpr DWORD kRightAlign = 0x0020;

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

// Breaks seconds since 1970 into local calendar fields. With bMidnight the clock fields stay zero,
// which the date pickers need: OnOK adds the time of day to the date's value, so hours left in the
// date would count twice.
SYSTEMTIME ToLocal(std::int64_t t, bool bMidnight) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    if (!bMidnight) {
        st.wHour = static_cast<WORD>(tm.tm_hour);
        st.wMinute = static_cast<WORD>(tm.tm_min);
        st.wSecond = static_cast<WORD>(tm.tm_sec);
    }
    return st;
}

std::int64_t FromLocal(const SYSTEMTIME& st) {
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    // A negative value lets mktime work out whether daylight saving applies on that date; zero
    // would declare standard time and shift summer dates by an hour.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// A price as the edit shows it: with the decimals the chart prints it with, or, where the chart gives none, up to
// fifteen digits cut (not rounded) after the seventh decimal. A float price carries binary noise past the
// product's decimals (20963.2050781 for 20963.205) that no chart shows.
CString PriceText(double v, int nDigits) {
    // A negative digit count, or a price that is not finite, falls through to the general format
    // below.
    if (nDigits >= 0 && std::isfinite(v)) {
        char text[64] = {};
        std::snprintf(text, sizeof(text), "%.*f", std::min(nDigits, kPriceDecimals), v);
        return CString(text);
    }
    CString s;
    s.Format(u"%.15g", v);
    const int point = s.Find(u'.');
    // For example 20963.205078125 has nine decimals after the point at position 5, so the first 13
    // characters stay: 20963.2050781. Text with an exponent is left whole, since a cut would drop
    // the exponent and change the magnitude.
    if (point >= 0 && s.Find(u'e') < 0 && s.GetLength() - point - 1 > kPriceDecimals)
        s = s.Left(point + 1 + kPriceDecimals);
    return s;
}

} // namespace

CDlgDrawlineProprety::CDlgDrawlineProprety(CWnd* pParent) : CDialog(IDD, pParent) {
    CreateSongFont(m_labelFont, 12, FW_NORMAL);
    CreateSongFont(m_buttonFont, 13, FW_NORMAL);
}

int CDlgDrawlineProprety::PeriodOfActiveView() {
    auto* view = dynamic_cast<CKLineView*>(IBusinessWnd::GetActiveBusinessWnd());
    if (view == nullptr)
        return -1;
    if (view->GetChartKind() == 1)
        return 16;
    if (view->GetChartKind() == 2)
        return -1;
    return view->m_kline.m_nPeriod;
}

// For 14:35:20 the first group of codes gives 52500 (the seconds dropped), the second 50400 (the
// hour alone) and any other code, -1 included, 52520.
int CDlgDrawlineProprety::TimeOfDayOffset(int nPeriodCode, int hour, int minute, int second) {
    switch (nPeriodCode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 16:
    case 35:
    case 36:
        return hour * 3600 + minute * 60;
    case 17:
    case 37:
    case 38:
        return hour * 3600;
    default:
        return hour * 3600 + minute * 60 + second;
    }
}

// The template's button of the id (the skin button shares the id).
CWnd* CDlgDrawlineProprety::TemplateButton(UINT nId) {
    // The skinned button is a child with the same id, so a lookup by id could return either one;
    // the walk rules out the three skinned buttons by address.
    for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
        if (w != &m_btnOk && w != &m_btnCancel && w != &m_btnColor && w->GetDlgCtrlID() == static_cast<int>(nId))
            return w;
    return nullptr;
}

// The result is in client coordinates, and an empty rectangle at the origin when the control does
// not exist.
CRect CDlgDrawlineProprety::ControlRect(UINT nId) const {
    CRect rc(0, 0, 0, 0);
    if (CWnd* w = const_cast<CDlgDrawlineProprety*>(this)->GetDlgItem(nId)) {
        w->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    return rc;
}

// Puts a skinned button over the template's button and hides the latter without destroying it,
// because OnInitDialog and OnSize go on reading its position through TemplateButton.
void CDlgDrawlineProprety::SkinButton(CPngButtonEx& button, UINT nId, const CString& text, UINT nClickMessage) {
    CRect rc(0, 0, 0, 0);
    if (CWnd* templ = TemplateButton(nId)) {
        templ->GetWindowRect(&rc);
        ScreenToClient(&rc);
        templ->ShowWindow(SW_HIDE);
    }
    button.Create(text, rc, this, nId, nClickMessage);
    const BOOL light = CUserUsageHabit::GetInstance()->m_nTheme == 1;
    button.m_Image.SetImage(light ? kButtonStripLight : kButtonStripDark, kButtonStates, IMAGEOBJ_HORZ);
    // The button is given a pointer to the dialog's font, so the font has to stay alive while the
    // button can paint.
    button.m_pTextFont = &m_buttonFont;
    button.m_clrBk = Theme(kEntryBackground);
    button.m_clrText = Theme(kEntryText);
    button.m_clrDisabledText = Theme(kEntryText);
    button.SetWindowText(text);
}

void CDlgDrawlineProprety::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_FIRST_DATE, m_dtFirstDate);
    DDX_Control(pDX, IDC_FIRST_TIME, m_dtFirstTime);
    DDX_Control(pDX, IDC_SECOND_DATE, m_dtSecondDate);
    DDX_Control(pDX, IDC_SECOND_TIME, m_dtSecondTime);
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, IDC_FIRST_PRICE, m_dFirstPrice);
        DDX_Text(pDX, IDC_SECOND_PRICE, m_dSecondPrice);
    } else {
        // The edits get PriceText's shortened form, and saving parses that text. An untouched
        // price therefore comes back as shown: 20963.205078125 with three digits returns as
        // 20963.205.
        SetDlgItemText(IDC_FIRST_PRICE, PriceText(m_dFirstPrice, m_nPriceDigits));
        SetDlgItemText(IDC_SECOND_PRICE, PriceText(m_dSecondPrice, m_nPriceDigits));
    }
}

BOOL CDlgDrawlineProprety::OnInitDialog() {
    CDialog::OnInitDialog();
    CTextRes* texts = CTextRes::GetInstance();
    m_brBack.CreateSolidBrush(Theme(kEntryBackground));
    SkinButton(m_btnOk, IDOK, texts->LoadStringW(kTextOk), WM_OK_CLICK);
    SkinButton(m_btnCancel, IDCANCEL, texts->LoadStringW(kTextCancel), WM_CANCEL_CLICK);
    SkinButton(m_btnColor, IDC_COLOR, texts->LoadStringW(kTextColour), WM_COLOR_CLICK);

    // Only the sentinel is replaced, so a code set by the caller stands. The sentinel cannot be
    // -1, because that is a real answer of PeriodOfActiveView.
    if (m_nPeriodCode == kPeriodFromView)
        m_nPeriodCode = PeriodOfActiveView();
    const int p = m_nPeriodCode;
    // Disabling stops only the input; OnOK still reads these pickers and adds their time of day.
    if (p == 5 || p == 6 || p == 7 || p == 8 || p == 15) {
        m_dtFirstTime.EnableWindow(FALSE);
        m_dtSecondTime.EnableWindow(FALSE);
    }

    const CRect firstDate = ControlRect(IDC_FIRST_DATE), secondDate = ControlRect(IDC_SECOND_DATE);
    const CRect firstPrice = ControlRect(IDC_FIRST_PRICE), secondPrice = ControlRect(IDC_SECOND_PRICE);
    auto heading = [](const CRect& r) { return RECT{r.left - 45, r.top - 20, r.left + 15, r.top - 5}; };
    // A row label takes the width left of its control, so that "日期时间" stands whole.
    auto label = [](const CRect& r) { return RECT{std::min<LONG>(r.left - 35, kLabelLeft), r.top, r.left - 2, r.bottom}; };
    m_rcLabels[0] = heading(firstDate);
    m_rcLabels[1] = label(firstDate);
    m_rcLabels[2] = label(firstPrice);
    m_rcLabels[3] = heading(secondDate);
    m_rcLabels[4] = label(secondDate);
    m_rcLabels[5] = label(secondPrice);

    // Zero means no time was given, and the pickers then keep what they already hold.
    if (m_tFirst != 0) {
        const SYSTEMTIME day = ToLocal(m_tFirst, true), full = ToLocal(m_tFirst, false);
        m_dtFirstDate.SetTime(&day);
        m_dtFirstTime.SetTime(&full);
    }
    if (m_tSecond != 0) {
        const SYSTEMTIME day = ToLocal(m_tSecond, true), full = ToLocal(m_tSecond, false);
        m_dtSecondDate.SetTime(&day);
        m_dtSecondTime.SetTime(&full);
    }

    if (IsOneClickTool(m_nToolType)) {
        // The buttons move up under the first point and the dialog loses the second row.
        m_bOnePoint = TRUE;
        auto rectOf = [this](CWnd* w) {
            CRect r(0, 0, 0, 0);
            if (w) {
                w->GetWindowRect(&r);
                ScreenToClient(&r);
            }
            return r;
        };
        // The colour button's top goes to 5 above the bottom of the second heading. With that
        // bottom at 95 and the button at 160, all three buttons rise by 70. The label rectangles
        // must be computed before this.
        const int shift = rectOf(TemplateButton(IDC_COLOR)).top - (m_rcLabels[3].bottom - 5);
        for (UINT id : {IDC_COLOR, static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL)})
            if (CWnd* w = TemplateButton(id)) {
                CRect r = rectOf(w);
                r.OffsetRect(0, -shift);
                w->MoveWindow(&r);
            }
        CRect window;
        GetWindowRect(&window);
        CRect client;
        GetClientRect(&client);
        // Measured after the move. With a client height of 220 and the Cancel button now ending at
        // 130, the window loses 80, leaving a margin of 10. Working with the difference keeps
        // caption and borders out of the sum.
        const int cancelBottom = rectOf(TemplateButton(IDCANCEL)).bottom;
        window.bottom -= client.bottom - (cancelBottom + 10);
        MoveWindow(&window);
        // The second point's controls are only hidden, since OnOK and DoDataExchange read them for
        // one-point tools too.
        for (UINT id : {IDC_SECOND_DATE, IDC_SECOND_TIME, IDC_SECOND_PRICE})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
    }
    SetWindowText(LoadResText(kTextCaption));
    // The zero size does not matter to this class's part of OnSize, which only moves the skinned
    // buttons onto the template buttons, including any shifted above.
    PostMessage(WM_SIZE, 0, 0);
    return TRUE;
}

void CDlgDrawlineProprety::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    struct Pair {
        CPngButtonEx* button;
        UINT id;
    };
    // A size message can arrive before SkinButton has created the buttons; those without a window
    // are passed over.
    for (const Pair& p : {Pair{&m_btnOk, IDOK}, Pair{&m_btnCancel, IDCANCEL}, Pair{&m_btnColor, IDC_COLOR}})
        if (CWnd* templ = p.button->GetSafeHwnd() ? TemplateButton(p.id) : nullptr) {
            CRect r;
            templ->GetWindowRect(&r);
            ScreenToClient(&r);
            p.button->MoveWindow(&r);
        }
}

void CDlgDrawlineProprety::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, Theme(kEntryBackground));
    CFont* old = dc.SelectObject(&m_labelFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Theme(kEntryText));
    CTextRes* texts = CTextRes::GetInstance();
    // Same order as m_rcLabels, so the first three entries are the whole first point and a
    // one-point tool simply stops there.
    const UINT numbers[6] = {kTextFirstHeading,  kTextDateRow, kTextPriceRow,
                             kTextSecondHeading, kTextDateRow, kTextPriceRow};
    const int shown = m_bOnePoint ? 3 : 6;
    for (int i = 0; i < shown; ++i) {
        RECT r = m_rcLabels[i];
        dc.DrawText(texts->LoadStringW(numbers[i]), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    // The label font must not still be selected when the paint DC is released.
    dc.SelectObject(old);
}

HBRUSH CDlgDrawlineProprety::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(Theme(kEntryText));
        // The system paints with this brush after the handler returns, so it is a member and not a
        // local.
        return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// The colour goes into m_crColor at once and not in OnOK, so it may have changed even when this
// dialog is then cancelled. Callers should take it only after IDOK.
void CDlgDrawlineProprety::ChooseColor() {
    CColorDialog dlg(m_crColor, 0, this);
    dlg.DoModal();
    m_crColor = dlg.GetColor();
}

BOOL CDlgDrawlineProprety::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Serves a command that carries the colour button's id; the skinned button's click takes the
    // other route, WM_COLOR_CLICK in WindowProc.
    if (LOWORD(wParam) == IDC_COLOR) {
        ChooseColor();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgDrawlineProprety::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_OK_CLICK:
        OnOK();
        return 1;
    case WM_CANCEL_CLICK:
        OnCancel();
        return 1;
    case WM_COLOR_CLICK:
        ChooseColor();
        return 1;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// Both times are stored here, while the prices are read back in the saving branch of
// DoDataExchange. The time is cut to the period even if nothing was edited: under a minute code
// 14:35:20 returns as 14:35:00.
void CDlgDrawlineProprety::OnOK() {
    SYSTEMTIME d1{}, t1{}, d2{}, t2{};
    m_dtFirstDate.GetTime(&d1);
    m_dtFirstTime.GetTime(&t1);
    m_dtSecondDate.GetTime(&d2);
    m_dtSecondTime.GetTime(&t2);
    m_tFirst = FromLocal(d1) + TimeOfDayOffset(m_nPeriodCode, t1.wHour, t1.wMinute, t1.wSecond);
    m_tSecond = FromLocal(d2) + TimeOfDayOffset(m_nPeriodCode, t2.wHour, t2.wMinute, t2.wSecond);
    CDialog::OnOK();
}
