#pragma once

// The kit's own GIF decoder (GIF87a and GIF89a with their variable-length LZW compression): it decodes one
// frame at a time onto a single palettised canvas of the logical screen's size, with a 1-bit mask of the
// pixels written under transparency. No frame list is kept; the file bytes are read where they lie.
//
// Bad files are expected: every read is checked against the end of the data, frames are clipped to the
// canvas, and LZW decoding stops at the first code outside the string table (the picture keeps what decoded so
// far). Plain data and functions, no windows: the player (GifPlayer.h) paints the canvas.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct GifRgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct GifDecoder {
    // The file bytes (owned by the caller) and the read cursor.
    const std::uint8_t* pData = nullptr;
    std::size_t nSize = 0;
    std::size_t nPos = 0;
    std::size_t nFirstBlock = 0; // the first block after the header and global colour table

    int nVersion = 0; // 87 or 89
    int nWidth = 0, nHeight = 0;
    int nBackground = 0;

    // The canvas: one palette index per pixel, rows of nStride bytes (the width rounded up to 4), top-down.
    bool bCanvas = false;
    int nStride = 0;
    std::vector<std::uint8_t> canvas;
    std::array<GifRgb, 256> palette{};
    int nPaletteCount = 0;
    // The mask: 1 bit per pixel (most significant bit first), rows of nMaskStride bytes.
    int nMaskStride = 0;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> restore; // the canvas under the frame, for disposal method 3

    // The last graphic control extension and the state in force.
    std::uint8_t nGcePacked = 0;
    int nDelay = 0; // hundredths of a second
    int nGceTransparent = 0;
    bool bTransparent = false;
    int nTransparentIndex = 0;
    int nDisposal = 0;
    int nPrevDisposal = 0;
    int nFrameLeft = 0, nFrameTop = 0, nFrameRight = 0, nFrameBottom = 0;
    int nSavedLeft = 0, nSavedTop = 0, nSavedRight = 0, nSavedBottom = 0; // clipped to the canvas
};

// The largest canvas the decoder builds (pixels); a logical screen above it "cannot be built".
constexpr std::size_t GIF_MAX_CANVAS_PIXELS = 4096u * 4096u;

// Checks the header ("gif87a" or "gif89a", any case), reads the logical screen and builds the canvas from the
// global colour table when there is one. 0 when the header is wrong, the data is cut short or the canvas cannot
// be built (the decoder then holds no canvas); 1 otherwise, with the cursor on the first block.
int GifOpen(GifDecoder& dec, const std::uint8_t* pData, std::size_t nSize);
// Decodes the next frame onto the canvas; returns the time to show it (hundredths of a second plus the
// milliseconds the decoding took; at least 1), or -1 when no further frame follows.
int GifNextFrame(GifDecoder& dec);
// Back to the first block: both disposal methods 0, the canvas filled with the background index, the mask
// cleared.
void GifRewind(GifDecoder& dec);
// The colour of a canvas pixel and whether its mask bit is set (no checks: x, y inside the canvas).
inline GifRgb GifPixel(const GifDecoder& dec, int x, int y) {
    return dec.palette[dec.canvas[static_cast<std::size_t>(y) * dec.nStride + x]];
}
inline bool GifMaskBit(const GifDecoder& dec, int x, int y) {
    return (dec.mask[static_cast<std::size_t>(y) * dec.nMaskStride + x / 8] & (0x80 >> (x % 8))) != 0;
}
