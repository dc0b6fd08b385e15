// The account centre of the trading module: the action pages built from the report site, the sign-on ticket and the
// configured addresses, and the menu captions that open something outside the report pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "TradeTestSupport.h"
#include "core/Config.h"
#include "platform/desk/ShellOpener.h"
#include "src/core/ProgramFolderFixture.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"

namespace {

std::vector<std::string> g_opened;

bool RecordOpen(const char* url) {
    g_opened.emplace_back(url);
    return true;
}

constexpr const char* kSite = "https://report.example/rs";
constexpr const char* kHead = "https://report.example/rs/rgsLogin.rgs?lang=zh_CN&platform=ZEP4&pageType=normal"
                              "&token=T%2B1%26x&service=https://report.example/rs";
// The decimal digest of "abc", the account session id of the tests.
constexpr const char* kSessionDigest = "14018015602179172115631240221211";

class AccountCentreTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts();
        m_previousOpener = desk::SetShellOpener(&RecordOpen);
        g_opened.clear();
        CConfig* config = CConfig::GetInstance();
        config->m_bDemo = 1;
        config->m_strReportRedirect = Utf8ToCString(kSite);
        config->m_strWebToken2 = u"T+1&x";
        CTradeData::GetInstance()->SetAccountSessionId(u"abc");
        TradeModule::GetInstance()->m_nLangCode = 2;
    }
    void TearDown() override {
        desk::SetShellOpener(m_previousOpener);
        CConfig* config = CConfig::GetInstance();
        config->m_bDemo = 0;
        config->m_strReportRedirect.Empty();
        config->m_strWebToken2.Empty();
        TradeModule::GetInstance()->m_nLangCode = 2;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    // The environment's [URL] addresses of the actions.
    void WriteUrls(const std::string& deposit) {
        WriteFile("config/qdsvrdemo.ini", "[URL]\nFrontCunkuan=" + deposit +
                                              "\nFrontQukuan=?q=1\nFrontModifyPwd=?p=1\nFrontModifyInfo=?i=1\n"
                                              "FrontIndex=?home=1\nFriend=?f=1\nOnlineService=https://chat.example/"
                                              "live\n");
    }

    desk::ShellOpener m_previousOpener = nullptr;
};

TEST_F(AccountCentreTest, ActionPagesCarryTheEncodedTicketAndTheirConfiguredAddress) {
    struct Case {
        int code;
        const char* deposit; // the configured deposit address
        std::string url;     // after the common head
    } cases[] = {
        {101, "?from=pc", std::string("/fundDepositOnline.do%3Ffrom%3Dpc%26AccountSessionID%3D") + kSessionDigest},
        {101, "", std::string("/fundDepositOnline.do%3FAccountSessionID%3D") + kSessionDigest},
        {201, "", "/fundDrawings.do?q=1"},
        {301, "", "/updatePassWord.do?p=1"},
        {401, "", "/personaInfo.do?i=1"},
        {501, "", "/index.do?home=1"},
        {601, "", "/recommendActivity.do?f=1"},
        {700, "", "/index.do?home=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        WriteUrls(c.deposit);
        g_opened.clear();
        const std::string expected = kHead + c.url;
        EXPECT_EQ(CStringToUtf8(TradeModule::BuildAccountCenterUrl(c.code)), expected);
        EXPECT_EQ(g_opened, std::vector<std::string>{expected});
    }
}

TEST_F(AccountCentreTest, LanguageAndAMissingTicket) {
    WriteUrls("");
    // Traditional Chinese and English users get the traditional pages.
    TradeModule::GetInstance()->m_nLangCode = 1;
    EXPECT_NE(CStringToUtf8(TradeModule::BuildAccountCenterUrl(501)).find("?lang=zh_TW&"), std::string::npos);
    // Without a sign-on ticket the report site itself opens.
    CConfig::GetInstance()->m_strWebToken2.Empty();
    g_opened.clear();
    EXPECT_EQ(CStringToUtf8(TradeModule::BuildAccountCenterUrl(201)), kSite);
    EXPECT_EQ(g_opened, std::vector<std::string>{kSite});
}

// Every caption of the account-centre menus that opens a page signs on for it; the home page (the real
// environment's menu item) answers with 701, the index page.
TEST_F(AccountCentreTest, MenuCaptionsSignOnForTheirPage) {
    struct Case {
        const char16_t* caption;
        int code;
    } cases[] = {
        {u"存款", 100},     {u"取款", 200},     {u"更改密码", 300}, {u"更改个人资料", 400},
        {u"客户中心", 500}, {u"推荐好友", 600}, {u"首页", 700},     {u"在线客服", 0},
        {u"合约细则", 0},   {u"平台演示", 0},   {u"常见问题", 0},   {u"首", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TradeModule::AccountCenterPageCode(c.caption), c.code) << CStringToUtf8(CString(c.caption));
    WriteUrls("");
    EXPECT_EQ(CStringToUtf8(TradeModule::BuildAccountCenterUrl(TradeModule::AccountCenterPageCode(u"首页") + 1)),
              std::string(kHead) + "/index.do?home=1");
}

TEST_F(AccountCentreTest, MenuCaptionsOutsideTheReportPages) {
    WriteUrls("");
    struct Case {
        const char16_t* caption;
        std::vector<std::string> opened;
    } cases[] = {
        {u"在线客服", {"https://chat.example/live"}},
        {u"合约细则", {}},
        {u"常见问题", {}},
        {u"在线", {}},
        // Without a session controller the report pages are absent: the action opens nothing.
        {u"存款", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.caption)));
        g_opened.clear();
        TradeModule::DoAccountCenterMenu(c.caption);
        EXPECT_EQ(g_opened, c.opened);
    }
}

} // namespace
