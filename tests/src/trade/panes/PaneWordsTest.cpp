// The words a trader reads in the trade-list pane and the account panel: every header names the column it stands
// over and every account label the figure beside it, in the three interface languages; and both stay legible in
// both themes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../support/Contrast.h"
#include "../../../support/DrawnWord.h"
#include "../../../support/Picture.h"
#include "../../../support/Pump.h"
#include "../../../support/TraderWords.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridCell.h"

using namespace IndentColumns;

namespace {

// Fills the trade-list pane and the account panel with one known item of each kind, then checks in
// three languages that each header or label stands by the right value. Text is read from the
// grids, while painted words, contrast and spacing are measured on pictures of the window. The
// usual round is to set the language, call UpdateLang, repaint, pump messages and take the
// picture; the theme, where it varies, is set and applied before that. Language, theme, login
// state and time zone are process-wide, so the fixture sets them up and puts them back.
constexpr int kLanguages[] = {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN};

// The colour is looked up at the moment of the call, so the result follows the theme set last; a
// value kept from an earlier round would belong to the other theme.
COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

std::string Utf8(const CString& s) {
    return CStringToUtf8(s);
}

// Shared ground for the tests below: a logged-in, connected trade side with one gold product and a
// pane that has no window yet. A test that needs painting creates the window itself; the others
// only fill and read the grids.
class PaneWordsTest : public TradeSideTest {
protected:
    // As a member it is taken before SetUp runs and released after TearDown, so the lock covers
    // the whole life of a test.
    ProgramFolderLock folderLock; // the shared config link and the setting files live in the program folder
    void SetUp() override {
        TradeSideTest::SetUp();
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        // ListOneOfEach builds its position from this product, and the order and deals name the
        // same symbol, so the product has to be registered before any row is listed.
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        CConfig::GetInstance()->m_nNameMode = 0;
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        // The zone found here is kept and put back in TearDown, since the setting belongs to the
        // process and not to the pane.
        zone = GetDisplayTimeZone();
        SetDisplayTimeZone(0);
    }
    void TearDown() override {
        // Several tests never create the pane's window, so there may be nothing to destroy.
        if (pane.m_hWnd)
            pane.DestroyWindow();
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
        SetDisplayTimeZone(zone);
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        CColorManager::GetInstance()->m_nTheme = 0;
        TradeSideTest::TearDown();
    }

    // One of each list: a sell position, a buy stop order, an opening deal and a closing one (newest on top), and
    // a buy holding. Every figure differs from every other, so a header one column off stands over a wrong value.
    void ListOneOfEach() {
        // The store takes the position first, and the row is then made from the object the store
        // hands back.
        pane.InsertChiCangList(Store().AddPositionObject(GoldSellPosition5(gold, kOpenTime)));
        // The fourth value is price times lots, 1900.5 * 1.5 = 2850.75. Divided by the 1.5 lots it
        // gives the average price of 1900.50 that the holding summary has to show.
        Store().AddProductInfo({"XAUUSD", 1, 1.5, 1900.5 * 1.5, 5.0});
        Store().m_dTotalFloatProfit = 5.0;
        // The summary is refreshed only after the product totals are in the store, as it is the
        // totals and not the position row that give it 1.50 lots.
        pane.RefreshHoldingSummary("XAUUSD");

        // Direction 1 with type 4 is what the table below expects to read as the buy word and text
        // 8818. Lots, price, stop loss and take profit all differ, so two swapped columns cannot
        // both pass.
        ZEP4_DATA_ORDER o;
        o.id = 7;
        o.symbol = u"XAUUSD";
        o.dir = 1;
        o.type = 4;
        o.volume = 1.25;
        o.price = 1950;
        o.stoploss = 1940.5;
        o.takeprofit = 1960.75;
        o.ordertime = kOrderTime;
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, so that they do not go on with half-filled
        // lists.
        ASSERT_TRUE(Store().AddOrUpdateOrder(o));
        pane.InsertOrderRow(o);

        ZEP4_DATA_DEAL closing = GoldStopOutDeal11(kDealTime, kOpenTime);
        // A negative swap and a positive commission of another size keep these two neighbouring
        // columns from passing for each other.
        closing.Swap = -1.25;
        closing.Commission = 3.75;
        ASSERT_TRUE(Store().AddOrUpdateDeal(closing));
        // The closing deal goes in before the opening one, because the newest deal lands on top:
        // row 1 of the deal list must be deal 12, while deal 11 stands below it.
        pane.InsertDealRow(closing);
        // Only the closing deal gets a row in the closed-profit list, so row 1 there is deal 11
        // with its swap of -1.25 and commission of 3.75.
        pane.InsertDayProfitRow(closing);

        ZEP4_DATA_DEAL opening;
        opening.id = 12;
        opening.orderid = 33;
        opening.Symbol = u"XAUUSD";
        opening.dr = 1;
        opening.Reason = 1;
        opening.volume = 0.3;
        opening.price = 1905.1;
        opening.Commission = 2.5;
        // One minute after the closing deal, so the time column also tells which of the two deals
        // a row shows.
        opening.dealtime = kDealTime + 60;
        ASSERT_TRUE(Store().AddOrUpdateDeal(opening));
        pane.InsertDealRow(opening);
    }

    static constexpr std::int64_t kOpenTime = 1772445600; // 2026-03-02 10:00 UTC
    // One hour after the opening time, and the deal time is one hour later again: 10:00, 11:00 and
    // 12:00 UTC. Different hours let a wrong time column show up.
    static constexpr std::int64_t kOrderTime = 1772449200;
    static constexpr std::int64_t kDealTime = 1772452800;
    int zone = 0;
    TradeProduct* gold = nullptr;
    CDlgIndent pane;
};

using ValueTest = std::function<bool(const std::string&)>;
// The expected text is captured by value, so the check stays valid after the temporary string
// passed in has gone.
ValueTest Is(const std::string& expected) {
    return [expected](const std::string& s) { return s == expected; };
}
// Only the text id is stored, and the word is looked up when the check runs. One table entry thus
// expects the current language's word in each round of the language loop.
ValueTest IsText(UINT id) {
    return [id](const std::string& s) { return s == Utf8(PaneText(id)); };
}
ValueTest IsTime(std::int64_t t) {
    return [t](const std::string& s) { return s == Utf8(FormatServerTime(t)); };
}
// The product's name as every list shows it.
ValueTest IsProduct() {
    // An empty name is refused first; otherwise a missing product name would equal an empty cell
    // and the check would pass.
    return [](const std::string& s) {
        return !s.empty() && s == Utf8(CTradeData::GetInstance()->GetSymbolShowName("XAUUSD"));
    };
}

// Lists everything once and then switches languages over the same rows, so it checks both that a
// header stands over its own value and that words already in the rows follow the switch.
TEST_F(PaneWordsTest, EveryHeaderNamesTheValueUnderIt) {
    ASSERT_NO_FATAL_FAILURE(ListOneOfEach());
    // The deal summary keeps the words of the language it was listed in (a language switch rewrites only the
    // holding and profit summaries).
    const std::string bought = Utf8(PaneText(23558));
    CtrlDll::CGridCtrl2& holding = pane.m_gridDetail[DETAIL_HOLDING];
    CtrlDll::CGridCtrl2& orders = pane.m_gridDetail[DETAIL_ORDERS];
    CtrlDll::CGridCtrl2& deals = pane.m_gridDetail[DETAIL_DEALS];
    CtrlDll::CGridCtrl2& profits = pane.m_gridDetail[DETAIL_PROFIT];
    // For columns whose value is not pinned down here; their header word is still compared.
    const ValueTest any = [](const std::string&) { return true; };
    // Each entry ties a grid column to its header word and to a check of the value in the first
    // data row. The deal summary joins both deals of the buy side, so its lots are 0.20 + 0.30 =
    // 0.50, while the profit summary counts the closing deal alone and shows 0.20.
    const struct {
        const char* grid;
        CtrlDll::CGridCtrl2* g;
        int col;
        words::Words word;
        ValueTest value; // of the first data row
    } columns[] = {
        {"positions", &pane.m_gridChiCang, POS_PRODUCT, words::kProduct, IsProduct()},
        {"positions", &pane.m_gridChiCang, POS_DIRECTION, words::kSide, IsText(23561)},
        {"positions", &pane.m_gridChiCang, POS_LOTS, words::kLots, Is("0.10")},
        {"positions", &pane.m_gridChiCang, POS_PRICE, words::kOpenPrice, Is("1900.50")},
        {"positions", &pane.m_gridChiCang, POS_CURRENT, words::kCurrentPrice, any},
        {"positions", &pane.m_gridChiCang, POS_STOPLOSS, words::kStopLoss, any},
        {"positions", &pane.m_gridChiCang, POS_TAKEPROFIT, words::kTakeProfit, any},
        {"positions", &pane.m_gridChiCang, POS_COMMISSION, words::kCommission, any},
        {"positions", &pane.m_gridChiCang, POS_SWAP, words::kSwap, any},
        {"positions", &pane.m_gridChiCang, POS_PROFIT, words::kPriceProfit, any},
        {"positions", &pane.m_gridChiCang, POS_TIME, words::kOpenTime, IsTime(kOpenTime)},
        {"positions", &pane.m_gridChiCang, POS_ID, words::kPositionId, Is("5")},

        {"orders", &pane.m_gridGuaDan, ORDER_PRODUCT, words::kProduct, IsProduct()},
        {"orders", &pane.m_gridGuaDan, ORDER_DIRECTION, words::kSide, IsText(23558)},
        {"orders", &pane.m_gridGuaDan, ORDER_LOTS, words::kLots, Is("1.25")},
        {"orders", &pane.m_gridGuaDan, ORDER_TYPE, words::kType, IsText(8818)},
        {"orders", &pane.m_gridGuaDan, ORDER_PRICE, words::kOrderPrice, Is("1950.00")},
        {"orders", &pane.m_gridGuaDan, ORDER_STOPLOSS, words::kStopLoss, Is("1940.50")},
        {"orders", &pane.m_gridGuaDan, ORDER_TAKEPROFIT, words::kTakeProfit, Is("1960.75")},
        {"orders", &pane.m_gridGuaDan, ORDER_VALIDITY, words::kValidity, IsText(13090)},
        {"orders", &pane.m_gridGuaDan, ORDER_TIME, words::kOrderTime, IsTime(kOrderTime)},
        {"orders", &pane.m_gridGuaDan, ORDER_ID, words::kOrderId, Is("7")},

        {"deals", &pane.m_gridTodayDeal, DEAL_ID, words::kDealId, Is("12")},
        {"deals", &pane.m_gridTodayDeal, DEAL_ORDER, words::kOrderId, Is("33")},
        {"deals", &pane.m_gridTodayDeal, DEAL_PRODUCT, words::kProduct, IsProduct()},
        {"deals", &pane.m_gridTodayDeal, DEAL_REASON, words::kReason, IsText(15093)},
        {"deals", &pane.m_gridTodayDeal, DEAL_OPENCLOSE, words::kOpenClose, IsText(7600)},
        {"deals", &pane.m_gridTodayDeal, DEAL_SIDE, words::kSide, IsText(23558)},
        {"deals", &pane.m_gridTodayDeal, DEAL_LOTS, words::kLots, Is("0.30")},
        {"deals", &pane.m_gridTodayDeal, DEAL_COMMISSION, words::kCommission, Is("2.50")},
        {"deals", &pane.m_gridTodayDeal, DEAL_PRICE, words::kDealPrice, Is("1905.10")},
        {"deals", &pane.m_gridTodayDeal, DEAL_TIME, words::kDealTime, IsTime(kDealTime + 60)},
        {"deals", &pane.m_gridTodayDeal, DEAL_REMARK, words::kNote, Is("")},

        {"closed profit", &pane.m_gridTodayWin, WIN_PRODUCT, words::kProduct, IsProduct()},
        {"closed profit", &pane.m_gridTodayWin, WIN_DIRECTION, words::kSide, IsText(23558)},
        {"closed profit", &pane.m_gridTodayWin, WIN_LOTS, words::kLots, Is("0.20")},
        {"closed profit", &pane.m_gridTodayWin, WIN_OPEN, words::kOpenPrice, Is("1900.40")},
        {"closed profit", &pane.m_gridTodayWin, WIN_CLOSE, words::kClosePrice, Is("1910.20")},
        {"closed profit", &pane.m_gridTodayWin, WIN_SWAP, words::kSwap, Is("-1.25")},
        {"closed profit", &pane.m_gridTodayWin, WIN_COMMISSION, words::kCommission, Is("3.75")},
        {"closed profit", &pane.m_gridTodayWin, WIN_PROFIT, words::kProfit, Is("195.00")},
        {"closed profit", &pane.m_gridTodayWin, WIN_DEAL, words::kCloseDealId, Is("11")},
        {"closed profit", &pane.m_gridTodayWin, WIN_POSITION, words::kPositionId, Is("5")},
        {"closed profit", &pane.m_gridTodayWin, WIN_OPENTIME, words::kOpenTime, IsTime(kOpenTime)},
        {"closed profit", &pane.m_gridTodayWin, WIN_CLOSETIME, words::kCloseTime, IsTime(kDealTime)},

        {"holding summary", &holding, 0, words::kProduct, IsProduct()},
        {"holding summary", &holding, 1, words::kSide, IsText(23558)},
        {"holding summary", &holding, 2, words::kLots, Is("1.50")},
        {"holding summary", &holding, 3, words::kAveragePrice, Is("1900.50")},
        {"holding summary", &holding, 4, words::kFloating, Is("5.00")},

        {"order summary", &orders, 0, words::kProduct, IsProduct()},
        {"order summary", &orders, 1, words::kSide, any}, // the literal buy word of the summary
        {"order summary", &orders, 2, words::kLots, Is("1.25")},
        {"order summary", &orders, 3, words::kOrderCount, Is("1")},

        {"deal summary", &deals, 0, words::kProduct, IsProduct()},
        // The closing and the opening deal, both of the buy side: one row.
        {"deal summary", &deals, 1, words::kSide, Is(bought)},
        {"deal summary", &deals, 2, words::kLots, Is("0.50")},

        {"profit summary", &profits, 0, words::kProduct, IsProduct()},
        {"profit summary", &profits, 1, words::kSide, IsText(23558)},
        {"profit summary", &profits, 2, words::kLots, Is("0.20")},
        {"profit summary", &profits, 3, words::kSwap, Is("-1.25")},
        {"profit summary", &profits, 4, words::kCommission, Is("3.75")},
        {"profit summary", &profits, 5, words::kProfit, Is("195.00")},
    };
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        CTextRes::GetInstance()->SetLangType(lang);
        // Setting the language alone does not rewrite a grid that is already filled; UpdateLang
        // does that, so it has to come before the cells are read.
        pane.UpdateLang();
        for (const auto& c : columns) {
            SCOPED_TRACE(std::string(c.grid) + " column " + std::to_string(c.col));
            // Row 0 is the header, so at least two rows are needed before row 1 can be read. The
            // ASSERT ends the test here rather than checking a cell that does not exist.
            ASSERT_GT(c.g->GetRowCount(), 1);
            // A mismatch does not stop the loop, so one run reports each wrong column, with the
            // language, grid and column from the traces.
            EXPECT_EQ(Utf8(c.g->GetItemText(0, c.col)), words::In(c.word, lang));
            const std::string value = Utf8(c.g->GetItemText(1, c.col));
            EXPECT_TRUE(c.value(value)) << "under " << words::In(c.word, LANG_TYPE_EN) << ": \"" << value << "\"";
        }
        // Each grid's header row holds exactly the columns listed above.
        EXPECT_EQ(pane.m_gridChiCang.GetColumnCount(), POS_COUNT);
        // The enum's last entry gives the number of columns, so a column added to the grid without
        // an enumerator makes this fail.
        EXPECT_EQ(pane.m_gridGuaDan.GetColumnCount(), ORDER_COUNT);
        EXPECT_EQ(pane.m_gridTodayDeal.GetColumnCount(), DEAL_COUNT);
        EXPECT_EQ(pane.m_gridTodayWin.GetColumnCount(), WIN_COUNT);
        EXPECT_EQ(holding.GetColumnCount(), 5);
        EXPECT_EQ(profits.GetColumnCount(), 6);
        // The summaries' total rows.
        EXPECT_EQ(Utf8(profits.GetItemText(profits.GetRowCount() - 1, 0)), words::In(words::kTotal, lang));
    }
}

// The shipped configuration names no commission: the headers keep the language's own word (above). A configured
// name replaces the three commission headers, by its "w" key outside simplified Chinese, and no other header.
TEST_F(PaneWordsTest, AConfiguredCommissionNameReplacesTheThreeCommissionHeaders) {
    CleanProgramFolder(); // the lock is held: no other test's config link or file stands here now
    const std::filesystem::path ini = std::filesystem::path(CStringToUtf8(GetAppDir())) / "config" / "qdclt.ini";
    // An output stream creates a file but not its folder, so the folder has to exist first.
    std::filesystem::create_directories(ini.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // whole file is on disk before the pane is filled and its headers are rewritten.
    std::ofstream(ini, std::ios::binary) << "[TEXT]\ncommission-name=佣金\ncommission-namew=Fee\n";
    ASSERT_NO_FATAL_FAILURE(ListOneOfEach());
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        CTextRes::GetInstance()->SetLangType(lang);
        pane.UpdateLang();
        // Simplified Chinese takes the plain key; traditional Chinese and English both take the
        // "w" key, so two of the three rounds expect "Fee".
        const std::string name = lang == LANG_TYPE_GB ? "佣金" : "Fee";
        EXPECT_EQ(Utf8(pane.m_gridChiCang.GetItemText(0, POS_COMMISSION)), name);
        EXPECT_EQ(Utf8(pane.m_gridTodayDeal.GetItemText(0, DEAL_COMMISSION)), name);
        EXPECT_EQ(Utf8(pane.m_gridTodayWin.GetItemText(0, WIN_COMMISSION)), name);
        // Swap stands next to commission in both lists, so a replacement written one column off
        // would show here.
        EXPECT_EQ(Utf8(pane.m_gridChiCang.GetItemText(0, POS_SWAP)), words::In(words::kSwap, lang));
        EXPECT_EQ(Utf8(pane.m_gridTodayWin.GetItemText(0, WIN_SWAP)), words::In(words::kSwap, lang));
    }
    // Takes the configured name away again while the lock is still held, so that later tests do
    // not find it.
    CleanProgramFolder();
}

// How many pixels a header's text, measured in its cell's font with the cell's margins on both sides, runs past
// its column (0 or less: it shows whole, without an ellipsis).
int HeaderOverrun(CtrlDll::CGridCtrl2& grid, int col) {
    // A missing cell or font returns 1 << 20, an overrun no column can absorb. The caller's "0 or
    // less" check then fails instead of passing on something that was never measured.
    CGridCellBase* cell = grid.GetCell(0, col);
    if (!cell || !cell->GetFont())
        return 1 << 20;
    CFont font;
    font.CreateFontIndirect(cell->GetFont());
    CDC dc;
    // A memory device context compatible with the screen is enough for measuring; nothing is
    // drawn, so it needs no bitmap.
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    const int text = dc.GetTextExtent(grid.GetItemText(0, col)).cx;
    // GDI does not allow a font to be deleted while it is selected, so the old one goes back
    // before the local font is destroyed.
    dc.SelectObject(old);
    // With a text of 60 px, a margin of 3 and a column of 70, the result is 60 + 6 - 70 = -4,
    // which fits. A column of 64 would give 2, and the header would be cut.
    return text + 2 * static_cast<int>(cell->GetMargin()) - grid.GetColumnWidth(col);
}

// Rows listed under the Chinese headers fit their columns to those; a switch to English, and then to traditional
// Chinese, fits every list's and summary's columns to its new headers (each shows whole in the grid's font), and
// the closed profit's profit, deal and position columns keep 100 px.
TEST_F(PaneWordsTest, ALanguageSwitchFitsTheListsColumnsToTheNewHeaders) {
    ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
    pane.SetWindowPos(nullptr, 0, 0, 1200, 320, SWP_NOZORDER);
    pane.ShowWindow(SW_SHOW);
    // The rows have to be listed under the Chinese headers, so that the columns start out fitted
    // to those and the later switches have widths to change.
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
    pane.UpdateLang();
    ASSERT_NO_FATAL_FAILURE(ListOneOfEach());
    // The message flips the flag, so it is set to FALSE first to make sure the flip expands the
    // pane. SendMessage returns only after the handler has run, which is why the flag can be
    // checked on the next line.
    pane.m_bExpand = FALSE;
    pane.SendMessage(WM_USER + 520, 0, 0); // the expand strip: the summaries beside the positions and profits
    ASSERT_TRUE(pane.m_bExpand);
    // The page says where a list is seen, so that a picture can be taken of it; -1 marks a summary
    // that is measured but not pictured.
    const struct {
        const char* name;
        CtrlDll::CGridCtrl2* grid;
        int page;
    } lists[] = {{"positions", &pane.m_gridChiCang, INDENT_PAGE_POSITIONS},
                 {"orders", &pane.m_gridGuaDan, INDENT_PAGE_ORDERS},
                 {"deals", &pane.m_gridTodayDeal, INDENT_PAGE_DEALS},
                 {"closed profit", &pane.m_gridTodayWin, INDENT_PAGE_PROFIT},
                 {"notices", &pane.m_gridRealInfo, INDENT_PAGE_REALINFO},
                 {"holding summary", &pane.m_gridDetail[DETAIL_HOLDING], INDENT_PAGE_POSITIONS},
                 {"order summary", &pane.m_gridDetail[DETAIL_ORDERS], -1},
                 {"deal summary", &pane.m_gridDetail[DETAIL_DEALS], -1},
                 {"profit summary", &pane.m_gridDetail[DETAIL_PROFIT], INDENT_PAGE_PROFIT}};
    // The second switch starts from widths fitted to English, not to the Chinese the rows were
    // listed under, so the fitting is tried from two different starting points.
    for (int lang : {LANG_TYPE_EN, LANG_TYPE_BIG5}) {
        SCOPED_TRACE("language " + std::to_string(lang));
        CTextRes::GetInstance()->SetLangType(lang);
        pane.UpdateLang();
        for (const auto& list : lists) {
            for (int col = 0; col < list.grid->GetColumnCount(); ++col) {
                const std::string header = Utf8(list.grid->GetItemText(0, col));
                SCOPED_TRACE(std::string(list.name) + " column " + std::to_string(col) + " \"" + header + "\"");
                // An empty header would measure as zero wide and fit any column, so it is ruled
                // out before the width is checked.
                ASSERT_FALSE(header.empty());
                EXPECT_LE(HeaderOverrun(*list.grid, col), 0) << "in " << list.grid->GetColumnWidth(col) << " px";
            }
            if (list.page < 0)
                continue; // no page shows it
            // Each page as the trader sees it.
            pane.m_nCurTab = list.page;
            // The current tab is only a number until this call shows the controls that belong to
            // it, so it comes after the tab is set and before the repaint.
            pane.ShowPageControls();
            pane.Invalidate();
            pane.UpdateWindow();
            PumpFor(20);
            Picture p;
            std::string file = "pane-headers-lang" + std::to_string(lang) + "-" + list.name;
            // List names such as "closed profit" hold a space; the picture's file name gets a
            // hyphen in its place.
            std::replace(file.begin(), file.end(), ' ', '-');
            ASSERT_TRUE(p.Take(pane.m_hWnd, file));
        }
        for (int col : {WIN_PROFIT, WIN_DEAL, WIN_POSITION})
            EXPECT_EQ(pane.m_gridTodayWin.GetColumnWidth(col), 100) << "closed profit column " << col;
    }
}

// Checks the strip at two levels: the value strings the pane holds, and the pixels it paints for
// labels and figures, for each theme and language. It then checks the contrast of the page
// captions and of the caption-row buttons.
TEST_F(PaneWordsTest, AccountStripLabelsNameTheFiguresBesideThemLegiblyInBothThemes) {
    ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
    pane.SetWindowPos(nullptr, 0, 0, 1200, 320, SWP_NOZORDER);
    pane.ShowWindow(SW_SHOW);
    ZEP4_ACCOUNT_INFO& account = Store().GetAccount();
    // The other expected figures are derived: equity 1000 + 500 = 1500, free margin 1500 - 300 =
    // 1200, margin level 1500 / 300 = 500%. The stop-out amount is shown as it is given.
    account.Balance = 1000;
    account.Margin = 300;
    account.StopOutAmount = 50;
    Store().m_dTotalFloatProfit = 500;
    const struct {
        words::Words word;
        const char* value; // empty: the account, not a figure
    } rows[] = {
        {words::kAccount, ""},          {words::kBalance, "1000.00"},
        {words::kEquity, "1500.00"},    {words::kStopOutMargin, "50.00"},
        {words::kUsedMargin, "300.00"}, {words::kFreeMargin, "1200.00"},
        {words::kFloating, "500.00"},   {words::kMarginLevel, "500.00%"},
    };
    // Labels and figures are both redrawn with these flags for comparison, so they must match the
    // strip's own painting. With the ellipsis flag, a word too long for its box would be shortened
    // in the expected drawing too.
    constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    for (int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        // The theme number comes first, because applying the skin is what brings the pane's own
        // colours and brushes in line with it.
        pane.ApplySkin();
        for (int lang : kLanguages) {
            SCOPED_TRACE("theme " + std::to_string(theme) + " language " + std::to_string(lang));
            CTextRes::GetInstance()->SetLangType(lang);
            pane.UpdateLang();
            // The strip's value strings are rebuilt here, after the language switch and before the
            // repaint, so that the picture and the strings compared below belong to the same
            // round.
            pane.UpdateAccountStrip();
            pane.Invalidate();
            pane.UpdateWindow();
            PumpFor(20);
            Picture p;
            ASSERT_TRUE(
                p.Take(pane.m_hWnd, "pane-words-theme" + std::to_string(theme) + "-lang" + std::to_string(lang)));
            for (int k = 0; k < 8; ++k) {
                SCOPED_TRACE(words::In(rows[k].word, LANG_TYPE_EN));
                // The boxes come from the pane's own layout functions, so the check follows the
                // strip when its layout changes.
                const CRect label = pane.StripLabelRect(k), value = pane.StripValueRect(k);
                EXPECT_EQ(PixelsUnlikeWord(p, label, Utf8ToCString(words::In(rows[k].word, lang)), &pane.m_fontStrip,
                                           Theme(96), kFormat),
                          0);
                if (*rows[k].value) {
                    // The pane's value array runs one ahead of the strip index: the balance is
                    // label 1 but value 2. This is an ASSERT because the pixel check below draws
                    // the same string, and a wrong one would make that check meaningless.
                    ASSERT_EQ(Utf8(pane.m_strAccountValue[k + 1]), rows[k].value);
                    // Equity (k = 2) and floating profit (k = 6) are painted in colours of their
                    // own, held by the pane; the other figures use the same theme entry as the
                    // labels.
                    const COLORREF ink = k == 2 ? pane.m_clrEquity : (k == 6 ? pane.m_clrFloating : Theme(96));
                    EXPECT_EQ(
                        PixelsUnlikeWord(p, value, pane.m_strAccountValue[k + 1], &pane.m_fontStripBold, ink, kFormat),
                        0);
                    EXPECT_GE(Contrast::OfText(p, value), Contrast::kFigure);
                }
                EXPECT_GE(Contrast::OfText(p, label), Contrast::kText);
            }
            // The page captions.
            for (int tab = 0; tab < INDENT_PAGE_COUNT; ++tab)
                EXPECT_GE(Contrast::OfText(p, pane.m_rcTabs[tab]), Contrast::kText) << "page " << tab;
        }
        // The caption-row buttons of the positions and the pending-order pages.
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_EN);
        pane.UpdateLang();
        // Each of the two pages shows its own set of buttons, so both are brought up and pictured
        // in turn.
        for (int page : {INDENT_PAGE_POSITIONS, INDENT_PAGE_ORDERS}) {
            pane.m_nCurTab = page;
            pane.ShowPageControls();
            pane.Invalidate();
            pane.UpdateWindow();
            PumpFor(20);
            Picture p;
            ASSERT_TRUE(
                p.Take(pane.m_hWnd, "pane-buttons-theme" + std::to_string(theme) + "-page" + std::to_string(page)));
            for (CWnd* button :
                 {static_cast<CWnd*>(&pane.m_buttonCloseMode), static_cast<CWnd*>(&pane.m_buttonModifyOrder),
                  static_cast<CWnd*>(&pane.m_buttonCancelOrder)}) {
                // A hidden button has no pixels in this picture; its box would measure whatever
                // else is painted there.
                if (!button->IsWindowVisible())
                    continue;
                CRect box;
                button->GetWindowRect(&box);
                // The window box comes in screen coordinates, while the picture is addressed in
                // the pane's client coordinates. With the client origin at (300, 350), a button at
                // (500, 400) on the screen lies at (200, 50) in the picture.
                pane.ScreenToClient(&box);
                EXPECT_GE(Contrast::OfText(p, box), Contrast::kText) << "theme " << theme << " page " << page;
            }
        }
        // Goes back to the positions page, so that the next theme's strip pictures are taken on
        // the same page as the first.
        pane.m_nCurTab = INDENT_PAGE_POSITIONS;
        pane.ShowPageControls();
    }
}

// The panel keeps its labels and figures in one grid, so the words are compared as cell text and
// the picture serves only for contrast. The account inputs match those of the strip test and lead
// to the same derived figures.
TEST_F(PaneWordsTest, AccountPanelLabelsNameTheFiguresBesideThem) {
    ZEP4_ACCOUNT_INFO& account = Store().GetAccount();
    account.Balance = 1000;
    account.Margin = 300;
    account.StopOutAmount = 50;
    Store().m_dTotalFloatProfit = 500;
    CDlgAccount panel;
    ASSERT_TRUE(panel.Create(CDlgAccount::IDD, nullptr));
    // A label in column 0 has its figure in column 1, and one in column 2 has it in column 3. A
    // null value marks the account and currency rows, whose neighbouring text is not checked.
    const struct {
        int row, col; // of the label; its figure stands in the next column
        words::Words word;
        const char* value;
    } cells[] = {
        {1, 2, words::kBalance, "1000.00"},     {2, 0, words::kEquity, "1500.00"},
        {2, 2, words::kUsedMargin, "300.00"},   {3, 0, words::kStopOutMargin, "50.00"},
        {3, 2, words::kFreeMargin, "1200.00"},  {4, 0, words::kFloating, "500.00"},
        {4, 2, words::kMarginLevel, "500.00%"}, {0, 0, words::kAccount, nullptr},
        {1, 0, words::kCurrency, nullptr},
    };
    panel.ShowWindow(SW_SHOW);
    for (int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        panel.ApplySkin();
        for (int lang : kLanguages) {
            SCOPED_TRACE("theme " + std::to_string(theme) + " language " + std::to_string(lang));
            CTextRes::GetInstance()->SetLangType(lang);
            panel.UpdateLang();
            // Labels come from UpdateLang and figures from UpdateAccount; both must run before the
            // repaint for the cells and the picture to agree.
            panel.UpdateAccount();
            panel.Invalidate();
            panel.UpdateWindow();
            PumpFor(20);
            Picture p;
            ASSERT_TRUE(p.Take(panel.m_hWnd,
                               "account-panel-words-theme" + std::to_string(theme) + "-lang" + std::to_string(lang)));
            CRect grid;
            panel.m_gridSummary.GetWindowRect(&grid);
            // Gives the grid's place inside the panel, which is needed below to carry cell boxes
            // over to the picture.
            panel.ScreenToClient(&grid);
            for (const auto& c : cells) {
                SCOPED_TRACE(words::In(c.word, LANG_TYPE_EN));
                EXPECT_EQ(Utf8(panel.m_gridSummary.GetItemText(c.row, c.col)), words::In(c.word, lang));
                CRect label, value;
                ASSERT_TRUE(panel.m_gridSummary.GetCellRect(c.row, c.col, &label));
                ASSERT_TRUE(panel.m_gridSummary.GetCellRect(c.row, c.col + 1, &value));
                // Cell boxes count from the grid's corner, the picture from the panel's. With the
                // grid at (10, 40), a cell at (0, 20)-(80, 40) moves to (10, 60)-(90, 80), and the
                // shrinking below leaves (12, 62)-(88, 78).
                label.OffsetRect(grid.TopLeft());
                value.OffsetRect(grid.TopLeft());
                // Two pixels come off each side, so that lines along the cell's edge are not
                // measured as if they were text.
                label.DeflateRect(2, 2);
                value.DeflateRect(2, 2);
                EXPECT_GE(Contrast::OfText(p, label), Contrast::kText);
                if (c.value) {
                    EXPECT_EQ(Utf8(panel.m_gridSummary.GetItemText(c.row, c.col + 1)), c.value);
                    EXPECT_GE(Contrast::OfText(p, value), Contrast::kFigure);
                }
            }
        }
    }
    // The panel is local to this test and unknown to the fixture's TearDown, so its window is
    // destroyed here.
    panel.DestroyWindow();
}

} // namespace

namespace {

// The smallest box holding every pixel of the box that differs from its background; empty when nothing is drawn.
CRect InkBox(const Picture& p, const CRect& box) {
    // The background is worked out from the box itself, so the function needs no theme colour and
    // works on any single-coloured ground.
    const COLORREF background = Contrast::BackgroundIn(p, box);
    CRect ink(0, 0, 0, 0);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (p.At(x, y) != background) {
                // The first pixel found starts the box. Without this step the minimum would keep
                // the initial 0, and the box would always reach to the picture's corner.
                if (ink.IsRectEmpty())
                    ink = CRect(x, y, x + 1, y + 1);
                ink.left = std::min<int>(ink.left, x);
                // Right and bottom lie one past the last inked pixel, as is usual for a CRect: ink
                // in columns 5 to 9 gives left 5 and right 10, a width of 5.
                ink.right = std::max<int>(ink.right, x + 1);
                ink.top = std::min<int>(ink.top, y);
                ink.bottom = std::max<int>(ink.bottom, y + 1);
            }
    return ink;
}

} // namespace

// The two labels right of the positions page's caption read as two words: their inks stay apart, with at least a
// blank the width of a character (the 14-pixel font) between them, in every language.
TEST_F(PaneWordsTest, PositionsPageLabelsStayApart) {
    // A real, visible window is needed, because the gap is measured between painted pixels and not
    // between the label boxes, which may be wider than their words.
    ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
    pane.SetWindowPos(nullptr, 0, 0, 1200, 320, SWP_NOZORDER);
    pane.ShowWindow(SW_SHOW);
    pane.m_nCurTab = INDENT_PAGE_POSITIONS;
    pane.ShowPageControls();
    for (int lang : kLanguages) {
        SCOPED_TRACE(lang);
        CTextRes::GetInstance()->SetLangType(lang);
        pane.UpdateLang();
        pane.Invalidate();
        pane.UpdateWindow();
        PumpFor(20);
        Picture p;
        ASSERT_TRUE(p.Take(pane.m_hWnd, "pane-page0-labels-lang" + std::to_string(lang)));
        const CRect first = pane.PositionsLabelRect(0), second = pane.PositionsLabelRect(1);
        const CRect a = InkBox(p, first), b = InkBox(p, second);
        // A label that paints nothing gives an empty box at the origin, and the distance measured
        // from it would say nothing about the words.
        ASSERT_FALSE(a.IsRectEmpty());
        ASSERT_FALSE(b.IsRectEmpty());
        CRect both;
        // IntersectRect returns zero when the two boxes share no area, so a false result means
        // that the inks do not overlap.
        EXPECT_FALSE(both.IntersectRect(&a, &b));
        // The right edge is exclusive, so the difference is the number of blank columns: ink
        // ending in column 99 gives a right edge of 100, and a second word starting at 114 leaves
        // exactly 14. It also fixes the order, as a second label left of the first would give a
        // negative number.
        EXPECT_GE(b.left - a.right, 14) << "inks at " << a.left << ".." << a.right << " and " << b.left << ".."
                                        << b.right;
    }
}
