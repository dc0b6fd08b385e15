#include "frame/ExitMarket.h"

#include <gtest/gtest.h>

#include "QuestionBoxTestSupport.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/ScriptedDialog.h"
#include "frame/QuestionButtons.h"

namespace {

// The confirm and cancel image buttons end the box with IDOK and IDCANCEL, and so does the close box with IDCANCEL.
TEST(ExitMarket, ButtonsAndTheCloseBoxAnswer) {
    UseProgramTexts();
    RegisterResourceImages();
    struct Case {
        UINT message;
        WPARAM wParam;
        INT_PTR result;
    };
    const Case cases[] = {{WM_QUESTION_OK, 0, IDOK}, {WM_QUESTION_CANCEL, 0, IDCANCEL}, {WM_CLOSE, 0, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Scripted<CExitMarket> box;
        box.script = [&](Scripted<CExitMarket>& dlg) { dlg.PostMessage(c.message, c.wParam, 0); };
        EXPECT_EQ(box.DoModal(), c.result);
    }
}

// In both themes: the theme's background, the picture, the question right of it, the template's buttons hidden and
// the image buttons in their places.
TEST(ExitMarket, PictureInBothThemes) {
    ForEachQuestionBoxTheme([](int theme) {
        Scripted<CExitMarket> box;
        box.script = [&](Scripted<CExitMarket>& dlg) {
            PumpFor(30);
            const ClientPicture picture(dlg, theme == 1 ? "exit_box_light" : "exit_box_dark");
            ASSERT_TRUE(picture.captured);
            CRect client;
            dlg.GetClientRect(&client);
            const COLORREF back = CColorManager::GetInstance()->GetColor(48);
            EXPECT_EQ(picture.At(2, 2), back);
            EXPECT_EQ(dlg.m_rcPicture.Size(), CSize(32, 32));
            const CRect question(dlg.m_rcPicture.right + 10, dlg.m_rcPicture.top, client.right, dlg.m_rcPicture.bottom);
            const CRect above(0, 0, client.right, dlg.m_rcPicture.top - 2);
            EXPECT_GT(picture.InkIn(dlg.m_rcPicture, back), 300);
            EXPECT_GT(picture.InkIn(question, back), 20);
            EXPECT_EQ(picture.InkIn(above, back), 0);
            EXPECT_TRUE(dlg.m_btnOk.IsWindowVisible());
            EXPECT_TRUE(dlg.m_btnCancel.IsWindowVisible());
            for (CWnd* child = dlg.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
                if (child != &dlg.m_btnOk && child != &dlg.m_btnCancel) {
                    EXPECT_FALSE(child->IsWindowVisible());
                }
            dlg.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(box.DoModal(), IDCANCEL);
    });
}

} // namespace
