// The full-screen hint's sentence in each language: the words before and after the key make one sentence ("按 F11
// 键可退出全屏显示", "Press F11 to leave full screen"), never a label with nothing after it, and each part fits its
// place.

#include <gtest/gtest.h>

#include "QuestionBoxTestSupport.h"
#include "core/LangPublic.h"
#include "frame/FullScreenTishi.h"
#include "platform/Encoding.h"
#include "platform/WindowDC.h"
#include "support/ScriptedDialog.h"

namespace {

TEST(FullScreenHintWords, OneWholeSentenceInEachLanguage) {
    UseProgramTexts();
    RegisterResourceImages();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    const struct {
        int language;
        const char16_t* sentence;
        const char16_t* again;
    } cases[] = {{LANG_SIMPLIFIED_CHINESE, u"按 F11 键可退出全屏显示", u"下次仍然提示"},
                 {LANG_TRADITIONAL_CHINESE, u"按 F11 鍵可退出全螢幕顯示", u"下次仍然提示"},
                 {LANG_ENGLISH, u"Press F11 to leave full screen", u"Show this hint next time"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(lang->SetLanguage(c.language));
        Scripted<CFullScreenTishi> hint;
        CString sentence, again;
        hint.script = [&](Scripted<CFullScreenTishi>& dlg) {
            CClientDC dc(&dlg);
            CFont* old = dlg.GetFont() ? dc.SelectObject(dlg.GetFont()) : nullptr;
            // The three parts of the sentence follow one another a space apart, not spread over the line.
            const int space = static_cast<int>(dc.GetTextExtent(CString(u" ")).cx);
            int end = -1;
            for (const int id : {2052, 1063, 2053, 1086}) {
                CWnd* control = dlg.GetDlgItem(id);
                ASSERT_NE(control, nullptr);
                CString text;
                control->GetWindowText(text);
                CRect place;
                control->GetWindowRect(&place);
                dlg.ScreenToClient(&place);
                const int width = static_cast<int>(dc.GetTextExtent(text).cx);
                // The check box's text stands beside its box.
                EXPECT_LE(width, place.Width() - (id == 1086 ? 16 : 0)) << CStringToUtf8(text);
                if (id == 1086) {
                    again = text;
                    continue;
                }
                if (end >= 0) {
                    EXPECT_EQ(place.left, end + space) << CStringToUtf8(text);
                }
                end = place.left + width;
                sentence += (sentence.IsEmpty() ? u"" : u" ") + text;
            }
            if (old)
                dc.SelectObject(old);
            dlg.EndDialog(IDCANCEL);
        };
        hint.DoModal();
        EXPECT_EQ(sentence, CString(c.sentence));
        EXPECT_EQ(again, CString(c.again));
    }
    lang->SetLanguage(savedLanguage);
}

} // namespace
