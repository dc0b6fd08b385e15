/*
 * Checks the two things the formula engine takes from its host: the text for a numbered id and a
 * message box. Both run through hooks, so the test reads the text before InstallFormulaServices
 * and again after it. The box holds its caller until it is answered, so a timer on a helper window
 * closes it from inside that wait.
 */
#include <gtest/gtest.h>

#include "app/FormulaServices.h"
#include "core/LangPublic.h"
#include "formula/FormulaText.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "src/core/ProgramFolderFixture.h"
#include "textres/TextRes.h"
#include "ui/skin/DlgMessage.h"

namespace {

// The shipped language tables of the program folder.
class FormulaServicesTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        CLangPublic::GetInstance()->Clear();
    }
    void TearDown() override {
        // The hooks outlive the fixture; clearing them gives a later test in this process the
        // plain "error 4701" form again.
        SetFormulaTextHook(nullptr);
        SetFormulaMessageBoxHook(nullptr);
        CLangPublic::GetInstance()->Clear();
        CTextRes::SetLangDir(CString());
        ProgramFolderFixture::TearDown();
    }
};

// Closes the first skinned message box that becomes active, from its caption, and remembers its text.
struct BoxCloser : public CWnd {
    int boxes = 0;
    void OnTimer(UINT_PTR) override {
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            ++boxes;
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
};

} // namespace

TEST_F(FormulaServicesTest, EngineTextsAndQuestionsUseTheProgramsTextsAndSkinnedBox) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
    EXPECT_EQ(FormulaResText(FORMULA_TEXT_REF_ARGS_UNKNOWN), CString(u"error 4701"));

    InstallFormulaServices();
    EXPECT_EQ(FormulaResText(FORMULA_TEXT_REF_ARGS_UNKNOWN), LoadResText(4701));
    EXPECT_NE(FormulaResText(FORMULA_TEXT_REF_ARGS_UNKNOWN), CString(u"error 4701"));

    BoxCloser closer;
    ASSERT_TRUE(closer.CreateEx(0, nullptr, u"closer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The timer has to run before the box opens. A tick that finds no active CDlgMessage does
    // nothing and waits for the next.
    closer.SetTimer(1, 30);
    // The skinned box answers 8 when it is closed from its caption.
    EXPECT_EQ(FormulaMessageBox(FormulaResText(FORMULA_TEXT_REF_ARGS_UNKNOWN), 0), 8);
    EXPECT_EQ(closer.boxes, 1);
    closer.KillTimer(1);
    closer.DestroyWindow();
}
