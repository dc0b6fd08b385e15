// CImageList: equally sized images in one strip, drawn with their transparency (mask colour, mask bitmap or
// alpha).

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/GdiInternal.h"

using namespace gdi;

// Stores each image as its own premultiplied pixel buffer and blends it into the bitmap behind a
// DC on request. Transparency from a key colour, a mask or alpha is settled when an image is
// added, so drawing needs only the stored pixel's alpha byte. The image methods work on the state
// that Create sets up; before that, and after DeleteImageList, they return their failure value. A
// global table leads from the handle, which is the address of this state, back to the list object.
struct CImageList::Impl {
    int cx = 0, cy = 0;
    UINT flags = 0;
    int grow = 1;
    COLORREF bkColor = CLR_NONE;
    // One entry per image: cx * cy premultiplied pixels; transparent pixels are 0.
    std::vector<std::vector<std::uint32_t>> images;
    // Bitmaps handed out by GetImageInfo, made on demand.
    CBitmap infoBitmap;
};

namespace {

// Live image lists by handle; guarded by its mutex.
std::mutex g_listsMutex;
// The pointers don't own their lists. Create adds an entry and DeleteImageList takes it out, which
// the destructor also runs, so no entry outlives its list object.
std::unordered_map<const void*, CImageList*> g_lists;

// Pixels of a bitmap, or null.
std::shared_ptr<BitmapData> Pixels(CBitmap* bm) {
    return DataOf<BitmapData>(bm, OBJ_BITMAP);
}

} // namespace

CImageList::CImageList() = default;

CImageList::~CImageList() {
    DeleteImageList();
}

// A size outside 1 to 4096 is refused before the old list is deleted, so a failed call leaves the
// existing images and handle as they were.
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return FALSE;
    DeleteImageList();
    m_impl = std::make_unique<Impl>();
    m_impl->cx = cx;
    m_impl->cy = cy;
    m_impl->flags = nFlags;
    m_impl->grow = std::max(1, nGrow);
    // The initial count is only a hint for memory: -3 reserves nothing and 5000 reserves room for
    // 1024, yet the list can grow past either.
    m_impl->images.reserve(static_cast<std::size_t>(std::clamp(nInitial, 0, 1024)));
    m_hImageList = reinterpret_cast<HIMAGELIST>(m_impl.get());
    std::lock_guard<std::mutex> lock(g_listsMutex);
    g_lists[m_hImageList] = this;
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (!m_impl)
        return FALSE;
    {
        // The entry goes before the memory it is named after: once freed, the same address could
        // serve as the handle of a new list, whose entry would then be erased instead.
        std::lock_guard<std::mutex> lock(g_listsMutex);
        g_lists.erase(m_hImageList);
    }
    m_impl.reset();
    m_hImageList = nullptr;
    return TRUE;
}

// The lock covers the lookup alone; the caller must keep the list alive while it uses the returned
// pointer.
CImageList* CImageList::FromHandle(HIMAGELIST hImageList) {
    std::lock_guard<std::mutex> lock(g_listsMutex);
    auto it = g_lists.find(hImageList);
    return it == g_lists.end() ? nullptr : it->second;
}

int CImageList::GetImageCount() const {
    return m_impl ? static_cast<int>(m_impl->images.size()) : 0;
}

// Cuts the bitmap into as many full-width images as fit and returns the index of the first. With
// cx 16, a bitmap 70 wide gives 4 images and the last 6 columns are dropped. One narrower than cx
// gives -1.
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    auto bm = Pixels(pbmImage);
    if (!m_impl || !bm)
        return -1;
    const int cx = m_impl->cx, cy = m_impl->cy;
    int count = bm->width / cx;
    if (count == 0)
        return -1;
    // A mask colour keys pixels out; without one (CLR_NONE / CLR_DEFAULT) 32-bit images keep their alpha, and
    // images of other depths are opaque.
    bool keyed = crMask != CLR_NONE && crMask != CLR_DEFAULT;
    // The mask 0xFE drops the ILC_MASK bit, so ILC_COLOR32 with or without a mask passes. The
    // depth tested is the one the list was created with, not the bitmap's.
    bool useAlpha = !keyed && (m_impl->flags & 0xFE) == ILC_COLOR32;
    std::uint32_t key = ToPixel(crMask) & 0xFFFFFFu;
    int first = static_cast<int>(m_impl->images.size());
    for (int i = 0; i < count; ++i) {
        std::vector<std::uint32_t> img(static_cast<std::size_t>(cx) * cy, 0);
        // Rows missing from a shorter bitmap stay 0, thus transparent; rows beyond cy are ignored.
        for (int y = 0; y < cy && y < bm->height; ++y)
            for (int x = 0; x < cx; ++x) {
                // The key is compared without the top byte, so a pixel's alpha can't prevent a
                // match. Pixels that don't match become opaque.
                std::uint32_t p = bm->bits[static_cast<std::size_t>(y) * bm->width + i * cx + x];
                if (keyed && (p & 0xFFFFFFu) == key)
                    p = 0;
                else if (!useAlpha)
                    p |= 0xFF000000u;
                img[static_cast<std::size_t>(y) * cx + x] = p;
            }
        m_impl->images.push_back(std::move(img));
    }
    return first;
}

// Adds the images unkeyed first, then clears the pixels where the mask is white. Without a mask
// bitmap, or on a list created without ILC_MASK, the images stay as the other overload stored
// them.
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    auto bm = Pixels(pbmImage);
    if (!m_impl || !bm)
        return -1;
    auto mask = Pixels(pbmMask);
    int first = Add(pbmImage, CLR_NONE);
    if (first < 0 || !mask || !(m_impl->flags & ILC_MASK))
        return first;
    const int cx = m_impl->cx, cy = m_impl->cy;
    for (int i = first; i < GetImageCount(); ++i) {
        auto& img = m_impl->images[static_cast<std::size_t>(i)];
        // The mask strip starts at the first image added, not at image 0: with first 3 and cx 16,
        // image 5 reads mask columns from 32.
        int ox = (i - first) * cx;
        for (int y = 0; y < cy && y < mask->height; ++y)
            for (int x = 0; x < cx && ox + x < mask->width; ++x)
                if ((mask->bits[static_cast<std::size_t>(y) * mask->width + ox + x] & 0xFFFFFFu) == 0xFFFFFFu)
                    img[static_cast<std::size_t>(y) * cx + x] = 0;
    }
    return first;
}

// An index of -1 empties the list but keeps its size and handle. Removing one image moves the
// later ones down by one index.
BOOL CImageList::Remove(int nImage) {
    if (!m_impl)
        return FALSE;
    if (nImage == -1) {
        m_impl->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    m_impl->images.erase(m_impl->images.begin() + nImage);
    return TRUE;
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
    if (!m_impl || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    // The new image is appended, moved over the old one, and the tail is cut off. In a list of 5,
    // added is 5, and the resize back to 5 also drops further images from a wide bitmap. A failed
    // Add has appended nothing.
    int added = Add(pbmImage, pbmMask);
    if (added < 0)
        return FALSE;
    m_impl->images[static_cast<std::size_t>(nImage)] = std::move(m_impl->images[static_cast<std::size_t>(added)]);
    m_impl->images.resize(static_cast<std::size_t>(added));
    return TRUE;
}

BOOL CImageList::GetImagePixels(int nImage, std::vector<std::uint32_t>& pixels) const {
    if (!m_impl || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    pixels = m_impl->images[static_cast<std::size_t>(nImage)];
    return TRUE;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    DCImpl* d = ImplOf(pDC);
    if (!m_impl || !d || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    if (!d->CanDraw())
        return TRUE;
    const auto& img = m_impl->images[static_cast<std::size_t>(nImage)];
    const int cx = m_impl->cx, cy = m_impl->cy;
    // Only the position is mapped to device pixels; the image is drawn at cx by cy device pixels
    // whatever the DC's scale.
    POINT o = d->ToDevice(pt.x, pt.y);
    std::uint32_t* bits = d->s.bitmap->bits.get();
    const int stride = d->s.bitmap->width;
    // ILD_NORMAL on a list with a background colour fills transparent pixels with it.
    bool fillBk = !(nStyle & ILD_TRANSPARENT) && m_impl->bkColor != CLR_NONE;
    std::uint32_t bk = ToPixel(m_impl->bkColor);
    for (const RECT& c : d->clipRects) {
        // With o.x at -5, cx 16 and a clip starting at 0, x runs from 0 to 10 and reads image
        // columns 5 to 15.
        int x0 = std::max<int>(o.x, c.left), x1 = std::min<int>(o.x + cx, c.right);
        int y0 = std::max<int>(o.y, c.top), y1 = std::min<int>(o.y + cy, c.bottom);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint32_t s = img[static_cast<std::size_t>(y - o.y) * cx + (x - o.x)];
                std::uint32_t& dp = bits[static_cast<std::size_t>(y) * stride + x];
                if (nStyle & ILD_MASK) {
                    // Draws the mask in place of the image, with the polarity Add reads: white
                    // where fully transparent, black elsewhere.
                    dp = (s >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
                    continue;
                }
                std::uint32_t a = s >> 24;
                // The fill comes before the blend, so translucent pixels mix with the background
                // colour and not with what the DC held.
                if (fillBk)
                    dp = bk;
                if (a == 255) {
                    dp = s;
                } else if (a) {
                    std::uint32_t out = 0xFF000000u;
                    for (int sh = 0; sh < 24; sh += 8) {
                        // The source is already multiplied by its alpha, so only the destination
                        // is scaled, with 127 added for rounding. A channel of 64 at alpha 128
                        // over 200 gives 64 + (200 * 127 + 127) / 255 = 164. The cap at 255 keeps
                        // a channel larger than its alpha from spilling into the next one.
                        std::uint32_t v = ((s >> sh) & 0xFF) + (((dp >> sh) & 0xFF) * (255 - a) + 127) / 255;
                        out |= std::min<std::uint32_t>(v, 255) << sh;
                    }
                    dp = out;
                }
            }
    }
    return TRUE;
}

// The strip is built again at each call, so changes to the list show only after another call. The
// bitmap belongs to the list, not to the caller.
BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const {
    if (!m_impl || !pImageInfo || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    const int cx = m_impl->cx, cy = m_impl->cy;
    const int n = GetImageCount();
    // A strip bitmap of all images, the image at nImage * cx.
    if (!m_impl->infoBitmap.CreateDIBSection(cx * n, cy, nullptr))
        return FALSE;
    std::uint32_t* bits = m_impl->infoBitmap.GetBits();
    // Images are interleaved row by row: with cx 16 and 3 images, row 1 of image 2 starts at 48 +
    // 32 = 80.
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < cy; ++y)
            std::copy_n(m_impl->images[static_cast<std::size_t>(i)].data() + static_cast<std::size_t>(y) * cx, cx,
                        bits + static_cast<std::size_t>(y) * cx * n + i * cx);
    pImageInfo->hbmImage = m_impl->infoBitmap;
    pImageInfo->hbmMask = nullptr;
    pImageInfo->rcImage = RECT{nImage * cx, 0, nImage * cx + cx, cy};
    return TRUE;
}

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
    if (!m_impl || !cx || !cy)
        return FALSE;
    *cx = m_impl->cx;
    *cy = m_impl->cy;
    return TRUE;
}

// Takes effect at the next Draw, as stored images keep their transparent pixels; CLR_NONE turns
// the fill off.
COLORREF CImageList::SetBkColor(COLORREF cr) {
    if (!m_impl)
        return CLR_NONE;
    COLORREF old = m_impl->bkColor;
    m_impl->bkColor = cr;
    return old;
}

COLORREF CImageList::GetBkColor() const {
    return m_impl ? m_impl->bkColor : CLR_NONE;
}
