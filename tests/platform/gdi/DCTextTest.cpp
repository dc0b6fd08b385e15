// Text through CDC: DrawText formats, measuring, metrics and fonts.

#include <gtest/gtest.h>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/gdi/MemoryDC.h"
#include "support/Snapshot.h"

namespace {

// Stands for untouched paper: Ink and the CountNot checks take a pixel of any other value as
// drawn, so a blank MemoryDC has to count as zero against it.
constexpr COLORREF kPaperWhite = RGB(255, 255, 255);

// A MemoryDC ready for text, with a small Arial selected and no background fill, so that only
// glyph pixels differ from the paper. The font is a member because the dc goes on using it after
// the constructor returns.
struct TextDC : MemoryDC {
    CFont font;
    TextDC(int w = 200, int h = 80) : MemoryDC(w, h) {
        // A negative height asks for the character height without internal leading, so the whole
        // line comes out at 12 pixels or more; the height check in the first test relies on that.
        font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
        dc.SelectObject(&font);
        // In OPAQUE mode the cell behind the text is painted too, and Ink would count it whenever
        // the background colour is not white.
        dc.SetBkMode(TRANSPARENT);
    }
    // Bounding box of the inked (non-white) pixels; empty when nothing was drawn.
    CRect Ink() const {
        // The box starts inside out, so the first inked pixel sets all four sides through min and
        // max. In a 200 x 80 bitmap a single pixel at (7, 9) turns (200, 80, 0, 0) into (7, 9, 8,
        // 10).
        CRect r(width, height, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Raw(x, y) != kPaperWhite) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    // The added 1 makes right and bottom exclusive, as in every GDI rectangle. Ink
                    // whose last column is box.right - 1 therefore still passes a check of
                    // ink.right <= box.right.
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        // Without ink the box is still inside out, which IsRectEmpty reports as empty; callers
        // then get plain zeros instead of the odd start values.
        return r.IsRectEmpty() ? CRect() : r;
    }
};

TEST(DCText, CalcRectMeasuresWithoutDrawing) {
    TextDC t;
    TEXTMETRIC tm{};
    ASSERT_TRUE(t.dc.GetTextMetrics(&tm));
    // External leading is no part of tmHeight, so a line advances by ascent plus descent alone.
    // The multi-line checks below multiply this height.
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 12);
    CString text(u"Gold 1234.56");
    CSize ext = t.dc.GetTextExtent(text);
    EXPECT_GT(ext.cx, 40);
    EXPECT_EQ(ext.cy, tm.tmHeight);

    CRect r(10, 10, 20, 20);
    // The starting rectangle is smaller than the text on purpose: for a single line DT_CALCRECT
    // keeps left and top and moves right and bottom out to the extent.
    int h = t.dc.DrawText(text, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r, CRect(10, 10, 10 + ext.cx, 10 + tm.tmHeight));
    // Neither GetTextExtent nor DrawText with DT_CALCRECT may leave a pixel behind.
    EXPECT_EQ(t.CountNot(kPaperWhite), 0);

    // Word-broken text grows downwards by whole lines; the width is the widest line.
    CRect wrap(0, 0, ext.cx + 4, 0);
    // The width holds "Gold 1234.56" with 4 pixels to spare, too little for another word, so the
    // five words fall into three lines: "Gold 1234.56", "Gold 1234.56" and "Gold". The height of 0
    // passed in must not limit the result.
    int wh = t.dc.DrawText(CString(u"Gold 1234.56 Gold 1234.56 Gold"), &wrap, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(wh, 3 * tm.tmHeight);
    EXPECT_EQ(wrap.Height(), 3 * tm.tmHeight);
    EXPECT_LE(wrap.Width(), ext.cx + 4);
    // Explicit line breaks.
    CRect lines(0, 0, 500, 0);
    // The pair CR LF is one break and the lone LF another, so a, b and c make three lines;
    // counting CR and LF apart would give four. No DT_WORDBREAK is needed for explicit breaks.
    EXPECT_EQ(t.dc.DrawText(CString(u"a\r\nb\nc"), &lines, DT_CALCRECT), 3 * tm.tmHeight);

    // Mnemonic prefixes take no room; DT_NOPREFIX keeps the '&'.
    CRect p1(0, 0, 0, 0), p2(0, 0, 0, 0);
    t.dc.DrawText(CString(u"&File"), &p1, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(p1.Width(), t.dc.GetTextExtent(CString(u"File")).cx);
    t.dc.DrawText(CString(u"&File"), &p2, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(p2.Width(), t.dc.GetTextExtent(CString(u"&File")).cx);
    CRect p3(0, 0, 0, 0);
    // A doubled prefix stands for one literal '&', so "A&&B" has to measure like "A&B" and not
    // like "AB".
    t.dc.DrawText(CString(u"A&&B"), &p3, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(p3.Width(), t.dc.GetTextExtent(CString(u"A&B")).cx);
}

// Measuring and drawing are checked separately, since the shortened text has to fit both in the
// rectangle that DT_CALCRECT returns and in the pixels that are drawn.
TEST(DCText, EndEllipsisKeepsTheTextInsideItsBox) {
    TextDC t(300, 40);
    CString text(u"A rather long label that cannot fit in the box");
    CRect box(10, 5, 110, 25);
    // DT_CALCRECT writes to its rectangle, so it works on a copy; box keeps its 100 pixels of
    // width for the comparisons and the real drawing.
    CRect calc = box;
    t.dc.DrawText(text, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(calc.Width(), box.Width());
    // Guards against cutting too much: the width left unused must be smaller than one wide letter
    // plus the dots. A result of just "..." would fail here although it fits.
    EXPECT_GT(calc.Width(), box.Width() - t.dc.GetTextExtent(CString(u"W...")).cx);
    // With DT_NOCLIP nothing hides an overrun, so the ink stays inside the box only if the text
    // itself was shortened.
    t.dc.DrawText(text, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    CRect ink = t.Ink();
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
    // Without the ellipsis (and with no clipping) the text runs past the box.
    TextDC u(300, 40);
    u.dc.DrawText(text, &box, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(u.Ink().right, box.right);
    // A text that fits is drawn whole.
    TextDC v(300, 40);
    CRect wide(10, 5, 290, 25), calcWide = wide;
    // The rectangle is 280 pixels wide, enough for the whole label. The measured width must then
    // equal the plain extent, with no dots added.
    v.dc.DrawText(text, &calcWide, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(calcWide.Width(), v.dc.GetTextExtent(text).cx);
}

TEST(DCText, AlignmentAndClipping) {
    CString text(u"Mid");
    // Each placement has a bitmap of its own, so each ink box comes from a single call.
    TextDC left, centre, right, bottom, clipped;
    CRect box(20, 10, 180, 70);
    left.dc.DrawText(text, &box, DT_SINGLELINE | DT_LEFT | DT_TOP);
    centre.dc.DrawText(text, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    right.dc.DrawText(text, &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    CRect l = left.Ink(), c = centre.Ink(), r = right.Ink();
    // Glyphs may have blank columns at their sides, so the ink need not touch the box edge
    // exactly; fewer than 4 pixels are allowed for that.
    EXPECT_LT(l.left - box.left, 4);
    EXPECT_LT(box.right - r.right, 4);
    // The box centre is (100, 40). The vertical tolerance is wider because the line cell is what
    // gets centred, and "Mid" leaves the descent at the bottom of that cell empty.
    EXPECT_NEAR((c.left + c.right) / 2.0, (box.left + box.right) / 2.0, 3);
    EXPECT_NEAR((c.top + c.bottom) / 2.0, (box.top + box.bottom) / 2.0, 4);
    // The text is the same in all three, so the tops of the ink compare the vertical placements
    // directly: top, then centre, then bottom.
    EXPECT_GT(r.top, c.top);
    EXPECT_GT(c.top, l.top);
    // The text is clipped to its rectangle unless DT_NOCLIP.
    CRect tiny(20, 10, 30, 16);
    clipped.dc.DrawText(CString(u"Clipped text"), &tiny, DT_SINGLELINE);
    CRect k = clipped.Ink();
    // If nothing at all were drawn, Ink would return zeros and left would be 0, so this line also
    // proves that some of the text shows within the 10 x 6 rectangle.
    EXPECT_GE(k.left, tiny.left);
    EXPECT_LE(k.right, tiny.right);
    EXPECT_LE(k.bottom, tiny.bottom);
}

// A line outside the clip draws nothing and answers the height it answers when drawn; a line the clip cuts draws
// the part inside, pixel for pixel as drawn unclipped.
TEST(DCText, LinesOutsideTheClipDrawNothingAndAnswerTheirHeight) {
    // The formats cover different placements and text treatments. The '&' in the text sets
    // DT_NOPREFIX, which draws it, apart from the others, which take it as a mnemonic mark.
    const UINT formats[] = {DT_SINGLELINE, DT_SINGLELINE | DT_VCENTER | DT_CENTER, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT,
                            DT_SINGLELINE | DT_END_ELLIPSIS, DT_SINGLELINE | DT_NOPREFIX};
    const CString text(u"Clip & Keep 12.50");
    for (UINT format : formats) {
        CRect box(10, 30, 190, 70);
        TextDC whole, outside, cut;
        // The reference for both values compared below. It is taken anew for each format because
        // in GDI the height returned for DT_VCENTER or DT_BOTTOM counts from the top of the
        // rectangle, not from the top of the text.
        const int height = whole.dc.DrawText(text, &box, format);
        ASSERT_FALSE(whole.Ink().IsRectEmpty()) << format;

        // The clip ends at row 20 and the box begins at row 30, so no part of the line can be
        // visible.
        outside.dc.IntersectClipRect(0, 0, 200, 20);
        EXPECT_EQ(outside.dc.DrawText(text, &box, format), height) << format;
        EXPECT_TRUE(outside.Ink().IsRectEmpty()) << format;

        // The edge at row 52 lies just below the box's middle, row 50, so a vertically centred
        // line is cut through. A line at the top of the box lies wholly inside as long as it is no
        // taller than 22 pixels.
        const CRect part(0, 0, 200, 52);
        cut.dc.IntersectClipRect(&part);
        EXPECT_EQ(cut.dc.DrawText(text, &box, format), height) << format;
        // Compares every pixel, smoothed edges included: equal to the unclipped drawing inside the
        // part, white outside it. ASSERT stops at the first difference instead of reporting up to
        // 16000 of them.
        for (int y = 0; y < cut.height; ++y)
            for (int x = 0; x < cut.width; ++x)
                ASSERT_EQ(cut.Raw(x, y), part.PtInRect(CPoint(x, y)) ? whole.Raw(x, y) : kPaperWhite)
                    << format << " at " << x << "," << y;
    }
}

TEST(DCText, EditControlShowsWholeLinesAndReportsWhatItDrew) {
    TextDC t(200, 80);
    TEXTMETRIC tm{};
    t.dc.GetTextMetrics(&tm);
    CString text(u"first second third fourth fifth sixth seventh");
    // The first member must hold the structure's size before the call. The last, uiLengthDrawn,
    // starts at 0 and is filled in by DrawTextEx.
    DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), 0, 0, 0, 0};
    // Room for the first two words across, and for one line and 3 rows down. A second line would
    // fit only in part, and DT_EDITCONTROL leaves such a line out.
    CRect line(0, 0, t.dc.GetTextExtent(CString(u"first second")).cx + 2, tm.tmHeight + 3);
    CString copy = text;
    t.dc.DrawTextEx(copy, &line, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX, &params);
    // One line shows: "first second" and the space after it.
    EXPECT_EQ(params.uiLengthDrawn, 13u);
    CRect ink = t.Ink();
    EXPECT_LE(ink.bottom, tm.tmHeight + 3);
}

TEST(DCText, TextOutAlignmentOpaqueBackgroundAndUnderline) {
    TextDC t;
    t.dc.SetBkMode(OPAQUE);
    t.dc.SetBkColor(RGB(255, 0, 0));
    t.dc.TextOut(10, 10, CString(u"x"));
    CSize ext = t.dc.GetTextExtent(CString(u"x"));
    // In OPAQUE mode the fill covers the whole cell, from the reference point to the last column
    // and row of the extent; the next column must stay white.
    EXPECT_EQ(t.Raw(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(t.Raw(10 + ext.cx - 1, 10 + ext.cy - 1), RGB(255, 0, 0));
    EXPECT_EQ(t.Raw(10 + ext.cx, 10), kPaperWhite);

    TextDC r;
    // Makes the point passed to TextOut the bottom right corner of the text cell, so the ink lies
    // left of column 100 and above row 50.
    r.dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    r.dc.TextOut(100, 50, CString(u"Right"));
    CRect ink = r.Ink();
    EXPECT_LE(ink.right, 100);
    EXPECT_GT(ink.right, 95);
    EXPECT_LE(ink.bottom, 50);

    // ETO_OPAQUE fills the rectangle even with no text; ETO_CLIPPED keeps the text in it.
    TextDC e;
    CRect rc(5, 5, 25, 20);
    e.dc.SetBkColor(RGB(0, 0, 255));
    // The text is null with a length of 0, so only the rectangle is filled. Its right and bottom
    // edges are exclusive, which gives 20 x 15 pixels.
    e.dc.ExtTextOut(0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    EXPECT_EQ(e.CountNot(kPaperWhite), 20 * 15);

    TextDC u;
    CFont under;
    under.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    u.dc.SelectObject(&under);
    // Dots stand on the baseline, so ink found below it comes from the underline and not from a
    // descender.
    u.dc.TextOut(10, 10, CString(u"..."));
    TEXTMETRIC tm{};
    u.dc.GetTextMetrics(&tm);
    CSize dots = u.dc.GetTextExtent(CString(u"..."));
    // The underline runs the whole width below the baseline.
    int y = -1;
    // Scans the descent rows, from the baseline to the end of the cell. A row counts only if the
    // first and last columns of the extent are both inked; y stays -1 when there is none.
    for (int yy = 10 + tm.tmAscent; yy < 10 + tm.tmHeight; ++yy)
        if (u.Raw(10, yy) != kPaperWhite && u.Raw(10 + dots.cx - 1, yy) != kPaperWhite)
            y = yy;
    EXPECT_GT(y, 0);
}

TEST(DCText, FontsMapFacesAndHeights) {
    // A Chinese face is found by its native or its Latin name, letter case does not matter, and a
    // leading '@', which asks for the vertical variant in GDI, is ignored in the lookup.
    EXPECT_EQ(MapFontFace(u"宋体"), CString(u"WenQuanYi Zen Hei"));
    EXPECT_EQ(MapFontFace(u"Microsoft YaHei"), CString(u"WenQuanYi Zen Hei"));
    EXPECT_EQ(MapFontFace(u"微软雅黑"), CString(u"WenQuanYi Zen Hei"));
    EXPECT_EQ(MapFontFace(u"MS Shell Dlg"), CString(u"DejaVu Sans"));
    EXPECT_EQ(MapFontFace(u"tahoma"), CString(u"DejaVu Sans"));
    EXPECT_EQ(MapFontFace(u"@宋体"), CString(u"WenQuanYi Zen Hei"));

    CFont pt;
    ASSERT_TRUE(pt.CreatePointFont(90, u"Tahoma"));
    LOGFONT lf{};
    ASSERT_EQ(pt.GetLogFont(&lf), static_cast<int>(sizeof(LOGFONT)));
    // CreatePointFont takes tenths of a point: 90 is 9 points, and at 96 dots per inch 9 * 96 / 72
    // gives 12 pixels, stored as a negative character height.
    EXPECT_EQ(lf.lfHeight, -12);
    // The font reports the face that was asked for; the substitute from MapFontFace does not show
    // in LOGFONT.
    EXPECT_EQ(CString(lf.lfFaceName), CString(u"Tahoma"));

    TextDC t;
    CFont big, small;
    big.CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体");
    small.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体");
    t.dc.SelectObject(&small);
    CSize s = t.dc.GetTextExtent(CString(u"黄金"));
    t.dc.SelectObject(&big);
    CSize b = t.dc.GetTextExtent(CString(u"黄金"));
    // Twice the character height gives twice the advance; the 2 pixels of tolerance allow for
    // rounding.
    EXPECT_NEAR(b.cx, 2 * s.cx, 2);
    EXPECT_GE(s.cx, 20); // two full-width characters of 12 pixels
    // A positive height is the cell height.
    CFont cell;
    cell.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    t.dc.SelectObject(&cell);
    TEXTMETRIC tm{};
    t.dc.GetTextMetrics(&tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    // Chinese text draws.
    t.dc.SelectObject(&small);
    t.dc.TextOut(5, 5, CString(u"白银"));
    EXPECT_GT(t.CountNot(kPaperWhite), 20);
}

// Small Chinese text is drawn from the face's bitmap strikes: every inked pixel is full black, as the bitmap faces
// of the original platform draw. Larger text keeps smooth (grey) edges.
TEST(DCText, SmallChineseTextIsCrispAndLargeTextSmooth) {
    // Neither size nor face decides alone: 宋体 is crisp at the listed heights from 12 to 16 but
    // smooth at 11 and 20, and Arial is smooth at 12 even though the same Chinese text is drawn.
    const struct {
        const char16_t* face;
        int height;
        bool crisp;
    } kCases[] = {
        {u"宋体", -12, true},     {u"宋体", -13, true},     {u"宋体", -15, true}, {u"宋体", -16, true},
        {u"微软雅黑", -12, true}, {u"新細明體", -12, true}, {u"宋体", -11, false}, {u"宋体", -20, false},
        {u"Arial", -12, false},
    };
    const int rowHeight = 24;
    MemoryDC sheet(260, rowHeight * static_cast<int>(std::size(kCases)));
    sheet.dc.SetBkMode(TRANSPARENT);
    sheet.dc.SetTextColor(RGB(0, 0, 0));
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const auto& c = kCases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << " height " << c.height);
        CFont font;
        font.CreateFont(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.face);
        CFont* old = sheet.dc.SelectObject(&font);
        // Each case owns a band of 24 rows in the shared sheet, so its pixels can be counted apart
        // from the others; case 2 takes rows 48 to 71.
        const int top = static_cast<int>(i) * rowHeight;
        sheet.dc.TextOut(4, top + 2, CString(u"价格止损平仓 记住密码 Abc"));
        // Text clipped to its own line loses no ink: the line holds the glyphs' full height (平's top stroke).
        TEXTMETRIC tm{};
        sheet.dc.GetTextMetrics(&tm);
        // The font lives only for this round while the sheet outlives it, so the old font goes
        // back before the local one is destroyed.
        sheet.dc.SelectObject(old);
        int inkClipped = 0, inkFree = 0;
        for (UINT clip : {0u, static_cast<UINT>(DT_NOCLIP)}) {
            MemoryDC line(120, 40);
            line.dc.SelectObject(&font);
            line.dc.SetBkMode(TRANSPARENT);
            // The box is exactly one line high and has 10 free rows above it. A stroke rising over
            // the cell is lost in the clipped pass but counted in the free one, so the two totals
            // would differ.
            CRect box(0, 10, 120, 10 + tm.tmHeight);
            line.dc.DrawText(CString(u"平仓gy"), &box, DT_SINGLELINE | DT_LEFT | DT_TOP | clip);
            (clip ? inkFree : inkClipped) = line.CountNot(kPaperWhite);
        }
        EXPECT_EQ(inkClipped, inkFree);
        int ink = 0, grey = 0;
        for (int y = top; y < top + rowHeight; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                const COLORREF p = sheet.Raw(x, y);
                // Each comparison adds 0 or 1. Grey means neither white nor black, so grey pixels
                // are also part of ink.
                ink += p != kPaperWhite;
                grey += p != kPaperWhite && p != RGB(0, 0, 0);
            }
        // Without this check a band with nothing drawn would pass as crisp, since it has no grey
        // pixels either.
        EXPECT_GT(ink, 150);
        if (c.crisp)
            EXPECT_EQ(grey, 0);
        else
            EXPECT_GT(grey, ink / 4);
    }
    const std::vector<std::uint32_t> px = sheet.Pixels();
    SaveSnapshot("dctext-small-chinese", sheet.width, sheet.height, px.data(), sheet.width * 4);
}

TEST(DCText, GlyphsBlendAlikeWholeOrCutByTheClip) {
    // A glyph inside the clip is blended four pixels at a time; one cut by the clip, pixel by pixel. Both give the
    // same pixels, and a pixel the text leaves alone keeps its value, alpha included.
    const int w = 170, h = 60;
    CRgn strips;
    // CombineRgn needs a target region that already exists; starting from an empty one, the union
    // holds the strips and nothing else.
    strips.CreateRectRgn(0, 0, 0, 0);
    // Strips of 3 columns with gaps of 2: columns 1 to 3, 6 to 8 and so on. No four neighbouring
    // pixels ever lie inside the clip together.
    for (int x = 1; x < w; x += 5) {
        CRgn strip;
        strip.CreateRectRgn(x, 0, x + 3, h);
        strips.CombineRgn(&strips, &strip, RGN_OR);
    }
    for (int size : {-9, -12, -17, -26}) {
        SCOPED_TRACE(size);
        MemoryDC whole(w, h), cut(w, h);
        for (MemoryDC* m : {&whole, &cut}) {
            // The noise gives blending a varied backdrop. Both bitmaps must receive the same
            // noise, because the pixels saved from whole are later compared with cut as well.
            m->FillNoise();
            std::uint32_t* bits = m->bitmap.GetBits();
            for (int i = 0; i < w * h; i += 3)
                bits[i] &= 0x00FFFFFFu; // some pixels without alpha
        }
        // Saved after the alpha bytes are cleared and before any text, so every later difference
        // comes from the drawing.
        const std::vector<std::uint32_t> before = whole.Pixels();
        cut.dc.SelectClipRgn(&strips);
        for (MemoryDC* m : {&whole, &cut}) {
            CFont font;
            font.CreateFont(size, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
            CFont* old = m->dc.SelectObject(&font);
            m->dc.SetBkMode(TRANSPARENT);
            m->dc.SetTextColor(RGB(230, 50, 40));
            m->dc.TextOut(3, 2, CString(u"1234.56 Wg"));
            m->dc.SetTextColor(RGB(40, 190, 90));
            CRect box(5, h / 2, w - 5, h);
            m->dc.DrawText(CString(u"-0.25% 黄金"), &box, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
            m->dc.SelectObject(old);
        }
        const std::vector<std::uint32_t> a = whole.Pixels(), b = cut.Pixels();
        int inked = 0, mismatches = 0, alphaFaults = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                // Repeats the strip layout as arithmetic: x = 1, 2, 3 give 0, 1, 2 and are inside,
                // x = 4, 5 give 3, 4 and are not. Column 0 needs its own test, as -1 % 5 is -1 in
                // C++ and would pass as less than 3.
                const bool inClip = x >= 1 && (x - 1) % 5 < 3;
                inked += a[i] != before[i];
                // A changed pixel must end with full alpha, even where the backdrop's alpha had
                // been cleared.
                alphaFaults += a[i] != before[i] && (a[i] >> 24) != 0xFF;
                // Inside a strip the cut drawing must equal the whole one; between strips it must
                // still hold the noise.
                mismatches += b[i] != (inClip ? a[i] : before[i]);
            }
        EXPECT_GT(inked, 100);
        EXPECT_EQ(alphaFaults, 0) << "a pixel the text changed is opaque";
        EXPECT_EQ(mismatches, 0);
    }
}

} // namespace
