// The tick list and the full-page tick list: their pages of ticks, geometry, paging, volume filter, colours and
// pictures.

#include "FenShiTestSupport.h"
#include "charts/drawing/DrawTools.h"
#include "charts/intraday/FenBiWnd.h"
#include "charts/intraday/FullFenBiWnd.h"
#include "core/UserUsageHabit.h"
#include "marketdata/DataInterface.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Snapshot.h"
#include "core/ColorManager.h"

using namespace fenshitest;
using klinetest::kOther;

namespace {

// Drives the two tick windows on off-screen hosts and checks their state, their texts and their
// painted pixels. A test files ticks and a quote into the process-wide CData store, builds a
// HostedList or HostedFullList, and calls Show, which activates the window and then sets its
// product. From there it calls the window's own handlers for tick events, timer, keys and buttons,
// and reads back the page, whose rows run from the oldest at First() to the newest. Ticks and
// quote must be in the store before a load, and a change to the store reaches the page only
// through a later event.
constexpr int kKindOne = 3223603; // a product of market kind 1: volumes with the flag character

// A list shows no rows for a product without a quote, so tests that expect rows call this as well
// as FileTicks. The ASSERT returns from this helper alone: when it fails, the calling test is
// marked failed but runs on.
void FileQuote(int code, float price = 100.0f) {
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(code, MakeQuote(code, kFirstTick, price, 1.0f),
                                                             SAVE_MARKET_LISTED));
}

// GoogleTest builds a fresh fixture for each test, so the folder lock is held from before SetUp
// until after TearDown. The tick order and colour mode live in singletons that outlast a test,
// which is why they are set to 0 at both ends. The data interface goes before the base class
// cleans up.
class TickListTest : public FenShiTest {
protected:
    void SetUp() override {
        FenShiTest::SetUp();
        StoreTestBase::AddSymbol(kKindOne, u"XPT", u"Platinum", 1, 2);
        CData::GetInstance()->SaveCodeTime(kKindOne, 0);
        CConfig::GetInstance()->m_nTickOrder = 0;
        CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 0;
        RegisterResourceImages();
    }
    void TearDown() override {
        CConfig::GetInstance()->m_nTickOrder = 0;
        CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 0;
        CDataInterface::DeleteInstance();
        FenShiTest::TearDown();
    }

    // Painting reads the client configuration's title text of the program folder.
    ProgramFolderLock m_lock;
};

// A tick list alone on a bare screen.
struct HostedList {
    // Members are built in this order and destroyed in reverse. The screen must exist before the
    // constructor adds the list to it, and the list, which the screen knows by address, is gone
    // before the screen is.
    HostedScreen host;
    CFenBiWnd list;
    // The list fills the whole screen from 0,0, so a position inside the list is also the layer
    // pixel position that the picture tests read.
    HostedList(int width, int height) : host(width, height) {
        host.screen.AddWnd(&list, nullptr, TRUE, RECT{0, 0, width, height});
    }
    // Activation comes first because an inactive list holds no rows; its Count() is -1.
    void Show(int code = kCode) {
        list.SetActive(true);
        list.SetSymbol(code);
    }
    // The id of the oldest tick on the page, whatever the display order. FirstId and LastId need a
    // filled page: with Count() at -1, LastId would ask for the row at First() - 2.
    int FirstId() const { return static_cast<int>(list.Row(list.First()).nIndex); }
    int LastId() const { return static_cast<int>(list.Row(list.First() + list.Count() - 1).nIndex); }
};

struct HostedFullList {
    HostedScreen host;
    CFullFenBiWnd list;
    HostedFullList(int width, int height) : host(width, height) {
        host.screen.AddWnd(&list, nullptr, TRUE, RECT{0, 0, width, height});
    }
    // The default product is of kind 1 because the full list gives kind 4 no volume column, and
    // the filter tests work on volumes.
    void Show(int code = kKindOne) {
        list.SetActive(true);
        list.SetSymbol(code);
    }
    int FirstId() const { return static_cast<int>(list.Row(list.First()).nIndex); }
    int LastId() const { return static_cast<int>(list.Row(list.First() + list.Count() - 1).nIndex); }
    // An anchor of -1 means that the page sticks to the newest tick; any other value holds it at
    // an older place.
    bool Following() const { return list.m_nAnchor == -1; }
    // Puts the controls in the state a user would leave them in, but applies nothing: the limits
    // change only when the caller goes on to OnButtonClick(2) or ApplyFilter. SetCheck sends no
    // click notification by itself, so the WM_COMMAND is sent by hand.
    void SetFilter(const CString& minimum, const CString& maximum) {
        list.m_checkFilter.SetCheck(BST_CHECKED);
        // The check box's click reaches the list through the screen, which enables the edits.
        host.screen.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FULLTICK_FILTER, BN_CLICKED),
                                reinterpret_cast<LPARAM>(list.m_checkFilter.GetSafeHwnd()));
        EXPECT_TRUE(list.m_editMin.IsWindowEnabled());
        EXPECT_TRUE(list.m_editMax.IsWindowEnabled());
        list.m_editMin.SetWindowText(minimum);
        list.m_editMax.SetWindowText(maximum);
    }
};

// Whether any pixel of the layer inside the rectangle differs from the colour.
bool HasInk(HostedScreen& host, int layer, const RECT& rc, COLORREF background) {
    // Right and bottom are exclusive, as usual for a RECT, so neighbouring cells can share an edge
    // value. An empty rectangle has no ink.
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (host.LayerPixel(layer, x, y) != background)
                return true;
    return false;
}

void Save(HostedScreen& host, const std::string& name, int width, int height) {
    LayerBits bits;
    host.screen.GetLayerBits(0, &bits);
    ASSERT_NE(bits.pBits, nullptr);
    // The row length in bytes comes from the layer's own width at four bytes a pixel, not from the
    // width of the saved picture. An empty result means that nothing was saved.
    EXPECT_FALSE(SaveSnapshot(name, width, height, bits.pBits, bits.nWidth * 4).empty());
}

} // namespace

// ---- the tick list -------------------------------------------------------------------------------------------------

TEST_F(TickListTest, TheListHoldsTheRowsThatFitAndKeepsTheTickBeforeThemApart) {
    FileTicks(30, Rising);
    FileQuote(kCode);
    struct Case {
        int height;
        int rows;
        int firstId;
        bool previous;
    };
    // The header takes 25 pixels and each row 24, rounded down: 264 gives 239 / 24 = 9 rows, 2000
    // gives 1975 / 24 = 82. With nine rows of thirty ticks the page is 22 to 30, and tick 21 is
    // kept as the previous one.
    const Case cases[] = {
        {265, 10, 21, true}, // 25 + 24 x 10: ten rows, eleven ticks asked, the oldest only the previous tick
        {264, 9, 22, true},   {48, 1, 30, true}, {24, 1, 30, true}, // below one row's height: still one
        {2000, 82, 1, false},                                       // fewer ticks than rows: all, no previous tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        HostedList h(300, c.height);
        h.Show();
        EXPECT_EQ(h.list.RowsThatFit(), c.rows);
        ASSERT_EQ(h.list.Count(), std::min(c.rows, 30));
        EXPECT_EQ(h.FirstId(), c.firstId);
        EXPECT_EQ(h.LastId(), 30);
        EXPECT_EQ(h.list.m_bHasPrevious, c.previous);
        if (c.previous) {
            // The row before First() may be read only while m_bHasPrevious is set. It gives the
            // oldest visible tick a price to be compared with.
            EXPECT_EQ(static_cast<int>(h.list.Row(h.list.First() - 1).nIndex), c.firstId - 1);
        }
    }
}

TEST_F(TickListTest, NothingIsListedWithoutAQuoteOrWhileInactive) {
    FileTicks(30, Rising);
    HostedList h(300, 265);
    h.Show();
    EXPECT_EQ(h.list.Count(), -1); // no quote yet
    FileQuote(kCode);
    // Filing the quote does not fill the list by itself; the event makes it read again.
    h.list.OnTicksChanged(kCode, false);
    EXPECT_EQ(h.list.Count(), 10);
    h.list.SetActive(false);
    // The code -1 names no single product, and a list handles it whatever product it shows. Here
    // the reload finds the list inactive and empties the page.
    h.list.OnTicksChanged(-1, false);
    EXPECT_EQ(h.list.Count(), -1);
    // Another product's event is not this list's.
    h.list.SetActive(true);
    // A marker written by hand: a reload would replace the 3 by the ten rows that fit, so a
    // surviving 3 proves that the event was ignored.
    h.list.m_page.nVisible = 3;
    h.list.OnTicksChanged(kOther, false);
    EXPECT_EQ(h.list.Count(), 3);
}

// Row indexes run from oldest to newest in both orders; only RowTop turns them round. With ten
// rows the top one starts at 25 and the bottom one at 25 + 24 x 9 = 241.
TEST_F(TickListTest, ANewTickIsListedAtTheTopNewestFirstOrAtTheBottomOldestFirst) {
    FileTicks(30, Rising);
    FileQuote(kCode);
    HostedList h(300, 265);
    h.Show();
    FileTicks(1, Rising, 31);
    h.list.OnTicksChanged(kCode, false);
    EXPECT_EQ(h.LastId(), 31);
    const int newest = h.list.First() + h.list.Count() - 1;
    EXPECT_EQ(h.list.RowTop(newest), 25);
    EXPECT_EQ(h.list.RowTop(h.list.First()), 25 + 24 * 9);
    // The order is read at each RowTop call, so the setting takes effect without a reload.
    CConfig::GetInstance()->m_nTickOrder = 1;
    EXPECT_EQ(h.list.RowTop(newest), 25 + 24 * 9);
    EXPECT_EQ(h.list.RowTop(h.list.First()), 25);
}

TEST_F(TickListTest, OnlyAHeightChangeReloadsAndThatAtTheNextTimerTick) {
    FileTicks(30, Rising);
    FileQuote(kCode);
    HostedList h(300, 265);
    h.Show();
    h.host.screen.MoveWnd(&h.list, RECT{0, 0, 500, 265});
    EXPECT_FALSE(h.list.m_bReloadPending);
    // (361 - 25) / 24 = 14 rows fit now, but the page keeps its ten until the timer runs. The
    // resize only sets the pending flag, so several size changes between two timer ticks need just
    // one reload.
    h.host.screen.MoveWnd(&h.list, RECT{0, 0, 500, 361}); // four rows more
    EXPECT_TRUE(h.list.m_bReloadPending);
    EXPECT_EQ(h.list.Count(), 10);
    const int request = h.list.m_nRequestId;
    h.list.OnTimer(0);
    EXPECT_FALSE(h.list.m_bReloadPending);
    EXPECT_EQ(h.list.Count(), 14);
    EXPECT_NE(h.list.m_nRequestId, request); // a new request for the new size
}

TEST_F(TickListTest, AProductSwitchMovesTheSubscriptionOnceAndTheListGivesItBack) {
    // The reference stays good to the end of the test, since the data interface that owns the set
    // is deleted only in TearDown.
    SubscriptionSet& set = CDataInterface::GetInstance()->GetSubscriptionSet();
    {
        // The inner scope destroys the list, and its destruction is what must bring the count for
        // the second product back to 0.
        HostedList h(300, 265);
        h.Show(kCode);
        EXPECT_EQ(set.GetCount(kCode), 1);
        h.list.SetSymbol(kCode); // the same product again
        EXPECT_EQ(set.GetCount(kCode), 1);
        h.list.SetSymbol(kOther);
        EXPECT_EQ(set.GetCount(kCode), 0);
        EXPECT_EQ(set.GetCount(kOther), 1);
    }
    EXPECT_EQ(set.GetCount(kOther), 0);
}

TEST_F(TickListTest, PriceColoursFollowTheChangeBeyondATenthOfTheLastDigit) {
    struct Case {
        int mode; // the user's up/down colour mode
        float price;
        float previous;
        int theme;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {0, 100.01f, 100.00f, 172},  {0, 99.99f, 100.00f, 173},  {0, 100.0005f, 100.00f, 174},
        {0, 99.9995f, 100.00f, 174}, {1, 100.01f, 100.00f, 173}, {1, 99.99f, 100.00f, 172},
        {0, nan, 100.00f, 174},      {0, 100.00f, nan, 174},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.price << " " << c.previous);
        CUserUsageHabit::GetInstance()->m_nUpDownColorMode = c.mode;
        EXPECT_EQ(TickPriceColor(2, c.price, c.previous), Theme(c.theme));
    }
}

TEST_F(TickListTest, RowTextsAndTheTitleZone) {
    EXPECT_EQ(TickTimeText(0), CString(u"00:00:00"));
    // The added 3 hours and 62 seconds lead to 11:01:02, so kFirstTick itself falls on 08:00:00.
    EXPECT_EQ(TickTimeText(kFirstTick + 3 * 3600 + 62), CString(u"11:01:02"));
    struct VolumeCase {
        int kind;
        std::uint32_t flag;
        const char16_t* text;
    };
    // The flag is a character code held in an integer. Kind 1 reserves its place and fills it with
    // blanks when the flag is 0; kind 4 leaves it out even when the tick carries one.
    const VolumeCase volumes[] = {
        {1, u'B', u"2K  B"},
        {1, 0, u"2K    "},
        {4, u'B', u"2K  "},
    };
    for (const VolumeCase& c : volumes) {
        TickRow tick;
        tick.fVolume = 2000.0f;
        tick.nValue = c.flag;
        EXPECT_EQ(TickVolumeText(tick, c.kind), CString(c.text)) << c.kind << " " << c.flag;
    }
    struct PriceCase {
        float price;
        const char16_t* text;
    };
    const PriceCase prices[] = {
        {100.5f, u"100.50"},
        {std::nanf(""), u"---"},
        {INFINITY, u"---"},
        {-INFINITY, u"---"},
    };
    for (const PriceCase& c : prices)
        EXPECT_EQ(TickPriceText(c.price, 2), CString(c.text)) << c.price;
    TickRow broken;
    broken.fVolume = std::nanf("");
    EXPECT_EQ(TickVolumeText(broken, 4), CString(u"---  "));
    struct TitleCase {
        const char16_t* title;
        int offset;
        const char16_t* shown;
    };
    // Only the exact part with "+d" is replaced, and the sign comes from the offset: -5 turns "+d"
    // into "-5", while 0 keeps a plus. Text after the bracket survives, and a title without the
    // placeholder comes back unchanged.
    const TitleCase titles[] = {
        {u"Ticks(GMT+d)", 8, u"Ticks(GMT+8)"},
        {u"Ticks(GMT+d) now", -5, u"Ticks(GMT-5) now"},
        {u"(GMT+d)", 0, u"(GMT+0)"},
        {u"Ticks (GMT)", 8, u"Ticks (GMT)"},
    };
    for (const TitleCase& c : titles)
        EXPECT_EQ(ReplaceGmtPart(CString(c.title), c.offset), CString(c.shown)) << c.offset;
}

TEST_F(TickListTest, PicturesOfTheListInBothThemes) {
    // Ticks 1..30 rise by one point, tick 31 falls, 32 stays.
    FileTicks(32, [](int id) { return id <= 30 ? Rising(id) : id == 31 ? 100.10f : 100.10f; });
    FileQuote(kCode);
    const int w = 300;
    const int h = 265;
    // The theme is set before the list is built, and each theme gets its own list and screen, so
    // no pixel of the first picture can reach the second.
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetChartTheme(theme);
        HostedList view(w, h);
        view.Show();
        view.host.screen.InvalidateWnd(0, &view.list, nullptr);
        view.host.Paint();
        Save(view.host, theme == 0 ? "tick-list-dark" : "tick-list-light", w, h);
        EXPECT_EQ(view.host.LayerPixel(0, w - 3, 3), Theme(86)); // header band
        // Rows newest first: 32 (flat), 31 (fall), 30 (rise) ...; backgrounds alternate from the oldest row, the
        // first drawn, at the bottom (157) to the newest, the tenth, at the top (97).
        EXPECT_EQ(view.host.LayerPixel(0, w - 3, 26), Theme(97));
        EXPECT_EQ(view.host.LayerPixel(0, w - 3, 50), Theme(157));
        EXPECT_EQ(view.host.LayerPixel(0, w - 3, 25 + 24 * 9 + 1), Theme(157));
        EXPECT_EQ(view.host.LayerPixel(0, 0, 30), Theme(82)); // the 1-pixel margin keeps the widget colour
        // For w = 300 this is 130 + 6 = 136, the left edge of the price column. The arrow boxes
        // then span x 261 to 268, 7 pixels wide and 13 high, with the stem in the middle column,
        // left + 3.
        const int c = (w - 40) / 2 + 6;                       // kind 4: time and price columns only
        const RECT arrow32{2 * c - 11, 25 + 5, 2 * c - 4, 25 + 18};
        const RECT arrow31{2 * c - 11, 49 + 5, 2 * c - 4, 49 + 18};
        const RECT arrow30{2 * c - 11, 73 + 5, 2 * c - 4, 73 + 18};
        EXPECT_FALSE(HasInk(view.host, 0, arrow32, Theme(97))); // no change, no arrow
        // Stem of the arrows: red down for the fall, green up for the rise (the colour mode is clear).
        EXPECT_EQ(view.host.LayerPixel(0, arrow31.left + 3, arrow31.top + 3), RGB(0xD7, 0x32, 0x32));
        // The stem is probed at top + 10 here but at top + 3 for the fall, because the head of a
        // rising arrow is at the top and that of a falling one at the bottom.
        EXPECT_EQ(view.host.LayerPixel(0, arrow30.left + 3, arrow30.top + 10), RGB(0x43, 0xB4, 0x31));
        // Price text in the rise colour inside the rising row's price cell and no other ink colour there.
        bool rise = false;
        for (int y = 73; y < 97; ++y)
            for (int x = c; x < 2 * c - 21; ++x)
                rise = rise || view.host.LayerPixel(0, x, y) == Theme(172);
        EXPECT_TRUE(rise);
        // Kind 4: no volume column, nothing right of the price column.
        EXPECT_FALSE(HasInk(view.host, 0, RECT{2 * c + 2, 26, w - 2, 48}, Theme(97)));
    }
}

// ---- the full list ---------------------------------------------------------------------------------------------

TEST_F(TickListTest, ColumnBlocksStretchIntoTheWidth) {
    struct Case {
        int code;
        int width;
        int height;
        int columns, rows, block, timeWidth, priceWidth, volumeWidth;
    };
    // Rows are (height - 60) / 20, at least one: 400 gives 17, 79 still gives 1. A block is 6
    // pixels of margin plus its columns: 6 + 82 + 82 + 115 = 285 for kind 1, 6 + 91 + 88 = 185 for
    // kind 4. Each width is checked apart, since errors in two columns could cancel out in the
    // sum.
    const Case cases[] = {
        {kKindOne, 600, 400, 2, 17, 285, 82, 82, 115}, // the two blocks of 285 pixels, 34 ticks a page
        {kCode, 600, 400, 3, 17, 185, 91, 88, 0},      // kind 4: no volume column, three blocks
        {kKindOne, 259, 79, 1, 1, 248, 71, 71, 100},   // narrower than a block, lower than 80
        {kKindOne, 260, 80, 1, 1, 248, 71, 71, 100},   // exactly one block and its gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.width << "x" << c.height);
        HostedFullList h(c.width, c.height);
        h.Show(c.code);
        EXPECT_EQ(h.list.ColumnCount(), c.columns);
        EXPECT_EQ(h.list.RowsPerColumn(), c.rows);
        EXPECT_EQ(h.list.PageSize(), c.columns * c.rows);
        EXPECT_EQ(h.list.m_nBlockWidth, c.block);
        EXPECT_EQ(h.list.m_nTimeWidth, c.timeWidth);
        EXPECT_EQ(h.list.m_nPriceWidth, c.priceWidth);
        EXPECT_EQ(h.list.m_nVolumeWidth, c.volumeWidth);
        EXPECT_EQ(h.list.m_nPriceX, c.timeWidth + 6);
        EXPECT_EQ(h.list.m_nVolumeX, c.timeWidth + 6 + c.priceWidth);
    }
}

TEST_F(TickListTest, PagingOlderStopsAtAFullFirstPageAndPagingNewerFollowsAgain) {
    FileTicks(100, Rising, 1, nullptr, kKindOne);
    FileQuote(kKindOne);
    HostedFullList h(600, 400); // 34 ticks a page
    h.Show();
    struct Step {
        const char* what;
        int first;
        int last;
        bool following;
    };
    // Each step starts from the page the one before it left. The second "down" would reach -1 to
    // 32 and is held at 1 to 34, so the way back passes 35 to 68, not the pages seen before. The
    // next "up" would end at 102, stops at 100 and makes the page follow again.
    const Step steps[] = {
        {"start", 67, 100, true}, {"down", 33, 66, false}, {"down", 1, 34, false}, {"down", 1, 34, false},
        {"up", 35, 68, false},    {"up", 67, 100, true},   {"up", 67, 100, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.what << " " << s.first);
        if (std::string(s.what) == "down")
            h.list.OnKeyDown(VK_NEXT);
        else if (std::string(s.what) == "up")
            h.list.OnKeyDown(VK_PRIOR);
        ASSERT_EQ(h.list.Count(), 34);
        EXPECT_EQ(h.FirstId(), s.first);
        EXPECT_EQ(h.LastId(), s.last);
        EXPECT_EQ(h.Following(), s.following);
    }
    // The buttons page as the keys do.
    h.list.OnButtonClick(1);
    EXPECT_EQ(h.LastId(), 66);
    h.list.OnButtonClick(0);
    EXPECT_EQ(h.LastId(), 100);
}

TEST_F(TickListTest, AFollowingPageTakesEachNewTick) {
    FileTicks(100, Rising, 1, nullptr, kKindOne);
    FileQuote(kKindOne);
    HostedFullList h(600, 400);
    h.Show();
    FileTicks(5, Rising, 101, nullptr, kKindOne);
    h.list.OnTicksChanged(kKindOne, false);
    EXPECT_EQ(h.LastId(), 105);
    EXPECT_EQ(h.FirstId(), 72);
    // Paged away, new ticks do not move the page.
    h.list.PageDown();
    FileTicks(5, Rising, 106, nullptr, kKindOne);
    h.list.OnTicksChanged(-1, false);
    EXPECT_EQ(h.LastId(), 71);
}

TEST_F(TickListTest, VolumeLimitTextsTakeDigitsKAndMOnly) {
    struct Case {
        const char16_t* text;
        bool ok;
        int value;
    };
    // A missing number counts as 0, also before a K or M. The suffixes must be capitals, and
    // signs, points and blanks are refused. The limit is the largest 32-bit int, tested after the
    // multiplication: 3000M has few digits but stands for 3,000,000,000.
    const Case cases[] = {
        {u"", true, 0},
        {u"500", true, 500},
        {u"2K", true, 2000},
        {u"3M", true, 3000000},
        {u"K", true, 0},
        {u"2k", false, 0},
        {u"1.5", false, 0},
        {u"-1", false, 0},
        {u" 5", false, 0},
        {u"2147483647", true, 2147483647},
        {u"2147483648", false, 0},
        {u"3000M", false, 0},
    };
    for (const Case& c : cases) {
        // A start value that no accepted text yields, so an untouched output can be told from one
        // set to 0.
        int value = -7;
        EXPECT_EQ(ParseVolumeLimit(CString(c.text), value), c.ok) << CStringToUtf8(CString(c.text));
        EXPECT_EQ(value, c.ok ? c.value : -7); // a refused text changes nothing
    }
}

TEST_F(TickListTest, TheFilterKeepsTheTradesBetweenItsLimitsAndRefusesBadTexts) {
    // Volumes cycle 100, 1000, 2500, 5000000 (tick id modulo 4).
    const float volumes[] = {100.0f, 1000.0f, 2500.0f, 5000000.0f};
    FileTicks(
        200, Rising, 1, [&](int id) { return volumes[id % 4]; }, kKindOne);
    FileQuote(kKindOne);
    HostedFullList h(600, 400);
    h.Show();
    // A high limit of 0 means no upper limit, as in the list's own m_fMaxVolume. An empty page
    // counts as a failure; otherwise a filter that dropped everything would pass.
    auto allBetween = [&](float low, float high) {
        for (int i = h.list.First(); i < h.list.First() + h.list.Count(); ++i) {
            const float v = h.list.Row(i).tick.fVolume;
            if (v < low || (high > 0.0f && v > high))
                return false;
        }
        return h.list.Count() > 0;
    };
    struct Case {
        const char16_t* minimum;
        const char16_t* maximum;
        float low; // the limits afterwards
        float high;
    };
    // The cases share one list and build on each other: a refused pair must leave the limits of
    // the case before it. That is why "2k" still expects 2000 to 3000000, and "3K" with "2K" still
    // expects 500 and no maximum.
    const Case cases[] = {
        {u"2K", u"3M", 2000.0f, 3000000.0f}, // 2,500 only
        {u"2k", u"3M", 2000.0f, 3000000.0f}, // refused: nothing changes
        {u"500", u"", 500.0f, 0.0f},         // 1,000 and more
        {u"500", u"0", 500.0f, 0.0f},        // a maximum of 0 is refused
        {u"3K", u"2K", 500.0f, 0.0f},        // a maximum below the minimum is refused
        {u"", u"1K", 0.0f, 1000.0f},         // up to 1,000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.minimum)) + " " + CStringToUtf8(CString(c.maximum)));
        h.SetFilter(CString(c.minimum), CString(c.maximum));
        // Button 2 applies the texts of the edits.
        h.list.OnButtonClick(2);
        EXPECT_EQ(h.list.m_fMinVolume, c.low);
        EXPECT_EQ(h.list.m_fMaxVolume, c.high);
        EXPECT_TRUE(allBetween(c.low, c.high));
        EXPECT_TRUE(h.Following());
    }
    // Unchecked: no limits.
    h.list.m_checkFilter.SetCheck(BST_UNCHECKED);
    h.list.OnFilterCheck();
    EXPECT_FALSE(h.list.m_editMin.IsWindowEnabled());
    // Clearing the check box disables the edits; applying after that removes the 0 to 1000 range
    // left by the last case, and a full page of 34 returns.
    h.list.ApplyFilter();
    EXPECT_EQ(h.list.m_fMinVolume, 0.0f);
    EXPECT_EQ(h.list.m_fMaxVolume, 0.0f);
    EXPECT_EQ(h.list.Count(), 34);
}

TEST_F(TickListTest, TheFilterControlsStayHiddenAndAResetClearsThem) {
    FileTicks(100, Rising, 1, nullptr, kKindOne);
    FileQuote(kKindOne);
    HostedFullList h(600, 400);
    h.Show();
    EXPECT_FALSE(h.list.m_checkFilter.IsWindowVisible());
    EXPECT_FALSE(h.list.m_editMin.IsWindowVisible());
    // Shown by hand so that the resize below has something to hide again.
    h.list.m_editMin.ShowWindow(SW_SHOW);
    h.host.screen.MoveWnd(&h.list, RECT{0, 0, 640, 400});
    EXPECT_FALSE(h.list.m_editMin.IsWindowVisible());
    h.SetFilter(u"1K", u"");
    h.list.ApplyFilter();
    h.list.PageDown();
    // The reset goes beyond the page position: it also drops the limits, clears the check box and
    // disables both edits.
    h.list.ResetPaging();
    EXPECT_TRUE(h.Following());
    EXPECT_EQ(h.list.m_fMinVolume, 0.0f);
    EXPECT_EQ(h.list.m_checkFilter.GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(h.list.m_editMin.IsWindowEnabled());
    EXPECT_FALSE(h.list.m_editMax.IsWindowEnabled());
}

// Each colour byte is mixed on its own: 0x40 with 0xFF gives 0xBF, 0x80 gives 0x7F and 0xFF gives
// 0x00. In the second call both colours also have their top byte set, and the result must still
// equal a plain RGB value.
TEST_F(TickListTest, XorColorMixesTheColourBytesOnly) {
    EXPECT_EQ(XorColor(RGB(0x40, 0x80, 0xFF), RGB(255, 255, 255)), RGB(0xBF, 0x7F, 0x00));
    EXPECT_EQ(XorColor(0xFF000000u | RGB(0x40, 0x80, 0xFF), 0xFF000000u | RGB(255, 255, 255)), RGB(0xBF, 0x7F, 0x00));
}

TEST_F(TickListTest, PicturesOfTheFullListInBothThemes) {
    // Prices cycle through 100.01, 100.02 and 100.00, two rises and then a fall, so both
    // directions appear in the picture. A hundred ticks are more than one page, so both blocks are
    // full.
    FileTicks(
        100, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 3); }, 1, nullptr, kKindOne);
    FileQuote(kKindOne);
    const int w = 620;
    const int ht = 400;
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetChartTheme(theme);
        HostedFullList h(w, ht);
        h.Show();
        h.host.screen.InvalidateWnd(0, &h.list, nullptr);
        h.host.Paint();
        Save(h.host, theme == 0 ? "tick-full-list-dark" : "tick-full-list-light", w, ht);
        const COLORREF grid = RGB(71, 71, 71);
        // A block and its gap make one stride, so the vertical lines stand at 0, stride and 2 x
        // stride. The horizontal ones at 40 and 60 close the control band and the column headings;
        // rows start below 60.
        const int stride = h.list.m_nBlockWidth + CFullFenBiWnd::kBlockGap;
        const int x1 = 2 * stride;
        EXPECT_EQ(h.host.LayerPixel(0, 0, 200), grid);
        EXPECT_EQ(h.host.LayerPixel(0, x1, 200), grid);
        EXPECT_EQ(h.host.LayerPixel(0, 100, 40), grid);
        EXPECT_EQ(h.host.LayerPixel(0, 100, 60), grid);
        EXPECT_EQ(h.host.LayerPixel(0, stride, 200), grid);
        EXPECT_NE(h.host.LayerPixel(0, stride, 20), grid); // the block line starts under the control band
        // The title's text, rows in both blocks and nothing right of the last block.
        EXPECT_TRUE(HasInk(h.host, 0, RECT{1, 1, 230, 39}, Theme(82)));
        EXPECT_TRUE(HasInk(h.host, 0, RECT{1, 61, stride - 1, 80}, Theme(82)));
        EXPECT_TRUE(HasInk(h.host, 0, RECT{stride + 1, 61, x1 - 1, 80}, Theme(82)));
        EXPECT_FALSE(HasInk(h.host, 0, RECT{x1 + 1, 41, w, ht}, Theme(82)));
        // Thirty-four rows: the last row of each block ends above y 400.
        EXPECT_TRUE(HasInk(h.host, 0, RECT{1, 60 + 16 * 20, stride - 1, 60 + 17 * 20}, Theme(82)));
    }
}
