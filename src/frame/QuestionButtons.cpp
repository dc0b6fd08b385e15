/*
 * Replaces a dialog's two plain buttons with skinned ones and turns their messages back into the
 * dialog's own OK and Cancel handling. One loop over a small table builds both buttons, taking
 * position from the template control and colours from the current scheme. The box has to hand its
 * messages to RouteQuestionButton, or a click has no effect on it.
 */
#include "frame/QuestionButtons.h"

#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "core/ColorManager.h"
#include "ui/skin/SongFont.h"

namespace {
constexpr UINT kTextOkButton = 23711;
constexpr UINT kTextCancelButton = 23714;
constexpr int kColourBackground = 48;
constexpr int kColourText = 89;
} // namespace

void CreateQuestionButtons(CDialog& box, CPngButtonEx& ok, CPngButtonEx& cancel, CFont& font) {
    CreateSongFont(font, -13, FW_NORMAL, ANSI_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    CColorManager* colours = CColorManager::GetInstance();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // A missing habit object counts as the dark theme.
    const bool light = habit && habit->m_nTheme == 1;
    struct Button {
        CPngButtonEx& button;
        int nID;
        UINT nText;
        UINT nMessage;
        UINT nImage;
    };
    const Button buttons[] = {{ok, IDOK, kTextOkButton, WM_QUESTION_OK, light ? 640u : 645u},
                              {cancel, IDCANCEL, kTextCancelButton, WM_QUESTION_CANCEL, light ? 641u : 644u}};
    for (const Button& b : buttons) {
        CRect rc;
        if (CWnd* placeholder = box.GetDlgItem(b.nID)) {
            // GetWindowRect answers in screen coordinates, while a child button is placed in its
            // parent's client coordinates, hence the conversion before Create.
            placeholder->GetWindowRect(&rc);
            box.ScreenToClient(&rc);
            placeholder->ShowWindow(SW_HIDE);
        }
        b.button.Create(LoadResText(b.nText), rc, &box, static_cast<UINT>(b.nID), b.nMessage);
        b.button.m_Image.SetImage(b.nImage, 3, IMAGEOBJ_HORZ, u"png");
        b.button.m_pTextFont = &font;
        b.button.m_clrText = b.button.m_clrDisabledText = colours->GetColor(kColourText);
        b.button.m_clrBk = b.button.m_clrPressedBk = colours->GetColor(kColourBackground);
    }
}

BOOL RouteQuestionButton(CDialog& box, UINT message) {
    if (message == WM_QUESTION_OK) {
        box.OnOK();
        return TRUE;
    }
    if (message == WM_QUESTION_CANCEL) {
        box.OnCancel();
        return TRUE;
    }
    return FALSE;
}
