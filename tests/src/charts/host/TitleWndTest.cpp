// The chart title bar: how many tools hide at a width, where the tools, link and side buttons go per chart
// kind, the overflow menu and its marks, the period commands and the period and style labels.

#include "HostTestSupport.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

#include "core/LangPublic.h"
#include "marketdata/State.h"
#include "platform/Resources.h"
#include "src/frame/FrameTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "support/DemoLogin.h"

using namespace hosttest;

namespace {

using TitleTest = HostFixture;

// The left edge of a child button in the title bar's coordinates (the screen window's client coordinates).
int LeftOf(CKLineView& v, TitleButton& b) {
    CRect rc;
    b.button.GetWindowRect(&rc);
    v.m_screen.ScreenToClient(&rc);
    return rc.left;
}

} // namespace

// Hidden tools on the K-line chart in Chinese, by the width past the tools' start (3 px after the price lines, the
// tools 25 px apart): 0 while the link ends by the side buttons at W - 70, 2 while the link and the overflow button
// fit, then one more for each tool that goes; never 1.
TEST_F(TitleTest, HiddenToolCountByWidth) {
    HostedView h(1000, 400);
    h.Show(kCode);
    CTitleWnd& t = h.view->m_title;
    struct Case {
        int width, hidden;
    };
    CRect priceLines;
    t.m_priceLines.button.GetWindowRect(&priceLines);
    const int tools = 378 + priceLines.Width() + 3;
    const Case cases[] = {{123, 7}, {124, 6}, {148, 6}, {149, 5}, {198, 4}, {199, 3},
                          {223, 3}, {224, 2}, {268, 2}, {269, 0}, {359, 0}};
    for (const Case& c : cases) {
        h.view->m_screen.MoveWnd(&t, RECT{0, 0, tools + c.width, 24});
        EXPECT_EQ(t.CountHiddenTools(), c.hidden) << tools + c.width;
    }
    for (int w = 400; w < 900; ++w) {
        h.view->m_screen.MoveWnd(&t, RECT{0, 0, w, 24});
        ASSERT_NE(t.CountHiddenTools(), 1) << w;
    }
}

// 580 px on the K-line chart: four tools from 3 px past the price-line button (at 378, as wide as its caption),
// 25 px apart, the link hidden, the overflow after them; 800 px: seven tools, the link after them, the side buttons
// at 730 and 753, no overflow. The time-share chart moves the indicator and price-line buttons to 239 and 315 and
// hides the style button.
TEST_F(TitleTest, ToolsLinkAndSideButtonsFollowWidthAndKind) {
    HostedView h(1000, 400);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CTitleWnd& t = v.m_title;
    ASSERT_EQ(LeftOf(v, t.m_priceLines), 378);
    CRect priceLines;
    t.m_priceLines.button.GetWindowRect(&priceLines);
    const int tools = 378 + priceLines.Width() + 3;
    // The first product's kind lays the tools out at the width the bar already had.
    EXPECT_EQ(v.m_screen.GetWndRect(&t.m_lstKLineTools[0]->button).left, tools);
    EXPECT_EQ(LeftOf(v, t.m_link), tools + 7 * 25);
    v.m_screen.MoveWnd(&t, RECT{0, 0, 580, 24});
    ASSERT_EQ(t.m_nHiddenTools, 6);
    EXPECT_EQ(v.m_screen.GetWndRect(&t.m_lstKLineTools[0]->button).left, tools);
    EXPECT_EQ(v.m_screen.GetWndRect(&t.m_lstKLineTools[3]->button).left, tools + 3 * 25);
    EXPECT_FALSE(t.m_link.button.IsWindowVisible());
    EXPECT_TRUE(t.m_overflow.button.IsWindowVisible());
    EXPECT_EQ(LeftOf(v, t.m_overflow), tools + 4 * 25);

    v.m_screen.MoveWnd(&t, RECT{0, 0, 800, 24});
    EXPECT_EQ(t.m_nHiddenTools, 0);
    EXPECT_EQ(v.m_screen.GetWndRect(&t.m_lstKLineTools[6]->button).left, tools + 6 * 25);
    EXPECT_TRUE(t.m_link.button.IsWindowVisible());
    EXPECT_EQ(LeftOf(v, t.m_link), tools + 7 * 25);
    EXPECT_EQ(LeftOf(v, t.m_leftPanel), 730);
    EXPECT_EQ(LeftOf(v, t.m_rightPanel), 753);
    EXPECT_FALSE(t.m_overflow.button.IsWindowVisible());

    v.SwitchChart(1);
    t.Relayout();
    EXPECT_EQ(LeftOf(v, t.m_indicators), 239);
    EXPECT_EQ(LeftOf(v, t.m_priceLines), 315);
    EXPECT_FALSE(t.m_style.button.IsWindowVisible());
}

// A switch from the dark to the light theme loads the light theme's images: the overflow button and the K-line
// tools draw dark strokes on the light bar (the dark theme's light strokes would vanish on it).
TEST_F(TitleTest, TheLightThemeSwitchedToDrawsTheButtonsImagesDark) {
    SetTheme(0);
    HostedView h(1000, 400);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CTitleWnd& t = v.m_title;
    v.m_screen.MoveWnd(&t, RECT{0, 0, 600, 24});
    ASSERT_TRUE(t.m_overflow.button.IsWindowVisible());
    SetTheme(1);
    v.ApplySkin();
    const Shown s = Capture(h.parent, "title-light-after-dark");
    SetTheme(0);
    auto darkIn = [&](const CRect& rc) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const COLORREF c = s.At(x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
            }
        return n;
    };
    CRect overflow;
    t.m_overflow.button.GetWindowRect(&overflow);
    h.parent.ScreenToClient(&overflow);
    EXPECT_GT(darkIn(overflow), 10);
    CRect tool = v.m_screen.GetWndRect(&t.m_lstKLineTools[0]->button);
    v.m_screen.ClientToScreen(&tool);
    h.parent.ScreenToClient(&tool);
    EXPECT_GT(darkIn(tool), 10);
}

// At 580 px the overflow menu lists the three hidden K-line tools, the link and the two side entries.
TEST_F(TitleTest, OverflowMenuListsTheHiddenTools) {
    HostedView h(1000, 400);
    h.Show(kCode);
    CTitleWnd& t = h.view->m_title;
    h.view->m_screen.MoveWnd(&t, RECT{0, 0, 580, 24});
    CMenu menu;
    ASSERT_TRUE(menu.Attach(t.BuildOverflowMenu()));
    std::vector<UINT> ids;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        ids.push_back(menu.GetMenuItemID(i));
    EXPECT_EQ(ids, (std::vector<UINT>{18, 37, 27, 26, 38, 39})); // zoom-in 17, marker 36, drawing 26 (id + 1)
}

// Each entry of the overflow menu names what it does, once: the side-panel entries read as their buttons (left
// and right indent), not as the drawing tools, whose own entry is above them; in each interface language.
TEST_F(TitleTest, TheOverflowMenuNamesEachEntryOnce) {
    UseProgramTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    HostedView h(1000, 400);
    h.Show(kCode);
    CTitleWnd& t = h.view->m_title;
    h.view->m_screen.MoveWnd(&t, RECT{0, 0, 580, 24});
    for (const int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(lang->SetLanguage(language));
        CMenu menu;
        ASSERT_TRUE(menu.Attach(t.BuildOverflowMenu()));
        std::vector<CString> captions;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            CString caption;
            menu.GetMenuString(static_cast<UINT>(i), caption, MF_BYPOSITION);
            EXPECT_FALSE(caption.IsEmpty()) << i;
            EXPECT_EQ(std::count(captions.begin(), captions.end(), caption), 0) << CStringToUtf8(caption) << " twice";
            captions.push_back(caption);
        }
        ASSERT_EQ(captions.size(), 6u);
        EXPECT_EQ(captions[2], LoadResText(4158));  // the drawing tools (command 27)
        EXPECT_EQ(captions[4], LoadResText(33439)); // the quote-list pane, as the left-panel button
        EXPECT_EQ(captions[5], LoadResText(33440)); // the tick-view pane, as the right-panel button
    }
    lang->SetLanguage(savedLanguage);
}

// Every tool entry of the overflow menu but the position marker has its 16 x 16 mark among the resources.
TEST_F(TitleTest, OverflowMenuMarksExistForTheToolsThatHaveThem) {
    RegisterResourceImages();
    HostedView h(1000, 400);
    for (int kind = 0; kind <= 2; ++kind) {
        SCOPED_TRACE(kind);
        int marked = 0;
        for (const auto& tool : *h.view->m_title.ToolsOfKind(kind)) {
            const int id = tool->button.m_nID;
            const UINT mark = CTitleWnd::GetMenuBitmap(id);
            if (id == 36) {
                EXPECT_EQ(mark, 0u);
                continue;
            }
            CBitmap bitmap;
            ASSERT_TRUE(bitmap.LoadBitmap(mark)) << id;
            BITMAP info{};
            bitmap.GetBitmap(&info);
            EXPECT_EQ(info.bmWidth, 16) << id;
            EXPECT_EQ(info.bmHeight, 16) << id;
            ++marked;
        }
        EXPECT_EQ(marked, kind == 1 ? 2 : 6);
    }
}

// Period command 4 from the time-share chart switches to the K-line chart first, sets 15 minutes and stores
// "MinuteType" 4; a stored 14 restores nothing.
TEST_F(TitleTest, PeriodCommandsSwitchSetAndStore) {
    HostedView h(1000, 400, 2);
    h.Show(kCode);
    CKLineView& v = *h.view;
    v.SwitchChart(1);
    v.m_title.SelectPeriodCommand(4);
    EXPECT_EQ(v.GetChartKind(), 0);
    EXPECT_EQ(v.m_kline.m_nPeriod, PERIOD_MIN15);
    EXPECT_EQ(v.m_title.m_period.nCurrent, 4);
    EXPECT_EQ(CUserUsageHabit::GetInstance()->GetChartSlotInt(2, u"MinuteType", -1), 4);
    v.m_title.SelectPeriodCommand(14);
    EXPECT_EQ(v.m_title.m_period.nCurrent, 4);
    EXPECT_EQ(v.m_kline.m_nPeriod, PERIOD_MIN15);
    v.m_title.SelectPeriodCommand(13);
    EXPECT_EQ(v.GetChartKind(), 2);
}

// Labels: the custom period names its count, a cancelled custom dialog leaves the chart's own period named, the
// year has no entry, style 3 reads its own caption with 33480 as the current command.
TEST_F(TitleTest, PeriodAndStyleLabels) {
    HostedView h(1000, 400);
    h.Show(kCode);
    CTitleWnd& t = h.view->m_title;
    t.ShowPeriodMenu(true); // fills the 14 entries
    ASSERT_EQ(t.m_mapPeriodItems.size(), 14u);
    t.m_period.Take(9, 9);
    t.m_period.Take(14, 14); // the custom entry chosen
    t.SetKLinePeriodLabel(PERIOD_NMINUTES, 7);
    EXPECT_EQ(t.m_period.nCurrent, 0);
    EXPECT_EQ(t.m_period.nPrevious, 14);
    CString caption;
    t.m_period.button.GetWindowText(caption);
    EXPECT_EQ(caption.Left(1), CString(u"7"));

    // The custom entry chosen and its window cancelled over a 5-minute chart that had the day before: the box names
    // the 5 minutes the chart shows, neither the entry nor the period before.
    t.m_period.Take(9, 9);
    t.m_period.Take(3, 3);
    t.m_period.Take(14, 14);
    t.SetKLinePeriodLabel(PERIOD_MIN5, 0);
    EXPECT_EQ(t.m_period.nCurrent, 3);
    t.m_period.button.GetWindowText(caption);
    EXPECT_EQ(caption, t.m_mapPeriodItems[3]);

    t.SetKLinePeriodLabel(PERIOD_YEAR, 0);
    EXPECT_EQ(t.m_period.nCurrent, 0);
    t.m_period.button.GetWindowText(caption);
    EXPECT_TRUE(caption.IsEmpty());

    t.SetKlineTypeLabel(3);
    EXPECT_EQ(t.m_style.nCurrent, 33480);
    t.SetKlineTypeLabel(9);
    EXPECT_EQ(t.m_style.nCurrent, 33480);
}

// Each style's caption on the style button names the style its command sets, as the chart menu's entry of that
// command does, in every language table.
TEST_F(TitleTest, StyleCaptionsNameTheStyleOfTheirCommand) {
    UseProgramTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    HostedView h(1000, 400);
    h.Show(kCode);
    CTitleWnd& t = h.view->m_title;
    const std::array<UINT, 7> commands = {33471, 33472, 33473, 33480, 33474, 33478, 33477};
    for (const int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(lang->SetLanguage(language));
        CMenu* menu = LoadLangMenu(105);
        ASSERT_NE(menu, nullptr);
        std::set<CString> captions;
        for (int style = 0; style < 7; ++style) {
            t.SetKlineTypeLabel(style);
            ASSERT_EQ(t.m_style.nCurrent, static_cast<int>(commands[static_cast<std::size_t>(style)]));
            CString caption;
            t.m_style.button.GetWindowText(caption);
            CString entry;
            menu->GetMenuString(commands[static_cast<std::size_t>(style)], entry, MF_BYCOMMAND);
            EXPECT_EQ(caption, entry) << style;
            captions.insert(caption);
        }
        EXPECT_EQ(captions.size(), 7u); // seven different names
    }
    lang->SetLanguage(savedLanguage);
}

// The drop-downs of the K-line title in every language, and after a change of period: each as wide as its caption
// needs beside its arrow (the caption is not cut with an ellipsis), side by side left to right without overlapping,
// and the tools after them; in Chinese at their usual places.
TEST_F(TitleTest, DropDownCaptionsFitTheirButtonsInEveryLanguage) {
    UseProgramTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    HostedView h(1200, 400);
    h.Show(kCode);
    CTitleWnd& t = h.view->m_title;
    constexpr int kArrowRoom = 12; // the arrow's inset that pushes a centred caption in
    for (const int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        for (const int period : {0, static_cast<int>(PERIOD_MONTH)}) { // as it is, then the monthly bars
            SCOPED_TRACE(testing::Message() << "language " << language << " period " << period);
            ASSERT_TRUE(lang->SetLanguage(language));
            t.UpdateLang();
            if (period != 0)
                t.SetKLinePeriodLabel(period, 1);
            PumpFor(20);
            int right = 0;
            for (TitleButton* b : {&t.m_period, &t.m_style, &t.m_indicators, &t.m_priceLines}) {
                CString caption;
                b->button.GetWindowText(caption);
                SCOPED_TRACE(CStringToUtf8(caption));
                CRect rc;
                b->button.GetWindowRect(&rc);
                h.view->m_screen.ScreenToClient(&rc);
                CClientDC dc(&b->button);
                CFont* old = dc.SelectObject(&t.m_font);
                const int written = dc.GetTextExtent(caption).cx;
                dc.SelectObject(old);
                EXPECT_LE(written, rc.Width() - kArrowRoom - 2) << "the caption is cut";
                EXPECT_GT(rc.left, right) << "overlaps the button before it";
                right = rc.right;
            }
            EXPECT_GT(h.view->m_screen.GetWndRect(&t.m_lstKLineTools[0]->button).left, right);
            if (language != LANG_ENGLISH && period == 0) {
                EXPECT_EQ(LeftOf(*h.view, t.m_priceLines), 378);
            }
        }
    }
    Capture(h.view->m_screen, "title-drop-downs-english");
    lang->SetLanguage(savedLanguage);
    t.UpdateLang();
}

// The drop-down lists the market categories in key order, then 525059, then the watch list; a listed name is
// cut at its first '.' from index 2 on.
TEST_F(TitleTest, ProductMenuOrderAndListedNames) {
    ResetTradeSide();
    struct Product {
        const char* code;
        int key;
    };
    const Product products[] = {{"XAU", 525060}, {"XAG", 525059}, {"PT", 525060}};
    for (const Product& p : products) {
        const CString text(p.code);
        AddProduct(MakeSymbol(static_cast<std::uint32_t>(CodeIdOf(p.code)), text.GetString(), text.GetString()));
        AddDictSymbol(CodeIdOf(p.code), text.GetString(), 2, 1, text.GetString(),
                      static_cast<std::uint8_t>(p.key & 0xFF));
        SymbolInfo* info = CData::GetInstance()->m_dict.m_mapSymbols[CodeIdOf(p.code)].get();
        info->cType1 = static_cast<std::uint8_t>((p.key >> 8) & 0xFF);
        info->cMarketKind = static_cast<std::uint8_t>((p.key >> 16) & 0xFF);
    }
    HostedView h(1000, 400);
    CTitleWnd& t = h.view->m_title;
    for (int key : {255, 525059, 525060}) {
        t.m_mapByCode[key];
        t.m_mapBySort[key];
    }
    CData::GetInstance()->m_zixuan.AddBlock(LoadLangText(60066));
    CData::GetInstance()->m_zixuan.AddCode(LoadLangText(60066), CodeIdOf("XAG"));
    CMenu menu;
    ASSERT_TRUE(menu.Attach(t.BuildProductMenu()));
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    auto firstCode = [&](int pos) { return static_cast<int>(menu.GetSubMenu(pos)->GetMenuItemID(0)); };
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemCount(), 2); // 525060
    EXPECT_EQ(firstCode(1), CodeIdOf("XAG"));             // 525059
    EXPECT_EQ(firstCode(2), CodeIdOf("XAG"));             // the watch list

    struct Name {
        const char16_t* listed;
        const char16_t* shown;
    };
    const Name names[] = {{u"Gold.Spot", u"Gold"},
                          {u"G.Spot", u"G.Spot"},
                          {u".Spot", u".Spot"},
                          {u"Silver", u"Silver"},
                          {u"AB.CD.EF", u"AB"}};
    for (const Name& n : names) {
        t.m_mapByCode[525060][CodeIdOf("XAU")].strName = n.listed;
        t.UpdateProduct(CodeIdOf("XAU"));
        CString caption;
        t.m_product.button.GetWindowText(caption);
        EXPECT_EQ(caption, CString(n.shown));
    }
    ResetTradeSide();
}

// The time-share and tick tools' own pictures, drawn when the theme has no image: each 16 x 16 state centred in
// the 24 x 22 button, the normal state in the border grey, the selected one in gold (one-state pictures show the
// same in both), magenta never showing, on a dark and on a light bar. Every time-share and tick tool has a picture.
TEST_F(TitleTest, ToolBitmapsCentredOnBothBackgrounds) {
    RegisterResourceImages();
    constexpr COLORREF kGrey = RGB(0x9A, 0xA5, 0xB1);
    constexpr COLORREF kGold = RGB(0xC8, 0xA0, 0x40);
    constexpr COLORREF kMagenta = RGB(255, 0, 255);
    struct Picture {
        UINT bitmap;
        bool twoStates;
    };
    const Picture pictures[] = {{185, true}, {186, true},  {302, true}, {303, true},
                                {304, true}, {605, false}, {606, false}};
    constexpr int kCell = 30;
    constexpr int kBand = 52; // a background band: the normal row, then the selected row
    const COLORREF backgrounds[] = {RGB(0x1F, 0x22, 0x28), RGB(0xF4, 0xF6, 0xF8)};
    const int width = 8 + kCell * static_cast<int>(std::size(pictures));
    HostedScreen host(width, 2 * kBand);
    RecordingWnd bands[2] = {{"dark", nullptr}, {"light", nullptr}};
    std::vector<std::unique_ptr<CVirtualButton>> buttons;
    for (int b = 0; b < 2; ++b) {
        bands[b].m_clrBody = backgrounds[b];
        host.screen.AddWnd(&bands[b], nullptr, TRUE, RECT{0, b * kBand, width, (b + 1) * kBand});
        for (std::size_t i = 0; i < std::size(pictures); ++i)
            for (int selected = 0; selected < 2; ++selected) {
                auto button = std::make_unique<CVirtualButton>();
                ASSERT_TRUE(CTitleWnd::MakeToolRows(pictures[i].bitmap, button->m_bitmap)) << pictures[i].bitmap;
                const int left = 4 + kCell * static_cast<int>(i);
                const int top = 4 + selected * 24;
                host.screen.AddWnd(button.get(), &bands[b], TRUE,
                                   RECT{left, top, left + CTitleWnd::kToolWidth, top + CTitleWnd::kToolHeight});
                button->m_bSelected = selected; // after the creation, which clears it
                buttons.push_back(std::move(button));
            }
    }
    const Shown shown = Capture(host.parent, "title-tool-bitmaps");
    for (int b = 0; b < 2; ++b)
        for (std::size_t i = 0; i < std::size(pictures); ++i)
            for (int selected = 0; selected < 2; ++selected) {
                SCOPED_TRACE(testing::Message() << pictures[i].bitmap << " band " << b << " selected " << selected);
                const int left = 4 + kCell * static_cast<int>(i);
                const int top = b * kBand + 4 + selected * 24;
                const CRect button(left, top, left + CTitleWnd::kToolWidth, top + CTitleWnd::kToolHeight);
                const CRect picture(left + 4, top + 3, left + 20, top + 19); // the centred 16 x 16 state
                EXPECT_EQ(shown.CountOf(button, kMagenta), 0);
                EXPECT_EQ(shown.InkIn(button, backgrounds[b]), shown.InkIn(picture, backgrounds[b]));
                const bool gold = selected && pictures[i].twoStates;
                EXPECT_GT(shown.CountOf(picture, gold ? kGold : kGrey), 10);
                if (gold) {
                    EXPECT_EQ(shown.CountOf(picture, kGrey), 0);
                }
            }
    // Between the buttons the bands show through.
    EXPECT_EQ(shown.At(2, 2), backgrounds[0]);
    EXPECT_EQ(shown.At(2, kBand + 2), backgrounds[1]);

    HostedView h(1000, 400);
    for (int kind : {1, 2})
        for (const auto& tool : *h.view->m_title.ToolsOfKind(kind))
            EXPECT_TRUE(tool->button.m_pImage || tool->button.m_bitmap.GetSafeHandle()) << tool->button.m_nID;
    for (const auto& tool : *h.view->m_title.ToolsOfKind(0))
        EXPECT_EQ(tool->button.m_bitmap.GetSafeHandle(), nullptr) << tool->button.m_nID;
}

// With English product names (the name mode) a product no category lists is named from the dictionary: a dated
// contract (symbol type 2) by its contract name, any other product by its English name as it stands.
TEST_F(TitleTest, EnglishCaptionsOfDatedContracts) {
    ResetTradeSide();
    const int mode = CConfig::GetInstance()->m_nNameMode;
    CConfig::GetInstance()->m_nNameMode = 2;
    struct Case {
        const char* code;
        int type;
        const char16_t* caption;
    };
    const Case cases[] = {{"CLF5", 2, u"USOil1501"}, {"BZ4", 2, u"UKOil1412"}, {"CLG5", 0, u"CLG5"}};
    HostedView h(1000, 400);
    CTitleWnd& t = h.view->m_title;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CString text(c.code);
        ZEP4_DATA_SYMBOL s =
            MakeSymbol(static_cast<std::uint32_t>(CodeIdOf(c.code)), text.GetString(), text.GetString());
        s.type = static_cast<std::uint8_t>(c.type);
        AddProduct(s);
        AddDictSymbol(CodeIdOf(c.code), text.GetString(), 2, 1, text.GetString());
        t.UpdateProduct(CodeIdOf(c.code));
        CString caption;
        t.m_product.button.GetWindowText(caption);
        EXPECT_EQ(caption, CString(c.caption));
    }
    CConfig::GetInstance()->m_nNameMode = mode;
    ResetTradeSide();
}

namespace {

// What the title bar shows at its width: each control shown with its rectangle in the bar's coordinates, and the
// name of each control of the chart kind that is not shown.
struct BarControls {
    std::vector<std::pair<std::string, CRect>> shown;
    std::vector<std::string> hidden;
};

BarControls ControlsOf(CKLineView& v, int kind) {
    CTitleWnd& t = v.m_title;
    BarControls c;
    const std::pair<const char*, TitleButton*> buttons[] = {
        {"product", &t.m_product},       {"period", &t.m_period},          {"style", &t.m_style},
        {"indicators", &t.m_indicators}, {"price lines", &t.m_priceLines}, {"link", &t.m_link},
        {"left panel", &t.m_leftPanel},  {"right panel", &t.m_rightPanel}, {"overflow", &t.m_overflow}};
    for (const auto& [name, b] : buttons) {
        if (kind != 0 && b == &t.m_style)
            continue;
        if (b->button.IsWindowVisible()) {
            CRect rc;
            b->button.GetWindowRect(&rc);
            v.m_screen.ScreenToClient(&rc);
            c.shown.emplace_back(name, rc);
        } else {
            c.hidden.emplace_back(name);
        }
    }
    for (const auto& tool : *t.ToolsOfKind(kind)) {
        const std::string name = "tool " + std::to_string(tool->button.m_nID);
        if (IsShownOnScreen(v.m_screen, &tool->button))
            c.shown.emplace_back(name, CRect(v.m_screen.GetWndRect(&tool->button)));
        else
            c.hidden.push_back(name);
    }
    return c;
}

} // namespace

// At every chart width, on each chart kind and in each language, every control of the title bar is either whole
// inside the bar and clear of every other, or hidden with its entry in the overflow menu (a hidden drop-down as
// its caption's sub-menu); the product's drop-down always shows.
TEST_F(TitleTest, EveryControlFitsTheBarOrIsInTheOverflowMenu) {
    UseProgramTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    HostedView h(1200, 400);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CTitleWnd& t = v.m_title;
    const int widths[] = {60,  120, 155, 190, 230, 280, 330, 380, 430, 480,
                          530, 580, 620, 660, 700, 740, 760, 800, 1100};
    int hiddenDropDowns = 0;
    for (const int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        ASSERT_TRUE(lang->SetLanguage(language));
        t.UpdateLang();
        for (const int kind : {0, 1, 2}) {
            v.SwitchChart(kind);
            for (const int w : widths) {
                SCOPED_TRACE(testing::Message() << "language " << language << " kind " << kind << " width " << w);
                v.m_screen.MoveWnd(&t, RECT{0, 0, w, 24});
                const BarControls c = ControlsOf(v, kind);
                for (std::size_t i = 0; i < c.shown.size(); ++i) {
                    const auto& [name, rc] = c.shown[i];
                    EXPECT_TRUE(rc.left >= 0 && rc.right <= w && rc.Width() > 0) << name << " is not whole in the bar";
                    for (std::size_t k = i + 1; k < c.shown.size(); ++k) {
                        CRect both;
                        EXPECT_FALSE(both.IntersectRect(&rc, &c.shown[k].second))
                            << name << " overlaps " << c.shown[k].first;
                    }
                }
                EXPECT_EQ(std::count(c.hidden.begin(), c.hidden.end(), "product"), 0);
                std::set<UINT> ids;
                std::set<std::string> popups;
                CMenu menu;
                if (menu.Attach(t.BuildOverflowMenu()))
                    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                        CString caption;
                        menu.GetMenuString(static_cast<UINT>(i), caption, MF_BYPOSITION);
                        if (CMenu* sub = menu.GetSubMenu(i); sub && sub->GetMenuItemCount() > 0)
                            popups.insert(CStringToUtf8(caption));
                        else
                            ids.insert(menu.GetMenuItemID(i));
                    }
                const std::map<std::string, TitleButton*> dropDowns = {{"period", &t.m_period},
                                                                       {"style", &t.m_style},
                                                                       {"indicators", &t.m_indicators},
                                                                       {"price lines", &t.m_priceLines}};
                const std::map<std::string, UINT> entries = {
                    {"link", 26}, {"left panel", 38}, {"right panel", 39}, {"overflow", 0}};
                for (const std::string& name : c.hidden) {
                    if (auto d = dropDowns.find(name); d != dropDowns.end()) {
                        CString caption;
                        d->second->button.GetWindowText(caption);
                        EXPECT_EQ(popups.count(CStringToUtf8(caption)), 1u) << name << " is in no menu";
                        ++hiddenDropDowns;
                    } else if (auto e = entries.find(name); e != entries.end()) {
                        if (e->second != 0)
                            EXPECT_EQ(ids.count(e->second), 1u) << name << " is in no menu";
                    } else {
                        const UINT id = static_cast<UINT>(std::stoi(name.substr(5))) + 1;
                        EXPECT_EQ(ids.count(id), 1u) << name << " is in no menu";
                    }
                }
                const bool overflowShown = std::count(c.hidden.begin(), c.hidden.end(), "overflow") == 0;
                EXPECT_EQ(overflowShown, c.hidden.size() > 1) << "what is hidden is out of reach";
            }
        }
    }
    EXPECT_GT(hiddenDropDowns, 0); // the narrow widths reach the drop-downs
    lang->SetLanguage(savedLanguage);
    t.UpdateLang();
}

// Two English charts side by side in a small main window are 155 px each: the product's drop-down ends inside its
// chart, its long name cut inside it, with the overflow button after it; from 730 px the drawing tools show whole,
// clear of the side buttons and of the overflow button. The pictures are saved at a few widths.
TEST_F(TitleTest, EnglishBarsOfSmallChartsDrawInsideTheirCharts) {
    UseProgramTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    ASSERT_TRUE(lang->SetLanguage(LANG_ENGLISH));
    for (const int w : {155, 420, 640, 730, 800}) {
        SCOPED_TRACE(w);
        HostedView h(w, 120);
        h.Show(kCode);
        CKLineView& v = *h.view;
        CTitleWnd& t = v.m_title;
        t.UpdateLang();
        t.m_product.button.SetWindowText(u"London Gold Spot 100 oz");
        const Shown s = Capture(h.parent, "title-english-" + std::to_string(w));
        const BarControls c = ControlsOf(v, 0);
        CRect product;
        t.m_product.button.GetWindowRect(&product);
        h.parent.ScreenToClient(&product);
        EXPECT_LE(product.right, w);
        const CRect caption(product.left + 4, product.top + 3, product.right - 18, product.bottom - 3);
        EXPECT_GT(s.InkIn(caption, s.At(caption.left, caption.top)), 40) << "no caption";
        for (const auto& [name, rc] : c.shown)
            EXPECT_LE(rc.right, w) << name;
        const auto pencil =
            std::find_if(c.shown.begin(), c.shown.end(), [](const auto& e) { return e.first == "tool 26"; });
        if (w >= 730) {
            ASSERT_NE(pencil, c.shown.end()) << "the drawing tools are hidden";
            for (const auto& [name, rc] : c.shown) {
                CRect both;
                EXPECT_TRUE(name == "tool 26" || !both.IntersectRect(&rc, &pencil->second)) << name;
            }
        }
        if (w == 155) {
            EXPECT_TRUE(t.m_overflow.button.IsWindowVisible());
            EXPECT_FALSE(t.m_period.button.IsWindowVisible());
        }
    }
    lang->SetLanguage(savedLanguage);
}

// In a chart of 155 px the period and style drop-downs are in the overflow menu: a period chosen there shows on the
// chart and names the period's entry, a style chosen there draws the chart in it.
TEST_F(TitleTest, PeriodAndStyleChosenFromTheOverflowMenuOfASmallChart) {
    HostedView h(155, 300);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CTitleWnd& t = v.m_title;
    ASSERT_FALSE(t.m_period.button.IsWindowVisible());
    ASSERT_FALSE(t.m_style.button.IsWindowVisible());
    {
        demo_login::MenuChooser chooser(200 + 3); // the period entries follow 200
        t.OnButtonClick(CTitleWnd::kIdOverflow);
        ASSERT_TRUE(chooser.chosen);
    }
    EXPECT_EQ(v.m_kline.m_nPeriod, PERIOD_MIN5);
    EXPECT_EQ(t.m_period.nCurrent, 3);
    CString caption;
    t.m_period.button.GetWindowText(caption);
    EXPECT_EQ(caption, CTitleWnd::PeriodCaption(3));
    {
        demo_login::MenuChooser chooser(33472);
        t.OnButtonClick(CTitleWnd::kIdOverflow);
        ASSERT_TRUE(chooser.chosen);
    }
    EXPECT_EQ(v.m_kline.m_nKlineType, 1);
    EXPECT_EQ(t.m_style.nCurrent, 33472);
}

// The product's drop-down of a small chart may cut its name: the pointer resting on it shows the whole name.
TEST_F(TitleTest, TheProductsTipNamesTheProduct) {
    UseProgramTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    ASSERT_TRUE(lang->SetLanguage(LANG_SIMPLIFIED_CHINESE)); // the product's name in the market dictionary
    HostedView h(155, 300);
    h.Show(kCode);
    CTitleWnd& t = h.view->m_title;
    CString caption;
    t.m_product.button.GetWindowText(caption);
    ASSERT_FALSE(caption.IsEmpty());
    CRect rc;
    t.m_product.button.GetWindowRect(&rc);
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, CPoint(rc.left + 20, rc.top + 8)));
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, CPoint(rc.left + 22, rc.top + 9)));
    EXPECT_TRUE(PumpUntil([&] { return !t.m_product.button.m_ToolTip.GetShownText().IsEmpty(); }, 3000));
    EXPECT_EQ(t.m_product.button.m_ToolTip.GetShownText(), caption);
    lang->SetLanguage(savedLanguage);
}
