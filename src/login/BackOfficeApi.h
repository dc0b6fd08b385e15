#pragma once

// CBackOfficeApi: the client of the platform's back-office web service. It logs the user in to obtain a token,
// reads and edits the user's server-side watch list and reports the daily trading task of real accounts. Every
// request is an HTTP POST with a JSON body; every reply is a JSON object with "code", "msg" and "data", and "OK"
// (exactly) in "code" means success. The token is never logged.
//
// Threads: the login runs on the account service's workers while the other requests run on the interface thread;
// the token is guarded by m_csToken. The task map is the interface thread's.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/String.h"

struct ZEP4_DATA_DEAL;

class CBackOfficeApi {
public:
    static CBackOfficeApi* GetInstance();

    // Reads the real and demo base addresses of config/qdclt.ini [BOAddr].
    void LoadAddresses();
    // kind 0: a phone login (mobile prefix 86); kind 1: an account login; any other kind sends an empty body.
    // On success the token of the reply is kept.
    void Login(const std::string& user, const std::string& password, int kind);
    // The customer's self-chosen symbol codes, appended to the list in order. True on "OK"; sets the list flag.
    bool ListSelfChoose(std::vector<int>& codes);
    // Adds one code; removes codes ("id,id"); sets the new order ("id,id"). True on "OK".
    bool AddSelfChoose(int symbolId);
    bool DeleteSelfChoose(const std::string& ids);
    bool SortSelfChoose(const std::string& ids);

    // Daily task of the points scheme (real accounts, deals of reason 1). CountTradeForTask for every deal of
    // today's deal list, PruneTaskRecords after the whole list, FinishDailyTask for every new deal.
    void CountTradeForTask(const ZEP4_DATA_DEAL& deal);
    void PruneTaskRecords();
    void FinishDailyTask(const ZEP4_DATA_DEAL& deal);
    // Writes the task map to [BOAddr] IntegralTask as "key;day" joined by "|".
    void SaveIntegralTask();

    std::string GetToken() const;

    std::string m_strRealBaseAddr;
    std::string m_strDemoBaseAddr;
    std::map<std::int32_t, std::int32_t> m_mapTask; // product id -> day (YYYYMMDD) last counted
    std::int32_t m_nLatestDealDay = 0;
    bool m_bListLoaded = false;
    mutable std::mutex m_csToken;
    std::string m_strToken; // set only by a successful login; guarded by m_csToken

private:
    CBackOfficeApi() = default;
    std::string BaseAddr() const;
    // POSTs the body with the token to the path; true when the reply's "code" is "OK" (root holds the reply).
    bool PostWithToken(const char* path, const std::string& body, void* root);
    // The product id of the deal when it counts for the task (real environment, reason 1, known product).
    bool TaskKeyOf(const ZEP4_DATA_DEAL& deal, std::int32_t& key, std::int32_t& day) const;
};
