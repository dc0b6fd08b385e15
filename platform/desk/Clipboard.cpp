// Clipboard text and images through the desktop's clipboard.

#include <QClipboard>
#include <QImage>
#include <QString>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

#include "platform/Desktop.h"
#include "platform/PlatformLog.h"
#include "platform/desk/DeskInternal.h"

namespace desk {

// Carries text and images between CString and CBitmap and Qt's clipboard; the converters in desk
// also serve the capture, dialog and printing code. Setters convert and hand the result to the
// clipboard, getters fetch and convert back. The clipboard is looked up on every call, and without
// an application object the text getter returns an empty string and the others FALSE.
QString ToQ(const CString& s) { return QString::fromUtf16(s.GetString(), s.GetLength()); }
CString FromQ(const QString& s) {
    return CString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

QImage ImageFromBitmap(const CBitmap& bitmap) {
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    const std::uint32_t* bits = bitmap.GetBits();
    // A bitmap without size or pixels gives a null image, which callers test with isNull().
    if (w <= 0 || h <= 0 || !bits) return {};
    QImage img(w, h, QImage::Format_RGB32);
    // Bitmap rows are packed, so row y starts at pixel y * w; widening first keeps that product
    // from overflowing int.
    for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), bits + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
    return img;
}

BOOL BitmapFromImage(const QImage& image, CBitmap& bitmap) {
    if (image.isNull()) return FALSE;
    // Forces four bytes per pixel, which the row copy below depends on.
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    // Reached only with a non-empty image, so an empty one leaves the caller's bitmap untouched.
    bitmap.DeleteObject();
    if (!bitmap.CreateBitmap(img.width(), img.height(), 1, 32, nullptr)) return FALSE;
    std::uint32_t* bits = bitmap.GetBits();
    if (!bits) return FALSE;
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(bits + static_cast<size_t>(y) * img.width(), img.constScanLine(y), static_cast<size_t>(img.width()) * 4);
    return TRUE;
}

} // namespace desk

namespace {
QClipboard* Board() {
    if (!QGuiApplication::instance()) return nullptr;
    return QGuiApplication::clipboard();
}
} // namespace

BOOL SetClipboardText(const CString& text) {
    QClipboard* cb = Board();
    if (!cb) {
        PlatformLog("clipboard: not available");
        return FALSE;
    }
    cb->setText(desk::ToQ(text));
    return TRUE;
}

CString GetClipboardText() {
    QClipboard* cb = Board();
    return cb ? desk::FromQ(cb->text()) : CString();
}

BOOL SetClipboardBitmap(const CBitmap& bitmap) {
    QClipboard* cb = Board();
    QImage img = desk::ImageFromBitmap(bitmap);
    if (!cb || img.isNull()) return FALSE;
    cb->setImage(img);
    return TRUE;
}

BOOL GetClipboardBitmap(CBitmap& bitmap) {
    QClipboard* cb = Board();
    if (!cb) return FALSE;
    const QMimeData* data = cb->mimeData();
    if (!data || !data->hasImage()) return FALSE;
    return desk::BitmapFromImage(cb->image(), bitmap);
}
