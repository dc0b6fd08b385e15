/*
 * Looks up, binds and opens the accounts that belong to a phone number, and hands each outcome to
 * a window. A start call copies its inputs and runs the request on a detached, counted thread. The
 * request packs its parameters (RSA for the account centre, AES fields for the web pages), posts
 * them, parses the JSON reply into the shared account lists and turns those into a result record.
 * The record goes out through a callback or a posted message. The lists, reply fields and identity
 * texts are shared between threads under m_csData, which is recursive because the result builders
 * call helpers that lock it again.
 */
#include "login/Logic.h"

#include <json/json.h>

#include <ctime>
#include <cstdlib>
#include <thread>

#include "core/AppDir.h"
#include "core/Cipher.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "core/JsonNumber.h"
#include "core/JsonReply.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/TextConvert.h"
#include "login/BackOfficeApi.h"
#include "login/LogicMessages.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "web/UrlEncode.h"

namespace {

constexpr size_t kMaxReply = 1024 * 1024; // replies above this are refused unread
// A 1024-bit key makes blocks of 128 bytes and the padding takes 11 of them, which leaves 117 for
// plain text. A key of another size would need another value here.
constexpr int kRsaChunk = 117;            // PKCS #1 v1.5 with a 1024-bit key
// Added to the result of a post before it is stored or shown: 0 becomes 3000 and -1 becomes 2999.
// A stored 0 therefore means that no post was made since the last reset.
constexpr int kPostCodeBase = 3000;

// Texts by number.
constexpr UINT kTextCenterFailed = 26057;
constexpr UINT kTextPostFailed = 26264;
constexpr UINT kTextRA0001 = 64645;
constexpr UINT kTextRA0002 = 64687;
constexpr UINT kTextRA0003 = 64681;
constexpr UINT kTextRA0004 = 64684;
constexpr UINT kTextRA0005 = 64690;
constexpr UINT kTextRA0007 = 64648;

// A JSON object of at most kMaxReply bytes; false (with a log line naming the request) otherwise.
bool ParseObject(const std::string& text, Json::Value& root, const char16_t* what) {
    // The size is tested before parsing, so an oversized reply costs no parse and no tree in
    // memory.
    if (text.size() > kMaxReply) {
        WriteLog(1, u"[realdemo] logic::%s reply of %d bytes refused", what, static_cast<int>(text.size()));
        return false;
    }
    return ParseJsonObject(text, root, what);
}

// A text member (UTF-8 converted to the ANSI code page); empty when absent or of another type.
std::string Text(const Json::Value& v) {
    // The type is tested first because the library's asString converts numbers and throws on
    // objects and arrays. A JSON number 123 gives an empty text here, not "123".
    return v.isString() ? CStringToAnsi(Utf8ToCString(v.asString())) : std::string();
}
int Int(const Json::Value& v, const char* field) {
    return JsonInt(v, field);
}
// Only a JSON true gives 1; the number 1, the text "true" and an absent member all give 0.
BYTE Flag(const Json::Value& v) {
    return v.isBool() && v.asBool() ? 1 : 0;
}
// The member of an object, or null when the value is not an object.
const Json::Value& Member(const Json::Value& v, const char* key) {
    // Static, so that the reference returned for an absent member stays valid after the call. The
    // object test matters too: looking up a key in a text or an array would throw in the library.
    static const Json::Value kNull;
    return v.isObject() && v.isMember(key) ? v[key] : kNull;
}

// Whole seconds with three zeros appended, so second 1700000000 gives "1700000000000". Two
// requests within the same second carry the same stamp.
std::string NowMillisText() {
    return std::to_string(static_cast<long long>(std::time(nullptr))) + "000";
}

// Applied to each entered value before it is joined into a parameter string; without it a password
// such as "a&b=c" would split into two parameters.
std::string Enc(const std::string& value) {
    return UrlEncodeBytes(value);
}

// Reads the file on every call, so a changed setting takes effect with the next request. A missing
// key gives an empty text and a longer value is cut to 259 characters.
std::string ReadPhoneAccountKey(const char16_t* key) {
    return CStringToAnsi(
        GetPrivateProfileString(u"PhoneAccount", key, u"", GetAppDir() + u"config/qdclt.ini").Left(259));
}

// The key file name of the API user: "<name>.pem", or public.pem for an empty name; empty when the name is not
// a safe file name.
std::string KeyFileOf(const std::string& keyName) {
    if (keyName.empty())
        return RSA_PUBLIC_KEY_FILE;
    // Tested before ".pem" is appended, because the name comes from the settings file and must not
    // lead to a file in another folder. Callers take the empty answer as a failed encryption.
    if (!IsSafeFolderName(AnsiToCString(keyName))) {
        WriteLog(1, u"[realdemo] logic:: LoginName refused as a key file name");
        return {};
    }
    return keyName + ".pem";
}

// Encodes in two passes: the call without a buffer answers the length, the second one fills a
// buffer of that length. Base64 uses ASCII characters only, so narrowing the wide text loses
// nothing.
std::string Base64Of(const std::string& bytes) {
    // Sized from the input, so every plain text packs whole.
    const int n = Base64Encode(bytes.data(), static_cast<int>(bytes.size()), nullptr);
    if (n <= 0)
        return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    Base64Encode(bytes.data(), static_cast<int>(bytes.size()), wide.data());
    return std::string(wide.begin(), wide.end());
}

// The text shown when a post fails, with the shifted code in brackets: a result of -1 ends in
// "(2999)", the same number m_nPostCode holds.
std::string BuildHttpFailText(int code) {
    CString text;
    text.Format(u"%s(%d)", LoadLangText(kTextPostFailed).GetString(), code + kPostCodeBase);
    return CStringToAnsi(text);
}

} // namespace

// ---- instance, identity, configuration ---------------------------------------------------------------------

logic* logic::GetInstance() {
    // Never deleted: lives until the process ends, which first waits for the requests still running.
    static logic* s_instance = [] {
        // The static's initializer runs once even when several threads ask first, so the exit
        // handler is registered once. By the time that handler calls GetInstance again the static
        // is set, and it gets this same object.
        logic* instance = new logic();
        std::atexit([] { GetInstance()->WaitForRequests(); });
        return instance;
    }();
    return s_instance;
}

// Runs the work on a thread nobody joins; the counter is what stands in for the join. Work must
// not let an exception out, since one that leaves a thread function ends the process. It must also
// own copies of its inputs, because the caller may return before it runs.
void logic::RunRequest(std::function<void()> work) {
    {
        // Counted before the thread exists. Counted inside the thread instead, a request just
        // started could be missed by WaitForRequests, and the process would end under it.
        std::lock_guard<std::mutex> lock(m_requestsLock);
        ++m_nRunningRequests;
    }
    std::thread([this, work = std::move(work)] {
        work();
        // The count drops and the waiters are woken under the same lock, so a waiter cannot test
        // the count and then miss the wake-up.
        std::lock_guard<std::mutex> lock(m_requestsLock);
        --m_nRunningRequests;
        m_requestsDone.notify_all();
    }).detach();
}

// Waits without a time limit until no request runs, so the end of the process can be held up for
// as long as the slowest post takes. Calling it from inside a request would never return, as that
// request is itself counted.
void logic::WaitForRequests() {
    std::unique_lock<std::mutex> lock(m_requestsLock);
    m_requestsDone.wait(lock, [this] { return m_nRunningRequests == 0; });
}

void logic::SetLoginInfo(const CString& phone, const CString& account, const CString& password, int environment,
                         int loginByPhone) {
    // One lock covers all five fields, so a request thread never finds the phone of one login next
    // to the password of another while it holds the lock.
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    m_strPhone = phone;
    m_strAccount = account;
    m_strPassword = password;
    m_nEnvironment = environment;
    m_nLoginByPhone = loginByPhone;
}

// This and the next two getters return a copy made under the lock, because a reply parsed on a
// request thread may replace the phone at any moment.
CString logic::GetPhone() const {
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    return m_strPhone;
}
CString logic::GetAccount() const {
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    return m_strAccount;
}
CString logic::GetPassword() const {
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    return m_strPassword;
}

CString logic::GetEnteredName() const {
    return AnsiToCString(m_strEnteredName);
}

void logic::SetLoginMode(int mark, const CString& account) {
    m_nPhoneLoginMark = mark;
    m_strMarkAccount = account;
}

CString logic::GetCenterUrl() {
    return AnsiToCString(ReadPhoneAccountKey(u"CenterUrl"));
}
CString logic::GetWebUrl() {
    return AnsiToCString(ReadPhoneAccountKey(u"WebUrl"));
}
CString logic::GetLoginName() {
    return AnsiToCString(ReadPhoneAccountKey(u"LoginName"));
}

// Chooses the text for an account-centre error. A known code is searched anywhere in errorCode, so
// one with text around it still matches, and the first match in table order wins. The centre's own
// message is used only for the code "0"; any other code, RA0006 for instance, gets the general
// failure text.
CString logic::GetErrorText(const std::string& errorCode, const std::string& errorMessage) {
    static const struct {
        const char* code;
        UINT text;
    } kCodes[] = {{"RA0001", kTextRA0001}, {"RA0002", kTextRA0002}, {"RA0003", kTextRA0003},
                  {"RA0004", kTextRA0004}, {"RA0005", kTextRA0005}, {"RA0007", kTextRA0007}};
    for (const auto& c : kCodes)
        if (errorCode.find(c.code) != std::string::npos) {
            CString text;
            text.Format(u"%s(%s)", LoadLangText(c.text).GetString(), AnsiToCString(c.code).GetString());
            return text;
        }
    if (errorCode == "0" && !errorMessage.empty())
        return AnsiToCString(errorMessage);
    return LoadLangText(kTextCenterFailed);
}

// The counterpart for errors met on the HTTP side. Code and message are passed through as they
// came, except for two recognised cases, which are found by a search within the code and get a
// text of the program.
CString logic::GetHttpErrorText(const std::string& errorCode, const std::string& errorMessage) {
    CString text;
    if (errorCode.find("1026") != std::string::npos)
        text.Format(u"%s(%s)", LoadLangText(kTextRA0007).GetString(), AnsiToCString(errorCode).GetString());
    else if (errorCode.find("NOT JSON FORMAT DATA") != std::string::npos)
        text.Format(u"%s(-1001)", LoadLangText(kTextCenterFailed).GetString());
    else
        text.Format(u"%s %s", AnsiToCString(errorCode).GetString(), AnsiToCString(errorMessage).GetString());
    return text;
}

// Company 2 has a key of its own; every other number, 8 included, shares the first key.
std::string logic::GetAesKey(int companyId) {
    return GetCipherKey(companyId == 2 ? CipherKeyId::AesKey2 : CipherKeyId::AesKey1);
}

// ---- packing ---------------------------------------------------------------------------------------------------

std::string logic::EncryptCenterParam(const std::string& plain, const std::string& keyName) {
    // The form used for real requests. The overload with the encrypt argument does the work and
    // lets a caller supply another chunk encryption.
    return EncryptCenterParam(plain, keyName, RsaPublicEncrypt);
}

// Packs in a fixed order: RSA in chunks, then Base64, then URL encoding. The last step is needed
// because Base64 contains "+", "/" and "=", which a form body would read differently. An empty
// result means failure, whether from an empty plain text, a refused key name or a chunk that did
// not encrypt.
std::string logic::EncryptCenterParam(const std::string& plain, const std::string& keyName,
                                      const RsaChunkEncrypt& encrypt) {
    if (plain.empty())
        return {};
    const std::string keyFile = KeyFileOf(keyName);
    if (keyFile.empty())
        return {};
    // A chunk that fails fails the whole parameter: the peer cannot read a cipher text with a piece missing.
    const std::string cipher = RsaEncryptChunks(plain, keyFile.c_str(), encrypt);
    if (cipher.empty())
        return {};
    return UrlEncodeBytes(Base64Of(cipher));
}

CString logic::generanalloginconfigcenterurl(const CString& account, const CString& password, int bReal) {
    WriteLog(1, u"[realdemo] logic::generanalloginconfigcenterurl account=%s,breal=%d", account.GetString(), bReal);
    const std::string loginName = CStringToAnsi(GetLoginName());
    // The values are encoded one by one before joining, then the whole string is encrypted and
    // encoded again for the address. The receiver therefore decodes twice, once around the
    // decryption and once per value.
    const std::string plain = "userId=" + Enc(CStringToAnsi(account)) + "&password=" + Enc(CStringToAnsi(password)) +
                              "&lang=zh_CN&userType=" + (bReal ? "REAL" : "DEMO") +
                              "&companyId=" + std::to_string(m_nCompanyId) +
                              "&platTypeKey=wkst&timeStamp=" + NowMillisText();
    // 117-byte chunks with the key named after the API user (no fallback file); the address is built even when
    // the encryption fails, with an empty parameter.
    std::string cipher;
    const std::string keyFile = loginName.empty() ? std::string(".pem") : KeyFileOf(loginName);
    // A plain text of 250 bytes goes out as chunks of 117, 117 and 16 bytes, and the blocks are
    // joined in that order. A refused key name leaves keyFile empty and skips the loop, which ends
    // in the empty parameter.
    for (size_t at = 0; !keyFile.empty() && at < plain.size(); at += kRsaChunk) {
        const std::string part = RsaEncryptWithKeyFile(keyFile, plain.substr(at, kRsaChunk));
        if (part.empty()) {
            // The chunks already encrypted are dropped too, as part of a parameter would be
            // unreadable to the peer.
            cipher.clear();
            break;
        }
        cipher += part;
    }
    const std::string param = cipher.empty() ? std::string() : UrlEncodeBytes(Base64Of(cipher));
    return CConfig::GetInstance()->GetNewsRedirectUrl() + u"/loginApi?apiUser=" +
           Utf8ToCString(UrlEncodeBytes(loginName)) + u"&param=" + AnsiToCString(param);
}

// Builds the query part of a company's web page address, with the AES-encrypted fields under the
// names that company expects. The unnamed argument is not used; the prefix 86 is fixed in the text
// for company 1. The result starts with "?", which newdemoaccount cuts off to use it as a body.
CString logic::BuildWebPageParams(int companyId, const CString& login, const CString& mobile, const CString&,
                                  const CString& uuid) {
    AesContext ctx;
    ctx.m_strKey = GetAesKey(companyId);
    auto aes = [&](const CString& v) { return AnsiToCString(AesEncryptToHex(ctx, CStringToAnsi(v).c_str())); };
    CString out;
    switch (companyId) {
    case 1:
        out.Format(u"?&openFrom=wk_st&mobilePrefix=%s&mobileNo=%s&uuid=%s&login=%s", u"86", aes(mobile).GetString(),
                   aes(uuid).GetString(), aes(login).GetString());
        break;
    case 2:
        out.Format(u"?login=%s&mobile=%s&uuid=%s", aes(login).GetString(), aes(mobile).GetString(),
                   aes(uuid).GetString());
        break;
    case 8:
        out.Format(u"?login=%s&mobileNo=%s&uuid=%s", aes(login).GetString(), aes(mobile).GetString(),
                   aes(uuid).GetString());
        break;
    // An unknown company gives an empty text, so the page address stays without parameters.
    default:
        break;
    }
    return out;
}

// ---- starting work ---------------------------------------------------------------------------------------------

void logic::BeginLogin(const std::string& name, const std::string& password, HWND hReply) {
    // Both entered texts are kept before the branch, because the direct login reads them from the
    // members.
    m_strEnteredName = name;
    m_strEnteredPassword = password;
    // A phone number first needs a query for the accounts behind it, and hReply gets that answer.
    // Any other name is taken as an account number and goes straight to the back office on the
    // calling thread, with hReply unused.
    if (IsMobileNumber(AnsiToCString(name))) {
        StartQueryBoundAccounts(AnsiToCString(name), AnsiToCString(password), 0, hReply);
        return;
    }
    CBackOfficeApi::GetInstance()->Login(m_strEnteredName, m_strEnteredPassword, 1);
}

// Starts two independent requests, the account query and a back-office login with the phone
// number, which may finish in either order. queryType decides which result the window gets, as
// listed at the switch in getcustomerbymobile. The return value is always 0 and says nothing about
// success.
int logic::StartQueryBoundAccounts(const CString& phone, const CString& password, int queryType, HWND hReply) {
    const std::string p = CStringToAnsi(phone), pwd = CStringToAnsi(password);
    const int company = m_nCompanyId;
    {
        // Emptied before the requests start, so that until the new reply arrives nobody reads the
        // accounts of the previous phone number as the current ones.
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        m_relatedReal.clear();
        m_relatedDemo.clear();
        m_demoList.clear();
        m_realList.clear();
    }
    RunRequest([this, p, pwd, company, queryType, hReply] { getcustomerbymobile(p, pwd, company, queryType, hReply); });
    RunRequest([p, pwd] { CBackOfficeApi::GetInstance()->Login(p, pwd, 0); });
    return 0;
}

// Keeps the uuid and at once asks for a new demo account. The answer goes to the window of the
// latest getcustomerbymobile, so such a query has to come first.
void logic::StoreSwitchTexts(const CString& uuid, const CString& login, const CString& mobile) {
    const std::string u = CStringToAnsi(uuid), l = CStringToAnsi(login), m = CStringToAnsi(mobile);
    std::string phone;
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        m_strUuid = u;
        // The phone is taken from the stored login data rather than from the mobile argument;
        // newdemoaccount gets both and picks one according to the company.
        phone = CStringToAnsi(m_strPhone);
    }
    const int company = m_nCompanyId;
    HWND reply = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        reply = m_hReplyWindow;
    }
    RunRequest([this, u, company, l, m, phone, reply] { newdemoaccount(u, company, l, m, phone, reply); });
}

// Converts the texts on the calling thread and leaves the bind to a request thread, whose answer
// arrives as a message at hReply.
void logic::StartBind(const CString& customerNumber, const CString& password, int environment, HWND hReply) {
    const std::string n = CStringToAnsi(customerNumber), pwd = CStringToAnsi(password);
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        // Kept beyond this request: a later query of type 2 reads it back and puts it into the
        // result of QueryRealByDemo.
        m_strBindPassword = pwd;
    }
    (environment ? m_bRealBindPending : m_bDemoBindPending) = 1;
    WriteLog(1, u"[realdemo]: post request BindCustomer %s acc=%s", environment ? u"real" : u"demo",
             customerNumber.GetString());
    RunRequest([this, n, pwd, environment, hReply] { BindCustomer(n, pwd, environment, hReply); });
}

void logic::StartDownload(const CString& url, HWND hWnd, int messageId, int queryType) {
    const std::string u = CStringToUtf8(url);
    RunRequest([this, u, messageId, queryType, hWnd] { threaddownload(u, messageId, queryType, hWnd); });
}

// ---- account-centre requests -------------------------------------------------------------------------------------

int logic::postrecenterurlparam(const std::string& plain, std::string& reply) {
    // Packs and posts one account-centre request. Returns 0 with the reply filled, -10 when the
    // parameters could not be encrypted, or the HTTP result with the reply emptied. After -10 the
    // post code and the failure text keep their earlier values, because no post took place.
    const std::string centerUrl = ReadPhoneAccountKey(u"CenterUrl");
    const std::string loginName = ReadPhoneAccountKey(u"LoginName");
    const std::string param = EncryptCenterParam(plain, loginName);
    if (param.empty()) {
        WriteLog(1, u"logic:postcenterurlparam encrypt NULL.");
        return -10;
    }
    const std::string body = "loginName=" + UrlEncodeBytes(loginName) + "&param=" + param;
    const std::string url = centerUrl + "/invokeApi/invoke";
    int len = 0;
    const int rc = HttpPostJson(centerUrl.c_str(), url.c_str(), body.c_str(), reply, len, TRUE, TRUE, FALSE);
    // Locked only after the post has returned. Held across the network call, the lock would block
    // the getters, and with them the interface thread, for as long as the server takes.
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    m_nPostCode = rc + kPostCodeBase;
    if (rc != 0) {
        m_strPostFailText = BuildHttpFailText(rc);
        // A partial or error body is thrown away. BindCustomer relies on this: it does not look at
        // the return value and notices the failure because an empty reply does not parse.
        reply.clear();
        return rc;
    }
    WriteLog(1, u"[realdemo] logic::postrecenterurlparam len=%d", static_cast<int>(reply.size()));
    return 0;
}

// Has to run before a new query, otherwise a failure before the post would report the error texts
// and post code of the request before it.
void logic::ResetReplyFields() {
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    m_strErrorCode.clear();
    m_strErrorMessage.clear();
    m_nPostCode = 0;
    m_strPostFailText.clear();
}

// The body of the account query, run on a request thread: reset, post, parse, then exactly one
// result builder chosen by queryType. A post that fails skips the parser, but the builder still
// runs, so the window hears of failures as well, with the code in the result.
void logic::getcustomerbymobile(const std::string& phone, const std::string& password, int companyId, int queryType,
                                HWND hReply) {
    ResetReplyFields();
    {
        // Cleared again here because an earlier request may have filled the lists since the start
        // call. parsephoneaccountjson appends, so leftovers would show up beside the new accounts.
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        m_relatedReal.clear();
        m_relatedDemo.clear();
        m_demoList.clear();
        m_realList.clear();
        m_hReplyWindow = hReply;
        m_strQueryPhone = AnsiToCString(phone);
    }
    // The path after "_url=" is already percent-encoded in the literal, so only the phone and the
    // password pass through Enc.
    const std::string plain =
        "mobileNo=" + Enc(phone) + "&mobilePrefix=86&password=" + Enc(password) +
        "&_url=%2Frelated_account%2FgetCustomerByMobileNoAndPassword&_timestamp=" + NowMillisText();
    WriteLog(1, u"[realdemo] logic::getcustomerbymobile phone=%S, companyid=%d", phone.c_str(), companyId);
    std::string reply;
    int ret = postrecenterurlparam(plain, reply);
    if (ret == 0)
        ret = parsephoneaccountjson(reply);
    WriteLog(1, u"[realdemo] logic::getcustomerbymobile  ret=[%d]", ret);
    // 0 is the login by phone, 1 the switch from real to demo, 2 the switch from demo to real, and
    // 3 and 4 the account lists for a bind, where 4 sets openReal. Another number fills the lists
    // but sends no result to the window.
    switch (queryType) {
    case 0:
        loginbyphone(ret, password, hReply);
        break;
    case 1:
        querydemobyreal(ret, hReply);
        break;
    case 2: {
        std::string bindPassword;
        {
            // This is the password given to the last StartBind, not the one this query was made
            // with.
            std::lock_guard<std::recursive_mutex> lock(m_csData);
            bindPassword = m_strBindPassword;
        }
        QueryRealByDemo(ret, bindPassword, hReply);
        break;
    }
    case 3:
    case 4:
        QueryBoundForBind(ret, queryType == 4 ? 1 : 0, phone, password, hReply);
        break;
    default:
        break;
    }
}

// Reads the centre's reply, which has two envelopes: the outer code tells whether the call went
// through, the inner one whether the query succeeded. Returns -1 for an unreadable reply, 1 for an
// outer failure, 2 for an inner failure, 5 for accounts that came with an error, and 0 otherwise.
int logic::parsephoneaccountjson(const std::string& reply) {
    // Held for the whole parse, so another thread that takes the lock sees the lists either before
    // or after this reply, never half filled.
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    m_strErrorCode.clear();
    m_strErrorMessage.clear();
    Json::Value root;
    if (!ParseObject(reply, root, u"parsephoneaccountjson")) {
        m_strErrorMessage = CStringToAnsi(LoadLangText(kTextCenterFailed));
        return -1;
    }
    // The root is not const, so the library adds a null member for an absent key; the type test
    // then fails and the reply counts as an error.
    if (!(root["code"].isString() && root["code"].asString() == "SUCCESS")) {
        if (root["error"].isString()) {
            m_strErrorCode = Text(root["error"]);
            m_strErrorMessage = CStringToAnsi(LoadLangText(kTextCenterFailed));
        }
        WriteLog(1, u"[realdemo] logic::parsephoneaccountjson code error");
        return 1;
    }
    const Json::Value& result = Member(root, "result");
    const Json::Value& resultError = Member(result, "error");
    // Member guards the case where "result" is absent or not an object. Only when it has found a
    // text is the key read directly.
    if (!(Member(result, "code").isString() && result["code"].asString() == "OK")) {
        if (resultError.isObject()) {
            m_strErrorCode = Text(resultError["code"]);
            m_strErrorMessage = Text(resultError["message"]);
        }
        m_relatedReal.clear();
        m_relatedDemo.clear();
        m_demoList.clear();
        m_realList.clear();
        WriteLog(1, u"[realdemo] logic::parsephoneaccountjson resultcode error code=%S", m_strErrorCode.c_str());
        return 2;
    }
    const Json::Value& related = Member(result, "result");
    // One object describes up to two accounts, the real and the demo one bound to the phone. The
    // shared fields are read once into a and copied into each; an empty customer number means that
    // side does not exist. kind is 0 for real and 1 for demo.
    if (related.isObject()) {
        CustomerAccount a;
        a.companyId = Int(related["companyId"], "companyId");
        a.mobilePhone = Text(related["mobilePhone"]);
        a.mobilePhonePrefix = Text(related["mobilePhonePrefix"]);
        a.uuid = Text(related["uuid"]);
        a.matchPassword = Flag(related["matchPassword"]);
        a.related = 1;
        // The stored uuid and phone now come from the centre and replace what SetLoginInfo set;
        // StoreSwitchTexts later sends this phone.
        m_strUuid = a.uuid;
        m_strPhone = AnsiToCString(a.mobilePhone);
        const std::string real = Text(related["customerNumber"]), demo = Text(related["demoCustomerNumber"]);
        if (!real.empty()) {
            CustomerAccount r = a;
            r.kind = 0;
            r.platformCustomerId = Int(related["zep4CustomerId"], "zep4CustomerId");
            r.customerNumber = real;
            m_relatedReal.push_back(r);
        }
        if (!demo.empty()) {
            CustomerAccount d = a;
            d.kind = 1;
            d.platformCustomerId = Int(related["zep4DemoCustomerId"], "zep4DemoCustomerId");
            d.customerNumber = demo;
            m_relatedDemo.push_back(d);
        }
    }
    const Json::Value& context = Member(result, "context");
    auto fill = [&](const char* key, int kind, std::vector<CustomerAccount>& list) {
        const Json::Value& arr = Member(context, key);
        if (!arr.isArray())
            return;
        // Entries that are not objects are skipped and the rest still count. A context without the
        // array leaves the list as it was, which is empty after the clearing in
        // getcustomerbymobile.
        for (const Json::Value& e : arr) {
            if (!e.isObject())
                continue;
            CustomerAccount a;
            a.kind = kind;
            a.companyId = Int(e["companyId"], "companyId");
            a.customerNumber = Text(e["customerNumber"]);
            a.platformCustomerId = Int(e["zep4CustomerId"], "zep4CustomerId");
            a.mobilePhone = Text(e["mobilePhone"]);
            a.mobilePhonePrefix = Text(e["mobilePhonePrefix"]);
            a.matchPassword = Flag(e["matchPassword"]);
            list.push_back(a);
        }
    };
    fill("realCustomerList", 0, m_realList);
    fill("demoCustomerList", 1, m_demoList);
    // An error may come along with usable accounts. The lists stay filled, and 5 tells the caller
    // that the texts hold a message.
    if (resultError.isObject()) {
        m_strErrorCode = Text(resultError["code"]);
        m_strErrorMessage = Text(resultError["message"]);
        return 5;
    }
    return 0;
}

// Reduces the four lists to one situation value, testing the related accounts first. It also
// copies the first related accounts into their members; those keep their old content when a list
// is empty.
int logic::GetAccountSituation() {
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    const size_t R = m_relatedReal.size(), D = m_relatedDemo.size(), RL = m_realList.size(), DL = m_demoList.size();
    // The split is at two demo accounts. With a related real account and no related demo, 0, 1 and
    // 3 listed demos give three different values; with a related demo, 0 and 1 fall together.
    const bool many = DL >= 2;
    if (R > 0)
        m_firstRelatedReal = m_relatedReal.front();
    if (D > 0)
        m_firstRelatedDemo = m_relatedDemo.front();
    if (R > 0 && D > 0)
        return many ? SITUATION_RELATED_BOTH_MANY_DEMO : SITUATION_RELATED_BOTH;
    if (R > 0)
        return DL == 0 ? SITUATION_RELATED_REAL
               : many  ? SITUATION_RELATED_REAL_MANY_DEMO
                       : SITUATION_RELATED_REAL_ONE_DEMO;
    if (D > 0 && RL > 0)
        return many ? SITUATION_RELATED_DEMO_REAL_LIST_MANY : SITUATION_RELATED_DEMO_REAL_LIST;
    if (D > 0)
        return many ? SITUATION_RELATED_DEMO_MANY : SITUATION_RELATED_DEMO;
    if (RL > 0)
        return DL == 0 ? SITUATION_REAL_LIST : many ? SITUATION_REAL_LIST_MANY_DEMO : SITUATION_REAL_LIST_ONE_DEMO;
    return DL == 0 ? SITUATION_NONE : many ? SITUATION_MANY_DEMO : SITUATION_ONE_DEMO;
}

// Counts only the entries whose phone equals the queried one, so with three real accounts of which
// one has another number the answer is 2. Both sides are compared in the ANSI code page.
int logic::CountRealAccountsOfPhone() {
    std::lock_guard<std::recursive_mutex> lock(m_csData);
    const std::string phone = CStringToAnsi(m_strQueryPhone);
    int n = 0;
    for (const CustomerAccount& a : m_realList)
        n += a.mobilePhone == phone ? 1 : 0;
    return n;
}

// Builds the login result from the lists. It runs for failed queries too; then the lists are
// usually empty, and result and the error texts tell the reason.
void logic::loginbyphone(int result, const std::string& password, HWND hReply) {
    auto r = std::make_unique<PhoneLoginResult>();
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        r->situation = GetAccountSituation();
        // These pointers lead into the shared vectors and hold only while the lock is held, so
        // everything needed is copied into the record within this block.
        const CustomerAccount* relReal = m_relatedReal.empty() ? nullptr : &m_relatedReal.front();
        const CustomerAccount* relDemo = m_relatedDemo.empty() ? nullptr : &m_relatedDemo.front();
        const size_t DL = m_demoList.size();
        // A related account goes before the first of the list. For the demo side only the number
        // falls back to the list; the match flag stays 0 without a related demo.
        r->realMatch = relReal ? relReal->matchPassword : (m_realList.empty() ? 0 : m_realList.front().matchPassword);
        r->demoMatch = relDemo ? relDemo->matchPassword : 0;
        r->realAccount = relReal ? relReal->customerNumber
                                 : (m_realList.empty() ? std::string() : m_realList.front().customerNumber);
        r->demoAccount = relDemo ? relDemo->customerNumber
                                 : (m_demoList.empty() ? std::string() : m_demoList.front().customerNumber);
        // The order is the priority: a related real account whose password matches gives 16, one
        // that does not match 2048 or 4096, a related demo 4098 or 512, and none of these 512 or
        // 2048, the demo count deciding each time. With no related account and three demos the
        // status is 512. Only 16 and 4098 name the account to log in with.
        if (relReal && relReal->matchPassword) {
            r->envReal = 1;
            r->status = 16;
            r->account = relReal->customerNumber;
            r->matchPassword = 1;
        } else if (relReal) {
            r->envReal = 1;
            r->status = DL < 2 ? 2048 : 4096;
        } else if (relDemo && DL < 2) {
            r->status = 4098;
            r->account = relDemo->customerNumber;
            r->matchPassword = relDemo->matchPassword;
        } else if (relDemo) {
            r->status = 512;
            r->matchPassword = relDemo->matchPassword;
        } else {
            r->status = DL >= 2 ? 512 : 2048;
        }
        r->password = password;
        r->result = result;
        r->errorCode = m_strErrorCode;
        r->errorMessage = m_strErrorMessage;
        r->postCode = m_nPostCode;
        r->postFailText = m_strPostFailText;
        // Any nonzero result clears the mark, including 5, where accounts were delivered together
        // with an error.
        m_nLoginByPhone = result == 0 ? 1 : 0;
    }
    WriteLog(1,
             u"[realdemo] logic::loginbyphone callback envreal=%d,loginbyphone=%d,status=%d,acc=%S,errcode=%S,"
             u"errmsg=%S",
             r->envReal, result == 0 ? 1 : 0, r->status, r->account.c_str(), r->errorCode.c_str(),
             r->errorMessage.c_str());
    // Called after the lock is released, so the callback may use the getters or take its time
    // without holding up other threads. The record belongs to the callback from here on.
    m_pfnPhoneLogin(hReply, std::move(r));
}

// Answers which demo account a real user can switch to: 3 for a related one, 1 for none, 2 for a
// choice of several, 4 for a single unrelated one. For 2 and 4 the account numbers are found only
// in the accounts list.
void logic::querydemobyreal(int result, HWND hReply) {
    auto r = std::make_unique<DemoSwitchResult>();
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        r->situation = GetAccountSituation();
        r->accounts = m_demoList;
        r->uuid = m_strUuid;
        if (!m_relatedDemo.empty()) {
            r->status = 3;
            r->account = m_relatedDemo.front().customerNumber;
            r->matchPassword = m_relatedDemo.front().matchPassword;
        } else if (m_demoList.empty()) {
            r->status = 1;
        } else if (m_demoList.size() >= 2) {
            r->status = 2;
        } else {
            r->status = 4;
            r->matchPassword = m_demoList.front().matchPassword;
        }
        r->result = result;
        r->errorCode = m_strErrorCode;
        r->errorMessage = m_strErrorMessage;
        r->resultText = std::to_string(result);
        r->postFailText = m_strPostFailText;
    }
    WriteLog(1, u"[realdemo] logic::querydemobyreal acc=%S,status=%d,errcode=%S", r->account.c_str(), r->status,
             r->errorCode.c_str());
    m_pfnRealToDemo(hReply, std::move(r));
}

// Answers which real account a demo user can switch to: 4 for the related one, 2 for real accounts
// under the queried phone, 1 for none.
void logic::QueryRealByDemo(int result, const std::string& password, HWND hReply) {
    const int n = CountRealAccountsOfPhone();
    auto r = std::make_unique<RealSwitchResult>();
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        r->situation = GetAccountSituation();
        if (!m_relatedReal.empty()) {
            r->status = 4;
            r->account = m_relatedReal.front().customerNumber;
            r->password = password;
            r->accounts = {m_relatedReal.front()};
        } else if (n >= 1) {
            // A count of at least 1 means the real list is not empty, so back() has an element.
            // The count looks at the queried phone only, while the record gets the whole list and
            // its last entry as the account.
            r->status = 2;
            r->account = m_realList.back().customerNumber;
            r->password = password;
            r->accounts = m_realList;
        } else {
            r->status = 1;
            // With no real account to offer, the field carries the phone of the related demo
            // account instead of an account number.
            r->account = m_relatedDemo.empty() ? std::string() : m_relatedDemo.front().mobilePhone;
        }
        r->uuid = m_strUuid;
        r->result = result;
        r->errorCode = m_strErrorCode;
        r->errorMessage = m_strErrorMessage;
        r->resultText = std::to_string(result);
        r->postFailText = m_strPostFailText;
    }
    WriteLog(1, u"[realdemo] logic::querydemobyreal acc=%S,status=%d", r->account.c_str(), r->status);
    m_pfnDemoToReal(hReply, std::move(r));
}

// Collects the accounts offered for a bind: the related real account alone with status 0, or else
// the whole real list with status 1.
void logic::QueryBoundForBind(int result, int openReal, const std::string& phone, const std::string& password,
                              HWND hReply) {
    auto r = std::make_unique<RealSwitchResult>();
    {
        std::lock_guard<std::recursive_mutex> lock(m_csData);
        r->situation = GetAccountSituation();
        r->status = m_relatedReal.empty() ? 1 : 0;
        r->accounts = m_relatedReal.empty() ? m_realList : std::vector<CustomerAccount>{m_relatedReal.front()};
        // With a list of three the third is proposed; with an empty one the phone number stands in
        // for the account.
        r->account = r->accounts.empty() ? phone : r->accounts.back().customerNumber;
        r->password = password;
        r->phone = phone;
        r->openReal = openReal;
        r->uuid = m_strUuid;
        r->result = result;
        r->errorCode = m_strErrorCode;
        r->errorMessage = m_strErrorMessage;
        r->resultText = std::to_string(result);
        r->postFailText = m_strPostFailText;
    }
    m_pfnBoundAccounts(hReply, std::move(r));
}

// ---- bind --------------------------------------------------------------------------------------------------------

int logic::BindCustomer(const std::string& customerNumber, const std::string& password, int environment, HWND hReply) {
    // Binds one account to the phone and posts the outcome. The code is 0 for a confirmed bind, -1
    // for no readable reply or a missing confirmation, -2 for a reply without a result object, -3
    // for an outer failure and -5 when the centre named an error.
    const std::string plain = "customerNumber=" + Enc(customerNumber) +
                              "&tradeEnvironment=" + (environment ? "REAL" : "DEMO") + "&password=" + Enc(password) +
                              "&_url=%2Frelated_account%2FbindCustomer&_timestamp=" + NowMillisText();
    std::string reply;
    postrecenterurlparam(plain, reply);
    // A fresh result for every request: nothing of an earlier bind survives into this one.
    auto r = std::make_unique<BindResult>();
    r->isReal = environment ? 1 : 0;
    r->customerNumber = customerNumber;
    r->password = password;
    int code = -1;
    Json::Value root;
    if (ParseObject(reply, root, u"ParseBindReply")) {
        const Json::Value& result = root["result"];
        if (!(root["code"].isString() && root["code"].asString() == "SUCCESS")) {
            code = -3;
        } else if (!result.isObject()) {
            code = -2;
        } else {
            const Json::Value& error = result["error"];
            if (error.isObject()) {
                r->errorCode = Text(error["code"]);
                r->errorMessage = Text(error["message"]);
            }
            // An error object with both texts empty does not count as an error; "ok" then decides.
            if (!r->errorCode.empty() || !r->errorMessage.empty()) {
                code = -5;
            } else {
                const Json::Value& inner = result["result"];
                if (inner.isObject()) {
                    r->matchPassword = Flag(inner["matchPassword"]);
                    r->uuid = Text(inner["uuid"]);
                    r->mobilePhone = Text(inner["mobilePhone"]);
                }
                // Only a JSON true confirms the bind; an absent "ok" or the text "true" gives -1.
                r->status = result["ok"].isBool() && result["ok"].asBool() ? 0 : -1;
                code = r->status;
            }
        }
    }
    WriteLog(1, u"[realdemo] logic::BindCustomer %s result=%d", environment ? u"real" : u"demo", code);
    if (environment) {
        m_bRealBindPending = 1;
        // The code may be negative, so the receiver has to convert the WPARAM back to int before
        // comparing it.
        PostMessageWithPayload(hReply, WM_BIND_REAL_RESULT, static_cast<WPARAM>(code), std::move(r));
    } else {
        PostMessageWithPayload(hReply, WM_BIND_DEMO_RESULT, static_cast<WPARAM>(code), std::move(r));
    }
    return code;
}

// ---- new demo account ----------------------------------------------------------------------------------------------

void logic::newdemoaccount(const std::string& uuid, int companyId, const std::string& login, const std::string& mobile,
                           const std::string& phone, HWND hReply) {
    // Opens a demo account at the company's web service and reports it. Companies differ in the
    // request format and in the reply, so the company number is tested once for the body and again
    // for parsing. The status is 0 for an account with its password, -1 without a usable reply, -2
    // for a refusal and -3 when the account data are missing.
    const std::string url = ReadPhoneAccountKey(u"WebUrl");
    AesContext ctx;
    ctx.m_strKey = GetAesKey(companyId);
    auto aes = [&](const std::string& v) { return AesEncryptToHex(ctx, v.c_str()); };
    std::string body;
    if (companyId == 1) {
        body = "{\"openFrom\":\"wk_st\",\"mobilePrefix\":\"86\",\"relateCustomerUuid\":\"" + aes(uuid) +
               "\",\"mobilePhone\":\"" + aes(phone) + "\"}";
    } else if (companyId == 2) {
        std::string m = mobile;
        // Removes the leading run of the digits 8 and 6, so "8613800000000" becomes "13800000000".
        // A number that starts with 1 stays as it is.
        m.erase(0, m.find_first_not_of("86"));
        // Mid(1) takes off the leading "?", since the parameters travel as the body here and not
        // in an address.
        body = CStringToAnsi(
            BuildWebPageParams(2, AnsiToCString(login), AnsiToCString(m), u"86", AnsiToCString(uuid)).Mid(1));
    } else if (companyId == 8) {
        body = "mobileNo=" + aes(phone) + "&uuid=" + aes(uuid);
    }
    auto r = std::make_unique<NewDemoResult>(); // status -1 until a reply says otherwise
    // No body was built for this company, so nothing is posted; the callback still gets a record,
    // and the caller is not left waiting.
    if (body.empty()) {
        r->errorMessage = "no new demo account for this company";
        WriteLog(1, u"[realdemo] logic::newdemoaccount company %d has no request", companyId);
        m_pfnNewDemo(hReply, std::move(r));
        return;
    }
    WriteLog(1, u"[realdemo] logic::newdemoaccount url=[%S]", url.c_str());
    std::string reply;
    int len = 0;
    const int rc = HttpPostJson(url.c_str(), url.c_str(), body.c_str(), reply, len, TRUE, TRUE, TRUE);
    WriteLog(1, u"[realdemo] logic::newdemoaccount post rc=%d len=%d", rc, static_cast<int>(reply.size()));
    Json::Value root;
    // The post result is tested first, so a failed post is never parsed. Both failures keep the
    // status at -1 and share one message.
    if (rc != 0 || !ParseObject(reply, root, u"newdemoaccount")) {
        r->errorMessage = "parse json error";
        WriteLog(1, u"[realdemo] logic::parsenewdemojson error!");
    } else if (companyId == 2) {
        if (!root["code"].isString()) {
            WriteLog(1, u"[realdemo] logic::parsenewdemojson2 code error2!");
        } else if (root["code"].asString() != "OK") {
            r->status = -2;
            r->errorMessage = Text(root["error"]);
            WriteLog(1, u"[realdemo] logic::parsenewdemojson2 code error!");
        } else {
            // The reply's error text is passed on for an accepted request too, so a filled
            // errorMessage alone does not mean failure; status does.
            r->errorMessage = Text(root["error"]);
            const Json::Value& account = root["account"];
            if (account.isObject() && account["customerNumber"].isString()) {
                r->demoAccount = Text(account["customerNumber"]);
                r->password = Text(account["password"]);
                r->status = 0;
            } else {
                r->status = -3;
                WriteLog(1, u"[realdemo] logic::parsenewdemojson2 account is NOT an OBJ!");
            }
        }
    } else {
        // These replies have one text for both purposes, so code and message get the same value.
        r->errorCode = r->errorMessage = Text(root["msg"]);
        const Json::Value& data = root["data"];
        const Json::Value& context = Member(data, "context");
        if (!(Member(data, "code").isString() && data["code"].asString() == "OK")) {
            r->status = -2;
            WriteLog(1, u"[realdemo] logic::parsenewdemojson code error!");
        } else if (!context.isObject()) {
            r->status = -3;
            WriteLog(1, u"[realdemo] logic::parsenewdemojson account is NOT an OBJ!");
        } else {
            // The number is looked for in "ZEP4" first and then in "customerNumber", which may be
            // a JSON number or a text. An empty "ZEP4" counts as absent.
            const Json::Value& zep4 = context["ZEP4"];
            const Json::Value& number = context["customerNumber"];
            if (zep4.isString() && !zep4.asString().empty())
                r->demoAccount = Text(zep4);
            else if (number.isNumeric())
                r->demoAccount = std::to_string(JsonInt64(number, "customerNumber"));
            else if (number.isString())
                r->demoAccount = Text(number);
            // A number without a password is no use for a login and gives -3, even though
            // demoAccount is then already filled.
            if (!r->demoAccount.empty() && context["password"].isString()) {
                r->password = Text(context["password"]);
                r->status = 0;
            } else {
                r->status = -3;
                WriteLog(1, u"[realdemo] logic::parsenewdemojson account is NOT an OBJ!");
            }
        }
    }
    WriteLog(1, u"[realdemo] logic::newdemoaccount result: status=%d,demoacc=%S,errcode=%S", r->status,
             r->demoAccount.c_str(), r->errorCode.c_str());
    m_pfnNewDemo(hReply, std::move(r));
}

// ---- download ------------------------------------------------------------------------------------------------------

void logic::threaddownload(const std::string& url, int messageId, int queryType, HWND hWnd) {
    // Fetches data by POST: the part of the address after "?" becomes the body. For
    // "site/pages/list?x=1" the address is "site/pages/list", the body "x=1" and the base
    // "site/pages".
    WriteLog(1, u"[realdemo] logic::threaddownload msgid=%d,querytype=%d", messageId, queryType);
    const size_t q = url.find('?');
    const std::string address = url.substr(0, q);
    const std::string body = q == std::string::npos ? std::string() : url.substr(q + 1);
    // Searched after the query is cut off, so a slash within the parameters cannot shift the base.
    // An address without a slash has an empty base.
    const size_t slash = address.rfind('/');
    auto r = std::make_unique<DownloadResult>();
    r->window = hWnd;
    r->messageId = messageId;
    r->queryType = queryType;
    r->base = slash == std::string::npos ? std::string() : address.substr(0, slash);
    std::string reply;
    int len = 0;
    const int rc = HttpPostJson(r->base.c_str(), address.c_str(), body.c_str(), reply, len, TRUE, TRUE, FALSE);
    // A reply above the limit is reported like a failed post, with status 1 and no data; 200
    // stands for success, whatever the server's own status was.
    if (rc == 0 && reply.size() <= kMaxReply) {
        r->status = 200;
        r->data = std::move(reply);
        r->length = static_cast<int>(r->data.size());
    } else {
        r->status = 1;
    }
    if (r->length > 0)
        WriteLog(1, u"[realdemo] logic::threaddownload result length=%d", r->length);
    // The caller chose the message number when it started the download, and queryType in the
    // WPARAM lets one handler tell several downloads apart.
    PostMessageWithPayload(hWnd, static_cast<UINT>(messageId), static_cast<WPARAM>(queryType), std::move(r));
}

// ---- callbacks -----------------------------------------------------------------------------------------------------

int logic::PostPhoneLoginResult(HWND hUserData, std::unique_ptr<PhoneLoginResult> pRecord) {
    // Moves the record into a message, which carries the result from the request thread to the
    // window's own thread. The five functions here differ only in record and message number, and
    // each returns 0 whether or not the message was posted.
    PostMessageWithPayload(hUserData, WM_PHONE_LOGIN_RESULT, 0, std::move(pRecord));
    return 0;
}
int logic::PostDemoToRealResult(HWND hUserData, std::unique_ptr<RealSwitchResult> pRecord) {
    PostMessageWithPayload(hUserData, WM_DEMO_TO_REAL_RESULT, 0, std::move(pRecord));
    return 0;
}
int logic::PostRealToDemoResult(HWND hUserData, std::unique_ptr<DemoSwitchResult> pRecord) {
    PostMessageWithPayload(hUserData, WM_REAL_TO_DEMO_RESULT, 0, std::move(pRecord));
    return 0;
}
int logic::PostNewDemoResult(HWND hUserData, std::unique_ptr<NewDemoResult> pRecord) {
    PostMessageWithPayload(hUserData, WM_NEW_DEMO_RESULT, 0, std::move(pRecord));
    return 0;
}
int logic::PostBoundAccountsResult(HWND hUserData, std::unique_ptr<RealSwitchResult> pRecord) {
    PostMessageWithPayload(hUserData, WM_BOUND_ACCOUNTS_RESULT, 0, std::move(pRecord));
    return 0;
}

// ---- account names -------------------------------------------------------------------------------------------------

bool IsMobileNumber(const CString& text) {
    // A test of the form only: eleven characters with a leading 1, the rest not checked for
    // digits. The length comes first, so text[0] is read only when it exists.
    return text.GetLength() == 11 && text[0] == u'1';
}

bool IsDemoAccountNumber(const CString& text) {
    const int n = text.GetLength();
    // Real numbers have 8 or 9 characters; any other length counts as demo, an empty text
    // included. This also guards the character reads below.
    if (n != 8 && n != 9)
        return true;
    // Among numbers of that length the start decides: "11234567", "31234567" and "71234567" are
    // demo, "21234567" and "12345678" are not.
    return text.Left(2) == u"11" || text[0] == u'3' || text[0] == u'7';
}
