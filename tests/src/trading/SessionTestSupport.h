#pragma once

// What the session controller's tests share: the language tables of the built program folder, the day's log
// written into a file of the test's own (level 5) and read back, a modal-box closer for paths that show one,
// loopback ports that refuse connections or accept them and stay silent, and the controller's tear-down.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/AppDir.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "platform/SystemTime.h"
#include "platform/Wnd.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "ui/skin/DlgMessage.h"

// Closes the session controller's window, if a controller is up, and deletes it, as its owner does at the end.
inline void CloseSessionController() {
    if (CBullionTraderDlg* controller = GetBullionTraderDlg()) {
        if (controller->m_hWnd)
            controller->SendMessage(WM_CLOSE, 0, 0);
        delete controller;
    }
}

inline void UseProgramTexts(int language = 0) {
    CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
    CTextRes::GetInstance()->SetLangType(language);
}

// The log of one test: level 5 into log/<name>-<pid>.txt of the program folder; Text() reads what was written.
class TestLog {
public:
    explicit TestLog(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(CStringToUtf8(GetAppDir())) / "log";
        std::filesystem::create_directories(dir);
        const std::string file = name + "-" + std::to_string(GetCurrentProcessId()) + ".txt";
        m_path = dir / file;
        std::filesystem::remove(m_path);
        m_previousLevel = g_nLogLevel.load();
        m_previousPath = g_strLogPath;
        SetLogFileName(Utf8ToCString(file).GetString());
        g_nLogLevel = 5;
    }
    ~TestLog() {
        g_nLogLevel = m_previousLevel;
        g_strLogPath = m_previousPath;
        std::filesystem::remove(m_path);
    }
    std::string Text() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Has(const std::string& needle) const { return Text().find(needle) != std::string::npos; }
    std::size_t Count(const std::string& needle) const {
        const std::string text = Text();
        std::size_t n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    }

private:
    std::filesystem::path m_path;
    int m_previousLevel = 0;
    CString m_previousPath;
};

// Ends every skinned message box that opens while it lives, keeping its text.
class BoxCloser : public CWnd {
public:
    BoxCloser() {
        CreateEx(0, nullptr, u"box closer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~BoxCloser() override {
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<CString> texts;

protected:
    void OnTimer(UINT_PTR) override {
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            texts.push_back(box->m_strMessage);
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
};

// Records WM_USER+107 from the login progress window.
class ProgressSink : public CWnd {
public:
    ProgressSink() { CreateEx(0, nullptr, u"progress", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0); }
    ~ProgressSink() override {
        if (m_hWnd)
            DestroyWindow();
    }
    struct Report {
        WPARAM wParam;
        LPARAM lParam;
        CString text;
    };
    std::vector<Report> reports;

    void Drain() {
        MSG msg;
        while (::PeekMessage(&msg, m_hWnd, WM_TRADE_LOGIN_PROGRESS, WM_TRADE_LOGIN_PROGRESS, PM_REMOVE))
            ::DispatchMessage(&msg);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRADE_LOGIN_PROGRESS) {
            Report r{wParam, lParam, {}};
            if (wParam <= 1 && lParam)
                r.text = *reinterpret_cast<const CString*>(lParam);
            reports.push_back(r);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A loopback port nothing listens on (connects are refused at once). The socket stays bound, unlistened, until the
// process ends: a port given back could be taken by a server of a test running beside this one.
inline int RefusingPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// A loopback port that accepts connections and never says a word.
class SilentServer {
public:
    SilentServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
