#pragma once

// The figures the account windows share (the trade-list pane's strip, the account summary panel and the mini
// window): sign colours, money texts, cent rounding, the margin level, the masked account name and the one-shot
// margin warning. Stateless apart from the latch each caller passes; interface thread only.

#include <cstdint>

#include "platform/String.h"
#include "platform/Types.h"

// Theme entry of the unchanged colour.
constexpr int kFlatColorEntry = 174;

// The colour of a signed amount, value and dead band taken in single precision: above 0.001 the rise colour, below
// -0.001 the fall colour, else the flat colour (theme colour 174).
COLORREF GetUpDownColor(double value);
// The same by strict sign (no dead band).
COLORREF SignColor(double value);
COLORREF RiseColor();
COLORREF FallColor();
COLORREF FlatColor();

// x rounded half away from zero to two decimals (0 for a value that is not finite).
double RoundCents(double x);
// The update rounding of the position rows: trunc(x * 100 + 0.501) / 100 for x >= 0, trunc(x * 100 - 0.501) / 100
// below; false (out untouched) for a value that is not finite or too large for a cent count.
bool TruncCents(double x, double& out);
// TruncCents printed with two decimals; "---" when the value cannot be converted.
CString TruncCentsText(double x);

// The money text of v: v + 0.0001 printed "%0.2f", or "0.00" when v, as a float rounded to two decimals, lies
// within 0.001 of zero; the dash text has "---" in place of "0.00". "---" for a value that is not finite.
CString MoneyText(double v);
CString DashMoneyText(double v);

// The account panel's margin level: equity / margin x 100 truncated to cents after + 0.5 ("%.2f%%"); "---" when
// the margin is 0.000001 or less or the level cannot be converted.
CString PanelMarginLevelText(double equity, double margin);
// The strip's margin ratio: e and m rounded through text to two decimals, e / m x 100 ("%.2f%%"); "---" when the
// margin is 0.000001 or less, or the ratio is not finite.
CString StripMarginRatioText(double balance, double floating, double margin);

// "%s****%s(%s)": three characters of the login name from index 2, four from index 9 (what there is of them) and
// the bracket text (no brackets when it is empty).
CString MaskAccountName(const CString& loginName, const CString& bracket);

// The margin warning of one window: while the warning amount is above zero and at or above the equity, the first
// call with a clear latch prints "play 4", sets the trading module's last sound to 4, plays
// sound/margin_warn.wav when the module's sound switch is on, and sets the latch; an amount below the equity
// clears the latch. True when the warning was given by this call.
bool CheckMarginWarning(double warnAmount, double equity, bool& latch);

// [IndentInfo] AccountHide of the user's setting.ini (masked figures) as the habits object holds it, and the habits
// copy set from it. Every writer of the setting updates the copy with the file, so the file is read only when the
// user, and with it the setting file, changed since the last read: the quote pushes never touch the disk.
bool AccountFiguresHidden();

// The text number that says why a symbol is not tradable, by its Enable flag and trade state.
UINT TradeStatusText(int enable, int state);
// A text of the language library by number (the language in force).
CString PaneText(UINT id);
// Text 23558 for side 1 (buy), 23561 otherwise.
CString DirectionText(int side);
