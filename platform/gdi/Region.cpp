// Regions: disjoint rectangle lists, combined through Qt's region arithmetic.

#include <algorithm>
#include <cstdlib>

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include "platform/gdi/GdiInternal.h"

namespace gdi {

namespace {

// Keeps a region as a list of rectangles whose right and bottom edges lie outside it; an empty
// list is the empty region. Plain rectangles are stored directly, while ellipses, rounded
// rectangles and polygons become painter paths that Qt breaks into rectangles. Combining goes
// through QRegion unless an intersection has a simple answer. CRgn's methods work on the data
// behind the object, and the handle functions register new data or find the CRgn and call its
// method. Lists must stay disjoint and in Qt's order, since setRects takes them as they are.
QRegion ToQ(const std::vector<RECT>& rects) {
    QRegion r;
    if (rects.empty())
        return r;
    std::vector<QRect> q;
    q.reserve(rects.size());
    for (const RECT& rc : rects)
        q.emplace_back(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    r.setRects(q.data(), static_cast<int>(q.size()));
    return r;
}

// The far edges are computed from the width and height because QRect::right() and bottom() name
// the last pixel inside: for 10 pixels from 0 they give 9, where RECT needs 10.
std::vector<RECT> FromQ(const QRegion& r) {
    std::vector<RECT> out;
    out.reserve(static_cast<std::size_t>(r.rectCount()));
    for (const QRect& q : r)
        out.push_back(RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()});
    return out;
}

// Curved and polygonal regions are built scan line by scan line: their coordinates are kept within a range
// far beyond any screen so that a wild value cannot make that take forever.
constexpr int kShapeLimit = 1 << 14;
// The limit is 16384 either way, so 100000 becomes 16384, and a clamped shape is at most 32768
// wide.
int ShapeCoord(int v) {
    return std::clamp(v, -kShapeLimit, kShapeLimit);
}

// Accepts the two corners in any order: (10, 5) and (2, 20) give left 2, top 5, right 10, bottom
// 20.
RECT Normalized(int x1, int y1, int x2, int y2) {
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// A filled path as pixels, sampled at pixel centres (non-anti-aliased).
std::vector<RECT> FromPath(const QPainterPath& path) {
    // Polygon points are rounded to whole pixels before filling, and the pieces are united so that
    // the resulting list is disjoint even where they touch or overlap.
    QRegion r;
    const QList<QPolygonF> polys = path.toFillPolygons();
    for (const QPolygonF& poly : polys)
        r = r.united(QRegion(poly.toPolygon(), path.fillRule()));
    return FromQ(r);
}

} // namespace

namespace {

// The intersections that need no region arithmetic (a paint's clip within its bitmap, a clip narrowed by a
// rectangle around it), answered as Qt's arithmetic answers them; false for the others.
bool IntersectPlainly(const std::vector<RECT>& a, const std::vector<RECT>& b, std::vector<RECT>& out) {
    // Settled first because RegionBox answers 0, 0, 0, 0 for an empty list, which the cover tests
    // below would take for a real box.
    if (a.empty() || b.empty()) {
        out.clear();
        return true;
    }
    // A rectangle around the whole of the other region cuts nothing off: 0 to 100 over a region
    // within 10 to 50 returns that region's list unchanged.
    if (b.size() == 1 && Covers(b.front(), RegionBox(a))) {
        out = a;
        return true;
    }
    if (a.size() == 1 && Covers(a.front(), RegionBox(b))) {
        out = b;
        return true;
    }
    if (a.size() == 1 && b.size() == 1) {
        // Two rectangles meet in one rectangle or not at all; RegionFromRect turns a result
        // without area into the empty list.
        out = RegionFromRect(Intersect(a.front(), b.front()));
        return true;
    }
    return false;
}

} // namespace

std::vector<RECT> RegionCombine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
    std::vector<RECT> plain;
    if (mode == RGN_AND && IntersectPlainly(a, b, plain))
        return plain;
    QRegion qa = ToQ(a), qb = ToQ(b);
    switch (mode) {
    case RGN_AND:
        return FromQ(qa.intersected(qb));
    case RGN_OR:
        return FromQ(qa.united(qb));
    case RGN_XOR:
        return FromQ(qa.xored(qb));
    case RGN_DIFF:
        return FromQ(qa.subtracted(qb));
    // RGN_COPY also ends up here, and returning the first region is the right answer for it.
    default:
        return a;
    }
}

// A rectangle without area gives an empty list, so emptiness can be tested by the list alone.
// Swapped edges count as empty too, which is why the creating functions call Normalized first.
std::vector<RECT> RegionFromRect(const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return {r};
}

// Every rectangle moves by the same amount, so the list stays disjoint and in order and needs no
// pass through Qt.
std::vector<RECT> RegionOffset(const std::vector<RECT>& a, int dx, int dy) {
    std::vector<RECT> out(a);
    for (RECT& r : out) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    return out;
}

RECT RegionBox(const std::vector<RECT>& a) {
    if (a.empty())
        return RECT{0, 0, 0, 0};
    RECT box = a.front();
    for (const RECT& r : a) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

// Relies on lists holding no rectangles without area: one such entry would make an empty region
// count as simple.
int RegionType(const std::vector<RECT>& a) {
    if (a.empty())
        return NULLREGION;
    return a.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool RegionContains(const std::vector<RECT>& a, int x, int y) {
    // Left and top edges are inside, right and bottom are not: a rectangle from 0 to 10 holds 9
    // but not 10, so neighbours never share a point.
    for (const RECT& r : a)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

std::vector<RECT> RegionEllipse(const RECT& r) {
    // The coordinates are clamped before the size test, so an ellipse entirely past the limit, say
    // from 20000 to 30000, shrinks to zero width and gives an empty region.
    RECT box{ShapeCoord(r.left), ShapeCoord(r.top), ShapeCoord(r.right), ShapeCoord(r.bottom)};
    if (box.right - box.left < 1 || box.bottom - box.top < 1)
        return {};
    QPainterPath path;
    path.addEllipse(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
    return FromPath(path);
}

} // namespace gdi

using namespace gdi;

namespace {

std::shared_ptr<RegionData> RgnOf(const CRgn* r) {
    return DataOf<RegionData>(r, OBJ_REGION);
}

std::shared_ptr<RegionData> NewRegion(std::vector<RECT> rects) {
    auto d = std::make_shared<RegionData>();
    d->rects = std::move(rects);
    return d;
}

// The corner sizes w and h are full ellipse diameters, while Qt takes radii: a w of 10 becomes
// 5.0. A negative size counts as its absolute value.
std::vector<RECT> RoundRectRects(int x1, int y1, int x2, int y2, int w, int h) {
    RECT box = Normalized(ShapeCoord(x1), ShapeCoord(y1), ShapeCoord(x2), ShapeCoord(y2));
    w = ShapeCoord(w);
    h = ShapeCoord(h);
    if (box.right - box.left < 1 || box.bottom - box.top < 1)
        return {};
    QPainterPath path;
    path.addRoundedRect(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top), std::abs(w) / 2.0,
                        std::abs(h) / 2.0);
    return FromPath(path);
}

std::vector<RECT> PolygonRects(const POINT* pts, const INT* counts, int nPolys, int mode) {
    QPainterPath path;
    // Any mode but WINDING fills by the odd-even rule, under which a polygon inside another leaves
    // a hole.
    path.setFillRule(mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    int k = 0;
    for (int p = 0; p < nPolys; ++p) {
        // A polygon of fewer than two points is left out, but its points are still stepped over so
        // that the next one starts at the right place: counts of 3, 1 and 4 put the third polygon
        // at point 4. A negative count steps over none.
        if (counts[p] < 2) {
            k += std::max(counts[p], 0);
            continue;
        }
        QPolygonF poly;
        for (int i = 0; i < counts[p]; ++i, ++k)
            poly << QPointF(ShapeCoord(pts[k].x), ShapeCoord(pts[k].y));
        // Repeating the first point closes the outline.
        poly << poly.front();
        path.addPolygon(poly);
    }
    return FromPath(path);
}

} // namespace

// An empty rectangle still succeeds and gives the object an empty region.
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
    SetData(NewRegion(RegionFromRect(Normalized(x1, y1, x2, y2))));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    SetData(NewRegion(RegionEllipse(Normalized(x1, y1, x2, y2))));
    return TRUE;
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT r) {
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
    SetData(NewRegion(RoundRectRects(x1, y1, x2, y2, x3, y3)));
    return TRUE;
}

// Bad arguments return before SetData, so a failed call leaves the object's region as it was.
BOOL CRgn::CreatePolygonRgn(const POINT* lpPoints, int nCount, int nPolyFillMode) {
    if (!lpPoints || nCount < 2)
        return FALSE;
    INT counts[1] = {nCount};
    SetData(NewRegion(PolygonRects(lpPoints, counts, 1, nPolyFillMode)));
    return TRUE;
}

// The point array must hold the sum of the positive counts. A polygon with too few points is
// skipped and doesn't fail the call.
BOOL CRgn::CreatePolyPolygonRgn(const POINT* lpPoints, const INT* lpPolyCounts, int nCount, int nPolyFillMode) {
    if (!lpPoints || !lpPolyCounts || nCount < 1)
        return FALSE;
    SetData(NewRegion(PolygonRects(lpPoints, lpPolyCounts, nCount, nPolyFillMode)));
    return TRUE;
}

// The result goes into a region this object must already have; without one the call fails and
// creates nothing.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    auto self = RgnOf(this);
    auto a = RgnOf(pRgn1);
    if (!self || !a)
        return RGN_ERROR;
    // Copying is handled before the second region is looked up, since CopyRgn passes null for it.
    if (nCombineMode == RGN_COPY) {
        self->rects = a->rects;
        return RegionType(self->rects);
    }
    auto b = RgnOf(pRgn2);
    // The range test relies on the modes from RGN_AND to RGN_DIFF being consecutive; it keeps
    // unknown modes from reaching RegionCombine, which would return the first region.
    if (!b || nCombineMode < RGN_AND || nCombineMode > RGN_DIFF)
        return RGN_ERROR;
    // The combined list is complete before it is assigned, so this region may also be one of the
    // sources.
    self->rects = RegionCombine(a->rects, b->rects, nCombineMode);
    return RegionType(self->rects);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc) {
    return CombineRgn(pRgnSrc, nullptr, RGN_COPY);
}

// Two empty regions are equal, but a missing region on either side gives FALSE, even when both are
// missing.
BOOL CRgn::EqualRgn(const CRgn* pRgn) const {
    auto a = RgnOf(this), b = RgnOf(pRgn);
    if (!a || !b)
        return FALSE;
    return ToQ(a->rects) == ToQ(b->rects);
}

int CRgn::OffsetRgn(int x, int y) {
    auto d = RgnOf(this);
    if (!d)
        return RGN_ERROR;
    d->rects = RegionOffset(d->rects, x, y);
    return RegionType(d->rects);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    auto d = RgnOf(this);
    return d && RegionContains(d->rects, x, y);
}

BOOL CRgn::RectInRegion(LPCRECT lpRect) const {
    auto d = RgnOf(this);
    if (!d || !lpRect)
        return FALSE;
    // The edges may come swapped. Rectangles that only touch don't count as overlapping: 10 to 20
    // misses a region that ends at 10.
    RECT r = Normalized(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    for (const RECT& q : d->rects)
        if (q.left < r.right && r.left < q.right && q.top < r.bottom && r.top < q.bottom)
            return TRUE;
    return FALSE;
}

// An empty region fills in 0, 0, 0, 0 and returns NULLREGION; RGN_ERROR leaves the caller's
// rectangle untouched.
int CRgn::GetRgnBox(LPRECT lpRect) const {
    auto d = RgnOf(this);
    if (!d || !lpRect)
        return RGN_ERROR;
    *lpRect = RegionBox(d->rects);
    return RegionType(d->rects);
}

// Replaces the list within the existing data, where CreateRectRgn sets new data; without a region
// it does nothing.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
    if (auto d = RgnOf(this))
        d->rects = RegionFromRect(Normalized(x1, y1, x2, y2));
}

// Returns a copy, and an empty list both for an empty region and for none at all.
std::vector<RECT> CRgn::GetRects() const {
    auto d = RgnOf(this);
    return d ? d->rects : std::vector<RECT>();
}

CRgn* CRgn::FromHandle(HRGN hRgn) {
    return static_cast<CRgn*>(WrapperOf(LookupAs<RegionData>(hRgn, OBJ_REGION)));
}

// An empty rectangle is registered as well, as a region with no rectangles.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    return static_cast<HRGN>(Register(NewRegion(RegionFromRect(Normalized(x1, y1, x2, y2)))));
}

HRGN CreateRectRgnIndirect(LPCRECT r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    return static_cast<HRGN>(Register(NewRegion(RegionEllipse(Normalized(x1, y1, x2, y2)))));
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    return static_cast<HRGN>(Register(NewRegion(RoundRectRects(x1, y1, x2, y2, w, h))));
}

HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) {
    if (!pptl || cPoint < 2)
        return nullptr;
    INT counts[1] = {cPoint};
    return static_cast<HRGN>(Register(NewRegion(PolygonRects(pptl, counts, 1, iMode))));
}

// The destination must already exist. The second source isn't checked here, because RGN_COPY does
// without it and the method tests it for the other modes.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    CRgn* dst = CRgn::FromHandle(hrgnDst);
    return dst ? dst->CombineRgn(CRgn::FromHandle(hrgnSrc1), CRgn::FromHandle(hrgnSrc2), iMode) : RGN_ERROR;
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
    CRgn* r = CRgn::FromHandle(hrgn);
    return r ? r->PtInRegion(x, y) : FALSE;
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
    CRgn* r = CRgn::FromHandle(hrgn);
    return r ? r->GetRgnBox(lprc) : RGN_ERROR;
}

int OffsetRgn(HRGN hrgn, int x, int y) {
    CRgn* r = CRgn::FromHandle(hrgn);
    return r ? r->OffsetRgn(x, y) : RGN_ERROR;
}
