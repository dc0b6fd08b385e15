#pragma once

// logic: the client of the platform's account centre (phone login, demo/real switch, account binding).
// One instance for the whole program, created on first use and never deleted. This holds the login identity
// that the login window hands over and that the remembered-account store reads; the account-centre requests
// are added by the login subsystem.

#include <string>

#include "platform/String.h"

class logic {
public:
    static logic* GetInstance();

    // Stores the login identity of the current login.
    void SetLoginInfo(const CString& phone, const CString& account, const CString& password, int environment,
                      int loginByPhone);
    CString GetPhone() const { return m_strPhone; }
    CString GetAccount() const { return m_strAccount; }
    CString GetPassword() const { return m_strPassword; }
    // The login name that the login click handed over (ANSI bytes), as wide text.
    CString GetEnteredName() const;

    // Login identity.
    CString m_strPhone;
    CString m_strAccount;
    CString m_strPassword;
    int m_nEnvironment = 1; // 1 real, 0 demo
    int m_nLoginByPhone = 0;
    int m_nCompanyId = 1;
    // Name and password as the login click handed them over (ANSI bytes).
    std::string m_strEnteredName;
    std::string m_strEnteredPassword;

private:
    logic() = default;
};
