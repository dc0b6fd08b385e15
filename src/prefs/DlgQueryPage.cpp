/*
 * Draws a strip of page links and turns a click on a link or on the go button into a page number
 * for the parent window. Mouse moves record which link lies under the pointer, and painting, the
 * cursor and the button release all read that record instead of testing the point again. Both ways
 * to change the page store the new number first and then send the message, because the send is
 * synchronous and the parent looks the number up while handling it. OnSize computes the rectangles
 * that drawing and hit testing share.
 */
#include "prefs/DlgQueryPage.h"

#include "core/LangPublic.h"
#include "platform/WindowDC.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextGo = 14300;
// Indexed by LINK_FIRST to LINK_LAST, so the order must stay that of the Place enum.
constexpr UINT kTextLinks[CDlgQueryPage::kLinkCount] = {31354, 31357, 31360, 31363}; // first, previous, next, last
constexpr UINT kTextLabel = 31366;
constexpr UINT kFormatCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kFormatLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

} // namespace

CDlgQueryPage::CDlgQueryPage() : CDialog(IDD, nullptr) {
    // The bitmap and the font are members because the go button and the page box use them by
    // handle or pointer for as long as the dialog lives.
    m_bmpGo.LoadBitmap(kGoBitmap);
    CreateSongFont(m_fontBold, 12, FW_BOLD, ANSI_CHARSET);
}

BOOL CDlgQueryPage::OnInitDialog() {
    CDialog::OnInitDialog();
    // Created with an empty rectangle; OnSize gives the button its place. Its click arrives as
    // WM_PAGE_CHANGED in this dialog's own WindowProc, which is the same number the strip then
    // sends on to the parent.
    m_goButton.Create(LoadLangText(kTextGo), CRect(0, 0, 0, 0), this, IDC_GO, WM_PAGE_CHANGED);
    m_goButton.SetBitmap(static_cast<HBITMAP>(m_bmpGo.GetSafeHandle()), 8, 8, FALSE);
    m_goButton.m_pCustomFont = &m_fontBold;
    if (CWnd* box = GetDlgItem(static_cast<int>(IDC_PAGE_EDIT)))
        box->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_fontBold.GetSafeHandle()), TRUE);
    return TRUE;
}

void CDlgQueryPage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, static_cast<int>(IDC_PAGE_EDIT), m_editPage);
    DDX_Text(pDX, static_cast<int>(IDC_PAGE_EDIT), m_nGotoPage);
}

LRESULT CDlgQueryPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAGE_CHANGED)
        return OnGoButton();
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgQueryPage::GoToPage(int nTarget) {
    if (!m_bBusy) {
        // Set before the send, since the parent's handler runs inside SendMessage and has to find
        // the new page here. While the host is busy the old number stays.
        m_nCurPage = nTarget;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_PAGE_CHANGED, 1, 0);
    }
    m_bPressed = FALSE;
    Invalidate();
}

LRESULT CDlgQueryPage::OnGoButton() {
    // Copies the typed number into m_nGotoPage, so it has to come before the range check. With 7
    // pages, 1 to 7 are accepted, while 0 and 8 are dropped without a message.
    UpdateData(TRUE);
    if (m_nGotoPage > 0 && m_nGotoPage <= m_nPageCount && !m_bBusy) {
        m_nCurPage = m_nGotoPage; // the current page may be asked for again
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_PAGE_CHANGED, 1, 0);
    }
    return 0;
}

bool CDlgQueryPage::AnyLinkHovered() const {
    for (int state : m_nLinkState)
        if (state == 0)
            return true;
    return false;
}

BOOL CDlgQueryPage::OnEraseBkgnd(CDC*) {
    // OnPaint fills the whole client area itself, so erasing first would only add flicker.
    return TRUE;
}

void CDlgQueryPage::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Extra width for the wider captions, added again for each place further left. The layout runs
    // from the right edge inwards, so a change to one width moves everything to its left.
    const int e = CLangPublic::GetInstance()->m_nLangType == 2 ? 20 : 0; // English texts are longer
    const auto span = [](int left, int right, int top = 6, int bottom = 26) { return CRect(left, top, right, bottom); };
    m_rcLinks[PLACE_LABEL] = span(cx - 30 - e, cx - 10);
    m_rcLinks[PLACE_BOX] = span(cx - 80 - 2 * e, cx - 40 - e, 4, 26);
    m_rcLinks[PLACE_GO] = span(cx - 150 - 3 * e, cx - 90 - 2 * e, 6, 24);
    int right = m_rcLinks[PLACE_GO].left - 6;
    // Walks from the last link back to the first, leaving 6 pixels between neighbours. With cx =
    // 800 and e = 0 the go button starts at 650, so last takes 594-644, next 538-588, previous
    // 482-532 and first 436-476; the counter then gets 386-426 and the info text 10-376.
    for (int link = LINK_LAST; link >= LINK_FIRST; --link) {
        const int width = link == LINK_FIRST ? (e ? 80 : 40) : 50 + e;
        m_rcLinks[link] = span(right - width, right);
        right = m_rcLinks[link].left - 6;
    }
    const int counterRight = m_rcLinks[LINK_FIRST].left - 10;
    m_rcLinks[PLACE_COUNTER] = span(counterRight - (40 + e), counterRight);
    m_rcLinks[PLACE_INFO] = span(10, m_rcLinks[PLACE_COUNTER].left - 10);
    // A size message can come before the child windows exist, hence the checks on both of them.
    if (CWnd* box = GetDlgItem(static_cast<int>(IDC_PAGE_EDIT)))
        box->MoveWindow(&m_rcLinks[PLACE_BOX]);
    if (m_goButton.GetSafeHwnd())
        m_goButton.MoveWindow(&m_rcLinks[PLACE_GO]);
    Invalidate();
}

void CDlgQueryPage::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, kBackground);
    // The link colour shows only while some link is under the mouse; pressed shows blue until the release.
    const COLORREF linkColour = m_bPressed ? kLinkPressed : kLinkHover;
    const bool hovered = AnyLinkHovered();
    CFont* old = dc.SelectObject(&m_fontBold);
    dc.SetBkMode(TRANSPARENT);
    for (int link = LINK_FIRST; link < kLinkCount; ++link) {
        dc.SetTextColor(hovered && m_nLinkState[link] == 0 ? linkColour : RGB(0, 0, 0));
        CRect r(m_rcLinks[link]);
        dc.DrawText(LoadLangText(kTextLinks[link]), &r, kFormatCentred);
    }
    dc.SetTextColor(RGB(0, 0, 0));
    CString counter;
    counter.Format(u"%d/%d", m_nCurPage, m_nPageCount);
    CRect r(m_rcLinks[PLACE_COUNTER]);
    dc.DrawText(counter, &r, kFormatCentred);
    r = m_rcLinks[PLACE_LABEL];
    dc.DrawText(LoadLangText(kTextLabel), &r, kFormatCentred);
    r = m_rcLinks[PLACE_INFO];
    dc.DrawText(m_strInfo, &r, kFormatLeft);
    // The old font goes back in before the device context is released, because m_fontBold must not
    // stay selected in it.
    dc.SelectObject(old);
}

void CDlgQueryPage::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bTracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_bTracking = TrackMouseEvent(&track);
    }
    // No leave handler: a link keeps its hover look until the mouse moves over the bar again.
    bool changed = false;
    for (int link = LINK_FIRST; link < kLinkCount; ++link) {
        const int state = CRect(m_rcLinks[link]).PtInRect(point) ? 0 : -1;
        // Repaints only when the pointer enters or leaves a link, not on each mouse move.
        changed = changed || state != m_nLinkState[link];
        m_nLinkState[link] = state;
    }
    if (changed)
        Invalidate();
    CDialog::OnMouseMove(nFlags, point);
}

void CDlgQueryPage::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();
    if (AnyLinkHovered()) {
        // The press only changes the look; the page changes on the release.
        m_bPressed = TRUE;
        Invalidate();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CDlgQueryPage::OnLButtonUp(UINT nFlags, CPoint point) {
    for (int link = LINK_FIRST; link < kLinkCount; ++link) {
        // Uses the state of the last mouse move. The link rectangles do not overlap, so one move
        // marks at most one link.
        if (m_nLinkState[link] != 0)
            continue;
        // On page 3 of 7 the targets are 1, 2, 4 and 7. On page 7 of 7, next and last give 0, and
        // the click merely ends the pressed look.
        int target = 0; // 0: the link's condition fails
        switch (link) {
        case LINK_FIRST:
            target = m_nCurPage != 1 ? 1 : 0;
            break;
        case LINK_PREVIOUS:
            target = m_nCurPage > 1 ? m_nCurPage - 1 : 0;
            break;
        case LINK_NEXT:
            target = m_nCurPage < m_nPageCount ? m_nCurPage + 1 : 0;
            break;
        default:
            target = m_nPageCount != m_nCurPage ? m_nPageCount : 0;
            break;
        }
        if (target > 0) {
            GoToPage(target);
        } else {
            m_bPressed = FALSE;
            Invalidate();
        }
    }
    CDialog::OnLButtonUp(nFlags, point);
}

BOOL CDlgQueryPage::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (AnyLinkHovered()) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        // TRUE ends the cursor handling here, so the default arrow does not replace the hand.
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}
