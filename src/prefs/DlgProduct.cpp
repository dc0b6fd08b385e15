/*
 * Lets the user pick a product, either by paging through category tabs or by searching, and leaves
 * the choice in m_pSelected. The tabs come from an ini section, and a page is a range of positions
 * in the current category, filtered before it is shown. Both ways of filling the grid end in
 * AddProductRow, which gives a row its own heap copy of the symbol; m_lstRowRecords owns these
 * copies and m_pSelected points at one of them. m_nCurTab and m_nPageStart hold the place in the
 * category, and m_nMode, which must be set before the dialog opens, decides the caption and what
 * confirming does.
 */
#include "prefs/DlgProduct.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/PinyinInitials.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/WindowDC.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextLookup = 107;
constexpr UINT kTextChange = 4941;
constexpr UINT kTextOverlay = 4942;
constexpr UINT kTextSearch = 108;
constexpr UINT kTextPrev = 33547;
constexpr UINT kTextNext = 33548;
constexpr UINT kTextOk = 23711;
constexpr UINT kTextHeaderCode = 101;
constexpr UINT kTextHeaderName = 102;
constexpr UINT kTextHeaderPinyin = 103;
constexpr UINT kTextNotLatin = 4936;
constexpr UINT kTextNoRow = 4937;

constexpr UINT kButtonStripLight = 640;
constexpr UINT kButtonStripDark = 645;

// Colour numbers for CColorManager, looked up through Entry. Rows and buttons take their colours
// when they are made, OnPaint and OnCtlColor at each drawing.
constexpr int kEntryBackground = 48;
constexpr int kEntryButtonText = 89;
constexpr int kEntryGridBack = 94;
constexpr int kEntryHeaderText = 96;
constexpr int kEntryRowText = 98;
constexpr int kEntrySelectedBack = 100;
constexpr int kEntryGridFrame = 166;

// Categories offered whether or not anything in them is tradable.
constexpr std::uint32_t kAlwaysShownCategories[] = {525058, 525057};
// A value of SymbolInfo's cType0, not one of the category ids that the tabs use.
constexpr int kCategoryTradeSymbolsOnly = 3;

constexpr int kHeaderHeight = 26;
constexpr int kColumnWidths[] = {80, 150, 150};
constexpr int kColumnTextMargin = 6; // the cell's inset beside the measured text

COLORREF Entry(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

// Keeps the low eight bits of the setting: 0x102 gives 0x02. A result of 0 makes the mask test
// fail for whatever symbol is checked.
int CompanyMask() {
    return CClientConfig::GetInstance()->GetConfigInt(1) & 0xFF;
}

// The symbol must share at least one bit with the mask: with mask 0x02 a client mask of 0x06
// passes and 0x05 does not. After that, the trade data decides by the short code.
bool PassesFilters(int code, const SymbolInfo& info, int mask) {
    if ((static_cast<int>(info.nClientMask & 0xFF) & mask) == 0)
        return false;
    CTradeData* trade = CTradeData::GetInstance();
    const std::string shortCode = UnpackShortCode(static_cast<std::uint32_t>(code));
    // For this type a known product is not enough, it must also have its symbol attached; the
    // other types go by the product state.
    if (info.cType0 == kCategoryTradeSymbolsOnly) {
        const TradeProduct* product = trade->FindProductInfo(shortCode);
        return product && product->pSymbol;
    }
    return trade->GetProductState(shortCode, nullptr);
}

} // namespace

// The font is made here, ahead of any window, because SkinButton hands out its address later.
CDlgProduct::CDlgProduct(CWnd* pParent) : CDialog(IDD, pParent), m_strCaption(LoadResText(kTextLookup)) {
    CreateSongFont(m_font, 13, FW_NORMAL);
}

// The selected record is freed with the rest, so whoever reads m_pSelected must be done with it
// before the dialog object goes.
CDlgProduct::~CDlgProduct() {
    FreeRowRecords();
}

// m_pSelected is reset too, since it points at one of the records just deleted. Emptying the grid
// does not come through here, so records outlive their rows.
void CDlgProduct::FreeRowRecords() {
    for (SymbolInfo* record : m_lstRowRecords)
        delete record;
    m_lstRowRecords.clear();
    m_pSelected = nullptr;
}

void CDlgProduct::SkinButton(CPngButtonEx& button) {
    button.m_Image.SetImage(CUserUsageHabit::GetInstance()->m_nTheme == 1 ? kButtonStripLight : kButtonStripDark, 3,
                            IMAGEOBJ_HORZ);
    button.m_pTextFont = &m_font;
    button.m_clrBk = Entry(kEntryBackground);
    button.m_clrText = Entry(kEntryButtonText);
    button.m_clrDisabledText = Entry(kEntryButtonText);
}

// The grid must be created and set up before FillCategoryPage uses it. The tab change from
// SetCurSel is posted, not sent, so it is handled after this method has made the grid.
BOOL CDlgProduct::OnInitDialog() {
    CDialog::OnInitDialog();
    switch (m_nMode) {
    case 2:
        m_strCaption = LoadResText(kTextChange);
        break;
    case 3:
        m_strCaption = LoadResText(kTextOverlay);
        break;
    default:
        m_strCaption = LoadResText(kTextLookup);
        break;
    }
    m_nCurTab = 0;

    const CRect empty(0, 0, 0, 0);
    // WindowProc turns this message into OnTabChanged, which is how a click on a tab reaches the
    // grid.
    m_tabBar.m_nNotifyMessage = WM_TAB_CHANGED;
    m_tabBar.Create(nullptr, nullptr, SKIN_CONTROL_STYLE, empty, this, IDC_TABS);
    m_tabBar.m_clrBackground = Entry(kEntryBackground);
    m_tabBar.m_clrText = Entry(kEntryButtonText);
    m_tabBar.m_clrSelText = Entry(kEntryButtonText);
    m_tabBar.m_clrSelFill = Entry(kEntrySelectedBack); // the bar's own black fill hid the dark text of the light theme
    m_tabBar.m_clrUnderline = Entry(kEntryGridFrame);
    m_tabBar.m_clrLine = Entry(kEntryGridFrame);
    m_tabBar.UseNormalType();

    m_okButton.Create(LoadLangText(kTextOk), empty, this, IDOK, WM_CONFIRM);
    m_searchButton.Create(LoadResText(kTextSearch), empty, this, IDC_SEARCH, WM_SEARCH);
    m_prevPageButton.Create(LoadResText(kTextPrev), empty, this, IDC_PREV, WM_PREV_PAGE);
    m_nextPageButton.Create(LoadResText(kTextNext), empty, this, IDC_NEXT, WM_NEXT_PAGE);
    for (CPngButtonEx* button : {&m_okButton, &m_searchButton, &m_prevPageButton, &m_nextPageButton})
        SkinButton(*button);

    BuildTabs();
    // A new bar has no selection: this posts the tab change, which fills the first page once more.
    m_tabBar.SetCurSel(0);

    m_grid.Create(empty, this, IDC_GRID);
    InitGrid();
    m_grid.ShowWindow(SW_SHOW);

    SetDlgItemText(IDC_LABEL, LoadResText(kTextLookup));
    // The template's buttons are hidden but not destroyed: OnSize still reads their places to
    // position the drawn buttons that share their ids.
    for (UINT id : {UINT(IDC_SEARCH), UINT(IDC_PREV), UINT(IDC_NEXT), UINT(IDOK)})
        for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            if (static_cast<UINT>(w->GetDlgCtrlID()) == id && dynamic_cast<CButton*>(w))
                w->ShowWindow(SW_HIDE);
    // The list opens on the first page, so there is nothing before it. Next is set by
    // FillCategoryPage from the category's size.
    m_prevPageButton.EnableButton(FALSE);
    SetWindowText(m_strCaption);

    FillCategoryPage();
    CenterWindow();
    // The bar, grid and buttons still have empty rectangles; the posted message has OnSize place
    // them.
    PostMessage(WM_SIZE, 0, 0);
    return TRUE;
}

// Reads numbered pairs, blockid1 with blockshow1 and so on, and stops at the first id that is
// absent or 0: with blockid1 and blockid3 but no blockid2, the third is not reached. A missing
// blockshow counts as shown.
void CDlgProduct::BuildTabs() {
    const CString file = GetAppDir() + u"config/qdclt.ini";
    CClientConfig* config = CClientConfig::GetInstance();
    CFenLei& fenlei = CData::GetInstance()->m_fenlei;
    m_nTabCount = 0;
    for (int n = 1;; ++n) {
        CString key;
        key.Format(u"%s%d", u"blockid", n);
        const int id = static_cast<int>(GetPrivateProfileInt(u"SELECTBLOCK", key, 0, file));
        if (id == 0)
            break;
        key.Format(u"%s%d", u"blockshow", n);
        if (static_cast<int>(GetPrivateProfileInt(u"SELECTBLOCK", key, 1, file)) == 0)
            continue;
        bool always = false;
        for (std::uint32_t shown : kAlwaysShownCategories)
            always = always || static_cast<std::uint32_t>(id) == shown;
        // The ids in kAlwaysShownCategories get past this test; another category needs at least
        // one tradable code.
        if (!always && fenlei.CountTradableCodes(id) <= 0)
            continue;
        if (m_nTabCount >= kMaxTabs) {
            WriteLog(2, u"product lookup: block %d of [SELECTBLOCK] skipped, at most %d tabs", id, kMaxTabs);
            continue;
        }
        // The category is stored and the tab added together, so a tab's index also finds its
        // category. The mask keeps the low 24 bits, which leaves 525058 unchanged.
        m_arrTabCategory[m_nTabCount++] = static_cast<std::uint32_t>(id) & 0xFFFFFF;
        // The name is asked for by the ini number n, not by the tab index; the two drift apart
        // once an entry is skipped.
        m_tabBar.AddTab(config->GetSelectBlockName(n), TRUE);
    }
}

void CDlgProduct::InitGrid() {
    m_grid.SetGridBkColor(Entry(kEntryGridBack));
    // The grid has a default cell for each mix of fixed and plain row and column. The three with a
    // fixed side get the header colours, and the plain one just its selection colour below.
    for (BOOL fixedRow : {TRUE, FALSE})
        for (BOOL fixedCol : {TRUE, FALSE}) {
            CGridDefaultCell* cell = m_grid.GetDefaultCell(fixedRow, fixedCol);
            if (!cell)
                continue;
            if (fixedRow || fixedCol) {
                cell->SetBackClr(Entry(kEntryGridBack));
                cell->SetTextClr(Entry(kEntryHeaderText));
            }
        }
    if (CGridDefaultCell* normal = m_grid.GetDefaultCell(FALSE, FALSE))
        normal->SetSelBackClr(Entry(kEntrySelectedBack));
    m_grid.SetListMode(TRUE);
    m_grid.SetRowCount(0);
    m_grid.SetColumnCount(3);
    // The header is row 0, so the fixed row has to be set before its texts and font are.
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetItemText(0, 0, LoadResText(kTextHeaderCode));
    m_grid.SetItemText(0, 1, LoadResText(kTextHeaderName));
    m_grid.SetItemText(0, 2, LoadResText(kTextHeaderPinyin));
    LOGFONTW lf{};
    m_font.GetLogFont(&lf);
    for (int col = 0; col < 3; ++col)
        m_grid.SetItemFont(0, col, &lf);
    m_grid.SetRowHeight(0, kHeaderHeight);
    for (int col = 0; col < 3; ++col)
        m_grid.SetColumnWidth(col, kColumnWidths[col]);
}

// Example: needs of 76, 196 and 66 against a total of 380. Code keeps 80, name takes 196 instead
// of 150, and initials get the remaining 104, still 380 together. Had initials needed 196, the sum
// would be 472, wider than the table, which is why the scroll bars are reset at the end.
void CDlgProduct::FitColumns() {
    // A column whose texts are wider than it takes the room it needs from the others, which keep their own widest
    // text; together they keep the table's width where that suffices.
    int need[3] = {};
    int total = 0;
    for (int col = 0; col < 3; ++col) {
        m_grid.AutoSizeColumn(col, 3, FALSE);
        need[col] = m_grid.GetColumnWidth(col) + kColumnTextMargin;
        total += kColumnWidths[col];
    }
    const int code = std::max(kColumnWidths[0], need[0]);
    const int name = std::max(need[1], std::min(kColumnWidths[1], (total - code) / 2));
    const int initials = std::max(need[2], total - code - name);
    m_grid.SetColumnWidth(0, code);
    m_grid.SetColumnWidth(1, name);
    m_grid.SetColumnWidth(2, initials);
    m_grid.ResetScrollBars();
}

// Gives 0 when no tab is selected or the index has no stored category, so the array is not read
// out of range.
std::uint32_t CDlgProduct::CurrentCategory() const {
    const int tab = m_tabBar.GetCurSel();
    return tab >= 0 && tab < m_nTabCount ? m_arrTabCategory[tab] : 0;
}

// Takes positions from up to but not including to. Filtering comes after the range is chosen, so a
// page can show fewer rows than it has positions, and a position that yields code 0 is passed
// over.
void CDlgProduct::AddCategoryMembers(std::uint32_t key, int from, int to) {
    CData* data = CData::GetInstance();
    const int mask = CompanyMask();
    for (int i = from; i < to; ++i) {
        const int code = data->m_fenlei.GetCodeAt(static_cast<int>(key), i);
        if (code == 0)
            continue;
        SymbolInfo info;
        if (!data->m_dict.GetCodeInfo(code, info) || !PassesFilters(code, info, mask))
            continue;
        AddProductRow(info, GetPinyinInitials(info.szNameGB));
    }
}

void CDlgProduct::FillCategoryPage() {
    // Brings the bar in line with m_nCurTab. When the call comes from OnTabChanged the two already
    // agree, so no further tab change is posted and the calls do not circle.
    if (m_nCurTab != m_tabBar.GetCurSel() && m_nCurTab != -1)
        m_tabBar.SetCurSel(m_nCurTab);
    const std::uint32_t key = m_nCurTab >= 0 && m_nCurTab < m_nTabCount ? m_arrTabCategory[m_nCurTab] : 0;
    const int size = CData::GetInstance()->m_fenlei.GetCategorySize(static_cast<int>(key));
    // Next-page is usable exactly while the category goes on past the rows shown (a larger category after a small
    // one gets it back).
    m_nextPageButton.EnableButton(size > m_nPageStart + kPageRows);
    // Redrawing is off while the rows are replaced, so the grid is not repainted for each insert.
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteNonFixedRows();
    AddCategoryMembers(key, 0, m_nPageStart + kPageRows);
    m_grid.SetRedraw(TRUE);
    FitColumns();
    m_grid.Invalidate();
}

void CDlgProduct::AddProductRow(const SymbolInfo& info, const CString& strPinyin) {
    const int row = m_grid.InsertRow(u"");
    if (row < 0)
        return;
    CString code;
    const TradeProduct* product =
        CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(info.nCodeId)));
    // A tradable product shows its formatted contract name, or the part of its trade code after
    // the slash when formatting returns false. A symbol without a product shows its plain code.
    if (product) {
        if (!FormatContractName(CString(info.szNameEn), code))
            code = TextAfterSlash(Utf8ToCString(product->strTradeCode));
    } else {
        code = info.szCode;
    }
    m_grid.SetItemText(row, 0, code);
    m_grid.SetItemText(row, 1, info.szName);
    m_grid.SetItemText(row, 2, strPinyin);
    for (int col = 0; col < 3; ++col) {
        m_grid.SetItemBkColour(row, col, Entry(kEntryGridBack));
        m_grid.SetItemFgColour(row, col, Entry(kEntryRowText));
    }
    m_grid.SetItemSelectedBkColour(row, -1, Entry(kEntrySelectedBack));

    // The row needs its own copy because the caller's info is short-lived: a loop variable in
    // AddCategoryMembers, a search hit in SearchProducts. The client mask and szNameGB are not
    // carried over, so code using m_pSelected cannot rely on them.
    auto* record = new SymbolInfo(); // owned by m_lstRowRecords
    record->nCodeId = info.nCodeId;
    record->cType0 = info.cType0;
    record->cType1 = info.cType1;
    record->cMarketKind = info.cMarketKind;
    record->nDigits = info.nDigits;
    std::copy(std::begin(info.szCode), std::end(info.szCode), record->szCode);
    std::copy(std::begin(info.szName), std::end(info.szName), record->szName);
    std::copy(std::begin(info.szNameBig5), std::end(info.szNameBig5), record->szNameBig5);
    std::copy(std::begin(info.szNameEn), std::end(info.szNameEn), record->szNameEn);
    m_lstRowRecords.push_back(record);
    // OnConfirm fetches the record from column 0, so the pointer must stay in that column.
    m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(record));
    m_grid.SetModified(TRUE, row, 0);
}

// Moves m_nPageStart on by a page and shows the positions from there. Previous is enabled first,
// since a page now lies behind.
LRESULT CDlgProduct::OnNextPage() {
    m_prevPageButton.EnableButton(TRUE);
    m_nPageStart += kPageRows;
    m_grid.DeleteNonFixedRows();
    const std::uint32_t key = CurrentCategory();
    const int size = CData::GetInstance()->m_fenlei.GetCategorySize(static_cast<int>(key));
    if (m_nPageStart >= size) {
        m_nextPageButton.EnableButton(FALSE);
        m_grid.Invalidate();
        return 1;
    }
    m_grid.SetRedraw(FALSE);
    AddCategoryMembers(key, m_nPageStart, m_nPageStart + kPageRows);
    m_grid.SetRedraw(TRUE);
    FitColumns();
    m_grid.Invalidate();
    // A page that ends exactly at the category's size is the last: with start kPageRows and size
    // twice kPageRows the two sides are equal and Next goes off.
    if (m_nPageStart + kPageRows >= size)
        m_nextPageButton.EnableButton(FALSE);
    return 1;
}

LRESULT CDlgProduct::OnPrevPage() {
    m_nextPageButton.EnableButton(TRUE);
    m_nPageStart -= kPageRows;
    m_grid.DeleteNonFixedRows();
    if (m_nPageStart < 0) {
        m_nPageStart = 0;
        m_prevPageButton.EnableButton(FALSE);
        m_grid.Invalidate();
        return 1;
    }
    m_grid.SetRedraw(FALSE);
    AddCategoryMembers(CurrentCategory(), m_nPageStart, m_nPageStart + kPageRows);
    m_grid.SetRedraw(TRUE);
    FitColumns();
    m_grid.Invalidate();
    // Previous stays on while a full page lies before this one: at start kPageRows the difference
    // is 0 and it stays, at start 0 it goes off.
    if (m_nPageStart - kPageRows < 0)
        m_prevPageButton.EnableButton(FALSE);
    return 1;
}

LRESULT CDlgProduct::OnTabChanged() {
    m_nCurTab = m_tabBar.GetCurSel();
    FillCategoryPage();
    return 1;
}

// One character from U+00A0 upwards stops the search with a message, so "é" and Chinese text are
// refused and the rows stay as they were. An empty text brings the category's rows back.
LRESULT CDlgProduct::OnSearch() {
    CString text;
    GetDlgItemText(IDC_SEARCH_EDIT, text);
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] >= 0xA0) {
            ShowMessageBox(LoadResText(kTextNotLatin), 0, m_hWnd);
            return 1;
        }
    if (text.IsEmpty()) {
        m_grid.DeleteNonFixedRows();
        FillCategoryPage();
        return 1;
    }
    SearchProducts(text);
    return 1;
}

// The hits belong to found and are freed when this method returns, which is safe for the rows
// because AddProductRow copies them. Rows appear in ascending order of the map's key, and hits
// with equal keys are kept.
void CDlgProduct::SearchProducts(const CString& strText) {
    m_grid.DeleteNonFixedRows();
    std::multimap<int, std::unique_ptr<SymbolInfo>> found;
    CData::GetInstance()->m_dict.SearchSymbols(strText, found);
    const int mask = CompanyMask();
    const auto& products = CTradeData::GetInstance()->GetProducts();
    m_grid.SetRedraw(FALSE);
    for (auto& entry : found) {
        const SymbolInfo& info = *entry.second;
        const CString pinyin = GetPinyinInitials(info.szNameGB);
        const std::string shortCode = UnpackShortCode(static_cast<std::uint32_t>(info.nCodeId));
        // A looser test than PassesFilters: the product must be in the trade data and share a mask
        // bit, but neither its state nor its symbol is looked at.
        if (products.count(shortCode) && (static_cast<int>(info.nClientMask & 0xFF) & mask) != 0)
            AddProductRow(info, pinyin);
    }
    m_grid.SetRedraw(TRUE);
    FitColumns();
    m_grid.Invalidate();
    // All hits are listed at once, so there are no pages to turn.
    m_prevPageButton.EnableButton(FALSE);
    m_nextPageButton.EnableButton(FALSE);
}

LRESULT CDlgProduct::OnConfirm() {
    // In mode -1 the dialog closes with OK and m_pSelected is left untouched, so no row is needed.
    if (m_nMode == -1) {
        CDialog::OnOK();
        return 1;
    }
    const int row = m_grid.GetFocusCell().row;
    // Row 0 is the header and a negative row means no focus, so a choice starts at row 1. The
    // dialog stays open after the message.
    if (row <= 0) {
        ShowMessageBox(LoadResText(kTextNoRow), 0, m_hWnd);
        return 1;
    }
    m_pSelected = reinterpret_cast<SymbolInfo*>(m_grid.GetItemData(row, 0));
    // The base class is named on purpose: this class's OnOK calls OnConfirm, and going through it
    // would recurse without end.
    CDialog::OnOK();
    return 1;
}

void CDlgProduct::OnOK() {
    OnConfirm();
}

// A double click counts as confirming, and OnConfirm takes the row from the focus cell, not from
// the notice. In mode -1 it is swallowed without effect.
BOOL CDlgProduct::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == IDC_GRID && hdr->code == NM_DBLCLK) {
        if (m_nMode != -1)
            OnConfirm();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CDlgProduct::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TAB_CHANGED:
        return OnTabChanged();
    case WM_CONFIRM:
        return OnConfirm();
    case WM_PREV_PAGE:
        return OnPrevPage();
    case WM_NEXT_PAGE:
        return OnNextPage();
    case WM_SEARCH:
        return OnSearch();
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// The search label on the dialog's own background, in the grid's row text colour.
HBRUSH CDlgProduct::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Other controls, and calls without a device context or window, keep the default colours.
    if (nCtlColor != CTLCOLOR_STATIC || !pDC || !pWnd || pWnd->GetDlgCtrlID() != static_cast<int>(IDC_LABEL))
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(Entry(kEntryRowText));
    // The old brush is released before a new one is made. It is a member because the system goes
    // on using the returned handle after this method ends.
    m_brLabel.DeleteObject();
    m_brLabel.CreateSolidBrush(Entry(kEntryBackground));
    return static_cast<HBRUSH>(m_brLabel);
}

void CDlgProduct::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before OnInitDialog has made the bar and the grid, and then there is
    // nothing to place.
    if (!m_tabBar.GetSafeHwnd() || !m_grid.GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    m_tabBar.MoveWindow(rc.left + 10, rc.top + 10, (rc.right - 10) - (rc.left + 10), 25);
    // OnPaint draws its frame from this rectangle. A 420 by 500 client area gives (11, 35, 409,
    // 416), directly under the tab bar, with 84 pixels left free at the bottom.
    m_rcGridFrame = CRect(rc.left + 11, rc.top + 35, rc.right - 11, rc.bottom - 84);
    m_grid.MoveWindow(&m_rcGridFrame);
    const struct {
        UINT id;
        CPngButtonEx* button;
    } buttons[] = {{IDC_SEARCH, &m_searchButton},
                   {IDC_PREV, &m_prevPageButton},
                   {IDOK, &m_okButton},
                   {IDC_NEXT, &m_nextPageButton}};
    for (const auto& b : buttons)
        for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            if (static_cast<UINT>(w->GetDlgCtrlID()) == b.id && w != b.button && dynamic_cast<CButton*>(w)) {
                w->ShowWindow(SW_HIDE);
                CRect rcButton;
                // The template button's place comes in screen coordinates, while MoveWindow on a
                // child expects the parent's client coordinates, hence the conversion.
                w->GetWindowRect(&rcButton);
                ScreenToClient(&rcButton);
                b.button->MoveWindow(&rcButton);
            }
    Invalidate();
}

// OnPaint covers the whole client area itself, so a separate erase would only flicker.
BOOL CDlgProduct::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDlgProduct::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, rc);
    CBrush back(Entry(kEntryBackground));
    mem.FillRect(&rc, &back);
    CBrush frame(Entry(kEntryGridFrame));
    CRect rcFrame = m_rcGridFrame;
    // One pixel outside the grid's rectangle, as the grid window would otherwise cover the frame.
    rcFrame.InflateRect(1, 1);
    mem.FrameRect(&rcFrame, &frame);
}
