// The login window's look: both skins, the hit regions, the pointer and keys, the remembered accounts, the
// remember-me choice and the language menu.

#include <algorithm>
#include <list>
#include <memory>

#include "core/AppDir.h"
#include "core/Cipher.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "login/AdPictureFetch.h"
#include "login/DlgLogin.h"
#include "login/Logic.h"
#include "login/VersionCheck.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/GdiPlus.h"
#include "platform/Image.h"
#include "platform/WindowDC.h"
#include "prefs/DlgSetWeb.h"
#include "trading/BullionTraderDlg.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/GifImage.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/NewComboBox.h"
#include "ui/skin/PngButton2.h"
#include "ui/skin/PopMenuWnd.h"
#include "ui/skin/SkinButtonEx.h"

namespace {

constexpr UINT kTextRemember = 62000;
constexpr UINT kTextLogin = 33645;
constexpr UINT kTextCancel = 33646;
constexpr UINT kTextTitle = 64633;
constexpr UINT kTextSubtitle = 64636;
constexpr UINT kTextVisitorLink = 60736;
constexpr UINT kTextRealLink = 60739;
constexpr UINT kTextPasswordLink = 60742;
constexpr UINT kTextProxySettings = 7978; // the proxy dialog's caption, from the text library
constexpr int kClientTitleItem = 3;
constexpr int kPictureBackground = 1;
constexpr int kPictureMin = 10;
constexpr int kPictureClose = 11;
constexpr int kPictureCancel = 12;
constexpr int kPictureIcon = 9;
constexpr int kUrlRealAccount = 1;
constexpr int kUrlPassword = 3;
constexpr int kFuncOnlySimplified = CLIENT_FUNCCTL_ONLYCHSIMPLE;
constexpr UINT kAccountBoxBitmap = 117;
// Flags and kLangNames share the index of m_nLangType: 0 simplified, 1 traditional, 2 English.
// Reordering one array means reordering the other and the menu items.
constexpr UINT kFlagBitmaps[3] = {261, 260, 259};
constexpr const char16_t* kLangNames[3] = {u"简体", u"繁體", u"English"};
constexpr const char16_t* kDeleteCaption = u"删除账号";
constexpr const char16_t* kDeleteQuestion = u"是否从列表中删除账号 %s ?";
constexpr const char16_t* kVisitorText = u"游客登录";
constexpr int kCaptionHeight = 40;
constexpr int kSpinnerSize = 24;
constexpr int kCaptionMarkWidth = 48; // a state of the classic minimise and close pictures

// Colours of both skins.
constexpr COLORREF kTitleColour = RGB(0x2B, 0x3A, 0x4A);
constexpr COLORREF kSubtitleColour = RGB(0x5A, 0x68, 0x78);
constexpr COLORREF kLinkColour = RGB(0x17, 0x5F, 0xA8);
constexpr COLORREF kStatusColour = RGB(0xE6, 0x0B, 0x0A); // 0x0A0BE6
constexpr COLORREF kButtonText = RGB(0x37, 0x2F, 0x17);   // 0x172F37
constexpr COLORREF kLabelColour = RGB(0x37, 0x2F, 0x17);
constexpr COLORREF kHiddenEditColour = RGB(0xFB, 0xF6, 0xE0); // 0xE0F6FB
constexpr COLORREF kPasswordTextNew = RGB(0x3E, 0x4D, 0x77);  // 0x774D3E
constexpr COLORREF kPasswordTextClassic = RGB(0x58, 0x58, 0x58);
constexpr COLORREF kSeparator = RGB(0xE2, 0xE6, 0xEA);
constexpr COLORREF kFallbackBack = RGB(0xF4, 0xF6, 0xF8);
constexpr COLORREF kFallbackBand = RGB(0x2A, 0x2E, 0x35);
constexpr COLORREF kCaptionOnDark = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kFieldFrame = RGB(0xA8, 0xB0, 0xBA);

// Brightness from 0 to 255; the weights add up to 1000. kButtonText (55, 47, 23) gives 46656 /
// 1000 = 46, and white gives 255.
int Luma(COLORREF c) {
    return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
}

// A picture named in the client configuration wins; the fallback is used when that entry is empty.
CString Picture(int item, const CString& fallback) {
    const CString configured = CClientConfig::GetInstance()->GetPicture(item);
    return configured.IsEmpty() ? fallback : configured;
}

// The folder name is joined directly, so GetAppDir has to end with a separator.
CString ImagePath(const char16_t* name) {
    return GetAppDir() + u"img/" + name;
}

// Draws one frame of a PNG strip at its size; FALSE when it does not load.
BOOL DrawPng(CDC& dc, const CString& path, int x, int y, int frame = 0, int frames = 1) {
    // The file is opened again at every call and the pointer frees it on each return, so nothing
    // is kept between paints.
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.GetString()));
    if (!image || image->GetWidth() == 0 || frames <= 0)
        return FALSE;
    // The frames lie side by side.
    const int w = static_cast<int>(image->GetWidth()) / frames;
    const int h = static_cast<int>(image->GetHeight());
    Gdiplus::Graphics g(dc.GetSafeHdc());
    // The source starts at w * frame. A strip 28 wide with 2 frames has w = 14, so frame 1 is
    // copied from x = 14. A width that does not divide evenly leaves its last columns unused.
    g.DrawImage(image.get(), Gdiplus::Rect(x, y, w, h), w * frame, 0, w, h, Gdiplus::UnitPixel);
    return TRUE;
}

// Draws at the bitmap's own size without scaling, and does nothing when no bitmap is loaded. The
// old bitmap is selected back before the memory DC goes, because a bitmap still selected in a DC
// cannot be deleted.
void DrawBitmap(CDC& dc, CBitmap& bmp, int x, int y) {
    BITMAP bm{};
    if (!bmp.GetSafeHandle() || !bmp.GetBitmap(&bm))
        return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&bmp);
    dc.BitBlt(x, y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

// A caption colour that reads on the face picture: the dark text on a light face, white on a dark one.
COLORREF CaptionOn(CBitmap& face) {
    BITMAP bm{};
    if (!face.GetSafeHandle() || !face.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return kCaptionOnDark;
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(&face);
    // One sample stands for the whole face, an eighth in from the left at half height: (10, 12) on
    // an 80 x 24 picture. Brightness 128 or more gives the dark text; a darker or unreadable pixel
    // gives white.
    const COLORREF c = mem.GetPixel(bm.bmWidth / 8, bm.bmHeight / 2);
    mem.SelectObject(old);
    return c != CLR_INVALID && Luma(c) >= 128 ? kButtonText : kCaptionOnDark;
}

// Called by the account box for an item's delete mark. The request is posted, not handled at once,
// so the box has returned from its own code before OnDeleteAccount asks its question and removes
// the item.
void DeleteAccountItem(CWnd* pOwner, int nIndex, CNewComboBox* pBox) {
    if (pOwner && pOwner->m_hWnd && nIndex >= 0)
        pOwner->PostMessage(WM_LOGIN_DELETE_ACCOUNT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pBox));
}

void MakeFont(CFont& font, int height, int weight, const char16_t* face) {
    // A negative height asks GDI for the character height without the internal leading; a positive
    // one would mean the cell height and give smaller letters.
    font.CreateFont(-height, 0, 0, 0, weight, FALSE, FALSE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// The login button's caption: a two-character Chinese word is spread with two blanks after its first character
// ("登  录"); a word of another length (the English one) stays as it is.
CString LoginCaption() {
    CString caption = LoadResText(kTextLogin);
    if (caption.GetLength() == 2)
        caption.Insert(1, u"  ");
    return caption;
}

} // namespace

// The order matters here: the skin is chosen first, then pictures, window size, fonts and controls
// follow, then the layout, and last what needs finished regions, such as the animation and the
// image buttons. Returning FALSE keeps the focus this code has set, instead of the dialog
// manager's first control.
BOOL CDlgLogin::OnInitDialog() {
    CDialog::OnInitDialog();
    CClientConfig* client = CClientConfig::GetInstance();
    // Fixed before LoadImages, since pictures, fonts, regions, painting and hit tests all branch
    // on it.
    m_bNewSkin = client->IsNewLoginBackground() ? TRUE : FALSE;
    m_pVersionCheck = std::make_unique<CVersionCheck>();
    m_pVersionCheck->Start(m_hWnd);
    m_pAdFetch = std::make_unique<CAdPictureFetch>();
    m_pAdFetch->Start(m_hWnd, CConfig::GetInstance()->m_bDemo);
    if (HICON icon = LoadIconFile(Picture(kPictureIcon, ImagePath(u"main.ico"))))
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

    LoadImages();
    BITMAP bm{};
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    int cx = rcWindow.Width(), cy = rcWindow.Height();
    // The window takes the size of its background picture. If none loads, the dialog template's
    // size is kept, and LayoutRegions works from whichever of the two applies.
    if (m_bmpBackground.GetSafeHandle() && m_bmpBackground.GetBitmap(&bm)) {
        cx = bm.bmWidth;
        cy = bm.bmHeight;
    }
    MoveWindow(0, 0, cx, cy, FALSE);

    MakeFont(m_fontTitle, 30, FW_BOLD, u"微软雅黑");
    MakeFont(m_fontButton, 28, FW_BOLD, u"微软雅黑");
    MakeFont(m_fontSubtitle, 20, FW_BOLD, u"微软雅黑");
    MakeFont(m_fontArial, 22, FW_BOLD, u"Arial");
    MakeFont(m_fontArial2, 22, FW_BOLD, u"Arial");
    MakeFont(m_font14, 14, FW_NORMAL, u"宋体");
    MakeFont(m_font13, 13, FW_NORMAL, u"宋体");
    MakeFont(m_font12, 12, FW_NORMAL, u"宋体");
    MakeFont(m_font12Bold, 12, FW_BOLD, u"宋体");
    m_brWhite.CreateSolidBrush(RGB(255, 255, 255));
    m_brBlack.CreateSolidBrush(RGB(0, 0, 0));
    // The brush exists only if the picture loaded; OnCtlColor tests its handle and falls back to
    // white.
    if (LoadBitmapFromFile(ImagePath(u"cue-pwd.bmp"), m_bmpCue))
        m_brCue.CreatePatternBrush(&m_bmpCue);

    m_pCmbAccount = std::make_unique<CNewComboBox>();
    m_pCmbAccount->SubclassDlgItem(IDC_ACCOUNT, this);
    // The password edit is made again without a border of its own: the window draws the field's frame (the
    // classic skin a line, the new skin its frame picture) around it, so the dots get the field's whole height.
    DWORD passwordStyle = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP | WS_CHILD | WS_VISIBLE;
    if (CWnd* templateEdit = GetDlgItem(static_cast<int>(IDC_PASSWORD))) {
        // Every template style but the border is kept. The old edit is destroyed before the new
        // one takes over IDC_PASSWORD, so the dialog never holds two controls with that number.
        passwordStyle = (templateEdit->GetStyle() & ~WS_BORDER) | WS_CHILD | WS_VISIBLE;
        templateEdit->DestroyWindow();
    }
    m_editPassword.Create(passwordStyle, CRect(0, 0, 10, 10), this, IDC_PASSWORD);
    // Places the edit right behind the account box in the window order. Tab follows that order,
    // and a newly created control would otherwise come last.
    m_editPassword.SetWindowPos(m_pCmbAccount.get(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_chkRemember.SubclassDlgItem(IDC_REMEMBER, this);
    // The window draws the remember mark itself in both skins; the check box keeps the choice (hidden).
    m_chkRemember.ShowWindow(SW_HIDE);
    if (m_bNewSkin) {
        client->GetRegRealTexts(m_strRegReal[0], m_strRegReal[1]);
        client->GetRegPwdTexts(m_strRegPwd[0], m_strRegPwd[1]);
    }

    CenterWindow();
    ModifyStyleEx(0, WS_EX_LAYERED);
    CLangPublic::GetInstance()->AddWnd(m_hWnd);

    // This text serves as the window caption only. SetTitleTexts below puts the painted heading
    // into m_strTitle, so the caption has to be set before that call.
    m_strTitle = client->GetText(kClientTitleItem);
    SetWindowText(m_strTitle);
    m_chkRemember.SetWindowText(LoadResText(kTextRemember));
    m_chkRemember.SetFont(&m_font12);
    CConfig* config = CConfig::GetInstance();
    // The check box and m_bRememberMark are set together, because painting reads the mark and the
    // classic login reads the box. LoadRememberedAccounts may replace both later through
    // OnAccountSelected.
    if (config->m_nRealCheck) {
        m_strAccount = config->m_strRealName;
        m_chkRemember.SetCheck(BST_CHECKED);
        m_bRememberMark = 1;
    } else {
        m_strAccount.Empty();
        m_chkRemember.SetCheck(BST_UNCHECKED);
    }

    m_pBtnLogin = std::make_unique<CPngButton2>();
    // The 10 x 10 rectangle is a placeholder; LayoutRegions gives the button its place. Its click
    // message is WM_LOGIN_CLICK.
    m_pBtnLogin->Create(LoginCaption(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_LOGIN_BUTTON);
    m_pBtnLogin->m_nClickMessage = WM_LOGIN_CLICK;
    if (m_bNewSkin) {
        m_pBtnLogin->m_clrText = RGB(255, 255, 255);
        m_pBtnLogin->m_pFont = &m_fontButton;
        m_pBtnLogin->SetImage(ImagePath(u"login-btn2.png"), 4, FALSE);
    } else {
        m_pBtnLogin->m_clrText = kButtonText;
        m_pBtnLogin->m_pFont = &m_font14;
        m_pBtnLogin->SetImage(ImagePath(u"login-btn.png"), 4, FALSE);
    }
    m_pBtnCancel = std::make_unique<CSkinButtonEx>();
    m_pBtnCancel->Create(LoadResText(kTextCancel), CRect(0, 0, 10, 10), this);
    // The button gets a pointer to the member bitmap, not a copy, so m_bmpCancelFace has to stay
    // loaded as long as the button paints. Without a picture the pointer is null and the caption
    // is white.
    m_pBtnCancel->m_pStateBitmap = m_bmpCancelFace.GetSafeHandle() ? &m_bmpCancelFace : nullptr;
    m_pBtnCancel->m_clrText = m_pBtnCancel->m_pStateBitmap ? CaptionOn(m_bmpCancelFace) : kCaptionOnDark;
    if (m_bNewSkin)
        m_pBtnCancel->ShowWindow(SW_HIDE);

    SetTitleTexts();
    // Runs once the controls exist so that it can move them, and before the spinner and the image
    // buttons, which read their places from the regions. The posted WM_SIZE lays everything out
    // again when messages are handled.
    LayoutRegions(cx, cy);
    m_pCmbAccount->SetBmp(&m_bmpAccountBox);
    m_pCmbAccount->SetDeleteItemCallback(this, &DeleteAccountItem);
    PostMessage(WM_SIZE, 0, MAKELPARAM(cx, cy));

    // The language menu.
    const bool onlySimplified = client->GetFuncCtl(kFuncOnlySimplified);
    // The type indexes arrays of three, so it is held within 0 to 2: a stored 5 becomes 2 and -1
    // becomes 0. A client limited to simplified Chinese gets 0 whatever is stored.
    if (onlySimplified)
        m_nLangType = 0;
    else
        m_nLangType = std::clamp(CLangPublic::GetInstance()->m_nLangType, 0, 2);
    m_pLangMenu = std::make_unique<CPopMenuWnd>();
    if (m_pLangMenu->Create(nullptr, u"", WS_CHILD, CRect(0, 0, 75, 30), this, IDC_LANGUAGE_MENU)) {
        m_pLangMenu->m_pOwner = this;
        m_pLangMenu->m_nNotifyMessage = WM_LOGIN_LANGUAGE;
        m_pLangMenu->m_clrBackground = RGB(0xFF, 0xFF, 0xFF);
        m_pLangMenu->m_clrHot = RGB(0xED, 0xED, 0xED);
        m_pLangMenu->m_clrText = RGB(0x55, 0x55, 0x55);
        m_pLangMenu->m_clrFrame = 0xC7CC8C;
        m_pLangMenu->m_pFont = &m_font12;
        m_pLangMenu->m_nItemHeight = 26;
        m_pLangMenu->m_nWidth = 75;
        m_pLangMenu->AddItem(kLangNames[0], 1, &m_bmpFlags[0]);
        // A client limited to simplified Chinese has one menu item. OnLButtonDown therefore
        // compares the language with the item count before lighting an entry.
        if (!onlySimplified) {
            m_pLangMenu->AddItem(kLangNames[1], 1, &m_bmpFlags[1]);
            m_pLangMenu->AddItem(kLangNames[2], 1, &m_bmpFlags[2]);
        }
        m_pLangMenu->ShowMenu(FALSE, 0, 0);
    }

    // Init comes before the account list is read from the same configuration object.
    config->Init();
    LoadRememberedAccounts();

    // The waiting animation, hidden until busy.
    m_pWaiting = std::make_unique<CGifImage>();
    if (m_pWaiting->LoadImage(GetAppDir() + (m_bNewSkin ? u"linking2.gif" : u"linking.gif"))) {
        // The new skin turns it at the right end of the remember row, clear of the status line under it.
        const CRect& row = GetRegion(REGION_REMEMBER);
        const CRect& login = GetRegion(REGION_LOGIN);
        // In the new skin the remember row runs from 238 to 258, so the 24 pixel picture starts at
        // 238 + (20 - 24) / 2 = 236, and its right edge meets the login button's. The classic skin
        // uses the fixed point (240, 260).
        if (m_pWaiting->Create(this, m_bNewSkin ? login.right - kSpinnerSize : 240,
                               m_bNewSkin ? row.top + (row.Height() - kSpinnerSize) / 2 : 260, 0, 0))
            ::ShowWindow(m_pWaiting->GetSafeHwnd(), SW_HIDE);
    }

    CData::GetInstance()->AddWnd(m_hWnd);
    // The dictionary posts the dictionary-loaded code (27) to its own windows only, and that code runs the
    // hand-over to the main window.
    CData::GetInstance()->m_dict.AddWnd(m_hWnd);
    CState::GetInstance()->AddWnd(m_hWnd);
    // The link statics still get their words, but what the user sees and clicks is painted by the
    // two paint methods and found by HitTest.
    if (CWnd* link = GetDlgItem(static_cast<int>(IDC_LINK_FIRST)))
        link->SetWindowText(LoadResText(kTextRealLink));
    if (CWnd* link = GetDlgItem(static_cast<int>(IDC_LINK_FIRST + 2)))
        link->SetWindowText(LoadResText(kTextPasswordLink));
    HideLinkStatics();
    if (CWnd* list = GetDlgItem(static_cast<int>(IDC_HIDDEN_LIST)))
        list->ShowWindow(SW_HIDE);

    // These two buttons exist in the new skin only and are created straight in their regions,
    // which LayoutRegions has filled by now. The classic skin paints its marks in PaintClassic and
    // takes their clicks in OnLButtonUp.
    if (m_bNewSkin) {
        m_pBtnMin = std::make_unique<CPngButton2>();
        m_pBtnMin->Create(u"", WS_CHILD | WS_VISIBLE, GetRegion(REGION_MIN), this, IDC_MIN_BUTTON);
        m_pBtnMin->SetImage(ImagePath(u"btn-min.png"), 3, FALSE);
        m_pBtnMin->m_nClickMessage = WM_USER + 6457;
        m_pBtnClose = std::make_unique<CPngButton2>();
        m_pBtnClose->Create(u"", WS_CHILD | WS_VISIBLE, GetRegion(REGION_CLOSE), this, IDC_CLOSE_BUTTON);
        m_pBtnClose->SetImage(ImagePath(u"btn-close.png"), 3, FALSE);
        m_pBtnClose->m_nClickMessage = WM_USER + 6459;
        m_editPassword.SetFont(&m_fontArial);
        m_pCmbAccount->SetFont(&m_fontArial2);
        m_pCmbAccount->SetCustomArrowPng(ImagePath(u"cmb_arrow.png"));
        m_pCmbAccount->SetItemClosePng(ImagePath(u"cmb_close.png"));
    } else {
        m_editPassword.SetFont(&m_font14);
        m_pCmbAccount->SetFont(&m_font14);
    }
    // Carries the members that LoadRememberedAccounts has just filled into the bound controls.
    // Doing it earlier would show the values from before the list was read.
    UpdateData(FALSE);
    EnableLoginControls(0);
    SetTimer(TIMER_START_REPORT, kStartReportDelayMs, nullptr);
    return FALSE;
}

HWND CDlgLogin::GetWaitingWnd() const {
    return m_pWaiting ? m_pWaiting->GetSafeHwnd() : nullptr;
}

// The background set in the client configuration counts in the classic skin only; the new skin
// loads its own fixed picture. The cancel face can be configured in both.
void CDlgLogin::LoadImages() {
    if (m_bNewSkin) {
        LoadBitmapFromFile(GetAppDir() + u"img/new_login_bk.bmp", m_bmpBackground);
        LoadBitmapFromFile(Picture(kPictureCancel, ImagePath(u"login-btn2.bmp")), m_bmpCancelFace);
    } else {
        LoadBitmapFromFile(Picture(kPictureBackground, ImagePath(u"login-bk.bmp")), m_bmpBackground);
        LoadBitmapFromFile(Picture(kPictureCancel, ImagePath(u"login-btn.bmp")), m_bmpCancelFace);
    }
    LoadBitmapFromResource(kAccountBoxBitmap, m_bmpAccountBox);
    for (int i = 0; i < 3; ++i)
        LoadBitmapFromResource(kFlagBitmaps[i], m_bmpFlags[i]);
}

// A configured static-phone text replaces the library heading. Type 1 then shows static-phone2 and
// the other types show static-phone. m_nLangType has to be up to date before this is called.
void CDlgLogin::SetTitleTexts() {
    CClientConfig* client = CClientConfig::GetInstance();
    const CString phone = client->GetIniString(u"login-text", u"static-phone", u"");
    m_strTitle = phone.IsEmpty()
                     ? LoadResText(kTextTitle)
                     : (m_nLangType == 1 ? client->GetIniString(u"login-text", u"static-phone2", u"") : phone);
}

// Computes every region from the client size, then moves the controls that exist so far, so it can
// run during set-up and at each later resize. Painting, hit tests and repaints all read these
// rectangles.
void CDlgLogin::LayoutRegions(int cx, int cy) {
    // An empty rectangle contains no point, so a region that the current skin does not place
    // cannot be hit, and a previous layout leaves nothing behind.
    for (CRect& rc : m_rcRegions)
        rc.SetRectEmpty();
    if (m_bNewSkin) {
        // The input column is in the right half: cx = 800 gives left 440 and right 760.
        const int left = cx / 2 + 40, right = cx - 40;
        m_rcRegions[REGION_MIN] = CRect(cx - 60, 8, cx - 36, 32);
        m_rcRegions[REGION_CLOSE] = CRect(cx - 32, 8, cx - 8, 32);
        m_rcRegions[REGION_PROXY] = CRect(cx - 140, 8, cx - 66, 32);
        m_rcRegions[REGION_LANGUAGE] = CRect(12, 8, 92, 32);
        m_rcRegions[REGION_TITLE] = CRect(left - 20, 56, cx - 20, 96);
        m_rcRegions[REGION_SUBTITLE] = CRect(left - 20, 96, cx - 20, 120);
        m_rcRegions[REGION_ACCOUNT] = CRect(left, 140, right, 176);
        m_rcRegions[REGION_PASSWORD] = CRect(left, 190, right, 226);
        m_rcRegions[REGION_REMEMBER] = CRect(left, 238, left + 120, 258);
        m_rcRegions[REGION_STATUS] = CRect(left - 20, 262, cx - 20, 284);
        m_rcRegions[REGION_LOGIN] = CRect(left, 290, right, 330);
        // Integer division can leave a rest, which goes to the last link because it ends at right
        // itself. A column of 320 gives a third of 106: 440 to 546, 546 to 652 and 652 to 760.
        const int third = (right - left) / 3;
        m_rcRegions[REGION_VISITOR] = CRect(left, 348, left + third, 368);
        m_rcRegions[REGION_REAL_LINK] = CRect(left + third, 348, left + 2 * third, 368);
        m_rcRegions[REGION_PASSWORD_LINK] = CRect(left + 2 * third, 348, right, 368);
        m_rcRegions[REGION_AD] = CRect(0, kCaptionHeight, cx / 2, cy);
    } else {
        // The minimise and close pictures are 48 x 24 a state, the mark in the middle: the close one ends at the
        // window's edge.
        m_rcRegions[REGION_MIN] = CRect(cx - 2 * kCaptionMarkWidth, 8, cx - kCaptionMarkWidth, 32);
        m_rcRegions[REGION_CLOSE] = CRect(cx - kCaptionMarkWidth, 8, cx, 32);
        m_rcRegions[REGION_PROXY] = CRect(cx - 2 * kCaptionMarkWidth - 74, 8, cx - 2 * kCaptionMarkWidth, 32);
        m_rcRegions[REGION_LANGUAGE] = CRect(12, 8, 92, 32);
        m_rcRegions[REGION_TITLE] = CRect(0, 48, cx, 84);
        m_rcRegions[REGION_SUBTITLE] = CRect(0, 84, cx, 106);
        // A column 220 wide around the centre: cx = 400 gives 90 to 310.
        const int left = cx / 2 - 110, right = cx / 2 + 110;
        m_rcRegions[REGION_ACCOUNT] = CRect(left, 118, right, 142);
        m_rcRegions[REGION_PASSWORD] = CRect(left, 152, right, 176);
        m_rcRegions[REGION_REMEMBER] = CRect(left, 182, left + 140, 198);
        m_rcRegions[REGION_STATUS] = CRect(20, 200, cx - 20, 218);
        m_rcRegions[REGION_LOGIN] = CRect(left, 224, left + 104, 254);
        const int third = (cx - 40) / 3;
        m_rcRegions[REGION_VISITOR] = CRect(20, cy - 32, 20 + third, cy - 12);
        m_rcRegions[REGION_REAL_LINK] = CRect(20 + third, cy - 32, 20 + 2 * third, cy - 12);
        m_rcRegions[REGION_PASSWORD_LINK] = CRect(20 + 2 * third, cy - 32, cx - 20, cy - 12);
    }
    const CRect& account = GetRegion(REGION_ACCOUNT);
    const CRect& password = GetRegion(REGION_PASSWORD);
    // The account box and the edit sit 2 pixels inside their regions so the field's edge stays
    // visible around them. A region of 220 x 24 leaves 216 x 20 for the control.
    if (m_pCmbAccount && m_pCmbAccount->m_hWnd)
        m_pCmbAccount->MoveWindow(account.left + 2, account.top + 2, account.Width() - 4, account.Height() - 4);
    if (m_editPassword.m_hWnd)
        m_editPassword.MoveWindow(password.left + 2, password.top + 2, password.Width() - 4, password.Height() - 4);

    if (m_pBtnLogin && m_pBtnLogin->m_hWnd)
        m_pBtnLogin->MoveWindow(&GetRegion(REGION_LOGIN));
    if (m_pBtnCancel && m_pBtnCancel->m_hWnd && !m_bNewSkin) {
        const CRect& login = GetRegion(REGION_LOGIN);
        // Cancel has the size of the login button and ends at the right edge of the account field.
        // With a field of 220 and two buttons of 104, a gap of 12 remains between them.
        m_pBtnCancel->MoveWindow(account.right - login.Width(), login.top, login.Width(), login.Height());
    }
    if (m_pBtnMin && m_pBtnMin->m_hWnd)
        m_pBtnMin->MoveWindow(&GetRegion(REGION_MIN));
    if (m_pBtnClose && m_pBtnClose->m_hWnd)
        m_pBtnClose->MoveWindow(&GetRegion(REGION_CLOSE));
}

void CDlgLogin::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Minimising reports a size of 0 x 0; the regions then keep their last layout.
    if (cx > 0 && cy > 0)
        LayoutRegions(cx, cy);
}

// The first region holding the point wins, so the region order decides where two overlap. -1 means
// no region, and callers have to accept it.
int CDlgLogin::HitTest(CPoint pt) const {
    for (int i = 0; i < kRegionCount; ++i) {
        if (!m_rcRegions[static_cast<std::size_t>(i)].PtInRect(pt))
            continue;
        // The new skin paints no language selector, so a point there counts as the picture area,
        // as do regions 16 and 17.
        if (m_bNewSkin && (i == REGION_LANGUAGE || i == 16 || i == 17))
            return REGION_AD;
        return i;
    }
    return -1;
}

void CDlgLogin::InvalidateRegion(int nIndex) {
    // The range test lets OnMouseMove and OnLButtonUp pass the -1 that HitTest gives for no
    // region.
    if (!m_hWnd || nIndex < 0 || nIndex >= kRegionCount)
        return;
    CRect rc = GetRegion(nIndex);
    if (nIndex == REGION_STATUS && m_bNewSkin)
        rc.bottom += 8; // the strip under the line
    InvalidateRect(&rc, FALSE);
}

void CDlgLogin::RepaintInputs() {
    InvalidateRegion(REGION_ACCOUNT);
    InvalidateRegion(REGION_PASSWORD);
}

// Reports the background as erased without drawing. OnPaint covers the whole client area from a
// memory picture, so erasing first would only make the window flicker.
BOOL CDlgLogin::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// Both skins draw into the memory DC over the full client rectangle, so the partly drawn window
// does not show on the screen.
void CDlgLogin::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, rc);
    if (m_bNewSkin)
        PaintNewSkin(mem);
    else
        PaintClassic(mem);
    // The start-up measure waits for this line.
    static bool s_bFirstPaint = true;
    // The static flag allows the line once per process, and a paint of a window that is still
    // hidden does not use it up.
    if (s_bFirstPaint && IsWindowVisible()) {
        s_bFirstPaint = false;
        WriteLog(1, u"login window: first paint");
    }
}

// The remember mark: its box (ticked or not) and its label, on the window's own background.
void CDlgLogin::DrawRememberMark(CDC& dc) {
    const CRect& remember = GetRegion(REGION_REMEMBER);
    // The box is 14 high and centred in its row: 238 + (20 - 14) / 2 = 241 in the new skin. The
    // strip holds two frames, plain first and ticked second.
    DrawPng(dc, ImagePath(u"checkbox.png"), remember.left, remember.top + (remember.Height() - 14) / 2,
            m_bRememberMark ? 1 : 0, 2);
    CFont* old = dc.SelectObject(&m_font12);
    dc.SetTextColor(kLabelColour);
    CRect rcRemember(remember.left + 20, remember.top, remember.right, remember.bottom);
    dc.DrawText(LoadResText(kTextRemember), &rcRemember, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
}

// The proxy link of the caption, right-aligned beside the minimise mark, underlined while the pointer is there.
void CDlgLogin::DrawProxyLink(CDC& dc, COLORREF colour) {
    CRect rc = GetRegion(REGION_PROXY);
    CFont* old = dc.SelectObject(&m_font12);
    dc.SetTextColor(colour);
    const CString text = LoadLangText(kTextProxySettings);
    dc.DrawText(text, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (m_nHotRegion == REGION_PROXY) {
        CRect measured = rc;
        dc.DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        // The measured width is cut to the region's, because a long text is drawn with an
        // ellipsis. In a region 74 wide, a text of 48 gets a line of 48 and one of 90 a line of
        // 74, both ending at the right edge.
        const int width = std::min(measured.Width(), rc.Width());
        dc.FillSolidRect(rc.right - width, rc.bottom - 5, width, 1, colour);
    }
    dc.SelectObject(old);
}

void CDlgLogin::DrawStatusLine(CDC& dc) {
    // Nothing needs to be wiped when the text is empty, since the background is painted anew
    // beneath it. A text too long for the row ends in an ellipsis.
    if (m_strStatus.IsEmpty())
        return;
    CRect rc = GetRegion(REGION_STATUS);
    CFont* old = dc.SelectObject(&m_font13);
    dc.SetTextColor(kStatusColour);
    dc.DrawText(m_strStatus, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    dc.SelectObject(old);
}

// Paints from back to front: background, headings, caption marks, password field, remember row,
// links and status line. The controls paint themselves on top.
void CDlgLogin::PaintClassic(CDC& dc) {
    CRect client;
    GetClientRect(&client);
    if (m_bmpBackground.GetSafeHandle()) {
        DrawBitmap(dc, m_bmpBackground, 0, 0);
    } else {
        dc.FillSolidRect(&client, kFallbackBack);
        // The dark band is needed even without a picture, because the language name and the proxy
        // link are drawn in white.
        dc.FillSolidRect(0, 0, client.Width(), kCaptionHeight, kFallbackBand);
    }
    dc.SetBkMode(TRANSPARENT);
    // The first SelectObject returns the font the DC came with. Later fonts are selected without
    // keeping the previous one, and this first one is put back at the end so that no member font
    // stays selected.
    CFont* old = dc.SelectObject(&m_fontTitle);
    dc.SetTextColor(kTitleColour);
    CRect rcTitle = GetRegion(REGION_TITLE);
    dc.DrawText(m_strTitle, &rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(&m_fontSubtitle);
    dc.SetTextColor(kSubtitleColour);
    CRect rcSub = GetRegion(REGION_SUBTITLE);
    dc.DrawText(LoadResText(kTextSubtitle), &rcSub, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // The language selector: flag and name, underlined while the pointer is there.
    const CRect& lang = GetRegion(REGION_LANGUAGE);
    // Held within 0 to 2 since it indexes both the flags and the names.
    const int type = std::clamp(m_nLangType, 0, 2);
    DrawBitmap(dc, m_bmpFlags[type], lang.left, lang.top + 4);
    dc.SelectObject(&m_font12);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect rcLang(lang.left + 22, lang.top, lang.right, lang.bottom);
    dc.DrawText(kLangNames[type], &rcLang, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (m_nHotRegion == REGION_LANGUAGE)
        dc.FillSolidRect(rcLang.left, rcLang.bottom - 3, rcLang.Width() - 20, 1, RGB(255, 255, 255));

    // Minimise and close, two states each.
    const CString minPath = Picture(kPictureMin, ImagePath(u"login-min.bmp"));
    const CString closePath = Picture(kPictureClose, ImagePath(u"login-close.bmp"));
    // Each picture is loaded at every paint and holds the normal state left and the hot one right.
    // A picture 96 wide gives w = 48, and the pointer over the mark moves the source from x = 0 to
    // x = 48. A picture that does not load leaves the background showing.
    for (int region : {REGION_MIN, REGION_CLOSE}) {
        CBitmap bmp;
        const CRect& rc = GetRegion(region);
        if (LoadBitmapFromFile(region == REGION_MIN ? minPath : closePath, bmp)) {
            BITMAP bm{};
            bmp.GetBitmap(&bm);
            CDC memDc;
            memDc.CreateCompatibleDC(&dc);
            CBitmap* oldBmp = memDc.SelectObject(&bmp);
            const int w = bm.bmWidth / 2; // two states side by side
            dc.BitBlt(rc.left, rc.top, w, bm.bmHeight, &memDc, m_nHotRegion == region ? w : 0, 0, SRCCOPY);
            memDc.SelectObject(oldBmp);
        }
    }

    DrawProxyLink(dc, RGB(255, 255, 255));

    // The password field: a white field in a thin frame, the edit inside it.
    const CRect& password = GetRegion(REGION_PASSWORD);
    dc.FillSolidRect(&password, RGB(255, 255, 255));
    dc.Draw3dRect(&password, kFieldFrame, kFieldFrame);
    DrawRememberMark(dc);
    // While a login runs, neither the links nor the status line are drawn; the background painted
    // above covers them.
    if (!m_bBusy) {
        dc.SelectObject(&m_font12);
        dc.SetTextColor(kLinkColour);
        const UINT links[3] = {kTextVisitorLink, kTextRealLink, kTextPasswordLink};
        // REGION_VISITOR, REGION_REAL_LINK and REGION_PASSWORD_LINK have to stay consecutive and
        // in the order of the links array, as the loop counts through them.
        for (int i = 0; i < 3; ++i) {
            CRect rc = GetRegion(REGION_VISITOR + i);
            dc.DrawText(LoadResText(links[i]), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            CRect measured = rc;
            dc.DrawText(LoadResText(links[i]), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            // The text is centred, so its line starts at half the free width: a text of 60 in a
            // region of 120 starts 30 from the left. DT_CALCRECT only measures and draws nothing.
            const int x = rc.left + (rc.Width() - measured.Width()) / 2;
            dc.FillSolidRect(x, rc.bottom - 2, measured.Width(), 1, kLinkColour);
        }
        DrawStatusLine(dc);
    }
    dc.SelectObject(old);
}

// Works like PaintClassic, but the field frames, labels and ad come from PNG or picture files, and
// the links and the status line stay visible while busy.
void CDlgLogin::PaintNewSkin(CDC& dc) {
    CRect client;
    GetClientRect(&client);
    if (m_bmpBackground.GetSafeHandle()) {
        DrawBitmap(dc, m_bmpBackground, 0, 0);
    } else {
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        // Stands in for a missing background: a dark left half, where the ad goes, and a white
        // right half for the inputs.
        dc.FillSolidRect(0, 0, client.Width() / 2, client.Height(), kFallbackBand);
    }
    dc.SetBkMode(TRANSPARENT);
    CFont* old = dc.SelectObject(&m_fontTitle);
    dc.SetTextColor(kTitleColour);
    CRect rcTitle = GetRegion(REGION_TITLE);
    dc.DrawText(m_strTitle, &rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(&m_fontSubtitle);
    dc.SetTextColor(kSubtitleColour);
    CRect rcSub = GetRegion(REGION_SUBTITLE);
    dc.DrawText(LoadResText(kTextSubtitle), &rcSub, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // Labels and the frames of the two inputs (the disabled frames while busy).
    const CRect& account = GetRegion(REGION_ACCOUNT);
    const CRect& password = GetRegion(REGION_PASSWORD);
    DrawPng(dc, ImagePath(u"lable-account.png"), account.left - 32, account.top + 6);
    DrawPng(dc, ImagePath(u"lable-pwd.png"), password.left - 32, password.top + 6);
    DrawPng(dc, ImagePath(m_bBusy ? u"cmb-bk-disable.png" : u"cmb-bk.png"), account.left, account.top);
    DrawPng(dc, ImagePath(m_bBusy ? u"pwd-edit-bk-disable.png" : u"pwd-edit-bk.png"), password.left, password.top);

    DrawRememberMark(dc);

    // The links under the login button, with separators.
    dc.SelectObject(&m_font12);
    dc.SetTextColor(kLinkColour);
    const CString texts[3] = {kVisitorText, m_strRegReal[m_nLangType == 0 ? 0 : 1], m_strRegPwd[1]};
    for (int i = 0; i < 3; ++i) {
        CRect rc = GetRegion(REGION_VISITOR + i);
        dc.DrawText(texts[i], &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The line stands at the left edge of the second and third link, so three links get two
        // separators.
        if (i > 0)
            dc.FillSolidRect(rc.left, rc.top + 4, 1, rc.Height() - 8, kSeparator);
    }
    DrawStatusLine(dc);
    DrawProxyLink(dc, kLinkColour);

    if (m_pBtnMin == nullptr) { // before the image buttons exist
        DrawPng(dc, ImagePath(u"btn-min.png"), GetRegion(REGION_MIN).left, GetRegion(REGION_MIN).top, 0, 3);
        DrawPng(dc, ImagePath(u"btn-close.png"), GetRegion(REGION_CLOSE).left, GetRegion(REGION_CLOSE).top, 0, 3);
    }
    // The ad is drawn only while login is enabled, the same condition OnLButtonUp sets for
    // following its link. The file is read again at each paint and stretched to the region, so its
    // own proportions are not kept.
    if (IsLoginEnabled() && !m_strAdFile.IsEmpty() && PathFileExists(m_strAdFile)) {
        std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(m_strAdFile.GetString()));
        if (image && image->GetWidth() > 0) {
            const CRect& ad = GetRegion(REGION_AD);
            Gdiplus::Graphics g(dc.GetSafeHdc());
            g.DrawImage(image.get(), ad.left, ad.top, ad.Width(), ad.Height());
        }
    }
    dc.SelectObject(old);
}

// Gives the standard controls their colours just before they paint. The brushes are members
// because Windows uses the returned handle after this method has ended; a local brush would be
// gone by then.
HBRUSH CDlgLogin::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    if (id == static_cast<int>(IDC_HIDDEN_EDIT)) {
        // Text and background get the same colour, so whatever the control holds cannot be read on
        // the screen.
        pDC->SetTextColor(kHiddenEditColour);
        pDC->SetBkColor(kHiddenEditColour);
        return static_cast<HBRUSH>(m_brWhite.GetSafeHandle());
    }
    if ((id >= static_cast<int>(IDC_LINK_FIRST) && id <= static_cast<int>(IDC_LINK_FIRST + 2)) ||
        id == static_cast<int>(IDC_REMEMBER)) {
        pDC->SetTextColor(kLabelColour);
        pDC->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(m_brWhite.GetSafeHandle());
    }
    if (id == static_cast<int>(IDC_PASSWORD)) {
        if (m_bNewSkin) {
            pDC->SetBkMode(TRANSPARENT);
            pDC->SetTextColor(kPasswordTextNew);
            CString text;
            m_editPassword.GetWindowText(text);
            // An empty password field is filled with the cue picture's pattern; once it holds text
            // the brush is plain white.
            if (text.IsEmpty() && m_brCue.GetSafeHandle())
                return static_cast<HBRUSH>(m_brCue.GetSafeHandle());
            return static_cast<HBRUSH>(m_brWhite.GetSafeHandle());
        }
        pDC->SetTextColor(kPasswordTextClassic);
        pDC->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(m_brWhite.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// The point arrives in screen coordinates and is converted before it is compared. HTCAPTION makes
// the top 40 pixels drag the window. The marks and links in that band have to answer HTCLIENT,
// otherwise their clicks would not reach OnLButtonDown and OnLButtonUp.
LRESULT CDlgLogin::OnNcHitTest(CPoint point) {
    CPoint pt = point;
    ScreenToClient(&pt);
    // The language selector stands in the caption band too: a click there opens its menu, not a drag.
    const bool language = !m_bNewSkin && GetRegion(REGION_LANGUAGE).PtInRect(pt);
    if (pt.y >= 0 && pt.y < kCaptionHeight && !GetRegion(REGION_MIN).PtInRect(pt) &&
        !GetRegion(REGION_CLOSE).PtInRect(pt) && !GetRegion(REGION_PROXY).PtInRect(pt) && !language)
        return HTCAPTION;
    return HTCLIENT;
}

void CDlgLogin::OnMouseMove(UINT nFlags, CPoint point) {
    const int hot = HitTest(point);
    // Repaints only when the pointer changes region, and then both the one left and the one
    // entered, so the old highlight goes as the new one comes. The other regions have no hot look
    // and are not repainted.
    if (hot != m_nHotRegion) {
        const int before = m_nHotRegion;
        m_nHotRegion = hot;
        for (int region : {before, hot})
            if (region == REGION_MIN || region == REGION_CLOSE || region == REGION_LANGUAGE || region == REGION_PROXY)
                InvalidateRegion(region);
    }
    // The ad counts as a link only when it has an address.
    const bool link = hot == REGION_VISITOR || hot == REGION_REAL_LINK || hot == REGION_PASSWORD_LINK ||
                      hot == REGION_PROXY ||
                      (hot == REGION_AD && !m_strAdLink.IsEmpty());
    ::SetCursor(::LoadCursor(nullptr, link ? IDC_HAND : IDC_ARROW));
    CDialog::OnMouseMove(nFlags, point);
}

void CDlgLogin::OnLButtonDown(UINT nFlags, CPoint point) {
    // A click on the selector opens the menu under it or closes an open one. The new skin never
    // gets here, because it has no selector.
    if (!m_bNewSkin && HitTest(point) == REGION_LANGUAGE && m_pLangMenu && m_pLangMenu->m_hWnd) {
        const bool open = m_pLangMenu->IsWindowVisible() != FALSE;
        const CRect& lang = GetRegion(REGION_LANGUAGE);
        // The language in force is lit (none when the menu does not list it).
        const int listed = static_cast<int>(m_pLangMenu->GetItems().size());
        m_pLangMenu->m_nHotItem = m_nLangType < listed ? m_nLangType : -1;
        m_pLangMenu->ShowMenu(open ? FALSE : TRUE, lang.left, lang.bottom);
        return;
    }
    CDialog::OnLButtonDown(nFlags, point);
}

// Acts on the region where the button is released. Most login actions are blocked while busy, but
// minimise, close and the password link still work.
void CDlgLogin::OnLButtonUp(UINT nFlags, CPoint point) {
    const int region = HitTest(point);
    InvalidateRegion(m_nHotRegion);
    InvalidateRegion(region);
    switch (region) {
    case REGION_MIN:
        ShowWindow(SW_MINIMIZE);
        break;
    case REGION_CLOSE:
        OnCancel();
        break;
    case REGION_PROXY:
        if (!m_bBusy)
            OpenProxySettings();
        break;
    case REGION_VISITOR:
        // The code makes OnLoginClick take the visitor account from visitor.ini, so what stands in
        // the input fields is not checked.
        if (!m_bBusy)
            OnLoginClick(LOGIN_CLICK_VISITOR);
        break;
    case REGION_REAL_LINK:
        if (!m_bBusy)
            OpenLink(CClientConfig::GetInstance()->GetUrl(kUrlRealAccount));
        break;
    case REGION_PASSWORD_LINK:
        OpenLink(CClientConfig::GetInstance()->GetUrl(kUrlPassword));
        break;
    case REGION_REMEMBER:
        if (!m_bBusy) {
            // Mark and check box change together before OnRememberClicked runs, as that method
            // reads one or the other depending on the skin.
            m_bRememberMark = m_bRememberMark ? 0 : 1;
            m_chkRemember.SetCheck(m_bRememberMark ? BST_CHECKED : BST_UNCHECKED);
            OnRememberClicked();
        }
        break;
    case REGION_AD:
        if (IsLoginEnabled() && !m_strAdLink.IsEmpty())
            OpenLink(m_strAdLink);
        break;
    default:
        break;
    }
    CDialog::OnLButtonUp(nFlags, point);
}

INT_PTR CDlgLogin::OpenProxySettings() {
    // The session controller reads [SetWeb] of the environment's server file at every connection: what is saved
    // here is used by the next login.
    CDlgSetWeb dlg(this);
    return dlg.DoModal();
}

// Links open through the checked shell open (http, https, files inside the program folder).
void CDlgLogin::OpenLink(const CString& strUrl) {
    if (strUrl.IsEmpty())
        return;
    // A refused link opens nothing and shows no message; the log line does not contain the link.
    if (!IsShellOpenAllowed(strUrl)) {
        WriteLog(1, u"login window: a link that may not be opened was refused");
        return;
    }
    ShellExecute(m_hWnd, u"open", strUrl, nullptr, nullptr, SW_SHOWNORMAL);
}

BOOL CDlgLogin::PreTranslateMessage(MSG* pMsg) {
    // A key press other than Return marks that the user is typing and repaints both fields, unless
    // the language menu is open. The message still goes to the base class, so the key reaches its
    // control.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_RETURN &&
        !(m_pLangMenu && m_pLangMenu->m_hWnd && m_pLangMenu->IsWindowVisible())) {
        m_bTyping = 1;
        RepaintInputs();
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- remembered accounts ----------------------------------------------------------------------------------------

void CDlgLogin::LoadRememberedAccounts() {
    // Fills the account box from the configuration and selects the most recent account. With no
    // account to show, the box gets the focus with nothing selected.
    if (!m_pCmbAccount || !m_pCmbAccount->m_hWnd)
        return;
    std::list<AccountEntry> accounts;
    CConfig::GetInstance()->LoadAccountList(accounts);
    m_pCmbAccount->ResetContent();
    // Newest first: last times 5, 9, 7 are listed as 9, 7, 5, so item 0 below is the account used
    // last.
    accounts.sort([](const AccountEntry& a, const AccountEntry& b) { return a.nLastTime > b.nLastTime; });
    const CString visitor = GetVisitorAccount();
    // Unnamed entries and the visitor account are left out. CheckData refuses the visitor name as
    // a typed account, so listing it would offer a choice that cannot log in.
    for (const AccountEntry& e : accounts)
        if (!e.strName.IsEmpty() && e.strName != visitor)
            m_pCmbAccount->AddString(e.strName);
    if (m_pCmbAccount->GetCount() == 0) {
        m_pCmbAccount->SetFocus();
        m_pCmbAccount->SetCurSel(-1);
        return;
    }
    m_pCmbAccount->SetCurSel(0);
    m_pCmbAccount->GetLBText(0, m_strAccount);
    // Called directly so that the password and the remember mark match the account just selected.
    OnAccountSelected();
    GiveKeysToTheBoxToFill();
}

void CDlgLogin::OnAccountSelected() {
    // Password and mark are cleared before the lookup, so an account without a stored password, or
    // no selection at all, does not keep those of the previous account.
    m_editPassword.SetWindowText(u"");
    m_strPassword.Empty();
    m_chkRemember.SetCheck(BST_UNCHECKED);
    m_bRememberMark = 0;
    const int sel = m_pCmbAccount ? m_pCmbAccount->GetCurSel() : -1;
    if (sel < 0)
        return;
    CString name;
    m_pCmbAccount->GetLBText(sel, name);
    m_strAccount = name;
    std::list<AccountEntry> accounts;
    CConfig::GetInstance()->LoadAccountList(accounts);
    for (const AccountEntry& e : accounts) {
        if (e.strName != name)
            continue;
        // The password is filled in only if the entry is ticked and has an encrypted text. The
        // mark follows nCheck alone, so a ticked entry without a password still shows the tick.
        if (e.nCheck && !e.strEncrypt.IsEmpty()) {
            m_strPassword = DecryptString(e.strEncrypt);
            m_editPassword.SetWindowText(m_strPassword);
        }
        m_chkRemember.SetCheck(e.nCheck ? BST_CHECKED : BST_UNCHECKED);
        m_bRememberMark = e.nCheck ? 1 : 0;
        break;
    }
    InvalidateRegion(REGION_REMEMBER);
}

// A changed name no longer belongs to the password filled in for the earlier one, so both the
// field and the member are emptied.
void CDlgLogin::OnAccountEdited() {
    m_editPassword.SetWindowText(u"");
    m_strPassword.Empty();
}

void CDlgLogin::OnDeleteAccount(int nIndex) {
    // The index comes with a posted message and the list may have changed since, so it is tested
    // against the present count.
    if (!m_pCmbAccount || nIndex < 0 || nIndex >= m_pCmbAccount->GetCount())
        return;
    CString name;
    m_pCmbAccount->GetLBText(nIndex, name);
    CString question;
    question.Format(kDeleteQuestion, name.GetString());
    if (::MessageBox(m_hWnd, question, kDeleteCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    CConfig* config = CConfig::GetInstance();
    // The configuration entry goes first. If that fails the item stays in the box, so the list
    // keeps showing what is stored.
    if (!config->RemoveAccount(CString(), name))
        return;
    m_pCmbAccount->DeleteOneItem(nIndex);
    const int count = m_pCmbAccount->GetCount();
    if (count == 0) {
        // With no account left, the edit text and both members are emptied as well, so the deleted
        // name cannot be used for a login.
        m_pCmbAccount->SetCurSel(-1);
        m_pCmbAccount->SetWindowText(u"");
        m_editPassword.SetWindowText(u"");
        m_strAccount.Empty();
        m_strPassword.Empty();
        return;
    }
    // The item that moved into the gap is selected, or the new last one. Deleting index 2 of 3
    // leaves 2 items and selects 1; deleting index 0 selects the new item 0.
    m_pCmbAccount->SetCurSel(nIndex < count ? nIndex : count - 1);
    m_pCmbAccount->GetWindowText(m_strAccount);
    m_editPassword.GetWindowText(m_strPassword);
    OnAccountSelected();
}

// Demo and real logins keep separate remember settings, and m_bDemo picks the one to change.
// Taking the tick away also drops the remembered name for that environment.
void CDlgLogin::OnRememberClicked() {
    const bool checked = m_bNewSkin ? m_bRememberMark != 0 : m_chkRemember.GetCheck() == BST_CHECKED;
    CConfig* config = CConfig::GetInstance();
    if (m_bDemo) {
        config->m_nDemoCheck = checked ? 1 : 0;
        if (!checked)
            config->m_strDemoName.Empty();
    } else {
        config->m_nRealCheck = checked ? 1 : 0;
        if (!checked)
            config->m_strRealName.Empty();
    }
    InvalidateRegion(REGION_REMEMBER);
}

// ---- language ---------------------------------------------------------------------------------------------------

void CDlgLogin::OnLanguageChosen(int nType, bool bStore) {
    if (nType == -1)
        return;
    // A type outside 0 to LANG_ENGLISH changes nothing, just like -1.
    if (nType < 0 || nType > LANG_ENGLISH)
        return;
    m_nLangType = nType;
    // bStore chooses between ChooseLanguage and SetLanguage; ApplyUrlSchemeLogin passes false.
    if (bStore)
        CLangPublic::GetInstance()->ChooseLanguage(nType);
    else
        CLangPublic::GetInstance()->SetLanguage(nType);
    if (CWnd* link = GetDlgItem(static_cast<int>(IDC_LINK_FIRST)))
        link->SetWindowText(LoadResText(kTextRealLink));
    if (CWnd* link = GetDlgItem(static_cast<int>(IDC_LINK_FIRST + 2)))
        link->SetWindowText(LoadResText(kTextPasswordLink));
    // Has to follow the assignment of m_nLangType, which decides between the configured headings.
    // The repaint then draws the painted texts in the new language.
    SetTitleTexts();
    Invalidate();
}

// Loads the words again for the language already in force; unlike OnLanguageChosen it does not set
// one. Caption, check box, buttons and heading are renewed, then the trading windows if their
// controller exists.
void CDlgLogin::RelabelTexts() {
    SetWindowText(CClientConfig::GetInstance()->GetText(kClientTitleItem));
    m_chkRemember.SetWindowText(LoadResText(kTextRemember));
    // The image buttons paint their words themselves: a new word shows once they paint again.
    if (m_pBtnLogin && m_pBtnLogin->m_hWnd) {
        m_pBtnLogin->SetWindowText(LoginCaption());
        m_pBtnLogin->Invalidate();
    }
    if (m_pBtnCancel && m_pBtnCancel->m_hWnd) {
        m_pBtnCancel->SetWindowText(LoadResText(kTextCancel));
        m_pBtnCancel->Invalidate();
    }
    // The type is taken again from the shared language setting before SetTitleTexts reads it. The
    // limit to simplified Chinese and the range 0 to 2 apply as in OnInitDialog.
    m_nLangType = CClientConfig::GetInstance()->GetFuncCtl(kFuncOnlySimplified)
                      ? 0
                      : std::clamp(CLangPublic::GetInstance()->m_nLangType, 0, 2);
    SetTitleTexts();
    Invalidate();
    // The trading windows follow the language too.
    if (CBullionTraderDlg* controller = GetBullionTraderDlg())
        controller->ApplyUiLanguage();
}
