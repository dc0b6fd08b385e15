// The pane stack's shared rule for showing panes from the top: which formula a newly shown lower pane takes.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "charts/kline/ChartPane.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "src/marketdata/StoreTestSupport.h"

namespace {

// One formula as File() stores it. Both flags decide whether a lower pane may take it: it has to
// be common and must not be a main-chart formula.
struct FormulaSpec {
    const char16_t* name;
    bool common;
    bool mainChart;
};

// Five panes but only four series: pane 0 has no entry in series, so the series of lower pane p is
// at index p - 1.
struct Stack {
    std::vector<std::unique_ptr<CChartPane>> panes;
    std::vector<std::unique_ptr<CIndicatorSeries>> series;
    // Five panes: pane 0 and the lower panes marked in `shown` visible, with the given indicator names.
    Stack(std::vector<bool> shown, std::vector<const char16_t*> names) {
        for (int p = 0; p < 5; ++p) {
            panes.push_back(std::make_unique<CChartPane>());
            // Pane 0 is visible whatever shown says. The || stops before shown is read for p == 0,
            // where the index p - 1 would be out of range.
            panes.back()->bVisible = p == 0 || shown[static_cast<std::size_t>(p - 1)] ? TRUE : FALSE;
            if (p > 0)
                series.push_back(std::make_unique<CIndicatorSeries>(names[static_cast<std::size_t>(p - 1)]));
        }
    }
    // Valid for p from 1 to 4 only, since pane 0 has no series.
    CString Name(int p) const { return series[static_cast<std::size_t>(p - 1)]->m_strName; }
};

class ChartPaneTest : public StoreTestBase {
protected:
    // Adds the formulas in the order given, which the expectations rely on as the order of the
    // search. release() gives up the unique_ptr's hold, so the store gets a raw pointer that this
    // function no longer deletes.
    static void File(const std::vector<FormulaSpec>& specs) {
        for (const FormulaSpec& f : specs) {
            auto def = std::make_unique<CFormularContent>();
            def->m_strName = f.name;
            def->m_bCommon = f.common ? 1 : 0;
            def->m_bMainChart = f.mainChart ? 1 : 0;
            CData::GetInstance()->m_kline.AddFormula(def.release());
        }
    }
};

} // namespace

// The six formulas are filed once and serve all the cases. MACD, KDJ, RSI and WR are the
// candidates, in that order; MA and OBV stand in the store to be passed over.
TEST_F(ChartPaneTest, NewlyShownLowerPanesTakeTheNextCommonSubChartFormulaNotShownElsewhere) {
    File({{u"MA", true, true},    // a main-chart formula is never taken
          {u"MACD", true, false}, // already shown on pane 1
          {u"OBV", false, false}, // not common
          {u"KDJ", true, false},
          {u"RSI", true, false},
          {u"WR", true, false}});
    // n and shownAfter count pane 0 as well, while shown, before and after list just the four
    // lower panes. So n = 4 means panes 0 to 3 are visible.
    struct Case {
        const char* what;
        std::vector<bool> shown;
        std::vector<const char16_t*> before;
        int n;
        std::vector<const char16_t*> after; // the lower panes' names afterwards
        int shownAfter;
    };
    // Taking "a formula shown lower down" as an example: KDJ is visible on pane 3 and n is 4. Pane
    // 1 takes MACD, the first free formula; pane 2 passes over MACD and KDJ and takes RSI; pane 3
    // keeps KDJ, and pane 4 stays hidden with its empty name.
    const Case cases[] = {
        {"two more panes take KDJ and RSI in store order",
         {true, false, false, false},
         {u"MACD", u"", u"", u""},
         4,
         {u"MACD", u"KDJ", u"RSI", u""},
         4},
        {"a hidden pane's old name does not block a formula",
         {true, false, false, false},
         {u"MACD", u"", u"KDJ", u""},
         3,
         {u"MACD", u"KDJ", u"KDJ", u""},
         3},
        {"a pane shown again may take its own old name back",
         {true, false, false, false},
         {u"MACD", u"KDJ", u"", u""},
         3,
         {u"MACD", u"KDJ", u"", u""},
         3},
        {"a formula shown lower down is passed over",
         {false, false, true, false},
         {u"", u"", u"KDJ", u""},
         4,
         {u"MACD", u"RSI", u"KDJ", u""},
         4},
        {"a pane's old name gives way to the first free formula",
         {true, true, true, false},
         {u"KDJ", u"RSI", u"WR", u"OLD"},
         5,
         {u"KDJ", u"RSI", u"WR", u"MACD"},
         5},
        {"a count already reached shows nothing",
         {true, false, false, false},
         {u"MACD", u"", u"", u""},
         2,
         {u"MACD", u"", u"", u""},
         2},
    };
    for (const Case& c : cases) {
        Stack s(c.shown, c.before);
        ShowPanesFromTop(s.panes, s.series, c.n);
        EXPECT_EQ(ShownPaneCount(s.panes), c.shownAfter) << c.what;
        // Hidden panes are compared too, so a pane beyond the count must keep its old name.
        for (int p = 1; p < 5; ++p)
            EXPECT_EQ(s.Name(p), CString(c.after[static_cast<std::size_t>(p - 1)])) << c.what << " pane " << p;
    }
}

// Both formulas are on visible panes, so none is left for panes 3 and 4. They are shown all the
// same, with the names they had, even an empty one.
TEST_F(ChartPaneTest, PanesKeepTheirIndicatorWhenEveryFormulaIsTaken) {
    File({{u"MACD", true, false}, {u"KDJ", true, false}});
    Stack s({true, true, false, false}, {u"MACD", u"KDJ", u"OLD", u""});
    ShowPanesFromTop(s.panes, s.series, 5);
    EXPECT_EQ(ShownPaneCount(s.panes), 5);
    EXPECT_EQ(s.Name(3), CString(u"OLD"));
    EXPECT_EQ(s.Name(4), CString(u""));
}
