// The report window's sign-on across an account switch, against the demo platform: the previous account's web login
// is held back by the platform until the switch has signed on again for the new account; its late reply is dropped,
// so neither the previous account's web session nor its report comes back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Config.h"
#include "platform/Encoding.h"
#include "support/DemoWebFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/WebLogFile.h"
#include "textres/TextRes.h"
#include "tradedata/TradeData.h"
#include "web/DlgReportHtml.h"

namespace {

class ReportSignOnChainTest : public DemoWebFixture {
protected:
    void SetUp() override {
        DemoWebFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWebService());
        UseDemoAccount();
        ShareProgramFolder("htmlpage");
        ShareProgramFolder("lang");
        CTextRes::GetInstance()->SetLangType(0);
        ASSERT_TRUE(dlg.Create(CDlgReportHtml::IDD, nullptr));
    }
    void TearDown() override {
        dlg.DestroyWindow();
        DemoWebFixture::TearDown();
    }

    void HoldLogins(int delayMs) {
        Json::Value fault;
        fault["path"] = "/news/demo/loginApi";
        fault["fault"] = delayMs ? "delay" : "none";
        if (delayMs)
            fault["delay_ms"] = delayMs;
        ASSERT_TRUE(server.Hook("web_fault", fault)["ok"].asBool());
    }
    // Whether the platform's log says a reply of the path is being held.
    bool PlatformHolds() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(server.DataDir() / "log", ec)) {
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find("loginApi: test fault delay") != std::string::npos)
                return true;
        }
        return false;
    }
    std::string PageText() {
        CString text = u"?";
        dlg.m_htmlView.ExecScript(u"document.body ? document.body.innerText : ''", [&](const CString& t) { text = t; });
        EXPECT_TRUE(PumpUntil([&] { return text != u"?"; }, 20000));
        return CStringToUtf8(text);
    }

    CDlgReportHtml dlg;
};

TEST_F(ReportSignOnChainTest, AnAccountSwitchDropsThePreviousAccountsSignOn) {
    WebLogFile log;
    // The first account's web login reaches the platform, which holds its reply back.
    ASSERT_NO_FATAL_FAILURE(HoldLogins(3000));
    dlg.ShowPage(0);
    ASSERT_TRUE(PumpUntil([&] { return PlatformHolds(); }, 20000));
    ASSERT_NO_FATAL_FAILURE(HoldLogins(0));

    // The account switch: the store has the other account; the session controller's web reset forgets the report
    // and signs on again at once.
    CTradeData::GetInstance()->SetLoginName(u"31000002");
    CTradeData::GetInstance()->SetLoginPassword(u"demo0002");
    dlg.ResetReport();
    dlg.WebLogin(0);
    ASSERT_TRUE(PumpUntil([&] { return dlg.m_bReportShown == 1; }, 20000));
    const CString sid = CConfig::GetInstance()->GetWebSid();
    const CString ticket = CConfig::GetInstance()->GetWebToken2();
    ASSERT_FALSE(sid.IsEmpty());

    // The held reply of the first account arrives afterwards and changes nothing.
    ASSERT_TRUE(PumpUntil([&] { return log.Text().find("reply of an earlier sign-on") != std::string::npos; }, 20000));
    PumpFor(1500); // time for any step it could have started
    EXPECT_EQ(CConfig::GetInstance()->GetWebSid(), sid);
    EXPECT_EQ(CConfig::GetInstance()->GetWebToken2(), ticket);
    ASSERT_TRUE(PumpUntil([&] { return dlg.m_htmlView.IsDocumentComplete(); }, 20000));
    const std::string page = PageText();
    EXPECT_NE(page.find("31000002"), std::string::npos) << page;
    EXPECT_EQ(page.find("31000001"), std::string::npos) << page;
    // No reply file of either chain stays behind.
    for (const auto& entry : std::filesystem::directory_iterator(Path("config")))
        EXPECT_EQ(entry.path().filename().string().rfind("redirect", 0), std::string::npos) << entry.path();
}

} // namespace
