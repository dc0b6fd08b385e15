/*
 * Runs the contract specification dialog modally on JSON text and checks what it shows: rows, row
 * heights, caption and product name. Most tests set the account group and margin tiers in the
 * CTradeData singleton first, then call Run, which hands over the text, acts on the open dialog,
 * copies its grid into a Sheet and cancels it. The checks then work on that copy. Because the
 * singletons outlive a test, tiers, clock and theme are put back afterwards. The day-range parser
 * is tested directly, and the last test measures pixels in both skins.
 */
#include "prefs/DlgSpecifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "PrefsTestSupport.h"
#include "core/ColorManager.h"
#include "core/UserUsageHabit.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "src/trading/TradeTestSupport.h"
#include "support/Contrast.h"
#include "support/Pump.h"
#include "trading/ContractSpec.h"
#include "ui/grid/GridPublic.h"

namespace {

using SpecificationsDlg = ScriptedSettingsDialog<CDlgSpecifications>;

// A copy of the grid taken while the dialog is open, so the checks can run after its windows are
// gone. rows[i] and heights[i] both describe grid row i + 1, since the header row is left out.
struct Sheet {
    std::vector<std::pair<CString, CString>> rows; // label, value
    std::vector<int> heights;
    CString caption, name;
    // Labels are matched by their text in the loaded language and the first match wins. That suits
    // the trading hours, where only the first of several rows carries the label. Returns -1 when
    // no row has it.
    int Find(UINT label) const {
        const CString text = LoadLangText(label);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first == text)
                return static_cast<int>(i);
        return -1;
    }
    CString Value(UINT label) const {
        const int i = Find(label);
        return i < 0 ? CString(u"<none>") : rows[static_cast<std::size_t>(i)].second;
    }
};

class DlgSpecificationsTest : public PrefsFolderTest {
protected:
    void SetUp() override {
        PrefsFolderTest::SetUp();
        ResetTradeSide();
        // Tiers live in a singleton, so any left by an earlier test would change the margin rows
        // of this one.
        CTradeData::GetInstance()->ClearMarginLevels();
        // The dialog's debug copy is read back from log/testtet, so the folder is made before a
        // dialog opens.
        std::filesystem::create_directories(Path("log"));
    }
    // Undoes SetUp in reverse: the shared trade data is emptied first and the folder fixture goes
    // last.
    void TearDown() override {
        CTradeData::GetInstance()->ClearMarginLevels();
        ResetTradeSide();
        PrefsFolderTest::TearDown();
    }
    // The group's currency takes part in choosing the unit behind the margins. levelMargin is set
    // by the tests that add tiers and cleared by those that expect the flat figures of the JSON.
    static void Group(const char16_t* currency, bool levelMargin) {
        ZEP4_GROUP_INFO group;
        group.Currency = currency;
        group.LevelMargin = levelMargin ? 1 : 0;
        CTradeData::GetInstance()->SetAccountGroup(group);
    }
    // The tests pass 7 as symbol, which is the symbolID in kBase. The default hedged percent of 50
    // equals marginHedged there, so a test that must tell the two sources apart passes another
    // value, such as 30.
    static void Tier(std::uint32_t id, std::uint32_t symbol, double low, double high, double margin, int hedged = 50) {
        ZEP4_SYMBOL_MARGIN_LEVEL t;
        t.uID = id;
        t.symbolid = symbol;
        t.RangeMin = low;
        t.rangeMax = high;
        t.MarginInit = margin;
        t.HedgedPercent = static_cast<std::uint16_t>(hedged);
        CTradeData::GetInstance()->AddMarginLevel(t);
    }
    // Runs the sheet on the text; fn acts on the open dialog before the rows are read.
    Sheet Run(const std::string& json, int code = 0, const std::function<void(SpecificationsDlg&)>& fn = nullptr) {
        SpecificationsDlg dlg;
        dlg.m_nCode = code;
        dlg.SetReply(json.data(), static_cast<int>(json.size()));
        Sheet sheet;
        // The script runs inside DoModal, so the locals it captures by reference are still alive
        // when it fills them.
        dlg.script = [&](SpecificationsDlg& d) {
            if (fn)
                fn(d);
            // Row 0 is the header. A text the dialog can't use therefore gives an empty rows
            // vector, not one with the headings in it.
            for (int row = 1; row < d.m_grid.GetRowCount(); ++row) {
                sheet.rows.emplace_back(d.m_grid.GetItemText(row, 0), d.m_grid.GetItemText(row, 1));
                sheet.heights.push_back(d.m_grid.GetRowHeight(row));
            }
            d.GetWindowText(sheet.caption);
            d.GetDlgItemText(CDlgSpecifications::IDC_NAME, sheet.name);
            // Cancelling ends the modal loop. It has to come last, because the grid is read from
            // the live window.
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
        dlg.DoModal();
        return sheet;
    }
};

// The object is left without its closing brace so that Spec can append members. The JSON types
// matter: digits and margins are numbers while sizes, volumes and rates are strings, and a member
// of the wrong type reads as missing.
const char* kBase = R"({"symbolID": 7, "showName": "Gold", "contractSize": "100", "baseCurrency": "XAU",
  "profitCurrency": "USD", "marginCurrency": "USD", "digits": 2, "pointDiff": "0.35", "minVolume": "0.01",
  "maxVolume": "50", "volumeStep": "0.01", "minSLRange": "0.50", "marginInitial": 1000,
  "holidayMarginInitial": 2000, "marginHedged": 50, "buyRate": "-1.2", "saleRate": "0.4",
  "threeDayInterest": "Wednesday", "tradeTime": ["a", "b", "c", "d", "e", "f", "g"], "symbolType": 0)";

// extra must begin with a comma. It may repeat a member of kBase, and the later one is expected to
// win: with ", \"symbolType\": 2" the text holds symbolType 0 and then 2, and the sheet shows the
// rows of type 2.
std::string Spec(const std::string& extra = "") {
    return std::string(kBase) + extra + "}";
}

} // namespace

TEST_F(DlgSpecificationsTest, RowsBySymbolTypeAndCategory) {
    // With levelMargin off, the margin and hedged figures come from the JSON and not from tiers.
    Group(u"USD", false);
    AddDictSymbol(3223601, u"XAU", 2);
    const Sheet zero = Run(Spec(), 3223601);
    EXPECT_EQ(zero.caption, LoadLangText(7510));
    EXPECT_EQ(zero.name, CString(u"Gold"));
    EXPECT_EQ(zero.Value(64409), CString(u"100"));
    EXPECT_EQ(zero.Value(64412), CString(u"XAU"));
    EXPECT_EQ(zero.Value(64415), CString(u"USD"));
    // Type 0 shows the base and profit currencies, so the row for the margin currency must be
    // absent, not merely blank.
    EXPECT_EQ(zero.Find(64527), -1);
    EXPECT_EQ(zero.Value(64524), CString(u"2"));
    // Volumes keep the text of the JSON, so "50" stays "50" and gains no decimals; only the unit
    // is added.
    EXPECT_EQ(zero.Value(64521), CString(u"0.01手 ~ 50手"));
    EXPECT_EQ(zero.Value(64518), CString(u"0.01手"));
    EXPECT_EQ(zero.Value(64406), CString(u"0.50"));
    EXPECT_EQ(zero.Value(64509), CString(u"-1.2 / 0.4"));
    EXPECT_EQ(zero.Value(64512), LoadLangText(64515) + u"50%");
    EXPECT_EQ(zero.Find(60748), -1) << "no end time for type 0";

    // Another type: the margin currency in place of the two currencies; category 525062 has no minimum stop.
    auto info = std::make_unique<SymbolInfo>(*CData::GetInstance()->m_dict.m_mapSymbols[3223601]);
    // The three bytes make up the category number: 0x08 * 65536 + 0x03 * 256 + 0x06 = 524288 + 768
    // + 6 = 525062.
    info->cMarketKind = 0x08;
    info->cType1 = 0x03;
    info->cType0 = 0x06;
    // The changed copy replaces the entry under the same code, so the next sheet opened with
    // 3223601 sees the new category.
    CData::GetInstance()->m_dict.m_mapSymbols[3223601] = std::move(info);
    const Sheet two = Run(Spec(R"(, "symbolType": 2, "showEndTime": true, "endTime": "2027-01-01")"), 3223601);
    EXPECT_EQ(two.Find(64412), -1);
    EXPECT_EQ(two.Value(64527), CString(u"USD"));
    EXPECT_EQ(two.Find(64406), -1);
    EXPECT_EQ(two.Value(60748), CString(u"2027-01-01"));
    // showEndTime without type 2, and an unknown code (the minimum stop is shown).
    const Sheet one = Run(Spec(R"(, "symbolType": 1, "showEndTime": true, "endTime": "x")"), 99);
    EXPECT_EQ(one.Find(60748), -1);
    EXPECT_EQ(one.Value(64406), CString(u"0.50"));
}

// The unit depends on both currencies. When group and symbol are both USD it is the language's own
// word, when both are HKD it is the code HKD, and when they differ (USD group, EUR symbol) it is
// the group's code.
TEST_F(DlgSpecificationsTest, FlatMargins) {
    const struct {
        const char16_t* group;
        const char* currency;
        const char16_t* unit; // null: the group currency
        UINT unitText;
    } cases[] = {
        {u"USD", "USD", nullptr, 64463},
        {u"HKD", "HKD", u"HKD", 0},
        {u"USD", "EUR", u"USD", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        Group(c.group, false);
        const Sheet s = Run(Spec(std::string(R"(, "marginCurrency": ")") + c.currency + "\""));
        // A null unit takes the language text named by unitText; otherwise the currency code is
        // used as it stands.
        const CString unit = c.unit ? CString(c.unit) : LoadLangText(c.unitText);
        // The JSON numbers are written with two decimals: marginInitial 1000 gives "1000.00" and
        // holidayMarginInitial 2000 gives "2000.00", each followed by the unit and "/手".
        EXPECT_EQ(s.Value(64457), CString(u"1000.00") + unit + u"/手");
        EXPECT_EQ(s.Value(64460), CString(u"2000.00") + unit + u"/手");
    }
}

TEST_F(DlgSpecificationsTest, MarginTiersWithTheirToggle) {
    Group(u"USD", true);
    // One tier: one margin row, no table.
    Tier(1, 7, 0, 10, 500, 30);
    // The tier's 500 must appear in place of the JSON's marginInitial of 1000, which shows that
    // the tier is used even when it stands alone.
    Sheet one = Run(Spec());
    EXPECT_EQ(one.Value(64457), CString(u"500.00") + LoadLangText(64463) + u"/手");
    EXPECT_EQ(one.Value(64512), LoadLangText(64515) + u"30%") << "the tier's hedged percent";
    const int margin = one.Find(64457);
    ASSERT_GE(margin, 0);
    // The hedged margin follows directly after the margin row, so no heading or range rows were
    // put between them.
    EXPECT_EQ(one.rows[static_cast<std::size_t>(margin) + 1].first, LoadLangText(64512));

    // Three tiers stored out of order, one with a bound that is not a number: ranges, then a click folds the four
    // rows and a second click unfolds them.
    CTradeData::GetInstance()->ClearMarginLevels();
    Tier(3, 7, 50, 100, 300);
    Tier(1, 7, 0, 10, 1000);
    Tier(2, 7, 10, 50, 600);
    // A NaN compares false with every number, so it has no place in an order by bounds. The rows
    // checked below expect this tier to be left out.
    Tier(4, 7, std::numeric_limits<double>::quiet_NaN(), 5, 1);
    std::vector<int> folded, unfolded;
    int marginRow = -1;
    const Sheet three = Run(Spec(), 0, [&](SpecificationsDlg& d) {
        for (int row = 1; row < d.m_grid.GetRowCount(); ++row)
            if (d.m_grid.GetItemText(row, 0) == LoadLangText(64457))
                marginRow = row;
        // A failed ASSERT inside the lambda returns from the lambda only, so Run still reads the
        // grid and cancels the dialog.
        ASSERT_GT(marginRow, 0);
        EXPECT_EQ(d.m_grid.GetCell(marginRow, 1)->GetCheckImageTag(), 3);
        // Builds the notification a click on the cell's picture would send and posts it straight
        // to the dialog, so the test needs no mouse position. The same structure serves for both
        // clicks.
        NM_GRIDVIEW nm{};
        nm.hdr.hwndFrom = d.m_grid.m_hWnd;
        nm.hdr.idFrom = CDlgSpecifications::IDC_GRID;
        nm.hdr.code = GVN_CHECKIMAGE;
        nm.iRow = marginRow;
        nm.iColumn = 1;
        d.SendMessage(WM_NOTIFY, CDlgSpecifications::IDC_GRID, reinterpret_cast<LPARAM>(&nm));
        // Offsets 1 to 4 are the table's heading and its three ranges. Offset 5 is the hedged
        // margin row, read as well to show that folding stops at the table's end.
        for (int i = 1; i <= 5; ++i)
            folded.push_back(d.m_grid.GetRowHeight(marginRow + i));
        d.SendMessage(WM_NOTIFY, CDlgSpecifications::IDC_GRID, reinterpret_cast<LPARAM>(&nm));
        for (int i = 1; i <= 5; ++i)
            unfolded.push_back(d.m_grid.GetRowHeight(marginRow + i));
    });
    const CString usd = LoadLangText(64463);
    const CString lots = LoadLangText(40621);
    // This is an index into Sheet::rows, one less than marginRow, because the header is not
    // copied.
    const int m = three.Find(64457);
    ASSERT_GE(m, 0);
    const auto row = [&](int i) { return three.rows[static_cast<std::size_t>(m + i)].second; };
    // The margin row sums up the table with the first tier after sorting: the tier starting at 0
    // has margin 1000, although it was stored second.
    EXPECT_EQ(row(0), LoadLangText(64469) + u"1000.00" + usd + u"/手");
    EXPECT_EQ(row(1), lots + LoadLangText(64472) + u"|" + LoadLangText(64475));
    // A range and its margin share one cell, split by "|". The lower bound is exclusive and the
    // upper inclusive, so exactly 10.00 lots belongs to the first range and not to the one
    // starting at 10.00.
    EXPECT_EQ(row(2), CString(u"0.00<") + lots + u"≤10.00|1000.00" + usd + u"/手");
    EXPECT_EQ(row(3), CString(u"10.00<") + lots + u"≤50.00|600.00" + usd + u"/手");
    // The last range is open: its stored upper bound of 100 is not shown and only ">50.00"
    // remains.
    EXPECT_EQ(row(4), lots + u">50.00|300.00" + usd + u"/手");
    EXPECT_EQ(three.rows[static_cast<std::size_t>(m + 5)].first, LoadLangText(64512));
    // Height 0 hides a row without removing it, so the row numbers stay the same and the second
    // click can restore the 26.
    EXPECT_EQ(folded, (std::vector<int>{0, 0, 0, 0, 26}));
    EXPECT_EQ(unfolded, (std::vector<int>{26, 26, 26, 26, 26}));
}

TEST_F(DlgSpecificationsTest, TradingHoursAndBadInput) {
    Group(u"USD", false);
    // Five entries for seven days: the list starts on Sunday, so Thursday is the last one named,
    // and the rows for Friday and Saturday stay but are blank.
    const Sheet five = Run(Spec(R"(, "tradeTime": ["s", "m", "t", "w", "h"])"));
    const int first = five.Find(64506);
    ASSERT_GE(first, 0);
    const char16_t* expected[7] = {u"周日:s", u"周一:m", u"周二:t", u"周三:w", u"周四:h", u"", u""};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(five.rows[static_cast<std::size_t>(first + i)].second, CString(expected[i])) << i;

    // A weekday the list names without hours is closed, in the language's word.
    const Sheet week = Run(Spec(R"(, "tradeTime": ["22:00-23:59. ", "00:00-21:59. ", "", "", "", "00:00-21:59. ", ""])"));
    const int w = week.Find(64506);
    ASSERT_GE(w, 0);
    // Offset 0 is Sunday, so 2 is Tuesday and 6 is Saturday, both empty strings in the list. An
    // empty entry reads as closed, unlike a day beyond the list's end, which stays blank.
    EXPECT_EQ(week.rows[static_cast<std::size_t>(w + 2)].second, LoadLangText(64774) + u":" + LoadLangText(64790));
    EXPECT_EQ(week.rows[static_cast<std::size_t>(w + 6)].second, LoadLangText(64778) + u":" + LoadLangText(64790));
    EXPECT_EQ(LoadLangText(64790), CString(u"休市"));

    // A string where the array should be gives seven blank rows, so the layout doesn't depend on
    // the list being usable.
    const Sheet notArray = Run(Spec(R"(, "tradeTime": "all week")"));
    const int f2 = notArray.Find(64506);
    ASSERT_GE(f2, 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(notArray.rows[static_cast<std::size_t>(f2 + i)].second.IsEmpty()) << i;

    // Members of the wrong type read as missing.
    const Sheet wrong = Run(R"({"digits": "two", "contractSize": 100, "showName": 5, "marginInitial": "1000"})");
    // Missing numbers read as 0 and missing strings as empty. "two" is a string where a number is
    // wanted, and contractSize 100 is a number where a string is wanted.
    EXPECT_EQ(wrong.Value(64524), CString(u"0"));
    EXPECT_EQ(wrong.Value(64409), CString(u""));
    // No margin currency: the group's currency is the unit.
    EXPECT_EQ(wrong.Value(64457), CString(u"0.00USD/手"));

    // Four ways to fail: plain words, no text, valid JSON that is an array and not an object, and
    // an object cut off in the middle. In each case the dialog still opens, but caption and rows
    // stay empty.
    for (const char* text : {"not json", "", "[1, 2]", "{\"digits\": "}) {
        SCOPED_TRACE(text);
        const Sheet bad = Run(text);
        EXPECT_TRUE(bad.rows.empty()) << "the header only";
        EXPECT_TRUE(bad.caption.IsEmpty());
    }
}

// A day's ranges as the trade store writes them ("HH:MM-HH:MM. " each): sorted, overlapping ones joined into one,
// pieces of another form kept as written after them.
TEST(DlgSpecificationsHours, DayRangesJoinOverlapsInTimeOrder) {
    // In the three-range case, sorting gives 09:00-11:30, 10:00-12:00 and 13:00-15:00. 10:00 lies
    // before 11:30, so the first two join as 09:00-12:00; 13:00 lies after 12:00, so the last one
    // stays apart. A range inside another simply disappears into it.
    const struct {
        const char16_t* day;
        std::vector<CString> ranges;
    } cases[] = {
        {u"", {}},
        {u"06:00-24:00. ", {u"06:00-24:00"}},
        {u"00:00-20:59. 00:00-21:59. ", {u"00:00-21:59"}},
        {u"22:00-23:59. 23:00-23:59. ", {u"22:00-23:59"}},
        {u"13:00-15:00. 09:00-11:30. 10:00-12:00. ", {u"09:00-12:00", u"13:00-15:00"}},
        {u"00:00-05:00. 06:00-24:00. ", {u"00:00-05:00", u"06:00-24:00"}},
        {u"closed. 09:00-11:00. ", {u"09:00-11:00", u"closed"}},
        // A piece of another form between ranges still leaves the ranges in time order (it goes after them).
        {u"13:00-15:00. note. 09:00-11:30. 10:00-12:00. ", {u"09:00-12:00", u"13:00-15:00", u"note"}},
        {u"x. 22:00-23:59. y. 00:00-21:59. ", {u"00:00-21:59", u"22:00-23:59", u"x", u"y"}},
        {u"s", {u"s"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgSpecifications::DayRanges(c.day), c.ranges) << CStringToUtf8(c.day);
}

// A day that does not fit the value column goes on over further rows, a range never cut; every other day keeps one
// row, and the sheet's words show whole.
TEST_F(DlgSpecificationsTest, LongTradingDaysWrapOverRowsWithoutCuttingARange) {
    Group(u"USD", false);
    // Sunday has an overlap to join, Monday has six separate ranges to overflow the column, and
    // Tuesday has one. The other days are not in the list.
    const Sheet sheet = Run(Spec(R"(, "tradeTime": ["22:00-23:59. 23:00-23:59. ",
        "00:00-01:00. 02:00-03:00. 04:00-05:00. 06:00-07:00. 08:00-09:00. 10:00-11:00. ", "09:00-12:00. "])"));
    const int first = sheet.Find(64506);
    ASSERT_GE(first, 0);
    std::vector<CString> hours;
    // Collects the whole hours section: its first row has the label, further rows have an empty
    // one, and the next non-empty label belongs to another item.
    for (std::size_t i = static_cast<std::size_t>(first); i < sheet.rows.size(); ++i) {
        if (i > static_cast<std::size_t>(first) && !sheet.rows[i].first.IsEmpty())
            break;
        hours.push_back(sheet.rows[i].second);
    }
    // Six days at one row each leave at least three rows for Monday.
    ASSERT_GE(hours.size(), 9u) << "Monday takes more than one row";
    EXPECT_EQ(hours[0], LoadLangText(64772) + u":22:00-23:59");
    // Find returning 0 means that the row begins with this text. The day's name stands only on
    // Monday's first row.
    EXPECT_EQ(hours[1].Find(LoadLangText(64773) + u":00:00-01:00, "), 0);
    CString monday;
    std::size_t next = 1;
    // Monday's rows run up to the one that begins with Tuesday's name, whose index ends up in
    // next.
    for (; next < hours.size() && hours[next].Find(LoadLangText(64774)) != 0; ++next) {
        EXPECT_EQ(hours[next].Find(u"..."), -1);
        // Putting the rows together again with ", " must give back the full list, which fails if a
        // range was cut, lost or repeated at a row break.
        monday += (monday.IsEmpty() ? u"" : u", ") + hours[next];
    }
    EXPECT_GT(next, 2u);
    EXPECT_EQ(monday, LoadLangText(64773) + u":00:00-01:00, 02:00-03:00, 04:00-05:00, 06:00-07:00, 08:00-09:00, "
                                            u"10:00-11:00");
    ASSERT_LT(next, hours.size());
    EXPECT_EQ(hours[next], LoadLangText(64774) + u":09:00-12:00");
    // next is Tuesday's row, and Tuesday to Saturday are five rows. With Monday on rows 1 to 3,
    // next is 4 and the size is 9.
    EXPECT_EQ(hours.size(), next + 5) << "Tuesday to Saturday one row each";
}

TEST_F(DlgSpecificationsTest, TheDebugCopyGoesToTheLogFolderOnly) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::error_code ec;
    // Clears a leftover from an earlier run, which would make the last check fail. The error_code
    // form reports a failure without throwing.
    std::filesystem::remove(cwd / "testtet", ec);
    Run("{\"a\": 1}");
    // The second text is not JSON and is still copied, so the copy doesn't depend on parsing. It
    // also replaces the first text instead of being added to it.
    Run("second");
    EXPECT_EQ(ReadFile("log/testtet"), "second");
    EXPECT_FALSE(std::filesystem::exists(cwd / "testtet"));
}

// Takes the Chinese name from the dictionary through the JSON builder into the dialog, with the
// real producer in place of the hand-written text used elsewhere.
TEST_F(DlgSpecificationsTest, TheStoredSpecificationRoundTripsAChineseName) {
    Group(u"USD", false);
    const int code = CodeIdOf("XAU");
    AddDictSymbol(code, u"XAU", 2, 1, u"黄金");
    ZEP4_DATA_SYMBOL s = MakeSymbol(7, u"XAUUSD", u"XAU");
    s.marginInitial = 1000;
    AddProduct(s);
    std::unique_ptr<char[]> buffer;
    int length = 0;
    ASSERT_TRUE(BuildContractSpecJson(code, buffer, length));
    // The string is built from the returned length, so the test doesn't count on a terminator in
    // the buffer.
    const Sheet sheet = Run(std::string(buffer.get(), static_cast<std::size_t>(length)), code);
    EXPECT_EQ(sheet.name, CString(u"黄金"));
    EXPECT_FALSE(sheet.rows.empty());
}

// The server time's row follows the server's clock while the sheet is open.
TEST_F(DlgSpecificationsTest, TheServerTimeTicks) {
    const std::int64_t start = 1772438400 + 9 * 3600 + 30 * 60; // a morning, 09:30:00 on the server's clock
    // Pairs a server time with the current tick count, the point from which the clock runs on.
    SetTradeClock(start, GetTickCount());
    CString first, later;
    Run(Spec(), 0, [&](SpecificationsDlg& d) {
        ASSERT_GT(d.m_nServerTimeRow, 0);
        EXPECT_EQ(d.m_grid.GetItemText(d.m_nServerTimeRow, 0), LoadLangText(64503));
        first = d.m_grid.GetItemText(d.m_nServerTimeRow, 1);
        // 75 seconds turn 09:30:00 into 09:31:15, so the minutes change along with the seconds.
        SetTradeClock(start + 75, GetTickCount()); // the server's clock a minute and a quarter on
        // The row can only be redrawn while messages are handled, so the test pumps until the text
        // changes, for 3 seconds at most.
        PumpUntil([&] { return d.m_grid.GetItemText(d.m_nServerTimeRow, 1) != first; }, 3000);
        later = d.m_grid.GetItemText(d.m_nServerTimeRow, 1);
    });
    // The last eight characters are the time of day, "HH:MM:SS"; the row leaves out the date.
    EXPECT_EQ(first, FormatServerTime(start).Right(8));
    EXPECT_EQ(later, FormatServerTime(start + 75).Right(8));
    // The clock is shared, so it is set back for the tests that follow.
    SetTradeClock(0, 0);
}

TEST_F(DlgSpecificationsTest, Picture) {
    Group(u"USD", true);
    Tier(1, 7, 0, 10, 1000);
    Tier(2, 7, 10, 50, 600);
    Tier(3, 7, 50, 100, 300);
    // The header picture the program loads at start, which the headings are drawn on.
    CGridPublic::GetInstance()->LoadResources();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        // The theme is held in two singletons, and both are set before the dialog is made so that
        // they agree.
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        SpecificationsDlg dlg;
        const std::string json = Spec();
        dlg.SetReply(json.data(), static_cast<int>(json.size()));
        Picture pic;
        CRect tierCell;
        std::vector<CRect> header, label, value; // the headers, the first row's name and its figure
        CRect nameBar; // the product name's static
        dlg.script = [&](SpecificationsDlg& d) {
            // Gives the dialog time to paint before its pixels are taken.
            PumpFor(50);
            pic.Take(d.m_hWnd, theme ? "contract-sheet-white" : "contract-sheet");
            // The picture is taken of the dialog, so a cell's rectangle goes from grid to screen
            // to dialog coordinates. Shrinking it by 2 pixels keeps the grid lines out of the
            // measurement.
            auto cell = [&](int row, int col) {
                CRect rc;
                d.m_grid.GetCellRect(row, col, &rc);
                d.m_grid.ClientToScreen(&rc);
                d.ScreenToClient(&rc);
                rc.DeflateRect(2, 2);
                return rc;
            };
            header = {cell(0, 0), cell(0, 1)};
            d.GetDlgItem(CDlgSpecifications::IDC_NAME)->GetWindowRect(&nameBar);
            d.ScreenToClient(&nameBar);
            label = {cell(1, 0)};
            value = {cell(1, 1)};
            for (int row = 1; row < d.m_grid.GetRowCount(); ++row)
                if (d.m_grid.GetItemText(row, 0) == LoadLangText(64457)) {
                    // One row below the margin row is the table's heading, so two below is the
                    // first range. The rectangle is still in grid coordinates and is converted
                    // after the loop.
                    d.m_grid.GetCellRect(row + 2, 0, &tierCell);
                    break;
                }
            d.m_grid.ClientToScreen(&tierCell);
            d.ScreenToClient(&tierCell);
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
        dlg.DoModal();
        ASSERT_GT(pic.width, 0);
        // An empty rectangle means that no margin row was found, and the pixel checks below would
        // then sample the wrong place.
        ASSERT_FALSE(tierCell.IsRectEmpty());
        // A tier row's background: COLORREF 0xFFF0E6 (red 230, green 240, blue 255) in the light skin; the dark
        // skin's rows are the theme's grid rows, the tier table on the theme's selected-row colour.
        const CColorManager* colours = CColorManager::GetInstance();
        EXPECT_EQ(pic.At(tierCell.left + 4, tierCell.top + tierCell.Height() / 2),
                  theme ? RGB(230, 240, 255) : colours->GetColor(100));
        if (theme == 0) {
            // A contrast ratio starts at 1 for equal colours, so less than 1.5 against black means
            // the background is nearly black.
            const COLORREF row = Contrast::BackgroundIn(pic, value[0]);
            EXPECT_EQ(row, colours->GetColor(97)) << std::hex << row;
            EXPECT_LT(Contrast::Ratio(row, RGB(0, 0, 0)), 1.5) << "a light row in the dark skin";
            EXPECT_LT(Contrast::Ratio(pic.At(2, pic.height - 3), RGB(0, 0, 0)), 1.5) << "a light face in the dark skin";
        }
        // The words and the figure read on their cells.
        for (const CRect& box : header)
            EXPECT_GE(Contrast::OfText(pic, box), Contrast::kFigure) << "header";
        // The product name: its ink wholly on its bar, none of it cut at the bar's top.
        // The product name: its ink wholly on its bar, with bar left above it (none cut at the bar's top), and the
        // dialog's plain fill all round the bar.
        const COLORREF bar = pic.At(nameBar.right - 2, nameBar.top + nameBar.Height() / 2);
        // The two start crossed over, top at the bar's bottom and bottom at its top, so a bar
        // without ink fails the ASSERT_LT below.
        int inkTop = nameBar.bottom, inkBottom = nameBar.top; // the rows the name's ink spans
        for (int y = nameBar.top; y < nameBar.bottom; ++y)
            if (pic.Count(CRect(nameBar.left, y, nameBar.right, y + 1),
                          [&](COLORREF c) { return Contrast::Ratio(c, bar) >= 1.5; }) > 0) {
                inkTop = std::min(inkTop, y);
                // One past the last row with ink, matching the exclusive bottom of a CRect.
                inkBottom = y + 1;
            }
        ASSERT_LT(inkTop, inkBottom) << "no name on the bar";
        EXPECT_GE(inkTop, nameBar.top + 2) << "the name is cut at its bar's top";
        EXPECT_LE(inkBottom, nameBar.bottom - 2) << "the name runs off its bar's bottom";
        EXPECT_GE(Contrast::OfText(pic, nameBar), Contrast::kText) << "the name reads on its bar";
        const COLORREF dialogFill = pic.At(2, 2);
        // The header cell was shrunk by 2, so taking off 4 ends the area 2 pixels above the real
        // cell.
        const CRect aboveGrid(0, 0, pic.width, header[0].top - 4);
        // Pixels in the plain fill plus the bar's area must make up the whole area. A single stray
        // pixel of ink outside the bar leaves the left side one short.
        EXPECT_EQ(pic.Count(aboveGrid, dialogFill) + nameBar.Width() * nameBar.Height(),
                  aboveGrid.Width() * aboveGrid.Height())
            << "ink of the name outside its bar";
        EXPECT_GE(Contrast::OfText(pic, label[0]), Contrast::kText) << "name";
        EXPECT_GE(Contrast::OfText(pic, value[0]), Contrast::kFigure) << "figure";
    }
    // Pictures and theme belong to singletons, so both are put back for later tests.
    CGridPublic::GetInstance()->DeleteResources();
    CColorManager::GetInstance()->m_nTheme = 0;
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
}
