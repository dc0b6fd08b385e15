// CFenbiView: the tick view with the one-click trade panel, the tick list and the full-page tick list.

#include "charts/intraday/FenbiView.h"

#include <algorithm>
#include <initializer_list>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "core/UserUsageHabit.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "marketdata/Data.h"
#include "marketdata/DetailData.h"
#include "marketdata/State.h"
#include "tradedata/TradeData.h"
#include "ui/pane/FrameMessages.h"

namespace {

// Hosts the trade panel, the short tick list and the full list on one child screen and binds them
// to one product. Creation builds the screen and subscribes the window to the data stores, whose
// messages come back through WindowProc into OnDataNotify and go on to the widgets. The size,
// product, mode and fold changes end in RecalcWidgets, which places and shows the widgets from
// m_nMode, m_nProductFlag and m_bCollapsed, so these must be set before it runs. Until the screen
// has a window, layout does nothing.
constexpr int kCollapseImageStates = 3; // normal, hover, pressed

} // namespace

// ---- creation ----------------------------------------------------------------------------------------------------

int CFenbiView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (IBusinessWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The button is a child of the view and not of the screen, so it stays visible when a fold
    // hides the screen. It starts with an empty rectangle that RecalcWidgets replaces; its click
    // comes back as WM_FENBI_COLLAPSE.
    m_btnCollapse.Create(u"", CRect(0, 0, 0, 0), this, IDC_FENBI_COLLAPSE, WM_FENBI_COLLAPSE);
    LoadCollapseImage();
    m_nMode = -1;
    // The panel keeps a pointer to a sibling member, so both live exactly as long as this view.
    m_tradeWnd.m_pFenBiWnd = &m_tickList;
    // From here on IsBuilt() is true; size messages that arrive earlier leave RecalcWidgets at its
    // first test.
    if (!m_screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                         this, 0))
        return -1;
    m_screen.AddLayer(0);
    m_screen.AddLayer(1);
    m_screen.AddLayer(2);
    const RECT empty{0, 0, 0, 0};
    // The widgets are added with empty rectangles; RecalcWidgets gives them their places once the
    // client size is known.
    m_screen.AddWnd(&m_fullList, nullptr, FALSE, empty);
    m_screen.AddWnd(&m_tickList, nullptr, FALSE, empty);
    m_screen.AddWnd(&m_tradeWnd, nullptr, FALSE, empty);
    // A tip window that cannot be created does not fail the view; it merely goes without tips.
    if (m_toolTip.Create(&m_screen, TTS_ALWAYSTIP)) {
        m_toolTip.AddTool(&m_screen, u"", nullptr, 1);
        m_toolTip.Activate(TRUE);
        m_toolTip.SetMaxTipWidth(200);
    }
    CData* data = CData::GetInstance();
    // Subscribes this window to the stores, whose changes then arrive as WM_DATA_NOTIFY with the
    // event in wParam and, for product events, the code in lParam.
    for (CDataBase* store :
         std::initializer_list<CDataBase*>{&data->m_market, &data->m_kline, &data->m_uptrend, &data->m_detail,
                                           &data->m_buysell, CState::GetInstance(), CLangPublic::GetInstance(), data})
        store->AddWnd(m_hWnd);
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    // If the state is not running yet, the list stays inactive here and is activated later by
    // Refresh or by a change of mode.
    if (CState::GetInstance()->IsRunning())
        m_tickList.SetActive(true);
    ApplySkin();
    return 0;
}

void CFenbiView::OnDestroy() {
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.DestroyWindow();
    IBusinessWnd::OnDestroy();
    // The active business window is a shared raw pointer; clearing it here keeps it from pointing
    // at a destroyed view.
    if (IBusinessWnd::GetActiveBusinessWnd() == this)
        IBusinessWnd::SetActiveBusinessWnd(nullptr);
}

// The arrow points the way the click moves the view's left edge: right to fold, left to unfold.
void CFenbiView::LoadCollapseImage() {
    // Reads m_bViewCollapsed, the fold last applied to the look, so that flag must be updated
    // before this is called.
    const CString path =
        CConfig::GetInstance()->GetThemeImageDir() + (m_bViewCollapsed ? u"Size_left.png" : u"Size_right.png");
    m_btnCollapse.m_Image.SetImage(path.GetString(), kCollapseImageStates, IMAGEOBJ_HORZ, u"png");
}

// ---- the product -------------------------------------------------------------------------------------------------

int CFenbiView::ProductFlagOf(int nCodeId) {
    // The integer code is unpacked to the short code that the trade data is searched by. A product
    // that is not found, or has no trade symbol attached, counts as undated and gives 0; symbol
    // type 2 gives 1.
    const TradeProduct* product =
        CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(nCodeId)));
    return product != nullptr && product->pSymbol != nullptr && product->pSymbol->type == 2 ? 1 : 0;
}

// Hands the product to the three widgets, then lays out again. The flag has to be renewed before
// RecalcWidgets because it picks the panel height: going from an undated to a dated product moves
// the top of the tick list from 230 to 250.
void CFenbiView::SetSymbol(int nCodeId) {
    m_nCodeId = nCodeId;
    m_tickList.SetSymbol(nCodeId);
    m_fullList.SetSymbol(nCodeId);
    m_tradeWnd.SetProduct(nCodeId);
    m_nProductFlag = ProductFlagOf(nCodeId);
    m_tradeWnd.UpdateProductInfo(m_nProductFlag);
    RecalcWidgets();
}

void CFenbiView::SetSymbolWithKind(int nCodeId, const BYTE cType[3]) {
    // A null type leaves the bytes of the previous product in place; otherwise exactly three bytes
    // are read, and the fourth of m_cType is not touched.
    if (cType)
        std::copy(cType, cType + 3, m_cType);
    SetSymbol(nCodeId);
    // Not over the full list: the tick list comes back with the panel.
    if (IsBuilt() && m_nMode != kFullListMode)
        m_screen.ShowWnd(&m_tickList, TRUE);
}

// ---- layout and modes --------------------------------------------------------------------------------------------

void CFenbiView::OnSize(UINT nType, int cx, int cy) {
    IBusinessWnd::OnSize(nType, cx, cy);
    RecalcWidgets();
}

// Derives the whole layout from the client size and the current state, so it can be called again
// at will. For a client of 402 x 602 and an undated product the screen is 400 x 600 at (1, 1), the
// panel takes rows 0 to 230 and the tick list 230 to 600. It also notices a changed fold and
// brings the button's look into line.
void CFenbiView::RecalcWidgets() {
    if (!IsBuilt())
        return;
    CRect client;
    GetClientRect(&client);
    const int cx = client.Width();
    const int cy = client.Height();
    // A pane folded to one pixel would give -1 here; the floor of 0 keeps the sizes from going
    // negative.
    const int w = std::max(cx - 2, 0);
    const int h = std::max(cy - 2, 0);
    m_screen.MoveWindow(1, 1, w, h, TRUE);
    const int panel = m_nProductFlag ? kDatedPanelHeight : kPanelHeight;
    m_screen.MoveWnd(&m_tradeWnd, RECT{0, 0, w, panel});
    m_screen.MoveWnd(&m_tickList, RECT{0, panel, w, h});
    m_screen.MoveWnd(&m_fullList, RECT{1, 1, cx - 1, cy - 1});
    // Mode 3 alone shows the full list; -1 and 4 both mean the panel with the tick list.
    const BOOL full = m_nMode == kFullListMode;
    m_screen.ShowWnd(&m_fullList, full);
    m_screen.ShowWnd(&m_tradeWnd, !full);
    m_screen.ShowWnd(&m_tickList, !full);
    // The pane's fold, whoever made it (this button, the chart's side button, the tool strip, the stored setting).
    const BYTE folded = m_bCollapsed ? 1 : 0;
    // Looked at once in the view's life, at the first folded layout, so later folds are not
    // mistaken for the stored one. The stored value defaults to 1, which means no widening, so a
    // missing setting leaves the pane at one pixel.
    if (folded && !m_bFoldSeen) {
        m_bFoldSeen = true;
        if (m_nFixedWidth == 1 &&
            CUserUsageHabit::GetInstance()->GetSettingInt(u"MainGrid", kTickViewFoldSetting, 1) == kSliverWidth)
            PostMessage(WM_FENBI_RESTORE_FOLD); // the tree is laying the view out now
    }
    // m_bViewCollapsed remembers the fold the button was last drawn for, so colours and picture
    // are reloaded on a change of fold and not at each resize.
    if (folded != m_bViewCollapsed) {
        m_bViewCollapsed = folded;
        ApplyCollapseLook();
    }
    // Hiding the screen hides its widgets with it, and the button remains as the way to unfold.
    m_screen.ShowWindow(folded ? SW_HIDE : SW_SHOW);
    if (m_btnCollapse.GetSafeHwnd()) {
        // Above the screen, which covers the corner; the full list has the frame button's way back instead.
        m_btnCollapse.SetWindowPos(&CWnd::wndTop, 1, 1, kCollapseButtonSize, kCollapseButtonSize, SWP_NOACTIVATE);
        m_btnCollapse.ShowWindow(full ? SW_HIDE : SW_SHOW);
    }
}

void CFenbiView::ToggleMaximized() {
    // The request depends on the present state, so two calls cancel each other out. Callers must
    // make sure that the mode really changes before they call it.
    PostRequest(m_nMaximized ? LAYOUT_RESTORE : LAYOUT_MAXIMIZE);
}

void CFenbiView::ToggleFullList() {
    // A new view (-1) and one that came back earlier (4) both enter the full list here, so the
    // modes run -1, 3, 4, 3 and so on.
    if (m_nMode != kFullListMode) {
        SetMode(kFullListMode);
        return;
    }
    // Layout comes before activation, as in SetMode, so the tick list has its place and is visible
    // when it is activated.
    m_nMode = kPanelMode;
    RecalcWidgets();
    m_fullList.SetActive(false);
    m_tickList.SetActive(true);
    ToggleMaximized();
}

void CFenbiView::SetMode(int nMode) {
    // Setting the present mode again must do nothing: ToggleMaximized below flips the state, so a
    // repeated call would shrink a pane that is meant to stay maximised.
    if (nMode == m_nMode)
        return;
    m_nMode = nMode;
    // The widgets of the mode are shown first: hiding the tick list drops a focus it held, so that the full list
    // can take it.
    RecalcWidgets();
    if (nMode == kFullListMode) {
        m_tickList.SetActive(false);
        m_fullList.SetActive(true);
        if (IsBuilt())
            m_screen.SetFocusWnd(&m_fullList);
        // ResetPaging clears the paging state, the filter limits and the filter check but reads no
        // ticks. The second activation below then loads the newest page without a filter, when the
        // state is running.
        m_fullList.ResetPaging();
        if (CState::GetInstance()->IsRunning())
            m_fullList.SetActive(true);
    } else {
        m_fullList.SetActive(false);
        m_tickList.SetActive(true);
    }
    ToggleMaximized();
}

void CFenbiView::OnSplitterMoved(int nID) {
    // The panel's right edge is taken before RecalcWidgets, which puts the panel back at its
    // computed place.
    if (IsBuilt())
        m_nPanelRight = m_screen.GetWndRect(&m_tradeWnd).right;
    RecalcWidgets();
}

// ---- state, refresh and skin -------------------------------------------------------------------------------------

std::vector<BYTE> CFenbiView::SaveState() {
    std::vector<BYTE> record = MakeHeaderRecord(GetType(), m_nMaximized, m_nStateWord);
    // The base header is decoded so that its total size can be raised to 136, then written into a
    // fresh zeroed buffer. It must be read before assign(), which overwrites the record it comes
    // from.
    BusinessWndState header;
    header.ReadHeader(record.data(), record.size());
    header.nTotalSize = kStateSize;
    record.assign(kStateSize, 0);
    header.WriteHeader(record.data());
    return record;
}

void CFenbiView::RestoreState(const BYTE* pRecord, int nSize) {
    // Without a record the view keeps its present product and state.
    if (pRecord == nullptr)
        return;
    IBusinessWnd::RestoreState(pRecord, nSize);
    RecalcWidgets();
    CDict& dict = CData::GetInstance()->m_dict;
    const int code = dict.GetFirstQueryCode();
    SymbolInfo info;
    // If the dictionary does not know the code, the type bytes stay zero and the view is still
    // bound to the code.
    BYTE type[3] = {0, 0, 0};
    if (dict.GetCodeInfo(code, info)) {
        type[0] = info.cType0;
        type[1] = info.cType1;
        type[2] = info.cMarketKind;
    }
    SetSymbolWithKind(code, type);
    m_tradeWnd.SetProduct(m_nCodeId);
    m_nProductFlag = ProductFlagOf(m_nCodeId);
    m_tradeWnd.UpdateProductInfo(m_nProductFlag);
}

BOOL CFenbiView::Refresh() {
    // A refusal by the base class stops here, so the lists do not send new requests when refreshes
    // follow closely on each other.
    if (!IBusinessWnd::Refresh())
        return FALSE;
    if (m_nMode == kFullListMode)
        m_fullList.SetActive(true);
    m_tradeWnd.Activate();
    m_tickList.SetActive(true);
    return TRUE;
}

// Needs the button member but not its window, since ApplyCollapseLook tests the handle before it
// repaints.
void CFenbiView::ApplySkin() {
    ApplyCollapseLook();
    m_tradeWnd.ApplyPresetImages();
    IBusinessWnd::ApplySkin();
}

void CFenbiView::ApplyCollapseLook() {
    const bool light = CConfig::GetInstance()->IsWhiteTheme();
    CPngButtonEx& b = m_btnCollapse;
    if (light) {
        // In the light theme the button's ground follows the fold: white on the bare sliver, light
        // grey over the open panel. The dark theme uses one ground for both.
        b.m_clrBk = m_bViewCollapsed ? RGB(255, 255, 255) : RGB(238, 238, 238);
        b.m_clrPressedBk = RGB(245, 245, 245);
        b.m_clrText = RGB(0, 0, 0);
        b.m_clrDisabledText = RGB(0, 0, 0);
        b.m_clrArrowFill = RGB(0, 0, 0);
        b.m_clrArrowLine = RGB(100, 100, 100);
    } else {
        b.m_clrBk = RGB(26, 26, 26);
        b.m_clrPressedBk = RGB(20, 20, 20);
        b.m_clrText = RGB(255, 255, 255);
        b.m_clrDisabledText = RGB(255, 255, 255);
        b.m_clrArrowFill = RGB(255, 255, 255);
        b.m_clrArrowLine = RGB(200, 200, 200);
    }
    // The brush object holds one GDI handle, so the old brush is deleted before a new one is
    // created in it; otherwise each change of look would leave a handle behind.
    b.m_brFrame.DeleteObject();
    b.m_brFrame.CreateSolidBrush(light ? RGB(185, 196, 203) : RGB(76, 76, 76));
    LoadCollapseImage();
    if (b.GetSafeHwnd())
        b.Invalidate(TRUE);
}

// ---- collapse ----------------------------------------------------------------------------------------------------

void CFenbiView::OnCollapseToggle() {
    // Without a main view as parent there is no layout tree to change, and the click has no
    // effect.
    auto* view = dynamic_cast<IMainView*>(GetParent());
    if (view == nullptr)
        return;
    CBusinessWndTree& tree = view->GetTree();
    // The pane to fold is taken from the tree, not assumed to be this view, which is why the
    // changes below go through pane.
    IBusinessWnd* pane = tree.m_pTickView;
    if (pane == nullptr)
        return;
    // Folding and unfolding mirror each other. A pane 300 wide folds with 300 saved and a fixed
    // width of 24, and unfolding puts 300 back.
    if (pane->m_bCollapsed) {
        pane->m_nFixedWidth = pane->m_nSavedWidth;
        pane->m_bCollapsed = 0;
        pane->m_bHasFrameButton = TRUE;
    } else {
        // The width has to be saved before kSliverWidth replaces it, or unfolding would return to
        // 24.
        pane->m_nSavedWidth = pane->m_nFixedWidth;
        pane->m_bCollapsed = 1;
        pane->m_nFixedWidth = kSliverWidth;
        pane->m_bHasFrameButton = FALSE;
    }
    if (pane->m_btnFrame.GetSafeHwnd())
        pane->m_btnFrame.ShowWindow(pane->m_bCollapsed ? SW_HIDE : SW_SHOW);
    pane->RecalcLayout();
    // The split holding the pane gives it its new width (and the chart the rest); the pane alone cannot.
    if (ITreeNode* root = tree.m_pRoot)
        if (root->Find(pane) != nullptr)
            tree.RecalcLayout(pane->m_pParent);
    if (auto* tick = dynamic_cast<CFenbiView*>(pane))
        tick->RecalcWidgets(); // its look follows the fold even where its size stayed
    // Stores both the shown state and the way of folding: 24 for a fold made here, 1 for an open
    // pane. RecalcWidgets compares the second value with kSliverWidth at its first folded layout.
    CUserUsageHabit::GetInstance()->SetMainGridShow(1, pane->m_bCollapsed ? 0 : 1);
    CUserUsageHabit::GetInstance()->SetSettingInt(u"MainGrid", kTickViewFoldSetting,
                                                  pane->m_bCollapsed ? kSliverWidth : 1);
}

void CFenbiView::RestoreOwnFold() {
    auto* view = dynamic_cast<IMainView*>(GetParent());
    // The message was posted, so the pane may have been unfolded or resized before it arrives. The
    // conditions are tested again, and a pane that is no longer folded at one pixel is left alone.
    if (view == nullptr || !m_bCollapsed || m_nFixedWidth != 1)
        return;
    CBusinessWndTree& tree = view->GetTree();
    // Changes the width from 1 to 24 while the fold flag and m_nSavedWidth stay as they are, so a
    // later click on the button still unfolds to the saved width.
    m_nFixedWidth = kSliverWidth;
    m_bHasFrameButton = FALSE;
    if (m_btnFrame.GetSafeHwnd())
        m_btnFrame.ShowWindow(SW_HIDE);
    RecalcLayout();
    if (ITreeNode* root = tree.m_pRoot)
        if (root->Find(this) != nullptr)
            tree.RecalcLayout(m_pParent);
    RecalcWidgets();
}

// ---- messages and keys -------------------------------------------------------------------------------------------

LRESULT CFenbiView::OnDataNotify(WPARAM nCode, LPARAM lParam) {
    const int code = static_cast<int>(lParam);
    // Passes false for renewal, so the full list reads its page again without taking a new request
    // id. The full list ignores codes other than its own, except -1, which it takes as meaning its
    // product too.
    auto ticksChanged = [this, code] {
        m_fullList.OnTicksChanged(code, false);
        m_tickList.OnTicksChanged(code, false);
    };
    switch (nCode) {
    // A quote goes to the panel and the tick list; the full list waits for the tick events below.
    case KLV_CODE_QUOTE:
        m_tradeWnd.OnQuoteUpdate(code);
        m_tickList.OnTicksChanged(code, false);
        break;
    case DETAIL_CODE_TICKS:
    case DETAIL_CODE_NEW_PRICE:
    case KLV_CODE_RELOAD:
    case KLV_CODE_REFRESH_ONE:
        ticksChanged();
        break;
    case KLV_CODE_CONFIG:
        // Settings can change the layout, so the widgets are placed before the lists read and draw
        // again.
        RecalcWidgets();
        ticksChanged();
        break;
    case KLV_CODE_LANGUAGE:
        m_tradeWnd.UpdateModeCaption();
        ticksChanged();
        break;
    case KLV_CODE_TIME_BASIS:
        // The full list turns times into text while drawing, so a repaint is enough and no ticks
        // need to be read.
        if (IsBuilt()) {
            m_screen.InvalidateWnd(0, &m_fullList, nullptr);
            m_screen.InvalidateWnd(0, &m_tickList, nullptr);
        }
        m_tradeWnd.UpdateProductInfo(m_nProductFlag);
        break;
    case FENBI_CODE_SYMBOL_CHANGED:
        // Here lParam is a trade symbol number and not a product code, so it is passed on as it
        // came and not compared with m_nCodeId.
        m_tradeWnd.ClampRangeToProduct(static_cast<unsigned int>(lParam));
        break;
    default:
        break;
    }
    return 0;
}

BOOL CFenbiView::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        // Esc belongs to the focused widget (the full list's way back); the layout's back navigation never sees it.
        if (IsBuilt())
            if (CVirtualWnd* focus = m_screen.GetFocusWnd())
                focus->OnKeyDown(VK_ESCAPE);
        return TRUE;
    }
    // Catches the click when it was posted; WindowProc handles it when it was sent. TRUE stops the
    // dispatch, so a posted click does not toggle a second time there.
    if (pMsg->message == WM_FRAME_BUTTON_CLICK) {
        ToggleFullList();
        return TRUE;
    }
    return IBusinessWnd::PreTranslateMessage(pMsg);
}

void CFenbiView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Keys go to the focused widget first, which is how Page Up and Page Down reach the full list,
    // and then to the default handling.
    if (IsBuilt())
        if (CVirtualWnd* focus = m_screen.GetFocusWnd())
            focus->OnKeyDown(nChar);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CFenbiView::OnSetFocus(CWnd* pOldWnd) {
    IBusinessWnd::OnSetFocus(pOldWnd);
    Invalidate(FALSE);
    // The keyboard focus is passed on to the screen, which knows which of its widgets has it.
    if (IsBuilt())
        m_screen.SetFocus();
}

// The view's private messages are finished here with a result; the rest goes to the base class.
LRESULT CFenbiView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DATA_NOTIFY:
        return OnDataNotify(wParam, lParam);
    case WM_FRAME_BUTTON_CLICK:
        ToggleFullList();
        return 0;
    case WM_FENBI_COLLAPSE:
        OnCollapseToggle();
        return 0;
    case WM_FENBI_RESTORE_FOLD:
        RestoreOwnFold();
        return 0;
    default:
        return IBusinessWnd::WindowProc(message, wParam, lParam);
    }
}
