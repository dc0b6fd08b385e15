// The close-position dialog's batch mode: the product and side choices, the grid of the chosen positions (one row
// per open position, keyed by position id), the selection and its totals, edited lots, the band, the batch of
// close orders sent at once, and what came of them.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/ColorManager.h"
#include "core/LogWriter.h"
#include "marketdata/MoneyConversion.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "session/QdConSession.h"
#include "trade/tickets/CurrentQuote.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/TicketImages.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/BullionTradeWnd.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/ServerRetText.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr int kColCheck = 0;
constexpr int kColId = 1;
constexpr int kColLots = 2;
constexpr int kColOpenPrice = 3;
constexpr int kColProfit = 4;
constexpr int kGridBodyText = 98;      // theme entry of a styled grid's body text
constexpr int kGridSelectedBack = 100; // theme entry of a styled grid's selected cells
constexpr int kImageSelected = 0;
constexpr int kImageUnselected = 1;
constexpr int kDefaultBatchRange = 100;
constexpr COLORREF kProfitUp = RGB(0, 250, 0);
constexpr COLORREF kProfitDown = RGB(250, 0, 0);
constexpr COLORREF kSentRow = RGB(140, 140, 140);
constexpr int kOutcomeBarWidth = 4; // the bar that shows where a scrolled outcome's view is
// The page's words of the batch's outcome.
constexpr UINT kTextClosedCount = 63671;  // "已平仓%d笔：%s"
constexpr UINT kTextClosedItem = 63672;   // "#%s %.2f手"
constexpr UINT kTextRefusedCount = 63673; // "%d笔被拒绝：%s"
constexpr UINT kTextRefusedItem = 63674;  // "#%s %s"

int CellImage(const CtrlDll::CGridCtrl2& grid, int row) {
    const CGridCellBase* cell = grid.GetCell(row, kColCheck);
    return cell ? cell->GetImage() : kImageUnselected;
}

void SetCellImage(CtrlDll::CGridCtrl2& grid, int row, int image) {
    if (CGridCellBase* cell = grid.GetCell(row, kColCheck))
        cell->SetImage(image);
}

CString PositionKeyOf(LPARAM data) {
    CString key;
    key.Format(u"%u", static_cast<unsigned>(data));
    return key;
}

// The outcome's lines broken between its items (after ", ") and at its own line breaks only, so that an item ("#8001
// 0.05手") stays whole on its line; an item wider than the line is left to the word break.
CString WrapAtItems(CDC* pDC, const CString& text, int width) {
    CString wrapped;
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find(u'\n', start);
        if (end < 0)
            end = text.GetLength();
        const CString paragraph = text.Mid(start, end - start);
        CString line;
        int from = 0;
        while (from < paragraph.GetLength()) {
            const int comma = paragraph.Find(u", ", from);
            const int next = comma < 0 ? paragraph.GetLength() : comma + 2;
            const CString item = paragraph.Mid(from, next - from);
            if (!line.IsEmpty() && pDC->GetTextExtent(line + CString(item).TrimRight()).cx > width) {
                wrapped += CString(line).TrimRight() + u"\n";
                line.Empty();
            }
            line += item;
            from = next;
        }
        wrapped += line;
        if (end < text.GetLength())
            wrapped += u"\n";
        start = end + 1;
    }
    return wrapped;
}

} // namespace

// ---- opening and choices ---------------------------------------------------------------------------------------

void CDlgPingCang::OpenBatchClose(const std::string& code, BOOL bBuySide) {
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    if (m_hWnd)
        PostMessage(WM_SIZE, 0, 0);
    m_bBatch = TRUE;
    m_bSuccess = TRUE;
    m_nResult = 0;
    m_bBuySide = bBuySide ? TRUE : FALSE;
    if (m_radioBuyPositions.m_hWnd) {
        m_radioBuyPositions.SetCheck(m_bBuySide);
        m_radioSellPositions.SetCheck(!m_bBuySide);
        m_radioBuy.SetCheck(m_bBuySide);
        m_radioSell.SetCheck(!m_bBuySide);
    }
    // A new page: no rows and nothing told yet; closes still in flight keep their marks.
    if (m_grid.m_hWnd)
        m_grid.DeleteNonFixedRows();
    m_rowLots.clear();
    m_batchClosed.clear();
    m_batchRefused.clear();
    m_nSelected = 0;
    m_dBatchProfit = 0;
    if (m_hWnd)
        SetWindowText(TicketText(64935)); // "批量市价平仓"

    m_strBatchCode = code;
    FillProductBoxes();
    OnBatchProductChange();
    SetState(TICKET_STATE_INPUT);
    ShowControlsForState();
    if (m_hWnd)
        Invalidate();
}

void CDlgPingCang::FillProductBoxes() {
    // Each product by its name in the interface's language, as the quote list names it; the code stays behind the
    // entry for the rows and the closes.
    CTradeData* store = CTradeData::GetInstance();
    const std::string chosen = m_strBatchCode;
    m_comboProduct.ResetContent();
    m_comboBatchProduct.ResetContent();
    m_batchCodes.clear();
    int selected = -1;
    for (const auto& [key, product] : store->GetProducts()) {
        if (!product || !product->pSymbol)
            continue;
        const CString name = store->GetSymbolShowName(product->strTradeCode);
        m_comboProduct.AddString(name);
        const int index = m_comboBatchProduct.AddString(name);
        m_comboBatchProduct.SetItemData(index, product->nCodeId);
        m_batchCodes.push_back(product->strTradeCode);
        if (selected < 0 && product->strTradeCode == chosen)
            selected = index;
    }
    if (selected < 0 && !m_batchCodes.empty())
        selected = 0;
    m_comboProduct.SetCurSel(selected);
    m_comboBatchProduct.SetCurSel(selected);
    // No product yet (the trade session coming back): the product asked for stays the one chosen once they come.
    if (selected >= 0)
        m_strBatchCode = m_batchCodes[static_cast<std::size_t>(selected)];
}

bool CDlgPingCang::RefillBatchProductsWhenStale() {
    if (!m_bBatch || m_nState != TICKET_STATE_INPUT)
        return false;
    std::vector<std::string> codes;
    for (const auto& [key, product] : CTradeData::GetInstance()->GetProducts())
        if (product && product->pSymbol)
            codes.push_back(product->strTradeCode);
    if (codes == m_batchCodes)
        return false;
    // Opened while the trade session came back, or the products changed under it: the window shows the products, the
    // rows, the totals and the band of what the store holds now.
    WriteLog(3, u"close dialog: the batch window's products changed (%d, were %d); filled anew",
             static_cast<int>(codes.size()), static_cast<int>(m_batchCodes.size()));
    FillProductBoxes();
    OnBatchProductChange();
    return true;
}

void CDlgPingCang::OnBatchProductChange() {
    const int index = m_comboBatchProduct.GetCurSel();
    if (index >= 0 && index < static_cast<int>(m_batchCodes.size())) {
        m_comboProduct.SetCurSel(index);
        const std::string code = m_batchCodes[static_cast<std::size_t>(index)];
        if (code != m_strBatchCode) {
            // What was told of one product's closes is no part of another's page.
            m_batchClosed.clear();
            m_batchRefused.clear();
            m_nOutcomeScroll = 0;
        }
        m_strBatchCode = code;
    }
    CTradeData* store = CTradeData::GetInstance();
    m_nDigits = store->GetSymbolDigits(m_strBatchCode);
    m_dPointSize = std::pow(10.0, -m_nDigits);
    GetProductCurrentQuote(m_strBatchCode, &m_quotes, m_quote);
    PlaceBatchQuoteRow();
    m_bPriceMoved = FALSE;
    // The range input is bounded, and checked, by the account's range of the batch product.
    const unsigned maximum = RangeMaximum();
    m_editRange.m_dMin = 0;
    m_editRange.m_dMax = maximum;
    m_editRange.m_nDecimals = 0;
    m_editRange.m_bInteger = TRUE;
    CString range;
    range.Format(u"%d", static_cast<int>(std::min<unsigned>(kDefaultBatchRange, maximum)));
    if (m_editRange.m_hWnd)
        m_editRange.SetWindowTextW(range);
    if (m_editLots.m_hWnd) {
        m_editLots.m_dMin = 0;
        m_editLots.m_dMax = 99999999;
    }
    RebuildBatchRows();
    if (m_grid.m_hWnd)
        m_grid.PostMessage(WM_VSCROLL, SB_TOP, 0);
    UpdateBatchBand();
    if (m_hWnd)
        Invalidate();
}

void CDlgPingCang::OnBatchSide(BOOL bBuy) {
    m_bBuySide = bBuy ? TRUE : FALSE;
    m_radioBuyPositions.SetCheck(m_bBuySide);
    m_radioSellPositions.SetCheck(!m_bBuySide);
    m_radioBuy.SetCheck(m_bBuySide);
    m_radioSell.SetCheck(!m_bBuySide);
    RebuildBatchRows();
    UpdateBatchBand();
    GiveKeysToRowsAfterSwitch();
    if (m_hWnd)
        Invalidate();
}

void CDlgPingCang::GiveKeysToRowsAfterSwitch() {
    // A switch (a side radio, the product box) builds the rows anew and keeps their keys cell (GiveKeysCellBack);
    // the keys themselves leave the switch for that cell, so the figure typed next opens its row's editor on screen.
    // Left on a radio they went nowhere, and Enter closed every row whole. With no row, the keys stay where they are.
    if (!m_hWnd || !IsWindowVisible() || !m_grid.m_hWnd || m_grid.GetRowCount() < 2 || !m_grid.IsWindowEnabled())
        return;
    if (::GetFocus() != m_grid.m_hWnd)
        m_grid.SetFocus();
}

void CDlgPingCang::ClearGrid() {
    if (m_grid.m_hWnd)
        m_grid.DeleteNonFixedRows();
    m_rowLots.clear();
    m_sentRows.clear();
    m_batchClosed.clear();
    m_batchRefused.clear();
    m_nSelected = 0;
    m_dBatchProfit = 0;
}

// ---- rows ------------------------------------------------------------------------------------------------------

std::map<std::uint32_t, const ZEP4_CHICANG_INDENT*> CDlgPingCang::BatchPositions() const {
    CTradeData* store = CTradeData::GetInstance();
    const std::uint8_t dir = m_bBuySide ? 1 : 2;
    std::map<std::uint32_t, const ZEP4_CHICANG_INDENT*> rows;
    for (const auto& [key, position] : store->GetPositionRows()) {
        if (!position || position->dir != dir)
            continue;
        const std::string symbol = store->MapSymbolCode(position->symbol.Get());
        if ((symbol.empty() ? std::string(position->symbol.Get()) : symbol) != m_strBatchCode)
            continue;
        rows[static_cast<std::uint32_t>(std::strtoul(CStringToUtf8(position->strPosId).c_str(), nullptr, 10))] =
            position.get();
    }
    return rows;
}

void CDlgPingCang::RebuildBatchRows() {
    if (!m_grid.m_hWnd)
        return;
    const std::map<std::uint32_t, const ZEP4_CHICANG_INDENT*> rows = BatchPositions();
    // Lots being typed in a row's editor stay as typed, and the rows as the trader sees them: they are built anew once
    // the edit is over and its figure taken (WM_CLOSEPOS_CELL_EDITED, WM_CLOSEPOS_BATCH_INPUT). When they differ
    // from those shown, the Enter that ends the edit sends nothing: the new rows are the trader's to see first.
    if (m_grid.m_bEditingCell || EditPending()) {
        m_bRebuildAfterEdit = true;
        std::map<std::uint32_t, double> held;
        for (const auto& [id, position] : rows)
            held[id] = position->volume;
        if (held != m_shownRows && !m_bRowsChangedUnderEdit) {
            WriteLog(3, u"close dialog: the batch rows changed while a row's lots were typed");
            m_bRowsChangedUnderEdit = true;
        }
        UpdateBatchTotals(); // a row whose position went shows no profit, and counts for nothing
        return;
    }
    m_bRebuildAfterEdit = false;
    m_bRowsChangedUnderEdit = false;
    // Selection survives a rebuild by position id; new rows come selected.
    std::map<std::uint32_t, int> images;
    for (int row = 1; row < m_grid.GetRowCount(); ++row)
        images[static_cast<std::uint32_t>(m_grid.GetItemData(row, kColCheck))] = CellImage(m_grid, row);
    // So does the cell that has the keys: the figure typed next goes into the row it went into before the rows came
    // anew (a fill, a stop, a close answered), and into a row that shows when that row's position has gone.
    const KeysCell keys = KeysCellBeforeRebuild();
    m_grid.DeleteNonFixedRows();
    CTradeData* store = CTradeData::GetInstance();
    m_shownRows.clear();
    for (const auto& [id, position] : rows)
        m_shownRows[id] = position->volume;
    std::set<CString> alive;
    for (const auto& [id, position] : rows) {
        const int row = m_grid.InsertRow(u"");
        m_grid.SetItemData(row, kColCheck, static_cast<LPARAM>(id));
        auto known = images.find(id);
        SetCellImage(m_grid, row, known == images.end() ? kImageSelected : known->second);
        m_grid.SetItemText(row, kColId, position->strPosId);
        auto entered = m_rowLots.find(position->strPosId);
        CString lots;
        lots.Format(u"%.2f", entered == m_rowLots.end() ? position->volume : entered->second);
        m_grid.SetItemText(row, kColLots, lots);
        m_grid.SetItemText(row, kColOpenPrice, CBullionTradeWnd::FormatPrice(position->openprice, m_nDigits));
        // Each cell on the grid's own background in the theme's body ink, however it is drawn (a cell left to the
        // default cell's colours showed light when erased and dark when not); selected (Ctrl+A), on the theme's
        // selection fill, which that ink reads on.
        CColorManager* colours = CColorManager::GetInstance();
        for (int col = 0; col < m_grid.GetColumnCount(); ++col) {
            m_grid.SetItemState(row, col, m_grid.GetItemState(row, col) | (col == kColLots ? 0 : GVIS_READONLY));
            m_grid.SetItemBkColour(row, col, m_grid.m_crGridBkColour);
            m_grid.SetItemSelectedBkColour(row, col, colours->GetColor(kGridSelectedBack));
            m_grid.SetItemFgColour(row, col, colours->GetColor(kGridBodyText));
        }
        EnableLotsEdit(row, *position);
        // A row stays marked until the platform answers its close (OnBatchCloseAnswer) or the position goes.
        if (m_sentRows.count(position->strPosId))
            m_grid.SetItemFgColour(row, kColId, kSentRow);
        alive.insert(position->strPosId);
    }
    GiveKeysCellBack(keys);
    // Entered lots leave with their positions; a close in flight whose position the store no longer holds has
    // closed it.
    for (auto it = m_rowLots.begin(); it != m_rowLots.end();)
        it = alive.count(it->first) ? std::next(it) : m_rowLots.erase(it);
    for (auto it = m_sentRows.begin(); it != m_sentRows.end();) {
        if (store->FindPositionObject(it->first)) {
            ++it;
            continue;
        }
        m_batchClosed.emplace_back(it->first, it->second.dLots);
        it = m_sentRows.erase(it);
    }
    UpdateBatchTotals();
    UpdateHeaderState();
}

CDlgPingCang::KeysCell CDlgPingCang::KeysCellBeforeRebuild() const {
    KeysCell keys;
    const CCellID focus = m_grid.GetFocusCell();
    if (focus.row < 1 || focus.row >= m_grid.GetRowCount())
        return keys;
    keys.nRow = focus.row;
    keys.nCol = focus.col >= 0 && focus.col < m_grid.GetColumnCount() ? focus.col : kColLots;
    keys.nPosition = static_cast<std::uint32_t>(m_grid.GetItemData(focus.row, kColCheck));
    const CCellRange chosen = m_grid.GetSelectedCellRange();
    keys.bSelected = chosen.IsValid() && chosen.GetMinRow() == focus.row && chosen.GetMaxRow() == focus.row &&
                     chosen.GetMinCol() == focus.col && chosen.GetMaxCol() == focus.col;
    return keys;
}

void CDlgPingCang::GiveKeysCellBack(const KeysCell& keys) {
    const int rows = m_grid.GetRowCount() - 1;
    if (rows < 1)
        return; // no row to type into: Enter answers that no position is chosen
    // The row of the same position; else the row now where it stood (the last when the rows end before); with no
    // cell before (the window opened on no rows), the first row's lots, as at the window's opening.
    int row = keys.nRow < 1 ? 1 : std::min(keys.nRow, rows);
    for (int r = 1; r <= rows && keys.nRow >= 1; ++r)
        if (static_cast<std::uint32_t>(m_grid.GetItemData(r, kColCheck)) == keys.nPosition) {
            row = r;
            break;
        }
    const int col = keys.nRow < 1 ? kColLots : keys.nCol;
    if (keys.nRow >= 1 && row != keys.nRow)
        WriteLog(3, u"close dialog: the row that had the keys moved or went; the keys are on row %d", row);
    m_grid.SetFocusCell(row, col);
    if (keys.bSelected || keys.nRow < 1)
        m_grid.SetSelectedRange(row, col, row, col, FALSE);
}

void CDlgPingCang::EnableLotsEdit(int nRow, const ZEP4_CHICANG_INDENT& position) {
    CGridCellBase* cell = m_grid.GetCell(nRow, kColLots);
    if (!cell)
        return;
    // The editor keeps every key typed, as the trade windows' boxes do: OnCellEdited reads the text whole and
    // refuses in words what is not lots of two decimals or is above the position's lots. An editor that dropped the
    // keys it did not take turned "0,5" into "05", a close of 5 lots. Its arrows step by the product's lot step
    // between its least lots and the position's.
    GRID_NUMERIC_RANGE arrows;
    arrows.dMin = 0.01;
    arrows.dMax = position.volume;
    arrows.dStep = 0.01;
    const TradeProduct* product = CTradeData::GetInstance()->FindProductByName(m_strBatchCode);
    if (product && product->pSymbol && product->pSymbol->volumeStep > 0) {
        arrows.dMin = std::min(product->pSymbol->minVolume, position.volume);
        arrows.dStep = product->pSymbol->volumeStep;
    }
    cell->SetNumericEdit(1, nullptr, 1, &arrows);
}

void CDlgPingCang::FocusBatchLots() {
    if (!m_grid.m_hWnd || !m_grid.IsWindowVisible() || !m_grid.IsWindowEnabled())
        return;
    if (m_grid.GetRowCount() > 1) {
        m_grid.SetFocusCell(1, kColLots);
        m_grid.SetSelectedRange(1, kColLots, 1, kColLots, TRUE);
    }
    m_grid.SetFocus();
}

void CDlgPingCang::OnPositionsChanged() {
    if (m_bBatch && m_nState == TICKET_STATE_INPUT && !RefillBatchProductsWhenStale())
        RebuildBatchRows();
}

ZEP4_CHICANG_INDENT* CDlgPingCang::PositionOfRow(int nRow) const {
    if (!m_grid.m_hWnd || nRow < 1 || nRow >= m_grid.GetRowCount())
        return nullptr;
    return CTradeData::GetInstance()->FindPositionObject(PositionKeyOf(m_grid.GetItemData(nRow, kColCheck)));
}

BOOL CDlgPingCang::IsRowSelected(int nRow) const {
    return CellImage(m_grid, nRow) == kImageSelected;
}

// ---- selection and totals --------------------------------------------------------------------------------------

void CDlgPingCang::OnGridClick(int nRow, int nCol, bool bDouble) {
    if (!m_bBatch || nCol != kColCheck || nRow < 0 || nRow >= m_grid.GetRowCount())
        return;
    if (nRow == 0) {
        if (!bDouble) {
            const int image = CellImage(m_grid, 0) != kImageSelected ? kImageSelected : kImageUnselected;
            for (int row = 0; row < m_grid.GetRowCount(); ++row)
                SetCellImage(m_grid, row, image);
        }
        UpdateBatchTotals();
        m_grid.Invalidate();
        return;
    }
    if (bDouble || m_nState != TICKET_STATE_INPUT)
        return;
    SetCellImage(m_grid, nRow, IsRowSelected(nRow) ? kImageUnselected : kImageSelected);
    UpdateBatchTotals();
    UpdateHeaderState();
}

void CDlgPingCang::UpdateHeaderState() {
    if (!m_grid.m_hWnd || m_grid.GetRowCount() < 1)
        return;
    int image = kImageSelected;
    for (int row = 1; row < m_grid.GetRowCount(); ++row)
        if (!IsRowSelected(row))
            image = kImageUnselected;
    SetCellImage(m_grid, 0, image);
    m_grid.Invalidate();
}

void CDlgPingCang::UpdateBatchTotals() {
    if (!m_grid.m_hWnd)
        return;
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* product = store->FindProductByName(m_strBatchCode);
    const int side = m_bBuySide ? 1 : 2;
    // A row's lots being typed count as typed: the totals are those Enter would close. A figure the row would refuse
    // closes nothing, and the totals show none.
    int editedRow = -1;
    CString typed;
    if (m_grid.m_bEditingCell && m_grid.m_idEditCell.col == kColLots)
        if (const CWnd* editor = m_grid.GetDlgItem(IDC_GRID_INPLACE_EDIT)) {
            editedRow = m_grid.m_idEditCell.row;
            editor->GetWindowText(typed);
        }
    bool shown = true;
    int selected = 0;
    double lots = 0, profit = 0;
    for (int row = 1; row < m_grid.GetRowCount(); ++row) {
        const ZEP4_CHICANG_INDENT* position = PositionOfRow(row);
        if (!position) {
            // Its position closed (a stop) while lots were typed: the row stays until the edit ends, with no profit,
            // for it has none to close at.
            if (!m_grid.GetItemText(row, kColProfit).IsEmpty()) {
                m_grid.SetItemText(row, kColProfit, CString());
                m_grid.RedrawCell(row, kColProfit);
            }
            continue;
        }
        auto entered = m_rowLots.find(position->strPosId);
        double rowLots = entered == m_rowLots.end() ? position->volume : entered->second;
        bool taken = true;
        if (row == editedRow)
            taken = RowLotsRefusal(*position, typed, rowLots).IsEmpty();
        const double rowProfit = product && taken ? CalcPositionProfit(side, product, position->openprice, rowLots) : 0;
        CString text;
        if (taken)
            text.Format(u"%.2f", rowProfit);
        m_grid.SetItemText(row, kColProfit, text);
        const COLORREF ink = rowProfit > 0.0001 ? kProfitUp : rowProfit < -0.0001 ? kProfitDown : RGB(0, 0, 0);
        COLORREF fill = m_grid.GetItemBkColour(row, kColProfit);
        if (fill == GRID_CLR_DEFAULT)
            fill = m_grid.m_crGridBkColour;
        // Legible on the row's fill and, the row selected, on the selection's (both light or both dark in a skin:
        // the ink made legible on the second still reads on the first).
        const COLORREF chosenFill = CColorManager::GetInstance()->GetColor(kGridSelectedBack);
        m_grid.SetItemFgColour(row, kColProfit, LegibleOnFill(LegibleOnFill(ink, fill), chosenFill));
        m_grid.RedrawCell(row, kColProfit);
        if (!IsRowSelected(row))
            continue;
        ++selected;
        shown = shown && taken;
        lots += rowLots;
        profit += rowProfit;
    }
    m_nSelected = selected;
    m_bBatchTotalsShown = shown;
    if (product)
        m_dBatchProfit = profit;
    FitGridColumns(); // the figures may have grown
    CString total;
    if (shown)
        total.Format(u"%.2f", lots);
    if (m_editLots.m_hWnd)
        m_editLots.SetWindowTextW(total);
    if (m_hWnd)
        Invalidate();
}

void CDlgPingCang::UpdateBatchBand() {
    // The band of the range the closes go out with (the account's), not of the hidden range input.
    CloseBand(m_dBandLow, m_dBandHigh);
}

// ---- edited lots -----------------------------------------------------------------------------------------------

CString CDlgPingCang::RowLotsRefusal(const ZEP4_CHICANG_INDENT& position, const CString& typed, double& dLots) {
    dLots = 0;
    // The cell is read whole, as the lots are shown (two decimals): "0.10.01" is refused, never taken for 0.10.
    constexpr int kLotDecimals = 2;
    CString refusal = TypedNumberRefusal(typed, kLotDecimals, TEXT_BOX_LOTS);
    if (!refusal.IsEmpty())
        return refusal;
    const double value = TypedNumberOrZero(typed);
    if (value > position.volume + 0.0001)
        return TicketText(31348);
    const std::string symbol = CTradeData::GetInstance()->MapSymbolCode(position.symbol.Get());
    if (!CheckLotStep(symbol.empty() ? std::string(position.symbol.Get()) : symbol, value, false))
        return TicketText(31351);
    dLots = value;
    return refusal;
}

bool CDlgPingCang::OnCellEdited(int nRow, int nCol) {
    if (!m_grid.m_hWnd || nRow < 1 || nRow >= m_grid.GetRowCount() || nCol < 0 || nCol >= m_grid.GetColumnCount()) {
        WriteLog(2, u"close dialog: edited cell (%d, %d) is outside the grid, ignored", nRow, nCol);
        return true;
    }
    if (nCol != kColLots)
        return true;
    const ZEP4_CHICANG_INDENT* position = PositionOfRow(nRow);
    if (!position) {
        // The row's position closed while its lots were typed (its stop reached): the figure has nothing to close,
        // and its Enter sends nothing; the rows shown anew are the trader's to look at first.
        WriteLog(2, u"close dialog: the position of edited row %d has gone, nothing sent", nRow);
        return false;
    }
    const CString typed = m_grid.GetItemText(nRow, nCol);
    double value = 0;
    const CString refusal = RowLotsRefusal(*position, typed, value);
    if (!refusal.IsEmpty()) {
        WriteLog(2, u"close dialog: the lots cell of #%s refused: \"%s\"", position->strPosId, typed);
        auto entered = m_rowLots.find(position->strPosId);
        CString lots;
        lots.Format(u"%.2f", entered == m_rowLots.end() ? position->volume : entered->second);
        m_grid.SetItemText(nRow, nCol, lots);
        m_grid.RedrawCell(nRow, nCol);
        UpdateBatchTotals();
        RefuseRowLots(nRow, refusal);
        return false;
    }
    m_rowLots[position->strPosId] = value;
    CString lots;
    lots.Format(u"%.2f", value); // as the row's lots are shown
    m_grid.SetItemText(nRow, nCol, lots);
    m_grid.RedrawCell(nRow, nCol);
    UpdateBatchTotals();
    return true;
}

void CDlgPingCang::RefuseRowLots(int nRow, const CString& refusal) {
    m_grid.SetFocusCell(nRow, kColLots);
    m_grid.SetSelectedRange(nRow, kColLots, nRow, kColLots, TRUE);
    Refuse(refusal, &m_grid);
}

bool CDlgPingCang::TakePendingEdits() {
    bool taken = true;
    while (!m_pendingEdits.empty()) {
        const CellEdit edit = m_pendingEdits.front();
        m_pendingEdits.erase(m_pendingEdits.begin());
        // A refusal's box lets other messages through: an edit ended meanwhile waits for its own turn.
        taken = OnCellEdited(edit.nRow, edit.nCol) && taken;
    }
    return taken;
}

// ---- sending ---------------------------------------------------------------------------------------------------

bool CDlgPingCang::BatchFiguresShown(std::map<CString, double>& figures) {
    figures.clear();
    // The figure in a row's editor is what the window shows for that row: the edit ends and the grid takes it. A
    // press that ends an edit under which the rows changed sends nothing: the trader pressed it on rows no longer
    // shown, which are shown now.
    const bool changed = m_bRowsChangedUnderEdit || m_bPressOnChangedRows;
    m_bPressOnChangedRows = false;
    if (m_grid.m_hWnd && m_grid.m_bEditingCell)
        m_grid.SetFocus(); // ends the edit: the grid hands the figure over (GVN_ENDLABELEDIT)
    const bool taken = TakePendingEdits();
    if (m_bRebuildAfterEdit && !m_grid.m_bEditingCell)
        RebuildBatchRows();
    if (!taken)
        return false;
    if (changed) {
        WriteLog(2, u"close dialog: the rows changed while a row's lots were typed; the press sends nothing");
        return false;
    }
    return ChosenRowFigures(figures);
}

bool CDlgPingCang::ChosenRowFigures(std::map<CString, double>& figures) {
    figures.clear();
    for (int row = 1; m_grid.m_hWnd && row < m_grid.GetRowCount(); ++row) {
        if (!m_grid.GetItemData(row, kColCheck) || !IsRowSelected(row))
            continue;
        const ZEP4_CHICANG_INDENT* position = PositionOfRow(row);
        if (!position)
            continue;
        // Judged again at every send: a figure kept through a rebuild may be more than its row holds now.
        double lots = 0;
        const CString refusal = RowLotsRefusal(*position, m_grid.GetItemText(row, kColLots), lots);
        if (!refusal.IsEmpty()) {
            WriteLog(2, u"close dialog: the lots shown for #%s are refused: \"%s\"", position->strPosId,
                     m_grid.GetItemText(row, kColLots));
            RefuseRowLots(row, refusal);
            return false;
        }
        figures[position->strPosId] = lots;
    }
    return true;
}

CDlgPingCang::BatchSend CDlgPingCang::SendBatchClose(double dPrice, unsigned nRange,
                                                     const std::map<CString, double>& figures) {
    if (figures.empty())
        return BatchSend::NoneChosen;
    CTradeData* storeOfRows = CTradeData::GetInstance();
    std::vector<std::pair<ZEP4_CHICANG_INDENT, double>> chosen;
    for (const auto& [id, lots] : figures) {
        const ZEP4_CHICANG_INDENT* position = storeOfRows->FindPositionObject(id);
        if (position && !m_sentRows.count(id))
            chosen.emplace_back(*position, lots);
    }
    if (chosen.empty())
        return BatchSend::AllInFlight;
    m_batchClosed.clear();
    m_batchRefused.clear();
    m_nOutcomeScroll = 0;
    CTradeData* store = CTradeData::GetInstance();
    const TradeAccountExt& user = store->GetUser();
    CBullionTraderDlg* controller = Controller();
    CQdConSession* session = controller ? controller->GetSession() : nullptr;
    std::vector<ZEP4_DATA_ORDER> orders;
    orders.reserve(chosen.size());
    for (const auto& [position, lots] : chosen) {
        const std::uint32_t id =
            static_cast<std::uint32_t>(std::strtoul(CStringToUtf8(position.strPosId).c_str(), nullptr, 10));
        ZEP4_DATA_ORDER order;
        CCommTools::ZeroStruct(&order);
        order.id = id;
        order.linkid = id;
        order.pos = id;
        order.accountid = user.nUserID;
        order.accextid = user.nID;
        order.dir = position.dir == 1 ? ORDER_DIR_SELL : ORDER_DIR_BUY;
        order.type = 8;
        order.status = 1;
        order.symbol = Utf8ToCString(position.symbol.Get());
        order.volume = lots;
        order.price = dPrice;
        order.range = static_cast<std::uint16_t>(nRange);
        order.Type = 1;
        order.seq = CTradeData::NextClientSequence();
        store->AddPendingRequest(PendingRequest{order.seq, REQUEST_CLOSE_POSITION});
        m_sentRows[position.strPosId] = SentClose{order.seq, order.volume};
        if (session)
            orders.push_back(order);
        else
            WriteLog(1, u"close dialog: no session to send the batch close of %s", position.strPosId);
    }
    // Handed over together, the closes go out in one write and the server can take them in one batch.
    if (session && !orders.empty())
        session->PendOrders(0, orders);
    RebuildBatchRows();
    return BatchSend::Sent;
}

void CDlgPingCang::OnBatchCloseAnswer(std::uint32_t nSequence, int nResult) {
    if (nSequence == 0)
        return;
    for (auto it = m_sentRows.begin(); it != m_sentRows.end(); ++it) {
        if (it->second.nSequence != nSequence)
            continue;
        // Answered either way, the row can be sent again: a partial close leaves the rest of the position, shown
        // with its own lots once the position's change comes.
        if (nResult == 0) {
            m_batchClosed.emplace_back(it->first, it->second.dLots);
            m_rowLots.erase(it->first);
        } else {
            WriteLog(2, u"close dialog: the batch close of position %s was refused (%d); it can be sent again",
                     it->first, nResult);
            m_batchRefused.emplace_back(it->first, GetServerRetText(nResult));
        }
        m_sentRows.erase(it);
        if (m_bBatch && m_nState == TICKET_STATE_INPUT)
            RebuildBatchRows();
        if (m_hWnd)
            Invalidate();
        return;
    }
}

namespace {

// The rows told in the order of their position numbers (#2 before #11), as the grid lists them, whatever order
// their answers came in.
template <class Item> std::vector<Item> InNumberOrder(std::vector<Item> items) {
    const auto number = [](const CString& id) { return std::strtoull(CStringToUtf8(id).c_str(), nullptr, 10); };
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return number(a.first) < number(b.first); });
    return items;
}

} // namespace

CString CDlgPingCang::BatchOutcomeText() const {
    CString text;
    if (!m_batchClosed.empty()) {
        CString items;
        for (const auto& [id, lots] : InNumberOrder(m_batchClosed)) {
            CString item;
            item.Format(TicketText(kTextClosedItem), id, lots);
            items += (items.IsEmpty() ? u"" : u", ") + item;
        }
        text.Format(TicketText(kTextClosedCount), static_cast<int>(m_batchClosed.size()), items);
    }
    if (!m_batchRefused.empty()) {
        CString items;
        for (const auto& [id, reason] : InNumberOrder(m_batchRefused)) {
            CString item;
            item.Format(TicketText(kTextRefusedItem), id, reason);
            items += (items.IsEmpty() ? u"" : u", ") + item;
        }
        CString refused;
        refused.Format(TicketText(kTextRefusedCount), static_cast<int>(m_batchRefused.size()), items);
        text += (text.IsEmpty() ? u"" : u"\n") + refused;
    }
    return text;
}

void CDlgPingCang::DrawBatchOutcome(CDC* pDC, COLORREF ink) {
    CString outcome = BatchOutcomeText();
    m_nOutcomeHeight = 0;
    if (outcome.IsEmpty()) {
        m_nOutcomeScroll = 0;
        return;
    }
    const CRect box(kBatchOutcomeBox);
    constexpr UINT kFormat = DT_WORDBREAK | DT_NOPREFIX | DT_LEFT;
    CFont* old = pDC->SelectObject(&m_fontBold);
    CRect text(box.left, 0, box.right - 2 * kOutcomeBarWidth, 0);
    outcome = WrapAtItems(pDC, outcome, text.Width());
    pDC->DrawText(outcome, &text, kFormat | DT_CALCRECT);
    pDC->SelectObject(old);
    m_nOutcomeHeight = text.Height();
    const int hidden = std::max(m_nOutcomeHeight - box.Height(), 0);
    m_nOutcomeScroll = std::clamp(m_nOutcomeScroll, 0, hidden);
    text.OffsetRect(0, box.top - m_nOutcomeScroll);
    const int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&box);
    DrawTicketLine(pDC, &m_fontBold, outcome, text, ink, kFormat);
    pDC->RestoreDC(saved);
    if (hidden == 0)
        return;
    // The bar: the track in the page's label grey, the thumb in the text's ink.
    const CRect track(box.right - kOutcomeBarWidth, box.top, box.right, box.bottom);
    pDC->FillSolidRect(&track, LegibleOnFill(RGB(140, 140, 140), CColorManager::GetInstance()->GetColor(0)));
    const int thumb = std::max(box.Height() * box.Height() / m_nOutcomeHeight, 8);
    const int top = box.top + (box.Height() - thumb) * m_nOutcomeScroll / hidden;
    pDC->FillSolidRect(CRect(track.left, top, track.right, top + thumb), ink);
}

BOOL CDlgPingCang::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    CPoint client = pt;
    ScreenToClient(&client);
    const CRect box(kBatchOutcomeBox);
    if (!m_bBatch || !box.PtInRect(client) || m_nOutcomeHeight <= box.Height())
        return IBaseSkinDialog::OnMouseWheel(nFlags, zDelta, pt);
    // A notch moves the text by about three lines (a line of the page is 16 to 20 pixels).
    m_nOutcomeScroll -= zDelta / WHEEL_DELTA * 3 * 18;
    m_nOutcomeScroll = std::clamp(m_nOutcomeScroll, 0, m_nOutcomeHeight - box.Height());
    InvalidateRect(&box, FALSE);
    return TRUE;
}
