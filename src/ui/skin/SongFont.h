#pragma once

// The 宋体 font most windows of the program make for their texts.

#include "platform/Gdi.h"

// A 宋体 font with nHeight and nWeight as a LOGFONT takes them (a negative height is the character height in pixels,
// a positive one the cell height), in the character set, quality and pitch given; never italic, underlined or struck
// out. The defaults are the usual ones: the traditional Chinese character set, proof quality, the Swiss family.
void CreateSongFont(CFont& font, int nHeight, int nWeight, BYTE nCharSet = CHINESEBIG5_CHARSET,
                    BYTE nQuality = PROOF_QUALITY, BYTE nPitchAndFamily = FF_SWISS);
