/*
 * Decodes a GIF held in the caller's memory onto one palettised canvas, a frame per call. GifOpen
 * checks the header and sets up palette and canvas. Each GifNextFrame uses Scan to find the next
 * block, takes over the control extension's fields and hands the image to DecodeFrame, which
 * undoes the previous frame as its disposal method asks and then feeds the LZW output through a
 * PixelSink. The state lives in GifDecoder; the helpers share its cursor nPos and rely on one
 * another to leave it on the right byte.
 */
#include "ui/skin/GifDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::size_t kHeaderBytes = 13; // signature, version, logical screen descriptor
constexpr std::size_t kDescriptorBytes = 10;
constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

enum ScanResult { SCAN_END, SCAN_IMAGE, SCAN_GCE };

unsigned Word(const std::uint8_t* p) {
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

// Compares with the bytes left instead of forming nPos + n, so a large n cannot wrap round.
// ReadColourTable has no check of its own and relies on its callers asking this first.
bool Has(const GifDecoder& d, std::size_t n) {
    return d.nPos <= d.nSize && d.nSize - d.nPos >= n;
}

// Skips data sub-blocks up to and including the zero-length terminator (or to the end of the data).
void SkipSubBlocks(GifDecoder& d) {
    while (d.nPos < d.nSize) {
        const std::size_t len = d.pData[d.nPos++];
        if (len == 0)
            return;
        // A length beyond the remaining data puts the cursor at nSize, not past it.
        d.nPos = len <= d.nSize - d.nPos ? d.nPos + len : d.nSize;
    }
}

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ReadColourTable(GifDecoder& d, int entries, bool replaceAll) {
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t* p = d.pData + d.nPos + static_cast<std::size_t>(i) * 3;
        d.palette[i] = GifRgb{p[0], p[1], p[2]};
    }
    // A local table leaves the count alone; in both cases palette entries past the table keep
    // their colours.
    if (replaceAll)
        d.nPaletteCount = entries;
    d.nPos += static_cast<std::size_t>(entries) * 3;
}

void ClearCanvas(GifDecoder& d) {
    std::fill(d.canvas.begin(), d.canvas.end(), static_cast<std::uint8_t>(d.nBackground));
    std::fill(d.mask.begin(), d.mask.end(), 0);
}

bool BuildCanvas(GifDecoder& d) {
    // Width and height become size_t before they are multiplied, since the product of two 16-bit
    // sizes can exceed an int.
    if (d.nWidth <= 0 || d.nHeight <= 0 ||
        static_cast<std::size_t>(d.nWidth) * static_cast<std::size_t>(d.nHeight) > GIF_MAX_CANVAS_PIXELS)
        return false;
    // Rows end on 4-byte borders: a width of 33 gives strides of 36 for the canvas and 8 for the
    // mask.
    d.nStride = (d.nWidth + 3) & ~3;
    d.nMaskStride = ((d.nWidth + 31) / 32) * 4;
    d.canvas.assign(static_cast<std::size_t>(d.nStride) * d.nHeight, 0);
    d.mask.assign(static_cast<std::size_t>(d.nMaskStride) * d.nHeight, 0);
    d.restore.assign(d.canvas.size(), 0);
    d.bCanvas = true;
    ClearCanvas(d);
    return true;
}

// Leaves the cursor on the first byte of the block it reports, because ReadGce and DecodeFrame
// count their offsets from there. Other extensions are skipped on the way.
ScanResult Scan(GifDecoder& d) {
    while (d.nPos < d.nSize) {
        const std::uint8_t b = d.pData[d.nPos];
        if (b == kImageSeparator)
            return SCAN_IMAGE;
        if (b != kExtensionIntroducer || !Has(d, 2))
            return SCAN_END; // the trailer, or anything unknown, ends the image data
        if (d.pData[d.nPos + 1] == kGraphicControlLabel)
            return SCAN_GCE;
        d.nPos += 2;
        SkipSubBlocks(d);
    }
    return SCAN_END;
}

// Copies the extension's fields (when its block is complete) and moves past it.
void ReadGce(GifDecoder& d) {
    // Seven bytes are needed: introducer, label, block size, packed flags, two delay bytes and the
    // transparent index. A shorter block leaves the earlier values in force.
    if (Has(d, 7) && d.pData[d.nPos + 2] >= 4) {
        const std::uint8_t* p = d.pData + d.nPos + 3;
        d.nGcePacked = p[0];
        d.nDelay = static_cast<int>(Word(p + 1));
        d.nGceTransparent = p[3];
    }
    // Stops on the size byte, which SkipSubBlocks then reads as the first sub-block's length.
    d.nPos += 2;
    SkipSubBlocks(d);
}

// Writes decoded pixels along the frame's rows (interlaced or not), dropping those outside the canvas.
struct PixelSink {
    GifDecoder& d;
    int left, top, width, height;
    bool interlaced;
    int row = 0, col = 0, pass = 0;

    bool Done() const { return pass >= 4 || row >= height; }

    void Put(std::uint8_t index) {
        if (Done())
            return;
        const int x = left + col;
        const int y = top + row;
        // Pixels off the canvas are not stored but still move col and row on, which keeps the rest
        // of the frame in place.
        if (x < d.nWidth && y < d.nHeight) {
            if (!(d.bTransparent && index == d.nTransparentIndex)) {
                d.canvas[static_cast<std::size_t>(y) * d.nStride + x] = index;
                if (d.bTransparent)
                    d.mask[static_cast<std::size_t>(y) * d.nMaskStride + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        if (++col < width)
            return;
        col = 0;
        if (!interlaced) {
            ++row;
            return;
        }
        // A height of 10 gives the row order 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        static const int start[4] = {0, 4, 2, 1};
        static const int step[4] = {8, 8, 4, 2};
        row += step[pass];
        // A loop, because low frames have passes without rows: at a height of 2, pass 0 is
        // followed directly by pass 3.
        while (pass < 4 && row >= height) {
            ++pass;
            if (pass < 4)
                row = start[pass];
        }
    }
};

// The LZW data of one image: minimum code size, sub-blocks, terminator. Stops at the end code, at the end of
// the data and at the first code that is not yet in the table; the cursor ends after the terminator.
void DecodeImageData(GifDecoder& d, PixelSink& sink) {
    if (!Has(d, 1))
        return;
    const int minSize = d.pData[d.nPos++];
    if (minSize < 1 || minSize > kMaxCodeBits - 1) {
        SkipSubBlocks(d);
        return;
    }
    // With a minimum size of 2, codes 0 to 3 are literal pixels, clear is 4, end is 5, the first
    // free entry is 6 and codes start 3 bits wide.
    const int clear = 1 << minSize;
    const int end = clear + 1;
    // A string is stored as its last pixel (suffix) and the code of the rest (prefix); first holds
    // its first pixel, which saves walking the chain.
    std::vector<std::uint16_t> prefix(kTableSize);
    std::vector<std::uint8_t> suffix(kTableSize);
    std::vector<std::uint8_t> first(kTableSize);
    std::vector<std::uint8_t> stack(kTableSize + 1);
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = static_cast<std::uint8_t>(i);
        first[i] = static_cast<std::uint8_t>(i);
    }
    int codeSize = minSize + 1;
    int next = clear + 2;
    int prev = -1;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t blockLeft = 0;
    bool dataEnded = false;

    for (;;) {
        // Codes are packed from the low bit up and may straddle bytes and sub-blocks. At most 11
        // bits are held when a byte is added, so 32 bits are enough.
        while (bitCount < codeSize) {
            if (blockLeft == 0) {
                if (d.nPos >= d.nSize) {
                    dataEnded = true;
                    break;
                }
                blockLeft = d.pData[d.nPos++];
                if (blockLeft == 0) {
                    dataEnded = true; // the terminator: no more data
                    break;
                }
            }
            if (d.nPos >= d.nSize) {
                dataEnded = true;
                break;
            }
            bits |= static_cast<std::uint32_t>(d.pData[d.nPos++]) << bitCount;
            bitCount += 8;
            --blockLeft;
        }
        if (dataEnded)
            return; // the terminator (or the end of the file) was consumed
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        // Old entries need no wiping: lowering next puts them out of reach of the range check
        // below.
        if (code == clear) {
            codeSize = minSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end)
            break;
        // The first code after a clear must be a literal, as there is no previous string to build
        // on.
        if (code > next || (code == next && prev < 0) || (prev < 0 && code > end))
            break; // outside the table: keep what decoded so far
        if (sink.Done()) {
            prev = code;
            continue; // codes after the last row are read and ignored up to the end code
        }
        int top = 0;
        int c = code;
        // The code names the entry about to be made: the previous string plus its own first pixel,
        // so 7 8 is followed by 7 8 7. That pixel is pushed first because the stack empties
        // backwards.
        if (code == next) {
            stack[top++] = first[prev];
            c = prev;
        }
        while (c >= clear && top < kTableSize) {
            stack[top++] = suffix[c];
            c = prefix[c];
        }
        stack[top++] = static_cast<std::uint8_t>(c);
        const std::uint8_t firstByte = static_cast<std::uint8_t>(c);
        while (top > 0)
            sink.Put(stack[--top]);
        // The new entry is the previous string plus this one's first pixel. With a minimum size of
        // 2, adding entry 7 makes next 8 and widens codes to 4 bits. A full table takes no more
        // entries, and codes stay at 12 bits until a clear.
        if (prev >= 0 && next < kTableSize) {
            prefix[next] = static_cast<std::uint16_t>(prev);
            suffix[next] = firstByte;
            first[next] = first[prev];
            ++next;
            if (next == (1 << codeSize) && codeSize < kMaxCodeBits)
                ++codeSize;
        }
        prev = code;
    }
    // Skip what is left of the current sub-block and the blocks after it, up to the terminator.
    d.nPos = blockLeft <= d.nSize - d.nPos ? d.nPos + blockLeft : d.nSize;
    SkipSubBlocks(d);
}

// Relies on DecodeFrame having clipped the rectangle and on restore having the canvas's size, so
// one offset serves both.
void RestoreSaved(GifDecoder& d) {
    for (int y = d.nSavedTop; y < d.nSavedBottom; ++y) {
        const std::size_t off = static_cast<std::size_t>(y) * d.nStride + d.nSavedLeft;
        std::memcpy(&d.canvas[off], &d.restore[off], static_cast<std::size_t>(d.nSavedRight - d.nSavedLeft));
    }
}

// Decodes the image whose descriptor is at the cursor. False when the descriptor is cut short.
bool DecodeFrame(GifDecoder& d) {
    if (!Has(d, kDescriptorBytes))
        return false;
    const std::uint8_t* p = d.pData + d.nPos;
    const int left = static_cast<int>(Word(p + 1));
    const int top = static_cast<int>(Word(p + 3));
    const int width = static_cast<int>(Word(p + 5));
    const int height = static_cast<int>(Word(p + 7));
    const std::uint8_t packed = p[9];
    d.nPos += kDescriptorBytes;
    d.nFrameLeft = left;
    d.nFrameTop = top;
    d.nFrameRight = left + width;
    d.nFrameBottom = top + height;

    bool local = false;
    if (packed & 0x80) {
        const int entries = 1 << ((packed & 7) + 1);
        if (!Has(d, static_cast<std::size_t>(entries) * 3))
            return false;
        // Without a global table GifOpen built no canvas, so the first local table does it here.
        if (!d.bCanvas) {
            ReadColourTable(d, entries, true);
            if (!BuildCanvas(d)) {
                SkipSubBlocks(d);
                return true;
            }
        } else {
            ReadColourTable(d, entries, false);
        }
        local = true;
    }
    if (!d.bCanvas && !local) {
        // Nothing can be drawn: skip the image data.
        if (Has(d, 1))
            ++d.nPos;
        SkipSubBlocks(d);
        return true;
    }

    // The previous frame is undone only now, so it stayed visible for its whole delay. This must
    // come before the saving below, or the copy would still hold that frame's pixels.
    if (d.nPrevDisposal == 2)
        ClearCanvas(d);
    else if (d.nPrevDisposal == 3)
        RestoreSaved(d);

    if (d.nDisposal == 3) {
        // On a canvas 100 wide, a frame at 90 with width 20 saves columns 90 to 99. Clipping both
        // edges alike keeps the row length from going negative.
        d.nSavedLeft = std::min(left, d.nWidth);
        d.nSavedTop = std::min(top, d.nHeight);
        d.nSavedRight = std::min(left + width, d.nWidth);
        d.nSavedBottom = std::min(top + height, d.nHeight);
        for (int y = d.nSavedTop; y < d.nSavedBottom; ++y) {
            const std::size_t off = static_cast<std::size_t>(y) * d.nStride + d.nSavedLeft;
            std::memcpy(&d.restore[off], &d.canvas[off], static_cast<std::size_t>(d.nSavedRight - d.nSavedLeft));
        }
    }

    PixelSink sink{d, left, top, width, height, (packed & 0x40) != 0};
    // An empty frame starts as done: its data is still read past, but Put would otherwise store a
    // pixel before it noticed the zero width.
    if (width == 0 || height == 0)
        sink.pass = 4;
    DecodeImageData(d, sink);

    d.nPrevDisposal = d.nDisposal;
    // GifPixel then gives white for canvas pixels that hold the transparent index, for example
    // from a background fill with it.
    if (d.bTransparent && d.nTransparentIndex < 256)
        d.palette[d.nTransparentIndex] = GifRgb{255, 255, 255};
    return true;
}

} // namespace

int GifOpen(GifDecoder& dec, const std::uint8_t* pData, std::size_t nSize) {
    // Drops the state of an earlier file. Only the pointer to the new bytes is kept, so they must
    // stay valid while frames are decoded.
    dec = GifDecoder{};
    dec.pData = pData;
    dec.nSize = pData ? nSize : 0;
    if (dec.nSize < kHeaderBytes)
        return 0;
    char sig[6];
    for (int i = 0; i < 6; ++i)
        sig[i] = static_cast<char>(pData[i] >= 'A' && pData[i] <= 'Z' ? pData[i] + ('a' - 'A') : pData[i]);
    if (std::memcmp(sig, "gif87a", 6) == 0)
        dec.nVersion = 87;
    else if (std::memcmp(sig, "gif89a", 6) == 0)
        dec.nVersion = 89;
    else
        return 0;
    dec.nWidth = static_cast<int>(Word(pData + 6));
    dec.nHeight = static_cast<int>(Word(pData + 8));
    const std::uint8_t packed = pData[10];
    dec.nBackground = pData[11];
    dec.nPos = kHeaderBytes;
    if (packed & 0x80) {
        // The low three bits give the size: 0 means 2 entries, 7 means 256, which fills the
        // palette exactly.
        const int entries = 1 << ((packed & 7) + 1);
        if (!Has(dec, static_cast<std::size_t>(entries) * 3))
            return 0;
        ReadColourTable(dec, entries, true);
        if (!BuildCanvas(dec)) {
            dec.bCanvas = false;
            dec.canvas.clear();
            dec.mask.clear();
            dec.restore.clear();
            return 0;
        }
    }
    dec.nFirstBlock = dec.nPos;
    return 1;
}

void GifRewind(GifDecoder& dec) {
    dec.nPos = dec.nFirstBlock;
    dec.nDisposal = 0;
    // Keeps the last frame's disposal from acting on the first frame of the next round.
    dec.nPrevDisposal = 0;
    if (dec.bCanvas)
        ClearCanvas(dec);
}

int GifNextFrame(GifDecoder& dec) {
    if (!dec.pData)
        return -1;
    const long long start = NowMs();
    int delay = 0;
    for (;;) {
        const ScanResult r = Scan(dec);
        if (r == SCAN_END)
            return -1;
        if (r == SCAN_IMAGE) {
            if (!DecodeFrame(dec))
                return -1;
            delay = 1;
            break;
        }
        ReadGce(dec);
        const ScanResult after = Scan(dec);
        if (after == SCAN_END)
            return -1;
        // Bits 2 to 4 hold the disposal method: a packed byte of 0x09 means method 2 with a
        // transparent index.
        dec.nDisposal = (dec.nGcePacked >> 2) & 7;
        if (dec.nGcePacked & 1) {
            dec.bTransparent = true;
            dec.nTransparentIndex = dec.nGceTransparent;
        }
        delay = dec.nDelay;
        if (after == SCAN_IMAGE) {
            if (!DecodeFrame(dec))
                return -1;
            if (delay == 0)
                delay = 1;
        }
        // When another control extension follows instead of an image, a delay other than 0 is
        // returned as a step of its own, and a delay of 0 moves on to that extension.
        if (delay != 0)
            break;
    }
    const long long total = delay + (NowMs() - start);
    return total <= 0 ? 1 : static_cast<int>(std::min<long long>(total, 0x7FFFFFFF));
}
