#pragma once

// BusinessWndState: the state record every business window saves into a layout page and restores from it,
// and the 124-byte form in which windows hand a product to each other. All fields are little-endian 32-bit
// ints (bytes where said), read and written one by one; a stored record is never copied as a struct.
//
//   header (24 bytes): kind, node index (the page writer fills it), base size (24), total size of the record,
//   maximised flag, second state word (chart hosts: the linkage flag);
//   product form (to 124): part size (124), product code id, three market key bytes and a zero byte, chart
//   kind, column-shown flag, reserved, list mode, list name (30 UTF-16 code units, NUL-terminated), reserved,
//   strip-shown flag, title-shown flag. -1 in the chart kind, the flags or the list mode means "keep yours".

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

// Little-endian field access of the stored records.
void PutStateInt(BYTE* p, int v);
int GetStateInt(const BYTE* p);

struct BusinessWndState {
    static constexpr int kHeaderSize = 24;
    static constexpr int kProductSize = 124;
    static constexpr int kListNameChars = 30;
    // Header field offsets.
    static constexpr int kOffKind = 0;
    static constexpr int kOffNodeIndex = 4;
    static constexpr int kOffBaseSize = 8;
    static constexpr int kOffTotalSize = 12;
    static constexpr int kOffMaximized = 16;
    static constexpr int kOffStateWord = 20;

    // Header.
    int nKind = 0;
    int nNodeIndex = 0;
    int nBaseSize = kHeaderSize;
    int nTotalSize = kHeaderSize;
    int nMaximized = 0;
    int nStateWord = 0;
    // Product form.
    int nPartSize = kProductSize;
    int nCodeId = 0;
    BYTE cMarket[3] = {0, 0, 0};
    int nChartKind = -1;
    int nColumnFlag = -1;
    int nReserved44 = -1;
    int nListMode = -1;
    char16_t szListName[kListNameChars] = {};
    int nReserved112 = 0;
    int nStripFlag = -1;
    int nTitleFlag = -1;

    // The 24 header bytes.
    void WriteHeader(BYTE* pOut) const;
    // FALSE (nothing read) for fewer than 24 bytes.
    BOOL ReadHeader(const BYTE* pIn, std::size_t nSize);
    // The 124 bytes of the product form (header included).
    void WriteProduct(BYTE* pOut) const;
    // Reads the header and as much of the product form as nSize holds; FALSE for fewer than 24 bytes.
    BOOL ReadProduct(const BYTE* pIn, std::size_t nSize);

    CString GetListName() const;
    // Keeps at most 29 characters and the NUL.
    void SetListName(const CString& strName);
};

// A new record of the header alone (base and total size 24).
std::vector<BYTE> MakeHeaderRecord(int nKind, int nMaximized, int nStateWord);
