// Pictures of the login window in both skins: idle with a status line, and busy.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "platform/DrawnText.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "prefs/DlgSetWeb.h"
#include "prefs/ProxySetting.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/DrawnWord.h"
#include "support/Picture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "ui/skin/PopMenuWnd.h"

namespace {

bool IsStatusInk(COLORREF c) {
    return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110;
}
bool IsGold(COLORREF c) {
    return GetRValue(c) > 170 && GetGValue(c) > 120 && GetGValue(c) < 190 && GetBValue(c) < 110;
}
bool IsDarkFace(COLORREF c) {
    return GetRValue(c) < 0x40 && GetGValue(c) < 0x45 && GetBValue(c) < 0x50;
}

Picture Capture(CDlgLogin* dlg, const std::string& name) {
    dlg->Invalidate();
    PumpFor(60);
    Picture p;
    p.Take(dlg->m_hWnd, name);
    return p;
}

class DlgLoginPictureTest : public ProgramFolderFixture {
protected:
    CDlgLogin* Open(bool bNewSkin) {
        RegisterResourceImages();
        ShareProgramFolder("lang");
        ShareProgramFolder("img");
        ShareProgramFolder("linking.gif");
        ShareProgramFolder("linking2.gif");
        WriteFile("config/qdclt.ini", bNewSkin ? "[FUNCCTL]\nnewloginbk=1\n" : "[FUNCCTL]\nnewloginbk=0\n");
        CLangPublic* lang = CLangPublic::GetInstance();
        if (lang->m_nLangType == LANG_NONE)
            lang->Init();
        CDlgLogin* dlg = CLoginWndManager::GetInstance()->GetLoginDlg();
        if (dlg) {
            dlg->PrepareForShow();
            dlg->ShowWindow(SW_SHOW);
        }
        return dlg;
    }

    // Idle with an error line, then busy: the line shows only while idle in the classic skin; the login
    // button shows its disabled face while busy and its gold face again once idle.
    void CheckBothModes(CDlgLogin* dlg, const std::string& skin) {
        const CRect status = dlg->GetRegion(CDlgLogin::REGION_STATUS);
        const CRect login = dlg->GetRegion(CDlgLogin::REGION_LOGIN);
        dlg->SetStatusText(u"账号或密码错误");
        const Picture idle = Capture(dlg, "login-" + skin + "-idle");
        EXPECT_GT(idle.Count(status, IsStatusInk), 20) << "no status line";
        CRect above(status.left, status.top - 30, status.right, status.top - 12);
        EXPECT_EQ(idle.Count(above, IsStatusInk), 0) << "status ink outside its line";
        EXPECT_GT(idle.Count(login, IsGold), login.Width() * login.Height() / 3) << "no login button";

        dlg->EnableLoginControls(1);
        const Picture busy = Capture(dlg, "login-" + skin + "-busy");
        EXPECT_FALSE(dlg->GetDlgItem(CDlgLogin::IDC_PASSWORD)->IsWindowEnabled());
        EXPECT_EQ(busy.Count(login, IsGold), 0) << "the busy window's login button looks clickable";
        dlg->EnableLoginControls(0);
        const Picture idleAgain = Capture(dlg, "login-" + skin + "-idle-again");
        EXPECT_GT(idleAgain.Count(login, IsGold), login.Width() * login.Height() / 3) << "the login button stayed grey";
        dlg->SetStatusText(CString());
    }

    // The password field shows its dots whole inside its frame: ink in the field, none on its top and bottom
    // lines' neighbours, and the edit has no frame of its own (the window draws the field).
    void CheckPasswordField(CDlgLogin* dlg, const std::string& skin) {
        CWnd* edit = dlg->GetDlgItem(CDlgLogin::IDC_PASSWORD);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetStyle() & WS_BORDER, 0u);
        EXPECT_EQ(edit->GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), 0u);
        edit->SetWindowText(u"secret12");
        const Picture p = Capture(dlg, "login-" + skin + "-password");
        CRect rc;
        edit->GetWindowRect(&rc);
        dlg->ScreenToClient(&rc);
        const COLORREF field = p.At(rc.right - 3, rc.top + rc.Height() / 2);
        const auto dot = [field](COLORREF c) {
            return std::abs(GetRValue(c) - GetRValue(field)) + std::abs(GetGValue(c) - GetGValue(field)) +
                       std::abs(GetBValue(c) - GetBValue(field)) >
                   200;
        };
        EXPECT_GT(p.Count(rc, dot), 40) << "no dots";
        // The dots stand clear of the edit's top and bottom lines: not cut.
        EXPECT_EQ(p.Count(CRect(rc.left + 4, rc.top, rc.right, rc.top + 2), dot), 0) << "dots cut at the top";
        EXPECT_EQ(p.Count(CRect(rc.left + 4, rc.bottom - 2, rc.right, rc.bottom), dot), 0) << "dots cut at the bottom";
        edit->SetWindowText(u"");
    }
};

// Ends the proxy dialog when it is the active window, counting it.
class ProxyDialogCloser : public CWnd {
public:
    // Without an action the dialog is cancelled; an action fills it in and ends it.
    explicit ProxyDialogCloser(std::function<void(CDlgSetWeb&)> action = nullptr) : m_action(std::move(action)) {
        CreateEx(0, nullptr, u"proxy closer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30);
    }
    ~ProxyDialogCloser() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int closed = 0;

protected:
    void OnTimer(UINT_PTR) override {
        if (auto* dlg = dynamic_cast<CDlgSetWeb*>(CWnd::GetActiveWindow())) {
            ++closed;
            if (m_action)
                m_action(*dlg);
            else
                dlg->EndDialog(IDCANCEL);
        }
    }

private:
    std::function<void(CDlgSetWeb&)> m_action;
};

int Luma(COLORREF c) {
    return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
}

} // namespace

TEST_F(DlgLoginPictureTest, ClassicSkin) {
    CDlgLogin* dlg = Open(false);
    ASSERT_NE(dlg, nullptr);
    ASSERT_FALSE(dlg->IsNewSkin());
    CRect client;
    dlg->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 400) << "the window takes the background's size";
    EXPECT_EQ(client.Height(), 300);
    CheckBothModes(dlg, "classic");
    const Picture idle = Capture(dlg, "login-classic");
    // The dark caption band with the minimise and close marks, the account box under the titles.
    EXPECT_TRUE(IsDarkFace(idle.At(150, 5)));
    EXPECT_FALSE(IsDarkFace(idle.At(150, 150)));
    const CRect& title = dlg->GetRegion(CDlgLogin::REGION_TITLE);
    EXPECT_GT(idle.Count(title, [](COLORREF c) { return GetRValue(c) < 0x80; }), 30) << "no title text";

    // The cancel caption contrasts with its face.
    CWnd* cancel = dlg->GetDlgItem(CDlgLogin::IDC_CANCEL_BUTTON);
    ASSERT_NE(cancel, nullptr);
    CRect rcCancel;
    cancel->GetWindowRect(&rcCancel);
    dlg->ScreenToClient(&rcCancel);
    const int face = Luma(idle.At(rcCancel.left + 4, rcCancel.top + rcCancel.Height() / 2));
    EXPECT_GT(idle.Count(rcCancel, [face](COLORREF c) { return std::abs(Luma(c) - face) > 120; }), 20)
        << "the cancel caption does not read on its face";
    // The close mark lies whole inside the window: its ink ends before the right edge, where the band shows.
    const CRect& close = dlg->GetRegion(CDlgLogin::REGION_CLOSE);
    EXPECT_LE(close.right, client.Width());
    const COLORREF band = idle.At(client.Width() - 3, close.top);
    EXPECT_GT(idle.InkIn(close, band), 20) << "no close mark";
    // (The last column is the window's frame line.)
    EXPECT_EQ(idle.InkIn(CRect(client.Width() - 5, close.top, client.Width() - 1, close.bottom), band), 0)
        << "the close mark is cut";
    // The remember mark has no box of another colour around it: right of its label the window's background goes on.
    const CRect& remember = dlg->GetRegion(CDlgLogin::REGION_REMEMBER);
    EXPECT_EQ(dlg->GetDlgItem(CDlgLogin::IDC_REMEMBER)->IsWindowVisible(), FALSE);
    const COLORREF back = idle.At(remember.right + 2, remember.top + remember.Height() / 2);
    EXPECT_EQ(idle.At(remember.right - 3, remember.top + remember.Height() / 2), back);
    EXPECT_GT(idle.InkIn(CRect(remember.left, remember.top, remember.left + 16, remember.bottom), back), 10)
        << "no remember box";
    CheckPasswordField(dlg, "classic");
    // A click on the language selector, as the desktop delivers it, opens its menu (not a drag of the caption).
    CPoint language = dlg->GetRegion(CDlgLogin::REGION_LANGUAGE).CenterPoint();
    dlg->ClientToScreen(&language);
    ASSERT_NE(dlg->GetLanguageMenu(), nullptr);
    SimulateMouseInput(WM_LBUTTONDOWN, language);
    SimulateMouseInput(WM_LBUTTONUP, language);
    PumpFor(50);
    EXPECT_TRUE(dlg->GetLanguageMenu()->IsWindowVisible()) << "the language menu did not open";
    dlg->GetLanguageMenu()->ShowMenu(FALSE, 0, 0);
    // The proxy link of the caption opens the proxy dialog.
    EXPECT_EQ(dlg->HitTest(dlg->GetRegion(CDlgLogin::REGION_PROXY).CenterPoint()), CDlgLogin::REGION_PROXY);
    EXPECT_GT(idle.InkIn(dlg->GetRegion(CDlgLogin::REGION_PROXY), band), 20) << "no proxy link";
    ProxyDialogCloser closer;
    dlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(dlg->GetRegion(CDlgLogin::REGION_PROXY).CenterPoint().x,
                                                 dlg->GetRegion(CDlgLogin::REGION_PROXY).CenterPoint().y));
    EXPECT_EQ(closer.closed, 1) << "the proxy dialog did not open";
}

TEST_F(DlgLoginPictureTest, NewSkin) {
    CDlgLogin* dlg = Open(true);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->IsNewSkin());
    CRect client;
    dlg->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 720);
    EXPECT_EQ(client.Height(), 420);
    CheckBothModes(dlg, "new");
    const Picture idle = Capture(dlg, "login-new");
    // The dark picture side on the left, the white form on the right, the remember mark drawn.
    EXPECT_TRUE(IsDarkFace(idle.At(100, 100)));
    EXPECT_EQ(idle.At(client.Width() - 30, client.Height() - 30), RGB(255, 255, 255));
    const CRect& remember = dlg->GetRegion(CDlgLogin::REGION_REMEMBER);
    EXPECT_GT(idle.Count(remember, [](COLORREF c) { return GetRValue(c) < 0xC0; }), 10) << "no remember mark";
    // Hit regions: the language area answers as the picture, the caption drags.
    EXPECT_EQ(dlg->HitTest(dlg->GetRegion(CDlgLogin::REGION_LANGUAGE).CenterPoint()), CDlgLogin::REGION_AD);
    EXPECT_EQ(dlg->HitTest(dlg->GetRegion(CDlgLogin::REGION_LOGIN).CenterPoint()), CDlgLogin::REGION_LOGIN);
    // The busy spinner turns clear of the status line.
    const HWND spinner = dlg->GetWaitingWnd();
    ASSERT_NE(spinner, nullptr) << "no spinner";
    CRect rcSpinner;
    ::GetWindowRect(spinner, &rcSpinner);
    dlg->ScreenToClient(&rcSpinner);
    CRect overlap;
    EXPECT_FALSE(overlap.IntersectRect(&rcSpinner, &dlg->GetRegion(CDlgLogin::REGION_STATUS))) << "spinner on the status";
    EXPECT_FALSE(overlap.IntersectRect(&rcSpinner, &dlg->GetRegion(CDlgLogin::REGION_LOGIN)));
    CheckPasswordField(dlg, "new");
}

// The login window's words in its two languages (it refuses English): the remember label, read back from the
// picture beside its box, and the captions of the buttons and links.
TEST_F(DlgLoginPictureTest, WordsInBothLanguages) {
    CDlgLogin* dlg = Open(false);
    ASSERT_NE(dlg, nullptr);
    CFont font; // the window's 12-pixel face
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体");
    const struct {
        int lang;
        const char16_t* remember;
        const char16_t* login;
        const char16_t* cancel;
        const char16_t* realLink;
        const char16_t* passwordLink;
    } cases[] = {
        {0, u"记住账号", u"登  录", u"取消", u"注册真实账户", u"忘记密码"},
        {1, u"記住帳號", u"登  入", u"取消", u"註冊真實帳戶", u"忘記密碼"},
    };
    auto text = [dlg](UINT id) {
        CString t;
        if (CWnd* wnd = dlg->GetDlgItem(static_cast<int>(id)))
            wnd->GetWindowText(t);
        return t;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        CLangPublic::GetInstance()->SetLanguage(c.lang);
        dlg->RelabelTexts();
        dlg->OnLanguageChosen(c.lang);
        const Picture p = Capture(dlg, "login-words-lang" + std::to_string(c.lang));
        const CRect& remember = dlg->GetRegion(CDlgLogin::REGION_REMEMBER);
        EXPECT_EQ(PixelsUnlikeWord(p, CRect(remember.left + 20, remember.top, remember.right, remember.bottom),
                                   c.remember, &font, RGB(0x37, 0x2F, 0x17),
                                   DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX),
                  0);
        EXPECT_EQ(text(CDlgLogin::IDC_REMEMBER), CString(c.remember));
        EXPECT_EQ(text(CDlgLogin::IDC_LOGIN_BUTTON), CString(c.login));
        EXPECT_EQ(text(CDlgLogin::IDC_CANCEL_BUTTON), CString(c.cancel));
        EXPECT_EQ(text(CDlgLogin::IDC_LINK_FIRST), CString(c.realLink));
        EXPECT_EQ(text(CDlgLogin::IDC_LINK_FIRST + 2), CString(c.passwordLink));
    }
    // An English start: the English word is not spread like the Chinese two-character one ("L  ogin").
    CLangPublic::GetInstance()->SetLanguage(2);
    dlg->RelabelTexts();
    EXPECT_EQ(text(CDlgLogin::IDC_LOGIN_BUTTON), LoadResText(33645));
    CLangPublic::GetInstance()->SetLanguage(0);
    dlg->RelabelTexts();
}

// The reasons a login is taken away (another login of the account, the account disabled, a forced logout) show whole
// on the login window's status line in every language and both skins: no run of the line is cut or ends in an
// ellipsis ("Your account has been logged in elsewhere; please log i…").
void ExpectReLoginReasonsWhole(CDlgLogin* dlg, const std::string& skin) {
    for (int lang : {0, 1, 2}) {
        CLangPublic::GetInstance()->SetLanguage(lang);
        PumpFor(100); // the window's relabelling after the switch, which empties the status line
        for (UINT id : {26012u, 62576u, 60027u}) {
            const CString reason = LoadResText(id);
            SCOPED_TRACE(skin + ": " + CStringToUtf8(reason));
            ASSERT_FALSE(reason.IsEmpty());
            dlg->SetStatusText(reason);
            std::vector<DrawnTextRun> runs;
            SetDrawnTextListener([&](const DrawnTextRun& run) {
                if (run.painter == dlg->m_hWnd)
                    runs.push_back(run);
            });
            Capture(dlg, "login-" + skin + "-reason-" + std::to_string(lang) + "-" + std::to_string(id));
            SetDrawnTextListener(nullptr);
            bool whole = false;
            for (const DrawnTextRun& run : runs)
                if (run.text == reason)
                    whole = CRect(run.shown) == CRect(run.box);
            std::string drawn;
            for (const DrawnTextRun& run : runs)
                drawn += " [" + CStringToUtf8(run.text) + "]";
            EXPECT_TRUE(whole) << "the reason is not drawn whole:" << drawn;
        }
    }
    dlg->SetStatusText(CString());
    CLangPublic::GetInstance()->SetLanguage(0);
}

TEST_F(DlgLoginPictureTest, ReLoginReasonsShowWholeInTheClassicSkin) {
    CDlgLogin* dlg = Open(false);
    ASSERT_NE(dlg, nullptr);
    ExpectReLoginReasonsWhole(dlg, "classic");
}

TEST_F(DlgLoginPictureTest, ReLoginReasonsShowWholeInTheNewSkin) {
    CDlgLogin* dlg = Open(true);
    ASSERT_NE(dlg, nullptr);
    ExpectReLoginReasonsWhole(dlg, "new");
}

// A start in English (nLang=2 from an earlier choice in the main window): the login window speaks English and names
// English at its language selector; its menu, which lists the two Chinese scripts only, has nothing preselected, so
// Enter on it changes nothing; a login link's language is shown but not stored; a script picked from the menu is
// shown and stored for the next start.
TEST_F(DlgLoginPictureTest, AnEnglishStartKeepsEnglishStoredUntilTheTraderPicksAScript) {
    WriteFile("UserData/User.ini", "[INFO]\nnLang=2\n");
    CDlgLogin* dlg = Open(false);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(CLangPublic::GetInstance()->m_nLangType, LANG_ENGLISH);
    const auto stored = [this] {
        return GetPrivateProfileInt(u"INFO", u"nLang", -1, GetAppDir() + u"UserData/User.ini");
    };
    auto text = [dlg](UINT id) {
        CString t;
        if (CWnd* wnd = dlg->GetDlgItem(static_cast<int>(id)))
            wnd->GetWindowText(t);
        return t;
    };
    CFont font; // the window's 12-pixel face
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体");
    const CRect& selector = dlg->GetRegion(CDlgLogin::REGION_LANGUAGE);
    const CRect selectorWord(selector.left + 22, selector.top, selector.right, selector.bottom);
    const auto expectWords = [&](const char* picture, const char16_t* language, const char16_t* login,
                                 const char16_t* remember, const char16_t* realLink) {
        SCOPED_TRACE(picture);
        const Picture p = Capture(dlg, picture);
        EXPECT_EQ(PixelsUnlikeWord(p, selectorWord, language, &font, RGB(255, 255, 255),
                                   DT_LEFT | DT_VCENTER | DT_SINGLELINE),
                  0);
        EXPECT_EQ(text(CDlgLogin::IDC_LOGIN_BUTTON), CString(login));
        EXPECT_EQ(text(CDlgLogin::IDC_REMEMBER), CString(remember));
        EXPECT_EQ(text(CDlgLogin::IDC_LINK_FIRST), CString(realLink));
    };
    expectWords("login-english-start", u"English", u"Login", u"Remember me", u"Open a Real Account");

    // The menu lists the three languages and opens with English lit; Enter on it keeps English.
    CPopMenuWnd* menu = dlg->GetLanguageMenu();
    ASSERT_NE(menu, nullptr);
    const CPoint at = selector.CenterPoint();
    dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(menu->IsWindowVisible());
    ASSERT_EQ(menu->GetItems().size(), 3u);
    EXPECT_EQ(menu->GetItems()[2].strText, CString(u"English"));
    EXPECT_EQ(menu->GetHotItem(), LANG_ENGLISH);
    menu->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    PumpFor(50);
    EXPECT_EQ(CLangPublic::GetInstance()->m_nLangType, LANG_ENGLISH);
    EXPECT_EQ(stored(), 2);

    // A login link's language: shown, not stored.
    dlg->ApplyUrlSchemeLogin(u"zh_CN", u"", u"", u"");
    EXPECT_EQ(CLangPublic::GetInstance()->m_nLangType, LANG_SIMPLIFIED_CHINESE);
    EXPECT_EQ(stored(), 2);

    // 繁體 picked from the menu with the pointer: shown and stored.
    dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(menu->IsWindowVisible());
    const CPoint item = CRect(menu->GetItems()[1].rect).CenterPoint();
    menu->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(item.x, item.y));
    menu->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(item.x, item.y));
    ASSERT_TRUE(PumpUntil([] { return CLangPublic::GetInstance()->m_nLangType == LANG_TRADITIONAL_CHINESE; }, 3000));
    EXPECT_EQ(stored(), 1);
    expectWords("login-picked-traditional", u"繁體", u"登  入", u"記住帳號", u"註冊真實帳戶");
    CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE);
    dlg->RelabelTexts();
}

// The caption link opens the proxy dialog before any login, when no environment is chosen yet: what the user saves
// there is the proxy of the next login of either environment.
TEST_F(DlgLoginPictureTest, TheProxySavedFromTheCaptionLinkServesBothEnvironments) {
    CDlgLogin* dlg = Open(false);
    ASSERT_NE(dlg, nullptr);
    CConfig::GetInstance()->m_bDemo = 0; // as at every start
    ProxyDialogCloser filler([](CDlgSetWeb& d) {
        d.m_cmbType.SetCurSel(1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_TYPE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_cmbType.m_hWnd));
        d.m_editAddr.SetWindowText(u"127.0.0.1");
        d.m_editPort.SetWindowText(u"3128");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_OK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(CDlgSetWeb::IDC_OK)->m_hWnd));
    });
    const CPoint link = dlg->GetRegion(CDlgLogin::REGION_PROXY).CenterPoint();
    dlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
    ASSERT_EQ(filler.closed, 1) << "the proxy dialog did not open";
    for (const bool demo : {true, false}) {
        SCOPED_TRACE(demo ? "demo" : "real");
        ProxySetting proxy;
        proxy.LoadFrom(CConfig::GetServerIniPathOf(demo));
        EXPECT_EQ(proxy.nType, 1);
        EXPECT_EQ(proxy.Addr, CString(u"127.0.0.1"));
        EXPECT_EQ(proxy.Port, 3128);
    }
}
