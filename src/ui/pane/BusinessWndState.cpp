/*
 * Converts a pane's state between a struct and a byte record with fixed offsets, low byte first
 * whatever the machine's own order. The product record begins with the same header, so ReadHeader
 * can read either kind. Each reader mirrors its writer, and an offset changed in one must change
 * in the other. Writers trust the caller for the buffer's size, while readers check the size they
 * are given.
 */
#include "ui/pane/BusinessWndState.h"

#include <algorithm>
#include <cstdint>

void PutStateInt(BYTE* p, int v) {
    // Unsigned shifts are well defined for negative values too: -1 gives four 0xFF bytes, and
    // 0x01020304 gives 04 03 02 01.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(u >> (8 * i));
}

int GetStateInt(const BYTE* p) {
    std::uint32_t u = 0;
    // Widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<int>(u);
}

void BusinessWndState::WriteHeader(BYTE* pOut) const {
    PutStateInt(pOut + kOffKind, nKind);
    PutStateInt(pOut + kOffNodeIndex, nNodeIndex);
    PutStateInt(pOut + kOffBaseSize, nBaseSize);
    PutStateInt(pOut + kOffTotalSize, nTotalSize);
    PutStateInt(pOut + kOffMaximized, nMaximized);
    PutStateInt(pOut + kOffStateWord, nStateWord);
}

BOOL BusinessWndState::ReadHeader(const BYTE* pIn, std::size_t nSize) {
    // On FALSE no field has been touched.
    if (!pIn || nSize < static_cast<std::size_t>(kHeaderSize))
        return FALSE;
    nKind = GetStateInt(pIn + kOffKind);
    nNodeIndex = GetStateInt(pIn + kOffNodeIndex);
    nBaseSize = GetStateInt(pIn + kOffBaseSize);
    nTotalSize = GetStateInt(pIn + kOffTotalSize);
    nMaximized = GetStateInt(pIn + kOffMaximized);
    nStateWord = GetStateInt(pIn + kOffStateWord);
    return TRUE;
}

void BusinessWndState::WriteProduct(BYTE* pOut) const {
    // pOut must hold kProductSize bytes; clearing them keeps stray memory out of the record.
    std::fill(pOut, pOut + kProductSize, BYTE{0});
    WriteHeader(pOut);
    PutStateInt(pOut + 24, nPartSize);
    PutStateInt(pOut + 28, nCodeId);
    pOut[32] = cMarket[0];
    pOut[33] = cMarket[1];
    pOut[34] = cMarket[2];
    pOut[35] = 0;
    PutStateInt(pOut + 36, nChartKind);
    PutStateInt(pOut + 40, nColumnFlag);
    PutStateInt(pOut + 44, nReserved44);
    PutStateInt(pOut + 48, nListMode);
    // Two bytes a character from offset 52: more than 30 characters would run into the field at
    // 112.
    for (int i = 0; i < kListNameChars; ++i) {
        pOut[52 + 2 * i] = static_cast<BYTE>(szListName[i] & 0xFF);
        pOut[53 + 2 * i] = static_cast<BYTE>(szListName[i] >> 8);
    }
    PutStateInt(pOut + 112, nReserved112);
    PutStateInt(pOut + 116, nStripFlag);
    PutStateInt(pOut + 120, nTitleFlag);
}

BOOL BusinessWndState::ReadProduct(const BYTE* pIn, std::size_t nSize) {
    if (!ReadHeader(pIn, nSize))
        return FALSE;
    // A shorter record is accepted, and fields beyond its end keep their values. With 44 bytes the
    // field at 40 is read and the one at 44 is not.
    auto has = [nSize](int offset, int width) { return nSize >= static_cast<std::size_t>(offset + width); };
    if (has(24, 4))
        nPartSize = GetStateInt(pIn + 24);
    if (has(28, 4))
        nCodeId = GetStateInt(pIn + 28);
    if (has(32, 4)) {
        cMarket[0] = pIn[32];
        cMarket[1] = pIn[33];
        cMarket[2] = pIn[34];
    }
    if (has(36, 4))
        nChartKind = GetStateInt(pIn + 36);
    if (has(40, 4))
        nColumnFlag = GetStateInt(pIn + 40);
    if (has(44, 4))
        nReserved44 = GetStateInt(pIn + 44);
    if (has(48, 4))
        nListMode = GetStateInt(pIn + 48);
    if (has(52, 2 * kListNameChars)) {
        for (int i = 0; i < kListNameChars; ++i)
            szListName[i] = static_cast<char16_t>(pIn[52 + 2 * i] | (pIn[53 + 2 * i] << 8));
        // The record may fill every place, so the end is forced.
        szListName[kListNameChars - 1] = 0;
    }
    if (has(112, 4))
        nReserved112 = GetStateInt(pIn + 112);
    if (has(116, 4))
        nStripFlag = GetStateInt(pIn + 116);
    if (has(120, 4))
        nTitleFlag = GetStateInt(pIn + 120);
    return TRUE;
}

CString BusinessWndState::GetListName() const {
    int n = 0;
    // The bound stops the scan even when the array holds no terminating zero.
    while (n < kListNameChars && szListName[n])
        ++n;
    return CString(std::u16string(szListName, szListName + n));
}

void BusinessWndState::SetListName(const CString& strName) {
    std::fill(std::begin(szListName), std::end(szListName), char16_t{0});
    // One place is kept for the terminating zero.
    int n = std::min(strName.GetLength(), kListNameChars - 1);
    // A name cut short never ends in the first half of a surrogate pair.
    if (n < strName.GetLength() && n > 0 && strName[n - 1] >= 0xD800 && strName[n - 1] <= 0xDBFF)
        --n;
    for (int i = 0; i < n; ++i)
        szListName[i] = strName[i];
}

std::vector<BYTE> MakeHeaderRecord(int nKind, int nMaximized, int nStateWord) {
    // Header fields not set below keep the struct's defaults.
    BusinessWndState state;
    state.nKind = nKind;
    state.nMaximized = nMaximized;
    state.nStateWord = nStateWord;
    std::vector<BYTE> out(BusinessWndState::kHeaderSize);
    state.WriteHeader(out.data());
    return out;
}
