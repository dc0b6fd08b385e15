// The trade windows opened in mini mode from the floating trade list, as a trader meets them with the X server's own
// pointer and keyboard (xdotool) on an X server of the test's own (no window manager), against a tessera-server of
// the test's own holding gold at 2650.00. The main window is hidden then, and it owns every trade window: each window
// must still show what it paints. What the X server shows is read from the root window's pixels (not the program's
// own copy of the window): its caption, its labels and its buttons stand out from its face. The close window's close
// goes out, its result page shows too, and the platform's records hold what was left. The screens are left as
// mini-paint-*.png. The suite runs on a desktop of 1920 x 1080.

#include <gtest/gtest.h>

#include <string>

#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "support/Contrast.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/TradeModule.h"
#include "ui/pane/DragWnd.h"

namespace mini_mode_trade_windows_paint_on_x {

using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

// A box of a window that must show something legible, in the window's coordinates.
struct Ink {
    const char* what;
    CRect box;
};

class DesktopMiniModeTradeWindowsPaintOnX : public trader_on_x::TraderOnXFixture {
protected:
    CDlgMiniMode* Mini() const { return dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd); }

    // Mini mode from the main window's caption button, then the trade list floating from the mini window's list
    // button, its positions page showing.
    void EnterMiniModeWithTheFloatingList() {
        ASSERT_NE(Mini(), nullptr);
        PointerClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
        ASSERT_TRUE(PumpUntil([&] { return Mini()->IsWindowVisible() && !m_frame->IsWindowVisible(); }, 5000))
            << "no mini window came";
        PumpFor(300);
        CDragWnd& floating = m_frame->GetDragWnd();
        if (!pane->IsWindowVisible())
            PointerClickMiddle(&Mini()->m_buttonListPane);
        ASSERT_TRUE(PumpUntil([&] { return floating.IsWindowVisible() && pane->GetParent() == &floating; }, 5000))
            << "the list button did not float the trade list";
        PumpFor(300);
        if (pane->m_nCurTab != INDENT_PAGE_POSITIONS)
            PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
        ASSERT_EQ(pane->m_nCurTab, INDENT_PAGE_POSITIONS);
    }

    // A double-click of the X server's pointer on the position's product cell in the floating list.
    void DoubleClickThePositionRow(long long id) {
        ASSERT_TRUE(PumpUntil([&] { return PositionRowOf(id) > 0; }, 10000)) << "position " << id << " shows no row";
        CRect cell;
        ASSERT_TRUE(pane->m_gridChiCang.GetCellRect(PositionRowOf(id), IndentColumns::POS_PRODUCT, &cell));
        CPoint at = cell.CenterPoint();
        pane->m_gridChiCang.ClientToScreen(&at);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(at, 2));
        ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(CPoint(1900, 1060))));
        PumpFor(100);
    }

    // What the X server's screen shows of the window, in the window's coordinates (the client's: the trade windows
    // have no border); left as NAME.png.
    static Picture Shown(CWnd* window, const std::string& name) {
        PumpFor(300);
        CRect rc;
        window->GetWindowRect(&rc);
        xdisplay::XConnection x;
        EXPECT_TRUE(x.Ok());
        Picture screen = x.Screen(rc);
        EXPECT_EQ(screen.width, rc.Width()) << "the screen could not be read";
        for (std::uint32_t& pixel : screen.pixels)
            pixel |= 0xFF000000u; // the screen's pixels carry no alpha
        SaveSnapshot(name, screen.width, screen.height, screen.pixels.data(), screen.width * 4);
        return screen;
    }

    // Each box shows a word or figure that stands out from the window's face.
    static void ExpectInk(const Picture& shown, std::initializer_list<Ink> boxes) {
        for (const Ink& ink : boxes)
            EXPECT_GE(Contrast::OfText(shown, ink.box), Contrast::kText)
                << ink.what << " shows nothing legible at " << ink.box.left << "," << ink.box.top;
    }

    // A child window's box in its top-level window's coordinates.
    static CRect BoxIn(CWnd* child, CWnd* top) {
        CRect rc;
        child->GetWindowRect(&rc);
        top->ScreenToClient(&rc);
        return rc;
    }
};

// | step                                                       | expected                                         |
// |------------------------------------------------------------|--------------------------------------------------|
// | a 0.10 position; mini mode; the list button; a double-click| the close window, active, the keys in its lots;  |
// | on the position's row in the floating list                 | the screen shows its caption, ×, lots label, 确定 |
// | "0.01", Enter                                              | the platform holds 0.09; the screen shows the    |
// |                                                            | result page's caption and lines                  |
TEST_F(DesktopMiniModeTradeWindowsPaintOnX, TheCloseWindowFromTheFloatingListShowsItsFaceAndItsResultPage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.10");
    ASSERT_NE(id, 0);
    ASSERT_NO_FATAL_FAILURE(EnterMiniModeWithTheFloatingList());
    ASSERT_NO_FATAL_FAILURE(DoubleClickThePositionRow(id));
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && CWnd::GetActiveWindow() == close; }, 5000))
        << "the double-click opened no close window";
    ASSERT_FALSE(m_frame->IsWindowVisible()) << "the double-click left mini mode";
    EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots);
    const Picture input = Shown(close, "mini-paint-close-input");
    ExpectInk(input, {{"the caption", CRect(10, 3, 120, 22)},
                      {"the × button", close->m_rcClose},
                      {"the lots label", CRect(20, 81, 105, 101)},
                      {"the OK button", BoxIn(&close->m_buttonSubmit, close)}});

    TypeKeys("0.01");
    ASSERT_EQ(Text(close->m_editLots), "0.01");
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds({0.09}); }, 20000)) << "the platform holds " << Held();
    ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 10000)) << "no result page";
    ASSERT_TRUE(close->m_bSuccess) << "refused with " << close->m_nResult;
    const Picture result = Shown(close, "mini-paint-close-result");
    ExpectInk(result, {{"the result page's caption", CRect(10, 3, 120, 22)},
                       {"the result page's position line", CRect(120, 87, 440, 107)},
                       {"the result page's closed lots", CRect(120, 110, 440, 130)}});
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    EXPECT_TRUE(Holds({0.09})) << "the platform holds " << Held();
}

// How each of the other trade windows is opened from the floating list.
enum class Opening { StopsFromTheStopLossCell, BatchFromItsButton, ChangeOrderFromTheOrdersPage };
struct OtherWindow {
    const char* what;
    Opening opening;
};
const OtherWindow kOtherWindows[] = {
    {"the stop window from the position's stop-loss cell", Opening::StopsFromTheStopLossCell},
    {"the batch close window from the positions page's button", Opening::BatchFromItsButton},
    {"the change-order ticket from the orders page", Opening::ChangeOrderFromTheOrdersPage},
};

// | window opened in mini mode from the floating list       | expected on the X server's screen            |
// |---------------------------------------------------------|----------------------------------------------|
// | the stop window (a click on the position's stop-loss)   | its caption, × and 确定 legible              |
// | the batch close window (批量平仓)                         | the same                                     |
// | the change-order ticket (the order's row, 修改)          | its page tabs and 确定 legible               |
TEST_F(DesktopMiniModeTradeWindowsPaintOnX, TheOtherTradeWindowsFromTheFloatingListShowTheirFaces) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.10");
    ASSERT_NE(id, 0);
    ASSERT_NO_FATAL_FAILURE(PlaceBuyLimit("2600", "0.02"));
    ASSERT_NO_FATAL_FAILURE(EnterMiniModeWithTheFloatingList());
    for (const OtherWindow& w : kOtherWindows) {
        SCOPED_TRACE(w.what);
        CWnd* window = nullptr;
        CWnd* ok = nullptr;
        CRect caption(10, 3, 120, 22), cross;
        switch (w.opening) {
        case Opening::StopsFromTheStopLossCell: {
            CDlgSettingStopLoseWin* stops = OpenStops(id, IndentColumns::POS_STOPLOSS);
            ASSERT_NE(stops, nullptr) << "no stop window came";
            window = stops;
            ok = &stops->m_buttonSubmit;
            cross = stops->m_rcClose;
            break;
        }
        case Opening::BatchFromItsButton: {
            CDlgPingCang* batch = OpenBatch(1);
            ASSERT_TRUE(batch->IsWindowVisible());
            window = batch;
            ok = &batch->m_buttonSubmit;
            cross = batch->m_rcClose;
            break;
        }
        case Opening::ChangeOrderFromTheOrdersPage: {
            PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
            ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() > 1; }, 10000)) << "no order row";
            CRect cell;
            ASSERT_TRUE(pane->m_gridGuaDan.GetCellRect(1, 1, &cell));
            PointerClick(&pane->m_gridGuaDan, cell.CenterPoint());
            PointerClickMiddle(&pane->m_buttonModifyOrder);
            CDlgOdd* ticket = controller->m_pDlgOdd;
            ASSERT_TRUE(PumpUntil([&] { return ticket->m_bModify && ticket->IsWindowVisible(); }, 5000))
                << "修改 opened no change-order ticket";
            window = ticket;
            ok = &ticket->m_buttonSubmit;
            caption = CRect(4, 2, 130, 28); // the ticket's page tabs stand where the others have their caption
            break;
        }
        }
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == window; }, 5000)) << "it came without the keys";
        ASSERT_FALSE(m_frame->IsWindowVisible()) << "it left mini mode";
        const Picture shown = Shown(window, "mini-paint-" + std::to_string(&w - kOtherWindows));
        ExpectInk(shown, {{"the caption", caption}, {"the OK button", BoxIn(ok, window)}});
        if (!cross.IsRectEmpty())
            ExpectInk(shown, {{"the × button", cross}});
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !window->IsWindowVisible(); }, 5000)) << "Esc did not close it";
        PumpFor(300);
        if (pane->m_nCurTab != INDENT_PAGE_POSITIONS)
            PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
    }
    EXPECT_TRUE(Holds({0.10})) << "a window sent something: the platform holds " << Held();
    EXPECT_EQ(Record().PendingOrders().size(), 1u);
}

} // namespace mini_mode_trade_windows_paint_on_x
