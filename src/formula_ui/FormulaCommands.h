#pragma once

// The formula dialogs as the main frame and the chart host view open them from their commands.

#include "platform/String.h"
#include "platform/Wnd.h"

// Frame commands: 33333 (and 51061) the formula manager, 33265 its add mode, 33266 its remove mode.
constexpr UINT FORMULA_CMD_MANAGE = 33333;
constexpr UINT FORMULA_CMD_MANAGE_MENU = 51061;
constexpr UINT FORMULA_CMD_ADD_COMMON = 33265;
constexpr UINT FORMULA_CMD_REMOVE_COMMON = 33266;
// Chart host commands on the selected indicator: 33416 its parameters, 33417 its formula, 33414 its explanation.
constexpr UINT FORMULA_CMD_PARAMS = 33416;
constexpr UINT FORMULA_CMD_EDIT = 33417;
constexpr UINT FORMULA_CMD_EXPLAIN = 33414;

// TRUE for a command of the frame's three above.
bool IsFormulaManagerCommand(UINT nCommand);
// Runs the formula manager in the command's mode.
void RunFormulaManager(UINT nCommand, CWnd* pParent);
// Runs the chart host command on the named indicator; true when the chart must recompute it (a first-button
// result of the parameter dialog or of the editor).
bool RunIndicatorCommand(UINT nCommand, const CString& strIndicator, CWnd* pParent);
// Writes the bar store's definitions to the user's store file at once, whole (a new file renamed over the old):
// what a formula dialog's OK added, changed or deleted outlives the program however it ends.
void SaveFormulaStore();
