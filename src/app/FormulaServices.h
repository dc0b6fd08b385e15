#pragma once

// Hands the formula engine and the indicator store the program's texts by number and its skinned message box.
// Start-up calls it once the language is loaded.
void InstallFormulaServices();
