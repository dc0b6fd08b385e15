#include "web/WebPageDlg.h"

#include <json/json.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "web/WebText.h"

namespace {

constexpr const char16_t* kReplyFile = u"config/MsgVersion.txt";
constexpr const char16_t* kPageFile = u"updateInfo.html";
constexpr const char* kSuccessPrefix = "{\"code\":\"success\""; // the first 17 characters
constexpr size_t kMaxReply = 1024 * 1024;

CString MemberText(const Json::Value& data, const char* key) {
    const Json::Value& v = data[key];
    return v.isString() ? Utf8ToCString(v.asString()) : CString();
}

} // namespace

void CWebPageDlg::RequestVersionInfo(HWND hWnd) {
    CString base, companyId;
    CConfig::GetInstance()->GetNewsRedirect(base, companyId);
    CString url;
    url.Format(u"%s/queryVersion?plat_type_key=%s&company_id=%s", base.GetString(), u"wkst2", companyId.GetString());
    const CString file = GetAppDir() + kReplyFile;
    if (!m_pDownloadJob)
        m_pDownloadJob = std::make_unique<DownloadJob>();
    if (url.Left(7) == u"http://")
        m_pDownloadJob->StartGetToFile(url, file, WEB_REQUEST_VERSION, hWnd);
    else
        m_pDownloadJob->StartPostToFile(url, file, WEB_REQUEST_VERSION, 1, hWnd);
}

BOOL CWebPageDlg::ParseVersionReply(int nType, CString* version, CString* comment, CString* url, int* isForce) {
    *isForce = 0;
    if (nType != WEB_REQUEST_VERSION)
        return FALSE;
    const CString file = GetAppDir() + kReplyFile;
    const std::string path = CStringToUtf8(file);
    if (!PathFileExists(file))
        return FALSE;
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    DeleteFile(file); // deleted whenever it exists, also when it could not be read
    if (text.size() > kMaxReply || text.compare(0, std::strlen(kSuccessPrefix), kSuccessPrefix) != 0) {
        WriteLog(1, u"version reply refused (%d bytes)", static_cast<int>(text.size()));
        return FALSE;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject() ||
        !root["data"].isObject()) {
        WriteLog(1, u"version reply is not usable JSON");
        return FALSE;
    }
    const Json::Value& data = root["data"];
    const std::string force = data["isForce"].isString() ? data["isForce"].asString() : std::string();
    if (!force.empty())
        *isForce = std::atoi(force.c_str());
    *version = MemberText(data, "version");
    *url = MemberText(data, "url");
    CString page = HtmlEscape(MemberText(data, "comment"));
    page.Replace(u"\r\n", u"<p/>");
    WriteUpdateInfoHtml(GetAppDir() + kPageFile, HtmlEscape(*version), page);
    *comment = kPageFile;
    return TRUE;
}

void CWebPageDlg::WriteUpdateInfoHtml(const CString& strPath, const CString& strVersion, const CString& strComment) {
    static const char16_t* const kHead[] = {
        u"<html xmlns:v=\"urn:schemas-microsoft-com:vml\"",
        u"xmlns:o=\"urn:schemas-microsoft-com:office:office\"",
        u"xmlns:w=\"urn:schemas-microsoft-com:office:word\"",
        u"xmlns=\"http://www.w3.org/TR/REC-html40\">",
        u"<head>",
        u"<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">",
        u"<meta name=ProgId content=Word.Document>",
        u"<meta name=Generator content=\"Microsoft Word 11\">",
        u"<meta name=Originator content=\"Microsoft Word 11\">",
        u"<link rel=File-List href=\"readme_cn.files/filelist.xml\">",
        u"<title>无标题文档</title>",
        u"<style>",
        u"<!--",
        u"body { scrollbar-face-color: #cfb35d; scrollbar-highlight-color: #cfb35d; scrollbar-shadow-color: #cfb35d;",
        u"  scrollbar-base-color: #cfb35d; scrollbar-3dlight-color: #e7cd7c; scrollbar-track-color: #e7cd7c;",
        u"  scrollbar-darkshadow-color: #e7cd7c; scrollbar-arrow-color: #000000; overflow: auto; }",
        u"body { -moz-user-select: none; user-select: none; }",
        u"@font-face { font-family: 宋体; panose-1: 2 1 6 0 3 1 1 1 1 1; mso-font-charset: 134; }",
        u"@font-face { font-family: \"@宋体\"; panose-1: 2 1 6 0 3 1 1 1 1 1; mso-font-charset: 134; }",
        u"p.MsoNormal, li.MsoNormal, div.MsoNormal { font-size: 12.0pt; font-family: 宋体; }",
        u"p { margin: 3.75pt; font-size: 9.0pt; font-family: 宋体; color: #74581C; }",
        u"@page Section1 { size: 595.3pt 841.10pt; margin: 72.0pt 90.0pt 72.0pt 90.0pt; }",
        u"div.Section1 { page: Section1; }",
        u"-->",
        u"</style>",
        u"</head>",
        u"<body bgcolor=\"#FFF5D9\" lang=ZH-CN style='tab-interval:21.0pt' oncontextmenu=\"return false\">",
        u"<div class=Section1>",
    };
    CString page;
    for (const char16_t* line : kHead)
        page += CString(line) + u"\r\n";
    page += u"<p>版本号：<span lang=EN-US>\r\n" + strVersion + u"</span></p>\r\n";
    page += u"<p><span lang=EN-US>-------------------------------------------------</span></p>\r\n<p>";
    page += strComment + u"<o:p></o:p></span></p>\r\n</div>\r\n</body>\r\n</html>\r\n";
    int length = 0;
    const std::unique_ptr<char[]> bytes = WideToUtf8(page, &length);
    std::ofstream out(CStringToUtf8(strPath), std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.get(), length);
}

std::unique_ptr<char[]> CWebPageDlg::WideToUtf8(const CString& text, int* pLength) {
    const std::string utf8 = CStringToUtf8(text);
    auto out = std::make_unique<char[]>(utf8.size() + 1);
    std::memcpy(out.get(), utf8.c_str(), utf8.size() + 1);
    if (pLength)
        *pLength = static_cast<int>(utf8.size());
    return out;
}
