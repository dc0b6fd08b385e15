// The contract window as a trader opens it (the quote list's row menu) on a winter evening, in each language: the
// trading hours it lists are the hours the platform trades gold in winter, no more and no less (no session without
// prices, such as the 22:00 hour the winter break leaves out), and a day without hours reads closed.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <json/json.h>

#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "prefs/DlgSpecifications.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "core/LangPublic.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "textres/TextRes.h"
#include "tradedata/TradeData.h"
#include "layout/BusinessWndTree.h"

namespace {

using namespace demo_login;

constexpr UINT kContractCommand = 52221;       // the quote list row menu's contract item
constexpr UINT kContractLanguageItem = 32860;      // the main menu's simplified Chinese, traditional Chinese, English
constexpr int kWeek = 7 * 1440;

// Gold's winter sessions (minutes of the UTC week from Sunday 00:00): trading day Monday to Friday opens at 23:00
// the evening before and closes at 22:00.
std::set<int> WinterGoldMinutes() {
    std::set<int> minutes;
    for (int day = 1; day <= 5; ++day)
        for (int m = (day - 1) * 1440 + 23 * 60; m < day * 1440 + 22 * 60; ++m)
            minutes.insert(m);
    return minutes;
}

// The trading-hours rows of the sheet, a weekday's further rows joined to it.
std::vector<CString> WeekdayLines(CDlgSpecifications& sheet) {
    std::vector<CString> lines;
    CGridCtrl& grid = sheet.m_grid;
    bool inHours = false;
    for (int r = 1; r < grid.GetRowCount(); ++r) {
        const CString label = grid.GetItemText(r, 0), value = grid.GetItemText(r, 1);
        if (label == LoadLangText(64506))
            inHours = true;
        else if (!label.IsEmpty())
            inHours = false;
        if (!inHours)
            continue;
        if (!lines.empty() && value.Find(LoadLangText(64772 + static_cast<UINT>(lines.size())) + u":") != 0)
            lines.back() += CString(CDlgSpecifications::kRangeSeparator) + value;
        else
            lines.push_back(value);
    }
    return lines;
}

class ContractHours : public DemoLoginFixture {};

TEST_F(ContractHours, AWinterEveningListsTheHoursThePlatformTradesAndNoOther) {
    // Tuesday 3 March 2026, 22:15 UTC: winter time, gold in its daily break (22:00 to 23:00).
    Json::Value clock;
    clock["set"] = "2026-03-03T22:15:00Z";
    ASSERT_TRUE(m_server.Hook("clock", clock)["ok"].asBool());
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
    ASSERT_FALSE(lists.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    CRect cell;
    ASSERT_TRUE(PricedGoldBuyCell(report, cell)) << "no gold row with its last price";
    // The terminal's server time stands in gold's break.
    const std::int64_t now = GetServerTime();
    EXPECT_EQ((now / 60) % 1440 / 60, 22) << "the server's time";

    const std::set<int> traded = WinterGoldMinutes();
    const int zone = GetDisplayTimeZone() * 60;
    for (const int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kContractLanguageItem + lang));
        ASSERT_TRUE(PumpUntil([&] { return CTextRes::GetInstance()->GetLangType() == lang; }, 5000));
        std::vector<CString> lines;
        WhenModal<CDlgSpecifications> sheet([&](CDlgSpecifications& d) {
            lines = WeekdayLines(d);
            Capture(d.m_hWnd, "contract-hours-winter-" + std::to_string(lang));
        });
        MenuChooser item(kContractCommand);
        CPoint at = cell.CenterPoint();
        report->m_gridManager.GetGrid()->ClientToScreen(&at);
        ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, at));
        ASSERT_TRUE(SimulateMouseInput(WM_RBUTTONDOWN, at));
        ASSERT_TRUE(SimulateMouseInput(WM_RBUTTONUP, at));
        PumpUntil([&] { return sheet.runs > 0; }, 5000);
        ASSERT_TRUE(item.chosen) << "the row's menu has no contract item";
        ASSERT_EQ(sheet.runs, 1) << "the contract window did not open";
        ASSERT_EQ(lines.size(), 7u);

        // Every listed minute is one the platform trades, and every traded minute is listed.
        std::set<int> listed;
        for (int day = 0; day < 7; ++day) {
            const CString prefix = LoadLangText(64772 + static_cast<UINT>(day)) + u":";
            const CString& line = lines[static_cast<std::size_t>(day)];
            ASSERT_EQ(line.Find(prefix), 0) << CStringToUtf8(line);
            const std::string hours = CStringToUtf8(line.Mid(prefix.GetLength()));
            if (hours == CStringToUtf8(LoadLangText(64790)))
                continue; // closed
            std::size_t at = 0;
            while (at < hours.size()) {
                unsigned h1 = 0, m1 = 0, h2 = 0, m2 = 0;
                ASSERT_EQ(std::sscanf(hours.c_str() + at, "%2u:%2u-%2u:%2u", &h1, &m1, &h2, &m2), 4) << hours;
                for (int m = static_cast<int>(h1 * 60 + m1); m <= static_cast<int>(h2 * 60 + m2); ++m)
                    listed.insert(((day * 1440 + m - zone) % kWeek + kWeek) % kWeek);
                const std::size_t next = hours.find(", ", at);
                at = next == std::string::npos ? hours.size() : next + 2;
            }
        }
        std::vector<int> extra, missing;
        for (const int m : listed)
            if (!traded.count(m))
                extra.push_back(m);
        for (const int m : traded)
            if (!listed.count(m))
                missing.push_back(m);
        EXPECT_TRUE(extra.empty()) << extra.size() << " listed minutes without prices, the first "
                                   << (extra.empty() ? 0 : extra.front() / 1440) << " "
                                   << (extra.empty() ? 0 : extra.front() % 1440 / 60) << ":"
                                   << (extra.empty() ? 0 : extra.front() % 60) << " UTC";
        EXPECT_TRUE(missing.empty()) << missing.size() << " traded minutes not listed";
        // The minute now (the break) is listed nowhere; Saturday has no hours and says so.
        EXPECT_FALSE(listed.count(static_cast<int>((now / 60 + 4 * 1440) % kWeek)));
        EXPECT_EQ(lines[6], LoadLangText(64778) + u":" + LoadLangText(64790));
    }
    StopSpeedTests();
}

} // namespace
