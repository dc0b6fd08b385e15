// libFuzzer target over the handling of the web services' JSON replies: the back-office client's and the account
// centre's (the login logic's customer query, bind and new demo account). Built and run by fuzz-inputs.sh; not part
// of the normal build or test command.
//
// A small HTTP server of the target's own on a loopback port answers every request with the input as the body.
// The client logs in (taking a token only from a well-formed reply) and reads the watch list; a reply that is not
// a JSON object with "code" "OK" must give no token and no list. The login logic sends its requests to the same
// server (the program folder's account-centre addresses point there): a bind succeeds only with a "SUCCESS" reply
// and a new demo account only with an account and a password.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "login/BackOfficeApi.h"
#include "login/Logic.h"
#include "platform/Encoding.h"

namespace {

std::mutex g_replyLock;
std::string g_reply;

// Reads a request (headers and the announced body) and answers it with the current reply.
void Serve(int fd) {
    std::string request;
    char buf[4096];
    std::size_t bodyStart = std::string::npos;
    std::size_t need = 0;
    for (;;) {
        if (bodyStart == std::string::npos) {
            bodyStart = request.find("\r\n\r\n");
            if (bodyStart != std::string::npos) {
                bodyStart += 4;
                const std::size_t cl = request.find("Content-Length:");
                need = cl != std::string::npos && cl < bodyStart ? std::stoul(request.substr(cl + 15)) : 0;
            }
        }
        if (bodyStart != std::string::npos && request.size() >= bodyStart + need)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            return;
        request.append(buf, static_cast<std::size_t>(n));
    }
    std::string body;
    {
        std::lock_guard<std::mutex> lock(g_replyLock);
        body = g_reply;
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    const std::string all = head + body;
    for (std::size_t sent = 0; sent < all.size();) {
        const ssize_t n = ::send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
}

// Starts the server once; the base address of the client.
const std::string& BaseAddress() {
    static const std::string base = [] {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        fuzz::Check(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
                        ::listen(listener, 16) == 0,
                    "loopback server listens");
        socklen_t len = sizeof(addr);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        std::thread([listener] {
            for (;;) {
                const int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0)
                    continue;
                Serve(fd);
                ::close(fd);
            }
        }).detach(); // serves as long as the process runs
        // The client's cookie file goes to the scratch folder, not the user's data folder.
        setenv("XDG_DATA_HOME", fuzz::ScratchDir().c_str(), 1);
        HttpTimeouts t;
        t.nConnectSeconds = 2;
        t.nRequestSeconds = 5;
        t.nLowSpeedSeconds = 5;
        SetHttpTimeouts(t);
        const std::string address = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
        // The account centre's addresses; the parameter is encrypted with the program folder's public key.
        std::ofstream(CStringToUtf8(GetAppDir()) + "config/qdclt.ini", std::ios::binary)
            << "[PhoneAccount]\r\nCenterUrl=" << address << "\r\nWebUrl=" << address << "\r\nLoginName=\r\n";
        return address;
    }();
    return base;
}

std::unique_ptr<NewDemoResult> g_newDemo;
int KeepNewDemo(HWND, std::unique_ptr<NewDemoResult> result) {
    g_newDemo = std::move(result);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string base = BaseAddress();
    {
        std::lock_guard<std::mutex> lock(g_replyLock);
        g_reply.assign(reinterpret_cast<const char*>(data), size);
    }
    CBackOfficeApi* api = CBackOfficeApi::GetInstance();
    api->m_strRealBaseAddr = base;
    api->m_strDemoBaseAddr = base;
    api->m_strToken.clear();
    api->Login("user", "secret", size && (data[0] & 1) ? 1 : 0);
    // "OK" can only be written as such or with escapes.
    const bool ok = g_reply.find("\"OK\"") != std::string::npos || g_reply.find('\\') != std::string::npos;
    fuzz::Check(ok || api->m_strToken.empty(), "no token without an OK reply");
    std::vector<int> codes;
    const bool listed = api->ListSelfChoose(codes);
    fuzz::Check(ok || (!listed && codes.empty()), "no list without an OK reply");

    fuzz::StartPlatform(); // the bind posts its result (to no window here: it is dropped)
    logic* l = logic::GetInstance();
    const int bound = l->BindCustomer("80012345", "secret", size > 1 ? data[1] & 1 : 0, nullptr);
    const bool success = g_reply.find("SUCCESS") != std::string::npos || g_reply.find('\\') != std::string::npos;
    fuzz::Check(bound == -1 || bound == -2 || bound == -3 || bound == -5 || (bound == 0 && success),
                "a bind's result is a known one, and success needs a SUCCESS reply");
    static const int kCompanies[] = {1, 2, 8};
    l->m_pfnNewDemo = &KeepNewDemo;
    g_newDemo.reset();
    l->newdemoaccount("uuid", kCompanies[size > 2 ? data[2] % 3 : 0], "80012345", "8613800000000", "13800000000",
                      nullptr);
    fuzz::Check(g_newDemo != nullptr, "a new demo account's request always gives a result");
    fuzz::Check(g_newDemo->status != 0 || (!g_newDemo->demoAccount.empty() && !g_newDemo->password.empty()),
                "a new demo account is taken only with its number and password");
    l->getcustomerbymobile("13800000000", "secret", 1, size > 3 ? data[3] % 5 : 0, nullptr);
    return 0;
}
