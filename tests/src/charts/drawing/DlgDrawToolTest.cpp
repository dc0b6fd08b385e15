// The drawing-tool palette: buttons, codes and commands, what a press posts and to whom, the pressed look, the
// colour swatch, the tooltips by language, the theme's colours and pictures.

#include <gtest/gtest.h>

#include <functional>

#include "charts/drawing/DlgDrawTool.h"
#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"
#include "core/Config.h"
#include "platform/Encoding.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/Contrast.h"
#include "support/DrawnWord.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "ui/skin/PublicDraw.h"
#include "ui/pane/BusinessWnd.h"
#include "core/ColorManager.h"

namespace {

constexpr COLORREF kGold = RGB(0xC8, 0xA0, 0x40);

// A business window that records the palette's commands and colours; type 2 is a chart host view.
class ChartHostStandIn : public IBusinessWnd {
public:
    int type = 2;
    std::vector<std::pair<UINT, LPARAM>> got; // (command, 0) or (WM_USER+503, colour)
    int GetType() override { return type; }
    std::vector<UINT> Commands() const {
        std::vector<UINT> out;
        for (const auto& g : got)
            if (g.first != WM_DRAW_NEW_COLOR)
                out.push_back(g.first);
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            got.emplace_back(static_cast<UINT>(wParam), 0);
            return 0;
        }
        if (message == WM_DRAW_NEW_COLOR) {
            got.emplace_back(message, lParam);
            return 0;
        }
        return IBusinessWnd::WindowProc(message, wParam, lParam);
    }
};

class ScriptedPalette : public CDlgDrawTool {
public:
    std::function<INT_PTR(COLORREF&)> colour;
    int asked = 0;               // the delete-all questions put
    bool deleteAllAnswer = true; // the trader's answer to them

protected:
    INT_PTR RunColorDialog(COLORREF& cr) override { return colour ? colour(cr) : IDCANCEL; }
    bool AskDeleteAll() override {
        ++asked;
        return deleteAllAnswer;
    }
};

struct PaletteRig {
    ParentWnd view;
    ChartHostStandIn host;
    ScriptedPalette palette;
    PaletteRig() {
        view.CreatePopup(CRect(0, 0, 600, 400));
        host.CreatePane(&view, CRect(0, 0, 300, 200), 100);
        IBusinessWnd::SetActiveBusinessWnd(&host);
        palette.Create(CDlgDrawTool::IDD, &view);
        palette.ShowWindow(SW_SHOW);
        PumpFor(20);
    }
    ~PaletteRig() { IBusinessWnd::SetActiveBusinessWnd(nullptr); }
    CPoint Centre(int g, int i) const {
        const RECT& r = palette.ButtonRect(g, i);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Press(CPoint p) {
        palette.SendMessage(WM_MOUSEMOVE, 0, PointParam(p.x, p.y));
        palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(p.x, p.y));
        palette.SendMessage(WM_LBUTTONUP, 0, PointParam(p.x, p.y));
        PumpFor(20);
    }
    void Press(int g, int i) { Press(Centre(g, i)); }
    // Gold ink (the pressed picture) inside a button.
    bool ShowsPressed(int g, int i) {
        PumpFor(20);
        const RECT& r = palette.ButtonRect(g, i);
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                if (WindowPixel(palette, x, y) == kGold)
                    return true;
        return false;
    }
};

// The palette's pictures are read from the program folder's img/, which other test processes may empty meanwhile:
// the lock keeps them out for the whole test.
class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShareProgramFolder("img");
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
        CTextRes::GetInstance()->SetLangType(0);
        SetTheme(1);
        g_bSnailCalendarShown = false;
    }
    void TearDown() override {
        g_bSnailCalendarShown = false;
        CTextRes::GetInstance()->SetLangType(0);
        CTextRes::SetLangDir(CString());
    }
    static void SetTheme(int theme) {
        CConfig::GetInstance()->m_nStyle = theme;
        CColorManager::GetInstance()->m_nTheme = theme;
    }
    const ProgramFolderLock m_folderLock;
};

} // namespace

// Every button's code, command, the tool the command arms (the catalogue's) and its tooltip text.
TEST(PaletteTable, ButtonsCodesCommandsAndTools) {
    struct Row {
        int group, index, code;
        UINT command;
        int tool; // -2: a command that arms no tool
        UINT tip;
    };
    const Row rows[] = {
        {0, 0, 0, 699, 24, 4943},   {0, 1, 1, 700, 0, 4944},    {0, 2, 2, 701, 4, 4945},   {0, 3, 3, 702, 1, 4946},
        {0, 4, 4, 703, 2, 4947},    {0, 5, 5, 704, 21, 4960},   {0, 6, 17, 716, 11, 4953}, {0, 7, 18, 717, 12, 4954},
        {0, 8, 27, 726, 33, 4961},  {0, 9, 28, 729, -2, 4962},  {1, 0, 6, 705, 3, 5127},   {1, 1, 7, 706, 25, 5128},
        {1, 2, 8, 707, 26, 5129},   {1, 3, 9, 708, 27, 5130},   {1, 4, 10, 709, 5, 4950},  {1, 5, 11, 710, 7, 4949},
        {1, 6, 12, 711, 8, 4952},   {1, 7, 13, 712, 10, 4951},  {1, 8, 14, 713, 28, 5131}, {1, 9, 15, 714, 14, 4956},
        {1, 10, 16, 715, 15, 4955}, {1, 11, 20, 719, -2, 5132}, {2, 0, 21, 720, 19, 4958}, {2, 1, 22, 721, 29, 5133},
        {2, 2, 23, 722, 30, 5134},  {2, 3, 19, 718, 22, 4959},  {2, 4, 24, 723, 20, 4957}, {2, 5, 25, 724, 31, 5135},
        {2, 6, 26, 725, 32, 5136},
    };
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(CDlgDrawTool::kCodes));
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.group << "," << r.index);
        EXPECT_EQ(CDlgDrawTool::GetButtonCode(r.group, r.index), r.code);
        EXPECT_EQ(CDlgDrawTool::CommandOfCode(r.code), r.command);
        EXPECT_EQ(DrawToolOfCommand(r.command), r.tool);
        EXPECT_EQ(CDlgDrawTool::TooltipTextOfCode(r.code), r.tip);
    }
    for (const auto& [g, i] : std::vector<std::pair<int, int>>{{0, 10}, {1, 12}, {2, 7}, {3, 0}, {-1, 0}, {0, -1}})
        EXPECT_EQ(CDlgDrawTool::GetButtonCode(g, i), 0) << g << "," << i;
}

// The window's size, the button rectangles, the colour button and the close box; the header band drags.
TEST_F(PaletteTest, LayoutAndHeaderBand) {
    PaletteRig r;
    CRect rc;
    r.palette.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), CDlgDrawTool::kWidth);
    EXPECT_EQ(rc.Height(), CDlgDrawTool::kHeight);
    struct Case {
        int g, i, left, top;
    };
    const Case cases[] = {{0, 0, 5, 25},   {0, 4, 105, 25},  {0, 5, 5, 50},   {0, 9, 105, 50}, {1, 0, 135, 25},
                          {1, 6, 135, 50}, {1, 11, 260, 50}, {2, 0, 290, 25}, {2, 3, 365, 25}, {2, 6, 340, 50}};
    for (const Case& c : cases) {
        const RECT& b = r.palette.ButtonRect(c.g, c.i);
        EXPECT_EQ(CRect(b), CRect(c.left, c.top, c.left + 20, c.top + 20)) << c.g << "," << c.i;
    }
    CWnd* colour = r.palette.GetDlgItem(2213);
    CWnd* close = r.palette.GetDlgItem(2212);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(close, nullptr);
    CRect c;
    colour->GetWindowRect(&c);
    r.palette.ScreenToClient(&c);
    EXPECT_EQ(c, CRect(75, 5, 125, 21));
    close->GetWindowRect(&c);
    r.palette.ScreenToClient(&c);
    CRect client;
    r.palette.GetClientRect(&client);
    EXPECT_EQ(c, CRect(client.Width() - 12, 1, client.Width() - 1, 13));
    CPoint header(200, 10), body(200, 40);
    r.palette.ClientToScreen(&header);
    r.palette.ClientToScreen(&body);
    EXPECT_EQ(r.palette.SendMessage(WM_NCHITTEST, 0, PointParam(header.x, header.y)), HTCAPTION);
    EXPECT_NE(r.palette.SendMessage(WM_NCHITTEST, 0, PointParam(body.x, body.y)), HTCAPTION);
}

// Presses: a tool posts its command once; the pressed button and empty space post nothing; delete-all posts 729
// and shows unpressed after the release; nothing reaches a business window that is not a chart host view; the
// close box posts 697 and hides.
TEST_F(PaletteTest, PressesPostCommandsToTheActiveChartHostOnly) {
    PaletteRig r;
    r.Press(0, 1);
    EXPECT_EQ(r.host.Commands(), std::vector<UINT>{700});
    EXPECT_TRUE(r.ShowsPressed(0, 1));
    r.Press(0, 1);
    r.Press(CPoint(128, 70));
    EXPECT_EQ(r.host.Commands(), std::vector<UINT>{700});
    r.Press(1, 4);
    EXPECT_FALSE(r.ShowsPressed(0, 1));
    EXPECT_TRUE(r.ShowsPressed(1, 4));
    // Delete-all asks first: "no" deletes nothing and leaves the armed tool pressed; "yes" deletes, and nothing
    // stays pressed.
    r.palette.deleteAllAnswer = false;
    r.Press(0, 9);
    EXPECT_EQ(r.palette.asked, 1);
    EXPECT_EQ(r.host.Commands(), (std::vector<UINT>{700, 709}));
    EXPECT_TRUE(r.ShowsPressed(1, 4));
    r.palette.deleteAllAnswer = true;
    r.Press(0, 9);
    EXPECT_EQ(r.palette.asked, 2);
    EXPECT_EQ(r.host.Commands(), (std::vector<UINT>{700, 709, 729}));
    EXPECT_EQ(r.palette.GetPressedGroup(), -1);
    EXPECT_FALSE(r.ShowsPressed(0, 9));
    EXPECT_FALSE(r.ShowsPressed(1, 4));
    // The layers' WM_USER+601 through the view: nothing pressed any more.
    r.Press(2, 3);
    r.palette.ClearSelection();
    EXPECT_FALSE(r.ShowsPressed(2, 3));
    r.host.got.clear();
    r.host.type = 1;
    r.Press(2, 0);
    EXPECT_TRUE(r.host.got.empty());
    EXPECT_TRUE(r.ShowsPressed(2, 0));
    r.host.type = 2;
    r.palette.SendMessage(WM_USER + 540, 0, 0);
    PumpFor(20);
    EXPECT_EQ(r.host.Commands(), std::vector<UINT>{697});
    EXPECT_FALSE(r.palette.IsWindowVisible());
    EXPECT_EQ(r.palette.GetPressedGroup(), -1);
}

// The Snail Calendar button posts 719 at every press and shows pressed exactly while the box is shown; the
// tool armed before stays pressed.
TEST_F(PaletteTest, SnailCalendarButtonFollowsTheBox) {
    PaletteRig r;
    r.Press(0, 3);
    for (int press = 1; press <= 3; ++press) {
        r.Press(1, 11);
        g_bSnailCalendarShown = press % 2 == 1; // what the chart host does with 719
        r.palette.ClearSelection();
        r.Press(0, 3);
        EXPECT_EQ(r.ShowsPressed(1, 11), g_bSnailCalendarShown) << press;
    }
    EXPECT_EQ(r.host.Commands(), (std::vector<UINT>{702, 719, 702, 719, 702, 719, 702}));
    // A delete-all elsewhere hides the box: the button shows it at the next repaint.
    g_bSnailCalendarShown = false;
    r.palette.ClearSelection();
    EXPECT_FALSE(r.ShowsPressed(1, 11));
}

// The swatch: Cancel posts the unchanged colour again (magenta at first), OK the chosen one, each to the active
// chart host view and to the palette's parent.
TEST_F(PaletteTest, ColourSwatchPostsTheColourAfterOkAndCancel) {
    PaletteRig r;
    r.palette.colour = [](COLORREF&) { return IDCANCEL; };
    r.palette.SendMessage(WM_USER + 541, 0, 0);
    PumpFor(20);
    ASSERT_EQ(r.host.got.size(), 1u);
    EXPECT_EQ(r.host.got[0].second, static_cast<LPARAM>(RGB(255, 0, 255)));
    ASSERT_EQ(r.view.Count(WM_DRAW_NEW_COLOR), 1);
    r.palette.colour = [](COLORREF& cr) {
        EXPECT_EQ(cr, RGB(255, 0, 255));
        cr = RGB(10, 200, 30);
        return IDOK;
    };
    r.palette.SendMessage(WM_USER + 541, 0, 0);
    PumpFor(20);
    ASSERT_EQ(r.host.got.size(), 2u);
    EXPECT_EQ(r.host.got[1].second, static_cast<LPARAM>(RGB(10, 200, 30)));
    EXPECT_EQ(r.view.received.back().lParam, static_cast<LPARAM>(RGB(10, 200, 30)));
    EXPECT_EQ(r.palette.GetSwatchColor(), RGB(10, 200, 30));
}

// Tooltips follow the language; the hovered button's tip is shown, and moving to the same index of another
// group changes it.
TEST_F(PaletteTest, TooltipsFollowTheLanguage) {
    PaletteRig r;
    const CPoint a = r.Centre(0, 1), b = r.Centre(1, 1);
    r.palette.SendMessage(WM_MOUSEMOVE, 0, PointParam(a.x, a.y));
    EXPECT_EQ(CStringToUtf8(r.palette.GetShownTipText()), "线段");
    r.palette.SendMessage(WM_MOUSEMOVE, 0, PointParam(b.x, b.y));
    EXPECT_EQ(CStringToUtf8(r.palette.GetShownTipText()), "下45度");
    r.palette.SendMessage(WM_MOUSEMOVE, 0, PointParam(128, 70)); // empty space keeps the tip
    EXPECT_EQ(CStringToUtf8(r.palette.GetShownTipText()), "下45度");
    CTextRes::GetInstance()->SetLangType(2);
    r.palette.LoadTooltips();
    EXPECT_EQ(r.palette.GetShownTipText(), CTextRes::GetInstance()->LoadStringW(5128));
    EXPECT_NE(CStringToUtf8(r.palette.GetShownTipText()), "下45度");
    EXPECT_EQ(r.palette.GetTooltipText(1), CTextRes::GetInstance()->LoadStringW(4944));
}

// Both themes: the palette's background and frame, a picture in every button, the pressed button kept across
// the theme change.
TEST_F(PaletteTest, ThemesRecolourAndReloadThePictures) {
    PaletteRig r;
    r.Press(1, 6);
    for (const int theme : {1, 2}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        r.palette.LoadImages();
        r.palette.Invalidate();
        PumpFor(20);
        const COLORREF back = theme == 1 ? RGB(255, 255, 255) : RGB(19, 27, 32);
        const COLORREF frame = theme == 1 ? RGB(187, 198, 204) : RGB(56, 73, 85);
        EXPECT_EQ(WindowPixel(r.palette, 200, 72), back);
        EXPECT_EQ(WindowPixel(r.palette, 0, 40), frame);
        EXPECT_EQ(WindowPixel(r.palette, 130, 40), frame); // the first separator
        for (int g = 0; g < CDlgDrawTool::kGroups; ++g)
            for (int i = 0; i < CDlgDrawTool::ButtonCount(g); ++i)
                EXPECT_FALSE(r.palette.Picture(g, i).IsEmpty()) << g << "," << i;
        EXPECT_TRUE(r.ShowsPressed(1, 6));
        EXPECT_FALSE(r.ShowsPressed(1, 7));
        SaveWindow(r.palette, theme == 1 ? "drawing-palette-white" : "drawing-palette-black");
    }
}

// In both themes and the three languages: each group's name stands whole in its header (the word read back from the
// picture, no ellipsis) with contrast, and every tool picture and the close box stand out from the palette (3:1,
// measured over the glyph's ink, not at its one strongest pixel).
TEST_F(PaletteTest, HeadersWholeAndPicturesLegibleInBothThemesAndThreeLanguages) {
    constexpr int kHeaderFont = 16; // the shared text font the header is written in
    constexpr UINT kHeaders[CDlgDrawTool::kGroups] = {64783, 64784, 64785};
    PaletteRig r;
    for (const int theme : {1, 0}) {
        SetTheme(theme);
        r.palette.LoadImages();
        for (const int language : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "theme " << theme << ", language " << language);
            CTextRes::GetInstance()->SetLangType(language);
            r.palette.Invalidate();
            PumpFor(20);
            Picture shown;
            ASSERT_TRUE(CaptureWindowPixels(r.palette.m_hWnd, shown.pixels, shown.width, shown.height));
            if (language == 2)
                SaveWindow(r.palette, theme == 1 ? "drawing-palette-white-english" : "drawing-palette-black-english");
            const COLORREF back = theme == 1 ? RGB(255, 255, 255) : RGB(19, 27, 32);
            const COLORREF ink = theme == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255);
            for (int g = 0; g < CDlgDrawTool::kGroups; ++g) {
                const CRect box(r.palette.HeaderRect(g, shown.width));
                const CString word = CTextRes::GetInstance()->LoadStringW(kHeaders[g]);
                CFont* font = CPublicDraw::GetInstance()->GetFont(nullptr, kHeaderFont);
                // The palette's frame runs along the band's top row: the word is read without it.
                Picture band = shown;
                for (int x = box.left; x < box.right; ++x)
                    band.pixels[static_cast<std::size_t>(x)] = band.pixels[static_cast<std::size_t>(box.bottom - 1) *
                                                                                  band.width + box.left];
                EXPECT_EQ(PixelsUnlikeWord(band, box, word, font, ink, DT_SINGLELINE | DT_VCENTER | DT_LEFT), 0)
                    << CStringToUtf8(word);
                CClientDC dc(&r.palette);
                CFont* old = dc.SelectObject(font);
                EXPECT_LE(dc.GetTextExtent(word).cx, box.Width()) << CStringToUtf8(word);
                dc.SelectObject(old);
                EXPECT_GE(Contrast::OfText(shown, box), Contrast::kText) << CStringToUtf8(word);
                for (int i = 0; i < CDlgDrawTool::ButtonCount(g); ++i)
                    EXPECT_GE(Contrast::OfGlyph(shown, CRect(r.palette.ButtonRect(g, i)), back), Contrast::kText)
                        << "picture " << g << "," << i;
            }
            EXPECT_GE(Contrast::OfGlyph(shown, CRect(shown.width - 12, 1, shown.width - 1, 13), back), Contrast::kText)
                << "the close box";
        }
    }
}
