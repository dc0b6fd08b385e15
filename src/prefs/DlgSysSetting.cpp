/*
 * Builds a two-tab settings dialog in code and carries its choices to the running program.
 * OnInitDialog creates the controls with empty rectangles, LoadSystemFlags sets the two switches,
 * and the final resize lets OnSize place everything. Clicks come back as WM_USER messages to
 * WindowProc, which passes them to OnTabChanged or OnSave. The check boxes hold the switch state
 * until OnSave reads it, so a cancelled dialog leaves the ticks unapplied.
 */
#include "prefs/DlgSysSetting.h"

#include "core/AutoStart.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "layout/MainWindows.h"
#include "platform/WinApp.h"
#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextTitle = 2034;
constexpr UINT kTextOk = 23711;
constexpr UINT kTextCancel = 23714;
constexpr UINT kTextDefaultModeTab = 63511;
// This id and the two after it are looked up with LoadLangText, the four above with LoadResText;
// an id has to stay with its own loader.
constexpr UINT kGeneralTab = 64786;
constexpr UINT kAutoRunText = 64787;
constexpr UINT kTrayText = 64788;

constexpr UINT kButtonStripLight = 640;
constexpr UINT kButtonStripDark = 645;
constexpr UINT kCheckImagesLight = 53107;
constexpr UINT kCheckImagesDark = 491;
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kDisabledText = RGB(128, 128, 128);

// Indexes for CColorManager::GetColor, read through Entry; they are not colours themselves.
constexpr int kEntryButtonText = 89;
constexpr int kEntryBackground = 87;
constexpr int kEntryCheckText = 112;
constexpr int kEntryTabBar = 90;
constexpr int kEntryTabSelected = 91;
constexpr int kEntryTabSelectedText = 152;
constexpr int kEntryTabText = 151;
constexpr int kEntryTabLine = 148;
constexpr int kEntryTabUnderline = 166;
constexpr int kTabHeight = 24;

COLORREF Entry(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

// Chooses the pictures by the theme kept in the user's habits, while Entry asks the colour
// manager; the two have to agree for pictures and colours to match.
bool StoredWhite() {
    return CUserUsageHabit::GetInstance()->m_nTheme == 1;
}

} // namespace

// The fonts are made here so that they exist before OnInitDialog hands their addresses to the
// controls.
CDlgSysSetting::CDlgSysSetting(CWnd* pParent) : CDialog(IDD, pParent), m_strTitle(LoadResText(kTextTitle)) {
    CreateSongFont(m_fontButton, 14, FW_NORMAL);
    CreateSongFont(m_fontCheck, 13, FW_NORMAL);
}

void CDlgSysSetting::SkinPngButton(CPngButtonEx& button) {
    button.m_Image.SetImage(StoredWhite() ? kButtonStripLight : kButtonStripDark, 3, IMAGEOBJ_HORZ);
    // The button keeps a pointer, not a copy, so the member font has to outlive its drawing.
    button.m_pTextFont = &m_fontButton;
    button.m_clrBk = Entry(kEntryBackground); // shows at the picture's transparent corners
    button.m_clrText = Entry(kEntryButtonText);
    button.m_clrDisabledText = Entry(kEntryButtonText);
}

BOOL CDlgSysSetting::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    const CRect empty(0, 0, 0, 0);
    m_btnOk.Create(LoadResText(kTextOk), empty, this, IDOK, WM_SAVE);
    m_btnCancel.Create(LoadResText(kTextCancel), empty, this, IDCANCEL, WM_CANCEL_BUTTON);
    SkinPngButton(m_btnOk);
    SkinPngButton(m_btnCancel);

    CBitmap images;
    const BOOL loaded = images.LoadBitmap(StoredWhite() ? kCheckImagesLight : kCheckImagesDark);
    const struct {
        CMySkinCheckBox* box;
        UINT text;
        UINT id, message;
    } boxes[] = {{&m_chkAutoRun, kAutoRunText, IDC_AUTORUN, WM_AUTORUN_CLICKED},
                 {&m_chkTray, kTrayText, IDC_TRAY, WM_TRAY_CLICKED}};
    for (const auto& b : boxes) {
        b.box->Create(LoadLangText(b.text), empty, this, b.id, b.message);
        b.box->m_pCustomFont = &m_fontCheck;
        b.box->m_clrBk = Entry(kEntryBackground);
        b.box->m_clrBoxText = Entry(kEntryCheckText);
        b.box->m_clrDisabledText = kDisabledText;
        // Each box gets its own list of 14 by 14 pictures. Adding copies the pixels, so the local
        // bitmap may go when this method ends; if loading it failed, the lists are not created.
        if (loaded && b.box->m_ImageList.Create(14, 14, 0, 2, 0))
            b.box->m_ImageList.Add(&images, kMagenta);
        // The switches belong to the second tab and the dialog opens on the first; OnTabChanged
        // shows them.
        b.box->ShowWindow(SW_HIDE);
    }

    m_tabBar.m_nNotifyMessage = WM_TAB;
    m_tabBar.Create(nullptr, nullptr, SKIN_CONTROL_STYLE, CRect(0, 0, 200, 24), this, IDC_TABS);
    m_tabBar.m_clrBackground = Entry(kEntryTabBar);
    m_tabBar.m_clrSelFill = Entry(kEntryTabSelected);
    m_tabBar.m_clrSelText = Entry(kEntryTabSelectedText);
    m_tabBar.m_clrText = Entry(kEntryTabText);
    m_tabBar.m_clrLine = Entry(kEntryTabLine);
    m_tabBar.m_clrUnderline = Entry(kEntryTabUnderline);
    // The tabs' own height, less than the 45 that OnSize gives the whole bar.
    m_tabBar.m_nFixedTabHeight = kTabHeight;
    m_tabBar.SetCurSel(0);
    m_tabBar.ShowWindow(SW_SHOW);
    // The order of adding fixes the indexes: 0 is the default-mode page and 1 the general
    // switches, which OnTabChanged relies on.
    m_tabBar.AddTab(LoadResText(kTextDefaultModeTab), TRUE);
    m_tabBar.AddTab(LoadLangText(kGeneralTab), TRUE);

    LoadSystemFlags();

    m_page.m_bFirstRun = 0;
    m_page.Create(CDlgDefaultSetting::IDD, this);
    // Makes the page a child rather than a popup before it is shown; OnSize places it in the
    // dialog's client coordinates.
    m_page.ModifyStyle(WS_POPUP, WS_CHILD);
    m_page.ShowWindow(SW_SHOW);

    // The new size sends WM_SIZE, and OnSize then gives the controls their real places, so this
    // comes after they are created. The position is left to CenterWindow.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    return TRUE;
}

// Either a startup shortcut or a Run value counts as autostart. With a stored flag of 0 and a
// shortcut present, autorun is true, the flag becomes 1 and the box is ticked; Cancel does not
// take that correction back.
void CDlgSysSetting::LoadSystemFlags() {
    const bool autorun = HasStartupShortcut() || GetRunKeyValue(GetAutoRunName());
    if (autorun != GetAutoRunFlag())
        SetAutoRunFlag(autorun ? 1 : 0);
    m_chkAutoRun.m_bChecked = autorun ? TRUE : FALSE;
    m_chkTray.m_bChecked = GetTrayFlag() ? TRUE : FALSE;
}

void CDlgSysSetting::OnTabChanged(int nTab) {
    const bool general = nTab == 1;
    // The page is created after the tab bar, so a tab message could come before it has a window.
    if (m_page.m_hWnd)
        m_page.ShowWindow(general ? SW_HIDE : SW_SHOW);
    m_chkAutoRun.ShowWindow(general ? SW_SHOW : SW_HIDE);
    m_chkTray.ShowWindow(general ? SW_SHOW : SW_HIDE);
}

LRESULT CDlgSysSetting::OnSave() {
    // The page is the trader's: its look is applied anew and its charts arranged anew only when that was changed
    // here; an OK with nothing changed changes nothing on it.
    const int chartMode = CUserUsageHabit::GetInstance()->m_nChartMode;
    // Has to follow the reading of chartMode above, or the later comparison would see the new mode
    // on both sides.
    const bool bLookChanged = m_page.ApplyDefaultModes() != 0;
    // Without a main window only the refresh is skipped; the switches below are still stored.
    if (IMainFrame* frame = IMainFrame::Get(); frame && frame->GetFrameWnd()->m_hWnd) {
        if (bLookChanged)
            frame->ApplyUserTheme();
        if (CUserUsageHabit::GetInstance()->m_nChartMode != chartMode)
            frame->ApplyChartMode();
    }
    const CString name = GetAutoRunName();
    if (m_chkAutoRun.m_bChecked) {
        // The shortcut is a fallback, made only when the Run value cannot be set.
        if (!SetRunValue(name))
            CreateStartupShortcut(name);
    } else {
        // Both kinds are removed because either may exist; one left behind would tick the box
        // again at the next LoadSystemFlags.
        RemoveRunValue(name);
        RemoveStartupShortcuts(name);
    }
    // Stores the tick itself; LoadSystemFlags compares it with the actual entries at the next
    // opening.
    SetAutoRunFlag(m_chkAutoRun.m_bChecked ? 1 : 0);
    SetTrayFlag(m_chkTray.m_bChecked ? 1 : 0);
    OnOK();
    return 1;
}

// Enter saves as OK does and Esc leaves as Cancel does, wherever the keys are (the default-mode page included).
BOOL CDlgSysSetting::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        OnSave();
        // TRUE marks the key as handled, so the focused control does not receive it as well.
        return TRUE;
    }
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgSysSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SAVE:
        return OnSave();
    case WM_CANCEL_BUTTON:
        EndDialog(IDCANCEL);
        return 1;
    case WM_TAB:
        OnTabChanged(static_cast<int>(wParam));
        return 1;
    // A click stores nothing: OnSave reads m_bChecked when the dialog is accepted.
    case WM_AUTORUN_CLICKED:
    case WM_TRAY_CLICKED:
        return 1;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CDlgSysSetting::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE also arrives while the dialog is being created. The tab bar is created after the
    // buttons and boxes, so its window shows that those exist too; the page comes later and has
    // its own test.
    if (!m_tabBar.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width();
    const int y0 = rc.top + 45;
    m_tabBar.MoveWindow(rc.left, rc.top, w, 45);
    // The page starts one pixel below the bar and ends 50 above the bottom. In a client area 300
    // high, y0 is 45, the page runs from 46 to 250 and the buttons start at 265.
    if (m_page.m_hWnd)
        m_page.MoveWindow(rc.left, y0 + 1, w, rc.bottom - y0 - 51);
    m_btnOk.MoveWindow(w / 2 - 110, rc.bottom - 35, 90, 26);
    m_btnCancel.MoveWindow(w / 2 + 20, rc.bottom - 35, 90, 26);
    m_chkAutoRun.MoveWindow(40, y0 + 40, 140, 28);
    m_chkTray.MoveWindow(40, y0 + 88, 350, 28);
}

// Reports the background as erased; OnPaint fills the whole client area, and erasing first would
// flicker.
BOOL CDlgSysSetting::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDlgSysSetting::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    // Declared after paintDC, so the buffer is destroyed while the window's DC is still valid.
    CMemDCLy dc(&paintDC, rc);
    dc.FillSolidRect(&rc, Entry(kEntryBackground));
}
