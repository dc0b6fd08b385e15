#pragma once

// The skin's small image helpers: alpha images from a file or a PNG resource, drawn at their own size or
// stretched; text drawn in fixed 20-pixel lines; and the holder of the scroll-bar skin bitmap.
// Interface thread only.

#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"
#include "platform/Types.h"

// 1 and a new image (the caller deletes it) when the file exists, also when it does not decode (the image's
// status tells); else 0 and null.
int LoadImageFile(const CString& strPath, Gdiplus::Image*& pImage);
// 1 and a new image of the "PNG" resource nID; 0 and pImage untouched when there is no such resource.
int LoadPngResource(UINT nID, Gdiplus::Image*& pImage);
// The whole image with its top-left corner at (x, y), at its own size. Nothing for a null DC or image.
void DrawPngImage(CDC* pDC, Gdiplus::Image* pImage, int x, int y);
// The whole image scaled into (left, top, right, bottom). Nothing for a null DC or image.
void DrawPngImageStretched(CDC* pDC, Gdiplus::Image* pImage, int left, int top, int right, int bottom);
// The text in lines of 20 pixels inside the rectangle, word-wrapped; the last line that fits takes the
// rest of the text with an end ellipsis. Nothing for a null DC, an empty text or a rectangle lower than
// one line.
void DrawWrappedText(CDC* pDC, const CString& strText, const RECT& rect);

// The scroll-bar skin: a memory DC holding the caller's bitmap (which stays the caller's) and one of two
// colour sets. ReleaseScrollSkinDC returns 1 when it deleted a DC, else 0; SetScrollSkinBitmap replaces
// the DC and returns 1.
int ReleaseScrollSkinDC();
int SetScrollSkinBitmap(HBITMAP hBitmap, int nFlag);
