#pragma once

// Platform-internal helpers of the desktop services (Qt allowed: included by .cpp files only).

#include <QImage>
#include <QString>

#include "platform/Gdi.h"
#include "platform/String.h"

namespace desk {

inline QString ToQ(const CString& s) {
    return QString::fromUtf16(s.GetString(), s.GetLength());
}
inline CString FromQ(const QString& s) {
    return CString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

// A copy of a bitmap's pixels as an image (alpha ignored: GDI drawing leaves it opaque).
QImage ImageFromBitmap(const CBitmap& bitmap);
// Creates the bitmap as a 32-bit copy of the image. FALSE when the image is empty.
BOOL BitmapFromImage(const QImage& image, CBitmap& bitmap);

} // namespace desk
