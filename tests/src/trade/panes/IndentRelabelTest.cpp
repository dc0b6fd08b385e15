// The trade-list pane after a language switch and after a change of the display time zone: the headers, the words
// and names of every listed row and the time cells are written again from the records, rows whose record is gone
// keep their texts.

#include <gtest/gtest.h>

#include "../../trading/TradeTestSupport.h"
#include "core/Config.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "tradedata/TradeData.h"

using namespace IndentColumns;

namespace {

// Lists one position, one pending order and two deals in a trade-list pane, switches the language
// or the display time zone, and checks which cells the pane writes again. The set-up fixes the
// language, keeps the current zone and adds the gold product; the listing helper then puts each
// record in the store before its row goes into a grid. Relabelling works from those stored
// records, so a test must list first, switch next and call the pane's refresh last. Expected words
// and times are mostly worked out at the moment of the check, under the language or zone then in
// force. The pane's window is never created: only the grids' texts are read.
class IndentRelabelTest : public TradeSideTest {
protected:
    // The text folder is set before a language is chosen from it, and the zone is read before a
    // test can change it, so that the tear-down has the true value to put back.
    void SetUp() override {
        TradeSideTest::SetUp();
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
        zone = GetDisplayTimeZone();
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        CConfig::GetInstance()->m_nNameMode = 0;
    }
    // Language and zone outlive a single test, and the tests end in English or in zone 0, so both
    // are put back here even when an assertion stopped the test early.
    void TearDown() override {
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
        SetDisplayTimeZone(zone);
        TradeSideTest::TearDown();
    }

    // A failed ASSERT leaves only this helper, not the test that called it, which is why the
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void ListOneOfEach() {
        pane.InsertChiCangList(Store().AddPositionObject(GoldSellPosition5(gold, kOpenTime)));

        ZEP4_DATA_ORDER o;
        o.id = 7;
        o.symbol = u"XAUUSD";
        o.dir = 1;
        // type and Type are two separate members. With 4 and 0 the language test expects the kind
        // "Stop Order" and the validity text 13090.
        o.type = 4;
        o.Type = 0;
        o.volume = 1;
        o.price = 1950;
        o.ordertime = kOrderTime;
        ASSERT_TRUE(Store().AddOrUpdateOrder(o));
        pane.InsertOrderRow(o);

        // Deal 11 is the stop-out (reason 64) and deal 12 the opening deal (reason 1). Both carry
        // the same deal time, yet 12, inserted last, is expected in row 1 and 11 in row 2.
        for (const auto& [id, reason] : {std::pair<std::uint32_t, int>{11, 64}, {12, 1}}) {
            ZEP4_DATA_DEAL d;
            d.id = id;
            d.Symbol = u"XAUUSD";
            d.dr = 1;
            d.Reason = static_cast<std::uint8_t>(reason);
            d.volume = 0.1;
            d.price = 1900;
            d.dealtime = kDealTime;
            d.opentime = kOpenTime;
            ASSERT_TRUE(Store().AddOrUpdateDeal(d));
            pane.InsertDealRow(d);
            // Only the stop-out closes something, so the closed-profit grid gets a single row.
            if (reason == 64)
                pane.InsertDayProfitRow(d);
        }
    }
    std::string Cell(const CtrlDll::CGridCtrl2& grid, int row, int col) const {
        return CStringToUtf8(grid.GetItemText(row, col));
    }
    // Looks the id up in the language set at the time of the call, so the same id gives different
    // words before and after a switch.
    static std::string Text(UINT id) { return CStringToUtf8(PaneText(id)); }

    static constexpr std::int64_t kOpenTime = 1772445600; // 2026-03-02 10:00 UTC
    // One hour after the opening, and the deal one hour after that: three distinct times, so a
    // cell filled from the wrong time field fails its check.
    static constexpr std::int64_t kOrderTime = 1772449200;
    static constexpr std::int64_t kDealTime = 1772452800;
    int zone = 0;
    TradeProduct* gold = nullptr;
    CDlgIndent pane;
};

TEST_F(IndentRelabelTest, LanguageSwitchRewritesHeadersAndWords) {
    ASSERT_NO_FATAL_FAILURE(ListOneOfEach());
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_EN);
    // Text already answers in English while the cell still holds the Chinese word. Were the two
    // equal, the checks below could pass without any rewriting.
    ASSERT_NE(Text(23561), CStringToUtf8(pane.m_gridChiCang.GetItemText(1, POS_DIRECTION))) << "texts differ";
    pane.UpdateLang();
    // Deals are listed newest first: row 1 the opening deal (12), row 2 the stop-out (11).
    const struct {
        const char* name;
        const CtrlDll::CGridCtrl2* grid;
        int row, col;
        // Id of the expected text. The position headers lie three ids apart, so the last column's
        // is 29264 + 3 * POS_ID.
        UINT text;
    } cells[] = {
        {"positions header", &pane.m_gridChiCang, 0, 0, 29264},
        {"positions header, last column", &pane.m_gridChiCang, 0, POS_ID, 29264 + 3 * POS_ID},
        {"order header", &pane.m_gridGuaDan, 0, ORDER_TYPE, 30603},
        {"deal header", &pane.m_gridTodayDeal, 0, DEAL_REMARK, 61468},
        {"closed-profit header", &pane.m_gridTodayWin, 0, WIN_DEAL, 30234},
        {"notice header", &pane.m_gridRealInfo, 0, 2, 30066},
        {"summary header", &pane.m_gridDetail[DETAIL_PROFIT], 0, 0, 25300},
        {"position side", &pane.m_gridChiCang, 1, POS_DIRECTION, 23561},
        {"order side", &pane.m_gridGuaDan, 1, ORDER_DIRECTION, 23558},
        {"order kind", &pane.m_gridGuaDan, 1, ORDER_TYPE, 8818},
        {"order validity", &pane.m_gridGuaDan, 1, ORDER_VALIDITY, 13090},
        {"opening deal kind", &pane.m_gridTodayDeal, 1, DEAL_REASON, 15093},
        {"opening deal", &pane.m_gridTodayDeal, 1, DEAL_OPENCLOSE, 7600},
        {"opening deal side", &pane.m_gridTodayDeal, 1, DEAL_SIDE, 23558},
        {"stop-out side", &pane.m_gridTodayDeal, 2, DEAL_SIDE, 23558},
        {"stop-out closes", &pane.m_gridTodayDeal, 2, DEAL_OPENCLOSE, 7601},
        {"stop-out remark", &pane.m_gridTodayDeal, 2, DEAL_REMARK, 15087},
        {"closed-profit side", &pane.m_gridTodayWin, 1, WIN_DIRECTION, 23558},
        {"closed-profit total", &pane.m_gridDetail[DETAIL_PROFIT], 2, 0, 31396},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cell(*c.grid, c.row, c.col), Text(c.text));
    }
    EXPECT_EQ(Cell(pane.m_gridTodayDeal, 1, DEAL_REMARK), "") << "only a stop-out has a remark";
    // The English words themselves: a pending stop order is no stop-loss order, and a closing deal reads "Close".
    EXPECT_EQ(Cell(pane.m_gridGuaDan, 1, ORDER_TYPE), "Stop Order");
    EXPECT_EQ(Cell(pane.m_gridTodayDeal, 2, DEAL_OPENCLOSE), "Close");
    EXPECT_EQ(pane.m_strCloseModeCaption, PaneText(CloseModeText(Store().m_settings.CloseMode)));

    // Rows whose records the store dropped keep their words; the headers follow the language.
    const std::string buy = Text(23558), sell = Text(23561), kind = Text(8818);
    // The English words had to be read before this point, since Text follows the language set
    // next. With the lists cleared, UpdateLang finds no record for these rows.
    Store().ClearLists();
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
    pane.UpdateLang();
    EXPECT_EQ(Cell(pane.m_gridTodayDeal, 1, DEAL_SIDE), buy);
    EXPECT_EQ(Cell(pane.m_gridChiCang, 1, POS_DIRECTION), sell);
    EXPECT_EQ(Cell(pane.m_gridGuaDan, 1, ORDER_TYPE), kind);
    // The header has turned Chinese, which shows that UpdateLang did run and that the rows above
    // were kept, not merely missed.
    EXPECT_EQ(Cell(pane.m_gridChiCang, 0, 0), Text(29264));
    // Two empty strings would also have compared equal above.
    EXPECT_NE(Text(29264), "");
}

// The expected words are spelled out here instead of looked up by id, so a column tied to the
// wrong text id is caught too.
TEST_F(IndentRelabelTest, PositionHeadersNameTheirColumns) {
    ASSERT_NO_FATAL_FAILURE(ListOneOfEach());
    const struct {
        int col;
        const char* gb;
        const char* en;
    } headers[] = {
        {POS_PRODUCT, "品种", "Product"},         {POS_DIRECTION, "方向", "Side"},
        {POS_LOTS, "手数", "Lots"},               {POS_PRICE, "开仓价", "Open Price"},
        {POS_CURRENT, "当前价", "Current Price"}, {POS_STOPLOSS, "止损", "Stop-loss"},
        {POS_TAKEPROFIT, "止盈", "Take-profit"},  {POS_SWAP, "隔夜利息", "Swap"},
        {POS_PROFIT, "价差盈亏", "Price P/L"},   {POS_TIME, "开仓时间", "Open Time"},
        {POS_ID, "持仓单号", "Position"},
    };
    for (const int lang : {LANG_TYPE_GB, LANG_TYPE_EN}) {
        CTextRes::GetInstance()->SetLangType(lang);
        pane.UpdateLang();
        for (const auto& h : headers) {
            SCOPED_TRACE(h.col);
            EXPECT_EQ(Cell(pane.m_gridChiCang, 0, h.col), lang == LANG_TYPE_GB ? h.gb : h.en);
        }
    }
    // The row under the headers: the product's name first, the position's id last.
    EXPECT_EQ(Cell(pane.m_gridChiCang, 1, POS_ID), "5");
    EXPECT_EQ(Cell(pane.m_gridChiCang, 1, POS_LOTS), "0.10");
}

TEST_F(IndentRelabelTest, TimeZoneChangeRewritesEveryTimeCell) {
    // Set before the rows are listed, so that their time cells are first written in a zone other
    // than the one checked below.
    SetDisplayTimeZone(8);
    ASSERT_NO_FATAL_FAILURE(ListOneOfEach());
    const std::string before = Cell(pane.m_gridChiCang, 1, POS_TIME);
    SetDisplayTimeZone(0);
    pane.RefreshTimeColumns();
    EXPECT_NE(Cell(pane.m_gridChiCang, 1, POS_TIME), before);
    const struct {
        const char* name;
        const CtrlDll::CGridCtrl2* grid;
        int row, col;
        std::int64_t time;
    } cells[] = {
        {"position opened", &pane.m_gridChiCang, 1, POS_TIME, kOpenTime},
        {"order placed", &pane.m_gridGuaDan, 1, ORDER_TIME, kOrderTime},
        {"deal", &pane.m_gridTodayDeal, 1, DEAL_TIME, kDealTime},
        {"stop-out deal", &pane.m_gridTodayDeal, 2, DEAL_TIME, kDealTime},
        {"closed position opened", &pane.m_gridTodayWin, 1, WIN_OPENTIME, kOpenTime},
        {"closed position closed", &pane.m_gridTodayWin, 1, WIN_CLOSETIME, kDealTime},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        // The expected text is formatted in zone 0, now in force, so a cell still holding its zone
        // 8 text fails.
        EXPECT_EQ(Cell(*c.grid, c.row, c.col), CStringToUtf8(FormatServerTime(c.time)));
    }
}

} // namespace
