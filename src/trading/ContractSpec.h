#pragma once

// The content of the contract-specification dialog: one JSON object about a product (names, digits, sizes,
// margins, volumes, swap rates, trade status and the weekly trading times), built from the product's trade symbol,
// the market dictionary, texts by number, the client configuration and the store's trading times.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/String.h"
#include "session/SymbolRecords.h"

// The styled JSON text of the product of a quote code id, in a new buffer of exactly its length (no terminator);
// false, with no buffer, when the dictionary does not know the code or the trade side has no product with a symbol.
bool BuildContractSpecJson(int codeId, std::unique_ptr<char[]>& buffer, int& length);
// The weekly trading times of a symbol, Sunday first, shifted by the display zone: "hh:mm-hh:mm. " pieces.
void BuildWeekTradeTimes(const std::vector<ZEP4_TRADETIME_INFO>& list, CString texts[7], std::uint32_t symbolId);
// "%02u:%02u" of the minutes taken as an unsigned 16-bit count.
CString FormatMinutes(int minutes);
