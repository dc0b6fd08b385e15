#pragma once

// CBackOfficeApi: the client of the platform's back-office web service. It logs the user in to obtain a token
// and reads the user's server-side watch list. Every request is an HTTP POST with a JSON body; every reply is a
// JSON object with "code", "msg" and "data", and "OK" in "code" means success. The token is never logged.

#include <string>
#include <vector>

#include "platform/String.h"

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

    std::string m_strRealBaseAddr;
    std::string m_strDemoBaseAddr;
    std::string m_strToken; // set only by a successful login
    bool m_bListLoaded = false;

private:
    CBackOfficeApi() = default;
    std::string BaseAddr() const;
};
