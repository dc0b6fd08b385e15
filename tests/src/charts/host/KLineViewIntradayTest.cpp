// The chart host with its time-share chart, tick chart and full tick list: where they go, which of them is shown
// and asks for data, the keys they hand to the host, the stores' notifications they take, their layouts in the
// state record, and what the view shows in each kind.

#include "HostTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "charts/intraday/OfferedIndicators.h"
#include "core/AppDir.h"
#include "core/ColorManager.h"
#include "core/HotKey.h"
#include "frame/ToolsView.h"
#include "marketdata/State.h"
#include "src/charts/intraday/FenShiTestSupport.h"
#include "src/frame/FrameTestSupport.h"

using namespace hosttest;
using fenshitest::FileDay;
using fenshitest::FileTicks;
using fenshitest::kDaySeconds;
using fenshitest::kToday;
using fenshitest::Wave;

namespace {

class HostIntradayTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        CKLineView::s_nLastClosedProduct = 0;
        CKLineView::s_nLastClosedPeriod = 0;
        CFenShiWnd::ClearLayoutTemplate();
        CTickWnd::ClearLayoutTemplate();
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
        SetMarketClock(kToday + 10 * 3600, GetTickCount());
        CDataInterface::DeleteInstance();
    }
    void TearDown() override {
        CKLineView::s_nLastClosedProduct = 0;
        CKLineView::s_nLastClosedPeriod = 0;
        CFenShiWnd::ClearLayoutTemplate();
        CTickWnd::ClearLayoutTemplate();
        CTextRes::SetLangDir(CString());
        CDataInterface::DeleteInstance();
        SetTheme(0);
        HostFixture::TearDown();
    }
};

bool SameRectangle(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A quote of the product: the full tick list shows nothing without one.
void FileQuote(float price) {
    wire::FeedQuote q = MakeQuote(kCode, kToday + 600 * 60, price, 1.0f);
    q.fBuy = price + 0.05f;
    q.fSell = price - 0.05f;
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(kCode, q, 1));
}

// The minutes of the chart's newest day.
int TodayPoints(const CFenShiWnd& chart) {
    return chart.m_nDayCount > 0 ? chart.m_days.days[0].nCount : -1;
}

std::unique_ptr<CDrawLineObject> Object(int tool, DWORD t, float price) {
    auto o = std::make_unique<CDrawLineObject>();
    o->m_nToolType = tool;
    o->m_begin = DrawAnchor{t, 0.0, price};
    o->m_end = DrawAnchor{t + 600, 0.5, price + 1.0f};
    o->m_clr = RGB(10, 20, 30);
    return o;
}

} // namespace

// ---- layout and kinds -------------------------------------------------------------------------------------------

// The three charts take the one chart area of the placement; the full tick list spans the screen's width under
// the title row and hides the tab strip.
TEST_F(HostIntradayTest, ChartsShareTheChartAreaAndTheFullListSpansTheWidth) {
    struct Case {
        int infoColumn, columnLeft, title;
        RECT chart, full;
    };
    const int W = 598;
    const int H = 398;
    const Case cases[] = {
        {0, 0, 1, {0, 25, W, H - 21}, {0, 25, W, H}},
        {0, 0, 0, {0, 0, W, H - 22}, {0, 0, W, H}},
        {1, 1, 1, {1, 25, W + 1, H - 23}, {0, 25, W, H}},
        {1, 1, 0, {1, 0, W + 1, H - 23}, {0, 0, W, H}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.infoColumn << c.columnLeft << c.title);
        SetHostFlags(c.infoColumn, c.columnLeft, c.title, 1);
        HostedView h(600, 400);
        h.Show(kCode);
        CKLineView& v = *h.view;
        for (CVirtualWnd* chart : std::initializer_list<CVirtualWnd*>{&v.m_kline, &v.m_fenshi, &v.m_tick})
            EXPECT_TRUE(SameRectangle(h.Rect(chart), c.chart));
        EXPECT_TRUE(SameRectangle(h.Rect(&v.m_fullTicks), c.full));
        v.SwitchChart(4);
        EXPECT_TRUE(IsShownOnScreen(v.m_screen, &v.m_fullTicks));
        EXPECT_FALSE(IsShownOnScreen(v.m_screen, &v.m_tabStrip));
        // The shifted title bar goes back to the left edge over the full list.
        EXPECT_EQ(h.Rect(&v.m_title).left, 0);
        v.SwitchChart(1);
        EXPECT_TRUE(IsShownOnScreen(v.m_screen, &v.m_tabStrip));
        EXPECT_FALSE(IsShownOnScreen(v.m_screen, &v.m_fullTicks));
    }
}

// Only the chart of the current kind is shown, has the keys and asks for data; the others are hidden and idle.
TEST_F(HostIntradayTest, OnlyTheChartOfTheKindIsShownAndActive) {
    FileDay(kToday, 100.0f, 600, Wave);
    FileTicks(50, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 9); });
    FileQuote(100.0f);
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    for (const int kind : {1, 2, 4, 0, 2, 1}) {
        SCOPED_TRACE(kind);
        v.SwitchChart(kind);
        EXPECT_EQ(v.GetChartKind(), kind);
        EXPECT_EQ(v.m_kline.m_bActive != 0, kind == 0);
        EXPECT_EQ(v.m_fenshi.m_bActive != 0, kind == 1);
        EXPECT_EQ(v.m_tick.m_bActive, kind == 2);
        EXPECT_EQ(v.m_fullTicks.m_bActive, kind == 4);
        EXPECT_EQ(IsShownOnScreen(v.m_screen, &v.m_kline), kind == 0);
        EXPECT_EQ(IsShownOnScreen(v.m_screen, &v.m_fenshi), kind == 1);
        EXPECT_EQ(IsShownOnScreen(v.m_screen, &v.m_tick), kind == 2);
        EXPECT_EQ(IsShownOnScreen(v.m_screen, &v.m_fullTicks), kind == 4);
        CVirtualWnd* const charts[] = {&v.m_kline, &v.m_fenshi, &v.m_tick, nullptr, &v.m_fullTicks};
        EXPECT_EQ(v.m_screen.GetFocusWnd(), charts[kind]);
        const int panes[] = {v.m_kline.GetPaneCount(), v.m_fenshi.GetPaneCount(), v.m_tick.GetPaneCount(), 0, 0};
        EXPECT_EQ(v.GetPaneCount(), panes[kind]);
    }
    // What the shown charts loaded from the stores.
    v.SwitchChart(1);
    EXPECT_EQ(v.m_fenshi.m_nDayCount, 1);
    EXPECT_GE(TodayPoints(v.m_fenshi), 600);
    v.SwitchChart(2);
    EXPECT_EQ(v.m_tick.Count(), 50);
    v.SwitchChart(4);
    EXPECT_EQ(v.m_fullTicks.Count(), std::min(50, v.m_fullTicks.PageSize()));
}

// Enter on the K-line chart opens the time-share chart of the day under the cross-hair, one day only; without a
// cursor day it shows the current day.
TEST_F(HostIntradayTest, EnterOpensTheTimeShareOfTheCursorDay) {
    const DWORD earlier = kToday - 2 * kDaySeconds;
    FileBars(kCode, PERIOD_DAY, WaveRows(kToday - 9 * kDaySeconds, kDaySeconds, 10));
    FileDay(earlier, 99.0f, 300, Wave);
    FileDay(kToday, 100.0f, 500, Wave);
    HostedView h(900, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CKLineWnd& k = v.m_kline;
    const BarWindow& bars = k.m_bars;
    ASSERT_GT(bars.nVisible, 3);
    int bar = -1;
    for (int i = bars.nFirstVisible; i < bars.nFirstVisible + bars.nVisible; ++i)
        if (bars.rows[static_cast<std::size_t>(i)].m_dwTime == earlier)
            bar = i;
    ASSERT_GE(bar, 0);
    k.m_bCrossHair = TRUE;
    k.m_nMouseX = k.IndexToX(bar);
    k.m_nMouseY = k.GetPaneTop(0) + 60;
    v.m_fenshi.m_nDays = 3;
    k.OnKeyDown(VK_RETURN);
    ASSERT_EQ(v.GetChartKind(), 1);
    EXPECT_EQ(v.m_fenshi.m_nDayTime, earlier);
    EXPECT_EQ(v.m_fenshi.m_nDays, 1);
    ASSERT_EQ(v.m_fenshi.m_nDayCount, 1);
    EXPECT_EQ(v.m_fenshi.m_days.days[0].dwDay, earlier);

    // Back on the K-line chart without the cross-hair: the current day.
    v.OnEnterEscKey(0);
    ASSERT_EQ(v.GetChartKind(), 0);
    k.m_bCrossHair = FALSE;
    k.OnKeyDown(VK_RETURN);
    EXPECT_EQ(v.m_fenshi.m_nDayTime, 0u);
    ASSERT_EQ(v.m_fenshi.m_nDayCount, 1);
    EXPECT_EQ(v.m_fenshi.m_days.days[0].dwDay, kToday);
}

// The time-share and tick charts hand Enter, Esc (out of cross-hair mode) and Page Up/Down to their host.
TEST_F(HostIntradayTest, IntradayChartsHandTheirKeysToTheHost) {
    FileDay(kToday, 100.0f, 400, Wave);
    FileTicks(40, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 7); });
    CZiXuan& lists = CData::GetInstance()->m_zixuan;
    ASSERT_EQ(lists.AddBlock(u"mine"), ZIXUAN_OK);
    ASSERT_EQ(lists.AddCodes(u"mine", {kOther, kOther + 1}), ZIXUAN_OK);
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    struct Step {
        int from;  // the kind shown before the key
        UINT key;  // typed into the chart of that kind
        int kind;  // the kind after it
        int backs; // Back requests so far
    };
    const Step steps[] = {
        {0, VK_RETURN, 1, 0},                       // K-line -> time-share
        {1, VK_RETURN, 2, 0},                       // time-share -> tick
        {2, VK_ESCAPE, 1, 0},                       // back to the time-share chart
        {1, VK_ESCAPE, 1, 1},                       // no earlier kind: the main view goes back
        {1, VK_RETURN, 2, 1}, {2, VK_RETURN, 0, 1}, // tick -> K-line
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.from << " " << s.key);
        ASSERT_EQ(v.GetChartKind(), s.from);
        CVirtualWnd* chart = s.from == 0   ? static_cast<CVirtualWnd*>(&v.m_kline)
                             : s.from == 1 ? static_cast<CVirtualWnd*>(&v.m_fenshi)
                                           : &v.m_tick;
        EXPECT_EQ(v.m_screen.GetFocusWnd(), chart);
        chart->OnKeyDown(s.key);
        PumpFor(10);
        EXPECT_EQ(v.GetChartKind(), s.kind);
        EXPECT_EQ(h.BackRequests(), s.backs);
    }
    // Esc in cross-hair mode only leaves the cross-hair.
    v.SwitchChart(1);
    v.m_fenshi.m_bCrossHair = 1;
    v.m_fenshi.OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(v.GetChartKind(), 1);
    EXPECT_EQ(v.m_fenshi.m_bCrossHair, 0);
    // Page Down steps to the next product of the view's list, for every chart of it.
    v.m_nListMode = 1;
    v.m_strListName = u"mine";
    v.m_tick.OnKeyDown(VK_NEXT);
    EXPECT_EQ(v.m_nCodeId, kOther);
    EXPECT_EQ(v.m_fenshi.m_nId, kOther);
    EXPECT_EQ(v.m_tick.m_nId, kOther);
    const BYTE key[3] = {1, 3, 4};
    v.SetSymbol(kCode, key, 1);
    v.m_fenshi.OnKeyDown(VK_PRIOR);
    EXPECT_TRUE(lists.ContainsCode(u"mine", v.m_nCodeId));
}

// ---- notifications and refresh -------------------------------------------------------------------------------

// Each store code reaches the charts it names, for the view's product only.
TEST_F(HostIntradayTest, DataCodesReachTheChartsOfTheProduct) {
    FileDay(kToday, 100.0f, 300, Wave);
    FileTicks(30, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 5); });
    FileQuote(100.0f);
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    struct Case {
        int kind;
        WPARAM code;
    };
    // Before each notification the stores get more data; the chart shows it only after the code.
    const Case cases[] = {{1, KLV_CODE_MINUTES}, {1, KLV_CODE_QUOTE},       {1, KLV_CODE_REFRESH_ONE},
                          {2, KLV_CODE_TICKS},   {2, KLV_CODE_QUOTE},       {2, KLV_CODE_REFRESH_ONE},
                          {4, KLV_CODE_TICKS},   {4, DETAIL_CODE_NEW_PRICE}};
    int level = 0;
    int ticks = 30;
    // What the chart took from the stores: the reference price, the ticks in view.
    auto shown = [&v](int kind) -> double {
        if (kind == 1)
            return v.m_fenshi.m_fRefPrice;
        return kind == 2 ? v.m_tick.Count() : v.m_fullTicks.Count();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " code " << c.code);
        v.SwitchChart(c.kind);
        const double before = shown(c.kind);
        if (c.kind == 1) {
            ++level;
            FileDay(kToday, 100.0f + 0.5f * static_cast<float>(level), 300, Wave);
        } else {
            ticks += 5;
            FileTicks(ticks, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 5); });
        }
        v.OnDataNotify(c.code, kOther);
        EXPECT_EQ(shown(c.kind), before);
        v.SendMessage(WM_USER + 1, c.code, kCode);
        EXPECT_NE(shown(c.kind), before);
    }
}

// Refresh on the time-share chart drops the product's minutes and asks again; on the tick chart it asks again.
TEST_F(HostIntradayTest, RefreshAsksTheShownChartAgain) {
    FileDay(kToday, 100.0f, 300, Wave);
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    v.SwitchChart(1);
    ASSERT_EQ(v.m_fenshi.m_nDayCount, 1);
    v.m_dwLastRefresh = GetTickCount() - 6000;
    EXPECT_EQ(v.Refresh(), 1);
    EXPECT_EQ(v.m_fenshi.m_nDayCount, -1); // the store holds nothing of the product until the feed answers
    EXPECT_TRUE(v.m_fenshi.m_bActive);
    EXPECT_EQ(v.Refresh(), 0);
}

// ---- state record ----------------------------------------------------------------------------------------------

// The three charts' layouts with their drawn objects save and restore into another view; the drawn objects of the
// record are passed by (each chart shows its drawing file, here empty), and the view saves the other bytes again.
TEST_F(HostIntradayTest, StateRecordKeepsTheThreeLayoutsAndPassesTheirDrawingsBy) {
    FileDay(kToday, 100.0f, 300, Wave);
    std::vector<BYTE> first, bare;
    {
        HostedView h(800, 500);
        h.Show(kCode);
        CKLineView& v = *h.view;
        v.SwitchChart(1);
        v.m_fenshi.m_bCrossHair = 1;
        v.m_fenshiLayers[0].Append(Object(3, kToday + 3600, 100.2f));
        v.m_fenshiLayers[2].Append(Object(1, kToday + 7200, 1.5f));
        v.m_tick.m_dStep = 0.25;
        v.m_tickLayers[1].Append(Object(2, kToday + 600, 2.0f));
        first = v.SaveState();
        ASSERT_EQ(static_cast<int>(first.size()), v.GetSaveSize() - 1);
        const int l1 = GetStateInt(first.data() + 124);
        const int l2 = GetStateInt(first.data() + 128 + l1);
        const int l3 = GetStateInt(first.data() + 132 + l1 + l2);
        EXPECT_EQ(l2, v.m_fenshi.GetLayoutSize(true));
        EXPECT_EQ(l3, v.m_tick.GetLayoutSize(true));
        EXPECT_EQ(static_cast<int>(first.size()), 136 + l1 + l2 + l3);
        EXPECT_EQ(GetStateInt(first.data() + 36), 1);
        for (CDrawLayer* layer :
             {static_cast<CDrawLayer*>(&v.m_fenshiLayers[0]), static_cast<CDrawLayer*>(&v.m_fenshiLayers[2]),
              static_cast<CDrawLayer*>(&v.m_tickLayers[1])})
            layer->Objects().clear();
        bare = v.SaveState();
        ASSERT_LT(bare.size(), first.size());
    }
    HostedView h(800, 500);
    CKLineView& v = *h.view;
    v.RestoreState(first.data(), static_cast<int>(first.size()));
    EXPECT_EQ(v.GetChartKind(), 1);
    EXPECT_EQ(v.m_fenshi.m_bCrossHair, 1);
    EXPECT_EQ(v.m_fenshiLayers[0].GetCount(), 0);
    EXPECT_EQ(v.m_fenshiLayers[2].GetCount(), 0);
    EXPECT_EQ(v.m_tickLayers[1].GetCount(), 0);
    EXPECT_DOUBLE_EQ(v.m_tick.m_dStep, 0.25);
    EXPECT_EQ(v.m_fenshi.m_nDayCount, 1);
    EXPECT_EQ(v.SaveState(), bare);

    // A record that ends after the time-share layout leaves the tick chart as it is.
    BusinessWndState form;
    form.nKind = 1;
    form.nTotalSize = BusinessWndState::kProductSize;
    form.nCodeId = kCode;
    BYTE record[BusinessWndState::kProductSize];
    form.WriteProduct(record);
    v.RestoreState(record, sizeof record);

    const int l1 = GetStateInt(first.data() + 124);
    const int l2 = GetStateInt(first.data() + 128 + l1);
    std::vector<BYTE> cut(first.begin(), first.begin() + 132 + l1 + l2);
    PutStateInt(cut.data() + 12, static_cast<int>(cut.size()));
    v.m_tick.m_dStep = 2.0;
    v.RestoreState(cut.data(), static_cast<int>(cut.size()));
    EXPECT_EQ(v.GetChartKind(), 1);
    EXPECT_DOUBLE_EQ(v.m_tick.m_dStep, 2.0);

    // A chart kind no chart has (a damaged page) shows the K-line chart.
    for (const int kind : {3, 7, -5}) {
        SCOPED_TRACE(kind);
        std::vector<BYTE> bad = first;
        PutStateInt(bad.data() + 36, kind);
        v.RestoreState(bad.data(), static_cast<int>(bad.size()));
        EXPECT_EQ(v.GetChartKind(), 0);
        v.SwitchChart(1);
    }
}

// ---- pictures ------------------------------------------------------------------------------------------------

// The host at 1280 x 800 in each intraday kind and both themes. The price line is painted in a colour nothing
// else uses: its ink lies inside the chart's price plot and nowhere else of the view; the full list fills the
// area under the title row down to the bottom.
TEST_F(HostIntradayTest, PicturesOfEachKind) {
    FileDay(kToday, 100.0f, 700, Wave);
    FileTicks(400, [](int id) { return 100.0f + 0.3f * static_cast<float>(std::sin(id / 15.0)); });
    FileQuote(100.1f);
    CColorManager* colours = CColorManager::GetInstance();
    constexpr COLORREF kLine = RGB(1, 254, 3);
    for (const int theme : {0, 1}) {
        fenshitest::SetChartTheme(theme);
        COLORREF& entry = colours->m_crColor[theme == 1 ? CColorManager::kLightRow : 0][81];
        const COLORREF saved = entry;
        entry = kLine;
        for (const int kind : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << "theme " << theme << " kind " << kind);
            HostedView h(1280, 800);
            h.Show(kCode);
            CKLineView& v = *h.view;
            v.SwitchChart(kind);
            v.ApplySkin();
            const char* names[] = {"", "fenshi", "tick", "", "fulltick"};
            const Shown s = Capture(h.parent, std::string("chart_host_") + names[kind] + (theme ? "_light" : "_dark"));
            const CRect all(0, 0, 1280, 800);
            if (kind == 4) {
                const RECT full = h.Rect(&v.m_fullTicks);
                EXPECT_TRUE(SameRectangle(full, RECT{0, 25, 1278, 798}));
                // Rows of ticks where the tab strip would be.
                const COLORREF back = s.At(1270, 790);
                EXPECT_GT(s.InkIn(CRect(1, 800 - 22, 1279, 799), back), 100);
                EXPECT_EQ(s.CountOf(all, kLine), 0);
                continue;
            }
            // The screen lies 1 px inside the view: widget coordinates + 1 are pixels of the picture.
            CIntradayChart& chart = kind == 1 ? static_cast<CIntradayChart&>(v.m_fenshi) : v.m_tick;
            const RECT area = h.Rect(&chart);
            const int axisLeft = kind == 1 ? CFenShiWnd::kAxisWidth : 0;
            const CRect plot(area.left + 1 + axisLeft, area.top + 1 + chart.GetPanePlotTop(0) - 1,
                             area.right + 1 - CFenShiWnd::kAxisWidth + 1,
                             area.top + 1 + chart.GetPanePlotBottom(0) + 1);
            const int inside = s.CountOf(plot, kLine);
            EXPECT_GT(inside, 300);
            EXPECT_EQ(s.CountOf(all, kLine), inside);
        }
        entry = saved;
    }
    fenshitest::SetChartTheme(0);
}

// ---- menus and commands ----------------------------------------------------------------------------------------

namespace {

// The host with the program's texts and menus and the two name lists the time-share and tick charts offer.
class HostIntradayCommandTest : public HostIntradayTest {
protected:
    void SetUp() override {
        HostIntradayTest::SetUp();
        UseProgramTexts();
        for (const char16_t* name : {u"VOL", u"MACD", u"KD", u"KDJ", u"OBV", u"RSI", u"W&R", u"LW&R", u"PSY", u"ASI",
                                     u"ROC", u"B3612", u"BIAS"}) {
            g_lstFenShiIndicators.emplace_back(name);
            g_lstTickIndicators.emplace_back(name);
        }
        FileDay(kToday, 100.0f, 400, Wave);
        FileTicks(60, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 7); });
    }
    void TearDown() override {
        g_lstFenShiIndicators.clear();
        g_lstTickIndicators.clear();
        HostIntradayTest::TearDown();
    }
};

// The commands of a built pop-up and its sub-menus, with their check marks, in the pop-up's order.
struct ChartMenuItems {
    std::map<UINT, bool> checked;
    std::vector<UINT> top; // the pop-up's own items (0 for separators and sub-menus)
    void Read(CMenu* pMenu, bool bTop = true) {
        for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
            if (CMenu* sub = pMenu->GetSubMenu(i)) {
                if (bTop)
                    top.push_back(0);
                Read(sub, false);
                continue;
            }
            const UINT id = pMenu->GetMenuItemID(i);
            if (bTop)
                top.push_back(id);
            if (id != 0)
                checked[id] = (pMenu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
        }
    }
    bool Has(UINT id) const { return checked.count(id) != 0; }
    bool Ticked(UINT id) const { return Has(id) && checked.at(id); }
};

ChartMenuItems BuildChartMenu(CKLineView& view) {
    ChartMenuItems items;
    CMenu menu;
    if (menu.Attach(view.BuildContextMenu()))
        items.Read(&menu);
    return items;
}

} // namespace

// The time-share and tick menus: the order entry first, the strip switch last, the pane counts of the chart, the
// kind's own switch, the days of the time-share chart and the cross-hair ticked; the entries the view takes out.
TEST_F(HostIntradayCommandTest, TimeShareAndTickMenusOfferAndTickWhatTheChartShows) {
    HostedView h(900, 600);
    h.Show(kCode);
    CKLineView& v = *h.view;
    struct Case {
        int kind;
        UINT own;   // the kind's switch, ticked
        UINT other; // the other intraday kind's switch, left in the menu
        int panes;  // sub-pane count set before
        bool crossHair;
        std::vector<UINT> gone; // taken out
    };
    const Case cases[] = {
        {1, 33232, 33231, 3, true, {33337, 32760, 32761, 32762, 32763}},
        {2, 33231, 33232, 2, false, {33337, 32760, 32761, 32762, 32763, 32764}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        v.SwitchChart(c.kind);
        v.SetPaneCount(c.panes);
        if (c.kind == 1) {
            v.HandleCommand(33341); // three days
            v.m_fenshi.m_bCrossHair = c.crossHair ? 1 : 0;
        } else {
            v.m_tick.m_bCrossHair = c.crossHair;
        }
        const ChartMenuItems items = BuildChartMenu(v);
        ASSERT_FALSE(items.top.empty());
        EXPECT_EQ(items.top.front(), 8000u);
        EXPECT_EQ(items.top.back(), 50232u);
        EXPECT_TRUE(items.Ticked(c.own));
        EXPECT_TRUE(items.Has(c.other));
        EXPECT_FALSE(items.Ticked(c.other));
        EXPECT_TRUE(items.Has(33233));
        EXPECT_TRUE(items.Has(33688));
        EXPECT_EQ(items.Ticked(33443), c.crossHair);
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(items.Ticked(33323 + static_cast<UINT>(n)), n == c.panes) << n;
        for (UINT id : c.gone)
            EXPECT_FALSE(items.Has(id)) << id;
        for (UINT id : {8006u, 8007u, 8008u})
            EXPECT_TRUE(items.Has(id)) << id;
        EXPECT_EQ(items.Ticked(33341), c.kind == 1); // the time-share chart's three days
    }
    // A selected curve on the tick chart gives the indicator menu.
    v.m_tick.m_pSelSeries = v.m_tick.m_subSeries[0].get();
    ASSERT_FALSE(v.m_tick.GetSelectedObjectName().IsEmpty());
    const ChartMenuItems curve = BuildChartMenu(v);
    EXPECT_TRUE(curve.Has(33415));
    EXPECT_FALSE(curve.Has(8000));
}

// Commands on the time-share and tick charts: day requests, pane counts with the habits they store, the cross-hair.
TEST_F(HostIntradayCommandTest, DayPaneAndCrossHairCommands) {
    HostedView h(900, 600);
    h.Show(kCode);
    CKLineView& v = *h.view;
    // The days commands show that many days without switching; 33232 shows the current day in the time-share chart.
    struct Days {
        UINT command;
        int days;
    };
    for (const Days& d : {Days{33341, 3}, Days{33344, 6}, Days{33346, 1}, Days{33340, 2}}) {
        SCOPED_TRACE(d.command);
        v.HandleCommand(d.command);
        EXPECT_EQ(v.GetChartKind(), 0);
        EXPECT_EQ(v.m_fenshi.m_nDays, d.days);
        EXPECT_EQ(v.m_fenshi.m_nDayTime, 0u);
    }
    v.m_fenshi.m_nDayTime = kToday - kDaySeconds;
    v.HandleCommand(33232);
    EXPECT_EQ(v.GetChartKind(), 1);
    EXPECT_EQ(v.m_fenshi.m_nDays, 1);
    EXPECT_EQ(v.m_fenshi.m_nDayTime, 0u);
    ASSERT_EQ(v.m_fenshi.m_nDayCount, 1);

    // A pane count stores the view count of the chart and of the charts after it.
    struct Panes {
        int kind;
        int n;
        int kline, fenshi, tick; // the slot's view counts afterwards
    };
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->SetKLineViewCount(1, 2);
    habit->SetFenshiViewCount(1, 2);
    habit->SetTickViewCount(1, 2);
    for (const Panes& p : {Panes{2, 4, 2, 2, 4}, Panes{1, 3, 2, 3, 3}, Panes{0, 5, 5, 5, 5}}) {
        SCOPED_TRACE(p.kind);
        v.SwitchChart(p.kind);
        v.HandleCommand(33323 + static_cast<UINT>(p.n));
        EXPECT_EQ(v.GetPaneCount(), p.n);
        EXPECT_EQ(habit->LoadKLineViewCount(1), p.kline);
        EXPECT_EQ(habit->LoadFenshiViewCount(1), p.fenshi);
        EXPECT_EQ(habit->LoadTickViewCount(1), p.tick);
    }

    // 33443 turns the shown chart's cross-hair on and off.
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        v.SwitchChart(kind);
        auto on = [&] { return kind == 1 ? v.m_fenshi.m_bCrossHair != 0 : v.m_tick.m_bCrossHair; };
        const bool before = on();
        v.HandleCommand(33443);
        EXPECT_NE(on(), before);
        v.HandleCommand(33443);
        EXPECT_EQ(on(), before);
    }
}

// An indicator picked by name goes on the time-share or tick chart only when their list names it or a user made
// it; the tab strip offers the same.
TEST_F(HostIntradayCommandTest, IntradayChartsTakeTheirListedAndUserIndicators) {
    HostedView h(900, 600);
    h.Show(kCode);
    CKLineView& v = *h.view;
    v.SetPaneCount(2);
    {
        CKLineData& store = CData::GetInstance()->m_kline;
        CMyLock lock(&store.m_lock);
        ASSERT_NE(store.FindFormula(u"DMI"), nullptr);
        ASSERT_NE(store.FindFormula(u"DMI")->m_bSystem, 0);
    }
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        v.SwitchChart(kind);
        CIntradayChart& chart = kind == 1 ? static_cast<CIntradayChart&>(v.m_fenshi) : v.m_tick;
        chart.m_nActiveSubPane = 1;
        v.SelectIndicatorByName(u"RSI");
        EXPECT_EQ(chart.GetActivePaneIndicatorName(), CString(u"RSI"));
        v.SelectIndicatorByName(u"DMI"); // built in and not listed
        EXPECT_EQ(chart.GetActivePaneIndicatorName(), CString(u"RSI"));
        // The strip's tabs: listed names only (the shipped definitions are all built in), RSI selected.
        v.m_tabStrip.m_nMode = 1;
        v.m_tabStrip.RefreshTabs();
        for (const ZhiBiaoTab& tab : v.m_tabStrip.m_tabs) {
            EXPECT_NE(std::find(g_lstFenShiIndicators.begin(), g_lstFenShiIndicators.end(), tab.strName),
                      g_lstFenShiIndicators.end())
                << CStringToUtf8(tab.strName);
            EXPECT_EQ(tab.bSelected != 0, tab.strName == CString(u"RSI"));
        }
    }
}

// The title bar's tools of the time-share and tick charts act on their chart.
TEST_F(HostIntradayCommandTest, TitleToolsActOnTheIntradayCharts) {
    FileTicks(900, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 7); });
    HostedView h(900, 600);
    h.Show(kCode);
    CKLineView& v = *h.view;
    v.SwitchChart(2);
    CTickWnd& tick = v.m_tick;
    ASSERT_TRUE(tick.IsFollowing());
    struct Tool {
        int id;
        std::function<bool()> changed; // what the click did, read after it
    };
    const double step = tick.m_dStep;
    const int lastId = tick.TickId(tick.First() + tick.Count() - 1);
    const Tool tools[] = {
        {29, [&] { return !tick.IsFollowing() && tick.TickId(tick.First() + tick.Count() - 1) < lastId; }}, // older
        {28, [&] { return tick.IsFollowing(); }},                                                           // newer
        {30, [&] { return tick.m_dStep == step * 2; }}, // 放大: wider steps, fewer ticks
        {31, [&] { return tick.m_dStep == step; }},     // 缩小: back
        {34, [&] { return tick.m_bCrossHair; }},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.id);
        v.m_title.OnButtonClick(t.id);
        EXPECT_TRUE(t.changed());
    }
    v.SwitchChart(1);
    const int before = v.m_fenshi.m_bCrossHair;
    v.m_title.OnButtonClick(27);
    EXPECT_NE(v.m_fenshi.m_bCrossHair, before);
}

// The indicator drop-down of each kind: every definition on the K-line chart, the listed ones on the others.
TEST_F(HostIntradayCommandTest, IndicatorDropDownOffersTheKindsIndicators) {
    HostedView h(900, 600);
    h.Show(kCode);
    CKLineView& v = *h.view;
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        v.SwitchChart(kind);
        CMenu menu;
        ASSERT_TRUE(menu.Attach(v.m_title.BuildIndicatorMenu()));
        std::vector<CString> names;
        std::function<void(CMenu*)> read = [&](CMenu* m) {
            for (int i = 0; i < m->GetMenuItemCount(); ++i) {
                if (CMenu* sub = m->GetSubMenu(i)) {
                    read(sub);
                } else if (m->GetMenuItemID(i) >= 41000) {
                    CString text;
                    m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
                    text.Replace(u"&&", u"&"); // as the menu shows it (W&R)
                    const int blank = text.Find(u' ');
                    names.push_back(blank < 0 ? text : text.Left(blank));
                }
            }
        };
        read(&menu);
        ASSERT_FALSE(names.empty());
        const bool listedOnly = std::all_of(names.begin(), names.end(), [](const CString& n) {
            return std::find(g_lstFenShiIndicators.begin(), g_lstFenShiIndicators.end(), n) !=
                   g_lstFenShiIndicators.end();
        });
        EXPECT_EQ(listedOnly, kind != 0);
        EXPECT_NE(std::find(names.begin(), names.end(), CString(u"MACD")), names.end());
    }
}

// The reference lines go to the account's file of the product, prices with a '.', and the K-line chart reads them
// back; an account name that would leave the user data folder writes nothing.
TEST_F(HostIntradayCommandTest, ReferenceLinesAreWrittenForTheAccountAndRead) {
    HostedView h(900, 600);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CConfig* config = CConfig::GetInstance();
    const CString savedAccount = config->m_strLoginAccount;
    config->m_strLoginAccount = u"demo";
    const std::filesystem::path folder = std::filesystem::path(CStringToUtf8(GetAppDir())) / "UserData" / "demo";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    ASSERT_TRUE(v.WriteReferenceLines({1234.5f, 0.25f}));
    std::ifstream in(folder / "DrawLineData" / (std::to_string(kCode) + ".xml"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ReferenceLine price=\"1234.500000\"/>"
                    "<ReferenceLine price=\"0.250000\"/>");
    EXPECT_EQ(v.m_kline.m_refPrices, (std::vector<float>{1234.5f, 0.25f}));
    for (const char16_t* bad : {u"../demo", u"..", u"a\\b", u""}) {
        config->m_strLoginAccount = bad;
        EXPECT_FALSE(v.WriteReferenceLines({1.0f}));
    }
    std::filesystem::remove_all(folder, ec);
    config->m_strLoginAccount = savedAccount;
}

// The hot keys read and switch the chart kind of the active chart host: the full tick list's key shows the list.
TEST_F(HostIntradayTest, HotKeysSwitchTheActiveChartHost) {
    FileTicks(50, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 9); });
    FileQuote(100.0f);
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    HotKeyTargets& targets = GetHotKeyTargets();
    ASSERT_TRUE(targets.getKLineChartType && targets.switchKLineChart);
    ASSERT_EQ(IBusinessWnd::GetActiveBusinessWnd(), &v);
    EXPECT_EQ(targets.getKLineChartType(), 0);
    targets.switchKLineChart(4);
    EXPECT_EQ(v.GetChartKind(), 4);
    EXPECT_EQ(targets.getKLineChartType(), 4);
    EXPECT_GT(v.m_fullTicks.Count(), 0);
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    EXPECT_EQ(targets.getKLineChartType(), -1);
    targets.switchKLineChart(0); // no chart host active: nothing
    EXPECT_EQ(v.GetChartKind(), 4);
}

// The price-line drop-down: the bid, ask and delete entries for every kind, the trade and position-average lines
// on the K-line chart only, ticked by the chart tool strip's switches (the trade lines as the chart shows them, which
// the strip's switch need not say); captions in the interface's language.
TEST_F(HostIntradayCommandTest, PriceLineDropDownFollowsTheKindAndTheSwitches) {
    HostedView h(900, 600);
    h.Show(kCode);
    CKLineView& v = *h.view;
    ChartLineFlags& lines = GetChartLineFlags();
    const ChartLineFlags saved = lines;
    lines.bBidLine = TRUE;
    lines.bAskLine = FALSE;
    lines.bDealLine = FALSE;
    lines.bDealAverageLine = FALSE;
    v.m_tradeLines.m_bShowPositionLines = 1;
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        v.SwitchChart(kind);
        CMenu menu;
        ASSERT_TRUE(menu.Attach(v.m_title.BuildPriceLineMenu()));
        ChartMenuItems items;
        items.Read(&menu);
        EXPECT_TRUE(items.Ticked(40012));
        EXPECT_TRUE(items.Has(40013));
        EXPECT_FALSE(items.Ticked(40013));
        EXPECT_TRUE(items.Has(40017));
        EXPECT_FALSE(items.Has(40014));
        EXPECT_FALSE(items.Has(40016));
        EXPECT_EQ(items.Ticked(40023), kind == 0);
        EXPECT_EQ(items.Has(40015), kind == 0);
    }
    CLangPublic* lang = CLangPublic::GetInstance();
    const int language = lang->m_nLangType;
    struct Caption {
        int language;
        const char16_t* bid;
    };
    const struct {
        int language;
        const char16_t* words[5]; // 买价线, 卖价线, 交易线, 持仓均价线, 删除全部价格线
    } captions[] = {
        {LANG_SIMPLIFIED_CHINESE, {u"买价线", u"卖价线", u"交易线", u"持仓均价线", u"删除全部价格线"}},
        {LANG_TRADITIONAL_CHINESE, {u"買價線", u"賣價線", u"交易線", u"持倉均價線", u"刪除全部價格線"}},
        {LANG_ENGLISH,
         {u"Bid Line", u"Ask Line", u"Trade Lines", u"Average Position Price Line", u"Remove All Price Lines"}},
    };
    v.SwitchChart(0);
    for (const auto& c : captions) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(lang->SetLanguage(c.language));
        CMenu menu;
        ASSERT_TRUE(menu.Attach(v.m_title.BuildPriceLineMenu()));
        const UINT ids[5] = {40012, 40013, 40023, 40015, 40017};
        for (int i = 0; i < 5; ++i) {
            CString text;
            menu.GetMenuString(ids[i], text, MF_BYCOMMAND);
            EXPECT_EQ(text, CString(c.words[i]));
        }
    }
    lang->SetLanguage(language);
    lines = saved;
}

// The price-adjustment commands set the configuration's mode and leave the K-line chart asking for its bars.
TEST_F(HostIntradayCommandTest, PriceAdjustmentCommandsSetTheMode) {
    HostedView h(900, 600);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CConfig* config = CConfig::GetInstance();
    const int saved = config->m_nMainViewMode;
    for (const UINT id : {33247u, 33246u, 33245u}) {
        SCOPED_TRACE(id);
        v.m_kline.SetActive(FALSE);
        EXPECT_TRUE(v.HandleCommand(id));
        EXPECT_EQ(config->m_nMainViewMode, static_cast<int>(id) - 33245);
        EXPECT_TRUE(v.m_kline.m_bActive);
    }
    config->m_nMainViewMode = saved;
}

// Esc in the full tick list goes back to the chart shown before it, or to the K-line chart when none.
TEST_F(HostIntradayTest, EscapeLeavesTheFullTickList) {
    FileTicks(50, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 9); });
    FileQuote(100.0f);
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    struct Case {
        int before; // the kind shown before the full list
        int after;  // the kind Esc returns to
    };
    for (const Case& c : {Case{2, 2}, Case{1, 1}}) {
        SCOPED_TRACE(c.before);
        v.SwitchChart(c.before);
        v.SwitchChart(4);
        ASSERT_EQ(v.m_screen.GetFocusWnd(), &v.m_fullTicks);
        MSG msg{};
        msg.hwnd = v.m_screen.GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_ESCAPE;
        EXPECT_TRUE(v.PreTranslateMessage(&msg));
        EXPECT_EQ(v.GetChartKind(), c.after);
        EXPECT_EQ(v.m_nPrevChartKind, -1); // Back never returns to the list
    }
    v.SwitchChart(4);
    v.m_nPrevChartKind = -1;
    v.m_fullTicks.OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(v.GetChartKind(), 0);
}
