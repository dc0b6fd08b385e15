#pragma once

// The byte fields of the chart layout blobs, written and read one by one in little-endian order: integers,
// doubles, floats, UTF-16LE texts with their closing 0, a LOGFONTW as its 92 stored bytes and a drawn object's
// anchor (time, offset, price). Shared by the layout blobs of the time-share, tick and K-line charts.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "core/GlobalTables.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"

namespace layoutbytes {

inline void PutInt(BYTE* p, int v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(u >> (8 * i));
}
inline int GetInt(const BYTE* p) {
    return static_cast<int>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void PutDouble(BYTE* p, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<BYTE>(u >> (8 * i));
}
inline double GetDouble(const BYTE* p) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}
inline void PutFloat(BYTE* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    PutInt(p, static_cast<int>(u));
}
inline float GetFloat(const BYTE* p) {
    const auto u = static_cast<std::uint32_t>(GetInt(p));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// The text with its closing 0 as UTF-16LE bytes.
inline std::vector<BYTE> TextBytes(const CString& text) {
    std::vector<BYTE> out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        out.push_back(static_cast<BYTE>(c));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

// A stored text of nBytes bytes (its closing 0 optional).
inline CString BytesText(const BYTE* p, int nBytes) {
    CString out;
    for (int i = 0; i + 1 < nBytes; i += 2) {
        const char16_t c = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
        if (c == 0)
            break;
        out += c;
    }
    return out;
}

// LOGFONTW as its 92 stored bytes, field by field.
inline void PutFont(BYTE* p, const LOGFONTW& lf) {
    PutInt(p, lf.lfHeight);
    PutInt(p + 4, lf.lfWidth);
    PutInt(p + 8, lf.lfEscapement);
    PutInt(p + 12, lf.lfOrientation);
    PutInt(p + 16, lf.lfWeight);
    const BYTE bytes[8] = {lf.lfItalic,       lf.lfUnderline,     lf.lfStrikeOut, lf.lfCharSet,
                           lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily};
    std::memcpy(p + 20, bytes, 8);
    for (int i = 0; i < 32; ++i) {
        p[28 + 2 * i] = static_cast<BYTE>(lf.lfFaceName[i]);
        p[29 + 2 * i] = static_cast<BYTE>(lf.lfFaceName[i] >> 8);
    }
}
inline void GetFont(const BYTE* p, LOGFONTW& lf) {
    lf.lfHeight = GetInt(p);
    lf.lfWidth = GetInt(p + 4);
    lf.lfEscapement = GetInt(p + 8);
    lf.lfOrientation = GetInt(p + 12);
    lf.lfWeight = GetInt(p + 16);
    lf.lfItalic = p[20];
    lf.lfUnderline = p[21];
    lf.lfStrikeOut = p[22];
    lf.lfCharSet = p[23];
    lf.lfOutPrecision = p[24];
    lf.lfClipPrecision = p[25];
    lf.lfQuality = p[26];
    lf.lfPitchAndFamily = p[27];
    for (int i = 0; i < 32; ++i)
        lf.lfFaceName[i] = static_cast<WCHAR>(p[28 + 2 * i] | (p[29 + 2 * i] << 8));
    lf.lfFaceName[31] = 0;
}

inline void PutAnchor(BYTE* p, const DrawAnchor& a) {
    PutInt(p, static_cast<int>(a.dwTime));
    PutDouble(p + 4, a.dOffset);
    PutFloat(p + 12, a.fPrice);
}
inline void GetAnchor(const BYTE* p, DrawAnchor& a) {
    a.dwTime = static_cast<DWORD>(GetInt(p));
    a.dOffset = GetDouble(p + 4);
    a.fPrice = GetFloat(p + 12);
}

// The sections both charts write the same way.

// A pane: its index, whether it shows and its height weight (16 bytes; nBytes, up to 24, with zeros after).
inline void AppendPaneSection(std::vector<BYTE>& out, int nIndex, int p, bool bVisible, double dWeight,
                              int nBytes = 16) {
    BYTE pane[24] = {};
    PutInt(pane, p);
    PutInt(pane + 4, bVisible ? 1 : 0);
    PutDouble(pane + 8, dWeight);
    AppendStateSection(out, nIndex, pane, std::clamp(nBytes, 16, 24));
}

// A price-pane indicator: the name's byte count and the name.
inline void AppendNameSection(std::vector<BYTE>& out, int nIndex, const CString& name) {
    const std::vector<BYTE> text = TextBytes(name);
    BYTE head[4];
    PutInt(head, static_cast<int>(text.size()));
    AppendStateSection(out, nIndex, head, 4, text.data(), static_cast<int>(text.size()));
}

// A lower pane's indicator: the pane's series index, the name's byte count and the name.
inline void AppendSubSeriesSection(std::vector<BYTE>& out, int nIndex, int i, const CString& name) {
    const std::vector<BYTE> text = TextBytes(name);
    BYTE head[8];
    PutInt(head, i);
    PutInt(head + 4, static_cast<int>(text.size()));
    AppendStateSection(out, nIndex, head, 8, text.data(), static_cast<int>(text.size()));
}

// A drawn object: tool, text byte count, font, both anchors, pane and colour (144 bytes), then the text. Readers
// check it and pass it by: a chart's drawings are those of its drawing file.
constexpr int kDrawnObjectSection = 144;

inline void AppendDrawnObjectSection(std::vector<BYTE>& out, int nIndex, const CDrawLineObject& object, int nPane) {
    BYTE payload[kDrawnObjectSection] = {};
    const std::vector<BYTE> text = TextBytes(object.m_strText);
    PutInt(payload, object.m_nToolType);
    PutInt(payload + 4, static_cast<int>(text.size()));
    PutFont(payload + 8, object.m_font);
    PutAnchor(payload + 100, object.m_begin);
    PutAnchor(payload + 116, object.m_end);
    PutInt(payload + 132, nPane);
    PutInt(payload + 136, static_cast<int>(object.m_clr2)); // the chosen colour; the display colour derives
    AppendStateSection(out, nIndex, payload, kDrawnObjectSection, text.data(), static_cast<int>(text.size()));
}

// Whether a drawn-object section can be read: its fields present, its text inside the section, its pane one of
// nPanes.
inline bool DrawnObjectSectionFits(const BYTE* payload, int nPayload, int nTrailing, int nPanes) {
    return nPayload >= 136 && GetInt(payload + 4) >= 0 && GetInt(payload + 4) <= nTrailing &&
           GetInt(payload + 132) >= 0 && GetInt(payload + 132) < nPanes;
}

} // namespace layoutbytes
