// The session controller: start routine, window, message table, handler slots and the close. The connection logic
// is in SessionConnection.cpp, the dispatcher in CommandDispatcher.cpp, request answers in RequestAnswers.cpp and
// the status panel in StatusPanel.cpp.

#include "trading/BullionTraderDlg.h"

#include <ctime>
#include <memory>
#include <vector>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "login/LoginDlg.h"
#include "marketdata/Data.h"
#include "core/DataBase.h"
#include "marketdata/DataInterface.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketData.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/SystemTime.h"
#include "prefs/DlgWaiting.h"
#include "session/Commands.h"
#include "session/QdConSession.h"
#include "speedtest/TestServerPerformance.h"
#include "textres/TextRes.h"
#include "tradedata/InterfaceSymbol.h"
#include "trading/SessionHelpers.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "trading/FrameBars.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SkinButton.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgIntrest.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/MessagePushRecord.h"
#include "layout/MainWindows.h"
#include "web/DlgAd.h"
#include "web/DlgReportHtml.h"
#include "web/NewPopDlg.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg1.h"

namespace {

// Module-wide values of the start routine (interface thread).
CBullionTraderDlg* g_pController = nullptr;
// Made by the start routine just before the controller; CloseController deletes it first and sets
// this back to null, so GetTradeLoginDlg can return null.
CLoginDlg* g_pLoginDlg = nullptr;
// Parent of the hidden trade dialogs, not of the controller window itself. Null is allowed: the
// dialogs are then made without a parent.
HWND g_hHostWnd = nullptr;
bool g_bEmbedded = false;
// Milliseconds since 1970. Seeded from the local clock when a session is initialised or reset, and
// replaced by whatever SetSessionClockMs is given.
std::int64_t g_nSessionClockMs = 0;

constexpr UINT IDD_BULLION = 1402;
constexpr UINT kTextCaption = 7111;
constexpr UINT kTextNoticeCaption = 63390; // handed to the notice pop-up, which shows its own category
constexpr UINT kTextLibraryError = 60751;
constexpr UINT kTextNotLoggedIn = 32024;
constexpr int IDC_STATUS_BUTTON = 1521;
constexpr COLORREF kStatusButtonText = RGB(255, 255, 0);
constexpr COLORREF kStatusButtonDisabled = RGB(128, 128, 128);
// Distance in pixels from the top of the screen at which copy-data command 1 shows the panel.
constexpr int kCopyDataTop = 50;
constexpr int kReportWidth = 1024;
constexpr int kReportHeight = 600;
constexpr UINT kMsgHelp = 0x0053; // WM_HELP

// The code of a WM_USER+1 notification is its low byte.
constexpr UINT kCodeQuote = 1;
constexpr UINT kCodeQuoteToo = 4;
constexpr UINT kCodeMarketPage = 2;
constexpr UINT kCodeServerState = 18;
constexpr UINT kCodeLoginInfo = 21;
constexpr UINT kCodeDictionary = 25;
constexpr UINT kCodeTimeBasis = 40;
constexpr UINT kCodeMiniDictionary = 13; // the mini-mode window's own code for the arrived dictionary
constexpr UINT kCodeQuoteChanged = 1;    // lParam the quote code id, 0 for every product
constexpr UINT kCodeQuotePushed = 4;

// The clock has whole-second steps here, so the last three digits are zero: 1700000000 s becomes
// 1700000000000 ms. The widening comes before the multiplication, because that product does not
// fit in 32 bits.
void LocalSessionClock() {
    g_nSessionClockMs = static_cast<std::int64_t>(std::time(nullptr)) * 1000;
}

} // namespace

// Walks from frame to view to view window to the child with the pane manager's id. A missing link
// at any step gives null, so every caller tests the handle before sending to it.
HWND FindPaneManagerWnd() {
    IMainFrame* pFrame = IMainFrame::Get();
    IMainView* pView = pFrame ? pFrame->GetView() : nullptr;
    CWnd* pViewWnd = pView ? pView->GetViewWnd() : nullptr;
    CWnd* pManager = pViewWnd && pViewWnd->m_hWnd ? pViewWnd->GetDlgItem(kPaneManagerId) : nullptr;
    return pManager ? pManager->m_hWnd : nullptr;
}

// Null before the first start and after the controller's destructor. A non-null result does not
// promise a live window, which is why the start routine tests m_hWnd as well.
CBullionTraderDlg* GetBullionTraderDlg() {
    return g_pController;
}

CLoginDlg* GetTradeLoginDlg() {
    return g_pLoginDlg;
}

HWND GetTradeHostWnd() {
    return g_hHostWnd;
}

std::int64_t GetSessionClockMs() {
    return g_nSessionClockMs;
}

void SetSessionClockMs(std::int64_t nMilliseconds) {
    g_nSessionClockMs = nMilliseconds;
}

// Interface language 1 gives 3 and 2 gives 1. Every other value, 0 and negative ones included,
// gives 2, so the result is always in the range 1 to 3.
int ClientLanguageType(int nUiLanguage) {
    switch (nUiLanguage) {
    case 1:
        return 3;
    case 2:
        return 1;
    default:
        return 2;
    }
}

// Serves both the first start and a later login. A controller with a live window is reset and
// reused; otherwise the login dialog and controller are built anew. Both paths then make sure the
// mini window exists, register the controller with the module and, on request, queue the
// connection. The result is the controller's window handle, not the login dialog's.
HWND BullionTradeStart(HWND hHost, const char* pszAccount, const char* pszPassword, int nUiLanguage, BOOL bAutoStart,
                       const CString& strEnvironment) {
    g_bEmbedded = true;
    // Stored before the controller is made: its OnInitDialog builds the trade dialogs and reads
    // the host from here.
    g_hHostWnd = hHost;
    // Set before any window is made, because the windows load their texts while they are being
    // created.
    CTextRes::GetInstance()->SetLangType(nUiLanguage);
    WNDCLASS wc{};
    // The new class is a copy of the system dialog class under its own name, so it keeps the
    // dialog window procedure and the extra window bytes that procedure relies on.
    if (GetClassInfo(nullptr, u"#32770", &wc)) {
        wc.lpszClassName = u"BullionDlg";
        RegisterClass(&wc); // 0 on a second start: the name is already taken
    }
    // The pointer alone is not enough: a controller whose window is gone cannot take messages or
    // timers, so a new one is made in that case.
    if (g_pController && g_pController->m_hWnd) {
        // The same steps as StopSession up to its last one; the switch to login mode is left out
        // because a new login follows directly.
        ReportLoginState(-1, 1, 0);
        g_pController->Reset();
        g_pController->KillTimer(TIMER_TRADE_COUNTDOWN);
        // This login may be of the other environment than the last one: its server lists are read again.
        g_pController->SetEnvironment(strEnvironment);
        g_pController->LoadServerList();
    } else {
        g_pLoginDlg = new CLoginDlg; // owner: the module, deleted by the controller's close
        g_pController = new CBullionTraderDlg; // owner: the module, deleted by the controller's close
        g_pController->SetEnvironment(strEnvironment);
        CWnd* pHost = hHost ? CWnd::FromHandle(hHost) : nullptr;
        g_pLoginDlg->CreateHidden(pHost);
        if (g_pLoginDlg->m_hWnd)
            g_pLoginDlg->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Runs OnInitDialog before it returns, and that opens the session and builds the trade
        // windows. The login dialog and the environment are therefore set up beforehand.
        g_pController->CreateController(hHost);
        g_pLoginDlg->FocusCredentials();
        g_pController->ApplyUiLanguage();
    }
    TradeModule* module = TradeModule::GetInstance();
    if (!module->m_pMiniModeWnd) {
        // The mini window is made hidden once and lives for the run; the other windows test the module's pointer.
        // A window of its own, not owned by the host: it is shown while the host is hidden, and a window the desktop
        // holds as the hidden host's dialog may not show at all.
        auto* mini = new CDlgMiniMode; // owner: the module, for the run
        mini->Create(CDlgMiniMode::IDD, nullptr);
        module->m_pMiniModeWnd = mini;
        // A trade window: the frame's sweep of pop-ups on entering mini mode must leave it alone.
        module->AddTradeDialog(mini->m_hWnd);
    }
    // Done on both paths, since CloseController takes its registration out of the module.
    TradeModule::GetInstance()->SetController(g_pController);
    // The credentials go in first, then the connect is posted rather than called, so it starts
    // from the message loop after this routine has handed the window handle back. A null account
    // or password becomes empty text.
    if (bAutoStart) {
        g_pLoginDlg->SetCredentials(AnsiToCString(pszAccount ? pszAccount : ""),
                                    AnsiToCString(pszPassword ? pszPassword : ""));
        g_pController->PostMessage(WM_TRADE_CONNECT, 0, 0);
    }
    return g_pController->m_hWnd;
}

CBullionTraderDlg::CBullionTraderDlg() : CDialog(IDD_BULLION) {
    // One manager for the process: a later controller (after a logout) finds the message centre made.
    static CWebMsgManager* s_pWebMsgManager = new CWebMsgManager();
    m_pWebMsgManager = s_pWebMsgManager;
    // The callback captures nothing and looks up the current controller on each call. It therefore
    // keeps working when one controller replaces another, and does nothing while there is none.
    SetMessageCentreOpener([](int nMsgId) {
        if (g_pController)
            g_pController->OpenMessageCentre(nMsgId);
    });
}

// The global is cleared only if it still names this object, so destroying an old controller cannot
// wipe the pointer to a newer one.
CBullionTraderDlg::~CBullionTraderDlg() {
    if (g_pController == this)
        g_pController = nullptr;
}

BOOL CBullionTraderDlg::CreateController(HWND) {
    // Created under the desktop; the host owns the trade dialogs instead.
    return Create(IDD_BULLION, nullptr);
}

// Order matters here: the session is opened before the trade windows, because the flash-trade
// dialog is handed the session pointer, and the window subscribes to the data sources last, when
// the dialogs its handlers update have been made.
BOOL CBullionTraderDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The skinned dialogs' close box, spin arrows and fonts, before the first of them is made.
    InitSkinGdiObjects();
    // The button reports a click to this window as WM_TRADE_STATUS_BUTTON, which OnStatusButton
    // answers by connecting again. It starts hidden.
    m_pStatusButton = std::make_unique<CSkinButton>();
    m_pStatusButton->Create(u"", CRect(0, 0, 35, 34), this, IDC_STATUS_BUTTON, WM_TRADE_STATUS_BUTTON);
    m_pStatusButton->m_clrText = kStatusButtonText;
    m_pStatusButton->m_clrDisabledText = kStatusButtonDisabled;
    m_pStatusButton->ShowWindow(SW_HIDE);
    InitSessionState();
    OpenSession();
    CreateTradeWindows();
    SetTimer(TIMER_HOST_VISIBLE, 1000);
    // The window is created without an owner, so with WS_EX_APPWINDOW it would get a taskbar
    // button when shown. The tool-window style keeps it off the taskbar.
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    CData* pHub = CData::GetInstance();
    // From here on market, dictionary, state and trade notifications can reach WindowProc, so
    // anything their handlers need has to be set up above.
    pHub->m_market.AddWnd(m_hWnd);
    pHub->m_dict.AddWnd(m_hWnd);
    CState::GetInstance()->AddWnd(m_hWnd);
    CTradeMessageCenter::GetInstance()->AddWindow(m_hWnd);
    pHub->AddWnd(m_hWnd);
    AttachSpeedTest();
    return TRUE;
}

// Puts the panel and load flags into their starting state and empties the whole trade store.
// ResetSessionData clears the same load flags between logins but also has the dialogs and message
// centre to deal with.
void CBullionTraderDlg::InitSessionState() {
    LocalSessionClock();
    m_nHotItem = HOT_NONE;
    m_bPressed = FALSE;
    m_bSwitching = 0;
    m_uAccountId = 0;
    m_bSymbolsLoaded = m_bPositionsLoaded = m_bOrdersLoaded = m_bDealsLoaded = m_bMainShown = false;
    m_bFullForm = TRUE;
    CTradeData::GetInstance()->Reset();
}

// Makes fonts, panel images and all trade dialogs once, hidden. Later logins show, hide and refill
// the same dialogs; DestroyTradeWindows is the counterpart.
void CBullionTraderDlg::CreateTradeWindows() {
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading, here 13 logical
    // units. A positive value would mean the cell height and give smaller letters.
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = CHINESEBIG5_CHARSET;
    CString face(u"宋体");
    // The extra element copies the terminating zero: two characters and the terminator make three.
    // The target array has 32 elements, so a replacement name may have at most 31 characters.
    std::copy(face.GetString(), face.GetString() + face.GetLength() + 1, lf.lfFaceName);
    m_fontBold.CreateFontIndirect(&lf);
    // The same structure is reused: face and character set carry over from the bold font, while
    // height, weight and underline change.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = TRUE;
    m_fontLink.CreateFontIndirect(&lf);
    SetWindowText(CTextRes::GetInstance()->LoadStringW(kTextCaption));
    LoadStatusPanelImages();
    SetWindowPos(nullptr, 0, 0, kPanelWidth, kFullHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The trade dialogs, each hidden under the host window.
    CWnd* pHost = g_hHostWnd ? CWnd::FromHandle(g_hHostWnd) : nullptr;
    // A dialog that cannot be made leaves its pointer null and the others still go ahead. That is
    // why the pointers are tested before use throughout the controller.
    MakeHidden(m_pDlgOdd, pHost);
    MakeHidden(m_pDlgPingCang, pHost);
    MakeHidden(m_pDlgStopLoseWin, pHost);
    MakeHidden(m_pDlgFlashTrade, pHost);
    MakeHidden(m_pDlgIndent, pHost);
    MakeHidden(m_pDlgAccount, pHost);
    MakeHidden(m_pDlgIntrest, pHost);
    // The loop variable is a reference to the array element, so MakeHidden stores the new dialog
    // in the array itself and not in a copy.
    for (CDlgReportHtml*& page : m_pDlgReport) {
        MakeHidden(page, pHost);
        if (page)
            page->SetWindowPos(nullptr, 0, 0, kReportWidth, kReportHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    MakeHidden(m_pDlgAd, pHost);
    // Unlike the trade dialogs, the waiting box belongs to the controller window rather than to
    // the host.
    MakeHidden(m_pDlgWaiting, this);
    SetAccountCenterOpener([](int nCode) { TradeModule::BuildAccountCenterUrl(nCode); });
    // A borrowed pointer: the controller stays the owner. CloseController destroys this dialog
    // before it closes the session, and that order must be kept.
    if (m_pDlgFlashTrade)
        m_pDlgFlashTrade->m_pSession = m_pSession.get();
    // The pane starts out closed. OnAfterLogin docks or floats it once the user's saved settings
    // have been read.
    if (const HWND hManager = FindPaneManagerWnd(); hManager && m_pDlgIndent)
        ::PostMessage(hManager, WM_PANE_MANAGER, kPaneManagerClose, reinterpret_cast<LPARAM>(m_pDlgIndent->m_hWnd));
}

// Does nothing if the dialog already exists, so it can be called again. The handle is registered
// with the module, which is how CloseOtherDialogs recognises the dialog as one it must leave
// alone.
template <class Dialog> void CBullionTraderDlg::MakeHidden(Dialog*& pDialog, CWnd* pParent) {
    if (pDialog)
        return;
    // Held by the smart pointer until the window exists: if Create fails, the object is freed on
    // return and the caller's pointer stays null.
    auto dialog = std::make_unique<Dialog>();
    if (!dialog->Create(Dialog::IDD, pParent)) {
        WriteLog(1, u"trade dialog %u not made", Dialog::IDD);
        return;
    }
    dialog->ShowWindow(SW_HIDE);
    TradeModule::GetInstance()->AddTradeDialog(dialog->m_hWnd);
    pDialog = dialog.release(); // owned by the controller: DestroyTradeWindows deletes it
}

// Counterpart of MakeHidden. A null pointer is accepted, and the pointer is null again afterwards,
// so a second call is harmless and MakeHidden could build the dialog anew.
template <class Dialog> void CBullionTraderDlg::DestroyHidden(Dialog*& pDialog) {
    if (!pDialog)
        return;
    // Unregistered while the handle is still valid. After DestroyWindow the handle reads null, and
    // the module would keep a stale entry that Windows may later give to another window.
    TradeModule::GetInstance()->RemoveTradeDialog(pDialog->m_hWnd);
    if (pDialog->m_hWnd)
        pDialog->DestroyWindow();
    delete pDialog;
    pDialog = nullptr;
}

void CBullionTraderDlg::DestroyTradeWindows() {
    DestroyHidden(m_pDlgOdd);
    DestroyHidden(m_pDlgPingCang);
    DestroyHidden(m_pDlgStopLoseWin);
    DestroyHidden(m_pDlgFlashTrade);
    DestroyHidden(m_pDlgIndent);
    DestroyHidden(m_pDlgAccount);
    DestroyHidden(m_pDlgIntrest);
    for (CDlgReportHtml*& page : m_pDlgReport)
        DestroyHidden(page);
    DestroyHidden(m_pDlgAd);
    DestroyHidden(m_pDlgWaiting);
    // Withdrawn together with the dialogs that CreateTradeWindows installed it for.
    SetAccountCenterOpener(nullptr);
    CloseAllNoticePopups();
    if (m_pStatusButton && m_pStatusButton->m_hWnd)
        m_pStatusButton->DestroyWindow();
    m_imageClose.DeleteImageList();
    m_imageForm.DeleteImageList();
}

// Called after the controller is made, and it brings the windows that already exist into the
// current language. Null tests cover dialogs that could not be made.
void CBullionTraderDlg::ApplyUiLanguage() {
    // The trading side's language code and the web addresses' section follow the interface's language: simplified
    // Chinese 2, traditional Chinese 3, English 1; another language type leaves them.
    static constexpr int kTradeLangCodes[] = {2, 3, 1};
    const int langType = CLangPublic::GetInstance()->m_nLangType;
    // The range test guards the table index. Language type 0 gives code 2, type 1 gives 3 and type
    // 2 gives 1; the same code goes to the trade module and to the web addresses.
    if (langType >= 0 && langType < 3) {
        TradeModule::GetInstance()->m_nLangCode = kTradeLangCodes[langType];
        CClientConfig::GetInstance()->m_nUrlLang = kTradeLangCodes[langType];
    }
    // The client language type follows the text library's language.
    SetWindowText(CTextRes::GetInstance()->LoadStringW(kTextCaption));
    if (m_pWebMsgManager)
        RefreshWebMsgDialogs();
    LayoutStatusPanel();
    if (m_pDlgIndent)
        m_pDlgIndent->UpdateLang();
    if (m_pDlgAccount)
        m_pDlgAccount->UpdateLang();
    if (m_pDlgIntrest)
        m_pDlgIntrest->RefreshLanguage();
    // The trade windows are made once, hidden, and keep the words they were made with until told.
    if (m_pDlgOdd && m_pDlgOdd->m_hWnd)
        m_pDlgOdd->UpdateLang();
    if (m_pDlgStopLoseWin && m_pDlgStopLoseWin->m_hWnd)
        m_pDlgStopLoseWin->UpdateLang();
    if (m_pDlgPingCang && m_pDlgPingCang->m_hWnd)
        m_pDlgPingCang->UpdateLang();
    if (m_pDlgFlashTrade && m_pDlgFlashTrade->m_hWnd)
        m_pDlgFlashTrade->UpdateLang();
    // The pages hold web content, so they are reloaded instead of having their labels replaced.
    for (CDlgReportHtml* page : m_pDlgReport)
        if (page && page->m_hWnd)
            page->RefreshPage();
    Invalidate();
}

// A page that is already visible is left alone, so it keeps the position the user moved it to.
void CBullionTraderDlg::ShowSwapPage() {
    if (!m_pDlgIntrest || !m_pDlgIntrest->m_hWnd || m_pDlgIntrest->IsWindowVisible())
        return;
    // Centred on the desktop, not on the host window.
    CRect rc, work;
    m_pDlgIntrest->GetWindowRect(&rc);
    // The work area leaves out the taskbar. Its left and top are added below because they are not
    // zero when the taskbar sits at the left or top edge.
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Half the spare room goes on each side: a 600-pixel dialog in a work area from 0 to 1920
    // starts at (1920 - 600) / 2 = 660.
    m_pDlgIntrest->SetWindowPos(&CWnd::wndTop, work.left + (work.Width() - rc.Width()) / 2,
                                work.top + (work.Height() - rc.Height()) / 2, 0, 0, SWP_NOSIZE);
    m_pDlgIntrest->ShowWindow(SW_SHOW);
    m_pDlgIntrest->BringWindowToTop();
}

// Ends the message boxes and subordinate dialogs that would otherwise stay open over trade windows
// about to be hidden. The login dialog, the controller and the registered trade dialogs are
// skipped.
void CBullionTraderDlg::CloseOtherDialogs() {
    std::vector<HWND> dialogs;
    // The handles are gathered first and closed afterwards, so no window is destroyed while the
    // enumeration is still running.
    EnumWindows(&CollectDialogWindows, reinterpret_cast<LPARAM>(&dialogs));
    const HWND hLogin = g_pLoginDlg ? g_pLoginDlg->m_hWnd : nullptr;
    for (HWND hWnd : dialogs) {
        if (hWnd == hLogin || hWnd == m_hWnd || TradeModule::GetInstance()->IsTradeDialog(hWnd))
            continue;
        // Message boxes (plain or skinned) and the dialogs a trade window opened go with the trade windows. The
        // program's own dialogs beside the charts neither trade nor need the session: they stay open, and what the
        // trader typed into them with them.
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        // Only windows with a permanent wrapper object are found here. A plain system message box
        // has none, so the result is null and the test below closes it.
        auto* pDialog = dynamic_cast<CDialog*>(pWnd);
        if (!pDialog || dynamic_cast<CDlgMessage*>(pDialog) || IsOwnedByTradeWindow(pDialog))
            ::EndDialog(hWnd, IDCANCEL);
    }
}

// Follows the whole chain of owners, so a box opened by a dialog that a trade window opened counts
// too. The window itself is not tested, only its owners; null gives false.
bool CBullionTraderDlg::IsOwnedByTradeWindow(CWnd* pWnd) const {
    for (CWnd* pOwner = pWnd ? pWnd->GetOwner() : nullptr; pOwner; pOwner = pOwner->GetOwner())
        if (pOwner == this || TradeModule::GetInstance()->IsTradeDialog(pOwner->m_hWnd))
            return true;
    return false;
}

// Brings the screen back to the logged-out state without destroying anything: strays are closed,
// the trade-list pane is emptied and docked, and the remaining trade dialogs are hidden.
void CBullionTraderDlg::HideTradeWindows() {
    CloseOtherDialogs();
    // The pane's rows name records of the store the reset empties: they go with them, and the next login's lists
    // build them again.
    if (m_pDlgIndent && m_pDlgIndent->m_hWnd)
        m_pDlgIndent->ClearPane();
    if (m_pDlgIndent && m_pDlgIndent->m_hWnd && IMainFrame::Get()) {
        if (const HWND hManager = FindPaneManagerWnd()) {
            // Posted, while the docking below is sent: the pane lays itself out again after the
            // manager has placed it.
            m_pDlgIndent->PostMessage(WM_SIZE, SIZE_RESTORED, 0);
            ::SendMessage(hManager, WM_PANE_MANAGER, kPaneManagerDock, reinterpret_cast<LPARAM>(m_pDlgIndent->m_hWnd));
        }
    }
    // The trade-list pane is absent because it was emptied and docked above, and the waiting box
    // is not hidden here either.
    for (CWnd* pWnd : std::initializer_list<CWnd*>{m_pDlgOdd, m_pDlgAd, m_pDlgPingCang, m_pDlgFlashTrade,
                                                   m_pDlgAccount, m_pDlgIntrest, m_pDlgStopLoseWin, m_pDlgReport[0],
                                                   m_pDlgReport[1], m_pDlgReport[2]}) {
        if (pWnd && pWnd->m_hWnd)
            pWnd->ShowWindow(SW_HIDE);
    }
}

// Clears what belongs to the ended login while the windows stay. The market lots are carried over
// for the next login; ReleaseSessionData is the step that drops them.
void CBullionTraderDlg::ResetSessionData() {
    CTradeData* pData = CTradeData::GetInstance();
    ClearFillerFlags();
    CTradeMessageCenter::GetInstance()->ClearMessages();
    if (m_pDlgPingCang)
        m_pDlgPingCang->ClearGrid();
    LocalSessionClock();
    // Must come before ClearProducts, since it reads the lots from the products that call removes.
    KeepMarketLots();
    pData->ClearProducts();
    CInterfaceSymbol::GetInstance()->Clear();
    pData->ClearLists();
    // One tick for each of the two channels; zero stands for no keep-alive recorded yet in the
    // next session.
    m_dwKeepAliveTick[0] = m_dwKeepAliveTick[1] = 0;
    m_bSymbolsLoaded = m_bPositionsLoaded = m_bOrdersLoaded = m_bDealsLoaded = m_bMainShown = false;
}

// Saves the last lots by trade code. Only positive values are stored, so a product that had 5 lots
// saved earlier and now shows 0 keeps the 5, while a new positive value replaces it.
void CBullionTraderDlg::KeepMarketLots() {
    for (const auto& [code, product] : CTradeData::GetInstance()->GetProducts())
        if (product && product->dLastMarketLots > 0)
            m_mapKeptMarketLots[product->strTradeCode] = product->dLastMarketLots;
}

// The final clearing, used by the close. Here the kept market lots go as well, because no later
// login of this controller will need them.
void CBullionTraderDlg::ReleaseSessionData() {
    m_bSwitching = 0;
    m_mapKeptMarketLots.clear();
    CTradeData* pData = CTradeData::GetInstance();
    pData->ClearLists();
    CInterfaceSymbol::GetInstance()->Clear();
}

// Tears down in dependency order: the login dialog, the trade windows that borrow the session, the
// session, then the data and the speed test. The controller's own window goes last.
void CBullionTraderDlg::CloseController() {
    if (g_pLoginDlg) {
        if (g_pLoginDlg->m_hWnd)
            g_pLoginDlg->DestroyWindow();
        delete g_pLoginDlg;
        g_pLoginDlg = nullptr;
    }
    DestroyTradeWindows();
    FreeSkinGdiObjects();
    CloseSession();
    ReleaseSessionData();
    ReleaseSpeedTest();
    // Taken out only if the module still names this controller, so a newer registration survives.
    if (TradeModule::GetInstance()->GetController() == this)
        TradeModule::GetInstance()->SetController(nullptr);
    // Destroying the window may also end this object. What follows calls static functions only;
    // nothing that touches a member may be added after this line.
    DestroyWindow();
    zep4::CGroupSymbolListAckCmd::ResetPaging();
    zep4::CGroupTradeTimeListAckCmd::ResetPaging();
}

// The orderly exit: sends the logout, waits a limited time for its answer, then closes. Without a
// session it goes straight to the close.
void CBullionTraderDlg::Shutdown() {
    if (m_pSession) {
        CTradeData* pData = CTradeData::GetInstance();
        // Kept in a local because the channel state is set to idle below, while the wait and the
        // log entry still need to know.
        const bool bLoggedIn = m_nState[0] == CHANNEL_LOGGED_IN;
        if (bLoggedIn) {
            // The logout below is this channel's last word: its disconnect in the close sends none again.
            KillTimer(TIMER_TRADE_KEEPALIVE);
            m_nState[0] = CHANNEL_IDLE;
        }
        // Cleared before the logout is sent. Clearing it afterwards could erase an answer that had
        // already come in and make the loop wait out its full time.
        m_bLogoutAnswered = false;
        m_pSession->LogOut2(pData->HasAccount(m_uAccountId), pData->GetLoginCompanyId());
        // The close drops what is not yet written: the answer shows the platform has the logout.
        const DWORD start = GetTickCount();
        // Without a login there is no waiting. The unsigned subtraction stays right when the tick
        // count wraps: from 0xFFFFFFF0 to 0x00000010 gives 32 ms.
        while (bLoggedIn && !m_bLogoutAnswered && GetTickCount() - start < kLogoutWaitMs) {
            MSG msg;
            // Only queued command messages are taken, so the answer can be processed while timers,
            // input and other posted work stay untouched during the shutdown. With none waiting,
            // the short sleep keeps the loop from using a full processor core.
            if (::PeekMessage(&msg, m_hWnd, WM_TRADE_COMMANDS, WM_TRADE_COMMANDS, PM_REMOVE))
                ::DispatchMessage(&msg);
            else
                ::Sleep(5);
        }
        if (bLoggedIn && !m_bLogoutAnswered)
            WriteLog(1, u"the logout was not answered within %d ms", static_cast<int>(kLogoutWaitMs));
    }
    CloseController();
}

// Ends the login but keeps the controller and its windows, and returns to login mode. Use
// CloseController or Shutdown to end the module.
void CBullionTraderDlg::StopSession() {
    ReportLoginState(-1, 1, 0);
    Reset();
    KillTimer(TIMER_TRADE_COUNTDOWN);
    SetLoginModeOfWindow();
}

// ---- handler slots: library thread, post only ---------------------------------------------------------------------

void CBullionTraderDlg::OnConnect(int nChannel) {
    // Channel 0 is the trade connection and 1 the message connection; other numbers are ignored.
    // The channel travels in wParam and the outcome in lParam, 0 for connected and 1 for failed,
    // as OnConnectFail posts it.
    if (nChannel == 0 || nChannel == 1)
        ::PostMessage(m_hWnd, nChannel == 0 ? WM_TRADE_CONNECT_RESULT : WM_MSG_CONNECT_RESULT, nChannel, 0);
}

void CBullionTraderDlg::OnConnectFail(int nChannel) {
    if (nChannel == 0 || nChannel == 1)
        ::PostMessage(m_hWnd, nChannel == 0 ? WM_TRADE_CONNECT_RESULT : WM_MSG_CONNECT_RESULT, nChannel, 1);
}

void CBullionTraderDlg::OnDisconnect(int nChannel) {
    // Each channel has its own message number, yet both reach OnChannelLost, which tells them
    // apart by wParam.
    if (nChannel == 0 || nChannel == 1)
        ::PostMessage(m_hWnd, nChannel == 0 ? WM_TRADE_LOST : WM_MSG_LOST, nChannel, 0);
}

void CBullionTraderDlg::OnError(int nCode) {
    CString text;
    // The code is written in hexadecimal without a prefix, so 255 shows as ff.
    text.Format(u"%s %x", CTextRes::GetInstance()->LoadStringW(kTextLibraryError).GetString(), nCode);
    // The text is handed over as a payload because the box must open on the interface thread,
    // after this call has returned.
    PostMessageWithPayload(m_hWnd, WM_TRADE_SHOW_ERROR, 0, std::make_unique<CString>(text));
}

void CBullionTraderDlg::OnLoginResult(int nChannel, std::uint8_t cResult) {
    // The trade login comes through the login-user-info slot; a result byte on channel 0 is not used.
    if (nChannel == 1)
        ::PostMessage(m_hWnd, WM_MSG_LOGIN_REPLY, nChannel, cResult);
}

void CBullionTraderDlg::OnKeepAlive(int nChannel) {
    ::PostMessage(m_hWnd, WM_TRADE_KEEPALIVE_ANSWER, nChannel, 0);
}

void CBullionTraderDlg::OnCommandsQueued() {
    ::PostMessage(m_hWnd, WM_TRADE_COMMANDS, 0, 0);
}

void CBullionTraderDlg::OnLoginUserInfo(int nFlag, int, LoginUserInfo* pInfo) {
    // Ownership is taken before anything is tested, so the record is also freed when the flag
    // reports a failure and nothing is posted.
    std::unique_ptr<LoginUserInfo> info(pInfo);
    if (nFlag == 0 && info)
        PostMessageWithPayload(m_hWnd, WM_TRADE_LOGIN_REPLY, 0, std::move(info));
}

// Takes ownership of the buffer, which must come from new[]. The text is copied into a string
// object because the payload has to be a single object the message layer can delete.
void CBullionTraderDlg::OnMessagePush(int nKind, char* pszJson) {
    if (!pszJson)
        return;
    std::unique_ptr<std::string> text = std::make_unique<std::string>(pszJson);
    delete[] pszJson;
    PostMessageWithPayload(m_hWnd, WM_TRADE_MESSAGE_PUSH, static_cast<WPARAM>(nKind), std::move(text));
}

// ---- message table ------------------------------------------------------------------------------------------------

LRESULT CBullionTraderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // With a pop-up's handle in wParam that pop-up is closed first; a zero wParam skips that. The
    // base class is not called afterwards, because CloseController has already destroyed this
    // window.
    case WM_CLOSE:
        OnPushClose(wParam, lParam);
        CloseController();
        return 0;
    case WM_PUSH_CLOSE:
        return OnPushClose(wParam, lParam);
    case 0xAE:
    case 0xAF:
        return 1;
    case WM_MOUSELEAVE:
        m_nHotItem = HOT_NONE;
        m_bPressed = FALSE;
        break;
    case WM_TRADE_AFTER_LOGIN:
        return OnAfterLogin(wParam, lParam);
    case WM_TRADE_EVENT_RECORD:
        return OnTradeEventRecord(wParam, lParam);
    case WM_TRADE_DATA_NOTIFY:
        return OnDataNotify(wParam, lParam);
    case WM_TRADE_WND_ORDER:
        return OnTradeWndOrder(wParam, lParam);
    case WM_TRADE_STATUS_BUTTON:
        return OnStatusButton(wParam, lParam);
    case WM_TRADE_SHOW_ERROR:
        return OnShowError(wParam, lParam);
    case WM_TRADE_WINDOWS_CLOSED:
        return OnTradeWindowsClosed(wParam, lParam);
    case WM_TRADE_MAIN_SHOWN:
        return 0; // the main frame is shown by the application while embedded
    case WM_TRADE_CONNECT:
        return OnStartConnect(wParam, lParam);
    case WM_TRADE_KEEPALIVE_ANSWER:
        return OnKeepAliveAnswer(wParam, lParam);
    case WM_TRADE_CONNECT_RESULT:
    case WM_MSG_CONNECT_RESULT:
        return OnConnectResult(wParam, lParam);
    case WM_TRADE_LOST:
    case WM_MSG_LOST:
        return OnChannelLost(wParam, lParam);
    case WM_TRADE_LOGIN_REPLY:
    case WM_MSG_LOGIN_REPLY:
        return OnLoginReply(message == WM_TRADE_LOGIN_REPLY ? 0 : 1, lParam);
    case WM_TRADE_KICKOUT:
        OnKickOut(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_TRADE_COMMANDS:
        return OnDataArrived(wParam, lParam);
    case WM_TRADE_LOG_DOWNLOAD:
        return OnDownloadDone(wParam, lParam);
    case WM_TRADE_MESSAGE_PUSH:
        return OnMsgServerPush(wParam, lParam);
    case WM_TRADE_SPEED_RESULT:
        return OnTradeSpeedResult(wParam, lParam);
    case WM_COPYDATA:
        return OnCopyData(wParam, lParam);
    // One handler serves all three downloads, and the message number passed along tells it which
    // switch the result belongs to.
    case WM_CONFIG_DOWNLOAD_DEMO_TO_REAL:
    case WM_CONFIG_DOWNLOAD_REAL_TO_DEMO:
    case WM_CONFIG_DOWNLOAD_OPEN_REAL:
        if (const auto* pResult = reinterpret_cast<const DownloadResult*>(lParam))
            _handlerloginconfigcenterresult(*pResult, message);
        return 0;
    case WM_DEMO_TO_REAL_RESULT:
        if (const auto* pResult = reinterpret_cast<const RealSwitchResult*>(lParam))
            HandleDemoToRealResult(*pResult);
        return 0;
    case WM_REAL_TO_DEMO_RESULT:
        if (const auto* pResult = reinterpret_cast<const DemoSwitchResult*>(lParam))
            handlerswitchreal2demo(*pResult);
        return 0;
    case WM_NEW_DEMO_RESULT:
        if (const auto* pResult = reinterpret_cast<const NewDemoResult*>(lParam))
            handlernewdemo(*pResult);
        return 0;
    case WM_BOUND_ACCOUNTS_RESULT:
        // Passed on even when null, unlike the results above, so the handler has to test the
        // pointer itself.
        OnBindCustomerResult(reinterpret_cast<const RealSwitchResult*>(lParam));
        return 0;
    case WM_BIND_REAL_RESULT:
    case WM_BIND_DEMO_RESULT:
        // Only a bind that succeeded names an account to log in to.
        if (const auto* pResult = reinterpret_cast<const BindResult*>(lParam); pResult && wParam == 0) {
            OnBindReplyForwarded(message, *pResult);
        } else {
            WriteLog(1, u"bind reply %u without a bound account ignored", message - WM_USER);
            // The controller's own bind ahead of the add-real-account page failed: the page is not offered later.
            if (message == WM_BIND_DEMO_RESULT && logic::GetInstance()->m_bNoRealAccount) {
                logic::GetInstance()->m_bNoRealAccount = 0;
                HideWaiting();
            }
        }
        return 0;
    case WM_NCHITTEST: {
        // Screen coordinates are signed 16-bit halves. On a monitor left of the primary one,
        // 0xFF38 means -200; without the cast to short it would read as 65336 and miss the window.
        const CPoint screen(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
        CPoint client = screen;
        ScreenToClient(&client);
        // Reporting the caption lets Windows drag the borderless panel. Clickable items within the
        // caption area are excluded, since they would otherwise get no client mouse messages.
        if (m_rcCaption.PtInRect(client) && HitTestItem(client) == HOT_NONE)
            return HTCAPTION;
        return HTCLIENT;
    }
    case WM_SIZE:
        LayoutStatusPanel();
        Invalidate();
        break;
    case WM_SETCURSOR:
        // A range test over the item constants: it relies on all hand-cursor items lying between
        // these two. Returning TRUE stops the default handling from putting the arrow back.
        if (m_nHotItem >= HOT_POSITIONS && m_nHotItem <= HOT_MINI_MODE) {
            ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    // Answering the size calculation with 0 leaves the whole window as client area, and there is
    // then no frame to paint.
    case WM_NCPAINT:
    case WM_NCCALCSIZE:
        return 0;
    // A result of 1 allows the activation change without the default title-bar drawing, and
    // reports the background as already erased, which avoids flicker before the panel paints
    // itself.
    case WM_NCACTIVATE:
    case WM_ERASEBKGND:
    case kMsgHelp:
        return 1;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CBullionTraderDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Sent before the default handling, because a press on the caption enters the system's move
    // loop there and returns only when the drag is over.
    if (message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN)
        SendMessage(WM_ACTIVATE, WA_CLICKACTIVE, 0);
    return CDialog::DefWindowProc(message, wParam, lParam);
}

LRESULT CBullionTraderDlg::OnShowError(WPARAM, LPARAM lParam) {
    // The text is an owned payload: the layer frees it after this returns.
    if (const auto* pText = reinterpret_cast<const CString*>(lParam))
        ShowMessageBox(*pText);
    return 0;
}

LRESULT CBullionTraderDlg::OnStatusButton(WPARAM, LPARAM) {
    if (m_pStatusButton && m_pStatusButton->m_hWnd)
        m_pStatusButton->ShowWindow(SW_HIDE);
    // The same call that WM_TRADE_CONNECT leads to, so a manual retry and an automatic start take
    // one path.
    OnStartConnect(0, 0);
    Invalidate();
    return 0;
}

// Opens an order ticket for the product in lParam, which is borrowed and not freed here. The tests
// run from left to right: a trade dialog that is already open is activated instead of a second one
// being made.
LRESULT CBullionTraderDlg::OnTradeWndOrder(WPARAM, LPARAM lParam) {
    const auto* pProduct = reinterpret_cast<const TradeProduct*>(lParam);
    if (!pProduct || !CheckLoggedIn() || ActivateOpenTradeDialog())
        return 0;
    int reason = 0;
    if (!CheckTradeAllowed() || !CTradeData::GetInstance()->GetTradeState(pProduct->strTradeCode, &reason))
        return 0;
    ShowOrderTicket(static_cast<int>(pProduct->nCodeId), 0, 0, pProduct->strTradeCode);
    return 0;
}

// Restores the trade-list pane as the user left it. A saved closed state leaves it as it is;
// otherwise it floats or, with both settings at their default of 0, docks.
LRESULT CBullionTraderDlg::OnAfterLogin(WPARAM, LPARAM) {
    if (!IMainFrame::Get() || !m_pDlgIndent || !m_pDlgIndent->m_hWnd)
        return 0;
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->m_bClosePane = habit->GetSettingInt(u"IndentInfo", u"ClosePane", 0);
    habit->m_bFloatPane = habit->GetSettingInt(u"IndentInfo", u"FloatPane", 0);
    if (habit->m_bClosePane)
        return 0;
    if (const HWND hManager = FindPaneManagerWnd())
        ::SendMessage(hManager, WM_PANE_MANAGER, habit->m_bFloatPane ? kPaneManagerFloat : kPaneManagerDock,
                      reinterpret_cast<LPARAM>(m_pDlgIndent->m_hWnd));
    return 0;
}

LRESULT CBullionTraderDlg::OnTradeEventRecord(WPARAM wParam, LPARAM) {
    // The record comes in wParam, unlike the payload messages, and is only borrowed from the
    // sender.
    const auto* pRecord = reinterpret_cast<const TradeRowInfo*>(wParam);
    if (!pRecord)
        return 0;
    if (m_pDlgIndent)
        m_pDlgIndent->AddRealInfoRow(pRecord);
    FrameBars::ShowMessageRecord(*pRecord);
    // The casts make the arguments match the format exactly; a variable argument list does not
    // convert them.
    WriteLog(3, u"add log:time=%lld,logtype=%d,type=%s,content=%s", static_cast<long long>(pRecord->time),
             static_cast<int>(pRecord->kind), pRecord->strType.GetString(), pRecord->strContent.GetString());
    return 0;
}

LRESULT CBullionTraderDlg::OnPushClose(WPARAM wParam, LPARAM) {
    // A plain WM_CLOSE also passes through here with a zero wParam and must not be taken for a
    // pop-up's handle.
    if (!wParam)
        return 0;
    WriteLog(2, u"CBullionTraderDlg::WindowProc WM_PUSH_CLOSE");
    CloseNoticePopup(reinterpret_cast<HWND>(wParam)); // the pop-up sends its handle by value
    return 0;
}

LRESULT CBullionTraderDlg::OnDataNotify(WPARAM wParam, LPARAM lParam) {
    // The code is only the low byte, and higher bits are ignored: 0x0119 gives 0x19, which is 25,
    // the dictionary code.
    switch (wParam & 0xFF) {
    case kCodeQuoteChanged:
    case kCodeQuotePushed:
        PushQuoteToTradeWindows(static_cast<int>(lParam));
        break;
    case kCodeMarketPage:
        FetchMissingQuotes();
        break;
    case kCodeServerState:
    case kCodeLoginInfo:
        // The pane's connection and account lines are its account strip.
        if (m_pDlgIndent && m_pDlgIndent->m_hWnd) {
            m_pDlgIndent->UpdateAccountStrip();
            m_pDlgIndent->Invalidate();
        }
        break;
    case kCodeDictionary:
        WriteLog(1, u"recv DMP_DICT.");
        // The dictionary is what product names and quote requests depend on, so its arrival starts
        // the first quote request, marks it ready in the store, and then tells the mini window and
        // the trade-list pane.
        FirstReqTick();
        CTradeData::GetInstance()->SetMarketDictionaryReady(true);
        if (CWnd* mini = TradeModule::GetInstance()->m_pMiniModeWnd; mini && mini->m_hWnd)
            mini->PostMessage(WM_USER + 1, kCodeMiniDictionary, 0);
        if (m_pDlgIndent)
            m_pDlgIndent->RefreshProductNames();
        break;
    case kCodeTimeBasis:
        OnTimeBasisChanged();
        break;
    default:
        break;
    }
    return 0;
}

// Runs through the products that have no quote yet. One missing from the dictionary is skipped
// silently and gets another chance at the next notification, as does one whose quote has not
// arrived.
void CBullionTraderDlg::FetchMissingQuotes() {
    CTradeData* store = CTradeData::GetInstance();
    std::vector<int> quoted;
    for (const auto& [code, product] : store->GetProducts()) {
        if (!product || product->bQuoted)
            continue;
        const int codeId = static_cast<int>(product->nCodeId);
        SymbolInfo entry;
        if (!CData::GetInstance()->m_dict.GetCodeInfo(codeId, entry))
            continue;
        MarketQuote quote;
        if (CData::GetInstance()->m_market.GetOneMarket(codeId, quote, nullptr, false)) {
            // Only noted here and pushed after the loop, so that whatever the push does to the
            // products cannot disturb the iteration.
            quoted.push_back(codeId);
            continue;
        }
        // The quote store has none yet: asked for once per product, every miss logged.
        if (!product->bQuoteRequested) {
            // Set before the request, and it stays set, so repeated notifications do not ask for
            // the same product again.
            product->bQuoteRequested = true;
            CDataInterface::GetInstance()->RequestQuoteOnce(codeId, static_cast<int>(KindWordOf(entry)));
        }
        WriteLog(2, u"OnDataUpdate: get one market error codeid=%d", codeId);
    }
    for (const int codeId : quoted)
        PushQuoteToTradeWindows(codeId);
}

// The stored times stay as they are; only their display changes. The grids and tickets are
// redrawn, while the first report page has to be reloaded and is spared that when it is not
// visible.
void CBullionTraderDlg::OnTimeBasisChanged() {
    if (m_pDlgIndent && m_pDlgIndent->m_hWnd)
        m_pDlgIndent->RefreshTimeColumns();
    for (CWnd* pWnd : std::initializer_list<CWnd*>{m_pDlgFlashTrade, m_pDlgOdd, m_pDlgPingCang, m_pDlgStopLoseWin})
        if (pWnd && pWnd->m_hWnd)
            pWnd->Invalidate();
    if (CDlgReportHtml* report = m_pDlgReport[0]; report && report->m_hWnd && report->IsWindowVisible())
        report->RefreshPage();
}

// Can be called repeatedly, since an existing interface is kept. Without one the pointer stays
// null, and the result handler and the release both do nothing.
void CBullionTraderDlg::AttachSpeedTest() {
    if (m_pSpeedTest)
        return;
    m_pSpeedTest = GetTestServerPerformanceInterface();
    if (!m_pSpeedTest) {
        WriteLog(1, u"speed test: no interface");
        return;
    }
    m_pSpeedTest->Init();
    m_pSpeedTest->SetNotify(m_hWnd, WM_TRADE_SPEED_RESULT);
    m_pSpeedTest->SetDemo(CConfig::GetInstance()->m_bDemo ? 1 : 0);
}

void CBullionTraderDlg::ReleaseSpeedTest() {
    if (!m_pSpeedTest)
        return;
    m_pSpeedTest->Uninit();
    ReleaseTestServerPerformanceInterface(m_pSpeedTest);
    // Cleared so that a result message still in the queue is ignored by OnTradeSpeedResult.
    m_pSpeedTest = nullptr;
}

// The message names only the kind of test; the results are fetched here. An empty list does not
// replace the earlier trade results, so a failed run leaves the last usable ones in place.
LRESULT CBullionTraderDlg::OnTradeSpeedResult(WPARAM, LPARAM lParam) {
    if (!m_pSpeedTest)
        return 0;
    const int kind = static_cast<int>(lParam);
    SpeedTestResultList results;
    m_pSpeedTest->Request(SPEEDTEST_FETCH_RESULTS, kind, &results);
    if (kind == SPEEDTEST_KIND_TRADE && !results.empty())
        CConfig::GetInstance()->m_tradeSpeedResults = std::move(results);
    return 0;
}

LRESULT CBullionTraderDlg::OnMsgServerPush(WPARAM wParam, LPARAM lParam) {
    // The JSON text is an owned payload, freed by the layer in every case.
    const auto* pText = reinterpret_cast<const std::string*>(lParam);
    if (!pText || (wParam != 1 && wParam != 2))
        return 0;
    MessagePushRecord record;
    ParseMessagePush(*pText, record);
    // Tested before anything is shown, so a message in another language reaches neither the pane,
    // the message centre nor a pop-up.
    if (record.lang != CTextRes::GetInstance()->GetLangType()) {
        WriteLog(2, u"pushed message %d of language %d dropped", record.dataid, record.lang);
        return 0;
    }
    // The trade-list pane's real-time page lists every message of the interface's language.
    ListPushedMessage(record);
    if (m_pWebMsgManager && g_pWebPageDlg1 && g_pWebPageDlg1->m_hWnd && g_pWebPageDlg1->IsWindowVisible()) {
        // The message centre is open: it lists the message at once, in place of the notice (the one being read stays).
        g_pWebPageDlg1->ListPushed(record.dataid);
        return 0;
    }
    // A pop-up found here is filled with the new message instead of opening another; a new one is
    // made only when the search returns none.
    CNewPopDlg* pPopup = FindOldestNoticePopup();
    if (!pPopup) {
        auto fresh = std::make_unique<CNewPopDlg>();
        // Owned by the controller, which hears its close (WM_PUSH_CLOSE) and deletes it through the registry.
        if (!fresh->Create(CNewPopDlg::IDD, this)) {
            WriteLog(1, u"notice pop-up not made");
            return 0;
        }
        pPopup = fresh.release(); // the registry deletes it
    }
    pPopup->ShowNotice(CTextRes::GetInstance()->LoadStringW(kTextNoticeCaption), record);
    pPopup->BringWindowToTop();
    ClearPushRecord(record);
    return 0;
}

// Target of the callback installed in the constructor. The ids already read are loaded before the
// login that opens the given message.
void CBullionTraderDlg::OpenMessageCentre(int nMsgId) {
    if (!m_pWebMsgManager || !g_pWebPageDlg1 || !g_pWebPageDlg1->m_hWnd)
        return;
    g_pWebPageDlg1->ShowWindow(SW_SHOW);
    g_pWebPageDlg1->LoadReadIds();
    g_pWebPageDlg1->m_bOpenedFromOutside = 1;
    g_pWebPageDlg1->WebLogin(nMsgId);
}

// Commands from another window, chosen by dwData. The result is 1 for a known command, even when
// there was nothing to do, and 0 for an unknown one or missing data. The structure is valid only
// during this call.
LRESULT CBullionTraderDlg::OnCopyData(WPARAM, LPARAM lParam) {
    const auto* pData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!pData)
        return 0;
    switch (pData->dwData) {
    case 0:
        // Return directly after this: the window has been destroyed and no member may be used.
        CloseController();
        return 1;
    case 1:
        if (!IsWindowVisible()) {
            CRect rc;
            GetWindowRect(&rc);
            CRect work;
            SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
            // Placed against the right edge of the work area: with a right edge of 1920 and a
            // 300-pixel panel, the left side is at 1620.
            SetWindowPos(&CWnd::wndTop, work.right - rc.Width(), kCopyDataTop, 0, 0, SWP_NOSIZE);
            ShowWindow(SW_SHOW);
            BringWindowToTop();
        }
        return 1;
    case 3:
        // Posted instead of shown directly, because the sender waits inside its send call until
        // this returns and a message box would hold it up until dismissed.
        if (m_nState[0] != CHANNEL_LOGGED_IN)
            PostMessageWithPayload(m_hWnd, WM_TRADE_SHOW_ERROR, 0,
                                   std::make_unique<CString>(CTextRes::GetInstance()->LoadStringW(kTextNotLoggedIn)));
        return 1;
    case 4:
        // A pane that is already visible is left alone, so its scroll positions are not lost.
        if (m_pDlgIndent && m_pDlgIndent->m_hWnd && !m_pDlgIndent->IsWindowVisible()) {
            m_pDlgIndent->ScrollAllGridsHome(SW_SHOW);
            m_pDlgIndent->BringWindowToTop();
        }
        return 1;
    case 5:
        ShowSwapPage();
        return 1;
    default:
        WriteLog(2, u"WM_COPYDATA %u dropped", static_cast<unsigned>(pData->dwData));
        return 0;
    }
}
