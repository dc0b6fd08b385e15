/*
 * Builds and runs a small settings dialog of seven picture check boxes in three exclusive groups,
 * used either as a child page or as a pop-up of its own. OnInitDialog creates the controls with
 * empty rectangles and then sizes the window, so OnSize gives them their places and OnNcHitTest
 * and OnPaint work on the same layout. Each box reports a click with a message number of its own,
 * which WindowProc turns back into an option index for OnOptionClicked. The checked state of the
 * boxes is the only record of the choice until ApplyDefaultModes reads it and stores it.
 * m_bFirstRun selects the pop-up behaviour throughout and has to be set before the window is
 * created.
 */
#include "prefs/DlgDefaultSetting.h"

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/WinApp.h"
#include "platform/WindowDC.h"
#include "layout/MainWindows.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextConfirm = 4649;
constexpr UINT kTextHintFirst = 60772;
constexpr UINT kTextHintMiddle = 63511;
constexpr UINT kTextHintLast = 60775;

// Entry numbers for CColorManager, looked up through Entry().
constexpr int kEntrySkinBand = 168;
constexpr int kEntryOptionBand = 169;
constexpr int kEntryBottomStrip = 170;
constexpr int kEntryCaption = 171;
constexpr int kEntryConfirmBack = 90;
constexpr COLORREF kFirstRunFrame = RGB(0xBB, 0xC6, 0xCC);
constexpr COLORREF kHintHighlight = RGB(0x25, 0x9A, 0xE9);
constexpr int kCaptionTop = 37;
constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x2800;

struct OptionInfo {
    const char16_t* image;
    UINT caption; // 0: none
    int background;
};
// Indexed by the Option enum, as is kOptionRects below, so a new option needs its row at the same
// position in both. Screen order may differ from enum order: OPT_RED_DOWN, at x 260, stands left
// of OPT_RED_UP, at x 322.
constexpr OptionInfo kOptions[CDlgDefaultSetting::OPT_COUNT] = {
    {u"white-skin-setting.png", 0, kEntrySkinBand}, {u"black-skin-setting.png", 0, kEntrySkinBand},
    {u"chart1.png", 60757, kEntryOptionBand},       {u"chart2.png", 60760, kEntryOptionBand},
    {u"chart4.png", 60763, kEntryOptionBand},       {u"redup.png", 60766, kEntryOptionBand},
    {u"reddown.png", 60769, kEntryOptionBand},
};
// Client rectangles of the seven options.
constexpr RECT kOptionRects[CDlgDefaultSetting::OPT_COUNT] = {
    {22, 16, 191, 100},   {212, 16, 381, 100},  {10, 132, 72, 194},   {72, 132, 134, 194},
    {134, 132, 196, 194}, {322, 132, 384, 194}, {260, 132, 322, 194},
};
// The groups, as [first, last] option.
int GroupFirst(int option) {
    return option <= CDlgDefaultSetting::OPT_BLACK    ? CDlgDefaultSetting::OPT_WHITE
           : option <= CDlgDefaultSetting::OPT_CHART4 ? CDlgDefaultSetting::OPT_CHART1
                                                      : CDlgDefaultSetting::OPT_RED_UP;
}
// Like GroupFirst, this relies on the enum keeping each group's options adjacent. OPT_CHART2 (3)
// is above OPT_BLACK (1) and not above OPT_CHART4 (4), so its group runs from 2 to 4.
int GroupLast(int option) {
    return option <= CDlgDefaultSetting::OPT_BLACK    ? CDlgDefaultSetting::OPT_BLACK
           : option <= CDlgDefaultSetting::OPT_CHART4 ? CDlgDefaultSetting::OPT_CHART4
                                                      : CDlgDefaultSetting::OPT_RED_DOWN;
}

// The controls keep the colour value they are given, not the entry number, so a changed colour
// reaches them only when it is read and assigned again.
COLORREF Entry(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

// The folder is appended without a separator, so GetAppDir has to end with one.
CString ImageDir() {
    return GetAppDir() + u"img/";
}

} // namespace

CDlgDefaultSetting::CDlgDefaultSetting(CWnd* pParent) : CDlgDefaultSetting(IDD, pParent) {}

CDlgDefaultSetting::CDlgDefaultSetting(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
    CreateSongFont(m_font, 12, FW_NORMAL);
}

// IDD here is this class's own 646, which hides the base's 649; the protected constructor passes
// it on as the template.
CDlgDefaultSettingFirst::CDlgDefaultSettingFirst(CWnd* pParent) : CDlgDefaultSetting(IDD, pParent) {}

BOOL CDlgDefaultSetting::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_bFirstRun)
        ModifyStyle(WS_CHILD, WS_POPUP);
    else
        ModifyStyle(WS_POPUP, WS_CHILD);
    CConfig::GetInstance()->AddWnd(m_hWnd);
    // A language switch re-captions the confirm button.
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    // The controls must exist before SetWindowPos: OnSize moves and shows only boxes that already
    // have a window.
    CreateOptionControls();
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    return TRUE;
}

// Shared by creation and the WM_USER + 1 notice, so picture, caption and colours are all read
// afresh on each call.
void CDlgDefaultSetting::SkinConfirm() {
    const bool white = CUserUsageHabit::GetInstance()->m_nTheme != 0;
    m_btnConfirm.m_Image.SetImage(
        ImageDir() + (white ? u"white/default-setting-ok.png" : u"black/default-setting-ok.png"), 3, IMAGEOBJ_HORZ);
    m_btnConfirm.SetWindowText(LoadResText(kTextConfirm));
    m_btnConfirm.m_clrBk = Entry(kEntryConfirmBack);
    m_btnConfirm.m_clrText = Entry(kEntryCaption);
    m_btnConfirm.m_clrDisabledText = Entry(kEntryCaption);
}

void CDlgDefaultSetting::CreateOptionControls() {
    CConfig::GetInstance();
    const CRect empty(0, 0, 0, 0);
    for (int i = 0; i < OPT_COUNT; ++i) {
        CPngCheckBox& box = m_options[i];
        const OptionInfo& info = kOptions[i];
        // Box i gets control id 4001 + i and message WM_USER + 301 + i; OPT_CHART4 (4), for
        // example, has id 4005 and reports with WM_USER + 305.
        box.Create(info.caption ? LoadResText(info.caption).GetString() : u"", empty, this, IDC_FIRST_OPTION + i,
                   WM_FIRST_OPTION + static_cast<UINT>(i));
        box.ModifyStyle(0, kControlStyle);
        box.m_Image.SetImage(ImageDir() + info.image, 2, IMAGEOBJ_HORZ);
        box.m_clrBk = Entry(info.background);
        box.m_clrText = Entry(kEntryCaption);
        box.m_clrDisabledText = Entry(kEntryCaption);
        box.m_pTextFont = &m_font;
        if (info.caption)
            box.m_nTextOffset = kCaptionTop;
    }
    m_btnConfirm.Create(LoadResText(kTextConfirm), empty, this, IDC_CONFIRM, WM_APPLY);
    SkinConfirm();
    // On the child page the button stays hidden, so storing there has to start from a WM_APPLY
    // message or a direct call of ApplyDefaultModes.
    m_btnConfirm.ShowWindow(m_bFirstRun ? SW_SHOW : SW_HIDE);

    // The tests leave exactly one option checked per group whatever the stored numbers are: a
    // chart mode of 7 falls back to OPT_CHART1, a theme other than 1 to black.
    int theme = 0, chartMode = 0, upDown = 0;
    CUserUsageHabit::GetInstance()->GetDefaultModes(theme, chartMode, upDown);
    Select(OPT_WHITE, theme == 1);
    Select(OPT_BLACK, theme != 1);
    Select(OPT_CHART1, chartMode != 1 && chartMode != 2);
    Select(OPT_CHART2, chartMode == 1);
    Select(OPT_CHART4, chartMode == 2);
    Select(OPT_RED_UP, upDown == 1);
    Select(OPT_RED_DOWN, upDown != 1);
}

void CDlgDefaultSetting::Select(int nOption, BOOL bSelected) {
    CPngCheckBox& box = m_options[nOption];
    // An unchanged box is left alone, which spares a repaint when a click runs through the whole
    // group.
    if (box.m_bBoxChecked == bSelected)
        return;
    box.m_bBoxChecked = bSelected;
    if (box.m_hWnd)
        box.Invalidate();
}

// A click on OPT_CHART2 runs through options 2 to 4 and leaves only 3 checked. Clicking the option
// already chosen keeps it checked, so a group cannot be emptied.
void CDlgDefaultSetting::OnOptionClicked(int nOption) {
    for (int i = GroupFirst(nOption); i <= GroupLast(nOption); ++i)
        Select(i, i == nOption);
}

LRESULT CDlgDefaultSetting::ApplyDefaultModes(WPARAM, LPARAM) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // Taken before SetUpDownColorMode below, since the comparison further down needs the earlier
    // value.
    const int upDownBefore = habit->m_nUpDownColorMode;
    const BOOL white = IsSelected(OPT_WHITE);
    habit->SetTheme(white ? 1 : 0);
    CConfig::GetInstance()->m_nStyle = white ? 1 : 0;
    CColorManager::GetInstance()->m_nTheme = white ? 1 : 0;
    // The stored mode is kept if none of the three chart boxes is checked.
    int chartMode = habit->m_nChartMode;
    if (IsSelected(OPT_CHART1))
        chartMode = 0;
    else if (IsSelected(OPT_CHART2))
        chartMode = 1;
    else if (IsSelected(OPT_CHART4))
        chartMode = 2;
    habit->SetChartMode(chartMode);
    habit->SetUpDownColorMode(IsSelected(OPT_RED_UP) ? 1 : 0);
    // The look is applied anew only when it changes (the skin against the one the main window wears, the colours
    // against the stored ones): applying it re-skins every window of the page.
    const bool bLookChanged =
        (white ? 1 : 0) != CConfig::GetInstance()->m_nSchemeId || habit->m_nUpDownColorMode != upDownBefore;
    // With no visible main window nothing is re-skinned here, yet the result still reports the
    // change.
    if (IMainFrame* frame = IMainFrame::Get(); bLookChanged && frame && frame->GetFrameWnd()->IsWindowVisible())
        frame->ApplyUserTheme();
    OnOK();
    return bLookChanged ? 1 : 0;
}

BOOL CDlgDefaultSetting::PreTranslateMessage(MSG* pMsg) {
    // The window of its own (the first run's) takes neither key; as a page of the system settings it leaves them to
    // that dialog.
    if (pMsg && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return (GetStyle() & WS_CHILD) ? FALSE : TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgDefaultSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_FIRST_OPTION && message < WM_FIRST_OPTION + OPT_COUNT) {
        OnOptionClicked(static_cast<int>(message - WM_FIRST_OPTION));
        return 0;
    }
    if (message == WM_APPLY)
        return ApplyDefaultModes(wParam, lParam);
    if (message == WM_USER + 1) {
        SkinConfirm();
        m_btnConfirm.Invalidate();
        // Starts at OPT_CHART1 because the two skin boxes have no caption to colour.
        for (int i = OPT_CHART1; i < OPT_COUNT; ++i)
            m_options[i].m_clrText = Entry(kEntryCaption);
        Invalidate();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgDefaultSetting::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    for (int i = 0; i < OPT_COUNT; ++i) {
        m_rcLayout[i] = kOptionRects[i];
        if (m_options[i].m_hWnd) {
            m_options[i].MoveWindow(&m_rcLayout[i]);
            m_options[i].ShowWindow(SW_SHOW);
        }
    }
    // The confirm button hangs on the lower right corner: a client area of 400 by 240 puts it at
    // (296, 208) to (386, 234).
    m_rcLayout[OPT_COUNT] = CRect(cx - 104, cy - 32, cx - 14, cy - 6);
    if (m_btnConfirm.m_hWnd)
        m_btnConfirm.MoveWindow(&m_rcLayout[OPT_COUNT]);
}

// Reports the background as erased, because OnPaint fills it through a memory DC; erasing first
// would flicker.
BOOL CDlgDefaultSetting::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// Answering HTCAPTION makes Windows drag the pop-up as if by its title bar. Client point (200,
// 60), between the two skin boxes, drags; points inside a layout rectangle keep the normal
// handling.
LRESULT CDlgDefaultSetting::OnNcHitTest(CPoint point) {
    if (m_bFirstRun) {
        CPoint client = point;
        ScreenToClient(&client);
        bool inside = false;
        for (const CRect& rc : m_rcLayout)
            inside = inside || rc.PtInRect(client);
        if (!inside)
            return HTCAPTION;
    }
    return CDialog::OnNcHitTest(point);
}

void CDlgDefaultSetting::OnPaint() {
    CPaintDC paintDC(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CMemDCLy dc(&paintDC, rcClient);
    CRect rc = rcClient;
    if (m_bFirstRun) {
        CBrush frame(kFirstRunFrame);
        dc.FillRect(&rcClient, &frame);
        rc.DeflateRect(2, 2);
    }
    dc.FillSolidRect(CRect(rc.left, rc.top + 1, rc.right, 116), Entry(kEntrySkinBand));
    // In the pop-up the band ends one pixel above the bottom strip, and the frame colour filled
    // before shows through as a dividing line. With a client height of 240, rc.bottom is 238, the
    // band ends at 205 and the strip begins at 206.
    const int bandBottom = m_bFirstRun ? rc.bottom - 33 : rc.bottom;
    dc.FillSolidRect(CRect(rc.left, 116, rc.right, bandBottom), Entry(kEntryOptionBand));
    if (!m_bFirstRun)
        return;
    dc.FillSolidRect(CRect(rc.left, rc.bottom - 32, rc.right, rc.bottom), Entry(kEntryBottomStrip));
    CFont* old = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    const struct {
        UINT text;
        COLORREF colour;
    } pieces[] = {{kTextHintFirst, Entry(kEntryCaption)},
                  {kTextHintMiddle, kHintHighlight},
                  {kTextHintLast, Entry(kEntryCaption)}};
    // Each piece starts 5 pixels after the measured end of the one before, so the hint follows the
    // text lengths of the current language: a first piece 40 wide spans 10 to 50 and the next
    // begins at 55.
    int x = 10;
    for (const auto& piece : pieces) {
        const CString text = LoadResText(piece.text);
        const CSize size = dc.GetTextExtent(text);
        CRect rcText(x, rc.bottom - 23, x + size.cx, rc.bottom - 2);
        dc.SetTextColor(piece.colour);
        dc.DrawText(text, &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x = rcText.right + 5;
    }
    dc.SelectObject(old);
}
