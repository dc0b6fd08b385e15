/*
 * Asks the user to confirm leaving the program, in a modal dialog painted in the theme's colours.
 * OnInitDialog lays image buttons over the template's OK and Cancel buttons, taking their places
 * and ids, and hides the originals. A click on an image button arrives in WindowProc as a private
 * message, which is turned into OnOK or OnCancel and so ends the dialog. OnPaint fills the
 * background and draws the picture with the question beside it, using the picture and font
 * prepared during initialisation.
 */
#include "ui/frame/ExitMarket.h"

#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/WindowDC.h"
#include "ui/skin/ColorManager.h"

namespace {
constexpr UINT kTextCaption = 4153;
constexpr UINT kTextQuestion = 4653;
constexpr UINT kTextConfirm = 4649;
constexpr UINT kTextCancel = 4975;
constexpr UINT kTextOkButton = 23711;
constexpr UINT kTextCancelButton = 23714;
constexpr UINT kOkMessage = WM_USER + 111;
constexpr UINT kCancelMessage = WM_USER + 112;
constexpr UINT kPicture = 695;
constexpr int kColourBackground = 48;
constexpr int kColourText = 89;

void MakeFont(CFont& font, int height) {
    LOGFONT lf{};
    // A negative height asks for a character height rather than a cell height, so 14 becomes -14.
    lf.lfHeight = -height;
    lf.lfWeight = FW_NORMAL;
    const CString face = u"宋体";
    // Only the characters are copied; the terminating zero comes from lf having been zeroed.
    for (int i = 0; i < face.GetLength(); ++i)
        lf.lfFaceName[i] = face[i];
    font.CreateFontIndirect(&lf);
}
} // namespace

CExitMarket::CExitMarket(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CExitMarket::OnInitDialog() {
    CDialog::OnInitDialog();
    MakeFont(m_fontText, 14);
    MakeFont(m_fontButton, 13);
    m_picture.SetImage(kPicture, 1, IMAGEOBJ_HORZ, u"png");
    CColorManager* colours = CColorManager::GetInstance();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // Theme 1 selects images 640 and 641. Another theme, or no settings object, selects 645 and
    // 644.
    const bool light = habit && habit->m_nTheme == 1;
    struct Button {
        CPngButtonEx& button;
        UINT nID;
        UINT nText;
        UINT nMessage;
        UINT nImage;
    };
    const Button buttons[] = {{m_btnOk, IDOK, kTextOkButton, kOkMessage, light ? 640u : 645u},
                              {m_btnCancel, IDCANCEL, kTextCancelButton, kCancelMessage, light ? 641u : 644u}};
    for (const Button& b : buttons) {
        CWnd* placeholder = GetDlgItem(static_cast<int>(b.nID));
        CRect rc;
        if (placeholder) {
            // The placeholder's rectangle comes in screen coordinates, while a child window is
            // created in its parent's client coordinates.
            placeholder->GetWindowRect(&rc);
            ScreenToClient(&rc);
        }
        b.button.Create(LoadResText(b.nText), rc, this, b.nID, b.nMessage);
        b.button.m_Image.SetImage(b.nImage, 3, IMAGEOBJ_HORZ, u"png");
        b.button.m_pTextFont = &m_fontButton;
        b.button.m_clrText = b.button.m_clrDisabledText = colours->GetColor(kColourText);
        b.button.m_clrBk = b.button.m_clrPressedBk = colours->GetColor(kColourBackground);
    }
    CString caption = LoadResText(kTextCaption);
    // Tabs around the text are dropped, and a caption left empty keeps the template's own title.
    caption.Trim(u"\t");
    if (!caption.IsEmpty())
        SetWindowText(caption);
    SetDlgItemText(IDOK, LoadResText(kTextConfirm));
    SetDlgItemText(IDCANCEL, LoadResText(kTextCancel));
    // The template's buttons stay for their ids and places; the image buttons (made later, so found second) are
    // what the user sees.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (child != &m_btnOk && child != &m_btnCancel &&
            (child->GetDlgCtrlID() == IDOK || child->GetDlgCtrlID() == IDCANCEL))
            child->ShowWindow(SW_HIDE);
    return TRUE;
}

LRESULT CExitMarket::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kOkMessage) {
        OnOK();
        return 0;
    }
    if (message == kCancelMessage) {
        OnCancel();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CExitMarket::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CColorManager* colours = CColorManager::GetInstance();
    dc.FillSolidRect(&rc, colours->GetColor(kColourBackground));
    // The picture starts a little left of the first third: a client area 300 wide gives 300 / 3 -
    // 5 = 95. The question's position follows from the rectangle set here.
    const int x = rc.left + rc.Width() / 3 - 5;
    const int y = rc.top + 40;
    m_rcPicture.SetRect(x, y, x + m_picture.GetFrameWidth(), y + m_picture.GetFrameHeight());
    m_picture.DrawPng(&dc, m_rcPicture, 0);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colours->GetColor(kColourText));
    CFont* old = dc.SelectObject(&m_fontText);
    dc.TextOut(m_rcPicture.right + 10, y + 6, LoadResText(kTextQuestion));
    // The member font must not stay selected in a device context that ends with this function.
    dc.SelectObject(old);
}
