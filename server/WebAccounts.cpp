// The account centre (/account), the new demo account (/account/web) and the web login (/news/<env>/loginApi).
//
// The terminal sends no cookie and the bind names no customer: a bind binds the account to the customer whose phone
// the account carries, after checking the account's password. A customer query names the customer's bound accounts
// (the related record) and every account carrying the phone (the lists), each with whether the query's password is
// that account's, but only to a caller whose password is the customer's or one of those accounts': anything else,
// an unknown phone included, gets the same refusal. The new demo account is made only for the token ("uuid") such
// an answer carried: the AES key of the request ships with every terminal and proves nothing.
//
// Every password check here and in the web login runs under the attempt limits (PasswordChecks.h); a limited
// attempt is refused with RA0007 (account centre) or its failure body.

#include <openssl/rand.h>

#include <algorithm>

#include "PasswordHash.h"
#include "WebServerImpl.h"

namespace {

// An empty string does not count as digits, so NumberOf hands std::stoll at least one character.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The outer code stays SUCCESS for a refusal: it says that the request was read, and the inner
// code FAIL says that the operation was not granted. Str escapes and quotes its value, while Raw
// takes text that is already JSON, so nested objects must be closed with End() before they go in.
std::string CenterError(const char* code, const std::string& message) {
    return OrderedJson()
        .Str("code", "SUCCESS")
        .Raw("result", OrderedJson()
                           .Str("code", "FAIL")
                           .Raw("error", OrderedJson().Str("code", code).Str("message", message).End())
                           .End())
        .End();
}

// The bind's refusal differs from CenterError in its inner mark only: a boolean "ok" instead of a
// code. The two are not interchangeable, since each operation's success answer carries the same
// mark as its refusal.
std::string BindError(const char* code, const std::string& message) {
    return OrderedJson()
        .Str("code", "SUCCESS")
        .Raw("result", OrderedJson()
                           .Bool("ok", false)
                           .Raw("error", OrderedJson().Str("code", code).Str("message", message).End())
                           .End())
        .End();
}

// The customer query's answer to a limited attempt or a wrong password (an unknown phone's included).
WebReply CustomerQueryRefusal(WebLoginCheck verdict) {
    // Whatever is not Limited gets the wrong-password text, so the caller must have ruled out Ok
    // before it comes here.
    return verdict == WebLoginCheck::Limited
               ? WebReply{CenterError("RA0007", "too many attempts; try again later")}
               : WebReply{CenterError("RA0001", "no customer has this phone and password")};
}

// A failure of the whole request (top-level code other than SUCCESS).
std::string RequestError(const std::string& message) {
    return OrderedJson().Str("code", "ERROR").Str("error", message).End();
}

// Gives 0 for anything that is not a plain number: "31000001" becomes 31000001, "" and "A12"
// become 0. The limit of 18 digits keeps the value within 64 signed bits; some 19-digit strings
// would make std::stoll throw.
std::int64_t NumberOf(const std::string& account) {
    return AllDigits(account) && account.size() <= 18 ? std::stoll(account) : 0;
}

// Reads by position, so the order here must stay that of kAccountColumns, and the statement must
// stand on a row. A NULL customer_id becomes 0, which stands for an account bound to nobody.
WebAccount ReadAccount(Statement& st) {
    WebAccount a;
    a.id = st.Int(0);
    a.number = st.Text(1);
    a.env = st.Text(2);
    a.passwordHash = st.Text(3);
    a.phone = st.Text(4);
    a.customerId = st.IsNull(5) ? 0 : st.Int(5);
    return a;
}

// The trailing space lets a WHERE clause be appended directly. A column added in the middle shifts
// the indexes ReadAccount uses.
constexpr const char* kAccountColumns = "SELECT id, number, env, password_hash, phone, customer_id FROM accounts ";

// Visitor accounts are left out even when they carry the phone. The order by id keeps the lists of
// the customer query the same from one call to the next.
std::vector<WebAccount> AccountsOfPhone(Store& store, const std::string& phone, const std::string& env) {
    std::vector<WebAccount> out;
    // The lock covers the whole walk over the rows, not just the preparation of the statement,
    // because each Step reads from the shared handle.
    std::lock_guard<std::recursive_mutex> lock(store.Mutex());
    Statement st(store.Handle(),
                 (std::string(kAccountColumns) + "WHERE phone = ?1 AND env = ?2 AND visitor = 0 ORDER BY id").c_str());
    st.Bind(1, phone).Bind(2, env);
    while (st.Step())
        out.push_back(ReadAccount(st));
    return out;
}

// Eight characters from the system's random source, or an empty string when that source fails. The
// caller has to test for the empty string before it stores anything.
std::string RandomPassword() {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    // The letters l and o and the digits 0 and 1 are left out, being easy to misread. That leaves
    // 24 letters and 8 digits, 32 characters in all; 256 is a multiple of 32, so the remainder
    // below favours none of them. A byte of 200 gives 200 % 32 = 8, the letter i. Changing the set
    // to another size can make some characters more likely than others.
    static const char kChars[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string out;
    for (unsigned char b : bytes)
        out += kChars[b % (sizeof kChars - 1)];
    return out;
}

} // namespace

// Looks the number up in both environments and among visitors too, so a caller that cares about
// the environment must compare account->env itself, as the bind and the web login do. An empty
// number, such as a customer's unset real or demo account, finds nothing.
std::optional<WebAccount> WebFindAccount(Store& store, const std::string& number) {
    if (number.empty())
        return std::nullopt;
    std::lock_guard<std::recursive_mutex> lock(store.Mutex());
    Statement st(store.Handle(), (std::string(kAccountColumns) + "WHERE number = ?1").c_str());
    st.Bind(1, number);
    if (!st.Step())
        return std::nullopt;
    return ReadAccount(st);
}

// The phone must equal the stored one exactly; WebPhoneOf strips the country prefix for callers
// that start from a typed name. The early return keeps an account without a phone from being
// paired with a customer row whose phone is empty.
std::optional<WebCustomer> WebFindCustomerByPhone(Store& store, const std::string& phone) {
    if (phone.empty())
        return std::nullopt;
    std::lock_guard<std::recursive_mutex> lock(store.Mutex());
    Statement st(store.Handle(), "SELECT id, phone, password_hash, uuid, zep4_customer_id, zep4_demo_customer_id, "
                                 "real_account, demo_account FROM customers WHERE phone = ?1");
    st.Bind(1, phone);
    if (!st.Step())
        return std::nullopt;
    WebCustomer c;
    c.id = st.Int(0);
    c.phone = st.Text(1);
    c.passwordHash = st.Text(2);
    c.uuid = st.Text(3);
    c.zep4 = st.Int(4);
    c.zep4Demo = st.Int(5);
    c.realAccount = st.Text(6);
    c.demoAccount = st.Text(7);
    return c;
}

// Reduces a name to an 11-digit mobile number, or to an empty string if it is not one.
// "8613900000000" has 13 characters and starts with 86, so it becomes "13900000000"; "31000001"
// gives "". The length is tested before n[0] is read.
std::string WebPhoneOf(const std::string& name) {
    const std::string n = name.size() == 13 && name.compare(0, 2, "86") == 0 ? name.substr(2) : name;
    return n.size() == 11 && n[0] == '1' && AllDigits(n) ? n : std::string();
}

// Tests the form alone and looks nothing up: a phone as WebPhoneOf takes it, or an account number
// of 8 or 9 digits.
bool WebIsLoginNameForm(const std::string& name) {
    return !WebPhoneOf(name).empty() || ((name.size() == 8 || name.size() == 9) && AllDigits(name));
}

// A phone leads to the account its customer has bound for the environment, and to nothing when
// none is bound there. Any other name is taken as an account number, and then env is not
// consulted: the account found may belong to the other environment, which the caller must check.
std::optional<WebAccount> WebResolveLoginName(Store& store, const std::string& name, const std::string& env) {
    const std::string phone = WebPhoneOf(name);
    if (phone.empty())
        return WebFindAccount(store, name);
    const auto customer = WebFindCustomerByPhone(store, phone);
    if (!customer)
        return std::nullopt;
    return WebFindAccount(store, env == "real" ? customer->realAccount : customer->demoAccount);
}

// An account found in the asked environment is counted under its own ids, so logging in by phone
// or by number draws on the same budget. A demo number tried against the real environment counts
// as an unknown name, under a key such as "real/31000001".
std::string WebBudgetKey(const std::optional<WebAccount>& account, const std::string& env, const std::string& name) {
    return account && account->env == env ? LoginBudgetKey(account->id, account->customerId)
                                          : UnknownNameBudgetKey(env + "/" + name);
}

// Checks nothing itself: it packs the password, the stored hashes and the continuation into a
// reply whose check is still to be made. The answer comes from then, which gets the verdict and
// one match flag per stored hash in the order given. As then outlives the handler that built it,
// it must capture the handler's locals by value.
WebReply WebServer::Impl::CheckThen(std::string person, std::string password, std::vector<std::string> stored,
                                    int standIns, std::function<WebReply(LoginCheck, const std::vector<bool>&)> then) {
    WebReply reply;
    // Both structures are filled by position, so a field added to or moved within WebCheck or
    // PasswordCheck has to be followed here.
    reply.check = std::make_shared<WebCheck>(
        WebCheck{std::move(person), PasswordCheck{std::move(password), std::move(stored), {}, {}, false}, standIns,
                 std::move(then), false, nullptr});
    return reply;
}

// Makes the one-time token that later lets its holder open a demo account for this customer. Only
// the token's digest is kept, with the customer and the expiry; the plain token exists in the
// answer alone. An empty result means no random bytes were to be had, and TakeRelationToken
// refuses an empty token.
std::string WebServer::Impl::IssueRelationToken(std::int64_t customerId) {
    const std::string token = WebRandomToken();
    if (token.empty())
        return {};
    const std::int64_t now = NowMs();
    std::lock_guard<std::mutex> lock(tokenMutex);
    // Tokens that are not redeemed stay in the map after they expire. They are swept out only once
    // it holds more than 10000, so that ordinary calls do not walk the whole map. Tokens still
    // valid are kept.
    if (relationTokens.size() > 10000)
        for (auto it = relationTokens.begin(); it != relationTokens.end();)
            it = it->second.second <= now ? relationTokens.erase(it) : std::next(it);
    relationTokens[PasswordHash::Digest(token)] = {customerId, now + kRelationTokenMs};
    return token;
}

// Redeems a token at most once: the find and the erase happen under one lock, so two requests with
// the same token cannot both get the customer.
std::optional<std::int64_t> WebServer::Impl::TakeRelationToken(const std::string& token) {
    if (token.empty())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(tokenMutex);
    const auto it = relationTokens.find(PasswordHash::Digest(token));
    if (it == relationTokens.end())
        return std::nullopt;
    // The pair is copied out by value, which the erase on the next line requires. Erasing before
    // the expiry test removes an expired token as well. At the exact moment of expiry the token is
    // already refused, matching the <= of the sweep in IssueRelationToken.
    const auto [customer, expiry] = it->second;
    relationTokens.erase(it);
    if (NowMs() >= expiry)
        return std::nullopt;
    return customer;
}

// The handlers that use the keys, the store and the tokens capture this, so the Impl must outlive
// the routes. Customer query, bind and web login work in two steps: the handler reads the request
// and looks up hashes, then returns CheckThen, and everything that needs a proven password, writes
// included, sits in the continuation.
void WebServer::Impl::RegisterAccountRoutes() {
    // Customer query and bind: form body loginName=<api user>&param=<RSA parameter>; dispatched on _url.
    Route("POST", "/account/invokeApi/invoke", [this](const httplib::Request& req) {
        const WebParams form = WebRequestParams(req);
        std::string plain;
        if (!keys.HasRsa()) {
            ctx.log.Write(2, "Web account centre: no private key, the request is refused");
            return WebReply{RequestError("the service has no key")};
        }
        // The presence test must come first, because at() throws on a missing key.
        if (!form.count("param") || !keys.DecryptRsaParam(form.at("param"), plain)) {
            ctx.log.Write(2, "Web account centre: the parameter does not decrypt");
            return WebReply{RequestError("the request parameter cannot be read")};
        }
        // The decrypted text is itself a list of key=value pairs; its _url entry, not the HTTP
        // path, selects the operation.
        const WebParams p = WebSplitPairs(plain);
        // A missing key reads as an empty string, so absent and empty fields are treated alike
        // from here on.
        auto value = [&](const char* key) { return p.count(key) ? WebToUtf8(p.at(key)) : std::string(); };
        const std::string url = value("_url");
        Json::Value entry(Json::objectValue);
        entry["path"] = url;
        if (url == "/related_account/getCustomerByMobileNoAndPassword") {
            const std::string phone = value("mobileNo"), password = value("password");
            entry["mobileNo"] = phone;
            // Written before the check, so refused attempts are recorded too. The password is
            // deliberately not among the entry's fields.
            Journal("account", entry);
            const std::optional<WebCustomer> customer = WebFindCustomerByPhone(ctx.store, phone);
            if (!customer)
                return CheckThen(
                    UnknownNameBudgetKey("phone/" + phone), password, {}, kCustomerQueryChecks,
                    [](LoginCheck verdict, const std::vector<bool>&) { return CustomerQueryRefusal(verdict); });
            // The customer's record, every account of the phone, the related accounts when they are not among
            // them; then decoys up to kCustomerQueryChecks, so that the phone's number of accounts takes no time.
            std::vector<WebAccount> accounts;
            for (const char* env : {"real", "demo"})
                for (WebAccount& a : AccountsOfPhone(ctx.store, phone, env))
                    accounts.push_back(std::move(a));
            const std::size_t listed = accounts.size(); // the answer's lists; the related accounts may follow
            // A related account may carry another phone, or be a visitor, and so be missing from
            // the lists above. It is added for its password check only: being past listed, it is
            // not shown in the answer's lists. One already present is skipped, so no account is
            // checked twice.
            for (const std::string& number : {customer->realAccount, customer->demoAccount})
                if (!number.empty() && std::none_of(accounts.begin(), accounts.end(),
                                                    [&](const WebAccount& a) { return a.number == number; }))
                    if (auto a = WebFindAccount(ctx.store, number))
                        accounts.push_back(std::move(*a));
            // The order is a contract with the continuation: the customer's hash first, then the
            // accounts in their order. A customer with three accounts gives indexes 0 to 3, and
            // any decoys follow from 4.
            std::vector<std::string> stored{customer->passwordHash};
            for (const WebAccount& a : accounts)
                stored.push_back(a.passwordHash);
            // The decoys go at the end, beyond the indexes the continuation reads. When the real
            // hashes already reach kCustomerQueryChecks, none is added.
            while (stored.size() < kCustomerQueryChecks)
                stored.push_back(PasswordDecoy());
            return CheckThen(
                LoginBudgetKey(0, customer->id), password, std::move(stored), 0,
                [this, customer, accounts, listed](LoginCheck verdict, const std::vector<bool>& matches) {
                    if (verdict != LoginCheck::Ok)
                        return CustomerQueryRefusal(verdict);
                    // matches[0] is the customer's record's, matches[i + 1] accounts[i]'s.
                    auto matchOf = [&](const std::string& number) {
                        // An empty number, meaning no account is bound, gives false. The cast
                        // makes both returns of the lambda a plain bool, whatever type
                        // vector<bool> hands out for an element.
                        for (size_t i = 0; i < accounts.size(); ++i)
                            if (!number.empty() && accounts[i].number == number)
                                return static_cast<bool>(matches[i + 1]);
                        return false;
                    };
                    JsonArray real, demo;
                    // Stops at listed, leaving out the related accounts appended for checking. The
                    // index must run over accounts itself, because matches[i + 1] depends on it.
                    for (size_t i = 0; i < listed; ++i) {
                        const WebAccount& a = accounts[i];
                        (a.env == "real" ? real : demo)
                            .Add(OrderedJson()
                                     .Int("companyId", 1)
                                     .Str("customerNumber", a.number)
                                     .Int("zep4CustomerId", a.env == "real" ? customer->zep4 : customer->zep4Demo)
                                     .Str("mobilePhone", a.phone)
                                     .Str("mobilePhonePrefix", "86")
                                     .Bool("matchPassword", matches[i + 1])
                                     .Int("id", a.id)
                                     .End());
                    }
                    // The real account decides whenever one is bound; the demo account counts only
                    // without it. If the password fits just the demo account of a customer who has
                    // both, this is false. A match on the customer's own password shows in no
                    // flag: it only lets the answer through.
                    const bool relatedMatch = !customer->realAccount.empty() ? matchOf(customer->realAccount)
                                                                             : matchOf(customer->demoAccount);
                    // Building this record issues a fresh token in "uuid", so it must stay behind
                    // the verdict test above. "isBind" speaks of the real account alone; a
                    // customer with only a demo account gets 0.
                    const std::string related = OrderedJson()
                                                    .Int("companyId", 1)
                                                    .Int("customerGroupId", 0)
                                                    .Str("customerNumber", customer->realAccount)
                                                    .Int("demoCustomerGroupId", 0)
                                                    .Str("demoCustomerNumber", customer->demoAccount)
                                                    .Int("demoGroupActionType", 0)
                                                    .Int("groupActionType", 0)
                                                    .Int("zep4CustomerId", customer->zep4)
                                                    .Int("zep4DemoCustomerId", customer->zep4Demo)
                                                    .Int("id", customer->id)
                                                    .Int("isBind", customer->realAccount.empty() ? 0 : 1)
                                                    .Bool("matchPassword", relatedMatch)
                                                    .Str("mobilePhone", customer->phone)
                                                    .Str("mobilePhonePrefix", "86")
                                                    .Str("uuid", IssueRelationToken(customer->id))
                                                    .End();
                    const std::string context =
                        OrderedJson().Raw("realCustomerList", real.End()).Raw("demoCustomerList", demo.End()).End();
                    return WebReply{
                        OrderedJson()
                            .Str("code", "SUCCESS")
                            .Raw("result",
                                 OrderedJson().Str("code", "OK").Raw("result", related).Raw("context", context).End())
                            .End()};
                });
        }
        if (url == "/related_account/bindCustomer") {
            const std::string number = value("customerNumber"), password = value("password");
            // Only the exact text REAL selects the real environment; a missing or differently
            // written value means demo.
            const std::string env = value("tradeEnvironment") == "REAL" ? "real" : "demo";
            entry["customerNumber"] = number;
            entry["tradeEnvironment"] = value("tradeEnvironment");
            Journal("account", entry);
            const std::optional<WebAccount> account = WebFindAccount(ctx.store, number);
            // Unlike WebBudgetKey, this ignores the environment: a number tried in the wrong one
            // is still charged to the account that bears it.
            const std::string person =
                account ? LoginBudgetKey(account->id, account->customerId) : UnknownNameBudgetKey("account/" + number);
            // An account of the other environment hands over no hash, so its right password fails
            // just like an unknown number.
            const bool known = account && account->env == env;
            return CheckThen(
                person, password, known ? std::vector{account->passwordHash} : std::vector<std::string>{}, 1,
                [this, account, env, number](LoginCheck verdict, const std::vector<bool>&) {
                    if (verdict == LoginCheck::Limited)
                        return WebReply{BindError("RA0007", "too many attempts; try again later")};
                    // An unknown account and a wrong password get the same answer.
                    if (verdict == LoginCheck::Wrong)
                        return WebReply{BindError("RA0003", "no such account in the environment, or a wrong password")};
                    // From here on the verdict is Ok, which requires a stored hash, so account is
                    // set and belongs to env. The customer comes from the phone on the account,
                    // not from anything in the request.
                    const auto customer = WebFindCustomerByPhone(ctx.store, account->phone);
                    if (!customer)
                        return WebReply{BindError("RA0004", "the account carries no customer's phone")};
                    // The customer's row and the account's row point at each other, so both change
                    // in one transaction. Binding replaces the number the customer had for this
                    // environment; the account bound before keeps its customer_id.
                    ctx.store.Transaction([&](Store& s) {
                        Statement(s.Handle(), env == "real" ? "UPDATE customers SET real_account = ?1 WHERE id = ?2"
                                                            : "UPDATE customers SET demo_account = ?1 WHERE id = ?2")
                            .Bind(1, number)
                            .Bind(2, customer->id)
                            .Run();
                        Statement(s.Handle(), "UPDATE accounts SET customer_id = ?1 WHERE id = ?2")
                            .Bind(1, customer->id)
                            .Bind(2, account->id)
                            .Run();
                    });
                    ctx.log.Printf(3, "Web account centre: %s account %s bound to its customer", env.c_str(),
                                   number.c_str());
                    OrderedJson result;
                    // The field's name follows the environment, and the number goes out as an
                    // integer, which makes one that is not all digits 0.
                    result.Int(env == "real" ? "customerNumber" : "demoCustomerNumber", NumberOf(number))
                        .Bool("matchPassword", true)
                        .Str("uuid", IssueRelationToken(customer->id))
                        .Str("mobilePhone", customer->phone);
                    return WebReply{OrderedJson()
                                        .Str("code", "SUCCESS")
                                        .Raw("result", OrderedJson().Bool("ok", true).Raw("result", result.End()).End())
                                        .End()};
                });
        }
        Journal("account", entry);
        ctx.log.Write(2, "Web account centre: unknown operation");
        return WebReply{RequestError("unknown operation")};
    });

    // New demo account: company 1 sends a JSON object, company 2 "login=&mobile=&uuid=" (key 2), company 8
    // "mobileNo=&uuid=", each value AES hex. The account is made in the demo environment, bound and returned.
    Route("POST", "/account/web", [this](const httplib::Request& req) {
        // The shape of the body tells the company: a JSON object is 1, a form with "login" is 2,
        // any other form is 8. The number then picks the key for decryption and the layout of the
        // answer.
        int company = 1;
        std::string uuidHex, phoneHex;
        if (const auto json = WebParseJsonObject(req.body)) {
            // A value of another JSON type counts as empty, because asString throws on arrays and
            // objects.
            uuidHex = (*json)["relateCustomerUuid"].isString() ? (*json)["relateCustomerUuid"].asString() : "";
            phoneHex = (*json)["mobilePhone"].isString() ? (*json)["mobilePhone"].asString() : "";
        } else {
            const WebParams p = WebSplitPairs(req.body);
            company = p.count("login") ? 2 : 8;
            uuidHex = p.count("uuid") ? p.at("uuid") : "";
            phoneHex = p.count(company == 2 ? "mobile" : "mobileNo") ? p.at(company == 2 ? "mobile" : "mobileNo") : "";
        }
        // Journals the refusal as well as building it. Company 2 reads the code at the top level,
        // the others inside "data". It refers to the handler's locals, so it must not be kept
        // beyond this call.
        auto fail = [&](const char* code, const std::string& msg) {
            Json::Value entry(Json::objectValue);
            entry["path"] = "newdemo";
            entry["company"] = company;
            entry["result"] = code;
            Journal("account", entry);
            if (company == 2)
                return WebReply{OrderedJson().Str("code", code).Str("error", msg).End()};
            return WebReply{OrderedJson().Str("msg", msg).Raw("data", OrderedJson().Str("code", code).End()).End()};
        };
        std::string uuid, phone;
        if (!keys.HasAes() || !keys.DecryptAesHex(uuidHex, company, uuid) ||
            !keys.DecryptAesHex(phoneHex, company, phone)) {
            ctx.log.Write(2, "Web new demo account: the values do not decrypt");
            return fail("PARAM_ERROR", "the request values cannot be read");
        }
        // Company 2 sends the phone without its leading digits 8 and 6 removed by the terminal: match on the end.
        // The token of a verified customer query or bind, taken once.
        std::optional<WebCustomer> customer;
        // Taking the token uses it up even if a later step refuses, a phone that does not fit
        // included; another try then needs a new customer query or bind.
        if (const auto customerId = TakeRelationToken(uuid)) {
            // WebFindCustomerByPhone takes this mutex again while it is held here, which works
            // only because it is recursive.
            std::lock_guard<std::recursive_mutex> lock(ctx.store.Mutex());
            Statement st(ctx.store.Handle(), "SELECT phone FROM customers WHERE id = ?1");
            st.Bind(1, *customerId);
            if (st.Step())
                customer = WebFindCustomerByPhone(ctx.store, st.Text(0));
        }
        const std::string digits = WebToUtf8(phone);
        // The request's phone has to be an ending of the customer's. With 11 stored digits and 9
        // sent, the comparison starts at position 2; with 11 sent, at 0. The size test comes
        // before the subtraction, which would otherwise wrap around, and the test for empty is
        // needed because an empty ending fits every phone.
        if (!customer || digits.empty() || customer->phone.size() < digits.size() ||
            customer->phone.compare(customer->phone.size() - digits.size(), digits.size(), digits) != 0)
            return fail("NOT_FOUND", "no customer matches the request");
        // The password and its hash are made before the transaction, so that hashing does not run
        // inside it and a failure leaves nothing to undo.
        const std::string password = RandomPassword();
        const std::string hash = PasswordHash::Make(password);
        if (password.empty() || hash.empty())
            return fail("ERROR", "the account could not be made");
        // Opening is bounded per customer and in all, so that the published fixture's customer cannot mint a crowd.
        const AccountOpening opening = ctx.Opening();
        // The same clock value is stored as the account's opening time below, so the count over
        // the last 86,400,000 ms compares like with like.
        const std::int64_t now = ctx.clock.NowMs(), dayAgo = now - 24 * 3600 * 1000LL;
        std::string number;
        std::int64_t accountId = 0;
        // Stays null while no limit is met; otherwise it names the limit for the log and tells the
        // code after the transaction to refuse.
        const char* bound = nullptr;
        // Counting, choosing the number and inserting share one transaction, so that no other
        // opening comes between the count and the insert it permits.
        ctx.store.Transaction([&](Store& s) {
            sqlite3* db = s.Handle();
            Statement ofCustomer(db, "SELECT COUNT(*) FROM accounts WHERE opened > ?1 AND customer_id = ?2");
            ofCustomer.Bind(1, dayAgo).Bind(2, customer->id);
            Statement inAll(db, "SELECT COUNT(*) FROM accounts WHERE opened > ?1");
            inAll.Bind(1, dayAgo);
            // The customer's limit is tested first and is the one named when both are reached.
            // With a limit of 3, three accounts in the window refuse the fourth.
            if (ofCustomer.Step() && ofCustomer.Int(0) >= opening.perCustomerADay)
                bound = "the customer's";
            else if (inAll.Step() && inAll.Int(0) >= opening.aDay)
                bound = "the platform's";
            // Leaves before the first write, so a refusal changes nothing in the store.
            if (bound)
                return;
            // The next number is one above the highest 8-digit demo number that starts with 31:
            // after 31000007 comes 31000008. MAX without matching rows still returns one row,
            // holding NULL, so the IsNull test is what keeps the starting value for the first
            // account.
            std::int64_t next = 31000001, group = 0;
            std::string currency = "USD";
            {
                Statement st(db, "SELECT MAX(CAST(number AS INTEGER)) FROM accounts WHERE env = 'demo' AND "
                                 "length(number) = 8 AND number LIKE '31%'");
                if (st.Step() && !st.IsNull(0))
                    next = st.Int(0) + 1;
            }
            {
                // The new account joins the demo group with the lowest id and takes its currency.
                // A group of 0 means that none was found.
                Statement st(db, "SELECT id, currency FROM trade_groups WHERE env = 'demo' ORDER BY id LIMIT 1");
                if (st.Step()) {
                    group = st.Int(0);
                    currency = st.Text(1);
                }
            }
            // Thrown while nothing has been written yet; the exception also skips all that follows
            // the transaction, the opening hook and the answer included.
            if (!group)
                throw StoreError("no demo trade group");
            number = std::to_string(next);
            // The store gets the hash, not the password. user_id goes in as 0 because it is to
            // equal the row's id, which is known only after the insert.
            Statement(db, "INSERT INTO accounts (number, env, password_hash, customer_id, phone, user_id, group_id, "
                          "currency, balance, opened) VALUES (?1, 'demo', ?2, ?3, ?4, 0, ?5, ?6, 100000, ?7)")
                .Bind(1, number)
                .Bind(2, hash)
                .Bind(3, customer->id)
                .Bind(4, customer->phone)
                .Bind(5, group)
                .Bind(6, currency)
                .Bind(7, now)
                .Run();
            // Must be read before any other insert on this connection, which would replace the
            // value.
            accountId = sqlite3_last_insert_rowid(db);
            // Gives every row still at 0 its own id as user, the new one among them.
            s.Exec("UPDATE accounts SET user_id = id WHERE user_id = 0");
            // The new account takes the place of the customer's earlier demo account here. The
            // earlier one stays in accounts and, as it carries the phone, still appears in the
            // customer query's demo list.
            Statement(db, "UPDATE customers SET demo_account = ?1 WHERE id = ?2")
                .Bind(1, number)
                .Bind(2, customer->id)
                .Run();
        });
        if (bound) {
            ctx.log.Printf(2, "Web new demo account refused: %s new accounts of the last 24 hours are made", bound);
            return fail("LIMIT", "no more new demo accounts today; try again tomorrow");
        }
        // Called after the transaction has ended, so the account's row is in place when the hook
        // runs.
        ctx.accountOpened(accountId); // it trades as soon as its maker has it
        ctx.log.Printf(3, "Web new demo account %s made and bound for company %d", number.c_str(), company);
        Json::Value entry(Json::objectValue);
        entry["path"] = "newdemo";
        entry["company"] = company;
        entry["account"] = number;
        Journal("account", entry);
        if (company == 2)
            return WebReply{
                // The only place the plain password leaves the server, here for company 2 and
                // below for the others; it is neither logged nor journaled, and the store cannot
                // give it back.
                OrderedJson()
                    .Str("code", "OK")
                    .Str("error", "")
                    .Raw("account", OrderedJson().Str("customerNumber", number).Str("password", password).End())
                    .End()};
        return WebReply{
            OrderedJson()
                .Str("msg", "success")
                .Raw("data", OrderedJson()
                                 .Str("code", "OK")
                                 .Raw("context", OrderedJson().Str("ZEP4", number).Str("password", password).End())
                                 .End())
                .End()};
    });

    // The page for customers without a real account: the values are AES hex and never shown back.
    Route("GET", "/account/addinfo", [](const httplib::Request&) {
        // The request is not read at all, so none of its values can reach the page.
        return WebReply{"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tessera</title></head><body>"
                        "<h1>Open a real account</h1><p>The demo platform opens real accounts from its fixture only."
                        "</p></body></html>",
                        "text/html;charset=UTF-8"};
    });

    // Web login: GET with the query, or POST with the query as a form body. One compact line, "code" first.
    const WebHandler login = [this](const httplib::Request& req) {
        const WebParams form = WebRequestParams(req);
        // Captures nothing, so the continuation can hold a copy after the handler has returned.
        // "token" and "sid" are present but empty, so a client finds them in both outcomes. The
        // array takes ready JSON text, hence Escaped for its element, while Str does its own
        // escaping.
        auto fail = [](const std::string& message) {
            return WebReply{OrderedJson()
                                .Str("code", "fail")
                                .Str("token", "")
                                .Str("sid", "")
                                .Raw("errors", JsonArray().Add(OrderedJson::Escaped(message)).End())
                                .Str("error", message)
                                .End()};
        };
        std::string plain;
        if (!keys.HasRsa()) {
            ctx.log.Write(2, "Web login: no private key, the request is refused");
            return fail("the service has no key");
        }
        if (!form.count("param") || !keys.DecryptRsaParam(form.at("param"), plain)) {
            ctx.log.Write(2, "Web login: the parameter does not decrypt");
            return fail("the request parameter cannot be read");
        }
        const WebParams p = WebSplitPairs(plain);
        auto value = [&](const char* key) { return p.count(key) ? WebToUtf8(p.at(key)) : std::string(); };
        // The environment comes from userType in any case of letters, and from the path only if
        // that names neither. "REAL" sent to /news/demo/loginApi logs in to real; an empty
        // userType there means demo. The cast to unsigned char is needed because tolower is
        // undefined for negative values.
        std::string env = value("userType");
        for (char& c : env)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (env != "real" && env != "demo")
            env = req.matches[1];
        const std::string user = value("userId");
        Json::Value entry(Json::objectValue);
        entry["path"] = "loginApi";
        entry["method"] = req.method;
        entry["userId"] = user;
        entry["userType"] = value("userType");
        Journal("news", entry);
        const std::optional<WebAccount> account = WebResolveLoginName(ctx.store, user, env);
        // A number typed for the wrong environment resolves to an account but supplies no hash, so
        // it ends as a wrong password.
        const bool known = account && account->env == env;
        return CheckThen(
            WebBudgetKey(account, env, user), value("password"),
            known ? std::vector{account->passwordHash} : std::vector<std::string>{}, 1,
            [this, fail, account, env](LoginCheck verdict, const std::vector<bool>&) {
                if (verdict == LoginCheck::Limited)
                    return fail("too many failed logins; try again later");
                if (verdict == LoginCheck::Wrong)
                    return fail("wrong account or password");
                // Both values are tested before the insert, so a failure of the random source
                // leaves no session row behind.
                const std::string sid = WebRandomToken(), token = WebRandomToken();
                if (sid.empty() || token.empty())
                    return fail("the session could not be made");
                const std::int64_t now = NowMs(), expiry = now + kWebSessionMs;
                // The row holds digests of sid and token; the plain values go out in the answer
                // alone. One reading of the clock gives both times, and the answer's expireTime is
                // the row's expiry.
                ctx.store.Transaction([&](Store& s) {
                    Statement(s.Handle(), "INSERT INTO web_sessions (account_id, sid_digest, token_digest, created, "
                                          "expiry) VALUES (?1, ?2, ?3, ?4, ?5)")
                        .Bind(1, account->id)
                        .Bind(2, PasswordHash::Digest(sid))
                        .Bind(3, PasswordHash::Digest(token))
                        .Bind(4, now)
                        .Bind(5, expiry)
                        .Run();
                });
                // Unlike the bind, a login does not need a customer: without one the ids and
                // numbers are 0 and the phone is empty. An environment with no bound account also
                // shows as 0.
                const auto customer = WebFindCustomerByPhone(ctx.store, account->phone);
                ctx.log.Printf(3, "Web login of %s account %s", env.c_str(), account->number.c_str());
                return WebReply{
                    OrderedJson()
                        .Str("code", "success")
                        .Str("token", token)
                        .Str("sid", sid)
                        .Int("zep4CustomerId", customer ? (env == "real" ? customer->zep4 : customer->zep4Demo) : 0)
                        .Int("expireTime", expiry)
                        .Str("mobilePhone", customer ? customer->phone : "")
                        .Raw("relatedCustomer",
                             OrderedJson()
                                 .Int("customerNumber", customer ? NumberOf(customer->realAccount) : 0)
                                 .Int("demoCustomerNumber", customer ? NumberOf(customer->demoAccount) : 0)
                                 .End())
                        .Raw("errors", "[]")
                        .Str("error", "")
                        .End()};
            });
    };
    // The first group of the pattern is what the handler reads as matches[1], so it must stay
    // first and admit only demo and real: that fallback is not checked again.
    Route("GET", R"(/news/(demo|real)/loginApi)", login);
    Route("POST", R"(/news/(demo|real)/loginApi)", login);
}
