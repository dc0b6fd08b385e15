/*
 * Builds the font in the caller's CFont, which then owns it, with default width and precision.
 */
#include "ui/skin/SongFont.h"

void CreateSongFont(CFont& font, int nHeight, int nWeight, BYTE nCharSet, BYTE nQuality, BYTE nPitchAndFamily) {
    font.CreateFont(nHeight, 0, 0, 0, nWeight, FALSE, FALSE, FALSE, nCharSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    nQuality, nPitchAndFamily, u"宋体");
}
