#pragma once

// What the tests of the hub, the connection state, the quote store and the feed callback share: a recording
// stand-in for the two feed interfaces, a window that records its WM_USER+1 codes, and a fixture that gives
// every test fresh singletons, the running flag set, and the log in a file of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "support/Pump.h"

// Records every call it gets, as text, in order ("Init", "Login:name", "Page:id,key,col,dir,count", ...).
class FakeFeed : public IKDataInterface {
public:
    explicit FakeFeed(std::string name) : m_name(std::move(name)) {}

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    // Run inside exit(), as the library's join of its network thread would wait for a slot in progress.
    std::function<void()> onExit;

    void Reset() {
        onExit = nullptr;
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
        m_lastSubscribed.clear();
        m_hosts.clear();
        m_barRequests.clear();
    }
    std::vector<int> LastSubscribed() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lastSubscribed;
    }
    // The first host of every server list handed to Init, in order.
    std::vector<std::string> InitHosts() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_hosts;
    }

    int Init(IKDataCallBack* callback, const FeedServerList* servers) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(callback != nullptr ? "Init" : "Init:null");
        m_hosts.push_back(servers != nullptr && servers->nCount > 0
                              ? CStringToUtf8(CString(servers->Entries()[0].szHost))
                              : std::string());
        return 0;
    }
    int RequestMarket(const wire::MarketPageRequest* r) override {
        Add("Page:" + Ints({r->nId, r->nKey, r->wSortColumn, r->wDirection, r->wPos, r->wCount}));
        return 0;
    }
    int RequestQuoteList(const wire::QuoteListRequest* r) override {
        std::vector<int> v{r->nId, r->nCount};
        for (int i = 0; i < r->nCount; ++i) {
            v.push_back(r->Items()[i].nCodeId);
            v.push_back(r->Items()[i].nTypeWord);
        }
        Add("Quotes:" + Ints(v));
        return 0;
    }
    int RequestUptrend(const wire::UptrendRequest* r) override {
        Add("Uptrend:" + Ints({r->nId, r->nCodeId}));
        return 0;
    }
    int RequestKLine(const wire::BarRequest* r) override {
        Add("KLine:" + Ints({r->nId, r->nCodeId, r->nPeriod}));
        std::lock_guard<std::mutex> lock(m_lock);
        m_barRequests.push_back(*r);
        return 0;
    }
    // Every bar request whole, in order.
    std::vector<wire::BarRequest> BarRequests() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_barRequests;
    }
    int RequestTick(const wire::TickRequest* r) override {
        Add("Tick:" + Ints({r->nId, r->nCodeId}));
        return 0;
    }
    int Cancel(const wire::CancelRequest* r) override {
        Add("Cancel:" + Ints({r->nTypeWord, r->nCodeId, r->nId}));
        return 0;
    }
    int Login(const char16_t* name) override {
        Add("Login:" + CStringToUtf8(CString(name)));
        return 0;
    }
    int exit() override {
        if (onExit)
            onExit();
        Add("exit");
        return 0;
    }
    int ClearData(const wire::ClearDataRequest* r) override {
        Add("Clear:" + Ints({r->nKind, r->nPeriod, r->nCodeId}));
        return 0;
    }
    int Subscribe(const wire::SubscribeRequest* r) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back("Subscribe:" + std::to_string(r->nCount));
        m_lastSubscribed.assign(r->pCodes, r->pCodes + r->nCount);
        return 0;
    }

private:
    static std::string Ints(const std::vector<int>& v) {
        std::string s;
        for (std::size_t i = 0; i < v.size(); ++i)
            s += (i ? "," : "") + std::to_string(v[i]);
        return s;
    }
    void Add(std::string call) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(std::move(call));
    }

    std::string m_name;
    std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::vector<int> m_lastSubscribed;
    std::vector<std::string> m_hosts;
    std::vector<wire::BarRequest> m_barRequests;
};

// A server list of one entry, laid out as the login window builds it: the head, then the entry.
class ServerListBuffer {
public:
    ServerListBuffer(const char16_t* host, int port) : m_words(FeedServerList::BytesFor(1) / 4) {
        auto* list = reinterpret_cast<FeedServerList*>(m_words.data());
        list->nTag = 2;
        list->nEnvironment = 1;
        list->nCount = 1;
        FeedServerEntry& entry = list->Entries()[0];
        entry.nKind = 1;
        for (int i = 0; host[i] != 0 && i < 1023; ++i)
            entry.szHost[i] = host[i];
        entry.nPort = port;
    }
    const FeedServerList& List() const { return *reinterpret_cast<const FeedServerList*>(m_words.data()); }

private:
    std::vector<std::int32_t> m_words;
};

inline FakeFeed& FakeTrade() {
    static FakeFeed feed("trade");
    return feed;
}
inline FakeFeed& FakeMarket() {
    static FakeFeed feed("market");
    return feed;
}
inline IKDataInterface* MakeFakeTrade() {
    return &FakeTrade();
}
inline IKDataInterface* MakeFakeMarket() {
    return &FakeMarket();
}

// A window that records the WM_USER+1 codes it receives.
class CodeWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> codes;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DATA_NOTIFY) {
            codes.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool Make() { return CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    // The codes received so far: the loop runs until at least `expected` have come (at most 5 s) and then a little
    // longer, so that a code too many shows.
    std::vector<std::pair<WPARAM, LPARAM>> Received(std::size_t expected = 0) {
        PumpUntil([&] { return codes.size() >= expected; }, 5000);
        PumpFor(30);
        return codes;
    }
};
using Codes = std::vector<std::pair<WPARAM, LPARAM>>;

// Fresh hub, state and callback object per test, the fakes as the interfaces, the running flag set and the log
// (level 5) in a file of the test's own.
class FeedFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CDataInterface::DeleteInstance();
        CData::DeleteInstance();
        CState::DeleteInstance();
        FakeTrade().Reset();
        FakeMarket().Reset();
        CDataInterface::SetFactories(&MakeFakeTrade, &MakeFakeMarket);
        CState::GetInstance()->SetRunning(true);
        m_dir =
            std::filesystem::temp_directory_path() / ("tessera-feed-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_savedLogPath = g_strLogPath;
        m_savedLogLevel = g_nLogLevel;
        g_strLogPath = Utf8ToCString((m_dir / "log.txt").string());
        g_nLogLevel = 5;
    }
    void TearDown() override {
        CDataInterface::DeleteInstance();
        CDataInterface::SetFactories(nullptr, nullptr);
        CData::DeleteInstance();
        CState::DeleteInstance();
        g_strLogPath = m_savedLogPath;
        g_nLogLevel = m_savedLogLevel;
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string LogText() const {
        std::ifstream in(m_dir / "log.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool LogHas(const std::string& part) const { return LogText().find(part) != std::string::npos; }

    // Starts both fake interfaces the way the login window does.
    static void StartFeed() {
        const ServerListBuffer servers(u"127.0.0.1", 47103);
        CDataInterface::GetInstance()->Initialize(servers.List());
        FakeTrade().Reset();
        FakeMarket().Reset();
    }

    // Puts a code into the dictionary with the given market kind.
    static void AddCode(int code, int kind, const char16_t* text = u"X") {
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = code;
        info->cType0 = 1;
        info->cType1 = 2;
        info->cMarketKind = static_cast<std::uint8_t>(kind);
        for (int i = 0; text[i] != 0 && i < 24; ++i)
            info->szCode[i] = text[i];
        for (int i = 0; text[i] != 0 && i < 63; ++i)
            info->szName[i] = text[i];
        CDict& dict = CData::GetInstance()->m_dict;
        CMyLock lock(&dict.m_lock);
        dict.m_mapSymbols[code] = std::move(info);
    }
    static std::uint32_t TypeWord(int kind) { return 1u | (2u << 8) | (static_cast<std::uint32_t>(kind) << 16); }

    std::filesystem::path m_dir;
    CString m_savedLogPath;
    int m_savedLogLevel = 0;
};
