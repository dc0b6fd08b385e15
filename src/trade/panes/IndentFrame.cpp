// The trade-list pane's frame: child windows, geometry, painting of the caption row and the account column, page
// selection by mouse, sizing edges and the floating size.

#include <algorithm>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "platform/wnd/Cursor.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "ui/pane/DragWnd.h"
#include "ui/pane/PaneManager.h"
#include "ui/skin/ToolTipTable.h"
#include "core/ColorManager.h"
#include "ui/skin/SongFont.h"

using namespace IndentColumns;

namespace {
constexpr int kCaptionBarHeight = 25;
constexpr int kTabLeft = 240;
constexpr int kDetailWidth = 500; // the summaries' part of a wide pane, with the expand strip
constexpr int kTabHeight = 22;
constexpr int kStripWidth = 240;
constexpr int kStripRowHeight = 24;
constexpr int kStripRows = 8;
constexpr COLORREF kMaskedGrey = RGB(153, 153, 153);
constexpr int kTabWidths[INDENT_PAGE_COUNT] = {65, 80, 65, 65, 65};
constexpr int kTabWidthsEnglish[INDENT_PAGE_COUNT] = {120, 130, 120, 140, 140};
constexpr UINT kStripLabels[kStripRows] = {16018, 16021, 16024, 46156, 16036, 16030, 16033, 46159};
constexpr UINT kVisitorLabel = 65109; // the account row's label for a visitor
constexpr UINT kCloseOptionLabel = 7678, kCloseModeLabel = 63509;
// The positions page's caption row, from its right end: the batch-close button (90 px), the two labels and the
// close-mode button.
constexpr int kBatchCloseWidth = 90;
constexpr int kCaptionControlsWidth = 260 + kBatchCloseWidth, kCaptionControlsGap = 8;
// The orders page's modify and cancel buttons take the caption row's last 170 px; the positions page's close-mode and
// batch-close buttons, alone in a narrow row, its last 180 px: the page captions end before the wider.
constexpr int kOrderButtonsWidth = 170;
constexpr int kRowButtonsWidth = std::max(kOrderButtonsWidth, kBatchCloseWidth + 90);
// Theme entries of the pane.
constexpr int kPaneBack = 94, kBandBack = 95, kSelectedCaption = 100, kCaptionText = 98, kLabelText = 96,
              kBorder = 99, kBandOdd = 97;
constexpr UINT kTabFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kLabelFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kMinTrackWidth = 1024, kMinTrackHeight = 22, kMinTrackHeightFree = 420;
constexpr int kFloatWidthMin = 1130, kFloatHeightMin = 320;
constexpr UINT kExpandId = 6001, kClosePosId = 5001, kCloseAllId = 5002, kModifyId = 5003, kCancelId = 5004,
               kCloseModeId = 5005, kCloseOptionId = 5006, kAccountHideId = 5007, kDepositId = 5008;
constexpr UINT kAccountGridId = 1375;
// The account grid: 9 rows by 3 columns, row 0 hidden; labels of rows 1..8; the pictures of column 2 and their
// strip frames (frames in the strip, frame shown).
constexpr int kAccountRows = 9, kAccountCols = 3, kAccountRowHeight = 24;
constexpr int kAccountColWidths[kAccountCols] = {80, 138, 22};
constexpr UINT kAccountLabels[kAccountRows] = {0, 16018, 16021, 16024, 16027, 16030, 16033, 46156, 46159};
constexpr UINT kAccountCellFormat = DT_SINGLELINE | DT_VCENTER;
constexpr int kAccountHideRow = 1, kAccountDepositRow = 2, kAccountPictureCol = 2;
constexpr UINT kDepositPicture = 653;
constexpr const char16_t* kDepositCaption = u"存款"; // the account centre's deposit action
constexpr int kGoFrontAccountCentre = 0, kGoFrontExternalLink = 1;
// The hide switch's pictures: shown (4 states) and hidden (3 states) in the light theme, one for the dark theme.
constexpr UINT kShownPicture = 654, kHiddenPicture = 662, kHidePictureDark = 659;
constexpr UINT kClosePosText = 23340, kModifyText = 46114, kCancelText = 46117;
constexpr COLORREF kWhite = RGB(255, 255, 255), kDisabledGrey = RGB(100, 100, 100);
constexpr int kButtonBack = 90;
constexpr UINT kButtonBitmap = 507, kBackBitmap = 1671;
constexpr COLORREF kButtonFace = RGB(0x2B, 0x30, 0x38); // the normal face of bitmap 507
constexpr UINT kCloseModeTip = 63507;

COLORREF Theme(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

void MakeFont(CFont& font, int height, int weight) {
    CreateSongFont(font, -height, weight);
}
} // namespace

int CDlgIndent::CaptionOffset() const { return m_nPaneState == 2 ? 0 : kCaptionBarHeight; }

CRect CDlgIndent::StripLabelRect(int k) const {
    const int t = 26 - CaptionOffset();
    return CRect(7, t + kStripRowHeight * k, 97, t + kStripRowHeight * k + kStripRowHeight);
}

CRect CDlgIndent::StripValueRect(int k) const {
    const int t = 26 - CaptionOffset();
    return CRect(97, t + kStripRowHeight * k, 219, t + kStripRowHeight * k + kStripRowHeight);
}

CRect CDlgIndent::PositionsLabelRect(int k) const {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), top = 26 - CaptionOffset();
    // The close-mode button and the two labels take the row's last 260 px; a row with less room right of the page
    // captions shows no label and the button alone at its right end.
    if (W - kCaptionControlsWidth < m_rcTabs[INDENT_PAGE_COUNT - 1].right + kCaptionControlsGap)
        return CRect();
    // The second label starts 6 px right of the first one's end: the first, left-aligned, fills up to 8 px short
    // of its end ("Price Band"), and the two words ran together; the gap is now at least a character wide.
    const int right = W - kBatchCloseWidth;
    return k == 0 ? CRect(right - 170, top, right - 100, top + 20) : CRect(right - 94, top, right - 20, top + 20);
}

int CDlgIndent::TabsRightLimit() const {
    CRect client;
    GetClientRect(&client);
    return client.Width() - kRowButtonsWidth - kCaptionControlsGap;
}

int CDlgIndent::CloseModeButtonLeft() const {
    CRect client;
    GetClientRect(&client);
    return PositionsLabelRect(0).IsRectEmpty() ? client.Width() - kBatchCloseWidth - 90
                                               : client.Width() - kCaptionControlsWidth;
}

void CDlgIndent::CreateFonts() {
    if (m_fontTab.GetSafeHandle())
        return;
    MakeFont(m_fontTabBold, 14, FW_BOLD);
    MakeFont(m_fontButton, 14, FW_NORMAL);
    MakeFont(m_fontTab, 13, FW_NORMAL);
    MakeFont(m_fontStrip, 13, FW_NORMAL);
    MakeFont(m_fontStripBold, 12, FW_BOLD);
}

BOOL CDlgIndent::OnInitDialog() {
    CDialog::OnInitDialog();
    CreateFonts();
    m_bmpButton.LoadBitmap(kButtonBitmap);
    m_bmpBack.LoadBitmap(kBackBitmap);
    struct Page {
        CtrlDll::CGridCtrl2* grid;
        UINT id;
        const char16_t* name;
    };
    const Page pages[] = {{&m_gridChiCang, 1370, u"ChiCang"},  {&m_gridGuaDan, 1372, u"GuaDan"},
                          {&m_gridTodayDeal, 1371, u"TodayDeal"}, {&m_gridTodayWin, 1373, u"TodayWin"},
                          {&m_gridRealInfo, 1374, u"RealInfo"}};
    for (const Page& p : pages) {
        p.grid->Create(CRect(0, 0, 0, 0), this, p.id);
        p.grid->SetWindowText(p.name);
    }
    m_gridAccount.Create(CRect(0, 0, 0, 0), this, kAccountGridId);
    SetupAccountGrid();
    for (int i = 0; i < 4; ++i)
        m_gridDetail[i].Create(CRect(0, 0, 0, 0), this, 2801 + static_cast<UINT>(i));
    ApplyCommissionName();
    // The positions grid's tip over the current prices, which the close mode switches on and off. It starts off:
    // the grid's notice of a price under the pointer switches it on, so no tip shows where there is no row.
    if (CToolTipCtrl* priceTip = CreateToolTip(this, PaneText(kCloseModeTip)))
        priceTip->Activate(FALSE);
    CtrlDll::GridCellTip tip;
    tip.nRowFrom = 1;
    tip.nRowTo = -1;
    tip.nColFrom = POS_CURRENT;
    tip.nColTo = POS_CURRENT;
    tip.strText = PaneText(kCloseModeTip);
    m_gridChiCang.m_listCellTips.push_back(tip);
    CreateButtons();
    ShowPageControls();
    LayoutTabCaptions();
    m_dlgTop.Create(CDlgIndentTop::IDD, this);
    m_dlgTop.ShowWindow(SW_HIDE);
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    CData::GetInstance()->AddWnd(m_hWnd); // the display time zone's change
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    m_bAccountHide = habit->GetSettingInt(u"IndentInfo", u"AccountHide", 0) != 0;
    habit->m_bAccountHide = m_bAccountHide ? 1 : 0;
    // The theme of now on every grid, button and picture: nothing else skins the pane before the first theme
    // change.
    ApplySkin();
    RestoreFloatSize();
    return TRUE;
}

void CDlgIndent::CreateButtons() {
    const CRect none(0, 0, 0, 0);
    m_buttonExpand.Create(u"", none, this, kExpandId, WM_USER + 520);
    m_buttonExpand.m_clrText = kWhite;
    m_buttonExpand.m_clrDisabledText = kDisabledGrey;
    m_buttonExpand.m_bVerticalText = 1; // a strip as narrow as a character beside the grid
    m_buttonClosePos.Create(PaneText(kClosePosText), none, this, kClosePosId, WM_USER + 511);
    m_buttonClosePos.m_pCustomFont = &m_fontTabBold;
    m_buttonCloseAll.Create(PaneText(INDENT_BATCH_CLOSE_TEXT), none, this, kCloseAllId, WM_USER + 512);
    m_buttonCloseAll.m_pCustomFont = &m_fontButton;
    if (!m_bmpButton.GetSafeHandle())
        WriteLog(1, u"CDlgIndent: picture %u not loaded, the close buttons take a plain dark face", kButtonBitmap);
    for (CSkinButton* button : {&m_buttonClosePos, &m_buttonCloseAll}) {
        if (m_bmpButton.GetSafeHandle())
            button->SetBitmap(static_cast<HBITMAP>(m_bmpButton.GetSafeHandle()), 0, 0, FALSE);
        // Without the picture the face is the picture's own colour: the plain button's pale disabled look would
        // leave the white words unreadable.
        button->m_clrFill = kButtonFace;
        button->m_clrText = kWhite;
        button->m_clrDisabledText = kWhite;
        button->ShowWindow(SW_HIDE); // the page rules show the batch close on the positions page
    }
    const int mode = CTradeData::GetInstance()->m_settings.CloseMode;
    const struct {
        CPngButtonEx* button;
        UINT id, text, message;
    } images[] = {{&m_buttonModifyOrder, kModifyId, kModifyText, WM_USER + 513},
                  {&m_buttonCancelOrder, kCancelId, kCancelText, WM_USER + 514},
                  {&m_buttonCloseMode, kCloseModeId, CloseModeText(mode), WM_USER + 515},
                  {&m_buttonCloseOption, kCloseOptionId, kCloseOptionLabel, WM_USER + 516}};
    const CString image = CConfig::GetInstance()->GetThemeImageDir() + u"button-yellow.png";
    for (const auto& b : images) {
        b.button->Create(PaneText(b.text), none, this, b.id, b.message);
        b.button->m_Image.SetImage(image, 4, IMAGEOBJ_HORZ, u"png");
        b.button->m_pTextFont = &m_fontTab;
        b.button->m_clrBk = Theme(kButtonBack);
        b.button->m_clrText = kWhite;
        b.button->ShowWindow(SW_HIDE);
    }
    m_buttonAccountHide.Create(u"", none, this, kAccountHideId, WM_USER + 517);
    SetAccountHidePicture();
    m_buttonDeposit.Create(u"", none, this, kDepositId, WM_USER + 518);
    SetDepositPicture();
    m_buttonCloseOption.m_clrText = 0;
    m_buttonCloseOption.m_clrDisabledText = kDisabledGrey;
    m_strCloseModeCaption = PaneText(CloseModeText(mode));
    UpdateExpandButtonText();
}

void CDlgIndent::ApplyCommissionName() {
    const CString name = CClientConfig::GetInstance()->GetText(6);
    if (name.IsEmpty())
        return;
    m_gridChiCang.SetItemText(0, POS_COMMISSION, name);
    m_gridTodayDeal.SetItemText(0, DEAL_COMMISSION, name);
    m_gridTodayWin.SetItemText(0, WIN_COMMISSION, name);
}

void CDlgIndent::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    m_rcNotice[0] = CRect(30, cy - 25, cx - 2, cy - 7);
    m_rcNotice[1] = CRect(40, cy - 25, 190, cy - 7);
    m_rcNotice[2] = CRect(190, cy - 25, cx - 2, cy - 7);
    m_rcNoticeIcon = CRect(12, cy - 20, 24, cy - 8);
    LayoutControls();
    LayoutTabCaptions();
}

void CDlgIndent::LayoutControls() {
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    const int a = CaptionOffset();
    const bool bEnglish = CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH;
    int left = kTabLeft;
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i) {
        const int width = bEnglish ? kTabWidthsEnglish[i] : kTabWidths[i];
        m_rcTabs[i] = CRect(left, kCaptionBarHeight - a, left + width, kCaptionBarHeight - a + kTabHeight);
        left += width;
    }
    // The summaries beside the positions take 500 px, and at most half the room right of the account strip: a
    // narrow pane (800 px) kept the positions grid 50 px wide, its products cut.
    const int detailRoom = std::min(kDetailWidth, (W - kTabLeft) / 2);
    CRect grid(kTabLeft, 45 - a, m_bExpand ? W - detailRoom : W - 30, H);
    grid.DeflateRect(10, 10);
    auto place = [](CtrlDll::CGridCtrl2& g, const CRect& r) {
        if (g.GetSafeHwnd())
            g.MoveWindow(r.left, r.top, r.Width() > 0 ? r.Width() : 0, r.Height() > 0 ? r.Height() : 0);
    };
    place(m_gridChiCang, grid);
    place(m_gridTodayWin, grid);
    const CRect wide(grid.left, grid.top, W - 5, grid.bottom);
    place(m_gridGuaDan, wide);
    place(m_gridTodayDeal, wide);
    place(m_gridRealInfo, wide);
    // The lists fit their columns to the texts they hold now: a language switch writes longer or shorter headers
    // into columns fitted to the old ones. The closed profit's profit, deal and position columns then take a fixed
    // width.
    for (CtrlDll::CGridCtrl2* list : {&m_gridChiCang, &m_gridTodayDeal, &m_gridGuaDan, &m_gridTodayWin})
        list->AutoSizeColumns(0, kAutoSizeExtra);
    for (int col : {WIN_PROFIT, WIN_DEAL, WIN_POSITION})
        m_gridTodayWin.SetColumnWidth(col, kProfitFixedColumnWidth);
    const CRect detail = m_bExpand ? CRect(grid.right + 37, grid.top, W - 5, grid.bottom) : CRect(0, 0, 0, 0);
    place(m_gridDetail[DETAIL_HOLDING], detail);
    place(m_gridDetail[DETAIL_PROFIT], detail);
    m_rcGridArea = grid;
    if (m_dlgTop.GetSafeHwnd()) {
        m_dlgTop.MoveWindow(0, 0, W, kCaptionBarHeight - a);
        m_dlgTop.ShowWindow(a == 0 ? SW_SHOW : SW_HIDE);
    }
    if (m_buttonExpand.GetSafeHwnd()) {
        if (m_bExpand)
            m_buttonExpand.MoveWindow(grid.right + 10, grid.top, 27, grid.Height());
        else
            m_buttonExpand.MoveWindow(W - 27, grid.top, 27, grid.Height());
    }
    const int top = 26 - a;
    const struct {
        CWnd* button;
        int left, right;
    } row[] = {{&m_buttonCloseMode, CloseModeButtonLeft(), CloseModeButtonLeft() + 70},
               {&m_buttonCloseOption, W - 180, W - 110},
               {&m_buttonModifyOrder, W - kOrderButtonsWidth, W - 100},
               {&m_buttonCancelOrder, W - 90, W - 20},
               {&m_buttonClosePos, W - 90, W - 20},
               {&m_buttonCloseAll, W - 90, W - 10}};
    for (const auto& b : row)
        if (b.button->GetSafeHwnd())
            b.button->MoveWindow(b.left, top, b.right - b.left, 20);
    if (m_buttonAccountHide.GetSafeHwnd())
        m_buttonAccountHide.MoveWindow(219, top + 2, 20, 20);
    if (m_buttonDeposit.GetSafeHwnd())
        m_buttonDeposit.MoveWindow(219, top + 26, 20, 20);
    // Every list starts again at its first row and column after a layout (SB_TOP is also the horizontal bar's code
    // for its left end).
    for (CtrlDll::CGridCtrl2* list :
         {&m_gridChiCang, &m_gridGuaDan, &m_gridTodayDeal, &m_gridTodayWin, &m_gridRealInfo, &m_gridAccount}) {
        if (list->GetSafeHwnd()) {
            list->PostMessage(WM_HSCROLL, SB_TOP, 0);
            list->PostMessage(WM_VSCROLL, SB_TOP, 0);
        }
    }
}

void CDlgIndent::SetupAccountGrid() {
    CtrlDll::CGridCtrl2& grid = m_gridAccount;
    grid.SetGridBkColor(Theme(kPaneBack));
    grid.SetGridLines(GVL_NONE);
    grid.m_bEnableSelection = FALSE;
    grid.m_bEditable = FALSE;
    if (!grid.SetRowCount(kAccountRows) || !grid.SetColumnCount(kAccountCols)) {
        WriteLog(1, u"CDlgIndent: the account grid could not take its rows");
        return;
    }
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(0);
    grid.SetRowHeight(0, 0);
    grid.SetItemText(0, 1, u"             ");
    for (int col = 0; col < kAccountCols; ++col)
        grid.SetColumnWidth(col, kAccountColWidths[col]);
    for (int row = 1; row < kAccountRows; ++row) {
        grid.SetRowHeight(row, kAccountRowHeight);
        grid.SetItemText(row, 0, PaneText(kAccountLabels[row]));
        for (int col = 0; col < kAccountCols; ++col) {
            GV_ITEM item;
            item.mask = GVIF_FORMAT;
            item.row = row;
            item.col = col;
            item.nFormat = kAccountCellFormat;
            grid.SetItem(&item);
        }
    }
    const struct {
        int row;
        UINT picture;
    } pictures[] = {{kAccountHideRow, kShownPicture}, {kAccountDepositRow, kDepositPicture}};
    for (const auto& p : pictures) {
        grid.SetCellImage(p.row, kAccountPictureCol, p.picture, 4, 1);
        grid.SetItemUserData(p.row, kAccountPictureCol, 4, 0);
    }
}

void CDlgIndent::SetDepositPicture() {
    CClientConfig* config = CClientConfig::GetInstance();
    const bool bWhite = CUserUsageHabit::GetInstance()->m_nTheme != 0;
    m_buttonDeposit.m_Image.SetImage(bWhite ? config->GetGoFrontImageWhite() : config->GetGoFrontImageBlack(), 4,
                                     IMAGEOBJ_HORZ, u"png");
    m_buttonDeposit.m_clrBk = Theme(kBandOdd); // the strip's second row, where it sits
    if (m_buttonDeposit.GetSafeHwnd())
        m_buttonDeposit.Invalidate();
}

LRESULT CDlgIndent::OnDepositButton() {
    if (CState::GetInstance()->m_bVisitorLogin != 0)
        return 0;
    const int target = GetServerIniInt(u"INDENT", u"gofrontid");
    if (target == kGoFrontAccountCentre)
        RunAccountCentreDeposit();
    else if (target == kGoFrontExternalLink)
        m_fnExternalLink ? m_fnExternalLink() : TradeModule::RunExternalLink();
    return 0;
}

void CDlgIndent::RunAccountCentreDeposit() {
    const CString caption(kDepositCaption);
    m_fnAccountCenterMenu ? m_fnAccountCenterMenu(caption) : TradeModule::DoAccountCenterMenu(caption);
}

void CDlgIndent::OnAccountGridClick(int row, int col) {
    if (col != kAccountPictureCol)
        return;
    if (row == kAccountHideRow)
        ToggleAccountHide(true);
    else if (row == kAccountDepositRow)
        RunAccountCentreDeposit();
}

void CDlgIndent::OnAccountInfoChanged() {
    UpdateAccountStrip();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CDlgIndent::SetAccountHidePicture() {
    if (CUserUsageHabit::GetInstance()->m_nTheme != 0)
        m_buttonAccountHide.m_Image.SetImage(m_bAccountHide ? kHiddenPicture : kShownPicture, m_bAccountHide ? 3 : 4,
                                             IMAGEOBJ_HORZ, u"png");
    else
        m_buttonAccountHide.m_Image.SetImage(kHidePictureDark, 4, IMAGEOBJ_HORZ, u"png");
    m_buttonAccountHide.m_clrBk = Theme(kBandBack); // the strip's first row, where it sits
    if (m_buttonAccountHide.GetSafeHwnd())
        m_buttonAccountHide.Invalidate();
}

LRESULT CDlgIndent::OnAccountHideButton() {
    if (CState::GetInstance()->m_bVisitorLogin != 0)
        return 0;
    ToggleAccountHide(false);
    return 0;
}

void CDlgIndent::ToggleAccountHide(bool bFromGrid) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    m_bAccountHide = habit->GetSettingInt(u"IndentInfo", u"AccountHide", 0) == 0;
    const int hidden = m_bAccountHide ? 1 : 0;
    if (habit->m_bAccountHide != hidden) {
        habit->m_bAccountHide = hidden;
        habit->SetSettingInt(u"IndentInfo", u"AccountHide", hidden);
    }
    if (bFromGrid)
        m_gridAccount.SetCellImage(kAccountHideRow, kAccountPictureCol, m_bAccountHide ? kHiddenPicture : kShownPicture,
                                   m_bAccountHide ? 3 : 4, 1);
    else
        SetAccountHidePicture();
    UpdateAccountStrip();
    if (m_hWnd)
        Invalidate();
}

void CDlgIndent::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Drawn straight into the window's surface, which goes on screen after the paint: only the part to repaint is
    // drawn (a quote push invalidates a few of the strip's values), the paint's clip keeps every fill to it.
    const int W = client.Width(), H = client.Height();
    // The pane's background around the account strip's bands, which PaintAccountBands fills: a push repaints strip
    // values, each pixel written once.
    CRect bands(0, StripLabelRect(0).top, kStripWidth, StripLabelRect(kStripRows - 1).bottom);
    if (!bands.IntersectRect(&bands, &client))
        bands = CRect(client.left, client.top, client.left, client.top);
    dc.FillSolidRect(CRect(client.left, client.top, client.right, bands.top), Theme(kPaneBack));
    dc.FillSolidRect(CRect(client.left, bands.top, bands.left, bands.bottom), Theme(kPaneBack));
    dc.FillSolidRect(CRect(bands.right, bands.top, client.right, bands.bottom), Theme(kPaneBack));
    dc.FillSolidRect(CRect(client.left, bands.bottom, client.right, client.bottom), Theme(kPaneBack));
    const CRect& first = m_rcTabs[0];
    dc.FillSolidRect(CRect(kTabLeft, first.top, W, first.bottom), Theme(kBandBack));
    if (m_nCurTab >= 0 && m_nCurTab < INDENT_PAGE_COUNT)
        dc.FillSolidRect(m_rcTabs[m_nCurTab], Theme(kSelectedCaption));
    dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(&m_fontTab);
    dc.SetTextColor(Theme(kCaptionText));
    // Texts outside the part to repaint are passed over: a push repaints a few strip values only.
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i) {
        CRect r = m_rcTabs[i];
        if (dc.RectVisible(&r))
            dc.DrawText(m_strPageCaption[i], &r, kTabFormat);
    }
    if (m_nCurTab == INDENT_PAGE_POSITIONS) {
        dc.SetTextColor(Theme(kLabelText));
        CRect r1 = PositionsLabelRect(0), r2 = PositionsLabelRect(1);
        if (!r1.IsRectEmpty() && dc.RectVisible(&r1))
            dc.DrawText(PaneText(kCloseOptionLabel), &r1, kLabelFormat);
        if (!r2.IsRectEmpty() && dc.RectVisible(&r2))
            dc.DrawText(PaneText(kCloseModeLabel), &r2, kLabelFormat);
    }
    PaintAccountBands(dc);
    DrawAccountStrip(dc);
    dc.SelectObject(oldFont);

    CBrush border(Theme(kBorder));
    dc.FrameRect(client, &border);
    CPen pen(PS_SOLID, 1, Theme(kBorder));
    CPen* oldPen = dc.SelectObject(&pen);
    dc.MoveTo(first.left, first.bottom);
    dc.LineTo(W, first.bottom);
    dc.MoveTo(kStripWidth, 26 - CaptionOffset() - 2);
    dc.LineTo(kStripWidth, H - 1);
    for (const CRect& tab : m_rcTabs) {
        dc.MoveTo(tab.right, tab.top);
        dc.LineTo(tab.right, tab.bottom);
    }
    dc.SelectObject(oldPen);
}

void CDlgIndent::PaintAccountBands(CDC& dc) {
    for (int k = 0; k < kStripRows; ++k) {
        const CRect label = StripLabelRect(k);
        dc.FillSolidRect(CRect(0, label.top, kStripWidth, label.top + kStripRowHeight),
                         Theme(k % 2 == 0 ? kBandBack : kBandOdd));
    }
}

void CDlgIndent::DrawAccountStrip(CDC& dc) {
    const bool bVisitor = CState::GetInstance()->m_bVisitorLogin != 0;
    if (bVisitor) {
        CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
        if (habit->m_bAccountHide != 1) {
            habit->m_bAccountHide = 1;
            habit->SetSettingInt(u"IndentInfo", u"AccountHide", 1);
        }
    }
    dc.SetBkMode(TRANSPARENT);
    for (int k = 0; k < kStripRows; ++k) {
        CRect label = StripLabelRect(k);
        CRect value = StripValueRect(k);
        if (!dc.RectVisible(&label) && !dc.RectVisible(&value))
            continue;
        if (dc.RectVisible(&label)) {
            dc.SelectObject(&m_fontStrip);
            dc.SetTextColor(Theme(kLabelText));
            dc.DrawText(k == 0 && bVisitor ? PaneText(kVisitorLabel) : PaneText(kStripLabels[k]), &label, kLabelFormat);
        }
        dc.SelectObject(&m_fontStripBold);
        if (m_bAccountHide) {
            dc.SetTextColor(kMaskedGrey);
            dc.DrawText(CString(u"******"), &value, kLabelFormat);
            continue;
        }
        dc.SetTextColor(k == 2 ? m_clrEquity : (k == 6 ? m_clrFloating : Theme(kLabelText)));
        dc.DrawText(m_strAccountValue[k + 1], &value, kLabelFormat);
    }
}

void CDlgIndent::OnMouseMove(UINT nFlags, CPoint point) {
    m_nHoverTab = -1;
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i) {
        if (m_rcTabs[i].PtInRect(point)) {
            m_nHoverTab = i + 1;
            break;
        }
    }
    CDialog::OnMouseMove(nFlags, point);
}

BOOL CDlgIndent::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (m_nHoverTab >= 1 && m_nHoverTab <= INDENT_PAGE_COUNT) {
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CDlgIndent::OnLButtonUp(UINT nFlags, CPoint point) {
    const int oldTab = m_nCurTab;
    const bool bCaption = m_nHoverTab >= 1 && m_nHoverTab <= INDENT_PAGE_COUNT;
    if (bCaption) {
        m_nCurTab = m_nHoverTab - 1;
    } else if (m_rcNoticeIcon.PtInRect(point) || m_rcNotice[1].PtInRect(point) || m_rcNotice[2].PtInRect(point)) {
        // Nothing while the session controller's trade channel is not logged in.
        const CBullionTraderDlg* controller = GetBullionTraderDlg();
        const bool bLoggedOut = controller && controller->GetSafeHwnd() && !controller->IsTradeLoggedIn();
        if (!bLoggedOut && !m_strLastNotice.IsEmpty())
            ShowRealInfoPage();
    }
    if (bCaption && m_nCurTab != oldTab) {
        LayoutControls();
        LayoutTabCaptions();
        ShowPageControls();
    }
    UpdateExpandButtonText();
    Invalidate();
    CDialog::OnLButtonUp(nFlags, point);
}

LRESULT CDlgIndent::OnNcHitTest(CPoint point) { return SizingHitCode(CDialog::OnNcHitTest(point)); }

LRESULT CDlgIndent::SizingHitCode(LRESULT hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        return HTNOWHERE;
    default:
        return hit;
    }
}

void CDlgIndent::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    CDialog::OnGetMinMaxInfo(lpMMI);
    lpMMI->ptMinTrackSize.x = kMinTrackWidth;
    lpMMI->ptMinTrackSize.y = m_nSizeMode ? kMinTrackHeight : kMinTrackHeightFree;
}

BOOL CDlgIndent::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgIndent::RestoreFloatSize() {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    int width = habit->GetSettingInt(u"IndentInfo", u"FloatWidth", kFloatWidthMin);
    int height = habit->GetSettingInt(u"IndentInfo", u"FloatHeight", kFloatHeightMin);
    width = width < kFloatWidthMin ? kFloatWidthMin : width;
    height = height < kFloatHeightMin ? kFloatHeightMin : height;
    habit->m_nFloatWidth = width;
    habit->m_nFloatHeight = height;
    if (const CPaneManager* manager = CPaneManager::GetInstance())
        m_sizeFrameBorder = manager->GetFrameBorder();
    m_sizeFloat = CSize(width + m_sizeFrameBorder.cx, height - m_sizeFrameBorder.cy);
    if (!m_hWnd)
        return;
    SetWindowPos(nullptr, 0, 0, m_sizeFloat.cx, m_sizeFloat.cy, SWP_NOZORDER);
    CenterWindow();
}

void CDlgIndent::KeepFloatingWindowOnScreen() {
    auto* frame = dynamic_cast<CDragWnd*>(GetParent());
    if (!frame || !frame->GetSafeHwnd() || frame->m_bDragging)
        return;
    CRect work;
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) || work.IsRectEmpty())
        return;
    // A screen narrower than the floating window's least width (1130) caps that width: the window may never stand
    // off the screen's edge with its dock and close buttons.
    for (CSize* least : {&frame->m_szLarge, &frame->m_szCompact})
        least->cx = std::min(static_cast<int>(least->cx), work.Width());
    CRect window;
    frame->GetWindowRect(&window);
    const int width = std::min(window.Width(), work.Width());
    const int height = std::min(window.Height(), work.Height());
    const int left =
        std::clamp(static_cast<int>(window.left), static_cast<int>(work.left), static_cast<int>(work.right) - width);
    const int top =
        std::clamp(static_cast<int>(window.top), static_cast<int>(work.top), static_cast<int>(work.bottom) - height);
    if (left == window.left && top == window.top && width == window.Width() && height == window.Height())
        return;
    WriteLog(3, u"trade list: the floating window at %d,%d %dx%d is kept on the screen at %d,%d %dx%d",
             static_cast<int>(window.left), static_cast<int>(window.top), window.Width(), window.Height(), left, top,
             width, height);
    frame->SetWindowPos(nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
