// libFuzzer target over the readers of the configuration blobs of the local database. Built and run by
// fuzz-inputs.sh; not part of the normal build or test command.
//
// The first byte chooses the blob (fonts, integer settings, text slots, database version, period order, a column
// layout, hot-key records, a colour scheme); the rest is stored as that blob of a user's database, which the
// configuration then reads as it does after a login (and, for the lists it rewrites, saves and reads again), texts
// refreshed.

#include <iterator>
#include <vector>

#include "FuzzSupport.h"
#include "app/CoreHooksSetup.h"
#include "core/Config.h"
#include "localdb/RudevaVidov.h"
#include "platform/Encoding.h"

namespace {

constexpr int kBlobTypes[] = {3, 4, 5, 105, 106, 108, 109, 110, 111, 112, 113, 101, 2};

CConfig* OpenConfig() {
    static const bool opened = [] {
        InstallCoreHooks(); // as the application does: the column layouts reach the column catalogue
        CRudevaVidov::SetBaseDir(Utf8ToCString(fuzz::ScratchDir() + "/db"));
        fuzz::Check(CRudevaVidov::GetInstance()->OpenDb(u"6001"), "database opened");
        CConfig::DeleteInstance();
        CConfig::GetInstance()->SetLoginAccount(u"6001", u"", 0);
        return true;
    }();
    (void)opened;
    return CConfig::GetInstance();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 65536)
        return 0;
    CConfig* config = OpenConfig();
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    const int type = kBlobTypes[data[0] % std::size(kBlobTypes)];
    const std::uint8_t* blob = data + 1;
    const int blobSize = static_cast<int>(size - 1);
    if (type == 2) {
        CString name = u"fuzz";
        name.AppendChar(static_cast<char16_t>(u'a' + data[0] % 3));
        fuzz::Check(db->SavUserLayoutBlobInfo(type, name, data[0] & 7, 0, blob, blobSize), "layout blob saved");
        config->LoadUserLayouts();
        return 0;
    }
    fuzz::Check(db->SavUserConfigParamBlobInfo(type, blob, blobSize), "blob saved");
    switch (type) {
    case 3:
        config->LoadUserFonts();
        break;
    case 4:
        config->LoadIntSettings();
        break;
    case 5:
        config->LoadStringSlots();
        config->SaveStringSlots();
        config->LoadStringSlots();
        break;
    case 105:
        config->CheckUserDbVersion();
        break;
    case 106:
        config->LoadPeriodOrder();
        config->SavePeriodOrder();
        config->LoadPeriodOrder();
        break;
    case 101:
        config->LoadHotKeys();
        config->SaveHotKeys();
        config->LoadHotKeys();
        break;
    default:
        config->LoadColumnLayouts(type);
        break;
    }
    config->RefreshTexts();
    return 0;
}
