#pragma once

// What the formula dialog tests share: the language tables and themes, a scripted answerer of the skinned
// message box, typing into a control, the formula list of the bar store emptied around each test.

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "support/Pump.h"
#include "support/ScriptedDialog.h"
#include "textres/TextRes.h"
#include "ui/skin/ColorManager.h"
#include "ui/skin/DlgMessage.h"

namespace formula_ui_test {

// Answers every skinned message box that comes up with the next queued answer (first button when none is
// queued) and keeps its text.
class BoxAnswerer : public CWnd {
public:
    std::vector<CString> texts;
    std::deque<int> answers;
    void Start() {
        CreateEx(0, nullptr, u"box answerer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 15);
    }
    void Stop() {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    void OnTimer(UINT_PTR) override {
        auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow());
        if (!box)
            return;
        texts.push_back(box->m_strMessage);
        int answer = MSGBOX_FIRST;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (answer == MSGBOX_CLOSED)
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            box->EndDialog(answer);
    }
};

inline void Type(CWnd* wnd, const CString& text) {
    ASSERT_NE(wnd, nullptr);
    wnd->SetFocus();
    for (int i = 0; i < text.GetLength(); ++i)
        wnd->SendMessage(WM_CHAR, text[i], 1);
}

inline CString TextOf(CWnd* wnd) {
    CString text;
    if (wnd)
        wnd->GetWindowText(text);
    return text;
}

inline void SetTheme(int theme) {
    CColorManager::GetInstance()->m_nTheme = theme;
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
}

inline CKLineData& Store() {
    return CData::GetInstance()->m_kline;
}

class FormulaUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResourceImages();
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR "/lang"));
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
        Store().m_listFormula.RemoveAll();
        boxes.Start();
    }
    void TearDown() override {
        boxes.Stop();
        Store().m_listFormula.RemoveAll();
        SetTheme(0);
        CLangPublic::GetInstance()->Clear();
        CTextRes::SetLangDir(CString());
    }
    BoxAnswerer boxes;
};

} // namespace formula_ui_test
