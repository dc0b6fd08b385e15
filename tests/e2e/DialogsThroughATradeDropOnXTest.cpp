// The dialogs beside the charts that neither trade nor need the trade session, typed into with the X server's own
// keyboard, while the platform drops the trade session (its "trade_drop" hook) and the terminal logs in again: each
// dialog is still open after the reconnection and holds what was typed. The formula editor over the indicator
// manager, 保存页面, 常用指标设置 and 自定义周期, each through a drop of its own; a message box goes with the drop.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/CustomPeriodDlg.h"
#include "formula_ui/DlgZhibiaoSetting.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "frame/MainFrame.h"
#include "frame/PageManage.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "marketdata/Data.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/panes/DlgMiniProduct.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"

namespace dialogs_through_a_drop {
namespace {

using namespace demo_login;
using xdisplay::ClickWithThePointer;
using xdisplay::Xdotool;

constexpr UINT kSavePageCommand = 33205;     // 系统 -> 保存页面
constexpr UINT kCustomPeriodCommand = 32899; // the period box's "自定义"

void ClickOn(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    ClickWithThePointer(rc.CenterPoint());
}

CString TextOf(CWnd& dlg, int id) {
    CString text;
    if (CWnd* box = dlg.GetDlgItem(id))
        box->GetWindowText(text);
    return text;
}

// What a dialog held before the drop and after the login back.
struct Outcome {
    bool ran = false;
    bool keptOpen = false;
    std::vector<CString> before, after;
};

// While it lives: the first time a dialog of class D is the active window, `type` sends the trader's keys to it; a
// moment later `read` takes what its boxes hold and `drop` starts what the dialog must outlive; once `done` holds
// (and a moment after), the dialog's state is read again and the dialog cancelled. Each step is a turn of the
// dialog's own loop, so whatever ends the dialog ends it as it would with the trader at the keys.
template <class D> class ThroughADrop : public CWnd {
public:
    ThroughADrop(std::function<void(D&)> type, std::function<std::vector<CString>(D&)> read, std::function<void()> drop,
                 std::function<bool()> done, Outcome& outcome)
        : m_type(std::move(type)), m_read(std::move(read)), m_drop(std::move(drop)), m_done(std::move(done)),
          m_outcome(outcome) {
        CreateEx(0, nullptr, u"through a drop", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30, nullptr);
    }
    ~ThroughADrop() override {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    void OnTimer(UINT_PTR) override {
        const DWORD now = GetTickCount();
        switch (m_step) {
        case Step::Waiting: {
            auto* dialog = dynamic_cast<D*>(CWnd::GetActiveWindow());
            if (!dialog || !dialog->IsWindowVisible())
                return;
            if (dialog->m_hWnd != m_hDialog) {
                m_hDialog = dialog->m_hWnd;
                m_dwAt = now;
            }
            if (now - m_dwAt < 300) // what the dialog fills from posted messages comes first
                return;
            m_pDialog = dialog;
            m_type(*dialog);
            Next(Step::Typed, now);
            return;
        }
        case Step::Typed:
            if (now - m_dwAt < 1000)
                return;
            m_outcome.before = m_read(*m_pDialog);
            m_drop();
            Next(Step::Dropped, now);
            return;
        case Step::Dropped:
            if (!m_done())
                return;
            Next(Step::Back, now);
            return;
        case Step::Back:
            if (now - m_dwAt < 1000)
                return;
            m_outcome.keptOpen = ::IsWindow(m_hDialog) && ::IsWindowVisible(m_hDialog);
            if (m_outcome.keptOpen) {
                m_outcome.after = m_read(*m_pDialog);
                m_pDialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
            }
            m_outcome.ran = true;
            Next(Step::Over, now);
            return;
        case Step::Over:
            return;
        }
    }

private:
    enum class Step { Waiting, Typed, Dropped, Back, Over };
    void Next(Step step, DWORD now) {
        m_step = step;
        m_dwAt = now;
    }
    std::function<void(D&)> m_type;
    std::function<std::vector<CString>(D&)> m_read;
    std::function<void()> m_drop;
    std::function<bool()> m_done;
    Outcome& m_outcome;
    Step m_step = Step::Waiting;
    HWND m_hDialog = nullptr;
    D* m_pDialog = nullptr;
    DWORD m_dwAt = 0;
};

// The platform drops the trade session; done once the terminal noticed and logged in again.
class TradeDrop {
public:
    TradeDrop(DemoServer& server) : m_server(server) {}
    void Start() {
        m_bSawDrop = false;
        Json::Value drop(Json::objectValue);
        drop["env"] = "demo";
        EXPECT_TRUE(m_server.Hook("trade_drop", drop)["ok"].asBool());
    }
    bool Done() {
        CBullionTraderDlg* controller = GetBullionTraderDlg();
        if (!controller)
            return false;
        if (!controller->IsTradeLoggedIn())
            m_bSawDrop = true;
        return m_bSawDrop && controller->IsTradeLoggedIn();
    }

private:
    DemoServer& m_server;
    bool m_bSawDrop = false;
};

void ExpectKept(const Outcome& outcome, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(outcome.ran) << "the dialog did not come";
    ASSERT_FALSE(outcome.before.empty());
    for (const CString& text : outcome.before)
        EXPECT_FALSE(text.IsEmpty()) << "the keys did not reach the dialog";
    EXPECT_TRUE(outcome.keptOpen) << "the drop closed the dialog and what was typed into it";
    if (outcome.keptOpen) {
        ASSERT_EQ(outcome.after.size(), outcome.before.size());
        for (std::size_t i = 0; i < outcome.before.size(); ++i)
            EXPECT_EQ(CStringToUtf8(outcome.after[i]), CStringToUtf8(outcome.before[i]));
    }
}

class DialogsThroughATradeDropOnX : public DemoLoginFixture {};

} // namespace

TEST_F(DialogsThroughATradeDropOnX, WhatWasTypedIntoADialogBesideTheChartsOutlivesADrop) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    const std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    CKLineView* chart = charts.front();
    TradeDrop trade(m_server);
    const auto drop = [&] { trade.Start(); };
    const auto back = [&] { return trade.Done(); };

    // 指标管理 -> 新增公式: a name and a formula typed, the drop.
    {
        Outcome editor;
        ThroughADrop<CKlineDlgEditIndecator> script(
            [](CKlineDlgEditIndecator& ed) {
                Xdotool("type --delay 30 zz3");
                ClickOn(*ed.GetDlgItem(CKlineDlgEditScreenStock::IDC_FORMULA));
                Xdotool("type --delay 30 'A1:MA(CLOSE,7);'");
            },
            [](CKlineDlgEditIndecator& ed) {
                return std::vector<CString>{TextOf(ed, CKlineDlgEditScreenStock::IDC_NAME),
                                            TextOf(ed, CKlineDlgEditScreenStock::IDC_FORMULA)};
            },
            drop, back, editor);
        // The manager opens the editor with its 新增公式 and holds on until the editor's drop is over.
        Outcome manager;
        ThroughADrop<CKlineIndicatorsManage> opener(
            [](CKlineIndicatorsManage& dlg) { ClickOn(dlg.m_btnNew); },
            [](CKlineIndicatorsManage&) { return std::vector<CString>{u"manager"}; }, [] {}, [&] { return editor.ran; },
            manager);
        ClickIntoChart(chart);
        Xdotool("key ctrl+f");
        ASSERT_TRUE(PumpUntil([&] { return manager.ran; }, 150000)) << "no indicator manager";
        ExpectKept(editor, "formula editor");
        EXPECT_TRUE(manager.keptOpen) << "the drop closed the indicator manager";
        EXPECT_EQ(CData::GetInstance()->m_kline.FindFormula(CString(u"zz3")), nullptr)
            << "a formula cancelled after the drop was stored";
        PumpFor(500);
    }

    // 系统 -> 保存页面: a page name typed, the drop.
    {
        Outcome page;
        ThroughADrop<CPageManage> script(
            [](CPageManage&) { Xdotool("type --delay 30 'kept page'"); },
            [](CPageManage& dlg) { return std::vector<CString>{TextOf(dlg, CPageManage::IDC_PAGE_NAME)}; }, drop, back,
            page);
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kSavePageCommand));
        ASSERT_TRUE(PumpUntil([&] { return page.ran; }, 120000)) << "no page manager";
        ExpectKept(page, "save page");
        PumpFor(500);
    }

    // 保存页面 again, Enter on the empty name: the box that refuses it goes with the drop, as message boxes do; the
    // page manager under it stays.
    {
        Outcome box;
        ThroughADrop<CDlgMessage> refusal([](CDlgMessage&) {},
                                          [](CDlgMessage& dlg) { return std::vector<CString>{dlg.m_strMessage}; }, drop,
                                          back, box);
        Outcome page;
        ThroughADrop<CPageManage> opener([](CPageManage&) { Xdotool("key Return"); },
                                         [](CPageManage&) { return std::vector<CString>{u"page manager"}; }, [] {},
                                         [&] { return box.ran; }, page);
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kSavePageCommand));
        ASSERT_TRUE(PumpUntil([&] { return page.ran; }, 120000)) << "no page manager";
        ASSERT_TRUE(box.ran) << "Enter on the empty name showed no box";
        EXPECT_FALSE(box.keptOpen) << "the message box outlived the drop";
        EXPECT_TRUE(page.keptOpen) << "the drop closed the page manager under the box";
        PumpFor(500);
    }

    // The indicator strip's 设置 (常用指标设置): a search typed, the drop.
    {
        CZhiBiaoSwitchWnd& strip = chart->m_tabStrip;
        ASSERT_NE(strip.m_pScreen, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return strip.m_rcSettings.right > strip.m_rcSettings.left; }, 10000));
        CPoint settings(
            strip.m_pScreen->WndToClient(&strip, POINT{(strip.m_rcSettings.left + strip.m_rcSettings.right) / 2,
                                                       (strip.m_rcSettings.top + strip.m_rcSettings.bottom) / 2}));
        strip.m_pScreen->ClientToScreen(&settings);
        Outcome common;
        ThroughADrop<CDlgZhibiaoSetting> script([](CDlgZhibiaoSetting&) { Xdotool("type --delay 30 kdj"); },
                                                [](CDlgZhibiaoSetting& dlg) {
                                                    return std::vector<CString>{
                                                        TextOf(dlg, CDlgZhibiaoSetting::IDC_SEARCH_TEXT)};
                                                },
                                                drop, back, common);
        ASSERT_TRUE(ClickWithThePointer(settings));
        ASSERT_TRUE(PumpUntil([&] { return common.ran; }, 120000)) << "no strip settings";
        ExpectKept(common, "common indicators");
        PumpFor(500);
    }

    // The period box's 自定义: a number typed over its 10, the drop.
    {
        Outcome period;
        ThroughADrop<CRenYiZhouqi> script(
            [](CRenYiZhouqi& dlg) {
                ClickOn(*dlg.GetDlgItem(CRenYiZhouqi::IDC_NUMBER));
                Xdotool("key ctrl+a type 37");
            },
            [](CRenYiZhouqi& dlg) { return std::vector<CString>{TextOf(dlg, CRenYiZhouqi::IDC_NUMBER)}; }, drop, back,
            period);
        ClickIntoChart(chart);
        chart->PostMessage(WM_COMMAND, kCustomPeriodCommand, 0);
        ASSERT_TRUE(PumpUntil([&] { return period.ran; }, 120000)) << "no custom period";
        ExpectKept(period, "custom period");
        EXPECT_NE(chart->m_kline.m_nCustomMinutes, 37) << "the cancelled period was applied";
    }
}

// A dialog a trade window opened goes with the trade windows at a drop: the mini window's product chooser (its 选择
// button), open while the platform drops the trade session, is closed by the drop; the mini window stays.
TEST_F(DialogsThroughATradeDropOnX, ADialogATradeWindowOpenedClosesAtADrop) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);
    ClickOn(m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000)) << "no mini window";
    PumpFor(500);
    TradeDrop trade(m_server);
    SkinnedBoxClicker boxes; // the word that the trade windows were closed
    Outcome chooser;
    ThroughADrop<CDlgMiniProduct> script([](CDlgMiniProduct&) {},
                                         [](CDlgMiniProduct&) { return std::vector<CString>{u"chooser"}; },
                                         [&] { trade.Start(); }, [&] { return trade.Done(); }, chooser);
    ClickOn(mini->m_buttonBottom);
    ASSERT_TRUE(PumpUntil([&] { return chooser.ran; }, 120000)) << "no product chooser";
    EXPECT_FALSE(chooser.keptOpen) << "the chooser the mini window opened outlived the drop";
    EXPECT_TRUE(mini->IsWindowVisible()) << "the drop closed the mini window";
}

} // namespace dialogs_through_a_drop
