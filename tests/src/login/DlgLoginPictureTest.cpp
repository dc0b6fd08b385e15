// Pictures of the login window in both skins: idle with a status line, and busy.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/LangPublic.h"
#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Picture.h"
#include "support/Snapshot.h"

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
    // button keeps its gold face.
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
        EXPECT_GT(busy.Count(login, IsGold), 0);
        dlg->EnableLoginControls(0);
        dlg->SetStatusText(CString());
    }
};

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
}
