// Indicator definitions across a market reconnection: the user edits a definition after logging in and has an
// indicator's parameter dialog open when the market server drops the connection. The reconnection sends the
// dictionary again; the edit stays, the dialog's definition stays the store's, and its OK reaches the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <json/value.h>

#include "formula/FormularContent.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "formula_ui/KlineDlgChangeIndexParam.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/State.h"
#include "src/formula_ui/FormulaUiTestSupport.h"
#include "src/marketdata/FeedFixture.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/ScriptedDialog.h"

namespace {

class IndicatorReconnectEndToEnd : public DemoLoginFixture {};

// The dialog as a five-minute K-line chart opens it, whatever chart the main window shows.
class FiveMinuteParamDialog : public CKlineDlgChangeIndexParam {
protected:
    void ReadActiveChart() override {
        m_nChartKind = kKLineChart;
        m_nPeriodCode = 1;
    }
};

// The first definition of the store with a parameter.
CFormularContent* FirstWithParameter(CKLineData& store) {
    CMyLock lock(&store.m_lock);
    for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
        if (CFormularContent* f = store.m_listFormula.GetAt(i); f && f->m_byParamCount > 0)
            return f;
    return nullptr;
}

bool HoldsValue(const CFormularContent& f, float value) {
    if (f.m_fDefault[0] == value)
        return true;
    for (const FLOAT11& row : f.m_arrPeriodValue)
        for (float v : row.fValue)
            if (v == value)
                return true;
    return false;
}

} // namespace

TEST_F(IndicatorReconnectEndToEnd, AnEditAndAnOpenDialogOutliveTheDictionaryOfAReconnection) {
    LogInAsUser();
    if (HasFatalFailure())
        return;
    CData* data = CData::GetInstance();
    CKLineData& store = data->m_kline;
    CFormularContent* edited = FirstWithParameter(store);
    ASSERT_NE(edited, nullptr) << "the seed store has no definition with a parameter";
    const CString name = edited->m_strName;
    edited->m_strNotes = u"edited after the login";
    // A whole value inside the parameter's limits that the definition does not hold yet.
    float typed = std::floor((edited->m_fMin[0] + edited->m_fMax[0]) / 2);
    while (HoldsValue(*edited, typed) && typed < edited->m_fMax[0])
        typed += 1;
    ASSERT_FALSE(HoldsValue(*edited, typed));
    CString typedText;
    typedText.Format(u"%d", static_cast<int>(typed));

    // Hears the dictionary's notices: the one of the reconnection is the first after the drop.
    CodeWnd dictionary;
    ASSERT_TRUE(dictionary.Make());
    data->m_dict.AddWnd(dictionary.m_hWnd);
    const auto dictionaryFiled = [&] {
        return std::count_if(dictionary.codes.begin(), dictionary.codes.end(),
                             [](const auto& c) { return c.first == DICT_CODE_HUB_READY; }) > 0;
    };
    Scripted<FiveMinuteParamDialog> dlg;
    dlg.m_strIndicator = name;
    bool reconnected = false;
    bool refiled = false;
    CFormularContent* held = nullptr;
    dlg.script = [&](Scripted<FiveMinuteParamDialog>& d) {
        held = d.m_pFormula;
        PumpFor(50);
        dictionary.codes.clear();
        Json::Value drop;
        drop["env"] = "all";
        ASSERT_TRUE(m_server.Hook("market_drop", drop)["ok"].asBool());
        reconnected = PumpUntil([] { return CState::GetInstance()->m_nMarketState == NET_STATE_RECONNECTED; }, 30000);
        // The dictionary of the reconnection and the login window's handling of it.
        refiled = PumpUntil(dictionaryFiled, 30000);
        PumpFor(1000);
        d.GetDlgItem(CKlineDlgChangeIndexParam::kEditIds[0])->SetWindowText(typedText);
        d.SendMessage(WM_FORMULA_DLG_OK);
    };
    // Other rows may hold values outside their limits (a period the definition has no value for): each question is
    // answered by taking the nearest limit.
    formula_ui_test::BoxAnswerer boxes;
    boxes.answers.assign(8, MSGBOX_SECOND);
    boxes.Start();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    boxes.Stop();
    ASSERT_TRUE(reconnected);
    ASSERT_TRUE(refiled) << "no dictionary came with the reconnection";

    CFormularContent* now = store.FindFormula(name);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, edited) << "the definition was replaced by the file's";
    EXPECT_EQ(held, edited);
    EXPECT_EQ(now->m_strNotes, CString(u"edited after the login"));
    EXPECT_TRUE(HoldsValue(*now, typed)) << "the dialog's OK did not reach the store's definition";
}
