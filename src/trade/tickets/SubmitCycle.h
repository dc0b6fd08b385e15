#pragma once

// The parts of the request cycle that every trade window (order ticket, close, stop-loss/take-profit and one-click
// windows) runs alike: its skinned action buttons, the send on the first 300 ms tick at or after the order-sending
// delay, the animated "提交中" caption while submitting, and the answer's sound. Interface thread only.

#include <cstdint>
#include <initializer_list>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Wnd.h"

class CDialog;
class CEdit;
class CPngButtonEx;

// One skinned action button: made at a placeholder size under the window (its owner lays it out), posting its
// message, with a three-state image.
struct TradeButtonSpec {
    CPngButtonEx* button;
    UINT id;
    CString caption;
    UINT image;
    UINT message;
};
// Makes the buttons with white captions, in the font when one is given.
void CreateTradeButtons(CWnd* pParent, std::initializer_list<TradeButtonSpec> buttons, CFont* pFont = nullptr);

// Now in 100-ns ticks (the submit start the windows keep).
std::int64_t SubmitTicksNow();
// True once the trading module's order-sending delay (whole seconds) has passed since the submit start.
bool SendDelayPassed(std::int64_t submitStart);
// The next frame of the submitting caption ("提交中.  ", "提交中.. ", "提交中...") on the button; step counts on.
void AdvanceSubmitCaption(CWnd& button, unsigned& step);

// Remembers the sound as the last one asked for and plays sound/<file> of the program folder while the trading
// module's sound switch is on.
void PlayTradeSound(const char16_t* file, int nLastSound);

// The one way a refused figure goes back to its box: the keys to the box with its figure wholly selected, so that the
// figure typed next replaces it instead of joining it ("60" refused, then "5" reads 5, not 605). Only where the box
// still shows and takes keys, in a window that shows and is enabled: a box destroyed, hidden or disabled while the
// refusal showed (its window closed by a trade drop) is left alone, and the keys stay where the desktop put them.
// A grid box's chosen cell is the caller's to set. False when the box was left alone.
bool GiveFigureBack(CWnd& box, HWND hBox);

// A refusal of the figure in one of the window's boxes: the box with the text under the trade windows' caption, then
// the figure given back (GiveFigureBack).
void RefuseBoxFigure(CWnd& box, const CString& text);
// The same for callers that name the box's window (the window is the box's parent).
void RefuseBoxFigure(CDialog& window, CEdit& box, const CString& text);

// Before the window leaves its input page (submitting, a result): a control of it holding the keys is about to be
// disabled or hidden, and would take them nowhere; the window itself takes them, so that Enter, Esc and Space act on
// the page it shows next (a trade window's Space on a result page acts as its Enter).
void KeepKeysInWindow(CWnd& window);
