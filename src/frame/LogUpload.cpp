/*
 * Uploads run as one background job at a time, guarded by an atomic flag that the starter sets and
 * the worker clears. The starter copies the paths, the address and the user data out of the
 * interface objects, then a detached thread picks the log files, packs scrubbed copies and posts
 * them. The outcome is decided in the post's write callback, which searches the reply for the
 * success text and deletes the archive.
 */
#include "frame/LogUpload.h"

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "core/LogWriter.h"
#include "core/ZipWriter.h"
#include "login/Logic.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace {

constexpr int kDays = 10;
constexpr size_t kEnoughNames = 3; // stop after the day that brings the list past this
constexpr const char* kSuccess = "\"code\":\"0\"";

std::atomic<bool> g_running{false};

// The callers append "log/..." directly to this, so the folder has to end in a separator.
std::string AppDir() {
    return CStringToUtf8(GetAppDir());
}

bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

} // namespace

std::vector<std::string> CollectLogNames(std::time_t now) {
    std::vector<std::string> names;
    const std::string dir = AppDir();
    for (int d = 0; d < kDays; ++d) {
        const std::time_t t = now - static_cast<std::time_t>(d) * 86400;
        std::tm tm{};
        if (!localtime_r(&t, &tm))
            continue;
        // tm_year counts from 1900 and tm_mon from 0, and nothing is zero-padded: 126, 2 and 2
        // give "2026-3-2".
        const std::string day =
            std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_mon + 1) + "-" + std::to_string(tm.tm_mday);
        for (const std::string& name : {"log/" + day + ".txt", "log/" + day + "_con.txt"})
            if (PathFileExists(Utf8ToCString(dir + name)))
                names.push_back(name);
        // Tested after both names of a day, so a pair is not split: two full days give 2, then 4,
        // and the loop ends; counts of 1, 3 and 5 are the longest case.
        if (names.size() > kEnoughNames)
            break;
    }
    return names;
}

std::string ScrubSecrets(const std::string& text) {
    static const std::string keys = "(password|pwd|token|sid|ticket|param|AccountSessionID)";
    static const std::regex pair(keys + "=[^&\\s\"']*", std::regex::icase);
    // The key list is itself a group, so $1 here is everything up to the opening quote and $2 the
    // bare key: "token":"abc" becomes "token":"***".
    static const std::regex quoted("(\"" + keys + "\"\\s*:\\s*\")[^\"]*\"", std::regex::icase);
    static const std::regex spaced("\\b" + keys + "(\\s*:\\s*)([^\\s\",}\\]]+)", std::regex::icase);
    std::string out = std::regex_replace(text, pair, "$1=***");
    out = std::regex_replace(out, quoted, "$1***\"");
    return std::regex_replace(out, spaced, "$1$2***");
}

bool PackLogArchive(const std::vector<std::string>& names, const std::string& archivePath) {
    CZipWriter zip;
    const std::string dir = AppDir();
    for (const std::string& name : names) {
        std::string text;
        if (!ReadAll(dir + name, text)) {
            WriteLog(2, u"log upload: %S cannot be read", name.c_str());
            continue;
        }
        if (!zip.AddEntry(name, ScrubSecrets(text), std::time(nullptr)))
            WriteLog(2, u"log upload: %S cannot be packed", name.c_str());
    }
    // Save runs only with at least one entry, so a run in which each file failed writes no
    // archive.
    return zip.EntryCount() > 0 && zip.Save(archivePath);
}

size_t UploadLogReply(char* pData, size_t nSize, size_t nCount, void* pReply) {
    auto* reply = static_cast<UploadReply*>(pReply);
    reply->text.append(pData, nSize * nCount);
    // The reply can come in pieces and the success text can be cut between two of them, so the
    // search runs over all the text so far. The flag keeps the delete to one time.
    if (!reply->succeeded && reply->text.find(kSuccess) != std::string::npos) {
        reply->succeeded = true;
        DeleteFile(Utf8ToCString(reply->archivePath));
    }
    WriteLog(2, u"******************************  reply of %d bytes", static_cast<int>(reply->text.size()));
    return nSize * nCount;
}

bool PostLogArchive(const std::string& url, const std::string& archivePath, const std::string& phone,
                    const std::string& versionDigits) {
    const std::vector<HttpFormPart> form = {
        {"companyId", "1", "", ""}, {"customerNo", phone, "", ""},         {"deviceType", "wkstglobal", "", ""},
        {"platform", "1", "", ""},  {"appVerCode", versionDigits, "", ""}, {"file", "", archivePath, "log.zip"},
    };
    UploadReply reply;
    reply.archivePath = archivePath;
    const int rc = HttpPostForm(url.c_str(), form, {"Content-Type:multipart/form-data", "Connection:keep-alive"},
                                &UploadLogReply, &reply);
    WriteLog(2, u"******************************  ret = %d, url = %S, des = %S, phone = %S", rc, url.c_str(),
             archivePath.c_str(), phone.c_str());
    // Both are needed: a transfer that fails after the success text arrived gives false, though
    // the callback has asked for the archive's deletion by then.
    return rc == 0 && reply.succeeded;
}

bool UploadLogs() {
    // exchange sets the flag and returns its old value in one step, so of two simultaneous calls
    // only one gets false and starts a worker.
    if (g_running.exchange(true)) {
        WriteLog(1, u"log upload: one is running, the command is ignored");
        return false;
    }
    // What the worker needs of the interface thread's state, read here.
    const std::string archive = AppDir() + "log/log.zip";
    const std::string base =
        CStringToUtf8(GetPrivateProfileString(u"log", u"Url", u"", GetAppDir() + u"config/qdclt.ini").Left(259));
    const std::string phone = CStringToAnsi(logic::GetInstance()->GetPhone());
    const std::string version = CStringToAnsi(CConfig::GetInstance()->GetVersionDigits());
    // The captures are copies because the detached thread outlives this call.
    std::thread([archive, base, phone, version] {
        DeleteFile(Utf8ToCString(archive));
        const std::vector<std::string> names = CollectLogNames(std::time(nullptr));
        if (names.empty() || !PackLogArchive(names, archive))
            WriteLog(1, u"log upload: no log file to send, nothing is posted");
        else
            PostLogArchive(base + "/public/app/uploadLog", archive, phone, version);
        g_running = false;
    }).detach();
    return true;
}

bool IsLogUploadRunning() {
    return g_running.load();
}
