/*
 * Shows the client's version and a second line in a dialog that paints its own text instead of
 * leaving it to the template's controls. Initialisation fetches both strings, takes the OK
 * button's size from the template, hides the template's items and puts a skinned button in the top
 * right corner. Painting only draws the stored strings in theme colours, so they have to be set by
 * then. A click on the skinned button comes back as WM_ABOUT_OK_CLICKED, which the window
 * procedure turns into OnOK.
 */
#include "app/AboutDlg.h"

#include "app/AppMessages.h"
#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr int kIdVersionText = 4079;
constexpr int kIdSecondLine = 4084;
constexpr int kIdOk = 1;
constexpr int kClientConfigAboutTitle = 1;
constexpr UINT kButtonImageLight = 640;
constexpr UINT kButtonImageDark = 645;
constexpr int kColorBackground = 48;
constexpr int kColorText = 89;
constexpr int kButtonMargin = 2;
// The dialog's words in the interface language: the version line's form ("%s" stands for the number), the line
// under it and the button.
constexpr UINT kTextVersion = 63832;
constexpr UINT kTextSecondLine = 63833;
constexpr UINT kTextOk = 23711;

} // namespace

CString AboutVersionText() {
    const CString file = GetAppDir() + u"config/qdsvr.ini";
    const int major = static_cast<int>(GetPrivateProfileInt(u"Version", u"Major", 1, file));
    const int minor = static_cast<int>(GetPrivateProfileInt(u"Version", u"Minor", 1, file));
    const int third = static_cast<int>(GetPrivateProfileInt(u"Version", u"ThirdVer", 1, file));
    CString number;
    number.Format(u"%d.%d.%d", major, minor, third);
    CString text = LoadResText(kTextVersion);
    // A text without "%s", an empty one included, has no place for the number, so this fixed
    // wording replaces it: Major 2, Minor 1 and ThirdVer 7 give "version：2.1.7".
    if (text.Find(u"%s") < 0)
        return u"version：" + number; // no language table: the template's wording
    text.Replace(u"%s", number);
    return text;
}

CAboutDlg::CAboutDlg() : CDialog(IDD, nullptr) {
    CreateSongFont(m_font, 12, FW_NORMAL);
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(CClientConfig::GetInstance()->GetText(kClientConfigAboutTitle));
    GetDlgItemText(kIdVersionText, m_strVersion);
    // The template's own line stays in use when the language table has no text for it.
    GetDlgItemText(kIdSecondLine, m_strSecondLine);
    m_strVersion = AboutVersionText();
    if (const CString line = LoadResText(kTextSecondLine); !line.IsEmpty())
        m_strSecondLine = line;
    CString okText = LoadResText(kTextOk);
    if (okText.IsEmpty())
        okText = u"OK";

    // Stays empty if the template has no OK item, and the skinned button then ends up with zero
    // width and height.
    CRect rcButton(0, 0, 0, 0);
    for (int id : {kIdVersionText, kIdSecondLine, kIdOk})
        if (CWnd* item = GetDlgItem(id)) {
            if (id == kIdOk)
                item->GetClientRect(&rcButton);
            item->ShowWindow(SW_HIDE);
        }

    const CColorManager* colors = CColorManager::GetInstance();
    m_okButton.m_bPressed = FALSE;
    m_okButton.m_bHover = FALSE;
    m_okButton.m_nClickMessage = WM_ABOUT_OK_CLICKED;
    // Created with an empty rectangle; MoveWindow below gives it its size and place.
    if (m_okButton.Create(okText, CRect(0, 0, 0, 0), this, kIdOk, WM_ABOUT_OK_CLICKED)) {
        m_okButton.SetWindowText(okText);
        m_okButton.Invalidate();
    }
    const UINT image = CUserUsageHabit::GetInstance()->m_nTheme == 1 ? kButtonImageLight : kButtonImageDark;
    m_okButton.m_Image.SetImage(image, 3, IMAGEOBJ_HORZ, u"png");
    m_okButton.m_clrBk = colors->GetColor(kColorBackground);
    m_okButton.m_clrText = colors->GetColor(kColorText);
    m_okButton.m_clrDisabledText = colors->GetColor(kColorText);

    CRect rcClient;
    GetClientRect(&rcClient);
    // Right-aligned from the client width: 300 wide with a 50 wide button puts its left edge at
    // 300 - 2 - 50 = 248.
    m_okButton.MoveWindow(rcClient.right - kButtonMargin - rcButton.Width(), rcClient.top + kButtonMargin,
                          rcButton.Width(), rcButton.Height());
    return TRUE;
}

void CAboutDlg::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy memDC(&dc, rc);
    const CColorManager* colors = CColorManager::GetInstance();
    memDC.FillSolidRect(&rc, colors->GetColor(kColorBackground));
    memDC.SetTextColor(colors->GetColor(kColorText));
    CFont* oldFont = memDC.SelectObject(&m_font);
    memDC.SetBkMode(TRANSPARENT);
    const UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;
    // Both text boxes are 150 wide and 25 high with a gap of 5 between them; a longer text is cut
    // with an ellipsis.
    CRect rcVersion(rc.left + 62, rc.top + 20, rc.left + 212, rc.top + 45);
    memDC.DrawText(m_strVersion, &rcVersion, format);
    CRect rcSecond(rc.left + 62, rc.top + 50, rc.left + 212, rc.top + 75);
    memDC.DrawText(m_strSecondLine, &rcSecond, format);
    // Takes m_font out of the context again, since a font must not be deleted while it is
    // selected.
    memDC.SelectObject(oldFont);
}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ABOUT_OK_CLICKED) {
        OnOK();
        return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
