#include "login/Logic.h"

#include "platform/Encoding.h"

logic* logic::GetInstance() {
    static logic* s_instance = new logic(); // never deleted: lives until the process ends
    return s_instance;
}

void logic::SetLoginInfo(const CString& phone, const CString& account, const CString& password, int environment,
                         int loginByPhone) {
    m_strPhone = phone;
    m_strAccount = account;
    m_strPassword = password;
    m_nEnvironment = environment;
    m_nLoginByPhone = loginByPhone;
}

CString logic::GetEnteredName() const {
    return AnsiToCString(m_strEnteredName);
}
