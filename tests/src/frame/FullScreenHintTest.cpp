#include "frame/FullScreenTishi.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "QuestionBoxTestSupport.h"
#include "core/ColorManager.h"
#include "frame/QuestionButtons.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/ScriptedDialog.h"

namespace {

// The image buttons answer OK and Cancel.
TEST(FullScreenHint, ImageButtonsAnswer) {
    UseProgramTexts();
    RegisterResourceImages();
    struct Case {
        UINT message;
        INT_PTR result;
    };
    const Case cases[] = {{WM_QUESTION_OK, IDOK}, {WM_QUESTION_CANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Scripted<CFullScreenTishi> hint;
        hint.script = [&](Scripted<CFullScreenTishi>& dlg) { dlg.PostMessage(c.message); };
        EXPECT_EQ(hint.DoModal(), c.result);
    }
}

// In both themes: the theme's background, the question picture at the hidden static's place, the key in red, the
// other texts in the theme's text colour, the image buttons shown.
TEST(FullScreenHint, PictureInBothThemes) {
    ForEachQuestionBoxTheme([](int theme) {
        Scripted<CFullScreenTishi> hint;
        hint.script = [&](Scripted<CFullScreenTishi>& dlg) {
            PumpFor(30);
            const ClientPicture picture(dlg, theme == 1 ? "fullscreen_hint_light" : "fullscreen_hint_dark");
            ASSERT_TRUE(picture.captured);
            auto placeOf = [&](int id) {
                CRect rc;
                dlg.GetDlgItem(id)->GetWindowRect(&rc);
                dlg.ScreenToClient(&rc);
                return rc;
            };
            const COLORREF back = CColorManager::GetInstance()->GetColor(48);
            EXPECT_EQ(picture.At(2, 2), back);
            EXPECT_GT(picture.InkIn(placeOf(1062), back), 20);
            const int red = picture.Count(placeOf(1063), [](COLORREF c) {
                return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100;
            });
            EXPECT_GT(red, 5);
            // The other texts stand out from the background (the theme's text colour): some of their pixels differ
            // from it by more than 100 in brightness.
            auto brightness = [](COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; };
            const int contrast = picture.Count(
                placeOf(2052), [&](COLORREF c) { return std::abs(brightness(c) - brightness(back)) > 100; });
            EXPECT_GT(contrast, 5);
            // The tick box shows its box and its tick on the background, and unticked it shows its box alone.
            CRect box = placeOf(1086);
            box.right = box.left + box.Height() + 2;
            const auto boxInk = [&](const ClientPicture& shown) {
                return shown.Count(box, [&](COLORREF c) { return ContrastRatio(c, back) >= 3.0; });
            };
            const int ticked = boxInk(picture);
            EXPECT_GT(ticked, 20) << "no tick box to be seen";
            dlg.CheckDlgButton(1086, BST_UNCHECKED);
            PumpFor(30);
            const ClientPicture unticked(dlg, theme == 1 ? "fullscreen_hint_light_unticked"
                                                         : "fullscreen_hint_dark_unticked");
            EXPECT_GT(boxInk(unticked), 8) << "the box went with the tick";
            EXPECT_GT(ticked - boxInk(unticked), 8) << "ticked and unticked look the same";
            EXPECT_TRUE(dlg.m_btnOk.GetStyle() & WS_VISIBLE);
            EXPECT_TRUE(dlg.m_btnCancel.GetStyle() & WS_VISIBLE);
            dlg.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(hint.DoModal(), IDCANCEL);
    });
}

} // namespace
