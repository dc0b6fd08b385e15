// A malformed figure typed by a trader, through the X server's own keyboard and pointer (xdotool) on an X server of
// the test's own, against a tessera-server of the test's own: "0.50.01" and Enter in the close window of a 1-lot gold
// position, "2700.5.5" and Enter in the take-profit box of its stop window. Each is refused by a box that names the
// box the figure is in and says it holds no number, and the platform's records are what they were: never the 0.50
// lots or the 2700.50 level that the figure's first characters make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"

namespace malformed_numbers_on_x {

using trader_on_x::StoredPosition;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

CString Unspaced(CString text) {
    for (const char16_t* blank : {u" ", u"\r", u"\n"})
        text.Replace(blank, u"");
    return text;
}

// While it lives: each skinned box that comes is read from what it draws on the screen, then answered with a click of
// the X server's pointer on its button, as a trader reads and closes it.
class RefusalReader : public SkinnedBoxClicker {
public:
    RefusalReader() {
        SetDrawnTextListener([this](const DrawnTextRun& run) { m_runs.push_back(run); });
    }
    ~RefusalReader() override { SetDrawnTextListener({}); }
    std::vector<CString> shown; // the words each box drew, in the order the boxes came

protected:
    void Look(CDlgMessage& box) override {
        m_runs.clear();
        box.Invalidate();
        box.UpdateWindow();
        PumpFor(100);
        CString words;
        for (const DrawnTextRun& run : m_runs)
            if (run.painter == box.m_hWnd && run.shown.right > run.shown.left)
                words += run.text;
        shown.push_back(words);
    }
    void Answer(CDlgMessage& box) override { PointerClickMiddle(&box.m_btnFirst); }

private:
    std::vector<DrawnTextRun> m_runs; // interface thread only, as the drawing
};

class DesktopMalformedNumbersOnX : public trader_on_x::TraderOnXFixture {
protected:
    static CString T(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }
    static CString NotANumber(UINT box) {
        CString text;
        text.Format(T(63630), T(box));
        return text;
    }
    // Types the figure into the box (the pointer's click puts the keys there, Ctrl+A takes what it held), then Enter;
    // the words of the box that refused it.
    std::vector<CString> TypeAndEnter(CWnd& window, CEdit& box, const std::string& figure) {
        PointerClickMiddle(&box);
        EXPECT_EQ(CWnd::GetFocus(), &box) << "the click left the keys elsewhere";
        Keys("ctrl+a");
        TypeKeys(figure);
        EXPECT_EQ(Text(box), figure) << "the box shows another text than was typed";
        RefusalReader reader;
        Keys("Return");
        EXPECT_TRUE(PumpUntil([&] { return !reader.texts.empty(); }, 5000)) << "Enter brought no refusal";
        PumpFor(300);
        EXPECT_TRUE(window.IsWindowVisible()) << "the window closed on the refusal";
        return reader.shown;
    }
};

TEST_F(DesktopMalformedNumbersOnX, AFigureWithTwoPointsIsRefusedByNameAndThePlatformKeepsThePosition) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    // 1 lot of gold with a take-profit at 2700, bought through the ticket.
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ticket->GotoDlgCtrl(&ticket->m_editTakeProfit);
    TypeKeys("2700");
    ticket->GotoDlgCtrl(&ticket->m_editLots);
    TypeKeys("1");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 1; }, 20000)) << "no position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    const std::vector<StoredPosition> before = Record().OpenPositions();
    ASSERT_NEAR(before[0].volume, 1.0, 1e-9);
    ASSERT_NEAR(before[0].takeProfit, 2700, 1e-9);

    // The close window from the position's current-price cell: "0.50.01" closes nothing.
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(before[0].id, IndentColumns::POS_CURRENT));
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && CWnd::GetActiveWindow() == close; }, 5000));
    PumpFor(200);
    std::vector<CString> refusals = TypeAndEnter(*close, close->m_editLots, "0.50.01");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_GE(Unspaced(refusals[0]).Find(Unspaced(NotANumber(61524))), 0)
        << "the box showed \"" << CStringToUtf8(refusals[0]) << "\"";
    EXPECT_EQ(close->m_nState, TICKET_STATE_INPUT);
    PumpFor(1500); // a close sent anyway would have reached the platform by now
    EXPECT_EQ(Record().OpenPositions(), before) << "the close window changed the position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));

    // The stop window from the position's take-profit cell: "2700.5.5" sets no level, and gets no band message.
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(before[0].id, IndentColumns::POS_TAKEPROFIT));
    ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() && CWnd::GetActiveWindow() == stops; }, 5000));
    PumpFor(200);
    ASSERT_TRUE(stops->m_editTakeProfit.IsWindowEnabled()) << "the position's take-profit is not set";
    refusals = TypeAndEnter(*stops, stops->m_editTakeProfit, "2700.5.5");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_GE(Unspaced(refusals[0]).Find(Unspaced(NotANumber(46165))), 0)
        << "the box showed \"" << CStringToUtf8(refusals[0]) << "\"";
    EXPECT_EQ(stops->m_nState, TICKET_STATE_INPUT);
    PumpFor(1500);
    EXPECT_EQ(Record().OpenPositions(), before) << "the stop window changed the position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
}

} // namespace malformed_numbers_on_x
