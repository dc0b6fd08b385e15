// Image loading into 32-bit bitmaps, and the image source for resource numbers.

#include "platform/Image.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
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

namespace {

// Image files decoded lately, by path, with the size and change time they had then (any thread, under the mutex):
// windows made again (a page loaded anew, a theme applied) load the same pictures each time. A file changed since
// is read again.
struct DecodedFile {
    std::int64_t size = 0;
    std::int64_t changedNs = 0;
    QImage image; // premultiplied
};
struct DecodedFiles {
    std::mutex mutex;
    std::unordered_map<std::string, DecodedFile> files;
    qint64 bytes = 0;
};
constexpr qint64 kMaxDecodedBytes = 32LL * 1024 * 1024; // all kept images together; past it the cache starts anew
constexpr qint64 kMaxDecodedImageBytes = 4LL * 1024 * 1024;

DecodedFiles& Decoded() {
    static DecodedFiles* decoded = new DecodedFiles; // lives for the process: bitmaps load until its very end
    return *decoded;
}

bool FileStamp(const std::string& path, std::int64_t& size, std::int64_t& changedNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<std::int64_t>(st.st_size);
    changedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

} // namespace

BOOL LoadBitmapFromFile(LPCTSTR lpszPath, CBitmap& bitmap) {
    if (!lpszPath)
        return FALSE;
    // Names resolve as the program's file functions do (separators, letter case).
    const std::string native = ResolvePathNative(CString(lpszPath));
    std::int64_t size = 0, changedNs = 0;
    const bool stamped = FileStamp(native, size, changedNs);
    if (stamped) {
        QImage known;
        {
            DecodedFiles& decoded = Decoded();
            std::lock_guard<std::mutex> lock(decoded.mutex);
            auto it = decoded.files.find(native);
            if (it != decoded.files.end() && it->second.size == size && it->second.changedNs == changedNs)
                known = it->second.image;
        }
        if (!known.isNull())
            return FillBitmap(bitmap, known);
    }
    QString path = QString::fromStdString(native);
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
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (stamped && img.sizeInBytes() <= kMaxDecodedImageBytes) {
        DecodedFiles& decoded = Decoded();
        std::lock_guard<std::mutex> lock(decoded.mutex);
        DecodedFile& entry = decoded.files[native];
        decoded.bytes -= entry.image.sizeInBytes();
        if (decoded.bytes + img.sizeInBytes() > kMaxDecodedBytes) {
            decoded.files.clear();
            decoded.bytes = 0;
        }
        decoded.files[native] = DecodedFile{size, changedNs, img};
        decoded.bytes += img.sizeInBytes();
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
