#pragma once

// Inside the web services: shared by WebServer.cpp (listener, transport, account server, version, log service,
// usage statistics), WebAccounts.cpp (account centre, new demo account, web login and its sessions) and
// WebBackOffice.cpp (back office). Not for other components: they use WebServer.h.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <json/value.h>

#include "PasswordChecks.h"
#include "PlatformContext.h"
#include "WebCrypto.h"
#include "WebGate.h"
#include "WebJson.h"
#include "WebServer.h"

constexpr size_t kWebMaxBody = 1024 * 1024;        // every request body
constexpr size_t kWebMaxUpload = 20 * 1024 * 1024; // log archives, on their path alone
constexpr const char* kWebUploadPath = "/log/public/app/uploadLog";
// What the uploads folder keeps: the newest archives, at most this many and this many bytes together. An upload that
// would pass either bound first removes the oldest archives until it fits, so it is always kept and answered success.
constexpr size_t kWebUploadsKeptFiles = 64;
constexpr std::uint64_t kWebUploadsKeptBytes = 256u << 20;
constexpr std::int64_t kWebSessionMs = 2 * 3600 * 1000LL; // web login sessions
constexpr std::int64_t kBackOfficeTokenMs = 24 * 3600 * 1000LL;
constexpr std::int64_t kWebTicketMs = 5 * 60 * 1000LL; // sign-on tickets: single use, short-lived
constexpr std::int64_t kRelationTokenMs = 30 * 60 * 1000LL;
// The hashes every customer query checks, whatever the phone (the customer's record and up to five accounts; a phone
// with more takes longer), or stands in for when the phone is no one's, so that how long the answer takes does not
// tell whether a phone is registered.
constexpr size_t kCustomerQueryChecks = 6;
// The listener: workers, how long a client may take to read an answer, and requests on one connection. How long
// it may take to send a request is the gate's (WebGate.h).
constexpr size_t kWebThreads = 32;
constexpr std::chrono::seconds kWebWriteTimeout{5};
constexpr int kWebRequestsPerConnection = 100;

struct WebCheck;

struct WebReply {
    WebReply() = default;
    WebReply(std::string body) : body(std::move(body)) {}
    WebReply(std::string body, std::string type) : body(std::move(body)), type(std::move(type)) {}

    std::string body;
    std::string type = "application/json;charset=UTF-8";
    int status = 200;         // browser pages only: the services answer 200 with errors in the body
    httplib::Headers headers; // browser pages only: Location, Set-Cookie
    // Set by WebServer::Impl::CheckThen: no answer yet, but a password check to run first.
    std::shared_ptr<WebCheck> check;
};

// The outcome of a password check under the attempt limits: a limited (or, with the pool full, unqueued) attempt
// is not checked; Ok when the password matched any of the stored hashes.
enum class WebLoginCheck { Ok, Wrong, Limited };

// A password check a handler asks for before it answers (WebServer::Impl::CheckThen): the listener runs it in the
// platform's password pool, so no worker spends or waits out its time, and then calls then on a worker.
struct WebCheck {
    std::string person;  // the attempt limits' key (LoginBudgetKey or UnknownNameBudgetKey)
    PasswordCheck check; // the password and the stored hashes to check it against; none when the name names no one
    int standIns = 0;    // with no hashes: the answer comes after this many checks' time, as a wrong password's would
    std::function<WebReply(WebLoginCheck, const std::vector<bool>& matches)> then;
    bool limited = false;              // held behind checks in flight and then refused, or not queued: answered Limited
    AttemptLimits::AttemptPtr attempt; // its place in the person's budget, from the admission to the check's end
};

using WebParams = std::map<std::string, std::string>;
using WebHandler = std::function<WebReply(const httplib::Request&)>;

// The parameters of a request: the query's, then the pairs of a form body (a body that is not a JSON object),
// each value decoded once. A key met again keeps its first value.
WebParams WebRequestParams(const httplib::Request& req);
// "k=v&k2=v2" split into pairs, each value percent-decoded once ("+" a blank).
WebParams WebSplitPairs(const std::string& text);
// A request's path as the log may show it: no query, and nothing from an address carried inside the path (the
// account-centre actions append one, which may hold an account session id).
std::string WebLogPath(const std::string& path);
// A whole decimal number of a request ("-" allowed) within [lo, hi]; nothing when the text is not one or lies
// outside, so no request number reaches arithmetic unbounded.
std::optional<std::int64_t> WebParseInt(const std::string& text, std::int64_t lo, std::int64_t hi);
// A JSON object of a body, or nothing (not JSON, not an object).
std::optional<Json::Value> WebParseJsonObject(const std::string& body);

struct WebAccount {
    std::int64_t id = 0;
    std::string number, env, passwordHash, phone;
    std::int64_t customerId = 0;
};

struct WebCustomer {
    std::int64_t id = 0;
    std::string phone, passwordHash, uuid, realAccount, demoAccount;
    std::int64_t zep4 = 0, zep4Demo = 0;
};

std::optional<WebAccount> WebFindAccount(Store& store, const std::string& number);
std::optional<WebCustomer> WebFindCustomerByPhone(Store& store, const std::string& phone);
// A login name as the terminal sends it: an account number, a phone of 11 digits or "86" and the phone. A phone
// names the customer's bound account of the environment ("demo" or "real").
std::optional<WebAccount> WebResolveLoginName(Store& store, const std::string& name, const std::string& env);
// The attempt limits' key of a login name of env resolved to account (or to nothing).
std::string WebBudgetKey(const std::optional<WebAccount>& account, const std::string& env, const std::string& name);
// The phone of a login name when it is one (11 digits beginning with 1, optionally after "86"), else empty.
std::string WebPhoneOf(const std::string& name);
// Whether name has the form of a login name (an account number of 8 or 9 digits, or a phone), known or not.
bool WebIsLoginNameForm(const std::string& name);

// Takes a sign-on ticket once: the account of the session it was issued for while it is live, else nothing. A taken
// or expired ticket is forgotten either way.
std::optional<std::int64_t> WebTakeTicket(Store& store, const std::string& ticket, std::int64_t nowMs);

struct WebFault {
    std::string kind; // not_json, code_error, no_length, http_500, delay, oversized
    int delayMs = 0;
};

// The HTTP library's parsing, routing and answering of a request that the gate has read whole.
class GatedHttp : public httplib::Server {
public:
    // Answers the request on its connection (or later: a handler's password check runs first).
    WebGate::Outcome Answer(WebGate::Request& request);
};

struct WebServer::Impl {
    Impl(PlatformContext& ctx, std::filesystem::path programDir)
        : ctx(ctx), programDir(std::move(programDir)),
          gate(
              ctx.log, [this](WebGate::Request& r) { return http.Answer(r); }, kWebThreads, kWebMaxBody,
              kWebRequestsPerConnection, kWebUploadPath, kWebMaxUpload,
              "{\"code\":\"error\",\"msg\":\"the request body is too large\"}") {}

    PlatformContext& ctx;
    std::filesystem::path programDir;
    WebKeys keys;
    GatedHttp http;
    WebGate gate;
    int port = 0;
    std::map<std::string, int> ports; // written before Start, read-only afterwards

    std::mutex mutex;                       // guards faults and version
    std::mutex uploadsMutex;                // one upload at a time makes room in and writes to the uploads folder
    std::map<std::string, WebFault> faults; // by exact path
    Json::Value version{Json::nullValue};   // the version hook's reply data; null: the installed version

    // Registers a handler for a method ("GET", "POST") and a path pattern; the wrapper applies the transport rules.
    void Route(const char* method, const std::string& pattern, WebHandler handler, size_t maxBody = kWebMaxBody);
    void Answer(const httplib::Request& req, httplib::Response& res, const WebHandler& handler, size_t maxBody);

    void RegisterServiceRoutes();
    void RegisterAccountRoutes();
    void RegisterBackOfficeRoutes();
    void RegisterMessageRoutes();
    void RegisterPageRoutes();
    void RegisterAdRoutes();

    // The answer a handler gives when it must check a password first: the listener counts the attempt for person
    // (LoginBudgetKey, or UnknownNameBudgetKey) under the attempt limits, checks password against each of stored in
    // the password pool, and answers then(verdict, matches). With no stored
    // hashes (the name names no one) nothing is checked and the answer comes after the pool's stand-in time for
    // standIns hashes.
    using LoginCheck = WebLoginCheck;
    static WebReply CheckThen(std::string person, std::string password, std::vector<std::string> stored, int standIns,
                              std::function<WebReply(LoginCheck, const std::vector<bool>&)> then);
    // Runs reply's check for the request being answered: true when the answer comes later (the check is under way),
    // false when reply now holds the answer.
    bool StartCheck(const httplib::Request& req, WebReply& reply);
    // Starts an admitted check (or its stand-in wait) whose end calls again; false when the pool is full (the
    // attempt is given back). A check whose attempt's client has gone is skipped.
    bool RunCheck(const std::shared_ptr<WebCheck>& check, const std::function<void()>& again);

    // What the customer query and the bind answer as the customer's "uuid": a token of 128 random bits, issued
    // only after a verified password and living kRelationTokenMs, that the new demo account takes (once) instead of
    // a stored identifier anybody could learn. Kept as digests, in memory.
    std::string IssueRelationToken(std::int64_t customerId);
    std::optional<std::int64_t> TakeRelationToken(const std::string& token);
    std::mutex tokenMutex;
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> relationTokens; // digest -> customer, expiry ms

    std::int64_t NowMs() const { return ctx.clock.NowMs(); }
    void Journal(const std::string& service, Json::Value entry);
};
