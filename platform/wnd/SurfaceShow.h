#pragma once

// Putting a window's retained surface on screen from the widget's paint event.

class QImage;
class QPainter;
class QPoint;
class QRegion;
class QWidget;

namespace wndimpl {

// Shows the surface's pixels of the region (widget coordinates; the surface's top-left sits at origin) through the
// painter of the widget's paint event. Where the painter draws straight into the window's backing store image (no
// transform but the widget's offset, no clip of the painter's own, one device pixel per pixel), the rows are copied
// with the alpha made opaque, which is what drawing an RGB32 image in source mode gives; otherwise it draws the image.
void ShowSurface(QPainter& p, const QWidget* widget, const QImage& surface, const QRegion& region,
                 const QPoint& origin);

} // namespace wndimpl
