#include "prefs/DLGKeyAngel.h"

#include <algorithm>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/Config.h"
#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "marketdata/Data.h"
#include "platform/WinApp.h"
#include "platform/wnd/Keyboard.h"
#include "ui/pane/BusinessWnd.h"

namespace {

constexpr UINT kCaptionText = 4935;
constexpr int kChartHostType = 2;

} // namespace

CDLGKeyAngel* CDLGKeyAngel::s_pHost = nullptr;

CDLGKeyAngel::CDLGKeyAngel() : CDialog(IDD) {}

void CDLGKeyAngel::CreateHost() {
    if (s_pHost)
        return;
    auto* host = new CDLGKeyAngel;
    if (!host->Create(IDD, nullptr)) {
        delete host;
        return;
    }
    host->ShowWindow(SW_HIDE);
    s_pHost = host;
    HotKeyTargets& targets = GetHotKeyTargets();
    targets.hasKeyWizard = [] { return s_pHost != nullptr; };
    targets.startKeyWizard = [](char16_t ch) { ShowWizard(ch); };
}

void CDLGKeyAngel::DestroyHost() {
    HotKeyTargets& targets = GetHotKeyTargets();
    targets.hasKeyWizard = nullptr;
    targets.startKeyWizard = nullptr;
    if (!s_pHost)
        return;
    if (s_pHost->GetSafeHwnd())
        s_pHost->DestroyWindow();
    delete s_pHost;
    s_pHost = nullptr;
}

void CDLGKeyAngel::ShowWizard(char16_t ch) {
    CDLGKeyAngel* host = s_pHost;
    if (!host || !host->GetSafeHwnd())
        return;
    // The window the typing went to: the pop-up stands over it and gives the keys back to it.
    host->m_hServed = nullptr;
    if (IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd(); active && active->GetSafeHwnd())
        host->m_hServed = active->m_hWnd;
    else if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        host->m_hServed = main->m_hWnd;
    // The key's letter comes as its key code, a capital: it shows as the keyboard typed it, small unless Shift or
    // Caps Lock (not both) makes it a capital. The search sets the width the rows need (WM_KBWIZARD_WIDTH) before the
    // host is placed.
    const bool capital = (GetKeyState(VK_SHIFT) < 0) != ((GetKeyState(VK_CAPITAL) & 1) != 0);
    if (ch >= u'A' && ch <= u'Z' && !capital)
        ch = static_cast<char16_t>(ch - u'A' + u'a');
    host->m_wizard.SetInputText(CString(std::u16string(1, ch).c_str()));
    const CRect place = PlaceOver(host->m_hServed, host->m_nWidth);
    host->MoveWindow(&place);
    host->m_bHidden = 0;
    host->ShowWindow(SW_SHOWNORMAL);
}

int CDLGKeyAngel::FrameWidth() {
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    return std::max(0, static_cast<int>(window.Width() - client.Width()));
}

CRect CDLGKeyAngel::PlaceOver(HWND hServed, int nWidth) {
    // The lower right corner inside the served window (the chart the user typed into), kept on the work area.
    CRect served(0, 0, 0, 0);
    if (hServed && ::IsWindow(hServed))
        ::GetWindowRect(hServed, &served);
    CRect work;
    const bool haveWork = SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) != FALSE;
    if (haveWork && work.Width() >= kWidth)
        nWidth = std::min(nWidth, static_cast<int>(work.Width()));
    CRect place(served.right - nWidth, served.bottom - kHeight, served.right, served.bottom);
    if (haveWork && work.Width() >= nWidth && work.Height() >= kHeight) {
        place.OffsetRect(std::max(0L, static_cast<long>(work.left - place.left)),
                         std::max(0L, static_cast<long>(work.top - place.top)));
        place.OffsetRect(std::min(0L, static_cast<long>(work.right - place.right)),
                         std::min(0L, static_cast<long>(work.bottom - place.bottom)));
    }
    return place;
}

void CDLGKeyAngel::HideAndGiveBackKeys() {
    m_bHidden = 1;
    ShowWindow(SW_HIDE);
    // The keys go back to the window the wizard served (else the active business window), whose top-level window
    // becomes the active one again: typing there reopens the wizard.
    CWnd* served = CWnd::FromHandle(m_hServed);
    if (!served || !served->GetSafeHwnd()) {
        IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
        served = active && active->GetSafeHwnd() ? active : nullptr;
    }
    if (!served)
        return;
    if (CWnd* top = served->GetTopLevelParent(); top && top->IsWindowVisible())
        top->SetActiveWindow();
    served->SetFocus();
}

void CDLGKeyAngel::OnCancel() {
    HideAndGiveBackKeys();
}

BOOL CDLGKeyAngel::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResText(kCaptionText));
    CRect client;
    GetClientRect(&client);
    m_wizard.Create(client, this);
    return TRUE;
}

LRESULT CDLGKeyAngel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (m_wizard.GetSafeHwnd()) {
            CRect client;
            GetClientRect(&client);
            m_wizard.MoveWindow(&client);
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && !m_bHidden) {
            m_bHidden = 1;
            ShowWindow(SW_HIDE);
            if (IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd(); active && active->GetSafeHwnd())
                active->SetFocus();
        }
        break;
    case WM_KBWIZARD_CONFIRM:
        return OnWizardSelect();
    case WM_KBWIZARD_WIDTH:
        // Wide enough for the rows' words (English names and descriptions run longer than Chinese ones); shown, it
        // keeps its lower right corner.
        m_nWidth = std::max(kWidth, static_cast<int>(wParam) + FrameWidth());
        if (!m_bHidden && IsWindowVisible()) {
            const CRect place = PlaceOver(m_hServed, m_nWidth);
            MoveWindow(&place);
        }
        return 0;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CDLGKeyAngel::OnWizardSelect() {
    const int state = m_wizard.GetSelState();
    const DWORD_PTR item = m_wizard.GetSelItem();
    if (state == 1) {
        OpenProduct(static_cast<int>(item));
    } else if (state == 0) {
        IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
        if (auto* host = dynamic_cast<CKLineView*>(active); host && active->GetType() == kChartHostType)
            host->SelectIndicatorByName(m_wizard.GetSelText());
    } else {
        if (const int id = CConfig::GetInstance()->FindHotKeyId(m_wizard.GetSelText()); id != 0)
            DispatchHotKey(static_cast<UINT>(id));
    }
    // The choice is made: keys still inside the wizard (hidden as the chart took the product, or still shown) go back
    // to the window it served, so typing there opens it again. A window the choice opens takes the keys itself.
    if (CWnd* focus = CWnd::GetFocus(); focus && (focus == this || IsChild(focus)))
        HideAndGiveBackKeys();
    return 1;
}

void CDLGKeyAngel::OpenProduct(int nCodeId) {
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    IMainFrame* frame = IMainFrame::Get();
    IMainView* view = frame ? frame->GetView() : nullptr;
    // Only a pane of the main view opens the product; elsewhere the choice is dropped.
    if (!active || !view || active->GetParent() != view->GetViewWnd())
        return;
    // Typed over a chart: that chart takes it as from its own product menu (an unlinked chart alone, a linked one
    // with the charts linked to it).
    if (auto* chart = dynamic_cast<CKLineView*>(CWnd::FromHandle(m_hServed));
        chart && chart->GetSafeHwnd() && chart->GetParent() == view->GetViewWnd()) {
        chart->m_title.ChooseProduct(nCodeId);
        return;
    }
    BusinessWndState state;
    state.nKind = kChartHostType;
    state.nNodeIndex = 0;
    state.nBaseSize = BusinessWndState::kHeaderSize;
    state.nTotalSize = BusinessWndState::kProductSize;
    state.nMaximized = active->m_nMaximized;
    state.nStateWord = active->m_nStateWord;
    state.nPartSize = BusinessWndState::kProductSize;
    state.nCodeId = nCodeId;
    SymbolInfo info;
    if (CData::GetInstance()->m_dict.GetCodeInfo(nCodeId, info)) {
        state.cMarket[0] = info.cType0;
        state.cMarket[1] = info.cType1;
        state.cMarket[2] = info.cMarketKind;
    }
    state.nChartKind = -1;
    state.nColumnFlag = -1;
    state.nReserved44 = 0;
    state.nListMode = 0;
    state.nReserved112 = 0;
    state.nStripFlag = -1;
    state.nTitleFlag = -1;
    std::vector<BYTE> record(BusinessWndState::kProductSize, 0);
    state.WriteProduct(record.data());
    view->GetTree().ApplyStateToAll(record.data(), static_cast<int>(record.size()), active);
    // The tick view and its one-click strip show what the linked charts now show, as after a click on the list's row.
    view->ShowSymbol(nCodeId, 1);
}
