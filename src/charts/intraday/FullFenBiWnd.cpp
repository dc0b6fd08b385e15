// CFullFenBiWnd: the full-page tick list with its paging and volume filter.

#include "charts/intraday/FullFenBiWnd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "charts/kline/ChartPaint.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/PriceMath.h"
#include "ui/widgets/VirtualScreen.h"
#include "core/ColorManager.h"

namespace {

// Pages through one product's ticks in columns, reading a page at a time from the detail store and
// drawing it with a title, paging buttons and a volume filter. Paging, filter, resize and data
// events lead to LoadTicks, which turns the anchor, direction and inclusive flag into one read and
// leaves the visible range in m_page for OnDraw. An anchor of -1 means that the page follows the
// newest tick. The list must be bound by SetSymbol and be active before a page is read, and a
// visible count of -1 marks that there is none.
constexpr int kReloadTimer = 0;
constexpr UINT kReloadPeriod = 500;
constexpr int kPageCapacity = 256; // rows of the page buffer to start with; the store enlarges it
constexpr COLORREF kGridColor = RGB(71, 71, 71);

// The controls' places at a title width of 230; a longer title shifts them right.
constexpr RECT kNewerRect{240, 0, 270, 40};
constexpr RECT kOlderRect{272, 0, 302, 40};
constexpr RECT kCheckRect{340, 10, 355, 26};
constexpr RECT kMinRect{390, 10, 450, 31};
constexpr RECT kMaxRect{470, 10, 530, 31};
constexpr RECT kApplyRect{560, 0, 590, 40};

// Moves a rectangle sideways only: with dx 40 the button at 240 to 270 goes to 280 to 310.
RECT Shifted(const RECT& rc, int dx) {
    return RECT{rc.left + dx, rc.top, rc.right + dx, rc.bottom};
}

} // namespace

// Accepts digits and capital K and M, which multiply what has been read so far: "5K" gives 5000
// and "2K5" gives 20005. Empty text gives 0 and succeeds; a small k, a sign or a space fails. On
// failure value is not written.
bool ParseVolumeLimit(const CString& text, int& value) {
    long long v = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t ch = text[i];
        int zeros = 0;
        if (ch >= u'0' && ch <= u'9')
            v = v * 10 + (ch - u'0');
        else if (ch == u'K')
            zeros = 3;
        else if (ch == u'M')
            zeros = 6;
        else
            return false;
        for (; zeros > 0; --zeros)
            v *= 10;
        // Tested after each character, so v is at most 2147483647 before the next step, and even
        // an M on top of that fits in long long.
        if (v > std::numeric_limits<int>::max())
            return false;
    }
    value = static_cast<int>(v);
    return true;
}

CFullFenBiWnd::CFullFenBiWnd() {
    m_page.rows.assign(kPageCapacity, TickWindowRow{});
    // -1 says that no page has been read, which paging and drawing test before they touch the
    // rows.
    m_page.nVisible = -1;
}

CFullFenBiWnd::~CFullFenBiWnd() {
    if (m_bBound)
        CancelRequest();
}

void CFullFenBiWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bActive = false;
    m_bBound = false;
    m_nRequestId = 0;
    m_bReloadPending = false;
    m_nTitleWidth = kTitleWidth;
    m_nTitleExtra = 0;
    // Runs before the test for a screen, so the column widths are valid even for a list without
    // one.
    ComputeColumns();
    if (m_pScreen == nullptr)
        return;
    CVirtualButton* buttons[3] = {&m_btnNewer, &m_btnOlder, &m_btnApply};
    const RECT places[3] = {kNewerRect, kOlderRect, kApplyRect};
    for (int id = 0; id < 3; ++id) {
        // The id is the index in this array, and OnButtonClick relies on it: 0 is newer, 1 is
        // older, 2 applies the filter.
        buttons[id]->m_nID = id;
        buttons[id]->m_pHandler = this;
        m_pScreen->AddWnd(buttons[id], this, TRUE, places[id]);
    }
    UpdateButtonTexts();
    // The check box and the edits are real child windows and need a screen that has a window.
    // Without it they are not created, which is why later code tests their handles. The edits
    // start disabled until the box is checked.
    if (m_pScreen->GetSafeHwnd()) {
        m_checkFilter.Create(u"", WS_CHILD | BS_AUTOCHECKBOX, kCheckRect, m_pScreen, IDC_FULLTICK_FILTER);
        m_editMin.Create(WS_CHILD | WS_DISABLED | ES_AUTOHSCROLL, kMinRect, m_pScreen, IDC_FULLTICK_MIN);
        m_editMax.Create(WS_CHILD | WS_DISABLED | ES_AUTOHSCROLL, kMaxRect, m_pScreen, IDC_FULLTICK_MAX);
        m_pScreen->AttachChildControl(this, &m_checkFilter, IDC_FULLTICK_FILTER, FALSE, CString(), kCheckRect);
        m_pScreen->AttachChildControl(this, &m_editMin, IDC_FULLTICK_MIN, FALSE, CString(), kMinRect);
        m_pScreen->AttachChildControl(this, &m_editMax, IDC_FULLTICK_MAX, FALSE, CString(), kMaxRect);
        HideFilterControls();
    }
    // The timer keeps running, and its handler does nothing until OnSize has marked a reload.
    m_pScreen->SetWndTimer(this, kReloadTimer, kReloadPeriod);
}

void CFullFenBiWnd::OnSize(int cx, int cy) {
    // Compared before m_nHeight is overwritten. A new height changes the rows that fit, so the
    // page must be read again; leaving that to the timer turns a stream of size messages into at
    // most one read per 500 ms.
    const bool heightChanged = cy != m_nHeight;
    m_nWidth = cx;
    m_nHeight = cy;
    if (m_bBound && heightChanged)
        m_bReloadPending = true;
    ComputeColumns();
    HideFilterControls();
}

void CFullFenBiWnd::OnTimer(int nIDEvent) {
    if (nIDEvent != kReloadTimer || !m_bReloadPending)
        return;
    // The mark is cleared before the read, so a resize during the read sets it again and is not
    // lost.
    m_bReloadPending = false;
    LoadTicks(0, true);
    Invalidate();
}

void CFullFenBiWnd::HideFilterControls() {
    CWnd* controls[3] = {&m_checkFilter, &m_editMin, &m_editMax};
    for (CWnd* c : controls)
        if (c->GetSafeHwnd())
            c->ShowWindow(SW_HIDE);
}

void CFullFenBiWnd::Invalidate() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

void CFullFenBiWnd::CancelRequest() {
    SymbolInfo info;
    // The cancel call needs the product's kind, which comes from the dictionary; for an unknown
    // code nothing is cancelled.
    if (CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info))
        CancelDataRequest(m_nRequestId, KindWordOf(info), m_nCode);
}

void CFullFenBiWnd::UpdateButtonTexts() {
    CVirtualButton* buttons[3] = {&m_btnNewer, &m_btnOlder, &m_btnApply};
    const CString texts[3] = {LoadLangText(6081), LoadLangText(6082), CString()};
    for (int id = 0; id < 3; ++id) {
        buttons[id]->m_nFontIndex = 2;
        buttons[id]->m_nColorIndex = 5;
        buttons[id]->m_strCaption = texts[id];
        if (m_pScreen)
            m_pScreen->InvalidateWnd(0, buttons[id], nullptr);
    }
}

void CFullFenBiWnd::PlaceControls() {
    if (m_pScreen == nullptr)
        return;
    // Positions are computed from the fixed rectangles and not from the present ones, so calling
    // this repeatedly does not push the controls further right.
    m_pScreen->MoveWnd(&m_btnNewer, Shifted(kNewerRect, m_nTitleExtra));
    m_pScreen->MoveWnd(&m_btnOlder, Shifted(kOlderRect, m_nTitleExtra));
    m_pScreen->MoveWnd(&m_btnApply, Shifted(kApplyRect, m_nTitleExtra));
    m_pScreen->MoveChildControl(this, &m_checkFilter, Shifted(kCheckRect, m_nTitleExtra));
    m_pScreen->MoveChildControl(this, &m_editMin, Shifted(kMinRect, m_nTitleExtra));
    m_pScreen->MoveChildControl(this, &m_editMax, Shifted(kMaxRect, m_nTitleExtra));
}

// ---- geometry ----------------------------------------------------------------------------------------------------

void CFullFenBiWnd::ComputeColumns() {
    m_nTimeWidth = 71;
    m_nPriceWidth = 71;
    // A kind without volume gets a zero width, which takes the column out of the block: 148 wide
    // instead of 248.
    m_nVolumeWidth = TickKindHasVolume(m_nKind) ? 100 : 0;
    m_nTimeX = 6;
    m_nPriceX = 77;
    m_nVolumeX = 148;
    m_nBlockWidth = m_nVolumeWidth + 148;
    const int w = m_nWidth;
    // A list narrower than one block with its gap keeps the base widths. The test also guarantees
    // that n below is at least 1, so the division cannot fail.
    if (w < m_nBlockWidth + kBlockGap)
        return;
    const int n = w / (m_nBlockWidth + kBlockGap);
    // The width left after n whole blocks is shared out among them, then among the columns in
    // proportion to their widths. With a spare of 20 and widths 71, 71 and 100, the additions are
    // 5, 5 and 7, the later ones dividing by the sum already widened. The block grows from 248 to
    // 265. Rounding down keeps the growth within the spare, so ColumnCount still gives n.
    const int spare = (w % (m_nBlockWidth + kBlockGap)) / n;
    m_nTimeWidth += m_nTimeWidth * spare / (m_nVolumeWidth + m_nPriceWidth + m_nTimeWidth);
    m_nPriceWidth += m_nPriceWidth * spare / (m_nVolumeWidth + m_nTimeWidth + m_nPriceWidth);
    m_nVolumeWidth += m_nVolumeWidth * spare / (m_nPriceWidth + m_nVolumeWidth + m_nTimeWidth);
    m_nPriceX = m_nTimeWidth + 6;
    m_nVolumeX = m_nPriceX + m_nPriceWidth;
    m_nBlockWidth = m_nVolumeX + m_nVolumeWidth;
}

int CFullFenBiWnd::ColumnCount() const {
    // At least one column, even where the block does not fit the width.
    return m_nWidth < m_nBlockWidth + kBlockGap ? 1 : m_nWidth / (m_nBlockWidth + kBlockGap);
}

int CFullFenBiWnd::RowsPerColumn() const {
    // Below 80 pixels the list counts as one row, so a very low list does not give CellOrigin a
    // zero or negative divisor.
    return m_nHeight >= 80 ? (m_nHeight - kHeaderBottom) / kRowHeight : 1;
}

POINT CFullFenBiWnd::CellOrigin(int i) const {
    // Turns a row of the page into a place on the screen, filling a column downwards before the
    // next one. With m_nTickOrder at 0 the newest tick comes first: for First() 1, Count() 50 and
    // 20 rows a column, row 50 has p = 0 at the top left, and row 29 has p = 21, the second row of
    // the second column.
    const int p = CConfig::GetInstance()->m_nTickOrder != 0 ? i - First() : First() + Count() - 1 - i;
    const int r = RowsPerColumn();
    return POINT{(p / r) * (m_nBlockWidth + kBlockGap), (p % r) * kRowHeight + kHeaderBottom};
}

// ---- the product and its pages -----------------------------------------------------------------------------------

void CFullFenBiWnd::SetActive(bool bActive) {
    // Set before the read because LoadTicks refuses to work for an inactive list. An unbound list
    // just remembers the flag for the time when it gets a product.
    m_bActive = bActive;
    if (!m_bBound)
        return;
    if (bActive) {
        LoadTicks(0, true);
        Invalidate();
    } else {
        // Deactivation withdraws the feed request but leaves the rows read so far in the buffer.
        CancelRequest();
    }
}

void CFullFenBiWnd::SetSymbol(int nCode) {
    m_bBound = true;
    m_nCode = nCode;
    m_nDigits = ChartProductDigits(nCode);
    SymbolInfo info;
    const bool known = CData::GetInstance()->m_dict.GetCodeInfo(nCode, info);
    // An unknown product takes kind 0. The kind must be set before ComputeColumns, which decides
    // by it whether there is a volume column.
    m_nKind = known ? info.cMarketKind : 0;
    MakeChartConfigFont(m_fontTitle, 5);
    {
        // The title is measured in the font it will be drawn with. A title 40 pixels wider than
        // kTitleWidth moves the controls 40 to the right; a shorter one leaves them in place.
        TitleMeasure measure(m_pScreen, this, &m_fontTitle);
        const int width = measure.Width(CString(known ? info.szName : u"") + u" " + LoadLangText(6080));
        m_nTitleWidth = std::max(kTitleWidth, width);
    }
    m_nTitleExtra = m_nTitleWidth - kTitleWidth;
    PlaceControls();
    ComputeColumns();
    // Indices and limits belong to the product before, so the new one starts at its newest page
    // with no filter. If the list is inactive, LoadTicks just marks the page as empty.
    m_fMinVolume = m_fMaxVolume = 0.0f;
    m_nPrevIndex = -1;
    m_nAnchor = -1;
    m_bInclusive = false;
    m_nDirection = 0;
    LoadTicks(0, true);
    Invalidate();
}

void CFullFenBiWnd::OnTicksChanged(int nCode, bool bRenew) {
    // A code of -1 concerns this list whatever its product is.
    if (!m_bBound || (nCode != -1 && nCode != m_nCode))
        return;
    LoadTicks(0, bRenew);
    Invalidate();
}

// Clears the state and the controls but reads nothing, so the caller has to load a page
// afterwards. The text in the edits stays.
void CFullFenBiWnd::ResetPaging() {
    m_nPrevIndex = -1;
    m_nAnchor = -1;
    m_bInclusive = false;
    m_nDirection = 0;
    if (m_checkFilter.GetSafeHwnd())
        m_checkFilter.SetCheck(BST_UNCHECKED);
    if (m_editMin.GetSafeHwnd())
        m_editMin.EnableWindow(FALSE);
    if (m_editMax.GetSafeHwnd())
        m_editMax.EnableWindow(FALSE);
    m_fMinVolume = m_fMaxVolume = 0.0f;
}

// Reads the page that the paging state describes; nMode 1 marks the second read made for a short
// page. False leaves no page to draw. With a page size of 40 and unbroken indices up to 100, the
// first call asks for 41 rows ending at the newest and gets 60 to 100; tick 60 becomes the
// previous tick and 61 to 100 are shown.
bool CFullFenBiWnd::LoadTicks(int nMode, bool bRenew) {
    if (!m_bActive) {
        m_page.nVisible = -1;
        return false;
    }
    // An inclusive anchor is a tick of the page that was left. It is read as well and dropped
    // later, so one more row is needed for a full page.
    const int n = PageSize() + (m_bInclusive ? 1 : 0);
    BarRequester request;
    if (bRenew) {
        // The old id goes along with the new one, so the store can tell which request is being
        // replaced.
        request.nPrevId = m_nRequestId;
        request.nNewId = NextFeedRequestId();
        m_nRequestId = request.nNewId;
    }
    const bool forward = m_nDirection == 1;
    int position = m_nAnchor;
    // Going back, the count is negative: n rows ending at the anchor and one older row, against
    // which the first visible price is compared.
    int count = -(n + 1);
    if (forward) {
        // Going forward, the read starts at the anchor, or at the remembered previous tick with
        // one row more, since that row is not part of the page.
        const bool fromAnchor = m_bInclusive || m_nPrevIndex == -1;
        position = fromAnchor ? m_nAnchor : m_nPrevIndex;
        count = fromAnchor ? n : n + 1;
    }
    CData* data = CData::GetInstance();
    MarketQuote quote;
    if (!data->m_detail.GetOneDetail(m_nCode, position, count, &m_page, &request, bRenew, m_fMinVolume, m_fMaxVolume) ||
        !data->m_market.GetOneMarket(m_nCode, quote, nullptr, false) || Count() <= 0) {
        // A failed or empty read leaves no page, but the anchor and direction are kept, so the
        // next notification tries the same page again.
        m_page.nVisible = -1;
        return false;
    }
    // The tick before the page.
    if (forward && m_bInclusive) {
        // The first row is the anchor itself, the last tick of the page before, so it doubles as
        // the previous tick.
        m_nPrevIndex = FirstIndex();
        m_bHasPrevious = true;
    } else if (forward && m_nPrevIndex == -1) {
        m_bHasPrevious = false;
    } else if (forward || Count() == n + 1) {
        m_nPrevIndex = FirstIndex();
        // The extra row leaves the visible range but stays in the buffer just before First(),
        // where OnDraw reads it as Row(i - 1).
        ++m_page.nFirstVisible;
        --m_page.nVisible;
        m_bHasPrevious = true;
    } else {
        // Going back, fewer rows than asked for means that the data starts here and nothing
        // precedes the first row.
        m_nPrevIndex = -1;
        m_bHasPrevious = false;
    }
    if (Count() == 0) {
        m_page.nVisible = -1;
        return false;
    }
    if (nMode == 0) {
        // With no anchor a short page is simply all there is, and it is accepted.
        if (Count() < n && m_nAnchor != -1) {
            // A short page away from the newest tick: read a full page from its other end instead.
            m_nSavedAnchor = m_nAnchor;
            m_bSavedInclusive = m_bInclusive;
            if (forward) {
                m_nPrevIndex = -1;
                m_nAnchor = LastIndex();
            } else {
                m_nAnchor = FirstIndex();
            }
            m_bInclusive = false;
            m_nDirection = forward ? 0 : 1;
            // Mode 1 skips the test for a short page, so there is at most one second read; it
            // takes no new request id.
            return LoadTicks(1, false);
        }
        if (m_bInclusive) {
            // The anchor tick was on the page before.
            if (forward)
                ++m_page.nFirstVisible;
            // Drops the anchor from the end where it lies. Going back from 61 gives 20 to 61: 20
            // is the previous tick, 61 is dropped here, and 21 to 60 remain, 40 rows.
            if (--m_page.nVisible == 0) {
                m_page.nVisible = -1;
                return false;
            }
        }
    } else {
        // Puts back the state from before the turn, so the next reload makes the same two reads
        // and the page stays put. The direction is the opposite of the one just used.
        m_nAnchor = m_nSavedAnchor;
        m_bInclusive = m_bSavedInclusive;
        m_nDirection = forward ? 0 : 1;
    }
    // A page that ends at the newest tick goes back to following it, so new ticks come in at later
    // reads. This comes last, so it also overrides the state restored above.
    if (static_cast<std::uint32_t>(LastIndex()) == m_page.nNewestIndex) {
        m_nAnchor = -1;
        m_bInclusive = false;
        m_nDirection = 0;
    }
    return true;
}

void CFullFenBiWnd::PageUp() {
    // An anchor of -1 means that the newest page is already shown, and there is nothing newer to
    // go to.
    if (!m_bBound || Count() == -1 || m_nAnchor == -1)
        return;
    const int p = LastIndex();
    m_nPrevIndex = p;
    // The last visible tick becomes the inclusive anchor of a forward read. From 21 to 60 the read
    // starts at 60, which then serves as the previous tick, and 61 to 100 are shown.
    SetAnchor(p, 1);
    Invalidate();
}

void CFullFenBiWnd::PageDown() {
    if (!m_bBound || Count() == -1)
        return;
    const int p = FirstIndex();
    m_nPrevIndex = -1;
    // On the oldest page the first index stays the anchor after a turned read, so pressing again
    // finds the same state and sends no further request.
    if (!(m_nAnchor == p && m_bInclusive && m_nDirection == 0)) {
        m_nAnchor = p;
        m_bInclusive = true;
        m_nDirection = 0;
        LoadTicks(0, true);
    }
    Invalidate();
}

void CFullFenBiWnd::SetAnchor(int nIndex, int nDirection) {
    // The same page need not be read twice; a changed anchor or direction starts a read with a new
    // request id.
    if (m_nAnchor == nIndex && m_bInclusive && m_nDirection == nDirection)
        return;
    m_nAnchor = nIndex;
    m_bInclusive = true;
    m_nDirection = nDirection;
    LoadTicks(0, true);
}

void CFullFenBiWnd::ApplyFilter() {
    const bool checked = m_checkFilter.GetSafeHwnd() && m_checkFilter.GetCheck() == BST_CHECKED;
    if (checked) {
        CString minText;
        CString maxText;
        m_editMin.GetWindowText(minText);
        m_editMax.GetWindowText(maxText);
        int minimum = 0;
        int maximum = 0;
        // Text that cannot be read leaves the filter and the page as they were.
        if (!ParseVolumeLimit(minText, minimum) || !ParseVolumeLimit(maxText, maximum))
            return;
        // Zero stands for no limit, so the two are compared only when both are set. An upper limit
        // typed as 0 is refused, while an empty one is accepted: "1K" and an empty field give 1000
        // and 0.
        if ((minimum != 0 && maximum != 0 && maximum < minimum) || (!maxText.IsEmpty() && maximum == 0))
            return;
        m_fMinVolume = static_cast<float>(minimum);
        m_fMaxVolume = static_cast<float>(maximum);
    } else {
        m_fMinVolume = m_fMaxVolume = 0.0f;
    }
    // The filter changes which ticks make up a page, so the old anchor no longer fits and reading
    // starts again at the newest tick.
    m_nPrevIndex = -1;
    m_nAnchor = -1;
    m_bInclusive = false;
    m_nDirection = 0;
    LoadTicks(0, true);
    Invalidate();
}

// The box merely unlocks the edits; the filter takes effect when the apply button is pressed.
void CFullFenBiWnd::OnFilterCheck() {
    const BOOL checked = m_checkFilter.GetCheck() == BST_CHECKED;
    m_editMin.EnableWindow(checked);
    m_editMax.EnableWindow(checked);
}

// ---- input -------------------------------------------------------------------------------------------------------

void CFullFenBiWnd::OnButtonClick(int nID) {
    switch (nID) {
    case 0:
        PageUp();
        break;
    case 1:
        PageDown();
        break;
    case 2:
        ApplyFilter();
        break;
    default:
        break;
    }
}

BOOL CFullFenBiWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID != IDC_FULLTICK_FILTER || nCode != CN_COMMAND)
        return FALSE;
    // With pHandlerInfo set, the framework is asking whether the command has a handler and does
    // not want it run. The answer is TRUE in both cases, while notifications of the two edits are
    // refused above.
    if (pHandlerInfo == nullptr)
        OnFilterCheck();
    return TRUE;
}

void CFullFenBiWnd::OnKeyDown(UINT nChar) {
    switch (nChar) {
    case VK_ESCAPE: {
        // The way back is the host's: the tick view shows its panel again, a chart host its previous chart.
        auto* host = m_pScreen ? dynamic_cast<IBusinessWnd*>(m_pScreen->GetParent()) : nullptr;
        if (host == nullptr)
            break;
        // GetType() identifies the tick view, which makes the static_cast below valid; other hosts
        // are tested by dynamic_cast.
        if (host->GetType() == CFenbiView::kType) {
            static_cast<CFenbiView*>(host)->ToggleFullList();
        } else if (auto* chart = dynamic_cast<CKLineView*>(host)) {
            // A chart host without a remembered chart has a negative kind, and 0 is used instead.
            chart->SwitchChart(chart->m_nPrevChartKind >= 0 ? chart->m_nPrevChartKind : 0);
        }
        break;
    }
    case VK_PRIOR:
        PageUp();
        break;
    case VK_NEXT:
        PageDown();
        break;
    default:
        break;
    }
}

void CFullFenBiWnd::OnLButtonDblClk(int x, int y) {
    auto* host = m_pScreen ? dynamic_cast<IBusinessWnd*>(m_pScreen->GetParent()) : nullptr;
    // In a chart host a double click does nothing; there Esc is the way back.
    if (host != nullptr && host->GetType() == CFenbiView::kType)
        static_cast<CFenbiView*>(host)->ToggleFullList();
}

// ---- painting ----------------------------------------------------------------------------------------------------

void CFullFenBiWnd::OnDraw(int nLayer, CDC* pDC) {
    // The list draws itself entirely on layer 0, so calls for the other layers have nothing to
    // add.
    if (nLayer != 0)
        return;
    CColorManager* colours = CColorManager::GetInstance();
    CConfig* config = CConfig::GetInstance();
    const int w = m_nWidth;
    const int h = m_nHeight;
    // The ground is filled before the test for a product, so an unbound list still covers its
    // area.
    pDC->FillSolidRect(0, 0, w, h, colours->GetColor(82));
    if (!m_bBound)
        return;
    const int columns = ColumnCount();
    const int stride = m_nBlockWidth + kBlockGap;
    // The frame ends at the last whole block; the remainder of the width to its right stays plain
    // ground.
    const int x1 = columns * stride;
    CPen pen(PS_SOLID, 1, kGridColor);
    CPen* oldPen = pDC->SelectObject(&pen);
    auto line = [pDC](int ax, int ay, int bx, int by) {
        pDC->MoveTo(ax, ay);
        pDC->LineTo(bx, by);
    };
    line(0, 0, 0, h);
    line(x1, 0, x1, h);
    line(0, kControlBand, x1, kControlBand);
    line(0, kHeaderBottom, x1, kHeaderBottom);
    // The lines between blocks start below the control band, so they do not cut through the title
    // and the buttons.
    for (int k = 1; k < columns; ++k)
        line(k * stride, kControlBand, k * stride, h);
    // The pen is a local object and must be out of the device context before it is destroyed at
    // the end of the method.
    pDC->SelectObject(oldPen);

    MakeChartConfigFont(m_fontTitle, 5);
    MakeChartConfigFont(m_fontTime, 2);
    MakeChartConfigFont(m_fontValue, 3);
    const bool volumes = TickKindHasVolume(m_nKind);
    pDC->SetBkMode(TRANSPARENT);
    CFont* oldFont = pDC->SelectObject(&m_fontTitle);
    pDC->SetTextColor(config->m_clrScheme[23]);
    SymbolInfo info;
    const CString name = CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info) ? CString(info.szName) : CString();
    RECT title{0, 0, m_nTitleWidth, kControlBand};
    pDC->DrawText(name + u" " + LoadLangText(6080), &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const CString listTitle = TickListTitle();
    for (int k = 0; k < columns; ++k) {
        const int x0 = k * stride;
        RECT time{x0 + m_nTimeX, kControlBand, x0 + m_nTimeX + m_nTimeWidth, kHeaderBottom};
        pDC->DrawText(listTitle, &time, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        RECT price{x0 + m_nPriceX, kControlBand, x0 + m_nPriceX + m_nPriceWidth, kHeaderBottom};
        pDC->DrawText(LoadLangText(6066), &price, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (volumes) {
            RECT volume{x0 + m_nVolumeX, kControlBand, x0 + m_nVolumeX + m_nVolumeWidth, kHeaderBottom};
            pDC->DrawText(LoadLangText(6067), &volume, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    // Without a page the title and column heads still appear; the font is put back on this way out
    // too.
    if (Count() < 0) {
        pDC->SelectObject(oldFont);
        return;
    }
    const int digits = TickColorDigits(m_nCode);
    for (int i = First(); i < First() + Count(); ++i) {
        const TickRow& tick = Row(i).tick;
        const POINT o = CellOrigin(i);
        pDC->SelectObject(&m_fontTime);
        pDC->SetTextColor(config->m_clrScheme[5]);
        RECT time{o.x + m_nTimeX, o.y, o.x + m_nTimeX + m_nTimeWidth, o.y + kRowHeight};
        pDC->DrawText(TickTimeText(tick.dwTime), &time, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // For the first row this depends on LoadTicks having kept the older tick in the buffer
        // just before First(); without it Row(i - 1) must not be read.
        const bool hasPrevious = i > First() || m_bHasPrevious;
        // A tick with no predecessor is compared with its own price, so its colour is that of an
        // unchanged price, and no arrow is drawn.
        const float previous = hasPrevious ? Row(i - 1).tick.fPrice : tick.fPrice;
        const CString text = TickPriceText(tick.fPrice, m_nDigits);
        pDC->SelectObject(&m_fontValue);
        pDC->SetTextColor(TickPriceColor(digits, tick.fPrice, previous));
        // The 15 pixels kept free on the right hold the arrow: a price ending at 100 has its arrow
        // from 102 to 109.
        RECT price{o.x + m_nPriceX, o.y, o.x + m_nPriceX + m_nPriceWidth - 15, o.y + kRowHeight};
        pDC->DrawText(text, &price, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        // A price that is not a finite number has no meaningful difference in points, so the arrow
        // is left out.
        if (hasPrevious && std::isfinite(tick.fPrice) && std::isfinite(previous))
            m_arrows.Draw(pDC, RECT{price.right + 2, o.y + 3, price.right + 9, o.y + 16},
                          PriceDiffInPoints(m_nDigits, tick.fPrice, previous));
        if (volumes) {
            pDC->SetTextColor(config->m_clrScheme[6]);
            RECT volume{o.x + m_nVolumeX, o.y, o.x + m_nVolumeX + m_nVolumeWidth, o.y + kRowHeight};
            pDC->DrawText(TickVolumeText(tick, m_nKind), &volume, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        }
    }
    pDC->SelectObject(oldFont);
}
