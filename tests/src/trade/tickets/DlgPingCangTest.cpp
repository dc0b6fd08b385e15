// The close-position dialog against a store with XAUUSD (digits 2, lots 0.1 to 50 by 0.1, slippage ranges 30 for
// account type 0, 40 for type 4, 200 for type 2) and XAGUSD, and a controller without a session: what a loaded
// position shows, what a submit refuses and what close it registers, when it is handed on, how answers, time-outs
// and the batch mode behave, and the pages as pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SystemTime.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trade/tickets/TypedFigures.h"
#include "src/trade/tickets/WindowInk.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/Contrast.h"
#include "support/DrawnWord.h"
#include "support/Picture.h"
#include "support/PlainBoxCloser.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/Snapshot.h"
#include "support/SoundCapture.h"
#include "support/TraderWords.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/OrderInfoFile.h"
#include "trade/tickets/TicketImages.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/grid/InPlaceEdit.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr std::int64_t kPingCangMonday = 1'699'833'600 + 3600; // 2023-11-13 01:00 UTC

class QuietPingCangController : public CBullionTraderDlg {
public:
    BOOL OnInitDialog() override { return TRUE; }
};

class DlgPingCangTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts();
        RegisterResourceImages();
        m_user = CConfig::GetInstance()->m_strLoginAccount;
        CConfig::GetInstance()->m_strLoginAccount = u"80001234";
        std::filesystem::create_directories(Path("UserData/80001234"));
        SetTradeTime(kPingCangMonday);
        ZEP4_DATA_SYMBOL gold = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
        gold.minVolume = 0.1;
        gold.maxVolume = 50;
        gold.volumeStep = 0.1;
        gold.uRange_ = 30;
        gold.uRangeType4 = 40;
        gold.uRangeType2 = 200;
        gold.PipsRatio = 1;
        m_pGold = AddProduct(gold);
        ASSERT_NE(m_pGold, nullptr);
        ZEP4_DATA_SYMBOL silver = MakeSymbol(2, u"XAGUSD", u"XAG", 3);
        silver.minVolume = 0.1;
        silver.volumeStep = 0.1;
        silver.uRange_ = 50;
        m_pSilver = AddProduct(silver);
        ASSERT_NE(m_pSilver, nullptr);
        ASSERT_TRUE(m_controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        TradeSymbolParams params;
        params.dMinVolume = 0.1;
        params.dMaxVolume = 50;
        params.dVolumeStep = 0.1;
        m_controller.m_mapSymbolParams["XAUUSD"] = params;
        m_controller.m_mapSymbolParams["XAGUSD"] = params;
        TradeModule::GetInstance()->SetController(&m_controller);
        TradeModule::GetInstance()->m_cCompanyValue = 0;
        TradeModule::GetInstance()->m_nSoundSwitch = 1;
        CState::GetInstance()->m_bVisitorLogin = 0;
        CTradeData::GetInstance()->m_settings.CloseMode = 0;
        ASSERT_TRUE(m_dlg.Create(CDlgPingCang::IDD, nullptr));
        HoldTickCount(TRUE);
    }
    void TearDown() override {
        HoldTickCount(FALSE);
        TradeModule::GetInstance()->SetController(nullptr);
        TradeModule::GetInstance()->m_cCompanyValue = 0;
        CState::GetInstance()->m_bVisitorLogin = 0;
        m_controller.m_pDlgIndent = nullptr;
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        if (m_controller.m_hWnd)
            m_controller.DestroyWindow();
        CConfig::GetInstance()->m_strLoginAccount = m_user;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    // A quote of the product pushed as the controller pushes it: into the product record and the dialog.
    void Push(double buy, double sell, double last, TradeProduct* product = nullptr) {
        product = product ? product : m_pGold;
        product->dBuyPrice = buy;
        product->dSellPrice = sell;
        product->dLastPrice = last;
        product->bQuoted = true;
        TicketQuote q;
        q.strCode = product->strTradeCode;
        q.dBuy = buy;
        q.dSell = sell;
        q.dLast = last;
        m_dlg.RefreshQuote(q);
    }
    ZEP4_CHICANG_INDENT* AddPosition(std::uint32_t id, std::uint8_t dir, double lots, double open,
                                     TradeProduct* product = nullptr) {
        product = product ? product : m_pGold;
        ZEP4_CHICANG_INDENT row;
        row.strPosId.Format(u"%u", id);
        row.symbol = product->strTradeCode.c_str();
        row.volume = lots;
        row.openprice = open;
        row.dir = dir;
        row.pProduct = product;
        return CTradeData::GetInstance()->AddPositionObject(row);
    }
    static CString Text(const CWnd& wnd) {
        CString t;
        wnd.GetWindowText(t);
        return t;
    }
    static CString T(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }
    // The skin of the configuration and the colour table (0 dark, 1 white), applied to the dialog.
    void UseSkin(int white) {
        CConfig::GetInstance()->m_nStyle = white;
        CColorManager::GetInstance()->m_nTheme = white;
        m_dlg.ApplySkin();
    }
    // Runs the action and closes whatever boxes it shows; the texts of the boxes.
    template <class F> std::vector<CString> WithBoxes(F action) {
        BoxCloser skinned;
        PlainBoxCloser plain;
        action();
        PumpFor(30);
        std::vector<CString> all = skinned.texts;
        all.insert(all.end(), plain.texts.begin(), plain.texts.end());
        return all;
    }
    // A gold buy of 1 lot at 1920.00 shown in the window, 0.50 of it submitted and sent at the next tick; the
    // platform's record of the close that answers it.
    _st_Data2_Pos SubmitHalfOf(std::uint32_t id) {
        Push(1930.40, 1930.00, 1930.20);
        Load(*AddPosition(id, 1, 1.00, 1920.00));
        m_dlg.ShowWindow(SW_SHOW);
        m_dlg.m_editLots.SetWindowTextW(u"0.50");
        EXPECT_TRUE(Submit().empty());
        Tick(300);
        _st_Data2_Pos pos;
        pos.posid = id;
        pos.dr = 1;
        pos.symbol = u"XAUUSD";
        pos.curprice = 1930.0;
        return pos;
    }
    std::vector<CString> Submit() {
        return WithBoxes([&] { m_dlg.SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0); });
    }
    void Tick(DWORD ms) {
        AdvanceTickCount(ms);
        m_dlg.SendMessage(WM_TIMER, CLOSEPOS_TIMER_SEND, 0);
    }
    // Enter as the message loop hands it to the dialog first.
    void PressEnter() {
        MSG msg{};
        msg.hwnd = m_dlg.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        static_cast<CWnd&>(m_dlg).PreTranslateMessage(&msg);
    }
    void Load(const ZEP4_CHICANG_INDENT& row, int noAutoSubmit = 1, double price = 0) {
        m_dlg.FillPositions(row, 0, noAutoSubmit, price);
    }
    // The keys of the text, each pressed and let go as the keyboard sends them ('\r': Return, '\b': Backspace,
    // '\x1b': Esc).
    static void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            const bool control = *c == '\r' || *c == '\b' || *c == '\x1b';
            const UINT key = *c == '\r'     ? VK_RETURN
                             : *c == '\b'   ? VK_BACK
                             : *c == '\x1b' ? VK_ESCAPE
                                            : static_cast<UINT>(VkKeyScan(static_cast<TCHAR>(*c)) & 0xFF);
            const bool shift = !control && (VkKeyScan(static_cast<TCHAR>(*c)) & 0x100) != 0;
            if (shift)
                SimulateKeyInput(VK_SHIFT, TRUE);
            SimulateKeyInput(key, TRUE);
            SimulateKeyInput(key, FALSE);
            if (shift)
                SimulateKeyInput(VK_SHIFT, FALSE);
            PumpFor(20);
        }
        PumpFor(50);
    }
    // The text the window paints from inside the box, empty when it paints none there.
    std::string PaintedIn(const CRect& box) {
        for (const DrawnTextRun& run : PaintedRuns(m_dlg))
            if (CRect(box).PtInRect(CPoint(run.box.left, run.box.top)))
                return CStringToUtf8(run.text);
        return std::string();
    }

    QuietPingCangController m_controller;
    CDlgPingCang m_dlg;
    TradeProduct* m_pGold = nullptr;
    TradeProduct* m_pSilver = nullptr;
    CString m_user;
};

TEST_F(DlgPingCangTest, LotStepsStayWithinThePositionAndTheMinimum) {
    struct Case {
        const char16_t* start;
        BOOL up;
        const char16_t* expected;
    } cases[] = {
        {u"1.00", TRUE, u"1.00"},                            // already the position's lots
        {u"1.00", FALSE, u"0.90"},                           // one step down
        {u"0.10", FALSE, u"0.10"},                           // at the minimum nothing happens
        {u"0.15", FALSE, u"0.10"},                           // one step would go below the minimum
        {u"0.50", TRUE, u"0.60"},  {u"0.95", TRUE, u"1.00"}, // one step would pass the position's lots
    };
    Push(1930.40, 1930.00, 1930.20);
    Load(*AddPosition(7001, 1, 1.00, 1920.00));
    EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"1.00"));
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.start)) + (c.up ? " up" : " down"));
        m_dlg.m_editLots.SetWindowTextW(c.start);
        m_dlg.StepLots(c.up);
        EXPECT_EQ(Text(m_dlg.m_editLots), CString(c.expected));
    }
}

TEST_F(DlgPingCangTest, LotStepRuleOfTheProductTable) {
    struct Case {
        const char* symbol;
        double step;
        double lots;
        bool passes;
    } cases[] = {
        {"XAUUSD", 0.1, 0.25, false},                              // q = 2.5, n = 3
        {"XAUUSD", 0.1, 0.3, true},   {"XAUUSD", 0.1, 0.0, false}, // below 0.0001
        {"XAUUSD", 0.0, 0.0, false},                               // even with step 0
        {"XAUUSD", 0.0, 0.37, true},                               // step 0: q = 0, any lots above 0 pass
        {"GOLDX", 0.1, 0.25, true},                                // missing from the table: a close must stay possible
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.lots));
        m_controller.m_mapSymbolParams["XAUUSD"].dVolumeStep = c.step;
        std::vector<CString> boxes;
        bool passed = false;
        boxes = WithBoxes([&] { passed = m_dlg.CheckLotStep(c.symbol, c.lots, true); });
        EXPECT_EQ(passed, c.passes);
        ASSERT_EQ(boxes.size(), c.passes ? 0u : 1u);
        if (!c.passes) {
            CString expected;
            expected.Format(T(31000), c.step);
            EXPECT_EQ(boxes[0], expected);
        }
    }
}

TEST_F(DlgPingCangTest, TheRangeFollowsTheAccountTypeInTheLimitTheCheckAndTheOrder) {
    CDlgIndent pane; // its own quick-close flag is not the dialog's
    m_controller.m_pDlgIndent = &pane;
    struct Case {
        std::uint8_t accountType;
        int closeMode;
        bool optionOn;
        unsigned maximum; // the range input's bound and the check's
        unsigned sent;    // the range the order carries
        const char16_t* typed;
        bool refused;
    } cases[] = {
        {0, 0, true, 30, 30, u"30", false},
        {0, 0, true, 30, 30, u"31", true},
        {4, 0, true, 40, 40, u"40", false},
        {2, 0, true, 200, 200, u"150", false}, // the type-0 range (30) no longer refuses it
        {7, 0, true, 1000, 1000, u"500", false},
        {0, 1, false, 30, 0, u"20", false}, // CloseMode 1 with the option off:
                                            // range 0
        {0, 1, true, 30, 30, u"20", false},
    };
    Push(1930.40, 1930.00, 1930.20);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.accountType) + "/" + std::to_string(c.closeMode));
        CTradeData::GetInstance()->GetAccount().Status = c.accountType;
        CTradeData::GetInstance()->m_settings.CloseMode = c.closeMode;
        m_controller.m_bCloseOption = c.optionOn ? 1 : 0;
        pane.m_bCloseOption = c.optionOn ? 0 : 1; // the controller's copy is the one read
        m_dlg.m_nState = TICKET_STATE_INPUT;
        Load(*AddPosition(7002, 1, 1.00, 1920.00));
        EXPECT_EQ(m_dlg.RangeMaximum(), c.maximum);
        EXPECT_EQ(m_dlg.AccountRange(), c.sent);
        m_dlg.m_editRange.SetWindowTextW(c.typed);
        const std::uint32_t before = m_dlg.m_order.seq;
        const std::vector<CString> boxes = Submit();
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Left(T(30693).GetLength()), T(30693));
            EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
        } else {
            EXPECT_TRUE(boxes.empty());
            ASSERT_NE(m_dlg.m_order.seq, before);
            EXPECT_EQ(m_dlg.m_order.range, c.sent);
        }
    }
}

TEST_F(DlgPingCangTest, TheCloseOrderOfABuyAndASell) {
    Push(1930.40, 1930.00, 1930.20);
    struct Case {
        std::uint8_t dir;
        std::uint8_t orderDir;
        double price;
    } cases[] = {{1, 2, 1930.00}, {2, 1, 1930.40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        TestLog log("closepos-order");
        m_dlg.m_nState = TICKET_STATE_INPUT;
        Load(*AddPosition(7003 + c.dir, c.dir, 1.00, 1920.00));
        m_dlg.m_editLots.SetWindowTextW(u"0.50");
        m_dlg.m_editRange.SetWindowTextW(u"25");
        ASSERT_TRUE(Submit().empty());
        const ZEP4_DATA_ORDER& order = m_dlg.m_order;
        EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_SUBMITTING);
        EXPECT_EQ(order.type, 8);
        EXPECT_EQ(order.dir, c.orderDir);
        EXPECT_EQ(order.pos, 7003u + c.dir);
        EXPECT_EQ(order.linkid, 7003u + c.dir);
        EXPECT_DOUBLE_EQ(order.price, c.price);
        EXPECT_DOUBLE_EQ(order.volume, 0.50);
        EXPECT_EQ(order.range, 30);
        EXPECT_EQ(CString(order.symbol), CString(u"XAUUSD"));
        const PendingRequest* request = CTradeData::GetInstance()->FindPendingRequest(order.seq);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->nKind, REQUEST_CLOSE_POSITION);
        EXPECT_TRUE(m_dlg.HoldsRequest(order.seq));
        EXPECT_EQ(OrderInfoFile::ReadKey("XAUUSD", u"Band"), CString(u"25"));
        EXPECT_TRUE(log.Has("【市价平仓】"));
        m_dlg.SendMessage(WM_TIMER, CLOSEPOS_TIMER_TIMEOUT, 0); // leave the submitting state
    }
}

TEST_F(DlgPingCangTest, AutomaticSubmitByCloseModeAndOnlyWithAPrice) {
    struct Case {
        int closeMode;
        int noAutoSubmit;
        bool priced;
        int state;
    } cases[] = {
        {0, 0, true, TICKET_STATE_INPUT}, {1, 0, true, TICKET_STATE_SUBMITTING}, {2, 0, true, TICKET_STATE_SUBMITTING},
        {1, 1, true, TICKET_STATE_INPUT}, {1, 0, false, TICKET_STATE_INPUT}, // no price anywhere: nothing goes out at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.closeMode) + "/" + std::to_string(c.noAutoSubmit) +
                     (c.priced ? "" : " no price"));
        ResetTradeSide();
        ZEP4_DATA_SYMBOL gold = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
        gold.uRange_ = 30;
        m_pGold = AddProduct(gold);
        CTradeData::GetInstance()->m_settings.CloseMode = c.closeMode;
        m_dlg.m_quotes.clear();
        m_dlg.m_nState = TICKET_STATE_INPUT;
        if (c.priced)
            Push(1930.40, 1930.00, 1930.20);
        std::vector<CString> boxes = WithBoxes([&] { Load(*AddPosition(7010, 1, 1.00, 1920.00), c.noAutoSubmit); });
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(m_dlg.m_nState, c.state);
        if (c.state == TICKET_STATE_SUBMITTING) {
            EXPECT_DOUBLE_EQ(m_dlg.m_order.price, 1930.00);
        }
        if (!c.priced) {
            boxes = Submit();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], CString(u"产品数据装载中..."));
        }
        m_dlg.SendMessage(WM_TIMER, CLOSEPOS_TIMER_TIMEOUT, 0);
    }
}

TEST_F(DlgPingCangTest, TheCallersPriceSeedsOnlyAProductWithoutAnyQuote) {
    // The pane passes the opening price; the product's own quote comes first.
    Push(1930.40, 1930.00, 1930.20);
    Load(*AddPosition(7011, 1, 1.00, 1920.00), 1, 1920.00);
    EXPECT_DOUBLE_EQ(m_dlg.m_quote.dSell, 1930.00);
    // Silver has no quote at all: the caller's price stands as the closing price.
    Load(*AddPosition(7012, 2, 1.00, 24.100, m_pSilver), 1, 24.150);
    EXPECT_DOUBLE_EQ(m_dlg.m_quote.dBuy, 24.150);
    EXPECT_EQ(m_dlg.m_quote.strCode, "XAGUSD");
}

TEST_F(DlgPingCangTest, SendingWaitsForTheDelayAndTheTimeOutCountsFromTheSend) {
    TradeModule::GetInstance()->m_cCompanyValue = 3;
    Push(1930.40, 1930.00, 1930.20);
    Load(*AddPosition(7020, 1, 1.00, 1920.00));
    ASSERT_TRUE(Submit().empty());
    for (int i = 0; i < 9; ++i)
        Tick(300); // 2,700 ms
    EXPECT_TRUE(m_dlg.m_bSendPending);
    Tick(300); // 3,000 ms
    EXPECT_FALSE(m_dlg.m_bSendPending);
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_SUBMITTING);
    // Enter while submitting sends nothing more.
    const std::uint32_t seq = m_dlg.m_order.seq;
    for (int i = 0; i < 5; ++i) {
        PressEnter();
    }
    EXPECT_EQ(m_dlg.m_order.seq, seq);
}

TEST_F(DlgPingCangTest, EnterPressedFiveTimesRegistersOneClose) {
    Push(1930.40, 1930.00, 1930.20);
    Load(*AddPosition(7021, 1, 1.00, 1920.00));
    const std::uint32_t before = CTradeData::NextClientSequence();
    for (int i = 0; i < 5; ++i) {
        PressEnter();
    }
    EXPECT_EQ(m_dlg.m_order.seq, before + 1);
    EXPECT_EQ(CTradeData::NextClientSequence(), before + 2); // nothing else took a number
}

// The success page names the product in the language of the moment: a language switch after the close renames it, as
// it renames the input page's product. It kept the name of the language the window had opened in.
TEST_F(DlgPingCangTest, TheSuccessPageNamesTheProductInTheLanguageOfTheMoment) {
    const CString chinese = u"现货黄金", english = u"Spot Gold";
    AddDictSymbol(static_cast<int>(m_pGold->nCodeId), u"XAU", 2, 1, u"现货黄金");
    SetWide(CData::GetInstance()->m_dict.m_mapSymbols[static_cast<int>(m_pGold->nCodeId)]->szNameEn, u"Spot Gold");
    _st_Data2_Pos pos = SubmitHalfOf(7031);
    m_dlg.OnCloseAnswer(&pos, 0);
    ASSERT_EQ(m_dlg.m_nState, TICKET_STATE_RESULT);
    std::string line; // the page's line of the position, as painted
    const auto names = [&](const CString& name) {
        line.clear();
        for (const DrawnTextRun& run : PaintedRuns(m_dlg))
            if (run.text.Find(u"#7031") >= 0)
                line = CStringToUtf8(run.text);
        return line.rfind(CStringToUtf8(name), 0) == 0;
    };
    const int language = CLangPublic::GetInstance()->m_nLangType;
    CLangPublic::GetInstance()->m_nLangType = 0;
    EXPECT_TRUE(names(chinese)) << line;
    CLangPublic::GetInstance()->m_nLangType = 2;
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_EN);
    m_dlg.UpdateLang();
    EXPECT_TRUE(names(english)) << "the success page kept the name of the language it opened in: " << line;
    CLangPublic::GetInstance()->m_nLangType = language;
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
}

TEST_F(DlgPingCangTest, AnswersTimeOutsAndTheirButtons) {
    struct Case {
        const char* name;
        int result; // -2: the time-out
        bool sound;
        UINT submitCaption; // 0: "返回"
        bool statusShown;
    } cases[] = {
        {"success", 0, true, 61533, false},
        {"refused", 108, true, 0, false},
        {"time-out", TICKET_RESULT_TIMEOUT, false, 23711, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dlg.m_nState = TICKET_STATE_INPUT;
        SoundCapture sounds;
        _st_Data2_Pos pos = SubmitHalfOf(7030);
        pos.orderid = 88;
        if (c.result == TICKET_RESULT_TIMEOUT) {
            AdvanceTickCount(60000);
            m_dlg.SendMessage(WM_TIMER, CLOSEPOS_TIMER_TIMEOUT, 0);
        } else {
            m_dlg.OnCloseAnswer(c.result == 0 ? &pos : nullptr, c.result);
        }
        EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_RESULT);
        EXPECT_EQ(m_dlg.m_nResult, c.result);
        EXPECT_EQ(m_dlg.m_bSuccess, c.result == 0);
        const std::vector<CString> played = sounds.Names();
        EXPECT_EQ(!played.empty(), c.sound);
        if (!played.empty()) {
            EXPECT_NE(played.back().Find(u"deal_close.wav"), -1);
        }
        EXPECT_EQ(m_dlg.m_buttonStatus.IsWindowVisible() != FALSE, c.statusShown);
        if (c.statusShown) {
            EXPECT_EQ(Text(m_dlg.m_buttonStatus), T(c.submitCaption));
            EXPECT_TRUE(m_dlg.m_buttonStatus.IsWindowEnabled());
        } else {
            EXPECT_EQ(Text(m_dlg.m_buttonSubmit), c.submitCaption ? T(c.submitCaption) : CString(u"返回"));
        }
        if (c.result == 0) {
            // The second button shows the day's closed profit, and says so: not the ticket's 继续下单.
            EXPECT_EQ(Text(m_dlg.m_buttonCancel), T(61536));
            EXPECT_NE(T(61536), T(61542));
            EXPECT_NE(m_controller.m_strLastStatus.Find(u"平仓成功"), -1);
            EXPECT_NE(m_controller.m_strLastStatus.Find(u"手数=\"0.50\""), -1);
        }
        // A late answer changes nothing; the result page stays.
        m_dlg.OnCloseAnswer(nullptr, 5);
        EXPECT_EQ(m_dlg.m_nResult, c.result);
        if (c.result > 0) {
            // "返回" (the click gave it the keys) goes back to the input with the row and the inputs kept, and the
            // keys go to the lots box: the button is hidden with the page.
            m_dlg.m_buttonSubmit.SetFocus();
            m_dlg.SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
            EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
            EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"0.50"));
            EXPECT_EQ(CWnd::GetFocus(), &m_dlg.m_editLots);
        }
        m_dlg.SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
        EXPECT_FALSE(m_dlg.IsWindowVisible());
    }
}

TEST_F(DlgPingCangTest, VisitorsAndPricelessProductsSendNothing) {
    Load(*AddPosition(7040, 1, 1.00, 1920.00)); // no quote of gold yet
    const std::uint32_t before = CTradeData::NextClientSequence();
    std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"产品数据装载中..."));
    CState::GetInstance()->m_bVisitorLogin = 1;
    Push(1930.40, 1930.00, 1930.20);
    boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], T(26186));
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
    EXPECT_EQ(CTradeData::NextClientSequence(), before + 1);
}

TEST_F(DlgPingCangTest, QuotesMoveTheOwnProductAndFillTheMaps) {
    Push(1930.40, 1930.00, 1930.20);
    Load(*AddPosition(7050, 1, 1.00, 1920.00));
    struct Case {
        double last;
        BOOL moved;
        BOOL up;
    } cases[] = {
        {1930.20, FALSE, FALSE},  // the same last price
        {1930.20002, TRUE, TRUE}, // a rise of 0.00002
        {1930.10, TRUE, FALSE},
        {1930.10, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        Push(1930.40, 1930.00, c.last);
        EXPECT_EQ(m_dlg.m_bPriceMoved, c.moved);
        if (c.moved) {
            EXPECT_EQ(m_dlg.m_bPriceUp, c.up);
        }
    }
    Push(25.5, 25.4, 25.45, m_pSilver); // another product only fills the maps
    EXPECT_DOUBLE_EQ(m_dlg.m_quote.dBuy, 1930.40);
    EXPECT_EQ(m_dlg.m_quotes.count("XAGUSD"), 1u);
    TicketQuote bad;
    bad.strCode = "XAUUSD";
    bad.dBuy = std::nan("");
    m_dlg.RefreshQuote(bad);
    EXPECT_DOUBLE_EQ(m_dlg.m_quotes["XAUUSD"].dBuy, 1930.40);
    // The profit follows the quote and the lots: 1 lot of 100 oz from 1920.00 to 1930.00.
    EXPECT_NEAR(m_dlg.m_dProfit, 1000.0, 0.001);
    m_dlg.m_editLots.SetWindowTextW(u"0.50");
    EXPECT_NEAR(m_dlg.m_dProfit, 500.0, 0.001);
}

TEST_F(DlgPingCangTest, TheControllerHandsEveryAnswerOfTheHeldCloseVisibleOrNot) {
    m_controller.m_pDlgPingCang = &m_dlg;
    struct Case {
        const char* name;
        bool refused;        // a simple response with 108, else the position and deal events
        std::uint8_t status; // of the position event: 2 closed, 1 changed (a partial close)
    } cases[] = {{"whole", false, 2}, {"partial", false, 1}, {"refused", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Push(1930.40, 1930.00, 1930.20);
        m_dlg.m_nState = TICKET_STATE_INPUT;
        Load(*AddPosition(7070, 1, 1.00, 1920.00));
        m_dlg.m_editLots.SetWindowTextW(c.status == 1 ? u"0.50" : u"1.00");
        ASSERT_TRUE(Submit().empty());
        Tick(300);
        m_dlg.ShowWindow(SW_HIDE); // closed by its close box while the close goes on
        const std::uint32_t seq = m_dlg.m_order.seq;
        ZEP4_DATA_ORDER order = m_dlg.m_order;
        order.id = 555;
        m_controller.OnOrderAdd(&order);
        EXPECT_EQ(m_dlg.m_targetOrder.id, 555u);
        if (c.refused) {
            SimpleResponseInfo response;
            response.wAnsweredCode = wire::kCodeOrderClose;
            response.nResult = 108;
            response.nMessageId = seq;
            m_controller.OnSimpleResponse(response);
            EXPECT_EQ(m_dlg.m_nResult, 108);
            EXPECT_FALSE(m_dlg.m_bSuccess);
        } else {
            _st_Data2_Pos pos;
            pos.posid = 7070;
            pos.dr = 1;
            pos.Status = c.status;
            pos.volume = c.status == 1 ? 0.50 : 1.00;
            pos.symbol = u"XAUUSD";
            m_controller.OnPositionUpdate(pos, seq);
            ZEP4_DATA_DEAL deal;
            deal.posid = 7070;
            deal.orderid = 555;
            deal.Reason = c.status == 1 ? 128 : 8;
            deal.volume = c.status == 1 ? 0.50 : 1.00;
            m_controller.OnPositionEvent(deal, seq, false);
            EXPECT_TRUE(m_dlg.m_bSuccess);
            EXPECT_EQ(m_dlg.m_nResult, 0);
            EXPECT_DOUBLE_EQ(m_dlg.m_pos.volume, deal.volume);
            EXPECT_DOUBLE_EQ(m_dlg.m_dCloseLots, deal.volume);
        }
        EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_RESULT);
        // The answer is over: the target is cleared and nothing of the request stays registered.
        EXPECT_EQ(m_dlg.m_targetOrder.id, 0u);
        EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(seq), nullptr);
    }
    // An event of another sequence, or for a position the dialog does not hold, changes nothing.
    m_dlg.m_nState = TICKET_STATE_INPUT;
    Load(*AddPosition(7071, 1, 1.00, 1920.00));
    ASSERT_TRUE(Submit().empty());
    _st_Data2_Pos other;
    other.posid = 9999;
    other.Status = 2;
    m_controller.OnPositionUpdate(other, m_dlg.m_order.seq + 100);
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_SUBMITTING);
    m_controller.m_pDlgPingCang = nullptr;
}

// ---- batch mode ------------------------------------------------------------------------------------------------

class DlgPingCangBatchTest : public DlgPingCangTest {
protected:
    void SetUp() override {
        DlgPingCangTest::SetUp();
        Push(1930.40, 1930.00, 1930.20);
        AddPosition(8001, 1, 1.0, 1920.00);
        AddPosition(8002, 1, 2.0, 1925.00);
        AddPosition(8003, 1, 0.5, 1940.00);
        AddPosition(8004, 2, 1.0, 1931.00);           // a sell
        AddPosition(8005, 1, 1.0, 24.000, m_pSilver); // another product
        m_dlg.OpenBatchClose("XAUUSD", TRUE);
    }
    int Image(int row) { return m_dlg.m_grid.GetCell(row, 0)->GetImage(); }
    // The grid's word that an edit of the cell ended with its text taken (the cell holds it).
    void EndEdit(int row, int col) {
        NM_GRIDVIEW info{};
        info.hdr.hwndFrom = m_dlg.m_grid.m_hWnd;
        info.hdr.idFrom = CLOSEPOS_ID_GRID;
        info.hdr.code = GVN_ENDLABELEDIT;
        info.iRow = row;
        info.iColumn = col;
        m_dlg.SendMessage(WM_NOTIFY, CLOSEPOS_ID_GRID, reinterpret_cast<LPARAM>(&info));
    }
    void Click(int row) { m_dlg.OnGridClick(row, 0, false); }
    // The window shown as its button opens it, the keys given to its first row's lots.
    void OpenWithTheKeys() {
        m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_dlg.Present();
        m_dlg.FocusInputLater();
        PumpFor(50);
    }
};

TEST_F(DlgPingCangBatchTest, GridTotalsAndHeaderFollowTheSelection) {
    ASSERT_EQ(m_dlg.m_grid.GetRowCount(), 4);
    EXPECT_EQ(m_dlg.m_grid.GetItemText(1, 1), CString(u"8001"));
    EXPECT_EQ(m_dlg.m_grid.GetItemText(3, 2), CString(u"0.50"));
    EXPECT_EQ(m_dlg.m_grid.GetItemText(2, 3), CString(u"1925.00"));
    EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"3.50"));
    EXPECT_EQ(m_dlg.m_nSelected, 3);
    // Row profits: +1000, +1000, -500, green and red as legible as a figure on the fill they are drawn on (a row
    // without a fill of its own shows the grid's background); the total of the three.
    EXPECT_EQ(m_dlg.m_grid.GetItemText(1, 4), CString(u"1000.00"));
    const COLORREF fill = m_dlg.m_grid.m_crGridBkColour;
    const COLORREF selected = CColorManager::GetInstance()->GetColor(100);
    EXPECT_EQ(m_dlg.m_grid.GetItemFgColour(3, 4), LegibleOnFill(LegibleOnFill(RGB(250, 0, 0), fill), selected));
    EXPECT_EQ(m_dlg.m_grid.GetItemFgColour(1, 4), LegibleOnFill(LegibleOnFill(RGB(0, 250, 0), fill), selected));
    for (int row : {1, 3})
        for (const COLORREF under : {fill, selected})
            EXPECT_GE(Contrast::Ratio(m_dlg.m_grid.GetItemFgColour(row, 4), under), Contrast::kFigure) << row;
    EXPECT_NEAR(m_dlg.m_dBatchProfit, 1500.0, 0.001);
    // The band: the range (30, the account's) around the bid.
    EXPECT_NEAR(m_dlg.m_dBandLow, 1929.70, 1e-9);
    EXPECT_NEAR(m_dlg.m_dBandHigh, 1930.30, 1e-9);
    Click(2);
    EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"1.50"));
    EXPECT_EQ(Image(0), 1);
    Click(0); // not all selected: all become selected
    EXPECT_EQ(Image(2), 0);
    EXPECT_EQ(Image(0), 0);
    Click(0); // all selected: all deselected
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Image(row), 1);
    EXPECT_EQ(m_dlg.m_nSelected, 0);
    // The sell side shows the sell.
    m_dlg.OnBatchSide(FALSE);
    ASSERT_EQ(m_dlg.m_grid.GetRowCount(), 2);
    EXPECT_EQ(m_dlg.m_grid.GetItemText(1, 1), CString(u"8004"));
    // A row profit of exactly 0 is black, lightened until it reads on a dark fill.
    Push(1931.00, 1930.60, 1930.80);
    EXPECT_EQ(m_dlg.m_grid.GetItemText(1, 4), CString(u"0.00"));
    EXPECT_EQ(m_dlg.m_grid.GetItemFgColour(1, 4), LegibleOnFill(LegibleOnFill(RGB(0, 0, 0), fill), selected));
}

TEST_F(DlgPingCangBatchTest, OneOrderPerRowAtOnePriceAndARefusedRowGoesAgain) {
    Click(2); // 8002 stays
    const std::uint32_t before = CTradeData::NextClientSequence();
    ASSERT_TRUE(Submit().empty());
    for (std::uint32_t seq : {before + 1, before + 2}) {
        const PendingRequest* request = CTradeData::GetInstance()->FindPendingRequest(seq);
        ASSERT_NE(request, nullptr) << seq;
        EXPECT_EQ(request->nKind, REQUEST_CLOSE_POSITION);
    }
    EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(before + 3), nullptr);
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
    EXPECT_EQ(m_dlg.m_sentRows[u"8001"].nSequence, before + 1);
    EXPECT_EQ(m_dlg.m_sentRows[u"8003"].nSequence, before + 2);
    // A second press while both answers are pending sends nothing and says so, in the interface language.
    std::uint32_t after = CTradeData::NextClientSequence();
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        CTextRes::GetInstance()->SetLangType(lang);
        const std::vector<CString> boxes = Submit();
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], lang == LANG_TYPE_EN ? CString(u"The close of every chosen position was already sent and "
                                                           u"is waiting for its answer")
                            : lang == LANG_TYPE_BIG5
                                ? CString(u"所選持倉單的平倉均已發出，正在等待回覆，請勿重複提交")
                                : CString(u"所选持仓单的平仓均已发出，正在等待回复，请勿重复提交"));
    }
    // With no row chosen at all, the message says so.
    Click(0); // all chosen
    Click(0); // none chosen
    std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"尚未选择持仓单!"));
    EXPECT_EQ(CTradeData::NextClientSequence(), after + 1);
    Click(0); // all chosen again
    // The platform refuses 8003's close through the controller: its mark comes off and the page tells it; 8001
    // stays in flight. A press now sends 8003 again, and 8002, and nothing for 8001.
    m_controller.m_pDlgPingCang = &m_dlg;
    SimpleResponseInfo refusal;
    refusal.wAnsweredCode = wire::kCodeOrderClose;
    refusal.nResult = 108;
    refusal.nMessageId = before + 2;
    m_controller.OnSimpleResponse(refusal);
    m_controller.m_pDlgPingCang = nullptr;
    EXPECT_FALSE(m_dlg.m_sentRows.count(u"8003"));
    EXPECT_TRUE(m_dlg.m_sentRows.count(u"8001"));
    EXPECT_NE(m_dlg.BatchOutcomeText().Find(u"#8003"), -1) << CStringToUtf8(m_dlg.BatchOutcomeText());
    EXPECT_EQ(m_dlg.m_grid.GetItemFgColour(3, 1), m_dlg.m_grid.GetItemFgColour(2, 1)); // no longer greyed
    after = CTradeData::NextClientSequence();
    ASSERT_TRUE(Submit().empty());
    EXPECT_EQ(m_dlg.m_sentRows[u"8002"].nSequence, after + 1);
    EXPECT_EQ(m_dlg.m_sentRows[u"8003"].nSequence, after + 2);
    EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(after + 3), nullptr);
    // Closed positions leave the list, and the page says what was closed.
    CTradeData::GetInstance()->RemovePositionObject(u"8001");
    CTradeData::GetInstance()->RemovePositionObject(u"8002");
    m_dlg.OnPositionsChanged();
    EXPECT_EQ(m_dlg.m_grid.GetRowCount(), 2);
    EXPECT_FALSE(m_dlg.m_sentRows.count(u"8001"));
    EXPECT_EQ(m_dlg.BatchOutcomeText(), CString(u"已平仓2笔：#8001 1.00手, #8002 2.00手"));
}

TEST_F(DlgPingCangBatchTest, EditedLotsAreCheckedKeptAndSent) {
    struct Case {
        const char16_t* typed;
        const char16_t* shown; // the cell afterwards
        const char16_t* total; // the lots input afterwards
        UINT message;          // 0: accepted
    } cases[] = {
        {u"2.50", u"2.00", u"3.50", 31348}, // above the position's 2 lots
        {u"0.25", u"2.00", u"3.50", 31351}, // off the step
        {u"0.70", u"0.70", u"2.20", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.typed)));
        m_dlg.m_grid.SetItemText(2, 2, c.typed);
        const std::vector<CString> boxes = WithBoxes([&] {
            EndEdit(2, 2);
        });
        EXPECT_EQ(m_dlg.m_grid.GetItemText(2, 2), CString(c.shown));
        EXPECT_EQ(Text(m_dlg.m_editLots), CString(c.total));
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes[0], T(c.message));
        }
    }
    // Cells outside the grid are ignored.
    for (CellEdit outside : {CellEdit{9, 2}, CellEdit{1, 7}, CellEdit{-1, 0}})
        m_dlg.OnCellEdited(outside.nRow, outside.nCol);
    EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"2.20"));
    // Only 8002 is sent; it carries the entered lots.
    Click(1);
    Click(3);
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(m_dlg.m_sentRows.count(u"8002"));
    EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8002"].dLots, 0.70);
    EXPECT_EQ(m_dlg.m_sentRows.size(), 1u);
}

// Exactly half of 8002's 2 lots closed: the platform's answer takes the row's mark off, whether it comes before the
// position's change or after the close's order event settled the request, and the rest (the same 1 lot) goes in the
// next press with its own lots; the page names the close.
TEST_F(DlgPingCangBatchTest, HalfARowClosedLeavesTheRestToSendOnThePlatformsAnswer) {
    struct Case {
        const char* what;
        bool orderEventFirst; // the close's order event comes before the answer and settles the request
    } cases[] = {{"the answer first", false}, {"the order event first", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZEP4_CHICANG_INDENT whole = *CTradeData::GetInstance()->FindPositionObject(u"8002");
        whole.volume = 2.0;
        ASSERT_TRUE(CTradeData::GetInstance()->UpdatePositionObject(whole));
        m_dlg.OpenBatchClose("XAUUSD", TRUE);
        Click(1);
        Click(3); // 8002 alone
        m_dlg.m_grid.SetItemText(2, 2, u"1.00");
        m_dlg.OnCellEdited(2, 2);
        const std::uint32_t sequence = CTradeData::NextClientSequence() + 1;
        ASSERT_TRUE(Submit().empty());
        ASSERT_EQ(m_dlg.m_sentRows[u"8002"].nSequence, sequence);
        m_controller.m_pDlgPingCang = &m_dlg;
        if (c.orderEventFirst) {
            ZEP4_DATA_ORDER order;
            CCommTools::ZeroStruct(&order);
            order.type = 8;
            order.seq = sequence;
            order.volume = 1.0;
            m_controller.OnOrderAdd(&order);
            ASSERT_EQ(CTradeData::GetInstance()->FindPendingRequest(sequence), nullptr);
        }
        ZEP4_CHICANG_INDENT rest = *CTradeData::GetInstance()->FindPositionObject(u"8002");
        rest.volume = 1.0; // the position's change: 1 lot left
        ASSERT_TRUE(CTradeData::GetInstance()->UpdatePositionObject(rest));
        m_dlg.OnPositionsChanged();
        EXPECT_TRUE(m_dlg.m_sentRows.count(u"8002")) << "the mark went before the platform answered";
        SimpleResponseInfo done;
        done.wAnsweredCode = wire::kCodeOrderClose;
        done.nResult = 0;
        done.nMessageId = sequence;
        m_controller.OnSimpleResponse(done);
        m_controller.m_pDlgPingCang = nullptr;
        EXPECT_TRUE(m_dlg.m_sentRows.empty());
        EXPECT_EQ(m_dlg.m_grid.GetItemText(2, 2), CString(u"1.00"));
        EXPECT_EQ(m_dlg.m_grid.GetItemFgColour(2, 1), m_dlg.m_grid.GetItemFgColour(1, 1)) << "the rest is greyed";
        EXPECT_EQ(m_dlg.BatchOutcomeText(), CString(u"已平仓1笔：#8002 1.00手"));
        // The rest goes with the next press, with the position's own lots.
        ASSERT_TRUE(Submit().empty()) << "the press said the rows are in flight";
        ASSERT_TRUE(m_dlg.m_sentRows.count(u"8002"));
        EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8002"].dLots, 1.0);
        CTradeData::GetInstance()->RemovePendingRequest(m_dlg.m_sentRows[u"8002"].nSequence);
        m_dlg.m_sentRows.clear();
    }
}

// A row's lots are typed into its cell as the grid takes typing, every key and click through the desktop's input:
// a click in the lots cell, F2 on it, a digit typed on it (after the arrow keys brought the grid's focus there) and a
// double-click each open its editor; Enter hands the lots to the window, which keeps them for the row and totals
// them; a value above the row's lots is refused in words. The editor has its step arrows.
TEST_F(DlgPingCangBatchTest, TheLotsCellTakesAClickF2TypingAndADoubleClick) {
    m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dlg.ShowWindow(SW_SHOW);
    PumpFor(50);
    CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
    const auto cellCentre = [&](int row) {
        CRect cell;
        EXPECT_TRUE(grid.GetCellRect(row, 2, &cell));
        CPoint at = cell.CenterPoint();
        grid.ClientToScreen(&at);
        return at;
    };
    const auto press = [](UINT key) {
        SimulateKeyInput(key, TRUE);
        SimulateKeyInput(key, FALSE);
        PumpFor(20);
    };
    const auto editor = [&]() -> CWnd* { return grid.GetDlgItem(IDC_GRID_INPLACE_EDIT); };
    // Typed over the figure, which the editor opens selected, and ended by Tab (Enter would send the batch).
    const auto typeAndTab = [&](const char* text) {
        CString figure;
        editor()->GetWindowText(figure);
        int start = -1, end = -1;
        if (auto* edit = dynamic_cast<CEdit*>(editor()))
            edit->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, figure.GetLength()) << "the figure is not selected";
        for (const char* c = text; *c; ++c)
            press(static_cast<UINT>(VkKeyScan(static_cast<TCHAR>(*c)) & 0xFF));
        press(VK_TAB);
        PumpFor(50);
    };
    struct Case {
        const char* how;
        int row;
        const char* typed;
        const char16_t* kept; // the row's cell afterwards
    } cases[] = {
        {"a click", 1, "0.3", u"0.30"},
        {"F2", 2, "1.4", u"1.40"},
        {"a digit typed", 3, "2", u"0.50"}, // 2 lots of a 0.5 position: refused, the cell keeps its lots
        {"a double-click", 1, "0.6", u"0.60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        BoxCloser skinned;
        const CPoint at = cellCentre(c.row);
        if (std::string(c.how) == "a click" || std::string(c.how) == "a double-click") {
            SimulateMouseInput(WM_MOUSEMOVE, at);
            SimulateMouseInput(WM_LBUTTONDOWN, at);
            SimulateMouseInput(WM_LBUTTONUP, at);
            if (std::string(c.how) == "a double-click") {
                SimulateMouseInput(WM_LBUTTONDBLCLK, at);
                SimulateMouseInput(WM_LBUTTONUP, at);
            }
            PumpFor(30);
        } else {
            // The grid's focus moved to the cell with the arrow keys from the row above.
            const CPoint above = cellCentre(c.row - 1);
            SimulateMouseInput(WM_MOUSEMOVE, above);
            SimulateMouseInput(WM_LBUTTONDOWN, above);
            SimulateMouseInput(WM_LBUTTONUP, above);
            PumpFor(30);
            press(VK_ESCAPE); // the click opened the row above's editor: left unchanged
            ASSERT_EQ(editor(), nullptr);
            press(VK_DOWN);
            if (std::string(c.how) == "F2")
                press(VK_F2);
        }
        if (std::string(c.how) == "a digit typed") {
            press(static_cast<UINT>(VkKeyScan(static_cast<TCHAR>(c.typed[0])) & 0xFF));
            ASSERT_NE(editor(), nullptr) << "the typed digit opened no editor";
            press(VK_RETURN);
            PumpFor(50);
        } else {
            ASSERT_NE(editor(), nullptr) << "the cell opened no editor";
            EXPECT_NE(grid.GetDlgItem(IDC_GRID_INPLACE_SPIN), nullptr) << "the editor has no step arrows";
            typeAndTab(c.typed);
        }
        EXPECT_EQ(editor(), nullptr);
        EXPECT_EQ(grid.GetItemText(c.row, 2), CString(c.kept));
        EXPECT_EQ(skinned.texts.size(), std::string(c.how) == "a digit typed" ? 1u : 0u);
        if (!skinned.texts.empty()) {
            EXPECT_EQ(skinned.texts[0], T(31348));
        }
    }
    EXPECT_NEAR(m_dlg.m_rowLots[u"8001"], 0.6, 1e-9);
    EXPECT_NEAR(m_dlg.m_rowLots[u"8002"], 1.4, 1e-9);
    EXPECT_EQ(m_dlg.m_rowLots.count(u"8003"), 0u);
    EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"2.50"));
    EXPECT_TRUE(m_dlg.m_sentRows.empty()) << "a refused figure's Enter sent the batch";
}

// The batch window takes the keys on its first row's lots, shown and chosen: the digits typed at once replace that
// figure, and Enter sends the rows as the window shows them (a figure the row refuses sends nothing). The keys are
// never in a control that is not shown.
TEST_F(DlgPingCangBatchTest, TheFirstKeysEditTheFirstRowsLotsAndEnterSendsWhatTheWindowShows) {
    OpenWithTheKeys();
    CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
    ASSERT_EQ(CWnd::GetFocus(), &grid);
    EXPECT_TRUE(CWnd::GetFocus()->IsWindowVisible());
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 2));
    EXPECT_TRUE(grid.IsCellSelected(1, 2)) << "the cell with the keys is not marked";
    const auto type = &DlgPingCangBatchTest::Type;
    // 2 lots on a 1-lot row: refused in words, nothing sent, the row keeps its lots and the keys stay on it.
    {
        BoxCloser skinned;
        type("2\r");
        ASSERT_EQ(skinned.texts.size(), 1u);
        EXPECT_EQ(skinned.texts[0], T(31348));
    }
    EXPECT_TRUE(m_dlg.m_sentRows.empty());
    EXPECT_EQ(grid.GetItemText(1, 2), CString(u"1.00"));
    EXPECT_EQ(CWnd::GetFocus(), &grid);
    // "0.5" replaces the first row's figure whole; Enter sends every chosen row with the lots the window shows.
    type("0.5");
    CWnd* editor = grid.GetDlgItem(IDC_GRID_INPLACE_EDIT);
    ASSERT_NE(editor, nullptr) << "the typed digits opened no editor on the first row's lots";
    EXPECT_EQ(Text(*editor), CString(u"0.5"));
    type("\r");
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
    ASSERT_EQ(m_dlg.m_sentRows.size(), 3u);
    EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8001"].dLots, 0.5);
    EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8002"].dLots, 2.0);
    EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8003"].dLots, 0.5);
    EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"3.00")); // the total the window showed is what went out
    EXPECT_NE(CWnd::GetFocus(), &m_dlg.m_editRange);

    // Without rows the keys are with the grid, never with the hidden range box.
    m_dlg.OpenBatchClose("XAGUSD", FALSE);
    m_dlg.FocusInputLater();
    PumpFor(30);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(CWnd::GetFocus(), &grid);
}

// The lots cell's editor, however it opens, shows the whole figure selected beside its arrows: a click opened it 25
// pixels wide with the caret at the end, cutting the figure, and "0.01" typed after it made "0.050.01".
TEST_F(DlgPingCangBatchTest, TheLotsEditorOpensAsWideAsItsFigureWithTheFigureSelected) {
    AddPosition(8006, 1, 12.5, 1920.00);
    m_dlg.OnPositionsChanged();
    m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dlg.ShowWindow(SW_SHOW);
    PumpFor(50);
    CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
    const int row = grid.GetRowCount() - 1;
    ASSERT_EQ(grid.GetItemText(row, 2), CString(u"12.50"));
    for (const UINT how : {UINT(VK_LBUTTON), UINT(VK_RETURN)}) {
        SCOPED_TRACE(how);
        grid.SetFocusCell(row, 2);
        grid.OnEditCell(row, 2, CPoint(-1, -1), how);
        PumpFor(30);
        auto* editor = dynamic_cast<CInPlaceEdit*>(grid.GetDlgItem(IDC_GRID_INPLACE_EDIT));
        ASSERT_NE(editor, nullptr);
        CWnd* spin = grid.GetDlgItem(IDC_GRID_INPLACE_SPIN);
        ASSERT_NE(spin, nullptr);
        int start = -1, end = -1;
        editor->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 5) << "the figure is not selected whole";
        // Wide enough for the figure in its font with the frame and margins, the arrows beside it, both in the grid.
        CSize figure;
        {
            CClientDC dc(editor);
            CFont* old = dc.SelectObject(editor->GetFont());
            figure = dc.GetTextExtent(CString(u"12.50"));
            dc.SelectObject(old);
        }
        CRect box, arrows, client;
        editor->GetWindowRect(&box);
        spin->GetWindowRect(&arrows);
        grid.ScreenToClient(&box);
        grid.ScreenToClient(&arrows);
        grid.GetClientRect(&client);
        EXPECT_GE(box.Width(), figure.cx + 8) << "the editor cuts its figure";
        EXPECT_EQ(arrows.left, box.right) << "the arrows cover the figure or stand apart from it";
        EXPECT_LE(arrows.right, client.right);
        CRect openPrice;
        ASSERT_TRUE(grid.GetCellRect(row, 3, &openPrice));
        EXPECT_LE(arrows.right, openPrice.left) << "the editor covers the open price";
        ASSERT_FALSE(
            SaveWindow(m_dlg, how == VK_LBUTTON ? "closepos-batch-editor" : "closepos-batch-editor-return").empty());
        // The figure (selected) shows in the box: ink on the frame's inside other than the grid's fill.
        CRect shown = box;
        grid.ClientToScreen(&shown);
        m_dlg.ScreenToClient(&shown);
        EXPECT_TRUE(HasInk(m_dlg, CRect(shown.left + 2, shown.top + 3, shown.right - 2, shown.bottom - 3),
                           grid.m_crGridBkColour));
        SimulateKeyInput(VK_ESCAPE, TRUE);
        SimulateKeyInput(VK_ESCAPE, FALSE);
        PumpFor(30);
        ASSERT_EQ(grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), nullptr);
    }
}

// A step in a row's lots editor (its Down and Up keys, its arrows) leaves the stepped figure wholly selected, as the
// trade windows' boxes do: the figure typed next replaces it. "1.5", Down, "0.3" used to read "1.40.3".
TEST_F(DlgPingCangBatchTest, AStepInTheLotsEditorLeavesTheFigureSelected) {
    m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dlg.ShowWindow(SW_SHOW);
    PumpFor(50);
    CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
    const auto press = [](UINT key) {
        SimulateKeyInput(key, TRUE);
        SimulateKeyInput(key, FALSE);
        PumpFor(20);
    };
    const auto click = [](CWnd& wnd, CPoint at) {
        wnd.ClientToScreen(&at);
        SimulateMouseInput(WM_MOUSEMOVE, at);
        SimulateMouseInput(WM_LBUTTONDOWN, at);
        SimulateMouseInput(WM_LBUTTONUP, at);
        PumpFor(30);
    };
    struct Case {
        const char* how;
        const char16_t* stepped;
    } cases[] = {
        {"Down", u"1.4"},
        {"Up", u"1.6"},
        {"the lower arrow", u"1.4"},
        {"the upper arrow", u"1.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(2, 2, &cell));
        click(grid, cell.CenterPoint());
        auto* editor = dynamic_cast<CInPlaceEdit*>(grid.GetDlgItem(IDC_GRID_INPLACE_EDIT));
        ASSERT_NE(editor, nullptr) << "the click opened no editor";
        Type("1.5");
        ASSERT_EQ(Text(*editor), CString(u"1.5"));
        const std::string how = c.how;
        if (how == "Down" || how == "Up") {
            press(how == "Down" ? VK_DOWN : VK_UP);
        } else {
            // What a click on the arrow does (its button's click steps the control).
            auto* spin = dynamic_cast<CSpinButtonCtrl*>(grid.GetDlgItem(IDC_GRID_INPLACE_SPIN));
            ASSERT_NE(spin, nullptr);
            spin->Step(how == "the lower arrow" ? -1 : +1);
            PumpFor(20);
        }
        ASSERT_EQ(grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), editor) << "the step ended the edit";
        EXPECT_EQ(Text(*editor), CString(c.stepped));
        int start = -1, end = -1;
        editor->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, editor->GetWindowTextLength()) << "the stepped figure is not selected whole";
        EXPECT_EQ(CWnd::GetFocus(), editor) << "the step took the keys from the editor";
        Type("0.3");
        EXPECT_EQ(Text(*editor), CString(u"0.3")) << "the figure typed after the step did not replace it";
        BoxCloser skinned; // the refusal of a figure run on, without the mend
        press(VK_TAB);
        EXPECT_EQ(grid.GetItemText(2, 2), CString(u"0.30"));
    }
    EXPECT_TRUE(m_dlg.m_sentRows.empty());
}

// Ctrl+A on the batch grid selects every cell; each selected row reads in both skins: its figures stand out of the
// selection's fill at 4.5:1 (the fill was near black and the figures dark grey).
TEST_F(DlgPingCangBatchTest, EveryRowChosenWithCtrlAReadsInBothSkins) {
    m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dlg.ShowWindow(SW_SHOW);
    const int style = CConfig::GetInstance()->m_nStyle;
    const int theme = CColorManager::GetInstance()->m_nTheme;
    for (const int white : {0, 1}) {
        SCOPED_TRACE(white);
        UseSkin(white);
        m_dlg.OpenBatchClose("XAUUSD", TRUE);
        PumpFor(50);
        CRect id;
        ASSERT_TRUE(m_dlg.m_grid.GetCellRect(1, 1, &id));
        CPoint at = id.CenterPoint();
        m_dlg.m_grid.ClientToScreen(&at);
        SimulateMouseInput(WM_MOUSEMOVE, at);
        SimulateMouseInput(WM_LBUTTONDOWN, at);
        SimulateMouseInput(WM_LBUTTONUP, at);
        SimulateKeyInput(VK_CONTROL, TRUE);
        SimulateKeyInput('A', TRUE, MK_CONTROL);
        SimulateKeyInput('A', FALSE, MK_CONTROL);
        SimulateKeyInput(VK_CONTROL, FALSE);
        PumpFor(50);
        ASSERT_TRUE(m_dlg.m_grid.IsCellSelected(3, 4)) << "Ctrl+A chose nothing";
        m_dlg.m_grid.Invalidate();
        m_dlg.m_grid.UpdateWindow();
        Picture shown;
        ASSERT_TRUE(
            shown.Take(m_dlg.m_grid.m_hWnd, white ? "closepos-batch-all-chosen-white" : "closepos-batch-all-chosen"));
        for (int row = 1; row < m_dlg.m_grid.GetRowCount(); ++row)
            for (int col = 1; col < m_dlg.m_grid.GetColumnCount(); ++col) {
                CRect cell;
                ASSERT_TRUE(m_dlg.m_grid.GetCellRect(row, col, &cell));
                cell.DeflateRect(1, 1);
                const COLORREF fill = Contrast::BackgroundIn(shown, cell);
                EXPECT_GE(Contrast::OfGlyph(shown, cell, fill), Contrast::kFigure)
                    << "row " << row << " column " << col << ": " << CStringToUtf8(m_dlg.m_grid.GetItemText(row, col));
            }
    }
    CConfig::GetInstance()->m_nStyle = style;
    CColorManager::GetInstance()->m_nTheme = theme;
}

TEST_F(DlgPingCangBatchTest, ProductChoiceAndAnUnknownCode) {
    m_dlg.OpenBatchClose("NOSUCH", TRUE);
    EXPECT_EQ(m_dlg.m_comboBatchProduct.GetCurSel(), 0);
    EXPECT_EQ(m_dlg.m_comboProduct.GetCurSel(), 0);
    m_dlg.OpenBatchClose("XAGUSD", TRUE);
    EXPECT_EQ(m_dlg.m_strBatchCode, "XAGUSD");
    ASSERT_EQ(m_dlg.m_grid.GetRowCount(), 2);
    EXPECT_EQ(m_dlg.m_grid.GetItemText(1, 1), CString(u"8005"));
    // Silver has no quote: its batch is refused rather than priced from gold's.
    const std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"产品数据装载中..."));
    EXPECT_TRUE(m_dlg.m_sentRows.empty());
}

// ---- pictures --------------------------------------------------------------------------------------------------

TEST_F(DlgPingCangTest, PicturesOfThePages) {
    const COLORREF background = CColorManager::GetInstance()->GetColor(0);
    Push(1930.40, 1930.00, 1930.10);
    Load(*AddPosition(7060, 1, 1.00, 1920.00));
    Push(1930.40, 1930.00, 1930.20); // a rise: arrows at the right of both prices
    m_dlg.ShowWindow(SW_SHOW);
    ASSERT_FALSE(SaveWindow(m_dlg, "closepos-input").empty());
    EXPECT_FALSE(m_dlg.m_comboProduct.IsWindowVisible()); // single mode: no batch controls
    EXPECT_FALSE(m_dlg.m_grid.IsWindowVisible());
    EXPECT_TRUE(HasInk(m_dlg, CRect(255, 56, 265, 68), background));  // the arrow of the bid
    EXPECT_TRUE(HasInk(m_dlg, CRect(430, 56, 440, 68), background));  // the arrow of the ask
    EXPECT_FALSE(HasInk(m_dlg, CRect(270, 51, 285, 71), background)); // nothing between them
    const COLORREF rise = CColorManager::GetInstance()->GetColor(172);
    EXPECT_TRUE(HasColour(m_dlg, CRect(107, 141, 187, 161), rise)); // the profit of +1000 in the rise colour

    m_dlg.m_editLots.SetWindowTextW(u"1.00");
    ASSERT_TRUE(Submit().empty());
    _st_Data2_Pos pos;
    pos.posid = 7060;
    pos.dr = 1;
    pos.symbol = u"XAUUSD";
    pos.curprice = 1930.0;
    pos.orderid = 88;
    m_dlg.OnCloseAnswer(&pos, 0);
    ASSERT_FALSE(SaveWindow(m_dlg, "closepos-success").empty());
    EXPECT_TRUE(HasInk(m_dlg, CRect(123, 25, 159, 61), background)); // icon 503
    EXPECT_FALSE(HasInk(m_dlg, CRect(20, 40, 110, 140), background));

    m_dlg.SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
    m_dlg.ShowWindow(SW_SHOW);
    Load(*AddPosition(7061, 1, 1.00, 1920.00));
    ASSERT_TRUE(Submit().empty());
    m_dlg.OnCloseAnswer(nullptr, 108);
    ASSERT_FALSE(SaveWindow(m_dlg, "closepos-failure").empty());
    EXPECT_TRUE(HasInk(m_dlg, CRect(119, 30, 151, 62), background)); // icon 501
    // The wrapped reason never leaves its box.
    EXPECT_FALSE(HasInk(m_dlg, CRect(0, 177, 462, 210), background));

    m_dlg.SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0); // back to input
    ASSERT_TRUE(Submit().empty());
    m_dlg.SendMessage(WM_TIMER, CLOSEPOS_TIMER_TIMEOUT, 0);
    ASSERT_FALSE(SaveWindow(m_dlg, "closepos-timeout").empty());
    EXPECT_TRUE(HasColour(m_dlg, CRect(40, 70, 360, 90), RGB(250, 0, 0)));
    EXPECT_TRUE(HasColour(m_dlg, CRect(40, 90, 400, 200), RGB(0, 255, 255)));
}

TEST_F(DlgPingCangTest, AThemeSwitchRepaintsTheButtonsAndThePage) {
    Push(1930.40, 1930.00, 1930.20);
    Load(*AddPosition(7080, 1, 1.00, 1920.00));
    m_dlg.ShowWindow(SW_SHOW);
    const int style = CConfig::GetInstance()->m_nStyle;
    const int theme = CColorManager::GetInstance()->m_nTheme;
    struct Case {
        int white;
        COLORREF caption;
    } cases[] = {{1, RGB(0, 0, 0)}, {0, RGB(255, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.white);
        CConfig::GetInstance()->m_nStyle = c.white;
        CColorManager::GetInstance()->m_nTheme = c.white;
        m_dlg.ApplySkin();
        PumpFor(20);
        ASSERT_FALSE(SaveWindow(m_dlg, c.white ? "closepos-input-white" : "closepos-input-dark").empty());
        EXPECT_EQ(m_dlg.m_buttonCancel.m_clrText, c.caption);
        // The page's background follows the theme without reopening the dialog.
        EXPECT_EQ(WindowPixel(m_dlg, 5, 200), CColorManager::GetInstance()->GetColor(0));
    }
    CConfig::GetInstance()->m_nStyle = style;
    CColorManager::GetInstance()->m_nTheme = theme;
}

// The batch page in both themes: the selection count in its green, a total loss whole in the batch fall colour, the
// list's prices and profits whole and legible, what the batch closed and had refused, and the page's background from
// the theme.
TEST_F(DlgPingCangBatchTest, PicturesOfTheBatchPage) {
    // A five-figure price and a six-figure loss, and what a batch closed and had refused.
    AddPosition(8006, 1, 10.0, 19779.50);
    m_dlg.OnPositionsChanged();
    m_dlg.m_batchClosed = {{u"7990", 1.0}, {u"7991", 0.5}};
    m_dlg.m_batchRefused = {{u"7992", u"价格已变动"}};
    m_dlg.ShowWindow(SW_SHOW);
    const int style = CConfig::GetInstance()->m_nStyle;
    const int theme = CColorManager::GetInstance()->m_nTheme;
    for (const int white : {0, 1}) {
        SCOPED_TRACE(white);
        UseSkin(white);
        PumpFor(50);
        ASSERT_FALSE(SaveWindow(m_dlg, white ? "closepos-batch-white" : "closepos-batch").empty());
        CRect rc;
        m_dlg.GetClientRect(&rc);
        EXPECT_EQ(rc.Width(), CDlgPingCang::kBatchWidth);
        // The count in its green, deepened on the light page until it reads.
        EXPECT_TRUE(HasColour(m_dlg, CRect(rc.right - 102, 27, rc.right - 2, 49),
                              LegibleOnFill(RGB(84, 136, 19), CColorManager::GetInstance()->GetColor(0))));
        // The total of -17848000.00 in the fall colour, deepened on the light page until it reads as a figure.
        const COLORREF fall = LegibleOnFill(RGB(250, 0, 0), CColorManager::GetInstance()->GetColor(0));
        EXPECT_GE(Contrast::Ratio(fall, CColorManager::GetInstance()->GetColor(0)), Contrast::kFigure);
        EXPECT_TRUE(HasColour(m_dlg, CRect(100, 183, 388, 203), fall));
        EXPECT_TRUE(HasInk(m_dlg, CRect(181, 183, 388, 203), CColorManager::GetInstance()->GetColor(0))); // whole
        // The band line under the range, in its grey.
        EXPECT_TRUE(HasInk(m_dlg, CRect(CDlgPingCang::kBatchBandBox), CColorManager::GetInstance()->GetColor(0)));
        EXPECT_EQ(WindowPixel(m_dlg, 5, rc.bottom - 5), CColorManager::GetInstance()->GetColor(0));
        EXPECT_TRUE(m_dlg.m_grid.IsWindowVisible());
        // Every column, the profit last, lies inside the grid.
        CRect grid;
        m_dlg.m_grid.GetClientRect(&grid);
        int columns = 0;
        for (int col = 0; col < m_dlg.m_grid.GetColumnCount(); ++col)
            columns += m_dlg.m_grid.GetColumnWidth(col);
        EXPECT_LE(columns, grid.Width());
        // Each price and profit shows whole in its column, in a colour that reads on its fill.
        CDC measure;
        ASSERT_TRUE(measure.CreateCompatibleDC(nullptr));
        for (int row = 1; row < m_dlg.m_grid.GetRowCount(); ++row)
            for (int col = 1; col < m_dlg.m_grid.GetColumnCount(); ++col) {
                CGridCellBase* cell = m_dlg.m_grid.GetCell(row, col);
                ASSERT_NE(cell, nullptr);
                EXPECT_LE(cell->GetCellExtent(&measure).cx, m_dlg.m_grid.GetColumnWidth(col) + 5)
                    << "cut: " << CStringToUtf8(cell->GetText());
            }
        EXPECT_GE(Contrast::Ratio(m_dlg.m_grid.GetItemFgColour(1, 4), m_dlg.m_grid.m_crGridBkColour),
                  Contrast::kFigure);
        // The outcome under the total.
        EXPECT_TRUE(HasInk(m_dlg, CRect(CDlgPingCang::kBatchOutcomeBox), CColorManager::GetInstance()->GetColor(0)));
    }
    CConfig::GetInstance()->m_nStyle = style;
    CColorManager::GetInstance()->m_nTheme = theme;
}

// The batch page's price band reads as the close window's does: the band of the range its closes go out with (the
// account's) around the closing price, or "价格区间(不限)" where that range is 0 (a close mode without the
// close-option switch); drawn whole (the platform's report of the run is the whole line, inside its box, short of the
// grid) in the three languages, in the page's text ink at 4.5:1 at least in both skins, and no "偏差" label beside it
// (the range input it would name is never shown).
TEST_F(DlgPingCangBatchTest, ThePriceBandReadsAsTheCloseWindowsInEveryLanguageAndSkin) {
    CDlgIndent pane;
    m_controller.m_pDlgIndent = &pane;
    m_dlg.ShowWindow(SW_SHOW);
    Push(20000.40, 20000.00, 20000.20); // the widest band a product of this table shows
    const int style = CConfig::GetInstance()->m_nStyle;
    const int theme = CColorManager::GetInstance()->m_nTheme;
    struct Case {
        int closeMode;
        bool optionOn;
        const char16_t* line[3]; // simplified, traditional, English
    } cases[] = {
        {0,
         true,
         {u"价格区间(19999.70 - 20000.30)", u"價格區間(19999.70 - 20000.30)", u"Price range (19999.70 - 20000.30)"}},
        {1, false, {u"价格区间(不限)", u"價格區間(不限)", u"Price range (any price)"}},
    };
    for (const Case& c : cases) {
        CTradeData::GetInstance()->m_settings.CloseMode = c.closeMode;
        m_controller.m_bCloseOption = c.optionOn ? 1 : 0;
        for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN})
            for (const int white : {0, 1}) {
                SCOPED_TRACE(std::to_string(c.closeMode) + " lang " + std::to_string(lang) + " skin " +
                             std::to_string(white));
                CTextRes::GetInstance()->SetLangType(lang);
                m_dlg.UpdateLang();
                UseSkin(white);
                const std::vector<DrawnTextRun> runs = PaintedRuns(m_dlg);
                const CRect box(CDlgPingCang::kBatchBandBox);
                int bands = 0;
                for (const DrawnTextRun& run : runs) {
                    EXPECT_EQ(run.text.Find(T(61521)), -1) << "a label names the range: " << CStringToUtf8(run.text);
                    CRect within;
                    if (!within.IntersectRect(CRect(run.box), box))
                        continue;
                    ++bands;
                    EXPECT_EQ(run.text, CString(c.line[lang])) << "the band reads otherwise, or cut";
                    EXPECT_EQ(CRect(run.shown), CRect(run.box));
                    EXPECT_GE(Contrast::Ratio(run.ink, run.paper), Contrast::kText) << CStringToUtf8(run.text);
                }
                EXPECT_EQ(bands, 1);
                EXPECT_LE(box.right, 390); // short of the grid
                if (lang == LANG_TYPE_BIG5) {
                    ASSERT_FALSE(SaveWindow(m_dlg, std::string("closepos-batch-band-") + (white ? "white" : "dark") +
                                                       (c.closeMode ? "-any" : "-range"))
                                     .empty());
                }
            }
        // What the band says is what the batch sends.
        const std::vector<CString> boxes = Submit();
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(m_dlg.m_sentRows.size(), 3u);
        EXPECT_EQ(m_dlg.AccountRange(), c.closeMode ? 0u : 30u);
        for (auto& [id, sent] : m_dlg.m_sentRows)
            CTradeData::GetInstance()->RemovePendingRequest(sent.nSequence);
        m_dlg.m_sentRows.clear();
    }
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
    CConfig::GetInstance()->m_nStyle = style;
    CColorManager::GetInstance()->m_nTheme = theme;
    CTradeData::GetInstance()->m_settings.CloseMode = 0;
    m_controller.m_pDlgIndent = nullptr;
}

} // namespace

// Every label of the input page names the value drawn beside it, in the three languages: each label box is read
// back from the picture as exactly the expected word, and each value box as its figure.
TEST_F(DlgPingCangTest, LabelsNameTheValuesBesideThem) {
    CFont font; // the page's label font
    CreateSongFont(font, -16, FW_BOLD, GB2312_CHARSET);
    const COLORREF text = CColorManager::GetInstance()->GetColor(112);
    const COLORREF plain = CColorManager::GetInstance()->GetColor(174);
    Push(1930.40, 1930.00, 1930.10);
    Load(*AddPosition(7090, 1, 1.00, 1930.00)); // closes at the bid it opened at: a profit of 0.00, unmoved prices
    m_dlg.ShowWindow(SW_SHOW);
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        CTextRes::GetInstance()->SetLangType(lang);
        m_dlg.UpdateLang();
        const CString product = CTradeData::GetInstance()->GetSymbolShowName("XAUUSD"); // by the name mode
        const CString range =
            Utf8ToCString(words::In(words::kPriceRange, lang)) + (lang == LANG_TYPE_EN ? u" " : u"") +
            u"(1929.70 - 1930.30)"; // the close ± 30 points; an English word and its bracket stand apart
        const struct {
            CRect box;
            CString word;
            COLORREF ink;
        } lines[] = {
            {CRect(20, 25, 320, 45), Utf8ToCString(words::In(words::kProduct, lang)) + u":  " + product, text},
            {CRect(20, 51, 112, 71), Utf8ToCString(words::In(words::kQuote, lang)) + u":  ",
             text},                                       // short of the radio
            {CRect(175, 51, 265, 71), u"1930.00", plain}, // the bid, beside its radio
            {CRect(350, 51, 440, 71), u"1930.40", plain}, // the ask
            {CRect(20, 81, 105, 101), Utf8ToCString(words::In(words::kLots, lang)), text},
            {CRect(20, 111, 620, 131), range, text},
            {CRect(22, 141, 102, 161), Utf8ToCString(words::In(words::kProfit, lang)), text},
            {CRect(107, 141, 187, 161), u"0.00", plain},
        };
        m_dlg.Invalidate();
        m_dlg.UpdateWindow();
        PumpFor(20);
        Picture p;
        ASSERT_TRUE(p.Take(m_dlg.m_hWnd, "closepos-words-lang" + std::to_string(lang)));
        for (const auto& line : lines) {
            SCOPED_TRACE(CStringToUtf8(line.word));
            EXPECT_EQ(PixelsUnlikeWord(p, line.box, line.word, &font, line.ink, kTicketLineFormat), 0);
        }
        EXPECT_EQ(CStringToUtf8(Text(m_dlg.m_editLots)), "1.00"); // the lots, beside their label
        // The direction radios stand just left of the closing price of each direction and name the trade that closes
        // at it: a buy position closes by a sell at the bid (its radio, checked, reads 卖 beside 1930.00), a sell
        // position by a buy at the ask. The bid used to read 买.
        const char* buy[] = {"买", "買", "Buy"};
        const char* sell[] = {"卖", "賣", "Sell"};
        EXPECT_EQ(CStringToUtf8(Text(m_dlg.m_radioBuy)), sell[lang]);
        EXPECT_EQ(CStringToUtf8(Text(m_dlg.m_radioSell)), buy[lang]);
        EXPECT_TRUE(m_dlg.m_radioBuy.IsChecked());
        CRect buyRadio, sellRadio;
        m_dlg.m_radioBuy.GetWindowRect(&buyRadio);
        m_dlg.m_radioSell.GetWindowRect(&sellRadio);
        m_dlg.ScreenToClient(&buyRadio);
        m_dlg.ScreenToClient(&sellRadio);
        EXPECT_LE(buyRadio.right, 175);
        EXPECT_GT(buyRadio.right, 150);
        EXPECT_LE(sellRadio.right, 350);
        EXPECT_GT(sellRadio.right, 325);
    }
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
}

// A five-figure quote on the batch page: each price whole (the run drawn is the whole price, inside its box), right
// of its radio and short of the next one, its arrow after its last digit, the row short of the grid; in both skins
// and in the English words of the radios.
TEST_F(DlgPingCangBatchTest, AFiveFigureQuoteShowsWholeBesideItsRadios) {
    m_dlg.ShowWindow(SW_SHOW);
    Push(20010.87, 20010.47, 20010.60);
    Push(20011.87, 20011.47, 20011.60); // moved up: the arrows are drawn
    const int style = CConfig::GetInstance()->m_nStyle;
    const int theme = CColorManager::GetInstance()->m_nTheme;
    for (int lang : {LANG_TYPE_BIG5, LANG_TYPE_EN})
        for (const int white : {0, 1}) {
            SCOPED_TRACE("lang " + std::to_string(lang) + " skin " + std::to_string(white));
            CTextRes::GetInstance()->SetLangType(lang);
            m_dlg.UpdateLang();
            UseSkin(white);
            const std::vector<DrawnTextRun> runs = PaintedRuns(m_dlg);
            auto rectOf = [&](CWnd& child) {
                CRect rc;
                child.GetWindowRect(&rc);
                m_dlg.ScreenToClient(&rc);
                return rc;
            };
            const CRect first = rectOf(m_dlg.m_radioBuy), second = rectOf(m_dlg.m_radioSell);
            const struct {
                const char16_t* price;
                int after;  // the right edge of the radio it stands beside
                int before; // where the next control starts
            } prices[] = {{u"20011.47", first.right, second.left}, {u"20011.87", second.right, 390}};
            const int arrow = static_cast<int>(GetTicketImages().rose->GetWidth());
            for (const auto& p : prices) {
                SCOPED_TRACE(CStringToUtf8(p.price));
                const auto whole = std::find_if(runs.begin(), runs.end(),
                                                [&](const DrawnTextRun& r) { return r.text == CString(p.price); });
                ASSERT_NE(whole, runs.end()) << "cut";
                EXPECT_EQ(CRect(whole->shown), CRect(whole->box));
                EXPECT_GE(whole->box.left, p.after);
                EXPECT_LE(whole->box.right + arrow, p.before);
                // The arrow stands right of the last digit: the image's pixels, not the price's ink, at its place.
                EXPECT_TRUE(HasInk(
                    m_dlg, CRect(whole->box.right, whole->box.top, whole->box.right + arrow + 2, whole->box.bottom),
                    CColorManager::GetInstance()->GetColor(0)));
            }
            ASSERT_FALSE(SaveWindow(m_dlg, std::string("closepos-batch-five-figures-") + (white ? "white" : "dark") +
                                               (lang == LANG_TYPE_EN ? "-en" : ""))
                             .empty());
        }
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
    CConfig::GetInstance()->m_nStyle = style;
    CColorManager::GetInstance()->m_nTheme = theme;
}

// Every word and figure the close window paints on its single and its batch page, with rows chosen and with none,
// reads at 4.5:1 at least on the page in both skins: the labels in the skin's text colour, the count of chosen
// rows in its green deepened where the page is light, the sides' words (買入, 賣出) on the page or their highlight.
TEST_F(DlgPingCangBatchTest, EveryLabelOfBothPagesReadsInBothSkins) {
    m_dlg.ShowWindow(SW_SHOW);
    const int style = CConfig::GetInstance()->m_nStyle;
    const int theme = CColorManager::GetInstance()->m_nTheme;
    for (const int white : {0, 1}) {
        UseSkin(white);
        const struct {
            const char* page;
            std::function<void()> open;
        } pages[] = {
            {"single", [&] { Load(*AddPosition(7090, 1, 1.00, 1920.00)); }},
            {"batch", [&] { m_dlg.OpenBatchClose("XAUUSD", TRUE); }},
            {"batch none chosen",
             [&] {
                 m_dlg.OnBatchSide(FALSE); // the one sell, unchosen
                 Click(1);
                 ASSERT_EQ(m_dlg.m_nSelected, 0);
             }},
        };
        for (const auto& page : pages) {
            SCOPED_TRACE(std::string(page.page) + " skin " + std::to_string(white));
            page.open();
            const std::vector<DrawnTextRun> runs = PaintedRuns(m_dlg);
            EXPECT_GT(runs.size(), 5u);
            for (const DrawnTextRun& run : runs)
                EXPECT_GE(Contrast::Ratio(run.ink, run.paper), Contrast::kFigure) << CStringToUtf8(run.text);
            // The sides' words, the one of the position on its highlight.
            for (CMySkinRadioButton* side : {&m_dlg.m_radioBuy, &m_dlg.m_radioSell}) {
                const std::vector<DrawnTextRun> words = PaintedRuns(*side);
                ASSERT_EQ(words.size(), 1u);
                const COLORREF paper = side->IsChecked() ? side->m_clrHighlight : words[0].paper;
                EXPECT_GE(Contrast::Ratio(words[0].ink, paper), Contrast::kFigure) << CStringToUtf8(words[0].text);
            }
            if (std::string(page.page) == "batch") {
                ASSERT_FALSE(
                    SaveWindow(m_dlg, white ? "closepos-batch-labels-white" : "closepos-batch-labels-dark").empty());
            }
        }
    }
    CConfig::GetInstance()->m_nStyle = style;
    CColorManager::GetInstance()->m_nTheme = theme;
}

// A large position's profit on the single close page shows whole: 10 lots of a product of 100 ounces 100.00 up make
// 100000.00, wider than the 80 pixels the page once gave it.
TEST_F(DlgPingCangTest, ASixFigureProfitShowsWhole) {
    Push(2030.40, 2030.00, 2030.10);
    Load(*AddPosition(7091, 1, 10.00, 1930.00));
    m_dlg.ShowWindow(SW_SHOW);
    const int style = CConfig::GetInstance()->m_nStyle;
    const int theme = CColorManager::GetInstance()->m_nTheme;
    for (const int white : {0, 1}) {
        SCOPED_TRACE(white);
        UseSkin(white);
        const std::vector<DrawnTextRun> runs = PaintedRuns(m_dlg);
        const auto profit =
            std::find_if(runs.begin(), runs.end(), [](const DrawnTextRun& r) { return r.text.Find(u"10000") == 0; });
        ASSERT_NE(profit, runs.end());
        EXPECT_EQ(profit->text, CString(u"100000.00"));
        EXPECT_EQ(CRect(profit->shown), CRect(profit->box));
        ASSERT_FALSE(SaveWindow(m_dlg, white ? "closepos-large-profit-white" : "closepos-large-profit-dark").empty());
    }
    CConfig::GetInstance()->m_nStyle = style;
    CColorManager::GetInstance()->m_nTheme = theme;
}

namespace {

using typed_figures::kFigures;
using typed_figures::NotANumber;
using typed_figures::Shown;

// Every figure in the lots and the range box of the close window: refused by the box's name with nothing registered,
// or taken whole and sent as that number, never as the lots or range its first characters make.
TEST_F(DlgPingCangTest, EveryBoxTakesAWholeNumberOrRefusesByName) {
    Push(1930.40, 1930.00, 1930.20);
    for (const bool lotsBox : {true, false}) {
        for (const auto& figure : kFigures) {
            SCOPED_TRACE((lotsBox ? "lots " : "range ") + Shown(figure.text));
            m_dlg.m_nState = TICKET_STATE_INPUT;
            Load(*AddPosition(7201, 1, 1.00, 1920.00));
            m_dlg.m_editLots.SetWindowTextW(lotsBox ? CString(figure.text) : CString(u"0.50"));
            m_dlg.m_editRange.SetWindowTextW(lotsBox ? CString(u"25") : CString(figure.text));
            const std::uint32_t probe = CTradeData::NextClientSequence();
            const std::vector<CString> boxes = Submit();
            const bool taken = lotsBox && figure.numberWithDecimals;
            if (taken) {
                EXPECT_TRUE(boxes.empty());
                EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_SUBMITTING);
                EXPECT_DOUBLE_EQ(m_dlg.m_order.volume, 0.50);
                m_dlg.SendMessage(WM_TIMER, CLOSEPOS_TIMER_TIMEOUT, 0);
                continue;
            }
            // An empty range keeps its own words ("Please enter a value"); every other figure is named as no number.
            const CString expected =
                !lotsBox && CString(figure.text).IsEmpty() ? T(30684) : NotANumber(lotsBox ? 61524 : 61521);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], expected);
            EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
            EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(probe + 1), nullptr);
            EXPECT_EQ(Text(lotsBox ? m_dlg.m_editLots : m_dlg.m_editRange), CString(figure.text)); // kept to mend
        }
    }
}

// The profit beside the lots is that of the lots the close would take, key by key: a figure the window would refuse,
// or more lots than the position holds, shows none ("-0.1" showed -14.00, "5" on a 1-lot position 155.00). A figure
// off the lot step is refused with the keys back in the lots, the figure selected: the next figure replaces it.
TEST_F(DlgPingCangTest, AFigureTheWindowWouldRefuseShowsNoProfitAndIsSelectedWhenRefused) {
    Push(1930.40, 1930.00, 1930.10);
    Load(*AddPosition(7092, 1, 1.00, 1920.00)); // +1000 for the lot
    m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dlg.Present();
    m_dlg.FocusInputLater();
    PumpFor(50);
    ASSERT_EQ(CWnd::GetFocus(), &m_dlg.m_editLots);
    constexpr RECT kProfitBox{107, 141, 440, 161};
    const struct {
        const char* typed;
        const char16_t* profit;
    } cases[] = {{"0.5", u"500.00"}, {"-0.1", u"---"}, {"5", u"---"},    {"0.50.01", u"---"},
                 {"0.25", u"---"},   {"0", u"---"},    {"1", u"1000.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_dlg.m_editLots.SetSel(0, -1);
        Type(c.typed);
        EXPECT_EQ(CStringToUtf8(Text(m_dlg.m_editLots)), c.typed);
        EXPECT_EQ(PaintedIn(kProfitBox), CStringToUtf8(c.profit));
    }
    // Off the step: refused, the keys back in the lots with "0.25" selected; "0.3" typed next is what goes.
    m_dlg.m_editLots.SetSel(0, -1);
    Type("0.25");
    {
        BoxCloser skinned;
        Type("\r");
        ASSERT_EQ(skinned.texts.size(), 1u);
    }
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
    ASSERT_EQ(CWnd::GetFocus(), &m_dlg.m_editLots);
    int start = -1, end = -1;
    m_dlg.m_editLots.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4) << "the refused figure is not selected";
    Type("0.3\r");
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_SUBMITTING);
    EXPECT_DOUBLE_EQ(m_dlg.m_order.volume, 0.3);
    m_dlg.SendMessage(WM_TIMER, CLOSEPOS_TIMER_TIMEOUT, 0);
}

// Every figure typed into a row's lots cell of the batch page: refused by the box's name with the row's lots put
// back and nothing sent, or taken whole.
TEST_F(DlgPingCangBatchTest, TheLotsCellTakesAWholeNumberOrRefusesByName) {
    for (const auto& figure : kFigures) {
        SCOPED_TRACE(Shown(figure.text));
        m_dlg.m_grid.SetItemText(2, 2, figure.text);
        const std::vector<CString> boxes = WithBoxes([&] {
            EndEdit(2, 2);
        });
        if (figure.numberWithDecimals) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(m_dlg.m_grid.GetItemText(2, 2), CString(u"0.50"));
            EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"2.00"));
            m_dlg.m_grid.SetItemText(2, 2, u"2.00");
            m_dlg.OnCellEdited(2, 2);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], NotANumber(61524));
        EXPECT_EQ(m_dlg.m_grid.GetItemText(2, 2), CString(u"2.00"));
        EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"3.50"));
    }
    EXPECT_TRUE(m_dlg.m_sentRows.empty());
}

// Each malformed figure typed key by key into the first row's lots at the window's opening and Enter: the editor
// keeps every key, so the figure is refused by the lots' name and nothing is sent. The editor used to drop the keys it
// did not take and send the rest: "0,5" closed 5 lots, "1e2" 12, "-0.1" 0.1, "0.5abc" 0.5; an empty cell's refusal
// came after its Enter had sent the whole row.
TEST_F(DlgPingCangBatchTest, MalformedLotsTypedIntoTheRowAreRefusedAndNothingIsSent) {
    CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
    // "0" and Backspace: the cell emptied.
    const char* const typed[] = {"0,5", "1e2", "0x10", "-0.1", "0.5abc", "0.50.01", "0\b"};
    for (const char* figure : typed) {
        SCOPED_TRACE(figure);
        OpenWithTheKeys();
        ASSERT_EQ(CWnd::GetFocus(), &grid);
        {
            BoxCloser skinned;
            Type(figure);
            CWnd* editor = grid.GetDlgItem(IDC_GRID_INPLACE_EDIT);
            ASSERT_NE(editor, nullptr) << "the keys opened no editor on the first row's lots";
            const std::string kept = std::string(figure) == "0\b" ? "" : figure;
            EXPECT_EQ(Text(*editor), CString(kept.c_str())) << "the editor did not keep every key";
            Type("\r");
            ASSERT_EQ(skinned.texts.size(), 1u) << "no refusal";
            EXPECT_EQ(skinned.texts[0], NotANumber(61524));
        }
        PumpFor(50);
        EXPECT_TRUE(m_dlg.m_sentRows.empty()) << "a refused figure sent the batch";
        EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
        EXPECT_EQ(grid.GetItemText(1, 2), CString(u"1.00"));
    }
}

// The rows change while the first row's lots are typed: a pending order fills (a new position of the product and
// side), a stop closes another row. The figure stays in its editor; the Enter that ends the edit shows the new rows
// and sends nothing; the next Enter sends the rows shown, the typed lots kept. Enter sent at once, the new position
// with them: the platform closed a position the window never showed. A change the rows do not show (another
// product's fill, a stop moved on a row) leaves Enter to send.
TEST_F(DlgPingCangBatchTest, RowsChangingWhileLotsAreTypedAreShownAndEnterSendsNothing) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<const char16_t*> rows; // the rows shown after the first Enter
        bool sent;                         // the first Enter sends
    } cases[] = {
        {"a pending order fills",
         [&] { AddPosition(8006, 1, 3.0, 1931.00); },
         {u"8001", u"8002", u"8003", u"8006"},
         false},
        {"a stop closes a row",
         [&] { CTradeData::GetInstance()->RemovePositionObject(u"8003"); },
         {u"8001", u"8002"},
         false},
        {"another product's order fills",
         [&] { AddPosition(8007, 1, 1.0, 24.000, m_pSilver); },
         {u"8001", u"8002", u"8003"},
         true},
        {"a stop moved on a row",
         [&] {
             ZEP4_CHICANG_INDENT moved = *CTradeData::GetInstance()->FindPositionObject(u"8002");
             moved.stoploss = 1900.00;
             CTradeData::GetInstance()->UpdatePositionObject(moved);
         },
         {u"8001", u"8002", u"8003"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTradeData::GetInstance()->RemovePositionObject(u"8006");
        CTradeData::GetInstance()->RemovePositionObject(u"8007");
        if (!CTradeData::GetInstance()->FindPositionObject(u"8003"))
            AddPosition(8003, 1, 0.5, 1940.00);
        m_dlg.m_sentRows.clear();
        m_dlg.OpenBatchClose("XAUUSD", TRUE);
        OpenWithTheKeys();
        CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
        Type("0.");
        CWnd* editor = grid.GetDlgItem(IDC_GRID_INPLACE_EDIT);
        ASSERT_NE(editor, nullptr);
        c.change();
        m_dlg.OnPositionsChanged();
        PumpFor(50);
        ASSERT_EQ(grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), editor) << "the change closed the editor";
        Type("5");
        EXPECT_EQ(Text(*editor), CString(u"0.5"));
        {
            BoxCloser skinned;
            Type("\r");
            EXPECT_TRUE(skinned.texts.empty());
        }
        std::vector<CString> shown;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            shown.push_back(grid.GetItemText(row, 1));
        EXPECT_EQ(shown, std::vector<CString>(c.rows.begin(), c.rows.end()));
        EXPECT_EQ(grid.GetItemText(1, 2), CString(u"0.50")) << "the typed figure was lost";
        if (c.sent) {
            EXPECT_EQ(m_dlg.m_sentRows.size(), 3u);
            EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8001"].dLots, 0.5);
            continue;
        }
        ASSERT_TRUE(m_dlg.m_sentRows.empty()) << "Enter sent rows the window had not shown";
        // The rows are seen now: Enter sends them as shown, the new one chosen as every row is at first.
        ASSERT_EQ(CWnd::GetFocus(), &grid);
        Type("\r");
        ASSERT_EQ(m_dlg.m_sentRows.size(), c.rows.size());
        EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8001"].dLots, 0.5);
        for (const char16_t* id : c.rows)
            EXPECT_TRUE(m_dlg.m_sentRows.count(id)) << CStringToUtf8(id);
    }
    for (const auto& [id, sent] : m_dlg.m_sentRows)
        CTradeData::GetInstance()->RemovePendingRequest(sent.nSequence);
}

// The same with the window's button: a click on it while the figure is in its editor and the rows changed under it
// shows the new rows and sends nothing; the next click sends the rows shown with the figure typed. A click with
// nothing changed sends the figure in the editor, never the row's lots it replaces.
TEST_F(DlgPingCangBatchTest, TheButtonPressedOnRowsThatChangedUnderTheEditSendsNothing) {
    const auto clickSubmit = [&] {
        CRect button;
        m_dlg.m_buttonSubmit.GetWindowRect(&button);
        const std::vector<CString> boxes = WithBoxes([&] {
            SimulateMouseInput(WM_MOUSEMOVE, button.CenterPoint());
            SimulateMouseInput(WM_LBUTTONDOWN, button.CenterPoint());
            PumpFor(30);
            SimulateMouseInput(WM_LBUTTONUP, button.CenterPoint());
            PumpFor(100);
        });
        EXPECT_TRUE(boxes.empty()) << CStringToUtf8(boxes.empty() ? CString() : boxes[0]);
    };
    OpenWithTheKeys();
    CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
    Type("0.5");
    ASSERT_NE(grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), nullptr);
    AddPosition(8006, 1, 3.0, 1931.00);
    m_dlg.OnPositionsChanged();
    clickSubmit();
    EXPECT_TRUE(m_dlg.m_sentRows.empty()) << "the click sent rows the window had not shown";
    ASSERT_EQ(grid.GetRowCount(), 5) << "the new row is not shown";
    EXPECT_EQ(grid.GetItemText(1, 2), CString(u"0.50"));
    clickSubmit();
    ASSERT_EQ(m_dlg.m_sentRows.size(), 4u);
    EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8001"].dLots, 0.5);
    for (const auto& [id, sent] : m_dlg.m_sentRows)
        CTradeData::GetInstance()->RemovePendingRequest(sent.nSequence);
    m_dlg.m_sentRows.clear();
    // Nothing changed: the click takes the figure in the editor.
    m_dlg.OpenBatchClose("XAUUSD", TRUE);
    OpenWithTheKeys();
    Type("0.3");
    ASSERT_NE(grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), nullptr);
    clickSubmit();
    ASSERT_EQ(m_dlg.m_sentRows.size(), 4u);
    EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8001"].dLots, 0.3) << "the click sent the row's lots, not the figure typed";
    for (const auto& [id, sent] : m_dlg.m_sentRows)
        CTradeData::GetInstance()->RemovePendingRequest(sent.nSequence);
}

// A position comes after Enter ended the edit but before the send: the send closes the rows the window showed when
// Enter was pressed, and the new row waits on the page for the trader.
TEST_F(DlgPingCangBatchTest, APositionComingAfterEnterIsNotSentWithTheBatch) {
    OpenWithTheKeys();
    CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
    Type("0.5");
    CWnd* editor = grid.GetDlgItem(IDC_GRID_INPLACE_EDIT);
    ASSERT_NE(editor, nullptr);
    MSG enter{editor->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    ASSERT_TRUE(static_cast<CWnd&>(m_dlg).PreTranslateMessage(&enter));
    // The fill's position event, handled before the edit's figure and the send.
    AddPosition(8006, 1, 3.0, 1931.00);
    m_dlg.OnPositionsChanged();
    PumpFor(100);
    ASSERT_EQ(m_dlg.m_sentRows.size(), 3u) << "the rows shown at Enter were not sent";
    EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8001"].dLots, 0.5);
    EXPECT_FALSE(m_dlg.m_sentRows.count(u"8006")) << "a position the window never showed was closed";
    EXPECT_EQ(grid.GetItemText(grid.GetRowCount() - 1, 1), CString(u"8006"));
    for (const auto& [id, sent] : m_dlg.m_sentRows)
        CTradeData::GetInstance()->RemovePendingRequest(sent.nSequence);
}

// With two rows chosen, the lots box and the profit follow the figure typed into the first row, key by key: the
// totals Enter closes. A figure the row would refuse (off the lot step, above its lots, no number) shows no totals.
// The lots box read 0.08 and the profit both rows' whole while Enter closed 0.04.
TEST_F(DlgPingCangBatchTest, TheTotalsFollowTheFigureTypedIntoARow) {
    OpenWithTheKeys();
    Click(3); // 8001 (1 lot, +1000) and 8002 (2 lots, +1000) chosen
    constexpr RECT kProfitBox{100, 183, 388, 203};
    ASSERT_EQ(Text(m_dlg.m_editLots), CString(u"3.00"));
    ASSERT_EQ(PaintedIn(kProfitBox), "2000.00");
    struct Case {
        const char* typed;
        const char16_t* lots;   // the lots box
        const char16_t* profit; // the page's profit
        const char16_t* row;    // the first row's profit
    } cases[] = {
        {"0.3", u"2.30", u"1300.00", u"300.00"}, {"0.25", u"", u"---", u""}, {"5", u"", u"---", u""},
        {"0.50.01", u"", u"---", u""},           {"0,5", u"", u"---", u""},  {"1", u"3.00", u"2000.00", u"1000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        ASSERT_NE(m_dlg.m_grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), nullptr);
        EXPECT_EQ(CStringToUtf8(Text(m_dlg.m_editLots)), CStringToUtf8(c.lots));
        EXPECT_EQ(PaintedIn(kProfitBox), CStringToUtf8(c.profit));
        EXPECT_EQ(CStringToUtf8(m_dlg.m_grid.GetItemText(1, 4)), CStringToUtf8(c.row));
        Type("\x1b"); // Esc: the row's own lots again
        ASSERT_EQ(m_dlg.m_grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), nullptr);
        EXPECT_EQ(Text(m_dlg.m_editLots), CString(u"3.00"));
        EXPECT_EQ(PaintedIn(kProfitBox), "2000.00");
    }
    // Enter closes what the totals showed.
    Type("0.3");
    Type("\r");
    ASSERT_EQ(m_dlg.m_sentRows.size(), 2u);
    EXPECT_DOUBLE_EQ(m_dlg.m_sentRows[u"8001"].dLots + m_dlg.m_sentRows[u"8002"].dLots, 2.3);
    for (const auto& [id, sent] : m_dlg.m_sentRows)
        CTradeData::GetInstance()->RemovePendingRequest(sent.nSequence);
}

// The product boxes name each product as the quote list does, in the interface's language, after a switch too; the
// rows and the closes keep to the product's code.
TEST_F(DlgPingCangBatchTest, TheProductBoxesNameTheProductsInTheInterfacesLanguage) {
    const char16_t* gold[3] = {u"现货黄金", u"現貨黃金", u"Spot Gold"};
    AddDictSymbol(static_cast<int>(m_pGold->nCodeId), u"XAU", 2, 1, gold[0]);
    SymbolInfo& info = *CData::GetInstance()->m_dict.m_mapSymbols[static_cast<int>(m_pGold->nCodeId)];
    SetWide(info.szNameBig5, gold[1]);
    SetWide(info.szNameEn, gold[2]);
    const int language = CLangPublic::GetInstance()->m_nLangType;
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        CLangPublic::GetInstance()->m_nLangType = lang;
        CTextRes::GetInstance()->SetLangType(lang);
        m_dlg.UpdateLang();
        for (CComboBox* box : {&m_dlg.m_comboBatchProduct, &m_dlg.m_comboProduct}) {
            ASSERT_GE(box->GetCurSel(), 0);
            CString name;
            box->GetLBText(box->GetCurSel(), name);
            EXPECT_EQ(name, CString(gold[lang])) << "the box names the product by its code";
        }
        EXPECT_EQ(m_dlg.m_strBatchCode, "XAUUSD");
        EXPECT_EQ(m_dlg.m_grid.GetRowCount(), 4);
    }
    CLangPublic::GetInstance()->m_nLangType = language;
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
    // Silver chosen by its entry: its rows.
    const int silver = 1 - m_dlg.m_comboBatchProduct.GetCurSel();
    m_dlg.m_comboBatchProduct.SetCurSel(silver);
    m_dlg.OnBatchProductChange();
    EXPECT_EQ(m_dlg.m_strBatchCode, "XAGUSD");
    ASSERT_EQ(m_dlg.m_grid.GetRowCount(), 2);
    EXPECT_EQ(m_dlg.m_grid.GetItemText(1, 1), CString(u"8005"));
}

// What a batch closed and had refused is told in the order of the position numbers, whatever order the answers came
// in (text order put #11 before #2), and belongs to its product's page: silver chosen shows none of gold's closes.
TEST_F(DlgPingCangBatchTest, TheOutcomeListsPositionsByNumberOnItsProductsPage) {
    m_dlg.m_batchClosed = {{u"12", 0.10}, {u"2", 0.20}, {u"11", 0.30}, {u"1", 0.40}};
    m_dlg.m_batchRefused = {{u"20", u"价格已变动"}, {u"3", u"价格已变动"}};
    const CString told = m_dlg.BatchOutcomeText();
    const std::vector<int> at = {told.Find(u"#1 "), told.Find(u"#2 "), told.Find(u"#11 "), told.Find(u"#12 ")};
    for (std::size_t i = 0; i < at.size(); ++i)
        ASSERT_GE(at[i], 0) << CStringToUtf8(told);
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << CStringToUtf8(told);
    EXPECT_LT(told.Find(u"#3 "), told.Find(u"#20 ")) << CStringToUtf8(told);
    // The same product chosen again keeps it; another product's page tells nothing of it.
    m_dlg.OnBatchProductChange();
    EXPECT_EQ(m_dlg.BatchOutcomeText(), told);
    m_dlg.m_comboBatchProduct.SetCurSel(1 - m_dlg.m_comboBatchProduct.GetCurSel());
    m_dlg.OnBatchProductChange();
    EXPECT_EQ(m_dlg.m_strBatchCode, "XAGUSD");
    EXPECT_TRUE(m_dlg.BatchOutcomeText().IsEmpty()) << CStringToUtf8(m_dlg.BatchOutcomeText());
}

// The position of the row being edited closes (its stop reached) while its lots are typed: Enter sends nothing, and the
// rows shown anew no longer hold it. Enter sent the other rows whole, dropping the figure typed.
TEST_F(DlgPingCangBatchTest, TheEditedRowsPositionClosingSendsNothingOnEnter) {
    OpenWithTheKeys();
    CtrlDll::CGridCtrl2& grid = m_dlg.m_grid;
    ASSERT_EQ(grid.GetItemText(1, 1), CString(u"8001"));
    Type("0.5");
    ASSERT_NE(grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), nullptr);
    CTradeData::GetInstance()->RemovePositionObject(u"8001");
    m_dlg.OnPositionsChanged();
    PumpFor(50);
    {
        BoxCloser skinned;
        Type("\r");
    }
    PumpFor(50);
    EXPECT_TRUE(m_dlg.m_sentRows.empty()) << "Enter sent the rows left after the edited one closed";
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(1, 1), CString(u"8002"));
}

// While it lives: the first skinned box that comes runs the action (what the window gets while the box shows), then
// is closed.
class WhileABoxShows : public SkinnedBoxClicker {
public:
    explicit WhileABoxShows(std::function<void()> action) : m_action(std::move(action)) {}

protected:
    void Look(CDlgMessage&) override {
        if (m_action) {
            const std::function<void()> action = std::move(m_action);
            m_action = nullptr;
            action();
        }
    }
    void Answer(CDlgMessage& box) override { box.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }

private:
    std::function<void()> m_action;
};

// "0,5" typed into the first row; while its refusal shows, the window gets 确定's release (its message, also one still
// waiting as the box closes), Enter as the loop hands it and its OK: none of them sends, nor does anything once the box
// is closed; the row's lots are put back, selected with the keys. The release landing on the box sent the row's whole
// lots once the box was closed.
TEST_F(DlgPingCangBatchTest, NothingTheWindowGetsWhileItsRefusalShowsSends) {
    OpenWithTheKeys();
    Type("0,5");
    ASSERT_NE(m_dlg.m_grid.GetDlgItem(IDC_GRID_INPLACE_EDIT), nullptr);
    {
        WhileABoxShows presses([&] {
            m_dlg.SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
            m_dlg.PostMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
            PressEnter();
            m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PumpFor(100); // handled while the box shows
            // 确定's release posted just before the box closes: handled, if at all, once it is gone.
            m_dlg.PostMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
        });
        m_dlg.m_grid.SetFocus(); // as 确定's press ends the edit
        PumpFor(300);
        ASSERT_EQ(presses.texts.size(), 1u) << "no refusal, or more than one";
        EXPECT_EQ(presses.texts[0], NotANumber(61524));
    }
    PumpFor(200);
    EXPECT_TRUE(m_dlg.m_sentRows.empty()) << "a press or a message while the refusal showed sent the batch";
    EXPECT_FALSE(m_dlg.m_bRefusing);
    EXPECT_EQ(m_dlg.m_grid.GetItemText(1, 2), CString(u"1.00"));
    EXPECT_EQ(CWnd::GetFocus(), &m_dlg.m_grid);
    EXPECT_EQ(m_dlg.m_grid.GetFocusCell().row, 1);
    EXPECT_EQ(m_dlg.m_grid.GetFocusCell().col, 2);
    // The window sends again once the refusal is over.
    ASSERT_TRUE(Submit().empty());
    EXPECT_EQ(m_dlg.m_sentRows.size(), 3u);
    for (const auto& [id, sent] : m_dlg.m_sentRows)
        CTradeData::GetInstance()->RemovePendingRequest(sent.nSequence);
}

// A figure kept through a rebuild is judged again at the send against its row's lots then: 0.80 taken for 8001's one
// lot, the position left with 0.50 (a part closed elsewhere), the send refuses it by name and sends nothing.
TEST_F(DlgPingCangBatchTest, AFigureKeptThroughARebuildIsJudgedAgainstTheRowsNewLots) {
    m_dlg.m_grid.SetItemText(1, 2, u"0.80");
    ASSERT_TRUE(WithBoxes([&] { EndEdit(1, 2); }).empty());
    ZEP4_CHICANG_INDENT smaller = *CTradeData::GetInstance()->FindPositionObject(u"8001");
    smaller.volume = 0.5;
    CTradeData::GetInstance()->UpdatePositionObject(smaller);
    m_dlg.OnPositionsChanged();
    ASSERT_EQ(m_dlg.m_grid.GetItemText(1, 2), CString(u"0.80")) << "the figure was not kept";
    const std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], T(31348));
    EXPECT_TRUE(m_dlg.m_sentRows.empty());
}

// The batch's outcome breaks its lines between the positions it names only: each "#id lots手" reads whole on its line,
// never a 手 at a line's start.
TEST_F(DlgPingCangBatchTest, TheOutcomeKeepsEachPositionWholeOnItsLine) {
    m_dlg.ShowWindow(SW_SHOW);
    for (std::uint32_t id = 7990; id < 8002; ++id)
        m_dlg.m_batchClosed.emplace_back(CString(std::to_string(id).c_str()), 0.05 * (id % 3 + 1));
    m_dlg.m_batchRefused = {{u"7980", u"价格已变动"}};
    const CRect box(CDlgPingCang::kBatchOutcomeBox);
    int lines = 0, named = 0;
    for (const DrawnTextRun& run : PaintedRuns(m_dlg)) {
        CRect within;
        if (!within.IntersectRect(CRect(run.box), box))
            continue;
        ++lines;
        SCOPED_TRACE(CStringToUtf8(run.text));
        EXPECT_NE(run.text.Left(1), CString(u"手"));
        // Each closed position's item, from its # to the next comma or the line's end, ends with its 手.
        int lots = 0;
        for (int at = run.text.Find(u'#'); at >= 0; at = run.text.Find(u'#', at + 1)) {
            const int comma = run.text.Find(u',', at);
            const CString item = CString(run.text.Mid(at, comma < 0 ? run.text.GetLength() - at : comma - at)).Trim();
            if (item.Find(u"价格") >= 0)
                continue; // the refused one names its reason
            EXPECT_EQ(item.Right(1), CString(u"手")) << "a position's lots went to another line: " << CStringToUtf8(item);
            ++lots;
        }
        named += lots;
    }
    EXPECT_GT(lines, 1);
    EXPECT_GE(named, 4); // the lines the box shows; the rest scroll
}

} // namespace

namespace {
// Hides the close window while its refusal shows, as a trade drop does, then closes the refusal.
class DropDuringRefusal : public CWnd {
public:
    explicit DropDuringRefusal(CWnd& window) : m_window(window) {
        CreateEx(0, nullptr, u"drop during refusal", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~DropDuringRefusal() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int refusals = 0;

protected:
    void OnTimer(UINT_PTR) override {
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            ++refusals;
            m_window.ShowWindow(SW_HIDE);
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }

private:
    CWnd& m_window;
};
} // namespace

// The close window's refusal while a trade drop hides the window: once the refusal closes, the keys are in no box of
// the hidden window and a window that shows is active, so the hot keys (F4) act; the figure refused is sent nowhere.
TEST_F(DlgPingCangTest, ARefusalDuringATradeDropGivesNoKeysToTheHiddenWindow) {
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, nullptr, u"main window", WS_POPUP | WS_VISIBLE, CRect(600, 100, 900, 300), nullptr, 0));
    Push(1930.40, 1930.00, 1930.10);
    Load(*AddPosition(7093, 1, 1.00, 1920.00));
    m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dlg.Present();
    m_dlg.FocusInputLater();
    PumpFor(50);
    ASSERT_EQ(CWnd::GetFocus(), &m_dlg.m_editLots);
    for (const char* figure : {"0.25", "0,5"}) { // off the lot step; no number
        SCOPED_TRACE(figure);
        m_dlg.ShowWindow(SW_SHOW);
        m_dlg.SetActiveWindow();
        m_dlg.m_editLots.SetFocus();
        m_dlg.m_editLots.SetSel(0, -1);
        Type(figure);
        const std::uint32_t probe = CTradeData::NextClientSequence();
        {
            DropDuringRefusal drop(m_dlg);
            Type("\r");
            PumpFor(100);
            ASSERT_EQ(drop.refusals, 1);
        }
        EXPECT_FALSE(m_dlg.IsWindowVisible());
        CWnd* focus = CWnd::GetFocus();
        EXPECT_FALSE(focus && (focus == &m_dlg || m_dlg.IsChild(focus))) << "the keys went to the hidden window";
        EXPECT_EQ(CWnd::GetActiveWindow(), &main) << "no window that shows took the keys";
        EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(probe + 1), nullptr) << "the refused figure was sent";
    }
    main.DestroyWindow();
}
