// The back office (/bo real, /bo-demo demo): login to a token, the watch list of the token's account (at most 50
// codes) and the daily trading task. Replies {"code":"OK","msg":"…","data":…}; every request but the login needs
// the "token" header of a live login of the same environment.

#include "PasswordHash.h"
#include "WebServerImpl.h"

namespace {

// Tested in addSelfChoose alone, because the other handlers that save a list can shorten or
// reorder it but not lengthen it.
constexpr size_t kMaxWatchCodes = 50;

// dataJson goes in through Raw, so it must already be finished JSON. The default gives a literal
// null for replies that carry no data.
std::string BoReply(const char* code, const std::string& msg, const std::string& dataJson = "null") {
    return OrderedJson().Str("code", code).Str("msg", msg).Raw("data", dataJson).End();
}

// "id,id,…" as code ids; false when a piece is not a whole number.
bool ParseIds(const std::string& text, std::vector<std::int64_t>& out) {
    size_t at = 0;
    while (at < text.size()) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string piece = text.substr(at, comma - at);
        // Nine digits at most keeps the value at 999999999 or below, so stoll cannot overflow and
        // throw. The digit test also refuses signs and blanks.
        if (piece.empty() || piece.size() > 9 || piece.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out.push_back(std::stoll(piece));
        at = comma + 1;
    }
    return true;
}

// Returns the codes in their saved order, or an empty vector for an account without rows. The
// store's lock is held until the last row has been read.
std::vector<std::int64_t> WatchList(Store& store, std::int64_t account) {
    std::vector<std::int64_t> codes;
    std::lock_guard<std::recursive_mutex> lock(store.Mutex());
    Statement st(store.Handle(), "SELECT code_id FROM watchlists WHERE account_id = ?1 ORDER BY position");
    st.Bind(1, account);
    while (st.Step())
        codes.push_back(st.Int(0));
    return codes;
}

// Replaces the whole list instead of patching it, so the positions run from 0 without gaps after
// every save. The codes vector must therefore be the complete new list: a code left out of it is
// removed.
void SaveWatchList(Store& store, std::int64_t account, const std::vector<std::int64_t>& codes) {
    // The delete and the inserts share one transaction, so that a failure between them does not
    // leave the account with an empty or half-written list.
    store.Transaction([&](Store& s) {
        Statement(s.Handle(), "DELETE FROM watchlists WHERE account_id = ?1").Bind(1, account).Run();
        Statement insert(s.Handle(), "INSERT INTO watchlists (account_id, position, code_id) VALUES (?1, ?2, ?3)");
        for (size_t i = 0; i < codes.size(); ++i) {
            insert.Bind(1, account).Bind(2, static_cast<std::int64_t>(i)).Bind(3, codes[i]).Run();
            // The one prepared insert is run for each code and has to be reset before it can be
            // bound and stepped again.
            insert.Reset();
        }
    });
}

} // namespace

void WebServer::Impl::RegisterBackOfficeRoutes() {
    // Both environments get the same set of routes. The handlers capture env by value because they
    // run long after this loop's variables are gone.
    for (const std::string prefix : {"/bo", "/bo-demo"}) {
        const std::string env = prefix == "/bo" ? "real" : "demo";

        Route("POST", prefix + "/v2/user/login", [this, env](const httplib::Request& req) {
            const auto body = WebParseJsonObject(req.body);
            // Indexing a missing member of a Json::Value gives null, so isString refuses absent
            // fields and fields of another type alike. The asString calls below rely on this test.
            if (!body || !(*body)["username"].isString() || !(*body)["password"].isString())
                return WebReply{BoReply("PARAM_ERROR", "username and password are needed")};
            const std::string user = WebToUtf8((*body)["username"].asString());
            const std::string password = WebToUtf8((*body)["password"].asString());
            const std::optional<WebAccount> account = WebResolveLoginName(ctx.store, user, env);
            // A phone login may give the customer's password or the bound account's: two hashes whether the phone
            // is known or not.
            const std::string phone = WebPhoneOf(user);
            const std::optional<WebCustomer> customer =
                phone.empty() ? std::nullopt : WebFindCustomerByPhone(ctx.store, phone);
            std::vector<std::string> stored;
            // An account that was not found, or is of the other environment, leaves stored empty.
            // Otherwise it holds the account's hash and, for a phone login, a second one: the
            // customer's, or PasswordDecoy when no customer has that phone. The count handed to
            // CheckThen depends only on the form of the login name, 2 for a phone and 1 for the
            // rest, not on what was found.
            if (account && account->env == env) {
                stored.push_back(account->passwordHash);
                if (!phone.empty())
                    stored.push_back(customer ? customer->passwordHash : PasswordDecoy());
            }
            // The rest of the login runs in the callback once the verdict is known. It captures
            // account, env and user by copy, so it does not depend on this handler's locals.
            return CheckThen(
                WebBudgetKey(account, env, user), password, std::move(stored), phone.empty() ? 1 : 2,
                [this, account, env, user](LoginCheck verdict, const std::vector<bool>&) {
                    const bool ok = verdict == LoginCheck::Ok;
                    // The journal entry is written before the verdict is acted on, so refused and
                    // limited logins are recorded as well. It names the user but not the password.
                    Json::Value entry(Json::objectValue);
                    entry["path"] = "login";
                    entry["env"] = env;
                    entry["username"] = user;
                    entry["ok"] = ok;
                    Journal("bo", entry);
                    // Limited has to be tested before the general failure, which would otherwise
                    // swallow it. Both answer LOGIN_FAILED and differ only in the message.
                    if (verdict == LoginCheck::Limited)
                        return WebReply{BoReply("LOGIN_FAILED", "too many failed logins; try again later")};
                    if (!ok)
                        return WebReply{BoReply("LOGIN_FAILED", "wrong user or password")};
                    // The client receives token. The second value only fills the row's sid_digest
                    // and is then dropped, so nobody is ever told the session id of this row.
                    // WebRandomToken returns an empty string on failure, and an empty token must
                    // not reach the table.
                    const std::string token = WebRandomToken(), row = WebRandomToken();
                    if (token.empty() || row.empty())
                        return WebReply{BoReply("ERROR", "the token could not be made")};
                    // One clock reading serves both created and expiry, so they lie exactly
                    // kBackOfficeTokenMs apart.
                    const std::int64_t now = NowMs();
                    // Only digests are stored. The token itself leaves in the reply below and
                    // cannot be read back from the table. The account is dereferenced here only
                    // because every verdict but Ok has already returned.
                    ctx.store.Transaction([&](Store& s) {
                        Statement(s.Handle(), "INSERT INTO web_sessions (account_id, sid_digest, bo_token_digest, "
                                              "created, expiry) VALUES (?1, ?2, ?3, ?4, ?5)")
                            .Bind(1, account->id)
                            .Bind(2, PasswordHash::Digest(row))
                            .Bind(3, PasswordHash::Digest(token))
                            .Bind(4, now)
                            .Bind(5, now + kBackOfficeTokenMs)
                            .Run();
                    });
                    return WebReply{BoReply("OK", "success", OrderedJson().Str("token", token).End())};
                });
        });

        // The account of the request's token, or nothing.
        auto accountOf = [this, env](const httplib::Request& req) -> std::optional<std::int64_t> {
            const std::string token = req.get_header_value("token");
            if (token.empty())
                return std::nullopt;
            std::lock_guard<std::recursive_mutex> lock(ctx.store.Mutex());
            // The token is looked up by its digest, the form in which the login stored it. The
            // join ties it to the environment of the route, so a token from /bo-demo finds no row
            // under /bo. A session whose expiry equals the current time already counts as expired.
            Statement st(ctx.store.Handle(),
                         "SELECT w.account_id FROM web_sessions w JOIN accounts a ON a.id = w.account_id "
                         "WHERE w.bo_token_digest = ?1 AND w.expiry > ?2 AND a.env = ?3");
            st.Bind(1, PasswordHash::Digest(token)).Bind(2, NowMs()).Bind(3, env);
            if (!st.Step())
                return std::nullopt;
            return st.Int(0);
        };
        const auto refused = [] { return WebReply{BoReply("UNAUTHORIZED", "log in first")}; };

        Route("POST", prefix + "/v2/customer/listSelfChoose", [this, accountOf, refused](const httplib::Request& req) {
            const auto account = accountOf(req);
            if (!account)
                return refused();
            JsonArray data;
            for (std::int64_t code : WatchList(ctx.store, *account))
                data.Add(std::to_string(code));
            return WebReply{BoReply("OK", "success", data.End())};
        });

        Route("POST", prefix + "/v2/customer/addSelfChoose", [this, accountOf, refused](const httplib::Request& req) {
            const auto account = accountOf(req);
            if (!account)
                return refused();
            const auto body = WebParseJsonObject(req.body);
            std::vector<std::int64_t> ids;
            // The parser also accepts lists, so the count is checked separately: "12,7" and an
            // empty text are both refused here.
            if (!body || !(*body)["symbolId"].isString() || !ParseIds((*body)["symbolId"].asString(), ids) ||
                ids.size() != 1)
                return WebReply{BoReply("PARAM_ERROR", "symbolId names one code")};
            std::vector<std::int64_t> codes = WatchList(ctx.store, *account);
            // The duplicate test comes before the limit, so adding a code again succeeds even when
            // the list is full.
            if (std::find(codes.begin(), codes.end(), ids[0]) != codes.end())
                return WebReply{BoReply("OK", "already in the list")};
            // With 49 codes the new one becomes the fiftieth; with 50 the request is refused and
            // the list stays as it was.
            if (codes.size() >= kMaxWatchCodes)
                return WebReply{BoReply("LIMIT", "the list holds 50 codes at most")};
            codes.push_back(ids[0]);
            SaveWatchList(ctx.store, *account, codes);
            return WebReply{BoReply("OK", "success")};
        });

        Route(
            "POST", prefix + "/v2/customer/deleteSelfChoose", [this, accountOf, refused](const httplib::Request& req) {
                const auto account = accountOf(req);
                if (!account)
                    return refused();
                const auto body = WebParseJsonObject(req.body);
                std::vector<std::int64_t> ids;
                if (!body || !(*body)["symbolIds"].isString() || !ParseIds((*body)["symbolIds"].asString(), ids))
                    return WebReply{BoReply("PARAM_ERROR", "symbolIds lists codes joined by commas")};
                std::vector<std::int64_t> codes = WatchList(ctx.store, *account);
                // Ids that are not in the list are ignored, and an empty symbolIds removes
                // nothing; both still answer OK. Saving closes the gaps: deleting 8 from 7, 8, 9
                // leaves 7 at position 0 and 9 at position 1.
                std::erase_if(codes, [&](std::int64_t c) { return std::find(ids.begin(), ids.end(), c) != ids.end(); });
                SaveWatchList(ctx.store, *account, codes);
                return WebReply{BoReply("OK", "success")};
            });

        Route("POST", prefix + "/v2/customer/sortSelfChoose", [this, accountOf, refused](const httplib::Request& req) {
            const auto account = accountOf(req);
            if (!account)
                return refused();
            const auto body = WebParseJsonObject(req.body);
            std::vector<std::int64_t> ids;
            if (!body || !(*body)["symbolIds"].isString() || !ParseIds((*body)["symbolIds"].asString(), ids))
                return WebReply{BoReply("PARAM_ERROR", "symbolIds lists codes joined by commas")};
            // The new order: the listed codes first (once each), then any the request left out.
            std::vector<std::int64_t> codes = WatchList(ctx.store, *account), sorted;
            for (std::int64_t id : ids)
                if (std::find(codes.begin(), codes.end(), id) != codes.end() &&
                    std::find(sorted.begin(), sorted.end(), id) == sorted.end())
                    sorted.push_back(id);
            for (std::int64_t c : codes)
                if (std::find(sorted.begin(), sorted.end(), c) == sorted.end())
                    sorted.push_back(c);
            SaveWatchList(ctx.store, *account, sorted);
            return WebReply{BoReply("OK", "success")};
        });

        Route("POST", prefix + "/v2/score/task/everyday/finished",
              [this, env, accountOf, refused](const httplib::Request& req) {
                  const auto account = accountOf(req);
                  if (!account)
                      return refused();
                  const auto body = WebParseJsonObject(req.body);
                  // Both fields must be present as whole numbers, but only taskId goes into the
                  // journal entry.
                  if (!body || !(*body)["taskId"].isInt() || !(*body)["step"].isInt())
                      return WebReply{BoReply("PARAM_ERROR", "taskId and step are numbers")};
                  // The journal entry is the whole effect of this request; nothing is written to
                  // the store.
                  Json::Value entry(Json::objectValue);
                  entry["path"] = "task";
                  entry["env"] = env;
                  entry["account_id"] = Json::Int64(*account);
                  entry["taskId"] = (*body)["taskId"];
                  Journal("bo", entry);
                  return WebReply{BoReply("OK", "success")};
              });
    }
}
