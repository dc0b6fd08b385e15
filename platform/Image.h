#pragma once

// Images from files, memory or resource numbers (PNG, BMP, JPEG, GIF) into 32-bit bitmaps. Pixels with an
// alpha channel are stored premultiplied, ready for AlphaBlend with AC_SRC_ALPHA; opaque images get alpha 255.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"

// Where images by resource number come from. The resources layer registers one source at start-up: given a
// number and a resource type ("BITMAP", "PNG", "GIF", ...), it fills `bytes` with the encoded image and
// returns true, or returns false when it has no such resource.
using ImageResourceSource = std::function<bool(UINT nID, const char* type, std::vector<std::uint8_t>& bytes)>;
void SetImageResourceSource(ImageResourceSource source);
// The encoded bytes of a resource through the registered source; false (and a log line) when unknown.
bool FindImageResource(UINT nID, const char* type, std::vector<std::uint8_t>& bytes);

// Decode into `bitmap` (replacing what it held). FALSE and a log line when the file is missing or the data
// does not decode.
BOOL LoadBitmapFromFile(LPCTSTR lpszPath, CBitmap& bitmap);
BOOL LoadBitmapFromMemory(const void* data, std::size_t size, CBitmap& bitmap);
// Resource nID of the given type (the types are tried in order "BITMAP", "PNG" when type is null).
BOOL LoadBitmapFromResource(UINT nID, CBitmap& bitmap, const char* type = nullptr);
