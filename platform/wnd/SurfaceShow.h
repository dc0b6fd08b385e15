#pragma once

// Putting a window's retained surface on screen from the widget's paint event.

class QImage;
class QPaintDevice;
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

// The same without a painter, for a paint event whose widget Qt redirected into the window's backing store image
// (device; the surface's top-left at the widget's): the rows of the region are copied in at the widget's place in
// its window. False, nothing done, unless the device is that image and what Qt lets the paint reach is exactly the
// region there; the caller then draws through a painter. A painter costs more to make than such a copy.
bool ShowSurfaceInto(QPaintDevice* device, const QWidget* widget, const QImage& surface, const QRegion& region);

} // namespace wndimpl
