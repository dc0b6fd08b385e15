// libFuzzer target over the ini-file reader and writer. Built and run by fuzz-inputs.sh; not part of the normal
// build or test command.
//
// Each input is an ini file. Every section, key and value is read; then one key is written into the first
// writable section, and every other value must read as before while the written one reads back as written.

#include <map>
#include <utility>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CString path = Utf8ToCString(fuzz::WriteInput("fuzz.ini", data, size));
    std::map<std::pair<CString, CString>, CString> before;
    const std::vector<CString> sections = GetPrivateProfileSectionNames(path);
    for (const CString& section : sections) {
        for (const CString& key : GetPrivateProfileKeyNames(section, path)) {
            before[{section, key}] = GetPrivateProfileString(section, key, u"", path, 4096);
            GetPrivateProfileInt(section, key, -1, path);
        }
    }
    TCHAR small[8];
    GetPrivateProfileString(nullptr, nullptr, u"", small, 8, path);
    if (!sections.empty())
        GetPrivateProfileString(sections.front(), nullptr, u"", small, 8, path);

    // A name holding a lone carriage return is read but cannot be written to (the writer refuses line breaks).
    CString target(u"fuzz");
    for (const CString& section : sections) {
        if (section.FindOneOf(u"\r\n") < 0) {
            target = section;
            break;
        }
    }
    const CString written(u"written \"value\"");
    fuzz::Check(WritePrivateProfileString(target, u"fuzzkey", written, path), "write");
    fuzz::Check(GetPrivateProfileString(target, u"fuzzkey", u"", path, 4096) == written, "written value reads back");
    for (const auto& [name, value] : before) {
        CString folded(name.second);
        folded.MakeLower();
        if (folded == u"fuzzkey")
            continue;
        fuzz::Check(GetPrivateProfileString(name.first, name.second, u"", path, 4096) == value, "other values kept");
    }
    return 0;
}
