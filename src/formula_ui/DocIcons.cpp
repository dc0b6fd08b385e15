/*
 * Gives the shared icon list its one definition; nothing is loaded here.
 */
#include "formula_ui/DocIcons.h"

CImageList g_imgDocIcons;
