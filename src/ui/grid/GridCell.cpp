/*
 * Measures, draws and edits the cells of a grid. A cell leaves format, font and margin to the
 * grid's default cell until it gets its own, and Draw works through background, border lines,
 * images and text in that order, because each step narrows or recolours what the next one uses.
 * Text sizes are kept per cell and count while the cell's round equals a class-wide round, so
 * setters that change the size must drop them. Mouse handlers just change a small state number
 * that Draw turns into a picture frame. Editing hands over to a separate window that the cell
 * knows by its handle. Font objects and picture colours sit in static tables without locks, so the
 * code belongs on one thread.
 */
#include "ui/grid/GridCell.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/BitmapHelpers.h"
#include "core/ColorManager.h"
#include "platform/Locale.h"
#include "platform/WindowDC.h"
#include "tradectrl/TypedNumber.h"
#include "ui/grid/GridCtrl.h"
#include "ui/grid/InPlaceEdit.h"
#include "ui/skin/NumSpinCtrl.h"

namespace {

constexpr COLORREF kMagenta = 0xFF00FF;
// COLORREF holds blue in the high byte and red in the low one, so this is red 0xD5, green 0x87,
// blue 0x13: an orange.
constexpr COLORREF kSortArrowColour = 0x1387D5;
// In COLORREF order these are green, red and yellow. DrawMark uses the mark colour as the index
// and takes white for 3 and above.
constexpr COLORREF kMarkColours[] = {0x00FF00, 0x0000FF, 0x00FFFF};

// The font objects of cells with a font of their own, shared by every cell with the same description so
// that painting does not create a font per cell. A cell holds its font object from SetFont on, so one dropped
// from here lives on while a cell uses it.
std::shared_ptr<CFont> SharedFontFor(const LOGFONTW& lf) {
    // The key is raw bytes: five LONGs from lfHeight to lfWeight, the eight single-byte fields
    // from lfItalic on, then the face name up to its terminator. Leftover characters behind the
    // terminator therefore do not make two equal fonts look different.
    static std::map<std::string, std::shared_ptr<CFont>> s_fonts;
    std::string key(reinterpret_cast<const char*>(&lf.lfHeight), sizeof(LONG) * 5);
    key.append(reinterpret_cast<const char*>(&lf.lfItalic), 8);
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i)
        key.append(reinterpret_cast<const char*>(&lf.lfFaceName[i]), sizeof(lf.lfFaceName[i]));
    auto it = s_fonts.find(key);
    if (it != s_fonts.end())
        return it->second;
    // Clearing drops the table's references, not the fonts that cells still hold. A description
    // asked for again afterwards gets a new object, so equal descriptions need not share one
    // pointer for ever.
    if (s_fonts.size() >= 64) // a grid uses a handful; a runaway caller must not grow this without end
        s_fonts.clear();
    auto font = std::make_shared<CFont>();
    font->CreateFontIndirect(&lf);
    s_fonts.emplace(std::move(key), font);
    return font;
}

CSize BitmapSize(CBitmap* pBitmap) {
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return CSize(0, 0);
    return CSize(pBitmap->GetWidth(), pBitmap->GetHeight());
}

// The colour of a header picture that a heading must read against: of the rows above its bottom one (the edge line,
// which the borders draw over), the lightest pixel of a dark picture or the darkest of a light one. Black for a
// picture without pixels.
COLORREF MeasureHardestFill(CBitmap* pBitmap) {
    const CSize size = BitmapSize(pBitmap);
    // A picture of one row has no edge line to leave out, so its single row is measured; one of 20
    // rows is measured over the top 19.
    const int rows = size.cy > 1 ? size.cy - 1 : size.cy;
    if (size.cx <= 0 || rows <= 0)
        return 0;
    // The buffer has room for the full height at four bytes a pixel, because the call copies whole
    // bitmaps; the loop below then stops before the bottom row. The words are read as 32-bit
    // pixels with red in bits 16 to 23, so the picture has to be of that depth.
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(size.cx) * size.cy);
    pBitmap->GetBitmapBits(static_cast<DWORD>(bits.size() * sizeof(std::uint32_t)), bits.data());
    // Order by green-weighted brightness; exact luminance is left to the contrast rule.
    const auto brightness = [](COLORREF c) { return 2 * GetRValue(c) + 7 * GetGValue(c) + GetBValue(c); };
    COLORREF lightest = 0, darkest = 0;
    long long sum = 0;
    // The start values lie outside the range of brightness, 0 to 2550, so the first pixel replaces
    // both.
    int lightMax = -1, darkMin = 0x7FFFFFFF;
    for (std::size_t i = 0; i < static_cast<std::size_t>(size.cx) * rows; ++i) {
        const std::uint32_t argb = bits[i];
        const COLORREF c = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
        const int b = brightness(c);
        sum += b;
        if (b > lightMax) {
            lightMax = b;
            lightest = c;
        }
        if (b < darkMin) {
            darkMin = b;
            darkest = c;
        }
    }
    const long long pixels = static_cast<long long>(size.cx) * rows;
    // The weights add up to 10, so 10 * 128 is the middle of the scale. A picture of plain grey
    // 100 averages 1000 and counts as dark, giving its lightest pixel; grey 200 averages 2000 and
    // gives its darkest.
    return sum / pixels < 10 * 128 ? lightest : darkest;
}

// MeasureHardestFill, measured once per picture: every header cell of every paint asks, and a grid has one picture
// (or a few). Interface thread only.
COLORREF HardestFillOf(CBitmap* pBitmap) {
    // Size is compared as well as the handle because GDI reuses handle values: a new bitmap of
    // another size under an old handle is measured afresh.
    struct Measured {
        HGDIOBJ handle;
        CSize size;
        COLORREF fill;
    };
    static std::vector<Measured> s_measured;
    const HGDIOBJ handle = pBitmap->GetSafeHandle();
    const CSize size = BitmapSize(pBitmap);
    for (const Measured& m : s_measured)
        if (m.handle == handle && m.size == size)
            return m.fill;
    const COLORREF fill = MeasureHardestFill(pBitmap);
    // At eight entries the oldest makes room, which keeps the linear search short and the table
    // bounded.
    if (s_measured.size() >= 8)
        s_measured.erase(s_measured.begin());
    s_measured.push_back({handle, size, fill});
    return fill;
}

// Covers one pixel more to the right and below, the column and row on which Draw puts a fixed
// cell's lines, so no strip of old background stays between neighbouring cells.
void FillGrown(CDC* pDC, const CRect& rect, COLORREF clr) {
    CRect r(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    pDC->FillSolidRect(&r, clr);
}

} // namespace

// ---- CGridCellBase ----

std::uint64_t CGridCellBase::s_nMeasureRound = 1;

CGridCellBase::CGridCellBase() = default;
CGridCellBase::~CGridCellBase() = default;

// Writes the fields directly instead of through SetState, so the kept text size has to be dropped
// by hand first. Bitmaps are merely forgotten, not deleted: the cell does not own them. A mark
// colour of -1 means no mark, and highlight starts switched on.
void CGridCellBase::ResetBase() {
    ForgetTextExtent();
    m_nState = 0;
    m_nFlashMark = 0;
    m_nChangeMark = 0;
    m_nMouseState = 0;
    m_nCheckIcon = 0;
    m_nCheckDisabled = 0;
    m_nTag = 0;
    m_nMarkColour = -1;
    m_pPicture = nullptr;
    m_pBackBitmap = nullptr;
    m_nPictureCentred = 0;
    m_nHighlight = 1;
    m_pIcon = nullptr;
    m_bIconFirst = 1;
    m_pButtonImage = nullptr;
    m_bButtonImageAlpha = 0;
    m_strNote.Empty();
    m_nCheckImageTag = 0;
    m_pCheckImage = nullptr;
    m_nCheckImageFrames = 0;
    m_nCheckImageVertical = 1;
    m_nChecked = 0;
    m_nSplitOn = 0;
    m_strSplitSeparator.Empty();
    m_crSplit[0] = m_crSplit[1] = 0;
    m_nSplitFormat[0] = m_nSplitFormat[1] = 0x8024;
}

void CGridCellBase::Reset() {
    ResetBase();
}

// The exclusive-or leaves just the bits that change, so selecting or focusing a cell keeps its
// measured size while turning it into a fixed cell drops it.
void CGridCellBase::SetState(DWORD nState) {
    // Fixed cells measure with their own default cell.
    if ((nState ^ m_nState) & (GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL))
        ForgetTextExtent();
    m_nState = nState;
}

// Goes through SetState so that a change of a fixed bit also drops the kept text size.
void CGridCellBase::ModifyState(DWORD nBits, BOOL bSet) {
    SetState(bSet ? (GetState() | nBits) : (GetState() & ~nBits));
}

// Keeps the pointer, so the bitmap must outlive its use by the cell. A frame count of 0 or less
// makes Draw ignore the image, which also keeps the count from being a zero divisor there.
void CGridCellBase::SetCheckImage(int nTag, CBitmap* pBitmap, int nFrames, int nVertical) {
    m_nCheckImageTag = nTag;
    m_pCheckImage = pBitmap;
    m_nCheckImageFrames = nFrames;
    m_nCheckImageVertical = nVertical;
}

// Switches the cell to two-part text, which Draw cuts at the first separator. A null or empty
// separator cuts nothing: the whole text goes to the left part.
void CGridCellBase::SetSplitText(LPCTSTR lpszSeparator, COLORREF crLeft, COLORREF crRight, UINT nLeftFormat,
                                 UINT nRightFormat) {
    m_nSplitOn = 1;
    m_strSplitSeparator = lpszSeparator ? lpszSeparator : u"";
    m_crSplit[0] = crLeft;
    m_crSplit[1] = crRight;
    m_nSplitFormat[0] = nLeftFormat;
    m_nSplitFormat[1] = nRightFormat;
}

void CGridCellBase::GetSplitColours(COLORREF& crLeft, COLORREF& crRight) const {
    crLeft = m_crSplit[0];
    crRight = m_crSplit[1];
}

void CGridCellBase::GetSplitFormats(UINT& nLeft, UINT& nRight) const {
    nLeft = m_nSplitFormat[0];
    nRight = m_nSplitFormat[1];
}

void CGridCellBase::SetIcon(CBitmap* pIcon, BOOL bIconFirst) {
    m_pIcon = pIcon;
    m_bIconFirst = bIconFirst ? 1 : 0;
}

void CGridCellBase::SetPicture(CBitmap* pPicture, BOOL bCentred) {
    m_pPicture = pPicture;
    m_nPictureCentred = bCentred ? 1 : 0;
}

// The second argument is ignored and the alpha flag stays as it was. The four-state flag lives in
// the state word, so a later SetState with a complete value can clear it.
void CGridCellBase::SetButtonImage(CBitmap* pImage, BOOL, BOOL bFourState) {
    m_pButtonImage = pImage;
    ModifyState(GVIS_FOURSTATE, bFourState);
}

// This getter and the three after it answer for a cell without a value of its own by asking the
// grid's default cell. Outside a grid they give 0 or null, and callers have to cope with that.
DWORD CGridCellBase::GetFormat() const {
    const CGridDefaultCell* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetFormat() : 0;
}

const LOGFONTW* CGridCellBase::GetFont() const {
    const CGridDefaultCell* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetFont() : nullptr;
}

CFont* CGridCellBase::GetFontObject() const {
    const CGridDefaultCell* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetFontObject() : nullptr;
}

UINT CGridCellBase::GetMargin() const {
    const CGridDefaultCell* pDefault = GetDefaultCell();
    return pDefault ? pDefault->GetMargin() : 0;
}

// The grid has separate default cells for fixed rows and columns, chosen by this cell's state
// bits. Changing those bits can therefore change format, font and margin at one stroke.
CGridDefaultCell* CGridCellBase::GetDefaultCell() const {
    CGridCtrl* pGrid = GetGrid();
    if (!pGrid)
        return nullptr;
    return pGrid->GetDefaultCell(IsFixedRow(), IsFixedCol());
}

// State 2 is set by OnClickDown and ends with OnClick or when the pointer enters or leaves. The
// optional value is zeroed on every call.
BOOL CGridCellBase::IsPressed(DWORD* pValue) const {
    if (pValue)
        *pValue = 0;
    return m_nMouseState == 2;
}

// The grid goes first because CGridCell's SetData reports to the grid the cell then belongs to.
// Format and margin are read as they take effect, so a value the source inherits becomes this
// cell's own and no longer follows the default cell. Pictures, icons, marks and split text are not
// copied.
void CGridCellBase::CopyFrom(const CGridCellBase& cell) {
    SetGrid(cell.GetGrid());
    SetText(cell.GetText());
    SetImage(cell.GetImage());
    SetData(cell.GetData());
    SetState(cell.GetState());
    SetFormat(cell.GetFormat());
    SetTextClr(cell.GetTextClr());
    SetBackClr(cell.GetBackClr());
    SetSelBackClr(cell.GetSelBackClr());
    SetMargin(cell.GetMargin());
    if (!cell.IsDefaultFont())
        SetFont(cell.GetFont());
}

// Moves the left edge past an image from the grid's list, so text starts behind it. With a margin
// of 3 and an image 16 wide the edge moves 3 + 16 + 1 = 20 pixels. Without a grid, list or valid
// image the rectangle stays as it is.
BOOL CGridCellBase::GetTextRect(LPRECT pRect) {
    CGridCtrl* pGrid = GetGrid();
    if (pGrid && GetImage() >= 0) {
        CImageList* pImageList = pGrid->GetImageList();
        IMAGEINFO info{};
        if (pImageList && pImageList->GetImageInfo(GetImage(), &info))
            pRect->left += static_cast<LONG>(GetMargin()) + (info.rcImage.right - info.rcImage.left) + 1;
    }
    return TRUE;
}

CSize CGridCellBase::GetTextExtent(LPCTSTR lpszText, CDC* pDC) {
    CGridCtrl* pGrid = GetGrid();
    const CGridDefaultCell* pDefault = GetDefaultCell();
    const bool bHasText = lpszText && lpszText[0];
    CDC* pWindowDC = nullptr;
    // A window DC is borrowed just when there is text to measure and no DC came in; it is given
    // back at the end. With no DC at all the default cell's standard size stands in for a
    // measurement.
    if (!pDC && bHasText && pGrid && pGrid->GetSafeHwnd())
        pDC = pWindowDC = pGrid->GetDC();
    if (!pDC) {
        if (!pDefault)
            return CSize(0, 0);
        return CSize(pDefault->GetWidth(), pDefault->GetHeight());
    }
    CFont* pOldFont = nullptr;
    if (CFont* pFont = GetFontObject())
        pOldFont = pDC->SelectObject(pFont);
    const int nMargin = static_cast<int>(GetMargin());
    const DWORD nFormat = GetFormat();
    CSize size;
    if ((nFormat & DT_WORDBREAK) && !(nFormat & DT_SINGLELINE)) {
        const CString text(lpszText ? lpszText : u"");
        int nWidest = 0;
        int nStart = 0;
        // The test includes the length itself so that empty text and an empty last line each get a
        // pass. For "ab\n", of length 3, the second pass starts at 3, measures nothing and leaves
        // nStart at 4.
        while (nStart <= text.GetLength()) {
            int nEnd = text.Find(u'\n', nStart);
            if (nEnd < 0)
                nEnd = text.GetLength();
            nWidest = std::max(nWidest, static_cast<int>(pDC->GetTextExtent(text.Mid(nStart, nEnd - nStart)).cx));
            nStart = nEnd + 1;
        }
        // DT_CALCRECT wraps at the width it is given, so the rectangle starts at the widest line
        // plus one pixel: height then comes from the text's own line breaks and not from wrapping.
        CRect rect(0, 0, nWidest + 1, 0);
        pDC->DrawText(text, &rect, nFormat | DT_CALCRECT);
        size = CSize(rect.Width(), rect.Height());
    } else {
        size = pDC->GetTextExtent(lpszText ? lpszText : u"", -1); // measured in place: no copy per cell
    }
    // The old font goes back before the DC is released or returned to its owner, and while the
    // cell's font still exists.
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    size.cx += 2 * nMargin;
    size.cy += IsFixedRow() ? 2 * nMargin : nMargin;
    const LOGFONTW* plf = GetFont();
    // Escapement counts tenths of a degree, so 900 and -900 are text turned upright and the sides
    // swap. Text of 60 by 12 with margin 3 in a fixed row is first 66 by 18, then 18 by 66 + 12 =
    // 78.
    if (plf && (plf->lfEscapement == 900 || plf->lfEscapement == -900))
        size = CSize(size.cy, size.cx + 4 * nMargin);
    if (pWindowDC)
        pGrid->ReleaseDC(pWindowDC);
    return size;
}

CSize CGridCellBase::TextExtentOfCell(CDC* pDC) {
    // Kept only for a DC that measures in pixels (a scaled DC measures otherwise), and only when measured in a font
    // of the cell's (else the DC's own font measured it).
    const bool bKeep = pDC && pDC->GetMapMode() == MM_TEXT;
    // The kept size counts while its round equals the class-wide round, so moving that one number
    // on voids the sizes of all cells without visiting them.
    if (bKeep && m_nTextExtentRound == s_nMeasureRound)
        return m_sizeText;
    const CSize size = GetTextExtent(GetText(), pDC);
    const CFont* pFont = bKeep ? GetFontObject() : nullptr;
    if (pFont && pFont->GetSafeHandle()) {
        m_sizeText = size;
        m_nTextExtentRound = s_nMeasureRound;
    }
    return size;
}

// Gives the width without touching a DC when the kept size still holds. The exact type is tested
// because a derived cell may measure itself in another way, and an image would add width that is
// not kept. On false cx is untouched and the caller has to measure.
bool CGridCellBase::KeptCellWidth(int& cx) const {
    if (m_nTextExtentRound != s_nMeasureRound || typeid(*this) != typeid(CGridCell) || GetImage() >= 0)
        return false;
    cx = m_sizeText.cx + (IsFixed() ? 2 : 1); // as GetCellExtent adds
    return true;
}

CSize CGridCellBase::GetCellExtent(CDC* pDC) {
    CSize size = TextExtentOfCell(pDC);
    CGridCtrl* pGrid = GetGrid();
    if (pGrid && GetImage() >= 0) {
        IMAGEINFO info{};
        CImageList* pImageList = pGrid->GetImageList();
        if (pImageList && pImageList->GetImageInfo(GetImage(), &info)) {
            const int nMargin = static_cast<int>(GetMargin());
            const int w = info.rcImage.right - info.rcImage.left;
            const int h = info.rcImage.bottom - info.rcImage.top;
            // A margin separates text and image, but only if there is text, that is, more width
            // than the two margins. Text of 20 with margin 3 is 26; an image of 16 makes it 26 +
            // 16 + 3 = 45.
            size.cx += w + (size.cx > 2 * nMargin ? nMargin : 0);
            size.cy = std::max(static_cast<int>(size.cy), h + 2 * nMargin);
        }
    }
    // KeptCellWidth repeats these additions for the width, one pixel for a cell and two for a
    // fixed one. Change both together, or column widths will depend on whether a size happened to
    // be kept.
    size.cx += 1;
    size.cy += 1;
    if (IsFixed()) {
        size.cx += 1;
        size.cy += 1;
    }
    return size;
}

// The mouse state is 0 for idle, 1 for the pointer over the cell and 2 for pressed; Draw uses it
// as the frame number of a button image.
void CGridCellBase::OnMouseOver(CWnd* pGridWnd, const CRect* pRect, int) {
    m_nMouseState = 1;
    if (pGridWnd && pRect)
        pGridWnd->InvalidateRect(pRect, TRUE);
}

void CGridCellBase::OnMouseLeave(CWnd* pGridWnd, const CRect* pRect, int) {
    m_nMouseState = 0;
    if (pGridWnd && pRect)
        pGridWnd->InvalidateRect(pRect, TRUE);
}

// Records the press without asking for a repaint, so the pressed frame shows with the next paint
// of the cell.
void CGridCellBase::OnClickDown(CPoint, CWnd*, const CRect*) {
    m_nMouseState = 2;
}

void CGridCellBase::OnClick(CPoint, CWnd* pGridWnd, const CRect* pRect) {
    m_nMouseState = 0;
    // A cell in flash mode acts as a button: it repaints and stops here, so its check image is
    // never toggled by a click.
    if (m_nFlashMark) {
        if (pGridWnd && pRect)
            pGridWnd->InvalidateRect(pRect, TRUE);
        return;
    }
    if (m_pCheckImage) {
        m_nChecked = m_nChecked ? 0 : 1;
        if (CGridCtrl* pGrid = GetGrid()) {
            // The message names the grid's focus cell, not this one, so the focus must already be
            // on the clicked cell for the parent to get the right row and column.
            const CCellID focus = pGrid->GetFocusCell();
            pGrid->SendMessageToParent(focus.row, focus.col, GVN_CHECKIMAGE, static_cast<DWORD>(m_nChecked));
        }
    }
}

BOOL CGridCellBase::OnSetCursor() {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CGridCellBase::DrawMark(CDC* pDC, CRect rect) {
    if (m_nMarkColour < 0)
        return;
    // The text is measured in the font selected at that moment, so Draw calls this before it puts
    // the old font back. The mark goes 6 pixels behind the text's width counted from the left
    // edge; when no room is left it is dropped.
    const CSize text = pDC->GetTextExtent(GetText());
    rect.left += text.cx + 6;
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const COLORREF clr = m_nMarkColour < 3 ? kMarkColours[m_nMarkColour] : 0xFFFFFF;
    const COLORREF old = pDC->SetTextColor(clr);
    pDC->DrawText(CString(u"#"), &rect, DT_VCENTER);
    pDC->SetTextColor(old);
}

// Returns FALSE before touching the DC when there is no grid, DC, default cell or area. The
// rectangle's right and bottom are the coordinates of the border lines themselves, which is why
// fills and lines below reach one further.
BOOL CGridCellBase::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
    CGridCtrl* pGrid = GetGrid();
    if (!pGrid || !pDC || rect.Width() <= 0 || rect.Height() <= 0)
        return FALSE;
    CGridDefaultCell* pDefault = GetDefaultCell();
    if (!pDefault)
        return FALSE;
    // The attributes this changes are put back at the end (cheaper than a full SaveDC per cell).
    const int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldText = pDC->GetTextColor();
    CFont* pOldFont = nullptr;

    // Colours.
    const COLORREF crOwnText = GetTextClr();
    const COLORREF crText = crOwnText == GRID_CLR_DEFAULT ? pDefault->GetTextClr() : crOwnText;
    COLORREF crBack;
    COLORREF crSelBack;
    if (GetBackClr() == GRID_CLR_DEFAULT) {
        crBack = pDefault->GetBackClr();
        crSelBack = pDefault->GetDefaultSelBackClr();
    } else {
        // A cell with a colour of its own is filled even if the caller asked for no erasing, since
        // a background painted earlier for the whole grid would not have that colour.
        bEraseBkgnd = TRUE;
        crBack = GetBackClr();
        crSelBack = GetSelBackClr();
    }
    // Kept because crBack may become the selection colour below, while a cell without highlight
    // has to be painted in its normal one.
    const COLORREF crPlainBack = crBack;

    CBitmap* pButton = m_pButtonImage;
    BOOL bButtonAlpha = m_bButtonImageAlpha;
    // The alpha flag changes together with the bitmap: the grid's bitmap must not be drawn with
    // the flag of the cell's own.
    if (!pButton || !pButton->GetSafeHandle()) {
        pButton = pGrid->m_pFlashBitmap;
        bButtonAlpha = pGrid->m_bFlashBitmapAlpha;
    }
    if (pButton && !pButton->GetSafeHandle())
        pButton = nullptr;

    // A fixed cell's background bitmap: its own, else the grid's header bitmap.
    CBitmap* pBack = nullptr;
    if (IsFixed()) {
        pBack = m_pBackBitmap && m_pBackBitmap->GetSafeHandle() ? m_pBackBitmap : pGrid->m_pHeaderBackBitmap;
        if (pBack && !pBack->GetSafeHandle())
            pBack = nullptr;
    }

    // Exactly one background is chosen, in this order: button image, picture, header bitmap, plain
    // fill. Each branch also sets the text colour that the text steps further down rely on.
    if (m_nFlashMark && pButton) {
        if (bEraseBkgnd) {
            pDC->FillSolidRect(&rect, crBack);
            const CSize size = BitmapSize(pButton);
            const int h = size.cy;
            const int s = std::clamp(m_nMouseState, 0, 2);
            int top;
            int bottom;
            if (IsFourStateImage()) {
                // Frames are stacked downwards. In a four-state image 80 high, pointer-over takes
                // rows 20 to 40, and a disabled button takes 60 to 80 whatever the mouse does.
                top = IsButtonDisabled() ? 3 * h / 4 : s * h / 4;
                bottom = IsButtonDisabled() ? h : (s + 1) * h / 4;
            } else {
                // Multiplying before dividing makes the bands meet without gaps when the height is
                // no multiple of 3: a height of 50 gives 0 to 16, 16 to 33 and 33 to 50.
                top = s * h / 3;
                bottom = (s + 1) * h / 3;
            }
            DrawTransparentBitmap(pDC, pButton, rect, CRect(0, top, size.cx, bottom), bButtonAlpha, 8, 8, !bButtonAlpha,
                                  kMagenta);
        }
        pDC->SetTextColor(crText);
    } else if (m_pPicture && m_pPicture->GetSafeHandle()) {
        if (bEraseBkgnd)
            FillGrown(pDC, rect, crBack);
        const CSize size = BitmapSize(m_pPicture);
        if (!m_nPictureCentred) {
            DrawTransparentBitmap(pDC, m_pPicture, rect, CRect(0, 0, size.cx, size.cy), FALSE, 8, 8, TRUE, kMagenta);
        } else {
            // A picture wider than the cell gets a negative offset and starts left of it: 40 in a
            // width of 30 gives -5. The same holds for the height.
            const int x = rect.left + (rect.Width() - size.cx) / 2;
            const int y = rect.top + (rect.Height() - size.cy) / 2;
            DrawTransparentBitmap(pDC, m_pPicture, CRect(x, y, x + size.cx, y + size.cy), CRect(0, 0, size.cx, size.cy),
                                  FALSE, 0, 0, TRUE, kMagenta);
        }
        pDC->SetTextColor(crText);
    } else if (pBack) {
        // Stretched over the cell and the line below and right of it, which the borders then draw over; the
        // bitmap's bottom row (its edge line) keeps its height.
        const CSize size = BitmapSize(pBack);
        DrawTransparentBitmap(pDC, pBack, CRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1),
                              CRect(0, 0, size.cx, size.cy), FALSE, 0, 1, FALSE, 0);
        // The header text colours of both themes were chosen for plain fills; on a picture too close to them the
        // heading is lightened or darkened until it reads.
        pDC->SetTextColor(LegibleOnFill(crText, HardestFillOf(pBack)));
    } else {
        if (IsFocused()) {
            // Focus alone keeps the cell's own background. Focus with selection takes the
            // selection colour and must force the fill, or the colour would not appear when the
            // caller skips erasing.
            if (IsSelected()) {
                crBack = crSelBack;
                bEraseBkgnd = TRUE;
            }
            if (bEraseBkgnd)
                FillGrown(pDC, rect, crBack);
            pDC->SetTextColor(crText);
        } else if (IsSelected()) {
            FillGrown(pDC, rect, crSelBack);
            // A selected cell shows its own text colour; without one, the default cell's.
            pDC->SetTextColor(crText);
        } else {
            // Without highlight the fill just below paints the same colour: fill once.
            if (bEraseBkgnd && m_nHighlight)
                FillGrown(pDC, rect, crBack);
            pDC->SetTextColor(crText);
        }
        // Without highlight the normal colour goes over whatever was filled above, so selection
        // leaves no trace in the background.
        if (!m_nHighlight && bEraseBkgnd)
            FillGrown(pDC, rect, crPlainBack);
        // Painted last so that it wins over selection and normal colour alike. It uses the cell's
        // rectangle without the extra pixel, leaving the line column and row alone.
        if (m_nChangeMark && bEraseBkgnd)
            pDC->FillSolidRect(&rect, pGrid->m_crChangeMarkColour);
    }

    // Border lines of fixed cells.
    const int nGridLines = pGrid->GetGridLines();
    if (IsFixed() && nGridLines != 0) {
        CPen penHeader(PS_SOLID, 1, pGrid->m_crHeaderLineColour);
        CPen penGrid(PS_SOLID, 1, pGrid->m_crGridLineColour);
        // The pen follows the row: cells in the fixed rows get the header colour, fixed cells
        // further down the colour of the grid lines.
        CPen* pOldPen = pDC->SelectObject(nRow < pGrid->GetFixedRowCount() ? &penHeader : &penGrid);
        const bool bFixedRowCell = IsFixedRow() != 0;
        const int nHorzBit = bFixedRowCell ? GVL_FIXEDHORZ : GVL_HORZ;
        const int nVertBit = bFixedRowCell ? GVL_FIXEDVERT : GVL_VERT;
        if (nGridLines & nVertBit) {
            // Left and top lines are drawn by the first column and row alone; elsewhere the
            // neighbour's right or bottom line serves. LineTo leaves out its end point, hence the
            // + 1 in the ends.
            if (nCol == 0) {
                pDC->MoveTo(rect.left, rect.top);
                pDC->LineTo(rect.left, rect.bottom + 1);
            }
            pDC->MoveTo(rect.right, rect.top);
            pDC->LineTo(rect.right, rect.bottom + 1);
        }
        if (nGridLines & nHorzBit) {
            if (nRow == 0) {
                pDC->MoveTo(rect.left - 1, rect.top);
                pDC->LineTo(rect.right + 1, rect.top);
            }
            pDC->MoveTo(rect.left - 1, rect.bottom);
            pDC->LineTo(rect.right + 1, rect.bottom);
        }
        // Both pens are destroyed at the end of this block, and GDI does not delete a pen that is
        // still selected.
        pDC->SelectObject(pOldPen);
    }

    // Selected before the arrow, icon and mark steps, since all of them place things by the
    // measured width of the text.
    if (CFont* pFont = GetFontObject())
        pOldFont = pDC->SelectObject(pFont);

    // Image of the grid's image list, centred.
    CImageList* pImageList = pGrid->GetImageList();
    if (pImageList && GetImage() >= 0) {
        IMAGEINFO info{};
        if (pImageList->GetImageInfo(GetImage(), &info)) {
            const int w = info.rcImage.right - info.rcImage.left;
            const int h = info.rcImage.bottom - info.rcImage.top;
            // An image larger than the cell starts at its left or top edge instead of being
            // centred, so its beginning stays visible.
            const int x = w > rect.Width() ? rect.left : rect.left + (rect.Width() - w) / 2;
            const int y = h > rect.Height() ? rect.top : rect.top + (rect.Height() - h) / 2;
            pImageList->Draw(pDC, GetImage(), CPoint(x, y), ILD_NORMAL);
        }
    }

    const int nMargin = static_cast<int>(GetMargin());
    // The full cell is kept for the check image, which is placed from the cell's right edge after
    // rect has lost its margins.
    const CRect rcCell = rect;
    rect.left += nMargin;
    rect.right -= nMargin;
    rect.right += 1;
    rect.bottom += 1;

    const DWORD nFormat = GetFormat();
    const CString text = GetText();

    // Sort arrow of the sort column's header cell; the header text keeps the arrow's colour.
    if (pGrid->GetSortOnClick() && nCol == pGrid->GetSortColumn() && nRow == pGrid->m_nHeaderMarkRow) {
        pDC->SetTextColor(kSortArrowColour);
        // The arrow gets the space from one pixel behind the text's width onwards and is aligned
        // within it by the cell's own format.
        CRect rcArrow(rect.left + pDC->GetTextExtent(text).cx + 1, rect.top + 1, rect.right, rect.bottom);
        pDC->DrawText(CString(pGrid->GetSortAscending() ? u"\u2191" : u"\u2193"), &rcArrow, nFormat);
    }

    // Check icon from the grid's strip of three frames.
    CBitmap* pStrip = pGrid->m_pIconStrip;
    if (m_nCheckIcon && pStrip && pStrip->GetSafeHandle()) {
        const CSize strip = BitmapSize(pStrip);
        const int w = strip.cx / 3;
        const int h = strip.cy;
        if (text.IsEmpty() && (nFormat & DT_CENTER))
            rect.left += (rect.Width() - strip.cx) / 2 + 2;
        // Frame 0 is checked, 1 unchecked and 2 disabled; disabled wins, so such a cell does not
        // show whether it is checked.
        const int nFrame = m_nCheckDisabled ? 2 : ((GetState() & GVIS_CHECKED) ? 0 : 1);
        CDC memDC;
        memDC.CreateCompatibleDC(pDC);
        CBitmap* pOld = memDC.SelectObject(pStrip);
        pDC->BitBlt(rect.left, rect.bottom - h, w, h, &memDC, nFrame * w, 0, SRCCOPY);
        // The strip is shared by all cells, and a bitmap can be selected into one DC at a time, so
        // it must be released for the next cell.
        memDC.SelectObject(pOld);
        rect.left += w + 2;
    }

    GetTextRect(&rect);
    rect.right += 1;
    rect.bottom += 1;

    // Copied before the branches, so the mark is placed from the ordinary text edge even if an
    // icon moves the text.
    CRect rcMark = rect;
    if (m_pIcon && m_pIcon->GetSafeHandle()) {
        const CSize icon = BitmapSize(m_pIcon);
        const int R = rect.Width();
        const int t = pDC->GetTextExtent(text).cx;
        // The width of text, a gap of 6 and icon together. With R = 100, t = 40 and an icon 16
        // wide T is 62, and centred the group starts at 50 - 31 = 19.
        const int T = t + 6 + icon.cx;
        const int y = rect.top + (rect.bottom - rect.top) / 2 - icon.cy / 2;
        int x;
        CRect rcText = rect;
        if (m_bIconFirst) {
            // A group that does not fit starts at the left with 3 pixels of room, whatever the
            // alignment. In the example above the icon stands at 19 and the text rectangle begins
            // at 19 + 16 + 6 = 41.
            if (nFormat & DT_CENTER)
                x = T <= R ? rect.left + R / 2 - T / 2 : rect.left + 3;
            else if (nFormat & DT_RIGHT)
                x = T <= R ? rect.right - T : rect.left + 3;
            else
                x = rect.left + 3;
            rcText.left = x + icon.cx + 6;
        } else {
            // Here the icon follows the text: with the same numbers it stands at 19 + 40 + 9 = 68,
            // and the text rectangle begins at 68 - 6 - 40 = 22.
            if (nFormat & DT_CENTER)
                x = T <= R ? rect.left + R / 2 - T / 2 + t + 9 : rect.left + t + 9;
            else if (nFormat & DT_RIGHT)
                x = T <= R ? rect.right - T : rect.left + t + 9;
            else
                x = rect.left + t + 9;
            rcText.left = x - 6 - t;
        }
        DrawTransparentBitmap(pDC, m_pIcon, CRect(x, y, x + icon.cx, y + icon.cy), CRect(0, 0, icon.cx, icon.cy), FALSE,
                              0, 0, TRUE, kMagenta);
        pDC->DrawText(text, &rcText, nFormat | DT_NOPREFIX);
    } else if (m_pCheckImage && m_pCheckImage->GetSafeHandle() && m_nCheckImageFrames > 0) {
        const CSize image = BitmapSize(m_pCheckImage);
        // The frame count divides the height of a vertical strip or the width of a horizontal one.
        // A checked cell shows the second frame, an unchecked one the first.
        const int fw = m_nCheckImageVertical ? image.cx : image.cx / m_nCheckImageFrames;
        const int fh = m_nCheckImageVertical ? image.cy / m_nCheckImageFrames : image.cy;
        const int nFrame = m_nChecked ? 1 : 0;
        const CRect rcSrc = m_nCheckImageVertical ? CRect(0, nFrame * fh, fw, (nFrame + 1) * fh)
                                                  : CRect(nFrame * fw, 0, (nFrame + 1) * fw, fh);
        const int x = rcCell.right - 10 - fw;
        const int y = rcCell.top + (rcCell.Height() - fh) / 2;
        DrawTransparentBitmap(pDC, m_pCheckImage, CRect(x, y, x + fw, y + fh), rcSrc, FALSE, 0, 0, TRUE, 0xFFFFFF);
        pDC->DrawText(text, &rect, nFormat | DT_NOPREFIX);
        // Takes the image and its 10 pixels away from the mark's room, so the mark cannot run over
        // the image.
        rcMark.right -= fw + 10;
    } else if (m_nSplitOn) {
        // With the separator "/", the text "12/7" gives "12" on the left and "7" on the right.
        // Later separators stay in the right part.
        const int nSep = m_strSplitSeparator.IsEmpty() ? -1 : text.Find(m_strSplitSeparator);
        const CString left = nSep < 0 ? text : text.Left(nSep);
        const CString right = nSep < 0 ? CString() : text.Mid(nSep + m_strSplitSeparator.GetLength());
        // The parts are equally wide with one margin between them. For a rect from 0 to 103 and
        // margin 3, half is 50: left runs from 3 to 53, right from 56 to 106.
        const int half = (rect.right - nMargin - rect.left) / 2;
        CRect rcLeft(rect.left + nMargin, rect.top, rect.left + nMargin + half, rect.bottom);
        CRect rcRight(rect.left + 2 * nMargin + half, rect.top, rect.left + 2 * nMargin + 2 * half, rect.bottom);
        pDC->SetTextColor(m_crSplit[0]);
        pDC->DrawText(left, &rcLeft, m_nSplitFormat[0]);
        pDC->SetTextColor(m_crSplit[1]);
        pDC->DrawText(right, &rcRight, m_nSplitFormat[1]);
    } else {
        pDC->DrawText(text, &rect, nFormat | DT_NOPREFIX);
    }

    DrawMark(pDC, rcMark);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldBkMode);
    return TRUE;
}

// ---- CGridCell ----

CGridCell::CGridCell() = default;

// SendMessage returns after the close has been handled, so the editor is dealt with while the cell
// still exists; a posted message would arrive too late.
CGridCell::~CGridCell() {
    // An editor still open closes without reporting (it deletes itself, and a spin with it).
    if (CWnd* pEdit = CWnd::FromHandle(m_hEditWnd))
        pEdit->SendMessage(WM_CLOSE);
    m_hEditWnd = nullptr;
}

CWnd* CGridCell::GetEditWnd() const {
    return CWnd::FromHandle(m_hEditWnd);
}

namespace {

// Tells whether two texts have the same length and differ just where both have a digit 0 to 9.
// "12.5" and "13.9" pass, "9.5" and "10.5" fail on length, "1.5" and "1,5" fail on the comma.
// Equal texts pass too.
bool OnlyDigitsDiffer(const std::u16string& before, const std::u16string& after) {
    if (before.size() != after.size())
        return false;
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (std::size_t i = 0; i < after.size(); ++i)
        if (before[i] != after[i] && !(digit(before[i]) && digit(after[i])))
            return false;
    return true;
}

} // namespace

BOOL CGridCellBase::DiffersOnlyInDigits(const CString& text) const {
    return OnlyDigitsDiffer(GetText().str(), text.str());
}

BOOL CGridCell::DiffersOnlyInDigits(const CString& text) const {
    return OnlyDigitsDiffer(m_strText.str(), text.str()); // the cell's text read in place, not copied
}

// Null counts as empty text. Setting the same text again returns early and so keeps the measured
// size, which matters for cells that are refreshed often.
void CGridCell::SetText(LPCTSTR lpszText) {
    const char16_t* text = lpszText ? lpszText : u"";
    if (m_strText == text)
        return;
    m_strText = text;
    ForgetTextExtent();
}

// The stored value is compared, not the effective one. Passing 0xFFFFFFFF makes the cell follow
// the default cell again.
void CGridCell::SetFormat(DWORD nFormat) {
    if (nFormat == m_nFormat)
        return;
    m_nFormat = nFormat;
    ForgetTextExtent();
}

void CGridCell::SetMargin(UINT nMargin) {
    if (nMargin == m_nMargin)
        return;
    m_nMargin = nMargin;
    ForgetTextExtent();
}

void CGridCell::SetGrid(CGridCtrl* pGrid) {
    // Cells without a format or font of their own take the grid's.
    if (pGrid != m_pGrid)
        ForgetTextExtent();
    m_pGrid = pGrid;
}

void CGridCell::SetFont(const LOGFONTW* plf) {
    if (!plf) {
        if (m_plfFont)
            ForgetTextExtent();
        // The description and the font object are set and cleared together, because GetFontObject
        // tests the one and returns the other.
        m_plfFont.reset();
        m_pFontObject.reset();
        return;
    }
    // The same font again (a skin applied over every cell) keeps the font object and the measure.
    if (m_plfFont && m_pFontObject && std::memcmp(m_plfFont.get(), plf, sizeof(LOGFONTW)) == 0)
        return;
    if (!m_plfFont)
        m_plfFont = std::make_unique<LOGFONTW>();
    *m_plfFont = *plf;
    // The comparison above covers the whole structure, including bytes behind the face name's end.
    // A difference there costs just this lookup, which ignores those bytes.
    m_pFontObject = SharedFontFor(*plf);
    ForgetTextExtent();
}

// Null settings or range leave the stored ones in place, and a range is taken over for numeric
// cells alone. Both are copied, so the caller's structures may go after the call.
void CGridCell::SetNumericEdit(BYTE bEditable, const GRID_EDIT_SETTINGS* pSettings, BYTE bNumeric,
                               const GRID_NUMERIC_RANGE* pRange) {
    m_bEditable = bEditable;
    m_bNumeric = bNumeric;
    if (pSettings) {
        if (!m_pEditSettings)
            m_pEditSettings = std::make_unique<GRID_EDIT_SETTINGS>();
        *m_pEditSettings = *pSettings;
    }
    if (bNumeric && pRange) {
        if (!m_pNumericRange)
            m_pNumericRange = std::make_unique<GRID_NUMERIC_RANGE>();
        *m_pNumericRange = *pRange;
    }
}

// 0xFFFFFFFF means that the cell has no format of its own; the margin uses the same value in the
// same way.
DWORD CGridCell::GetFormat() const {
    if (m_nFormat == 0xFFFFFFFF)
        return CGridCellBase::GetFormat();
    return m_nFormat;
}

const LOGFONTW* CGridCell::GetFont() const {
    if (m_plfFont)
        return m_plfFont.get();
    return CGridCellBase::GetFont();
}

CFont* CGridCell::GetFontObject() const {
    if (m_plfFont)
        return m_pFontObject.get();
    return CGridCellBase::GetFontObject();
}

UINT CGridCell::GetMargin() const {
    if (m_nMargin == 0xFFFFFFFF)
        return CGridCellBase::GetMargin();
    return m_nMargin;
}

// The grid is told on each call, even if the value is unchanged.
void CGridCell::SetData(LPARAM lParam) {
    m_lParam = lParam;
    if (m_pGrid)
        m_pGrid->NoteCellDataChanged();
}

// The cell goes back to following the default cell but stays in its grid: the grid pointer is
// kept, and the grid is told that the data changed.
void CGridCell::Reset() {
    CGridCellBase::Reset();
    m_nExtra = 0;
    m_strText.Empty();
    m_lParam = 0;
    if (m_pGrid)
        m_pGrid->NoteCellDataChanged();
    m_nImage = -1;
    m_nFormat = 0xFFFFFFFF;
    m_crFgClr = GRID_CLR_DEFAULT;
    m_crBkClr = GRID_CLR_DEFAULT;
    m_crSelBkClr = 0x202020;
    m_plfFont.reset();
    m_pFontObject.reset();
    m_nMargin = 0xFFFFFFFF;
    m_nRow = m_nCol = -1;
    m_bEditing = FALSE;
    m_bEditable = 0;
    m_bNumeric = 0;
    m_pNumericRange.reset();
    m_pEditSettings.reset();
}

BOOL CGridCell::Edit(int nRow, int nCol, CRect rect, CPoint, UINT nID, UINT nChar, UINT nSpinID) {
    if (m_bEditing) {
        if (CWnd* pEdit = GetEditWnd()) {
            // An edit already under way is not started again; the typed character goes to the open
            // editor.
            pEdit->SendMessage(WM_CHAR, nChar, 0);
            return TRUE;
        }
    }
    const DWORD nFormat = GetFormat();
    // Right alignment is tested before centring, so it wins if a format carries both bits.
    const DWORD dwAlign = (nFormat & DT_RIGHT) ? ES_RIGHT : (nFormat & DT_CENTER) ? ES_CENTER : ES_LEFT;
    m_bEditing = TRUE;
    auto* pEdit = new CInPlaceEdit;
    if (!pEdit->Start(GetGrid(), rect, dwAlign, nID, nRow, nCol, GetText(), nChar, m_bNumeric, nSpinID)) {
        // Once it is a window the editor deletes itself, so deleting it here is right just for one
        // that never became a window.
        delete pEdit; // never became a window
        return TRUE;
    }
    m_hEditWnd = pEdit->m_hWnd;
    if (m_pEditSettings)
        pEdit->ApplySettings(*m_pEditSettings);
    CNumSpinCtrl* pSpin = pEdit->GetSpin();
    // The limits are in place before ApplyRange and SetPos, which work on the spin they were
    // written to. A step of 0 leaves the range unapplied, though the start value is still held
    // within the limits.
    if (m_bNumeric && pSpin && m_pNumericRange) {
        pSpin->m_dMinVal = m_pNumericRange->dMin;
        pSpin->m_dMaxVal = m_pNumericRange->dMax;
        pSpin->m_dStep = m_pNumericRange->dStep;
        if (pSpin->m_dStep != 0.0)
            pSpin->ApplyRange();
        const double value = TypedNumberOrZero(GetText());
        const bool bInRange = value >= m_pNumericRange->dMin && value <= m_pNumericRange->dMax;
        // Text outside the limits starts at the minimum: with 1 to 100, a cell showing 250 opens
        // at 1. A value within them is then shown as the cell's own text.
        pSpin->SetPos(bInRange ? value : m_pNumericRange->dMin);
        if (bInRange)
            pEdit->ShowFigure(GetText());
    }
    // The key that opened the editor is typed last, after the settings and the start value, so
    // that they cannot overwrite it.
    pEdit->TypeFirstKey();
    return TRUE;
}

void CGridCell::EndEdit() {
    // The cast turns a missing window, or one of another kind, into null, and then nothing
    // happens.
    if (auto* pEdit = dynamic_cast<CInPlaceEdit*>(GetEditWnd()))
        pEdit->EndEdit();
}

// ---- CGridDefaultCell ----

CGridDefaultCell::CGridDefaultCell() {
    m_nFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    m_crFgClr = GRID_CLR_DEFAULT;
    m_crBkClr = GRID_CLR_DEFAULT;
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"Tahoma";
    // std::end of the array lies behind its terminator, so the terminating zero is copied as well.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    TakeFont(lf); // no cell reads this one yet
}

CGridDefaultCell::~CGridDefaultCell() = default;

void CGridDefaultCell::SetFont(const LOGFONTW* plf) {
    if (!plf)
        return;
    // Every cell without a font of its own measures with this one, so the sizes of all cells are
    // void. Null is refused above because cells have nothing further to fall back on.
    ForgetAllTextExtents();
    TakeFont(*plf);
}

void CGridDefaultCell::TakeFont(const LOGFONTW& lf) {
    // The default cell draws with its own font object (below), not a shared one.
    if (!m_plfFont)
        m_plfFont = std::make_unique<LOGFONTW>();
    *m_plfFont = lf;
    m_Font.DeleteObject();
    m_Font.CreateFontIndirect(&lf);
    CDC dc;
    if (dc.CreateCompatibleDC(nullptr) && m_Font.GetSafeHandle()) {
        CFont* pOld = dc.SelectObject(&m_Font);
        // The margin becomes the width of one space in the new font, overwriting any earlier one,
        // so a margin of choice has to be set after the font.
        m_nMargin = static_cast<UINT>(dc.GetTextExtent(CString(u" ")).cx);
        // The standard cell size: twelve X with a space at each end, at one and a half times the
        // text height. GetTextExtent uses it when there is no DC.
        m_Size = dc.GetTextExtent(CString(u" XXXXXXXXXXXX "));
        m_Size.cy = m_Size.cy * 3 / 2;
        // m_Font must leave the DC before the next font change, since a font still selected cannot
        // be deleted.
        dc.SelectObject(pOld);
    } else {
        m_nMargin = 3;
        m_Size = CSize(40, 16);
    }
}

void CGridDefaultCell::SetMargin(UINT nMargin) {
    // Compared before the base call, which stores the new value and would hide the change. The
    // base drops this cell's size alone, whereas other cells inherit the margin.
    if (nMargin != m_nMargin)
        ForgetAllTextExtents();
    CGridCell::SetMargin(nMargin);
}

void CGridDefaultCell::SetFormat(DWORD nFormat) {
    if (nFormat != m_nFormat)
        ForgetAllTextExtents();
    CGridCell::SetFormat(nFormat);
}

CFont* CGridDefaultCell::GetFontObject() const {
    // Null when the font could not be made; Draw and GetTextExtent then work with the font already
    // in the DC.
    return m_Font.GetSafeHandle() ? const_cast<CFont*>(&m_Font) : nullptr;
}

namespace {

// A multiplicative mix of one 64-bit word per value (texts: four code units a word). Cheap enough to run for
// every cell the grid paints.
class LookDigest {
public:
    template <class T> LookDigest& Add(const T& value) {
        static_assert(sizeof(T) <= sizeof(std::uint64_t));
        // Zeroed first so that a value shorter than eight bytes leaves no undefined bytes in the
        // word. A pointer enters as its address, not as what it points to.
        std::uint64_t word = 0;
        std::memcpy(&word, &value, sizeof(T));
        return Mix(word);
    }
    LookDigest& Add(const char16_t* text, size_t n) {
        // The length goes in first, so that "ab" followed by "c" does not give the same words as
        // "a" followed by "bc".
        Mix(n);
        for (size_t i = 0; i < n; i += 4) {
            std::uint64_t word = 0;
            // The last word may be partly filled: a text of 6 units gives one word of 4 and one of
            // 2, the rest zero, and nothing is read behind the end.
            std::memcpy(&word, text + i, std::min<size_t>(4, n - i) * sizeof(char16_t));
            Mix(word);
        }
        return *this;
    }
    LookDigest& Add(const CString& text) { return Add(text.GetString(), static_cast<size_t>(text.GetLength())); }
    std::uint64_t Value() const { return m_hash; }

private:
    LookDigest& Mix(std::uint64_t word) {
        // Multiplying spreads a change to the higher bits and the shift brings it back to the
        // lower ones. As each step builds on the last, the order of the Add calls is part of the
        // result.
        m_hash = (m_hash ^ word) * 0x9E3779B97F4A7C15ULL;
        m_hash ^= m_hash >> 29;
        return *this;
    }
    std::uint64_t m_hash = 14695981039346656037ULL;
};

} // namespace

// Folds a cell's text, settings and marks into one number, so two looks can be compared without
// keeping a copy. Different numbers mean a difference; equal ones make it very unlikely. A new
// field that Draw uses belongs here too, or changes to it go unseen. Bitmaps count by address, so
// repainting inside one does not change the number.
std::uint64_t CGridCellBase::GetLook() const {
    LookDigest d;
    d.Add(GetText()).Add(GetImage()).Add(GetData()).Add(GetState()).Add(GetFormat()).Add(GetMargin());
    d.Add(GetTextClr()).Add(GetBackClr()).Add(GetSelBackClr());
    if (const LOGFONTW* lf = GetFont()) {
        d.Add(lf->lfHeight).Add(lf->lfWidth).Add(lf->lfWeight).Add(lf->lfItalic).Add(lf->lfUnderline);
        d.Add(lf->lfStrikeOut).Add(lf->lfCharSet);
        const auto* face = lf->lfFaceName;
        // Stops at the terminator, or at the end of the array if there is none, so leftover
        // characters do not change the result.
        d.Add(face, static_cast<size_t>(std::find(face, face + LF_FACESIZE, u'\0') - face));
    }
    d.Add(m_nFlashMark).Add(m_nChangeMark).Add(m_nMouseState).Add(m_nCheckIcon).Add(m_nCheckDisabled).Add(m_nTag);
    d.Add(m_nMarkColour).Add(m_pPicture).Add(m_pBackBitmap).Add(m_nPictureCentred).Add(m_nHighlight);
    d.Add(m_pIcon).Add(m_bIconFirst).Add(m_pButtonImage).Add(m_bButtonImageAlpha).Add(m_strNote);
    d.Add(m_nCheckImageTag).Add(m_pCheckImage).Add(m_nCheckImageFrames).Add(m_nCheckImageVertical).Add(m_nChecked);
    d.Add(m_nSplitOn).Add(m_strSplitSeparator).Add(m_crSplit[0]).Add(m_crSplit[1]);
    d.Add(m_nSplitFormat[0]).Add(m_nSplitFormat[1]);
    return d.Value();
}
