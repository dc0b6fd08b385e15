#include "frame/DrawLineBar.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "platform/CommandBars.h"
#include "platform/WinApp.h"
#include "platform/wnd/SystemInfo.h"
#include "frame/MainView.h"

namespace {

constexpr UINT kTextBarTitle = 4158;
constexpr UINT kTextFrameCaption = 2046;
constexpr int kFloatFromRight = 400;
constexpr UINT kTextBarCloseTip = 4046;
// The glyphs' stroke colour per theme: the resource draws its strokes in the light theme's slate (every component
// below kStrokeTop; the accents are brighter), which the dark theme turns to a light grey. The close button's cross
// takes the same stroke.
constexpr COLORREF kDarkThemeStroke = RGB(226, 232, 240);
constexpr COLORREF kLightThemeStroke = RGB(43, 58, 74);
constexpr int kStrokeTop = 128;
constexpr int kGlyphSize = 16;

struct DrawToolTip {
    UINT nCommand;
    UINT nText;
};
constexpr DrawToolTip kDrawToolTips[] = {
    {699, 4943}, {700, 4944}, {701, 4945}, {702, 4946}, {703, 4947}, {704, 4960}, {705, 5127}, {706, 5128},
    {707, 5129}, {708, 5130}, {709, 4950}, {710, 4949}, {711, 4952}, {712, 4951}, {713, 5131}, {714, 4956},
    {715, 4955}, {716, 4953}, {717, 4954}, {718, 4959}, {719, 5132}, {720, 4958}, {721, 5133}, {722, 5134},
    {723, 4957}, {724, 5135}, {725, 5136}, {726, 4961}, {729, 4962}, {kDrawLineBarCloseCommand, kTextBarCloseTip},
};

// The bar's pictures in the theme now shown; one list, as the program has one bar (the bar keeps a pointer to it).
CImageList& ThemedImages() {
    static CImageList images;
    return images;
}

std::uint32_t Premultiplied(COLORREF c, std::uint32_t alpha) {
    return alpha << 24 | (GetRValue(c) * alpha / 255) << 16 | (GetGValue(c) * alpha / 255) << 8 |
           GetBValue(c) * alpha / 255;
}

// A glyph's pixel (premultiplied) for the bar's face: a stroke pixel in the theme's stroke colour, an accent pixel
// (the gold marks, the red of delete-all) made as legible on the face as a figure must be; clear pixels are kept.
std::uint32_t Restroked(std::uint32_t px, COLORREF stroke, COLORREF face) {
    const std::uint32_t alpha = px >> 24;
    if (alpha == 0)
        return px;
    const int r = static_cast<int>(((px >> 16) & 0xFF) * 255 / alpha),
              g = static_cast<int>(((px >> 8) & 0xFF) * 255 / alpha), b = static_cast<int>((px & 0xFF) * 255 / alpha);
    if (std::max({r, g, b}) < kStrokeTop)
        return Premultiplied(stroke, alpha);
    return Premultiplied(LegibleOnFill(RGB(r, g, b), face), alpha);
}

// The close button's cross, two strokes of two pixels from corner to corner of its middle, in the stroke colour.
void DrawCloseGlyph(std::uint32_t* cell, int stride, COLORREF stroke) {
    const std::uint32_t ink = Premultiplied(stroke, 255);
    for (int t = 0; t < 8; ++t)
        for (int w = 0; w < 2; ++w) {
            cell[(4 + t) * stride + 4 + t + w] = ink;
            cell[(4 + t) * stride + 11 - t - w + 1] = ink;
        }
}

// In front of the floating frame's procedure: a close tells the view the bar is gone, and the caption is always
// the bar's title text.
LRESULT DrawLineBarWndProc(CFloatBarFrame* pFrame, UINT message, WPARAM wParam, LPARAM lParam,
                           const CFloatBarFrame::NextProc& next) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // Esc closes the bar when the bar has the focus, and nothing else (the frame's procedure does not come back
        // here while it runs: the close is this procedure's own).
        DrawLineBarWndProc(pFrame, WM_CLOSE, 0, 0, next);
        return 0;
    }
    if (message == WM_CLOSE) {
        CWnd* owner = pFrame->GetOwner();
        auto* frame = dynamic_cast<CFrameWnd*>(owner);
        if (auto* view = frame ? dynamic_cast<CMainView*>(frame->GetActiveView()) : nullptr)
            view->m_bControlBar = FALSE;
    } else if (message == WM_SETTEXT) {
        const CString caption = LoadResText(kTextFrameCaption);
        return next(message, wParam, reinterpret_cast<LPARAM>(caption.GetString()));
    }
    return next(message, wParam, lParam);
}

} // namespace

BOOL CreateDrawLineBar(CToolBar& bar, CFrameWnd* pFrame) {
    const DWORD style = WS_CHILD | CBRS_ALIGN_TOP | CBRS_SIZE_FIXED | CBRS_TOOLTIPS;
    if (!bar.CreateEx(pFrame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_CONTROLBAR_FIRST) ||
        !bar.LoadToolBar(kDrawLineBarResource))
        return FALSE;
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    ids.push_back(kDrawLineBarCloseCommand);
    bar.SetButtons(ids.data(), static_cast<int>(ids.size()));
    ApplyDrawLineBarTheme(bar, CColorManager::GetInstance()->m_nTheme == 1);
    for (int i = kDrawLineBarButtonsPerRow - 1; i < bar.GetCount() - 1; i += kDrawLineBarButtonsPerRow)
        bar.SetButtonStyle(i, bar.GetButtonStyle(i) | TBBS_WRAPPED);
    bar.EnableDocking(0);
    bar.SetWindowText(LoadResText(kTextBarTitle));
    bar.ShowBar(FALSE, TRUE);
    bar.Float(CPoint(GetSystemMetrics(SM_CXSCREEN) - kFloatFromRight, GetSystemMetrics(SM_CYSCREEN) / 4));
    if (CFloatBarFrame* floating = bar.GetFloatingFrame())
        floating->SubclassFrameProc(DrawLineBarWndProc);
    return TRUE;
}

void ApplyDrawLineBarTheme(CToolBar& bar, BOOL bLight) {
    // The resource's own pictures are the source, whatever list the bar showed before.
    bar.SetImageList(nullptr);
    CImageList* source = bar.GetImageList();
    CImageList& images = ThemedImages();
    images.DeleteImageList();
    const int count = source ? source->GetImageCount() : 0;
    CBitmap strip;
    void* bits = nullptr;
    if (!images.Create(kGlyphSize, kGlyphSize, ILC_COLOR32 | ILC_MASK, 0, 4) ||
        !strip.CreateDIBSection(kGlyphSize * (count + 1), kGlyphSize, &bits) || !bits)
        return;
    const COLORREF stroke = bLight ? kLightThemeStroke : kDarkThemeStroke;
    const COLORREF face = CBarPaintManager::GetInstance()->m_clrBarFace;
    auto* out = static_cast<std::uint32_t*>(bits);
    const int stride = kGlyphSize * (count + 1);
    std::fill(out, out + static_cast<std::size_t>(stride) * kGlyphSize, 0u);
    std::vector<std::uint32_t> glyph;
    for (int i = 0; i < count; ++i) {
        if (!source->GetImagePixels(i, glyph) || glyph.size() < static_cast<std::size_t>(kGlyphSize * kGlyphSize))
            continue;
        for (int y = 0; y < kGlyphSize; ++y)
            for (int x = 0; x < kGlyphSize; ++x) {
                const std::uint32_t px = glyph[static_cast<std::size_t>(y * kGlyphSize + x)];
                out[y * stride + i * kGlyphSize + x] = Restroked(px, stroke, face);
            }
    }
    DrawCloseGlyph(out + count * kGlyphSize, stride, stroke);
    images.Add(&strip, CLR_NONE);
    bar.SetImageList(&images);
    if (bar.m_hWnd)
        bar.Invalidate();
    if (CFloatBarFrame* floating = bar.GetFloatingFrame(); floating && floating->m_hWnd)
        floating->Invalidate();
}

void CloseDrawLineBar(CToolBar& bar) {
    if (CFloatBarFrame* floating = bar.GetFloatingFrame(); floating && floating->m_hWnd)
        floating->SendMessage(WM_CLOSE);
}

UINT DrawToolTipTextId(UINT nCommand) {
    for (const DrawToolTip& tip : kDrawToolTips)
        if (tip.nCommand == nCommand)
            return tip.nText;
    return 0;
}
