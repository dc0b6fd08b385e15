// The keyboard wizard as a trader uses it, in each interface language, with keys as the desktop delivers them: typed
// into the chart, the letters open the wizard over the chart's lower right corner, written as capitals; the product is
// found by its pinyin initials, its name and its code whatever the language; Esc closes the wizard and typing again
// reopens it without another click on the chart; a product picked in the wizard is the one the quote list marks. A
// letter hot key (D and Enter: the custom period) and an indicator are found by small letters as well. Over the quote
// list the wizard offers only what acts there: no chart period, no indicator. The suite runs
// on an off-screen desktop of 1920 x 1080 (suites named Desktop..., see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <typeinfo>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/CustomPeriodDlg.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "layout/BusinessWndTree.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "prefs/DLGKeyAngel.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "ui/grid/GridCtrl.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"

namespace {

using namespace demo_login;

constexpr UINT kFirstLanguageItem = 32860; // simplified Chinese, traditional Chinese, English
constexpr int kCustomPeriodHotKey = 13;      // D+ENTER

class DesktopKeyboardWizard : public DemoLoginFixture {
protected:
    CKLineView* TheChart() {
        const std::vector<CKLineView*> charts = ChartViews(m_frame);
        return charts.empty() ? nullptr : charts.front();
    }

    // The code texts the wizard lists.
    std::vector<std::string> Rows(CDLGKeyAngel* host) {
        std::vector<std::string> rows;
        for (int i = 0; i < host->m_wizard.m_list.GetItemCount(); ++i)
            rows.push_back(CStringToUtf8(host->m_wizard.m_list.GetItemText(i, 0)));
        return rows;
    }

    // Types into the window with the focus: the wizard opens and shows the text as it was typed.
    void TypeIntoWizard(CDLGKeyAngel* host, const std::string& typed) {
        Type(typed);
        ASSERT_TRUE(PumpUntil([&] { return host->IsWindowVisible(); }, 3000)) << "typing " << typed << " did not open the wizard";
        CString shown;
        host->m_wizard.m_edit.GetWindowText(shown);
        EXPECT_EQ(CStringToUtf8(shown), typed);
    }

    // Types into the window with the focus; the wizard lists the gold first, selected.
    void TypeAndFindGold(CDLGKeyAngel* host, const std::string& typed, int lang) {
        SCOPED_TRACE("language " + std::to_string(lang));
        ASSERT_NO_FATAL_FAILURE(TypeIntoWizard(host, typed));
        const std::vector<std::string> rows = Rows(host);
        EXPECT_TRUE(!rows.empty() && rows.front() == "XAUUSD")
            << typed << " in language " << lang << " lists " << (rows.empty() ? "nothing" : rows.front());
        EXPECT_EQ(host->m_wizard.GetSelItem(), static_cast<DWORD_PTR>(kGoldCode));
    }

    // The same with the X server's own keys.
    void TypeOnX(CDLGKeyAngel* host, const std::string& typed) {
        ASSERT_TRUE(xdisplay::Xdotool("type --delay 30 " + typed));
        ASSERT_TRUE(PumpUntil(
            [&] {
                CString shown;
                host->m_wizard.m_edit.GetWindowText(shown);
                return host->IsWindowVisible() && CStringToUtf8(shown) == typed;
            },
            3000))
            << "typing " << typed << " did not open the wizard with it";
    }

    // Esc closes the wizard and gives the keys back to the chart.
    void Escape(CDLGKeyAngel* host, CKLineView* chart) {
        SimulateKeyInput(VK_ESCAPE, TRUE);
        SimulateKeyInput(VK_ESCAPE, FALSE);
        ASSERT_TRUE(PumpUntil([&] { return !host->IsWindowVisible(); }, 3000)) << "Esc left the wizard open";
        CWnd* focus = CWnd::GetFocus();
        EXPECT_TRUE(focus && (focus == chart || chart->IsChild(focus))) << "the keys did not go back to the chart";
    }
};

TEST_F(DesktopKeyboardWizard, PinyinNameAndCodeFindTheProductInEveryLanguageAndEscReturnsToTheChart) {
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CDLGKeyAngel* host = CDLGKeyAngel::GetHost();
    ASSERT_NE(host, nullptr);
    CKLineView* chart = TheChart();
    ASSERT_NE(chart, nullptr);

    for (int lang = 0; lang < 3; ++lang) {
        SCOPED_TRACE("language " + std::to_string(lang));
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kFirstLanguageItem + lang));
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == lang; }, 5000));
        chart = TheChart();
        ASSERT_NE(chart, nullptr);
        CRect chartRc;
        chart->GetClientRect(&chartRc);
        ClickAt(chart, CPoint(chartRc.Width() / 2, chartRc.Height() / 2));
        ASSERT_EQ(IBusinessWnd::GetActiveBusinessWnd(), chart);

        // Pinyin initials, the first letter as typed.
        ASSERT_NO_FATAL_FAILURE(TypeAndFindGold(host, "xhhj", lang));
        // Over the chart's lower right corner.
        CRect placed, served;
        host->GetWindowRect(&placed);
        chart->GetWindowRect(&served);
        EXPECT_EQ(placed, CRect(served.right - host->m_nWidth, served.bottom - CDLGKeyAngel::kHeight, served.right,
                                served.bottom));
        if (lang == 2) {
            const Picture wizard = Capture(host->m_hWnd, "keyboard-wizard-pinyin-en");
            CRect row;
            host->m_wizard.m_list.GetItemRect(0, &row, LVIR_BOUNDS);
            row.OffsetRect(0, CKBWizard::kEditHeight);
            EXPECT_GE(Contrast::OfText(wizard, row), Contrast::kFigure) << "the found row";
            EXPECT_GE(Contrast::OfText(wizard, CRect(0, 0, wizard.width, CKBWizard::kEditHeight)), Contrast::kFigure)
                << "the typed text";
        }
        ASSERT_NO_FATAL_FAILURE(Escape(host, chart));

        // Typing again reopens it, no click needed: the English name, then the code with a capital first letter.
        ASSERT_NO_FATAL_FAILURE(TypeAndFindGold(host, "spot", lang));
        ASSERT_NO_FATAL_FAILURE(Escape(host, chart));
        ASSERT_NO_FATAL_FAILURE(TypeAndFindGold(host, "Xau", lang));
        ASSERT_NO_FATAL_FAILURE(Escape(host, chart));
    }

    // Another product picked in the quote list, then gold through the wizard: the chart shows gold, the quote list
    // marks gold's row, not the one picked before, and the keys are back in the chart (before, they stayed in the
    // hidden wizard's edit and the next letters went nowhere).
    CReportView* report = FirstQuoteList(m_frame);
    ASSERT_NE(report, nullptr);
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    int row = -1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount() && row < 0; ++r)
                if (const int code = report->m_gridManager.CodeOfRow(r); code > 0 && code != kGoldCode)
                    row = r;
            return row >= 0;
        },
        20000));
    CRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, 0, &cell));
    ClickAt(grid, cell.CenterPoint());
    const int picked = report->m_gridManager.CodeOfRow(row);
    ASSERT_TRUE(PumpUntil([&] { return chart->m_nCodeId == picked; }, 5000)) << "the chart did not take the row";
    CRect chartRc;
    chart->GetClientRect(&chartRc);
    ClickAt(chart, CPoint(chartRc.Width() / 2, chartRc.Height() / 2));
    ASSERT_NO_FATAL_FAILURE(TypeAndFindGold(host, "xhhj", 2));
    SimulateKeyInput(VK_RETURN, TRUE);
    SimulateKeyInput(VK_RETURN, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return chart->m_nCodeId == kGoldCode; }, 5000)) << "the wizard's pick did not show";
    EXPECT_TRUE(PumpUntil(
        [&] {
            const MarketQuote* selected = report->m_gridManager.GetSelectedQuote();
            return selected && selected->m_nCodeId == kGoldCode;
        },
        5000))
        << "the quote list kept the row picked before";
    CWnd* focus = CWnd::GetFocus();
    EXPECT_TRUE(focus && (focus == chart || chart->IsChild(focus)))
        << "after the pick the keys went to " << (focus ? typeid(*focus).name() : "nothing");

    // Small letters find what capitals find: "r" and "rsi" the RSI indicator, "d" the D+Enter hot key, and Enter on it
    // opens the custom-period window over the chart (not a product: the chart keeps its gold).
    chart = TheChart();
    ASSERT_NE(chart, nullptr);
    const int product = chart->m_nCodeId;
    for (const char* typed : {"r", "rsi"}) {
        ASSERT_NO_FATAL_FAILURE(TypeIntoWizard(host, typed));
        const std::vector<std::string> rows = Rows(host);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "RSI"), rows.end()) << typed << " does not list RSI";
        ASSERT_NO_FATAL_FAILURE(Escape(host, chart));
    }
    ASSERT_NO_FATAL_FAILURE(TypeIntoWizard(host, "d"));
    EXPECT_EQ(host->m_wizard.GetSelState(), -1) << "the first row is no command";
    EXPECT_EQ(CConfig::GetInstance()->FindHotKeyId(host->m_wizard.GetSelText()), kCustomPeriodHotKey);
    WhenModal<CRenYiZhouqi> customPeriod([](CRenYiZhouqi&) {});
    SimulateKeyInput(VK_RETURN, TRUE);
    SimulateKeyInput(VK_RETURN, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return customPeriod.runs == 1; }, 5000)) << "D and Enter opened no custom-period window";
    PumpFor(300);
    EXPECT_EQ(TheChart(), chart);
    EXPECT_EQ(chart->m_nCodeId, product) << "D and Enter opened a product";
    StopSpeedTests();
}

// "d" over the quote list offers no chart function and no indicator, in every language: its first row is a product,
// and Enter on it opens the product. Over the chart, after each language switch, "d" still offers the custom period
// first and Enter opens the custom-period window.
TEST_F(DesktopKeyboardWizard, OverTheQuoteListOnlyWhatActsThereAndOverTheChartTheCustomPeriod) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CDLGKeyAngel* host = CDLGKeyAngel::GetHost();
    ASSERT_NE(host, nullptr);
    for (int lang = 0; lang < 3; ++lang) {
        SCOPED_TRACE("language " + std::to_string(lang));
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kFirstLanguageItem + lang));
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == lang; }, 5000));
        CKLineView* chart = TheChart();
        ASSERT_NE(chart, nullptr);

        // Over the quote list: a row of another product clicked, then "d".
        CReportView* report = FirstQuoteList(m_frame);
        ASSERT_NE(report, nullptr);
        CGridCtrl* grid = report->m_gridManager.GetGrid();
        ASSERT_TRUE(PumpUntil([&] { return grid->GetRowCount() > grid->GetFixedRowCount(); }, 20000));
        CRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount(), 0, &cell));
        CPoint at = cell.CenterPoint();
        grid->ClientToScreen(&at);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(at));
        ASSERT_TRUE(PumpUntil([&] { return IBusinessWnd::GetActiveBusinessWnd() == report; }, 3000));
        ASSERT_NO_FATAL_FAILURE(TypeOnX(host, "d"));
        const std::vector<std::string> rows = Rows(host);
        ASSERT_FALSE(rows.empty());
        for (int i = 0; i < host->m_wizard.m_list.GetItemCount(); ++i) {
            const DWORD_PTR data = host->m_wizard.m_list.GetItemData(i);
            EXPECT_NE(data, CKBWizard::kHotKeyRow)
                << rows[static_cast<std::size_t>(i)] << " offered over the quote list";
            EXPECT_NE(data, CKBWizard::kFormulaRow)
                << rows[static_cast<std::size_t>(i)] << " offered over the quote list";
        }
        const Picture wizard = Capture(host->m_hWnd, "keyboard-wizard-quote-list-d-" + std::to_string(lang));
        EXPECT_GE(Contrast::OfText(wizard, CRect(0, 0, wizard.width, CKBWizard::kEditHeight)), Contrast::kFigure);
        ASSERT_EQ(host->m_wizard.GetSelState(), 1) << "the first row is no product";
        const int picked = static_cast<int>(host->m_wizard.GetSelItem());
        ASSERT_TRUE(xdisplay::Xdotool("key Return"));
        EXPECT_TRUE(PumpUntil([&] { return !host->IsWindowVisible(); }, 3000)) << "Enter left the wizard open";
        EXPECT_TRUE(PumpUntil([&] { return TheChart() && TheChart()->m_nCodeId == picked; }, 5000))
            << "Enter on the first row did nothing";

        // Over the chart: "d" offers the custom period first, and Enter opens its window.
        chart = TheChart();
        ASSERT_NE(chart, nullptr);
        CRect chartRc;
        chart->GetClientRect(&chartRc);
        CPoint middle(chartRc.Width() / 2, chartRc.Height() / 2);
        chart->ClientToScreen(&middle);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(middle));
        ASSERT_TRUE(PumpUntil([&] { return IBusinessWnd::GetActiveBusinessWnd() == chart; }, 3000));
        ASSERT_NO_FATAL_FAILURE(TypeOnX(host, "d"));
        EXPECT_EQ(host->m_wizard.GetSelState(), -1) << "the first row is no command";
        EXPECT_EQ(CConfig::GetInstance()->FindHotKeyId(host->m_wizard.GetSelText()), kCustomPeriodHotKey);
        WhenModal<CRenYiZhouqi> customPeriod([](CRenYiZhouqi&) {});
        ASSERT_TRUE(xdisplay::Xdotool("key Return"));
        EXPECT_TRUE(PumpUntil([&] { return customPeriod.runs == 1; }, 5000))
            << "D and Enter opened no custom-period window";
        ASSERT_TRUE(PumpUntil([] { return dynamic_cast<CRenYiZhouqi*>(CWnd::GetActiveWindow()) == nullptr; }, 3000));
    }
    StopSpeedTests();
}

} // namespace
