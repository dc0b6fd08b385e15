/*
 * Creates a fixed set of fonts from a table in the constructor and lends them out by number
 * through one shared holder.
 */
#include "core/TradeDraw.h"

CTradeDraw* g_pTradeDraw = nullptr;

namespace {

constexpr BYTE kBig5Charset = 136;
constexpr BYTE kAnsiCharset = 0;

struct FontDef {
    const char16_t* face;
    int height;
    int weight;
    BYTE underline;
    BYTE charset;
};

// The position in this table is the number passed to GetFont, so reordering entries changes what
// callers draw with. An entry missing at the end would be zero-filled, with a null face.
constexpr FontDef kFonts[CTradeDraw::FONT_COUNT] = {
    {u"宋体", 14, 400, 0, kBig5Charset},  {u"宋体", 14, 600, 0, kBig5Charset}, {u"宋体", 12, 400, 0, kBig5Charset},
    {u"Arial", 26, 700, 0, kAnsiCharset}, {u"宋体", 12, 700, 1, kBig5Charset}, {u"Arial", 14, 700, 0, kAnsiCharset},
    {u"Arial", 14, 0, 0, kAnsiCharset}};

} // namespace

void CTradeDraw::GetInstance() {
    if (!g_pTradeDraw)
        g_pTradeDraw = new CTradeDraw; // owned by g_pTradeDraw until the process ends
}

CTradeDraw::CTradeDraw() {
    for (int i = 0; i < FONT_COUNT; ++i) {
        const FontDef& f = kFonts[i];
        m_fonts[i].CreateFont(f.height, 0, 0, 0, f.weight, 0, f.underline, 0, f.charset, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, f.face);
    }
}

CTradeDraw::~CTradeDraw() {
    Release();
}

CFont* CTradeDraw::GetFont(int nIndex) {
    // A number outside the table gives null, which callers must expect.
    return nIndex >= 0 && nIndex < FONT_COUNT ? &m_fonts[nIndex] : nullptr;
}

void CTradeDraw::Release() {
    // The CFont members remain, so GetFont still returns their addresses afterwards, though their
    // fonts are deleted.
    for (CFont& f : m_fonts)
        f.DeleteObject();
}
