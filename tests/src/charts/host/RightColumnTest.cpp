// The chart host's right column: the price ladder and its buttons, the quote panel, the column's stacking, the
// requests they hold, and pictures of the column on a screen of its own and in a view that has one.

#include <cmath>

#include "HostTestSupport.h"
#include "charts/host/MarketWnd.h"
#include "charts/host/PriceWnd.h"
#include "charts/host/TradeWnd.h"
#include "charts/intraday/FenBiWnd.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "marketdata/State.h"
#include "platform/Resources.h"
#include "src/charts/intraday/FenShiTestSupport.h"
#include "src/marketdata/FeedFixture.h"
#include "textres/TextRes.h"
#include "core/ColorManager.h"

using namespace hosttest;

namespace {

constexpr int kKind1 = 3223611;
constexpr int kKind2 = 3223612;
constexpr int kKind3 = 3223613;
constexpr int kUnknown = 3223699;    // not in the dictionary
constexpr int kFreshCodes = 3223700; // products a test adds one per case
constexpr std::uint32_t kQuoteTime = 1705305600u;

COLORREF Theme(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

COLORREF SchemeColor(int n) {
    return CConfig::GetInstance()->m_clrScheme[n];
}

// A stored quote of the code: close 100, open 99, high 102, low 98, the given price, buy and sell.
// A code the dictionary lacks gets none.
void FileQuote(int code, float price, float buy, float sell, int kind, std::uint32_t time = kQuoteTime) {
    if (code == kUnknown)
        return;
    wire::FeedQuote q = MakeQuote(code, time, price, 3.0f, kind);
    q.fPreClose = 100.0f;
    q.fOpen = 99.0f;
    q.fHigh = 102.0f;
    q.fLow = 98.0f;
    q.fVolume = 2500.0f;
    q.fAmount = 250000.0f;
    q.fBuy = buy;
    q.fSell = sell;
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(code, q, SAVE_MARKET_LISTED));
}

class RightColumnTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        AddSymbol(kKind1, u"XPT", u"Platinum", 1, 2);
        AddSymbol(kKind2, u"XPD", u"Palladium", 2, 2);
        AddSymbol(kKind3, u"CU", u"Copper", 3, 2);
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
        RegisterResourceImages();
        CConfig* config = CConfig::GetInstance();
        config->m_clrScheme[6] = RGB(230, 200, 40);
        config->m_clrScheme[35] = RGB(215, 50, 50);
        config->m_clrScheme[36] = RGB(200, 200, 200);
        config->m_clrScheme[37] = RGB(40, 170, 40);
    }
    void TearDown() override {
        CTextRes::SetLangDir(CString());
        CDataInterface::DeleteInstance();
        ChartTest::TearDown();
    }

    // The tick list paints its title from the client configuration of the program folder.
    ProgramFolderLock m_lock;
};

// The three widgets of the column and the column on a bare screen.
struct HostedColumn {
    HostedScreen host;
    CPriceWnd ladder;
    CMarketWnd panel;
    CFenBiWnd ticks;
    CTradeWnd column;
    HostedColumn(int width, int height) : host(width, height) {
        column.m_pPriceWnd = &ladder;
        column.m_pMarketWnd = &panel;
        column.m_pBottomWnd = &ticks;
        host.screen.AddWnd(&column, nullptr, TRUE, RECT{0, 0, width, height});
    }
    void Show(int code) {
        ladder.Activate(1);
        panel.Activate(1);
        ticks.SetActive(true);
        ladder.SetSymbol(code);
        panel.SetSymbol(code);
        ticks.SetSymbol(code);
        column.RecalcLayout();
    }
    RECT Rect(CVirtualWnd* wnd) { return host.screen.GetWndRect(wnd); }
    bool Shown(CVirtualWnd* wnd) {
        // A hidden widget takes no invalidation.
        host.Paint();
        host.screen.InvalidateWnd(0, wnd, nullptr);
        return host.screen.IsWndDirty(0, wnd, nullptr) != FALSE;
    }
};

class SpyHandler : public CPriceButtonEventHandler {
public:
    void OnPriceButton(int nID) override { clicks.push_back(nID); }
    std::vector<int> clicks;
};

::testing::AssertionResult RectsEqual(const RECT& a, const RECT& b) {
    if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom
                                         << "} != {" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom
                                         << "}";
}

} // namespace

// ---- the ladder --------------------------------------------------------------------------------------------------

TEST_F(RightColumnTest, LadderRowsAndButtonsFollowTheProductKind) {
    struct Case {
        int code;
        int levels;
        int height;
    };
    const Case cases[] = {{kCode, 1, 80}, {kKind1, 5, 240}, {kKind2, 5, 240}, {kUnknown, 5, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HostedColumn h(210, 600);
        h.Show(c.code);
        EXPECT_EQ(h.ladder.GetLevelCount(), c.levels);
        EXPECT_TRUE(RectsEqual(h.Rect(&h.ladder), RECT{0, 0, 210, c.height}));
        for (int level = 1; level <= CPriceWnd::kLevels; ++level) {
            SCOPED_TRACE(level);
            CPriceButton& sell = h.ladder.m_btnSell[level - 1];
            CPriceButton& buy = h.ladder.m_btnBuy[level - 1];
            const bool shown = level <= c.levels;
            EXPECT_EQ(h.Shown(&sell), shown);
            EXPECT_EQ(h.Shown(&buy), shown);
            if (!shown)
                continue;
            // Sell rows from the highest level down, then buy rows from level 1 down; buttons at x 45..99.
            const int sellTop = 40 + 20 * (c.levels - level);
            const int buyTop = 40 + 20 * (c.levels + level - 1);
            EXPECT_TRUE(RectsEqual(h.Rect(&sell), RECT{45, sellTop, 99, sellTop + 20}));
            EXPECT_TRUE(RectsEqual(h.Rect(&buy), RECT{45, buyTop, 99, buyTop + 20}));
        }
    }
}

TEST_F(RightColumnTest, ButtonTextsAndColoursFromTheQuote) {
    const CString unquoted = LoadLangText(6114);
    ASSERT_FALSE(unquoted.IsEmpty());
    struct Case {
        const char* name;
        int kind;
        float price, buy, sell;
        const char16_t* sellText;
        const char16_t* buyText; // null: text 6114
        int sellColour, buyColour;
    };
    const Case cases[] = {
        {"above and below the close", 1, 101.0f, 101.5f, 99.25f, u"99.25", u"101.50", 37, 35},
        {"at the close", 1, 100.0f, 100.0f, 100.0004f, u"100.00", u"100.00", 36, 36},
        {"no price yet", 1, 0.0f, 0.0f, 0.0f, u"---", u"---", 36, 36},
        {"kind 2 without prices", 2, 100.0f, 1e9f, 1e9f, nullptr, nullptr, 36, 36},
        {"kind 3 sells at 1e9 as a number", 3, 100.0f, 1e9f, 1e9f, u"1000000000.00", nullptr, 35, 36},
        {"prices that are not numbers", 1, 100.0f, std::nanf(""), INFINITY, u"---", u"---", 36, 36},
    };
    int code = kFreshCodes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A product of its own: a stored quote keeps its buy and sell prices when filed again.
        AddSymbol(++code, u"T", u"Test", c.kind, 2);
        FileQuote(code, c.price, c.buy, c.sell, 1);
        HostedColumn h(210, 600);
        h.Show(code);
        h.ladder.m_nDigits = 2;
        h.ladder.OnQuoteChanged(code, false);
        const CPriceButton& sell = h.ladder.m_btnSell[0];
        const CPriceButton& buy = h.ladder.m_btnBuy[0];
        EXPECT_EQ(CStringToUtf8(sell.m_strText), CStringToUtf8(c.sellText ? CString(c.sellText) : unquoted));
        EXPECT_EQ(CStringToUtf8(buy.m_strText), CStringToUtf8(c.buyText ? CString(c.buyText) : unquoted));
        EXPECT_EQ(sell.m_nColorIndex, c.sellColour);
        EXPECT_EQ(buy.m_nColorIndex, c.buyColour);
        // Levels 2 to 5 hold no price.
        EXPECT_EQ(CStringToUtf8(h.ladder.m_btnSell[4].m_strText), "---");
    }
}

TEST_F(RightColumnTest, AnInactiveLadderOrAMissingQuoteLeavesTheButtonsEmpty) {
    FileQuote(kKind1, 101.0f, 101.5f, 99.5f, 1);
    HostedColumn h(210, 600);
    h.ladder.SetSymbol(kKind1); // bound, never activated
    EXPECT_TRUE(h.ladder.m_btnSell[0].m_strText.IsEmpty());
    h.ladder.Activate(1);
    EXPECT_EQ(CStringToUtf8(h.ladder.m_btnSell[0].m_strText), "99.50");
    h.ladder.SetSymbol(kOther); // known product, no stored quote
    EXPECT_TRUE(h.ladder.m_btnSell[0].m_strText.IsEmpty());
    EXPECT_TRUE(h.ladder.m_btnBuy[0].m_strText.IsEmpty());
}

TEST_F(RightColumnTest, OnlyAReleaseOverThePressedButtonClicks) {
    struct Case {
        const char* name;
        int releaseX; // screen x of the release; the button spans 45..99 at y 40..60 of a kind-4 ladder
        std::vector<int> clicks;
    };
    const Case cases[] = {{"inside", 60, {5}}, {"outside", 150, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostedColumn h(210, 600);
        h.Show(kCode);
        SpyHandler spy;
        h.ladder.m_btnSell[0].m_pHandler = &spy;
        h.host.Send(WM_MOUSEMOVE, 60, 50);
        h.host.Send(WM_LBUTTONDOWN, 60, 50, MK_LBUTTON);
        EXPECT_EQ(h.ladder.m_btnSell[0].FaceRow(), 2);
        h.host.Send(WM_MOUSEMOVE, c.releaseX, 50, MK_LBUTTON);
        h.host.Send(WM_LBUTTONUP, c.releaseX, 50);
        EXPECT_EQ(spy.clicks, c.clicks);
        EXPECT_FALSE(h.ladder.m_btnSell[0].m_bPressed);
    }
    const std::pair<int, int> sides[] = {{0, 0}, {4, 0}, {5, 1}, {9, 1}, {10, -1}, {-1, -1}};
    for (const auto& [id, side] : sides)
        EXPECT_EQ(CPriceWnd::SideOfButton(id), side) << id;
}

// The product's name is centred over the ladder, or starts at the left edge when it is wider than the ladder.
TEST_F(RightColumnTest, LadderHeaderCentresANameThatFits) {
    AddSymbol(kFreshCodes, u"LONG", u"An exceedingly long product name that no ladder holds", 4, 2);
    struct Case {
        int code;
        bool leftInk; // ink in the first ten pixels of the header
    };
    const Case cases[] = {{kCode, false}, {kFreshCodes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HostedColumn h(210, 400);
        h.Show(c.code);
        h.host.screen.InvalidateWnd(0, &h.column, nullptr);
        h.host.Paint();
        bool ink = false;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 10; ++x)
                ink = ink || h.host.LayerPixel(0, x, y) != Theme(82);
        EXPECT_EQ(ink, c.leftInk);
    }
}

// ---- the quote panel ---------------------------------------------------------------------------------------------

TEST_F(RightColumnTest, PanelRowsPerKind) {
    struct Case {
        int code;
        int rows;
        int height;
        UINT firstLabel;
    };
    const Case cases[] = {{kCode, 8, 80, 6031},
                          {kKind1, 14, 140, 6039},
                          {kKind2, 12, 120, 6053},
                          {kKind3, 11, 120, 6053},
                          {kUnknown, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FileQuote(c.code, 101.0f, 101.5f, 100.5f, 1);
        HostedColumn h(210, 600);
        h.Show(c.code);
        EXPECT_EQ(h.panel.GetHeight(), c.height);
        ASSERT_EQ(static_cast<int>(h.panel.Rows().size()), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(CStringToUtf8(h.panel.Rows()[0].strLabel), CStringToUtf8(LoadLangText(c.firstLabel)));
        }
    }
}

TEST_F(RightColumnTest, PanelValuesAndColoursOfAKindFourProduct) {
    const COLORREF normal = Theme(104);
    struct Case {
        const char* name;
        float price;
        std::vector<std::string> values; // rows 1..8: price, change, close, ratio, amplitude, open, high, low
        std::vector<COLORREF> colours;
    };
    const Case cases[] = {
        {"risen",
         101.0f,
         {"101.00", "1.00", "100.00", "1.00%", "4.00%", "99.00", "102.00", "98.00"},
         {SchemeColor(35), SchemeColor(35), normal, SchemeColor(35), SchemeColor(6), SchemeColor(37), SchemeColor(35),
          SchemeColor(37)}},
        // A change of exactly 0 is a number in the flat colour; a ratio of exactly 0 keeps the default colour.
        {"unchanged",
         100.0f,
         {"100.00", "0.00", "100.00", "0.00%", "4.00%", "99.00", "102.00", "98.00"},
         {SchemeColor(36), SchemeColor(36), normal, normal, SchemeColor(6), SchemeColor(37), SchemeColor(35),
          SchemeColor(37)}},
        // No price: change and ratio read "---", the others keep their numbers.
        {"zero price",
         0.0f,
         {"---", "---", "100.00", "---", "4.00%", "99.00", "102.00", "98.00"},
         {normal, normal, normal, SchemeColor(37), SchemeColor(6), SchemeColor(37), SchemeColor(35), SchemeColor(37)}},
    };
    int code = kFreshCodes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddSymbol(++code, u"T", u"Test", 4, 2);
        FileQuote(code, c.price, c.price, c.price, 4);
        HostedColumn h(210, 600);
        h.Show(code);
        h.panel.m_nDigits = 2;
        h.panel.BuildRows();
        const auto& rows = h.panel.Rows();
        ASSERT_EQ(rows.size(), 8u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(CStringToUtf8(rows[i].strValue), c.values[i]);
            EXPECT_EQ(rows[i].clrValue, c.colours[i]);
        }
    }
}

TEST_F(RightColumnTest, PanelNumberFormats) {
    FileQuote(kKind1, 101.0f, 101.0f, 101.0f, 1);
    HostedColumn h(210, 600);
    h.Show(kKind1);
    // Row 13 of kind 1 (number 28) with one decimal, truncated toward zero after adding 0.05; row 12 (number 17)
    // with two; row 14 (number 18) a percentage as it stands.
    struct Case {
        int number;
        float value;
        std::size_t row;
        const char* text;
    };
    const Case cases[] = {{28, 12.35f, 12, "12.4"},
                          {28, -12.35f, 12, "-12.3"},
                          {28, 0.0f, 12, "---"},
                          {28, NoValueFloat(), 12, "---"},
                          {17, 3.456f, 11, "3.46"},
                          {17, NoValueFloat(), 11, "---"},
                          {18, 45.5f, 13, "45.50%"},
                          {18, NoValueFloat(), 13, "---"},
                          // Numbers that are not finite read as no value.
                          {18, std::nanf(""), 13, "---"},
                          {17, INFINITY, 11, "---"},
                          {28, -INFINITY, 12, "---"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        h.panel.m_quote.SetFloat(4 * c.number, c.value);
        h.panel.BuildRows();
        EXPECT_EQ(CStringToUtf8(h.panel.Rows()[c.row].strValue), c.text);
        EXPECT_EQ(h.panel.Rows()[c.row].clrValue, SchemeColor(6));
    }
    // Not loaded: labels stay, values empty, the volume-like rows keep colour 6.
    h.panel.m_bQuoteLoaded = false;
    h.panel.BuildRows();
    ASSERT_EQ(h.panel.Rows().size(), 14u);
    EXPECT_EQ(CStringToUtf8(h.panel.Rows()[0].strLabel), CStringToUtf8(LoadLangText(6039)));
    EXPECT_TRUE(h.panel.Rows()[0].strValue.IsEmpty());
    EXPECT_EQ(h.panel.Rows()[0].clrValue, Theme(104));
    EXPECT_EQ(h.panel.Rows()[6].clrValue, SchemeColor(6));
}

// ---- the column --------------------------------------------------------------------------------------------------

TEST_F(RightColumnTest, ColumnStacksLadderPanelAndTickList) {
    struct Case {
        int code;
        int height;
        int ladder;
        int panel;
    };
    const Case cases[] = {
        {kCode, 600, 80, 80},
        {kKind1, 600, 240, 140},
        {kUnknown, 600, 240, 0}, // no panel: separators meet
        {kKind1, 300, 240, 140}, // the tick list never inverts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FileQuote(c.code, 101.0f, 101.0f, 101.0f, 1);
        HostedColumn h(210, c.height);
        h.Show(c.code);
        const int p = c.ladder;
        const int q = c.panel;
        EXPECT_TRUE(RectsEqual(h.Rect(&h.ladder), RECT{0, 0, 210, p}));
        EXPECT_TRUE(RectsEqual(h.Rect(&h.column.m_border1), RECT{0, p, 210, p + 1}));
        EXPECT_TRUE(RectsEqual(h.Rect(&h.panel), RECT{0, p + 1, 210, p + 1 + q}));
        EXPECT_TRUE(RectsEqual(h.Rect(&h.column.m_border2), RECT{0, p + 1 + q, 210, p + 2 + q}));
        EXPECT_TRUE(RectsEqual(h.Rect(&h.ticks), RECT{0, p + 2 + q, 210, std::max(c.height, p + 2 + q)}));
    }
}

// ---- requests ------------------------------------------------------------------------------------------------

class RightColumnFeedTest : public RightColumnTest {
protected:
    void SetUp() override {
        RightColumnTest::SetUp();
        CDataInterface::DeleteInstance();
        FakeTrade().Reset();
        FakeMarket().Reset();
        CDataInterface::SetFactories(&MakeFakeTrade, &MakeFakeMarket);
        const ServerListBuffer servers(u"127.0.0.1", 1);
        CDataInterface::GetInstance()->Initialize(servers.List());
        FakeMarket().Reset();
    }
    void TearDown() override {
        CDataInterface::DeleteInstance();
        CDataInterface::SetFactories(nullptr, nullptr);
        RightColumnTest::TearDown();
    }
    static int Count(const std::string& call) {
        int n = 0;
        for (const std::string& c : FakeMarket().Calls())
            n += c == call;
        return n;
    }
    // The kind word of kCode's dictionary entry (type bytes 1, 3, market kind 4).
    static std::string KindWord() { return std::to_string((4 << 16) | (3 << 8) | 1); }
};

TEST_F(RightColumnFeedTest, PanelRenewsItsSubscriptionOnTheHourAndWhenForced) {
    struct Case {
        const char* name;
        std::uint32_t time;
        bool force;
        bool renewed;
    };
    const Case cases[] = {
        {"on the hour", 36000, false, true}, {"a second later", 36001, false, false}, {"forced", 36001, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileQuote(kCode, 101.0f, 101.0f, 101.0f, 4, c.time);
        HostedColumn h(210, 600);
        h.Show(kCode);
        const int before = h.panel.m_nRequestId;
        FakeMarket().Reset();
        h.panel.OnQuoteChanged(kCode, c.force);
        EXPECT_EQ(h.panel.m_nRequestId != before, c.renewed);
        // A renewal cancels the panel's previous request with its own id.
        EXPECT_EQ(Count("Cancel:" + KindWord() + "," + std::to_string(kCode) + "," + std::to_string(before)),
                  c.renewed ? 1 : 0);
    }
}

TEST_F(RightColumnFeedTest, LadderAndPanelCancelTheirOwnRequestsWhenDestroyed) {
    FileQuote(kCode, 101.0f, 101.0f, 101.0f, 4);
    int ladderId = 0;
    int panelId = 0;
    {
        HostedColumn h(210, 600);
        h.Show(kCode);
        ladderId = h.ladder.m_nRequestId;
        panelId = h.panel.m_nRequestId;
        ASSERT_NE(ladderId, 0);
        ASSERT_NE(panelId, 0);
        FakeMarket().Reset();
    }
    const std::string prefix = "Cancel:" + KindWord() + "," + std::to_string(kCode) + ",";
    EXPECT_EQ(Count(prefix + std::to_string(ladderId)), 1);
    EXPECT_EQ(Count(prefix + std::to_string(panelId)), 1);
}

// ---- pictures ------------------------------------------------------------------------------------------------

namespace {

// The column of a kind-1 product with its quote and ticks, in the theme: dark (0) or light (1).
void FileColumnData() {
    FileQuote(kKind1, 101.25f, 101.5f, 101.0f, 1);
    fenshitest::FileTicks(
        40, [](int id) { return 100.0f + 0.05f * static_cast<float>(id % 7); }, 1, nullptr, kKind1);
}

COLORREF FaceColour(int theme) {
    return theme == 1 ? RGB(255, 255, 255) : RGB(0x2A, 0x2E, 0x35);
}

} // namespace

TEST_F(RightColumnTest, ColumnPicturesInBothThemes) {
    FileColumnData();
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        HostedColumn h(210, 700);
        h.Show(kKind1);
        h.ladder.m_nDigits = 2;
        h.ladder.ReloadButtonBitmaps();
        h.ladder.OnQuoteChanged(kKind1, false);
        h.host.screen.InvalidateWnd(0, &h.column, nullptr);
        h.host.Paint();
        LayerBits bits;
        h.host.screen.GetLayerBits(0, &bits);
        ASSERT_NE(bits.pBits, nullptr);
        EXPECT_FALSE(SaveSnapshot(theme == 1 ? "right-column-light" : "right-column-dark", bits.nWidth, bits.nHeight,
                                  bits.pBits, bits.nWidth * 4)
                         .empty());
        Shown shown;
        shown.pixels.assign(bits.pBits, bits.pBits + static_cast<std::size_t>(bits.nWidth) * bits.nHeight);
        shown.width = bits.nWidth;
        shown.height = bits.nHeight;
        const COLORREF background = Theme(82);
        EXPECT_EQ(shown.At(2, 2), background);
        EXPECT_EQ(shown.At(2, 40), RGB(71, 71, 71));                 // the rule under the header
        EXPECT_EQ(shown.At(2, 140), RGB(71, 71, 71));                // between the sell and the buy halves
        EXPECT_GT(shown.InkIn(CRect(0, 0, 210, 40), background), 0); // the product's name
        // Every level's buttons show the face of the theme; the sell level 1 button carries its price.
        for (int i = 0; i < CPriceWnd::kLevels; ++i)
            for (CPriceButton* b : {&h.ladder.m_btnSell[i], &h.ladder.m_btnBuy[i]}) {
                const CRect rc(h.host.screen.GetVisibleRect(b));
                EXPECT_GT(shown.CountOf(rc, FaceColour(theme)), 500) << b->m_nID;
            }
        const CRect sell1(h.host.screen.GetVisibleRect(&h.ladder.m_btnSell[0]));
        EXPECT_GT(shown.CountOf(sell1, SchemeColor(35)), 0); // 101.00 above the close of 100
        // The separators, the panel's rows from x 6 on, and ticks under the tick list's header.
        const CRect panel(h.host.screen.GetVisibleRect(&h.panel));
        EXPECT_EQ(panel.Height(), 140);
        EXPECT_EQ(shown.At(100, panel.top - 1), Theme(166));
        EXPECT_EQ(shown.At(100, panel.bottom), Theme(166));
        EXPECT_GT(shown.InkIn(CRect(6, panel.top, 105, panel.bottom), background), 0);
        EXPECT_GT(shown.InkIn(CRect(111, panel.top, 210, panel.bottom), background), 0);
        EXPECT_EQ(shown.InkIn(CRect(0, panel.top, 5, panel.bottom), background), 0);
        const CRect ticks(h.host.screen.GetVisibleRect(&h.ticks));
        EXPECT_GT(shown.InkIn(CRect(6, ticks.top + 25, 210, ticks.top + 49), Theme(157)), 0);
    }
    SetTheme(0);
}

TEST_F(RightColumnTest, AViewWithAColumnShowsItAtTheRightAndFeedsIt) {
    ResetUserSettings();
    SetHostFlags(1, 0, 1, 1);
    FileColumnData();
    CState::GetInstance()->SetRunning(true);
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        HostedView v(902, 702, 1, true);
        CKLineView& view = *v.view;
        const BYTE key[3] = {1, 3, 1};
        view.SetSymbol(kKind1, key, 0);
        view.ApplySkin();
        // The column takes the right 210 pixels of the 900-pixel screen behind its separator.
        EXPECT_TRUE(RectsEqual(v.Rect(&view.m_column), RECT{690, 0, 900, 700}));
        EXPECT_TRUE(RectsEqual(v.Rect(&view.m_columnBorder), RECT{689, 0, 690, 700}));
        EXPECT_EQ(v.Rect(&view.m_kline).right, 689);
        EXPECT_EQ(v.Rect(&view.m_title).right, 689);
        EXPECT_EQ(view.m_priceWnd.m_nCode, kKind1);
        EXPECT_EQ(view.m_marketWnd.GetHeight(), 140);
        EXPECT_FALSE(view.m_priceWnd.m_btnSell[0].m_strText.IsEmpty());
        const Shown shown = Capture(view.m_screen, theme == 1 ? "host-right-column-light" : "host-right-column-dark");
        EXPECT_EQ(shown.At(692, 2), Theme(82));
        EXPECT_GT(shown.CountOf(CRect(735, 40, 789, 240), FaceColour(theme)), 2000);
        // A pushed quote (a push that carries a last price) reaches the panel through the view's notification.
        ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(
            kKind1, MakeQuote(kKind1, kQuoteTime + 60, 105.5f + theme, 1.0f, 4), SAVE_MARKET_PUSHED));
        view.SendMessage(WM_USER + 1, KLV_CODE_QUOTE, kKind1);
        ASSERT_FALSE(view.m_marketWnd.Rows().empty());
        EXPECT_EQ(CStringToUtf8(view.m_marketWnd.Rows()[0].strValue), theme == 0 ? "105.50" : "106.50");
        // Command 33350 hides the column and gives its room back to the chart.
        view.SendMessage(WM_COMMAND, 33350, 0);
        EXPECT_EQ(v.Rect(&view.m_kline).right, 900);
        view.SendMessage(WM_COMMAND, 33350, 0);
        EXPECT_EQ(v.Rect(&view.m_kline).right, 689);
    }
    CState::GetInstance()->SetRunning(false);
    SetHostFlags(1, 0, 1, 1);
    SetTheme(0);
}
