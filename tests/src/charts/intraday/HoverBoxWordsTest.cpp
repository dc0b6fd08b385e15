// The words of the time-share and tick charts' hover boxes: each label names the value in the row under it, in the
// three interface languages.

#include <cmath>
#include <cstdlib>
#include <functional>

#include "FenShiTestSupport.h"
#include "charts/drawing/TickDrawLayer.h"
#include "charts/intraday/TickWnd.h"
#include "core/LangPublic.h"
#include "platform/Encoding.h"
#include "support/TraderWords.h"

using namespace fenshitest;

namespace {

// One expected label and value pair of a hover box. The predicates test the form or number of a
// value and not its wording, so one table serves all three languages.
struct LabelRow {
    std::size_t label; // index of the label item; its value is the next item
    words::Words word;
    std::function<bool(const std::string&)> value; // what the value item must look like
};

// Five characters with a colon in third place, as in "07:00". The digits go unchecked, but a text
// with a date in front fails on its length.
bool IsClock(const std::string& s) {
    return s.size() == 5 && s[2] == ':';
}
// The empty check must come first, as back() on an empty string is undefined.
bool IsPercent(const std::string& s) {
    return !s.empty() && s.back() == '%';
}
// The lambda keeps its own copy of the text, so the predicate can outlive the argument.
std::function<bool(const std::string&)> Is(std::string expected) {
    return [expected](const std::string& s) { return s == expected; };
}
// A price of two decimals near the given one (the cross-hair snaps to the point under it).
std::function<bool(const std::string&)> IsPriceNear(float price) {
    // Exactly two decimals: in "100.20" the dot is at 3 and the size is 6. The tolerance of 0.1
    // still accepts a neighbouring point should the cross-hair settle there.
    return [price](const std::string& s) {
        const auto dot = s.find('.');
        return dot != std::string::npos && s.size() == dot + 3 && std::fabs(std::atof(s.c_str()) - price) < 0.1;
    };
}

// The caller switches the language and rebuilds the items beforehand. A failed ASSERT_LT returns
// from this helper only, and the calling test goes on.
void ExpectRows(const std::vector<HoverInfoItem>& items, const std::vector<LabelRow>& rows, int lang) {
    for (const LabelRow& r : rows) {
        ASSERT_LT(r.label + 1, items.size());
        EXPECT_EQ(CStringToUtf8(items[r.label].strText), words::In(r.word, lang)) << "label " << r.label;
        const std::string value = CStringToUtf8(items[r.label + 1].strText);
        EXPECT_TRUE(r.value(value)) << "beside " << words::In(r.word, 2) << ": " << value;
    }
}

class HoverBoxWordsTest : public FenShiTest {
protected:
    void TearDown() override {
        // The language lives in a singleton and the tests leave it at LANG_TYPE_EN, so without
        // this reset it would carry over into later tests.
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
        CTickWnd::ClearLayoutTemplate();
        FenShiTest::TearDown();
    }
};

// The chart holds a pointer into layers, and each layer one back to the chart, so an instance must
// stay where it was built.
struct HoverHostedTick {
    HostedScreen host;
    CTickWnd chart;
    CTickDrawLayer layers[CTickWnd::kPaneCount];
    HoverHostedTick(int width, int height) : host(width, height) {
        chart.m_pDrawLayers = layers;
        for (int p = 0; p < CTickWnd::kPaneCount; ++p)
            layers[p].SetChart(&chart, p);
        host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, width, height});
    }
};

} // namespace

TEST_F(HoverBoxWordsTest, TimeShareBoxLabelsNameTheirValues) {
    // Minute 420 is priced 100 + 0.01 * (420 % 50) = 100.20, off the reference of 100, so the
    // change rows have a real difference to show.
    FileDay(kToday, 100.0f, 1441, [](int i) { return 100.0f + 0.01f * static_cast<float>(i % 50); });
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    c.m_days.days[0].cType[2] = 1; // a product with volume and amount rows
    c.m_bCrossHair = 1;
    const int i = 420;
    c.OnMouseEnter();
    c.OnMouseMove(h.X(i), h.Y(c.m_points[i]->fPrice));
    ASSERT_EQ(c.m_infoItems.size(), 16u);
    // An empty name would let a blank product row pass, hence the assertion below.
    const std::string product = CStringToUtf8(c.m_days.days[0].strName);
    ASSERT_FALSE(product.empty());
    // Eight pairs make the 16 items. Change must not end in a percent sign while the next row
    // must, which catches the two being swapped.
    const std::vector<LabelRow> rows = {
        {0, words::kProduct, Is(product)},
        {2, words::kTime, IsClock},
        {4, words::kPrice, IsPriceNear(c.m_points[i]->fPrice)},
        {6, words::kChange, [](const std::string& s) { return !s.empty() && !IsPercent(s); }},
        {8, words::kChangePercent, IsPercent},
        {10, words::kVolume, [](const std::string& s) { return !s.empty() && s.find('.') == std::string::npos; }},
        {12, words::kAverage, IsPriceNear(c.m_points[i]->fAverage)},
        {14, words::kAmount, [](const std::string& s) { return !s.empty() && s != "---"; }},
    };
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        CTextRes::GetInstance()->SetLangType(lang);
        // The items hold finished text, so they are rebuilt after each language switch before
        // being compared.
        c.UpdateBarInfo();
        ExpectRows(c.m_infoItems, rows, lang);
    }
    // Futures-like kinds show the same amount under the same word.
    c.m_days.days[0].cType[2] = 2;
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_EN);
    c.UpdateBarInfo();
    ASSERT_EQ(c.m_infoItems.size(), 16u);
    EXPECT_EQ(CStringToUtf8(c.m_infoItems[14].strText), words::In(words::kAmount, LANG_TYPE_EN));
}

TEST_F(HoverBoxWordsTest, TickBoxLabelsNameTheirValues) {
    FileTicks(300, [](int id) { return 100.0f + 0.5f * static_cast<float>(std::sin(id / 15.0)); });
    // The base SetUp clears only the CFenShiWnd template; the tick chart's own must be empty
    // before the chart is built.
    CTickWnd::ClearLayoutTemplate();
    HoverHostedTick h(900, 500);
    CTickWnd& c = h.chart;
    c.SetActive(true);
    c.SetSymbol(kCode);
    c.m_nDigits = 2;
    c.RequestData(0, false);
    c.ComputeIndicatorsOnce();
    // Set after RequestData, which loads the ticks. This kind adds the volume and amount pairs.
    c.m_ticks.cType[2] = 1;
    c.m_bCrossHair = true;
    // Indexes count within the page, so the offset starts from First(). Neighbouring ticks differ
    // by at most about 0.5 / 15 = 0.033, well inside the price tolerance.
    const int i = c.First() + 100;
    c.OnMouseEnter();
    c.OnMouseMove(RoundToPixel(static_cast<float>(c.IndexToX(i))),
                  RoundToPixel(static_cast<float>(c.ValueToY(c.Tick(i).fPrice, 0))));
    // Seven pairs: unlike the time-share box, this one has no average row, so amount moves up to
    // 12.
    ASSERT_EQ(c.m_infoItems.size(), 14u);
    const std::string product = CStringToUtf8(c.m_ticks.strCode);
    const std::vector<LabelRow> rows = {
        {0, words::kProduct, Is(product)},
        {2, words::kTime, IsClock},
        {4, words::kPrice, IsPriceNear(c.Tick(i).fPrice)},
        {6, words::kChange, [](const std::string& s) { return !s.empty() && !IsPercent(s); }},
        {8, words::kChangePercent, [](const std::string& s) { return IsPercent(s) || s == "---"; }},
        {10, words::kVolume, [](const std::string& s) { return !s.empty() && s != "---"; }},
        {12, words::kAmount, [](const std::string& s) { return !s.empty() && s != "---"; }},
    };
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        CTextRes::GetInstance()->SetLangType(lang);
        c.UpdateBarInfo();
        ExpectRows(c.m_infoItems, rows, lang);
    }
}
