// The order ticket's window: controls made at initialisation, the layout, the controls of each state, painting of
// the header, the input, result and failure panels, the mouse on the drawn areas, language and skin.

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Config.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/GdiPlus.h"
#include "platform/WindowDC.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketImages.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/ServerRetText.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinImage.h"

namespace {

constexpr int kHeaderHeight = 30;
constexpr int kRowTop = 40;
constexpr int kRowStep = 24;
constexpr int kRowHeight = 22;
constexpr int kLabelLeft = 23;
constexpr int kLabelRight = 108;
constexpr int kInputLeft = 112;
constexpr int kArrowWidth = 13;
// The number inputs hold a five-figure price with two decimals ("19600.00"); what is painted beside them starts
// right of their arrows.
constexpr int kNumberInputWidth = 104;
constexpr int kBesideInputLeft = kInputLeft + kNumberInputWidth + kArrowWidth + 7;
// The side and kind choices hold a word of two characters (or four letters) after their mark.
constexpr int kChoiceWidth = 58;
constexpr int kBuyChoiceLeft = kInputLeft + kChoiceWidth + 110;
// The validity list holds its longest choice whole ("Good till cancelled" in English) beside its drop arrow.
constexpr int kValidityWidth = 200;
constexpr COLORREF kSeparator = RGB(75, 75, 75);
constexpr COLORREF kLimitTile = RGB(27, 119, 178);
constexpr COLORREF kStopTile = RGB(216, 39, 39);
constexpr COLORREF kTimeoutRed = RGB(250, 0, 0);
constexpr COLORREF kRadioCaption = RGB(221, 221, 221);
constexpr UINT kCheckImagesLight = 636;
constexpr UINT kCheckImagesDark = 635;

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

COLORREF RiseColour() {
    return Theme(TicketRedForRise() ? 173 : 172);
}
COLORREF FallColour() {
    return Theme(TicketRedForRise() ? 172 : 173);
}

COLORREF AmountColour(double v) {
    if (v > 0.0001)
        return RiseColour();
    if (v < -0.0001)
        return CColorManager::GetInstance()->GetDownColor(TicketRedForRise());
    return Theme(174);
}

CRect Row(int n, int left, int right) {
    return CRect(left, kRowTop + n * kRowStep, right, kRowTop + n * kRowStep + kRowHeight);
}

// The row of the stop-loss and take-profit section (the first row below the validity or presets row).
int SlTpFirstRow(int nOrderType) {
    return nOrderType == 0 ? 5 : 6;
}

} // namespace

// ---- initialisation --------------------------------------------------------------------------------------------

void CDlgOdd::DoDataExchange(CDataExchange* pDX) {
    IBaseSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1557, m_editPrice);
    DDX_Control(pDX, 1338, m_editLots);
    DDX_Control(pDX, 4051, m_editTakeProfit);
    DDX_Control(pDX, 4050, m_editStopLoss);
}

BOOL CDlgOdd::OnInitDialog() {
    IBaseSkinDialog::OnInitDialog();
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    const int heights[7] = {13, 15, 12, 16, 14, 14, 13};
    for (int i = 0; i < 7; ++i)
        m_fonts[i].CreateFont(-heights[i], i == 4 ? 7 : 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, u"宋体");

    const CRect none(0, 0, 10, 10);
    for (CTradeComboboxEx* box : {&m_comboProduct, &m_comboValidity}) {
        box->SetDropDown(TRUE);
        box->SetAutoSort(FALSE);
        box->SetReadOnly(TRUE);
    }
    m_comboProduct.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, CRect(0, 0, 150, 200), this, 1119);
    m_comboValidity.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 150, 100), this, 1120);
    // The Tab key goes round the inputs in their order on the page, top to bottom: product, price (pending), lots,
    // validity (pending), stop-loss, take-profit. The dialog's own edits come in that order from its template; the
    // two lists are placed before and among them.
    constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    m_comboProduct.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, kKeepPlace);
    m_comboValidity.SetWindowPos(&m_editLots, 0, 0, 0, 0, kKeepPlace);
    m_comboProduct.SetFont(&m_fonts[4]);
    m_comboValidity.SetFont(&m_fonts[4]);
    m_comboValidity.AddString(TicketText(62512));
    m_comboValidity.AddString(TicketText(62515));
    m_comboValidity.SetCurSel(1);

    const char16_t* presets[5] = {u"0.1", u"0.5", u"1", u"2", u"10"};
    for (int i = 0; i < 5; ++i) {
        m_buttonLotPreset[i].Create(presets[i], none, this, 9001 + i, WM_TICKET_PRESET1 + i);
        m_buttonLotPreset[i].m_Image.SetImage(586, 2, IMAGEOBJ_HORZ, u"png");
        m_buttonLotPreset[i].m_clrText = RGB(255, 255, 255);
    }
    m_buttonMore.Create(u"", none, this, 3001, WM_TICKET_MORE);
    m_buttonMore.m_Image.SetImage(692, 3, IMAGEOBJ_HORZ, u"png");
    CreateTradeButtons(this, {
                                 {&m_buttonSubmit, 1362, TicketText(23711), 640, WM_TICKET_SUBMIT},
                                 {&m_buttonLogin, 1362, TicketText(64760), 640, WM_TICKET_LOGIN},
                                 {&m_buttonCancel, 1363, TicketText(23714), 641, WM_TICKET_CANCEL},
                                 {&m_buttonStatus, 1362, TicketText(64759) + u".  ", 640, WM_TICKET_STATUS},
                             });
    m_chkStopLoss.Create(TicketText(46162), none, this, 8001, WM_TICKET_STOPLOSS);
    m_chkTakeProfit.Create(TicketText(46165), none, this, 8002, WM_TICKET_TAKEPROFIT);
    m_chkPoints.Create(TicketText(46168), none, this, 2233, WM_TICKET_POINTS);
    m_chkPoints.EnableWindow(FALSE);
    for (CMySkinCheckBox* box : {&m_chkStopLoss, &m_chkTakeProfit, &m_chkPoints}) {
        box->m_clrText = Theme(112);
        box->m_clrBk = Theme(107);
    }
    m_radioSell.Create(TicketText(12036), none, this, 2201, WM_TICKET_SELL);
    m_radioBuy.Create(TicketText(12033), none, this, 2202, WM_TICKET_BUY);
    const UINT kindIds[4] = {2206, 2205, 2204, 2203};
    const UINT kindMessages[4] = {WM_TICKET_KIND_BUYLIMIT, WM_TICKET_KIND_SELLLIMIT, WM_TICKET_KIND_BUYSTOP,
                                  WM_TICKET_KIND_SELLSTOP};
    for (int k = 0; k < 4; ++k)
        m_radioKind[k].Create(TicketText((k % 2) == 0 ? 12033 : 12036), none, this, kindIds[k], kindMessages[k]);
    for (CMySkinRadioButton* radio :
         {&m_radioBuy, &m_radioSell, &m_radioKind[0], &m_radioKind[1], &m_radioKind[2], &m_radioKind[3]}) {
        radio->m_clrText = kRadioCaption;
        radio->m_clrDisabledText = kRadioCaption;
        radio->m_pCustomFont = &m_fonts[0];
        for (int s = 0; s < 4; ++s)
            radio->m_pStateImages[s] = GetTicketImages().radios[s];
    }
    for (CTradeEdit2* edit : {&m_editPrice, &m_editLots, &m_editStopLoss, &m_editTakeProfit})
        if (edit->m_hWnd)
            edit->SetFont(&m_fonts[3]);
    m_editTakeProfit.SetWindowTextW(m_strNotSet);
    m_editStopLoss.SetWindowTextW(m_strNotSet);
    m_editStopLoss.EnableWindow(FALSE);
    m_editTakeProfit.EnableWindow(FALSE);

    if (m_toolTip.Create(this)) {
        const CRect area(0, 0, 170, 413);
        m_toolTip.AddTool(this, TicketText(31018), &area, kToolId);
        m_toolTip.Activate(TRUE);
    }

    SetWindowPos(nullptr, 0, 0, kWidth, m_bExpanded ? kExpandedHeight : kHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowText(TicketText(46207));
    LayoutControls();
    ApplySkin();
    SetActionButtons();
    ShowControlsForState();
    m_bSendPending = FALSE;
    return TRUE;
}

// ---- layout ----------------------------------------------------------------------------------------------------

void CDlgOdd::LayoutControls() {
    if (!m_hWnd || !m_comboProduct.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width();
    const int H = rc.Height();
    const bool bPending = m_nOrderType == 1;
    m_rcClose.SetRect(W - 20, 3, W - 5, 18);
    for (CRect& r : m_rcHit)
        r.SetRectEmpty();
    for (CRect& r : m_rcRows)
        r.SetRectEmpty();

    m_comboProduct.MoveWindow(Row(0, kInputLeft, kInputLeft + 150));
    // Market: direction row 1, deviation row 2, lots row 3, presets row 4, stops from row 5.
    // Pending: kind row 1, price row 2, lots row 3, presets row 4, validity row 5, stops from row 6.
    // The two pages share rows (the kind choices the direction row, the price input the deviation band's place, the
    // validity list the market stop-loss row): only the shown page's controls are laid on them, the other page's wait
    // below the client area, so that the pages never lie over each other, whatever shows a control.
    const auto place = [&](CWnd& wnd, bool bOnPage, const CRect& rcOnPage) {
        CRect rc = rcOnPage;
        if (!bOnPage)
            rc.OffsetRect(0, H + kRowStep - rc.top); // its own size kept: an input keeps its text in view
        wnd.MoveWindow(rc);
    };
    place(m_radioSell, !bPending, Row(1, kInputLeft, kInputLeft + kChoiceWidth));
    place(m_radioBuy, !bPending, Row(1, kBuyChoiceLeft, kBuyChoiceLeft + kChoiceWidth));
    const int limitLeft = kInputLeft;
    const int boxWidth = 44 + 2 * kChoiceWidth + 4;
    m_rcRows[0] = Row(1, limitLeft, limitLeft + boxWidth);
    m_rcRows[1] = Row(1, limitLeft + boxWidth + 10, limitLeft + 2 * boxWidth + 10);
    for (int k = 0; k < 4; ++k) {
        const CRect& box = m_rcRows[k / 2];
        const CRect choice = k % 2 == 0 ? CRect(box.left + 44, box.top + 2, box.left + 44 + kChoiceWidth, box.bottom - 2)
                                        : CRect(box.left + 46 + kChoiceWidth, box.top + 2, box.right - 2, box.bottom - 2);
        place(m_radioKind[k], bPending, choice);
    }

    const CRect price = Row(2, kInputLeft, kInputLeft + kNumberInputWidth);
    place(m_editPrice, bPending, price);
    const CRect lots = Row(3, kInputLeft, kInputLeft + kNumberInputWidth);
    m_editLots.MoveWindow(lots);
    if (bPending) {
        m_rcHit[0] = CRect(price.right, price.top, price.right + kArrowWidth, price.top + 10);
        m_rcHit[1] = CRect(price.right, price.top + 10, price.right + kArrowWidth, price.bottom);
    }
    m_rcHit[2] = CRect(lots.right, lots.top, lots.right + kArrowWidth, lots.top + 10);
    m_rcHit[3] = CRect(lots.right, lots.top + 10, lots.right + kArrowWidth, lots.bottom);
    for (int i = 0; i < 5; ++i)
        m_buttonLotPreset[i].MoveWindow(Row(4, kInputLeft + i * 54, kInputLeft + i * 54 + 50));
    place(m_comboValidity, bPending, Row(5, kInputLeft, kInputLeft + kValidityWidth));

    const int first = SlTpFirstRow(m_nOrderType);
    m_chkStopLoss.MoveWindow(Row(first, kLabelLeft, kLabelRight));
    m_chkTakeProfit.MoveWindow(Row(first + 1, kLabelLeft, kLabelRight));
    m_chkPoints.MoveWindow(Row(first + 2, kLabelLeft, kLabelRight));
    // The two stop boxes lie one above the other: a row apart their frames would touch.
    CRect loss = Row(first, kInputLeft, kInputLeft + kNumberInputWidth);
    CRect profit = Row(first + 1, kInputLeft, kInputLeft + kNumberInputWidth);
    loss.DeflateRect(0, 1);
    profit.DeflateRect(0, 1);
    m_editStopLoss.MoveWindow(loss);
    m_editTakeProfit.MoveWindow(profit);
    m_rcHit[4] = CRect(loss.right, loss.top, loss.right + kArrowWidth, loss.top + 10);
    m_rcHit[5] = CRect(loss.right, loss.top + 10, loss.right + kArrowWidth, loss.bottom);
    m_rcHit[6] = CRect(profit.right, profit.top, profit.right + kArrowWidth, profit.top + 10);
    m_rcHit[7] = CRect(profit.right, profit.top + 10, profit.right + kArrowWidth, profit.bottom);
    // Header tabs: 1 market, 2 pending.
    m_rcHit[18] = CRect(10, 0, 90, kHeaderHeight);
    m_rcHit[19] = CRect(90, 0, 170, kHeaderHeight);

    const CRect submit(W / 2 - 150, H - 44, W / 2 - 10, H - 14);
    const CRect cancel(W / 2 + 10, H - 44, W / 2 + 150, H - 14);
    m_buttonSubmit.MoveWindow(submit);
    m_buttonLogin.MoveWindow(submit);
    m_buttonCancel.MoveWindow(cancel);
    m_buttonStatus.MoveWindow(CRect(W / 2 - 70, H - 44, W / 2 + 70, H - 14));
    m_buttonMore.MoveWindow(CRect(W - 34, H - 40, W - 12, H - 18));
}

void CDlgOdd::OnSize(UINT nType, int cx, int cy) {
    IBaseSkinDialog::OnSize(nType, cx, cy);
    LayoutControls();
}

int CDlgOdd::HitTest(CPoint point) const {
    for (int i = 0; i < 8; ++i) {
        const CWnd* edit = i < 2 ? &m_editPrice : i < 4 ? &m_editLots : i < 6 ? &m_editStopLoss : &m_editTakeProfit;
        if (edit->m_hWnd && edit->IsWindowVisible() && m_rcHit[i].PtInRect(point))
            return 50 + i;
    }
    if (m_rcHit[18].PtInRect(point))
        return 1;
    if (m_rcHit[19].PtInRect(point))
        return 2;
    return -1;
}

void CDlgOdd::ShowControlsForState() {
    if (!m_hWnd || !m_comboProduct.m_hWnd)
        return;
    LayoutControls();
    const bool bInput = m_nState == TICKET_STATE_INPUT;
    const bool bResult = m_nState == TICKET_STATE_RESULT;
    const bool bPending = m_nOrderType == 1;
    // The controls are disabled or hidden below: one keeping the focus that way (an input, a switch) would never be
    // given it by the next click, and the keys typed would go nowhere. The ticket takes the focus instead.
    if (!bInput)
        KeepKeysInWindow(*this);
    auto show = [](CWnd& wnd, bool bShow) { wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE); };
    if (bResult)
        for (CPngButtonEx& preset : m_buttonLotPreset)
            preset.ShowWindow(SW_HIDE);
    m_radioBuy.ShowWindow(SW_HIDE);
    m_radioSell.ShowWindow(SW_HIDE);
    SetActionButtons();
    m_chkPoints.ShowWindow(SW_HIDE);
    if (bResult) {
        for (CWnd* wnd :
             std::initializer_list<CWnd*>{&m_buttonMore, &m_comboProduct, &m_editPrice, &m_editLots, &m_chkStopLoss,
                                          &m_chkTakeProfit, &m_editStopLoss, &m_editTakeProfit, &m_comboValidity,
                                          &m_radioKind[0], &m_radioKind[1], &m_radioKind[2], &m_radioKind[3]})
            wnd->ShowWindow(SW_HIDE);
        for (CPngButtonEx& preset : m_buttonLotPreset)
            preset.EnableButton(FALSE);
    } else {
        const bool bNew = !m_bModify;
        show(m_buttonMore, true);
        m_buttonMore.EnableButton(bInput);
        show(m_comboProduct, bNew);
        m_comboProduct.EnableWindow(bInput);
        show(m_editPrice, bPending);
        m_editPrice.EnableWindow(bInput);
        show(m_editLots, true);
        m_editLots.EnableWindow(bInput && bNew);
        show(m_chkStopLoss, true);
        show(m_chkTakeProfit, true);
        m_chkStopLoss.EnableWindow(bInput);
        m_chkTakeProfit.EnableWindow(bInput);
        // A stop is typed straight into its input: typing arms it, clearing it disarms it.
        m_editStopLoss.EnableWindow(bInput);
        m_editTakeProfit.EnableWindow(bInput);
        const bool bRadiosLive = bInput && bNew;
        if (!bPending) {
            show(m_radioBuy, true);
            show(m_radioSell, true);
            m_radioBuy.EnableWindow(bRadiosLive);
            m_radioSell.EnableWindow(bRadiosLive);
        }
        for (CMySkinRadioButton& radio : m_radioKind) {
            show(radio, bPending);
            radio.EnableWindow(bRadiosLive);
            const BOOL bChecked = radio.IsChecked();
            radio.m_nState = bRadiosLive ? (bChecked ? 1 : 0) : (bChecked ? 3 : 2);
            radio.Invalidate();
        }
        show(m_comboValidity, bPending);
        m_comboValidity.EnableWindow(bInput && bNew);
        for (int i = 0; i < 5; ++i) {
            m_buttonLotPreset[i].EnableButton(bInput && bNew);
            if (bInput)
                show(m_buttonLotPreset[i], i < m_nLotPresetCount);
        }
    }
    const bool bSlTp = m_bExpanded && !bResult;
    for (CWnd* wnd : std::initializer_list<CWnd*>{&m_chkStopLoss, &m_chkTakeProfit, &m_editStopLoss, &m_editTakeProfit})
        show(*wnd, bSlTp);
    Invalidate();
}

// ---- painting --------------------------------------------------------------------------------------------------

BOOL CDlgOdd::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDlgOdd::DrawTicketText(CDC* pDC, const CString& text, const CRect& rc, COLORREF clr, int nFont, BOOL bCenter) {
    CFont* font = nFont == 1 ? &m_fonts[1] : nFont == 2 ? &m_fonts[4] : nFont == 3 ? &m_fonts[2] : &m_fonts[3];
    DrawTicketLine(pDC, font, text, rc, clr,
                   DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | (bCenter ? DT_CENTER : DT_LEFT));
}

void CDlgOdd::OnPaint() {
    CPaintDC paint(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paint, rc);
    dc.FillSolidRect(&rc, Theme(0));
    // Header strip: the tab part, then the rest of the row in the header colour.
    const int tabWidth = (m_bModify && TradeModule::GetInstance()->m_nLangCode == 1) ? 105 : 160;
    dc.FillSolidRect(CRect(0, 0, rc.right, kHeaderHeight), Theme(1));
    if (!m_bModify) {
        const CRect active = m_nOrderType == 0 ? CRect(0, 0, tabWidth / 2, kHeaderHeight)
                                               : CRect(tabWidth / 2, 0, tabWidth, kHeaderHeight);
        dc.FillSolidRect(&active, Theme(2));
    } else {
        dc.FillSolidRect(CRect(0, 0, 80, kHeaderHeight), Theme(2));
    }
    DrawPanels(&dc);
}

void CDlgOdd::DrawPanels(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    if (m_nState == TICKET_STATE_RESULT && !m_bSuccess)
        DrawFailurePanel(pDC, rc);
    else if (m_nState == TICKET_STATE_RESULT)
        DrawResultPanel(pDC, rc);
    else
        DrawInputPanel(pDC, rc);
    // The close box of the skinned base. Never shortened: the bold glyph is wider than its box, and an ellipsis
    // would leave two dots where the trader looks for the ×.
    DrawTicketLine(pDC, &m_fonts[1], u"×", m_rcClose, Theme(112), DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
}

void CDlgOdd::DrawDirectionRow(CDC* pDC) {
    if (m_nOrderType != 0 || m_nState == TICKET_STATE_RESULT)
        return;
    const COLORREF text = Theme(112);
    DrawTicketText(pDC, TicketText(64750), Row(1, kLabelLeft, kLabelRight), text, 0, FALSE);
    COLORREF price = Theme(174);
    if (m_bPriceMoved)
        price = m_bPriceRose ? RiseColour() : FallColour();
    const bool bKnown = m_quote.dBuy > 0 || m_quote.dSell > 0;
    const CString sell = bKnown ? CBullionTradeWnd::FormatPrice(m_quote.dSell, m_nDigits) : CString(u"---");
    const CString buy = bKnown ? CBullionTradeWnd::FormatPrice(m_quote.dBuy, m_nDigits) : CString(u"---");
    const int sellLeft = kInputLeft + kChoiceWidth + 2, buyLeft = kBuyChoiceLeft + kChoiceWidth + 2;
    const CRect sellRect = Row(1, sellLeft, sellLeft + 88);
    const CRect buyRect = Row(1, buyLeft, buyLeft + 88);
    CRect background = Row(1, sellLeft, sellLeft + 104);
    pDC->FillSolidRect(&background, Theme(0));
    background = Row(1, buyLeft, buyLeft + 104);
    pDC->FillSolidRect(&background, Theme(0));
    DrawTicketText(pDC, sell, sellRect, price, 0, FALSE);
    DrawTicketText(pDC, buy, buyRect, price, 0, FALSE);
    if (m_bPriceMoved) {
        const bool bSwapped = TicketRedForRise() != 0;
        Gdiplus::Image* arrow = m_bPriceRose ? (bSwapped ? GetTicketImages().roseSwapped : GetTicketImages().rose)
                                             : (bSwapped ? GetTicketImages().fellSwapped : GetTicketImages().fell);
        DrawPngImage(pDC, arrow, sellRect.right + 2, sellRect.top + 5);
        DrawPngImage(pDC, arrow, buyRect.right + 2, buyRect.top + 5);
    }
}

// The header tabs from the rectangle of the first. Each title in its tab's colour, deepened (or lightened) where
// that colour would not read on the tab's fill (OnPaint's strip: the current tab's fill, the rest the header's).
void CDlgOdd::DrawTabs(CDC* pDC, const CRect& tab) {
    auto title = [&](UINT text, const CRect& rc, bool current) {
        const COLORREF fill = Theme(current ? 2 : 1);
        DrawTicketText(pDC, u"  " + TicketText(text), rc, LegibleOnFill(Theme(current ? 111 : 110), fill), 1, FALSE);
    };
    if (m_bModify) {
        CRect wide = tab;
        if (TradeModule::GetInstance()->m_nLangCode == 1)
            wide.right += 60;
        title(16009, wide, true);
        return;
    }
    title(23684, tab, m_nOrderType == 0);
    title(16009, CRect(tab.right, tab.top, tab.right + tab.Width(), tab.bottom), m_nOrderType == 1);
}

void CDlgOdd::DrawInputPanel(CDC* pDC, const CRect& rc) {
    const COLORREF text = Theme(112);
    DrawTabs(pDC, CRect(10, 0, 90, kHeaderHeight));
    DrawTicketText(pDC, TicketText(61635), Row(0, kLabelLeft, kLabelRight), text, 0, FALSE);
    if (m_bModify)
        DrawTicketText(pDC, CTradeData::GetInstance()->GetSymbolShowName(CStringToAnsi(m_modOrder.symbol)),
                       Row(0, kInputLeft, kInputLeft + 200), text, 0, FALSE);
    if (m_nOrderType == 0) {
        DrawDirectionRow(pDC);
        DrawTicketText(pDC, TicketText(7724), Row(2, kLabelLeft, kLabelRight), text, 0, FALSE);
        DrawTicketText(pDC, m_strDeviationBand, Row(2, kInputLeft, kInputLeft + 300), text, 0, FALSE);
    } else {
        DrawTicketText(pDC, TicketText(63444), Row(1, kLabelLeft, kLabelRight), text, 0, FALSE);
        for (int box = 0; box < 2; ++box) {
            const CRect& r = m_rcRows[box];
            CBrush frame(Theme(166));
            pDC->FrameRect(&r, &frame);
            const CRect tile(r.left, r.top, r.left + 40, r.bottom);
            pDC->FillSolidRect(&tile, box == 0 ? kLimitTile : kStopTile);
            // The kind's word in the normal-width bold font: the narrowed list font runs a Latin word's letters
            // together ("Limit" read "LImIt").
            const CString word = TicketText(box == 0 ? 8821 : 64752);
            DrawTicketLine(pDC, &m_fonts[0], word, tile, RGB(255, 255, 255),
                           DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
        DrawTicketText(pDC, TicketText(46210), Row(2, kLabelLeft, kLabelRight), text, 0, FALSE);
        static const char16_t* const kSigns[4] = {u"≤", u"≥", u"≥", u"≤"};
        if (m_nPendingKind >= 0 && m_nPendingKind <= 3) {
            const double bound =
                DefaultPendingPrice(m_nPendingKind, m_quote.dBuy, m_quote.dSell, m_dMinStopDist * m_dPipValue);
            DrawTicketText(pDC, kSigns[m_nPendingKind] + CBullionTradeWnd::FormatPrice(bound, m_nDigits),
                           Row(2, kBesideInputLeft, kInputLeft + 280), Theme(112), 0, FALSE);
        }
        DrawSkinSpinEdit(&m_editPrice, pDC, 50);
        DrawTicketText(pDC, TicketText(64751), Row(5, kLabelLeft, kLabelRight), text, 0, FALSE);
    }
    DrawTicketText(pDC, TicketText(61524), Row(3, kLabelLeft, kLabelRight), text, 0, FALSE);
    // The lots range captions its maximum as the presets are (50, 0.5).
    CString range;
    range.Format(u"(%.2f-%s)", m_dMinLots, FormatLotCaption(m_dMaxLots));
    DrawTicketText(pDC, range, Row(3, kBesideInputLeft, kInputLeft + 280), Theme(112), 0, FALSE);
    DrawSkinSpinEdit(&m_editLots, pDC, 52);
    if (!m_bExpanded)
        return;
    const int first = SlTpFirstRow(m_nOrderType);
    const int y = kRowTop + first * kRowStep + (m_nOrderType == 0 ? -5 : -5);
    CPen pen(PS_SOLID, 1, kSeparator);
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(7, y);
    pDC->LineTo(rc.right - 15, y);
    pDC->SelectObject(old);
    DrawSkinSpinEdit(&m_editStopLoss, pDC, 54);
    DrawSkinSpinEdit(&m_editTakeProfit, pDC, 56);
    if (m_nOrderType == 0) {
        DrawTicketText(pDC, m_strStopLossHint, Row(first, kBesideInputLeft, kInputLeft + 280), Theme(112), 0, FALSE);
        DrawTicketText(pDC, m_strTakeProfitHint, Row(first + 1, kBesideInputLeft, kInputLeft + 280), Theme(112), 0,
                       FALSE);
    }
    DrawTicketText(pDC, TicketText(61527), Row(first + 2, kLabelLeft, kLabelRight), text, 0, FALSE);
    CFont* oldFont = pDC->SelectObject(&m_fonts[3]);
    const int lossWidth = pDC->GetTextExtent(m_strStopLossProfit).cx;
    pDC->SelectObject(oldFont);
    CRect value = Row(first + 2, kInputLeft, kInputLeft + lossWidth);
    DrawTicketText(pDC, m_strStopLossProfit, value, AmountColour(m_dStopLossProfit), 0, FALSE);
    DrawTicketText(pDC, u"/", CRect(value.right + 2, value.top, value.right + 12, value.bottom), Theme(118), 0, FALSE);
    DrawTicketText(pDC, m_strTakeProfitProfit, CRect(value.right + 16, value.top, value.right + 160, value.bottom),
                   AmountColour(m_dTakeProfitProfit), 0, FALSE);
}

void CDlgOdd::DrawResultPanel(CDC* pDC, const CRect& rc) {
    const COLORREF text = Theme(112);
    const int W = rc.Width();
    const bool bMarket = m_nOrderType == 0;
    DrawTabs(pDC, CRect(10, 5, 90, kHeaderHeight));
    const CRect header = bMarket ? CRect(120, 40, W - 85, 65) : CRect(130, 40, 330, 65);
    DrawPngImage(pDC, GetTicketImages().success, header.left, header.top + 5);
    const UINT title = bMarket ? 46198 : (m_bModify ? 46201 : 46204);
    DrawTicketText(pDC, TicketText(title),
                   CRect(header.left + 45, header.top + 5, header.left + 300, header.bottom + 5), Theme(117), 2, FALSE);
    const int left = bMarket ? 115 : 120;
    const int top = 90;
    DrawTicketText(pDC, u"#" + m_targetInfo.strId, CRect(left, top, left + 100, top + 25), text, 0, FALSE);
    DrawTicketText(pDC, FormatServerTime(m_targetInfo.nTime), CRect(left + 100, top, W - 10, top + 25), text, 0, FALSE);
    CString lots = CBullionTradeWnd::FormatPrice(m_targetInfo.dLots, 2);
    CString priceFormat;
    priceFormat.Format(u" @%%.%df", m_nDigits);
    CString price;
    price.Format(priceFormat, m_targetInfo.dPrice);
    CString deal;
    deal.Format(u"%s %s %s  %s%s", TicketText(m_targetInfo.cDir == 1 ? 12033 : 12036), lots, TicketText(64753),
                m_targetInfo.strDisplayName, price);
    DrawTicketText(pDC, deal, CRect(left, top + 25, W - 10, top + 50), text, 0, FALSE);
    const bool bLevels = std::fabs(m_targetInfo.dStopLoss) >= 0.001 || std::fabs(m_targetInfo.dTakeProfit) >= 0.001;
    if (bMarket && !bLevels)
        return;
    auto level = [&](double value, std::uint16_t points) {
        if (std::fabs(value) < 0.001 && points == 0)
            return TicketText(43141);
        CString out;
        if (m_targetInfo.cUsePoints) {
            out.Format(u"%d%s", static_cast<int>(points), TicketText(9872));
        } else {
            out.Format(priceFormat, value);
        }
        return out;
    };
    DrawTicketText(pDC, TicketText(30162) + u": " + level(m_targetInfo.dStopLoss, m_targetInfo.nLossPoints),
                   CRect(left, top + 50, W - 10, top + 75), text, 0, FALSE);
    DrawTicketText(pDC, TicketText(30165) + u": " + level(m_targetInfo.dTakeProfit, m_targetInfo.nWinPoints),
                   CRect(left, top + 80, W - 10, top + 105), text, 0, FALSE);
}

void CDlgOdd::DrawFailurePanel(CDC* pDC, const CRect& rc) {
    const COLORREF text = Theme(112);
    DrawTicketText(pDC, TicketText(7745), CRect(12, 0, 200, kHeaderHeight), Theme(111), 1, FALSE);
    const bool bTimeout = m_nResult == TICKET_RESULT_TIMEOUT;
    DrawPngImage(pDC, bTimeout ? GetTicketImages().timeout : GetTicketImages().failure, 40, 50);
    DrawTicketText(pDC, TicketText(7748), CRect(100, 45, rc.right - 10, 70), text, 1, FALSE);
    if (bTimeout) {
        DrawTicketText(pDC, TicketText(7742), CRect(100, 72, rc.right - 10, 94), text, 0, FALSE);
        int y = 96;
        DrawTicketText(pDC, TicketText(62141), CRect(100, y, rc.right - 10, y + 18), kTimeoutRed, 3, FALSE);
        for (const CString& line : TimeoutHintLines()) {
            y += 18;
            DrawTicketText(pDC, line, CRect(100, y, rc.right - 10, y + 18), TimeoutHintColour(), 3, FALSE);
        }
        return;
    }
    const CString reason = GetServerRetText(m_nResult);
    CRect box(100, 74, rc.right - 20, rc.bottom - 60);
    if (reason.GetLength() > 15) {
        CFont* old = pDC->SelectObject(&m_fonts[3]);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(text);
        pDC->DrawText(reason, &box, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
        pDC->SelectObject(old);
    } else {
        DrawTicketText(pDC, reason, CRect(100, 74, rc.right - 20, 96), text, 0, FALSE);
    }
}

// ---- mouse -----------------------------------------------------------------------------------------------------

LRESULT CDlgOdd::OnNcHitTest(CPoint point) {
    CPoint pt = point;
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(pt) && !m_rcClose.PtInRect(pt) && HitTest(pt) < 0)
        return HTCAPTION;
    return CDialog::OnNcHitTest(point);
}

BOOL CDlgOdd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (nHitTest == HTCLIENT && m_nState == TICKET_STATE_INPUT && !m_bModify) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        const int code = HitTest(point);
        if (code == 1 || code == 2) {
            ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
            return TRUE;
        }
    }
    return IBaseSkinDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CDlgOdd::OnMouseMove(UINT nFlags, CPoint point) {
    IBaseSkinDialog::OnMouseMove(nFlags, point);
    if (m_nHotItem < 0) {
        const int code = HitTest(point);
        if (m_nHotCode == 52 && code != 52)
            KillTimer(TICKET_TIMER_LOTS_HELD);
        m_nHotCode = code;
    }
}

void CDlgOdd::OnLButtonDown(UINT nFlags, CPoint point) {
    IBaseSkinDialog::OnLButtonDown(nFlags, point);
    m_nPressedCode = HitTest(point);
    if (m_nState != TICKET_STATE_INPUT)
        return;
    SetTimer(TICKET_TIMER_REPEAT, 300);
    if (m_nPressedCode == 52)
        SetTimer(TICKET_TIMER_LOTS_HELD, 100);
    if (m_nPressedCode >= 50 && m_nPressedCode <= 57) {
        // The arrow's box takes the keys before it steps, so the stepped value is wholly selected in the box the
        // trader types into next (the pending page's lots arrow left them in the price box: "1" went there).
        CTradeEdit2* const boxes[] = {&m_editPrice, &m_editLots, &m_editStopLoss, &m_editTakeProfit};
        CTradeEdit2* box = boxes[(m_nPressedCode - 50) / 2];
        if (box->m_hWnd && box->IsWindowVisible() && box->IsWindowEnabled() && ::GetFocus() != box->m_hWnd)
            GotoDlgCtrl(box);
        OnTimer(TICKET_TIMER_REPEAT);
    }
}

void CDlgOdd::OnLButtonUp(UINT nFlags, CPoint point) {
    KillTimer(TICKET_TIMER_REPEAT);
    const int code = m_nPressedCode;
    m_nPressedCode = -1;
    if (m_nState == TICKET_STATE_INPUT && !m_bModify && code == HitTest(point) && (code == 1 || code == 2) &&
        code - 1 != m_nOrderType)
        SwitchMode(code - 1);
    IBaseSkinDialog::OnLButtonUp(nFlags, point);
}

void CDlgOdd::SwitchMode(int nOrderType) {
    // The market page's price input holds the deviation: a pending price typed or stepped before comes back with its
    // tab; a default comes back fresh from the market of that moment.
    if (m_nOrderType == 1 && nOrderType == 0 && m_editPrice.m_hWnd) {
        m_strKeptPendingPrice.Empty();
        if (m_bPendingPriceTyped)
            m_editPrice.GetWindowText(m_strKeptPendingPrice);
    }
    m_nOrderType = nOrderType;
    ConfigurePriceInput();
    // The stops stay as they are on either page: no tab fills or arms a level the trader did not type or switch on.
    if (nOrderType == 0) {
        ApplyRememberedInputs(TRUE, FALSE);
        ConfigureSlTpInputs();
        OnSideRadio(m_nDirection == 1);
    } else {
        ApplyRememberedInputs(FALSE, FALSE);
        ConfigureSlTpInputs();
        m_nPendingKind = m_nDirection == 1 ? 0 : 1;
        OnKindRadio(m_nPendingKind);
        if (!m_strKeptPendingPrice.IsEmpty() && m_editPrice.m_hWnd) {
            m_editPrice.SetWindowTextW(m_strKeptPendingPrice);
            m_bPendingPriceTyped = TRUE;
        }
    }
    ShowControlsForState();
    // Each page gives the keys to its first box however it is reached (a tab, the result page's 继续下单, an
    // opening): the pending page's price, the market page's lots. Left where they were, "3.2" after a click on the
    // pending tab went into the lots.
    if (m_hWnd && IsWindowVisible())
        FocusFirstInput();
    Invalidate();
}

// ---- language and skin -----------------------------------------------------------------------------------------

void CDlgOdd::UpdateLang() {
    const CString oldNotSet = m_strNotSet;
    m_strNotSet = TicketText(43141);
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    if (m_toolTip.m_hWnd)
        m_toolTip.UpdateTipText(TicketText(31018), this, kToolId);
    m_radioBuy.SetWindowText(TicketText(12033));
    m_radioSell.SetWindowText(TicketText(12036));
    m_buttonLogin.SetWindowText(TicketText(64760));
    for (int k = 0; k < 4; ++k)
        m_radioKind[k].SetWindowText(TicketText((k % 2) == 0 ? 12033 : 12036));
    m_chkStopLoss.SetWindowText(TicketText(46162));
    m_chkTakeProfit.SetWindowText(TicketText(46165));
    m_chkPoints.SetWindowText(TicketText(46168));
    RebuildProductList();
    if (m_bModify) {
        CString caption;
        caption.Format(u"%s #%d", TicketText(46201).Left(4), static_cast<int>(m_modOrder.id));
        SetWindowText(caption);
    } else {
        SetWindowText(TicketText(46207));
    }
    const int validity = m_comboValidity.GetCurSel();
    m_comboValidity.ResetContent();
    m_comboValidity.AddString(TicketText(62512));
    m_comboValidity.AddString(TicketText(62515));
    m_comboValidity.SetCurSel(validity);
    // An input without a level shows the not-set words of the new language; a typed level stays, its switch on or
    // off.
    for (CTradeEdit2* edit : {&m_editStopLoss, &m_editTakeProfit}) {
        CString text;
        edit->GetWindowText(text);
        if (ReadStopInput(text, oldNotSet) == StopInput::None)
            edit->SetWindowTextW(m_strNotSet);
    }
    SetActionButtons();
    // A caption set on a drawn control shows at its next paint: each is repainted now, so an open ticket speaks the
    // new language at once.
    for (CWnd* wnd : std::initializer_list<CWnd*>{&m_radioBuy, &m_radioSell, &m_radioKind[0], &m_radioKind[1],
                                                  &m_radioKind[2], &m_radioKind[3], &m_chkStopLoss, &m_chkTakeProfit,
                                                  &m_chkPoints, &m_buttonLogin, &m_comboProduct, &m_comboValidity})
        wnd->Invalidate();
    Invalidate();
}

void CDlgOdd::UpdateSubmitImage() {
    if (!m_buttonSubmit.m_hWnd)
        return;
    const bool bWhite = CConfig::GetInstance()->IsWhiteTheme();
    UINT image = bWhite ? 640 : 645;
    if (m_nState == TICKET_STATE_INPUT) {
        const bool bBuy = m_nOrderType == 0 ? m_radioBuy.IsChecked() : (m_nPendingKind == 0 || m_nPendingKind == 2);
        image = bBuy ? 121 : 122;
        if (bWhite)
            image -= 2;
    }
    m_buttonSubmit.m_Image.SetImage(image, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonLogin.m_Image.SetImage(image, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonSubmit.Invalidate();
    m_buttonLogin.Invalidate();
}

void CDlgOdd::ApplySkin() {
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    for (CMySkinRadioButton* radio :
         {&m_radioBuy, &m_radioSell, &m_radioKind[0], &m_radioKind[1], &m_radioKind[2], &m_radioKind[3]}) {
        radio->m_clrFill = Theme(107);
        radio->m_clrText = Theme(112);
        radio->m_clrDisabledText = RGB(255, 255, 255);
        radio->Invalidate();
    }
    m_radioSell.m_clrHighlight = Theme(121);
    m_radioBuy.m_clrHighlight = Theme(120);
    const bool bWhite = CConfig::GetInstance()->IsWhiteTheme();
    // The check marks of the skin: a box, and a tick in it while the switch is on.
    m_bmpChecks.DeleteObject();
    const BOOL bChecks = m_bmpChecks.LoadBitmap(bWhite ? kCheckImagesLight : kCheckImagesDark);
    for (CMySkinCheckBox* box : {&m_chkStopLoss, &m_chkTakeProfit, &m_chkPoints}) {
        box->m_clrBk = Theme(107);
        box->m_clrFill = Theme(107);
        box->m_clrText = Theme(112);
        box->m_clrBoxText = Theme(112);
        box->m_ImageList.DeleteImageList();
        if (bChecks && box->m_ImageList.Create(14, 14, ILC_COLOR24 | ILC_MASK, 2, 2))
            box->m_ImageList.Add(&m_bmpChecks, RGB(255, 0, 255));
        box->Invalidate();
    }
    for (CPngButtonEx& preset : m_buttonLotPreset) {
        preset.m_clrBk = Theme(19);
        preset.m_Image.SetImage(bWhite ? 586 : 637, 2, IMAGEOBJ_HORZ, u"png");
        // White captions would vanish on the white skin's light preset face.
        preset.m_clrText = bWhite ? RGB(0, 0, 0) : RGB(255, 255, 255);
    }
    m_buttonCancel.m_Image.SetImage(bWhite ? 641 : 644, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonStatus.m_Image.SetImage(bWhite ? 640 : 645, 3, IMAGEOBJ_HORZ, u"png");
    for (CPngButtonEx* button : {&m_buttonSubmit, &m_buttonLogin, &m_buttonCancel, &m_buttonStatus}) {
        button->m_clrText = bWhite ? RGB(0, 0, 0) : RGB(255, 255, 255);
        button->m_clrBk = bWhite ? RGB(255, 255, 255) : RGB(0, 0, 0);
    }
    UpdateSubmitImage();
    m_buttonMore.m_Image.SetImage(691 + (m_bExpanded ? 0 : 2) + (bWhite ? 1 : 0), 3, IMAGEOBJ_HORZ, u"png");
    m_buttonMore.m_clrBk = Theme(107);
    // The lists keep the light face of the ticket's inputs in both themes.
    m_comboProduct.SetSkin(CTradeComboboxEx::kSkinLight);
    m_comboValidity.SetSkin(CTradeComboboxEx::kSkinLight);
    // A button draws its new images and colours only when it paints: each is repainted now, the open ticket
    // shows the new skin whole at once.
    for (CPngButtonEx& preset : m_buttonLotPreset)
        preset.Invalidate();
    for (CPngButtonEx* button : {&m_buttonCancel, &m_buttonStatus, &m_buttonMore})
        button->Invalidate();
    Invalidate();
}
