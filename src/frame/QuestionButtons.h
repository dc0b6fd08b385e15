#pragma once

// The confirm and cancel image buttons of the frame's question boxes (the exit confirmation, the full-screen hint):
// made over the template's IDOK and IDCANCEL buttons, which are hidden, with texts 23711 and 23714 in 13-pixel 宋体,
// the pictures of the user's theme (640 and 641 light, 645 and 644 dark, three states side by side) and the theme's
// text colour (entry 89) on its background (entry 48). A click posts WM_QUESTION_OK or WM_QUESTION_CANCEL to the box,
// which RouteQuestionButton turns into OnOK or OnCancel.

#include "platform/Dialog.h"
#include "platform/Messages.h"
#include "ui/skin/PngButtonEx.h"

constexpr UINT WM_QUESTION_OK = WM_USER + 111;
constexpr UINT WM_QUESTION_CANCEL = WM_USER + 112;

// font: the buttons' text font, made here; it must live as long as the buttons.
void CreateQuestionButtons(CDialog& box, CPngButtonEx& ok, CPngButtonEx& cancel, CFont& font);

// Ends the box for a question button's message; FALSE for every other message.
BOOL RouteQuestionButton(CDialog& box, UINT message);
