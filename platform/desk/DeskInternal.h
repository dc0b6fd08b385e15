#pragma once

// Platform-internal helpers of the desktop services. No Qt here: the .cpp files include what they use.

#include "platform/Gdi.h"
#include "platform/String.h"

class QImage;
class QString;

namespace desk {

QString ToQ(const CString& s);
CString FromQ(const QString& s);

// A copy of a bitmap's pixels as an image (alpha ignored: GDI drawing leaves it opaque).
QImage ImageFromBitmap(const CBitmap& bitmap);
// Creates the bitmap as a 32-bit copy of the image. FALSE when the image is empty.
BOOL BitmapFromImage(const QImage& image, CBitmap& bitmap);

} // namespace desk
