/*
 * Asks the user to confirm leaving and reports the answer through the modal result. OnInitDialog
 * prepares font, picture, buttons and texts, which OnPaint relies on. WindowProc offers each
 * message to the image buttons' routing before the dialog sees it.
 */
#include "frame/ExitMarket.h"

#include "core/LangPublic.h"
#include "platform/WindowDC.h"
#include "frame/QuestionButtons.h"
#include "core/ColorManager.h"
#include "ui/skin/SongFont.h"

namespace {
constexpr UINT kTextCaption = 4153;
constexpr UINT kTextQuestion = 4653;
constexpr UINT kTextConfirm = 4649;
constexpr UINT kTextCancel = 4975;
constexpr UINT kPicture = 695;
constexpr int kColourBackground = 48;
constexpr int kColourText = 89;
} // namespace

CExitMarket::CExitMarket(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CExitMarket::OnInitDialog() {
    CDialog::OnInitDialog();
    CreateSongFont(m_fontText, -14, FW_NORMAL, ANSI_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    m_picture.SetImage(kPicture, 1, IMAGEOBJ_HORZ, u"png");
    CreateQuestionButtons(*this, m_btnOk, m_btnCancel, m_fontButton);
    CString caption = LoadResText(kTextCaption);
    // Surrounding tabs are stripped first, so a caption made of tabs alone counts as empty and the
    // template's own title stays.
    caption.Trim(u"\t");
    if (!caption.IsEmpty())
        SetWindowText(caption);
    // The template's buttons, hidden, are found first by their ids and keep these texts; the image buttons show
    // their own.
    SetDlgItemText(IDOK, LoadResText(kTextConfirm));
    SetDlgItemText(IDCANCEL, LoadResText(kTextCancel));
    return TRUE;
}

LRESULT CExitMarket::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A message the routing has handled ends here with 0 and must not reach the base class as
    // well.
    if (RouteQuestionButton(*this, message))
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CExitMarket::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CColorManager* colours = CColorManager::GetInstance();
    dc.FillSolidRect(&rc, colours->GetColor(kColourBackground));
    // The picture starts 5 px left of the first third: in a client area 300 px wide, x is 95. A
    // picture 32 px wide then ends at 127 and the question starts at 137.
    const int x = rc.left + rc.Width() / 3 - 5;
    const int y = rc.top + 40;
    m_rcPicture.SetRect(x, y, x + m_picture.GetFrameWidth(), y + m_picture.GetFrameHeight());
    m_picture.DrawPng(&dc, m_rcPicture, 0);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colours->GetColor(kColourText));
    CFont* old = dc.SelectObject(&m_fontText);
    dc.TextOut(m_rcPicture.right + 10, y + 6, LoadResText(kTextQuestion));
    dc.SelectObject(old);
}
