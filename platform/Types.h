/*
 * Supplies Windows-style integer names, the packing of message parameters and colours, and the
 * geometry classes. The widths that message and structure layouts depend on are checked at compile
 * time. CPoint, CSize and CRect derive from the plain structs POINT, SIZE and RECT and add no
 * data, so they can be passed where the structs are expected. Subtracting two points gives a size,
 * and points or sizes shift a rectangle without resizing it. Intersection and union treat a
 * rectangle without area as empty and turn an empty result into all zeros.
 */
#pragma once

// The basic Windows-shaped types the program is written in, with their Windows widths:
// 32-bit types are 32 bits here too, the message parameters are pointer-sized, and text
// characters are UTF-16 (char16_t; wchar_t is 32-bit on this platform and is never used for text).

#include <cstddef>
#include <cstdint>

// An int, not bool: any non-zero value means true, so test against FALSE rather than for equality
// with TRUE.
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
// Not the built-in long, which is 64 bits on 64-bit Linux and would double the size of POINT, SIZE
// and RECT.
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::int16_t SHORT;
typedef std::uint16_t USHORT;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;

typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::uintptr_t DWORD_PTR;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void* HANDLE;
typedef void* LPVOID;
typedef const void* LPCVOID;

// Text characters and the pointer aliases (the program is built for Unicode: TCHAR is wide).
typedef char16_t WCHAR;
typedef char16_t TCHAR;
typedef const char16_t* LPCTSTR;
typedef char16_t* LPTSTR;
typedef const char16_t* LPCWSTR;
typedef char16_t* LPWSTR;
typedef const char* LPCSTR;
typedef char* LPSTR;

// Wide text literals: _T("abc") is u"abc".
#define _T(x) u##x
// Like _T, this pastes the prefix onto the argument as written, without expanding it first:
// TEXT(NAME) becomes the identifier uNAME, so the argument must be a literal.
#define TEXT(x) u##x

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(UINT) == 4, "32-bit types must be 32 bits");
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*),
              "message parameters are pointer-sized");

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Word and byte packing of message parameters and colours.
constexpr WORD LOWORD(std::uintptr_t l) {
    return static_cast<WORD>(l & 0xFFFF);
}
// Takes bits 16 to 31 and drops the rest of a 64-bit parameter: 0x12345678 gives 0x1234, and a
// sign-extended negative LPARAM still gives the right half.
constexpr WORD HIWORD(std::uintptr_t l) {
    return static_cast<WORD>((l >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(std::uintptr_t w) {
    return static_cast<BYTE>(w & 0xFF);
}
constexpr BYTE HIBYTE(std::uintptr_t w) {
    return static_cast<BYTE>((w >> 8) & 0xFF);
}
constexpr WORD MAKEWORD(std::uintptr_t lo, std::uintptr_t hi) {
    return static_cast<WORD>((lo & 0xFF) | ((hi & 0xFF) << 8));
}
// Each half is masked first, so a negative coordinate cannot spill into the other: MAKELONG(-1, 2)
// is 0x0002FFFF.
constexpr LONG MAKELONG(std::uintptr_t lo, std::uintptr_t hi) {
    return static_cast<LONG>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(std::uintptr_t lo, std::uintptr_t hi) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
// The step through DWORD stops sign extension. MAKELPARAM(0, 0x8000) has a negative LONG inside,
// yet the 64-bit result is 0x80000000 with its upper half zero.
constexpr LPARAM MAKELPARAM(std::uintptr_t lo, std::uintptr_t hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}

// Colours: 0x00BBGGRR.
typedef DWORD COLORREF;
// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. Channels are masked, not
// clamped, so 256 becomes 0.
constexpr COLORREF RGB(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Geometry. Rectangles follow the Windows rules: right and bottom are exclusive.
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// Field order matters: the non-const TopLeft and BottomRight of CRect view left/top and
// right/bottom as points.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

class CSize;
class CRect;

class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int initX, int initY) : POINT{initX, initY} {}
    constexpr CPoint(POINT pt) : POINT(pt) {}
    // Explicit, so a size turns into a position only where the caller spells it out.
    constexpr explicit CPoint(SIZE sz) : POINT{sz.cx, sz.cy} {}
    // A point packed in an LPARAM as two signed 16-bit halves (mouse messages).
    constexpr explicit CPoint(LPARAM packed)
        : POINT{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(packed))),
                static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(packed)))} {}

    void SetPoint(int X, int Y) {
        x = X;
        y = Y;
    }
    void Offset(int xOffset, int yOffset) {
        x += xOffset;
        y += yOffset;
    }
    void Offset(POINT pt) { Offset(pt.x, pt.y); }
    void Offset(SIZE sz) { Offset(sz.cx, sz.cy); }

    constexpr bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
    constexpr bool operator!=(POINT pt) const { return !(*this == pt); }
    void operator+=(SIZE sz) { Offset(sz); }
    void operator-=(SIZE sz) { Offset(-sz.cx, -sz.cy); }
    void operator+=(POINT pt) { Offset(pt); }
    void operator-=(POINT pt) { Offset(-pt.x, -pt.y); }
    constexpr CPoint operator+(SIZE sz) const { return CPoint(x + sz.cx, y + sz.cy); }
    constexpr CPoint operator-(SIZE sz) const { return CPoint(x - sz.cx, y - sz.cy); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
    constexpr CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
    inline CSize operator-(POINT pt) const;
};

class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    constexpr CSize(SIZE sz) : SIZE(sz) {}
    constexpr explicit CSize(POINT pt) : SIZE{pt.x, pt.y} {}

    void SetSize(int CX, int CY) {
        cx = CX;
        cy = CY;
    }
    constexpr bool operator==(SIZE sz) const { return cx == sz.cx && cy == sz.cy; }
    constexpr bool operator!=(SIZE sz) const { return !(*this == sz); }
    void operator+=(SIZE sz) {
        cx += sz.cx;
        cy += sz.cy;
    }
    void operator-=(SIZE sz) {
        cx -= sz.cx;
        cy -= sz.cy;
    }
    constexpr CSize operator+(SIZE sz) const { return CSize(cx + sz.cx, cy + sz.cy); }
    constexpr CSize operator-(SIZE sz) const { return CSize(cx - sz.cx, cy - sz.cy); }
    constexpr CSize operator-() const { return CSize(-cx, -cy); }
};

// Defined here, not in the class, because CSize must be complete before it can be returned by
// value.
inline CSize CPoint::operator-(POINT pt) const {
    return CSize(x - pt.x, y - pt.y);
}

class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& rc) : RECT(rc) {}
    // Null gives the zero rectangle here, whereas CopyRect leaves its target unchanged on null.
    CRect(LPCRECT prc) : RECT(prc ? *prc : RECT{0, 0, 0, 0}) {}
    // Right and bottom are computed as exclusive edges: point (10, 20) with size (30, 40) gives
    // (10, 20, 40, 60), whose Width() is 30 again.
    constexpr CRect(POINT pt, SIZE sz) : RECT{pt.x, pt.y, pt.x + sz.cx, pt.y + sz.cy} {}
    constexpr CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    // A live reference into the rectangle: assigning through it moves only the left and top edges,
    // so the size changes. Use MoveToXY to keep the size.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2.
    constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // These conversions let a CRect go straight to functions taking a rectangle pointer; the
    // pointer refers to this object and is valid only as long as it lives.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty when it has no area (width or height zero or negative).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom edges are outside the rectangle.
    constexpr bool PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }

    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT prc) {
        if (prc)
            *static_cast<RECT*>(this) = *prc;
    }
    // Compares edges exactly, so two empty rectangles with different edges are unequal. A null
    // pointer equals nothing.
    constexpr bool EqualRect(LPCRECT prc) const {
        return prc && left == prc->left && top == prc->top && right == prc->right && bottom == prc->bottom;
    }

    // Each side moves by the full amount, so the width grows by 2 * x: (10, 10, 20, 20) inflated
    // by (2, 3) is (8, 7, 22, 23).
    void InflateRect(int x, int y) {
        left -= x;
        top -= y;
        right += x;
        bottom += y;
    }
    void InflateRect(SIZE sz) { InflateRect(sz.cx, sz.cy); }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // The four members are read as separate amounts for each side, not as a rectangle's position.
    void InflateRect(LPCRECT prc) {
        if (prc)
            InflateRect(prc->left, prc->top, prc->right, prc->bottom);
    }
    // Nothing stops the edges from crossing: (10, 10, 20, 20) deflated by 6 becomes (16, 16, 14,
    // 14), which IsRectEmpty reports as empty. NormalizeRect would turn it back into a rectangle
    // with area.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE sz) { InflateRect(-sz.cx, -sz.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(LPCRECT prc) {
        if (prc)
            DeflateRect(prc->left, prc->top, prc->right, prc->bottom);
    }
    void OffsetRect(int x, int y) {
        left += x;
        top += y;
        right += x;
        bottom += y;
    }
    void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
    void OffsetRect(SIZE sz) { OffsetRect(sz.cx, sz.cy); }
    void MoveToX(int x) {
        // The right edge must be set first, since Width() still needs the old left. Moving edges
        // 10 and 30 to x = 50 gives right = 50 + 20 = 70, then left = 50. MoveToY depends on the
        // same order.
        right = x + Width();
        left = x;
    }
    void MoveToY(int y) {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y) {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT pt) { MoveToXY(pt.x, pt.y); }

    // Swaps the edges so that left <= right and top <= bottom.
    void NormalizeRect() {
        // The axes are handled independently, so a rectangle dragged out backwards in one
        // direction only has just that pair swapped.
        if (left > right) {
            LONG t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            LONG t = top;
            top = bottom;
            bottom = t;
        }
    }

    // The overlap of the two; an empty overlap sets all four to zero and returns FALSE.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) {
        if (!a || !b) {
            SetRectEmpty();
            return FALSE;
        }
        // Takes the larger left and top and the smaller right and bottom. (0, 0, 10, 10) with (5,
        // 5, 20, 20) gives (5, 5, 10, 10); with (10, 0, 20, 10) left and right are both 10, so
        // rectangles that merely touch do not overlap. Building the result in a local lets a or b
        // point to this object.
        CRect r(a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom);
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // The smallest rectangle holding both; empty rectangles are left out. Returns FALSE when the result is empty.
    BOOL UnionRect(LPCRECT a, LPCRECT b) {
        // A null pointer counts as an empty rectangle, so the copies further down only dereference
        // a pointer known to be non-null.
        bool aEmpty = !a || CRect(*a).IsRectEmpty();
        bool bEmpty = !b || CRect(*b).IsRectEmpty();
        if (aEmpty && bEmpty) {
            SetRectEmpty();
            return FALSE;
        }
        // Without these cases an empty rectangle's position would stretch the result: (0, 0, 0, 0)
        // with (5, 5, 10, 10) must stay (5, 5, 10, 10), not become (0, 0, 10, 10).
        if (aEmpty) {
            *this = *b;
            return TRUE;
        }
        if (bEmpty) {
            *this = *a;
            return TRUE;
        }
        // All four arguments are worked out before SetRect writes an edge, so a or b may be this
        // object, as in operator|=. The result also covers any gap between the two.
        SetRect(a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom);
        return TRUE;
    }

    constexpr bool operator==(const RECT& rc) const { return EqualRect(&rc); }
    constexpr bool operator!=(const RECT& rc) const { return !EqualRect(&rc); }
    void operator+=(POINT pt) { OffsetRect(pt); }
    void operator+=(SIZE sz) { OffsetRect(sz); }
    void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
    void operator-=(SIZE sz) { OffsetRect(-sz.cx, -sz.cy); }
    // This object is both a source and the target; the BOOL result is dropped, so call IsRectEmpty
    // afterwards to learn whether anything overlapped.
    void operator&=(const RECT& rc) { IntersectRect(this, &rc); }
    void operator|=(const RECT& rc) { UnionRect(this, &rc); }
    CRect operator+(POINT pt) const {
        CRect r(*this);
        r.OffsetRect(pt);
        return r;
    }
    CRect operator-(POINT pt) const {
        CRect r(*this);
        r.OffsetRect(-pt.x, -pt.y);
        return r;
    }
    CRect operator+(SIZE sz) const {
        CRect r(*this);
        r.OffsetRect(sz);
        return r;
    }
    CRect operator-(SIZE sz) const {
        CRect r(*this);
        r.OffsetRect(-sz.cx, -sz.cy);
        return r;
    }
    CRect operator&(const RECT& rc) const {
        CRect r;
        r.IntersectRect(this, &rc);
        return r;
    }
    CRect operator|(const RECT& rc) const {
        CRect r;
        r.UnionRect(this, &rc);
        return r;
    }
};
