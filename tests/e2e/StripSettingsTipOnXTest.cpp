// The English 常用指标设置 (the chart's indicator strip → 设置) with the X server's own pointer (xdotool, on an X
// server of the test's own) against a tessera-server of the test's own: an entry its list cuts shows whole in a tip
// while the pointer rests on it; an entry shown whole gets none.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/LangPublic.h"
#include "formula_ui/DlgZhibiaoSetting.h"
#include "frame/MainFrame.h"
#include "platform/Encoding.h"
#include "support/DemoLogin.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"

namespace strip_settings_tip {
namespace {

using namespace demo_login;

class StripSettingsTipOnX : public DemoLoginFixture {};

// The share of the list's client width, from where its label starts, that the entry's text takes.
double WidthShare(CListCtrl& list, int item) {
    CClientDC dc(&list);
    CFont* old = list.GetFont() ? dc.SelectObject(list.GetFont()) : nullptr;
    const int needs = static_cast<int>(dc.GetTextExtent(list.GetItemText(item, 0)).cx);
    if (old)
        dc.SelectObject(old);
    CRect client, label;
    list.GetClientRect(&client);
    list.GetItemRect(item, &label, LVIR_LABEL);
    return static_cast<double>(label.left - client.left + needs) / std::max(1, client.Width());
}

} // namespace

TEST_F(StripSettingsTipOnX, ACutEnglishEntryShowsWholeInATipUnderThePointer) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(LogInAsUser());
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
    PumpFor(500);
    const std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());

    std::string cutEntry, tipOverCut, tipOverWhole;
    bool tipShown = false;
    Picture tip;
    WhenModal<CDlgZhibiaoSetting> dialog([&](CDlgZhibiaoSetting& dlg) {
        CListCtrl& list = dlg.m_listLeft;
        int cut = -1, whole = -1;
        for (int i = 0; i < list.GetItemCount() && (cut < 0 || whole < 0); ++i) {
            CRect row, client;
            list.GetItemRect(i, &row, LVIR_BOUNDS);
            list.GetClientRect(&client);
            if (row.bottom > client.bottom)
                break; // below the list's view
            // Cut: past the list's right edge; whole: well inside it.
            const double share = WidthShare(list, i);
            if (share > 1.0 && cut < 0)
                cut = i;
            else if (share < 0.7 && whole < 0)
                whole = i;
        }
        ASSERT_GE(cut, 0) << "no entry of the list's view is cut";
        ASSERT_GE(whole, 0) << "no entry of the list's view is shown whole";
        cutEntry = CStringToUtf8(list.GetItemText(cut, 0));
        const auto restOn = [&](int item) {
            CRect label;
            list.GetItemRect(item, &label, LVIR_LABEL);
            list.ClientToScreen(&label);
            xdisplay::Xdotool(xdisplay::MoveTo(CPoint(label.left + 30, label.CenterPoint().y)));
            PumpFor(100);
            xdisplay::Xdotool(xdisplay::MoveTo(CPoint(label.left + 32, label.CenterPoint().y + 1)));
            PumpUntil([&] { return !dlg.m_toolTip.GetShownText().IsEmpty(); }, 3000);
            return CStringToUtf8(dlg.m_toolTip.GetShownText());
        };
        tipOverCut = restOn(cut);
        tipShown = dlg.m_toolTip.IsShown() != FALSE;
        Capture(dlg.m_hWnd, "strip-settings-english-tip");
        tip = Capture(dlg.m_toolTip.m_hWnd, "strip-settings-english-tip-shown");
        dlg.m_toolTip.Pop();
        tipOverWhole = restOn(whole);
        dlg.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NO_FATAL_FAILURE(ClickStripSettings(charts.front()));
    ASSERT_TRUE(PumpUntil([&] { return dialog.runs > 0; }, 20000)) << "设置 opened nothing";
    ASSERT_FALSE(cutEntry.empty());
    EXPECT_EQ(tipOverCut, cutEntry) << "no tip with the whole of the cut entry";
    EXPECT_TRUE(tipShown);
    // The tip is wide enough for the whole entry and shows ink (its words) on its ground.
    ASSERT_GT(tip.width, 0);
    EXPECT_GT(tip.InkIn(CRect(0, 0, tip.width, tip.height), tip.At(1, 1)), 50) << "the tip shows no words";
    EXPECT_EQ(tipOverWhole, "") << "a tip over an entry shown whole";
    StopSpeedTests();
}

} // namespace strip_settings_tip
