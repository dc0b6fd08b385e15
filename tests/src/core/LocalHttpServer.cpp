/*
 * One thread polls the listening socket and starts a further thread for each connection it
 * accepts. That thread reads the head up to the blank line, then the body, records the request and
 * only then calls the handler, so a client that has its reply will find the request in the list.
 * The waits for the network and the stall watch a shared stop flag, which the destructor sets
 * before it joins the threads.
 */
#include "LocalHttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Lower(std::string s) {
    // The parameter is unsigned char because tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// For " 12 " b is 1 and e is 2, so two characters are kept; a string of blanks gives the empty
// string.
std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    const std::size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Reads more bytes into buf; false on close, error or stop (polled so that a stop is noticed).
bool ReadMore(int fd, std::string& buf, const std::atomic<bool>& stop) {
    while (!stop.load()) {
        pollfd p{fd, POLLIN, 0};
        // A silent peer makes this return 0 after 50 ms, which takes the loop back to the stop
        // flag.
        const int r = poll(&p, 1, 50);
        if (r < 0)
            return false;
        if (r == 0)
            continue;
        char chunk[4096];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buf.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

} // namespace

std::string RecordedRequest::Header(const std::string& strName) const {
    for (const auto& [name, value] : headers)
        if (Lower(name) == Lower(strName))
            return value;
    return std::string();
}

bool RecordedRequest::HasHeader(const std::string& strName) const {
    for (const auto& h : headers)
        if (Lower(h.first) == Lower(strName))
            return true;
    return false;
}

bool CHttpConnection::Send(const std::string& strBytes) {
    std::size_t nDone = 0;
    while (nDone < strBytes.size()) {
        // send may take only part of the bytes, so nDone marks where the next call goes on.
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the whole test process.
        const ssize_t n = send(m_fd, strBytes.data() + nDone, strBytes.size() - nDone, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}

bool CHttpConnection::Reply(int nStatus, const std::string& strBody, const std::string& strExtraHeaders) {
    // Each extra header line must bring its own CRLF, because the CRLF added after them is the
    // blank line that ends the head.
    std::string s = "HTTP/1.1 " + std::to_string(nStatus) +
                    " Status\r\nContent-Length: " + std::to_string(strBody.size()) + "\r\nConnection: close\r\n" +
                    strExtraHeaders + "\r\n";
    return Send(s + strBody);
}

void CHttpConnection::Stall(int nMilliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (!m_stop.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

CLocalHttpServer::CLocalHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below. The accept
    // thread starts last, once the socket and the port are set.
    addr.sin_port = 0;
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listenFd, 16) != 0)
        std::abort();
    socklen_t len = sizeof addr;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_nPort = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

CLocalHttpServer::~CLocalHttpServer() {
    m_stop.store(true);
    // Once the accept thread has ended no connection can be added, so the list taken below is
    // complete and the listening socket is out of use.
    m_acceptThread.join();
    close(m_listenFd);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections.swap(m_connections);
    }
    // Joined without the mutex, since a connection thread may still need it to record its request.
    // A handler that waits on something other than the stop flag holds the destructor up here.
    for (auto& t : connections)
        t.join();
}

std::string CLocalHttpServer::Url(const std::string& strPath) const {
    return "http://127.0.0.1:" + std::to_string(m_nPort) + strPath;
}

std::vector<RecordedRequest> CLocalHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void CLocalHttpServer::AcceptLoop() {
    while (!m_stop.load()) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Finished threads stay in the list, still joinable, until the destructor joins them.
        m_connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void CLocalHttpServer::Serve(int fd) {
    std::string buf;
    std::size_t nHeadEnd;
    // One read may end inside the head or run on into the body; whatever follows the blank line is
    // kept as the start of the body.
    while ((nHeadEnd = buf.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(fd, buf, m_stop)) {
            close(fd);
            return;
        }
    RecordedRequest req;
    const std::string strHead = buf.substr(0, nHeadEnd);
    std::size_t nLineEnd = strHead.find("\r\n");
    const std::string strRequestLine = strHead.substr(0, nLineEnd);
    const std::size_t sp1 = strRequestLine.find(' ');
    const std::size_t sp2 = strRequestLine.find(' ', sp1 + 1);
    req.strMethod = strRequestLine.substr(0, sp1);
    // For "GET /a?b=1 HTTP/1.1" sp1 is 3 and sp2 is 10, so the target is the 6 characters from
    // position 4.
    req.strTarget = strRequestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    // The head was cut before its final CRLF, so the last header finds no line end and stops the
    // loop. Lines without a colon are skipped.
    while (nLineEnd != std::string::npos) {
        const std::size_t nStart = nLineEnd + 2;
        nLineEnd = strHead.find("\r\n", nStart);
        const std::string strLine =
            strHead.substr(nStart, nLineEnd == std::string::npos ? std::string::npos : nLineEnd - nStart);
        const std::size_t nColon = strLine.find(':');
        if (nColon != std::string::npos)
            req.headers.emplace_back(strLine.substr(0, nColon), Trim(strLine.substr(nColon + 1)));
    }
    // Without a Content-Length header this is 0 and no further body is awaited. If the peer closes
    // early or the server stops, the shorter body is still recorded and handled.
    const std::size_t nLength = static_cast<std::size_t>(std::atol(req.Header("Content-Length").c_str()));
    req.strBody = buf.substr(nHeadEnd + 4);
    while (req.strBody.size() < nLength && ReadMore(fd, req.strBody, m_stop)) {
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(req);
    }
    CHttpConnection connection(fd, m_stop);
    m_handler(req, connection);
    shutdown(fd, SHUT_RDWR);
    close(fd);
}
