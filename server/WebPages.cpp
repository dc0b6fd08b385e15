// Browser pages of the web services: the report site and account centre (/report/<env>/...) and the registration,
// help and information pages (/web/<env>/<page>?lang=).
//
// The report site signs in with a sign-on ticket (rgsLogin.rgs): the ticket is taken once, a report session is made
// for its account and kept in a cookie, and the browser is sent on to the page the terminal asked for, always on this
// site. Every report page then needs that session (the cookie, or a sid in "_sid") of an account of the path's
// environment, and names that account.

#include <cstdio>
#include <ctime>

#include "PasswordHash.h"
#include "WebServerImpl.h"

namespace {

// The sign-on sets this cookie and reportAccount reads it back, so both must use the same name;
// changing it drops the report sessions browsers already hold.
constexpr const char* kReportCookie = "TesseraReport";

// Looks at each input byte once, so an entity it has written is not escaped again, while text that
// arrives already escaped is. Both kinds of quote are covered, so the result also fits inside an
// attribute value. UTF-8 bytes pass through unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '&'    ? "&amp;"
               : c == '<'  ? "&lt;"
               : c == '>'  ? "&gt;"
               : c == '"'  ? "&quot;"
               : c == '\'' ? "&#39;"
                           : std::string(1, c);
    return out;
}

enum Lang { kZhCn, kZhTw, kEn };

// "lang" is tried before "locale", and a value that is none of the three tags counts as absent:
// lang=fr with locale=en gives English. The tags must match exactly, case and underscore included;
// without a match the page is in simplified Chinese.
Lang LangOf(const WebParams& p) {
    for (const char* key : {"lang", "locale"}) {
        const auto it = p.find(key);
        if (it != p.end() && it->second == "zh_TW")
            return kZhTw;
        if (it != p.end() && it->second == "en")
            return kEn;
        if (it != p.end() && it->second == "zh_CN")
            return kZhCn;
    }
    return kZhCn;
}

// The tables fill this by position, so each initialiser must give simplified Chinese, traditional
// Chinese, then English. The operator returns a bare char pointer, so joining two texts with +
// needs a std::string on one side.
struct Texts {
    const char* zhCn;
    const char* zhTw;
    const char* en;
    const char* operator[](Lang l) const { return l == kZhTw ? zhTw : l == kEn ? en : zhCn; }
};

// The html element's lang attribute takes hyphenated tags, unlike the underscored ones in the
// query.
const char* HtmlLang(Lang l) {
    return l == kZhTw ? "zh-TW" : l == kEn ? "en" : "zh-CN";
}

// Escapes the title, which it uses twice, but inserts the body as it stands: a caller must pass
// stored or requested values through Escape before they go into the body.
WebReply Page(Lang lang, const std::string& title, const std::string& body, int status = 200) {
    WebReply r{"<!DOCTYPE html><html lang=\"" + std::string(HtmlLang(lang)) +
                   "\"><head><meta charset=\"utf-8\"><title>" + Escape(title) + "</title></head><body><h1>" +
                   Escape(title) + "</h1>" + body + "</body></html>",
               "text/html;charset=UTF-8"};
    r.status = status;
    // Report pages show a name and a balance, and the sign-on reply sets a session cookie, so no
    // cache may keep a copy.
    r.headers.emplace("Cache-Control", "no-store");
    return r;
}

// ---- registration, help and information pages ----------------------------------------------------------------

struct InfoPage {
    // Must be all lower case: the route lowers the asked name before comparing, so an entry with a
    // capital letter would never be found.
    const char* name;
    Texts title;
    Texts text;
};

// Has to stand above kInfoPages, whose entries copy its three pointers.
const Texts kNoContent{"演示平台暂无此栏目的内容。", "演示平台暫無此欄目的內容。",
                       "The demo platform has no content for this section yet."};

const InfoPage kInfoPages[] = {
    {"regreal",
     {"开立真实账户", "開立真實賬戶", "Open a real account"},
     {"演示平台的真实账户来自平台的固定数据，请使用分配给您的账户登录。",
      "演示平台的真實賬戶來自平台的固定資料，請使用分配給您的賬戶登入。",
      "The demo platform's real accounts come from its fixture; sign in with the account you were given."}},
    {"regdemo",
     {"注册模拟账户", "註冊模擬賬戶", "Register a demo account"},
     {"在登录窗口用手机号码登录后，即可创建模拟账户。", "在登入視窗用手機號碼登入後，即可建立模擬賬戶。",
      "Sign in with your phone number in the login window to create a demo account."}},
    {"forgetpwd",
     {"找回密码", "找回密碼", "Forgotten password"},
     {"演示平台不重设密码，请使用固定数据中的密码。", "演示平台不重設密碼，請使用固定資料中的密碼。",
      "The demo platform does not reset passwords; use the password of its fixture."}},
    {"loginleftpic",
     {"欢迎使用 Tessera", "歡迎使用 Tessera", "Welcome to Tessera"},
     {"贵金属保证金合约的演示交易平台。", "貴金屬保證金合約的演示交易平台。",
      "The demo trading platform for precious-metal margin contracts."}},
    {"newsinstant", {"即时资讯", "即時資訊", "Instant news"}, kNoContent},
    {"newsssjp", {"实时解盘", "實時解盤", "Market commentary"}, kNoContent},
    {"newscjrl", {"财经日历", "財經日曆", "Economic calendar"}, kNoContent},
    {"newscomment", {"市场评论", "市場評論", "Market comment"}, kNoContent},
    {"newsvideo", {"视频", "視頻", "Videos"}, kNoContent},
    {"commonquestion",
     {"常见问题", "常見問題", "Common questions"},
     {"行情、交易和账户的问题，请查看终端的帮助。", "行情、交易和賬戶的問題，請查看終端的說明。",
      "For questions on prices, trading and accounts, see the terminal's help."}},
    {"liveroom", {"直播室", "直播室", "Live room"}, kNoContent},
    {"onlineservice",
     {"在线客服", "線上客服", "Online service"},
     {"演示平台没有在线客服。", "演示平台沒有線上客服。", "The demo platform has no online service."}},
    {"qqservice",
     {"即时通讯客服", "即時通訊客服", "Messenger service"},
     {"演示平台没有即时通讯客服。", "演示平台沒有即時通訊客服。", "The demo platform has no messenger service."}},
    {"datacollect",
     {"资料收集", "資料收集", "Data collection"},
     {"演示平台不收集个人资料。", "演示平台不收集個人資料。", "The demo platform collects no personal data."}},
};

// ---- report site -------------------------------------------------------------------------------------------------

struct ReportPage {
    const char* name; // the action (.do) or the Front page's name
    Texts title;
};

// Compared with the name exactly as the route captured it, case included. The two patterns at the
// end of RegisterPageRoutes list the same names, so a new page needs an entry here and a place in
// one of them.
const ReportPage kReportPages[] = {
    {"index", {"账户中心", "賬戶中心", "Account centre"}},
    {"frontindex", {"账户中心", "賬戶中心", "Account centre"}},
    {"fundDepositOnline", {"在线存款", "線上存款", "Deposit"}},
    {"frontcunkuan", {"在线存款", "線上存款", "Deposit"}},
    {"fundDrawings", {"取款", "取款", "Withdrawal"}},
    {"frontqukuan", {"取款", "取款", "Withdrawal"}},
    {"updatePassWord", {"修改密码", "修改密碼", "Change password"}},
    {"frontmodifypwd", {"修改密码", "修改密碼", "Change password"}},
    {"personaInfo", {"个人资料", "個人資料", "Personal details"}},
    {"frontmodifyinfo", {"个人资料", "個人資料", "Personal details"}},
    {"recommendActivity", {"推荐活动", "推薦活動", "Recommend a friend"}},
    {"friend", {"推荐活动", "推薦活動", "Recommend a friend"}},
    {"report", {"交易报告", "交易報告", "Trade report"}},
};

const Texts kTradeRecord{"成交记录", "成交記錄", "Trade record"};
const Texts kNotSignedIn{"请从交易终端重新打开此页面。", "請從交易終端重新開啟此頁面。",
                         "Open this page again from the trading terminal."};
const Texts kSignInTitle{"未登录", "未登入", "Not signed in"};

// A copy of the account's row, so a page can be built from it after the store's lock is released.
struct ReportAccount {
    std::string number, env, userName, currency;
    double balance = 0;
};

// Returns nothing when the account has no row, so callers must test the result even for an id that
// came from a session or a ticket. The mutex is recursive, so a thread that already holds it may
// call this.
std::optional<ReportAccount> LoadAccount(Store& store, std::int64_t id) {
    std::lock_guard<std::recursive_mutex> lock(store.Mutex());
    Statement st(store.Handle(), "SELECT number, env, user_name, currency, balance FROM accounts WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step())
        return std::nullopt;
    return ReportAccount{st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Double(4)};
}

// Builds the body part that every signed-in report page shows. Number, user name and currency come
// from the store and are escaped here, so callers insert the result as it is. An env other than
// "real" is labelled demo.
std::string AccountLine(Lang lang, const ReportAccount& a) {
    static const Texts kAccount{"账户", "賬戶", "Account"}, kBalance{"余额", "餘額", "Balance"};
    static const Texts kDemo{"模拟", "模擬", "demo"}, kReal{"真实", "真實", "real"};
    char balance[64];
    std::snprintf(balance, sizeof balance, "%.2f", a.balance);
    return "<p class=\"account\">" + std::string(kAccount[lang]) + ": <b>" + Escape(a.number) + "</b> (" +
           (a.env == "real" ? kReal[lang] : kDemo[lang]) + ")" + (a.userName.empty() ? "" : " " + Escape(a.userName)) +
           "</p><p>" + kBalance[lang] + ": " + balance + " " + Escape(a.currency) + "</p>";
}

// Walks the header pair by pair and returns the first match, or an empty string. For "a=1;
// TesseraReport=xyz" the first pair ends at 3, the second starts at 4, loses its leading blank,
// and its value begins after the 14 characters of "TesseraReport=".
std::string CookieValue(const httplib::Request& req, const std::string& name) {
    const std::string cookies = req.get_header_value("Cookie");
    size_t at = 0;
    while (at < cookies.size()) {
        size_t end = cookies.find(';', at);
        if (end == std::string::npos)
            end = cookies.size();
        std::string pair = cookies.substr(at, end - at);
        // For an empty or all-blank pair the search gives npos and erase removes everything; the
        // empty pair then matches no name.
        pair.erase(0, pair.find_first_not_of(' '));
        // The "=" is part of the comparison, so a cookie whose name merely starts with the wanted
        // one does not match.
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// "GMT+8", "GMT-5", "GMT 8" (a "+" read as a blank after decoding) -> hours; nothing when not such a text.
std::optional<int> ZoneHours(const std::string& text) {
    // A text shorter than three characters, the empty one included, simply compares unequal here,
    // so the substr below starts within the text.
    if (text.compare(0, 3, "GMT") != 0)
        return std::nullopt;
    std::string rest = text.substr(3);
    int sign = 1;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == ' '))
        rest.erase(0, 1);
    else if (!rest.empty() && rest[0] == '-') {
        sign = -1;
        rest.erase(0, 1);
    }
    // Requiring one or two digits before atoi keeps the conversion in range and refuses a second
    // sign: "GMT+-5" leaves "-5", which is not all digits. A bare "GMT" is refused as well.
    if (rest.empty() || rest.size() > 2 || rest.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int hours = sign * std::atoi(rest.c_str());
    // Civil time zones run from UTC-12 to UTC+14. "GMT-5" gives -5, while "GMT+15" gives nothing.
    if (hours < -12 || hours > 14)
        return std::nullopt;
    return hours;
}

// Shifts the seconds and lets MessageTimeText format them as UTC; 0 with zone 8 reads 1970-01-01
// 08:00:00. The shifted number is for display only and is no longer a point in time.
std::string LocalTime(std::int64_t seconds, int zoneHours) { return MessageTimeText(seconds + zoneHours * 3600LL); }

// The local part of the page the sign-on goes on to: a path of this environment's report site, with its query,
// taken from the service address whatever host it names; bytes outside printable ASCII are escaped.
std::optional<std::string> ServiceTarget(const std::string& service, const std::string& env) {
    size_t path = 0;
    const size_t scheme = service.find("://");
    // A scheme counts only when it comes before the first slash, so "://" inside the query of a
    // local path is left alone. With a four-letter scheme and a four-letter host, scheme is 4 and
    // the path is found at 11. An address that ends after its host has no path and is refused.
    if (scheme != std::string::npos && scheme < service.find('/')) {
        path = service.find('/', scheme + 3);
        if (path == std::string::npos)
            return std::nullopt;
    }
    const std::string local = service.substr(path);
    // 9 is the length of "/report/" plus the closing slash, so for "demo" 13 characters are
    // compared and a path of the other environment is refused. "/.." is refused anywhere in the
    // text, the query included.
    if (local.compare(0, 9 + env.size(), "/report/" + env + "/") != 0 || local.find("/..") != std::string::npos)
        return std::nullopt;
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : local) {
        // The result goes into the Location header, so a line break must not get through: 0x0A
        // becomes %0A and a blank %20. A "%" is kept, so escapes already present are not escaped
        // twice.
        if (c > 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace

// In these patterns group 1 is the environment, which the report handlers compare with the
// account's own; group 2, where there is one, names the page. Handlers that capture this run
// later, on requests, so this object must outlive them.
void WebServer::Impl::RegisterPageRoutes() {
    Route("GET", R"(/web/(demo|real)/([A-Za-z]+))", [](const httplib::Request& req) {
        const Lang lang = LangOf(WebRequestParams(req));
        std::string name = req.matches[2];
        // Makes the page name case-insensitive: "RegDemo" finds "regdemo". The cast meets
        // tolower's rule that its argument be an unsigned char value.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const InfoPage& page : kInfoPages)
            if (name == page.name)
                return Page(lang, page.title[lang], "<p>" + std::string(page.text[lang]) + "</p>");
        static const Texts kMissing{"页面不存在", "頁面不存在", "No such page"};
        return Page(lang, kMissing[lang], "", 404);
    });

    // Sign-on of the report site: ticket -> report session cookie -> the asked page of this site.
    Route("GET", R"(/report/(demo|real)/rgsLogin\.rgs)", [this](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        const Lang lang = LangOf(p);
        const std::string env = req.matches[1];
        // Taking the ticket clears it, so it is used up even when a later check refuses the
        // request; a retry needs a new one from sso/register. A missing token is passed as an
        // empty text, for which WebTakeTicket returns nothing without touching the store.
        const auto account = WebTakeTicket(ctx.store, p.count("token") ? p.at("token") : "", NowMs());
        const auto info = account ? LoadAccount(ctx.store, *account) : std::nullopt;
        // Also refuses a ticket of a demo account presented under /report/real/, and the reverse.
        if (!info || info->env != env) {
            ctx.log.Printf(3, "Web report sign-on refused: no live ticket of a %s account", env.c_str());
            return Page(lang, kSignInTitle[lang], "<p>" + std::string(kNotSignedIn[lang]) + "</p>", 403);
        }
        // Only an absent or empty service falls back to the index page; one that ServiceTarget
        // refuses leaves target empty and ends in the 400 below.
        auto target = p.count("service") && !p.at("service").empty()
                                ? ServiceTarget(p.at("service"), env)
                                : std::optional<std::string>("/report/" + env + "/index.do");
        if (!target) {
            ctx.log.Write(2, "Web report sign-on: the service is not a page of this report site");
            return Page(lang, kSignInTitle[lang], "<p>" + std::string(kNotSignedIn[lang]) + "</p>", 400);
        }
        // The report site speaks the sign-on's language: the service address the terminal names always says
        // locale=zh_CN, and the page reads "lang" before "locale".
        if (p.count("lang")) {
            // Writes the tag LangOf settled on, not the request's own text. For lang=en,
            // "/report/demo/index.do?locale=zh_CN" becomes
            // "/report/demo/index.do?locale=zh_CN&lang=en".
            static const Texts kTag{"zh_CN", "zh_TW", "en"};
            *target += std::string(target->find('?') == std::string::npos ? "?" : "&") + "lang=" + kTag[lang];
        }
        // The browser gets a sid of its own, apart from the session that registered the ticket. An
        // empty token means none could be made, and no session may be stored for it.
        const std::string sid = WebRandomToken();
        if (sid.empty())
            return Page(lang, kSignInTitle[lang], "", 500);
        const std::int64_t now = NowMs();
        // Only the digest of the sid is stored; the plain one leaves in the cookie alone. Both
        // times come from a single reading of the clock, so they lie exactly kWebSessionMs apart.
        ctx.store.Transaction([&](Store& s) {
            Statement(s.Handle(),
                      "INSERT INTO web_sessions (account_id, sid_digest, created, expiry) VALUES (?1, ?2, ?3, ?4)")
                .Bind(1, *account)
                .Bind(2, PasswordHash::Digest(sid))
                .Bind(3, now)
                .Bind(4, now + kWebSessionMs)
                .Run();
        });
        ctx.log.Printf(3, "Web report sign-on of %s account %s", env.c_str(), info->number.c_str());
        WebReply r = Page(lang, info->number, "", 302);
        r.headers.emplace("Location", *target);
        // The path limits the cookie to one environment, so a demo and a real session can exist
        // side by side under the same name. HttpOnly keeps it from page scripts. With no expiry
        // attribute it is a session cookie for the browser, while the store keeps its own expiry.
        r.headers.emplace("Set-Cookie", std::string(kReportCookie) + "=" + sid + "; Path=/report/" + env +
                                            "/; HttpOnly; SameSite=Lax");
        return r;
    });

    // The account of the report session (cookie or "_sid") when it is one of the path's environment.
    auto reportAccount = [this](const httplib::Request& req, const WebParams& p) -> std::optional<ReportAccount> {
        // The cookie has precedence: "_sid" is read only when the cookie is absent or empty, not
        // when the cookie's session has ended.
        std::string sid = CookieValue(req, kReportCookie);
        if (sid.empty() && p.count("_sid"))
            sid = p.at("_sid");
        const auto id = WebSessionAccount(ctx.store, sid, NowMs());
        auto info = id ? LoadAccount(ctx.store, *id) : std::nullopt;
        // A live session is not enough: an account of the other environment is turned away like a
        // missing one.
        if (!info || info->env != std::string(req.matches[1])) {
            ctx.log.Printf(3, "Web report page %s: no report session", WebLogPath(req.path).c_str());
            return std::nullopt;
        }
        return info;
    };

    // The account's deals, newest first, in the asked time zone.
    Route("GET", R"(/report/(demo|real)/tradeRecord\.do)", [this, reportAccount](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        const Lang lang = LangOf(p);
        const auto account = reportAccount(req, p);
        if (!account)
            return Page(lang, kSignInTitle[lang], "<p>" + std::string(kNotSignedIn[lang]) + "</p>", 403);
        const std::string zoneText = p.count("timeZones") ? p.at("timeZones") : "";
        const auto zone = ZoneHours(zoneText);
        // Warns only about a text that was given but could not be read; without the parameter UTC
        // is used silently.
        if (!zone && !zoneText.empty())
            ctx.log.Write(2, "Web trade record: the time zone is not GMT+h or GMT-h, UTC shown");
        const int hours = zone.value_or(0);
        static const Texts kTime{"时间", "時間", "Time"}, kDeal{"成交号", "成交號", "Deal"},
            kSymbol{"商品", "商品", "Symbol"}, kSide{"方向", "方向", "Side"}, kVolume{"手数", "手數", "Lots"},
            kPrice{"价格", "價格", "Price"}, kProfit{"盈亏", "盈虧", "Profit"}, kSwap{"利息", "利息", "Swap"},
            kCommission{"手续费", "手續費", "Commission"}, kBuy{"买", "買", "Buy"}, kSell{"卖", "賣", "Sell"},
            kNone{"没有成交记录。", "沒有成交記錄。", "No deals."};
        std::string rows;
        int count = 0;
        {
            // Held while the statement steps through its rows; they are collected as text, so the
            // page itself is put together after the lock is released.
            std::lock_guard<std::recursive_mutex> lock(ctx.store.Mutex());
            // ReportAccount carries no id, so the deals are reached through the account's number.
            // The id settles the order of deals with equal times, and of a longer history only the
            // newest 1000 are shown.
            Statement st(ctx.store.Handle(),
                         "SELECT d.id, d.time, d.symbol, d.dir, d.volume, d.price, d.profit, d.swap, d.commission "
                         "FROM deals d JOIN accounts a ON a.id = d.account_id WHERE a.number = ?1 "
                         "ORDER BY d.time DESC, d.id DESC LIMIT 1000");
            st.Bind(1, account->number);
            while (st.Step()) {
                char numbers[160];
                // Columns 4 to 8 of the select, volume to commission; they must stay in the order
                // of the header cells written below.
                std::snprintf(numbers, sizeof numbers,
                              "<td>%.2f</td><td>%.5g</td><td>%.2f</td><td>%.2f</td><td>%.2f</td>", st.Double(4),
                              st.Double(5), st.Double(6), st.Double(7), st.Double(8));
                // A dir of 2 is shown as a sale and other values as a purchase. The symbol is the
                // one stored text in the row, hence the one cell that is escaped.
                rows += "<tr><td>" + LocalTime(st.Int(1), hours) + "</td><td>" + std::to_string(st.Int(0)) +
                        "</td><td>" + Escape(st.Text(2)) + "</td><td>" + (st.Int(3) == 2 ? kSell[lang] : kBuy[lang]) +
                        "</td>" + numbers + "</tr>";
                ++count;
            }
        }
        // to_string brings its own minus sign, so only zero and positive hours need the plus: -5
        // gives "GMT-5", 0 gives "GMT+0".
        const std::string zoneShown = (hours < 0 ? "GMT" : "GMT+") + std::to_string(hours);
        std::string body = AccountLine(lang, *account) + "<p class=\"zone\">" + zoneShown + "</p>";
        if (count == 0)
            body += std::string("<p>") + kNone[lang] + "</p>";
        else
            body += std::string("<table><tr><th>") + kTime[lang] + "</th><th>" + kDeal[lang] + "</th><th>" +
                    kSymbol[lang] + "</th><th>" + kSide[lang] + "</th><th>" + kVolume[lang] + "</th><th>" +
                    kPrice[lang] + "</th><th>" + kProfit[lang] + "</th><th>" + kSwap[lang] + "</th><th>" +
                    kCommission[lang] + "</th></tr>" + rows + "</table>";
        return Page(lang, kTradeRecord[lang], body);
    });

    // The account-centre actions (an address of the terminal's may follow the action's name) and the Front pages.
    const WebHandler accountPage = [this, reportAccount](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        const Lang lang = LangOf(p);
        const auto account = reportAccount(req, p);
        if (!account)
            return Page(lang, kSignInTitle[lang], "<p>" + std::string(kNotSignedIn[lang]) + "</p>", 403);
        const std::string name = req.matches[2];
        // Each name the two patterns below admit has an entry, so the 404 after the loop is met
        // only if a pattern gains a name that the table lacks.
        for (const ReportPage& page : kReportPages)
            if (name == page.name)
                return Page(lang, page.title[lang], AccountLine(lang, *account));
        return Page(lang, kSignInTitle[lang], "", 404);
    };
    // The trailing ".*" admits whatever follows the action, while group 2 still holds just its
    // name. Both patterns keep the name in group 2 because they share one handler.
    Route("GET",
          R"(/report/(demo|real)/(fundDepositOnline|fundDrawings|updatePassWord|personaInfo|index|recommendActivity)\.do.*)",
          accountPage);
    Route("GET", R"(/report/(demo|real)/(frontindex|frontcunkuan|frontqukuan|frontmodifypwd|frontmodifyinfo|report|friend))",
          accountPage);
}
