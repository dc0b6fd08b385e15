// What a trader saves with a window's OK is on disk when the window closes, with the X server's own pointer and
// keyboard (xdotool, on an X server of the test's own) against a tessera-server of the test's own: a second program on
// the test's folder logs in, saves through the windows (指标管理 → 新增公式 zz8 `C8:MA(CLOSE,8);` → 确定 → 关闭; 快捷键
// with a key typed into its grid → 确定; the strip's 设置 with an entry moved across → 确定; the period box's 自定义
// with 13 typed → 确定), then ends by SIGKILL, the way `kill -KILL` ends it, with nothing of the program's exit run.
// The store file holds zz8, and the next start of the program on the folder has zz8, the key, the entry's mark and the
// chart at 13 minutes.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/CustomPeriodDlg.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/HotKey.h"
#include "formula/FormulaStore.h"
#include "formula_ui/DlgZhibiaoSetting.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "frame/MainFrame.h"
#include "marketdata/Data.h"
#include "marketdata/KLineData.h"
#include "platform/Encoding.h"
#include "prefs/DlgHotKey.h"
#include "support/DemoLogin.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"

namespace saved_through_a_kill {
namespace {

using namespace demo_login;
using xdisplay::ClickWithThePointer;
using xdisplay::Xdotool;
using xkeys::Text;

constexpr const char* kKilledRun = "TESSERA_SAVED_THEN_KILLED_RUN";
constexpr char16_t kName[] = u"zz8";
constexpr char16_t kBody[] = u"C8:MA(CLOSE,8);";
constexpr UINT kHotKeysCommand = 32936;   // 系统 → 快捷键
constexpr char kHotKey[] = "alt+7";       // as typed
constexpr char kHotKeyStored[] = "ALT+7"; // as the grid shows and stores it
constexpr int kBoxCustom = 14;            // the period box's 自定义
constexpr int kCustomMinutes = 13;        // neither the window's preset nor the configuration's

void ClickOn(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    ASSERT_TRUE(ClickWithThePointer(rc.CenterPoint()));
}

CString StorePath() {
    return GetAppDir() + u"UserData/" + CString(Utf8ToCString(kAccount)) + u"/formular.dat";
}

class SavedThroughAKillOnX : public DemoLoginFixture {};

} // namespace

TEST_F(SavedThroughAKillOnX, AFormulaAHotKeyAStripMarkAndACustomPeriodSavedWithOkOutliveAKill) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    std::string output;
    RunSecondProgram(kKilledRun, "SavedThenKilledRun.*", output);
    ASSERT_NE(output.find("[saved, now killed]"), std::string::npos) << output;

    // On disk, as the killed program left it.
    const auto formulaOf = [](const CFormularContent* f) {
        return f ? CStringToUtf8(f->m_strFormula) : std::string("(no zz8)");
    };
    CFormulaList stored;
    ReadFormulaFile(StorePath(), stored);
    EXPECT_EQ(formulaOf(stored.FindFormula(CString(kName))), CStringToUtf8(CString(kBody))) << "the store file";
    EXPECT_FALSE(PathFileExists(StorePath() + u"备份")) << "the new file was left beside the store file";

    // The next start on the folder, the account the killed run left remembered.
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(formulaOf(CData::GetInstance()->m_kline.FindFormula(CString(kName))), CStringToUtf8(CString(kBody)))
        << "the next start";

    // The hot key typed in the killed run.
    const std::size_t at = output.find("[hot key ");
    ASSERT_NE(at, std::string::npos) << output;
    const int id = std::atoi(output.c_str() + at + 9);
    std::string key = "(no record)";
    for (const HotKeyRecord* record : CConfig::GetInstance()->m_lstHotKeys)
        if (record->nId == id)
            key = CStringToUtf8(CString(record->szKey));
    EXPECT_EQ(key, kHotKeyStored) << "hot key " << id;

    // The entry marked in the strip settings.
    const std::size_t strip = output.find("[strip mode ");
    ASSERT_NE(strip, std::string::npos) << output;
    const int mode = std::atoi(output.c_str() + strip + 12);
    const std::size_t nameAt = output.find("] ", strip) + 2;
    const std::string name = output.substr(nameAt, output.find('\n', nameAt) - nameAt);
    const CFormularContent* marked = CData::GetInstance()->m_kline.FindFormula(Utf8ToCString(name));
    ASSERT_NE(marked, nullptr) << name;
    EXPECT_EQ(mode == 1 ? marked->m_bInStrip : marked->m_bCommon, 1) << name << " lost the mark of the strip settings";

    // The chart given the custom period, at that period with its count and the period box naming it.
    const std::size_t periodAt = output.find("[custom period chart ");
    ASSERT_NE(periodAt, std::string::npos) << output;
    const std::size_t index = static_cast<std::size_t>(std::atoi(output.c_str() + periodAt + 21));
    const std::size_t boxAt = output.find("] ", periodAt) + 2;
    const std::string box = output.substr(boxAt, output.find('\n', boxAt) - boxAt);
    const std::vector<CKLineView*> charts = ChartsInReadingOrder(frame);
    ASSERT_LT(index, charts.size());
    EXPECT_EQ(charts[index]->m_kline.m_nPeriod, PERIOD_NMINUTES) << "chart " << index;
    EXPECT_EQ(charts[index]->m_kline.m_nCustomMinutes, kCustomMinutes) << "chart " << index;
    EXPECT_EQ(Text(charts[index]->m_title.m_period.button), box) << "chart " << index;
    StopSpeedTests();
}

// The killed run (skipped unless the test above starts it).
TEST(SavedThenKilledRun, SavesThroughTheWindowsThenDies) {
    if (!std::getenv(kKilledRun))
        GTEST_SKIP() << "run by SavedThroughAKillOnX";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !ChartViews(frame).empty(); }, 10000));
    CKLineView* chart = ChartViews(frame).front();

    // 指标管理 (Ctrl+F on the chart) → 新增公式: the name typed at once, the body into the formula box, 确定; 关闭.
    bool editorDone = false;
    WhenModal<CKlineDlgEditIndecator> editor([&](CKlineDlgEditIndecator& ed) {
        Xdotool("type --delay 30 " + CStringToUtf8(CString(kName)));
        ClickOn(*ed.GetDlgItem(CKlineDlgEditScreenStock::IDC_FORMULA));
        Xdotool("type --delay 30 '" + CStringToUtf8(CString(kBody)) + "'");
        PumpFor(300);
        ClickOn(ed.m_btnOk);
        PumpUntil([&] { return !ed.IsWindowVisible(); }, 5000);
        editorDone = true;
    });
    bool managerDone = false;
    WhenModal<CKlineIndicatorsManage> manager([&](CKlineIndicatorsManage& dlg) {
        ClickOn(dlg.m_btnNew);
        PumpUntil([&] { return editorDone && CWnd::GetActiveWindow() == &dlg; }, 30000);
        PumpFor(300);
        ClickOn(dlg.m_btnClose);
        PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000);
        managerDone = true;
    });
    ClickIntoChart(chart);
    Xdotool("key ctrl+f");
    ASSERT_TRUE(PumpUntil([&] { return managerDone; }, 60000)) << "the manager did not come or close";
    ASSERT_TRUE(editorDone);
    ASSERT_NE(CData::GetInstance()->m_kline.FindFormula(CString(kName)), nullptr) << "确定 did not make zz8";

    // 系统 → 快捷键: a key typed into the fifth row's key cell with the keyboard, 确定.
    const int row = 5;
    std::string typed;
    int hotKeyId = 0;
    WhenModal<CDlgHotKey> hotKeys([&](CDlgHotKey& dlg) {
        CRect cell;
        ASSERT_TRUE(dlg.m_grid.GetCellRect(row, 1, &cell));
        dlg.m_grid.ClientToScreen(&cell);
        ASSERT_TRUE(ClickWithThePointer(cell.CenterPoint()));
        PumpFor(200);
        Xdotool("type --delay 50 " + std::string(kHotKey));
        Xdotool("key Return");
        PumpFor(300);
        typed = CStringToUtf8(dlg.m_grid.GetItemText(row, 1));
        if (auto* record = reinterpret_cast<HotKeyRecord*>(dlg.m_grid.GetItemData(row, 0)))
            hotKeyId = record->nId;
        ClickOn(dlg.m_btnOk);
        PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000);
    });
    ASSERT_TRUE(ChooseFromSystemMenu(frame, kHotKeysCommand)) << "no 快捷键 in 系统";
    ASSERT_TRUE(PumpUntil([&] { return hotKeys.runs > 0; }, 10000)) << "快捷键 did not come";
    ASSERT_EQ(typed, kHotKeyStored) << "the grid did not take the key";
    ASSERT_NE(hotKeyId, 0);
    std::printf("[hot key %d]\n", hotKeyId);

    // The strip's 设置 (常用指标设置): the first entry of the left list chosen with the pointer, moved across, 确定.
    int stripMode = -1;
    std::string marked;
    WhenModal<CDlgZhibiaoSetting> stripSettings([&](CDlgZhibiaoSetting& dlg) {
        stripMode = dlg.m_nMode;
        ASSERT_GT(dlg.m_listLeft.GetItemCount(), 0);
        CRect label;
        dlg.m_listLeft.GetItemRect(0, &label, LVIR_LABEL);
        dlg.m_listLeft.ClientToScreen(&label);
        ASSERT_TRUE(ClickWithThePointer(CPoint(label.left + 20, label.CenterPoint().y)));
        PumpFor(200);
        if (const auto* copy = reinterpret_cast<const CFormularContent*>(dlg.m_listLeft.GetItemData(0)))
            marked = CStringToUtf8(copy->m_strName);
        ClickOn(dlg.m_btnMark);
        PumpFor(300);
        ClickOn(dlg.m_btnOk);
        PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000);
    });
    ASSERT_NO_FATAL_FAILURE(ClickStripSettings(chart));
    ASSERT_TRUE(PumpUntil([&] { return stripSettings.runs > 0; }, 10000)) << "设置 did not open";
    const CFormularContent* chosen = CData::GetInstance()->m_kline.FindFormula(Utf8ToCString(marked));
    ASSERT_NE(chosen, nullptr) << "no entry was chosen";
    ASSERT_EQ(stripMode == 1 ? chosen->m_bInStrip : chosen->m_bCommon, 1) << marked << " was not marked";
    std::printf("[strip mode %d] %s\n", stripMode, marked.c_str());

    // The period box's 自定义: 13 typed over the number with the keyboard, 确定 clicked with the pointer.
    WhenModal<CRenYiZhouqi> custom([&](CRenYiZhouqi& dlg) {
        ClickOn(*dlg.GetDlgItem(CRenYiZhouqi::IDC_NUMBER));
        Xdotool("key ctrl+a");
        Xdotool("type --delay 50 " + std::to_string(kCustomMinutes));
        PumpFor(200);
        ClickOn(*dlg.GetDlgItem(IDOK)); // the image button stands over the hidden template button
        PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000);
    });
    ASSERT_NO_FATAL_FAILURE(ChooseFromPeriodBox(chart, kBoxCustom));
    ASSERT_TRUE(PumpUntil([&] { return custom.runs > 0; }, 10000)) << "自定义 opened no window";
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_nPeriod == PERIOD_NMINUTES; }, 5000)) << "确定 did not act";
    ASSERT_EQ(chart->m_kline.m_nCustomMinutes, kCustomMinutes);
    const std::vector<CKLineView*> charts = ChartsInReadingOrder(frame);
    const auto at = std::find(charts.begin(), charts.end(), chart) - charts.begin();
    std::printf("[custom period chart %d] %s\n", static_cast<int>(at), Text(chart->m_title.m_period.button).c_str());

    std::printf("[saved, now killed]\n");
    std::fflush(stdout);
    kill(getpid(), SIGKILL);
}

} // namespace saved_through_a_kill
