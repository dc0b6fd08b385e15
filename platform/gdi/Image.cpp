// Image loading into 32-bit bitmaps, and the image source for resource numbers.

#include "platform/Image.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include "platform/FileSystem.h"
#include "platform/gdi/GdiInternal.h"

namespace {

// The registered source; set once at start-up, read from any thread.
std::mutex g_sourceMutex;
ImageResourceSource g_source;

// The largest encoded image accepted (bytes): anything bigger is refused rather than decoded.
constexpr qint64 kMaxImageFileBytes = 256LL * 1024 * 1024;

// Replaces the bitmap's contents with the image (premultiplied 32-bit).
BOOL FillBitmap(CBitmap& target, const QImage& decoded) {
    if (decoded.isNull())
        return FALSE;
    QImage img = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!target.CreateDIBSection(img.width(), img.height(), nullptr))
        return FALSE;
    std::uint32_t* bits = target.GetBits();
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(bits + static_cast<std::size_t>(y) * img.width(), img.constScanLine(y),
                    static_cast<std::size_t>(img.width()) * 4);
    return TRUE;
}

} // namespace

void SetImageResourceSource(ImageResourceSource source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

namespace {

// A missing image is logged the first time it is asked for; windows ask again at every paint or theme change.
void LogMissingImage(UINT nID, const char* type) {
    static std::mutex s_lock;
    static std::set<std::pair<UINT, std::string>> s_logged; // guarded by s_lock
    {
        std::lock_guard<std::mutex> lock(s_lock);
        if (!s_logged.emplace(nID, type ? type : "").second)
            return;
    }
    if (type)
        gdi::Log("no image resource %u of type %s", nID, type);
    else
        gdi::Log("no image resource %u", nID);
}

} // namespace

bool FindImageResource(UINT nID, const char* type, std::vector<std::uint8_t>& bytes) {
    ImageResourceSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_source;
    }
    if (!source || !source(nID, type ? type : "BITMAP", bytes)) {
        LogMissingImage(nID, type ? type : "BITMAP");
        return false;
    }
    return true;
}

BOOL LoadBitmapFromMemory(const void* data, std::size_t size, CBitmap& bitmap) {
    if (!data || size == 0 || size > static_cast<std::size_t>(kMaxImageFileBytes)) {
        gdi::Log("image data of %zu bytes refused", size);
        return FALSE;
    }
    QImage img;
    if (!img.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size))) {
        gdi::Log("image data of %zu bytes does not decode", size);
        return FALSE;
    }
    return FillBitmap(bitmap, img);
}

BOOL LoadBitmapFromFile(LPCTSTR lpszPath, CBitmap& bitmap) {
    if (!lpszPath)
        return FALSE;
    // Names resolve as the program's file functions do (separators, letter case).
    QString path = QString::fromStdString(ResolvePathNative(CString(lpszPath)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        gdi::Log("image file %s cannot be opened", qPrintable(path));
        return FALSE;
    }
    if (file.size() > kMaxImageFileBytes) {
        gdi::Log("image file %s is too large", qPrintable(path));
        return FALSE;
    }
    QByteArray bytes = file.readAll();
    QImage img;
    if (!img.loadFromData(bytes)) {
        gdi::Log("image file %s does not decode", qPrintable(path));
        return FALSE;
    }
    return FillBitmap(bitmap, img);
}

BOOL LoadBitmapFromResource(UINT nID, CBitmap& bitmap, const char* type) {
    std::vector<std::uint8_t> bytes;
    if (type) {
        if (!FindImageResource(nID, type, bytes))
            return FALSE;
    } else {
        ImageResourceSource source;
        {
            std::lock_guard<std::mutex> lock(g_sourceMutex);
            source = g_source;
        }
        if (!source || (!source(nID, "BITMAP", bytes) && !source(nID, "PNG", bytes))) {
            LogMissingImage(nID, nullptr);
            return FALSE;
        }
    }
    return LoadBitmapFromMemory(bytes.data(), bytes.size(), bitmap);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    return LoadBitmapFromResource(nIDResource, *this);
}
