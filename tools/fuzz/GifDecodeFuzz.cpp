// libFuzzer target over the kit's GIF decoder. Built and run by fuzz-inputs.sh; not part of the normal build or
// test command.
//
// Each input is a GIF file: it is opened, up to 32 frames are decoded, a sample of canvas pixels and mask bits is
// read, and the file is rewound and played once more.

#include "FuzzSupport.h"
#include "ui/skin/GifDecoder.h"

namespace {

void PlayFrames(GifDecoder& dec) {
    for (int frame = 0; frame < 32; ++frame) {
        const int shown = GifNextFrame(dec);
        if (shown < 0)
            break;
        fuzz::Check(shown >= 1, "frame time at least 1");
        if (!dec.bCanvas)
            continue; // a file without a colour table so far draws nothing
        fuzz::Check(dec.nWidth > 0 && dec.nHeight > 0, "a canvas has pixels");
        for (int i = 0; i < 16; ++i) {
            const int x = (dec.nWidth - 1) * i / 15;
            const int y = (dec.nHeight - 1) * (15 - i) / 15;
            GifPixel(dec, x, y);
            GifMaskBit(dec, x, y);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GifDecoder dec;
    if (!GifOpen(dec, data, size))
        return 0;
    PlayFrames(dec);
    GifRewind(dec);
    PlayFrames(dec);
    return 0;
}
