#pragma once

// The web sign-on against a demo platform of the test's own. UseDemoAccount() makes account 31000001 of company 1's
// demo environment the trade login; StartWebService() starts the platform and points the program's sign-on at its
// web service: the platform's public key where the program looks for it, the phone account's login name in
// qdclt.ini, and the news and report redirects. TearDown puts the configuration back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "core/Config.h"
#include "platform/Encoding.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/DemoServer.h"
#include "tradedata/TradeData.h"

class DemoWebFixture : public ProgramFolderFixture {
protected:
    DemoWebFixture() = default;
    explicit DemoWebFixture(DemoServer::Options options) : server(std::move(options)) {}

    void TearDown() override {
        CConfig* config = CConfig::GetInstance();
        config->m_bDemo = 0;
        config->m_strNewsRedirect.Empty();
        config->m_strReportRedirect.Empty();
        config->SetWebSession(CString(), 0, 0);
        config->m_strWebToken.Empty();
        config->m_strWebToken2.Empty();
        ProgramFolderFixture::TearDown(); // removes the key too
    }

    static void UseDemoAccount() {
        CConfig* config = CConfig::GetInstance();
        config->m_bDemo = 1;
        config->m_strCompanyId = u"1";
        CTradeData::GetInstance()->SetLoginName(u"31000001");
        CTradeData::GetInstance()->SetLoginPassword(u"demo0001");
    }

    // clientIniLines: further lines of qdclt.ini, after its phone account section.
    void StartWebService(const std::string& clientIniLines = "") {
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        std::filesystem::copy_file(std::string(TESSERA_APP_DIR) + "/public.pem", Path("tessera-demo.pem"),
                                   std::filesystem::copy_options::overwrite_existing);
        WriteFile("config/qdclt.ini", "[PhoneAccount]\nLoginName=tessera-demo\n" + clientIniLines);
        web = "http://127.0.0.1:" + std::to_string(server.Port("web"));
        CConfig* config = CConfig::GetInstance();
        config->m_strNewsRedirect = Utf8ToCString(web + "/news/demo");
        config->m_strReportRedirect = Utf8ToCString(web + "/report/demo");
    }

    DemoServer server;
    std::string web; // the web service's address, "http://127.0.0.1:<port>"
};
