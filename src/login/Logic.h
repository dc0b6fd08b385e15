#pragma once

// logic: the client of the platform's account centre. One instance for the whole program, created on first use and
// never deleted. It holds the login identity of the current login and serves four jobs: the phone login of the login
// window (a phone and a password become one trading account), the demo/real switch of the session controller (which
// accounts are related to the current one), binding an account to the customer and opening a new demo account, and
// the login-config-centre address.
//
// Every network exchange runs on a worker thread of its own; its result travels back as a window message whose
// payload is a fresh record (LogicMessages.h), handed to a completion callback that posts it. Each request builds
// its result from scratch, starting from failure, so a failed request never carries another request's account or
// password. The request values travel to the worker by copy; the customer lists and reply fields the worker fills
// are guarded by m_csData. No password, token or reply body is written to the log.
//
// Parameters towards the account centre are packed as RSA (the public key file named after LoginName, else
// public.pem, of the program folder), Base64 and URL-encoding; each value is URL-encoded before the key=value
// pairs are joined, so no value can add a pair. Replies are bounded (1 MiB) and read by type.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Cipher.h"
#include "platform/Messages.h"
#include "platform/String.h"

// One account of the customer.
struct CustomerAccount {
    int kind = 0; // 0 real, 1 demo
    int companyId = 0;
    int platformCustomerId = 0;
    std::string customerNumber;
    int related = 0; // 1 for the accounts of the reply's related record
    std::string mobilePhone;
    std::string mobilePhonePrefix;
    std::string uuid;
    BYTE matchPassword = 0;
};

// Query type 0, posted to the login window (WM_USER+907).
struct PhoneLoginResult {
    int envReal = 0;
    int byPhone = 1;
    std::string account;
    std::string password;
    int status = 0;
    BYTE matchPassword = 0;
    int result = -1;
    std::string errorCode, errorMessage;
    int postCode = 0;
    std::string postFailText;
    BYTE realMatch = 0, demoMatch = 0;
    int situation = 0;
    std::string realAccount, demoAccount;
};

// Query type 1, real to demo (WM_USER+1009).
struct DemoSwitchResult {
    int status = 0;
    std::string account, uuid;
    int result = -1;
    std::string errorCode, errorMessage;
    BYTE matchPassword = 0;
    std::string resultText, postFailText;
    int situation = 0;
    std::vector<CustomerAccount> accounts;
};

// Query type 2, demo to real (WM_USER+1008); query types 3 and 4 (WM_USER+7703).
struct RealSwitchResult {
    int status = 0;
    std::string account, password, uuid;
    int result = -1;
    std::string errorCode, errorMessage;
    int openReal = 0;
    std::string phone;
    int situation = 0;
    std::string resultText, postFailText;
    std::vector<CustomerAccount> accounts;
};

// A bind's result (WM_USER+4301 real, +4302 demo; wParam the parse result, 0 success).
struct BindResult {
    BYTE isReal = 0;
    int status = -1; // 0 when the reply's "ok" was true
    std::string customerNumber, password;
    std::string errorCode, errorMessage;
    std::string uuid, mobilePhone;
    BYTE matchPassword = 0;
};

// A new demo account (WM_USER+1010): status 0 success, -1 reply not JSON (or no request made), -2 code not "OK",
// -3 account object missing.
struct NewDemoResult {
    int status = -1;
    std::string demoAccount, password;
    std::string errorCode, errorMessage;
};

// A download of the login-config-centre address (WM_USER+7701, +7702, +7704; wParam the query type).
struct DownloadResult {
    HWND window = nullptr;
    int status = 1; // 200 when the transfer succeeded, 1 when it failed
    int messageId = 0;
    int queryType = 0;
    std::string data; // the reply (its c_str() is the NUL-terminated buffer)
    int length = 0;
    std::string base; // the address up to its last "/"
};

// Account situation codes (the evaluation of the customer's accounts).
enum AccountSituation {
    SITUATION_NONE = 4100,
    SITUATION_ONE_DEMO = 4101,
    SITUATION_REAL_LIST = 4102,
    SITUATION_REAL_LIST_ONE_DEMO = 4103,
    SITUATION_RELATED_DEMO = 4104,
    SITUATION_RELATED_DEMO_REAL_LIST = 4105,
    SITUATION_RELATED_REAL = 4106,
    SITUATION_RELATED_REAL_ONE_DEMO = 4107,
    SITUATION_RELATED_BOTH = 4108,
    SITUATION_MANY_DEMO = 4109,
    SITUATION_REAL_LIST_MANY_DEMO = 4110,
    SITUATION_RELATED_DEMO_MANY = 4111,
    SITUATION_RELATED_DEMO_REAL_LIST_MANY = 4112,
    SITUATION_RELATED_REAL_MANY_DEMO = 4113,
    SITUATION_RELATED_BOTH_MANY_DEMO = 4114,
};

// A completion callback: hands the record to the window named by the user-data word; returns 0.
template <class T> using LogicCallback = int (*)(HWND hUserData, std::unique_ptr<T> pRecord);

class logic {
public:
    static logic* GetInstance();

    // ---- login identity (interface thread) ----
    void SetLoginInfo(const CString& phone, const CString& account, const CString& password, int environment,
                      int loginByPhone);
    CString GetPhone() const;
    CString GetAccount() const;
    CString GetPassword() const;
    // The login name that the login click handed over (ANSI bytes), as wide text.
    CString GetEnteredName() const;
    void SetLoginMode(int mark, const CString& account);

    // config/qdclt.ini [PhoneAccount] CenterUrl, WebUrl and LoginName (empty when missing).
    static CString GetCenterUrl();
    static CString GetWebUrl();
    static CString GetLoginName();

    // Texts for a failed reply and for a failed post.
    static CString GetErrorText(const std::string& errorCode, const std::string& errorMessage);
    static CString GetHttpErrorText(const std::string& errorCode, const std::string& errorMessage);

    // ---- operations that start work ----
    // A phone name starts the customer query and the back-office login (query type 0); any other name logs in to
    // the back office on the calling thread (account form).
    void BeginLogin(const std::string& name, const std::string& password, HWND hReply);
    // Blocks until every request the operations started has finished (their transfers end by their time-outs).
    // Runs by itself when the process ends, so no request is left working while the program's objects go.
    void WaitForRequests();
    // Starts the customer query and the back-office login, each on its own worker. Returns 0.
    int StartQueryBoundAccounts(const CString& phone, const CString& password, int queryType, HWND hReply);
    // Starts the new demo account request with the uuid, login and mobile texts.
    void StoreSwitchTexts(const CString& uuid, const CString& login, const CString& mobile);
    // Starts a bind of the account (environment 1 real, 0 demo); the result goes to hReply.
    void StartBind(const CString& customerNumber, const CString& password, int environment, HWND hReply);
    // Starts the download of the address; the result is posted as messageId with wParam = queryType.
    void StartDownload(const CString& url, HWND hWnd, int messageId, int queryType);

    // The login-config-centre address for the account (calling thread).
    CString generanalloginconfigcenterurl(const CString& account, const CString& password, int bReal);
    // The encrypted query text of an account-centre web page ("?..." by company; empty for other companies).
    CString BuildWebPageParams(int companyId, const CString& login, const CString& mobile, const CString& unused,
                               const CString& uuid);
    // The AES key of the company (the second key for company 2).
    static std::string GetAesKey(int companyId);

    // ---- the work itself (run by the workers; callable on any thread) ----
    // The customer query and the evaluation for the query type; posts its result through the callback.
    void getcustomerbymobile(const std::string& phone, const std::string& password, int companyId, int queryType,
                             HWND hReply);
    // The bind; posts WM_USER+4301/4302 to hReply. Returns the parse result.
    int BindCustomer(const std::string& customerNumber, const std::string& password, int environment, HWND hReply);
    // The new demo account; posts through its callback to hReply.
    void newdemoaccount(const std::string& uuid, int companyId, const std::string& login, const std::string& mobile,
                        const std::string& phone, HWND hReply);
    // The download; posts messageId to hWnd.
    void threaddownload(const std::string& url, int messageId, int queryType, HWND hWnd);

    // The account-centre parameter: RSA of equal chunks with the key file of the name, Base64, URL-encoding.
    // Empty when the text is empty, the name is refused or any chunk could not be encrypted.
    static std::string EncryptCenterParam(const std::string& plain, const std::string& keyName);
    // The same with the encryption of one chunk given (tests fail one chunk).
    static std::string EncryptCenterParam(const std::string& plain, const std::string& keyName,
                                          const RsaChunkEncrypt& encrypt);

    // Parsing and evaluation (the lists and reply fields are guarded by m_csData).
    int parsephoneaccountjson(const std::string& reply);
    int GetAccountSituation();
    int CountRealAccountsOfPhone();

    // ---- completion callbacks (the owners may replace them; by default they post) ----
    LogicCallback<PhoneLoginResult> m_pfnPhoneLogin = &PostPhoneLoginResult;
    LogicCallback<RealSwitchResult> m_pfnDemoToReal = &PostDemoToRealResult;
    LogicCallback<DemoSwitchResult> m_pfnRealToDemo = &PostRealToDemoResult;
    LogicCallback<NewDemoResult> m_pfnNewDemo = &PostNewDemoResult;
    LogicCallback<RealSwitchResult> m_pfnBoundAccounts = &PostBoundAccountsResult;
    static int PostPhoneLoginResult(HWND hUserData, std::unique_ptr<PhoneLoginResult> pRecord);
    static int PostDemoToRealResult(HWND hUserData, std::unique_ptr<RealSwitchResult> pRecord);
    static int PostRealToDemoResult(HWND hUserData, std::unique_ptr<DemoSwitchResult> pRecord);
    static int PostNewDemoResult(HWND hUserData, std::unique_ptr<NewDemoResult> pRecord);
    static int PostBoundAccountsResult(HWND hUserData, std::unique_ptr<RealSwitchResult> pRecord);

    // ---- login identity (interface thread) ----
    CString m_strPhone;
    CString m_strAccount;
    CString m_strPassword;
    int m_nEnvironment = 1; // 1 real, 0 demo
    int m_nLoginByPhone = 0;
    int m_nPhoneLoginMark = 0;
    CString m_strMarkAccount;
    int m_nCompanyId = 1;
    // Name and password as the login click handed them over (ANSI bytes).
    std::string m_strEnteredName;
    std::string m_strEnteredPassword;
    int m_bRealBindPending = 0;
    int m_bDemoBindPending = 0;
    // The session controller's demo bind ahead of the add-real-account page: set until the bind's reply
    // (WM_USER+4302) arrives, with the page's ask flag (0 asks the user first).
    int m_bNoRealAccount = 0;
    int m_nNoRealAccountAsk = 0;

    // ---- reply fields of the last request (guarded by m_csData) ----
    mutable std::recursive_mutex m_csData;
    std::string m_strErrorCode, m_strErrorMessage;
    int m_nPostCode = 0;
    std::string m_strPostFailText;
    std::vector<CustomerAccount> m_relatedReal, m_relatedDemo, m_demoList, m_realList;
    CustomerAccount m_firstRelatedReal, m_firstRelatedDemo;
    std::string m_strUuid;
    CString m_strQueryPhone;       // the phone of the running customer query
    HWND m_hReplyWindow = nullptr; // the window of the last customer query (the new demo account reports there too)
    std::string m_strBindPassword; // the password of the last bind request

private:
    logic() = default;
    // Runs one request on a worker thread, counted until it returns.
    void RunRequest(std::function<void()> work);

    std::mutex m_requestsLock;
    std::condition_variable m_requestsDone;
    int m_nRunningRequests = 0;
    // The account-centre post: 0 and the reply, -10 when the parameter could not be packed, else the transfer's
    // code (postCode and postFailText set).
    int postrecenterurlparam(const std::string& plain, std::string& reply);
    void ResetReplyFields();
    void loginbyphone(int result, const std::string& password, HWND hReply);
    void querydemobyreal(int result, HWND hReply);
    void QueryRealByDemo(int result, const std::string& password, HWND hReply);
    void QueryBoundForBind(int result, int openReal, const std::string& phone, const std::string& password,
                           HWND hReply);
};

// Login names: a phone is 11 characters beginning with '1'.
bool IsMobileNumber(const CString& text);
// The environment of an account login: true (demo) unless the number has 8 or 9 characters and does not begin
// with "11", "3" or "7".
bool IsDemoAccountNumber(const CString& text);
