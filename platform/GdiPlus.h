/*
 * Offers value types for colour and geometry, images decoded from encoded data or created blank,
 * and a drawing object that paints on a device context or into an image. Drawing calls answer with
 * a Status; constructors cannot, so Image and Graphics hold a last status to be read through
 * GetLastStatus after construction. A caller makes the target, sets smoothing and interpolation on
 * the Graphics, then draws outlines with a Pen and fills with a Brush. Image and Graphics keep
 * their working state behind an owned Impl and cannot be copied.
 */
#pragma once

// The small alpha and anti-aliasing facade the program draws images and smooth curves with: images from
// files or memory (PNG, BMP, JPEG, GIF with its frames and delays), and a Graphics object on a CDC or on an
// image with DrawImage (alpha-composited), lines, curves, polygons, rectangles and ellipses.
// Coordinates put pixel centres on integers, so a one-pixel line at y = 5 lies on row 5.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Types.h"

namespace Gdiplus {

typedef float REAL;
typedef DWORD ARGB;
typedef ULONG PROPID;

// Ok is the only zero value, so a status used as a condition is true on failure. The numbers are
// explicit and skip from 13 to 19, so a new entry needs its own value.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    PropertyNotFound = 19,
};

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6
};

enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

typedef INT PixelFormat;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
// Premultiplied: the colour channels are already scaled by alpha, so pure red at alpha 128 is held
// with red 128, not 255.
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
// Nothing to start here; kept so start-up and shut-down read as they do elsewhere.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

// One 32-bit word with alpha in the top byte, then red, green and blue. A single integer converts
// implicitly and is read as ARGB, so Color(0x00FF0000) is fully transparent red while Color(255,
// 0, 0) is opaque. A COLORREF is an integer too and has to go through SetFromCOLORREF.
class Color {
public:
    Color() : m_argb(0xFF000000u) {}
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
    Color(ARGB argb) : m_argb(argb) {}
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    // The narrowing cast drops the higher channels: for 0x80FF4020 the shift leaves 0x80FF and the
    // cast keeps 0xFF.
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    // COLORREF keeps red in its low byte and has no alpha, so the channels are repacked and made
    // opaque: RGB(255, 64, 32), which is 0x002040FF, becomes 0xFFFF4020.
    void SetFromCOLORREF(COLORREF c) { m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    // Alpha is lost here, so a round trip through COLORREF turns a translucent colour opaque.
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        // Each byte is widened to ARGB before its shift; a plain BYTE would promote to signed int,
        // and 255 << 24 does not fit in that. MakeARGB(128, 255, 64, 32) gives 0x80FF4020.
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
    }

private:
    ARGB m_argb;
};

struct Point {
    Point() : X(0), Y(0) {}
    Point(INT x, INT y) : X(x), Y(y) {}
    INT X, Y;
};
struct PointF {
    PointF() : X(0), Y(0) {}
    PointF(REAL x, REAL y) : X(x), Y(y) {}
    REAL X, Y;
};
// Holds a size, not a right and bottom edge as RECT does: the span from x 10 to x 40 is X 10,
// Width 30.
struct Rect {
    Rect() : X(0), Y(0), Width(0), Height(0) {}
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
    INT X, Y, Width, Height;
};
struct RectF {
    RectF() : X(0), Y(0), Width(0), Height(0) {}
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
    REAL X, Y, Width, Height;
};

// Left without constructors so that the constexpr frame dimensions below can be brace-initialised.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
// Frame dimensions: the frames of an animation (time) or of a multi-page image (page).
constexpr GUID FrameDimensionTime{0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
constexpr GUID FrameDimensionPage{0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};

// The value follows the item in the buffer GetPropertyItem fills, so it lives only as long as that
// buffer. The number of entries is length divided by the size of the element type, not length
// itself.
struct PropertyItem {
    PROPID id;
    ULONG length; // bytes of value
    WORD type;
    void* value;
};
// A stored delay of 10 means 100 milliseconds, so multiply by 10 for a millisecond timer.
constexpr PROPID PropertyTagFrameDelay = 0x5100; // LONG per frame, hundredths of a second
constexpr PROPID PropertyTagLoopCount = 0x5101;  // SHORT
constexpr WORD PropertyTagTypeShort = 3;
constexpr WORD PropertyTagTypeLong = 4;

class ImageAttributes;
class Graphics;

// Copying is deleted because the pixels have a single owner; Clone is the way to get a second
// image. The destructor is virtual so that a Bitmap can be deleted through an Image pointer.
class Image {
public:
    explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // An image decoded from encoded bytes held in memory (a PNG resource, ...); the bytes are not kept.
    static Image* FromMemory(const void* data, std::size_t size);
    Image* Clone() const;

    UINT GetWidth() const;
    UINT GetHeight() const;
    Status GetLastStatus() const;

    // Walk the frames in this order: the dimension count, the list of that many GUIDs, the frame
    // count for one of them, then SelectActiveFrame.
    UINT GetFrameDimensionsCount() const;
    Status GetFrameDimensionsList(GUID* dimensionIDs, UINT count) const;
    UINT GetFrameCount(const GUID* dimensionID) const;
    // Changes the image itself, so everyone sharing this Image sees the newly selected frame.
    Status SelectActiveFrame(const GUID* dimensionID, UINT frameIndex);
    // Ask for this size first and allocate that many bytes; sizeof(PropertyItem) alone leaves no
    // room for the value.
    UINT GetPropertyItemSize(PROPID propId) const;
    // Fills buffer (of totalBufferSize bytes, from GetPropertyItemSize) with the item and its value after it.
    Status GetPropertyItem(PROPID propId, UINT totalBufferSize, PropertyItem* buffer) const;

    struct Impl;
    // The pointer is borrowed: the image keeps ownership, and it dangles once the image is
    // destroyed.
    Impl* GetImpl() const { return m_impl.get(); }

protected:
    Image();
    // Impl is incomplete here, so constructors and the destructor must be defined where it is
    // complete.
    std::unique_ptr<Impl> m_impl;
    // Mutable so that const queries can record a status as well.
    mutable Status m_lastStatus = Ok;
};

// Adds pixel access but no data members; its state is the Impl inherited from Image. The inherited
// FromMemory still returns an Image pointer.
class Bitmap : public Image {
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // A 32-bit GDI bitmap of the image composed over the background colour (alpha kept premultiplied).
    Status GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn);
    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
};

// A fill can ask any brush for its colour through GetBrushColor without knowing the concrete type;
// the interface carries one colour per brush, with no position.
class Brush {
public:
    virtual ~Brush() = default;
    virtual Color GetBrushColor() const = 0;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : m_color(color) {}
    Status GetColor(Color* color) const {
        if (!color)
            return InvalidParameter;
        *color = m_color;
        return Ok;
    }
    Status SetColor(const Color& color) {
        m_color = color;
        return Ok;
    }
    Color GetBrushColor() const override { return m_color; }

private:
    Color m_color;
};

class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f) : m_color(color), m_width(width) {}
    Status SetColor(const Color& color) {
        m_color = color;
        return Ok;
    }
    Status GetColor(Color* color) const {
        if (!color)
            return InvalidParameter;
        *color = m_color;
        return Ok;
    }
    // Stores the width as given, zero and negative included, and answers Ok.
    Status SetWidth(REAL width) {
        m_width = width;
        return Ok;
    }
    REAL GetWidth() const { return m_width; }

private:
    Color m_color;
    REAL m_width;
};

// Smoothing and interpolation belong to the object and start at their Default values, so set them
// on each new Graphics before drawing.
class Graphics {
public:
    // Draws into the bitmap selected into the DC, with the DC's origin and clipping.
    explicit Graphics(HDC hdc);
    // Draws into an image (a Bitmap); other images refuse (status WrongState).
    explicit Graphics(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    // The caller owns the result and must delete it. A construction failure shows in
    // GetLastStatus, not as a null pointer.
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }

    Status GetLastStatus() const { return m_status; }
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status Clear(const Color& color);

    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    // Keep all four numbers of one type: two INT and two REAL arguments match this overload and
    // the INT one equally well, and the call does not compile.
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, const Rect& destRect);
    // The source rectangle is scaled to fill destRect: a 16 by 16 source in a 32 by 32 destination
    // is doubled.
    Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                     const ImageAttributes* imageAttributes = nullptr, void* callback = nullptr,
                     void* callbackData = nullptr);
    Status DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit);

    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    // The curve passes through the points; tension 0 gives straight segments and larger values
    // bend more.
    Status DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);
    Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
    // Closes the figure, unlike DrawLines: three points give three sides here and two segments
    // there.
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    Status FillPolygon(const Brush* brush, const Point* points, INT count);
    Status FillPolygon(const Brush* brush, const PointF* points, INT count);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    // Takes the bounding box, not centre and radius: a circle of radius 10 around (50, 50) is 40,
    // 40, 20, 20.
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);

    // A separate type from Image::Impl, despite the shared name.
    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    Status m_status = Ok;
    SmoothingMode m_smoothing = SmoothingModeDefault;
    InterpolationMode m_interpolation = InterpolationModeDefault;
};

} // namespace Gdiplus
