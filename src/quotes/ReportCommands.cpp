// The report view's commands and its two context menus: opening the current symbol in a chart, the watch list
// (kept in step with the back office), the watch-list product manager, the column editor, the contract sheet, the
// six optional grid columns and the commands forwarded to the main view.

#include <algorithm>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "login/BackOfficeApi.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"
#include "platform/WinApp.h"
#include "quotes/EditColumn.h"
#include "quotes/QuoteMessages.h"
#include "quotes/ReportView.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgMiniProduct.h"
#include "trading/TradeModule.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "ui/skin/DlgMessage.h"

namespace {

// This limit is tested before the store is asked, while the capacity of 50 below only words the
// message shown when the store itself answers that the block is full.
constexpr int kWatchListLimit = 20; // codes the add command lets the watch list hold
constexpr int kBlockCapacity = 50;  // codes any block but the held products holds
constexpr UINT kWatchListCaption = 60066;
constexpr UINT kFullTextHead = 33640;
constexpr UINT kFullTextTail = 33642;
constexpr UINT kContractSheetText = 7510;
constexpr UINT kTileExtraText = 40861;
constexpr UINT kReportMenu = 181;
constexpr UINT kListDisplayCommand = 33229; // the main view's list and tile display commands
constexpr UINT kTileDisplayCommand = 33230;
constexpr int kIndexListKey = 525059;
constexpr int kMetalsListKey = 525057;
constexpr int kForexListKey = 525058;
constexpr UINT kLimitMessage = 64872;    // 自选股最多只能添加20个，数量超出
constexpr UINT kAddItemText = 64870;     // 加入自选板块
constexpr UINT kManagerItemText = 64871; // 自选产品管理

struct OptionalColumn {
    UINT nCommand;
    int nColumnId;
    int nWidth;
    UINT nText;
    bool bResText; // text of the language resource module, else of the language library
};
// The position in this table is also the index into m_bColumnShown and the order of the menu
// items. A new entry needs the loops of six, the flag array and the command range 52222 to 52227
// in OnCommand changed with it.
constexpr OptionalColumn kOptionalColumnTable[6] = {
    {52222, 10, 65, 64300, false}, {52223, 11, 65, 64303, false}, {52224, 5, 140, 40800, false},
    {52225, 15, 65, 314, true},    {52226, 16, 65, 315, true},    {52227, 14, 65, 64306, false},
};

CString TableText(const OptionalColumn& c) {
    return c.bResText ? LoadResText(c.nText) : CTextRes::GetInstance()->LoadStringW(c.nText, 1);
}

// An item's words in the report menu of the interface language (empty when the menu or the item is missing).
CString ReportMenuText(UINT nCommand) {
    CString text;
    CMenu* resource = LoadLangMenu(kReportMenu);
    if (CMenu* sub = resource ? resource->GetSubMenu(0) : nullptr)
        sub->GetMenuString(nCommand, text, MF_BYCOMMAND);
    return text;
}

// Gives null for a null window, and also when the parent is not a main view, so callers have to
// test the result before using it.
IMainView* MainViewOf(CWnd* pWnd) {
    return pWnd ? dynamic_cast<IMainView*>(pWnd->GetParent()) : nullptr;
}

} // namespace

// ---- charts ------------------------------------------------------------------------------------------------

std::vector<BYTE> CReportView::BuildChartRecord(int code, int chartKind) const {
    // Describes a chart of the code as a state record of kind 2. The record is only the product
    // part, so total size and part size are equal, and the current page's key and name go along so
    // that the chart knows which list the symbol came from.
    const PageInfo page = CurrentPage();
    BusinessWndState s;
    s.nKind = 2;
    s.nBaseSize = BusinessWndState::kHeaderSize;
    s.nTotalSize = BusinessWndState::kProductSize;
    s.nMaximized = m_nMaximized;
    s.nStateWord = m_nStateWord;
    s.nPartSize = BusinessWndState::kProductSize;
    s.nCodeId = code;
    // The list key is stored low byte first in three bytes: 525062 is 0x080306 and becomes 6, 3,
    // 8. Bits above the 24th are dropped. DropCell splits the key in the same way, so the two must
    // change together.
    s.cMarket[0] = static_cast<BYTE>(page.nKind & 0xFF);
    s.cMarket[1] = static_cast<BYTE>((page.nKind >> 8) & 0xFF);
    s.cMarket[2] = static_cast<BYTE>((page.nKind >> 16) & 0xFF);
    s.nChartKind = chartKind;
    s.nColumnFlag = -1;
    s.nReserved44 = 0;
    // Only the low byte is compared: the watch list key 255 gives 1, while 525062 has the low byte
    // 6 and gives 0.
    s.nListMode = (page.nKind & 0xFF) == kWatchListKey ? 1 : 0;
    s.SetListName(page.strName);
    s.nReserved112 = 0;
    s.nStripFlag = -1;
    s.nTitleFlag = -1;
    // The buffer is zeroed first, so a byte that WriteProduct leaves alone has a fixed value
    // instead of a random one.
    std::vector<BYTE> record(BusinessWndState::kProductSize, 0);
    s.WriteProduct(record.data());
    return record;
}

// The menu commands call this with link 0 and the Enter key with link 1. With link set, windows
// already in the tree get the record first, and only when none takes it is the parent asked for a
// new chart.
void CReportView::OpenSymbolInChart(int chartKind, int link) {
    int code = GetCurrentSymbol();
    if (code == 0) {
        // With no symbol selected, the first code of the page is used, taken from the page's
        // quotes in list mode and from the tile window otherwise. If that is 0 as well, nothing
        // opens.
        if (m_nListMode)
            code = m_gridManager.m_curPage.rows[0].m_nCodeId;
        else
            code = m_wndDeepReport.GetFirstCode();
    }
    if (code == 0)
        return;
    const std::vector<BYTE> record = BuildChartRecord(code, chartKind);
    if (link) {
        // A result other than 0 means the record was applied, so the request to replace this view
        // must not follow.
        if (IMainView* main = MainViewOf(this))
            if (main->GetTree().ApplyStateToAll(record.data(), static_cast<int>(record.size()), this) != 0)
                return;
    }
    if (CWnd* parent = GetParent()) {
        // The record is copied to the heap and its ownership goes with the message, because a
        // posted message is handled after this function and its local buffer are gone. Posting
        // also lets the command finish before the parent replaces this view, which it receives as
        // the sender.
        auto state = std::make_unique<BusinessWndState>();
        state->ReadProduct(record.data(), record.size());
        PostMessageWithPayload(parent->GetSafeHwnd(), WM_REPORT_SHOW_PAGE,
                               reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)), std::move(state));
    }
}

// ---- watch list --------------------------------------------------------------------------------------------

void CReportView::AddToWatchList() {
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    const CString block = LoadLangText(kWatchListCaption);
    // The limit comes before the look at the selected code, so with 20 codes in the block the
    // message appears even for a code that is already there or when nothing is selected.
    if (store.GetBlockSize(block) >= kWatchListLimit) {
        ShowMessageBox(LoadResText(kLimitMessage), 0);
        return;
    }
    const int code = GetCurrentSymbol();
    if (code < 1)
        return;
    // The size is kept for the comparison after AddCode: a result of 0 with an unchanged size
    // means that nothing was added, as with a repeated code.
    const int before = store.GetBlockSize(block);
    const int result = store.AddCode(block, code);
    if (result == -1) {
        CString text;
        text.Format(u"%s%d,%s", LoadResText(kFullTextHead), kBlockCapacity, LoadResText(kFullTextTail));
        ShowMessageBox(text, 0);
        return;
    }
    // The back office hears only of a code the store took: a refused or repeated code would make the server's
    // list drift from the user's.
    if (result != 0 || store.GetBlockSize(block) == before) {
        WriteLog(3, u"CReportView::AddToWatchList: code %d not added (%d)", code, result);
        return;
    }
    CBackOfficeApi::GetInstance()->AddSelfChoose(code);
}

void CReportView::RemoveFromWatchList() {
    if (!m_pPageWnd)
        return;
    const PageInfo page = CurrentPage();
    // Removal works on the block named by the page, so any page other than the watch list is left
    // alone.
    if (page.nKind != kWatchListKey)
        return;
    const int code = GetCurrentSymbol();
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    // Membership has to be read before RemoveCode, since afterwards a code that was removed and
    // one that was never there look the same.
    const bool bHeld = store.ContainsCode(page.strName, code);
    const int result = store.RemoveCode(page.strName, code);
    // The server is told only when the store reported success, the code is not 0 and the block
    // really held it; otherwise its list could lose a code the user's list never had.
    if (result != 0 || code == 0 || !bHeld) {
        WriteLog(3, u"CReportView::RemoveFromWatchList: code %d not removed from the block (%d)", code, result);
    } else {
        CString ids;
        ids.Format(u"%d", code);
        CBackOfficeApi::GetInstance()->DeleteSelfChoose(CStringToUtf8(ids));
    }
    // Runs after a failed removal as well, so the page is asked for again in either case.
    Resubscribe();
}

// ---- optional columns --------------------------------------------------------------------------------------

void CReportView::ToggleOptionalColumn(UINT nCommand) {
    // Flips the flag of the command's column, then brings the column list into line with all six
    // flags. For example, 52224 flips flag 2; if it is now set and column 5 is missing, {5, 140}
    // is added at the end. A column hidden and shown again therefore returns in last place with
    // the table's width, not its former one.
    for (int i = 0; i < 6; ++i)
        if (kOptionalColumnTable[i].nCommand == nCommand)
            m_bColumnShown[i] = m_bColumnShown[i] ? 0 : 1;
    ColumnList& columns = GetColumnList();
    for (int i = 0; i < 6; ++i) {
        const OptionalColumn& c = kOptionalColumnTable[i];
        // Looking the column up first prevents a second copy when it is already in the list, and
        // prevents erasing at end() when it is not.
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [&c](const ColumnEntry& e) { return e.nField == c.nColumnId; });
        if (m_bColumnShown[i] && it == columns.end())
            columns.push_back({c.nColumnId, c.nWidth});
        else if (!m_bColumnShown[i] && it != columns.end())
            columns.erase(it);
    }
    // Sent once, after the list has reached its final state; the column editor's OK ends with the
    // same notice.
    CConfig::GetInstance()->NotifyCode17();
}

// ---- menus -------------------------------------------------------------------------------------------------

void CReportView::BuildGridMenu(CMenu& popup) {
    const PageInfo page = CurrentPage();
    // The kind -1 stands for no current page, so no selected quote is looked up then.
    const MarketQuote* selected = page.nKind != -1 ? m_gridManager.GetSelectedQuote() : nullptr;
    const bool bWatch = page.nKind == kWatchListKey;
    if (bWatch)
        popup.AppendMenu(MF_STRING, 50008, LoadResText(kManagerItemText));
    else
        popup.AppendMenu(MF_STRING, 50006, LoadResText(kAddItemText));
    popup.AppendMenu(MF_STRING, 52221, CTextRes::GetInstance()->LoadStringW(kContractSheetText, 1));
    for (int i = 0; i < 6; ++i)
        popup.AppendMenu(MF_STRING | (m_bColumnShown[i] ? MF_CHECKED : MF_UNCHECKED), kOptionalColumnTable[i].nCommand,
                         TableText(kOptionalColumnTable[i]));
    // The contract sheet is greyed on the index list, for a selected quote whose first type value
    // is 3, and on a watch list without a selection. On other pages a missing selection leaves it
    // enabled.
    const bool bNoSheet =
        (bWatch && !selected) || (selected && selected->m_cType[0] == 3) || page.nKind == kIndexListKey;
    if (bNoSheet)
        popup.EnableMenuItem(52221, MF_BYCOMMAND | MF_GRAYED);
    if (m_nMaximized) {
        popup.EnableMenuItem(3, MF_BYPOSITION | MF_GRAYED);
        popup.EnableMenuItem(4, MF_BYPOSITION | MF_GRAYED);
    }
    // The way to the quick-trade tiles (and back), in the words of the report menu the tiles' own menu shows.
    const CString list = ReportMenuText(kListDisplayCommand);
    const CString tiles = ReportMenuText(kTileDisplayCommand);
    // Both texts are needed: if either is missing, the separator and both items are left out, so
    // no blank entry shows.
    if (!list.IsEmpty() && !tiles.IsEmpty()) {
        popup.AppendMenu(MF_SEPARATOR);
        popup.AppendMenu(MF_STRING | (m_nListMode ? MF_CHECKED : MF_UNCHECKED), kListDisplayCommand, list);
        popup.AppendMenu(MF_STRING | (m_nListMode ? MF_UNCHECKED : MF_CHECKED), kTileDisplayCommand, tiles);
    }
}

void CReportView::OnGridRightClick() {
    if (!LoadLangMenu(kReportMenu))
        return;
    CMenu popup;
    popup.CreatePopupMenu();
    // The menu is built anew for each click, because its items and check marks depend on the page,
    // the selection and the column flags of that moment.
    BuildGridMenu(popup);
    CPoint pt;
    GetCursorPos(&pt);
    // This view is the menu's owner, so the chosen item arrives in OnCommand.
    popup.TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, this);
    popup.DestroyMenu();
}

void CReportView::OnTileRightClick() {
    // The language table's menu is a temporary object, used at once and not kept.
    CMenu* resource = LoadLangMenu(kReportMenu);
    CMenu* sub = resource ? resource->GetSubMenu(0) : nullptr;
    if (!sub)
        return;
    const PageInfo page = CurrentPage();
    const bool bWatch = page.nKind == kWatchListKey;
    const bool bTile = GetCurrentSymbol() != 0;
    // First a common starting state is set; the blocks below then delete or grey items according
    // to the page and the selection.
    sub->EnableMenuItem(50006, MF_BYCOMMAND | MF_ENABLED);
    sub->EnableMenuItem(50009, MF_BYCOMMAND | MF_GRAYED);
    sub->EnableMenuItem(50010, MF_BYCOMMAND | MF_GRAYED);
    for (const UINT id : {50001u, 50002u, 50003u})
        sub->EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED);
    sub->DeleteMenu(50008, MF_BYCOMMAND);
    sub->DeleteMenu(50012, MF_BYCOMMAND);
    // Exactly one of the pair stays: remove (50007) on the watch list, where it needs a selected
    // tile, and add (50006) on every other page.
    if (bWatch) {
        sub->DeleteMenu(50006, MF_BYCOMMAND);
        sub->EnableMenuItem(50007, MF_BYCOMMAND | (bTile ? MF_ENABLED : MF_GRAYED));
    } else {
        sub->DeleteMenu(50007, MF_BYCOMMAND);
    }
    if (m_nMaximized) {
        // Positions count the items left after the deletions above, so moving this block ahead of
        // them could grey different items.
        sub->EnableMenuItem(3, MF_BYPOSITION | MF_GRAYED);
        sub->EnableMenuItem(4, MF_BYPOSITION | MF_GRAYED);
    }
    sub->CheckMenuItem(kListDisplayCommand, MF_BYCOMMAND | (m_nListMode ? MF_CHECKED : MF_UNCHECKED));
    sub->CheckMenuItem(kTileDisplayCommand, MF_BYCOMMAND | (m_nListMode ? MF_UNCHECKED : MF_CHECKED));
    if (bWatch || page.nKind == kMetalsListKey || page.nKind == kForexListKey)
        sub->AppendMenu(MF_STRING, 51021, CTextRes::GetInstance()->LoadStringW(kTileExtraText, 1));
    sub->AppendMenu(MF_STRING, 52221, CTextRes::GetInstance()->LoadStringW(kContractSheetText, 1));
    if (page.nKind == kIndexListKey)
        sub->EnableMenuItem(52221, MF_BYCOMMAND | MF_GRAYED);
    // Has to follow the append of 52221, because an item not yet in the menu cannot be greyed.
    if (bWatch && !bTile)
        for (const UINT id : {52221u, 50001u, 50002u, 50003u})
            sub->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    CPoint pt;
    GetCursorPos(&pt);
    sub->TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

// ---- command dispatch ----------------------------------------------------------------------------------------

BOOL CReportView::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word holds the command id; the high word, which tells menu, accelerator and control
    // sources apart, is not looked at.
    const UINT id = LOWORD(wParam);
    switch (id) {
    case 50001:
    case 50002:
    case 50003:
        // The chart kind is the distance from the first command, so 50001 to 50003 give 0 to 2.
        OpenSymbolInChart(static_cast<int>(id - 50001), 0);
        return TRUE;
    case 50004:
        if (GetParent())
            GetParent()->PostMessage(WM_COMMAND, 33236, 0);
        return TRUE;
    case 50005:
        if (IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd())
            active->PostMessage(WM_COMMAND, 33237, 0);
        return TRUE;
    case 50006:
        AddToWatchList();
        return TRUE;
    case 50007:
        RemoveFromWatchList();
        return TRUE;
    case 50008: {
        CDlgMiniProduct dlg(this);
        dlg.DoModal();
        return TRUE;
    }
    case 50009: {
        if (!m_pPageWnd)
            return TRUE;
        CEditColumn dlg(this, m_pPageWnd->GetCurPosition());
        dlg.SetTabs(m_pPageWnd->GetPages());
        if (dlg.DoModal() == IDOK) {
            // The edited columns are applied before the notice goes out, so whoever reacts to it
            // finds the new ones; Cancel does neither.
            dlg.ApplyColumns();
            CConfig::GetInstance()->NotifyCode17();
        }
        return TRUE;
    }
    case 50010:
    case 50011:
    case 51021:
        return TRUE;
    case 50012:
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, 33487, 0);
        return TRUE;
    case 52221:
        ShowContractSpecifications(GetCurrentSymbol());
        return TRUE;
    case kTileDisplayCommand:
        // The main view's tile display command: this list, the active one, shows its tiles.
        if (IMainView* main = MainViewOf(this))
            main->GetViewWnd()->PostMessage(WM_COMMAND, kTileDisplayCommand, 0);
        return TRUE;
    default:
        break;
    }
    // The code is that of the selected grid row, or 0 without one, and the command is still
    // forwarded then.
    if (id >= 32760 && id <= 32766) {
        if (IMainView* main = MainViewOf(this)) {
            const MarketQuote* q = m_gridManager.GetSelectedQuote();
            main->GetViewWnd()->PostMessage(WM_REPORT_FORWARD_COMMAND, id, q ? q->m_nCodeId : 0);
        }
        return TRUE;
    }
    // This range has to match the commands in kOptionalColumnTable.
    if (id >= 52222 && id <= 52227) {
        ToggleOptionalColumn(id);
        return TRUE;
    }
    return IBusinessWnd::OnCommand(wParam, lParam);
}
