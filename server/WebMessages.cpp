// The message service (/news/<env>/queryMsg, /queryPrivateMsg) and the single sign-on (/news/<env>/sso/register).
//
// Messages are read as JSON objects and filtered in memory by the small query language the terminal uses: equality
// on plain and dotted keys ("type.column", "channel.WKST"), {"$exists":bool}, one sort key, skip and limit. Public
// messages carry no account; a private message belongs to one account and is only answered to a live sid of that
// account in the environment of the path.

#include <algorithm>
#include <ctime>

#include "PasswordHash.h"
#include "WebServerImpl.h"

namespace {

constexpr int kMaxLimit = 100;
constexpr std::int64_t kMaxSkip = 1 << 30;

std::string Fail(const std::string& message) {
    return OrderedJson().Str("code", "fail").Raw("data", "[]").Str("msg", message).End();
}


struct Message {
    Json::Value value;    // what a query sees and the reply carries
    std::string json;     // the same, written in a fixed member order
};

Message ReadMessage(Statement& st) {
    // Columns: dataid, column_type, subcolumn, lang, company_id, title, content, url, isvalid, deleted,
    // channel_wkst, createtime, updatetime.
    Message m;
    Json::Value& v = m.value;
    v["dataid"] = Json::Int64(st.Int(0));
    v["updatetimestamp"] = Json::Int64(st.Int(12) * 1000);
    v["updatetime"] = MessageTimeText(st.Int(12));
    v["createtime"] = MessageTimeText(st.Int(11));
    v["title"] = st.Text(5);
    v["content"] = st.Text(6);
    v["url"] = st.Text(7);
    v["isvalid"] = st.Int(8) != 0;
    v["deleted"] = st.Int(9) != 0;
    v["type"]["column"] = st.Text(1);
    v["type"]["subcolumn"] = st.Text(2);
    v["lang"] = st.Text(3);
    v["companyId"] = Json::Int64(st.Int(4));
    v["channel"] = Json::Value(Json::objectValue);
    if (st.Int(10))
        v["channel"]["WKST"] = "1";
    OrderedJson channel;
    if (st.Int(10))
        channel.Str("WKST", "1");
    m.json = OrderedJson()
                 .Int("dataid", st.Int(0))
                 .Int("updatetimestamp", st.Int(12) * 1000)
                 .Str("updatetime", v["updatetime"].asString())
                 .Str("createtime", v["createtime"].asString())
                 .Str("title", st.Text(5))
                 .Str("content", st.Text(6))
                 .Str("url", st.Text(7))
                 .Bool("isvalid", st.Int(8) != 0)
                 .Bool("deleted", st.Int(9) != 0)
                 .Raw("type", OrderedJson().Str("column", st.Text(1)).Str("subcolumn", st.Text(2)).End())
                 .Str("lang", st.Text(3))
                 .Int("companyId", st.Int(4))
                 .Raw("channel", channel.End())
                 .End();
    return m;
}

constexpr const char* kMessageColumns = "SELECT dataid, column_type, subcolumn, lang, company_id, title, content, url, "
                                        "isvalid, deleted, channel_wkst, createtime, updatetime FROM messages ";

// The member a plain or dotted key names, or null when a step is missing.
const Json::Value* Lookup(const Json::Value& object, const std::string& key) {
    const Json::Value* at = &object;
    size_t from = 0;
    while (true) {
        const size_t dot = key.find('.', from);
        const std::string step = key.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        if (!at->isObject() || !at->isMember(step))
            return nullptr;
        at = &(*at)[step];
        if (dot == std::string::npos)
            return at;
        from = dot + 1;
    }
}

// Scalars compare by value whatever their JSON type ("1" equals 1: the terminal writes column numbers as texts and
// company ids as numbers).
bool SameValue(const Json::Value& a, const Json::Value& b) {
    if (a.isNumeric() && b.isNumeric())
        return a.isDouble() || b.isDouble() ? a.asDouble() == b.asDouble() : a.asInt64() == b.asInt64();
    const bool scalarA = a.isString() || a.isNumeric() || a.isBool();
    const bool scalarB = b.isString() || b.isNumeric() || b.isBool();
    if (scalarA && scalarB)
        return a.asString() == b.asString();
    return a == b;
}

// A filter of the query language; error is set when it uses anything beyond equality and $exists.
bool Matches(const Json::Value& message, const Json::Value& filter, std::string& error) {
    for (const std::string& key : filter.getMemberNames()) {
        const Json::Value& want = filter[key];
        const Json::Value* have = Lookup(message, key);
        if (want.isObject()) {
            if (want.size() != 1 || !want.isMember("$exists") || !want["$exists"].isBool()) {
                error = "only equality and {\"$exists\":true|false} are understood";
                return false;
            }
            if ((have != nullptr) != want["$exists"].asBool())
                return false;
            continue;
        }
        if (!have || !SameValue(*have, want))
            return false;
    }
    return true;
}

int Compare(const Json::Value* a, const Json::Value* b) {
    if (!a || !b)
        return (a != nullptr) - (b != nullptr);
    if (a->isNumeric() && b->isNumeric())
        return a->asDouble() < b->asDouble() ? -1 : a->asDouble() > b->asDouble() ? 1 : 0;
    const std::string x = a->isString() ? a->asString() : a->toStyledString();
    const std::string y = b->isString() ? b->asString() : b->toStyledString();
    return x.compare(y) < 0 ? -1 : x == y ? 0 : 1;
}

// A number of the query within [lo, hi]; fallback when absent or empty, nothing when malformed or out of range.
std::optional<std::int64_t> NumberParam(const WebParams& p, const char* key, std::int64_t fallback, std::int64_t lo,
                                        std::int64_t hi) {
    const auto it = p.find(key);
    if (it == p.end() || it->second.empty())
        return fallback;
    return WebParseInt(it->second, lo, hi);
}

std::string DataReply(const std::vector<Message>& list, size_t skip, size_t limit) {
    JsonArray data;
    for (size_t i = skip; i < list.size() && i < skip + limit; ++i)
        data.Add(list[i].json);
    return OrderedJson().Str("code", "success").Raw("data", data.End()).Int("total", list.size()).End();
}

} // namespace

void WebServer::Impl::RegisterMessageRoutes() {
    // The account of a live sid of the path's environment, or nothing.
    auto sessionAccount = [this](const httplib::Request& req, const WebParams& p) -> std::optional<std::int64_t> {
        const auto it = p.find("_sid");
        if (it == p.end())
            return std::nullopt;
        const auto account = WebSessionAccount(ctx.store, it->second, NowMs());
        if (!account)
            return std::nullopt;
        std::lock_guard<std::recursive_mutex> lock(ctx.store.Mutex());
        Statement st(ctx.store.Handle(), "SELECT env FROM accounts WHERE id = ?1");
        st.Bind(1, *account);
        if (!st.Step() || st.Text(0) != std::string(req.matches[1]))
            return std::nullopt;
        return account;
    };

    // Public messages: filter, one sort key, skip and limit. A sid is not needed; a live one also sees its own
    // messages, which the terminal asks for here by dataid unless they are of column 9.
    Route("GET", R"(/news/(demo|real)/queryMsg/query)", [this, sessionAccount](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        const std::int64_t ownAccount = sessionAccount(req, p).value_or(0);
        const auto skip = NumberParam(p, "_skip", 0, 0, kMaxSkip), limit = NumberParam(p, "_limit", 10, 1, kMaxLimit);
        if (!skip || !limit) {
            ctx.log.Write(2, "Web message query: _skip or _limit is malformed or out of range");
            return WebReply{Fail("_skip or _limit is malformed or out of range")};
        }
        Json::Value filter(Json::objectValue), sort(Json::objectValue);
        if (p.count("_doc")) {
            const auto doc = WebParseJsonObject(WebToUtf8(p.at("_doc")));
            if (!doc) {
                ctx.log.Write(2, "Web message query: the filter is not a JSON object");
                return WebReply{Fail("the filter is not a JSON object")};
            }
            filter = *doc;
        }
        if (p.count("_sort")) {
            const auto s = WebParseJsonObject(p.at("_sort"));
            if (!s || s->size() > 1 || (s->size() == 1 && !(*s)[s->getMemberNames()[0]].isIntegral())) {
                ctx.log.Write(2, "Web message query: the sort is not one key with 1 or -1");
                return WebReply{Fail("the sort names one key with 1 or -1")};
            }
            sort = *s;
        }
        std::vector<Message> list;
        {
            std::lock_guard<std::recursive_mutex> lock(ctx.store.Mutex());
            Statement st(ctx.store.Handle(),
                         (std::string(kMessageColumns) + "WHERE account_id IS NULL OR account_id = ?1 ORDER BY dataid")
                             .c_str());
            st.Bind(1, ownAccount);
            std::string error;
            while (st.Step()) {
                Message m = ReadMessage(st);
                if (Matches(m.value, filter, error))
                    list.push_back(std::move(m));
                else if (!error.empty()) {
                    ctx.log.Printf(2, "Web message query: %s", error.c_str());
                    return WebReply{Fail(error)};
                }
            }
        }
        if (sort.size() == 1) {
            const std::string key = sort.getMemberNames()[0];
            const bool descending = sort[key].asDouble() < 0;
            std::stable_sort(list.begin(), list.end(), [&](const Message& a, const Message& b) {
                const int c = Compare(Lookup(a.value, key), Lookup(b.value, key));
                return descending ? c > 0 : c < 0;
            });
        }
        return WebReply{DataReply(list, static_cast<size_t>(*skip), static_cast<size_t>(*limit))};
    });

    // The sid's own messages, newest first by their update time.
    Route("GET", R"(/news/(demo|real)/queryPrivateMsg/queryAll)", [this, sessionAccount](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        const auto account = sessionAccount(req, p);
        if (!account) {
            ctx.log.Write(3, "Web private messages: no live session for the request");
            return WebReply{Fail("the session is not valid")};
        }
        const auto skip = NumberParam(p, "_skip", 0, 0, kMaxSkip), limit = NumberParam(p, "_limit", 20, 1, kMaxLimit);
        if (!skip || !limit) {
            ctx.log.Write(2, "Web private messages: _skip or _limit is malformed or out of range");
            return WebReply{Fail("_skip or _limit is malformed or out of range")};
        }
        const bool ascending = p.count("sort") && p.at("sort") == "1";
        std::vector<Message> list;
        {
            std::lock_guard<std::recursive_mutex> lock(ctx.store.Mutex());
            Statement st(ctx.store.Handle(),
                         (std::string(kMessageColumns) + "WHERE account_id = ?1 ORDER BY updatetime " +
                          (ascending ? "ASC" : "DESC") + ", dataid " + (ascending ? "ASC" : "DESC"))
                             .c_str());
            st.Bind(1, *account);
            while (st.Step())
                list.push_back(ReadMessage(st));
        }
        return WebReply{DataReply(list, static_cast<size_t>(*skip), static_cast<size_t>(*limit))};
    });

    // One private message by its dataid as the terminal writes it: the low 32 bits in signed decimal.
    Route("GET", R"(/news/(demo|real)/queryPrivateMsg/queryById)", [this, sessionAccount](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        const auto account = sessionAccount(req, p);
        if (!account) {
            ctx.log.Write(3, "Web private message: no live session for the request");
            return WebReply{Fail("the session is not valid")};
        }
        const auto id = NumberParam(p, "dataid", 0, INT32_MIN, INT32_MAX);
        if (!id) {
            ctx.log.Write(2, "Web private message: dataid is malformed or out of range");
            return WebReply{Fail("dataid is malformed or out of range")};
        }
        std::vector<Message> list;
        {
            std::lock_guard<std::recursive_mutex> lock(ctx.store.Mutex());
            Statement st(ctx.store.Handle(), (std::string(kMessageColumns) +
                                              "WHERE account_id = ?1 AND (dataid & 4294967295) = ?2 ORDER BY dataid")
                                                 .c_str());
            st.Bind(1, *account).Bind(2, static_cast<std::int64_t>(static_cast<std::uint32_t>(*id)));
            while (st.Step())
                list.push_back(ReadMessage(st));
        }
        return WebReply{DataReply(list, 0, 1)};
    });

    // Single sign-on: a ticket for the report site, bound to the sid's session. The ticket is kept as its digest
    // with its expiry ("<digest>:<expiry ms>") and is taken once by rgsLogin.rgs.
    Route("GET", R"(/news/(demo|real)/sso/register)", [this, sessionAccount](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        auto fail = [&](const std::string& message) {
            ctx.log.Printf(3, "Web sign-on refused: %s", message.c_str());
            return WebReply{OrderedJson().Str("code", "fail").Str("data", "").Str("msg", message).End()};
        };
        const auto account = sessionAccount(req, p);
        if (!account)
            return fail("the session is not valid");
        const std::string ticket = WebRandomToken();
        if (ticket.empty())
            return fail("the ticket could not be made");
        const std::int64_t expiry = NowMs() + kWebTicketMs;
        ctx.store.Transaction([&](Store& s) {
            Statement(s.Handle(), "UPDATE web_sessions SET ticket_digest = ?1 WHERE sid_digest = ?2")
                .Bind(1, PasswordHash::Digest(ticket) + ":" + std::to_string(expiry))
                .Bind(2, PasswordHash::Digest(p.at("_sid")))
                .Run();
        });
        Json::Value entry(Json::objectValue);
        entry["path"] = "sso/register";
        entry["weblinkId"] = p.count("weblinkId") ? p.at("weblinkId") : "";
        Journal("news", entry);
        return WebReply{OrderedJson().Str("code", "success").Str("data", ticket).End()};
    });
}

std::optional<std::int64_t> WebTakeTicket(Store& store, const std::string& ticket, std::int64_t nowMs) {
    if (ticket.empty())
        return std::nullopt;
    std::optional<std::int64_t> account;
    store.Transaction([&](Store& s) {
        const std::string digest = PasswordHash::Digest(ticket);
        Statement st(s.Handle(), "SELECT id, account_id, ticket_digest FROM web_sessions WHERE ticket_digest LIKE ?1");
        st.Bind(1, digest + ":%");
        if (!st.Step())
            return;
        const std::int64_t row = st.Int(0), owner = st.Int(1);
        const std::string stored = st.Text(2);
        const std::int64_t expiry = std::atoll(stored.c_str() + digest.size() + 1);
        Statement(s.Handle(), "UPDATE web_sessions SET ticket_digest = '' WHERE id = ?1").Bind(1, row).Run();
        if (nowMs < expiry)
            account = owner;
    });
    return account;
}

std::string MessageTimeText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}
