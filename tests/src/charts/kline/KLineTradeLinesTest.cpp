/*
 * Checks which price lines the chart overlay builds from the trade store, in what order, and how
 * they react to trade events. The tests file positions, orders and holding sums in the store, set
 * the overlay's show flags, call Rebuild for a product code and then compare m_lines or the
 * averages. Event cases change the store before calling OnTradeEvent, because the event carries an
 * id, a kind and a type while the new price comes from the store. The store and the user settings
 * outlive an overlay, so what one case leaves there can reach the next.
 */
#include "charts/kline/KLineTradeLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TradeLinesTestSupport.h"
#include "core/UserUsageHabit.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/TradeTestSupport.h"

using namespace tradelinetest;

namespace {

// "kind:id" of every line in list order.
std::vector<std::string> Lines(const CKLineTradeLines& overlay) {
    std::vector<std::string> out;
    for (const auto& line : overlay.m_lines)
        out.push_back(std::to_string(line->nKind) + ":" + std::to_string(line->nId));
    return out;
}

// Files two products so that a line of the wrong one would be noticed. The quote code of gold is
// XAU, the text packed into code, so Rebuild(code) selects gold. Its 3 digits differ from silver's
// 2, which lets m_nDigits tell which product was used.
class TradeLinesTest : public TradeSideTest {
protected:
    // The event test calls this again after each ResetTradeSide, so both product pointers are
    // renewed before positions are filed with them.
    void SetUp() override {
        TradeSideTest::SetUp();
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 3));
        silver = AddProduct(MakeSymbol(2, u"XAGUSD", u"XAG", 2));
        ASSERT_NE(gold, nullptr);
        ASSERT_NE(silver, nullptr);
        code = PackShortCode("XAU");
    }
    TradeProduct* gold = nullptr;
    TradeProduct* silver = nullptr;
    std::uint32_t code = 0;
};

} // namespace

// With both switches on, the times 50, 75 and 100 give position 12, order 21, position 11,
// although 11 was filed first. Stop-loss and take-profit lines follow their main line and are not
// sorted by themselves. In the expected texts kinds 0 to 2 are a position and its levels, 4 to 6
// an order and its levels.
TEST_F(TradeLinesTest, RebuildOrdersByTimeWithEachLineFollowedByItsLevels) {
    AddPosition(u"11", gold, 100, 1800, 0.001, 0.0009); // a level of exactly 0.001 shows, 0.0009 does not
    AddPosition(u"12", gold, 50, 1790, -0.0005, 1850);  // take-profit only
    AddPosition(u"13", silver, 60, 22);                 // another product
    AddPosition(u"14", nullptr, 70, 1795);              // no product
    AddPosition(u"1x", gold, 80, 1795);                 // an id that is not a number
    AddPosition(u"15", gold, 90, std::nan(""));         // a price that is not a number
    AddOrder(21, u"XAUUSD", 75, 1810, 1820, 1700);
    AddOrder(22, u"XAGUSD", 76, 23);
    AddOrder(23, u"NOSUCH", 77, 1811);
    struct Case {
        int positions, orders;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 1, {"0:12", "2:12", "4:21", "5:21", "6:21", "0:11", "1:11"}},
        {1, 0, {"0:12", "2:12", "0:11", "1:11"}},
        {0, 1, {"4:21", "5:21", "6:21"}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.positions) + std::to_string(c.orders));
        CKLineTradeLines overlay;
        // The constructor loads these flags from the user settings and Rebuild reads them, so they
        // are overwritten between the two.
        overlay.m_bShowPositionLines = c.positions;
        overlay.m_bShowOrderLines = c.orders;
        overlay.Rebuild(code);
        EXPECT_EQ(Lines(overlay), c.expected);
        // Holds for the case with both switches off too: the digits are set even when no line is
        // built.
        EXPECT_EQ(overlay.m_nDigits, 3); // from the product's trade symbol
    }
    // Levels start in the middle slot, main lines at the left.
    CKLineTradeLines overlay;
    overlay.m_bShowPositionLines = 1;
    overlay.Rebuild(code);
    ASSERT_EQ(overlay.m_lines.size(), 4u);
    EXPECT_EQ(overlay.m_lines[0]->nLabelSlot, 0);
    EXPECT_EQ(overlay.m_lines[1]->nLabelSlot, 1);
    EXPECT_DOUBLE_EQ(overlay.m_lines[1]->dPrice, 1850);
    // An unknown product leaves the digits as they were.
    overlay.Rebuild(PackShortCode("ZZZ"));
    EXPECT_TRUE(overlay.m_lines.empty());
    EXPECT_EQ(overlay.m_nDigits, 3);
}

TEST_F(TradeLinesTest, EachEventKindFollowsItsOwnSwitch) {
    // Position 7 and order 9 stand at the start; the store then changes and one event tells of it.
    struct Case {
        const char* what;
        int positions, orders;
        int kind, type;
        bool expectLine; // whether the event's line is there afterwards (at the new price when changed)
    } cases[] = {
        {"order added, order lines off", 1, 0, TRADE_EVENT_ORDER, TRADE_EVENT_ADDED, false},
        {"order added, order lines on", 0, 1, TRADE_EVENT_ORDER, TRADE_EVENT_ADDED, true},
        {"order changed, order lines on", 0, 1, TRADE_EVENT_ORDER, TRADE_EVENT_CHANGED, true},
        {"order removed, order lines on", 0, 1, TRADE_EVENT_ORDER, TRADE_EVENT_REMOVED, false},
        {"position added, position lines off", 0, 1, TRADE_EVENT_POSITION, TRADE_EVENT_ADDED, false},
        {"position added, position lines on", 1, 0, TRADE_EVENT_POSITION, TRADE_EVENT_ADDED, true},
        {"position changed, position lines on", 1, 0, TRADE_EVENT_POSITION, TRADE_EVENT_CHANGED, true},
        {"position removed, position lines on", 1, 1, TRADE_EVENT_POSITION, TRADE_EVENT_REMOVED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes the store, so it starts from an empty one. Otherwise order 10 from the
        // first case would already get its line from Rebuild in the second, and the event would
        // prove nothing.
        ResetTradeSide();
        SetUp();
        AddPosition(u"7", gold, 10, 1800);
        AddOrder(9, u"XAUUSD", 20, 1810);
        CKLineTradeLines overlay;
        overlay.m_bShowPositionLines = c.positions;
        overlay.m_bShowOrderLines = c.orders;
        // Builds the lines from the old store contents, so a difference found afterwards comes
        // from OnTradeEvent alone.
        overlay.Rebuild(code);
        const bool order = c.kind == TRADE_EVENT_ORDER;
        std::uint32_t id = order ? 9 : 7;
        if (c.type == TRADE_EVENT_ADDED) {
            id = order ? 10 : 8;
            if (order)
                AddOrder(10, u"XAUUSD", 30, 1820);
            else
                AddPosition(u"8", gold, 30, 1820);
        } else if (c.type == TRADE_EVENT_CHANGED) {
            // Order 9 is filed again under its id, which updates it, while position 7 is edited in
            // place through the object the store hands out. Both end at 1820.
            if (order)
                AddOrder(9, u"XAUUSD", 20, 1820);
            else
                Store().FindPositionObject(u"7")->openprice = 1820;
        } else if (order) {
            Store().RemoveOrder(9);
        } else {
            Store().RemovePositionObject(u"7");
        }
        overlay.OnTradeEvent(id, c.kind, c.type, code);
        const std::uint16_t mainKind = order ? TRADE_LINE_ORDER : TRADE_LINE_POSITION;
        // Counts matches instead of stopping at the first, so a changed line that was added a
        // second time fails with 2.
        int found = 0;
        for (const auto& line : overlay.m_lines)
            if (line->nId == id && line->nKind == mainKind) {
                ++found;
                // The old price is compared only if a removed line is still listed, and then the
                // count below fails as well.
                EXPECT_DOUBLE_EQ(line->dPrice, c.type == TRADE_EVENT_REMOVED ? (order ? 1810 : 1800) : 1820);
            }
        EXPECT_EQ(found, c.expectLine ? 1 : 0);
    }
}

// A change event carries slot, custom flag and fraction over to the line's new state: the
// stop-loss moves from 1750 to 1760 and keeps slot 2 and fraction 0.25. Rebuild starts again from
// the defaults, slot 1 and no custom flag. The lines are looked up by index after each call, so no
// pointer is kept to an item that may have been replaced.
TEST_F(TradeLinesTest, AChangedLineKeepsItsLabelAndARebuildResetsIt) {
    AddPosition(u"7", gold, 10, 1800, 1750);
    CKLineTradeLines overlay;
    overlay.m_bShowPositionLines = 1;
    overlay.Rebuild(code);
    ASSERT_EQ(Lines(overlay), (std::vector<std::string>{"0:7", "1:7"}));
    overlay.m_lines[1]->nLabelSlot = 2;
    overlay.m_lines[1]->bCustomLabel = 1;
    overlay.m_lines[1]->fLabelFraction = 0.25f;
    Store().FindPositionObject(u"7")->stoploss = 1760;
    overlay.OnTradeEvent(7, TRADE_EVENT_POSITION, TRADE_EVENT_CHANGED, code);
    ASSERT_EQ(Lines(overlay), (std::vector<std::string>{"0:7", "1:7"}));
    EXPECT_DOUBLE_EQ(overlay.m_lines[1]->dPrice, 1760);
    EXPECT_EQ(overlay.m_lines[1]->nLabelSlot, 2);
    EXPECT_EQ(overlay.m_lines[1]->bCustomLabel, 1);
    EXPECT_FLOAT_EQ(overlay.m_lines[1]->fLabelFraction, 0.25f);
    overlay.Rebuild(code);
    EXPECT_EQ(overlay.m_lines[1]->nLabelSlot, 1);
    EXPECT_EQ(overlay.m_lines[1]->bCustomLabel, 0);
}

// Removing a position ends the pick-up of its stop-loss line too, not just of its main line. Kind
// and id must both fit: an order event with id 7 leaves the line of position 7 picked up. An ended
// pick-up shows as m_bPickedUp 0 and a click count that went from 1 to 2.
TEST_F(TradeLinesTest, RemovingThePickedUpLineEndsThePickUpFirst) {
    AddPosition(u"7", gold, 10, 1800, 1750);
    AddOrder(9, u"XAUUSD", 20, 1810);
    struct Case {
        std::uint16_t dragKind;
        std::uint32_t dragId;
        int eventKind;
        std::uint32_t eventId;
        bool ended;
    } cases[] = {
        {TRADE_LINE_POSITION_SL, 7, TRADE_EVENT_POSITION, 7, true},
        {TRADE_LINE_POSITION_SL, 7, TRADE_EVENT_ORDER, 7, false}, // an order event does not touch position lines
        {TRADE_LINE_ORDER, 9, TRADE_EVENT_POSITION, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragKind);
        CKLineTradeLines overlay;
        overlay.m_bShowPositionLines = 1;
        overlay.m_bShowOrderLines = 1;
        overlay.Rebuild(code);
        overlay.m_bPickedUp = 1;
        overlay.m_bLineHot = 1;
        overlay.m_nClickCount = 1;
        // The drag item is static and shared by all overlays, so it is reset first; otherwise
        // fields set in an earlier case would remain.
        CKLineTradeLines::s_dragItem = TradeLineItem{};
        CKLineTradeLines::s_dragItem.nKind = c.dragKind;
        CKLineTradeLines::s_dragItem.nId = c.dragId;
        // The position and the order are still in the store here, so the event alone has to end
        // the pick-up.
        overlay.OnTradeEvent(c.eventId, c.eventKind, TRADE_EVENT_REMOVED, code);
        EXPECT_EQ(overlay.m_bPickedUp, c.ended ? 0 : 1);
        EXPECT_EQ(overlay.m_nClickCount, c.ended ? 2 : 1);
    }
}

TEST_F(TradeLinesTest, AveragesComeFromTheHoldingSummary) {
    CKLineTradeLines overlay;
    overlay.m_bShowPositionLines = 1;
    // No open position of the product: both averages cleared, whatever the summary says.
    HoldingDelta buy{"XAUUSD", 1, 2.0, 2.0 * 1800 + 0.0, 0};
    Store().AddProductInfo(buy);
    overlay.Rebuild(code);
    EXPECT_EQ(overlay.m_buyAverage.nSide, 0);
    EXPECT_DOUBLE_EQ(overlay.m_buyAverage.dLots, 0);

    // An open position lets the averages through, but its 2 lots are not added to the summary: the
    // total below is 3, from the two deltas, not 5.
    AddPosition(u"7", gold, 10, 1800, 0, 0, 1, 2);
    // A delta carries lots and their price sum, not an average. 2 lots with 3600 and 1 lot with
    // 1830 make 3 lots with 5430, so the average is 1810.
    HoldingDelta more{"XAUUSD", 1, 1.0, 1830, 0};
    Store().AddProductInfo(more);
    overlay.Rebuild(code);
    EXPECT_EQ(overlay.m_buyAverage.nSide, 1);
    EXPECT_DOUBLE_EQ(overlay.m_buyAverage.dLots, 3.0);
    EXPECT_DOUBLE_EQ(overlay.m_buyAverage.dPrice, (3600.0 + 1830.0) / 3.0);
    EXPECT_FLOAT_EQ(overlay.m_buyAverage.fLabelFraction, 1.0f);
    // A side without lots has the price 0.
    EXPECT_EQ(overlay.m_sellAverage.nSide, 2);
    EXPECT_DOUBLE_EQ(overlay.m_sellAverage.dLots, 0);
    EXPECT_DOUBLE_EQ(overlay.m_sellAverage.dPrice, 0);
}

// The constructor reads the three ChartParas values, so they are written before the overlay
// exists. OnViewCreate with a valid slot then replaces the position flag by the value stored for
// that slot, and ShowTradeLine writes its new value back to the same slot.
TEST_F(TradeLinesTest, FlagsFromTheUserSettingsAndTheSlot) {
    const ProgramFolderLock folderLock; // the setting file lives in the program folder, emptied by fixture tests
    CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
    habits->SetSettingInt(u"ChartParas", u"DealLine", 5); // non-zero reads as 1
    habits->SetSettingInt(u"ChartParas", u"DealAverageLine", 0);
    habits->SetSettingInt(u"ChartParas", u"ConsignLine", 1);
    habits->SetChartSlotBool(2, u"JYX", false);
    CKLineTradeLines overlay;
    EXPECT_EQ(overlay.m_bShowPositionLines, 1);
    EXPECT_EQ(overlay.m_bShowAverageLines, 0);
    EXPECT_EQ(overlay.m_bShowOrderLines, 1);
    overlay.OnViewCreate(7); // not a slot: the flag stays
    EXPECT_EQ(overlay.m_bShowPositionLines, 1);
    overlay.OnViewCreate(2);
    EXPECT_EQ(overlay.m_bShowPositionLines, 0);
    overlay.ShowTradeLine(1);
    // The slot held false until now, so true can only come from ShowTradeLine.
    EXPECT_TRUE(habits->GetChartSlotBool(2, u"JYX", false));
    // Both settings go back to 0 because overlays constructed later would read them.
    habits->SetSettingInt(u"ChartParas", u"DealLine", 0);
    habits->SetSettingInt(u"ChartParas", u"ConsignLine", 0);
}
