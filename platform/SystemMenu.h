#pragma once

// A top-level window's system menu: Restore, Move, Size, Minimise, Maximise and Close with the SC_ commands, their
// states taken from the window (maximised, iconic, sizing border, maximise and minimise boxes) and texts in the
// resources' language. The chosen command is for the window as WM_SYSCOMMAND.

#include "platform/Menu.h"

constexpr UINT SC_SIZE = 0xF000;

// Fills an empty pop-up menu; FALSE when the menu or the window is not there.
BOOL BuildSystemMenu(CWnd* pWnd, CMenu& menu);
