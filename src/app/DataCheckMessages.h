#pragma once

// Gives the layer's data exchange the program's words for a refused field ("Enter an integer between 1 and 60.") in
// the interface language, shown in the skinned message box over the dialog. Start-up calls it once the language is
// loaded.
void InstallDataCheckMessages();
