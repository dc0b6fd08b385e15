// The tick view against a tessera-server of the test's own: the feed library logs in to the market server, the
// view's tick list asks for the product's ticks and lists them, and the quote pushes of the subscribed product reach
// the list as new ticks.

#include <gtest/gtest.h>

#include <chrono>

#include "charts/intraday/FenbiView.h"
#include "feed/FeedTimeouts.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/marketdata/FeedFixture.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "src/marketdata/ServerFeedFixture.h"
#include "support/DemoServer.h"
#include "support/Pump.h"

using namespace std::chrono_literals;

namespace {

constexpr int kGoldCode = 3223601; // XAUUSD

class TickViewServerTest : public ServerFeedTest {
protected:

    ProgramFolderLock m_lock; // the view's painting reads the client configuration of the program folder
};

} // namespace

TEST_F(TickViewServerTest, TheTickListShowsThePlatformsTicksAndTakesEachPush) {
    CData* data = CData::GetInstance();
    ASSERT_TRUE(ConnectFeedUntilQuoted(kGoldCode));

    ParentWnd parent;
    parent.CreatePopup(CRect(0, 0, 302, 602));
    auto view = std::make_unique<CFenbiView>();
    ASSERT_TRUE(view->CreatePane(&parent, CRect(0, 0, 302, 602), 100));
    view->SetSymbol(kGoldCode);
    CFenBiWnd& list = view->m_tickList;
    EXPECT_GT(CDataInterface::GetInstance()->GetSubscriptionSet().GetCount(kGoldCode), 0);
    // The first read asks the server; its page arrives as code 10 and the list reads it.
    ASSERT_TRUE(WaitFor([&] { return list.Count() == 14; }));
    auto newest = [&] { return list.Row(list.First() + list.Count() - 1).nIndex; };
    const std::uint32_t first = newest();
    for (int i = list.First(); i < list.First() + list.Count(); ++i)
        EXPECT_TRUE(std::isfinite(list.Row(i).tick.fPrice));

    // Pushed quotes of the subscribed product file new ticks; the flush tells the view, whose list moves on.
    ASSERT_TRUE(WaitFor([&] {
        Advance(5000);
        data->m_market.FlushChangedQuotes();
        PumpFor(25);
        return newest() > first;
    }));
    EXPECT_EQ(list.Count(), 14);
    view->DestroyWindow();
}
