// libFuzzer target over the readers of the replies the login and the web services' client read: the account
// centre's customer query (with the evaluation of the accounts it lists), the account server's advertisement list,
// the web login and single-sign-on replies and the message service's version reply. Built and run by
// fuzz-inputs.sh; not part of the normal build or test command.
//
// Whatever the text, every reader returns (no exception, no crash), and what a reader takes holds its promises:
// an advertisement only with a web picture address, a web login only from a "success" reply.

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "core/AppDir.h"
#include "login/AdPictureFetch.h"
#include "login/Logic.h"
#include "platform/Encoding.h"
#include "web/WebLogin.h"
#include "web/WebPageDlg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    logic* l = logic::GetInstance();
    {
        std::lock_guard<std::recursive_mutex> lock(l->m_csData);
        l->m_relatedReal.clear();
        l->m_relatedDemo.clear();
        l->m_realList.clear();
        l->m_demoList.clear();
    }
    static const std::set<int> kResults = {-1, 0, 1, 2, 5};
    fuzz::Check(kResults.count(l->parsephoneaccountjson(text)) == 1, "the customer query's result is a known one");
    const int situation = l->GetAccountSituation();
    fuzz::Check(situation >= SITUATION_NONE && situation <= SITUATION_RELATED_BOTH_MANY_DEMO,
                "the accounts' situation is a known one");
    l->CountRealAccountsOfPhone();

    AdEntry ad;
    if (ParseAdList(text, kLoginAdPosition, ad))
        fuzz::Check(ad.strPicture.Left(7) == u"http://" || ad.strPicture.Left(8) == u"https://",
                    "an advertisement is taken only with a web picture address");

    const WebLoginReply login = ParseWebLoginReply(text);
    fuzz::Check(!login.success || text.find("\"code\":\"success\"") != std::string::npos,
                "a web login succeeds only with a success reply");
    ParseSsoTicket(text);

    // The version reply is read from its file in the program folder, which the reader deletes.
    static const std::string replyFile = CStringToUtf8(GetAppDir()) + "config/MsgVersion.txt";
    std::filesystem::create_directories(std::filesystem::path(replyFile).parent_path());
    if (FILE* f = std::fopen(replyFile.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CString version, comment, url;
    int force = 0;
    CWebPageDlg::ParseVersionReply(WEB_REQUEST_VERSION, &version, &comment, &url, &force);
    return 0;
}
