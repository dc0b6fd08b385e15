// The trade windows the session controller holds: each is made hidden from its own template; the trade-list pane
// keeps one row per position and pending order, newest in row 1, and its summary rows follow the store.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgIntrest.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"

namespace {

TEST(TradeWindowsTest, EachWindowIsMadeHiddenFromItsTemplate) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
        UINT id;
    };
    const Case cases[] = {
        {"order ticket", [] { return std::make_unique<CDlgOdd>(); }, 1657},
        {"close position", [] { return std::make_unique<CDlgPingCang>(); }, 1667},
        {"stop levels", [] { return std::make_unique<CDlgSettingStopLoseWin>(); }, 466},
        {"one-click pop-up", [] { return std::make_unique<CDlgFlashTradeShow>(); }, 504},
        {"trade list", [] { return std::make_unique<CDlgIndent>(); }, 1663},
        {"account", [] { return std::make_unique<CDlgAccount>(); }, 1684},
        {"swap rates", [] { return std::make_unique<CDlgIntrest>(); }, 1690},
        {"mini mode", [] { return std::make_unique<CDlgMiniMode>(); }, 630},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDialog> dlg = c.make();
        EXPECT_EQ(dlg->m_nIDTemplate, c.id);
        ASSERT_TRUE(dlg->Create(c.id, nullptr));
        EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
        EXPECT_FALSE(dlg->IsWindowVisible());
        dlg->DestroyWindow();
    }
}

} // namespace
