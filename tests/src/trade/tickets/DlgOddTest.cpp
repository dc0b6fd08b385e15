// The order ticket against a store with one product (XAUUSD: digits 2, stop distances 50 and 1000 points, lots
// 0.01 to 50 by 0.01, presets 0.1 0.5 1 2 10, slippage range 30) and a controller without a session: what it opens
// with, what it refuses, the order it registers and when it hands it on, and how answers of the held request land.

#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "marketdata/DataInterface.h"
#include "platform/wnd/ShownPixels.h"
#include "src/trade/tickets/DlgOddFixture.h"
#include "src/trade/tickets/TypedFigures.h"
#include "support/Picture.h"
#include "ui/skin/NewComboBox.h"

namespace {

using namespace dlgodd;

class DlgOddTest : public DlgOddFixture {};

TEST_F(DlgOddTest, OpensWithTheRememberedLotsHeldInsideTheProductsLimits) {
    struct Case {
        const char* hands; // nullptr: nothing remembered
        double maxLots;
        const char16_t* shown;
    } cases[] = {
        {nullptr, 50, u"0.10"}, // the smallest preset
        {"0.005", 50, u"0.01"}, {"0.01", 50, u"0.01"},
        {"50", 20, u"20.00"},   {"abc", 50, u"0.10"}, // not a number: not remembered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hands ? c.hands : "none");
        std::filesystem::remove(Path("UserData/80001234/OrderInfo.ini"));
        if (c.hands)
            WriteFile("UserData/80001234/OrderInfo.ini", std::string("[XAUUSD]\nHands=") + c.hands + "\n");
        m_pProduct->pSymbol->maxVolume = c.maxLots;
        Open(1, false);
        EXPECT_EQ(Text(m_ticket.m_editLots), CString(c.shown));
    }
    EXPECT_EQ(m_ticket.m_strSymbol, "XAUUSD");
    EXPECT_EQ(m_ticket.m_nDirection, 1);
    EXPECT_EQ(m_ticket.m_nOrderType, 0);
    EXPECT_EQ(Text(m_ticket.m_editPrice), CString(u"30")); // the slippage range of account type 0
    EXPECT_EQ(m_ticket.m_quote.dBuy, 1930.40);
    EXPECT_EQ(m_ticket.m_nLotPresetCount, 5);
}

TEST_F(DlgOddTest, ProductWithoutAnyPriceOpensWithDashesAndRefusesAMarketOrder) {
    ResetTradeSide();
    ZEP4_DATA_SYMBOL s = MakeSymbol(2, u"XAGUSD", u"XAG", 3);
    s.minVolume = 0.01;
    s.maxVolume = 50;
    s.volumeStep = 0.01;
    AddProduct(s);
    m_controller.m_mapSymbolParams["XAGUSD"] = m_controller.m_mapSymbolParams["XAUUSD"];
    OrderTicketParam param;
    param.nSide = 1;
    param.nProductId = static_cast<std::uint32_t>(CodeIdOf("XAG"));
    ASSERT_TRUE(m_ticket.AddProductComboBox(param));
    EXPECT_EQ(m_ticket.m_quote.dBuy, 0);
    m_ticket.m_editLots.SetWindowTextW(u"0.10");
    const std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"产品数据装载中..."));
    EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_INPUT);
    EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(m_ticket.m_order.seq), nullptr);
}

TEST_F(DlgOddTest, MarketOrderIsRegisteredAndHandedOnAtTheFirstTickAfterTheDelay) {
    TradeModule::GetInstance()->m_cCompanyValue = 2;
    Open(1, false);
    m_ticket.m_editLots.SetWindowTextW(u"0.30");
    ASSERT_TRUE(Submit().empty());
    const ZEP4_DATA_ORDER& order = m_ticket.m_order;
    EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
    EXPECT_EQ(order.type, 1);
    EXPECT_EQ(order.dir, 1);
    EXPECT_DOUBLE_EQ(order.price, 1930.40);
    EXPECT_DOUBLE_EQ(order.volume, 0.30);
    EXPECT_EQ(order.range, 30);
    EXPECT_EQ(order.Type, 1);
    EXPECT_EQ(CString(order.symbol), CString(u"XAUUSD"));
    const PendingRequest* request = CTradeData::GetInstance()->FindPendingRequest(order.seq);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->nKind, REQUEST_MARKET_ORDER);
    EXPECT_TRUE(m_ticket.HoldsRequest(order.seq));
    EXPECT_EQ(OrderInfoFile::ReadKey("XAUUSD", u"Band"), CString(u"30"));
    EXPECT_EQ(OrderInfoFile::ReadKey("XAUUSD", u"Hands"), CString(u"0.30"));

    for (int i = 0; i < 6; ++i)
        Tick(300); // 1,800 ms
    EXPECT_TRUE(m_ticket.m_bSendPending);
    Tick(300); // 2,100 ms
    EXPECT_FALSE(m_ticket.m_bSendPending);

    // A second submit while submitting does nothing.
    const std::uint32_t seq = order.seq;
    m_ticket.SendMessage(WM_TICKET_SUBMIT, 0, 0);
    EXPECT_EQ(m_ticket.m_order.seq, seq);
}

TEST_F(DlgOddTest, SubmitRefusalsLeaveTheTicketAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        CString expected;
    };
    CString lotsText;
    lotsText.Format(T(31006), 0.01, 50.0, 0.01);
    CString lotsNoNumber;
    lotsNoNumber.Format(T(63630), T(61524));
    CString priceNoNumber;
    priceNoNumber.Format(T(63630), T(46210));
    CString priceTooManyDecimals;
    priceTooManyDecimals.Format(T(63631), T(46210), 2);
    const Case cases[] = {
        {"lots off the step", [&] { m_ticket.m_editLots.SetWindowTextW(u"0.015"); }, lotsText},
        // A text that is no number is refused whole, never read as the number its first characters make.
        {"lots empty", [&] { m_ticket.m_editLots.SetWindowTextW(u""); }, lotsNoNumber},
        {"lots with two points", [&] { m_ticket.m_editLots.SetWindowTextW(u"0.50.01"); }, lotsNoNumber},
        {"lots with a letter", [&] { m_ticket.m_editLots.SetWindowTextW(u"1a"); }, lotsNoNumber},
        {"lots with a sign inside", [&] { m_ticket.m_editLots.SetWindowTextW(u"1-2"); }, lotsNoNumber},
        {"a pending price with two points",
         [&] {
             m_ticket.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(130, 15)); // the pending tab
             m_ticket.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(130, 15));
             m_ticket.m_editPrice.SetWindowTextW(u"1929.50.5");
         },
         priceNoNumber},
        // A number, but finer than the product's prices: the words say so.
        {"a pending price with three decimals",
         [&] {
             m_ticket.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(130, 15));
             m_ticket.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(130, 15));
             m_ticket.m_editPrice.SetWindowTextW(u"1929.125");
         },
         priceTooManyDecimals},
        {"rules not loaded", [&] { m_controller.m_mapSymbolParams.clear(); }, CString(u"产品数据装载中...")},
        {"visitor", [&] { CState::GetInstance()->m_bVisitorLogin = 1; }, T(26186)},
        {"product disabled", [&] { m_pProduct->pSymbol->Enable = 0; }, T(16057)},
        {"product left its trading session",
         [&] {
             m_pProduct->pSymbol->uTradeState = 0;
             m_ticket.RebuildProductList();
         },
         T(16057)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(1, false);
        m_ticket.m_editLots.SetWindowTextW(u"0.10");
        c.setup();
        const std::vector<CString> boxes = Submit();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.expected);
        EXPECT_NE(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
        CState::GetInstance()->m_bVisitorLogin = 0;
        m_pProduct->pSymbol->Enable = 1;
        m_pProduct->pSymbol->uTradeState = 1;
        m_controller.m_mapSymbolParams["XAUUSD"] = TradeSymbolParams{};
        m_controller.m_mapSymbolParams["XAUUSD"].dMinVolume = 0.01;
        m_controller.m_mapSymbolParams["XAUUSD"].dMaxVolume = 50;
        m_controller.m_mapSymbolParams["XAUUSD"].dVolumeStep = 0.01;
    }
}

TEST_F(DlgOddTest, PendingOrdersByKindValidityAndBand) {
    struct Case {
        int kind;
        int validity;
        const char16_t* price;
        std::uint8_t type, dir, expiry;
        bool refused;
    } cases[] = {
        {0, 1, u"1929.00", 2, 1, 2, false},                                    // buy limit below the ask
        {0, 0, u"1929.00", 2, 1, 1, false}, {0, 1, u"1931.00", 2, 1, 2, true}, // above the ask: outside its band
        {1, 1, u"1931.00", 2, 2, 2, false}, {2, 1, u"1931.00", 4, 1, 2, false},
        {3, 1, u"1929.00", 4, 2, 2, false}, {3, 1, u"1929.99", 4, 2, 2, true}, // nearer than 0.50 to the bid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Open(1, true);
        m_ticket.SendMessage(WM_TICKET_KIND_BUYLIMIT + (c.kind == 0   ? 0
                                                        : c.kind == 1 ? 1
                                                        : c.kind == 2 ? -2
                                                                      : -1),
                             0, 0);
        ASSERT_EQ(m_ticket.m_nPendingKind, c.kind);
        m_ticket.m_nValidity = c.validity;
        m_ticket.m_editPrice.SetWindowTextW(c.price);
        m_ticket.m_editLots.SetWindowTextW(u"0.20");
        const std::vector<CString> boxes = Submit();
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Left(T(63438).GetLength()), T(63438));
            EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_INPUT);
            continue;
        }
        ASSERT_TRUE(boxes.empty());
        EXPECT_EQ(m_ticket.m_order.type, c.type);
        EXPECT_EQ(m_ticket.m_order.dir, c.dir);
        EXPECT_EQ(m_ticket.m_order.Type, c.expiry);
        EXPECT_DOUBLE_EQ(m_ticket.m_order.price, _wtof(c.price));
        EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(m_ticket.m_order.seq)->nKind, REQUEST_PENDING_ORDER);
        m_ticket.OnHeldRequestAnswer(10); // leave the submitting state for the next case
        m_ticket.SendMessage(WM_TICKET_CANCEL, 0, 0);
    }
    // A pending price of 0 fails before anything else.
    Open(1, true);
    m_ticket.m_editPrice.SetWindowTextW(u"0");
    const std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"挂单价格不能小于0！"));
}

TEST_F(DlgOddTest, OrderCountLimitCountsPositionsAndOrdersButNeverAModification) {
    for (std::uint32_t i = 1; i <= 99; ++i) {
        ZEP4_DATA_ORDER o;
        o.id = i;
        o.symbol = u"XAUUSD";
        o.type = 2;
        o.dir = 1;
        o.price = 1925;
        o.volume = 0.1;
        o.status = 1;
        CTradeData::GetInstance()->AddOrUpdateOrder(o);
    }
    Open(1, false);
    m_ticket.m_editLots.SetWindowTextW(u"0.10");
    EXPECT_TRUE(Submit().empty()); // 99 let a new order through
    m_ticket.OnHeldRequestAnswer(10);
    m_ticket.SendMessage(WM_TICKET_CANCEL, 0, 0);

    ZEP4_DATA_ORDER hundredth;
    hundredth.id = 100;
    hundredth.symbol = u"XAUUSD";
    hundredth.type = 2;
    hundredth.dir = 1;
    hundredth.price = 1925;
    hundredth.volume = 0.1;
    hundredth.status = 1;
    CTradeData::GetInstance()->AddOrUpdateOrder(hundredth);
    Open(1, false);
    m_ticket.m_editLots.SetWindowTextW(u"0.10");
    std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    CString limit;
    limit.Format(T(46174), 100);
    EXPECT_EQ(boxes[0], limit);

    // A modification of one of them is not counted; moving its price by one unit sends it.
    m_ticket.FillFromOrder(hundredth, -1);
    m_ticket.m_editPrice.SetWindowTextW(u"1924.99");
    EXPECT_TRUE(Submit().empty());
    EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
    EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(m_ticket.m_order.seq)->nKind, REQUEST_ORDER_CHANGE);
    EXPECT_EQ(m_ticket.m_order.id, 100u);
    EXPECT_EQ(m_ticket.m_order.linkid, 100u);
}

TEST_F(DlgOddTest, ModificationKeepsTheStoredOrderAndRefusesNoChange) {
    ZEP4_DATA_ORDER stored;
    stored.id = 77;
    stored.symbol = u"XAUUSD";
    stored.type = 2;
    stored.dir = 1;
    stored.price = 1925.00;
    stored.volume = 0.5;
    stored.stoploss = 1915.00;
    stored.status = 1;
    stored.Type = 1;
    CTradeData::GetInstance()->AddOrUpdateOrder(stored);

    // A stop-loss line dragged to 1918.00 (mode 5).
    ZEP4_DATA_ORDER dragged = stored;
    dragged.stoploss = 1918.00;
    m_ticket.FillFromOrder(dragged, 5);
    EXPECT_EQ(m_ticket.m_modOrder.stoploss, 1915.00);
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"1918.00"));
    EXPECT_EQ(m_ticket.m_nPendingKind, 0);
    EXPECT_EQ(m_ticket.m_nValidity, 0); // expiry type 1
    EXPECT_TRUE(Submit().empty());
    EXPECT_DOUBLE_EQ(m_ticket.m_order.stoploss, 1918.00);
    m_ticket.OnHeldRequestAnswer(10);
    m_ticket.SendMessage(WM_TICKET_CANCEL, 0, 0);

    // Opened again as stored: nothing changed.
    m_ticket.FillFromOrder(stored, -1);
    std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], T(46180));

    // The order went away meanwhile.
    m_ticket.m_editPrice.SetWindowTextW(u"1924.00");
    CTradeData::GetInstance()->RemoveOrder(77);
    boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], T(46141));
}

// The answers of the held request in every order of arrival: (s) the simple response, (o) the order event with its
// record, (p) the position event.
TEST_F(DlgOddTest, AnswersOfTheHeldRequestAreRoutedByItsKind) {
    struct Case {
        const char* name;
        bool pending;
        const char* arrivals; // s, o, p; upper case S a refusal with 10
        int orderType;
        bool success;
        bool target;
        const char16_t* sound;
        int sounds;
    } cases[] = {
        {"pending, response first", true, "so", 1, true, true, u"pending_order.wav", 2},
        {"pending, order first", true, "os", 1, true, true, u"pending_order.wav", 1},
        {"pending refused", true, "S", 1, false, false, u"pending_order.wav", 1},
        {"market, position first", false, "ps", 0, true, true, u"deal_build.wav", 1},
        {"market refused", false, "S", 0, false, false, u"deal_build.wav", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(1, c.pending);
        m_ticket.m_editLots.SetWindowTextW(u"0.20");
        if (c.pending)
            m_ticket.m_editPrice.SetWindowTextW(u"1929.00");
        ASSERT_TRUE(Submit().empty());
        SoundCapture sounds;
        ZEP4_DATA_ORDER order = m_ticket.m_order;
        order.id = 5001;
        order.status = 1;
        order.pos = 9001;
        ZEP4_CHICANG_INDENT row;
        row.strPosId = u"9001";
        row.symbol = "XAUUSD";
        row.volume = 0.2;
        row.dir = 1;
        row.openprice = 1930.40;
        for (const char* a = c.arrivals; *a; ++a) {
            if (*a == 's')
                m_ticket.OnHeldRequestAnswer(0);
            else if (*a == 'S')
                m_ticket.OnHeldRequestAnswer(10);
            else if (*a == 'o')
                m_ticket.OnHeldOrderEvent(order);
            else
                m_ticket.OnHeldPositionEvent(row);
        }
        EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_RESULT);
        EXPECT_EQ(m_ticket.m_nOrderType, c.orderType);
        EXPECT_EQ(m_ticket.m_bSuccess, c.success ? TRUE : FALSE);
        EXPECT_EQ(!m_ticket.m_targetInfo.strId.IsEmpty(), c.target);
        const std::vector<CString> played = sounds.Names();
        ASSERT_EQ(static_cast<int>(played.size()), c.sounds);
        for (const CString& name : played)
            EXPECT_NE(name.Find(c.sound), -1) << CStringToUtf8(name);
        // Only the mode's own keys were written.
        OrderInfoRecord record;
        OrderInfoFile::Load("XAUUSD", record);
        if (c.pending) {
            EXPECT_EQ(record.strConHands, CString(u"0.20"));
        }
        m_ticket.SendMessage(WM_TICKET_CANCEL, 0, 0);
        std::filesystem::remove(Path("UserData/80001234/OrderInfo.ini"));
    }
}

TEST_F(DlgOddTest, TimeOutShowsTheStatusButtonAndAHiddenTicketStillEnds) {
    Open(0, false);
    m_ticket.m_editLots.SetWindowTextW(u"0.10");
    ASSERT_TRUE(Submit().empty());
    m_ticket.ShowWindow(SW_HIDE); // closed by its close box while submitting
    AdvanceTickCount(60000);
    m_ticket.SendMessage(WM_TIMER, TICKET_TIMER_TIMEOUT, 0);
    EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_RESULT);
    EXPECT_EQ(m_ticket.m_nResult, TICKET_RESULT_TIMEOUT);
    EXPECT_FALSE(m_ticket.m_bSuccess);
    EXPECT_TRUE(m_ticket.m_buttonStatus.IsWindowEnabled());
    CString caption;
    m_ticket.m_buttonStatus.GetWindowText(caption);
    EXPECT_EQ(caption, T(23711));
    EXPECT_FALSE(m_ticket.m_buttonSubmit.IsWindowVisible());
    // The order is not sent afterwards; an answer reaching a ticket in the input state is ignored.
    EXPECT_FALSE(m_ticket.m_bSendPending);
    m_ticket.ShowWindow(SW_SHOW);
    m_ticket.SendMessage(WM_TICKET_STATUS, 0, 0);
    EXPECT_FALSE(m_ticket.IsWindowVisible());
}

// Enter on the result page closes it as the close window's Enter does: after a success (确定) or a time-out the
// ticket closes, after a refusal (返回) it goes back to the inputs; it never places another order.
TEST_F(DlgOddTest, EnterOnTheResultPageClosesItOrGoesBack) {
    for (int result : {0, 10, TICKET_RESULT_TIMEOUT}) {
        SCOPED_TRACE(result);
        Open(1, false);
        m_ticket.ShowWindow(SW_SHOW);
        m_ticket.m_editLots.SetWindowTextW(u"0.10");
        ASSERT_TRUE(Submit().empty());
        if (result == TICKET_RESULT_TIMEOUT) {
            AdvanceTickCount(60000);
            m_ticket.SendMessage(WM_TIMER, TICKET_TIMER_TIMEOUT, 0);
        } else {
            m_ticket.OnHeldRequestAnswer(result);
        }
        ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_RESULT);
        const std::uint32_t sequence = CTradeData::NextClientSequence();
        MSG msg{};
        msg.hwnd = m_ticket.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        static_cast<CWnd&>(m_ticket).PreTranslateMessage(&msg);
        EXPECT_EQ(m_ticket.IsWindowVisible() != FALSE, result == 10);
        if (result == 10) {
            EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_INPUT);
        }
        EXPECT_EQ(CTradeData::NextClientSequence(), sequence + 1) << "Enter placed another order";
        m_ticket.ShowWindow(SW_HIDE);
        m_ticket.m_nState = TICKET_STATE_INPUT;
    }
}

TEST_F(DlgOddTest, QuotesMoveTheOwnProductOnlyWhileInput) {
    Open(1, false);
    Push(1930.60, 1930.20, 1930.40);
    EXPECT_TRUE(m_ticket.m_bPriceMoved);
    EXPECT_TRUE(m_ticket.m_bPriceRose);
    EXPECT_DOUBLE_EQ(m_ticket.m_param.dPrice, 1930.60);
    Push(1930.60, 1930.20, 1930.40);
    EXPECT_FALSE(m_ticket.m_bPriceMoved); // two identical snapshots
    Push(1930.50, 1930.10, 1930.30);
    EXPECT_TRUE(m_ticket.m_bPriceMoved);
    EXPECT_FALSE(m_ticket.m_bPriceRose);

    Push(25.5, 25.4, 25.45, "XAGUSD"); // another product only fills the maps
    EXPECT_DOUBLE_EQ(m_ticket.m_quote.dBuy, 1930.50);
    EXPECT_EQ(m_ticket.m_mapQuotes.count("XAGUSD"), 1u);

    Push(-1, 1930.0, 1930.0); // a bad price is dropped
    EXPECT_DOUBLE_EQ(m_ticket.m_quote.dBuy, 1930.50);
    EXPECT_DOUBLE_EQ(m_ticket.m_mapQuotes["XAUUSD"].dBuy, 1930.50);

    m_ticket.m_editLots.SetWindowTextW(u"0.10");
    ASSERT_TRUE(Submit().empty());
    Push(1940.0, 1939.6, 1939.8); // while submitting the submitted prices stay
    EXPECT_DOUBLE_EQ(m_ticket.m_quote.dBuy, 1930.50);
    EXPECT_DOUBLE_EQ(m_ticket.m_mapQuotes["XAUUSD"].dBuy, 1940.0);
}

// The pending price box's default follows the market while the trader has not touched it, comes back fresh after a
// look at the market page, and a price typed or stepped stays through both.
TEST_F(DlgOddTest, APendingDefaultFollowsTheMarketUntilTheTraderTypesOrStepsIt) {
    const auto clickTab = [&](int x) {
        m_ticket.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, 15));
        m_ticket.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 15));
    };
    Open(1, true);
    Push(1930.40, 1930.00, 1930.20);
    const double first = _wtof(Text(m_ticket.m_editPrice));
    Push(1920.40, 1920.00, 1920.20);
    EXPECT_NEAR(_wtof(Text(m_ticket.m_editPrice)), first - 10, 1e-9) << "the default stayed with the old market";
    clickTab(50);
    ASSERT_EQ(m_ticket.m_nOrderType, 0);
    Push(1930.40, 1930.00, 1930.20);
    clickTab(130);
    ASSERT_EQ(m_ticket.m_nOrderType, 1);
    EXPECT_NEAR(_wtof(Text(m_ticket.m_editPrice)), first, 1e-9) << "an old default came back";

    const struct {
        const char* how;
        std::function<void()> touch;
    } touches[] = {
        {"typed",
         [&] {
             m_ticket.m_editPrice.SetSel(0, -1);
             for (char16_t c : std::u16string(u"1925.5"))
                 m_ticket.m_editPrice.SendMessage(WM_CHAR, c, 1);
         }},
        {"stepped", [&] { m_ticket.StepPrice(FALSE); }},
    };
    for (const auto& t : touches) {
        SCOPED_TRACE(t.how);
        Open(1, true);
        Push(1930.40, 1930.00, 1930.20);
        t.touch();
        const CString kept = Text(m_ticket.m_editPrice);
        EXPECT_NE(_wtof(kept), first);
        Push(1920.40, 1920.00, 1920.20);
        EXPECT_EQ(Text(m_ticket.m_editPrice), kept);
        clickTab(50);
        Push(1930.40, 1930.00, 1930.20);
        clickTab(130);
        EXPECT_EQ(Text(m_ticket.m_editPrice), kept);
    }
}

TEST_F(DlgOddTest, SymbolUpdateKeepsTheTypedInputs) {
    Open(1, true);
    m_ticket.m_editPrice.SetWindowTextW(u"1928.50");
    m_ticket.m_editLots.SetWindowTextW(u"0.70");
    m_pProduct->pSymbol->StopLevel = 100;
    m_ticket.SendMessage(WM_USER + 1, TRADE_CODE_SYMBOL_UPDATED, 1);
    EXPECT_EQ(Text(m_ticket.m_editPrice), CString(u"1928.50"));
    EXPECT_EQ(Text(m_ticket.m_editLots), CString(u"0.70"));
    EXPECT_DOUBLE_EQ(m_ticket.m_dMinStopDist, 100);
}

TEST_F(DlgOddTest, DefaultLevelsAndPointsConversion) {
    struct Case {
        int side;
        double buy, sell;
        const char16_t* stopLoss;
        const char16_t* takeProfit;
    } cases[] = {
        // Measured from the price the position closes at (a buy's sell price), up or down to ten points.
        {1, 1930.47, 1930.07, u"1929.50", u"1930.60"},
        {2, 1930.37, 1929.97, u"1930.90", u"1929.80"},
    };
    for (const Case& c : cases) {
        Push(c.buy, c.sell, c.sell);
        Open(c.side, false);
        m_ticket.m_chkStopLoss.m_bChecked = TRUE;
        m_ticket.SendMessage(WM_TICKET_STOPLOSS, 0, 0);
        m_ticket.m_chkTakeProfit.m_bChecked = TRUE;
        m_ticket.SendMessage(WM_TICKET_TAKEPROFIT, 0, 0);
        EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(c.stopLoss));
        EXPECT_EQ(Text(m_ticket.m_editTakeProfit), CString(c.takeProfit));
    }
    // Points: a buy stop-loss of 1925.00 under the sell price 1930.00 with pip value 0.01 is 500 points, and back.
    Push(1930.40, 1930.00, 1930.20);
    Open(1, false);
    m_ticket.m_chkStopLoss.m_bChecked = TRUE;
    m_ticket.SendMessage(WM_TICKET_STOPLOSS, 0, 0);
    m_ticket.m_editStopLoss.SetWindowTextW(u"1925.00");
    m_ticket.m_chkPoints.m_bChecked = TRUE;
    m_ticket.SendMessage(WM_TICKET_POINTS, 0, 0);
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"500"));
    m_ticket.m_chkPoints.m_bChecked = FALSE;
    m_ticket.SendMessage(WM_TICKET_POINTS, 0, 0);
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"1925.00"));
}

} // namespace

namespace {

// The pointer moved over a point of the ticket's client area, as the desktop moves it.
void PointAt(CWnd& wnd, int x, int y) {
    CPoint screen(x, y);
    wnd.ClientToScreen(&screen);
    SimulateMouseInput(WM_MOUSEMOVE, screen);
    PumpFor(20);
}

HCURSOR CursorAt(CWnd& wnd, int x, int y) {
    PointAt(wnd, x, y);
    wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor();
}

} // namespace

// The hand shows over the header tabs only while a new order is typed; the tip of the body's left part shows text
// 31018 when the pointer rests there and nowhere else.
TEST_F(DlgOddTest, HandOverTheTabsAndTheBodysTip) {
    const HCURSOR hand = ::LoadCursor(nullptr, IDC_HAND);
    Open(1, false);
    m_ticket.SetWindowPos(nullptr, 100, 100, CDlgOdd::kWidth, CDlgOdd::kHeight, SWP_NOZORDER);
    m_ticket.ShowWindow(SW_SHOW);
    PumpFor(20);
    EXPECT_EQ(CursorAt(m_ticket, 40, 15), hand);  // market tab
    EXPECT_EQ(CursorAt(m_ticket, 120, 15), hand); // pending tab
    EXPECT_NE(CursorAt(m_ticket, 300, 150), hand);

    // The tip: the mouse messages the ticket relays, inside and outside the left part of the body.
    m_ticket.m_toolTip.SetDelayTime(TTDT_INITIAL, 5);
    const struct {
        int x, y;
        bool shown;
    } points[] = {{40, 300, true}, {300, 150, false}, {165, 20, true}};
    for (const auto& p : points) {
        MSG m{m_ticket.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y), 0, {0, 0}};
        m_ticket.m_toolTip.RelayEvent(&m);
        PumpFor(60);
        EXPECT_EQ(m_ticket.m_toolTip.GetShownText(), p.shown ? T(31018) : CString()) << p.x << "," << p.y;
    }

    ZEP4_DATA_ORDER stored;
    stored.id = 78;
    stored.symbol = u"XAUUSD";
    stored.type = 2;
    stored.dir = 1;
    stored.price = 1925.00;
    stored.volume = 0.5;
    stored.status = 1;
    stored.Type = 2;
    CTradeData::GetInstance()->AddOrUpdateOrder(stored);
    m_ticket.FillFromOrder(stored, -1);
    EXPECT_NE(CursorAt(m_ticket, 40, 15), hand); // modifying: no tab to switch to
}

// The ticket's quote subscription follows its product: opened again for the same product it adds nothing, opened
// for another it moves there, and hiding the ticket releases it.
TEST_F(DlgOddTest, QuoteSubscriptionFollowsTheProductAndEndsOnHide) {
    ZEP4_DATA_SYMBOL silver = MakeSymbol(2, u"XAGUSD", u"XAG", 3);
    silver.minVolume = 0.01;
    silver.maxVolume = 50;
    silver.volumeStep = 0.01;
    ASSERT_NE(AddProduct(silver), nullptr);
    AddDictSymbol(CodeIdOf("XAG"), u"XAG", 3, 1, u"白银");
    const int gold = CodeIdOf("XAU");
    const int silverCode = CodeIdOf("XAG");
    const SubscriptionSet& set = CDataInterface::GetInstance()->GetSubscriptionSet();
    const int goldBefore = set.GetCount(gold);
    const int silverBefore = set.GetCount(silverCode);

    m_ticket.ShowWindow(SW_SHOW);
    Open(1, false);
    EXPECT_EQ(set.GetCount(gold), goldBefore + 1);
    Open(2, false);
    EXPECT_EQ(set.GetCount(gold), goldBefore + 1);
    OrderTicketParam param;
    param.nSide = 1;
    param.nProductId = static_cast<std::uint32_t>(silverCode);
    ASSERT_TRUE(m_ticket.AddProductComboBox(param));
    EXPECT_EQ(set.GetCount(gold), goldBefore);
    EXPECT_EQ(set.GetCount(silverCode), silverBefore + 1);

    m_ticket.ShowWindow(SW_HIDE);
    EXPECT_EQ(set.GetCount(silverCode), silverBefore);
    EXPECT_EQ(m_ticket.m_nSubscribedCode, 0);
}

// A visitor's "请登录" hides the ticket and shows the login window ready for a new login: no remembered accounts, no
// account or password text.
TEST_F(DlgOddTest, VisitorsLoginButtonShowsTheLoginWindowEmptied) {
    CDlgLogin* login = CLoginWndManager::GetInstance()->GetLoginDlg();
    ASSERT_TRUE(login && login->m_hWnd);
    login->ShowWindow(SW_HIDE);
    login->m_strAccount = u"80001234";
    login->m_strPassword = u"secret";
    ASSERT_NE(login->GetAccountBox(), nullptr);
    login->GetAccountBox()->AddString(u"80001234");
    CState::GetInstance()->m_bVisitorLogin = 1;
    Open(1, false);
    ASSERT_TRUE(m_ticket.m_buttonLogin.IsWindowVisible());
    m_ticket.SendMessage(WM_TICKET_LOGIN, 0, 0);
    CState::GetInstance()->m_bVisitorLogin = 0;
    EXPECT_FALSE(m_ticket.IsWindowVisible());
    EXPECT_TRUE(login->IsWindowVisible());
    EXPECT_TRUE(login->m_strAccount.IsEmpty());
    EXPECT_TRUE(login->m_strPassword.IsEmpty());
    EXPECT_EQ(login->GetAccountBox()->GetCount(), 0);
    CLoginWndManager::GetInstance()->DestroyAll();
}

namespace {

// After a market order's answer, 继续下单 brings the input back: the buttons show 确定 and 取消 on the screen too,
// not the captions of the result they had before (a caption set on a button is drawn at its next paint).
TEST_F(DlgOddTest, ButtonsShowTheirNewCaptionsOnTheScreenAfterContinuing) {
    Open(1, false);
    m_ticket.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_ticket.ShowWindow(SW_SHOW);
    m_ticket.m_editLots.SetWindowTextW(u"0.10");
    ASSERT_TRUE(Submit().empty());
    m_ticket.OnHeldRequestAnswer(0);
    ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_RESULT);
    PumpFor(30);
    m_ticket.SendMessage(WM_TICKET_SUBMIT, 0, 0); // 继续下单
    ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_INPUT);
    PumpFor(30);
    for (CPngButtonEx* button : {&m_ticket.m_buttonSubmit, &m_ticket.m_buttonCancel}) {
        Picture shown;
        ASSERT_TRUE(CaptureShownPixels(button->m_hWnd, shown.pixels, shown.width, shown.height));
        button->Invalidate();
        PumpFor(30);
        Picture repainted;
        ASSERT_TRUE(CaptureShownPixels(button->m_hWnd, repainted.pixels, repainted.width, repainted.height));
        EXPECT_EQ(DifferingBoxes(shown, repainted), "") << "an old caption left on the button";
    }
    CString caption;
    m_ticket.m_buttonCancel.GetWindowText(caption);
    EXPECT_EQ(caption, T(23714));
}

} // namespace

namespace {

using typed_figures::kFigures;
using typed_figures::NotANumber;
using typed_figures::Shown;

// Every figure in every number box of the ticket (the lots and the stop levels of a market order, the price of a
// pending one; the change-order window submits through the same checks): refused by the box's name with nothing
// registered and before any band is judged ("2690.5.5" gets no band message), or taken whole. Taken whole, 0.5 lots
// are sent; a price or level of 0.5 lies outside its band; an empty stop level is no level and the order goes.
TEST_F(DlgOddTest, EveryBoxTakesAWholeNumberOrRefusesByName) {
    enum Box { Lots, Price, StopLoss, TakeProfit };
    const struct {
        Box box;
        const char* name;
        UINT label;
        UINT band; // the band message a number outside the box's band gets
    } boxes[] = {
        {Lots, "lots", 61524, 0},
        {Price, "pending price", 46210, 63438},
        {StopLoss, "stop-loss", 46162, 63441},
        {TakeProfit, "take-profit", 46165, 63447},
    };
    for (const auto& box : boxes) {
        for (const auto& figure : kFigures) {
            SCOPED_TRACE(box.name + (" " + Shown(figure.text)));
            Open(1, box.box == Price);
            if (box.box == Price)
                m_ticket.SendMessage(WM_TICKET_KIND_BUYLIMIT, 0, 0);
            m_ticket.m_editLots.SetWindowTextW(u"0.20");
            CTradeEdit2& edit = box.box == Lots       ? m_ticket.m_editLots
                                : box.box == Price    ? m_ticket.m_editPrice
                                : box.box == StopLoss ? m_ticket.m_editStopLoss
                                                      : m_ticket.m_editTakeProfit;
            if (box.box == StopLoss || box.box == TakeProfit)
                (box.box == StopLoss ? m_ticket.m_chkStopLoss : m_ticket.m_chkTakeProfit).m_bChecked = TRUE;
            edit.SetWindowTextW(figure.text);
            const std::uint32_t probe = CTradeData::NextClientSequence();
            const std::vector<CString> shown = Submit();
            const bool emptyStop = CString(figure.text).IsEmpty() && box.band && box.box != Price;
            if ((figure.numberWithDecimals && box.box == Lots) || emptyStop) {
                EXPECT_TRUE(shown.empty()) << (shown.empty() ? std::string() : CStringToUtf8(shown[0]));
                EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
                EXPECT_DOUBLE_EQ(m_ticket.m_order.volume, box.box == Lots ? 0.5 : 0.2);
                EXPECT_DOUBLE_EQ(m_ticket.m_order.stoploss, 0);
                EXPECT_DOUBLE_EQ(m_ticket.m_order.takeprofit, 0);
                m_ticket.m_nState = TICKET_STATE_INPUT;
                m_ticket.m_bSubmitBusy = FALSE;
                m_ticket.KillTimer(TICKET_TIMER_SEND);
                m_ticket.KillTimer(TICKET_TIMER_TIMEOUT);
                continue;
            }
            ASSERT_EQ(shown.size(), 1u);
            if (figure.numberWithDecimals)
                EXPECT_EQ(shown[0].Find(T(box.band)), 0) << CStringToUtf8(shown[0]);
            else
                EXPECT_EQ(shown[0], NotANumber(box.label));
            EXPECT_NE(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
            EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(probe + 1), nullptr);
        }
    }
}

} // namespace
