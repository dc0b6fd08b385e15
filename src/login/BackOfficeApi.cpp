/*
 * Sends JSON requests to the back office and keeps, per product, the latest day of a deal that
 * counts for the daily task. LoadAddresses has to run before the requests, because BaseAddr picks
 * one of the two loaded addresses anew for each. Login stores the token that PostWithToken sends
 * with the later calls. On the deal side TaskKeyOf turns a deal into a product id and a day, which
 * CountTradeForTask and FinishDailyTask enter in the same map; SaveIntegralTask writes that map to
 * the ini file.
 */
#include "login/BackOfficeApi.h"

#include <json/json.h>

#include <ctime>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "core/JsonNumber.h"
#include "core/JsonReply.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "session/TradeRecords.h"
#include "tradedata/TradeData.h"

namespace {

constexpr size_t kMaxReply = 1024 * 1024;
constexpr int kTaskMaxEntries = 2; // a new product is reported while the map holds at most this many
constexpr std::uint8_t kReasonClientDeal = 1;

// Parses a reply; false for anything but a JSON object (of at most 1 MiB) whose "code" is exactly "OK".
bool ParseReply(const std::string& text, Json::Value& root) {
    if (text.size() > kMaxReply)
        return false;
    if (!ParseJsonObject(text, root, u"back office"))
        return false;
    // A missing code reads as null, which is not a string, so such a reply is refused too.
    const Json::Value& code = root["code"];
    return code.isString() && code.asString() == "OK";
}

std::string JsonText(const std::string& ansi) {
    // Values go into the body as JSON strings, so quotes and backslashes in them cannot change its shape.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    // Bytes above the ASCII range are written as they are instead of as escape sequences.
    builder["emitUTF8"] = true;
    return Json::writeString(builder, Json::Value(ansi));
}

} // namespace

CBackOfficeApi* CBackOfficeApi::GetInstance() {
    static CBackOfficeApi* s_instance = new CBackOfficeApi(); // lives until the process ends
    return s_instance;
}

void CBackOfficeApi::LoadAddresses() {
    const CString file = GetAppDir() + u"config/qdclt.ini";
    m_strRealBaseAddr = CStringToAnsi(GetPrivateProfileString(u"BOAddr", u"BOBaseAddr", u"", file).Left(259));
    m_strDemoBaseAddr = CStringToAnsi(GetPrivateProfileString(u"BOAddr", u"DemoBOBaseAddr", u"", file).Left(259));
}

std::string CBackOfficeApi::BaseAddr() const {
    return CConfig::GetInstance()->m_bDemo ? m_strDemoBaseAddr : m_strRealBaseAddr;
}

std::string CBackOfficeApi::GetToken() const {
    std::lock_guard<std::mutex> lock(m_csToken);
    return m_strToken;
}

// Kind 0 sends a fixed mobile prefix with the name, kind 1 does not. A failed request or a refused
// reply leaves the earlier token in place and tells the caller nothing.
void CBackOfficeApi::Login(const std::string& user, const std::string& password, int kind) {
    std::string body;
    if (kind == 0)
        body = "{\"username\":" + JsonText(user) + ",\"mobilePrefix\":\"86\",\"password\":" + JsonText(password) + "}";
    else if (kind == 1)
        body = "{\"username\":" + JsonText(user) + ",\"password\":" + JsonText(password) + "}";
    const std::string base = BaseAddr();
    const std::string url = base + "/v2/user/login";
    std::string reply;
    int len = 0;
    if (HttpPostWithToken(base.c_str(), url.c_str(), body.c_str(), reply, len, TRUE, TRUE, TRUE, TRUE) != 0)
        return;
    Json::Value root;
    if (ParseReply(reply, root) && root["data"].isObject() && root["data"]["token"].isString()) {
        // The lock is taken only after the request returned, so GetToken does not wait for the
        // network.
        std::lock_guard<std::mutex> lock(m_csToken);
        m_strToken = root["data"]["token"].asString();
    }
}

// rootOut must point to a Json::Value, as the cast is unchecked. A true result means that the
// request went through and the reply's code was accepted.
bool CBackOfficeApi::PostWithToken(const char* path, const std::string& body, void* rootOut) {
    const std::string base = BaseAddr();
    const std::string url = base + path;
    // One string carries the token in and the reply out, so each call needs a fresh copy of the
    // token.
    std::string reply = GetToken(); // sent as the token header
    int len = 0;
    if (HttpPostWithToken(base.c_str(), url.c_str(), body.c_str(), reply, len, TRUE, TRUE, TRUE, FALSE) != 0)
        return false;
    return ParseReply(reply, *static_cast<Json::Value*>(rootOut));
}

// Codes are appended to the vector without clearing it, so a caller that wants just this list
// passes an empty one. m_bListLoaded stays false after a failure; an accepted reply whose data is
// no array counts as a loaded list without codes.
bool CBackOfficeApi::ListSelfChoose(std::vector<int>& codes) {
    m_bListLoaded = false;
    Json::Value root;
    if (!PostWithToken("/v2/customer/listSelfChoose", "", &root))
        return false;
    const Json::Value& data = root["data"];
    if (data.isArray()) {
        for (const Json::Value& v : data) {
            if (v.isNumeric())
                codes.push_back(JsonInt(v, "listSelfChoose code"));
        }
    }
    m_bListLoaded = true;
    return true;
}

bool CBackOfficeApi::AddSelfChoose(int symbolId) {
    Json::Value root;
    return PostWithToken("/v2/customer/addSelfChoose", "{\"symbolId\":\"" + std::to_string(symbolId) + "\"}", &root);
}

bool CBackOfficeApi::DeleteSelfChoose(const std::string& ids) {
    Json::Value root;
    return PostWithToken("/v2/customer/deleteSelfChoose", "{\"symbolIds\":" + JsonText(ids) + "}", &root);
}

bool CBackOfficeApi::SortSelfChoose(const std::string& ids) {
    Json::Value root;
    return PostWithToken("/v2/customer/sortSelfChoose", "{\"symbolIds\":" + JsonText(ids) + "}", &root);
}

// The day is set before the product is looked up, so a false result can still come with a valid
// day; CountTradeForTask relies on this order.
bool CBackOfficeApi::TaskKeyOf(const ZEP4_DATA_DEAL& deal, std::int32_t& key, std::int32_t& day) const {
    if (CConfig::GetInstance()->m_bDemo || deal.Reason != kReasonClientDeal)
        return false;
    const std::time_t t = static_cast<std::time_t>(deal.dealtime);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return false;
    // The day is the UTC calendar day packed into one integer, so a later day is always the larger
    // number: tm_year 100, tm_mon 1 and tm_mday 9 give 20000209.
    day = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    const TradeProduct* product = CTradeData::GetInstance()->FindProductByNameW(deal.Symbol);
    if (!product || !product->pSymbol)
        return false;
    key = static_cast<std::int32_t>(product->pSymbol->id);
    return true;
}

void CBackOfficeApi::CountTradeForTask(const ZEP4_DATA_DEAL& deal) {
    std::int32_t key = 0, day = 0;
    const bool known = TaskKeyOf(deal, key, day); // the day is set also for an unknown product
    if (day == 0)
        return; // demo environment or a deal of another reason
    // A deal of an unknown product also moves the latest day on, and with it the limit
    // PruneTaskRecords uses.
    if (day > m_nLatestDealDay)
        m_nLatestDealDay = day;
    if (!known)
        return;
    // The map keeps the newest day of each product, so an older deal that arrives late does not
    // set it back.
    const auto it = m_mapTask.find(key);
    if (it == m_mapTask.end() || it->second < day)
        m_mapTask[key] = day;
}

// Entries of the latest deal day stay and earlier ones go. Only the map changes here; the ini file
// keeps its text until SaveIntegralTask runs.
void CBackOfficeApi::PruneTaskRecords() {
    std::erase_if(m_mapTask, [this](const auto& entry) { return entry.second < m_nLatestDealDay; });
}

void CBackOfficeApi::FinishDailyTask(const ZEP4_DATA_DEAL& deal) {
    std::int32_t key = 0, day = 0;
    if (!TaskKeyOf(deal, key, day))
        return;
    // With 0, 1 or 2 entries a new product is reported, with 3 none is. A product already in the
    // map is skipped whatever its day, so a deal that CountTradeForTask has already entered is not
    // reported here.
    if (m_mapTask.size() > static_cast<size_t>(kTaskMaxEntries) || m_mapTask.count(key))
        return;
    Json::Value root;
    if (!PostWithToken("/v2/score/task/everyday/finished", "{\"taskId\":62,\"step\":1}", &root))
        return;
    // The product is entered and saved only after the server accepted the report; after a failure
    // a later deal can try again.
    m_mapTask[key] = day;
    SaveIntegralTask();
}

// Writes the whole map as one value, key and day joined by a semicolon and entries by a bar, as in
// 7;20000209|12;20000209.
void CBackOfficeApi::SaveIntegralTask() {
    std::string text;
    for (const auto& [key, day] : m_mapTask) {
        if (!text.empty())
            text += '|';
        text += std::to_string(key) + ";" + std::to_string(day);
    }
    WritePrivateProfileString(u"BOAddr", u"IntegralTask", AnsiToCString(text), GetAppDir() + u"config/qdclt.ini");
}
