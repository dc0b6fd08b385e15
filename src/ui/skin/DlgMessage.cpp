#include "ui/skin/DlgMessage.h"

#include <algorithm>

#include "core/UserUsageHabit.h"
#include "platform/Resources.h"
#include "platform/WindowDC.h"
#include "textres/TextRes.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinMessages.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextOk = 23711;
constexpr UINT kTextCancel = 23714;
constexpr UINT kTextCaption = 43126;
constexpr UINT kTextOleFailed = 101;
constexpr UINT kIconError = 501;
constexpr UINT kIconQuestion = 502;
constexpr UINT kIconWarning = 499;
constexpr UINT kButtonStripLight = 640;
constexpr UINT kButtonStripDark = 645;
constexpr int kButtonStates = 3;
constexpr UINT kSecondButtonId = 2011;
constexpr int kEntryBackground = 48;
constexpr int kEntryText = 89;
constexpr int kEntryFrame = 166; // the trade windows' framed boxes
constexpr int kMessageCharHeight = 13; // pixels of a character, not of its cell

constexpr UINT kTwoButtonBits = 0x1 | 0x4;
constexpr UINT kYesNoBit = 0x4;
constexpr UINT kIconMask = 0x30;
constexpr UINT kSecondDefaultBit = 0x100;
constexpr UINT kFocusSecondDefault = WM_USER + 231; // posted: the second button, the default, takes the focus

constexpr int kMinWidth = 400;
constexpr int kWidthMargin = 30;
constexpr int kWrapWidth = 480; // the widest line of a box of several lines; a longer one wraps
constexpr int kBaseHeight = 100;
constexpr int kLineHeight = 20;
constexpr int kIconLineHeight = 140;
constexpr int kTextTop = 30;
constexpr int kIconGap = 2;
constexpr int kSingleIconLineDrop = 8;
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 22;
constexpr int kButtonBottom = 32;
constexpr int kTwoButtonLeft = 78;
constexpr int kTwoButtonGap = 5;
constexpr int kOneButtonLeft = 37;

constexpr UINT kTextYes = 64791; // "是", "Yes" in English
constexpr UINT kTextNo = 64792;  // "否", "No" in English

// Whether a line may break before its character at nAt: after a blank, or beside a Chinese character, but never
// before a closing mark (a comma or full stop stays with the word it ends).
bool CanBreakBefore(const CString& line, int nAt) {
    static const CString kClosing(u"，。、；：！？）」』,.;:!?)");
    const char16_t before = line[nAt - 1];
    const char16_t at = line[nAt];
    if (kClosing.Find(at) >= 0)
        return false;
    constexpr char16_t kFirstChinese = 0x2E80;
    return before == u' ' || before >= kFirstChinese || at >= kFirstChinese;
}

// The line in pieces no wider than nWidth in the DC's font, each broken where CanBreakBefore allows (a run with no
// such place is cut where it must be); the blanks at a break go.
void WrapLine(CDC& dc, const CString& line, int nWidth, std::vector<CString>& out) {
    const int length = line.GetLength();
    int start = 0;
    while (start < length) {
        int end = start + 1;
        int lastBreak = -1;
        while (end < length && dc.GetTextExtent(line.Mid(start, end - start + 1)).cx <= nWidth) {
            ++end;
            if (end < length && CanBreakBefore(line, end))
                lastBreak = end;
        }
        if (end >= length) {
            out.push_back(line.Mid(start));
            return;
        }
        const int cut = lastBreak > start ? lastBreak : end;
        CString piece = line.Mid(start, cut - start);
        out.push_back(piece.TrimRight(u' '));
        start = cut;
        while (start < length && line[start] == u' ')
            ++start;
    }
}

CString LoadText(UINT nID) {
    return CTextRes::GetInstance()->LoadStringW(nID);
}

int RunBox(CDlgMessage& dlg, const CString& strText, UINT nFlags) {
    dlg.m_strMessage = strText;
    dlg.m_nFlags |= nFlags;
    return static_cast<int>(dlg.DoModal());
}

} // namespace

CDlgMessage::CDlgMessage(CWnd* pParent, LPCTSTR lpszFirstText, LPCTSTR lpszSecondText) : CDialog(IDD, pParent) {
    m_strFirstText = LoadText(kTextOk);
    m_strSecondText = LoadText(kTextCancel);
    if (lpszFirstText && lpszSecondText) {
        m_strFirstText = lpszFirstText;
        m_strSecondText = lpszSecondText;
        m_bCustomTexts = TRUE;
    }
    m_strCaption = LoadText(kTextCaption);
    const UINT icons[3] = {kIconError, kIconQuestion, kIconWarning};
    for (int i = 0; i < 3; ++i) {
        Gdiplus::Image* pImage = nullptr;
        if (LoadPngResource(icons[i], pImage))
            m_pIcons[i].reset(pImage);
    }
    CreateSongFont(m_fontMessage, -kMessageCharHeight, FW_NORMAL);
}

CDlgMessage::~CDlgMessage() = default;

BOOL CDlgMessage::HasTwoButtons() const {
    return (m_nFlags & kTwoButtonBits) != 0;
}

Gdiplus::Image* CDlgMessage::GetIcon() const {
    switch (m_nFlags & kIconMask) {
    case 0x10:
        return m_pIcons[0].get();
    case 0x20:
        return m_pIcons[1].get();
    case 0x30:
        return m_pIcons[2].get();
    default:
        return nullptr;
    }
}

BOOL CDlgMessage::OnInitDialog() {
    CDialog::OnInitDialog();

    CColorManager* colours = CColorManager::GetInstance();
    const BOOL bLight = CUserUsageHabit::GetInstance()->m_nTheme == 1;
    struct ButtonSetup {
        CPngButtonEx* button;
        const CString* text;
        UINT id;
        UINT message;
    };
    const ButtonSetup buttons[2] = {{&m_btnFirst, &m_strFirstText, IDOK, WM_MSGBOX_FIRST_BUTTON},
                                    {&m_btnSecond, &m_strSecondText, kSecondButtonId, WM_MSGBOX_SECOND_BUTTON}};
    for (const ButtonSetup& s : buttons) {
        s.button->Create(*s.text, CRect(0, 0, 0, 0), this, s.id, s.message);
        // The buttons take the keys as a desktop box's do: Tab between them, Space presses the one with the focus.
        s.button->ModifyStyle(0, WS_TABSTOP);
        s.button->m_bTakesFocus = TRUE;
        s.button->m_Image.SetImage(bLight ? kButtonStripLight : kButtonStripDark, kButtonStates, IMAGEOBJ_HORZ);
        s.button->m_pTextFont = GetDialogFont();
        s.button->m_clrBk = colours->GetColor(kEntryBackground);
        s.button->m_clrText = colours->GetColor(kEntryText);
        s.button->m_clrDisabledText = colours->GetColor(kEntryText);
        if (!s.text->IsEmpty()) {
            s.button->SetWindowText(*s.text);
            s.button->Invalidate();
        }
    }

    LayoutText();
    SetWindowText(m_strCaption);
    CRect rc;
    GetClientRect(&rc);
    PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
    // The default button has the focus as the box opens: the first, or the second (flag 0x100) once the box is up
    // and its layout has shown it.
    GotoDlgCtrl(&m_btnFirst);
    if (HasTwoButtons() && (m_nFlags & kSecondDefaultBit))
        PostMessage(kFocusSecondDefault);
    return FALSE;
}

void CDlgMessage::LayoutText() {
    m_arrLines.clear();
    m_nWidth = kMinWidth;
    if (m_strMessage.Find(u'\n') < 0) {
        m_arrLines.push_back(m_strMessage);
        if (m_hWnd) {
            // Measured in the type it is written in, so that a long line is never cut at the box's edge.
            CClientDC dc(this);
            CFont* pOldFont = dc.SelectObject(&m_fontMessage);
            m_nWidth = std::max(kMinWidth, static_cast<int>(dc.GetTextExtent(m_strMessage).cx) + kWidthMargin);
            dc.SelectObject(pOldFont);
        }
    } else {
        // Consecutive line breaks count as one. A line wider than the box wraps, so that every word of it shows.
        std::unique_ptr<CClientDC> dc;
        CFont* pOldFont = nullptr;
        if (m_hWnd) {
            dc = std::make_unique<CClientDC>(this);
            pOldFont = dc->SelectObject(&m_fontMessage);
        }
        int nStart = 0;
        const int nLength = m_strMessage.GetLength();
        while (nStart <= nLength) {
            int nBreak = m_strMessage.Find(u'\n', nStart);
            if (nBreak < 0)
                nBreak = nLength;
            if (nBreak > nStart) {
                const CString line = m_strMessage.Mid(nStart, nBreak - nStart);
                if (dc)
                    WrapLine(*dc, line, kWrapWidth, m_arrLines);
                else
                    m_arrLines.push_back(line);
            }
            nStart = nBreak + 1;
        }
        if (dc) {
            for (const CString& line : m_arrLines)
                m_nWidth = std::max(m_nWidth, static_cast<int>(dc->GetTextExtent(line).cx) + kWidthMargin);
            dc->SelectObject(pOldFont);
        }
    }
    const int nLines = static_cast<int>(m_arrLines.size());
    m_nHeight = (nLines == 1 && (m_nFlags & kIconMask)) ? kIconLineHeight : kBaseHeight + kLineHeight * nLines;
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CDlgMessage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MSGBOX_FIRST_BUTTON:
        EndDialog(MSGBOX_FIRST);
        return 0;
    case WM_MSGBOX_SECOND_BUTTON:
        EndDialog(MSGBOX_SECOND);
        return 0;
    case kFocusSecondDefault:
        if (m_btnSecond.m_hWnd && m_btnSecond.IsWindowVisible())
            GotoDlgCtrl(&m_btnSecond);
        return 0;
    case WM_COMMAND:
        // Enter answers the default button: the second one under flag 0x100.
        if (LOWORD(wParam) == IDOK && HasTwoButtons() && (m_nFlags & kSecondDefaultBit)) {
            EndDialog(MSGBOX_SECOND);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        if ((static_cast<UINT>(wParam) & 0xFFF0) == SC_CLOSE) {
            EndDialog(MSGBOX_CLOSED);
            return 0;
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgMessage::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (!m_btnFirst.m_hWnd || !m_btnSecond.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int mid = rc.left + rc.Width() / 2;
    const int top = rc.bottom - kButtonBottom;
    if (HasTwoButtons()) {
        m_btnFirst.MoveWindow(mid - kTwoButtonLeft, top, kButtonWidth, kButtonHeight);
        m_btnSecond.MoveWindow(mid + kTwoButtonGap, top, kButtonWidth, kButtonHeight);
        m_btnSecond.ShowWindow(SW_SHOW);
        if (m_nFlags & kYesNoBit) {
            m_btnFirst.SetWindowText(m_bCustomTexts ? m_strFirstText : LoadText(kTextYes));
            m_btnSecond.SetWindowText(m_bCustomTexts ? m_strSecondText : LoadText(kTextNo));
        }
    } else {
        m_btnFirst.MoveWindow(mid - kOneButtonLeft, top, kButtonWidth, kButtonHeight);
        m_btnSecond.ShowWindow(SW_HIDE);
    }
}

BOOL CDlgMessage::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDlgMessage::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    CColorManager* colours = CColorManager::GetInstance();
    dc.FillSolidRect(&rc, colours->GetColor(kEntryBackground));
    // The box draws its own edge: over a window of the same face it stands out without the desktop's frame.
    CBrush frame(colours->GetColor(kEntryFrame));
    dc.FrameRect(&rc, &frame);

    CRect rcText = rc;
    rcText.top += kTextTop;
    CFont* pOldFont = dc.SelectObject(&m_fontMessage);
    dc.SetTextColor(colours->GetColor(kEntryText));
    dc.SetBkMode(TRANSPARENT);

    int nBlockWidth = 0;
    for (const CString& line : m_arrLines)
        nBlockWidth = std::max(nBlockWidth, static_cast<int>(dc.GetTextExtent(line).cx));
    const int nBlockLeft = rcText.left + (rcText.Width() - nBlockWidth) / 2;

    Gdiplus::Image* pIcon = GetIcon();
    if (pIcon)
        DrawPngImage(&dc, pIcon, nBlockLeft - static_cast<int>(pIcon->GetWidth()) - kIconGap, rcText.top);

    const int nLines = static_cast<int>(m_arrLines.size());
    if (nLines > 0) {
        const int nLineHeight = rcText.Height() / nLines;
        const int nDrop = (nLines == 1 && pIcon) ? kSingleIconLineDrop : 0;
        for (int i = 0; i < nLines; ++i) {
            const int top = rcText.top + kLineHeight * i + nDrop;
            CRect rcLine(nBlockLeft, top, rcText.right, top + nLineHeight);
            dc.DrawText(m_arrLines[static_cast<std::size_t>(i)], &rcLine, DT_VCENTER);
        }
    }
    dc.SelectObject(pOldFont);
}

int ShowMessageBox(const CString& strText, UINT nFlags, HWND hParent) {
    CDlgMessage dlg(CWnd::FromHandle(hParent));
    return RunBox(dlg, strText, nFlags);
}

int ShowMessageBox(const CString& strText, UINT nFlags, const CString& strCaption) {
    CDlgMessage dlg;
    if (!strCaption.IsEmpty())
        dlg.m_strCaption = strCaption;
    return RunBox(dlg, strText, nFlags);
}

int ShowMessageBoxEx(const CString& strText, const CString& strCaption, UINT nFlags) {
    CDlgMessage dlg;
    dlg.m_strCaption = strCaption;
    return RunBox(dlg, strText, nFlags);
}

int ShowConfirmBox(const CString& strText, const CString& strCaption, UINT, HWND hParent, LPCTSTR lpszFirstText,
                   LPCTSTR lpszSecondText) {
    CDlgMessage dlg(CWnd::FromHandle(hParent), lpszFirstText, lpszSecondText);
    dlg.m_strCaption = strCaption;
    return RunBox(dlg, strText, kYesNoBit);
}

int ShowOleInitFailedMessage() {
    return ShowMessageBox(LoadResString(kTextOleFailed));
}
