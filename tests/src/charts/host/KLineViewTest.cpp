// The chart host: where its widgets go, how it moves between chart kinds and products, what it keeps of the
// quote subscription, how it answers refreshes, keys and the stores' notifications, and its state record.

#include <limits>

#include "HostTestSupport.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "ui/pane/BusinessWndState.h"
#include "ui/pane/FrameMessages.h"

using namespace hosttest;

namespace {

class HostTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        CKLineView::s_nLastClosedProduct = 0;
        CKLineView::s_nLastClosedPeriod = 0;
        CDataInterface::DeleteInstance();
    }
    void TearDown() override {
        CKLineView::s_nLastClosedProduct = 0;
        CKLineView::s_nLastClosedPeriod = 0;
        CDataInterface::DeleteInstance();
        HostFixture::TearDown();
    }
    static int Subscribed(int code) { return CDataInterface::GetInstance()->GetSubscriptionSet().GetCount(code); }
};

// Whether the screen paints the widget (a hidden widget is never marked dirty).
bool IsShown(CVirtualScreen& screen, CVirtualWnd* pWnd) {
    screen.UpdateWindow();
    screen.InvalidateWnd(0, pWnd, nullptr);
    return screen.IsWndDirty(0, pWnd, nullptr) != FALSE;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// The screen lies 1 px inside the view; the charts start under the title row (25 px) or at 0, end one pixel
// inside the strip (standard) or above it (shifted), and the strip takes the last 22 px.
TEST_F(HostTest, LayoutPlacesTitleChartAndStripForEachPlacement) {
    struct Case {
        int infoColumn, columnLeft, title, strip;
        RECT title_, chart, tabs;
    };
    const int W = 598;
    const int H = 398;
    const Case cases[] = {
        {0, 0, 1, 1, {0, 0, W, 24}, {0, 25, W, H - 21}, {0, H - 22, W, H}},
        {0, 0, 0, 1, {0, 0, W, 24}, {0, 0, W, H - 22}, {0, H - 22, W, H}},
        {0, 0, 1, 0, {0, 0, W, 24}, {0, 25, W, H + 1}, {0, H - 22, W, H}},
        {1, 0, 1, 1, {0, 0, W, 24}, {0, 25, W, H - 21}, {0, H - 22, W, H}}, // one flag alone: standard
        {1, 1, 1, 1, {1, 0, W + 1, 24}, {1, 25, W + 1, H - 23}, {1, H - 22, W + 1, H}},
        {1, 1, 0, 1, {1, 0, W + 1, 24}, {1, 0, W + 1, H - 23}, {1, H - 22, W + 1, H}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.infoColumn << c.columnLeft << c.title << c.strip);
        SetHostFlags(c.infoColumn, c.columnLeft, c.title, c.strip);
        HostedView h(600, 400);
        h.Show(kCode);
        CRect screen;
        h.view->m_screen.GetWindowRect(&screen);
        h.view->ScreenToClient(&screen);
        EXPECT_EQ(screen, CRect(1, 1, 1 + W, 1 + H));
        EXPECT_TRUE(SameRect(h.Rect(&h.view->m_title), c.title_));
        EXPECT_TRUE(SameRect(h.Rect(&h.view->m_kline), c.chart))
            << h.Rect(&h.view->m_kline).top << " " << h.Rect(&h.view->m_kline).bottom;
        EXPECT_TRUE(SameRect(h.Rect(&h.view->m_tabStrip), c.tabs));
        EXPECT_EQ(IsShown(h.view->m_screen, &h.view->m_tabStrip), c.strip != 0);
        EXPECT_EQ(IsShown(h.view->m_screen, &h.view->m_title), c.title != 0);
    }
}

// Esc typed into the screen reaches the focused chart (here: the cross-hair goes off) and never the business
// window's own back handling.
TEST_F(HostTest, EscapeGoesToTheChartAndIsSwallowed) {
    FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 120));
    HostedView h(600, 400);
    h.Show(kCode);
    ASSERT_EQ(h.view->m_screen.GetFocusWnd(), &h.view->m_kline);
    h.view->m_kline.m_bCrossHair = TRUE;
    MSG msg{};
    msg.hwnd = h.view->m_screen.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    EXPECT_TRUE(h.view->PreTranslateMessage(&msg));
    EXPECT_FALSE(h.view->m_kline.m_bCrossHair);
    PumpFor(20);
    EXPECT_EQ(h.BackRequests(), 0);
    // With the cross-hair off and no earlier chart kind, Esc asks the main view to go back, once.
    EXPECT_TRUE(h.view->PreTranslateMessage(&msg));
    PumpFor(20);
    EXPECT_EQ(h.BackRequests(), 1);
}

// Enter cycles the three charts, Esc returns to the previous one and then asks for Back; kind 4 is never
// returned to.
TEST_F(HostTest, EnterCyclesAndEscapeReturns) {
    HostedView h(600, 400);
    h.Show(kCode);
    CKLineView& v = *h.view;
    ASSERT_EQ(v.GetChartKind(), 0);
    v.m_kline.OnKeyDown(VK_RETURN); // the chart hands Enter to its host
    EXPECT_EQ(v.GetChartKind(), 1);
    v.OnEnterEscKey(1);
    EXPECT_EQ(v.GetChartKind(), 2);
    v.OnEnterEscKey(1);
    EXPECT_EQ(v.GetChartKind(), 0);
    EXPECT_EQ(v.m_nPrevChartKind, 2);

    struct Step {
        int enter;
        int kind;
        int prev;
        int backs;
    };
    v.SwitchChart(1); // previous 0
    const Step steps[] = {{0, 0, -1, 0}, {0, 0, -1, 1}};
    for (const Step& s : steps) {
        v.OnEnterEscKey(s.enter);
        PumpFor(10);
        EXPECT_EQ(v.GetChartKind(), s.kind);
        EXPECT_EQ(v.m_nPrevChartKind, s.prev);
        EXPECT_EQ(h.BackRequests(), s.backs);
    }
    v.SwitchChart(4);
    v.SwitchChart(0);
    EXPECT_EQ(v.m_nPrevChartKind, -1);
    v.OnEnterEscKey(0);
    PumpFor(10);
    EXPECT_EQ(h.BackRequests(), 2);
    // Enter on kind 4 changes nothing.
    v.SwitchChart(4);
    v.OnEnterEscKey(1);
    EXPECT_EQ(v.GetChartKind(), 4);
}

// The view holds one subscription of the product it shows: the same product keeps it, another moves it, the
// initial product takes it and the view's end releases it.
TEST_F(HostTest, QuoteSubscriptionFollowsTheProduct) {
    {
        HostedView h(600, 400);
        const BYTE key[3] = {1, 3, 4};
        h.view->SetSymbol(kCode, key, -1);
        EXPECT_EQ(Subscribed(kCode), 1);
        h.view->SetSymbol(kCode, key, -1);
        EXPECT_EQ(Subscribed(kCode), 1);
        h.view->SetSymbol(kOther, key, -1);
        EXPECT_EQ(Subscribed(kCode), 0);
        EXPECT_EQ(Subscribed(kOther), 1);
    }
    EXPECT_EQ(Subscribed(kOther), 0);
    EXPECT_EQ(CKLineView::s_nLastClosedProduct, kOther);
    {
        // A view opened with the initial product shows the last closed one and holds its quotes.
        HostedView h(600, 400);
        const BYTE key[3] = {1, 3, 4};
        h.view->ShowInitialProduct(kCode, key, -1);
        EXPECT_EQ(h.view->m_nCodeId, kOther);
        EXPECT_EQ(h.view->GetChartKind(), 0);
        EXPECT_EQ(Subscribed(kOther), 1);
    }
    EXPECT_EQ(Subscribed(kOther), 0);
}

// A watch list whose block lacks the shown product keeps giving its first code, none of which the trade data
// knows: the walk ends after one cycle instead of looping.
TEST_F(HostTest, NextSymbolEndsAfterOneCycleOfTheList) {
    CZiXuan& lists = CData::GetInstance()->m_zixuan;
    ASSERT_EQ(lists.AddBlock(u"mine"), ZIXUAN_OK);
    ASSERT_EQ(lists.AddCodes(u"mine", {kOther, kOther + 1, kOther + 2}), ZIXUAN_OK);
    HostedView h(600, 400);
    h.Show(kCode);
    h.view->m_nListMode = 1;
    h.view->m_strListName = u"mine";
    h.view->NextSymbol(1);
    EXPECT_NE(h.view->m_nCodeId, kCode);
    EXPECT_TRUE(lists.ContainsCode(u"mine", h.view->m_nCodeId));
    h.view->m_kline.OnKeyDown(VK_NEXT); // the chart's Page Down reaches the host and ends too
    EXPECT_TRUE(lists.ContainsCode(u"mine", h.view->m_nCodeId));
}

// A second refresh within five seconds answers 0 and leaves the view as it was.
TEST_F(HostTest, RefreshIsThrottled) {
    HostedView h(600, 400);
    h.Show(kCode);
    h.view->m_dwLastRefresh = GetTickCount() - 6000;
    EXPECT_EQ(h.view->Refresh(), 1);
    EXPECT_EQ(h.view->Refresh(), 0);
    h.view->m_dwLastRefresh -= 5001;
    EXPECT_EQ(h.view->Refresh(), 1);
}

// Data codes for another product change nothing; the configuration code lays out again and leaves the chart's own
// tab strip as it is (the configuration's strip setting is what a new chart starts with).
TEST_F(HostTest, DataNotificationsReachTheChart) {
    HostedView h(600, 400);
    h.Show(kCode);
    CKLineWnd& chart = h.view->m_kline;
    EXPECT_LE(chart.m_bars.nVisible, 0);
    FileBars(kOther, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 120));
    h.view->OnDataNotify(KLV_CODE_BARS, kOther);
    EXPECT_LE(chart.m_bars.nVisible, 0);
    FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 120));
    h.view->SendMessage(WM_USER + 1, KLV_CODE_BARS, kCode);
    EXPECT_GT(chart.m_bars.nVisible, 0);

    const int strip = h.view->m_nStripFlag;
    ASSERT_EQ(strip, 1);
    SetHostFlags(0, 0, 1, 0);
    h.view->OnDataNotify(KLV_CODE_CONFIG, 0);
    EXPECT_EQ(h.view->m_nStripFlag, strip);
    EXPECT_TRUE(IsShown(h.view->m_screen, &h.view->m_tabStrip));
    EXPECT_LT(h.Rect(&chart).bottom, 398 - 20) << "the chart takes its strip's room";
}

// ---- state record ----------------------------------------------------------------------------------------------

// A view with a product, period and kind saves, restores into another view and saves the same bytes.
TEST_F(HostTest, StateRecordRoundTrips) {
    FileBars(kOther, PERIOD_WEEK, WaveRows(kStart - 200 * 7 * 86400, 7 * 86400, 120));
    std::vector<BYTE> first;
    {
        HostedView h(600, 400);
        h.Show(kOther);
        h.view->m_kline.SetPeriod(PERIOD_WEEK, FALSE);
        h.view->m_nListMode = 1;
        h.view->m_strListName = u"贵金属";
        h.view->m_nStateWord = 0;
        first = h.view->SaveState();
        ASSERT_EQ(static_cast<int>(first.size()), h.view->GetSaveSize() - 1);
        EXPECT_EQ(GetStateInt(first.data() + 12), static_cast<int>(first.size()));
        EXPECT_EQ(GetStateInt(first.data() + 24), 124);
        EXPECT_EQ(GetStateInt(first.data() + 28), kOther);
        EXPECT_EQ(GetStateInt(first.data() + 124), h.view->m_kline.GetLayoutSize(TRUE));
    }
    HostedView h(600, 400);
    h.view->RestoreState(first.data(), static_cast<int>(first.size()));
    EXPECT_EQ(h.view->m_nCodeId, kOther);
    EXPECT_EQ(h.view->m_kline.m_nPeriod, PERIOD_WEEK);
    EXPECT_EQ(h.view->m_strListName, CString(u"贵金属"));
    EXPECT_EQ(h.view->SaveState(), first);
}

// The style drop-down names what its chart draws: a style picked from it (美国线, 宝塔线) is named again by the box
// of the view its page restores and of a new view of the same chart slot, as after a restart.
TEST_F(HostTest, TheStyleBoxNamesTheRestoredChartsStyle) {
    UseProgramTexts();
    struct Case {
        int command;
        int style;
        UINT text;
    };
    for (const Case& c : {Case{33472, KLINE_STYLE_BAR, 63535}, Case{33473, KLINE_STYLE_TOWER, 63517}}) {
        SCOPED_TRACE(c.command);
        std::vector<BYTE> page;
        {
            HostedView h(600, 400);
            h.Show(kCode);
            h.view->m_title.PickStyle(c.command);
            ASSERT_EQ(h.view->m_kline.m_nKlineType, c.style);
            page = h.view->SaveState();
        }
        const auto expectNamed = [&](CKLineView& view, const char* how) {
            SCOPED_TRACE(how);
            EXPECT_EQ(view.m_kline.m_nKlineType, c.style);
            EXPECT_EQ(view.m_title.m_style.nCurrent, c.command);
            CString caption;
            view.m_title.m_style.button.GetWindowText(caption);
            EXPECT_EQ(CStringToUtf8(caption), CStringToUtf8(CTextRes::GetInstance()->LoadStringW(c.text)));
        };
        HostedView restored(600, 400);
        restored.view->RestoreState(page.data(), static_cast<int>(page.size()));
        expectNamed(*restored.view, "restored from its page");
        HostedView fresh(600, 400);
        fresh.Show(kCode);
        expectNamed(*fresh.view, "a new view of the slot");
    }
}

// Records from elsewhere: a 124-byte product form, -1 fields, product 0, an empty state and damaged lengths.
TEST_F(HostTest, ForeignAndDamagedRecords) {
    HostedView h(600, 400);
    h.Show(kCode);
    h.view->SwitchChart(2);
    h.view->m_nListMode = 3;

    BusinessWndState form; // a product form as another window sends it: -1 keeps the view's values
    form.nKind = 1;
    form.nTotalSize = BusinessWndState::kProductSize;
    form.nCodeId = kOther;
    form.cMarket[0] = 9;
    BYTE record[BusinessWndState::kProductSize];
    form.WriteProduct(record);
    h.view->RestoreState(record, sizeof record);
    EXPECT_EQ(h.view->m_nCodeId, kOther);
    EXPECT_EQ(h.view->m_cMarket[0], 9);
    EXPECT_EQ(h.view->GetChartKind(), 2);
    EXPECT_EQ(h.view->m_nListMode, 3);

    form.nChartKind = 0;
    form.nCodeId = 0;
    form.WriteProduct(record);
    h.view->RestoreState(record, sizeof record);
    EXPECT_EQ(h.view->m_nCodeId, 0); // product 0 stays 0
    EXPECT_EQ(h.view->GetChartKind(), 0);

    // An empty state (kind 0) takes the first product of the dictionary.
    const std::vector<BYTE> empty = MakeHeaderRecord(0, 0, 0);
    h.view->RestoreState(empty.data(), static_cast<int>(empty.size()));
    EXPECT_EQ(h.view->m_nCodeId, CData::GetInstance()->m_dict.GetFirstQueryCode());

    // Lengths that reach past the record: the chart layout is refused, the product part is still taken.
    struct Damage {
        int offset;
        int value;
    };
    std::vector<BYTE> good = h.view->SaveState();
    const Damage damages[] = {{124, 1 << 30}, {124, -5}, {24, 1 << 20}, {24, 3}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.offset);
        std::vector<BYTE> bad = good;
        PutStateInt(bad.data() + d.offset, d.value);
        PutStateInt(bad.data() + 28, kOther);
        h.view->RestoreState(bad.data(), static_cast<int>(bad.size()));
        EXPECT_EQ(h.view->m_nCodeId, kOther);
        h.view->RestoreState(bad.data(), 30); // a record cut short by its page
    }

    // A total size below the header's own, the most negative one too: the header only, no product part is taken
    // (nor read past the bytes handed over).
    h.view->SwitchChart(2);
    std::vector<BYTE> negative = good;
    PutStateInt(negative.data() + 12, std::numeric_limits<int>::min());
    PutStateInt(negative.data() + 36, 0); // the K-line chart
    for (const int size : {30, static_cast<int>(negative.size())}) {
        h.view->RestoreState(negative.data(), size);
        EXPECT_EQ(h.view->GetChartKind(), 2) << size;
    }
}

// ---- picture ---------------------------------------------------------------------------------------------------

// The host at 1280 x 800 in both themes: the title bar's background with the product button's caption, bars
// in the chart and the tab strip along the bottom.
TEST_F(HostTest, PictureOfTheHostWithItsChart) {
    FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 150));
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        CConfig::GetInstance()->m_nStyle = theme;
        HostedView h(1280, 800);
        h.Show(kCode);
        h.view->ApplySkin();
        const Shown s = Capture(h.parent, theme ? "chart_host_light" : "chart_host_dark");
        CColorManager* colours = CColorManager::GetInstance();
        const COLORREF titleBack = colours->GetColor(CTitleWnd::kBackgroundEntry);
        const COLORREF stripBack = colours->GetColor(CZhiBiaoSwitchWnd::kEntryBackground);
        // Title bar: its background right of the buttons, the product button's caption ink on the left.
        EXPECT_EQ(s.At(900, 12), titleBack);
        const COLORREF buttonBack = theme ? RGB(255, 255, 255) : RGB(26, 26, 26);
        EXPECT_GT(s.InkIn(CRect(6, 5, 160, 24), buttonBack), 20);
        // Chart: rising and falling bars in the main pane.
        const CRect plot(1, 26, 1 + h.view->m_kline.GetPlotRight(), 400);
        EXPECT_GT(s.CountOf(plot, colours->GetColor(172)), 50);
        EXPECT_GT(s.CountOf(plot, colours->GetColor(173)), 50);
        // Tab strip: its background right of the mode buttons, nothing of the chart below the chart.
        EXPECT_EQ(s.At(1200, 800 - 10), stripBack);
        EXPECT_EQ(s.CountOf(CRect(1, 800 - 22, 1279, 799), colours->GetColor(172)), 0);
    }
    SetTheme(0);
    CConfig::GetInstance()->m_nStyle = 0;
}

// The list name a chart host hands on in its state record is cut to 29 characters, never inside a surrogate pair:
// a character outside the basic plane at the cut is left out whole.
TEST(ChartHostRecord, ListNamesAreNotCutInsideASurrogatePair) {
    const CString pair(u"\U0001F4C8"); // one character, two UTF-16 units
    struct Case {
        int before; // units before the pair
        int kept;   // units of the stored name
    };
    const Case cases[] = {{27, 29}, {28, 28}, {29, 29}, {0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CString name;
        for (int i = 0; i < c.before; ++i)
            name += u"a";
        name += pair;
        name += u"bb";
        BusinessWndState state;
        state.SetListName(name);
        const CString stored = state.GetListName();
        EXPECT_EQ(stored.GetLength(), c.kept);
        EXPECT_EQ(stored, name.Left(c.kept));
    }
}
