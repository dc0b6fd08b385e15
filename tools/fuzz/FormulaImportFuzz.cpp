// libFuzzer target over the indicator store's readers. Built and run by fuzz-formula-store.sh; not part of the
// normal build or test command.
//
// Each input is written as a file and read three ways: imported as an export file (without asking), read as a
// store file, and loaded as a user's formular.dat. Any crash, sanitizer report or hang is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "formula/FormulaStore.h"
#include "formula/FormulaText.h"
#include "platform/Encoding.h"

namespace {

int Silent(const CString&, UINT) {
    return 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        const std::string d = std::filesystem::temp_directory_path().string() + "/formula-store-fuzz-" +
                              std::to_string(static_cast<long>(getpid()));
        std::filesystem::create_directories(d + "/UserData/u");
        return d;
    }();
    SetFormulaMessageBoxHook(&Silent);
    const std::string file = dir + "/UserData/u/formular.dat";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const CString path = Utf8ToCString(file);
    CFormulaList imported;
    ImportFormulasAsk(path, TRUE, FALSE, imported, nullptr);
    CFormulaList read;
    ReadFormulaFile(path, read);
    FormulaStorePaths paths;
    paths.strProgramDir = Utf8ToCString(dir + "/");
    paths.strUser = u"u";
    CFormulaList loaded;
    LoadSaveFormulas(TRUE, loaded, paths);
    return 0;
}
