/*
 * Checks the proxy settings dialog, from the rule that refuses bad fields to what ends up in the
 * SetWeb section of the server ini. In the dialog tests a script runs during DoModal: it fills and
 * clicks controls and copies what it sees into locals, which are mostly checked after DoModal
 * returns. The result tells how the script left the dialog: IDOK, IDCANCEL, or kStillOpen when
 * nothing closed it. Stored values are read back as raw keys, or through ProxySetting where the
 * password has to be decrypted.
 */
#include "prefs/DlgSetWeb.h"

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "prefs/ProxySetting.h"

namespace {

using SetWebDlg = ScriptedSettingsDialog<CDlgSetWeb>;

class DlgSetWebTest : public PrefsFolderTest {
protected:
    CString Key(const char16_t* key) {
        return GetPrivateProfileString(u"SetWeb", key, u"<none>", Utf8ToCString(Path(ServerIni())));
    }
    static CString Text(CWnd& w) {
        CString s;
        w.GetWindowText(s);
        return s;
    }
    // SetCurSel sends no CBN_SELCHANGE, so the notification is sent by hand; without it the dialog
    // would not enable or disable its edits for the new type.
    static void Fill(CDlgSetWeb& d, int type, const char16_t* addr, const char16_t* port, const char16_t* user,
                     const char16_t* password) {
        d.m_cmbType.SetCurSel(type);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_TYPE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_cmbType.m_hWnd));
        d.m_editAddr.SetWindowText(addr);
        d.m_editPort.SetWindowText(port);
        d.m_editUser.SetWindowText(user);
        d.m_editPassword.SetWindowText(password);
    }
    // SendMessage returns only after the dialog has handled the click, so a script can look at the
    // outcome on its next line. The control must exist, as its pointer is used unchecked.
    static void Click(CDlgSetWeb& d, UINT id) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->m_hWnd));
    }
};

} // namespace

TEST(DlgSetWebRules, ProxyFieldsCheckedOnlyForAProxyType) {
    const UINT kAddr = CDlgSetWeb::kTextNoAddress, kPort = CDlgSetWeb::kTextBadPort;
    // A refusal is the id of the text to show, and 0 means accepted. Only types 1 and 2 are
    // checked; 0, -1 and 3 pass with any fields. Blanks around a value don't count, so an address
    // of two spaces is missing while " 3128 " is a good port. Ports run from 1 to 65535, hence the
    // pair 65535 and 65536.
    const struct {
        int type;
        const char16_t *addr, *port;
        UINT refusal;
    } cases[] = {
        {0, u"", u"70000", 0},
        {-1, u"", u"", 0},
        {3, u"", u"0", 0},
        {1, u"", u"8080", kAddr},
        {2, u"  ", u"8080", kAddr},
        {1, u"proxy", u"", kPort},
        {1, u"proxy", u"0", kPort},
        {1, u"proxy", u"70000", kPort},
        {2, u"proxy", u"65536", kPort},
        {1, u"proxy", u"abc", kPort},
        {1, u"proxy", u"123456", kPort},
        {1, u"proxy", u"65535", 0},
        {2, u"proxy", u"1", 0},
        {1, u"10.0.0.1", u" 3128 ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " [" << CStringToUtf8(c.addr) << "] [" << CStringToUtf8(c.port)
                                        << "]");
        EXPECT_EQ(CDlgSetWeb::CheckProxyFields(c.type, c.addr, c.port), c.refusal);
    }
}

TEST_F(DlgSetWebTest, OpensWithTheStoredValues) {
    // A missing port and the unreadable "abc" both show 8080. Type 3 has no entry in the list, so
    // nothing is selected, yet the edits are enabled as for a proxy. A password stored in clear is
    // shown as it stands.
    const struct {
        const char* name;
        std::string file;
        int sel;
        bool editsEnabled;
        const char16_t *addr, *port, *user, *password;
    } cases[] = {
        {"no section", "", 0, false, u"", u"8080", u"", u""},
        {"HTTP proxy", "[SetWeb]\nnType=1\nAddr=10.0.0.9\nPort=3128\nName=ann\nPassword=old clear\n", 1, true,
         u"10.0.0.9", u"3128", u"ann", u"old clear"},
        {"type 3", "[SetWeb]\nnType=3\nAddr=h\nPort=abc\n", -1, true, u"h", u"8080", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh, so that the ini of the case before can't supply its values. The
        // cipher file is copied after the cleaning and before the dialog opens.
        Clean();
        CopyShipped("config/cipher.ini");
        if (!c.file.empty())
            WriteFile(ServerIni(), c.file);
        SetWebDlg dlg;
        // Starts at -2 because -1 is a real answer, the one for no selection. A script that never
        // ran would therefore fail the check.
        int sel = -2;
        BOOL addrEnabled = FALSE, passwordEnabled = FALSE, radioVisible = TRUE;
        CString addr, port, user, password, caption, apply;
        // The controls are read before the click on Cancel, since their windows don't outlive the
        // dialog.
        dlg.script = [&](SetWebDlg& d) {
            sel = d.m_cmbType.GetCurSel();
            addrEnabled = d.m_editAddr.IsWindowEnabled();
            passwordEnabled = d.m_editPassword.IsWindowEnabled();
            radioVisible = d.GetDlgItem(CDlgSetWeb::IDC_RADIO_CUSTOM)->IsWindowVisible();
            addr = Text(d.m_editAddr);
            port = Text(d.m_editPort);
            user = Text(d.m_editUser);
            password = Text(d.m_editPassword);
            d.GetWindowText(caption);
            apply = Text(*d.GetDlgItem(CDlgSetWeb::IDC_APPLY));
            Click(d, CDlgSetWeb::IDC_CANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(sel, c.sel);
        EXPECT_EQ(addrEnabled, c.editsEnabled);
        EXPECT_EQ(passwordEnabled, c.editsEnabled);
        EXPECT_FALSE(radioVisible);
        // None of the files holds nWebType, so 1 is the value used when the key is missing.
        EXPECT_EQ(dlg.m_nWebType, 1);
        EXPECT_EQ(addr, CString(c.addr));
        EXPECT_EQ(port, CString(c.port));
        EXPECT_EQ(user, CString(c.user));
        EXPECT_EQ(password, CString(c.password));
        EXPECT_EQ(caption, LoadResText(7978));
        EXPECT_EQ(apply, LoadResText(8009));
        // Comparing the whole file also shows that merely opening the dialog doesn't rewrite a
        // clear password in encrypted form.
        EXPECT_EQ(ReadFile(ServerIni()), c.file) << "Cancel writes nothing";
    }
}

TEST_F(DlgSetWebTest, OkWritesTheSixKeysWithThePasswordEncrypted) {
    SetWebDlg dlg;
    dlg.script = [&](SetWebDlg& d) {
        Fill(d, 2, u"10.1.1.1", u"1080", u"bob", u"pw 1");
        Click(d, CDlgSetWeb::IDC_OK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Key(u"nWebType"), CString(u"1"));
    EXPECT_EQ(Key(u"nType"), CString(u"2"));
    EXPECT_EQ(Key(u"Addr"), CString(u"10.1.1.1"));
    EXPECT_EQ(Key(u"Port"), CString(u"1080"));
    EXPECT_EQ(Key(u"Name"), CString(u"bob"));
    // Searches the whole file, so the clear text would be found under any key.
    EXPECT_EQ(ReadFile(ServerIni()).find("pw 1"), std::string::npos) << "the password is never stored in clear";
    // Loading through ProxySetting proves that the stored password can be turned back into what
    // was typed.
    ProxySetting proxy;
    proxy.Load();
    EXPECT_EQ(proxy.nType, 2);
    EXPECT_EQ(proxy.Port, 1080);
    EXPECT_EQ(proxy.Password, CString(u"pw 1"));
}

TEST_F(DlgSetWebTest, NoProxyDisablesTheEditsKeepsTheirTextsAndSavesThemUnchecked) {
    WriteFile(ServerIni(), "[SetWeb]\nnType=1\nAddr=10.0.0.9\nPort=3128\nName=ann\n");
    SetWebDlg dlg;
    BOOL enabledAfter = TRUE;
    CString addrAfter;
    dlg.script = [&](SetWebDlg& d) {
        // This port would be refused for type 1 or 2; with type 0 it is saved as typed.
        d.m_editPort.SetWindowText(u"70000");
        // Fill is not used here, because it would overwrite the very texts that have to survive
        // the change of type.
        d.m_cmbType.SetCurSel(0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_TYPE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_cmbType.m_hWnd));
        enabledAfter = d.m_editAddr.IsWindowEnabled() || d.m_editPort.IsWindowEnabled() ||
                       d.m_editUser.IsWindowEnabled() || d.m_editPassword.IsWindowEnabled();
        addrAfter = Text(d.m_editAddr);
        Click(d, CDlgSetWeb::IDC_OK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(addrAfter, CString(u"10.0.0.9"));
    EXPECT_EQ(Key(u"nType"), CString(u"0"));
    EXPECT_EQ(Key(u"Addr"), CString(u"10.0.0.9"));
    EXPECT_EQ(Key(u"Port"), CString(u"70000"));
}

TEST_F(DlgSetWebTest, RefusedFieldsWriteNothingAndKeepTheDialogOpen) {
    // Each refusal also moves the focus to the field at fault: the address edit for a missing
    // address, the port edit for a bad port.
    const struct {
        const char16_t *addr, *port;
        UINT text;
        UINT focus;
    } cases[] = {
        {u"", u"8080", CDlgSetWeb::kTextNoAddress, CDlgSetWeb::IDC_ADDR},
        {u"proxy", u"0", CDlgSetWeb::kTextBadPort, CDlgSetWeb::IDC_PORT},
        {u"proxy", u"70000", CDlgSetWeb::kTextBadPort, CDlgSetWeb::IDC_PORT},
        {u"proxy", u"", CDlgSetWeb::kTextBadPort, CDlgSetWeb::IDC_PORT},
    };
    for (const auto& c : cases) {
        for (const UINT button : {UINT(CDlgSetWeb::IDC_OK), UINT(CDlgSetWeb::IDC_APPLY)}) {
            SCOPED_TRACE(testing::Message() << CStringToUtf8(c.addr) << " " << CStringToUtf8(c.port) << " " << button);
            Clean();
            CopyShipped("config/cipher.ini");
            // Has to be in place before the script clicks: the refusal opens a modal message box,
            // and the click doesn't return until that is closed.
            MessageBoxCloser closer;
            SetWebDlg dlg;
            int focusId = 0;
            dlg.script = [&](SetWebDlg& d) {
                Fill(d, 1, c.addr, c.port, u"u", u"p");
                Click(d, button);
                PumpFor(20);
                // With no focused window focusId stays 0 and the check below fails instead of the
                // script crashing.
                if (CWnd* focus = CWnd::GetFocus())
                    focusId = focus->GetDlgCtrlID();
            };
            EXPECT_EQ(dlg.DoModal(), kStillOpen);
            EXPECT_EQ(focusId, static_cast<int>(c.focus));
            // An ASSERT, because the next lines index the first text.
            ASSERT_EQ(closer.texts.size(), 1u);
            EXPECT_EQ(closer.texts[0], LoadResText(c.text));
            // Without this, two empty strings from a missing resource would count as the right
            // message.
            EXPECT_FALSE(closer.texts[0].IsEmpty());
            EXPECT_FALSE(Exists(ServerIni())) << "nothing is written";
        }
    }
}

TEST_F(DlgSetWebTest, ApplyThenCancelKeepsTheAppliedValues) {
    SetWebDlg dlg;
    dlg.script = [&](SetWebDlg& d) {
        Fill(d, 1, u"proxy.local", u"65535", u"", u"");
        Click(d, CDlgSetWeb::IDC_APPLY);
        // These fields are valid, so only Cancel keeps them from being saved.
        Fill(d, 2, u"other", u"1", u"x", u"y");
        Click(d, CDlgSetWeb::IDC_CANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Key(u"nType"), CString(u"1"));
    EXPECT_EQ(Key(u"Addr"), CString(u"proxy.local"));
    EXPECT_EQ(Key(u"Port"), CString(u"65535"));
    // An empty password is stored as an empty value, and the key is still written.
    EXPECT_EQ(Key(u"Password"), CString(u""));
}

TEST_F(DlgSetWebTest, EnterAndEscStayWithTheFocusedControl) {
    WriteFile(ServerIni(), "[SetWeb]\nnType=1\nAddr=p\nPort=80\n");
    SetWebDlg dlg;
    CString typed;
    dlg.script = [&](SetWebDlg& d) {
        d.m_editPort.SetWindowText(u"");
        d.m_editPort.SetFocus();
        PumpFor(10);
        // The digit proves that keys reach the edit; otherwise the test would also pass with keys
        // that went nowhere.
        PressKey('9');
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
        typed = Text(d.m_editPort);
    };
    EXPECT_EQ(dlg.DoModal(), kStillOpen);
    EXPECT_EQ(typed, CString(u"9"));
    // The stored port is still 80, so Enter did not save the typed 9.
    EXPECT_EQ(Key(u"Port"), CString(u"80"));
}

// Type 3 selects nothing on opening, and OK saves that selection, -1, in place of the 3. The empty
// address is no obstacle, because type -1 is not checked.
TEST_F(DlgSetWebTest, UnknownStoredTypeSavesMinusOne) {
    WriteFile(ServerIni(), "[SetWeb]\nnType=3\nAddr=\nPort=0\n");
    SetWebDlg dlg;
    dlg.script = [&](SetWebDlg& d) { Click(d, CDlgSetWeb::IDC_OK); };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Key(u"nType"), CString(u"-1"));
}

TEST_F(DlgSetWebTest, Picture) {
    WriteFile(ServerIni(), "[SetWeb]\nnType=1\nAddr=10.20.30.40\nPort=3128\nPassword=hidden\n");
    SetWebDlg dlg;
    Picture pic;
    CRect addr, user, password, ok, radio;
    CString shownPassword;
    dlg.script = [&](SetWebDlg& d) {
        PumpFor(30);
        // The result is checked after DoModal through the width, as an ASSERT inside the script
        // would leave only the script.
        pic.Take(d.m_hWnd, "proxy-dialog");
        addr = ItemRect(d, CDlgSetWeb::IDC_ADDR);
        user = ItemRect(d, CDlgSetWeb::IDC_USER);
        password = ItemRect(d, CDlgSetWeb::IDC_PASSWORD);
        ok = ItemRect(d, CDlgSetWeb::IDC_OK);
        radio = ItemRect(d, CDlgSetWeb::IDC_RADIO_CUSTOM);
        Click(d, CDlgSetWeb::IDC_CANCEL);
    };
    dlg.DoModal();
    ASSERT_GT(pic.width, 0);
    // Trims 3 pixels from each side, so that a control's border isn't counted as ink.
    auto inside = [](CRect rc) {
        rc.DeflateRect(3, 3);
        return rc;
    };
    EXPECT_GT(pic.Count(inside(addr), Dark{}), 20) << "the address is shown";
    // The file has no Name key, so this edit serves as the blank counterpart to the address.
    EXPECT_EQ(pic.Count(inside(user), Dark{}), 0) << "the empty user edit holds no ink";
    EXPECT_GT(pic.Count(inside(password), Dark{}), 5) << "the password shows as mask characters";
    EXPECT_EQ(pic.Count(inside(radio), Dark{}), 0) << "the radio buttons are hidden";
    EXPECT_GT(pic.Count(inside(ok), Dark{}), 5) << "the OK button carries its text";
    // The button must end within the picture, not be cut off at the bottom of the window.
    EXPECT_LE(ok.bottom, pic.height);
}
