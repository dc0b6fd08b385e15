// What the batch close and the close window close, typed as a trader types, through the X server's own keyboard and
// pointer (xdotool) on an X server of the test's own, against a tessera-server of the test's own: the keys typed at
// once into the batch window edit its first row's lots, Enter closes what the window shows and no more, the lots
// cell's editor takes the whole figure typed after a click or a double-click, and the close window takes the lots
// again after its refusal page. Each close is checked against the platform's records.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "marketdata/MoneyConversion.h"
#include "platform/CommandBars.h"
#include "prefs/DlgDefaultSetting.h"
#include "prefs/DlgSysSetting.h"
#include "src/trade/tickets/WindowInk.h"
#include "support/DemoLogin.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/TraderOnX.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgPingCang.h"
#include "trading/TradeModule.h"
#include "ui/grid/InPlaceEdit.h"
#include "ui/skin/DlgMessage.h"

namespace batch_close_on_x {

using demo_login::Capture;
using trader_on_x::StoredPosition;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

constexpr int kLotsColumn = 2;
constexpr int kProfitColumn = 4;
constexpr UINT kFirstLanguageCommand = 32860; // the language menu's simplified Chinese; traditional and English follow
constexpr UINT kTextLoading = 65104;          // "产品数据装载中..."

// While it lives: each skinned box that comes is read and answered as the trader answers it, with the X keyboard or
// pointer. A box the answer did not close (it did not take the key) is closed by its first button a few seconds later,
// and counted.
class RefusalAnswerer : public CWnd {
public:
    explicit RefusalAnswerer(std::function<void(CDlgMessage&)> answer) : m_answer(std::move(answer)) {
        CreateEx(0, nullptr, u"refusal answerer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30);
    }
    ~RefusalAnswerer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<CString> texts;
    int leftOpen = 0;

protected:
    void OnTimer(UINT_PTR) override {
        auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow());
        if (!box || !box->m_btnFirst.IsWindowVisible())
            return;
        if (box->m_hWnd != m_hLast) {
            m_hLast = box->m_hWnd;
            m_since = GetTickCount64();
            texts.push_back(box->m_strMessage);
            m_answer(*box);
            return;
        }
        if (GetTickCount64() - m_since > 5000) {
            ++leftOpen;
            m_since = GetTickCount64();
            box->EndDialog(MSGBOX_FIRST);
        }
    }

private:
    std::function<void(CDlgMessage&)> m_answer;
    HWND m_hLast = nullptr;
    std::uint64_t m_since = 0;
};

CString T(UINT id) {
    return CTextRes::GetInstance()->LoadStringW(id);
}

class DesktopBatchCloseOnX : public trader_on_x::TraderOnXFixture {
protected:
    CDlgPingCang* batch = nullptr;
    static std::vector<std::string> RowIds(CDlgPingCang* close) {
        std::vector<std::string> ids;
        for (int row = 1; row < close->m_grid.GetRowCount(); ++row)
            ids.push_back(CStringToUtf8(close->m_grid.GetItemText(row, 1)));
        return ids;
    }
    static CPoint LotsCell(CDlgPingCang* close, int row) {
        CRect cell;
        EXPECT_TRUE(close->m_grid.GetCellRect(row, kLotsColumn, &cell));
        return cell.CenterPoint();
    }
};

// 0.05 open: "0.01" typed as the window opens and Enter close 0.01; a click on the lots cell and a double-click on
// it each take "0.01" whole. Then 0.02 and 0.03 open: "0.01" at once and Enter close the 0.01 of the first row and the
// second row's 0.03, as the window shows them (its lots box reads 0.04), and nothing more.
TEST_F(DesktopBatchCloseOnX, TheBatchClosesWhatItsWindowShows) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NE(Buy("0.05"), 0);
    ASSERT_TRUE(Holds({0.05}));

    CDlgPingCang* close = OpenBatch(1);
    ASSERT_NE(close, nullptr);
    ASSERT_EQ(close->m_grid.GetItemText(1, kLotsColumn), CString(u"0.05"));
    TypeKeys("0.01");
    ASSERT_NE(Editor(close), nullptr) << "the keys typed at once opened no editor on the first row's lots";
    EXPECT_EQ(Text(*Editor(close)), "0.01");
    // The total follows the figure being typed: what Enter closes.
    EXPECT_TRUE(PumpUntil([&] { return Text(close->m_editLots) == "0.01"; }, 3000)) << Text(close->m_editLots);
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds(std::vector<double>{0.04}); }, 20000))
        << "the platform holds " << (Volumes().empty() ? 0 : Volumes()[0]) << " lots";
    ASSERT_TRUE(PumpUntil([&] { return close->m_grid.GetItemText(1, kLotsColumn) == u"0.04"; }, 10000));
    PumpFor(300);

    // A click on the lots cell: the figure selected, "0.01" typed over it whole.
    PointerClick(&close->m_grid, LotsCell(close, 1));
    ASSERT_TRUE(PumpUntil([&] { return Editor(close) != nullptr; }, 3000)) << "a click opened no editor";
    TypeKeys("0.01");
    ASSERT_NE(Editor(close), nullptr);
    EXPECT_EQ(Text(*Editor(close)), "0.01");
    Capture(close->m_hWnd, "batch-close-on-x-click-editor");
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds(std::vector<double>{0.03}); }, 20000))
        << "the platform holds " << (Volumes().empty() ? 0 : Volumes()[0]) << " lots";
    ASSERT_TRUE(PumpUntil([&] { return close->m_grid.GetItemText(1, kLotsColumn) == u"0.03"; }, 10000));
    PumpFor(300);

    // A double-click on it: the whole figure selected (not "03" after the point), "0.01" typed over it.
    CPoint at = LotsCell(close, 1);
    close->m_grid.ClientToScreen(&at);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(at, 2));
    ASSERT_TRUE(PumpUntil([&] { return Editor(close) != nullptr; }, 3000)) << "a double-click opened no editor";
    PumpFor(200);
    TypeKeys("0.01");
    ASSERT_NE(Editor(close), nullptr);
    EXPECT_EQ(Text(*Editor(close)), "0.01");
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds(std::vector<double>{0.02}); }, 20000))
        << "the platform holds " << (Volumes().empty() ? 0 : Volumes()[0]) << " lots";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));

    // Two positions: the first row's lots typed at once; the second row goes whole, as shown.
    ASSERT_NE(Buy("0.03"), 0);
    ASSERT_TRUE(Holds({0.02, 0.03}));
    close = OpenBatch(2);
    TypeKeys("0.01");
    ASSERT_NE(Editor(close), nullptr);
    EXPECT_EQ(Text(*Editor(close)), "0.01");
    EXPECT_EQ(close->m_grid.GetItemText(2, kLotsColumn), CString(u"0.03"));
    EXPECT_TRUE(close->IsRowSelected(1) && close->IsRowSelected(2));
    EXPECT_TRUE(PumpUntil([&] { return Text(close->m_editLots) == "0.04"; }, 3000))
        << "the lots box reads " << Text(close->m_editLots) << " while Enter closes 0.04";
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds(std::vector<double>{0.01}); }, 20000))
        << "the platform holds " << Volumes().size() << " positions";
    PumpFor(500);
    EXPECT_TRUE(Holds({0.01})) << "more closed than the window showed";
    ASSERT_FALSE(close->m_batchClosed.empty());
    double told = 0;
    for (const auto& [id, lots] : close->m_batchClosed)
        told += lots;
    EXPECT_NEAR(told, 0.04, 1e-9) << "the window told of other closes than it showed";
    Keys("Escape");
}

// Three gold buys; "0.01" typed into the first row's lots; a buy limit fills meanwhile (the price falls to it). Enter
// (then, a second time, a click on 确定) shows the new row and sends nothing: the platform holds the positions whole.
// The same press again closes what the window shows: 0.01 of the first row, the others and the new one whole. Enter
// used to close the new position unseen.
TEST_F(DesktopBatchCloseOnX, APositionFilledWhileLotsAreTypedIsShownAndNothingIsSent) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    std::vector<double> held; // what the platform holds, in id order
    for (const char* way : {"Enter", "the button"}) {
        SCOPED_TRACE(way);
        const auto press = [&] {
            if (std::string(way) == "Enter")
                Keys("Return");
            else
                PointerClickMiddle(&batch->m_buttonSubmit);
        };
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(trader_on_x::kGoldBid));
        for (const char* lots : {"0.05", "0.02", "0.03"}) {
            ASSERT_NE(Buy(lots), 0);
            held.push_back(std::stod(lots));
        }
        ASSERT_TRUE(Holds(held));
        ASSERT_NO_FATAL_FAILURE(PlaceBuyLimit("2620", "0.04"));

        batch = OpenBatch(static_cast<int>(held.size()));
        ASSERT_NE(batch, nullptr);
        const std::vector<std::string> before = RowIds(batch);
        TypeKeys("0.01");
        ASSERT_NE(Editor(batch), nullptr) << "the keys typed at once opened no editor on the first row's lots";
        // The price falls to the limit: the order fills while the figure is typed.
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(2600.00));
        held.push_back(0.04);
        ASSERT_TRUE(PumpUntil([&] { return Holds(held); }, 20000)) << "the limit did not fill";
        ASSERT_TRUE(PumpUntil([&] { return batch->m_bRowsChangedUnderEdit; }, 10000))
            << "the window did not hear of the fill";
        ASSERT_NE(Editor(batch), nullptr) << "the fill closed the editor";
        EXPECT_EQ(Text(*Editor(batch)), "0.01");
        EXPECT_EQ(RowIds(batch), before) << "the rows were built anew under the editor";
        Capture(batch->m_hWnd, "batch-close-on-x-fill-while-typed");
        press();
        ASSERT_TRUE(PumpUntil(
            [&] {
                return batch->m_grid.GetRowCount() == static_cast<int>(held.size()) + 1 && Editor(batch) == nullptr;
            },
            5000))
            << "the new row is not shown";
        EXPECT_TRUE(batch->m_sentRows.empty()) << "the press sent closes the window had not shown";
        PumpFor(500);
        EXPECT_TRUE(Holds(held)) << "the platform closed something on that press";
        EXPECT_EQ(batch->m_grid.GetItemText(1, kLotsColumn), CString(u"0.01")) << "the typed figure was lost";
        double total = 0.01;
        for (std::size_t i = 1; i < held.size(); ++i)
            total += held[i];
        CString lotsBox;
        lotsBox.Format(u"%.2f", total);
        EXPECT_TRUE(PumpUntil([&] { return Text(batch->m_editLots) == CStringToUtf8(lotsBox); }, 3000))
            << "the lots box reads " << Text(batch->m_editLots);
        Capture(batch->m_hWnd, "batch-close-on-x-fill-shown");

        // Seen, the rows go as shown.
        held = {std::round((held[0] - 0.01) * 100) / 100};
        press();
        EXPECT_TRUE(PumpUntil([&] { return Holds(held); }, 20000))
            << "the platform holds " << Volumes().size() << " positions";
        PumpFor(500);
        EXPECT_TRUE(Holds(held));
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));
    }
}

// Three gold buys, the last with a stop-loss at 2630; "0.01" typed into the first row's lots; the price falls through
// the stop, which closes the last position meanwhile: its row shows no profit. Enter shows the two rows left and
// sends nothing; Enter again
// closes 0.01 of the first and the second whole.
TEST_F(DesktopBatchCloseOnX, APositionStoppedWhileLotsAreTypedIsShownAndNothingIsSent) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    for (const char* lots : {"0.05", "0.02"})
        ASSERT_NE(Buy(lots), 0);
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ticket->GotoDlgCtrl(&ticket->m_editStopLoss);
    TypeKeys("2630");
    ticket->GotoDlgCtrl(&ticket->m_editLots);
    TypeKeys("0.03");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Holds({0.05, 0.02, 0.03}); }, 20000)) << "no third position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    ASSERT_NEAR(Record().OpenPositions().back().stopLoss, 2630, 1e-9);

    batch = OpenBatch(3);
    ASSERT_NE(batch, nullptr);
    TypeKeys("0.01");
    ASSERT_NE(Editor(batch), nullptr);
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(2620.00));
    ASSERT_TRUE(PumpUntil([&] { return Holds({0.05, 0.02}); }, 20000)) << "the stop did not close the position";
    ASSERT_TRUE(PumpUntil([&] { return batch->m_bRowsChangedUnderEdit; }, 10000))
        << "the window did not hear of the stop";
    ASSERT_NE(Editor(batch), nullptr) << "the stop closed the editor";
    // The closed position's row shows no profit while it waits for the edit's end (it went on showing one).
    EXPECT_TRUE(PumpUntil([&] { return batch->m_grid.GetItemText(3, kProfitColumn).IsEmpty(); }, 5000))
        << "the closed row shows a profit of " << CStringToUtf8(batch->m_grid.GetItemText(3, kProfitColumn));
    EXPECT_FALSE(batch->m_grid.GetItemText(1, kProfitColumn).IsEmpty());
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return batch->m_grid.GetRowCount() == 3 && Editor(batch) == nullptr; }, 5000))
        << "the rows left are not shown";
    EXPECT_TRUE(batch->m_sentRows.empty()) << "Enter sent closes on rows the window no longer showed";
    PumpFor(500);
    EXPECT_TRUE(Holds({0.05, 0.02})) << "the platform closed something on that Enter";
    EXPECT_EQ(batch->m_grid.GetItemText(1, kLotsColumn), CString(u"0.01")) << "the typed figure was lost";
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds({0.04}); }, 20000))
        << "the platform holds " << Volumes().size() << " positions";
    Keys("Escape");
}

// The rows built anew while the batch window waits for a figure keep the keys on the row that had them, by its
// position, or on a row that shows when that position went: the figure typed next goes into it and Enter closes what
// the rows then show. A 0.02 buy limit fills while the window is open on a 0.05 position (both rows ticked): "0.01"
// and Enter close 0.01 and 0.02, not 0.07. The second row chosen with Down, its stop closes it: "0.01" goes into the
// first row. A fill while a refusal shows: the figure typed after it goes into the first row. The digits used to go
// nowhere after each of these, and Enter closed every row whole.
TEST_F(DesktopBatchCloseOnX, RowsBuiltAnewKeepTheKeysOnARowThatShows) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const auto typedIntoTheFirstRow = [&](const char* figure) {
        TypeKeys(figure);
        ASSERT_NE(Editor(batch), nullptr) << "the figure typed opened no editor: the keys went nowhere";
        EXPECT_EQ(batch->m_grid.m_idEditCell.row, 1);
        EXPECT_EQ(Text(*Editor(batch)), figure);
    };

    // A fill while the window is open.
    ASSERT_NE(Buy("0.05"), 0);
    ASSERT_NO_FATAL_FAILURE(PlaceBuyLimit("2620", "0.02"));
    batch = OpenBatch(1);
    ASSERT_NE(batch, nullptr);
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(2600.00));
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Holds({0.05, 0.02}) && batch->m_grid.GetRowCount() == 3;
        },
        20000))
        << "the limit did not fill, or its row does not show";
    PumpFor(300);
    EXPECT_TRUE(batch->IsRowSelected(1) && batch->IsRowSelected(2));
    EXPECT_EQ(batch->m_grid.GetFocusCell().row, 1) << "the rebuild took the keys from the first row";
    ASSERT_NO_FATAL_FAILURE(typedIntoTheFirstRow("0.01"));
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds({0.04}); }, 20000))
        << "the platform holds " << Volumes().size() << " positions, not 0.04 lots";
    PumpFor(500);
    EXPECT_TRUE(Holds({0.04})) << "more closed than the window showed";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));

    // A stop closes the row that has the keys.
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(trader_on_x::kGoldBid));
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ticket->GotoDlgCtrl(&ticket->m_editStopLoss);
    TypeKeys("2630");
    ticket->GotoDlgCtrl(&ticket->m_editLots);
    TypeKeys("0.03");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Holds({0.04, 0.03}); }, 20000)) << "no position with a stop";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    batch = OpenBatch(2);
    ASSERT_NE(batch, nullptr);
    Keys("Down");
    ASSERT_TRUE(PumpUntil([&] { return batch->m_grid.GetFocusCell().row == 2; }, 3000)) << "Down did not move the keys";
    ASSERT_EQ(Editor(batch), nullptr);
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(2620.00));
    ASSERT_TRUE(PumpUntil([&] { return Holds({0.04}) && batch->m_grid.GetRowCount() == 2; }, 20000))
        << "the stop did not close the position, or its row still shows";
    PumpFor(300);
    EXPECT_EQ(batch->m_grid.GetFocusCell().row, 1) << "the keys did not go to the row that shows";
    ASSERT_NO_FATAL_FAILURE(typedIntoTheFirstRow("0.01"));
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds({0.03}); }, 20000));
    PumpFor(500);
    EXPECT_TRUE(Holds({0.03}));
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));

    // A fill while a refusal shows: the price falls to the limit as the box comes, the trader closes it later.
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(trader_on_x::kGoldBid));
    ASSERT_NO_FATAL_FAILURE(PlaceBuyLimit("2620", "0.02"));
    batch = OpenBatch(1);
    ASSERT_NE(batch, nullptr);
    {
        RefusalAnswerer answerer([&](CDlgMessage&) {
            HoldGoldAt(2600.00);
            EXPECT_TRUE(xdisplay::Xdotool("sleep 3 key Return &"));
        });
        TypeKeys("0,01");
        Keys("Return");
        ASSERT_TRUE(PumpUntil(
            [&] {
                return answerer.texts.size() == 1 && !dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow()) &&
                       batch->m_grid.GetRowCount() == 3;
            },
            20000))
            << "no refusal, or the fill's row does not show after it";
        EXPECT_EQ(answerer.leftOpen, 0);
    }
    PumpFor(500);
    EXPECT_TRUE(Holds({0.03, 0.02})) << "the refused figure closed something";
    EXPECT_EQ(batch->m_grid.GetItemText(1, kLotsColumn), CString(u"0.03"));
    ASSERT_NO_FATAL_FAILURE(typedIntoTheFirstRow("0.01"));
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds({0.02}); }, 20000))
        << "the platform holds " << Volumes().size() << " positions";
    PumpFor(500);
    EXPECT_TRUE(Holds({0.02}));
    Capture(batch->m_hWnd, "batch-close-on-x-keys-after-rebuild");
    Keys("Escape");
}

// The batch window opened while the trade session comes back (English, one 0.05 position): its Enter tells in English
// that the products are still loading and sends nothing; once the session is back the window shows gold, its row, the
// lots and a band around the price, and "0.01" with Enter closes 0.01. It used to stay without product or rows for
// good, its band "(-0.01000 - 0.01000)", and answer Enter in simplified Chinese.
TEST_F(DesktopBatchCloseOnX, ABatchWindowOpenedWhileTheSessionComesBackFillsItself) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    CLangPublic* lang = CLangPublic::GetInstance();
    const int before = lang->m_nLangType;
    m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand + LANG_ENGLISH, 0);
    ASSERT_TRUE(PumpUntil([&] { return lang->m_nLangType == LANG_ENGLISH; }, 5000));
    ASSERT_NE(Buy("0.05"), 0);
    ASSERT_TRUE(Holds({0.05}));
    CDlgPingCang* close = controller->m_pDlgPingCang;
    {
        RefusalAnswerer answerer([&](CDlgMessage&) { EXPECT_TRUE(xdisplay::Xdotool("sleep 0.3 key Return &")); });
        Json::Value drop(Json::objectValue);
        drop["env"] = "demo";
        // Refused for less than the least wait before the first new try (5 s): a refused try would hide the window
        // with every trade window before the session came back.
        drop["refuse_ms"] = 4000;
        ASSERT_TRUE(m_server.Hook("trade_drop", drop)["ok"].asBool());
        ASSERT_TRUE(PumpUntil([&] { return !controller->IsTradeLoggedIn(); }, 15000)) << "the drop was not noticed";
        // The box that tells of the drop, if one comes, answered with Enter.
        PumpFor(1000);
        ASSERT_TRUE(PumpUntil([&] { return !dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow()); }, 5000));
        PumpFor(300);
        const std::size_t told = answerer.texts.size();
        PointerClickMiddle(&pane->m_buttonCloseAll);
        ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && close->m_bBatch; }, 5000))
            << "the batch button opened no window";
        ASSERT_FALSE(controller->IsTradeLoggedIn()) << "the session came back before the window opened";
        PumpFor(300);
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return answerer.texts.size() > told; }, 5000)) << "Enter told nothing";
        EXPECT_EQ(CStringToUtf8(answerer.texts[told]), CStringToUtf8(T(kTextLoading)));
        EXPECT_EQ(T(kTextLoading), CString(u"Loading the product's data..."));
        Capture(close->m_hWnd, "batch-close-on-x-session-coming-back");
        ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 60000)) << "the session did not come back";
        ASSERT_TRUE(PumpUntil(
            [&] {
                return close->m_comboBatchProduct.GetCount() > 0 && close->m_grid.GetRowCount() == 2 &&
                       close->m_dBandLow > 1000;
            },
            20000))
            << "the window did not fill itself: " << close->m_comboBatchProduct.GetCount() << " products, "
            << close->m_grid.GetRowCount() - 1 << " rows, band from " << close->m_dBandLow;
        PumpFor(500);
        EXPECT_EQ(answerer.leftOpen, 0);
    }
    EXPECT_TRUE(close->IsWindowVisible());
    const ZEP4_CHICANG_INDENT* held = close->PositionOfRow(1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(close->m_strBatchCode, CTradeData::GetInstance()->MapSymbolCode(held->symbol.Get()));
    EXPECT_EQ(close->m_grid.GetItemText(1, kLotsColumn), CString(u"0.05"));
    EXPECT_EQ(Text(close->m_editLots), "0.05");
    EXPECT_TRUE(Holds({0.05})) << "something was closed while the session came back";
    Capture(close->m_hWnd, "batch-close-on-x-session-back");
    batch = close;
    TypeKeys("0.01");
    ASSERT_NE(Editor(close), nullptr) << "the keys do not reach the row that came";
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return Holds({0.04}); }, 20000));
    Keys("Escape");
    m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand + static_cast<UINT>(before), 0);
    EXPECT_TRUE(PumpUntil([&] { return lang->m_nLangType == before; }, 5000));
}

// The close window's profit beside the lots: none for a figure it would refuse or more lots than the position holds,
// typed key by key; the profit of the lots for a figure it takes.
TEST_F(DesktopBatchCloseOnX, TheCloseWindowShowsNoProfitForAFigureItWouldRefuse) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.07");
    ASSERT_NE(id, 0);
    CDlgPingCang* close = OpenCloseWindow(id);
    ASSERT_FALSE(HasFailure());
    for (const char* typed : {"-0.1", "5", "0.50.01", "0,5", "0.02"}) {
        SCOPED_TRACE(typed);
        Keys("ctrl+a");
        if (typed[0] == '-') { // xdotool takes a leading minus for an option of its own
            Keys("minus");
            TypeKeys(typed + 1);
        } else {
            TypeKeys(typed);
        }
        ASSERT_TRUE(PumpUntil([&] { return Text(close->m_editLots) == typed; }, 3000));
        const bool taken = std::string(typed) == "0.02";
        CString shown = u"---";
        if (taken)
            shown.Format(u"%.2f", CalcPositionProfit(1, close->m_row.pProduct, close->m_row.openprice, 0.02));
        // The profit is painted right of its label, on the label's line.
        bool painted = false;
        for (const DrawnTextRun& run : PaintedRuns(*close))
            painted = painted || (run.box.left >= 107 && run.box.top >= 141 && run.box.top < 161 && run.text == shown);
        EXPECT_TRUE(painted) << "the profit does not read " << CStringToUtf8(shown);
        EXPECT_EQ(close->m_bProfitShown, taken);
    }
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    EXPECT_TRUE(Holds({0.07}));
}

// The close window's refusal page: "0.5" on a 0.07 position is refused; 返回 (and Enter on the page) brings the input
// back with the keys in the lots box, so "0.02" typed next is what the platform closes.
TEST_F(DesktopBatchCloseOnX, AfterARefusalTheLotsBoxTakesTheKeys) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.07");
    ASSERT_NE(id, 0);
    CDlgPingCang* close = controller->m_pDlgPingCang;
    const auto refused = [&] {
        TypeKeys("0.5");
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 20000));
        ASSERT_FALSE(close->m_bSuccess) << "0.5 lots of a 0.07 position were not refused";
        EXPECT_EQ(Text(close->m_buttonSubmit), "返回");
        PumpFor(200);
    };
    struct Way {
        const char* how;
        double left; // lots the platform holds afterwards
    } ways[] = {{"返回", 0.05}, {"Enter", 0.03}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_EQ(OpenCloseWindow(id), close);
        ASSERT_FALSE(HasFailure());
        ASSERT_NO_FATAL_FAILURE(refused());
        if (std::string(way.how) == "Enter")
            Keys("Return");
        else
            PointerClickMiddle(&close->m_buttonSubmit);
        ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_INPUT; }, 5000));
        EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots);
        TypeKeys("0.02");
        EXPECT_EQ(Text(close->m_editLots), "0.02");
        Keys("Return");
        EXPECT_TRUE(PumpUntil([&] { return Holds(std::vector<double>{way.left}); }, 20000))
            << "the platform holds " << (Volumes().empty() ? 0 : Volumes()[0]) << " lots";
        PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 5000);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    }
}

// Two gold buys of 0.30 and 0.10. The product chosen in its box (silver, then gold back), a side clicked (多仓, or
// 空仓 then 多仓), a click on the 手数 box, a figure typed: the 手数 box shows the total and takes no keys (greyed, no
// caret), and the figure opens the first row's editor on screen; Enter closes what it shows: 0.15 of the first row
// and the second whole, or, for 0.35 (more than the row holds), a refusal and nothing. The keys used to stay on the
// side just clicked, where they went nowhere, and Enter closed both rows whole.
TEST_F(DesktopBatchCloseOnX, AfterASwitchTheKeysOpenTheRowTheTraderSees) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(600000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NE(Buy("0.30"), 0);
    ASSERT_NE(Buy("0.10"), 0);
    ASSERT_TRUE(Holds({0.30, 0.10}));
    struct Case {
        const char* what;
        bool sellFirst;
        const char* figure;
        std::vector<double> left;
    } cases[] = {
        {"多仓, 0.35: refused", false, "0.35", {0.30, 0.10}},
        {"空仓 then 多仓, 0.15", true, "0.15", {0.15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        batch = OpenBatch(2);
        ASSERT_NE(batch, nullptr);
        CComboBox& products = batch->m_comboBatchProduct;
        const int gold = products.GetCurSel();
        ASSERT_GE(gold, 0);
        ASSERT_GE(products.GetCount(), 2) << "one product only: the box has nothing else to choose";
        // Another product, then gold again: each a choice of the trader's through the open list and its keys.
        for (const int to : {gold == 0 ? 1 : 0, gold}) {
            CRect rc;
            products.GetClientRect(&rc);
            PointerClick(&products, CPoint(rc.right - 6, rc.CenterPoint().y));
            ASSERT_TRUE(PumpUntil([&] { return products.GetDroppedState() != FALSE; }, 5000))
                << "the list did not open";
            Keys(to > products.GetCurSel() ? "Down" : "Up");
            Keys("Return");
            ASSERT_TRUE(PumpUntil([&] { return products.GetCurSel() == to && !products.GetDroppedState(); }, 5000));
            PumpFor(200);
        }
        ASSERT_TRUE(PumpUntil([&] { return batch->m_grid.GetRowCount() == 3; }, 5000))
            << "gold's rows did not come back";
        if (c.sellFirst) {
            PointerClickMiddle(&batch->m_radioSellPositions);
            ASSERT_TRUE(PumpUntil([&] { return batch->m_grid.GetRowCount() == 1; }, 5000))
                << "the sell side shows rows";
        }
        PointerClickMiddle(&batch->m_radioBuyPositions);
        ASSERT_TRUE(PumpUntil([&] { return batch->m_grid.GetRowCount() == 3; }, 5000));
        PumpFor(200);
        PointerClickMiddle(&batch->m_editLots);
        PumpFor(200);
        // The box shows the total and that it takes no keys: greyed, never the keys' box.
        EXPECT_FALSE(batch->m_editLots.IsWindowEnabled());
        EXPECT_NE(CWnd::GetFocus(), &batch->m_editLots);
        {
            const Picture shown =
                Capture(batch->m_hWnd, std::string("batch-close-on-x-switch-") + std::to_string(&c - cases));
            CRect box;
            batch->m_editLots.GetWindowRect(&box);
            batch->ScreenToClient(&box);
            const COLORREF fill = shown.At(box.right - 4, box.top + 3);
            EXPECT_NE(fill, RGB(255, 255, 255)) << "the 手数 box looks as if it took typing";
        }
        RefusalAnswerer answerer([](CDlgMessage&) { EXPECT_TRUE(xdisplay::Xdotool("sleep 0.5 key Return &")); });
        TypeKeys(c.figure);
        ASSERT_NE(Editor(batch), nullptr) << "the figure typed opened no editor: the keys went nowhere";
        EXPECT_EQ(batch->m_grid.m_idEditCell.row, 1);
        EXPECT_EQ(Text(*Editor(batch)), c.figure);
        Keys("Return");
        PumpFor(3000);
        EXPECT_TRUE(PumpUntil([&] { return Holds(c.left); }, 20000)) << "the platform holds " << Held();
        PumpFor(500);
        EXPECT_TRUE(Holds(c.left)) << "the platform holds " << Held();
        EXPECT_EQ(answerer.texts.size(), std::string(c.figure) == "0.35" ? 1u : 0u);
        EXPECT_EQ(answerer.leftOpen, 0);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));
    }
}

// "0.0" typed into a row's lots, then a look away: a click on the chart, on a menu title (the menu opens; Esc), on
// the mini-mode button (and back). The editor keeps the half-typed figure with the keys: a click on the window's face
// and "5" make 0.05, and Enter closes 0.05. A look away used to end the edit: a refusal came at once and the figure
// was thrown away (the menu did not open).
TEST_F(DesktopBatchCloseOnX, AHalfTypedFigureOutlivesALookAway) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(600000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NE(Buy("0.50"), 0);
    double held = 0.50;
    CMenuBar* menuBar = m_frame->GetTitleBar().GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    enum class Away { Chart, MenuTitle, MiniMode };
    for (const Away away : {Away::Chart, Away::MenuTitle, Away::MiniMode}) {
        SCOPED_TRACE(static_cast<int>(away));
        batch = OpenBatch(1);
        ASSERT_NE(batch, nullptr);
        RefusalAnswerer answerer([](CDlgMessage&) { EXPECT_TRUE(xdisplay::Xdotool("sleep 0.5 key Return &")); });
        TypeKeys("0.0");
        ASSERT_NE(Editor(batch), nullptr);
        switch (away) {
        case Away::Chart:
            LookAtTheChart();
            break;
        case Away::MenuTitle: {
            CRect title = menuBar->GetItemRect(0);
            menuBar->ClientToScreen(&title);
            ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(title.CenterPoint()) + " click 1 sleep 1.5 key Escape &"));
            PumpFor(2500);
            break;
        }
        case Away::MiniMode: {
            auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
            ASSERT_NE(mini, nullptr);
            PointerClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
            ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000)) << "no mini window";
            PumpFor(500);
            EXPECT_TRUE(batch->IsWindowVisible());
            PointerClickMiddle(&mini->m_buttonRestore);
            ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
            PumpFor(500);
            break;
        }
        }
        PumpFor(500);
        EXPECT_TRUE(answerer.texts.empty()) << "a refusal came before the send: "
                                            << CStringToUtf8(answerer.texts.empty() ? CString() : answerer.texts[0]);
        ASSERT_NE(Editor(batch), nullptr) << "the look away ended the edit";
        EXPECT_EQ(Text(*Editor(batch)), "0.0");
        PointerClick(batch, CPoint(40, 230)); // the window's face, below the labels
        PumpFor(300);
        TypeKeys("5");
        ASSERT_NE(Editor(batch), nullptr);
        EXPECT_EQ(Text(*Editor(batch)), "0.05");
        Keys("Return");
        held = std::round((held - 0.05) * 100) / 100;
        EXPECT_TRUE(PumpUntil([&] { return Holds({held}); }, 20000)) << "the platform holds " << Held();
        Capture(batch->m_hWnd, std::string("batch-close-on-x-look-away-") + std::to_string(static_cast<int>(away)));
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));
    }
}

// The ways a trader sends from the batch window's first row (one position), each with a figure the row takes and one
// it refuses ("0,01"): Enter; 确定 clicked; 确定 pressed, its release landing while the refusal shows; a click on the
// menu bar's first title (the menu opens, the figure stays in its editor), Esc, then the send and Enter or Esc on
// the refusal; Esc on the refusal. A
// refusal takes the keys (Enter or Esc close it, the batch window staying) and the platform's records stay as they
// were; a good figure closes exactly itself. The refusal after a menu title's click took no key (the editor's window
// took the toolkit's focus back as the menu closed and the editor hid), and Esc closed the batch window. Then the
// close window's lots box, with Enter, 确定 and Esc on its refusal, and 查看当日盈亏 after a close. The refused batch
// figure used to be sent whole once its box closed (确定's release had landed on it).
TEST_F(DesktopBatchCloseOnX, EveryWayOfSendingClosesTheFigureShownOrNothing) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(900000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.10");
    ASSERT_NE(id, 0);
    double held = 0.10;
    CMenuBar* menuBar = m_frame->GetTitleBar().GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    ASSERT_TRUE(menuBar->IsWindowVisible());
    CRect title = menuBar->GetItemRect(0);
    menuBar->ClientToScreen(&title);
    const CString notANumber = [] {
        CString text;
        text.Format(T(63630), T(61524));
        return text;
    }();
    enum class Way { Enter, Click, ReleaseOnRefusal, MenuTitle, MenuTitleThenEsc, EscOnRefusal };
    struct Case {
        const char* what;
        Way way;
        bool good; // the figure typed is one the row takes
    } cases[] = {
        {"refused, Enter", Way::Enter, false},
        {"refused, 确定 clicked", Way::Click, false},
        {"refused, 确定 released on the refusal", Way::ReleaseOnRefusal, false},
        {"refused, a menu title clicked, Enter, Enter on the refusal", Way::MenuTitle, false},
        {"refused, a menu title clicked, Enter, Esc on the refusal", Way::MenuTitleThenEsc, false},
        {"refused, Esc on the refusal", Way::EscOnRefusal, false},
        {"good, Enter", Way::Enter, true},
        {"good, 确定 clicked", Way::Click, true},
        {"good, 确定 pressed and released", Way::ReleaseOnRefusal, true},
        {"good, a menu title clicked, then 确定", Way::MenuTitle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        batch = OpenBatch(1);
        ASSERT_NE(batch, nullptr);
        TypeKeys(c.good ? "0.01" : "0,01");
        ASSERT_NE(Editor(batch), nullptr) << "the keys typed at once opened no editor on the first row's lots";
        CRect ok;
        batch->m_buttonSubmit.GetWindowRect(&ok);
        // The trader answers the box once it is seen, half a second on; 确定's release comes first, while it shows.
        RefusalAnswerer answerer([&](CDlgMessage& box) {
            const bool esc = c.way == Way::EscOnRefusal || c.way == Way::MenuTitleThenEsc;
            const char* answer = esc                               ? "sleep 0.5 key Escape &"
                                 : c.way == Way::ReleaseOnRefusal ? "sleep 1.5 key Return &"
                                                                  : "sleep 0.5 key Return &";
            EXPECT_TRUE(xdisplay::Xdotool(answer));
        });
        switch (c.way) {
        case Way::Enter:
        case Way::EscOnRefusal:
            Keys("Return");
            break;
        case Way::Click:
            PointerClickMiddle(&batch->m_buttonSubmit);
            break;
        case Way::ReleaseOnRefusal:
            ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(ok.CenterPoint()) + " mousedown 1 sleep 1 mouseup 1 &"));
            break;
        case Way::MenuTitle:
        case Way::MenuTitleThenEsc:
            // The menu runs its own loop from the press: what follows is typed in the background meanwhile.
            ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(title.CenterPoint()) + " click 1 sleep 1.5 key Escape &"));
            break;
        }
        PumpFor(3000);
        if (c.way == Way::MenuTitle || c.way == Way::MenuTitleThenEsc) {
            // The look at the menu leaves the figure in its editor, judged at the send.
            EXPECT_TRUE(Holds({held})) << "the click on the menu sent the batch";
            EXPECT_TRUE(answerer.texts.empty()) << "the click on the menu brought a refusal";
            ASSERT_NE(Editor(batch), nullptr) << "the click on the menu ended the edit";
            EXPECT_EQ(Text(*Editor(batch)), c.good ? "0.01" : "0,01") << "the figure was lost";
            if (c.good) {
                PointerClickMiddle(&batch->m_buttonSubmit);
            } else {
                Keys("Return");
                PumpFor(2000);
            }
        }
        if (c.good) {
            held = std::round((held - 0.01) * 100) / 100;
            EXPECT_TRUE(PumpUntil([&] { return Holds({held}); }, 20000))
                << "the platform holds " << (Volumes().empty() ? 0 : Volumes()[0]) << " lots";
            EXPECT_TRUE(answerer.texts.empty()) << CStringToUtf8(answerer.texts.empty() ? CString() : answerer.texts[0]);
        } else {
            ASSERT_EQ(answerer.texts.size(), 1u) << "no refusal, or more than one";
            EXPECT_EQ(answerer.texts[0], notANumber);
            EXPECT_EQ(answerer.leftOpen, 0) << "the refusal did not take the key";
            PumpFor(1500);
            EXPECT_TRUE(Holds({held})) << "a refused figure closed " << (Volumes().empty() ? held : held - Volumes()[0]);
            EXPECT_TRUE(batch->m_sentRows.empty());
            EXPECT_TRUE(batch->IsWindowVisible());
            CString lots;
            lots.Format(u"%.2f", held);
            EXPECT_EQ(batch->m_grid.GetItemText(1, kLotsColumn), lots) << "the row's lots were not put back";
        }
        Capture(batch->m_hWnd, std::string("batch-close-on-x-way-") + std::to_string(&c - cases));
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));
    }

    // The close window's lots box: a refusal and a good figure, each by Enter and 确定; Esc on a refusal.
    struct Single {
        const char* what;
        const char* figure;
        bool click;
        const char* answer;
    } singles[] = {
        {"refused, Enter", "0,01", false, "Return"},
        {"refused, 确定", "0,01", true, "Return"},
        {"refused, Esc on the refusal", "0,01", false, "Escape"},
        {"good, Enter", "0.01", false, ""},
        {"good, 确定", "0.01", true, ""},
    };
    for (const Single& c : singles) {
        SCOPED_TRACE(c.what);
        CDlgPingCang* close = OpenCloseWindow(id);
        ASSERT_TRUE(close->IsWindowVisible());
        TypeKeys(c.figure);
        RefusalAnswerer answerer(
            [&](CDlgMessage&) { EXPECT_TRUE(xdisplay::Xdotool(std::string("sleep 0.5 key ") + c.answer + " &")); });
        if (c.click)
            PointerClickMiddle(&close->m_buttonSubmit);
        else
            Keys("Return");
        const bool good = std::string(c.figure) == "0.01";
        if (good) {
            held = std::round((held - 0.01) * 100) / 100;
            EXPECT_TRUE(PumpUntil([&] { return Holds({held}); }, 20000));
            ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 5000));
            EXPECT_TRUE(answerer.texts.empty());
            if (c.click) {
                // 查看当日盈亏 on the success page: the window goes and the trade list shows the day's closed profit.
                ASSERT_TRUE(close->m_bSuccess);
                EXPECT_EQ(Text(close->m_buttonCancel), CStringToUtf8(T(61536)));
                EXPECT_NE(T(61536), T(61542)) << "the button reads as the ticket's 继续下单, which opens a ticket";
                PointerClickMiddle(&close->m_buttonCancel);
                EXPECT_TRUE(
                    PumpUntil([&] { return !close->IsWindowVisible() && pane->m_nCurTab == INDENT_PAGE_PROFIT; }, 5000))
                    << "the button did not show the day's closed profit";
                EXPECT_TRUE(pane->IsWindowVisible());
                EXPECT_FALSE(controller->m_pDlgOdd && controller->m_pDlgOdd->IsWindowVisible())
                    << "the button opened a ticket";
                continue;
            }
        } else {
            PumpFor(2000);
            ASSERT_EQ(answerer.texts.size(), 1u);
            EXPECT_EQ(answerer.texts[0], notANumber);
            EXPECT_EQ(answerer.leftOpen, 0) << "the refusal did not take the key";
            EXPECT_TRUE(Holds({held}));
            EXPECT_EQ(close->m_nState, TICKET_STATE_INPUT);
            // The keys are back in the lots box with the figure selected: the next figure replaces it.
            EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots);
        }
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    }
}

// The batch window open with the keys on its first row; the main window's 系统 menu opened with the pointer, its
// 系统设置 chosen, the other skin clicked and 確定 (once to each skin), or the dialog cancelled: the keys are back on
// the row, so "0.1" and Enter close 0.1. The keys used to stay with the main window, and "0.1" opened the keyboard
// wizard.
TEST_F(DesktopBatchCloseOnX, TheSettingsAndASkinSwitchGiveTheKeysBackToTheRow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NE(Buy("0.50"), 0);
    double held = 0.50;
    CMenuBar* menuBar = m_frame->GetTitleBar().GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    constexpr UINT kSystemSettings = 32933; // the system menu's 系统设置
    for (const bool cancel : {false, false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "a skin switch");
        batch = OpenBatch(1);
        ASSERT_NE(batch, nullptr);
        const bool white = CConfig::GetInstance()->IsWhiteTheme() == cancel;
        bool chosen = false;
        {
            WhenModal<CDlgSysSetting> settings([&](CDlgSysSetting& dlg) {
                const int option = white ? CDlgDefaultSetting::OPT_WHITE : CDlgDefaultSetting::OPT_BLACK;
                PointerClickMiddle(&dlg.m_page.m_options[option]);
                chosen = dlg.m_page.IsSelected(option);
                PointerClickMiddle(cancel ? &dlg.m_btnCancel : &dlg.m_btnOk);
                PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000);
            });
            demo_login::MenuChooser chooser(kSystemSettings);
            CRect title = menuBar->GetItemRect(0);
            menuBar->ClientToScreen(&title);
            ASSERT_TRUE(xdisplay::ClickWithThePointer(title.CenterPoint()));
            ASSERT_TRUE(PumpUntil([&] { return settings.runs > 0; }, 10000)) << "the menu opened no settings window";
        }
        ASSERT_TRUE(chosen || cancel) << "the click did not choose the skin";
        ASSERT_TRUE(PumpUntil([&] { return CConfig::GetInstance()->IsWhiteTheme() == white; }, 5000));
        PumpFor(800);
        ASSERT_TRUE(batch->IsWindowVisible());
        EXPECT_EQ(CWnd::GetActiveWindow(), batch) << "the batch window did not get the keys back";
        TypeKeys("0.1");
        PumpFor(300);
        ASSERT_NE(Editor(batch), nullptr) << "the keys did not reach the row";
        EXPECT_EQ(Text(*Editor(batch)), "0.1");
        Capture(batch->m_hWnd, std::string("batch-close-on-x-after-settings-") + (cancel ? "cancelled-" : "") +
                                   (white ? "white" : "black"));
        Keys("Return");
        held = std::round((held - 0.1) * 100) / 100;
        EXPECT_TRUE(PumpUntil([&] { return Holds({held}); }, 20000)) << "the platform holds " << Held();
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));
    }
}

} // namespace batch_close_on_x
