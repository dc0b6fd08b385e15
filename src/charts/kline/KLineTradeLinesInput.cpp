// The trade lines' mouse: hover with handles and tip, the chooser for overlapping lines, pick-up and drop of a
// level (the drop opens the trading module's dialog preset with the price under the mouse), label moves by the
// handles, and the menus of the label buttons. A line is dropped by a second click, or by the release of a press that
// dragged it; Esc, a right click, a box that takes the pointer or the lines' rebuild put it back.
//
// What the screen shows beside the layers is kept equal to what DrawDirect would draw from the flags: the handles
// while a line is hot (not in a label move), the preview while a line is picked up for a price move. Every
// change of those flags either draws or erases the mark itself (NOT-XOR / XOR: drawing twice restores the
// pixels) or invalidates layer 1, whose repaint wipes the marks in the repainted part and has DrawDirect draw
// what the flags say there.

#include <algorithm>

#include "charts/kline/ChartPaint.h"
#include "charts/kline/KLineTradeLines.h"
#include "charts/kline/KLineTradeLinesShared.h"
#include "charts/kline/KLineWnd.h"
#include "core/LangPublic.h"
#include "core/PriceMath.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kDirectLayer = -1;
constexpr UINT_PTR kTipTool = 1;
constexpr int kTipHalf = 100;
constexpr UINT kTextTipHandle = 33475;
constexpr UINT kTextTipLine = 33466;
constexpr UINT kTextPositionLine = 16003;
constexpr UINT kTextOrderLine = 16009;
constexpr UINT kTextBuy = 23413;
constexpr UINT kTextSell = 23410;
constexpr UINT kTextStopLoss = 30015;
constexpr UINT kTextTakeProfit = 30018;
// The line menus' words: 删除挂单, 市价平仓, 修改止盈止损, 位置 and its 左, 中, 右.
constexpr UINT kTextCancelOrder = 65363;
constexpr UINT kTextCloseAtMarket = 65364;
constexpr UINT kTextModifyStops = 65365;
constexpr UINT kTextLabelSlot = 65366;
constexpr UINT kTextSlotLeft = 65367;
constexpr UINT kTextSlotMiddle = 65368;
constexpr UINT kTextSlotRight = 65369;
// Line menu commands.
constexpr UINT kCmdCancelOrClose = 1;
constexpr UINT kCmdModify = 2;
constexpr UINT kCmdSlotLeft = 4; // 4, 5, 6: label slot 0, 1, 2
// A press that moves the pointer further than this before its release drags the line (pixels, either way).
constexpr int kDragThreshold = 3;

CBullionTraderDlg* Controller() {
    return dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
}

CString LevelText(const TradeLineItem& item) {
    if (item.nKind == TRADE_LINE_POSITION_SL || item.nKind == TRADE_LINE_ORDER_SL)
        return LoadLangText(kTextStopLoss);
    if (item.nKind == TRADE_LINE_POSITION_TP || item.nKind == TRADE_LINE_ORDER_TP)
        return LoadLangText(kTextTakeProfit);
    return LoadLangText(item.nDirection == 1 ? kTextBuy : kTextSell);
}

bool InButton(int nBoxLeft, int nBoxTop, int nBoxBottom, int x, int y) {
    return x >= nBoxLeft + 1 && x < nBoxLeft + 19 && y >= nBoxTop + 1 && y < nBoxBottom - 1;
}

bool InsideInclusive(const RECT& rc, int x, int y) {
    return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
}

// The label-position submenu with the current slot checked.
HMENU SlotMenu(int nSlot) {
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, kCmdSlotLeft, LoadLangText(kTextSlotLeft));
    sub.AppendMenu(MF_STRING, kCmdSlotLeft + 1, LoadLangText(kTextSlotMiddle));
    sub.AppendMenu(MF_STRING, kCmdSlotLeft + 2, LoadLangText(kTextSlotRight));
    if (nSlot >= 0 && nSlot <= 2)
        sub.CheckMenuItem(kCmdSlotLeft + static_cast<UINT>(nSlot), MF_BYCOMMAND | MF_CHECKED);
    return sub.Detach();
}

} // namespace

CString CKLineTradeLines::s_strLastTip;

// ---- hit tests -----------------------------------------------------------------------------------------------

TradeLineItem* CKLineTradeLines::HitLabelButton(int x, int y) {
    // Labels drawn over each other (lines close in price on a low chart): the one drawn last, on top, is the one the
    // trader sees under the pointer and takes the click.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it)
        if (InButton((*it)->nBoxLeft, (*it)->nBoxTop, (*it)->nBoxBottom, x, y))
            return it->get();
    return nullptr;
}

TradeLineAverage* CKLineTradeLines::HitAverageButton(int x, int y) {
    for (TradeLineAverage* average : {&m_buyAverage, &m_sellAverage})
        if (InButton(average->nBoxLeft, average->nBoxTop, average->nBoxBottom, x, y))
            return average;
    return nullptr;
}

bool CKLineTradeLines::HitsLine(const TradeLineItem& item, int x, int y) const {
    return InsideInclusive(m_rcPlot, x, y) && IsInBand(PriceToY(item.dPrice)) && std::abs(y - item.nLineY) <= 2 &&
           x >= item.nLabelX;
}

TradeLineItem* CKLineTradeLines::HitLine(int x, int y) {
    for (const auto& item : m_lines)
        if (HitsLine(*item, x, y)) {
            s_dragItem = *item;
            return item.get();
        }
    return nullptr;
}

bool CKLineTradeLines::OnHandle(const TradeLineItem& item, int x, int y, int nGrow) const {
    const POINT pt{x, y};
    return TradeLineHandle(item, false, nGrow).PtInRect(pt) || TradeLineHandle(item, true, nGrow).PtInRect(pt);
}

TradeLineItem* CKLineTradeLines::FindListed(std::uint32_t nId, std::uint16_t nKind) {
    for (const auto& item : m_lines)
        if (item->nId == nId && item->nKind == nKind)
            return item.get();
    return nullptr;
}

// ---- helpers -------------------------------------------------------------------------------------------------

POINT CKLineTradeLines::ToScreen(int x, int y) const {
    CVirtualScreen* screen = m_pKLine ? m_pKLine->m_pScreen : nullptr;
    if (!screen)
        return POINT{x, y};
    CPoint pt = screen->WndToClient(m_pKLine, POINT{x, y});
    screen->ClientToScreen(&pt);
    return pt;
}

void CKLineTradeLines::ClipToPlot(bool bLineOnly) {
    CVirtualScreen* screen = m_pKLine ? m_pKLine->m_pScreen : nullptr;
    if (!screen)
        return;
    RECT rc = ComputePlotRect();
    if (bLineOnly) {
        const int y = PriceToY(s_dragItem.dPrice);
        rc = RECT{rc.left + kTradeLineBoxWidth, y, rc.right - kTradeLineBoxWidth, y};
    }
    const POINT tl = ToScreen(rc.left, rc.top);
    const POINT br = ToScreen(rc.right, rc.bottom);
    const RECT clip{tl.x, tl.y, br.x, br.y};
    ClipCursor(&clip);
}

void CKLineTradeLines::InvalidateButton(const TradeLineItem& item) {
    if (!m_pKLine || !m_pKLine->m_pScreen)
        return;
    const RECT rc{item.nBoxLeft + 1, item.nBoxTop + 1, item.nBoxLeft + 19, item.nBoxBottom - 1};
    m_pKLine->m_pScreen->InvalidateWnd(1, m_pKLine, &rc);
}

void CKLineTradeLines::ClearButtonHover() {
    if (m_nButtonKind == 0 && m_nButtonId == 0)
        return;
    TradeLineItem* item = FindListed(m_nButtonId, m_nButtonKind);
    m_nButtonKind = 0;
    m_nButtonId = 0;
    if (item)
        InvalidateButton(*item);
}

UINT CKLineTradeLines::TrackMenu(CMenu* pMenu, POINT ptScreen) {
    CWnd* owner = m_pKLine ? m_pKLine->m_pScreen : nullptr;
    return static_cast<UINT>(
        pMenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, ptScreen.x, ptScreen.y, owner));
}

void CKLineTradeLines::DrawShifted(CDC* pDC, const TradeLineItem& item, int dx, int dy) {
    TradeLineItem copy = item;
    copy.bFrozenY = 1;
    copy.nLabelX += dx;
    copy.nEndX += dx;
    const int gap = copy.nEndY - copy.nLineY;
    copy.nLineY += dy;
    copy.nEndY += dy;
    // An end that leaves the plot is held at its edge; the other end keeps the vertical distance.
    const int top = m_rcPlot.top + 1;
    const int bottom = m_rcPlot.bottom - 1;
    if (copy.nLineY < top || copy.nLineY > bottom) {
        copy.nLineY = std::clamp(copy.nLineY, top, std::max(top, bottom));
        copy.nEndY = copy.nLineY + gap;
    } else if (copy.nEndY < top || copy.nEndY > bottom) {
        copy.nEndY = std::clamp(copy.nEndY, top, std::max(top, bottom));
        copy.nLineY = copy.nEndY - gap;
    }
    DrawLine(pDC, copy, kTradeLinePreviewColour, true);
}

void CKLineTradeLines::UpdateTip(bool bOn, int x, int y) {
    CString text;
    RECT tool{};
    if (bOn && InsideInclusive(m_rcPlot, x, y)) {
        if (OnHandle(s_dragItem, x, y, 0)) {
            text = CTextRes::GetInstance()->LoadStringW(kTextTipHandle);
            m_bTipOnHandle = 1;
        } else if (s_dragItem.nKind != TRADE_LINE_POSITION) {
            text = CTextRes::GetInstance()->LoadStringW(kTextTipLine);
        }
        if (!text.IsEmpty() && m_pKLine && m_pKLine->m_pScreen) {
            const POINT origin = m_pKLine->m_pScreen->GetWndOrigin(m_pKLine);
            tool = RECT{x - kTipHalf + origin.x, y - kTipHalf + origin.y, x + kTipHalf + origin.x,
                        y + kTipHalf + origin.y};
        }
    }
    if (text != s_strLastTip && m_pKLine)
        SetChartTip(m_pToolTip, m_pKLine->m_pScreen, kTipTool, text, tool);
    s_strLastTip = text;
}

// ---- mouse ---------------------------------------------------------------------------------------------------

int CKLineTradeLines::OnMouseMove(int x, int y) {
    m_bTipOnHandle = 0;
    CVirtualScreen* screen = m_pKLine ? m_pKLine->m_pScreen : nullptr;
    CDC* pDC = screen ? screen->GetWndDC(kDirectLayer, m_pKLine) : nullptr;
    if (!pDC)
        return 0;

    ClearButtonHover();
    if (TradeLineItem* item = HitLabelButton(x, y)) {
        m_nButtonKind = item->nKind;
        m_nButtonId = item->nId;
        InvalidateButton(*item);
    }

    if (!m_bPickedUp) {
        if (HitLine(x, y)) {
            // The handles stay drawn while the pointer moves along the same line; drawn again they would vanish.
            const bool same = m_bHandlesShown && m_bLineHot && m_current.nId == s_dragItem.nId &&
                              m_current.nKind == s_dragItem.nKind && m_current.nLineY == s_dragItem.nLineY &&
                              m_current.nLabelX == s_dragItem.nLabelX && m_current.nEndX == s_dragItem.nEndX;
            if (!same) {
                if (m_bHandlesShown && m_bLineHot)
                    DrawHandles(pDC, m_current);
                m_current = s_dragItem;
                DrawHandles(pDC, m_current);
            }
            m_bLineHot = 1;
            m_bHandlesShown = 1;
            UpdateTip(true, x, y);
        } else {
            if (m_bLineHot) {
                if (m_bHandlesShown)
                    DrawHandles(pDC, m_current);
                m_bLineHot = 0;
                UpdateTip(false, x, y);
            }
            if (m_bHandlesShown) {
                InvalidateLines();
                m_bHandlesShown = 0;
            }
        }
    } else {
        pDC->SetROP2(R2_NOTXORPEN);
        if (m_bLabelMove) {
            if (TradeLineItem* item = FindListed(s_dragItem.nId, s_dragItem.nKind)) {
                const RECT plot = ComputePlotRect();
                item->bCustomLabel = 1;
                item->fLabelFraction = static_cast<float>(DivideRounded(2, x, plot.right - plot.left));
                const int itemY = PriceToY(item->dPrice);
                const RECT strip{plot.left, itemY - 10, plot.right, itemY + 10};
                screen->InvalidateWnd(1, m_pKLine, &strip);
            }
        } else {
            if (m_bPreviewShown)
                DrawShifted(pDC, m_current, m_ptCurrent.x - m_ptPickUp.x, m_ptCurrent.y - m_ptPickUp.y);
            m_ptCurrent = POINT{x, y};
            DrawShifted(pDC, m_current, x - m_ptPickUp.x, y - m_ptPickUp.y);
        }
        pDC->SetROP2(R2_COPYPEN);
        if (m_bHandlesShown && !m_bLabelMove) {
            DrawHandles(pDC, m_current);
            m_bHandlesShown = 0;
        }
        UpdateTip(false, x, y);
        m_bPreviewShown = 1;
    }
    screen->ReleaseWndDC(kDirectLayer, pDC);
    return m_bLineHot || m_bPickedUp ? 1 : 0;
}

int CKLineTradeLines::ChooseLine(int x, int y) {
    CMenu menu;
    menu.CreatePopupMenu();
    std::vector<const TradeLineItem*> candidates;
    for (const auto& item : m_lines) {
        if (item->nKind == TRADE_LINE_POSITION || !HitsLine(*item, x, y))
            continue;
        candidates.push_back(item.get());
        CString text;
        text.Format(u"%s|%s|%0.2f|#%d",
                    LoadLangText(item->nKind <= TRADE_EVENT_POSITION ? kTextPositionLine : kTextOrderLine),
                    LevelText(*item), item->dLots, static_cast<int>(item->nId));
        menu.AppendMenu(MF_STRING, candidates.size(), text);
    }
    if (candidates.size() < 2)
        return 2;
    // The list may change while the menu is open: the chosen line is copied by its place only when it is still
    // the same line.
    std::vector<TradeLineItem> copies;
    for (const TradeLineItem* item : candidates)
        copies.push_back(*item);
    const UINT command = TrackMenu(&menu, ToScreen(x, y));
    if (command == 0 || command > copies.size())
        return 0;
    s_dragItem = copies[command - 1];
    m_current = s_dragItem;
    return 3;
}

int CKLineTradeLines::OnLButtonDown(int x, int y) {
    if (!m_bLineHot) {
        if (TradeLineItem* item = HitLabelButton(x, y)) {
            ShowLineMenu(item);
            return 1;
        }
        if (TradeLineAverage* average = HitAverageButton(x, y)) {
            ShowAverageMenu(average);
            return 1;
        }
    }
    m_ptPickUp = m_ptCurrent = POINT{x, y};
    if (!m_bLineHot)
        return 0;
    // The chooser is offered when a line is to be picked up; a drop belongs to the line already picked up, whatever
    // lines lie under the mouse.
    const bool pickUp = m_nClickCount % 2 == 0;
    if (pickUp && ChooseLine(x, y) == 0) {
        // Nothing chosen: nothing stays hot, and the repaint takes the handles away.
        m_bPickedUp = 0;
        m_bPreviewShown = 0;
        m_bLabelMove = 0;
        m_bLineHot = 0;
        m_bHandlesShown = 0;
        ClipCursor(nullptr);
        InvalidateLines();
        return 1;
    }
    ++m_nClickCount;
    if (pickUp) {
        if (OnHandle(s_dragItem, x, y, 1)) {
            m_bLabelMove = 1;
        } else {
            m_bLabelMove = 0;
            if (s_dragItem.nKind == TRADE_LINE_POSITION) {
                --m_nClickCount; // the open price of a position does not move
                return 1;
            }
        }
        ClipToPlot(m_bLabelMove != 0);
        m_bPickedUp = 1;
        return 1;
    }
    DropLine(x, y);
    return 1;
}

void CKLineTradeLines::DropLine(int x, int y) {
    const double price = m_pKLine ? static_cast<double>(m_pKLine->YToValue(y, 0)) : 0.0;
    if (m_bLabelMove) {
        if (TradeLineItem* item = FindListed(s_dragItem.nId, s_dragItem.nKind)) {
            const RECT plot = ComputePlotRect();
            item->bCustomLabel = 1;
            item->fLabelFraction = static_cast<float>(DivideRounded(2, x, plot.right - plot.left));
        }
    }
    const bool priceMove = !m_bLabelMove;
    const TradeLineItem dropped = m_current;
    m_bLabelMove = 0;
    m_bPickedUp = 0;
    m_bPreviewShown = 0;
    m_bLineHot = 0;
    m_bHandlesShown = 0;
    ClipCursor(nullptr);
    InvalidateLines();
    if (priceMove && m_pKLine)
        if (CBullionTraderDlg* controller = Controller())
            controller->OpenSlTpFromChart(m_pKLine->m_nId, dropped.nId, dropped.nKind, price);
}

int CKLineTradeLines::OnLButtonUp(int x, int y) {
    if (!m_bLineHot)
        return 0;
    if (!m_bPickedUp) {
        InvalidateLines();
        return 1;
    }
    // A press that dragged the line: the release is its drop. A release the pointer did not make (a box took the
    // pointer while the button was down) puts the line back.
    if (x < 0 && y < 0) {
        CancelPickUp();
        return 1;
    }
    if (std::abs(x - m_ptPickUp.x) > kDragThreshold || std::abs(y - m_ptPickUp.y) > kDragThreshold) {
        ++m_nClickCount;
        DropLine(x, y);
    }
    return 1;
}

int CKLineTradeLines::OnRButtonUp(int, int) {
    return CancelPickUp() ? 1 : 0;
}

bool CKLineTradeLines::OnEscape() {
    return m_bPickedUp && CancelPickUp();
}

void CKLineTradeLines::OnMouseEnter() {
    if (m_bPickedUp)
        ClipToPlot(false);
}

int CKLineTradeLines::OnSetCursor() {
    int cursor = -1;
    if (m_bLabelMove || m_bTipOnHandle)
        cursor = kTradeLineCursorSelect;
    else if (m_bPickedUp)
        cursor = kTradeLineCursorMove;
    else if (m_bLineHot && m_current.nKind != TRADE_LINE_POSITION)
        cursor = kTradeLineCursorHover;
    if (cursor < 0)
        return 0;
    HCURSOR handle = g_tradeLineCursors[cursor];
    SetCursor(handle ? handle : LoadCursor(nullptr, IDC_ARROW));
    return 1;
}

// ---- menus ---------------------------------------------------------------------------------------------------

void CKLineTradeLines::ShowLineMenu(TradeLineItem* pItem) {
    // The item may go while the menu is open (a trade event): it is looked up again by its key afterwards.
    const std::uint32_t id = pItem->nId;
    const std::uint16_t kind = pItem->nKind;
    CMenu menu;
    menu.CreatePopupMenu();
    if (kind == TRADE_LINE_ORDER)
        menu.AppendMenu(MF_STRING, kCmdCancelOrClose, LoadLangText(kTextCancelOrder));
    if (kind == TRADE_LINE_POSITION)
        menu.AppendMenu(MF_STRING, kCmdCancelOrClose, LoadLangText(kTextCloseAtMarket));
    menu.AppendMenu(MF_STRING, kCmdModify, LoadLangText(kTextModifyStops));
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(SlotMenu(pItem->nLabelSlot)), LoadLangText(kTextLabelSlot));
    const UINT command = TrackMenu(&menu, ToScreen(pItem->nBoxLeft + 1, pItem->nBoxBottom));
    const int code = m_pKLine ? m_pKLine->m_nId : 0;
    switch (command) {
    case kCmdCancelOrClose:
        if (CBullionTraderDlg* controller = Controller())
            controller->CancelOrderFromChart(code, id, kind);
        break;
    case kCmdModify:
        if (CBullionTraderDlg* controller = Controller())
            controller->OpenOrderEditFromChart(code, id, kind);
        break;
    case kCmdSlotLeft:
    case kCmdSlotLeft + 1:
    case kCmdSlotLeft + 2:
        if (TradeLineItem* item = FindListed(id, kind)) {
            item->nLabelSlot = static_cast<int>(command - kCmdSlotLeft);
            item->bCustomLabel = 0;
            InvalidateLines();
        }
        break;
    default:
        break;
    }
}

void CKLineTradeLines::ShowAverageMenu(TradeLineAverage* pAverage) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(SlotMenu(pAverage->nLabelSlot)), LoadLangText(kTextLabelSlot));
    const UINT command = TrackMenu(&menu, ToScreen(pAverage->nBoxLeft + 1, pAverage->nBoxBottom));
    if (command >= kCmdSlotLeft && command <= kCmdSlotLeft + 2) {
        pAverage->nLabelSlot = static_cast<int>(command - kCmdSlotLeft);
        pAverage->bCustomLabel = 0;
        InvalidateLines();
    }
}
