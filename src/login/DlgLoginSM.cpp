/*
 * Runs the disclaimer window: a local HTML page over a stretched bitmap, with two skinned buttons
 * and a check box. OnInitDialog creates the controls and OnSize places them. ShowDisclaimer calls
 * ApplyTheme, which picks images, colours, background and page for the current theme and language,
 * before the window becomes visible. A button's message arrives in WindowProc and ends in OnAgree
 * or OnDisagree, the same two methods that OnOK and OnCancel call. OnPaint and
 * BackgroundUnderCheck both read m_bmpBackground, which LoadBackground replaces on each theme
 * change.
 */
#include "login/DlgLoginSM.h"

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "layout/MainWindows.h"
#include "platform/WinApp.h"
#include "platform/Image.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextAgree = 33665;
constexpr UINT kTextDisagree = 33666;
constexpr UINT kTextNotAgain = 46183;
constexpr UINT kTextTitle = 33664;
constexpr UINT kTextWindowTitle = 4637;
constexpr int kPictureLight = 3;
constexpr int kPictureDark = 2;
constexpr int kColourTitle = 175;
constexpr int kColourFace = 93;
// The buttons' caption and back (the caption reads on both themes' button faces).
constexpr int kColourButtonText = 93;
constexpr int kColourButtonBack = 19;
constexpr UINT kPngAgreeLight = 640;
constexpr UINT kPngAgreeDark = 645;
constexpr UINT kPngDisagreeLight = 641;
constexpr UINT kPngDisagreeDark = 644;
constexpr int kCheckLeft = 32;
constexpr int kCheckFromBottom = 82; // below the page's frame (92 above the bottom), above the buttons (65)
constexpr int kCheckWidth = 220;
constexpr int kCheckHeight = 16;
constexpr int kButtonStates = 3; // normal, pressed, hover side by side
constexpr UINT kCheckImagesLight = 636;
constexpr UINT kCheckImagesDark = 635;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

} // namespace

// Language 2 has one page for both themes, while language 1 and the default have a light and a
// dark one. For example, (true, 1) gives Disclaimer_tr_white.html and (true, 2) gives
// Disclaimer_en.html.
CString DisclaimerPage(bool bLight, int nLanguage) {
    if (nLanguage == 2)
        return u"htmlpage/Disclaimer_en.html";
    if (nLanguage == 1)
        return bLight ? u"htmlpage/Disclaimer_tr_white.html" : u"htmlpage/Disclaimer_tr.html";
    return bLight ? u"htmlpage/Disclaimer_white.html" : u"htmlpage/Disclaimer.html";
}

CDlgLoginSM::CDlgLoginSM() {
    LoadBackground();
}

CDlgLoginSM::~CDlgLoginSM() = default;

void CDlgLoginSM::LoadBackground() {
    const bool light = CColorManager::GetInstance()->IsLightTheme();
    // A picture set in the client configuration wins over the bitmap in the program's img folder.
    CString path = CClientConfig::GetInstance()->GetPicture(light ? kPictureLight : kPictureDark);
    if (path.IsEmpty())
        path = GetAppDir() + (light ? u"img/mianzeshengming-white-bk.bmp" : u"img/mianzeshengming-bk.bmp");
    // This runs again on each ApplyTheme, so the bitmap of the previous theme has to be released
    // before the member can hold a new one.
    m_bmpBackground.DeleteObject();
    LoadBitmapFromFile(path, m_bmpBackground); // a missing file leaves the window without it
}

BOOL CDlgLoginSM::OnInitDialog() {
    CDialog::OnInitDialog();
    // The template's own controls are hidden before the skinned ones exist, because the new
    // buttons reuse IDOK and IDCANCEL and a lookup by id would then be ambiguous.
    for (UINT id : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL), IDC_TEMPLATE_CHECK})
        if (CWnd* wnd = GetDlgItem(static_cast<int>(id)))
            wnd->ShowWindow(SW_HIDE);
    m_page.SubclassDlgItem(IDC_PAGE, this);
    m_hiddenPage.SubclassDlgItem(IDC_HIDDEN_PAGE, this);
    m_hiddenPage.Navigate(GetAppDir() + u"htmlpage/sysmsgpage2.html");
    CreateSongFont(m_font, -12, FW_NORMAL, DEFAULT_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    CreateSongFont(m_fontBold, -13, FW_BOLD, DEFAULT_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    // The rectangles given to Create are provisional, as OnSize sets the real places. The controls
    // keep pointers to m_font and m_fontBold, so these fonts must live as long as the controls can
    // paint.
    m_pBtnAgree = std::make_unique<CPngButtonEx>();
    m_pBtnAgree->Create(LoadResText(kTextAgree), CRect(0, 0, 130, 28), this, IDOK, WM_DISCLAIMER_AGREE);
    m_pBtnAgree->m_pTextFont = &m_fontBold;
    m_pBtnDisagree = std::make_unique<CPngButtonEx>();
    m_pBtnDisagree->Create(LoadResText(kTextDisagree), CRect(0, 0, 130, 28), this, IDCANCEL, WM_DISCLAIMER_DISAGREE);
    m_pBtnDisagree->m_pTextFont = &m_fontBold;
    m_pCheck = std::make_unique<CMySkinCheckBox>();
    m_pCheck->Create(LoadLangText(kTextNotAgain), CRect(0, 0, 200, 16), this, IDC_CHECK, WM_DISCLAIMER_CHECK);
    m_pCheck->m_pCustomFont = &m_font;
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    SetWindowText(LoadResText(kTextWindowTitle));
    ModifyStyleEx(0, WS_EX_APPWINDOW);
    // Sizing comes after the controls are created, so that the resulting OnSize finds them and
    // lays them out.
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    return TRUE;
}

// Windows can send a size before OnInitDialog has made the controls, hence the check on each
// handle. The page leaves 32 at each side, 65 above and 92 below. With cy = 500 it ends at 408,
// the check box covers 418 to 434 and the buttons start at 435.
void CDlgLoginSM::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (m_page.m_hWnd && cx - 64 > 0 && cy - 157 > 0)
        m_page.MoveWindow(32, 65, cx - 64, cy - 157);
    if (m_hiddenPage.m_hWnd)
        m_hiddenPage.MoveWindow(cx - 77, cy - 57, 45, 20);
    if (m_pBtnAgree && m_pBtnAgree->m_hWnd)
        m_pBtnAgree->MoveWindow(175, cy - 65, 130, 28);
    if (m_pBtnDisagree && m_pBtnDisagree->m_hWnd)
        m_pBtnDisagree->MoveWindow(385, cy - 65, 130, 28);
    // The check box stands between the page and the buttons, on the window's own background (the template's
    // place lies over the page).
    if (m_pCheck && m_pCheck->m_hWnd)
        m_pCheck->MoveWindow(kCheckLeft, cy - kCheckFromBottom, kCheckWidth, kCheckHeight);
}

void CDlgLoginSM::ApplyTheme() {
    const bool light = CColorManager::GetInstance()->IsLightTheme();
    CColorManager* colours = CColorManager::GetInstance();
    if (m_pBtnAgree) {
        m_pBtnAgree->m_Image.SetImage(light ? kPngAgreeLight : kPngAgreeDark, kButtonStates);
        m_pBtnAgree->m_clrText = colours->GetColor(kColourButtonText);
        m_pBtnAgree->m_clrBk = colours->GetColor(kColourButtonBack);
    }
    if (m_pBtnDisagree) {
        m_pBtnDisagree->m_Image.SetImage(light ? kPngDisagreeLight : kPngDisagreeDark, kButtonStates);
        m_pBtnDisagree->m_clrText = colours->GetColor(kColourButtonText);
        m_pBtnDisagree->m_clrBk = colours->GetColor(kColourButtonBack);
    }
    // The new background must be loaded before BackgroundUnderCheck below samples it, or the box
    // would get the old theme's colour.
    LoadBackground();
    if (m_pCheck) {
        // The box images of the theme (unticked, ticked; magenta is transparent), the box before its caption, on
        // the colour of the background where the box stands.
        m_pCheck->m_ImageList.DeleteImageList();
        // A local bitmap is enough here, since the image list keeps its own copy of the pixels.
        CBitmap images;
        if (images.LoadBitmap(light ? kCheckImagesLight : kCheckImagesDark) && m_pCheck->m_ImageList.Create(14, 14, 0, 2, 0))
            m_pCheck->m_ImageList.Add(&images, kMagenta);
        m_pCheck->m_bBoxLeft = TRUE;
        // The caption in the title's colour, which reads on both themes' backgrounds.
        m_pCheck->m_clrBoxText = colours->GetColor(kColourTitle);
        m_pCheck->m_clrBk = BackgroundUnderCheck(colours->GetColor(kColourFace));
    }
    m_strPage = GetAppDir() + DisclaimerPage(light, CLangPublic::GetInstance()->m_nLangType);
    // Before OnInitDialog there is no page window, so only m_strPage is set.
    if (m_page.m_hWnd)
        m_page.Navigate(m_strPage);
    if (m_hWnd)
        Invalidate();
    // The buttons and the box keep what they painted until they paint again: a theme chosen after their first
    // showing would leave them in the old one.
    for (CWnd* control : {static_cast<CWnd*>(m_pBtnAgree.get()), static_cast<CWnd*>(m_pBtnDisagree.get()),
                          static_cast<CWnd*>(m_pCheck.get())})
        if (control && control->m_hWnd)
            control->Invalidate();
}

// Returns the fallback when the window, the box or the bitmap does not exist yet, when the client
// area is empty, or when the pixel cannot be read.
COLORREF CDlgLoginSM::BackgroundUnderCheck(COLORREF fallback) {
    BITMAP bm{};
    if (!m_hWnd || !m_pCheck || !m_pCheck->m_hWnd || !m_bmpBackground.GetSafeHandle() ||
        !m_bmpBackground.GetBitmap(&bm))
        return fallback;
    CRect client, box;
    GetClientRect(&client);
    m_pCheck->GetWindowRect(&box);
    ScreenToClient(&box);
    if (client.Width() <= 0 || client.Height() <= 0)
        return fallback;
    // The background is stretched over the client: the pixel of the bitmap under the box's middle.
    const CPoint at = box.CenterPoint();
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(&m_bmpBackground);
    // Multiplying before dividing keeps the integer scaling exact. With a 690 by 500 client and a
    // 345 by 250 bitmap, the box centre (142, 426) maps to pixel (71, 213).
    const COLORREF colour = mem.GetPixel(at.x * bm.bmWidth / client.Width(), at.y * bm.bmHeight / client.Height());
    // A bitmap can be selected into only one DC at a time, so it is released here for OnPaint to
    // use.
    mem.SelectObject(old);
    return colour == CLR_INVALID ? fallback : colour;
}

void CDlgLoginSM::ShowDisclaimer() {
    m_nPageKind = 0;
    ApplyTheme();
    ShowWindow(SW_SHOW);
    CenterWindow();
    BringWindowToTop();
}

BOOL CDlgLoginSM::IsNotShowAgainTicked() const {
    return m_pCheck && m_pCheck->m_bChecked;
}

// Without a check box the value is dropped, so a call before OnInitDialog has no effect.
void CDlgLoginSM::SetNotShowAgainTicked(BOOL bTicked) {
    if (m_pCheck) {
        m_pCheck->m_bChecked = bTicked;
        if (m_pCheck->m_hWnd)
            m_pCheck->Invalidate();
    }
}

void CDlgLoginSM::OnAgree() {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // An unticked box writes 0, which replaces an earlier choice. Both habit calls come before the
    // main window is entered, so they stand even if that fails.
    habit->SetDisclaimerNotShowAgain(IsNotShowAgainTicked() ? 1 : 0);
    habit->UpdateDisclaimerTime();
    IMainApp* app = IMainApp::Get();
    // If the main window cannot be entered, the disclaimer stays visible and the user can try
    // again.
    if (app && app->EnterMainWindow())
        ShowWindow(SW_HIDE);
}

void CDlgLoginSM::OnDisagree() {
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_CLOSE);
    ShowWindow(SW_HIDE);
}

// The base class is not called, because it would end the dialog. OnAgree only hides the window,
// and ShowDisclaimer can show it again.
void CDlgLoginSM::OnOK() {
    OnAgree();
}

void CDlgLoginSM::OnCancel() {
    OnDisagree();
}

LRESULT CDlgLoginSM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DISCLAIMER_AGREE:
        OnAgree();
        return 0;
    case WM_DISCLAIMER_DISAGREE:
        OnDisagree();
        return 0;
    case WM_DISCLAIMER_CHECK:
        return 0; // the box keeps its own state
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Reports the background as erased, since OnPaint covers the whole client area; a separate erase
// would flicker.
BOOL CDlgLoginSM::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// Treating each point of the window itself as caption lets the user drag it by any area not
// covered by a child control.
LRESULT CDlgLoginSM::OnNcHitTest(CPoint) {
    return HTCAPTION;
}

void CDlgLoginSM::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, rc);
    BITMAP bm{};
    if (m_bmpBackground.GetSafeHandle() && m_bmpBackground.GetBitmap(&bm)) {
        CDC src;
        src.CreateCompatibleDC(&mem);
        CBitmap* old = src.SelectObject(&m_bmpBackground);
        mem.StretchBlt(0, 0, rc.Width(), rc.Height(), &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        src.SelectObject(old);
    } else {
        mem.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kColourFace));
    }
    CFont title;
    CreateSongFont(title, -14, FW_BOLD, DEFAULT_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    CFont* old = mem.SelectObject(&title);
    const CString text = LoadResText(kTextTitle);
    // DT_CALCRECT grows this empty rectangle to the text size. The shift then puts the title's
    // bottom 8 above the page top: a height of 16 gives 65 to 81, moved by -24 to 41 to 57.
    CRect rcText(40, 65, 40, 65);
    mem.DrawText(text, &rcText, DT_CALCRECT | DT_SINGLELINE);
    rcText.OffsetRect(0, -rcText.Height() - 8);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(CColorManager::GetInstance()->GetColor(kColourTitle));
    // Only the measured top and bottom are kept; the width spans the client less 40 at each side,
    // so that DT_CENTER centres the title in the window.
    CRect rcLine(40, rcText.top, rc.right - 40, rcText.bottom);
    mem.DrawText(text, &rcLine, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The local font must be out of the DC before it is destroyed at the end of the method.
    mem.SelectObject(old);
    if (m_pCheck && m_pCheck->m_hWnd) {
        // Reading the caption again on each paint lets it follow a change of language.
        m_pCheck->SetWindowText(LoadLangText(kTextNotAgain));
        m_pCheck->Invalidate();
    }
}
