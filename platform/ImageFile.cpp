/*
 * Lets Qt encode the caller's pixel rows as a PNG file.
 */
#include "platform/ImageFile.h"

#include <QImage>
#include <QString>

bool SavePixelsAsPng(const std::string& path, int width, int height, const std::uint32_t* pixels, int strideBytes) {
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // Wraps the buffer without copying it; Format_ARGB32 reads the colours as not premultiplied by
    // alpha.
    QImage image(reinterpret_cast<const uchar*>(pixels), width, height, strideBytes, QImage::Format_ARGB32);
    return image.save(QString::fromStdString(path), "PNG");
}
