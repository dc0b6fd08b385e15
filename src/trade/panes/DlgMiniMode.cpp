/*
 * Shows account figures and a product list in a narrow window that stands in for the hidden main
 * window and can dock at a screen edge. ShowMiniMode lets the session controller refuse, then
 * swaps the two windows; LeaveMiniMode swaps them back. Data notices and button messages enter
 * through WindowProc, which hands them to OnDataUpdate and the button handlers. OnSize computes
 * the rectangles that painting, hit testing and the expand button rely on. While the window is
 * docked, OnNcHitTest and OnTimer share the tracking, in-place and sliding-out flags to slide it
 * in and out.
 */
#include "trade/panes/DlgMiniMode.h"

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/Messages.h"
#include "platform/WinApp.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SystemInfo.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniProduct.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeListPlacement.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridSkin.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SongFont.h"

namespace {
constexpr int kHotKeyAccountPanel = 45; // the hot-key table's account panel (F2 by default)
constexpr UINT kDataUpdateMessage = WM_USER + 1;
// CreateButtons gives each button one of these messages and WindowProc answers it. A new button
// needs a message, an id, an entry in the specs, a case there and a rectangle in OnSize, since
// buttons are created with empty ones.
constexpr UINT kMsgClose = WM_USER + 2101;
constexpr UINT kMsgMinimize = WM_USER + 2102;
constexpr UINT kMsgRestore = WM_USER + 2103;
constexpr UINT kMsgHide = WM_USER + 2104;
constexpr UINT kMsgDeposit = WM_USER + 2105;
constexpr UINT kMsgExpand = WM_USER + 2106;
constexpr UINT kMsgBottom = WM_USER + 2107;
constexpr UINT kMsgListPane = WM_USER + 2108;

// The ids stay clear of 4001 to 4009, which OnCommand takes as commands of the grid's menu.
constexpr UINT kIdClose = 6500;
constexpr UINT kIdMinimize = 6501;
constexpr UINT kIdRestore = 6502;
constexpr UINT kIdHide = 6503;
constexpr UINT kIdDeposit = 6504;
constexpr UINT kIdExpand = 6505;
constexpr UINT kIdBottom = 6506;
constexpr UINT kIdListPane = 6507;

constexpr UINT kTextBottomButton = 64100;
constexpr UINT kTextFirstHeader = 40609;

constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 560;
constexpr int kCaptionHeight = 32;
constexpr int kCaptionButton = 25;
constexpr int kSideButton = 20;
constexpr int kBottomButtonHeight = 29;
// One pixel below the caption: OnPaint draws a dividing line at y 32, so the first figure row
// starts at 33.
constexpr int kRowTop = 33;
constexpr int kRowHeight = 24;
constexpr int kLeaveMargin = 10;
constexpr UINT kLeaveWatchMs = 30;
constexpr UINT kSlideMs = 5;

// Theme entries of the window.
constexpr int kTitleBack = 6;
constexpr int kClientBack = 94;
// The bands count from one while the row index counts from 0, so OnPaint takes kBandOdd for
// indexes 0, 2 and so on.
constexpr int kBandOdd = 95;
constexpr int kBandEven = 97;
constexpr int kFrame = 166;
constexpr int kBottomBack = 108;
constexpr int kBottomText = 89;

// Set by the constructor and cleared by the destructor; null means there is no mini window.
CDlgMiniMode* g_pInstance = nullptr;
// TRUE until a switch in either direction has centred the window; later switches leave it where
// the trader put it. ResetFirstSwitch(TRUE) makes the next switch centre it again.
BOOL g_bFirstSwitch = TRUE;

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

bool WhiteTheme() {
    return CConfig::GetInstance()->IsWhiteTheme();
}

// Gives null unless the registered window is a CBullionTraderDlg with a live handle, so callers
// need a single test. With null the mode switches go ahead without asking.
CBullionTraderDlg* Controller() {
    CWnd* wnd = TradeModule::GetInstance()->GetController();
    auto* controller = dynamic_cast<CBullionTraderDlg*>(wnd);
    return controller && controller->m_hWnd ? controller : nullptr;
}

// Leaves out the calling window: if the mini window were the application's main window itself,
// ShowModeWindows would hide it and the WM_CLOSE case of WindowProc would send WM_CLOSE to itself
// without end.
CWnd* MainWindow(const CWnd* self) {
    CWnd* main = AfxGetMainWnd();
    return main && main->m_hWnd && main != self ? main : nullptr;
}

// Fills lf from the finished font, not from the arguments. The constructor keeps it for the title
// and row fonts and discards it for the other two.
void MakeFont(CFont& font, LOGFONTW& lf, int height, bool bold) {
    CreateSongFont(font, -height, bold ? FW_BOLD : FW_NORMAL, DEFAULT_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    font.GetLogFont(&lf);
}
} // namespace

bool CDlgMiniMode::s_bMarginWarned = false;

// Loads the white logo whatever the theme; ApplySkin later loads the one of the theme in force.
// The figure texts start as zeros so that none is empty before account data arrives.
CDlgMiniMode::CDlgMiniMode() : CDialog(IDD) {
    LoadLogo(true);
    m_bShowLogo = CClientConfig::GetInstance()->GetIniInt(u"FUNCCTL", u"minilogo-show", 1);
    LOGFONTW lf{};
    MakeFont(m_fontTitle, m_lfTitle, 12, true);
    MakeFont(m_fontLabel, lf, 13, false);
    MakeFont(m_fontValue, lf, 12, true);
    MakeFont(m_fontRow, m_lfRow, 12, false);
    for (CString& value : m_strValue)
        value = u"0";
    m_clrNetValue = m_clrFloating = Theme(147);
    g_pInstance = this;
}

// Clears the pointer only while it is still this object's: a newer window that has taken it over
// must stay registered when the older one is destroyed.
CDlgMiniMode::~CDlgMiniMode() {
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

CDlgMiniMode* CDlgMiniMode::GetInstance() {
    return g_pInstance;
}

void CDlgMiniMode::ResetFirstSwitch(BOOL bFirst) {
    g_bFirstSwitch = bFirst;
}

int CDlgMiniMode::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = CDialog::OnCreate(lpCreateStruct);
    // If the taskbar's rectangle cannot be had, m_nTaskbarHeight keeps its earlier value.
    // DockScreen passes this height and m_nEdge to the docking functions.
    RECT panel{};
    if (GetTaskbarRect(&panel))
        m_nTaskbarHeight = panel.bottom - panel.top;
    m_nEdge = GetSystemMetrics(SM_CYEDGE);
    m_nStrip = kMiniDockStrip;
    return result;
}

BOOL CDlgMiniMode::OnInitDialog() {
    CDialog::OnInitDialog();
    // Registration needs the window handle, so it cannot move to the constructor. Notices that
    // come as kDataUpdateMessage go through WindowProc to OnDataUpdate.
    CConfig::GetInstance()->AddWnd(m_hWnd);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->AddWnd(m_hWnd);
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    CData* hub = CData::GetInstance();
    hub->m_market.AddWnd(m_hWnd);
    hub->m_zixuan.AddWnd(m_hWnd);
    hub->m_dict.AddWnd(m_hWnd);
    CState::GetInstance()->AddWnd(m_hWnd);
    hub->AddWnd(m_hWnd);

    // Starts as a tool window, which Windows keeps off the taskbar; ShowMiniMode swaps the two
    // styles back when the window comes into use.
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    SetBigIcon();

    habit->LoadRiskNoticeFlag();
    int theme = 0, chartMode = 0, upDownMode = 0;
    habit->GetDefaultModes(theme, chartMode, upDownMode);
    habit->m_nTheme = theme;
    habit->m_nChartMode = chartMode;
    habit->m_nUpDownColorMode = upDownMode;
    CColorManager::GetInstance()->SetUpDownColors(theme);

    m_gridQuote.Create(CRect(0, 0, 0, 0), this, kGridId, WS_CHILD | WS_VISIBLE);
    m_gridQuote.SetWindowText(u"MiniAccount");
    SetupGrid(&m_gridQuote, 1, 4, kTextFirstHeader);
    InitGridStyle();

    // Must be read before CreateButtons, because InstallButtonPictures chooses the hide button's
    // picture by this flag.
    m_bAccountHide = habit->GetSettingInt(u"IndentInfo", u"AccountHide", 0) != 0;
    habit->m_bAccountHide = m_bAccountHide ? 1 : 0;

    CreateButtons();

    SetWindowText(CClientConfig::GetInstance()->GetText(3));
    // Comes after the grid and the buttons exist: they were created with empty rectangles, and the
    // OnSize that this resize causes gives them their places.
    SetWindowPos(nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CDlgMiniMode::CreateButtons() {
    struct Spec {
        CPngButtonEx* button;
        UINT id;
        UINT message;
    };
    const Spec specs[] = {
        {&m_buttonClose, kIdClose, kMsgClose},       {&m_buttonMinimize, kIdMinimize, kMsgMinimize},
        {&m_buttonRestore, kIdRestore, kMsgRestore}, {&m_buttonListPane, kIdListPane, kMsgListPane},
        {&m_buttonHide, kIdHide, kMsgHide},          {&m_buttonDeposit, kIdDeposit, kMsgDeposit},
        {&m_buttonExpand, kIdExpand, kMsgExpand},    {&m_buttonBottom, kIdBottom, kMsgBottom},
    };
    // Only the bottom button has a text. The string from LoadResText is a temporary that lives
    // until the whole Create call ends; a pointer to it kept in a variable beforehand would
    // dangle.
    for (const Spec& s : specs)
        s.button->Create(s.id == kIdBottom ? LoadResText(kTextBottomButton).GetString() : u"", CRect(0, 0, 0, 0), this,
                         s.id, s.message);
    m_buttonBottom.m_clrBk = RGB(218, 232, 239);
    m_buttonBottom.m_clrText = RGB(51, 51, 51);
    // At creation the white theme's set; the expand button by the theme in force.
    InstallButtonPictures(true);
    m_buttonExpand.m_Image.SetImage(WhiteTheme() ? 655u : 660u, 3);
}

// Sets pictures and backgrounds but repaints nothing; ApplySkin invalidates the buttons
// afterwards. The deposit button's picture follows the demo flag in both themes, the hide button's
// follows m_bAccountHide in the white one.
void CDlgMiniMode::InstallButtonPictures(bool bWhite) {
    const bool demo = CConfig::GetInstance()->m_bDemo != 0;
    m_buttonClose.m_Image.SetImage(bWhite ? 651u : 658u, 3);
    m_buttonMinimize.m_Image.SetImage(bWhite ? 650u : 648u, 3);
    m_buttonRestore.m_Image.SetImage(bWhite ? 652u : 5642u, 3);
    m_buttonListPane.m_Image.SetImage(bWhite ? 688u : 687u, 3);
    if (bWhite)
        m_buttonHide.m_Image.SetImage(m_bAccountHide ? 662u : 654u, m_bAccountHide ? 3 : 4);
    else
        m_buttonHide.m_Image.SetImage(659u, 4);
    if (bWhite)
        m_buttonDeposit.m_Image.SetImage(demo ? 699u : 653u, 4);
    else
        m_buttonDeposit.m_Image.SetImage(demo ? 698u : 657u, 4);
    m_buttonExpand.m_Image.SetImage(bWhite ? 655u : 660u, 3);
    for (CPngButtonEx* b : {&m_buttonClose, &m_buttonMinimize, &m_buttonRestore, &m_buttonListPane})
        b->m_clrBk = Theme(kTitleBack);
    // The side buttons sit on the bands of figure rows 1 to 3.
    m_buttonHide.m_clrBk = Theme(kBandOdd);
    m_buttonDeposit.m_clrBk = Theme(kBandEven);
    m_buttonExpand.m_clrBk = Theme(kBandOdd);
}

// Falls back to img/main.ico under the program folder when no picture is configured. If the file
// yields no icon, the window keeps the one it has.
void CDlgMiniMode::SetBigIcon() {
    CString path = CClientConfig::GetInstance()->GetPicture(9);
    if (path.IsEmpty())
        path.Format(u"%simg/main.ico", GetAppDir().GetString());
    if (HICON icon = LoadIconFile(path))
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void CDlgMiniMode::LoadLogo(bool bWhite) {
    CString path = CClientConfig::GetInstance()->GetPicture(bWhite ? 7 : 6);
    if (path.IsEmpty())
        path.Format(bWhite ? u"%simg/mini-logo-white.png" : u"%simg/mini-logo.png", GetAppDir().GetString());
    // Starts as null so that a file that cannot be loaded leaves m_pLogo empty; OnPaint tests for
    // that and draws no logo.
    Gdiplus::Image* image = nullptr;
    LoadImageFile(path, image);
    m_pLogo.reset(image);
}

// ---- entering and leaving -------------------------------------------------------------------------------------

void CDlgMiniMode::ShowMiniMode(BOOL bEnter) {
    // Returns silently when the mini window has not been created or is already gone, so callers
    // need not check.
    CDlgMiniMode* self = g_pInstance;
    if (!self || !self->m_hWnd)
        return;
    // Gives the window its own taskbar button, since the main window and its button disappear in
    // mini mode.
    self->ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
    self->SetBigIcon();
    // The list first: the window takes the width its columns need before the first switch centres it.
    self->RefreshCustomProductList();
    self->ShowModeWindows(bEnter);
    self->RefreshAccountInfo();
}

// Returns false only when the controller refuses; without a controller the switch goes ahead.
bool CDlgMiniMode::ShowModeWindows(BOOL bMini) {
    // The controller may refuse (another dialog is open): then nothing changes.
    if (CBullionTraderDlg* controller = Controller()) {
        if (!controller->SwitchMiniMode(bMini ? 1 : 0)) {
            WriteLog(1, u"CDlgMiniMode: switch to mini=%d refused", bMini ? 1 : 0);
            return false;
        }
    }
    if (CWnd* main = MainWindow(this))
        main->ShowWindow(bMini ? SW_HIDE : SW_SHOW);
    if (g_bFirstSwitch) {
        CenterWindow();
        g_bFirstSwitch = FALSE;
    }
    // Undoes an earlier minimise. It is sent, not posted, so it is done before the next line; the
    // other way round, the restore would show a window that had just been hidden.
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(bMini ? SW_SHOWNOACTIVATE : SW_HIDE);
    // This can activate the mini window, so the trade window in use is made active again only
    // afterwards. GetLastActivePopup returns the main window itself when none of its pop-ups was
    // active last, and then nothing is activated.
    BringWindowToTop();
    // The trade window the trader was typing in (the main window handed it the keys as it hid) keeps them over the
    // mini window: its figure goes on where it stopped.
    if (CWnd* main = MainWindow(this); bMini && main)
        if (CWnd* inUse = main->GetLastActivePopup(); inUse && inUse != main)
            inUse->SetActiveWindow();
    return true;
}

// The restore button's way back. Unlike ShowModeWindows it does not read the controller's answer,
// so the main window appears and this one goes in either case, and it records the result in
// CState.
void CDlgMiniMode::LeaveMiniMode() {
    if (CBullionTraderDlg* controller = Controller())
        controller->SwitchMiniMode(0);
    if (CWnd* main = MainWindow(this))
        main->ShowWindow(SW_SHOW);
    if (g_bFirstSwitch) {
        CenterWindow();
        g_bFirstSwitch = FALSE;
    }
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(SW_HIDE);
    BringWindowToTop();
    CState* state = CState::GetInstance();
    state->m_nMiniWndShown = 0;
    state->m_nMainWndShown = 1;
}

// ---- buttons --------------------------------------------------------------------------------------------------

void CDlgMiniMode::OnHideButton() {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // Toggles the stored setting, not the member, so both agree afterwards even if they had
    // drifted apart. Stored 0 gives m_bAccountHide TRUE, stores 1 and picks picture 662.
    // RefreshAccountInfo comes last so that it works with the new values.
    const int stored = habit->GetSettingInt(u"IndentInfo", u"AccountHide", 0);
    m_bAccountHide = stored ? FALSE : TRUE;
    habit->m_bAccountHide = m_bAccountHide ? 1 : 0;
    habit->SetSettingInt(u"IndentInfo", u"AccountHide", m_bAccountHide ? 1 : 0);
    m_buttonHide.m_Image.SetImage(m_bAccountHide ? 662u : 654u, m_bAccountHide ? 3 : 4);
    if (m_buttonHide.m_hWnd)
        m_buttonHide.Invalidate();
    RefreshAccountInfo();
}

void CDlgMiniMode::OnDepositButton() {
    // The demo-to-real switch and the account centre's deposit page are the session controller's; until they
    // exist the button only logs the demo switch.
    if (CConfig::GetInstance()->m_bDemo)
        WriteLog(1, u"[realdemo] maindlg::switchaccountlogin 'demo->real' start");
}

// Places the grid 2 pixels under the last visible figure row. Collapsed, that is row index 2,
// whose bottom is 33 + 3 * 24 = 105, so the grid starts at 107. The label rectangles must already
// be set by OnSize.
int CDlgMiniMode::GridTop() const {
    const int lastRow = m_bExpanded ? kFigureRows - 1 : 2;
    return m_rcLabel[static_cast<std::size_t>(lastRow)].bottom + 2;
}

void CDlgMiniMode::OnExpandButton() {
    m_bExpanded = !m_bExpanded;
    if (m_bExpanded)
        m_buttonExpand.m_Image.SetImage(655u, 3);
    else
        m_buttonExpand.m_Image.SetImage(656u, 4);
    if (m_buttonExpand.m_hWnd)
        m_buttonExpand.Invalidate();
    // Only the top moves; the bottom stays where OnSize put it, so the grid gains the height of
    // the rows that collapse and gives it back when they expand.
    m_rcGrid.top = GridTop();
    if (m_gridQuote.m_hWnd)
        m_gridQuote.MoveWindow(m_rcGrid);
    Invalidate(FALSE);
}

// ---- theme, account switch, data changes ----------------------------------------------------------------------

void CDlgMiniMode::ApplySkin() {
    const bool white = WhiteTheme();
    InstallButtonPictures(white);
    LoadLogo(white);
    // Replaces the fixed colours that CreateButtons gave the bottom button.
    m_buttonBottom.m_clrBk = Theme(kBottomBack);
    m_buttonBottom.m_clrText = Theme(kBottomText);
    for (CPngButtonEx* b : {&m_buttonClose, &m_buttonMinimize, &m_buttonRestore, &m_buttonListPane, &m_buttonHide,
                            &m_buttonDeposit, &m_buttonExpand, &m_buttonBottom})
        if (b->m_hWnd)
            b->Invalidate();
    RefreshCustomProductList();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CDlgMiniMode::NotifySwitchAccount() {
    WriteLog(1, u"MiniMode: notifyswitchaccount count=%d", 0);
    RefreshCustomProductList();
    if (m_hWnd)
        Invalidate(FALSE);
}

// wParam decides how much is redone: 174 refreshes the account figures, 181 also repaints the
// window, 1 and 4 pass lParam on to OnQuoteUpdate, and the other listed codes rebuild the product
// list and repaint. Unlisted codes do nothing.
LRESULT CDlgMiniMode::OnDataUpdate(WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case 174:
        RefreshAccountInfo();
        break;
    case 181:
        RefreshAccountInfo();
        Invalidate(FALSE);
        break;
    case 1:
    case 4:
        OnQuoteUpdate(static_cast<int>(lParam));
        break;
    case 13:
    case 15:
    case 25:
        WriteLog(1, u"CDlgMiniMode:OnDataUpdate wParam=%d\n", static_cast<int>(wParam));
        RefreshCustomProductList();
        Invalidate(FALSE);
        break;
    case 152:
    case 40:
        RefreshCustomProductList();
        Invalidate(FALSE);
        break;
    // The caption and the bottom button's text are set once at creation, so this case has to load
    // them again.
    case 23:
        SetWindowText(CClientConfig::GetInstance()->GetText(3)); // the title in the new language's script
        m_buttonBottom.SetWindowText(LoadResText(kTextBottomButton));
        m_buttonBottom.Invalidate();
        RefreshCustomProductList(); // the products' names in the new language
        Invalidate(FALSE);
        break;
    default:
        break;
    }
    return 0;
}

// ---- layout and painting --------------------------------------------------------------------------------------

void CDlgMiniMode::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    const int w = cx, h = cy;
    // The caption buttons are measured from the right edge. With w = 240 the close button covers x
    // 213 to 238, minimise 188 to 213, restore 163 to 188 and the list button 135 to 160; the
    // title ends at 159.
    m_rcTitle = CRect(0, 0, w - 81, kCaptionHeight);
    m_rcClose = CRect(w - 27, 1, w - 27 + kCaptionButton, 1 + kCaptionButton);
    m_rcMinimize = CRect(w - 52, 1, w - 52 + kCaptionButton, 1 + kCaptionButton);
    m_rcRestore = CRect(w - 77, 1, w - 77 + kCaptionButton, 1 + kCaptionButton);
    m_rcListPane = CRect(w - 105, 1, w - 105 + kCaptionButton, 1 + kCaptionButton);
    // Each side button starts 2 pixels below the top of its figure row: the rows begin at 33, 57
    // and 81, the buttons at 35, 59 and 83.
    m_rcHide = CRect(w - 23, 35, w - 23 + kSideButton, 35 + kSideButton);
    m_rcDeposit = CRect(w - 23, 59, w - 23 + kSideButton, 59 + kSideButton);
    m_rcExpand = CRect(w - 23, 83, w - 23 + kSideButton, 83 + kSideButton);
    for (int k = 0; k < kFigureRows; ++k) {
        const int top = kRowTop + kRowHeight * k;
        m_rcLabel[static_cast<std::size_t>(k)] = CRect(8, top, 93, top + kRowHeight);
        m_rcValue[static_cast<std::size_t>(k)] = CRect(93, top, w - 27, top + kRowHeight);
    }
    // Must follow the loop, because GridTop reads the label rectangles. With h = 560 the grid ends
    // at 529, where the bottom button begins.
    m_rcGrid = CRect(2, GridTop(), w - 2, h - 31);
    m_rcBottom = CRect(2, h - 31, w - 2, h - 31 + kBottomButtonHeight);
    const std::pair<CPngButtonEx*, const CRect*> placed[] = {
        {&m_buttonClose, &m_rcClose},       {&m_buttonMinimize, &m_rcMinimize}, {&m_buttonRestore, &m_rcRestore},
        {&m_buttonListPane, &m_rcListPane}, {&m_buttonHide, &m_rcHide},         {&m_buttonDeposit, &m_rcDeposit},
        {&m_buttonExpand, &m_rcExpand},     {&m_buttonBottom, &m_rcBottom}};
    for (const auto& [button, rect] : placed) {
        // A WM_SIZE can arrive during creation, before OnInitDialog has made the buttons and the
        // grid; then only the rectangles are kept.
        if (button->m_hWnd) {
            button->MoveWindow(*rect);
            button->ShowWindow(SW_SHOW);
        }
    }
    if (m_gridQuote.m_hWnd) {
        m_gridQuote.MoveWindow(m_rcGrid);
        SizeQuoteColumns();
    }
    Invalidate(FALSE);
}

void CDlgMiniMode::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    CMemDCLy dc(&paint, client);
    dc.FillSolidRect(CRect(0, kCaptionHeight, w, h), Theme(kClientBack));
    dc.FillSolidRect(CRect(0, 0, w, kCaptionHeight), Theme(kClientBack));
    dc.FillSolidRect(CRect(1, 1, w - 1, kCaptionHeight), Theme(kTitleBack));
    if (m_bShowLogo) {
        if (m_pLogo)
            DrawPngImage(&dc, m_pLogo.get(), 5, 5);
    } else {
        CFont* old = dc.SelectObject(&m_fontTitle);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Theme(98));
        CRect box(5, 5, 140, kCaptionHeight);
        dc.DrawText(CClientConfig::GetInstance()->GetText(9), &box,
                    DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        dc.SelectObject(old);
    }
    // Drawn after the large backgrounds, which would cover it. Everything filled later stays
    // between x 1 and w - 1, so the side edges survive.
    CBrush frame(Theme(kFrame));
    dc.FrameRect(&client, &frame);
    dc.FillSolidRect(m_rcGrid, Theme(kBandEven));
    const int lines[] = {kCaptionHeight, m_rcGrid.top - 1, h - 30};
    for (int y : lines)
        dc.FillSolidRect(CRect(1, y, w - 1, y + 1), Theme(kFrame));
    // Collapsed, only row indexes 0 to 2 get a band; the rectangles of the further rows still
    // exist but overlap the grid.
    const int rows = m_bExpanded ? kFigureRows : 3;
    for (int k = 0; k < rows; ++k) {
        const CRect& label = m_rcLabel[static_cast<std::size_t>(k)];
        dc.FillSolidRect(CRect(1, label.top, w - 1, label.bottom), Theme(k % 2 == 0 ? kBandOdd : kBandEven));
    }
    DrawFigureRows(&dc);
}

// ---- edge docking ---------------------------------------------------------------------------------------------

MiniDockScreen CDlgMiniMode::DockScreen() const {
    return MiniDockScreen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), m_nTaskbarHeight, m_nEdge};
}

// Packs the docking members for DockOnMoving, and KeepDockState writes them back. A field handled
// in only one of the two would be lost with each move.
MiniDockState CDlgMiniMode::DockState() const {
    return MiniDockState{m_bStretched != FALSE, m_nNormalHeight, m_nDockSide};
}

void CDlgMiniMode::KeepDockState(const MiniDockState& state) {
    m_bStretched = state.bStretched ? TRUE : FALSE;
    m_nNormalHeight = state.nNormalHeight;
    m_nDockSide = state.nDockSide;
}

LRESULT CDlgMiniMode::OnNcHitTest(CPoint point) {
    CPoint client = point;
    ScreenToClient(&client);
    // Hit tests keep coming while the pointer moves over the window, so m_bTracking lets only the
    // first one start the timers. With m_bInPlace and m_bSlidingOut cleared, the slide timer
    // brings the window in.
    if (m_nDockSide != kDockNone && !m_bTracking) {
        SetTimer(kTimerLeaveWatch, kLeaveWatchMs, nullptr);
        SetTimer(kTimerSlide, kSlideMs, nullptr);
        m_bTracking = TRUE;
        m_bInPlace = FALSE;
        m_bSlidingOut = FALSE;
    }
    CRect rc;
    GetClientRect(&rc);
    const RECT buttons[3] = {m_rcClose, m_rcMinimize, m_rcRestore};
    // A zone other than 0 is the final answer; 0 leads to a repaint and the default hit test.
    if (const int zone =
            MiniHitZone(rc.Width(), rc.Height(), buttons, 3, client, m_bInPlace != FALSE, m_nDockSide != kDockNone))
        return zone;
    Invalidate(FALSE);
    return CDialog::OnNcHitTest(point);
}

void CDlgMiniMode::OnMoving(RECT* pRect) {
    if (!pRect)
        return;
    CRect window;
    GetWindowRect(&window);
    MiniDockState state = DockState();
    // When this reports true during tracking, the leave watch stops and tracking ends, so a later
    // hit test can start the timers afresh. The state is kept whichever way the answer goes.
    if (DockOnMoving(DockScreen(), state, window.Height(), *pRect) && m_bTracking) {
        KillTimer(kTimerLeaveWatch);
        m_bTracking = FALSE;
    }
    KeepDockState(state);
}

void CDlgMiniMode::OnSizing(UINT nEdge, RECT* pRect) {
    // The width the quote columns need is worked out at each step of the drag, so a change of the
    // columns counts at once.
    if (pRect)
        ClampMiniSizing(nEdge, *pRect, WidthForQuoteColumns());
}

void CDlgMiniMode::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kTimerLeaveWatch) {
        CRect window;
        GetWindowRect(&window);
        // The margin keeps a pointer just past the edge from sending the window away: with the
        // right edge at 500, x 509 still counts as inside and 510 as outside.
        window.InflateRect(kLeaveMargin, kLeaveMargin);
        POINT cursor{};
        GetCursorPos(&cursor);
        if (IsWindowVisible() && !window.PtInRect(cursor)) {
            // Ending the tracking lets the next hit test slide the window in again. The slide
            // timer stopped once the window was in place, so it is set anew; if it still runs, the
            // same id merely restarts it.
            KillTimer(kTimerLeaveWatch);
            m_bTracking = FALSE;
            m_bInPlace = FALSE;
            m_bSlidingOut = TRUE;
            SetTimer(kTimerSlide, kSlideMs, nullptr);
        }
        return;
    }
    if (nIDEvent == kTimerSlide) {
        // The step that reaches the goal sets m_bInPlace but still moves the window below; the
        // timer is killed one tick later, so the last position is not lost.
        if (m_bInPlace) {
            KillTimer(kTimerSlide);
            return;
        }
        CRect window;
        GetWindowRect(&window);
        RECT r = window;
        if (SlideStep(DockScreen(), m_nDockSide, m_bSlidingOut != FALSE, r))
            m_bInPlace = TRUE;
        // Topmost, so that ordinary windows do not cover the sliding window; SWP_NOACTIVATE leaves
        // the keyboard where it is.
        SetWindowPos(&CWnd::wndTopMost, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE);
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

// ---- messages -------------------------------------------------------------------------------------------------

void CDlgMiniMode::TakeKeysBack() {
    if (!IsWindowVisible() || IsIconic())
        return;
    CWnd* active = CWnd::GetActiveWindow();
    const CBullionTraderDlg* controller = GetBullionTraderDlg();
    // The active window is a top-level one, so the list is compared by its top-level parent, not
    // by the pane itself.
    const CWnd* list = controller && controller->m_pDlgIndent && controller->m_pDlgIndent->m_hWnd
                           ? controller->m_pDlgIndent->GetTopLevelParent()
                           : nullptr;
    // Another visible window in use keeps the keys; only this window and the trade list give way.
    // GetActiveWindow knows this thread's windows only, so null, as when another program is in
    // front, goes on to take the keys.
    if (active && active != this && active != list && active->IsWindowVisible())
        return;
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow();
    SetActiveWindow();
    SetFocus();
}

BOOL CDlgMiniMode::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)
        return TRUE;
    // The main window's hot keys rest while it is hidden; its new-order key (F4) opens the ticket from here as well:
    // for the row the trader chose in this list, and without a chosen row the same ticket as there.
    // Its account key (F2) shows the account panel, which stays above this window while mini mode is on.
    const bool key = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
    // WM_SYSKEYDOWN is tested too because Windows reports F10 and keys pressed with Alt that way.
    // Messages other than key presses skip the lookup and get 0.
    const int hotKey =
        key ? CConfig::GetInstance()->FindHotKeyId(GetKeyName(static_cast<UINT>(pMsg->wParam), pMsg->lParam)) : 0;
    if (hotKey == HOTKEY_NEW_ORDER) {
        if (const int code = ChosenCode())
            TradeModule::OpenOrderDlgForSymbol(code, 0, 0);
        else
            DispatchHotKey(HOTKEY_NEW_ORDER);
        // TRUE ends the message here, so the control with the focus does not get the key as well.
        return TRUE;
    }
    if (hotKey == kHotKeyAccountPanel) {
        DispatchHotKey(static_cast<UINT>(kHotKeyAccountPanel));
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgMiniMode::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == kGridId) {
        if (hdr->code == static_cast<UINT>(NM_CLICK)) {
            // NM_GRIDVIEW begins with the NMHDR, so the same pointer can be read as the larger
            // structure once the id and the code match.
            const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            OnGridClick(view->iRow, view->iColumn);
            return TRUE;
        }
        if (hdr->code == static_cast<UINT>(NM_RCLICK)) {
            OnGridRightClick();
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CDlgMiniMode::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The high word carries a notification code, so only the low word is compared with the menu's
    // range.
    const UINT id = LOWORD(wParam);
    if (id >= 4001 && id <= 4009) {
        OnGridMenuCommand(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgMiniMode::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kDataUpdateMessage:
        return OnDataUpdate(wParam, lParam);
    // Keeps Windows from drawing its own frame; OnPaint draws one inside the client area.
    case WM_NCPAINT:
        return 0;
    case WM_MOVING:
        OnMoving(reinterpret_cast<RECT*>(lParam));
        // TRUE tells Windows to go on with the drag rectangle as the handler left it; the same
        // holds for WM_SIZING.
        return TRUE;
    case WM_SIZING:
        OnSizing(static_cast<UINT>(wParam), reinterpret_cast<RECT*>(lParam));
        return TRUE;
    // Closing here asks the main window to close; this window is not destroyed by it, and without
    // a main window nothing happens.
    case WM_CLOSE:
    case kMsgClose:
        if (CWnd* main = MainWindow(this))
            main->SendMessage(WM_CLOSE, 0, 0);
        return 0;
    case kMsgMinimize:
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 0;
    case kMsgRestore:
        LeaveMiniMode();
        return 0;
    case kMsgHide:
        OnHideButton();
        return 0;
    case kMsgDeposit:
        OnDepositButton();
        return 0;
    case kMsgExpand:
        OnExpandButton();
        return 0;
    case kMsgBottom: {
        CDlgMiniProduct chooser(this);
        // DoModal runs its own message loop, so timers and data updates can still reach this
        // window before it returns.
        chooser.DoModal();
        return 0;
    }
    case kMsgListPane:
        ShowTradeListPane();
        return 1;
    case kMsgTakeKeysBack:
        TakeKeysBack();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}
