// End to end: an indicator of the user's own, made in the formula manager with a parameter default of 10 and
// changed to 14 in the editor before it is first used, is computed by the chart with 14.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "formula_ui/FormulaCommands.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "frame/MainFrame.h"
#include "marketdata/Data.h"
#include "src/formula_ui/FormulaUiTestSupport.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"

namespace {

using namespace demo_login;

class DemoFormulaDefault : public DemoLoginFixture {};

constexpr char16_t kOwnName[] = u"MOMX";

// The tree item of a definition, in any group.
HTREEITEM FindDefinitionItem(CKlineTreeCtl& tree, const CFormularContent* definition) {
    std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM parent) -> HTREEITEM {
        for (HTREEITEM h = tree.GetChildItem(parent); h; h = tree.GetNextSiblingItem(h)) {
            if (reinterpret_cast<const CFormularContent*>(tree.GetItemData(h)) == definition)
                return h;
            if (HTREEITEM inside = walk(h))
                return inside;
        }
        return nullptr;
    };
    return walk(TVI_ROOT);
}

// The editor's step: the first parameter's default typed, and on a new definition its name, parameter and formula.
std::function<bool(CWnd*)> EditorTypes(const char16_t* defaultValue, bool isNew) {
    return [defaultValue, isNew](CWnd* w) {
        auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(w);
        if (!editor)
            return false;
        const auto& row = CKlineDlgEditScreenStock::kParamIds[0];
        if (isNew) {
            editor->SetDlgItemText(CKlineDlgEditScreenStock::IDC_NAME, kOwnName);
            editor->SetDlgItemText(row[0], u"n");
            editor->SetDlgItemText(row[1], u"100");
            editor->SetDlgItemText(row[2], u"1");
            editor->m_editFormula.SetWindowText(u"mom:close-ref(close,n);");
        }
        editor->SetDlgItemText(row[3], defaultValue);
        editor->PostMessage(WM_FORMULA_DLG_OK);
        return true;
    };
}

TEST_F(DemoFormulaDefault, AnOwnIndicatorsDefaultChangedBeforeItsFirstUseIsTheOneTheChartComputesWith) {
    // The chart with the tick view's width too, so that it shows the bars the indicator needs.
    ASSERT_NO_FATAL_FAILURE(FoldTheTickViewBeforeTheLogin());
    LogInAsUser();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
    const std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    CKLineView* chart = charts.front();
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.m_bars.nVisible > 20; }, 20000))
        << chart->m_kline.m_bars.nVisible << " bars shown on a chart " << RectIn(chart, m_frame).Width() << " wide";
    CKLineData& store = CData::GetInstance()->m_kline;
    ASSERT_EQ(store.FindFormula(kOwnName), nullptr);

    // The manager from its menu command: New with the default 10, then Modify of the new definition to 14.
    formula_ui_test::ModalScript script;
    script.steps = {
        formula_ui_test::FormulaManagerPosts(CKlineIndicatorsManage::WM_NEW),
        EditorTypes(u"10", true),
        [&](CWnd* w) {
            auto* manager = dynamic_cast<CKlineIndicatorsManage*>(w);
            const CFormularContent* made = store.FindFormula(kOwnName);
            HTREEITEM item = manager && made ? FindDefinitionItem(manager->m_tree, made) : nullptr;
            if (!item)
                return false;
            manager->m_tree.SelectItem(item);
            manager->PostMessage(CKlineIndicatorsManage::WM_MODIFY);
            return true;
        },
        EditorTypes(u"14", false),
        formula_ui_test::FormulaManagerPosts(WM_FORMULA_DLG_OK),
    };
    script.Start();
    m_frame->SendMessage(WM_COMMAND, FORMULA_CMD_MANAGE, 0);
    script.Stop();
    ASSERT_TRUE(script.steps.empty()) << script.steps.size() << " steps left";
    const CFormularContent* own = store.FindFormula(kOwnName);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->m_fDefault[0], 14.0f);

    // The chart's first use of it: each computed value is the close less the close 14 bars before.
    chart->m_kline.SelectIndicator(kOwnName);
    const CIndicatorSeries* series = nullptr;
    auto computed = [&] {
        for (const auto& s : chart->m_kline.m_subSeries)
            if (s && s->m_strName == CString(kOwnName) && s->m_result.nLineCount == 1) {
                series = s.get();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(PumpUntil(computed, 10000)) << "the chart computed no line of the indicator";
    const ARRAY_BE& values = series->m_result.lines[0].m_series;
    const std::vector<BarRow>& rows = chart->m_kline.m_bars.rows;
    ASSERT_GE(values.m_nEnd, 20);
    ASSERT_LT(static_cast<std::size_t>(values.m_nEnd), rows.size());
    for (int i = values.m_nEnd - 5; i <= values.m_nEnd; ++i) {
        const double byFourteen =
            rows[static_cast<std::size_t>(i)].m_fClose - rows[static_cast<std::size_t>(i - 14)].m_fClose;
        const double byTen =
            rows[static_cast<std::size_t>(i)].m_fClose - rows[static_cast<std::size_t>(i - 10)].m_fClose;
        EXPECT_NEAR(values.m_pValues[i], byFourteen, 1e-3) << "bar " << i << "; with 10 it would be " << byTen;
    }
}

} // namespace
