#include "frame/QDStatusBar.h"

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "core/Config.h"
#include "frame/MainFrame.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/DrawnText.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/TradeTestSupport.h"
#include "support/Contrast.h"
#include "support/Snapshot.h"
#include "trading/TradeMessageCenter.h"

namespace {

// A bar on its own top-level window, counting the dialogs and the tip it would open.
class TestBar : public CQDStatusBar {
public:
    int speedTests = 0;
    int disclaimers = 0;
    int netTips = 0;

protected:
    void OpenSpeedTest() override { ++speedTests; }
    void OpenDisclaimer() override { ++disclaimers; }
    void ShowNetTip() override { ++netTips; }
};

// The colour manager loads its bitmaps once, maybe before a test registered the resource pictures: the status-bar
// background of both themes is loaded here again.
void LoadBarBackgrounds() {
    CColorManager* colours = CColorManager::GetInstance();
    const int theme = colours->m_nTheme;
    for (const auto& [t, id] : {std::pair{0, 483u}, std::pair{1, 423u}}) {
        colours->m_nTheme = t;
        if (!colours->GetGdiObject(0)->GetSafeHandle())
            colours->GetGdiObject(0)->LoadBitmap(id);
    }
    colours->m_nTheme = theme;
}

struct BarHost {
    CWnd host;
    TestBar bar;
    explicit BarHost(int width) {
        UseProgramTexts();
        RegisterResourceImages();
        LoadBarBackgrounds();
        host.CreateEx(0, nullptr, u"bar host", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, CQDStatusBar::kHeight),
                      nullptr, 0);
        bar.Create(&host);
        bar.Init();
        bar.MoveWindow(0, 0, width, CQDStatusBar::kHeight);
        PumpFor(20);
    }
    ~BarHost() {
        if (bar.m_hWnd)
            bar.DestroyWindow();
        host.DestroyWindow();
    }
    BarHost(const BarHost&) = delete;
    BarHost& operator=(const BarHost&) = delete;
};

struct Shown {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    COLORREF At(int x, int y) const {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels inside rc that differ from the pixel at its left end's middle.
    int InkIn(const CRect& rc, COLORREF background) const {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += At(x, y) != background;
        return n;
    }
};

Shown Capture(CWnd& wnd, const std::string& name) {
    wnd.Invalidate();
    PumpFor(30);
    Shown s;
    CaptureWindowPixels(wnd.m_hWnd, s.pixels, s.width, s.height);
    if (!name.empty())
        SaveSnapshot(name, s.width, s.height, s.pixels.data(), s.width * 4);
    return s;
}

void SetConnection(int loginFlag, int tradeState, int marketState) {
    CState* state = CState::GetInstance();
    state->m_nTradeLoginFlag = loginFlag;
    state->m_nTradeDataState = tradeState;
    state->m_nMarketState = marketState;
}

// Four panes: the stretching message area, the 20 px connection icon, the clock as wide as a written time and the
// time-zone box (at least 132 px, as wide as its longest name needs); the bar is 30 px high.
TEST(StatusBar, FourPanes) {
    UseProgramTexts();
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 700)));
    CQDStatusBar& bar = frame->GetStatusBar();
    ASSERT_EQ(bar.GetCount(), 4);
    struct Pane {
        UINT id;
        UINT style;
        int width; // -1: measured
    };
    const Pane panes[] = {{0, CStatusBar::SBPS_STRETCH, 0},
                          {4007, CStatusBar::SBPS_NORMAL, 20},
                          {4006, CStatusBar::SBPS_NORMAL, -1},
                          {4030, CStatusBar::SBPS_NORMAL, bar.GetZonePaneWidth()}};
    EXPECT_GE(bar.GetZonePaneWidth(), CQDStatusBar::kZonePaneWidth);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        UINT id = 0, style = 0;
        int width = 0;
        bar.GetPaneInfo(i, id, style, width);
        EXPECT_EQ(id, panes[i].id);
        EXPECT_EQ(style, panes[i].style);
        if (panes[i].width >= 0)
            EXPECT_EQ(width, panes[i].width);
        else
            EXPECT_GT(width, 60);
    }
    CRect rc;
    bar.GetClientRect(&rc);
    EXPECT_EQ(rc.Height(), CQDStatusBar::kHeight);
    frame->DestroyWindow();
}

// The page name of WM_USER+10 (the latest page in either Chinese spelling shows as text 4630), and the language
// change that renames the two system pages.
TEST(StatusBar, PageNames) {
    BarHost h(900);
    struct Case {
        const char16_t* sent;
        WPARAM code; // then a data notification (0: none)
        CString shown;
    };
    const Case cases[] = {{u"最新页面", 0, LoadResText(4630)},
                          {u"最新頁面", 0, LoadResText(4630)},
                          {u"我的页面", 0, CString(u"我的页面")},
                          {u"", 0, CString()},
                          {u"系统页面（竖）", 23, LoadResText(7156)},
                          {u"系統頁面（豎）", 23, LoadResText(7156)},
                          {u"系统页面（横）", 23, LoadResText(7154)},
                          {u"系統頁面（橫）", 23, LoadResText(7154)},
                          {u"系统页面（横）", 16, CString(u"系统页面（横）")},
                          {u"我的页面", 23, CString(u"我的页面")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.sent)));
        h.bar.SendMessage(WM_STATUSBAR_PAGE_NAME, 0, reinterpret_cast<LPARAM>(c.sent));
        if (c.code) {
            EXPECT_EQ(h.bar.SendMessage(WM_USER + 1, c.code, 0), 1);
        }
        EXPECT_EQ(h.bar.GetPageName(), c.shown);
    }
}

// The bar's areas follow the panes (a bar wide enough that nothing gives way): the message area up to 267 px before
// the end of pane 0, the client text and the link at its right end, the icon at pane 1's left, the clock over pane 2
// and the grip in the last 10 px.
TEST(StatusBar, AreasFollowThePanes) {
    BarHost h(1280);
    ASSERT_EQ(h.bar.GetLayoutStage(), CQDStatusBar::kStageWide);
    CRect pane0, pane1, pane2, pane3;
    h.bar.GetItemRect(0, &pane0);
    h.bar.GetItemRect(1, &pane1);
    h.bar.GetItemRect(2, &pane2);
    h.bar.GetItemRect(3, &pane3);
    const int w0 = pane0.Width();
    struct Case {
        CQDStatusBar::Area area;
        CRect rect;
    };
    const Case cases[] = {{CQDStatusBar::kMessageIcon, CRect(14, 9, 26, 21)},
                          {CQDStatusBar::kMessageTime, CRect(42, 0, 172, 30)},
                          {CQDStatusBar::kMessageText, CRect(172, 0, w0 - 267, 30)},
                          {CQDStatusBar::kClientText, CRect(w0 - 200, 0, w0, 30)},
                          {CQDStatusBar::kLink, CRect(w0 - 70, 0, w0 - 10, 30)},
                          {CQDStatusBar::kConnection, CRect(pane1.left, 0, pane1.left + 18, 30)},
                          {CQDStatusBar::kClock, pane2},
                          {CQDStatusBar::kZoneBox, CRect(pane3.left, 5, 1270, 29)},
                          {CQDStatusBar::kGrip, CRect(1270, 0, 1280, 30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        EXPECT_EQ(h.bar.GetAreaRect(c.area), c.rect);
    }
}

// The clock in the display time zone: server time at GMT+0, eight hours later at GMT+8; all fields 0 before the
// trade clock is set.
TEST(StatusBar, ClockInTheDisplayZone) {
    ProgramFolderLock lock; // the zone is saved in the user's settings
    const int before = GetDisplayTimeZone();
    const std::int64_t t = 1765800000; // 2025-12-15 12:00:00 UTC
    struct Case {
        int zone;
        std::int64_t time;
        const char16_t* shown;
    };
    const Case cases[] = {{0, t, u"2025-12-15 12:00:00"},
                          {8, t, u"2025-12-15 20:00:00"},
                          {-5, t, u"2025-12-15 07:00:00"},
                          {12, t + 43200, u"2025-12-16 12:00:00"},
                          {8, 0, u"00-00-00 00:00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        SetDisplayTimeZone(c.zone);
        EXPECT_EQ(CQDStatusBar::FormatClock(c.time), CString(c.shown));
    }
    SetDisplayTimeZone(before);
}

// The connection icon's rule and the tip of data codes 18 and 21.
TEST(StatusBar, ConnectionStateAndTip) {
    BarHost h(900);
    struct Case {
        int login;
        int trade;
        BOOL good;
    };
    const Case cases[] = {{2, NET_STATE_CONNECTED, TRUE},     {1, NET_STATE_RECONNECTED, TRUE},
                          {0, NET_STATE_CONNECTED, FALSE},    {2, NET_STATE_DISCONNECTED, FALSE},
                          {2, NET_STATE_FAILED, FALSE},       {2, NET_STATE_NONE, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.login << "/" << c.trade);
        SetConnection(c.login, c.trade, NET_STATE_CONNECTED);
        EXPECT_EQ(CQDStatusBar::IsConnectionGood(), c.good);
        for (const WPARAM code : {STATE_CODE_NET_STATE, STATE_CODE_TRADE_LOGIN}) {
            h.bar.SendMessage(WM_USER + 1, code, 0);
            EXPECT_EQ(h.bar.GetConnectionTipText(), c.good ? 4623u : 4626u);
        }
    }
    SetConnection(0, NET_STATE_NONE, NET_STATE_NONE);
}

// A click on the connection icon opens the speed test, one on the link the disclaimer, elsewhere nothing; the hand
// cursor and the hover colour follow the link; a move over the icon while either server is down shows the tip.
TEST(StatusBar, MouseOverTheIconAndTheLink) {
    BarHost h(900);
    const CPoint icon = h.bar.GetAreaRect(CQDStatusBar::kConnection).CenterPoint();
    const CPoint link = h.bar.GetAreaRect(CQDStatusBar::kLink).CenterPoint();
    const CPoint clock = h.bar.GetAreaRect(CQDStatusBar::kClock).CenterPoint();
    struct Click {
        CPoint at;
        int speedTests;
        int disclaimers;
    };
    const Click clicks[] = {{icon, 1, 0}, {link, 1, 1}, {clock, 1, 1}};
    for (const Click& c : clicks) {
        h.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
        h.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
        EXPECT_EQ(h.bar.speedTests, c.speedTests);
        EXPECT_EQ(h.bar.disclaimers, c.disclaimers);
    }

    h.bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(link.x, link.y));
    EXPECT_TRUE(h.bar.IsLinkHovered());
    h.bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(clock.x, clock.y));
    EXPECT_FALSE(h.bar.IsLinkHovered());
    h.bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(link.x, link.y));
    h.bar.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(h.bar.IsLinkHovered());

    struct Tip {
        int login;
        int trade;
        int market;
        int shown;
    };
    const Tip tips[] = {{2, NET_STATE_CONNECTED, NET_STATE_CONNECTED, 0},
                        {2, NET_STATE_CONNECTED, NET_STATE_DISCONNECTED, 1},
                        {2, NET_STATE_FAILED, NET_STATE_RECONNECTED, 1},
                        {0, NET_STATE_CONNECTED, NET_STATE_CONNECTED, 1}};
    for (const Tip& t : tips) {
        SCOPED_TRACE(testing::Message() << t.login << "/" << t.trade << "/" << t.market);
        SetConnection(t.login, t.trade, t.market);
        const int before = h.bar.netTips;
        h.bar.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(icon.x, icon.y));
        h.bar.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(clock.x, clock.y)); // not over the icon: no tip
        PumpFor(20);
        EXPECT_EQ(h.bar.netTips - before, t.shown);
    }
    SetConnection(0, NET_STATE_NONE, NET_STATE_NONE);
}

class StatusBarMessages : public TradeSideTest {};

// A trade-event record shows its time and the text of the language; in product-name mode 2 or the English interface a
// text beginning with the product's Chinese name begins with its language-2 name instead, in Chinese modes under a
// Chinese interface the reverse; a text beginning
// with neither is shown unchanged; a change of language shows the latest record's text of the new language. Clearing
// empties both.
TEST_F(StatusBarMessages, RecordsAndProductNames) {
    BarHost h(900);
    AddProduct(MakeSymbol(7, u"XAUUSD", u"XAUUSD"));
    AddDictSymbol(CodeIdOf("XAUUSD"), u"XAUUSD", 2, 1, u"黄金");
    ASSERT_EQ(Store().GetSymbolShowNameForLang(2, "XAUUSD"), CString(u"XAUUSD"));
    ASSERT_EQ(Store().GetSymbolShowNameForLang(0, "XAUUSD"), CString(u"黄金"));
    CLangPublic* lang = CLangPublic::GetInstance();
    const int langBefore = lang->m_nLangType;
    const int modeBefore = CConfig::GetInstance()->m_nNameMode;
    struct Case {
        int nameMode;
        int langType;
        const char16_t* simplified;
        const char16_t* traditional;
        const char* symbol;
        const char16_t* shown;
        const char16_t* english = u"";
    };
    const Case cases[] = {
        {2, 0, u"黄金 买入 1.00 手", u"黃金 買入", "XAUUSD", u"XAUUSD 买入 1.00 手"},
        {0, 0, u"黄金 买入 1.00 手", u"黃金 買入", "XAUUSD", u"黄金 买入 1.00 手"},
        {0, 0, u"XAUUSD 卖出", u"", "XAUUSD", u"黄金 卖出"},
        {2, 0, u"平仓失败！黄金", u"", "XAUUSD", u"平仓失败！黄金"},
        {2, 0, u"黄金 买入", u"", "", u"黄金 买入"},
        {2, 2, u"黄金 买入", u"黃金 買入", "XAUUSD", u"XAUUSD Buy", u"黄金 Buy"},
        {0, 2, u"黄金 买入", u"黃金 買入", "XAUUSD", u"XAUUSD Buy", u"黄金 Buy"}, // English names in English
        {1, 1, u"黄金 买入", u"XAUUSD 買入", "XAUUSD", u"XAUUSD 買入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.simplified)));
        CConfig::GetInstance()->m_nNameMode = c.nameMode;
        lang->m_nLangType = c.langType;
        TradeRowInfo record;
        record.time = 1765800000;
        record.strContent = c.simplified;
        record.strContentBig5 = c.traditional;
        record.strContentEn = c.english;
        record.strSymbol = c.symbol;
        CQDStatusBar::ShowMessageRecord(record);
        EXPECT_EQ(h.bar.GetMessageText(), CString(c.shown));
        EXPECT_EQ(h.bar.GetMessageTime(), FormatServerTime(record.time));
        EXPECT_EQ(h.bar.GetMessageSymbol(), c.symbol);
    }
    // The shown text follows a later change of the naming mode.
    lang->m_nLangType = 0;
    CConfig::GetInstance()->m_nNameMode = 2;
    TradeRowInfo record;
    record.strContent = u"黄金 买入";
    record.strSymbol = "XAUUSD";
    CQDStatusBar::ShowMessageRecord(record);
    EXPECT_EQ(h.bar.GetMessageText(), CString(u"XAUUSD 买入"));
    CConfig::GetInstance()->m_nNameMode = 0;
    CQDStatusBar::RefreshMessageRecord();
    EXPECT_EQ(h.bar.GetMessageText(), CString(u"黄金 买入"));
    // A change of language shows the latest record's text of the new language.
    CTradeMessageCenter* center = CTradeMessageCenter::GetInstance();
    center->ClearMessages();
    record.time = 1765800000;
    record.strContent = u"黄金 #1 市价开仓 买入";
    record.strContentBig5 = u"黃金 #1 市價開倉 買入";
    center->AddMessage(record);
    CQDStatusBar::ShowMessageRecord(record);
    ASSERT_EQ(h.bar.GetMessageText(), CString(u"黄金 #1 市价开仓 买入"));
    lang->m_nLangType = 1;
    h.bar.SendMessage(WM_USER + 1, 23, 0);
    EXPECT_EQ(h.bar.GetMessageText(), CString(u"黃金 #1 市價開倉 買入"));
    lang->m_nLangType = 0;
    h.bar.SendMessage(WM_USER + 1, 23, 0);
    EXPECT_EQ(h.bar.GetMessageText(), CString(u"黄金 #1 市价开仓 买入"));
    center->ClearMessages();
    CQDStatusBar::ClearMessageText();
    EXPECT_TRUE(h.bar.GetMessageText().IsEmpty());
    EXPECT_TRUE(h.bar.GetMessageTime().IsEmpty());
    lang->m_nLangType = langBefore;
    CConfig::GetInstance()->m_nNameMode = modeBefore;
}

// The background: a bar 1,501 px wide repeats the stretched picture in two halves, one of 1,500 px stretches it
// once (the picture grows lighter to the right).
TEST(StatusBar, BackgroundInOneOrTwoHalves) {
    for (const int width : {1500, 1501}) {
        SCOPED_TRACE(width);
        BarHost h(width);
        const Shown s = Capture(h.bar, "");
        ASSERT_EQ(s.width, width);
        const int y = 2;
        const COLORREF left = s.At(1, y);
        const COLORREF middle = s.At(width / 2 + 2, y);
        if (width == 1501)
            EXPECT_EQ(middle, left);
        else
            EXPECT_NE(middle, left);
    }
}

// The bar in both themes, connected and with a message: the message icon, time and text, the client text, the
// link, the green tick (a red cross when lost), the clock and the grip.
TEST(StatusBar, PictureInBothThemes) {
    ProgramFolderLock lock;
    const int zoneBefore = GetDisplayTimeZone();
    SetDisplayTimeZone(0);
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CColorManager::GetInstance()->m_nTheme = theme;
        BarHost h(1100);
        SetTradeClock(1765800000, GetTickCount());
        TradeRowInfo record;
        record.time = 1765800000;
        record.strContent = u"市价开仓 黄金 买入 1.00 手";
        record.strContentBig5 = u"市價開倉 黃金 買入 1.00 手";
        CQDStatusBar::ShowMessageRecord(record);
        for (const bool good : {true, false}) {
            SCOPED_TRACE(good);
            SetConnection(good ? 2 : 0, good ? NET_STATE_CONNECTED : NET_STATE_NONE, NET_STATE_CONNECTED);
            const Shown s = Capture(h.bar, std::string("statusbar_") + (theme == 1 ? "light" : "dark") +
                                               (good ? "_connected" : "_lost"));
            auto areaInk = [&](CQDStatusBar::Area area) {
                const CRect rc = h.bar.GetAreaRect(area);
                return s.InkIn(rc, s.At(rc.left, rc.top + 2));
            };
            EXPECT_GT(areaInk(CQDStatusBar::kMessageIcon), 10);
            EXPECT_GT(areaInk(CQDStatusBar::kMessageTime), 20);
            EXPECT_GT(areaInk(CQDStatusBar::kMessageText), 40);
            EXPECT_GT(areaInk(CQDStatusBar::kLink), 40);
            EXPECT_GT(areaInk(CQDStatusBar::kClock), 40);
            EXPECT_GT(areaInk(CQDStatusBar::kGrip), 6);
            // The icon: mostly green for connected, mostly red for lost.
            const CRect icon = h.bar.GetAreaRect(CQDStatusBar::kConnection);
            int green = 0, red = 0;
            for (int y = icon.top + 8; y < icon.top + 22; ++y)
                for (int x = icon.left; x < icon.left + 18; ++x) {
                    const COLORREF c = s.At(x, y);
                    green += GetGValue(c) > 150 && GetRValue(c) < 120;
                    red += GetRValue(c) > 180 && GetGValue(c) < 120;
                }
            EXPECT_GT(good ? green : red, 10);
            EXPECT_EQ(good ? red : green, 0);
            // Nothing is drawn between the message text's end and the client text.
            const CRect gap(h.bar.GetAreaRect(CQDStatusBar::kMessageText).right, 3,
                            h.bar.GetAreaRect(CQDStatusBar::kClientText).left, 27);
            int stray = 0;
            for (int x = gap.left; x < gap.right; ++x)
                stray += s.At(x, 15) != s.At(x, 3);
            EXPECT_EQ(stray, 0);
        }
        CQDStatusBar::ClearMessageText();
    }
    SetConnection(0, NET_STATE_NONE, NET_STATE_NONE);
    SetTradeClock(0, 0);
    CColorManager::GetInstance()->m_nTheme = 0;
    SetDisplayTimeZone(zoneBefore);
}

// While the logged-in trade side has lost its server, the message area says so in words (the red icon was the only
// sign): its pixels are those of the bar showing exactly that text as its message; once the server is back, and
// for a trade side that is not logged in, the last trade message is shown again.
TEST(StatusBar, TradeServerLossIsSaidInTheMessageArea) {
    ProgramFolderLock lock;
    BarHost h(1100);
    SetTradeClock(1765800000, GetTickCount());
    const CString words = LoadResText(23239);
    ASSERT_FALSE(words.IsEmpty());
    TradeRowInfo record;
    record.time = 1765800000;
    record.strContent = u"市价开仓 黄金 买入 1.00 手";
    record.strContentBig5 = u"市價開倉 黃金 買入 1.00 手";
    auto messageArea = [&](const std::string& name) {
        h.bar.SendMessage(WM_USER + 1, STATE_CODE_NET_STATE, 0);
        const Shown s = Capture(h.bar, name);
        const CRect rc = h.bar.GetAreaRect(CQDStatusBar::kMessageText);
        std::vector<COLORREF> pixels;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                pixels.push_back(s.At(x, y));
        return pixels;
    };
    // What the words look like there: the connected bar showing them as its message.
    SetConnection(2, NET_STATE_CONNECTED, NET_STATE_CONNECTED);
    TradeRowInfo said = record;
    said.strContent = said.strContentBig5 = words;
    CQDStatusBar::ShowMessageRecord(said);
    const std::vector<COLORREF> wordsShown = messageArea("");
    CQDStatusBar::ShowMessageRecord(record);
    const std::vector<COLORREF> recordShown = messageArea("");
    ASSERT_NE(wordsShown, recordShown);

    // A real drop clears the login flag and marks the reconnect (the login window's progress code 3 with 0).
    struct Case {
        int login;
        int trade;
        int reconnect;
        bool said;
    } cases[] = {{2, NET_STATE_DISCONNECTED, 0, true},
                 {1, NET_STATE_FAILED, 0, true},
                 {0, NET_STATE_DISCONNECTED, 1, true},
                 {2, NET_STATE_RECONNECTED, 1, false},
                 {2, NET_STATE_RECONNECTED, 0, false},
                 {0, NET_STATE_NONE, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.login << "/" << c.trade << "/" << c.reconnect);
        SetConnection(c.login, c.trade, NET_STATE_CONNECTED);
        CState::GetInstance()->m_nTradeReconnect = c.reconnect;
        EXPECT_EQ(CQDStatusBar::IsTradeServerLost(), c.said);
        const std::vector<COLORREF> shown = messageArea(c.said && c.login == 2 ? "statusbar_trade_server_lost" : "");
        EXPECT_EQ(shown == wordsShown, c.said);
        EXPECT_EQ(shown == recordShown, !c.said);
    }
    CQDStatusBar::ClearMessageText();
    CState::GetInstance()->m_nTradeReconnect = 0;
    SetConnection(0, NET_STATE_NONE, NET_STATE_NONE);
    SetTradeClock(0, 0);
}

} // namespace

namespace {

// The time-zone box: 25 entries from GMT-12 to GMT+12 in the zone area; choosing entry i shows server time plus
// i - 12 hours; SyncTimeZone brings the box to a zone set elsewhere; the box follows the theme at timer 5.
TEST(StatusBar, TimeZoneBox) {
    ProgramFolderLock lock; // the zone is saved in the user's settings
    const int before = GetDisplayTimeZone();
    SetDisplayTimeZone(0);
    UseProgramTexts();
    const int language = CLangPublic::GetInstance()->m_nLangType;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
    BarHost h(1000);
    CTradeComboboxEx& box = h.bar.GetZoneBox();
    ASSERT_EQ(box.GetCount(), CQDStatusBar::kZoneCount);
    CRect rc;
    box.GetWindowRect(&rc);
    h.bar.ScreenToClient(&rc);
    EXPECT_EQ(rc, h.bar.GetAreaRect(CQDStatusBar::kZoneBox));
    EXPECT_EQ(box.GetCurSel(), 12);
    struct Entry {
        int index;
        const char16_t* text;
        int zone;
    };
    const Entry entries[] = {{0, u"GMT-12", -12},
                             {5, u"GMT-7(洛杉矶)", -7},
                             {12, u"GMT+0(服务器时间)", 0},
                             {20, u"GMT+8(北京,香港)", 8},
                             {24, u"GMT+12", 12}};
    const std::int64_t t = 1765800000; // 2025-12-15 12:00:00 UTC
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        CString text;
        box.GetLBText(e.index, text);
        EXPECT_EQ(text, CString(e.text));
        box.SetCurSel(e.index);
        h.bar.SendMessage(WM_COMMAND, MAKEWPARAM(CQDStatusBar::kZoneBoxId, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(box.m_hWnd));
        EXPECT_EQ(GetDisplayTimeZone(), e.zone);
        TimeParts parts;
        ServerTimeToLocal(t, &parts);
        EXPECT_EQ((parts.nHour - 12 + 24) % 24, (e.zone + 24) % 24);
    }
    // The places are named in the interface's language after a switch.
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
    PumpFor(20);
    CString english;
    box.GetLBText(12, english);
    EXPECT_EQ(english, CString(u"GMT+0(server time)"));
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
    box.SetCurSel(-1); // no valid choice: the zone stays
    h.bar.SendMessage(WM_COMMAND, MAKEWPARAM(CQDStatusBar::kZoneBoxId, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(box.m_hWnd));
    EXPECT_EQ(GetDisplayTimeZone(), 12);

    SetDisplayTimeZone(3);
    CQDStatusBar::SyncTimeZone();
    EXPECT_EQ(box.GetCurSel(), 15);

    struct Theme {
        int theme;
        int skin;
        COLORREF face; // CLR_NONE: the skin's own
    };
    const Theme themes[] = {{1, CTradeComboboxEx::kSkinLight, CQDStatusBar::kLightZoneBack},
                            {0, CTradeComboboxEx::kSkinDark, CLR_NONE}};
    for (const Theme& th : themes) {
        SCOPED_TRACE(th.theme);
        CColorManager::GetInstance()->m_nTheme = th.theme;
        h.bar.SendMessage(WM_TIMER, CQDStatusBar::kTimerZoneSkin, 0);
        EXPECT_EQ(box.GetSkin(), th.skin);
        if (th.face != CLR_NONE) {
            EXPECT_EQ(box.GetFaceColor(), th.face);
        }
    }
    SetDisplayTimeZone(before);
}

} // namespace

namespace {

// The box's face as the bar shows it: the pixels of the box's rectangle in the bar's picture.
Shown FaceIn(const Shown& picture, const CRect& box) {
    Shown face;
    face.width = box.Width();
    face.height = box.Height();
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            face.pixels.push_back(picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
    return face;
}

// Every zone name shows whole in the time-zone box, in both themes: the name's ink in the box (what stands out from
// the face of its row), from the box's left edge to just past the name's end, is where a box wide enough for any name
// has it (a cut name, or a drop button over its end, is not); the name stands out from the face. (The face's shading
// depends on the box's width, so the ink is compared, not the pixels.)
TEST(StatusBar, TheTimeZoneBoxShowsEveryZoneNameWhole) {
    ProgramFolderLock lock; // the zone is saved in the user's settings
    const int before = GetDisplayTimeZone();
    const int themeBefore = CColorManager::GetInstance()->m_nTheme;
    BarHost h(1000);
    CTradeComboboxEx& box = h.bar.GetZoneBox();
    const CRect boxRc = h.bar.GetAreaRect(CQDStatusBar::kZoneBox);
    constexpr int kWide = 400;
    constexpr int kFaceColumn = 3; // inside the frame, left of any name: the face of the row
    constexpr int kFaceRows = 3;   // the frame's rows at the top and the bottom
    CWnd wideHost;
    wideHost.CreateEx(0, nullptr, u"wide zone box", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWide, boxRc.Height()), nullptr,
                      0);
    CTradeComboboxEx wide;
    wide.SetDropDown(TRUE);
    wide.SetAutoSort(FALSE);
    wide.SetReadOnly(TRUE);
    ASSERT_TRUE(wide.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, kWide, boxRc.Height()),
                            &wideHost, 1));
    wide.SetFont(box.GetFont());
    wide.MoveWindow(0, 0, kWide, boxRc.Height());
    for (int i = 0; i < box.GetCount(); ++i) {
        CString name;
        box.GetLBText(i, name);
        wide.AddString(name);
    }
    for (const int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        h.bar.SendMessage(WM_TIMER, CQDStatusBar::kTimerZoneSkin, 0);
        wide.SetSkin(box.GetSkin());
        wide.SetBkColor(theme == 1 ? CQDStatusBar::kLightZoneBack : CLR_NONE);
        for (int i = 0; i < box.GetCount(); ++i) {
            CString name;
            box.GetLBText(i, name);
            SCOPED_TRACE(CStringToUtf8(name) + (theme == 1 ? " light" : " dark"));
            box.SetCurSel(i);
            wide.SetCurSel(i);
            const Shown shown =
                Capture(h.bar, i == 12 ? (theme == 1 ? "statusbar_zone_light" : "statusbar_zone_dark") : "");
            const Shown face = FaceIn(shown, boxRc);
            const Shown reference = Capture(wideHost, "");
            ASSERT_EQ(reference.height, face.height);
            auto isInk = [](const Shown& picture, int x, int y) {
                return Contrast::Ratio(picture.At(x, y), picture.At(kFaceColumn, y)) >= 1.5;
            };
            int lastInk = -1;
            double contrast = 1;
            for (int y = kFaceRows; y < reference.height - kFaceRows; ++y)
                for (int x = kFaceColumn + 1; x < kWide - 60; ++x)
                    if (isInk(reference, x, y)) {
                        lastInk = std::max(lastInk, x);
                        contrast =
                            std::max(contrast, Contrast::Ratio(reference.At(x, y), reference.At(kFaceColumn, y)));
                    }
            ASSERT_GT(lastInk, 20) << "no name drawn in the wide box";
            EXPECT_GE(contrast, Contrast::kText);
            ASSERT_LT(lastInk + 2, face.width) << "the box is narrower than its name";
            int differing = 0;
            for (int y = kFaceRows; y < face.height - kFaceRows; ++y)
                for (int x = kFaceColumn + 1; x <= lastInk + 2; ++x)
                    differing += isInk(face, x, y) != isInk(reference, x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "the name is cut: its last ink at x=" << lastInk << " in a box " << face.width
                                    << " wide";
        }
    }
    CColorManager::GetInstance()->m_nTheme = themeBefore;
    h.bar.SendMessage(WM_TIMER, CQDStatusBar::kTimerZoneSkin, 0);
    wideHost.DestroyWindow();
    SetDisplayTimeZone(before);
}

} // namespace

namespace {

// The message's room at narrow and wide bars: the parts beside it give way in turn (the gap, the client text, the
// clock's date, the message time's date) so that the message text keeps 24 characters; the parts stay in their order
// without overlapping, each stage of a narrower bar keeping those of a wider one.
TEST(StatusBar, NarrowBarsKeepTheMessagesRoom) {
    constexpr int kRoom = 288;
    const struct {
        int width;
        int stage; // -1: any, as the measured texts decide
    } cases[] = {{1600, CQDStatusBar::kStageWide},
                 {1280, CQDStatusBar::kStageWide},
                 {1100, CQDStatusBar::kStageWide},
                 {1000, -1},
                 {900, -1},
                 {800, -1},
                 {640, CQDStatusBar::kStageShortMessageTime}};
    int lastStage = CQDStatusBar::kStageWide;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        BarHost h(c.width);
        const int stage = h.bar.GetLayoutStage();
        if (c.stage >= 0) {
            EXPECT_EQ(stage, c.stage);
        }
        EXPECT_GE(stage, lastStage);
        lastStage = stage;
        const CRect text = h.bar.GetAreaRect(CQDStatusBar::kMessageText);
        if (c.width >= 800)
            EXPECT_GE(text.Width(), kRoom);
        else
            EXPECT_GT(text.Width(), 100);
        // Left to right without overlap: icon, time, text, client text (when shown), link, connection, clock, zone.
        std::vector<CRect> order = {h.bar.GetAreaRect(CQDStatusBar::kMessageIcon),
                                    h.bar.GetAreaRect(CQDStatusBar::kMessageTime), text};
        const CRect client = h.bar.GetAreaRect(CQDStatusBar::kClientText);
        EXPECT_EQ(client.Width() > 0, stage < CQDStatusBar::kStageNoClientText);
        if (stage >= CQDStatusBar::kStageTightClientText && client.Width() > 0)
            order.push_back(client);
        for (const CQDStatusBar::Area a : {CQDStatusBar::kLink, CQDStatusBar::kConnection, CQDStatusBar::kClock,
                                           CQDStatusBar::kZoneBox})
            order.push_back(h.bar.GetAreaRect(a));
        for (std::size_t i = 1; i < order.size(); ++i)
            EXPECT_LE(order[i - 1].right, order[i].left) << "area " << i;
        // The zone box keeps its width: every zone name stays whole.
        EXPECT_EQ(h.bar.GetAreaRect(CQDStatusBar::kZoneBox).Width(), h.bar.GetZonePaneWidth() - 10);
    }
    // A bar that grows again takes the wide layout back, the clock pane with its date.
    BarHost h(800);
    UINT id = 0, style = 0;
    int narrowClock = 0, wideClock = 0;
    h.bar.GetPaneInfo(2, id, style, narrowClock);
    h.bar.MoveWindow(0, 0, 1280, CQDStatusBar::kHeight);
    EXPECT_EQ(h.bar.GetLayoutStage(), CQDStatusBar::kStageWide);
    h.bar.GetPaneInfo(2, id, style, wideClock);
    EXPECT_GT(wideClock, narrowClock);
    EXPECT_EQ(h.bar.GetAreaRect(CQDStatusBar::kClock).Width(), wideClock);
}

// A long trade message at an 800-pixel bar and at a wide one, in both themes: the message's first words are drawn,
// cut at its end only where it does not fit, never a lone ellipsis; the time, the clock and the link read whole;
// every word stands out from the bar.
TEST(StatusBar, ALongMessageShowsItsStart) {
    ProgramFolderLock lock;
    const int zoneBefore = GetDisplayTimeZone();
    SetDisplayTimeZone(0);
    const CString message = u"XAUUSD #12 Market Close(#34 Sell 0.10 lots @2650.12)  Stop loss: not set  "
                            u"Take profit: not set";
    std::vector<DrawnTextRun> runs;
    SetDrawnTextListener([&](const DrawnTextRun& run) { runs.push_back(run); });
    for (const int theme : {0, 1})
        for (const int width : {800, 1600}) {
            SCOPED_TRACE(std::to_string(width) + (theme ? " light" : " dark"));
            CColorManager::GetInstance()->m_nTheme = theme;
            BarHost h(width);
            SetTradeClock(1765800000, GetTickCount());
            TradeRowInfo record;
            record.time = 1765800000;
            record.strContent = record.strContentBig5 = record.strContentEn = message;
            CQDStatusBar::ShowMessageRecord(record);
            runs.clear();
            const Shown s = Capture(h.bar, "statusbar_long_message_" + std::to_string(width) +
                                               (theme ? "_light" : "_dark"));
            auto drawnIn = [&](CQDStatusBar::Area area) {
                const CRect box = h.bar.GetAreaRect(area);
                for (const DrawnTextRun& run : runs)
                    if (run.painter == h.bar.m_hWnd && run.box.left >= box.left && run.box.right <= box.right &&
                        run.box.right > run.box.left)
                        return run;
                return DrawnTextRun{};
            };
            const DrawnTextRun text = drawnIn(CQDStatusBar::kMessageText);
            const std::string drawn = CStringToUtf8(text.text);
            // The message's start: its product and position, its kind of deal.
            EXPECT_EQ(drawn.rfind("  XAUUSD #12 Market Close(#34 Sell", 0), 0u) << drawn;
            if (width == 800) {
                EXPECT_EQ(drawn.substr(drawn.size() - std::min<std::size_t>(drawn.size(), 3)), "...") << drawn;
            } else {
                EXPECT_EQ(drawn, "  " + CStringToUtf8(message)); // whole
            }
            EXPECT_GE(Contrast::Ratio(text.ink, text.paper), Contrast::kText);
            // Its ink from the left of its area on.
            CRect start = h.bar.GetAreaRect(CQDStatusBar::kMessageText);
            start.right = start.left + 150;
            EXPECT_GT(s.InkIn(start, s.At(start.left, 2)), 150);
            // The time (the time of day where the date gave way), the clock and the link whole.
            const std::string time = CStringToUtf8(drawnIn(CQDStatusBar::kMessageTime).text);
            const std::string clock = CStringToUtf8(drawnIn(CQDStatusBar::kClock).text);
            EXPECT_EQ(time, CStringToUtf8(width == 800 ? FormatServerTime(record.time).Mid(11)
                                                       : FormatServerTime(record.time)));
            EXPECT_EQ(clock, width == 800 ? "12:00:00" : "2025-12-15 12:00:00");
            EXPECT_EQ(drawnIn(CQDStatusBar::kLink).text, LoadResText(4637));
            for (const DrawnTextRun& run : runs) {
                if (run.painter == h.bar.m_hWnd && !CString(run.text).Trim().IsEmpty()) {
                    EXPECT_GE(Contrast::Ratio(run.ink, run.paper), Contrast::kText) << CStringToUtf8(run.text);
                }
            }
            CQDStatusBar::ClearMessageText();
        }
    SetDrawnTextListener({});
    SetTradeClock(0, 0);
    CColorManager::GetInstance()->m_nTheme = 0;
    SetDisplayTimeZone(zoneBefore);
}

// A 1100-pixel bar (a trader's small screen): a message longer than the wide layout's room takes the room the gap and
// the client text give, and is drawn whole; a short message keeps the wide layout; clearing it gives the room back.
TEST(StatusBar, AMessageThatFitsOnceThePartsGiveWayIsShownWhole) {
    const CString message = u"Spot Gold #3 Market close(#6 Sell 0.10 lots @2688.59)";
    std::vector<DrawnTextRun> runs;
    SetDrawnTextListener([&](const DrawnTextRun& run) { runs.push_back(run); });
    BarHost h(1100);
    EXPECT_EQ(h.bar.GetLayoutStage(), CQDStatusBar::kStageWide);
    const auto show = [&](const CString& text) {
        TradeRowInfo record;
        record.time = 1765800000;
        record.strContent = record.strContentBig5 = record.strContentEn = text;
        CQDStatusBar::ShowMessageRecord(record);
        runs.clear();
        Capture(h.bar, "");
        const CRect box = h.bar.GetAreaRect(CQDStatusBar::kMessageText);
        for (const DrawnTextRun& run : runs)
            if (run.painter == h.bar.m_hWnd && run.box.left >= box.left && run.box.right <= box.right &&
                run.box.right > run.box.left)
                return CStringToUtf8(run.text);
        return std::string();
    };
    EXPECT_EQ(show(message), "  " + CStringToUtf8(message));
    EXPECT_GT(h.bar.GetLayoutStage(), CQDStatusBar::kStageWide);
    EXPECT_EQ(show(u"Spot Gold #3"), "  Spot Gold #3");
    EXPECT_EQ(h.bar.GetLayoutStage(), CQDStatusBar::kStageWide);
    CQDStatusBar::ClearMessageText();
    EXPECT_EQ(h.bar.GetLayoutStage(), CQDStatusBar::kStageWide);
    SetDrawnTextListener({});
}

} // namespace
