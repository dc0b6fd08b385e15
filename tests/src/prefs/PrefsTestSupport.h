#pragma once

// Shared pieces of the preference dialogs' tests: the program folder with its texts and key file, a dialog that
// runs a script once its modal loop is up, a closer for the skinned message box and pixel helpers.

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Picture.h"
#include "support/Snapshot.h"
#include "ui/skin/DlgMessage.h"

// Texts in test messages.
inline void PrintTo(const CString& text, std::ostream* os) {
    *os << CStringToUtf8(text);
}

inline void UsePrefsTexts() {
    RegisterResourceImages();
    ShareProgramFolder("lang");
    ShareProgramFolder("img");
    CLangPublic* lang = CLangPublic::GetInstance();
    if (lang->m_nLangType == LANG_NONE)
        lang->Init();
}

// A program folder with the demo environment's server file and the key file.
class PrefsFolderTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UsePrefsTexts();
        CopyShipped("config/cipher.ini");
        CConfig::GetInstance()->m_bDemo = 1;
    }
    std::string ServerIni() const { return "config/qdsvrdemo.ini"; }
};

constexpr UINT kRunScript = WM_APP + 71;
constexpr UINT kEndIfStillOpen = WM_APP + 72;
// What DoModal answers when the dialog was still open after its script.
constexpr INT_PTR kStillOpen = -7;

// Dialog D with a script run once its modal loop is up.
template <class D> class ScriptedSettingsDialog : public D {
public:
    std::function<void(ScriptedSettingsDialog&)> script;
    BOOL OnInitDialog() override {
        const BOOL result = D::OnInitDialog();
        this->PostMessage(kRunScript);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRunScript) {
            PumpFor(20);
            if (script)
                script(*this);
            // A dialog the script left open (or a script stopped by a failed assertion) ends with kStillOpen; a
            // dialog the script ended has left its loop, and lost its timers, before this fires.
            this->SetTimer(kEndIfStillOpen, 150);
            return 0;
        }
        if (message == WM_TIMER && wParam == kEndIfStillOpen) {
            this->KillTimer(kEndIfStillOpen);
            this->EndDialog(static_cast<int>(kStillOpen));
            return 0;
        }
        return D::WindowProc(message, wParam, lParam);
    }
};

// Closes every skinned message box that comes up while it lives, keeping its texts.
struct MessageBoxCloser : public CWnd {
    std::vector<CString> texts;
    MessageBoxCloser() {
        CreateEx(0, nullptr, u"closer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        SetTimer(1, 20, nullptr);
    }
    ~MessageBoxCloser() override {
        if (m_hWnd)
            DestroyWindow();
    }
    void OnTimer(UINT_PTR) override {
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            texts.push_back(box->m_strMessage);
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
};

// A key pressed and released in the focused window.
inline void PressKey(UINT vk) {
    SimulateKeyInput(vk, TRUE);
    SimulateKeyInput(vk, FALSE);
    PumpFor(10);
}

// Matches a pixel darker than the threshold in every channel (text and lines on the dialogs' light faces).
struct Dark {
    int threshold = 100;
    bool operator()(COLORREF c) const {
        return GetRValue(c) < threshold && GetGValue(c) < threshold && GetBValue(c) < threshold;
    }
};

// A child control's rectangle in its dialog's client coordinates.
inline CRect ItemRect(CWnd& dlg, int id) {
    CRect rc;
    if (CWnd* item = dlg.GetDlgItem(id)) {
        item->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
    }
    return rc;
}
