/*
 * Runs the dialog that picks and orders the watch-list products: block tabs and their products on
 * the left, the chosen products on the right. Controls send private messages to WindowProc, which
 * calls the handlers; each handler changes the right grid and m_listChosen together, then rebuilds
 * the left grid, which leaves out what is in m_listChosen. OK compares the stored block with the
 * choice and has a worker thread send the difference to the back office. The worker's closing
 * message brings control back to the interface thread, which stores the choice locally and ends
 * the dialog.
 */
#include "trade/panes/DlgMiniProduct.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "login/BackOfficeApi.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/WindowDC.h"
#include "textres/TextRes.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgMiniMode.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/KBWizard.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SongFont.h"

namespace {
// The values must differ from each other, as WindowProc tells them apart in one switch, and they
// start well above WM_USER because the dialog manager uses the first few numbers there for its own
// DM_ messages.
constexpr UINT kMsgTabSelected = WM_USER + 100;
constexpr UINT kMsgOK = WM_USER + 111;
constexpr UINT kMsgCancel = WM_USER + 112;
constexpr UINT kMsgAdd = WM_USER + 113;
constexpr UINT kMsgRemove = WM_USER + 114;
constexpr UINT kMsgUp = WM_USER + 115;
constexpr UINT kMsgDown = WM_USER + 116;
constexpr UINT kMsgSent = WM_USER + 117; // the worker's end: wParam 1 when every call succeeded

// Shared by the template's placeholders and the dialog's own tab strip and lists; OnNotify tells
// the two lists apart by the last two.
constexpr UINT kTabId = 4080;
constexpr UINT kAllId = 4081;
constexpr UINT kChosenId = 4082;
constexpr UINT kTextBlockName = 60066;
constexpr UINT kTextStatic = 60778;
constexpr UINT kTextCaption = 4941;
constexpr UINT kTextListFull = 65100;
constexpr UINT kTextOK = 23711;
constexpr UINT kTextCancel = 23714;
constexpr UINT kResCodeHeader = 101;
constexpr UINT kResNameHeader = 102;
constexpr UINT kTextNotSynced = 64106; // the server's copy of the watch list was not updated
// The dialog's own buttons sit over the template's hidden controls of the same number; their ids stay apart.
constexpr UINT kOwnButtonIdOffset = 50000;
// Blocks that get a tab even when they hold no tradable code. A blockshow of 0 and the tab limit
// still keep them out.
constexpr std::uint32_t kAlwaysTaken[] = {525057, 525058};
// The template controls whose places the OK, Cancel, add, remove, up and down buttons take, in that order.
constexpr UINT kButtonPlaces[] = {IDOK, IDCANCEL, 981, 978, 1010, 1011};

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

// Codes 3 and 7 give "3,7"; an empty list gives an empty string, which SendWatchListChange reads
// as nothing to delete.
std::string JoinCodes(const std::vector<int>& codes) {
    std::string text;
    for (int code : codes) {
        if (!text.empty())
            text += ",";
        text += std::to_string(code);
    }
    return text;
}

bool Contains(const std::vector<int>& list, int code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// The dictionary entry of a code, or false.
bool DictEntry(int code, SymbolInfo& info) {
    return CData::GetInstance()->m_dict.GetCodeInfo(code, info);
}

// The product kinds the chooser offers: the plain products (0, which the trade server sends for them, 1 and 3);
// dated contracts (2) come and go with their dates and are not kept in a watch list.
bool IsOfferedProductType(int type) {
    return type == 0 || type == 1 || type == 3;
}

// A code the dictionary does not know still gets a text, unpacked from the number itself, so a
// chosen row is not dropped for want of an entry.
CString CodeText(int code) {
    SymbolInfo info;
    if (DictEntry(code, info))
        return CString(info.szCode);
    return CString(UnpackShortCode(static_cast<std::uint32_t>(code)).c_str());
}
} // namespace

// ---- the back-office calls ------------------------------------------------------------------------------------

WatchListChange PlanWatchListChange(const std::vector<int>& stored, const std::vector<int>& chosen,
                                    const std::vector<int>& order) {
    // With stored 1,2,3 and chosen 2,4 the added codes are {4} and the deleted text is "1,3"; 2 is
    // in both and appears in neither. The order is passed on as given, so a mere reordering yields
    // no additions and no deletions but still a new order text.
    WatchListChange change;
    for (int code : chosen)
        if (!Contains(stored, code))
            change.added.push_back(code);
    std::vector<int> removed;
    for (int code : stored)
        if (!Contains(chosen, code))
            removed.push_back(code);
    change.deleted = JoinCodes(removed);
    change.order = JoinCodes(order);
    return change;
}

// The lambdas hold only the pointer of the single API object and nothing of the dialog, so the
// copy handed to the worker thread does not depend on the dialog's members.
WatchListCalls BackOfficeWatchListCalls() {
    CBackOfficeApi* api = CBackOfficeApi::GetInstance();
    return WatchListCalls{[api](int code) { return api->AddSelfChoose(code); },
                          [api](const std::string& ids) { return api->DeleteSelfChoose(ids); },
                          [api](const std::string& ids) { return api->SortSelfChoose(ids); }};
}

// Runs on the worker thread. The order is add, remove, sort, so that the sort names codes the
// server has already been given. The first failure ends the run with false, and the calls made
// before it stay made.
bool SendWatchListChange(const WatchListChange& change, const WatchListCalls& calls) {
    for (int code : change.added) {
        if (!calls.add(code)) {
            WriteLog(1, u"MiniProduct: addSelfChoose %d failed; the server's watch list was not updated", code);
            return false;
        }
    }
    // Skipped when nothing was removed, while the sort below is made on each run that gets that
    // far, even if only the order changed.
    if (!change.deleted.empty() && !calls.remove(change.deleted)) {
        WriteLog(1, u"MiniProduct: deleteSelfChoose %S failed; the server's watch list was not updated",
                 change.deleted.c_str());
        return false;
    }
    if (!calls.sort(change.order)) {
        WriteLog(1, u"MiniProduct: sortSelfChoose %S failed; the server's watch list was not updated",
                 change.order.c_str());
        return false;
    }
    return true;
}

// ---- the dialog -----------------------------------------------------------------------------------------------

CDlgMiniProduct::CDlgMiniProduct(CWnd* pParent) : CDialog(IDD, pParent), m_calls(BackOfficeWatchListCalls()) {
    // Made before the template's controls: the label asks for its colours as it is created.
    m_brushBack.CreateSolidBrush(Theme(48));
    CreateSongFont(m_font, -13, FW_NORMAL);
    m_font.GetLogFont(&m_lfFont);
    m_strCaption = LoadResText(kTextCaption);
}

CDlgMiniProduct::~CDlgMiniProduct() {
    // Destroying a std::thread that is still joinable ends the program, so the destructor waits
    // until the worker's calls have returned.
    if (m_worker.joinable())
        m_worker.join();
}

BOOL CDlgMiniProduct::OnInitDialog() {
    CDialog::OnInitDialog();
    // The template's controls only mark places and stay hidden: the buttons' places are kept, then every one but
    // the static text is given no area (a hidden control's face must not show through the dialog's own).
    for (std::size_t i = 0; i < std::size(kButtonPlaces); ++i) {
        if (CWnd* control = GetDlgItem(static_cast<int>(kButtonPlaces[i]))) {
            control->GetWindowRect(&m_rcButtonPlaces[i]);
            // GetWindowRect answers in screen coordinates, but OnSize later passes these
            // rectangles to MoveWindow, which takes a child's place in client coordinates.
            ScreenToClient(&m_rcButtonPlaces[i]);
        }
    }
    // Must come after the places were read above, since it wipes them, and before the tab strip
    // and the lists are made: those reuse three of these ids, and GetDlgItem has to find the
    // template's controls here.
    for (const UINT id : {1u, 2u, kTabId, kAllId, kChosenId, 981u, 978u, 746u, 1010u, 1011u})
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->MoveWindow(0, 0, 0, 0);

    m_tabBlocks.Create(nullptr, nullptr, SKIN_CONTROL_STYLE, CRect(0, 0, 200, 25), this, kTabId);
    // Set before SetCurSel below, because the first selection is reported through this message and
    // FillAllList depends on it.
    m_tabBlocks.m_nNotifyMessage = kMsgTabSelected;
    m_tabBlocks.m_clrBackground = Theme(90);
    m_tabBlocks.m_clrSelFill = Theme(91);
    m_tabBlocks.m_clrSelText = LegibleOnFill(Theme(148), Theme(91)); // dark on the dark theme's fill otherwise
    m_tabBlocks.m_clrText = LegibleOnFill(Theme(151), Theme(90));
    m_tabBlocks.UseNormalType();
    m_tabBlocks.m_clrUnderline = Theme(152);
    m_tabBlocks.m_clrLine = Theme(166);
    m_tabBlocks.m_nFixedTabHeight = 25;

    const bool white = CUserUsageHabit::GetInstance()->m_nTheme == 1;
    struct Spec {
        CPngButtonEx* button;
        UINT id;
        UINT message;
        CString text;
    };
    // The ids and messages are paired here: each button reports with its own message, which
    // WindowProc maps to a handler. The created id is the template's plus the offset, for example
    // 981 becomes 50981.
    const Spec specs[] = {
        {&m_buttonOK, IDOK, kMsgOK, PaneText(kTextOK)}, {&m_buttonCancel, IDCANCEL, kMsgCancel, PaneText(kTextCancel)},
        {&m_buttonAdd, 981, kMsgAdd, CString(u"->")},   {&m_buttonRemove, 978, kMsgRemove, CString(u"<-")},
        {&m_buttonUp, 1010, kMsgUp, CString(u"↑")},     {&m_buttonDown, 1011, kMsgDown, CString(u"↓")},
    };
    for (const Spec& s : specs) {
        // Made over the hidden template control of the same id; the control keeps its place for OnSize.
        s.button->Create(s.text, CRect(0, 0, 0, 0), this, s.id + kOwnButtonIdOffset, s.message);
        s.button->m_Image.SetImage(white ? 640u : 645u, 3);
        s.button->m_pTextFont = &m_font;
        s.button->m_clrText = Theme(89);
        s.button->m_clrBk = Theme(48);
    }
    if (CWnd* label = GetDlgItem(-1)) { // the template's label over the chosen list, in the lists' font
        label->SetFont(&m_font);
        label->SetWindowText(PaneText(kTextStatic));
    }

    LoadTabs();
    m_tabBlocks.SetCurSel(0); // posts WM_USER+100 with 0: the left list is filled then
    m_tabBlocks.ShowWindow(SW_SHOW);

    SetupList(m_gridAll, kAllId);
    SetupList(m_gridChosen, kChosenId);
    m_gridAll.ShowWindow(SW_SHOW);

    // The tab message posted above is handled only after this method has returned. By then both
    // grids exist and m_listChosen is filled, so the first fill of the left list can already leave
    // out the chosen products.
    FillChosenList();
    SetWindowText(m_strCaption);
    CenterWindow();
    // Posted so that OnSize runs once more now that every control exists; the grids and buttons
    // were created with empty rectangles and get their places there.
    PostMessage(WM_SIZE, 0, 0);
    return TRUE;
}

void CDlgMiniProduct::LoadTabs() {
    CString ini;
    ini.Format(u"%sconfig/qdclt.ini", GetAppDir().GetString());
    CFenLei& blocks = CData::GetInstance()->m_fenlei;
    // Entries are numbered from 1 and the first missing or zero blockid ends the search, so a gap
    // in the numbering hides the entries behind it. Entries skipped with continue do not end it.
    for (int n = 1;; ++n) {
        CString key;
        key.Format(u"%s%d", u"blockid", n);
        const std::uint32_t id = GetPrivateProfileInt(u"SELECTBLOCK", key, 0, ini);
        if (id == 0)
            break;
        key.Format(u"%s%d", u"blockshow", n);
        // A missing blockshow counts as 1, so only an explicit 0 hides a block.
        if (GetPrivateProfileInt(u"SELECTBLOCK", key, 1, ini) == 0)
            continue;
        const bool always = std::find(std::begin(kAlwaysTaken), std::end(kAlwaysTaken), id) != std::end(kAlwaysTaken);
        if (!always && blocks.CountTradableCodes(static_cast<int>(id)) < 1)
            continue;
        if (static_cast<int>(m_blockIds.size()) >= kMaxTabs) {
            WriteLog(1, u"MiniProduct: block %u of [SELECTBLOCK] %d skipped: at most %d tabs", id, n, kMaxTabs);
            continue;
        }
        // The index in m_blockIds is the tab's index, so the id and the tab must be added
        // together. Only the low 24 bits are kept: 0x01000005 would be stored as 5.
        m_blockIds.push_back(id & 0xFFFFFF);
        // The name is asked for by the entry number n, not by the tab index. If entry 2 is hidden,
        // entries 1 and 3 become tabs 0 and 1, and tab 1 still carries the name of entry 3.
        m_tabBlocks.AddTab(CClientConfig::GetInstance()->GetSelectBlockName(n), TRUE);
    }
}

// Row 0 is the fixed heading, so in both grids data rows start at 1 and the number of products is
// GetRowCount() - 1; the other methods rely on this. The list is created empty-sized and hidden,
// and OnSize places it.
void CDlgMiniProduct::SetupList(CGridCtrl& grid, UINT nID) {
    grid.Create(CRect(0, 0, 0, 0), this, nID, WS_CHILD);
    grid.SetListMode(FALSE);
    grid.m_bEditable = FALSE;
    grid.SetColumnCount(2);
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetRowHeight(0, 26);
    grid.SetColumnWidth(0, 70);
    grid.SetColumnWidth(1, 100);
    grid.SetGridBkColor(Theme(94));
    const UINT headers[2] = {kResCodeHeader, kResNameHeader};
    for (int col = 0; col < 2; ++col) {
        GV_ITEM item;
        item.row = 0;
        item.col = col;
        item.mask = GVIF_TEXT | GVIF_FORMAT;
        item.nFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
        item.strText = LoadResText(headers[col]);
        grid.SetItem(&item);
        grid.SetItemFgColour(0, col, LegibleOnFill(Theme(96), grid.GetDefaultCell(TRUE, FALSE)->GetBackClr()));
        grid.SetItemFont(0, col, &m_lfFont);
    }
}

void CDlgMiniProduct::AppendRow(CGridCtrl& grid, int code, const CString& col0, const CString& col1) {
    const int row = grid.InsertRow(col0);
    grid.SetRowHeight(row, 22);
    grid.SetItemText(row, 0, col0);
    grid.SetItemText(row, 1, col1);
    for (int col = 0; col < 2; ++col) {
        grid.SetItemBkColour(row, col, Theme(94));
        grid.SetItemFgColour(row, col, Theme(98));
        grid.SetItemSelectedBkColour(row, col, Theme(100));
        grid.SetItemFont(row, col, &m_lfFont);
    }
    // The code travels with the row as the item data of column 0. Every later step, from adding to
    // saving, reads it from there and not from the texts shown.
    grid.SetItemData(row, 0, code);
}

// Reads the right grid from top to bottom, skipping the heading row, so the result is in the order
// shown.
std::vector<int> CDlgMiniProduct::ChosenCodes() const {
    std::vector<int> codes;
    for (int row = 1; row < m_gridChosen.GetRowCount(); ++row)
        codes.push_back(static_cast<int>(m_gridChosen.GetItemData(row, 0)));
    return codes;
}

namespace {
// The chosen list's row texts of a code: under the code heading the code after its "/", under the name heading the
// display name.
void ChosenTexts(int code, CString& col0, CString& col1) {
    const CString text = CodeText(code);
    // The display name is looked up with the whole code text; only the first column is cut at the
    // slash.
    col1 = CTradeData::GetInstance()->GetSymbolShowNameW(text);
    col0 = TextAfterSlash(text);
}
} // namespace

void CDlgMiniProduct::FillChosenList() {
    m_gridChosen.DeleteNonFixedRows();
    m_listChosen.clear();
    // What the mini window lists: a new account's empty watch list starts from the products that window shows.
    auto page = std::make_unique<MarketQuotePage>();
    // FALSE for the request flag: the page is only read here, without asking for the block's
    // quotes.
    CDlgMiniMode::LoadListedQuotes(*page, false);
    CTradeData* store = CTradeData::GetInstance();
    for (int i = 0; i < page->nCount && i < kQuotePageRows; ++i) {
        const int code = page->rows[i].m_nCodeId;
        // Empty slots and products whose status says they are not shown are passed over. The code
        // goes into m_listChosen and the grid in the same step, which starts the two in the same
        // order.
        if (code == 0)
            continue;
        CKBItem status;
        store->GetQuoteStatus(code, status);
        if (status.m_nShow == 0)
            continue;
        m_listChosen.push_back(code);
        CString col0, col1;
        ChosenTexts(code, col0, col1);
        AppendRow(m_gridChosen, code, col0, col1);
    }
    if (m_gridChosen.m_hWnd)
        m_gridChosen.Invalidate();
}

void CDlgMiniProduct::FillAllList() {
    // Brings the tab strip in line with m_nCurTab when they differ. The comparison keeps a call
    // that came from the strip's own message from selecting the same tab again.
    if (m_nCurTab != -1 && m_tabBlocks.m_hWnd && m_tabBlocks.GetCurSel() != m_nCurTab)
        m_tabBlocks.SetCurSel(m_nCurTab);
    m_gridAll.DeleteNonFixedRows();
    // With no tab selected or no block loaded the left list stays empty; the check also guards the
    // index into m_blockIds below.
    if (m_nCurTab < 0 || m_nCurTab >= static_cast<int>(m_blockIds.size())) {
        m_gridAll.Invalidate();
        return;
    }
    // Product records by name, for the interface product lookup.
    std::map<CString, const ZEP4_DATA_SYMBOL*> byName;
    // When two records share a name, emplace keeps the first one met. The map is built anew for
    // each fill and lives only for this call.
    for (const auto& [id, symbol] : CInterfaceSymbol::GetInstance()->GetSymbols())
        if (symbol)
            byName.emplace(symbol->Name, symbol.get());
    // Going through 32 unsigned bits first avoids sign extension: a setting with only the top bit
    // set becomes 0x80000000, not 0xFFFFFFFF80000000, and so matches no higher bits of the client
    // mask.
    const std::uint64_t companyMode = static_cast<std::uint64_t>(
        static_cast<std::uint32_t>(CClientConfig::GetInstance()->GetConfigInt(CLIENT_CONFIG_COMPANY_MODE)));
    CFenLei& blocks = CData::GetInstance()->m_fenlei;
    const int block = static_cast<int>(m_blockIds[static_cast<std::size_t>(m_nCurTab)]);
    // Scans every position of the block instead of stopping at the first 0, so products behind an
    // empty position are still found. Codes already chosen are left out, so a product stands in
    // only one of the two lists.
    for (int position = 0; position < kBlockPositions; ++position) {
        const int code = blocks.GetCodeAt(block, position);
        if (code == 0 || Contains(m_listChosen, code))
            continue;
        SymbolInfo info;
        if (!DictEntry(code, info) || (info.nClientMask & companyMode) == 0)
            continue;
        const CString codeText(info.szCode);
        // The result is a pointer to the map's value, so both the lookup and the record are tested
        // before the type is read. Products without a record are not offered.
        const ZEP4_DATA_SYMBOL* const* found = CInterfaceSymbol::NormalizeName(codeText, byName);
        if (!found || !*found || !IsOfferedProductType((*found)->type))
            continue;
        CString name;
        FormatContractName(codeText, name);
        // An unchanged text means the formatting found nothing to shorten or rename; the part of
        // the record's name after the slash is shown then.
        if (name == codeText)
            name = TextAfterSlash(CString((*found)->Name));
        AppendRow(m_gridAll, code, name, CString(info.szName));
    }
    m_gridAll.SetScrollPos32(SB_VERT, 0);
    m_gridAll.Invalidate();
}

// Changes only the right grid; the caller adds the code to m_listChosen. FALSE has two causes, a
// code already there or a full list, which the caller has to tell apart.
BOOL CDlgMiniProduct::AddToChosen(int code) {
    if (Contains(ChosenCodes(), code) || m_gridChosen.GetRowCount() - 1 >= kMaxChosen)
        return FALSE;
    CString col0, col1;
    ChosenTexts(code, col0, col1);
    AppendRow(m_gridChosen, code, col0, col1);
    m_gridAll.Invalidate();
    m_gridChosen.Invalidate();
    return TRUE;
}

void CDlgMiniProduct::RemoveFromChosen(int code) {
    for (int row = 1; row < m_gridChosen.GetRowCount(); ++row) {
        if (static_cast<int>(m_gridChosen.GetItemData(row, 0)) == code) {
            m_gridChosen.DeleteRow(row);
            break;
        }
    }
    // The code must leave m_listChosen before FillAllList runs, or the product would still be left
    // out of the left list.
    m_listChosen.erase(std::remove(m_listChosen.begin(), m_listChosen.end(), code), m_listChosen.end());
    FillAllList();
    m_gridChosen.Invalidate();
}

// Returns -1 when the focus is on the heading, on no cell or beyond the last row, as can happen
// after rows were deleted.
int CDlgMiniProduct::FocusedDataRow(const CGridCtrl& grid) const {
    const int row = grid.GetFocusCell().row;
    return row >= 1 && row < grid.GetRowCount() ? row : -1;
}

// A duplicate is refused without a word while there is room; the message appears only when the row
// count shows that the list is full. After a success the left list is rebuilt so that the product
// disappears from it.
void CDlgMiniProduct::AddWithLimitMessage(int code) {
    if (AddToChosen(code)) {
        if (!Contains(m_listChosen, code))
            m_listChosen.push_back(code);
        FillAllList();
    } else if (m_gridChosen.GetRowCount() - 1 >= kMaxChosen) {
        ShowMessageBox(PaneText(kTextListFull), 0, m_hWnd);
    }
}

void CDlgMiniProduct::OnAddButton() {
    const int row = FocusedDataRow(m_gridAll);
    if (row < 0)
        return;
    if (m_gridChosen.GetRowCount() - 1 > kMaxChosen - 1) {
        ShowMessageBox(PaneText(kTextListFull), 0, m_hWnd);
        return;
    }
    AddWithLimitMessage(static_cast<int>(m_gridAll.GetItemData(row, 0)));
}

void CDlgMiniProduct::OnRemoveButton() {
    const int row = FocusedDataRow(m_gridChosen);
    if (row >= 0)
        RemoveFromChosen(static_cast<int>(m_gridChosen.GetItemData(row, 0)));
}

// Swaps the contents of two neighbouring rows instead of moving rows, so colours and heights stay
// put. The first row cannot go up nor the last one down.
void CDlgMiniProduct::OnMove(bool bUp) {
    const int row = FocusedDataRow(m_gridChosen);
    if (row < 0 || (bUp && row == 1) || (!bUp && row == m_gridChosen.GetRowCount() - 1))
        return;
    const int other = bUp ? row - 1 : row + 1;
    const int a = static_cast<int>(m_gridChosen.GetItemData(row, 0));
    const int b = static_cast<int>(m_gridChosen.GetItemData(other, 0));
    CString a0, a1, b0, b1;
    ChosenTexts(a, a0, a1);
    ChosenTexts(b, b0, b1);
    m_gridChosen.SetItemText(row, 0, b0);
    m_gridChosen.SetItemText(row, 1, b1);
    m_gridChosen.SetItemData(row, 0, b);
    m_gridChosen.SetItemText(other, 0, a0);
    m_gridChosen.SetItemText(other, 1, a1);
    m_gridChosen.SetItemData(other, 0, a);
    // The same swap is made in m_listChosen, which gives the order that is sent and stored;
    // without it the new order would be seen in the grid but not saved.
    const auto ia = std::find(m_listChosen.begin(), m_listChosen.end(), a);
    const auto ib = std::find(m_listChosen.begin(), m_listChosen.end(), b);
    if (ia != m_listChosen.end() && ib != m_listChosen.end())
        std::iter_swap(ia, ib);
    // The focus follows the product: moving row 3 up puts the focus on row 2, so pressing the
    // button again moves the same product on to row 1.
    m_gridChosen.SetFocusCell(other, m_gridChosen.GetFocusCell().col);
    m_gridChosen.Invalidate();
}

// Covers the buttons only; double clicks in the lists are held back by the IsBusy test in
// OnNotify.
void CDlgMiniProduct::EnableButtons(BOOL bEnable) {
    for (CPngButtonEx* b : {&m_buttonUp, &m_buttonDown, &m_buttonAdd, &m_buttonRemove, &m_buttonOK, &m_buttonCancel})
        if (b->m_hWnd)
            b->EnableButton(bEnable);
}

void CDlgMiniProduct::OnOKButton() {
    // Also protects the assignment to m_worker below: assigning to a std::thread that is still
    // joinable ends the program.
    if (IsBusy())
        return;
    std::vector<int> stored;
    // The stored block is read at this moment, not when the dialog opened, so the difference is
    // taken against its present content.
    CData::GetInstance()->m_zixuan.GetBlockCodes(LoadLangText(kTextBlockName), stored);
    const WatchListChange change = PlanWatchListChange(stored, ChosenCodes(), m_listChosen);
    // The calls may wait for a slow server: a worker makes them while this dialog stays modal and disabled.
    EnableButtons(FALSE);
    const HWND self = m_hWnd;
    const WatchListCalls calls = m_calls;
    // The worker gets copies and the bare window handle and touches no member or control. It must
    // post its result, not send it: OnWatchListSent joins the thread, and a worker waiting for
    // that handler to return would never finish.
    m_worker = std::thread([self, change, calls] {
        const bool sent = SendWatchListChange(change, calls);
        ::PostMessage(self, kMsgSent, sent ? 1 : 0, 0);
    });
}

void CDlgMiniProduct::OnWatchListSent(bool bAllSent) {
    // Posting the message is the worker's last step, so this wait is short.
    if (m_worker.joinable())
        m_worker.join();
    // The user's choice is stored whatever the server said.
    CData::GetInstance()->m_zixuan.AddCodes(CString(u"自选板块"), m_listChosen);
    // A failure only adds this message; the dialog ends with IDOK either way.
    if (!bAllSent)
        ShowMessageBox(PaneText(kTextNotSynced), MB_ICONEXCLAMATION, m_hWnd);
    EndDialog(IDOK);
}

// Closing is refused while the worker runs, since its closing message goes to this window and the
// choice is stored only when that arrives.
void CDlgMiniProduct::OnCancel() {
    if (!IsBusy())
        EndDialog(IDCANCEL);
}

// ---- painting and notifications -------------------------------------------------------------------------------

void CDlgMiniProduct::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // The block tabs take the whole row above both lists, so that every configured block's tab shows whole (seven
    // blocks need about 370 pixels); the label of the chosen list heads it on a row of its own.
    m_rcAll = CRect(15, 60, 15 + 180, 60 + 265);
    // The layout is fixed and ignores cx and cy: the lists span 15 to 195 and 275 to 455, both
    // from 60 to 325. The window tests below are needed because a size message can arrive before
    // the controls are created.
    m_rcChosen = CRect(275, 60, 275 + 180, 60 + 265);
    if (m_tabBlocks.m_hWnd)
        m_tabBlocks.MoveWindow(CRect(14, 10, m_rcChosen.right, 10 + 25));
    if (m_gridAll.m_hWnd)
        m_gridAll.MoveWindow(m_rcAll);
    if (m_gridChosen.m_hWnd) {
        m_gridChosen.MoveWindow(m_rcChosen);
        m_gridChosen.ShowWindow(SW_SHOW);
    }
    if (CWnd* label = GetDlgItem(-1))
        label->MoveWindow(CRect(m_rcChosen.left, 36, m_rcChosen.right, 58));
    // Must keep the order of kButtonPlaces, because m_rcButtonPlaces was filled by that index.
    CPngButtonEx* const buttons[] = {&m_buttonOK,     &m_buttonCancel, &m_buttonAdd,
                                     &m_buttonRemove, &m_buttonUp,     &m_buttonDown};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        if (buttons[i]->m_hWnd)
            buttons[i]->MoveWindow(m_rcButtonPlaces[i]);
    Invalidate(FALSE);
}

void CDlgMiniProduct::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paint, client);
    dc.FillSolidRect(client, Theme(48));
    CBrush frame(Theme(166));
    // Works on copies, so the stored rectangles stay as they are. Grown by one pixel, the left
    // frame runs from 14,59 to 196,326 and lies just outside the grid, which would otherwise cover
    // it.
    for (CRect r : {m_rcAll, m_rcChosen}) {
        r.InflateRect(1, 1);
        dc.FrameRect(&r, &frame);
    }
}

// The returned brush remains the dialog's own and has to live as long as the label may be painted,
// hence a member and not a local one.
HBRUSH CDlgMiniProduct::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(Theme(89));
        return static_cast<HBRUSH>(m_brushBack.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CDlgMiniProduct::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == static_cast<UINT>(NM_DBLCLK) && !IsBusy()) {
        const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // The control id is tested before iRow is read: a double click from another control may
        // come with a plain NMHDR that has no such field. Row 0 and rows outside the grid are
        // ignored.
        if (hdr->idFrom == kAllId && view->iRow >= 1 && view->iRow < m_gridAll.GetRowCount()) {
            AddWithLimitMessage(static_cast<int>(m_gridAll.GetItemData(view->iRow, 0)));
            return TRUE;
        }
        if (hdr->idFrom == kChosenId && view->iRow >= 1 && view->iRow < m_gridChosen.GetRowCount()) {
            RemoveFromChosen(static_cast<int>(m_gridChosen.GetItemData(view->iRow, 0)));
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CDlgMiniProduct::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kMsgTabSelected:
        // wParam is the index of the tab, which is also the index into m_blockIds.
        m_nCurTab = static_cast<int>(wParam);
        FillAllList();
        return 0;
    case kMsgOK:
        OnOKButton();
        return 0;
    case kMsgCancel:
        OnCancel();
        return 0;
    case kMsgAdd:
        OnAddButton();
        return 0;
    case kMsgRemove:
        OnRemoveButton();
        return 0;
    case kMsgUp:
        OnMove(true);
        return 0;
    case kMsgDown:
        OnMove(false);
        return 0;
    case kMsgSent:
        OnWatchListSent(wParam != 0);
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}
