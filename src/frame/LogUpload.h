#pragma once

// The help menu's log upload (command 40026): the daily logs of the last ten days (at most five files) are packed
// in-process into log/log.zip, with every secret in them replaced by "***", and posted as a multipart form to the
// log service of config/qdclt.ini [log] Url. The packing and the post run on a worker thread under the core
// time-outs; a second command while one runs is ignored with a log line. Nothing is shown to the user: the outcome
// is in the log. The archive is deleted once the service answers "code":"0".

#include <ctime>
#include <string>
#include <vector>

#include "platform/String.h"

// Starts the upload (interface thread). False when one is running already.
bool UploadLogs();
// True while an upload runs (any thread).
bool IsLogUploadRunning();

// The log names to pack, relative to the program folder ("log/2026-3-2.txt", "log/2026-3-2_con.txt"): day by day
// from today back for ten days, each day's log and companion when they exist, stopping after the first day that
// brings the list past three names.
std::vector<std::string> CollectLogNames(std::time_t now);
// The text with the values of password, pwd, token, sid, ticket, param and AccountSessionID replaced by "***", in
// key=value, "key":"value" and key : value forms.
std::string ScrubSecrets(const std::string& text);
// Packs scrubbed copies of the named files (relative to the program folder) into the archive. False when nothing
// could be packed.
bool PackLogArchive(const std::vector<std::string>& names, const std::string& archivePath);

// The reply collected so far and the archive to delete on success.
struct UploadReply {
    std::string text;
    std::string archivePath;
    bool succeeded = false;
};
// Posts the archive with the form fields (calling thread); true when the reply holds "code":"0".
bool PostLogArchive(const std::string& url, const std::string& archivePath, const std::string& phone,
                    const std::string& versionDigits);
// The write callback of the post: appends the piece and, once the whole reply so far holds "code":"0", deletes the
// archive. Returns size x count.
size_t UploadLogReply(char* pData, size_t nSize, size_t nCount, void* pReply);
