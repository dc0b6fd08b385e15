/*
 * Shows a disclaimer page in the dialog and records whether the user wants to skip it in future.
 * The constructor loads the background, OnInitDialog binds and creates the controls, and
 * NavigateDisclaimer picks the page by language and theme. Agreeing goes through OnAgree, which
 * stores the tick in the user's habits before closing; disagreeing closes without touching it. A
 * language change reaches WindowProc, which loads the page again and repaints the titles.
 */
#include "prefs/DlgTradeMZSM.h"

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/Image.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextAgreeFirst = 33665;
constexpr UINT kTextAgree = 60997;
constexpr UINT kTextDisagree = 33666;
constexpr UINT kTextNotAgain = 64105;
constexpr UINT kTextWindow = 4637;
constexpr UINT kTextFirstTitle = 61000;
constexpr UINT kTextSecondTitle = 61003;

constexpr int kThemeWhite = 1;
// Picture numbers passed to CClientConfig::GetPicture; they are separate from the theme number
// above.
constexpr int kPictureWhite = 3;
constexpr int kPictureBlack = 2;
constexpr UINT kPngAgreeWhite = 640;
constexpr UINT kPngAgreeBlack = 645;
constexpr UINT kPngDisagreeWhite = 641;
constexpr UINT kPngDisagreeBlack = 644;
constexpr UINT kCheckImagesWhite = 636;
constexpr UINT kCheckImagesBlack = 635;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

constexpr int kEntryButtonBack = 19;
constexpr int kEntryButtonText = 93;
constexpr int kEntryCheckBack = 176;
constexpr int kEntryTitle = 175;

// Takes the theme from the colour manager, the same source as Entry, so pictures and colours
// follow one setting.
bool IsWhite() {
    return CColorManager::GetInstance()->m_nTheme == kThemeWhite;
}

COLORREF Entry(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

} // namespace

// Returns a path relative to the program folder. Language 2 in white gives
// htmlpage/DisclaimerTrade_en_white.html; a language other than 1 or 2 in the dark theme gives
// htmlpage/DisclaimerTrade.html.
CString CDlgTradeMZSM::DisclaimerPage(int nLanguage, bool bWhite) {
    const char16_t* language = nLanguage == 1 ? u"_tr" : nLanguage == 2 ? u"_en" : u"";
    CString page;
    page.Format(u"htmlpage/DisclaimerTrade%s%s.html", language, bWhite ? u"_white" : u"");
    return page;
}

CDlgTradeMZSM::CDlgTradeMZSM() : CDialog(IDD, nullptr) {
    const bool white = IsWhite();
    // A configured picture comes first, and the program's own bitmap is used only when the path is
    // empty. The choice is made once, at construction; SkinControls does not touch the background.
    CString path = CClientConfig::GetInstance()->GetPicture(white ? kPictureWhite : kPictureBlack);
    if (path.IsEmpty())
        path = GetAppDir() + (white ? u"img/mianzeshengming-white-bk.bmp" : u"img/mianzeshengming-bk.bmp");
    LoadBitmapFromFile(path, m_bmpBackground); // a missing file leaves the background unpainted
    CreateSongFont(m_fontBold, 13, FW_BOLD);
}

// Runs inside CDialog::OnInitDialog, so both page controls have their windows before
// NavigateDisclaimer is called.
void CDlgTradeMZSM::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_PAGE, m_page);
    DDX_Control(pDX, IDC_SECOND_PAGE, m_secondPage);
}

// Works out the path afresh from the current language and theme, so it can be called again after a
// change. The path is kept even when the control has no window yet.
void CDlgTradeMZSM::NavigateDisclaimer() {
    m_strPage = GetAppDir() + DisclaimerPage(CLangPublic::GetInstance()->m_nLangType, IsWhite());
    if (m_page.m_hWnd)
        m_page.Navigate(m_strPage);
}

BOOL CDlgTradeMZSM::OnInitDialog() {
    CDialog::OnInitDialog();
    NavigateDisclaimer();
    const CRect empty(0, 0, 0, 0);
    m_btnAgree.Create(LoadResText(kTextAgreeFirst), empty, this, IDC_AGREE, WM_AGREE);
    m_btnAgree.m_pTextFont = &m_fontBold;
    m_btnAgree.SetWindowText(LoadResText(kTextAgree));
    m_btnDisagree.Create(LoadResText(kTextDisagree), empty, this, IDC_DISAGREE, WM_DISAGREE);
    m_btnDisagree.m_pTextFont = &m_fontBold;
    m_check.Create(LoadResText(kTextNotAgain), empty, this, IDC_CHECK, WM_CHECK_TOGGLED);
    m_check.m_pCustomFont = &m_fontBold;
    m_check.m_bBoxLeft = TRUE; // the box just before its words, not at the far end of the wide control
    SkinControls();
    // The template's own buttons are only hidden, so IDOK can still arrive; OnOK handles it.
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL)})
        if (CWnd* button = GetDlgItem(static_cast<int>(id)))
            button->ShowWindow(SW_HIDE);
    m_btnAgree.SetFocus();
    if (CWnd* box = GetDlgItem(static_cast<int>(IDC_TEMPLATE_CHECK)))
        box->ShowWindow(m_bShowTemplateCheck ? SW_SHOW : SW_HIDE);
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    SetWindowText(LoadResText(kTextWindow));
    // Resizing calls OnSize, which places the controls created above with empty rectangles; moving
    // this earlier would leave them without a size.
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    return FALSE; // the focus is on the agree button
}

void CDlgTradeMZSM::SkinControls() {
    const bool white = IsWhite();
    m_btnAgree.m_Image.SetImage(white ? kPngAgreeWhite : kPngAgreeBlack, 3, IMAGEOBJ_HORZ);
    m_btnDisagree.m_Image.SetImage(white ? kPngDisagreeWhite : kPngDisagreeBlack, 3, IMAGEOBJ_HORZ);
    for (CPngButtonEx* button : {&m_btnAgree, &m_btnDisagree}) {
        button->m_clrBk = Entry(kEntryButtonBack);
        button->m_clrText = Entry(kEntryButtonText);
    }
    // The old list is dropped first so that this method can run again; Create needs an object with
    // no list attached.
    m_check.m_ImageList.DeleteImageList();
    CBitmap images;
    if (images.LoadBitmap(white ? kCheckImagesWhite : kCheckImagesBlack) && m_check.m_ImageList.Create(14, 14, 0, 2, 0))
        m_check.m_ImageList.Add(&images, kMagenta);
    m_check.m_clrBk = Entry(kEntryCheckBack);
    m_check.m_clrBoxText = Entry(kEntryButtonText);
}

// Writes 0 as well as 1, so agreeing without the tick clears an earlier choice to skip.
void CDlgTradeMZSM::OnAgree() {
    CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = m_check.m_bChecked ? 1 : 0;
    // Calls the base class by name: a plain OnOK() would come back here and recurse without end.
    CDialog::OnOK();
}

// Sends the standard OK command the same way as the agree button, so the tick is not lost.
void CDlgTradeMZSM::OnOK() {
    OnAgree();
}

LRESULT CDlgTradeMZSM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_AGREE:
        OnAgree();
        return 0;
    case WM_DISAGREE:
        OnCancel();
        return 0;
    // Nothing to do on a toggle; OnAgree reads the box.
    case WM_CHECK_TOGGLED:
        return 0;
    case WM_USER + 1:
        if (wParam == LANG_CODE_CHANGED) {
            NavigateDisclaimer();
            // OnPaint loads the titles anew each time, so a repaint is enough to change their
            // language.
            Invalidate();
        }
        return 1;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// Each control is tested for a window because WM_SIZE can arrive before it is created.
void CDlgTradeMZSM::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Leaves 32 at each side, 85 above and 92 below. A client area of 600 by 500 gives a page of
    // 536 by 323, ending at 408, with the button row at 435. The size tests skip a window too
    // small for it, such as a minimised one.
    if (m_page.m_hWnd && cx - 64 > 0 && cy - 177 > 0)
        m_page.MoveWindow(32, 85, cx - 64, cy - 177);
    if (m_secondPage.m_hWnd)
        m_secondPage.MoveWindow(cx - 77, cy - 57, 45, 20);
    if (m_check.m_hWnd)
        m_check.MoveWindow(45, cy - 65, 240, 28);
    // The row is measured from the left edge: the second button ends at 565, so a narrower client
    // area would cut it off.
    if (m_btnAgree.m_hWnd)
        m_btnAgree.MoveWindow(295, cy - 65, 120, 28);
    if (m_btnDisagree.m_hWnd)
        m_btnDisagree.MoveWindow(445, cy - 65, 120, 28);
}

BOOL CDlgTradeMZSM::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// Reports each point as the title bar, so the dialog can be dragged by any part its child windows
// do not cover.
LRESULT CDlgTradeMZSM::OnNcHitTest(CPoint) {
    return HTCAPTION;
}

void CDlgTradeMZSM::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, rc);
    BITMAP bm{};
    if (m_bmpBackground.GetSafeHandle() && m_bmpBackground.GetBitmap(&bm)) {
        CDC src;
        src.CreateCompatibleDC(&mem);
        CBitmap* old = src.SelectObject(&m_bmpBackground);
        // Stretches the whole picture over the client area, whatever its own size.
        mem.StretchBlt(0, 0, rc.Width(), rc.Height(), &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        // The bitmap must leave the temporary DC before that DC is destroyed; it is a member and
        // is selected again at the next paint.
        src.SelectObject(old);
    }
    CFont title;
    title.CreateFont(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, nullptr);
    CFont* old = mem.SelectObject(&title);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(Entry(kEntryTitle));
    const struct {
        UINT text;
        int x, y;
    } titles[] = {{kTextFirstTitle, 40, 65}, {kTextSecondTitle, 40, 257}};
    for (const auto& t : titles) {
        const CString text = LoadResText(t.text);
        CRect rcText(t.x, t.y, t.x, t.y);
        // The first call only measures, growing the empty rectangle from its corner; the second
        // draws in it. Text 100 by 14 at (40, 65) gives a rectangle from (40, 65) to (140, 79).
        mem.DrawText(text, &rcText, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        mem.DrawText(text, &rcText, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The title font is local and is destroyed before mem, so it has to be deselected first.
    mem.SelectObject(old);
}
