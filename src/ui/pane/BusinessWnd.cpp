/*
 * Turns what the user does in a pane into layout requests posted to the parent, and keeps the
 * pane's look, place and saved state in step with its flags. Buttons, commands and Escape all end
 * in PostRequest; the pane does not change the split tree itself. The maximised flag steers the
 * layout, the frame button's image and the request a click sends. The panes share one
 * active-window pointer, one forget hook and one set of bitmaps, which has to be loaded before a
 * pane is created for the close button to get its dark image.
 */
#include "ui/pane/BusinessWnd.h"

#include <algorithm>

#include "core/Config.h"
#include "platform/SystemTime.h"
#include "platform/WindowDC.h"
#include "ui/pane/FrameMessages.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

// Theme colour entries of the pane frame.
constexpr int kEntryBackground = 3;
constexpr int kEntryFrame = 4;
constexpr int kEntryActiveFrame = 5;
constexpr int kEntryMarkerFill = 92;
constexpr int kEntryMarkerLine = 168;
constexpr unsigned int kLightCloseImage = 16; // the colour manager's close strip of the light theme
constexpr int kSkinImageOffset = 8;
constexpr int kCreateImageOffset = 12;

// Not owned. Forget clears it, so it does not outlive the window it points to.
IBusinessWnd* g_pActive = nullptr; // interface thread only
std::unique_ptr<BusinessWndResources> g_pResources;
IBusinessWnd::ForgetHook g_forgetHook = nullptr; // interface thread only

// Save sizes of the kinds by the base table (tag byte included).
int BaseSaveSize(int nKind) {
    switch (nKind) {
    case 1:
        return 105;
    case 2:
        return 125;
    case 3:
        return 37;
    default:
        return 25;
    }
}

} // namespace

IBusinessWnd::IBusinessWnd() {
    // Counting starts at construction, so Refresh refuses during a new pane's first 5000 ms.
    m_dwLastRefresh = GetTickCount();
}

IBusinessWnd::~IBusinessWnd() {
    // OnDestroy has usually done this already, so the hook can be called twice for one pane. Here
    // the derived part is gone, and a virtual call from the hook reaches only the base version.
    Forget();
}

BOOL IBusinessWnd::CreatePane(CWnd* pParent, const RECT& rect, UINT nID, DWORD dwStyle) {
    return Create(nullptr, nullptr, dwStyle, rect, pParent, nID);
}

void IBusinessWnd::Forget() {
    if (g_pActive == this)
        g_pActive = nullptr;
    if (g_forgetHook)
        g_forgetHook(this);
}

void IBusinessWnd::SetForgetHook(ForgetHook hook) {
    g_forgetHook = hook;
}

// ---- state -------------------------------------------------------------------------------------------------

std::vector<BYTE> IBusinessWnd::SaveState() {
    return MakeHeaderRecord(0, m_nMaximized, m_nStateWord);
}

void IBusinessWnd::RestoreState(const BYTE* pRecord, int nSize) {
    if (!pRecord || nSize < BusinessWndState::kHeaderSize)
        return;
    BusinessWndState header;
    header.ReadHeader(pRecord, static_cast<std::size_t>(nSize));
    if (header.nBaseSize != BusinessWndState::kHeaderSize) {
        // Another base size: only what a zeroed 24-byte header takes from the record's base part.
        const int n = std::clamp(header.nBaseSize, 0, BusinessWndState::kHeaderSize);
        BYTE zeroed[BusinessWndState::kHeaderSize] = {};
        std::copy(pRecord, pRecord + n, zeroed);
        header.ReadHeader(zeroed, sizeof zeroed);
    }
    // Both flags must be set before the two calls below: ApplySkin picks the button image by the
    // maximised flag and RecalcLayout picks the rectangle by it.
    m_nMaximized = header.nMaximized;
    m_nStateWord = header.nStateWord;
    ApplySkin();
    RecalcLayout();
}

BOOL IBusinessWnd::Refresh() {
    const DWORD now = GetTickCount();
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFF00 to 0x00001300
    // it gives 0x1400, or 5120 ms, and the refresh is allowed.
    if (static_cast<DWORD>(now - m_dwLastRefresh) < kRefreshIntervalMs)
        return FALSE;
    m_dwLastRefresh = now;
    return TRUE;
}

std::list<std::vector<BYTE>>& IBusinessWnd::GetStateHistory() {
    // Made on first use, so merely calling this turns HasStateHistory to TRUE, even while the list
    // is empty.
    if (!m_pStateHistory)
        m_pStateHistory = std::make_unique<std::list<std::vector<BYTE>>>();
    return *m_pStateHistory;
}

// ---- tree node ---------------------------------------------------------------------------------------------

void IBusinessWnd::RecalcLayout() {
    if (!GetSafeHwnd())
        return;
    // A maximised pane covers the parent's client area. m_rect is left as it is, so clearing the
    // flag and laying out again puts the pane back in its place.
    if (m_nMaximized && GetParent()) {
        CRect rc;
        GetParent()->GetClientRect(&rc);
        MoveWindow(&rc);
        return;
    }
    MoveWindow(&m_rect);
}

int IBusinessWnd::Show(int nCmdShow) {
    return GetSafeHwnd() ? ShowWindow(nCmdShow) : 0;
}

int IBusinessWnd::GetSaveSize() {
    return BaseSaveSize(GetType());
}

// The buffer must have room for GetSaveSize() bytes. An empty pane writes 25: the tag and its
// 24-byte record. The node takes the number in nIndex and moves it on for the next node; when 0 is
// returned, neither the buffer nor nIndex has changed.
int IBusinessWnd::Save(BYTE* pBuffer, int& nIndex) {
    // Exactly the bytes GetSaveSize promised: the record, padded with zeros (or cut) to fit, its total-size
    // field telling what was written so that a reader finds the next node behind it.
    const int nSize = GetSaveSize();
    if (nSize < 1 + BusinessWndState::kHeaderSize)
        return 0; // no kind saves less than its header
    std::vector<BYTE> record = SaveState();
    if (record.size() != static_cast<std::size_t>(nSize - 1)) {
        // SaveState and GetSaveSize are overridden separately and may disagree. A 24-byte record
        // from a type 1 pane grows to 104 bytes here, and its total size is set to 104, which
        // leaves out the tag byte.
        record.resize(static_cast<std::size_t>(nSize - 1), 0);
        PutStateInt(record.data() + BusinessWndState::kOffTotalSize, nSize - 1);
    }
    PutStateInt(record.data() + BusinessWndState::kOffNodeIndex, nIndex++);
    pBuffer[0] = 1;
    std::copy(record.begin(), record.begin() + (nSize - 1), pBuffer + 1);
    return nSize;
}

int IBusinessWnd::ActivateFirst() {
    if (!GetSafeHwnd())
        return 0;
    SetActiveBusinessWnd(this);
    return 1;
}

// ---- active window -----------------------------------------------------------------------------------------

IBusinessWnd* IBusinessWnd::SetActiveBusinessWnd(IBusinessWnd* pWnd) {
    IBusinessWnd* previous = g_pActive;
    // Activating the active pane again does nothing, except for type 2, which goes through focus,
    // repaint and the host's notice once more.
    if (pWnd && pWnd == previous && pWnd->GetType() != 2)
        return previous;
    // Set before the focus moves and the panes repaint, because DrawFrame compares against this
    // pointer and focus handlers may ask for it.
    g_pActive = pWnd;
    if (previous && previous->GetSafeHwnd())
        previous->Invalidate();
    if (pWnd && pWnd->GetSafeHwnd()) {
        pWnd->SetFocus();
        pWnd->Invalidate();
        // A parent that is not a host is passed over. Clearing the active pane with null tells no
        // host.
        if (auto* host = dynamic_cast<IBusinessWndHost*>(pWnd->GetParent()))
            host->OnActiveWndChanged();
    }
    return previous;
}

IBusinessWnd* IBusinessWnd::GetActiveBusinessWnd() {
    return g_pActive;
}

// ---- window ------------------------------------------------------------------------------------------------

int IBusinessWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CreateSongFont(m_fontTitle, 13, FW_NORMAL);
    CConfig* config = CConfig::GetInstance();
    const CString imageDir = config ? config->GetThemeImageDir() : GetImageDir(2);
    m_btnFrame.Create(u"", CRect(0, 0, 0, 0), this, FRAME_BUTTON_ID, WM_FRAME_BUTTON_CLICK);
    m_btnFrame.m_Image.SetImage(imageDir + u"kline-btn-list.png", 2);
    m_btnSkin.Create(u"", CRect(0, 0, 0, 0), this, SKIN_BUTTON_ID, WM_SKIN_BUTTON_CLICK);
    // Null while the shared resources are not loaded; the button then goes without this bitmap.
    if (BusinessWndResources* res = GetBusinessWndResources())
        m_btnSkin.SetBitmap(static_cast<HBITMAP>(res->bitmaps[0].GetSafeHandle()), kCreateImageOffset,
                            kCreateImageOffset, FALSE);
    m_btnSkin.ShowWindow(SW_HIDE);
    // Comes after both buttons exist, since it sets their images and colours for the current
    // theme.
    ApplySkin();
    return 0;
}

void IBusinessWnd::OnDestroy() {
    // Done while the window still exists, so nothing can pick it as the active pane during the
    // rest of the teardown.
    Forget();
    CWnd::OnDestroy();
}

void IBusinessWnd::ApplySkin() {
    CConfig* config = CConfig::GetInstance();
    // Without a configuration the pane takes the dark colours.
    const bool light = config && config->IsWhiteTheme();
    if (light) {
        if (CColorManager* colours = CColorManager::GetInstance())
            if (CBitmap* close = colours->GetGdiObject(kLightCloseImage))
                m_btnSkin.SetBitmap(static_cast<HBITMAP>(close->GetSafeHandle()), kSkinImageOffset, kSkinImageOffset,
                                    FALSE);
        m_btnFrame.m_clrText = RGB(0, 0, 0);
        m_btnFrame.m_clrBk = RGB(255, 255, 255);
        m_btnFrame.m_clrPressedBk = RGB(245, 245, 245);
        // The brush object is used again at each theme change, so its old GDI brush is freed
        // first.
        m_btnFrame.m_brFrame.DeleteObject();
        m_btnFrame.m_brFrame.CreateSolidBrush(RGB(185, 196, 203));
    } else {
        if (BusinessWndResources* res = GetBusinessWndResources())
            m_btnSkin.SetBitmap(static_cast<HBITMAP>(res->bitmaps[0].GetSafeHandle()), kSkinImageOffset,
                                kSkinImageOffset, FALSE);
        m_btnFrame.m_clrText = RGB(255, 255, 255);
        m_btnFrame.m_clrBk = RGB(26, 26, 26);
        m_btnFrame.m_clrPressedBk = RGB(20, 20, 20);
        m_btnFrame.m_brFrame.DeleteObject();
        m_btnFrame.m_brFrame.CreateSolidBrush(RGB(76, 76, 76));
    }
    const CString imageDir = config ? config->GetThemeImageDir() : GetImageDir(2);
    // The image shows what a click will do: restore while maximised, otherwise maximise.
    m_btnFrame.m_Image.SetImage(imageDir + (m_nMaximized ? u"BusinessWnd_Restore.png" : u"BusinessWnd_Max.png"), 2);
    if (GetSafeHwnd()) {
        m_btnFrame.Invalidate();
        Invalidate();
    }
}

void IBusinessWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (m_bHasFrameButton) {
        // At a width of 200 the button spans x 182 to 196 and y 1 to 15, 14 pixels each way with 4
        // left free at the right. The rectangle also serves the hit tests in OnMouseMove and
        // PreTranslateMessage.
        m_rcButtons[0] = CRect(cx - 18, 1, cx - 4, 1 + kFrameButtonSize);
        if (m_btnFrame.GetSafeHwnd()) {
            m_btnFrame.MoveWindow(&m_rcButtons[0]);
            m_btnFrame.ShowWindow(SW_SHOW);
        }
    } else {
        // An empty rectangle contains no point, so those hit tests fail for a pane without the
        // button.
        m_rcButtons[0].SetRectEmpty();
        if (m_btnFrame.GetSafeHwnd())
            m_btnFrame.ShowWindow(SW_HIDE);
    }
}

void IBusinessWnd::DrawFrame(CDC* pDC, const CRect& rcClient) {
    CColorManager* colours = CColorManager::GetInstance();
    if (!colours)
        return;
    if (m_bDrawFrame) {
        pDC->FillSolidRect(&rcClient, colours->GetColor(kEntryBackground));
        const bool active = m_bHighlightActive && g_pActive == this;
        CBrush frame(colours->GetColor(active ? kEntryActiveFrame : kEntryFrame));
        pDC->FrameRect(&rcClient, &frame);
    }
    if (GetType() == 1 && m_bMarker) {
        const COLORREF fill = colours->GetColor(kEntryMarkerFill);
        // The 3 by 3 squares are centred on the marker's corners: a corner at 10 covers pixels 9
        // to 11.
        pDC->FillSolidRect(m_rcMarker.left - 1, m_rcMarker.top - 1, 3, 3, fill);
        pDC->FillSolidRect(m_rcMarker.right - 1, m_rcMarker.bottom - 1, 3, 3, fill);
        CPen pen(PS_SOLID, 1, colours->GetColor(kEntryMarkerLine));
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(m_rcMarker.left, m_rcMarker.top);
        pDC->LineTo(m_rcMarker.right, m_rcMarker.bottom);
        // The pen must be out of the DC before it is destroyed at the end of this block.
        pDC->SelectObject(old);
    }
}

void IBusinessWnd::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty())
        return;
    CMemDCLy mem(&dc, rc);
    if (!m_bDrawFrame)
        mem.BitBlt(0, 0, rc.Width(), rc.Height(), &dc, 0, 0, SRCCOPY); // no background of its own
    DrawFrame(&mem, rc);
}

// ---- input -------------------------------------------------------------------------------------------------

void IBusinessWnd::PostRequest(WPARAM nCode) {
    // Posted, so the parent rearranges or closes panes only after the current handler has
    // returned. The pane travels as a plain pointer, which is good only while the pane lives.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_LAYOUT_REQUEST, nCode, reinterpret_cast<LPARAM>(this));
}

void IBusinessWnd::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bTracking) {
        // Windows reports the leave only once per request. PreTranslateMessage clears m_bTracking
        // when it comes, so the next move asks again.
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_bTracking = TRUE;
    }
    // -1 means no button. Repainting only on a change keeps plain mouse moves cheap.
    int hover = -1;
    for (int i = 0; i < 2; ++i)
        if (m_rcButtons[i].PtInRect(point))
            hover = i;
    if (hover != m_nHoverButton) {
        m_nHoverButton = hover;
        Invalidate();
    }
    CWnd::OnMouseMove(nFlags, point);
}

void IBusinessWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_ESCAPE)
        PostRequest(LAYOUT_BACK);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL IBusinessWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    CWnd* parent = GetParent();
    switch (id) {
    case ID_BW_CLOSE:
        PostRequest(LAYOUT_CLOSE);
        return TRUE;
    case ID_BW_SPLIT_HORZ:
        PostRequest(LAYOUT_SPLIT_HORZ);
        return TRUE;
    case ID_BW_SPLIT_VERT:
        PostRequest(LAYOUT_SPLIT_VERT);
        return TRUE;
    case ID_BW_QUOTE:
        PostRequest(LAYOUT_QUOTE_WINDOW);
        return TRUE;
    case ID_BW_KLINE:
        PostRequest(LAYOUT_KLINE);
        return TRUE;
    case ID_BW_TIMESHARE:
        PostRequest(LAYOUT_TIMESHARE);
        return TRUE;
    case ID_BW_TICK:
        PostRequest(LAYOUT_TICK);
        return TRUE;
    case ID_BW_33228:
        // Type 1 handles this command itself through a message to its own window; other types ask
        // the parent.
        if (GetType() == 1)
            PostMessage(WM_REPORT_SELF_COMMAND, 0, 0);
        else
            PostRequest(LAYOUT_CMD_33228);
        return TRUE;
    case ID_BW_33237:
        // Taken without any action, so the base class does not see it.
        return TRUE;
    case ID_BW_33236:
    case ID_BW_NEW_LEFT:
    case ID_BW_NEW_BOTTOM:
    case ID_BW_NEW_RIGHT:
    case ID_BW_NEW_TOP:
        // These go to the parent as the same command, not as a layout request, and so do not say
        // which pane they came from.
        if (parent)
            parent->PostMessage(WM_COMMAND, id, 0);
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

BOOL IBusinessWnd::PreTranslateMessage(MSG* pMsg) {
    switch (pMsg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Messages for the pane's child windows pass through here too, so a press on a child also
        // activates the pane.
        SetActiveBusinessWnd(this);
        if (pMsg->hwnd == m_hWnd) {
            const CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
            if (m_rcButtons[0].PtInRect(pt) || m_rcButtons[1].PtInRect(pt))
                m_bPressed = TRUE;
        }
        break;
    case WM_LBUTTONUP:
        // The point is relative to the window in pMsg, so it can be compared with the button
        // rectangles only when that window is the pane.
        if (pMsg->hwnd == m_hWnd) {
            const CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
            if (m_rcButtons[0].PtInRect(pt))
                PostRequest(m_nMaximized ? LAYOUT_RESTORE : LAYOUT_MAXIMIZE);
            else if (m_rcButtons[1].PtInRect(pt))
                PostRequest(LAYOUT_CLOSE);
            m_bPressed = FALSE;
            Invalidate();
        }
        break;
    case WM_MOUSELEAVE:
        if (pMsg->hwnd == m_hWnd) {
            m_bTracking = FALSE;
            m_nHoverButton = -1;
            m_bPressed = FALSE;
        }
        break;
    default:
        break;
    }
    // The cases above only watch; the message still goes on its normal way.
    return CWnd::PreTranslateMessage(pMsg);
}

LRESULT IBusinessWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_FRAME_BUTTON_CLICK:
        PostRequest(m_nMaximized ? LAYOUT_RESTORE : LAYOUT_MAXIMIZE);
        return 0;
    case WM_SKIN_BUTTON_CLICK:
        PostRequest(LAYOUT_CLOSE);
        return 0;
    case WM_DATA_CHANGED:
        // A change of the colour scheme is painted at once. Other data codes are swallowed here,
        // so a derived pane must handle them before calling this version.
        if (wParam == DATA_CODE_SCHEME) {
            Invalidate(TRUE);
            UpdateWindow();
        }
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- shared resources --------------------------------------------------------------------------------------

void LoadBusinessWndResources() {
    // A second call keeps the loaded set, so pointers and handles already given out stay good.
    if (g_pResources)
        return;
    g_pResources = std::make_unique<BusinessWndResources>();
    CBitmap strip;
    g_pResources->imageList.Create(24, 16, ILC_COLOR32 | ILC_MASK, 0, 4);
    // The image list copies the pixels, so the strip may go at the end of this function.
    if (strip.LoadBitmap(133))
        g_pResources->imageList.Add(&strip, RGB(255, 0, 255));
    for (int i = 0; i < 3; ++i)
        g_pResources->bitmaps[i].LoadBitmap(136 + i);
}

void FreeBusinessWndResources() {
    // Pointers from GetBusinessWndResources end here, and later calls return null until the next
    // load.
    g_pResources.reset();
}

BusinessWndResources* GetBusinessWndResources() {
    return g_pResources.get();
}
