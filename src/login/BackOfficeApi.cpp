#include "login/BackOfficeApi.h"

#include <json/json.h>

#include <memory>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"

namespace {

// Parses a reply; false for anything but a JSON object whose "code" is exactly "OK".
bool ParseReply(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
        return false;
    const Json::Value& code = root["code"];
    return code.isString() && code.asString() == "OK";
}

std::string JsonText(const std::string& ansi) {
    // Values go into the body as JSON strings, so quotes and backslashes in them cannot change its shape.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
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
    m_strRealBaseAddr = CStringToAnsi(GetPrivateProfileString(u"BOAddr", u"BOBaseAddr", u"", file));
    m_strDemoBaseAddr = CStringToAnsi(GetPrivateProfileString(u"BOAddr", u"DemoBOBaseAddr", u"", file));
}

std::string CBackOfficeApi::BaseAddr() const {
    return CConfig::GetInstance()->m_bDemo ? m_strDemoBaseAddr : m_strRealBaseAddr;
}

void CBackOfficeApi::Login(const std::string& user, const std::string& password, int kind) {
    std::string body;
    if (kind == 0)
        body = "{\"username\":" + JsonText(user) + ",\"mobilePrefix\":\"86\",\"password\":" + JsonText(password) + "}";
    else if (kind == 1)
        body = "{\"username\":" + JsonText(user) + ",\"password\":" + JsonText(password) + "}";
    const std::string url = BaseAddr() + "/v2/user/login";
    std::string reply;
    int len = 0;
    if (HttpPostWithToken(nullptr, url.c_str(), body.c_str(), reply, len, TRUE, TRUE, TRUE, TRUE) != 0)
        return;
    Json::Value root;
    if (ParseReply(reply, root) && root["data"].isObject() && root["data"]["token"].isString())
        m_strToken = root["data"]["token"].asString();
}

bool CBackOfficeApi::ListSelfChoose(std::vector<int>& codes) {
    const std::string url = BaseAddr() + "/v2/customer/listSelfChoose";
    std::string reply = m_strToken; // sent as the token header
    int len = 0;
    m_bListLoaded = false;
    if (HttpPostWithToken(nullptr, url.c_str(), "", reply, len, TRUE, TRUE, TRUE, FALSE) != 0)
        return false;
    Json::Value root;
    if (!ParseReply(reply, root))
        return false;
    const Json::Value& data = root["data"];
    if (data.isArray()) {
        for (const Json::Value& v : data) {
            if (v.isInt())
                codes.push_back(v.asInt());
        }
    }
    m_bListLoaded = true;
    return true;
}
