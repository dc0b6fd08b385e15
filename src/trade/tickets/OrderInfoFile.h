#pragma once

// OrderInfo.ini under the user's folder: per product (section = trade symbol code) the order ticket's remembered
// inputs ("Band", "Hands", "nPips" of a market order; "ConPrice", "ConHands", "ConPips" of a pending order),
// "Band" shared with the close dialog and "Hands"/"Band" written by the one-click pop-up. Section names come from
// the server: one holding '[', ']', '=' or a control character is neither read nor written. Interface thread.

#include <string>

#include "platform/String.h"

// The remembered inputs of one product; the text "0" means nothing is remembered.
struct OrderInfoRecord {
    CString strBand = u"0";  // slippage range of a market order, points
    CString strHands = u"0"; // lots of a market order
    int nPips = 0;           // market stop-loss and take-profit were typed in points
    CString strConPrice = u"0";
    CString strConHands = u"0";
    int nConPips = 0;
};

namespace OrderInfoFile {

// False for an empty section or one that cannot be a section name (logged once per name).
bool IsUsableSection(const std::string& section);
// The six keys; a missing key or a value that is not a number reads as "0" (flags: 0).
void Load(const std::string& section, OrderInfoRecord& record);
// The three keys of one mode: market "Band", "Hands", "nPips"; pending "ConPrice", "ConHands", "ConPips".
void Save(const std::string& section, const OrderInfoRecord& record, bool bPending);
// One key of a section: "0" when missing or not a number.
CString ReadKey(const std::string& section, const char16_t* key);
void WriteKey(const std::string& section, const char16_t* key, const CString& value);

} // namespace OrderInfoFile
