// Cursors: the standard shapes, the .cur reader, the cursor shown over the program's windows, the clip.

#include <QCursor>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QtDebug>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/PlatformLog.h"
#include "platform/wnd/Cursor.h"
#include "platform/wnd/WndInternal.h"

// Hands out cursor handles and tracks which one is current and where the pointer is said to be.
// Handles are of two kinds: shared ones for the standard shapes, made once and never freed, and
// ones read from .cur files, which the caller frees with DestroyCursor. SetCursor records a handle
// and puts its shape on the window that has the capture or lies under the pointer. The clip
// rectangle is kept as plain data here and applied to positions as they are read or set. A
// synthetic position, while present, replaces the real one.
struct HCURSOR__ {
    QCursor cursor;
    POINT hotSpot{0, 0};
    bool standard = false;
};

namespace {

// Not owned. Null is a valid state and means a hidden cursor.
HCURSOR g_current = nullptr;
// Kept with left <= right and top <= bottom; right and bottom lie just outside the allowed area.
std::optional<RECT> g_clip;       // interface thread
std::optional<POINT> g_synthetic; // interface thread

struct StandardCursor {
    std::uintptr_t id;
    Qt::CursorShape shape;
};

// The position in this table is also the index into the array of cursors already made.
const StandardCursor kStandard[] = {
    {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor},
};

// Searches the table for the id and returns null for one it does not list.
HCURSOR Standard(std::uintptr_t id) {
    // Made on first use and kept for the life of the process: a plain array, which no exit-time destructor
    // empties while the cursors are still in use.
    static HCURSOR made[std::size(kStandard)] = {};
    for (std::size_t i = 0; i < std::size(kStandard); ++i) {
        if (kStandard[i].id != id)
            continue;
        if (!made[i]) {
            made[i] = new HCURSOR__; // shared for the life of the process
            made[i]->cursor = QCursor(kStandard[i].shape);
            // The mark makes DestroyCursor leave this shared handle alone.
            made[i]->standard = true;
        }
        return made[i];
    }
    return nullptr;
}

// Values are little-endian and put together byte by byte, so the address needs no alignment: bytes
// 0x20 0x01 give 0x0120, which is 288.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before the shift, since a top byte of 0x80 or more shifted by 24 would not
// fit a signed int.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the first image of a .cur file: a directory of images, each either a PNG or a bottom-up
// device-independent bitmap of twice the height (colour rows, then the 1-bit transparency mask).
bool ReadCur(const QByteArray& file, QImage& image, POINT& hot, QString& why) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.constData());
    const std::size_t size = static_cast<std::size_t>(file.size());
    // Six bytes of file header plus one directory entry of sixteen; later reads of both rely on
    // this.
    if (size < 6 + 16)
        return why = "file too short", false;
    if (U16(data) != 0 || U16(data + 2) != 2)
        return why = "not a cursor file", false;
    if (U16(data + 4) == 0)
        return why = "no image", false;
    const std::uint8_t* entry = data + 6;
    // In a cursor file these two fields of the entry hold the hot spot. It is not checked against
    // the image until the image's size is known.
    hot = POINT{U16(entry + 4), U16(entry + 6)};
    const std::uint32_t bytes = U32(entry + 8);
    const std::uint32_t offset = U32(entry + 12);
    // The offset is tested first so that the unsigned subtraction cannot wrap. With size 100,
    // offset 90 and 40 bytes, 40 > 10 is refused. The minimum of 40 covers the signature and all
    // header fields read below.
    if (offset > size || bytes > size - offset || bytes < 40)
        return why = "image outside the file", false;
    const std::uint8_t* img = data + offset;
    if (std::memcmp(img, "\x89PNG", 4) == 0) {
        image = QImage::fromData(img, static_cast<int>(bytes), "PNG");
        if (image.isNull())
            return why = "bad PNG image", false;
        // A hot spot outside the image moves to the nearest edge: in a 32-pixel-wide image, x = 40
        // becomes 31.
        hot.x = std::clamp<LONG>(hot.x, 0, image.width() - 1);
        hot.y = std::clamp<LONG>(hot.y, 0, image.height() - 1);
        return true;
    }
    const std::uint32_t headerSize = U32(img);
    const std::int32_t width = static_cast<std::int32_t>(U32(img + 4));
    const std::int32_t height2 = static_cast<std::int32_t>(U32(img + 8));
    const std::uint16_t bpp = U16(img + 14);
    const std::uint32_t compression = U32(img + 16);
    std::uint32_t colours = U32(img + 32);
    // The height counts the colour rows and the mask rows: at least one of each.
    if (headerSize < 40 || headerSize > bytes || width <= 0 || width > 256 || height2 < 2 || height2 > 512 ||
        compression != 0)
        return why = "unsupported bitmap header", false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return why = "unsupported colour depth", false;
    // A stored height of 64 means 32 rows of colour and 32 of mask.
    const int height = height2 / 2;
    // Zero stands for a full palette, so 4 bits per pixel give 16 entries.
    if (bpp <= 8 && colours == 0)
        colours = 1u << bpp;
    if (bpp > 8)
        colours = 0;
    const std::size_t paletteAt = headerSize;
    const std::size_t xorAt = paletteAt + std::size_t(colours) * 4;
    // Rows are padded to whole groups of four bytes: 10 pixels of 24 bits are 240 bits, which take
    // 32 bytes.
    const std::size_t xorStride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    const std::size_t andStride = ((std::size_t(width) + 31) / 32) * 4;
    // For a 32 by 32 image with 16 colours and a 40-byte header, colours start at 104, the mask at
    // 616, and 744 bytes are needed. The check below must pass before a palette entry or pixel is
    // read.
    const std::size_t andAt = xorAt + xorStride * std::size_t(height);
    if (colours > 256 || andAt + andStride * std::size_t(height) > bytes)
        return why = "bitmap larger than its data", false;

    image = QImage(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored from the bottom up, so output row 0 comes from the last stored row.
        const std::uint8_t* row = img + xorAt + xorStride * std::size_t(height - 1 - y);
        const std::uint8_t* mask = img + andAt + andStride * std::size_t(height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t b = 0, g = 0, r = 0, a = 255;
            if (bpp == 32) {
                b = row[x * 4];
                g = row[x * 4 + 1];
                r = row[x * 4 + 2];
                a = row[x * 4 + 3];
                anyAlpha |= a != 0;
            } else if (bpp == 24) {
                b = row[x * 3];
                g = row[x * 3 + 1];
                r = row[x * 3 + 2];
            } else {
                std::uint32_t index = 0;
                // The leftmost pixel sits in the highest bits: at 4 bits, byte 0xA5 gives index 10
                // and then 5.
                if (bpp == 8)
                    index = row[x];
                else if (bpp == 4)
                    index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
                else
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                // An index past a short palette falls back to entry 0, which keeps the read inside
                // the palette: with 10 colours, index 12 becomes 0.
                if (index >= colours)
                    index = 0;
                // Entries are stored as blue, green, red and a fourth byte that is not used.
                const std::uint8_t* pal = img + paletteAt + index * 4;
                b = pal[0];
                g = pal[1];
                r = pal[2];
            }
            const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            // At 32 bits the pixel's own alpha counts, and the mask is left for the pass below.
            if (bpp != 32 && transparent)
                a = 0;
            out[x] = qRgba(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a));
        }
    }
    // Known only after all pixels are read, hence a second pass; without it such an image would be
    // wholly transparent.
    if (bpp == 32 && !anyAlpha) { // an old-style 32-bit image without alpha: the mask decides
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* mask = img + andAt + andStride * std::size_t(height - 1 - y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = ((mask[x / 8] >> (7 - x % 8)) & 1) ? 0 : (out[x] | 0xFF000000u);
        }
    }
    hot.x = std::clamp<LONG>(hot.x, 0, width - 1);
    hot.y = std::clamp<LONG>(hot.y, 0, height - 1);
    return true;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName) {
    // A standard shape is named by a small integer passed in place of the string pointer, so a
    // real string or a module handle finds nothing here.
    if (hInstance || !IS_INTRESOURCE(lpCursorName))
        return nullptr; // cursors of the program come from files
    return Standard(reinterpret_cast<std::uintptr_t>(lpCursorName));
}

HCURSOR LoadCursorFromFile(LPCTSTR lpFileName) {
    if (!lpFileName)
        return nullptr;
    const QString path = QString::fromUtf16(lpFileName);
    QFile f(path);
    const QByteArray pathText = path.toUtf8();
    if (!f.open(QIODevice::ReadOnly)) {
        PlatformLog("cursor file cannot be opened: %s", pathText.constData());
        return nullptr;
    }
    // A cursor file is small; anything much larger is not one.
    constexpr qint64 kMaxCursorFile = 4 * 1024 * 1024;
    // Checked before the file is read, so an oversized one is never loaded into memory.
    if (f.size() > kMaxCursorFile) {
        PlatformLog("cursor file too large: %s", pathText.constData());
        return nullptr;
    }
    QImage image;
    POINT hot{0, 0};
    QString why;
    if (!ReadCur(f.readAll(), image, hot, why)) {
        PlatformLog("cursor file %s not read: %s", pathText.constData(), why.toUtf8().constData());
        return nullptr;
    }
    auto* c = new HCURSOR__; // freed by DestroyCursor
    c->cursor = QCursor(QPixmap::fromImage(image), static_cast<int>(hot.x), static_cast<int>(hot.y));
    // The hot spot as clamped by ReadCur, so it agrees with the one given to the QCursor.
    c->hotSpot = hot;
    return c;
}

BOOL DestroyCursor(HCURSOR hCursor) {
    // Destroying a standard cursor reports success but frees nothing; null reports failure.
    if (!hCursor || hCursor->standard)
        return hCursor ? TRUE : FALSE;
    // Otherwise GetCursor and the next SetCursor would return a freed handle. Widgets already
    // showing the shape keep it, as they hold their own QCursor copy.
    if (g_current == hCursor)
        g_current = nullptr;
    delete hCursor;
    return TRUE;
}

BOOL GetCursorHotSpot(HCURSOR hCursor, POINT* pHotSpot) {
    if (!hCursor || !pHotSpot)
        return FALSE;
    *pHotSpot = hCursor->hotSpot;
    return TRUE;
}

HCURSOR wndimpl::ArrowCursor() {
    return Standard(32512);
}

void wndimpl::ApplyCursorToWidget(QWidget* widget, HCURSOR hCursor) {
    if (!widget)
        return;
    if (hCursor)
        widget->setCursor(hCursor->cursor);
    else
        widget->setCursor(Qt::BlankCursor);
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR old = g_current;
    g_current = hCursor;
    // The window with the capture takes precedence over the one under the pointer. With neither,
    // the handle is only recorded.
    CWnd* w = ::GetCapture() ? CWnd::GetCapture() : wndimpl::HoverWindow();
    if (w)
        wndimpl::ApplyCursorToWidget(wndimpl::WidgetOf(w), hCursor);
    return old;
}

HCURSOR GetCursor() {
    return g_current;
}

bool wndimpl::ClampToCursorClip(POINT& pt) {
    if (!g_clip)
        return false;
    // The right edge is exclusive, hence the minus one. For an empty clip with left = right = 10
    // the upper bound would be 9, below the lower one, which std::clamp does not allow; max raises
    // it to 10.
    pt.x = std::clamp<LONG>(pt.x, g_clip->left, std::max(g_clip->left, g_clip->right - 1));
    pt.y = std::clamp<LONG>(pt.y, g_clip->top, std::max(g_clip->top, g_clip->bottom - 1));
    return true;
}

void wndimpl::SetSyntheticCursorPos(const POINT* pt) {
    if (pt)
        g_synthetic = *pt;
    else
        g_synthetic.reset();
}

BOOL GetCursorPos(POINT* lpPoint) {
    if (!lpPoint)
        return FALSE;
    if (g_synthetic) {
        *lpPoint = *g_synthetic;
    } else {
        QPoint p = QCursor::pos();
        *lpPoint = POINT{p.x(), p.y()};
    }
    // Only the reported position is limited; the pointer itself is not moved.
    wndimpl::ClampToCursorClip(*lpPoint);
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    POINT p{X, Y};
    // Clamped first, so the system pointer and the remembered last position get the same point.
    wndimpl::ClampToCursorClip(p);
    QCursor::setPos(static_cast<int>(p.x), static_cast<int>(p.y));
    wndimpl::SetLastCursorPos(p);
    // Dropped so that GetCursorPos goes back to reading the real pointer.
    wndimpl::SetSyntheticCursorPos(nullptr);
    return TRUE;
}

BOOL ClipCursor(const RECT* lpRect) {
    if (!lpRect) {
        g_clip.reset();
        return TRUE;
    }
    // Swapped edges are put in order: left 50 and right 10 become 10 to 50, which allows x from 10
    // to 49.
    RECT r = *lpRect;
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    g_clip = r;
    return TRUE;
}

BOOL GetClipCursor(RECT* lpRect) {
    if (!lpRect)
        return FALSE;
    if (g_clip)
        *lpRect = *g_clip;
    else
        *lpRect = RECT{-32768, -32768, 32767, 32767};
    return TRUE;
}
