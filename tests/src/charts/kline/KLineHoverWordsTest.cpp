// The words of the K-line chart's hover list: each label names the value in the row under it, in the three
// interface languages.

#include "KLineTestSupport.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "platform/Encoding.h"
#include "support/TraderWords.h"
#include "textres/TextRes.h"

using namespace klinetest;

namespace {

class KLineHoverWordsTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
    }
    void TearDown() override {
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
        CTextRes::SetLangDir(CString());
        ChartTest::TearDown();
    }
};

} // namespace

TEST_F(KLineHoverWordsTest, LabelsNameTheValuesUnderThem) {
    // Previous close 100; the bar opens 101, reaches 106 and 96, closes 104: change +4.00, 4.00 %, amplitude 10.00 %.
    FileBars(kCode, PERIOD_DAY, {FeedRow(kStart, 99, 101, 98, 100), FeedRow(kStart + 86400, 101, 106, 96, 104, 50.0f)});
    HostedChart h(300, 400);
    h.chart.m_nRightBlank = 0;
    h.Show();
    CKLineWnd& c = h.chart;
    ASSERT_EQ(c.m_bars.nVisible, 2);
    c.m_bars.cType[2] = 1; // a product with volume and amount
    c.m_bCrossHair = TRUE;
    c.m_nMouseX = c.IndexToX(c.m_bars.nFirstVisible + 1) + 2;
    c.m_nMouseY = c.GetPanePlotTop(0) + 20;
    CString volume, amount;
    FormatVolumeText(volume, 50.0f);
    FormatVolumeTextOrDash(amount, 50.0f * 104.0f);
    const struct {
        std::size_t label;
        words::Words word;
        std::string value;
    } rows[] = {
        {1, words::kOpen, "101.00"},
        {3, words::kHigh, "106.00"},
        {5, words::kLow, "96.00"},
        {7, words::kClose, "104.00"},
        {9, words::kChange, "+4.00"},
        {11, words::kChangePercent, "4.00%"},
        {13, words::kAmplitude, "10.00%"},
        {15, words::kVolume, CStringToUtf8(volume)},
        {17, words::kAmount, CStringToUtf8(amount)},
    };
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        CTextRes::GetInstance()->SetLangType(lang);
        c.UpdateBarInfo();
        ASSERT_EQ(c.m_hoverItems.size(), 19u);
        for (const auto& r : rows) {
            EXPECT_EQ(CStringToUtf8(c.m_hoverItems[r.label].strText), words::In(r.word, lang)) << r.label;
            EXPECT_EQ(CStringToUtf8(c.m_hoverItems[r.label + 1].strText), r.value) << words::In(r.word, 2);
        }
    }
    // Other kinds with an amount row label it the same way.
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_EN);
    for (BYTE kind : {0, 2, 5}) {
        c.m_bars.cType[2] = kind;
        c.UpdateBarInfo();
        ASSERT_EQ(c.m_hoverItems.size(), 19u) << int(kind);
        EXPECT_EQ(CStringToUtf8(c.m_hoverItems[17].strText), "Amount") << int(kind);
    }
}
