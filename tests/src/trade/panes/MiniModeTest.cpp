// The mini window: its account figures and margin warning, the data-change table, the quote grid (price marks,
// optional columns, menu, clicks), entering and leaving mini mode, the keys it drops, and its pictures in both
// themes (expanded, collapsed, masked).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../support/ProgramFiles.h"
#include "../../../support/Contrast.h"
#include "../../../support/Picture.h"
#include "../../../support/Pump.h"
#include "../../../support/Snapshot.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/SessionTestSupport.h"
#include "../../trading/TradeTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"
#include "platform/WindowDC.h"
#include "platform/WinApp.h"
#include "platform/wnd/SyntheticInput.h"
#include "session/ItemRecords.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"

namespace {

// SetUp makes the folder UserData/80007 for this account, so the two must be changed together.
constexpr const char16_t* kUser = u"80007";

// The colour is asked for at the time of the call, so a test that switches the theme has to do so
// before it builds its expected colours.
COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

// Invalidate and UpdateWindow force a repaint before the picture is taken, and the short pump lets
// messages already waiting take effect. Without them the picture could show the state before the
// last change.
Picture Take(CWnd& wnd, const std::string& name) {
    wnd.Invalidate();
    wnd.UpdateWindow();
    PumpFor(20);
    Picture p;
    p.Take(wnd.m_hWnd, name);
    return p;
}

// A product of the custom block: dictionary entry, trade symbol and product, and a stored quote.
struct Product {
    int code;
    // Points at the product AddProduct made; the tests do not free it. RowCellsAndBadQuotes writes
    // through it to change the spread step the window reads.
    TradeProduct* product;
};

// The mini window on top of a temporary program folder, with a logged-in account and a connected
// market. The window reads its data from process-wide singletons, so the helpers below write to
// those stores, and a test then calls a refresh method or sends a message to make the window take
// the change.
class MiniModeTest : public ProgramFolderFixture {
protected:
    // The order matters: the texts, images, account folder, watch list and login state are in
    // place before the window is created, because creating it may already read them.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        RegisterResourceImages();
        ShareProgramFolder("lang");
        ShareProgramFolder("img");
        CLangPublic* lang = CLangPublic::GetInstance();
        // The singleton outlives a test, so the language files are loaded just for the first test
        // of the process.
        if (lang->m_nLangType == LANG_NONE)
            lang->Init();
        ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(kUser, u"", 0), LOGIN_ACCOUNT_SET);
        std::filesystem::create_directories(Path("UserData/80007"));
        CData::GetInstance()->m_zixuan.Init();
        CState* state = CState::GetInstance();
        // 2 is the state in which the account figures are shown; FiguresTable uses 1 for an
        // account that is not ready.
        state->m_nTradeLoginFlag = 2;
        state->m_nMarketState = NET_STATE_CONNECTED;
        // The warning latch and the first-switch mark are static members, so without these two
        // resets the outcome of a test would depend on the tests run before it.
        CDlgMiniMode::s_bMarginWarned = false;
        CDlgMiniMode::ResetFirstSwitch();
        ASSERT_TRUE(mini.Create(CDlgMiniMode::IDD, nullptr));
    }
    // The window goes first, while the stores it reads still exist, and the base class with its
    // folder goes last. gtest calls TearDown even after a failed ASSERT in SetUp, so the shared
    // settings are put back in that case as well.
    void TearDown() override {
        mini.DestroyWindow();
        CState* state = CState::GetInstance();
        state->m_nTradeLoginFlag = 0;
        state->m_nMarketState = NET_STATE_NONE;
        CColorManager::GetInstance()->m_nTheme = 0;
        CConfig::GetInstance()->m_nStyle = 0;
        CConfig::GetInstance()->m_nNameMode = 0;
        CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 0;
        CData::GetInstance()->m_zixuan.Clear();
        CData::GetInstance()->m_market.Clear();
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }

    // The other prices follow from the two given: previous close 1 below the buy price, high 2
    // above the buy price, low 2 below the sell price. Tests therefore need to state just the two
    // prices they check.
    static wire::FeedQuote Quote(int code, float buy, float sell) {
        wire::FeedQuote q;
        q.nCodeId = code;
        q.fPreClose = buy - 1.0f;
        q.fPrice = buy;
        q.fBuy = buy;
        q.fSell = sell;
        q.fHigh = buy + 2.0f;
        q.fLow = sell - 2.0f;
        q.nTime = 1700000000;
        return q;
    }
    // A product of the custom block with its quote stored.
    static Product AddCustom(const char16_t* name, const char* source, std::uint32_t id, float buy, float sell) {
        // The code comes from the source name, so the same source gives the dictionary entry, the
        // stored quote and the subscription one common key.
        const int code = CodeIdOf(source);
        const CString wideSource(source);
        AddDictSymbol(code, wideSource.GetString(), 2, 1, name);
        ZEP4_DATA_SYMBOL s = MakeSymbol(id, name, wideSource.GetString(), 2);
        // With two decimals and a step of 1, a difference of 0.50 between buy and sell shows as a
        // spread of 50.0.
        s.PipsRatio = 1;
        TradeProduct* product = AddProduct(s);
        // Storing a quote right away gives the row its prices at the next rebuild, without a
        // message.
        CData::GetInstance()->m_market.SaveOneMarket(code, Quote(code, buy, sell), 1);
        return Product{code, product};
    }
    // Replaces the block's codes, so an empty list empties the block. The grid does not follow by
    // itself: RefreshCustomProductList or a block message has to come after it.
    static void SetBlock(const std::vector<int>& codes) {
        CData::GetInstance()->m_zixuan.AddCodes(LoadLangText(60066), codes);
    }
    // A quote record as the window receives it, for one code.
    static MarketQuote Record(int code, float buy, float sell) {
        MarketQuote q;
        q.m_nCodeId = code;
        q.SetFloat(36, buy);
        q.SetFloat(40, sell);
        q.SetFloat(0, buy - 1.0f);
        // These two entries start out as absent so that the time and ratio cells can be tested
        // without values; RowCellsAndBadQuotes puts a ratio in afterwards.
        q.m_aNumbers[13] = 0xFFFFFFFFu; // no time
        q.m_aNumbers[16] = 0xFFFFFFFFu; // no change ratio
        return q;
    }
    // The floating profit is a total of the store and not a field of the account. The window adds
    // it to the balance to get the net value: 1000 - 250.004 shows as 750.00. The margin warning
    // compares that net value with warn. RefreshAccountInfo must follow before the window shows
    // the new figures.
    void SetAccount(double balance, double floating, double margin, double warn) {
        ZEP4_ACCOUNT_INFO& account = CTradeData::GetInstance()->GetAccount();
        account.Balance = balance;
        account.Margin = margin;
        account.StopOutAmount = warn;
        CTradeData::GetInstance()->m_dTotalFloatProfit = floating;
    }
    // The currency is fixed to USD, which is why the first row reads like zhang(USD). With an
    // empty name the row falls back to the id.
    void SetUser(const char* name, std::uint32_t id) {
        CItemUser user;
        user.m_szLoginName = name;
        user.m_nUserID = id;
        CTradeData::GetInstance()->SetUserFromItem(user);
        ZEP4_GROUP_INFO group;
        group.Currency = u"USD";
        CTradeData::GetInstance()->SetAccountGroup(group);
    }

    // A member of the fixture, so each test gets a new window object and no flags carry over in
    // it.
    CDlgMiniMode mini;
};

// ---- account figures ------------------------------------------------------------------------------------------

TEST_F(MiniModeTest, FiguresTable) {
    // Rows in order: user, balance, net value, a row that stays at dashes in these cases, margin,
    // free margin, floating profit and ratio. Traced for the loss: net 749.996 shows as 750.00,
    // free 749.996 - 300 = 449.996 as 450.00, ratio 749.996 / 300 as 250.00%. A margin of 0 gives
    // dashes and no division.
    struct Case {
        const char* name;
        double balance, floating, margin;
        bool ready;
        const char* user;
        const char16_t* rows[8];
        // The colour goes by the floating profit as displayed: 0.0004 rounds to 0.00 and counts as
        // flat. An account that is not ready shows dashes, yet its colours still follow the stored
        // profit of 20.
        int netEntry, floatingEntry; // theme entries of rows 3 and 7 (172 rise, 173 fall, 174 flat)
    };
    const Case cases[] = {
        {"a loss",
         1000.0,
         -250.004,
         300.0,
         true,
         "zhang",
         {u"zhang(USD)", u"1000.00", u"750.00", u"---", u"300.00", u"450.00", u"-250.00", u"250.00%"},
         173,
         173},
        {"a tiny profit is flat",
         1000.0,
         0.0004,
         0.0,
         true,
         "zhang",
         {u"zhang(USD)", u"1000.00", u"1000.00", u"---", u"0.00", u"1000.00", u"0.00", u"---"},
         174,
         174},
        {"not ready: dashes, but the user",
         1000.0,
         20.0,
         300.0,
         false,
         "",
         {u"123456(USD)", u"---", u"---", u"---", u"---", u"---", u"---", u"---"},
         172,
         172},
        {"an empty name shows the id",
         500.0,
         0.0,
         100.0,
         true,
         "",
         {u"123456(USD)", u"500.00", u"500.00", u"---", u"100.00", u"400.00", u"0.00", u"500.00%"},
         174,
         174},
        {"a huge ratio keeps its value",
         1.0e9,
         0.0,
         0.001,
         true,
         "zhang",
         {u"zhang(USD)", u"1000000000.00", u"1000000000.00", u"---", u"0.00", u"1000000000.00", u"0.00",
          u"100000000000000.00%"},
         174,
         174},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUser(c.user, 123456);
        SetAccount(c.balance, c.floating, c.margin, 0.0);
        CState::GetInstance()->m_nTradeLoginFlag = c.ready ? 2 : 1;
        mini.RefreshAccountInfo();
        // The array counts from 0, while the messages and the table's comment count rows from 1.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(mini.m_strValue[static_cast<std::size_t>(k)], CString(c.rows[k])) << "row " << k + 1;
        EXPECT_EQ(mini.m_clrNetValue, Theme(c.netEntry));
        EXPECT_EQ(mini.m_clrFloating, Theme(c.floatingEntry));
    }
}

TEST_F(MiniModeTest, MarginWarningLatchOfTheWindow) {
    TradeModule* module = TradeModule::GetInstance();
    // The module is shared by the whole process, so its sound switch is put back at the end.
    const int savedSwitch = module->m_nSoundSwitch;
    // The steps run in sequence, and each one starts from the latch the previous step left.
    // Reordering them or leaving one out changes what the later ones must expect.
    struct Step {
        const char* name;
        double equity, warn;
        int soundSwitch;
        // True when the module has recorded sound 4 as its last sound. The crossing with the
        // switch at 0 expects the record too, so the field tells that the warning was raised and
        // not whether it could be heard.
        bool sounds;
        bool latched;
    };
    const Step steps[] = {
        {"above the line", 600, 500, 1, false, false},
        {"falls to 480: one sound", 480, 500, 1, true, true},
        {"stays below: silent", 470, 500, 1, false, true},
        {"rises to 520: cleared", 520, 500, 1, false, false},
        {"falls to 480 again: a second sound", 480, 500, 1, true, true},
        {"rises again", 520, 500, 0, false, false},
        {"crosses with sounds off: latched, no sound", 480, 500, 0, true, true},
        {"sounds on, still below: nothing pending", 480, 500, 1, false, true},
        {"empty store 0/0/0 from a clear latch: silent", 0, 0, 1, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The step before leaves the latch set, which would hide a wrong warning here. Clearing it
        // shows that an empty store, with net value and line both 0, does not count as being below
        // the line.
        if (std::string(s.name).find("0/0/0") != std::string::npos)
            CDlgMiniMode::s_bMarginWarned = false;
        module->m_nSoundSwitch = s.soundSwitch;
        // Wiped before each refresh; otherwise the sound recorded by an earlier step would pass
        // for a new one.
        module->m_nLastSound = -1;
        // With no floating profit the balance is the net value, so the step's equity goes in as
        // the balance.
        SetAccount(s.equity, 0.0, 100.0, s.warn);
        mini.RefreshAccountInfo();
        EXPECT_EQ(module->m_nLastSound == 4, s.sounds);
        EXPECT_EQ(CDlgMiniMode::s_bMarginWarned, s.latched);
    }
    // The loop uses EXPECT and no ASSERT, so a failed step still gets to this restoring line.
    module->m_nSoundSwitch = savedSwitch;
}

// ---- data-change table ----------------------------------------------------------------------------------------

TEST_F(MiniModeTest, DataChangeTable) {
    const Product gold = AddCustom(u"XAUUSD", "XAU", 1, 2000.5f, 2000.0f);
    const Product silver = AddCustom(u"XAGUSD", "XAG", 2, 25.5f, 25.0f);
    // Silver is in the dictionary and has a quote but is left out of the block. Adding it later
    // makes a rebuild visible as a third row.
    SetBlock({gold.code});
    mini.RefreshCustomProductList();
    ASSERT_EQ(mini.m_gridQuote.GetRowCount(), 2);
    // For each message code the balance, the block and the gold price change together before a
    // single message is sent. The parts that follow tell which refresh the code triggers, and the
    // parts that stay tell that it triggers nothing else.
    struct Case {
        const char* name;
        WPARAM code;
        bool figures; // the balance row follows the store
        bool rebuild; // the grid takes the block's new codes
        bool quote;   // the gold row takes the stored quote
        bool language;
    };
    const Case cases[] = {
        {"account updated", 174, true, false, false, false},
        {"user setting", 181, true, false, false, false},
        {"quote", 1, false, false, true, false},
        {"quote 4", 4, false, false, true, false},
        {"block", 13, false, true, false, false},
        {"blocks", 15, false, true, false, false},
        {"dictionary", 25, false, true, false, false},
        {"symbol", 152, false, true, false, false},
        {"time basis", 40, false, true, false, false},
        {"language", 23, false, true, false, true}, // the rows again, with the names of the language
        {"unknown", 999, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a known state: one gold row at 2000.00, the balance row at 1.00, the bottom text blank.
        SetBlock({gold.code});
        CData::GetInstance()->m_market.SaveOneMarket(gold.code, Quote(gold.code, 2000.5f, 2000.0f), 1);
        SetAccount(1.0, 0.0, 0.0, 0.0);
        mini.RefreshCustomProductList();
        mini.RefreshAccountInfo();
        // Blanked so that text in the button afterwards can only come from this case's message.
        mini.m_buttonBottom.SetWindowText(u"");
        // The change: a new balance, a second block code, a new gold price.
        SetAccount(2.0, 0.0, 0.0, 0.0);
        SetBlock({gold.code, silver.code});
        CData::GetInstance()->m_market.SaveOneMarket(gold.code, Quote(gold.code, 2001.5f, 2001.0f), 1);
        // The first parameter names the kind of change and the second the product code, which
        // matters for the quote messages.
        mini.SendMessage(WM_USER + 1, c.code, gold.code);
        EXPECT_EQ(mini.m_strValue[1], CString(c.figures ? u"2.00" : u"1.00"));
        // The header is a row too: one product gives 2 rows, and gold with silver gives 3.
        EXPECT_EQ(mini.m_gridQuote.GetRowCount(), c.rebuild ? 3 : 2);
        // A rebuild fills its rows from the stored quotes, so the new price appears then as well,
        // without a quote message.
        EXPECT_EQ(mini.m_gridQuote.GetItemText(1, 1), CString(c.quote || c.rebuild ? u"2001.00" : u"2000.00"));
        CString bottom;
        mini.m_buttonBottom.GetWindowText(bottom);
        EXPECT_EQ(bottom, c.language ? LoadResText(64100) : CString());
    }
}

// ---- quote grid -----------------------------------------------------------------------------------------------

TEST_F(MiniModeTest, PriceCellsKeepTheColourOfTheirLastMove) {
    const Product gold = AddCustom(u"XAUUSD", "XAU", 1, 2000.5f, 2000.0f);
    SetBlock({gold.code});
    mini.RefreshCustomProductList();
    ASSERT_EQ(mini.FindRowByCode(gold.code), 1);
    // A fresh code has no mark: grey after the rebuild.
    EXPECT_EQ(mini.m_gridQuote.GetItemBkColour(1, 1), RGB(127, 127, 127));
    const COLORREF rise = Theme(172), fall = Theme(173);
    struct Step {
        const char* name;
        float buy, sell;
        COLORREF sellBack, buyBack;
        // What is stored for the code: 1 for a rise and 2 for a fall. There is one mark per code
        // and not one per cell, so the rebuild after the loop gives both price cells the same
        // colour.
        int mark;
    };
    // The steps build on each other, starting from the stored 2000.50 and 2000.00. The third moves
    // the sell price by 0.0004, less than two decimals can show, and must not count as a new rise.
    // In the last one both prices drop.
    const Step steps[] = {
        {"sell rises", 2000.5f, 2000.2f, rise, RGB(127, 127, 127), 1},
        {"unchanged keeps the rise", 2000.5f, 2000.2f, rise, rise, 1},
        {"within the tolerance", 2000.5f, 2000.2004f, rise, rise, 1},
        {"both fall: the buy column's mark wins", 2000.0f, 2000.1f, fall, fall, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The same prices arrive twice: as a record straight into the row, then from the store
        // through OnQuoteUpdate. The second pass finds no move and has to leave the colour and
        // mark of the first in place.
        mini.UpdateProductRow(1, Record(gold.code, s.buy, s.sell));
        CData::GetInstance()->m_market.SaveOneMarket(gold.code, Quote(gold.code, s.buy, s.sell), 1);
        mini.OnQuoteUpdate(gold.code);
        EXPECT_EQ(mini.m_gridQuote.GetItemBkColour(1, 1), s.sellBack);
        EXPECT_EQ(mini.GetPriceMark(gold.code), s.mark);
    }
    // A rebuild shows the stored mark.
    mini.RefreshCustomProductList();
    EXPECT_EQ(mini.m_gridQuote.GetItemBkColour(1, 1), fall);
    EXPECT_EQ(mini.m_gridQuote.GetItemBkColour(1, 2), fall);
    // The price reads at 4.5:1 on the move's colour: the price text colour, or the nearest one toward black or white
    // that reads.
    EXPECT_EQ(mini.m_gridQuote.GetItemFgColour(1, 1), LegibleOnFill(Theme(105), fall));
    EXPECT_GE(ContrastRatio(mini.m_gridQuote.GetItemFgColour(1, 1), fall), 4.5);
}

TEST_F(MiniModeTest, ThePriceMarksHoldAHundredCodes) {
    // The arguments are the code, the new price, the previous price and the decimals, so 2.0 after
    // 1.0 records a rise, mark 1.
    for (int code = 1; code <= 100; ++code)
        mini.RecordPriceMark(code, 2.0f, 1.0f, 2);
    // With a hundred codes recorded the next one is turned away: it reads back as 0, and the marks
    // already held are not pushed out.
    mini.RecordPriceMark(101, 2.0f, 1.0f, 2);
    EXPECT_EQ(mini.GetPriceMark(100), 1);
    EXPECT_EQ(mini.GetPriceMark(101), 0);
    mini.RecordPriceMark(100, 1.0f, 2.0f, 2); // a recorded code still changes
    EXPECT_EQ(mini.GetPriceMark(100), 2);
    // Code 7 had a rise from the loop above. A previous price of 0 does not leave that old mark
    // standing but sets it back to 0.
    mini.RecordPriceMark(7, 2.0f, 0.0f, 2); // no previous price: no direction
    EXPECT_EQ(mini.GetPriceMark(7), 0);
}

TEST_F(MiniModeTest, RowCellsAndBadQuotes) {
    const Product gold = AddCustom(u"XAUUSD", "XAU", 1, 2000.5f, 2000.0f);
    SetBlock({gold.code, 0, CodeIdOf("ZZZ")}); // a code of 0 and one the dictionary lacks get no row
    mini.RefreshCustomProductList();
    ASSERT_EQ(mini.m_gridQuote.GetRowCount(), 2);
    // Turns the six optional columns on. With the four fixed ones, name, sell, buy and spread,
    // that makes 10.
    mini.ApplyGridColumns(TRUE, TRUE, TRUE, TRUE, TRUE, TRUE);
    ASSERT_EQ(mini.m_gridQuote.GetColumnCount(), 10);
    struct Case {
        const char* name;
        float buy, sell, ratio;
        // Whether the record says that the change ratio has a reference price. Without one the
        // percentage is still shown, but its sign gives no colour.
        bool reference;
        const char16_t* sellText;
        const char16_t* spread;
        const char16_t* change;
        int changeEntry; // 0: the body text colour
    };
    // The table checks that an unusable price turns into dashes and a spread of 0.0, and that it
    // does not reach the cell as a number.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a fall of a quarter percent", 2000.5f, 2000.0f, -0.0025f, true, u"2000.00", u"50.0", u"-0.25%", 173},
        {"no change", 2000.5f, 2000.0f, 0.0f, true, u"2000.00", u"50.0", u"0.00%", 174},
        {"a rise", 2000.5f, 2000.0f, 0.0125f, true, u"2000.00", u"50.0", u"1.25%", 172},
        {"without a reference the ratio keeps the body colour", 2000.5f, 2000.0f, 0.01f, false, u"2000.00", u"50.0",
         u"1.00%", 0},
        {"not-a-number prices", nan, nan, nan, true, u"---", u"0.0", u"---", 0},
        {"zero prices", 0.0f, 0.0f, 0.0f, true, u"---", u"0.0", u"0.00%", 174},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarketQuote q = Record(gold.code, c.buy, c.sell);
        // Replaces the absent ratio that Record puts in. The cell shows it times a hundred:
        // -0.0025 becomes -0.25%.
        q.SetFloat(64, c.ratio);
        q.m_aNumbers[14] = c.reference ? 1u : 0u;
        mini.UpdateProductRow(1, q);
        EXPECT_EQ(mini.m_gridQuote.GetItemText(1, 1), CString(c.sellText));
        EXPECT_EQ(mini.m_gridQuote.GetItemText(1, 3), CString(c.spread));
        // Optional columns are looked up by their command id, because their position depends on
        // which ones are switched on. It must be above 3, as columns 0 to 3 are the fixed ones.
        const int changeCol = mini.FindColumnById(CDlgMiniMode::kCmdChange);
        ASSERT_GT(changeCol, 3);
        EXPECT_EQ(mini.m_gridQuote.GetItemText(1, changeCol), CString(c.change));
        EXPECT_EQ(mini.m_gridQuote.GetItemFgColour(1, changeCol), Theme(c.changeEntry ? c.changeEntry : 98));
        // Record leaves the time absent, so the cell shows dashes in every case of the table.
        EXPECT_EQ(mini.m_gridQuote.GetItemText(1, mini.FindColumnById(CDlgMiniMode::kCmdTime)), CString(u"---"));
        EXPECT_EQ(mini.m_gridQuote.GetItemText(1, mini.FindColumnById(CDlgMiniMode::kCmdSaleRate)), CString(u"0.00%"));
    }
    // A spread step of 0 in both fields gives 0.0, not a division by zero.
    gold.product->pSymbol->PipsRatio = 0;
    gold.product->pSymbol->LargePipsRatio = 0;
    mini.UpdateProductRow(1, Record(gold.code, 2000.5f, 2000.0f));
    EXPECT_EQ(mini.m_gridQuote.GetItemText(1, 3), CString(u"0.0"));
    // Rows outside the grid are left alone.
    mini.UpdateProductRow(0, Record(gold.code, 1.0f, 1.0f));
    mini.UpdateProductRow(2, Record(gold.code, 1.0f, 1.0f));
    EXPECT_EQ(mini.m_gridQuote.GetItemText(0, 1), LoadResText(339));
}

TEST_F(MiniModeTest, PriceAgainstReference) {
    struct Case {
        float value, reference;
        int theme;
        COLORREF colour;
    };
    // The theme colours are read once, before the loop, which changes m_nStyle and not m_nTheme.
    // Equal prices give white in style 0 and black in style 1, and a reference of 0 gives grey
    // whatever the price is.
    const Case cases[] = {
        {10.5f, 10.0f, 0, Theme(172)},   {9.5f, 10.0f, 0, Theme(173)},         {10.0f, 10.0f, 0, RGB(255, 255, 255)},
        {10.0f, 10.0f, 1, RGB(0, 0, 0)}, {10.5f, 0.0f, 0, RGB(127, 127, 127)},
    };
    for (const Case& c : cases) {
        CConfig::GetInstance()->m_nStyle = c.theme;
        EXPECT_EQ(CDlgMiniMode::PriceColorAgainstReference(c.value, c.reference, 2), c.colour)
            << c.value << " against " << c.reference << " theme " << c.theme;
    }
}

TEST_F(MiniModeTest, BlockRebuildFollowsTheSubscription) {
    std::vector<Product> products;
    std::vector<int> codes;
    for (int i = 0; i < 50; ++i) { // the watch-list block holds at most 50 codes
        // Sources, names, ids and prices differ for each product, so a row filled from the wrong
        // product would show. The last one starts at 59.50 and 59.00.
        const std::string source = "P" + std::to_string(i);
        const CString name(("N" + std::to_string(i)).c_str());
        products.push_back(AddCustom(name.GetString(), source.c_str(), 100 + i, 10.5f + i, 10.0f + i));
        codes.push_back(products.back().code);
    }
    SetBlock(codes);
    mini.RefreshCustomProductList();
    ASSERT_EQ(mini.m_gridQuote.GetRowCount(), 51);
    // The subscribed codes keep the order of the block.
    EXPECT_EQ(mini.m_listSubscribed, codes);
    SubscriptionSet& set = CDataInterface::GetInstance()->GetSubscriptionSet();
    EXPECT_EQ(set.GetCount(codes.back()), 1);
    // The last row takes its quotes like the first.
    CData::GetInstance()->m_market.SaveOneMarket(codes.back(), Quote(codes.back(), 70.5f, 70.0f), 1);
    mini.OnQuoteUpdate(codes.back());
    EXPECT_EQ(mini.m_gridQuote.GetItemText(50, 1), CString(u"70.00"));
    EXPECT_EQ(mini.m_gridQuote.GetItemBkColour(50, 1), Theme(172));
    // A smaller block: the old codes leave the subscription, the kept ones stay counted once.
    SetBlock({codes[0]});
    mini.RefreshCustomProductList();
    EXPECT_EQ(mini.m_gridQuote.GetRowCount(), 2);
    // The kept code was in the old list and is in the new one. A rebuild that subscribed again
    // without releasing the old list would count it twice, and one that just released would leave
    // it at 0.
    EXPECT_EQ(set.GetCount(codes[0]), 1);
    EXPECT_EQ(set.GetCount(codes.back()), 0);
    // An empty block leaves the header with its four texts.
    SetBlock({});
    mini.RefreshCustomProductList();
    EXPECT_EQ(mini.m_gridQuote.GetRowCount(), 1);
    EXPECT_EQ(mini.m_gridQuote.GetItemText(0, 0), CTextRes::GetInstance()->LoadStringW(40609));
}

// A new account's watch list is empty: the list shows the products of the main quote list's first market page (the
// watch-list page of the strip passed over, a page of no products too), in the page's order, until the block holds
// products; then only those.
TEST_F(MiniModeTest, AnEmptyWatchListShowsTheQuoteListsFirstPage) {
    // No product is saved under this page, while the other two get theirs below. The empty page
    // stands ahead of them in the strip, so it has to be passed over.
    constexpr int kEmptyPage = 0x080399;
    constexpr int kMetals = 0x080301;
    constexpr int kOther = 0x080302;
    const Product silver = AddCustom(u"白银", "XAG", 201, 30.5f, 30.0f);
    const Product gold = AddCustom(u"黄金", "XAU", 202, 2650.5f, 2650.0f);
    const Product oil = AddCustom(u"原油", "OIL", 203, 70.5f, 70.0f);
    CData* hub = CData::GetInstance();
    hub->m_fenlei.SaveOneStock(kMetals, u"XAU", gold.code);
    hub->m_fenlei.SaveOneStock(kMetals, u"XAG", silver.code);
    hub->m_fenlei.SaveOneStock(kOther, u"OIL", oil.code);
    // The order of the strip. The first two keys give no rows, kMetals is the first page with
    // products, and kOther shows that the search stops there and does not collect oil as well.
    const int keys[] = {0xFF, kEmptyPage, kMetals, kOther};
    std::copy(std::begin(keys), std::end(keys), hub->m_nReportPageKeys);
    hub->m_nReportPageCount = 4;
    SetBlock({});
    mini.RefreshCustomProductList();
    // The expected order is taken from the category itself and not written out, so the test holds
    // the grid to the page's order, whatever that is.
    std::vector<int> metals;
    hub->m_fenlei.GetCategoryCodes(kMetals, metals);
    ASSERT_EQ(metals.size(), 2u);
    ASSERT_EQ(mini.m_gridQuote.GetRowCount(), 3);
    // The first column's item data carries the product code, which identifies a row regardless of
    // its name and language.
    for (int r = 1; r < 3; ++r)
        EXPECT_EQ(static_cast<int>(mini.m_gridQuote.GetItemData(r, 0)), metals[r - 1]) << "row " << r;
    EXPECT_EQ(mini.m_gridQuote.GetItemText(1, 1).IsEmpty(), false);
    EXPECT_EQ(mini.m_listSubscribed, metals);
    // One product in the block is enough to end the fallback: the metals disappear and are not
    // mixed with the watch list.
    SetBlock({oil.code});
    mini.RefreshCustomProductList();
    ASSERT_EQ(mini.m_gridQuote.GetRowCount(), 2);
    EXPECT_EQ(static_cast<int>(mini.m_gridQuote.GetItemData(1, 0)), oil.code);
    // The fixture's TearDown does not touch the page strip or the categories, so they are emptied
    // here; left in place, they would fill the list of later tests that expect an empty block.
    hub->m_nReportPageCount = 0;
    hub->m_fenlei.Clear();
}

// ---- the window ---------------------------------------------------------------------------------------------------

class SwitchController : public CBullionTraderDlg {
public:
    // Skips the set-up of the real trading dialog. The tests just need an object the module
    // accepts as its controller.
    BOOL OnInitDialog() override { return TRUE; }
};

// The main window of the run: records WM_CLOSE instead of closing.
class MainWindow : public CWnd {
public:
    int closes = 0;

protected:
    // Counts without calling the base class, so the window survives and the test can go on using
    // it.
    void OnClose() override { ++closes; }
};

// Runs fn once from inside the modal loop of an open plain message box, then ends that box.
class WhileBoxOpen : public CWnd {
public:
    // A tiny window that is not shown; it exists to own the timer. The box's modal loop dispatches
    // WM_TIMER, and that is how fn gets to run while the box is still open.
    explicit WhileBoxOpen(std::function<void()> fn) : m_fn(std::move(fn)) {
        CreateEx(0, nullptr, u"while box", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~WhileBoxOpen() override {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    void OnTimer(UINT_PTR) override {
        // The timer keeps ticking until a box is open and is the active window. A CDialog in front
        // does not count, since the plain box is the one to be ended.
        CWnd* active = CWnd::GetActiveWindow();
        if (!m_fn || GetOpenMessageBoxCount() == 0 || !active || dynamic_cast<CDialog*>(active))
            return;
        // Taken out and emptied before the call, because fn may open a box of its own whose loop
        // lets this timer fire again. The explicit nullptr is needed since a moved-from
        // std::function has no defined content.
        auto fn = std::move(m_fn);
        m_fn = nullptr;
        // The handle is kept before fn runs, because fn may change which window is active.
        const HWND box = active->m_hWnd;
        fn();
        ::EndDialog(box, IDOK);
    }

private:
    std::function<void()> m_fn;
};

// Adds what switching between the windows needs: an application object, a visible main window, and
// the module's pointer to the mini window. Closing is only counted by that main window.
class MiniWindowTest : public MiniModeTest {
protected:
    void SetUp() override {
        MiniModeTest::SetUp();
        ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        app.m_pMainWnd = &main;
        TradeModule::GetInstance()->m_pMiniModeWnd = &mini;
    }
    // The module and the application let go of their pointers before the windows are destroyed, so
    // neither keeps one to a dead window. The base class then destroys the mini window.
    void TearDown() override {
        TradeModule* module = TradeModule::GetInstance();
        module->m_pMiniModeWnd = nullptr;
        module->SetController(nullptr);
        module->m_bMiniMode = FALSE;
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        MiniModeTest::TearDown();
    }
    CRect WindowRect() const {
        CRect r;
        mini.GetWindowRect(&r);
        return r;
    }
    CWinApp app;
    MainWindow main;
};

TEST_F(MiniWindowTest, FirstSwitchCentresAndRestoreGivesTheMainWindowBack) {
    EXPECT_FALSE(HasTaskbarEntry(mini.m_hWnd)); // made hidden as a tool window
    EXPECT_EQ(WindowRect().Width(), 240);
    EXPECT_EQ(WindowRect().Height(), 560);
    // Puts the window in the corner first, so that finding it in the middle afterwards proves that
    // the switch moved it.
    mini.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CDlgMiniMode::ShowMiniMode(TRUE);
    EXPECT_TRUE(mini.IsWindowVisible());
    EXPECT_FALSE(main.IsWindowVisible());
    EXPECT_TRUE(HasTaskbarEntry(mini.m_hWnd));
    const CRect centred = WindowRect();
    // The tolerance of 2 px covers the rounding of the halves.
    EXPECT_NEAR(centred.CenterPoint().x, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
    EXPECT_NE(centred.TopLeft(), CPoint(0, 0));

    // Any place away from the centre would do; the second switch must leave the window exactly
    // there.
    mini.SetWindowPos(nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    mini.SendMessage(WM_USER + 2103, 0, 0); // the restore button
    EXPECT_FALSE(mini.IsWindowVisible());
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_EQ(CState::GetInstance()->m_nMiniWndShown.load(), 0);
    EXPECT_EQ(CState::GetInstance()->m_nMainWndShown.load(), 1);
    EXPECT_TRUE(HasTaskbarEntry(mini.m_hWnd)); // the entry stays

    CDlgMiniMode::ShowMiniMode(TRUE); // later switches leave the place alone
    EXPECT_EQ(WindowRect().TopLeft(), CPoint(10, 20));
    EXPECT_TRUE(mini.IsWindowVisible());
}

TEST_F(MiniWindowTest, ARefusedSwitchChangesNoWindow) {
    UseProgramTexts();
    SwitchController controller;
    ASSERT_TRUE(controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    TradeModule::GetInstance()->SetController(&controller);
    // Starts as true, so a false afterwards shows both that the switch was attempted inside the
    // box and that it was refused.
    bool switched = true;
    std::vector<CString> refusals;
    {
        BoxCloser closer;
        // The MessageBox call below blocks in its own loop. From inside it the timer tries the
        // switch, which is refused while a box is open, and the box is then ended so that the call
        // returns.
        WhileBoxOpen inside([&] { switched = mini.ShowModeWindows(TRUE); });
        ::MessageBox(nullptr, u"open", u"box", MB_OK);
        refusals = closer.texts;
    }
    EXPECT_FALSE(switched);
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_FALSE(mini.IsWindowVisible());
    EXPECT_FALSE(TradeModule::GetInstance()->m_bMiniMode);
    // Accepted: the controller keeps the flag, the windows swap.
    EXPECT_TRUE(mini.ShowModeWindows(TRUE));
    EXPECT_TRUE(TradeModule::GetInstance()->m_bMiniMode);
    EXPECT_FALSE(main.IsWindowVisible());
    EXPECT_TRUE(mini.IsWindowVisible());
    // The controller is a local object, so the module has to forget it before its window is
    // destroyed.
    TradeModule::GetInstance()->SetController(nullptr);
    controller.DestroyWindow();
}

TEST_F(MiniWindowTest, KeysAndClosing) {
    CDlgMiniMode::ShowMiniMode(TRUE);
    // A dialog normally takes Return as OK and Escape as Cancel, and either would end the window.
    // PreTranslateMessage returning TRUE means the key is used up, for the key press as well as
    // the character that follows it.
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
        MSG msg{};
        msg.hwnd = mini.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        EXPECT_TRUE(mini.PreTranslateMessage(&msg));
        msg.message = WM_CHAR;
        EXPECT_TRUE(mini.PreTranslateMessage(&msg));
    }
    EXPECT_TRUE(mini.IsWindowVisible());
    // Both the close button and WM_CLOSE go to the main window's close handler, which decides.
    mini.SendMessage(WM_USER + 2101, 0, 0);
    mini.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(main.closes, 2);
    // WM_CLOSE must not destroy the mini window by itself, since the main window may decide to
    // stay open.
    EXPECT_TRUE(::IsWindow(mini.m_hWnd));
}

TEST_F(MiniWindowTest, HideAndExpandButtons) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // The stored value flips even when the window's flag disagrees with it.
    habit->SetSettingInt(u"IndentInfo", u"AccountHide", 1);
    habit->m_bAccountHide = 1; // as every writer of the setting keeps it
    mini.m_bAccountHide = FALSE;
    // The setting holds 1 and the window's flag FALSE. The button turns the setting to 0 and the
    // window follows it, so the flag stays FALSE; had the button flipped the window's own flag, it
    // would now be TRUE.
    mini.SendMessage(WM_USER + 2104, 0, 0);
    EXPECT_FALSE(mini.m_bAccountHide);
    EXPECT_EQ(habit->GetSettingInt(u"IndentInfo", u"AccountHide", -1), 0);
    mini.SendMessage(WM_USER + 2104, 0, 0);
    EXPECT_TRUE(mini.m_bAccountHide);
    EXPECT_EQ(habit->GetSettingInt(u"IndentInfo", u"AccountHide", -1), 1);
    EXPECT_EQ(habit->m_bAccountHide, 1);

    CRect grid;
    mini.m_gridQuote.GetWindowRect(&grid);
    mini.ScreenToClient(&grid);
    // The eight account rows start at 33 and are 24 high: 33 + 8 * 24 = 225, and the grid begins 2
    // px below. Collapsed to three rows it begins at 33 + 72 + 2 = 107. The bottom stays 31 px
    // above the window's end in the collapsed state.
    EXPECT_EQ(grid.top, 227);
    mini.SendMessage(WM_USER + 2106, 0, 0);
    mini.m_gridQuote.GetWindowRect(&grid);
    mini.ScreenToClient(&grid);
    EXPECT_EQ(grid.top, 107);
    EXPECT_EQ(grid.bottom, 560 - 31);
    mini.SendMessage(WM_USER + 2106, 0, 0);
    mini.m_gridQuote.GetWindowRect(&grid);
    mini.ScreenToClient(&grid);
    EXPECT_EQ(grid.top, 227);
}

TEST_F(MiniWindowTest, DragsDockAndTheMouseSlidesTheWindow) {
    CDlgMiniMode::ShowMiniMode(TRUE);
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    // A drag to x 1 snaps to the left edge and stretches.
    RECT r{1, 50, 241, 610};
    // WM_MOVING hands over a pointer to the proposed rectangle, and the handler answers by
    // changing it. The message does not move the window, which is why SetWindowPos follows further
    // down.
    mini.SendMessage(WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, -mini.m_nEdge);
    EXPECT_EQ(mini.m_nDockSide, kDockLeft);
    EXPECT_TRUE(mini.m_bStretched);
    EXPECT_EQ(mini.m_nNormalHeight, 560);
    mini.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
    // The mouse over the docked window starts the watch; away from it the window slides out on the test clock.
    UseTestClock(TRUE);
    SetCursorPos(100, 100);
    mini.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(mini.m_bTracking);
    SetCursorPos(cx / 2, 300);
    AdvanceTestClock(30);
    // Bounded, so a slide that does not finish fails the checks below and does not hang. The check
    // on the right edge also covers a slide that never began, where the flag would be true from
    // the start.
    for (int step = 0; step < 40 && !mini.m_bInPlace; ++step)
        AdvanceTestClock(5);
    EXPECT_TRUE(mini.m_bInPlace);
    EXPECT_EQ(WindowRect().right, 2);
    // The 2 px strip has to stay above other windows, or the mouse could not reach it to bring the
    // window back.
    EXPECT_NE(mini.GetExStyle() & WS_EX_TOPMOST, 0u);
    // Back onto the strip: it slides in again.
    SetCursorPos(1, 300);
    mini.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(1, 300));
    // The hit test alone starts the slide back, before the clock has moved.
    EXPECT_FALSE(mini.m_bInPlace);
    for (int step = 0; step < 40 && !mini.m_bInPlace; ++step)
        AdvanceTestClock(5);
    EXPECT_EQ(WindowRect().left, 0);
    UseTestClock(FALSE);
    // Dragged away: undocked with the remembered height.
    RECT away{300, 100, 540, 100 + WindowRect().Height()};
    mini.SendMessage(WM_MOVING, 0, reinterpret_cast<LPARAM>(&away));
    EXPECT_EQ(away.bottom - away.top, 560);
    EXPECT_EQ(mini.m_nDockSide, kDockNone);
    // Sizing below the least size.
    RECT small{300, 100, 400, 300};
    mini.SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&small));
    EXPECT_EQ(small.right - small.left, std::max(200, mini.WidthForQuoteColumns())); // its quote columns whole
    EXPECT_EQ(small.bottom - small.top, 400);
}

// ---- pictures -------------------------------------------------------------------------------------------------

TEST_F(MiniWindowTest, PicturesInBothThemes) {
    const Product gold = AddCustom(u"XAUUSD", "XAU", 1, 2000.5f, 2000.0f);
    SetBlock({gold.code});
    SetUser("zhang", 1);
    SetAccount(1000.0, -250.004, 300.0, 0.0);
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        // The colours and the style are kept in two singletons, and both have to change before
        // ApplySkin makes the window take the new theme.
        CColorManager::GetInstance()->m_nTheme = theme;
        CConfig::GetInstance()->m_nStyle = theme;
        mini.ApplySkin();
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        mini.RefreshAccountInfo();
        CDlgMiniMode::ShowMiniMode(TRUE);
        // The stored sell price is 2000.00, so 2000.60 counts as a rise in both rounds; the
        // rebuild at the end of the loop goes back to the stored quote.
        mini.UpdateProductRow(1, Record(gold.code, 2000.5f, 2000.6f)); // the sell price rises
        const std::string suffix = theme ? "-light" : "-dark";
        const Picture expanded = Take(mini, "mini-expanded" + suffix);
        EXPECT_EQ(expanded.At(200, 29), Theme(6)); // the title strip below the caption buttons
        for (int k = 0; k < 8; ++k)                // bands 95 and 97 alternate at the left margin
            EXPECT_EQ(expanded.At(3, 33 + 24 * k + 2), Theme(k % 2 == 0 ? 95 : 97)) << "row " << k + 1;
        CRect cell;
        mini.m_gridQuote.GetCellRect(1, 1, &cell);
        CRect grid;
        mini.m_gridQuote.GetWindowRect(&grid);
        mini.ScreenToClient(&grid);
        EXPECT_EQ(expanded.At(grid.left + cell.left + 2, grid.top + cell.top + 2), Theme(172));
        // The value column of the third row, 48 px below the first. The net value is 749.996 on a
        // balance of 1000.
        EXPECT_GT(expanded.Count(CRect(93, 33 + 48, 213, 33 + 72), Theme(173)), 0); // the net value falls

        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 1);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 1; // as every writer of the setting keeps it
        mini.RefreshAccountInfo();
        const Picture masked = Take(mini, "mini-masked" + suffix);
        const COLORREF grey = RGB(153, 153, 153);
        // Masked values are drawn in this grey. It must appear in the value column and not among
        // the labels left of x 93, and the net value must lose its fall colour, which would still
        // give away a loss.
        EXPECT_GT(masked.Count(CRect(93, 33, 213, 33 + 24 * 8), grey), 0);
        EXPECT_EQ(masked.Count(CRect(0, 33, 93, 33 + 24 * 8), grey), 0);
        EXPECT_EQ(masked.Count(CRect(93, 33 + 48, 213, 33 + 72), Theme(173)), 0);

        // The collapsed grid moves up into the area where the hidden labels stood. With a product
        // left in it, the name would be drawn there and be mistaken for label text.
        SetBlock({});
        mini.RefreshCustomProductList();
        mini.SendMessage(WM_USER + 2106, 0, 0); // collapse
        const Picture collapsed = Take(mini, "mini-collapsed" + suffix);
        // Below row 3 only the grid: no label ink of row 4 and later.
        EXPECT_EQ(collapsed.Count(CRect(8, 107 + 24 + 4, 93, 225), Theme(98)), 0);
        EXPECT_EQ(collapsed.At(3, 33 + 24 * 2 + 2), Theme(95));
        // Expands the window and brings the product back, so the second theme starts from the same
        // state as the first.
        mini.SendMessage(WM_USER + 2106, 0, 0);
        SetBlock({gold.code});
        mini.RefreshCustomProductList();
    }
}

// The price the trader chose (a click on it) in each skin reads at 4.5:1 or more on what the chosen cell shows,
// whichever way the price last moved. Before, the light skin drew the chosen price white on the
// light blue of the chosen row.
TEST_F(MiniWindowTest, TheChosenRowsPricesReadInBothSkins) {
    const Product gold = AddCustom(u"XAUUSD", "XAU", 1, 2000.5f, 2000.0f);
    SetBlock({gold.code});
    for (int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        CConfig::GetInstance()->m_nStyle = theme;
        mini.ApplySkin();
        CDlgMiniMode::ShowMiniMode(TRUE);
        mini.RefreshCustomProductList();
        // The order produces the two moves: 2000.6 is above the stored 2000.0, and 2000.4 is below
        // the 2000.6 just shown. The buy price stays 0.5 above and moves the same way.
        for (const float sell : {2000.6f, 2000.4f}) {
            const std::string name =
                std::string("mini-chosen-row") + (theme ? "-light" : "-dark") + (sell > 2000.5f ? "-rise" : "-fall");
            SCOPED_TRACE(name);
            mini.UpdateProductRow(1, Record(gold.code, sell + 0.5f, sell));
            for (int col : {1, 2}) {
                SCOPED_TRACE(col == 1 ? "sell" : "buy");
                CRect cell;
                ASSERT_TRUE(mini.m_gridQuote.GetCellRect(1, col, &cell));
                // The click goes through real mouse messages at screen coordinates, so the cell is
                // chosen the way a trader chooses it and not by setting the selection directly.
                CPoint at = cell.CenterPoint();
                mini.m_gridQuote.ClientToScreen(&at);
                ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, at));
                ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, at));
                ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, at));
                PumpFor(20);
                ASSERT_TRUE(mini.m_gridQuote.IsCellSelected(1, col)) << "the click did not choose the price";
                const Picture shown = Take(mini, name + (col == 1 ? "-sell" : "-buy"));
                CRect grid;
                mini.m_gridQuote.GetWindowRect(&grid);
                mini.ScreenToClient(&grid);
                // GetCellRect counts from the grid's corner, while the picture is of the whole
                // window. Two pixels are then taken off on each side to keep the grid lines out of
                // the contrast measurement.
                cell.OffsetRect(grid.TopLeft());
                cell.DeflateRect(2, 2);
                EXPECT_GE(Contrast::OfText(shown, cell), Contrast::kFigure);
            }
        }
    }
}

// A product with five-figure prices and a long name, in each language: the window widens so that the name, the sell
// and buy prices and the spread show whole, header words included, inside the grid, and a drag cannot narrow it
// below that.
TEST_F(MiniWindowTest, TheWindowGivesTheGridTheWidthOfItsFourColumns) {
    const Product gold = AddCustom(u"倫敦現貨黃金美元合約", "XAU", 1, 12345.67f, 12344.56f);
    SetBlock({gold.code});
    CDlgMiniMode::ShowMiniMode(TRUE);
    CTextRes* texts = CTextRes::GetInstance();
    for (const int language : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(language);
        texts->SetLangType(language);
        // The rebuild fetches the header words of the new language, and the width needed is worked
        // out from them and from the long name.
        mini.RefreshCustomProductList();
        ASSERT_EQ(mini.m_gridQuote.GetRowCount(), 2);
        Take(mini, "mini-long-name-lang" + std::to_string(language));
        CRect window, client;
        mini.GetWindowRect(&window);
        mini.m_gridQuote.GetClientRect(&client);
        EXPECT_GE(window.Width(), 240);
        // The window takes exactly the needed width, neither a cut column nor spare room. The
        // check above it holds the usual 240 as the lower bound.
        EXPECT_EQ(window.Width(), mini.WidthForQuoteColumns());
        for (int col = 0; col <= 3; ++col)
            for (int row = 0; row < 2; ++row) {
                CRect cell;
                ASSERT_TRUE(mini.m_gridQuote.GetCellRect(row, col, &cell));
                EXPECT_LE(cell.right, client.right) << "column " << col << " runs out of the grid";
                CClientDC dc(&mini.m_gridQuote);
                CFont font;
                // Measured with the window's own fonts, one for the header and one for the rows;
                // another font would give another width and make the comparison meaningless.
                font.CreateFontIndirect(row == 0 ? &mini.m_lfTitle : &mini.m_lfRow);
                CFont* old = dc.SelectObject(&font);
                const CString words = mini.m_gridQuote.GetItemText(row, col);
                EXPECT_LE(static_cast<int>(dc.GetTextExtent(words).cx), cell.Width())
                    << "\"" << CStringToUtf8(words) << "\" cut in column " << col;
                // The old font goes back in before the local one is destroyed, since a font must
                // not be deleted while a device context still uses it.
                dc.SelectObject(old);
            }
        // 220 is below the usual width of 240, so the drag is too narrow in each of the languages
        // and has to be widened back to the current width.
        RECT dragged{window.left, window.top, window.left + 220, window.bottom};
        mini.SendMessage(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&dragged));
        EXPECT_EQ(dragged.right - dragged.left, window.Width()) << "a drag narrowed the window below its columns";
    }
    // The text store is shared by the process, so the language is set back for the tests that
    // follow.
    texts->SetLangType(LANG_TYPE_GB);
}

} // namespace
