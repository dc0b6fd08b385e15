#pragma once

// What the formula dialog tests share: the language tables and themes, a scripted answerer of the skinned
// message box, typing into a control, the formula list of the bar store emptied around each test.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "support/Pump.h"
#include "support/ScriptedDialog.h"
#include "textres/TextRes.h"
#include "core/ColorManager.h"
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

// Acts on the modal windows that come up, one step per window: each step gets the active window and answers
// whether it handled it (a step for another kind of window leaves it alone).
class ModalScript : public CWnd {
public:
    std::deque<std::function<bool(CWnd*)>> steps;
    int handled = 0;
    void Start() {
        CreateEx(0, nullptr, u"modal script", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 15);
    }
    void Stop() {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    void OnTimer(UINT_PTR) override {
        CWnd* active = CWnd::GetActiveWindow();
        if (!active || steps.empty() || dynamic_cast<CDlgMessage*>(active))
            return;
        if (steps.front()(active)) {
            steps.pop_front();
            ++handled;
        }
    }
};

// A step of a ModalScript: posts the message to the formula manager once it is the active window (WM_NEW starts a
// definition, WM_FORMULA_DLG_OK closes it).
inline std::function<bool(CWnd*)> FormulaManagerPosts(UINT message) {
    return [message](CWnd* w) {
        auto* manager = dynamic_cast<CKlineIndicatorsManage*>(w);
        if (manager)
            manager->PostMessage(message);
        return manager != nullptr;
    };
}

// A definition in the bar store's list (which owns it).
struct DefinitionFields {
    const char16_t* name;
    const char16_t* group = u"";
    const char16_t* description = u"";
    int common = 0;
    BYTE mainChart = 0;
    int system = 0;
};
inline CFormularContent* AddDefinition(const DefinitionFields& d) {
    auto* f = new CFormularContent();
    f->m_strName = d.name;
    f->m_strGroup = d.group;
    f->m_strDescription = d.description;
    f->m_strFormula = u"a:close;";
    f->m_bCommon = d.common;
    f->m_bMainChart = d.mainChart;
    f->m_bSystem = d.system;
    CData::GetInstance()->m_kline.AddFormula(f);
    return f;
}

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
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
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
