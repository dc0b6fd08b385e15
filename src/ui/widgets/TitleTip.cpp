/*
 * Builds the title tip's font once, at construction; the positive height asks GDI for a cell
 * height, not a character height, of 18.
 */
#include "ui/widgets/TitleTip.h"

namespace CtrlDll3 {

CTitleTip::CTitleTip() {
    LOGFONTW lf{};
    lf.lfHeight = kFontHeight;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = CHINESEBIG5_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    const char16_t face[] = u"微软雅黑";
    for (std::size_t i = 0; i < sizeof face / sizeof face[0] && i < LF_FACESIZE; ++i)
        lf.lfFaceName[i] = face[i];
    m_tipFont.CreateFontIndirect(&lf);
}

} // namespace CtrlDll3
