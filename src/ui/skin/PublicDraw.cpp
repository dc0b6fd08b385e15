/*
 * Keeps one shared set of fonts and skin bitmaps, built in full when the instance is first asked
 * for, and answers lookups by id from it. Callers get bare pointers into that set and must not
 * delete them. A font is found in two steps: the caller's id picks a slot of the font table, for
 * some ids by the current language, and the slot holds the finished font. Colours come from a
 * constant table, except two ids that are read from the configuration. ApplyGridStyle and
 * DrawTextItem build on these lookups, while DrawLineWithPen needs none of them.
 */
#include "ui/skin/PublicDraw.h"

#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/Messages.h"
#include "ui/grid/GridCtrl.h"

namespace {

std::unique_ptr<CPublicDraw> g_pPublicDraw; // interface thread; lives until the process ends

constexpr BYTE kBig5Charset = 136;
constexpr BYTE kDefaultCharset = 1;
constexpr const char16_t* kSong = u"宋体";
constexpr const char16_t* kSansSerif = u"Microsoft Sans Serif";
constexpr const char16_t* kArial = u"Arial";

// One row of the font table, handed to CreateFont as it stands. The height is positive, which GDI
// takes as the height of the whole character cell, not of the glyphs alone.
struct FontDef {
    int height;
    int weight;
    BYTE underline;
    BYTE charset;
    const char16_t* face;
};

// F1 ... F22 (F8 is made apart: it follows the language at creation).
constexpr FontDef kFontDefs[CPublicDraw::FONT_SLOTS] = {
    {0, 0, 0, 0, nullptr},                  // unused
    {12, 400, 0, kBig5Charset, kSong},      // F1
    {14, 400, 0, kBig5Charset, kSansSerif}, // F2
    {12, 700, 1, kBig5Charset, kSong},      // F3
    {12, 600, 0, kBig5Charset, kSong},      // F4
    {14, 600, 0, kBig5Charset, kSansSerif}, // F5
    {12, 400, 0, kBig5Charset, kSong},      // F6
    {14, 400, 0, kBig5Charset, kSansSerif}, // F7
    {14, 700, 0, kBig5Charset, kSong},      // F8 (16 and the sans-serif face in English)
    {14, 900, 0, kBig5Charset, kArial},     // F9
    {32, 700, 0, kBig5Charset, kArial},     // F10
    {13, 400, 0, kBig5Charset, kSong},      // F11
    {12, 400, 0, kBig5Charset, kSong},      // F12
    {14, 700, 0, kBig5Charset, kSong},      // F13
    {14, 400, 0, kBig5Charset, kSong},      // F14
    {14, 700, 0, kBig5Charset, kSong},      // F15
    {17, 400, 0, kDefaultCharset, kArial},  // F16
    {17, 700, 0, kDefaultCharset, kArial},  // F17
    {29, 700, 0, kBig5Charset, kSansSerif}, // F18
    {15, 700, 0, kBig5Charset, kSansSerif}, // F19
    {16, 700, 0, kBig5Charset, kSansSerif}, // F20
    {15, 700, 0, kDefaultCharset, kArial},  // F21
    {12, 400, 0, kBig5Charset, kSong},      // F22
};

// Indexed by colour id. A COLORREF is 0x00BBGGRR, so 0x62BCD7 is red D7, green BC, blue 62. The
// zeros at 12 and 13 only hold the places, because GetStyleColor answers those two ids before it
// reaches the table.
constexpr COLORREF kStyleColors[] = {0x494949, 0x000000, 0xFBFDF3, 0x62BCD7, 0xFFFFFF, 0x62BCD7, 0x000000, 0xFFFFFF,
                                     0xCC824E, 0xAEAEAE, 0xE39935, 0xD2D2D2, 0,        0,        0xFFFFFF, 0x92A6A6,
                                     0x814827, 0xCC824E, 0xFFFFFF, 0xDF4400, 0xFFFBF9, 0xFFF0E6, 0xDE9A69, 0xF8E0CF,
                                     0xFFF8F4, 0x5543FF, 0x38BC6A, 0xDDDDDD, 0x4D3ED5, 0x359F5D, 0xAAAAAA, 0x684100,
                                     0x684100, 0x000000, 0xAFF7FF, 0x000000, 0x000000, 0xFFF0E6, 0x7D7D7D};
constexpr int kSchemeColorForId12 = 35;
constexpr int kSchemeColorForId13 = 37;

// Bitmap ids and their resources; ids absent here and not in kNoBitmapIds hold an empty bitmap.
constexpr struct {
    int id;
    UINT resource;
} kBitmapResources[] = {{0, 329},    {1, 51010},  {2, 51007}, {3, 51000},  {4, 51003},  {5, 51001},  {6, 51002},
                        {7, 51009},  {8, 51004},  {9, 51012}, {10, 51011}, {11, 51015}, {12, 51014}, {61, 51017},
                        {62, 51018}, {73, 51016}, {84, 492},  {86, 491},   {90, 485},   {92, 491},   {93, 489},
                        {94, 490},   {95, 488},   {96, 487},  {97, 486},   {98, 498}};

bool HasNoBitmap(int id) {
    return id == 16 || id == 17 || id == 19 || (id >= 23 && id <= 28) || (id >= 30 && id <= 46) || id == 91;
}

// Asked anew at each call, so a change of language shows in the next lookup without rebuilding any
// font.
bool IsEnglish() {
    return CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH;
}

constexpr int kHeaderBitmapId = 73;
constexpr int kColorStripeOdd = 20, kColorStripeEven = 21, kColorHeaderText = 35;
constexpr int kGridBorders = 7;
constexpr COLORREF kGridLine = 0xDE9A69, kHeaderLine = 0xF8E0CF, kDefaultCell = 0xDADADA, kGridBack = 0xFFFFFF;

// The font ids of DrawTextItem's fonts 0 to 5 (F12 to F17); any other takes font id 18 (F14).
constexpr int kItemFontIds[] = {16, 17, 18, 19, 20, 21};
constexpr int kItemFontIdOther = 18;

} // namespace

// The constructor is private, so std::make_unique could not reach it; hence the plain new. Nothing
// locks the test and the creation, which is why calls must stay on one thread.
CPublicDraw* CPublicDraw::GetInstance() {
    if (!g_pPublicDraw)
        g_pPublicDraw.reset(new CPublicDraw);
    return g_pPublicDraw.get();
}

// Slot 8 takes its height and face from the language at this moment and keeps them. The other
// language-dependent fonts exist in both forms, and GetFont chooses between them later.
CPublicDraw::CPublicDraw() {
    const bool english = IsEnglish();
    for (int i = 1; i < FONT_SLOTS; ++i) {
        FontDef f = kFontDefs[i];
        if (i == 8 && english) {
            f.height = 16;
            f.face = kSansSerif;
        }
        m_fonts[i].CreateFont(f.height, 0, 0, 0, f.weight, 0, f.underline, 0, f.charset, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, f.face);
    }
    for (int id = 0; id < BITMAP_IDS; ++id) {
        if (HasNoBitmap(id))
            continue;
        // An id without a resource still gets an object. GetBitmap(nullptr, 13) therefore returns
        // a non-null CBitmap with nothing loaded, while id 16, skipped above, returns the
        // fallback. Callers that need a picture must test the handle as well as the pointer.
        auto bitmap = std::make_unique<CBitmap>();
        for (const auto& r : kBitmapResources)
            if (r.id == id)
                bitmap->LoadBitmap(r.resource);
        m_bitmaps[id] = std::move(bitmap);
    }
}

// The slot numbers are the F numbers of kFontDefs, not the font ids: id 16 gives slot 12. Ids 1, 2
// and 10 choose between a 14-high sans-serif slot for English and a 12-high slot for other
// languages. Each case sets a slot of 1 or more, so the unused slot 0 is not handed out.
CFont* CPublicDraw::GetFont(CFont* pFallback, int nFontId) {
    int slot = 0;
    switch (nFontId) {
    case 0:
    case 21:
        slot = 17;
        break;
    case 1:
        slot = IsEnglish() ? 5 : 4;
        break;
    case 2:
        slot = IsEnglish() ? 7 : 6;
        break;
    case 3:
        slot = 8;
        break;
    case 4:
        slot = 9;
        break;
    case 5:
        slot = 10;
        break;
    case 6:
        slot = 11;
        break;
    case 7:
        slot = 3;
        break;
    case 8:
        slot = 20;
        break;
    case 9:
        slot = 21;
        break;
    case 10:
        slot = IsEnglish() ? 2 : 1;
        break;
    case 15:
        slot = 22;
        break;
    case 16:
        slot = 12;
        break;
    case 17:
        slot = 13;
        break;
    case 18:
        slot = 14;
        break;
    case 19:
        slot = 15;
        break;
    case 20:
        slot = 16;
        break;
    case 22:
        slot = 19;
        break;
    case 23:
        slot = 18;
        break;
    default:
        return pFallback;
    }
    return &m_fonts[slot];
}

COLORREF CPublicDraw::GetStyleColor(int nColorId) const {
    // Ids 12 and 13 must be caught before the table lookup, which would give 0 for them.
    if (nColorId == 12)
        return CConfig::GetInstance()->m_clrScheme[kSchemeColorForId12];
    if (nColorId == 13)
        return CConfig::GetInstance()->m_clrScheme[kSchemeColorForId13];
    if (nColorId < 0 || nColorId >= static_cast<int>(std::size(kStyleColors)))
        return 0;
    return kStyleColors[nColorId];
}

CBitmap* CPublicDraw::GetBitmap(CBitmap* pFallback, int nBitmapId) {
    // Uses find because operator[] would add a null entry for an unknown id, and later calls would
    // then return null in place of their fallback.
    auto it = m_bitmaps.find(nBitmapId);
    return it == m_bitmaps.end() ? pFallback : it->second.get();
}

// Can be called again on the same list, for instance after a change of language, since it sets the
// values afresh. The font and colours are those of the moment of the call; the list does not
// follow later changes by itself.
void CPublicDraw::ApplyGridStyle(CGridCtrl* pGrid) {
    if (!pGrid)
        return;
    CBitmap* header = GetBitmap(nullptr, kHeaderBitmapId);
    for (int col = 0; col < pGrid->GetColumnCount(); ++col)
        if (CGridCellBase* pCell = pGrid->GetCell(0, col))
            pCell->SetBackBitmap(header, 0);
    // Row 0 takes the height of the header picture. If the picture did not load, GetBitmap fails
    // and the row keeps its height.
    BITMAP bm{};
    if (header && header->GetBitmap(&bm))
        pGrid->SetRowHeight(0, bm.bmHeight);
    pGrid->ResetScrollBars();
    pGrid->m_bStripeRows = 1;
    pGrid->m_crStripeOdd = GetStyleColor(kColorStripeOdd);
    pGrid->m_crStripeEven = GetStyleColor(kColorStripeEven);
    // The same choice as font id 10 in GetFont. The handle stays owned by m_fonts.
    CFont* font = &m_fonts[IsEnglish() ? 2 : 1];
    pGrid->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*font)), TRUE);
    pGrid->SetGridLines(kGridBorders);
    pGrid->ResetScrollBars();
    pGrid->Invalidate();
    pGrid->m_crGridLineColour = kGridLine;
    pGrid->m_crHeaderLineColour = kHeaderLine;
    if (CGridDefaultCell* def = pGrid->GetDefaultCell(FALSE, FALSE))
        def->SetBackClr(kDefaultCell);
    pGrid->SetGridBkColor(kGridBack);
    pGrid->SetItemFgColour(0, -1, RGB(0, 0, 0));
    pGrid->SetItemFgColour(0, -1, GetStyleColor(kColorHeaderText));
    // Has to follow WM_SETFONT, as the width a text needs depends on the font.
    pGrid->AutoFitColumns();
}

// A font number outside 0 to 5, such as -1 or 6, is drawn with font id 18. DT_VCENTER works only
// together with DT_SINGLELINE, so wrapped text starts at the top of the rectangle. The DC gets its
// font, text colour and background mode back at the end.
void DrawTextItem(const DrawTextItemDef& item, COLORREF color, CDC* pDC) {
    if (!pDC)
        return;
    const int fontId = item.nFont >= 0 && item.nFont < static_cast<int>(std::size(kItemFontIds))
                           ? kItemFontIds[item.nFont]
                           : kItemFontIdOther;
    CFont* font = CPublicDraw::GetInstance()->GetFont(nullptr, fontId);
    UINT format = DT_END_ELLIPSIS | DT_VCENTER;
    format |= item.bWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    format |= item.nAlign == 0 ? DT_RIGHT : item.nAlign == 2 ? DT_CENTER : DT_LEFT;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = pDC->SetTextColor(color);
    CFont* oldFont = pDC->SelectObject(font);
    // DrawText takes a writable rectangle, and the item is const.
    RECT rc = item.rect;
    pDC->DrawText(item.strText, &rc, format);
    pDC->SelectObject(oldFont);
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(oldMode);
}

void DrawLineWithPen(CDC* pDC, COLORREF color, int x1, int y1, int x2, int y2) {
    if (!pDC)
        return;
    // The pen is destroyed on return, so it must be out of the DC by then. LineTo leaves out the
    // end point: from (0, 0) to (10, 0) it paints x 0 to 9. The DC's current position stays at
    // (x2, y2).
    CPen pen(PS_SOLID, 1, color);
    CPen* oldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    pDC->SelectObject(oldPen);
}
