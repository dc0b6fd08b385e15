#pragma once

// The trade symbols of the account's group by id (CInterfaceSymbol), and the mapping between the feed's quote code
// ids and the trade server's symbol texts. How codes map depends on the account group's name (the mapping mode),
// which is known once the group record has arrived (the account-group-loaded flag).
//
// Interface thread; changes to the symbol table take the product write guard, because the product entries point at
// its records and the feed threads read them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/String.h"
#include "session/SymbolRecords.h"

class CInterfaceSymbol {
public:
    static CInterfaceSymbol* GetInstance();
    // The application's exit.
    static void DeleteInstance();
    virtual ~CInterfaceSymbol();

    // Stores a copy under the symbol id; an id already present keeps its record. Returns 1.
    int Add(const ZEP4_DATA_SYMBOL& symbol);
    // The stored record of the same id (else, in id order, the first of the same Name and Groupid) takes the new
    // record, keeping its own header and DipName; the new DipName goes to its update-name text. 1 when one was
    // found, 0 when none (the caller then adds the symbol).
    int Update(const ZEP4_DATA_SYMBOL& symbol);
    ZEP4_DATA_SYMBOL* Find(std::uint32_t id) const;
    // Enable becomes 2; 0 for an unknown id.
    int MarkDisabled(std::uint32_t id);
    void Clear();
    const std::map<std::uint32_t, std::unique_ptr<ZEP4_DATA_SYMBOL>>& GetSymbols() const { return m_mapSymbols; }

    // The value of an outside product name in the caller's table: the name (after the alias list), the name
    // without "/", then without "/" and "."; null when none is there.
    template <class T> static const T* NormalizeName(const CString& name, const std::map<CString, T>& table) {
        for (const CString& key : NameCandidates(name)) {
            auto it = table.find(key);
            if (it != table.end())
                return &it->second;
        }
        LogUnknownName(name);
        return nullptr;
    }

private:
    CInterfaceSymbol() = default;
    static std::vector<CString> NameCandidates(const CString& name);
    static void LogUnknownName(const CString& name);

    std::map<std::uint32_t, std::unique_ptr<ZEP4_DATA_SYMBOL>> m_mapSymbols;
};

// Mapping modes chosen by the account group's name.
constexpr int GROUP_TYPE_NONE = 0;
constexpr int GROUP_TYPE_PM = 1;
constexpr int GROUP_TYPE_FX = 2;
constexpr int GROUP_TYPE_TRMQ = 3;

// Sets the mapping mode from the store's account group; true when it is not 0.
bool MakeGroupType();
int GetGroupType();
void SetGroupType(int mode);
bool IsAccountGroupLoaded();
void SetAccountGroupLoaded(bool bLoaded);

// Quote code id -> trade symbol text, and back.
bool CodeIdToTradeSymbol(int codeId, std::string& text);
bool TradeSymbolToCodeId(const std::string& text, int& codeId);
