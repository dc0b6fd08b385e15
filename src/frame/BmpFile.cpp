/*
 * Turns a GDI bitmap into an uncompressed BMP by fetching the pixels straight into their final
 * place in one buffer, filling in the headers before them and writing the buffer in one go.
 */
#include "frame/BmpFile.h"

#include <cstdio>
#include <vector>

#include "core/LogWriter.h"
#include "platform/FileSystem.h"

namespace {

constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr WORD kBitsPerPixel = 24;

// Stores the low byte first, whatever the machine's own byte order: 54 in four bytes becomes 54,
// 0, 0, 0.
void PutLe(std::vector<BYTE>& out, std::size_t at, DWORD value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
}

} // namespace

BOOL SaveBitmapToBmpFile(HBITMAP hBitmap, const CString& strPath) {
    BITMAP bm{};
    if (!hBitmap || !GetObject(hBitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return FALSE;
    BITMAPINFO info{};
    info.bmiHeader.biSize = kInfoHeaderSize;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = kBitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    // Rounds a row up to whole 32-bit units: 5 pixels are 120 bits, (120 + 31) / 32 = 4 units, so
    // 16 bytes with one of padding.
    const DWORD stride = ((static_cast<DWORD>(bm.bmWidth) * kBitsPerPixel + 31) / 32) * 4;
    const DWORD imageSize = stride * static_cast<DWORD>(bm.bmHeight);
    info.bmiHeader.biSizeImage = imageSize;
    std::vector<BYTE> file(kFileHeaderSize + kInfoHeaderSize + imageSize, 0);
    // Fewer rows than asked for counts as failure, before any file is created.
    if (GetDIBits(nullptr, hBitmap, 0, static_cast<UINT>(bm.bmHeight), file.data() + kFileHeaderSize + kInfoHeaderSize,
                  &info, DIB_RGB_COLORS) != bm.bmHeight)
        return FALSE;
    file[0] = 'B';
    file[1] = 'M';
    // Header fields not set here keep the buffer's initial zeros.
    PutLe(file, 2, static_cast<DWORD>(file.size()), 4);
    PutLe(file, 10, kFileHeaderSize + kInfoHeaderSize, 4);
    PutLe(file, 14, kInfoHeaderSize, 4);
    PutLe(file, 18, static_cast<DWORD>(bm.bmWidth), 4);
    PutLe(file, 22, static_cast<DWORD>(bm.bmHeight), 4);
    PutLe(file, 26, 1, 2);
    PutLe(file, 28, kBitsPerPixel, 2);
    PutLe(file, 34, imageSize, 4);
    FILE* f = std::fopen(ResolvePathNative(strPath).c_str(), "wb");
    if (!f) {
        WriteLog(1, u"bmp: cannot write %s", strPath.GetString());
        return FALSE;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first so that the file is closed even after a short write, and a failed final
    // flush also gives FALSE.
    return std::fclose(f) == 0 && ok;
}
