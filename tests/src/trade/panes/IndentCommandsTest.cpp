// Commands of the trade-list pane that need no platform: the closed-profit grid's click and right-click by the trade
// state of the row's product, the notice line's click by the session controller's trade channel, and the style of
// a notice row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../support/Pump.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Menu.h"
#include "platform/dlg/MenuInternal.h"
#include "textres/TextRes.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridCell.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/DlgMessage.h"

using namespace IndentColumns;

namespace {

// While it lives: answers every skinned box with its first button (OK) and keeps its text and caption, and chooses
// the command in a pop-up menu that opens (closing it unchosen when the menu lacks it).
class Answerer : public CWnd {
public:
    explicit Answerer(UINT choose) : m_choose(choose) {
        CreateEx(0, nullptr, u"answerer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~Answerer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    struct Box {
        CString text, caption;
    };
    std::vector<Box> boxes;
    int menus = 0;
    bool chosen = false;

protected:
    void OnTimer(UINT_PTR) override {
        if (menuimpl::IsMenuOpen()) {
            ++menus;
            chosen = menuimpl::ChooseOpenMenuItem(m_choose);
            if (!chosen)
                EndMenu();
        } else if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            boxes.push_back({box->m_strMessage, box->m_strCaption});
            box->EndDialog(1);
        }
    }

private:
    UINT m_choose;
};

class IndentCommandsTest : public TradeSideTest {
protected:
    ProgramFolderLock folderLock;
    void SetUp() override {
        TradeSideTest::SetUp();
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.SetWindowPos(nullptr, 0, 0, 1200, 320, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        pane.DestroyWindow();
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        TradeSideTest::TearDown();
    }
    // A notification of a grid as the grid sends it.
    void Notify(CtrlDll::CGridCtrl2& grid, UINT id, UINT code, int row, int col) {
        NM_GRIDVIEW nm{};
        nm.hdr.hwndFrom = grid.m_hWnd;
        nm.hdr.idFrom = id;
        nm.hdr.code = code;
        nm.iRow = row;
        nm.iColumn = col;
        pane.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
    }
    // A closing deal of the symbol listed on the closed-profit page.
    void ListClosingDeal(std::uint32_t id, const char16_t* symbol) {
        ZEP4_DATA_DEAL d;
        d.id = id;
        d.Symbol = symbol;
        d.dr = 1;
        d.Reason = 8;
        d.volume = 0.1;
        d.price = 1900;
        Store().AddOrUpdateDeal(d);
        pane.InsertDayProfitRow(d);
    }

    TradeProduct* gold = nullptr;
    CDlgIndent pane;
};

TEST_F(IndentCommandsTest, ClosedProfitRowsTellAProductClosedToTradingOrOfferTheNotice) {
    ListClosingDeal(21, u"XAUUSD");
    ListClosingDeal(22, u"NOSUCH"); // a product the store does not know counts as closed to trading
    const CString closed = PaneText(16057), notice = PaneText(61993), caption = PaneText(31018);
    ASSERT_EQ(pane.m_gridTodayWin.GetItemText(2, WIN_DEAL), CString(u"21"));
    const struct {
        const char* name;
        int state; // gold's trade state
        int row;
        UINT code;
        int col;
        std::vector<CString> boxes;
        int menus;
    } cases[] = {
        {"click in column 5, closed", 0, 2, NM_CLICK, WIN_SWAP, {closed}, 0},
        {"click in another column, closed", 0, 2, NM_CLICK, WIN_PROFIT, {}, 0},
        {"click in column 5, tradable", 1, 2, NM_CLICK, WIN_SWAP, {}, 0},
        {"click in column 5, close only", 3, 2, NM_CLICK, WIN_SWAP, {}, 0},
        {"click in column 5, unknown product", 1, 1, NM_CLICK, WIN_SWAP, {closed}, 0},
        {"right-click, closed", 0, 2, NM_RCLICK, WIN_LOTS, {closed}, 0},
        {"right-click, tradable: the menu's notice", 1, 2, NM_RCLICK, WIN_LOTS, {notice}, 1},
        {"right-click, unknown product", 1, 1, NM_RCLICK, WIN_LOTS, {closed}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gold->pSymbol->uTradeState = static_cast<std::uint8_t>(c.state);
        Answerer answerer(1380);
        Notify(pane.m_gridTodayWin, 1373, c.code, c.row, c.col);
        PumpFor(30);
        std::vector<CString> texts;
        for (const auto& box : answerer.boxes)
            texts.push_back(box.text);
        EXPECT_EQ(texts, c.boxes);
        EXPECT_EQ(answerer.menus, c.menus);
        EXPECT_EQ(answerer.chosen, c.menus > 0);
        // The click's box and the menu's notice carry the trade caption.
        if (!answerer.boxes.empty() && (c.code == NM_CLICK || c.menus > 0)) {
            EXPECT_EQ(answerer.boxes[0].caption, caption);
        }
    }
    EXPECT_EQ(pane.m_gridTodayWin.GetRowCount(), 3); // nothing else changed
}

TEST_F(IndentCommandsTest, NoticeLineOpensTheNoticesOnlyWhileTheTradeChannelIsLoggedIn) {
    BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo");
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    const CRect text = pane.m_rcNotice[2];
    const struct {
        const char* name;
        int channel; // the controller's trade channel state: 3 logged in
        const char16_t* notice;
        int page;
    } cases[] = {
        {"logged in", 3, u"  filled", INDENT_PAGE_REALINFO},
        {"login sent", 2, u"  filled", INDENT_PAGE_POSITIONS},
        {"idle", 0, u"  filled", INDENT_PAGE_POSITIONS},
        {"logged in, no notice yet", 3, u"", INDENT_PAGE_POSITIONS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller->SetChannelStateForTest(c.channel, 0);
        pane.ShowPositionPage();
        pane.m_strLastNotice = c.notice;
        pane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(text.left + 20, text.CenterPoint().y));
        EXPECT_EQ(pane.m_nCurTab, c.page);
    }
    controller->SendMessage(WM_CLOSE, 0, 0);
    delete controller;
}

TEST_F(IndentCommandsTest, NoticeRowsTakeTheirRowStyle) {
    TradeRowInfo first;
    first.time = 1'772'438'400;
    first.strType = u"市价开仓";
    first.strContent = u"XAUUSD 0.10";
    pane.AddRealInfoRow(&first);
    TradeRowInfo second = first;
    second.strContent = u"XAUUSD 0.20";
    pane.AddRealInfoRow(&second);
    CtrlDll::CGridCtrl2& grid = pane.m_gridRealInfo;
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(1, 2), CString(u"XAUUSD 0.20")); // the newest on top
    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.GetRowHeight(row), 30);
        EXPECT_EQ(grid.GetCell(row, 2)->GetFormat() & DT_CENTER, 0u); // the message reads from its left edge
        EXPECT_EQ(grid.GetCell(row, 1)->GetFont()->lfHeight, GetSkinGdiObjects().cellLogFont.lfHeight);
    }
    EXPECT_EQ(pane.m_strLastNotice, CString(u"  XAUUSD 0.20"));
}

} // namespace
