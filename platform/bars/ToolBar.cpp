/*
 * Implements a tool bar that lays out, paints and tracks its own buttons, and the small frame
 * window that carries it when it floats. Changes to buttons go through CalcLayout, which stores a
 * rectangle in each button; painting and hit testing use those rectangles, so they must be up to
 * date. A click is sent to the bar's owner as a command, and tip texts are asked from that owner
 * first. Floating takes the bar off the frame's list and makes it a child of the floating frame,
 * while the owner stays the same. From then on CalcLayout also fits the floating frame to the bar.
 */
#include "platform/ToolBar.h"

#include <algorithm>

#include "platform/PlatformLog.h"
#include "platform/Resources.h"
#include "platform/WindowDC.h"

namespace {

constexpr int kBarMargin = 2;     // around the rows of buttons
constexpr int kListImageLeft = 4; // a list-style button's image from its left edge
constexpr int kListTextLeft = 26; // and its caption
constexpr DWORD kFloatFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFloatFrameExStyle = WS_EX_TOOLWINDOW;

} // namespace

// ---- tool bar -----------------------------------------------------------------------------------------------

CToolBar::CToolBar() {
    // Height of a single row, so the window can be created before any buttons are known: buttons
    // 22 high give 22 + 2 * 2 = 26.
    m_nHeight = m_sizeButton.cy + 2 * kBarMargin;
}

CToolBar::~CToolBar() {
    // After Float the bar's window is a child of this frame's, so the frame's window is taken down
    // while both objects still exist.
    if (m_pFloatFrame && m_pFloatFrame->m_hWnd)
        m_pFloatFrame->DestroyWindow();
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
    m_dwCtrlStyle = dwCtrlStyle;
    // Window style bits and bar style bits arrive in one value; the window's own two are taken out
    // so that only the bar's remain stored.
    m_dwBarStyle = dwStyle & ~(WS_CHILD | WS_VISIBLE);
    if (!(m_dwBarStyle & CBRS_ALIGN_ANY))
        m_dwBarStyle |= CBRS_ALIGN_TOP;
    // Remembered separately from the parent, which Float changes: commands and tip requests go on
    // reaching this window.
    m_pOwner = pParentWnd;
    const DWORD style = WS_CHILD | (dwStyle & WS_VISIBLE) | WS_CLIPSIBLINGS;
    if (!CWnd::CreateEx(0, nullptr, u"", style, CRect(0, 0, 100, m_nHeight), pParentWnd, nID))
        return FALSE;
    if ((m_dwBarStyle & CBRS_TOOLTIPS) || (m_dwCtrlStyle & TBSTYLE_TOOLTIPS)) {
        m_pTip = std::make_unique<CToolTipCtrl>();
        // Tips are an extra: if the control cannot be made, the bar works without it and UpdateTip
        // returns early on the null pointer. The tool starts with an empty text, which UpdateTip
        // fills when the mouse reaches a button.
        if (m_pTip->Create(this))
            m_pTip->AddSubclassedTool(this, u"");
        else
            m_pTip.reset();
    }
    if (auto* frame = dynamic_cast<CBarFrameWnd*>(pParentWnd))
        frame->AddControlBar(this);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const ToolBarTemplate* t = FindToolBarTemplate(nIDResource);
    if (!t)
        return FALSE;
    CBitmap strip;
    if (!strip.LoadBitmap(nIDResource))
        return FALSE;
    // Built aside and moved in only when complete, so a failed load leaves the present images and
    // buttons alone. One resource id names both the button template and the picture strip.
    auto images = std::make_unique<CImageList>();
    if (!images->Create(t->cx, t->cy, ILC_COLOR32 | ILC_MASK, 0, 4) || images->Add(&strip, CLR_NONE) < 0)
        return FALSE;
    m_sizeImage = CSize(t->cx, t->cy);
    // The button size only grows here: images of 16 by 16 ask for at least 23 by 23, and a larger
    // size already set is kept.
    m_sizeButton = CSize(std::max<LONG>(m_sizeButton.cx, t->cx + 7), std::max<LONG>(m_sizeButton.cy, t->cy + 7));
    m_ownImages = std::move(images);
    m_pImageList = nullptr;
    return SetButtons(t->commands, t->count);
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    if (nIDCount < 0)
        return FALSE;
    // Drops all former buttons along with their texts and states. With a count but a null array
    // the buttons stay as newly made, to be filled through SetButtonInfo; a count of 0 empties the
    // bar.
    m_buttons.assign(static_cast<std::size_t>(nIDCount), Button{});
    int image = 0;
    for (int i = 0; i < nIDCount && lpIDArray; ++i) {
        Button& b = m_buttons[static_cast<std::size_t>(i)];
        b.nID = lpIDArray[i];
        if (b.nID == 0) {
            b.nStyle = TBBS_SEPARATOR;
        } else {
            // Separators use up no picture, so image numbers run over the real buttons only: the
            // ids 101, 0, 102 get image 0, none and image 1.
            b.iImage = image++;
        }
    }
    // Both are indexes into the list just replaced and would point at the wrong button.
    m_nHot = m_nPressed = -1;
    CalcLayout();
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    CalcLayout();
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
    // Id 0 marks a separator and must never be found as a command. When an id occurs more than
    // once, the first button stands for it.
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)].nID == nIDFind && nIDFind != 0)
            return i;
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].nID : 0;
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        nID = nStyle = 0;
        // -1 means no picture; DrawButton draws an image only for numbers from 0 up.
        iImage = -1;
        return;
    }
    const Button& b = m_buttons[static_cast<std::size_t>(nIndex)];
    nID = b.nID;
    nStyle = b.nStyle;
    iImage = b.iImage;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Button& b = m_buttons[static_cast<std::size_t>(nIndex)];
    b.nID = nID;
    // Replaces the whole style, the hidden, wrapped and pressed bits included; a caller who wants
    // to keep them reads the style first. The layout follows because those bits and the separator
    // bit affect places and widths.
    b.nStyle = nStyle;
    b.iImage = iImage;
    CalcLayout();
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].nStyle : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    m_buttons[static_cast<std::size_t>(nIndex)].nStyle = nStyle;
    CalcLayout();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText) {
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    m_buttons[static_cast<std::size_t>(nIndex)].text = lpszText ? CString(lpszText) : CString();
    // In a list-style bar the caption sets the button's width, so the buttons after it may move.
    CalcLayout();
    return TRUE;
}

CString CToolBar::GetButtonText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].text : CString();
}

BOOL CToolBar::HideButton(UINT nID, BOOL bHide) {
    const int index = CommandToIndex(nID);
    if (index < 0)
        return FALSE;
    UINT& style = m_buttons[static_cast<std::size_t>(index)].nStyle;
    // The button stays in the list with its index unchanged; only its rectangle is emptied by the
    // layout, so indexes held elsewhere remain valid.
    style = bHide ? (style | TBBS_HIDDEN) : (style & ~TBBS_HIDDEN);
    CalcLayout();
    return TRUE;
}

BOOL CToolBar::IsButtonHidden(UINT nID) const {
    const int index = CommandToIndex(nID);
    return index >= 0 && (m_buttons[static_cast<std::size_t>(index)].nStyle & TBBS_HIDDEN) != 0;
}

BOOL CToolBar::IsButtonPressed(UINT nID) const {
    const int index = CommandToIndex(nID);
    return index >= 0 && (m_buttons[static_cast<std::size_t>(index)].nStyle & TBBS_PRESSED) != 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    if (!lpRect)
        return;
    *lpRect = nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].rect : CRect();
}

int CToolBar::HitTest(CPoint point) const {
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<std::size_t>(i)];
        // Separators and hidden buttons can be neither hot nor pressed, since the mouse handlers
        // learn the button from here.
        if (!(b.nStyle & (TBBS_SEPARATOR | TBBS_HIDDEN)) && b.rect.PtInRect(point))
            return i;
    }
    return -1;
}

CWnd* CToolBar::GetBarOwner() const {
    if (m_pOwner && m_pOwner->m_hWnd)
        return m_pOwner;
    return nullptr;
}

CString CToolBar::GetTipText(int nIndex) const {
    const UINT id = GetItemID(nIndex);
    if (id == 0)
        return CString();
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = id;
    info.hdr.code = TTN_NEEDTEXTW;
    // SendMessage returns only after the owner has answered, so info may live on the stack. The
    // answer is copied into a CString before this function ends.
    if (CWnd* owner = GetBarOwner())
        owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && *info.lpszText)
        return CString(info.lpszText);
    if (info.szText[0])
        return CString(info.szText);
    // The command's own text: its tip follows the "\n".
    CString text;
    if (!AfxLoadString(id, text))
        return CString();
    // For "Open a file\nOpen" the tip is "Open". A text without a line break gives no tip at all.
    const int cut = text.Find(u'\n');
    return cut >= 0 ? text.Mid(cut + 1) : CString();
}

int CToolBar::ButtonWidth(int nIndex, CDC* pDC) const {
    const Button& b = m_buttons[static_cast<std::size_t>(nIndex)];
    if (b.nStyle & TBBS_SEPARATOR)
        return kSeparatorWidth;
    // Captions can be measured only with a DC, which CalcLayout has only once the window exists;
    // until then a list-style button gets the standard width.
    if ((m_dwCtrlStyle & TBSTYLE_LIST) && !b.text.IsEmpty() && pDC)
        return pDC->GetTextExtent(b.text).cx + kListTextGap;
    return m_sizeButton.cx;
}

CSize CToolBar::CalcLayout() {
    CClientDC* dc = nullptr;
    std::unique_ptr<CClientDC> owned;
    if (m_hWnd) {
        owned = std::make_unique<CClientDC>(this);
        dc = owned.get();
        // Must be the font OnPaint selects, or captions would be cut off or leave gaps.
        if (CFont* font = GetFont())
            dc->SelectObject(font);
        else
            dc->SelectStockObject(DEFAULT_GUI_FONT);
    }
    int x = kBarMargin;
    int y = kBarMargin;
    int right = x;
    bool rowHasButtons = false;
    for (int i = 0; i < GetCount(); ++i) {
        Button& b = m_buttons[static_cast<std::size_t>(i)];
        if (b.nStyle & TBBS_HIDDEN) {
            b.rect.SetRectEmpty();
        } else {
            const int cx = ButtonWidth(i, dc);
            b.rect.SetRect(x, y, x + cx, y + m_sizeButton.cy);
            x += cx;
            right = std::max(right, x);
            rowHasButtons = true;
        }
        // Tested for hidden buttons too, so hiding the last button of a row does not join that row
        // to the next.
        if (b.nStyle & TBBS_WRAPPED) {
            x = kBarMargin;
            y += m_sizeButton.cy;
            rowHasButtons = false;
        }
    }
    // Closes the last row. Buttons of 23 by 22 with a break after the second lie at x 2 and 25 in
    // the first row and x 2, y 24 in the next; y ends at 46, so the bar is 50 by 48. A break on
    // the very last button adds no empty row, yet a bar without buttons still keeps the height of
    // one.
    if (rowHasButtons || y == kBarMargin)
        y += m_sizeButton.cy;
    m_nHeight = y + kBarMargin;
    const CSize size(right + kBarMargin, m_nHeight);
    if (m_hWnd) {
        // A floating frame follows the new size at once. A docked bar only has its new height in
        // m_nHeight, which takes effect when the parent frame next runs its layout.
        if (m_pFloatFrame)
            m_pFloatFrame->FitBar(size);
        Invalidate();
    }
    return size;
}

int CToolBar::CalcHeight() const {
    return m_nHeight;
}

void CToolBar::Float(CPoint ptScreen) {
    if (!m_hWnd)
        return;
    // Read before the bar changes parents: the new frame is not shown yet, and the bar inside it
    // would then count as hidden.
    const BOOL visible = IsWindowVisible();
    // The frame is made once; later calls only move it.
    if (!m_pFloatFrame) {
        auto frame = std::make_unique<CFloatBarFrame>(this);
        CWnd* owner = GetParent();
        if (!frame->Create(owner, ptScreen))
            return;
        if (auto* barFrame = dynamic_cast<CBarFrameWnd*>(owner)) {
            // Once off the list the bar is no longer placed by the main frame, and the delayed
            // layout closes the gap it leaves.
            barFrame->RemoveControlBar(this);
            barFrame->DelayRecalcLayout();
        }
        // Set before CalcLayout below, which fits the frame only when this pointer is there.
        m_pFloatFrame = std::move(frame);
        SetParent(m_pFloatFrame.get());
        m_dwBarStyle |= CBRS_FLOATING;
    }
    // From here on the bar itself stays shown inside its frame, and showing or hiding is done on
    // the frame alone.
    CWnd::ShowWindow(SW_SHOWNA);
    CalcLayout();
    CRect rc;
    // Read after CalcLayout, so the size is already the fitted one and the move changes only the
    // position.
    m_pFloatFrame->GetWindowRect(&rc);
    m_pFloatFrame->MoveWindow(ptScreen.x, ptScreen.y, rc.Width(), rc.Height(), TRUE);
    m_pFloatFrame->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
}

void CToolBar::ShowBar(BOOL bShow, BOOL bDelay) {
    if (m_pFloatFrame && m_pFloatFrame->m_hWnd) {
        // A floating bar takes no room in the main frame, so no layout is needed.
        m_pFloatFrame->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
        return;
    }
    CControlBar::ShowBar(bShow, bDelay);
}

BOOL CToolBar::IsBarVisible() const {
    if (m_pFloatFrame && m_pFloatFrame->m_hWnd)
        return m_pFloatFrame->IsWindowVisible();
    return m_hWnd && IsWindowVisible();
}

void CToolBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    Invalidate();
}

void CToolBar::DrawButton(CDC* pDC, int nIndex, bool bHot, bool bPressed) {
    const Button& b = m_buttons[static_cast<std::size_t>(nIndex)];
    const CBarPaintManager* paint = CBarPaintManager::GetInstance();
    CRect rc = b.rect;
    if (b.nStyle & TBBS_SEPARATOR) {
        const int x = rc.CenterPoint().x;
        CPen pen(PS_SOLID, 1, paint->m_clrBorder);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(x, rc.top + 3);
        pDC->LineTo(x, rc.bottom - 3);
        // The pen is destroyed at the end of this block and must not still be selected into the DC
        // by then.
        pDC->SelectObject(old);
        return;
    }
    // Filled both while the mouse holds the button and while its pressed state is set; a button
    // merely under the mouse gets only an outline.
    if (bPressed || (b.nStyle & TBBS_PRESSED)) {
        pDC->FillSolidRect(&rc, paint->m_clrHotFace);
    } else if (bHot) {
        CBrush frame(paint->m_clrHotFace);
        pDC->FrameRect(&rc, &frame);
    }
    const bool list = (m_dwCtrlStyle & TBSTYLE_LIST) && !b.text.IsEmpty();
    if (CImageList* images = GetImageList(); images && b.iImage >= 0) {
        // Outside list style the image is centred: 16 pixels in a button of 23 start 3 pixels in.
        // In list style it keeps a fixed place, leaving room for the caption.
        const int left = list ? rc.left + kListImageLeft : rc.left + (rc.Width() - m_sizeImage.cx) / 2;
        const int top = rc.top + (rc.Height() - m_sizeImage.cy) / 2;
        images->Draw(pDC, b.iImage, CPoint(left, top), ILD_TRANSPARENT);
    }
    if (list) {
        CRect text(rc.left + kListTextLeft, rc.top, rc.right, rc.bottom);
        pDC->SetTextColor(paint->m_clrBarText);
        // DT_NOPREFIX shows an ampersand as it is, since tool bar captions carry no mnemonics.
        pDC->DrawText(b.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CToolBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, CBarPaintManager::GetInstance()->m_clrBarFace);
    dc.SetBkMode(TRANSPARENT);
    if (CFont* font = GetFont())
        dc.SelectObject(font);
    else
        dc.SelectStockObject(DEFAULT_GUI_FONT);
    for (int i = 0; i < GetCount(); ++i) {
        // Hidden buttons have an empty rectangle, and this test is what keeps them from being
        // drawn.
        if (m_buttons[static_cast<std::size_t>(i)].rect.IsRectEmpty())
            continue;
        DrawButton(&dc, i, i == m_nHot, i == m_nPressed);
    }
}

void CToolBar::OnLButtonDown(UINT, CPoint point) {
    m_nPressed = HitTest(point);
    if (m_nPressed >= 0) {
        // With the capture the release arrives here even when the mouse has left the bar, so the
        // button cannot stay held.
        SetCapture();
        Invalidate();
    }
}

void CToolBar::OnLButtonUp(UINT, CPoint point) {
    // The held state is cleared before anything else, so a command that opens a window or runs
    // messages finds the button already up.
    const int pressed = m_nPressed;
    m_nPressed = -1;
    if (GetCapture() == this)
        ReleaseCapture();
    if (pressed < 0)
        return;
    Invalidate();
    // Sliding off the button before letting go cancels the click.
    if (HitTest(point) != pressed)
        return;
    const UINT id = GetItemID(pressed);
    // Comes last, because the handler may change the bar's buttons; the id was read beforehand.
    if (CWnd* owner = GetBarOwner())
        owner->SendMessage(WM_COMMAND, id, reinterpret_cast<LPARAM>(m_hWnd));
}

void CToolBar::OnMouseMove(UINT, CPoint point) {
    // A leave request is good for one WM_MOUSELEAVE only, so it is made again after each leave. If
    // it fails the flag stays clear and the next move tries again.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        m_bTracking = TrackMouseEvent(&tme);
    }
    const int hot = HitTest(point);
    if (hot != m_nHot) {
        m_nHot = hot;
        UpdateTip(hot);
        Invalidate();
    }
}

void CToolBar::OnMouseLeave() {
    m_bTracking = FALSE;
    if (m_nHot >= 0) {
        m_nHot = -1;
        Invalidate();
    }
}

void CToolBar::UpdateTip(int nIndex) {
    // Asking the owner for a text means sending a message, so it happens only when the button has
    // changed.
    if (!m_pTip || nIndex == m_nTipButton)
        return;
    m_nTipButton = nIndex;
    m_pTip->Pop();
    // The temporary string from GetTipText lives until the end of this statement, which is why the
    // pointer into it may be passed only within the call.
    m_pTip->UpdateTipText(nIndex >= 0 ? GetTipText(nIndex).GetString() : u"", this);
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CANCELMODE && m_nPressed >= 0) {
        // A box came over a held button: it comes up, and its release sends no command.
        m_nPressed = -1;
        Invalidate();
    }
    // The low word of lParam sets or clears the pressed state, which IsButtonPressed reads back.
    // FALSE means that no button has the id.
    if (message == TB_PRESSBUTTON) {
        const int index = CommandToIndex(static_cast<UINT>(wParam));
        if (index < 0)
            return FALSE;
        UINT& style = m_buttons[static_cast<std::size_t>(index)].nStyle;
        style = LOWORD(lParam) ? (style | TBBS_PRESSED) : (style & ~TBBS_PRESSED);
        Invalidate();
        return TRUE;
    }
    if (message == WM_SETTEXT && m_pFloatFrame && m_pFloatFrame->m_hWnd) {
        // The floating frame's caption is the bar's title.
        const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
        m_pFloatFrame->SendMessage(WM_SETTEXT, 0, lParam);
        return result;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

// ---- floating frame -----------------------------------------------------------------------------------------

BOOL CFloatBarFrame::Create(CWnd* pOwner, CPoint ptScreen) {
    CString title;
    if (m_pBar && m_pBar->m_hWnd)
        m_pBar->GetWindowText(title);
    // A provisional size; CalcLayout reaches FitBar after the bar has moved in, and that sets the
    // real one.
    const CRect rc(ptScreen, CSize(60, 40));
    return CreateEx(kFloatFrameExStyle, nullptr, title, kFloatFrameStyle, rc, pOwner, 0);
}

void CFloatBarFrame::FitBar(CSize size) {
    if (!m_hWnd || !m_pBar || !m_pBar->m_hWnd)
        return;
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // What the caption and borders add around the client area. If a window of 60 by 40 has a
    // client area of 44 by 10, the extras are 16 and 30, and a bar of 50 by 48 needs a window of
    // 66 by 78.
    const int extraX = window.Width() - client.Width();
    const int extraY = window.Height() - client.Height();
    // The frame is moved only when the size differs; the bar is put back into the corner in either
    // case.
    if (client.Width() != size.cx || client.Height() != size.cy)
        MoveWindow(window.left, window.top, size.cx + extraX, size.cy + extraY, TRUE);
    m_pBar->MoveWindow(0, 0, size.cx, size.cy, TRUE);
}

CFloatBarFrame::FrameProc CFloatBarFrame::SubclassFrameProc(FrameProc proc) {
    // Procedures stack up, the newest running first. The former one is returned as well, and it is
    // empty when none was set.
    FrameProc old = std::move(m_proc);
    if (!old) {
        m_proc = std::move(proc);
    } else {
        // The new procedure's "next" runs the one it replaced.
        m_proc = [proc = std::move(proc), old](CFloatBarFrame* frame, UINT m, WPARAM w, LPARAM l, const NextProc& own) {
            // The replaced procedure is handed the frame's own handling as its next step, so the
            // chain ends in OwnProc however many are stacked. The lambda refers to this call's
            // arguments and must not be kept after the call.
            const NextProc next = [&](UINT m2, WPARAM w2, LPARAM l2) { return old(frame, m2, w2, l2, own); };
            return proc(frame, m, w, l, next);
        };
    }
    return old;
}

LRESULT CFloatBarFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // While a procedure runs, messages that its own calls send to this window go straight to
    // OwnProc. This keeps a procedure that moves or shows the frame from entering itself again.
    if (m_proc && !m_bInProc) {
        m_bInProc = true;
        const NextProc own = [this](UINT m, WPARAM w, LPARAM l) { return OwnProc(m, w, l); };
        const LRESULT result = m_proc(this, message, wParam, lParam, own);
        m_bInProc = false;
        return result;
    }
    return OwnProc(message, wParam, lParam);
}

LRESULT CFloatBarFrame::OwnProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // Closing only hides the frame: the bar's window lives inside it and would be destroyed
        // along with it. ShowBar can bring both back.
        ShowWindow(SW_HIDE);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
