/*
 * Runs the load that follows a login against a loopback back office and checks what it leaves in
 * the shared objects: watch list blocks, hot keys, periods and name mode. Each test starts a
 * server with one fixed reply before it calls LoadAll, because the address and token have to be in
 * place by then.
 */
#include <gtest/gtest.h>

#include "LocalDbFixture.h"
#include "LocalHttpServer.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "login/BackOfficeApi.h"
#include "marketdata/Data.h"

namespace {

// The per-user load after a login, with the back office on a loopback server.
class ConfigLoadAllTest : public LocalDbFixture {
protected:
    // The handler holds its own copy of the reply because it runs after this function has
    // returned. On a second call the new server is built before the old one is destroyed, so its
    // port can differ; the file is rewritten first and LoadAddresses reads it afterwards.
    void StartBackOffice(const std::string& reply) {
        m_server = std::make_unique<CLocalHttpServer>(
            [reply](const RecordedRequest&, CHttpConnection& c) { c.Reply(200, reply, "Content-Type: application/json\r\n"); });
        WriteFile("config/qdclt.ini", "[BOAddr]\nBOBaseAddr=" + m_server->Url("/bo") + "\nDemoBOBaseAddr=" +
                                          m_server->Url("/bo-demo") + "\n");
        CBackOfficeApi::GetInstance()->LoadAddresses();
        CBackOfficeApi::GetInstance()->m_strToken = "tok";
    }
    std::unique_ptr<CLocalHttpServer> m_server;
};

} // namespace

TEST_F(ConfigLoadAllTest, WatchListComesFromTheBackOffice) {
    StartBackOffice(R"({"code":"OK","msg":"","data":[101,102,103]})");
    CConfig* c = CConfig::GetInstance();
    c->SetEnvironment(true);
    EXPECT_EQ(c->LoadAll(), 1);
    CZiXuan& watch = CData::GetInstance()->m_zixuan;
    EXPECT_EQ(watch.GetBlockSize(ZIXUAN_WATCH_BLOCK), 3);
    EXPECT_EQ(watch.GetCodeAt(ZIXUAN_WATCH_BLOCK, 2), 103);
    EXPECT_EQ(watch.GetBlockSize(ZIXUAN_HELD_BLOCK), 0);
    const std::vector<RecordedRequest> requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // SetEnvironment(true) selects the demo base address, hence /bo-demo and not /bo.
    EXPECT_EQ(requests[0].strTarget, "/bo-demo/v2/customer/listSelfChoose");
    EXPECT_EQ(requests[0].Header("token"), "tok");
    EXPECT_TRUE(CBackOfficeApi::GetInstance()->m_bListLoaded);

    // The rest of the load ran too: the default hot keys and period list, named in the current language.
    EXPECT_EQ(c->m_lstHotKeys.size(), 42u);
    EXPECT_EQ(c->m_vecPeriods.size(), 15u);
}

TEST_F(ConfigLoadAllTest, AFailedListLeavesTheBlocksAndReportsFailure) {
    CZiXuan& watch = CData::GetInstance()->m_zixuan;
    watch.AddBlock(ZIXUAN_WATCH_BLOCK);
    watch.AddCodes(ZIXUAN_WATCH_BLOCK, {});
    // The code is compared exactly: lower-case "ok" fails although its list holds an entry, while
    // "OK" with an empty list is a success that returns 1.
    for (const char* reply : {R"({"code":"ok","data":[1]})", "not json", R"({"code":"OK","data":[]})"}) {
        StartBackOffice(reply);
        EXPECT_EQ(CConfig::GetInstance()->LoadAll(), std::string(reply).find("\"OK\"") != std::string::npos ? 1 : 0)
            << reply;
        EXPECT_EQ(watch.GetBlockSize(ZIXUAN_WATCH_BLOCK), 0) << reply;
    }
}

TEST_F(ConfigLoadAllTest, NameModeFollowsTheLanguage) {
    StartBackOffice(R"({"code":"OK","data":[]})");
    // Mode 2 is kept; modes 0 and 1 are replaced by the one that fits the language, so language 1
    // turns 0 into 1.
    struct Case {
        int lang;
        int from;
        int to;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {0, 2, 2}, {1, 2, 2}, {2, 1, 0}, {2, 0, 0}}; // English: simplified names
    for (const Case& k : cases) {
        CLangPublic::GetInstance()->m_nLangType = k.lang;
        CConfig::GetInstance()->m_nNameMode = k.from;
        CConfig::GetInstance()->LoadAll();
        EXPECT_EQ(CConfig::GetInstance()->m_nNameMode, k.to) << k.lang << " " << k.from;
    }
    CLangPublic::GetInstance()->m_nLangType = LANG_NONE;
}
