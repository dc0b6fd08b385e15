// The quick-trade tile: price splitting, digits and pips, faces from the quotes, the clearing of a reused tile,
// trade actions by mode at the trading module's entry points, the volume box, and pictures in both themes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ClientConfig.h"
#include "core/ColorManager.h"
#include "core/NumberText.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/wnd/Cursor.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/TradeCell.h"
#include "quotes/TradeVirtualWnd.h"
#include "src/marketdata/FeedFixture.h"
#include "src/trade/tickets/TypedFigures.h"
#include "src/trade/tickets/WindowInk.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "support/Contrast.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "trade/tickets/TradeRules.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/PublicDraw.h"

namespace {

// The shared drawing objects load their pictures once, when first used, from the program's resources: those are
// registered before any test of this program makes them, as the program does at its start.
class ResourceImages : public ::testing::Environment {
public:
    void SetUp() override { RegisterResourceImages(); }
};
const ::testing::Environment* const g_resourceImages = ::testing::AddGlobalTestEnvironment(new ResourceImages);

constexpr std::int64_t kCellMonday = 1705276800; // 2024-01-15 00:00 UTC

struct TradeCall {
    std::string kind; // "ticket" or "flash"
    int code;
    int side;
    double lots;
    bool sent = true; // a one-click order the lot rule let go
};
std::vector<TradeCall> g_calls;

// The order's own refusal of lots outside the product's lot rule, as the trading module words it.
CString LotRuleRefusal(const ZEP4_DATA_SYMBOL& symbol) {
    CString text;
    text.Format(CTextRes::GetInstance()->LoadStringW(31006), symbol.minVolume, symbol.maxVolume, symbol.volumeStep);
    return text;
}

void RecordTicket(int code, int side, double) {
    g_calls.push_back({"ticket", code, side, 0});
}
// The one-click order as the trading module judges it before it sends: lots outside the product's lot rule are
// refused with a box and nothing goes.
bool RecordFlash(int code, int side, std::uint16_t, double lots) {
    const TradeProduct* product =
        CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(code)));
    const ZEP4_DATA_SYMBOL* symbol = product ? product->pSymbol : nullptr;
    if (symbol && !LotsPassRule(lots, symbol->minVolume, symbol->maxVolume, symbol->volumeStep)) {
        g_calls.push_back({"flash", code, side, lots, false});
        ShowMessageBoxEx(LotRuleRefusal(*symbol), u"", 0);
        return false;
    }
    g_calls.push_back({"flash", code, side, lots});
    return true;
}

class CellParentWnd : public CWnd {
public:
    bool Make(int w, int h) {
        return CreateEx(0, nullptr, u"tiles", WS_POPUP | WS_VISIBLE, CRect(50, 50, 50 + w, 50 + h), nullptr, 0) !=
               FALSE;
    }
};

class TradeCellTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        ResetTradeSide();
        SetTradeTime(kCellMonday + 3600);
        UseProgramTexts();
        g_calls.clear();
        m_savedEntry = CTradeCell::s_tradeEntry;
        CTradeCell::s_tradeEntry = {&RecordTicket, &RecordFlash};
        ASSERT_TRUE(parent.Make(640, 300));
        host = std::make_unique<CTradeVirtualWnd>();
        ASSERT_TRUE(host->Create(CRect(0, 0, 640, 300), &parent));
        host->m_nCellWidth = 198;
        host->m_nCellHeight = 130;
    }
    void TearDown() override {
        CTradeCell::s_tradeEntry = m_savedEntry;
        host->m_cells.clear();
        tiles.clear();
        host.reset();
        parent.DestroyWindow();
        CConfig::GetInstance()->m_nStyle = 0;
        CColorManager::GetInstance()->m_nTheme = 0;
        CDeepReportData::GetInstance()->m_nRiseFallColors = 1;
        ResetTradeSide();
        FeedFixture::TearDown();
    }
    // A product traded round the clock on Mondays; returns its code id.
    static int Product(const char16_t* name, const char* source, std::uint32_t id, int digits, int pips,
                       std::vector<double> presets = {}, double maxVolume = 50) {
        const int code = CodeIdOf(source);
        AddDictSymbol(code, CString(source).GetString(), digits, 1, name);
        ZEP4_TRADETIME_INFO t;
        t.ID = id;
        t.SymbolID = id;
        t.DayOfWeek = 1;
        t.StartTime = 0;
        t.EndTime = 1439;
        t.Enable = 1;
        CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
        ZEP4_DATA_SYMBOL s = MakeSymbol(id, name, CString(source).GetString(), digits);
        s.PipsRatio = static_cast<std::uint8_t>(pips);
        s.entries = std::move(presets);
        s.maxVolume = maxVolume;
        AddProduct(s);
        return code;
    }
    static MarketQuote Quote(int code, const char16_t* text, double buy, double sell, double last = 0,
                             std::int32_t directions = 0) {
        MarketQuote q;
        q.m_nCodeId = code;
        q.m_strCode = text;
        q.m_strName = text;
        q.m_bValid = 1;
        q.SetFloat(36, static_cast<float>(buy));
        q.SetFloat(40, static_cast<float>(sell));
        q.SetFloat(16, static_cast<float>(last ? last : buy));
        q.SetFloat(0, static_cast<float>(buy - 1));
        q.SetFloat(8, static_cast<float>(buy + 2));
        q.SetFloat(12, static_cast<float>(sell - 2));
        q.m_aNumbers[52 / 4] = static_cast<std::uint32_t>(kCellMonday + 3600 + 45);
        q.m_nDirections = directions;
        return q;
    }
    // A tile on the host as its cell number `index` (laid out by the host).
    CTradeCell& Tile() {
        tiles.push_back(std::make_unique<CTradeCell>());
        CTradeCell& tile = *tiles.back();
        tile.Create(host.get(), 198, 130);
        host->m_cells.push_back(&tile);
        host->m_nItemCount = static_cast<int>(host->m_cells.size());
        host->RecalcLayout();
        tile.ApplyTradeSettings();
        tile.ApplyButtonFaces(); // as the view does for every tile it takes into use
        return tile;
    }
    void Feed(CTradeCell& tile, const MarketQuote& q) {
        tile.OnMessage(CTradeCell::WM_TILE_QUOTE, reinterpret_cast<WPARAM>(&q), 0);
    }
    // Puts the cursor over a point of the tile (tile coordinates).
    void CursorAt(const CTradeCell& tile, int x, int y) {
        CPoint pt = tile.WidgetToClient(CPoint(x, y));
        host->ClientToScreen(&pt);
        SetCursorPos(pt.x, pt.y);
    }
    // The cursor over a point of the tile and the left button pressed there, as the host passes a press on.
    void PressAt(CTradeCell& tile, int x, int y) {
        CursorAt(tile, x, y);
        tile.OnLButtonDown(x, y);
    }
    CBitmap* DarkFace(int id) { return CPublicDraw::GetInstance()->GetBitmap(nullptr, id); }

    CellParentWnd parent;
    std::unique_ptr<CTradeVirtualWnd> host;
    std::vector<std::unique_ptr<CTradeCell>> tiles;
    TileTradeEntry m_savedEntry{};
};

TEST(TradeCellSplitTest, PriceTextTable) {
    struct Case {
        const char16_t* text;
        int pips;
        const char16_t* head;
        const char16_t* big;
        const char16_t* tail;
    };
    const Case cases[] = {
        {u"1234.56", 10, u"123", u"4.5", u"6"},
        {u"1.23456", 10, u"1.23", u"45", u"6"},
        {u"1234.56", 1, u"1234.", u"56", u""},
        {u"23.456", 1, u"23.4", u"56", u""},
        {u"105.123", 10, u"105.", u"12", u"3"},
        {u"5", 10, u"", u"", u"5"},
        {u"", 1, u"", u"", u""},
    };
    for (const Case& c : cases) {
        CString head, big, tail;
        CTradeCell::SplitPriceText(c.text, c.pips, head, big, tail);
        EXPECT_EQ(head, CString(c.head)) << CStringToUtf8(c.text) << " pips " << c.pips;
        EXPECT_EQ(big, CString(c.big)) << CStringToUtf8(c.text) << " pips " << c.pips;
        EXPECT_EQ(tail, CString(c.tail)) << CStringToUtf8(c.text) << " pips " << c.pips;
    }
}

TEST_F(TradeCellTest, DigitsAndPipsOfProductsAndReferenceQuotes) {
    CClientConfig::GetInstance()->m_strCodeXagusd = u"XAGREF";
    CClientConfig::GetInstance()->m_strCodeXauusd = u"XAUREF";
    const int gold = Product(u"XAUUSD", "XAU", 1, 2, 10);
    struct Case {
        int code;
        const char16_t* text;
        int digits, pips;
        double spread; // (buy - sell) in pips
    };
    const Case cases[] = {
        {gold, u"XAUUSD", 2, 10, 4.0},            // product: its digits and pips; 0.40 / 0.10
        {CodeIdOf("XAGR"), u"XAGREF", 3, 1, 400}, // the configured silver reference
        {CodeIdOf("LLS"), u"LLS", 3, 1, 400},
        {CodeIdOf("XAUR"), u"XAUREF", 2, 1, 40},
        {CodeIdOf("LLG"), u"LLG", 2, 1, 40},
        {CodeIdOf("WTI"), u"CLWTI", 2, 1, 40},
        {CodeIdOf("DX"), u"USDX", 2, 1, 40},
        {CodeIdOf("UJ"), u"USDJPY", 3, 10, 40},
        {CodeIdOf("EU"), u"EURUSD", 5, 10, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(c.text));
        CTradeCell& tile = Tile();
        Feed(tile, Quote(c.code, c.text, 23.80, 23.40));
        EXPECT_EQ(tile.m_nDigits, c.digits);
        EXPECT_EQ(tile.m_nPipRatio, c.pips);
        EXPECT_NEAR(tile.GetRecord().dSpread, c.spread, 1e-6);
    }
    CClientConfig::GetInstance()->m_strCodeXagusd.Empty();
    CClientConfig::GetInstance()->m_strCodeXauusd.Empty();
}

TEST_F(TradeCellTest, FacesFollowTheQuotes) {
    const int gold = Product(u"XAUUSD", "XAU", 1, 2, 10);
    CTradeCell& tile = Tile();
    // First quote: the faces come from its direction bytes (buy rose, sell fell).
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.10, 0, 0x0000FF01));
    EXPECT_EQ(tile.m_nBuyDirection, 1);
    EXPECT_EQ(tile.m_nSellDirection, -1);
    EXPECT_EQ(tile.m_btnBuy.m_pSkinImage, DarkFace(5));  // buy rose, rise colours on
    EXPECT_EQ(tile.m_btnSell.m_pSkinImage, DarkFace(4)); // sell fell
    EXPECT_EQ(tile.m_bBuyChanged, 1);

    // The change marks end: the faces stay by direction.
    tile.EndFlash();
    EXPECT_EQ(tile.m_bBuyChanged, 0);
    EXPECT_EQ(tile.m_btnBuy.m_pSkinImage, DarkFace(5));

    // A buy price equal within the tolerance keeps face and mark; the sell side rising takes its face.
    Feed(tile, Quote(gold, u"XAUUSD", 2030.504, 2030.30));
    EXPECT_EQ(tile.m_nBuyDirection, 1);
    EXPECT_EQ(tile.m_bBuyChanged, 0);
    EXPECT_EQ(tile.m_nSellDirection, 1);
    EXPECT_EQ(tile.m_btnSell.m_pSkinImage, DarkFace(3));

    // With the rise colours off a rising side takes the other face; the white theme takes its own objects.
    CDeepReportData::GetInstance()->m_nRiseFallColors = 0;
    tile.ApplyButtonFaces();
    EXPECT_EQ(tile.m_btnSell.m_pSkinImage, DarkFace(4));
    CConfig::GetInstance()->m_nStyle = 1;
    CColorManager::GetInstance()->m_nTheme = 1;
    tile.ApplyButtonFaces();
    EXPECT_EQ(tile.m_btnSell.m_pSkinImage, CColorManager::GetInstance()->GetGdiObject(6));
    EXPECT_EQ(tile.m_btnSell.m_nLeftEdge, 0);

    // The last price: a fall below the reference is direction 1, a rise -1.
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.30, 2029.00));
    EXPECT_EQ(tile.m_nLastDirection, 1);
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.30, 2031.00));
    EXPECT_EQ(tile.m_nLastDirection, -1);
}

TEST_F(TradeCellTest, AReusedTileIsClearedAndAnEmptyOneCannotTrade) {
    const int gold = Product(u"XAUUSD", "XAU", 1, 2, 10, {0.1, 0.5}, 20);
    const int silver = Product(u"XAGUSD", "XAG", 2, 3, 1);
    CTradeCell& tile = Tile();
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.10, 0, 0x0000FF01));
    Feed(tile, Quote(gold, u"XAUUSD", 2031.50, 2031.10, 2025.0));
    ASSERT_EQ(tile.m_nLastDirection, 1);
    ASSERT_TRUE(tile.m_btnBuy.m_bEnabled);

    // The same code again keeps everything; Reset leaves a tile with a code alone.
    tile.Reset();
    Feed(tile, Quote(gold, u"XAUUSD", 2031.50, 2031.10, 2025.0));
    EXPECT_EQ(tile.m_nLastDirection, 1);
    EXPECT_EQ(tile.m_nBuyDirection, 1);
    EXPECT_EQ(tile.m_dReference, 2025.0);

    // Another code: its first quote counts as a first quote, with nothing of gold left.
    Feed(tile, Quote(silver, u"XAGUSD", 23.450, 23.410, 23.43, 0));
    EXPECT_EQ(tile.GetRecord().nCodeId, silver);
    EXPECT_EQ(tile.m_nBuyDirection, 0);
    EXPECT_EQ(tile.m_nSellDirection, 0);
    EXPECT_EQ(tile.m_nLastDirection, 0);
    EXPECT_NEAR(tile.m_dReference, 23.43, 1e-4);
    EXPECT_EQ(tile.m_nDigits, 3);
    EXPECT_EQ(tile.m_nPipRatio, 1);
    EXPECT_EQ(tile.m_btnBuy.m_pSkinImage, DarkFace(12)); // the neutral face

    // Cleared (an empty slot): "---", no prices, both buttons disabled, no trade from either.
    tile.Clear();
    EXPECT_EQ(tile.GetRecord().nCodeId, 0);
    EXPECT_EQ(tile.GetRecord().strName, CString(u"---"));
    EXPECT_EQ(tile.GetRecord().dBuy, 0);
    EXPECT_EQ(tile.m_dReference, 0);
    EXPECT_EQ(tile.m_nDigits, 3);
    EXPECT_EQ(tile.m_nPipRatio, 0);
    EXPECT_EQ(tile.m_dFlashVolume, 0);
    EXPECT_FALSE(tile.m_btnBuy.m_bEnabled);
    EXPECT_FALSE(tile.m_btnSell.m_bEnabled);
    CString combo;
    tile.GetCombo()->GetWindowText(combo);
    EXPECT_TRUE(combo.IsEmpty());
    tile.OnLButtonDown(50, 60); // a press re-enables only a tradable code's buttons
    EXPECT_FALSE(tile.m_btnBuy.m_bEnabled);
    CursorAt(tile, 150, 60);
    tile.OnSkinBtnClick(CTradeCell::kBuyButtonId);
    tile.OnSkinBtnDblClick(CTradeCell::kBuyButtonId);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TradeCellTest, TradeActionsByModeAtTheEntryPoints) {
    const int gold = Product(u"XAUUSD", "XAU", 1, 2, 10, {0.1, 0.5}, 20);
    CTradeData::GetInstance()->FindProductInfo("XAU")->dLastMarketLots = 0.3;
    struct Case {
        int mode;
        bool dbl;
        int button;
        const char* kind; // nullptr: nothing
        int side;
        double lots;
    };
    const Case cases[] = {
        {0, false, CTradeCell::kBuyButtonId, "ticket", 0, 0},   {0, true, CTradeCell::kSellButtonId, "ticket", 1, 0},
        {1, false, CTradeCell::kSellButtonId, "flash", 1, 0.3}, {1, true, CTradeCell::kBuyButtonId, nullptr, 0, 0},
        {2, false, CTradeCell::kBuyButtonId, nullptr, 0, 0},    {2, true, CTradeCell::kBuyButtonId, "flash", 0, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.dbl ? " double" : " single"));
        g_calls.clear();
        CTradeData::GetInstance()->m_settings.TradeMode = c.mode;
        CTradeCell& tile = Tile();
        Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.10));
        ASSERT_EQ(tile.m_nTradeMode, c.mode);
        PressAt(tile, c.button == CTradeCell::kBuyButtonId ? 150 : 40, 60);
        if (c.dbl)
            tile.OnSkinBtnDblClick(c.button);
        else
            tile.OnSkinBtnClick(c.button);
        if (!c.kind) {
            EXPECT_TRUE(g_calls.empty());
            continue;
        }
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].kind, c.kind);
        EXPECT_EQ(g_calls[0].code, gold);
        EXPECT_EQ(g_calls[0].side, c.side);
        EXPECT_NEAR(g_calls[0].lots, c.lots, 1e-9);
    }

    // The spread box between the buttons does nothing, and neither does a symbol that is not tradable.
    g_calls.clear();
    CTradeData::GetInstance()->m_settings.TradeMode = 0;
    CTradeCell& tile = Tile();
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.10));
    PressAt(tile, tile.m_rcSpread.left + 5, tile.m_rcSpread.top + 5);
    tile.OnSkinBtnClick(CTradeCell::kSellButtonId);
    EXPECT_TRUE(g_calls.empty());
    // A tile given another symbol between the press and the release (its page rebuilt under the pointer) trades
    // neither: the click was on a product the tile no longer shows.
    const int silver = Product(u"XAGUSD", "XAG", 2, 3, 1);
    PressAt(tile, 40, 60);
    Feed(tile, Quote(silver, u"XAGUSD", 23.450, 23.410));
    tile.OnSkinBtnClick(CTradeCell::kSellButtonId);
    EXPECT_TRUE(g_calls.empty()) << "a press on gold traded " << (g_calls.empty() ? 0 : g_calls[0].code);
    PressAt(tile, 40, 60);
    tile.OnSkinBtnClick(CTradeCell::kSellButtonId);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].code, silver);
    g_calls.clear();
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.10));
    PressAt(tile, 40, 60);
    SetTradeTime(kCellMonday + 86400 + 3600); // Tuesday: no session
    tile.OnSkinBtnClick(CTradeCell::kSellButtonId);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TradeCellTest, VolumeBoxPresetsRememberedVolumeAndBadText) {
    CTradeData::GetInstance()->m_settings.TradeMode = 1;
    const int gold = Product(u"XAUUSD", "XAU", 1, 2, 10, {0.1, 0.5, 2}, 20);
    TradeProduct* product = CTradeData::GetInstance()->FindProductInfo("XAU");
    product->dLastMarketLots = 0.5;
    CTradeCell& tile = Tile();
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.10));
    CTradeCombobox& combo = *tile.GetCombo();
    EXPECT_EQ(combo.GetCount(), 3);
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString(u"0.50"));
    EXPECT_DOUBLE_EQ(tile.m_dFlashVolume, 0.5);
    EXPECT_TRUE(tile.m_bVolumeAllowed);

    // A product outside its trading state shows "-" and sends nothing.
    SetTradeTime(kCellMonday + 86400 + 3600);
    tile.ApplyRememberedVolume();
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString(u"-"));
    EXPECT_EQ(tile.m_dFlashVolume, 0);
    SetTradeTime(kCellMonday + 3600);
    tile.ApplyRememberedVolume();
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString(u"0.50"));

    // The trader's figure is read at every key but remembered for the product only when the box's edit ends, and
    // only one the quote list's lots cell would take: one number of lots within the lot rule (20 at most).
    struct Case {
        const char16_t* text;
        double volume;     // what the tile reads at the key
        double remembered; // what the product keeps after the edit's end
    };
    const Case cases[] = {{u"1.25", 1.25, 1.25}, {u"abc", 0, 1.25}, {u"0", 0, 1.25},        {u"", 0, 1.25},
                          {u"1e2", 0, 1.25},     {u"100", 100, 1.25}, {u"0.50.01", 0, 1.25}, {u"2", 2, 2}};
    combo.SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(c.text));
        const double before = product->dLastMarketLots;
        combo.SetWindowText(c.text);
        tile.OnComboChange(CTradeCell::kComboId);
        EXPECT_DOUBLE_EQ(tile.m_dFlashVolume, c.volume);
        EXPECT_DOUBLE_EQ(product->dLastMarketLots, before) << "a key was remembered";
        tile.OnComboKillFocus(CTradeCell::kComboId);
        EXPECT_DOUBLE_EQ(product->dLastMarketLots, c.remembered);
    }

    // A refresh of the trade settings or of the remembered lots (a trade-data change) leaves a figure being typed as it
    // is: shown, not selected, with the keys; the tile's next product starts from its own remembered lots.
    combo.SetFocus();
    combo.SetWindowText(u"0.3");
    tile.OnComboChange(CTradeCell::kComboId);
    combo.SetEditSel(3, 3);
    product->dLastMarketLots = 0.5;
    tile.ApplyTradeSettings();
    tile.ApplyRememberedVolume();
    tile.UpdateTradeState();
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString(u"0.3"));
    EXPECT_EQ(CWnd::GetFocus(), &combo) << "the refresh took the box's keys";
    SimulateKeyInput('5', TRUE); // the next key joins the figure: the refresh selected nothing
    SimulateKeyInput('5', FALSE);
    PumpFor(20);
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString(u"0.35"));
    tile.Clear();
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.10));
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString(u"0.50"));
}

// Every figure typed key by key into a tile's volume box (the box clicked, the keys), then one click of the pointer on
// Buy, which the host takes first (its press takes the keys): the box keeps every key while typed, and the click sends
// exactly the figure typed or refuses it by name, sending nothing. A figure that is no number is refused by the box's
// name; one above the maximum is the lot rule's to refuse, never sent as the maximum; after either refusal the figure
// is back in the box wholly selected, with the keys, so the next digit replaces it.
// What gold remembers for its one-click trades is the last figure the lot rule takes, never a refused one.
TEST_F(TradeCellTest, TheVolumeBoxKeepsEveryKeyAndAClickSendsTheFigureOrRefusesItByName) {
    CTradeData::GetInstance()->m_settings.TradeMode = 1;
    const int gold = Product(u"XAUUSD", "XAU", 1, 2, 10, {0.1, 0.5, 2}, 20);
    TradeProduct* product = CTradeData::GetInstance()->FindProductInfo("XAU");
    product->dLastMarketLots = 0.3;
    CTradeCell& tile = Tile();
    Feed(tile, Quote(gold, u"XAUUSD", 2030.50, 2030.10));
    CTradeCombobox& combo = *tile.GetCombo();
    tile.FindAttached(&combo)->bVisible = TRUE; // as the tile view shows it in the one-click modes
    tile.PositionWindow(&combo, tile.m_rcCombo);
    ASSERT_TRUE(combo.IsWindowVisible());
    const auto click = [](CPoint at) {
        SimulateMouseInput(WM_MOUSEMOVE, at); // the pointer comes to the point first
        SimulateMouseInput(WM_LBUTTONDOWN, at);
        SimulateMouseInput(WM_LBUTTONUP, at);
        PumpFor(20);
    };
    CRect box;
    combo.GetWindowRect(&box);
    CPoint buy = tile.WidgetToClient(CPoint(150, 60));
    host->ClientToScreen(&buy);
    struct Typed {
        const char16_t* text;
        double sent; // 0: refused
    };
    std::vector<Typed> typed;
    for (const auto& figure : typed_figures::kFigures)
        typed.push_back({figure.text, figure.numberWithDecimals ? 0.5 : 0});
    typed.push_back({u"100", 0});
    typed.push_back({u"0.25", 0.25}); // not the start of a preset, which the box's list would complete
    for (const Typed& t : typed) {
        SCOPED_TRACE(typed_figures::Shown(t.text));
        click(CPoint(box.left + 8, box.CenterPoint().y));
        ASSERT_EQ(CWnd::GetFocus(), &combo) << "the click left the keys elsewhere";
        typed_figures::TypeOverWithKeys(t.text);
        CString shown;
        combo.GetWindowText(shown);
        EXPECT_EQ(CStringToUtf8(shown), CStringToUtf8(CString(t.text))) << "a key was dropped or the figure rewritten";
        EXPECT_EQ(CWnd::GetFocus(), &combo) << "the box let the keys go";
        const double remembered = product->dLastMarketLots;
        g_calls.clear();
        BoxCloser boxes;
        click(buy);
        PumpFor(30);
        if (t.sent > 0) {
            EXPECT_TRUE(boxes.texts.empty());
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0].kind, "flash");
            EXPECT_NEAR(g_calls[0].lots, t.sent, 1e-9);
            EXPECT_NEAR(product->dLastMarketLots, t.sent, 1e-9) << "the click did not remember the figure it sent";
            continue;
        }
        EXPECT_NEAR(product->dLastMarketLots, remembered, 1e-9) << "a refused figure was remembered";
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(g_calls.empty() || !g_calls[0].sent) << "a refused figure was sent";
        if (CString(t.text) == u"100")
            EXPECT_EQ(boxes.texts[0], LotRuleRefusal(*product->pSymbol));
        else
            EXPECT_EQ(boxes.texts[0], typed_figures::NotANumber(61524));
        // Either refusal gives the figure back to the box wholly selected, with the keys: the next digit replaces it.
        ASSERT_EQ(CWnd::GetFocus(), &combo) << "the refusal did not give the keys back";
        SimulateKeyInput('2', TRUE);
        SimulateKeyInput('2', FALSE);
        PumpFor(20);
        combo.GetWindowText(shown);
        EXPECT_EQ(CStringToUtf8(shown), "2") << "the next digit did not replace the refused figure";
    }
    SetCursorPos(1500, 1000); // the pointer off the tiles, for the tests after
    SimulateMouseInput(WM_MOUSEMOVE, CPoint(1500, 1000));
    PumpFor(20);
}

// Pictures of three tiles (rising, falling, unchanged) in both themes and in modes 0 and 1.
// A tile names its product as the quote list does, in the language of the moment: a language switch renames it at the
// next paint, with no quote in between. It kept the name it was built with.
TEST_F(TradeCellTest, TheNameFollowsTheLanguage) {
    const int gold = Product(u"现货黄金", "XAU", 1, 2, 10);
    SymbolInfo& info = *CData::GetInstance()->m_dict.m_mapSymbols[gold];
    SetWide(info.szNameBig5, u"現貨黃金");
    SetWide(info.szNameEn, u"Spot Gold");
    CTradeCell& tile = Tile();
    Feed(tile, Quote(gold, u"XAUUSD", 2030.55, 2030.15));
    const auto painted = [&](const char16_t* name) {
        for (const DrawnTextRun& run : PaintedRuns(*host))
            if (run.text == name)
                return true;
        return false;
    };
    const int language = CLangPublic::GetInstance()->m_nLangType;
    const char16_t* names[] = {u"现货黄金", u"現貨黃金", u"Spot Gold"};
    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_ENGLISH, LANG_TRADITIONAL_CHINESE}) {
        CLangPublic::GetInstance()->m_nLangType = lang;
        EXPECT_TRUE(painted(names[lang])) << "language " << lang;
    }
    CLangPublic::GetInstance()->m_nLangType = language;
}

TEST_F(TradeCellTest, PicturesInBothThemes) {
    const int gold = Product(u"XAUUSD", "XAU", 1, 2, 10, {0.1, 0.5}, 20);
    const int silver = Product(u"XAGUSD", "XAG", 2, 3, 1);
    const int platinum = Product(u"XPTUSD", "XPT", 3, 2, 10);
    for (const int theme : {0, 1})
        for (const int mode : {0, 1}) {
            SCOPED_TRACE("theme " + std::to_string(theme) + " mode " + std::to_string(mode));
            CConfig::GetInstance()->m_nStyle = theme;
            CColorManager::GetInstance()->m_nTheme = theme;
            CTradeData::GetInstance()->m_settings.TradeMode = mode;
            host->m_cells.clear();
            tiles.clear();
            CTradeCell& rising = Tile();
            CTradeCell& falling = Tile();
            CTradeCell& flat = Tile();
            Feed(rising, Quote(gold, u"XAUUSD", 2030.55, 2030.15, 0, 0x00000101));
            Feed(falling, Quote(silver, u"XAGUSD", 23.456, 23.416, 0, 0x0000FFFF));
            Feed(flat, Quote(platinum, u"XPTUSD", 910.20, 909.80));
            // A second quote moves the last price: up on the rising tile, down on the falling one.
            Feed(rising, Quote(gold, u"XAUUSD", 2030.55, 2030.15, 2031.05, 0x00000101));
            Feed(falling, Quote(silver, u"XAGUSD", 23.456, 23.416, 22.956, 0x0000FFFF));
            ASSERT_NE(rising.m_nLastDirection, 0);
            ASSERT_EQ(falling.m_nLastDirection, -rising.m_nLastDirection);
            for (CTradeCell* t : {&rising, &falling, &flat}) {
                t->ApplyTradeSettings();
                if (mode != 0 && t->GetCombo()->GetSafeHwnd()) {
                    t->FindAttached(t->GetCombo())->bVisible = TRUE;
                    t->GetCombo()->ShowWindow(SW_SHOW);
                }
            }
            if (mode != 0 && rising.GetCombo()->GetSafeHwnd())
                rising.GetCombo()->SetWindowText(u"");
            rising.GetCombo()->SetFocus();
            for (const char16_t key : std::u16string(u"10.00")) // typed key by key: the caret ends at its right
                rising.GetCombo()->GetDlgItem(static_cast<int>(CComboBox::kEditId))->SendMessage(WM_CHAR, key, 0);
            host->SelectCell(0);
            host->Invalidate(FALSE);
            host->UpdateWindow();
            PumpFor(30);
            std::vector<std::uint32_t> pixels;
            int width = 0;
            int height = 0;
            ASSERT_TRUE(CaptureWindowPixels(host->m_hWnd, pixels, width, height));
            SaveSnapshot("trade_tiles_" + std::string(theme ? "light" : "dark") + "_mode" + std::to_string(mode), width,
                         height, pixels.data(), width * 4);
            const auto at = [&](int x, int y) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
                return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            };
            const auto face = [&](CTradeCell& t, bool buy) {
                const CRect r = (buy ? t.m_btnBuy : t.m_btnSell).m_rect;
                const CPoint p = t.WidgetToClient(CPoint(r.left + 50, r.top + 40));
                return at(p.x, p.y);
            };
            CColorManager* colours = CColorManager::GetInstance();
            // The spread's figure stands in the notch of the two faces: no face is painted in its box, its ink is.
            for (CTradeCell* t : {&rising, &falling, &flat}) {
                const COLORREF tileFill = colours->GetColor(22);
                const CRect spread = t->m_rcSpread;
                int faceInk = 0, figureInk = 0;
                for (const CRect& button : {t->m_btnSell.m_rect, t->m_btnBuy.m_rect}) {
                    CRect both;
                    both.IntersectRect(&spread, &button);
                    for (int y = both.top; y < both.bottom; ++y)
                        for (int x = both.left; x < both.right; ++x) {
                            const CPoint p = t->WidgetToClient(CPoint(x, y));
                            faceInk += at(p.x, p.y) == face(*t, button == t->m_btnBuy.m_rect);
                        }
                }
                for (int y = spread.top; y < spread.bottom; ++y)
                    for (int x = spread.left; x < spread.right; ++x) {
                        const CPoint p = t->WidgetToClient(CPoint(x, y));
                        figureInk += at(p.x, p.y) != tileFill;
                    }
                EXPECT_EQ(faceInk, 0) << "a face is painted under the spread";
                EXPECT_GT(figureInk, 10) << "the spread's figure shows no ink";
            }
            // The lots box's figure "10.00" whole: ink of its first digit at the box's left, inside its edit part.
            if (mode != 0 && rising.GetCombo()->GetSafeHwnd()) {
                CRect box = rising.m_rcCombo;
                const CPoint left = rising.WidgetToClient(CPoint(box.left + 3, box.top + 4));
                int firstDigit = 0;
                for (int y = left.y; y < left.y + box.Height() - 8; ++y)
                    for (int x = left.x; x < left.x + 8; ++x)
                        firstDigit += at(x, y) != at(left.x, left.y);
                EXPECT_GT(firstDigit, 3) << "the first digit of 10.00 is cut";
                EXPECT_EQ(CStringToUtf8([&] {
                              CString t;
                              rising.GetCombo()->GetWindowText(t);
                              return t;
                          }()),
                          "10.00");
            }
            // The view's background between tiles, the tile's own background and the header band.
            EXPECT_EQ(at(2, 2), colours->GetColor(21));
            const CPoint body = rising.WidgetToClient(CPoint(110, 40));
            EXPECT_EQ(at(body.x, body.y), colours->GetColor(22));
            // The faces read apart: rising, falling and unchanged differ on both sides.
            EXPECT_NE(face(rising, true), face(falling, true));
            EXPECT_NE(face(rising, true), face(flat, true));
            EXPECT_NE(face(falling, false), face(flat, false));
            EXPECT_EQ(face(rising, false), face(rising, true));
            // Ink in the buy price area of each tile, none in the gap between tiles.
            int ink = 0;
            const CPoint price = rising.WidgetToClient(rising.m_rcBuyPrice.TopLeft());
            const COLORREF faceColour = face(rising, true);
            for (int y = price.y + 5; y < price.y + 30; ++y)
                for (int x = price.x + 10; x < price.x + 80; ++x)
                    ink += at(x, y) != faceColour;
            EXPECT_GT(ink, 30);
            const CPoint gap = rising.WidgetToClient(CPoint(200, 60));
            for (int y = gap.y; y < gap.y + 40; ++y)
                EXPECT_EQ(at(gap.x + 1, y), colours->GetColor(21));
            // Each tile's last price legible on the tile, risen, fallen or unchanged, and its day's low (below the
            // close: the fall colour) and high (above it: the rise colour).
            Picture picture;
            picture.pixels = pixels;
            picture.width = width;
            picture.height = height;
            for (CTradeCell* t : {&rising, &falling, &flat}) {
                CRect last = t->m_rcLast;
                last.left += 38;
                CRect low = t->m_rcLow;
                low.left += 36;
                low.bottom += 2;
                CRect high = t->m_rcHigh;
                high.left += 28;
                high.right -= 8;
                high.bottom += 2;
                const struct {
                    const char* what;
                    CRect box;
                } figures[] = {{"last", last}, {"low", low}, {"high", high}};
                for (const auto& figure : figures) {
                    CRect box = figure.box;
                    box.OffsetRect(t->WidgetToClient(CPoint(0, 0)));
                    EXPECT_GE(Contrast::OfText(picture, box), Contrast::kFigure)
                        << CStringToUtf8(t->m_cur.strName) << " " << figure.what;
                }
            }
        }
}

} // namespace
