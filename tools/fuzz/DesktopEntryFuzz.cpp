// libFuzzer target over the desktop-entry reader and the Exec-line rules. Built and run by fuzz-inputs.sh; not
// part of the normal build or test command.
//
// Each input is read as a desktop-entry file; the keys read are written again and must read back the same. The
// input is also taken as an Exec value, and (up to its first zero) as a program path that must survive
// MakeExecLine and ParseExecProgram unchanged.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "core/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteInput("fuzz.desktop", data, size);
    std::map<std::string, std::string> keys;
    if (ReadDesktopEntry(path, keys)) {
        std::string program;
        ReadDesktopEntryProgram(path, program);
        const std::vector<std::pair<std::string, std::string>> ordered(keys.begin(), keys.end());
        const std::string copy = fuzz::ScratchDir() + "/copy.desktop";
        if (WriteDesktopEntry(copy, ordered)) {
            std::map<std::string, std::string> again;
            fuzz::Check(ReadDesktopEntry(copy, again) && again == keys, "written keys read back the same");
        }
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string program;
    ParseExecProgram(text, program);
    const std::string plain = text.substr(0, text.find('\0'));
    if (!plain.empty() && plain.find_first_of("\r\n") == std::string::npos) {
        std::string back;
        fuzz::Check(ParseExecProgram(MakeExecLine(plain, "%u"), back) && back == plain, "program path round trip");
    }
    return 0;
}
