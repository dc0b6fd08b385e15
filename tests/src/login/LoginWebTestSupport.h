/*
 * Lets login tests run against a local server and inspect results on two separate paths. Records
 * sent as window messages are copied by ResultWnd into its own list, while records handed to the
 * logic singleton's callbacks land in the global g_captured. LoginWebTest joins the two: its SetUp
 * starts the server, prepares the folder and swaps the callbacks, and its TearDown puts the
 * posting callbacks back. The free helpers undo URL encoding, Base64 and RSA, so a test can read
 * such data in plain form.
 */
#pragma once

// The login clients' tests: a program folder (the test executable's, shared by the tests under a lock) with config
// copies naming the ports of a server of the test's own, the build's public key under both of its names, and a
// window that keeps copies of the result records posted to it.

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/CoreMessages.h"
#include "core/LogWriter.h"
#include "login/BackOfficeApi.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "textres/TextRes.h"

namespace logintest {

// Keeps a copy of every result record posted to it.
class ResultWnd : public CWnd {
public:
    // The message decides which member is filled: bind for the two bind results, download for the
    // three config downloads, lParam for WM_DOWNLOAD_COMPLETE only. The others keep their
    // defaults, so lParam stays 0 for a message that carried a record.
    struct Posted {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        BindResult bind;
        DownloadResult download;
    };
    std::vector<Posted> posted;

    // For the record messages lParam is a pointer, so the record is copied here and a test never
    // has to keep that pointer. Unlisted messages go to CWnd and leave no entry in posted.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        Posted p;
        p.message = message;
        p.wParam = wParam;
        if (message == WM_BIND_REAL_RESULT || message == WM_BIND_DEMO_RESULT)
            p.bind = *reinterpret_cast<const BindResult*>(lParam);
        else if (message == WM_CONFIG_DOWNLOAD_DEMO_TO_REAL || message == WM_CONFIG_DOWNLOAD_REAL_TO_DEMO ||
                 message == WM_CONFIG_DOWNLOAD_OPEN_REAL)
            p.download = *reinterpret_cast<const DownloadResult*>(lParam);
        else if (message == WM_DOWNLOAD_COMPLETE)
            p.lParam = lParam;
        else
            return CWnd::WindowProc(message, wParam, lParam);
        posted.push_back(p);
        return 0;
    }
};

// The records handed to the callbacks (any thread).
struct Captured {
    // Guards the vectors below. A test that reads them while callbacks may still run must hold it
    // too.
    std::mutex mutex;
    std::vector<PhoneLoginResult> phone;
    std::vector<DemoSwitchResult> realToDemo;
    std::vector<RealSwitchResult> demoToReal, bound;
    std::vector<NewDemoResult> newDemo;
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        phone.clear();
        realToDemo.clear();
        demoToReal.clear();
        bound.clear();
        newDemo.clear();
    }
};
inline Captured g_captured;

// The logic object is a singleton, so the swap lasts beyond the current test until
// RestorePostingCallbacks runs. The lambdas capture nothing and reach their store through the
// global. Each ignores the window handle, copies the record under the lock, and lets the
// unique_ptr free the original on return.
inline void InstallCapturingCallbacks() {
    logic* l = logic::GetInstance();
    l->m_pfnPhoneLogin = [](HWND, std::unique_ptr<PhoneLoginResult> r) {
        std::lock_guard<std::mutex> lock(g_captured.mutex);
        g_captured.phone.push_back(*r);
        return 0;
    };
    l->m_pfnRealToDemo = [](HWND, std::unique_ptr<DemoSwitchResult> r) {
        std::lock_guard<std::mutex> lock(g_captured.mutex);
        g_captured.realToDemo.push_back(*r);
        return 0;
    };
    l->m_pfnDemoToReal = [](HWND, std::unique_ptr<RealSwitchResult> r) {
        std::lock_guard<std::mutex> lock(g_captured.mutex);
        g_captured.demoToReal.push_back(*r);
        return 0;
    };
    // Same record type as the demo-to-real callback, but kept in a separate list so a test can
    // tell which of the two fired.
    l->m_pfnBoundAccounts = [](HWND, std::unique_ptr<RealSwitchResult> r) {
        std::lock_guard<std::mutex> lock(g_captured.mutex);
        g_captured.bound.push_back(*r);
        return 0;
    };
    l->m_pfnNewDemo = [](HWND, std::unique_ptr<NewDemoResult> r) {
        std::lock_guard<std::mutex> lock(g_captured.mutex);
        g_captured.newDemo.push_back(*r);
        return 0;
    };
}

inline void RestorePostingCallbacks() {
    logic* l = logic::GetInstance();
    l->m_pfnPhoneLogin = &logic::PostPhoneLoginResult;
    l->m_pfnRealToDemo = &logic::PostRealToDemoResult;
    l->m_pfnDemoToReal = &logic::PostDemoToRealResult;
    l->m_pfnBoundAccounts = &logic::PostBoundAccountsResult;
    l->m_pfnNewDemo = &logic::PostNewDemoResult;
}

// Decrypts 128-byte blocks with the build's private key; each block's plain text in order (empty on failure).
inline std::vector<std::string> PrivateDecryptBlocks(const std::string& cipher) {
    std::vector<std::string> out;
    std::FILE* f = std::fopen((std::string(TESSERA_APP_DIR) + "/../keys/private.pem").c_str(), "r");
    if (!f)
        return out;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    // Only whole blocks are read: 300 bytes give two results and the last 44 are ignored. A key
    // that could not be parsed is null, which skips the loop and returns an empty list.
    for (size_t at = 0; key && at + 128 <= cipher.size(); at += 128) {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_decrypt_init(ctx);
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
        unsigned char buf[128];
        // Goes in as the buffer's capacity and comes back as the plain text's length, so it has to
        // be set afresh for each block.
        size_t len = sizeof buf;
        if (EVP_PKEY_decrypt(ctx, buf, &len, reinterpret_cast<const unsigned char*>(cipher.data() + at), 128) > 0)
            out.emplace_back(reinterpret_cast<char*>(buf), len);
        else
            out.emplace_back();
        EVP_PKEY_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return out;
}

inline std::string UrlDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // "a+b%20c" becomes "a b c". An escape cut short by the end of the string, such as "%4",
        // is copied as it stands.
        if (s[i] == '+')
            out += ' ';
        else if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += s[i];
    }
    return out;
}

inline std::string Base64Decode(const std::string& s) {
    std::string out(s.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    if (n < 0)
        return {};
    // EVP_DecodeBlock counts padding as decoded zero bytes, so these are cut off again: "QQ=="
    // gives n = 3 and pad = 2, leaving the single byte "A".
    size_t pad = 0;
    while (pad < s.size() && s[s.size() - 1 - pad] == '=')
        ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

// A program folder with config copies for the server's ports and the public key under both names.
class LoginWebTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        // The base goes first because Path() is used below, and the server starts before the
        // config copies because they need its ports. A failed ASSERT leaves SetUp at once; the
        // test body is then skipped, but TearDown still runs.
        ProgramFolderFixture::SetUp();
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        WriteConfigCopies(Path(""), server.Ports());
        // Overwriting matters because a copy from an earlier test may still be in the folder;
        // TearDown here deletes just the second name.
        for (const char* name : {"public.pem", "tessera-demo.pem"})
            std::filesystem::copy_file(std::string(TESSERA_APP_DIR) + "/" + name, Path(name),
                                       std::filesystem::copy_options::overwrite_existing);
        CTextRes::SetLangDir(AnsiToCString(std::string(TESSERA_APP_DIR) + "/lang"));
        CTextRes::GetInstance()->SetLangType(2);
        CConfig::GetInstance()->m_bDemo = 0;
        InstallCapturingCallbacks();
        // g_captured outlives the fixture object, so records from an earlier test are dropped
        // here.
        g_captured.Clear();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        CBackOfficeApi::GetInstance()->LoadAddresses();
    }
    void TearDown() override {
        wnd.DestroyWindow();
        RestorePostingCallbacks();
        CConfig::GetInstance()->m_bDemo = 0;
        CTextRes::GetInstance()->SetLangType(0);
        // With an error code, remove does not throw, and a file that was never copied is no error,
        // as after a SetUp that stopped early.
        std::error_code ec;
        std::filesystem::remove(Path("tessera-demo.pem"), ec);
        ProgramFolderFixture::TearDown();
    }

    // Replaces the server's accounts and customers (the shipped groups stay).
    void LoadFixture(const Json::Value& accounts, const Json::Value& customers) {
        Json::Value body(Json::objectValue);
        body["fixture"]["accounts"] = accounts;
        body["fixture"]["customers"] = customers;
        // The hook's body has the form {"fixture": {"accounts": ..., "customers": ...}}. A reply
        // without "ok" reads as false and fails the test, with the reply printed. ASSERT_TRUE
        // returns from this method only, so the calling test goes on unless it checks for a fatal
        // failure.
        const Json::Value r = server.Hook("reset", body);
        ASSERT_TRUE(r["ok"].asBool()) << r;
    }

    // Returns the server's reply unchecked, unlike LoadFixture, so the caller has to look at it.
    Json::Value Fault(const std::string& path, const std::string& kind) {
        Json::Value v(Json::objectValue);
        v["path"] = path;
        v["fault"] = kind;
        return server.Hook("web_fault", v);
    }

    DemoServer server;
    ResultWnd wnd;
};

} // namespace logintest
