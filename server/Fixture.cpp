/*
 * Turns three JSON files and a small INI file into one checked FixtureData, writes that data into
 * the database and reads the market part back as a MarketCatalog. The section parsers share the
 * FixtureData they fill, and later ones look up what earlier ones stored, so their order matters.
 * A parser stops at the first bad value by throwing a Failure, which LoadFixture and
 * ApplyFixtureBody turn into a FixtureError and a false result. A reset body goes through the same
 * parsers as the files, section by section, on top of the data already held.
 */
#include "Fixture.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <json/reader.h>

#include "JsonText.h"
#include "PasswordHash.h"
#include "ServerOptions.h"
#include "Store.h"

namespace {

// A parsed JSON document that can say on which line a value starts.
struct JsonDoc {
    // The name shown in error messages, which is not necessarily the path the text was read from.
    std::string name;
    // The bytes that the value offsets in root count from. It stays empty for a reset body, which
    // arrives already parsed.
    std::string text;
    Json::Value root;

    // Counts the newlines before the value's start offset. In the text {, newline, "a":7} the 7
    // starts at offset 6 with one newline before it, so the result is 2.
    int LineOf(const Json::Value& v) const {
        const size_t offset = std::min<size_t>(static_cast<size_t>(v.getOffsetStart()), text.size());
        int line = 1;
        for (size_t i = 0; i < offset; ++i)
            line += text[i] == '\n';
        return line;
    }
};

// Thrown inside the loader, caught at its edge.
struct Failure {
    FixtureError error;
};

// The value passed as "at" only picks the line number. For a missing key the callers pass the
// enclosing object, since there is no value to point at. It never returns, so code after a failed
// check may rely on the check.
[[noreturn]] void Fail(const JsonDoc& doc, const Json::Value& at, const std::string& message) {
    throw Failure{{doc.name, doc.LineOf(at), message}};
}

// Binary mode keeps the bytes as they are on disk, so a carriage return reaches the caller. An
// empty file counts as read and gives an empty text; false means the file could not be opened.
bool ReadText(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Needs doc.text filled and sets doc.root. Duplicate keys are refused because otherwise the later
// one would silently replace the earlier one.
void ParseJson(JsonDoc& doc) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["rejectDupKeys"] = true;
    std::string errors;
    if (!ParseJsonText(builder, doc.text, doc.root, errors)) {
        int line = 0;
        const size_t at = errors.find("Line ");
        if (at != std::string::npos)
            line = std::atoi(errors.c_str() + at + 5);
        // Keeps the first two lines of the parser's report, the position and the first message,
        // and joins them with a space below. If there is no newline at all, npos + 1 wraps to 0,
        // the second search fails too and the whole text is kept.
        std::string first = errors.substr(0, errors.find('\n', errors.find('\n') + 1));
        for (char& c : first)
            if (c == '\n')
                c = ' ';
        throw Failure{{doc.name, line, "not valid JSON: " + first}};
    }
    // The loaders call isMember directly on the root, and jsoncpp raises its own exception when
    // that is done on a list or a number. The handlers here catch only Failure, so the type has to
    // be settled first.
    if (!doc.root.isObject())
        throw Failure{{doc.name, 1, "the file must hold one JSON object"}};
}

JsonDoc LoadJson(const std::filesystem::path& file, const std::string& shownName) {
    JsonDoc doc;
    doc.name = shownName;
    if (!ReadText(file, doc.text))
        throw Failure{{shownName, 0, "cannot be read"}};
    ParseJson(doc);
    return doc;
}

// Returns a reference into the document, so the document must outlive its use. The object test
// also guards the list parsers: the first required key they read from an entry proves the entry is
// an object, which makes their later e["..."] and isMember calls valid. A key holding null counts
// as present and is left to the caller's type check.
const Json::Value& Member(const JsonDoc& doc, const Json::Value& obj, const char* key) {
    if (!obj.isObject())
        Fail(doc, obj, "an object is expected");
    if (!obj.isMember(key))
        Fail(doc, obj, std::string("\"") + key + "\" is missing");
    return obj[key];
}

// The limit counts bytes and is inclusive: with 25, a text of eight three-byte characters (24
// bytes) passes and one of nine (27 bytes) fails.
std::string Text(const JsonDoc& doc, const Json::Value& obj, const char* key, size_t maxLength, bool allowEmpty) {
    const Json::Value& v = Member(doc, obj, key);
    if (!v.isString())
        Fail(doc, v, std::string("\"") + key + "\" must be a text");
    const std::string s = v.asString();
    if (s.empty() && !allowEmpty)
        Fail(doc, v, std::string("\"") + key + "\" must not be empty");
    if (s.size() > maxLength)
        Fail(doc, v, std::string("\"") + key + "\" is longer than " + std::to_string(maxLength) + " bytes");
    return s;
}

// Both bounds are inclusive. A number written as 2.0 is accepted as whole, 2.5 is not. The type is
// tested before asInt64, which raises an exception of its own for a text or an object.
std::int64_t Int(const JsonDoc& doc, const Json::Value& obj, const char* key, std::int64_t lo, std::int64_t hi) {
    const Json::Value& v = Member(doc, obj, key);
    if (!v.isInt64() || v.asInt64() < lo || v.asInt64() > hi)
        Fail(doc, v, std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    return v.asInt64();
}

// Takes the value itself and a label instead of a key, so that it serves list elements as well as
// members. Both bounds are inclusive.
double Number(const JsonDoc& doc, const Json::Value& v, const std::string& what, double lo, double hi) {
    if (!v.isNumeric() || v.asDouble() < lo || v.asDouble() > hi)
        Fail(doc, v, what + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.asDouble();
}

// Both sizes are inclusive. Callers that pass the same number twice get a list of exactly that
// length and may index it without further checks; a minimum of 0 lets an empty list through.
const Json::Value& Array(const JsonDoc& doc, const Json::Value& obj, const char* key, unsigned minSize,
                         unsigned maxSize) {
    const Json::Value& v = Member(doc, obj, key);
    if (!v.isArray() || v.size() < minSize || v.size() > maxSize)
        Fail(doc, v, std::string("\"") + key + "\" must be a list of " + std::to_string(minSize) + " to " +
                         std::to_string(maxSize) + " entries");
    return v;
}

// An empty text is not a number here, so callers that allow an empty field must test for that
// first. Signs and spaces are refused too.
bool AllDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Code points of a UTF-8 text (the name bounds of the dictionary count characters).
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped. The three bytes E4 B8 AD add 1, 0
    // and 0, so they count as one character.
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Gives minutes since midnight, 0 to 1439: "22:30" becomes 22 * 60 + 30 = 1350. "24:00" is
// refused, so a session that closes at midnight is written with "00:00".
int ParseMinuteOfDay(const JsonDoc& doc, const Json::Value& v) {
    int h = -1, m = -1;
    char extra = 0;
    // The extra %c detects trailing text: sscanf must convert exactly two items, and a third means
    // something follows the minutes. The length test refuses short forms such as "9:30", which
    // sscanf alone would take.
    if (!v.isString() || std::sscanf(v.asCString(), "%2d:%2d%c", &h, &m, &extra) != 2 || h < 0 || h > 23 || m < 0 ||
        m > 59 || v.asString().size() != 5)
        Fail(doc, v, "a time of day \"HH:MM\" is expected");
    return h * 60 + m;
}

// Replaces both out.instruments and out.trade. The two lists are parallel: trade[k] holds the
// settings of instruments[k], and WriteFixture relies on that shared index.
void ParseInstruments(const JsonDoc& doc, const Json::Value& list, FixtureData& out) {
    out.instruments.clear();
    out.trade.clear();
    std::set<std::string> codes, names;
    for (const Json::Value& e : list) {
        Instrument inst;
        FixtureTradeSettings t;
        inst.code = Text(doc, e, "code", 4, false);
        // The cast matters because isalnum is undefined for negative values, which the bytes of a
        // non-ASCII letter are wherever char is signed.
        for (char c : inst.code)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                Fail(doc, e["code"], "a code is up to four letters or digits");
        inst.codeId = PackCodeText(inst.code);
        inst.name = Text(doc, e, "name", 25, false);
        if (!codes.insert(inst.code).second)
            Fail(doc, e["code"], "code " + inst.code + " appears twice");
        if (!names.insert(inst.name).second)
            Fail(doc, e["name"], "name " + inst.name + " appears twice");
        const Json::Value& n = Array(doc, e, "names", 3, 3);
        // Limits for names[0], names[1] and names[2], which WriteFixture stores as name_zh,
        // name_tw and name_en. They count characters, unlike the byte limit on "name".
        static const size_t kMax[3] = {41, 61, 64};
        for (int i = 0; i < 3; ++i) {
            if (!n[i].isString() || CodePoints(n[i].asString()) > kMax[i])
                Fail(doc, n[i], "names are texts of at most 41, 61 and 64 characters");
            inst.names[i] = n[i].asString();
        }
        const std::string key = Text(doc, e, "list", 8, false);
        // Base 16 accepts the key with or without its "0x", so the next line asks for the prefix
        // separately; rfind with position 0 tests only the start of the text.
        unsigned long k = std::strtoul(key.c_str(), nullptr, 16);
        if (key.rfind("0x", 0) != 0 || k < 0x080301 || k > 0x080307)
            Fail(doc, e["list"], "list must be one of 0x080301 to 0x080307");
        inst.listKey = static_cast<std::uint32_t>(k);
        inst.digits = static_cast<int>(Int(doc, e, "digits", 0, 8));
        inst.spreadPoints = static_cast<int>(Int(doc, e, "spread", 0, 100000));
        inst.basePrice = Number(doc, Member(doc, e, "price"), "price", 1e-6, 1e9);
        inst.volatility = Number(doc, Member(doc, e, "volatility"), "volatility", 1e-6, 0.5);
        inst.calendarGroup = Text(doc, e, "calendar", 32, false);
        // The index in the file becomes the stored position, and LoadCatalog sorts by it, so the
        // order of the fixture survives the trip through the database.
        inst.position = static_cast<int>(out.instruments.size());

        t.contract = static_cast<int>(Int(doc, e, "contract", 1, 100000000));
        t.margin = static_cast<int>(Int(doc, e, "margin", 0, 100000000));
        const Json::Value& c = Array(doc, e, "currencies", 3, 3);
        for (const Json::Value& x : c)
            if (!x.isString() || x.asString().size() != 3)
                Fail(doc, x, "currencies are three-letter texts (base, profit, margin)");
        t.baseCurrency = c[0].asString();
        t.profitCurrency = c[1].asString();
        t.marginCurrency = c[2].asString();
        const Json::Value& v = Array(doc, e, "volumes", 3, 3);
        t.minVolume = Number(doc, v[0], "the smallest volume", 0.001, 1e6);
        t.volumeStep = Number(doc, v[1], "the volume step", 0.001, 1e6);
        // The lower bound is the smallest volume just read, so a range that ends before it starts
        // cannot pass. The stop levels and the dealing offset below are tied to their partner
        // value in the same way.
        t.maxVolume = Number(doc, v[2], "the largest volume", t.minVolume, 1e6);
        t.entries = Text(doc, e, "entries", 64, true);
        const Json::Value& s = Array(doc, e, "stop_levels", 2, 2);
        // The cast drops a fraction: 10.9 is kept as 10. The next line uses this whole number as
        // its lower bound.
        t.stopLevel = static_cast<int>(Number(doc, s[0], "the stop level", 0, 1e8));
        t.maxStopLevel = static_cast<int>(Number(doc, s[1], "the largest stop level", t.stopLevel, 1e9));
        t.pipsRatio = static_cast<int>(Int(doc, e, "pips_ratio", 1, 1000));
        t.tradeState = static_cast<int>(Int(doc, e, "trade_state", 0, 3));
        // This and the two settings after it are optional; a missing key leaves the member as
        // FixtureTradeSettings initialises it.
        if (e.isMember("dealing_spread")) {
            const Json::Value& d = Array(doc, e, "dealing_spread", 2, 2);
            t.dealingSpread = static_cast<int>(Number(doc, d[0], "the dealing spread", 0, 100000));
            t.dealingOffset = static_cast<int>(Number(doc, d[1], "the dealing spread offset", 0, t.dealingSpread));
        }
        if (e.isMember("swap")) {
            const Json::Value& w = Array(doc, e, "swap", 2, 2);
            t.buyRate = Number(doc, w[0], "the buy swap rate", -100, 100);
            t.saleRate = Number(doc, w[1], "the sell swap rate", -100, 100);
        }
        if (e.isMember("holiday_margin"))
            t.holidayMargin = static_cast<int>(Int(doc, e, "holiday_margin", 0, 100000000));
        // Both lists grow only here, after every check of the entry has passed, so they have equal
        // length even when a later entry fails.
        out.instruments.push_back(inst);
        out.trade.push_back(t);
    }
}

// Needs out.instruments to be filled, since each contract must name an existing instrument by its
// "name", not by its code.
void ParseContracts(const JsonDoc& doc, const Json::Value& list, FixtureData& out) {
    out.contracts.clear();
    for (const Json::Value& e : list) {
        FixtureContract c;
        c.name = Text(doc, e, "name", 25, false);
        c.instrument = Text(doc, e, "instrument", 25, false);
        bool known = false;
        // One pass answers two questions: whether the instrument exists, and whether the
        // contract's own name is already taken. Instruments and contracts both become symbols of
        // the same groups, so a shared name would be ambiguous.
        for (const Instrument& i : out.instruments) {
            known = known || i.name == c.instrument;
            if (i.name == c.name)
                Fail(doc, e["name"], "a dated contract's name " + c.name + " is an instrument's name");
        }
        if (!known)
            Fail(doc, e["instrument"], "no instrument " + c.instrument);
        const auto start = ParseUtcTime(Text(doc, e, "start", 32, false));
        const auto end = ParseUtcTime(Text(doc, e, "end", 32, false));
        // Start has to be settled first, because the next test dereferences it. An end equal to
        // the start is refused as well.
        if (!start)
            Fail(doc, e["start"], "start must be a UTC time such as 2026-01-05T00:00:00Z");
        if (!end || *end <= *start)
            Fail(doc, e["end"], "end must be a UTC time after start");
        c.start = *start;
        c.end = *end;
        out.contracts.push_back(c);
    }
}

// Fills sessions[group][season][weekday], with season 0 for winter and 1 for summer. All weekdays
// of an entry share its hours, and a group may have only one entry, so a group cannot have
// different hours on different days.
void ParseSessions(const JsonDoc& doc, const Json::Value& list, FixtureData& out) {
    out.calendar.sessions.clear();
    for (const Json::Value& e : list) {
        const std::string group = Text(doc, e, "calendar", 32, false);
        // Must come before the operator[] below, which creates the entry and would make every
        // group look like a duplicate.
        if (out.calendar.sessions.count(group))
            Fail(doc, e["calendar"], "calendar group " + group + " appears twice");
        auto& seasons = out.calendar.sessions[group];
        const Json::Value& days = Array(doc, e, "weekdays", 1, 7);
        for (int season = 0; season < 2; ++season) {
            const char* key = season ? "summer" : "winter";
            const Json::Value& times = Array(doc, e, key, 2, 2);
            // The pair is opening, then closing. An opening later than the closing is valid and
            // means the session starts on the evening before: "22:00" and "21:00" give 1320 and
            // 1260, which TradeTimesOf splits at midnight.
            SessionTimes st{ParseMinuteOfDay(doc, times[0]), ParseMinuteOfDay(doc, times[1])};
            for (const Json::Value& d : days) {
                // The weekday is the day a session belongs to, so Monday is 1 even if its trading
                // opens on Sunday evening. A day listed twice is harmless, as it writes the same
                // times again.
                if (!d.isInt() || d.asInt() < 1 || d.asInt() > 5)
                    Fail(doc, d, "weekdays are 1 (Monday) to 5 (Friday)");
                seasons[season][d.asInt()] = st;
            }
        }
    }
}

// Replaces the whole holiday list. Unlike a dated contract, a window may begin and end at the same
// instant.
void ParseHolidays(const JsonDoc& doc, const Json::Value& list, FixtureData& out) {
    out.calendar.holidays.clear();
    for (const Json::Value& e : list) {
        HolidayWindow h;
        h.name = Text(doc, e, "name", 64, false);
        const auto from = ParseUtcTime(Text(doc, e, "from", 32, false));
        const auto to = ParseUtcTime(Text(doc, e, "to", 32, false));
        if (!from)
            Fail(doc, e["from"], "from must be a UTC time such as 2026-12-24T22:00:00Z");
        if (!to || *to < *from)
            Fail(doc, e["to"], "to must be a UTC time not before from");
        h.from = *from;
        h.to = *to;
        // Without this key h.symbols stays empty, which WriteFixture takes to mean every
        // instrument.
        if (e.isMember("symbols")) {
            for (const Json::Value& s : Array(doc, e, "symbols", 1, 256)) {
                if (!s.isString() || s.asString().empty())
                    Fail(doc, s, "symbols are trade names");
                // Builds a comma-separated list with no leading comma: "A" and then "B" give
                // "A,B".
                h.symbols += (h.symbols.empty() ? "" : ",") + s.asString();
            }
        }
        out.calendar.holidays.push_back(h);
    }
}

// The caller passes the member unchecked; the first Int call refuses anything that is not an
// object.
void ParseCompany(const JsonDoc& doc, const Json::Value& c, FixtureData& out) {
    out.companyId = static_cast<int>(Int(doc, c, "id", 1, 1000000));
    out.companyName = Text(doc, c, "name", 64, false);
    out.orderDelay = static_cast<int>(Int(doc, c, "order_delay", 0, 255));
}

// All three limits are required once the section is present, so a reset cannot change just one of
// them.
void ParseOpening(const JsonDoc& doc, const Json::Value& o, FixtureData& out) {
    out.opening.perCustomerADay = static_cast<int>(Int(doc, o, "per_customer_a_day", 0, 1000000));
    out.opening.aDay = static_cast<int>(Int(doc, o, "a_day", 0, 1000000));
    out.opening.crowdDays = static_cast<int>(Int(doc, o, "crowd_days", 0, 3650));
}

// Must run before ParseAccounts, which checks each account's group number and environment against
// this list.
void ParseGroups(const JsonDoc& doc, const Json::Value& list, FixtureData& out) {
    out.groups.clear();
    std::set<int> ids;
    for (const Json::Value& e : list) {
        FixtureGroup g;
        g.id = static_cast<int>(Int(doc, e, "id", 1, 65535));
        if (!ids.insert(g.id).second)
            Fail(doc, e["id"], "group " + std::to_string(g.id) + " appears twice");
        g.env = Text(doc, e, "env", 4, false);
        if (g.env != "demo" && g.env != "real")
            Fail(doc, e["env"], "env is demo or real");
        g.name = Text(doc, e, "name", 31, false);
        g.currency = Text(doc, e, "currency", 3, false);
        g.levelMargin = static_cast<int>(Int(doc, e, "level_margin", 0, 1));
        g.symbolList = static_cast<int>(Int(doc, e, "symbol_list", 1, 65535));
        g.timeList = static_cast<int>(Int(doc, e, "time_list", 1, 65535));
        if (e.isMember("tiers")) {
            if (!g.levelMargin)
                Fail(doc, e["tiers"], "only a level-margin group has tiers");
            // The end of the previous tier. Each tier must start at or after it, which keeps tiers
            // in rising order without overlap: after 0 to 5, a tier 5 to 20 passes, and one
            // starting at 15 after that fails. Gaps are allowed.
            double last = 0;
            for (const Json::Value& t : Array(doc, e, "tiers", 1, 100)) {
                FixtureTier tier;
                tier.from = Number(doc, Member(doc, t, "from"), "a tier's start", last, 1e6);
                tier.to = Number(doc, Member(doc, t, "to"), "a tier's end", tier.from + 1e-6, 1e6);
                tier.margin = static_cast<int>(Int(doc, t, "margin", 0, 100000000));
                // The maintenance margin may equal the tier's margin but not exceed it.
                tier.maintenance = static_cast<int>(Int(doc, t, "maintenance", 0, tier.margin));
                last = tier.to;
                g.tiers.push_back(tier);
            }
        }
        out.groups.push_back(g);
    }
}

// The pointer leads into d.groups and is valid only while that vector is not changed. Null means
// there is no such group.
const FixtureGroup* FindGroup(const FixtureData& d, int id) {
    for (const FixtureGroup& g : d.groups)
        if (g.id == id)
            return &g;
    return nullptr;
}

// Needs out.groups to be current. Numbers stay texts throughout, so leading zeros are kept.
void ParseAccounts(const JsonDoc& doc, const Json::Value& list, FixtureData& out) {
    out.accounts.clear();
    for (const Json::Value& e : list) {
        FixtureAccount a;
        a.number = Text(doc, e, "number", 9, false);
        // The upper limit of 9 comes from the Text call above; this adds the lower limit and the
        // digits.
        if (!AllDigits(a.number) || a.number.size() < 8)
            Fail(doc, e["number"], "an account number is 8 or 9 digits");
        a.env = Text(doc, e, "env", 4, false);
        if (a.env != "demo" && a.env != "real")
            Fail(doc, e["env"], "env is demo or real");
        a.password = Text(doc, e, "password", 32, false);
        a.group = static_cast<int>(Int(doc, e, "group", 1, 65535));
        // A group of the other environment is refused just like a missing one, so a demo account
        // can never be given a real group here.
        const FixtureGroup* g = FindGroup(out, a.group);
        if (!g || g->env != a.env)
            Fail(doc, e["group"], "group " + std::to_string(a.group) + " is not a group of the " + a.env +
                                      " environment");
        a.userName = Text(doc, e, "user_name", 64, true);
        // The phone is what ties an account to a customer: WriteFixture looks the customer up by
        // it. An empty phone is allowed and leaves the account without one.
        a.phone = Text(doc, e, "phone", 11, true);
        if (!a.phone.empty() && (a.phone.size() != 11 || !AllDigits(a.phone)))
            Fail(doc, e["phone"], "a phone is 11 digits");
        a.balance = Number(doc, Member(doc, e, "balance"), "balance", 0, 1e12);
        out.accounts.push_back(a);
    }
}

// Returns a pointer into d.accounts, which adding an account may invalidate, or null when the
// number is unknown.
const FixtureAccount* FindAccount(const FixtureData& d, const std::string& number) {
    for (const FixtureAccount& a : d.accounts)
        if (a.number == number)
            return &a;
    return nullptr;
}

// Must run after ParseAccounts, because the account numbers named here are looked up. Phones must
// be unique, since WriteFixture finds an account's customer by phone alone.
void ParseCustomers(const JsonDoc& doc, const Json::Value& list, FixtureData& out) {
    out.customers.clear();
    std::set<std::string> phones;
    for (const Json::Value& e : list) {
        FixtureCustomer c;
        c.phone = Text(doc, e, "phone", 11, false);
        if (c.phone.size() != 11 || !AllDigits(c.phone))
            Fail(doc, e["phone"], "a phone is 11 digits");
        if (!phones.insert(c.phone).second)
            Fail(doc, e["phone"], "phone " + c.phone + " appears twice");
        c.password = Text(doc, e, "password", 32, false);
        c.uuid = Text(doc, e, "uuid", 64, false);
        c.customerId = Int(doc, e, "customer_id", 1, 2147483647);
        c.demoCustomerId = Int(doc, e, "demo_customer_id", 1, 2147483647);
        c.realAccount = Text(doc, e, "real_account", 9, true);
        c.demoAccount = Text(doc, e, "demo_account", 9, true);
        // Each tuple holds a number, the environment it must belong to and the key to blame in the
        // error. An empty number means the customer has no account of that kind and is skipped.
        for (const auto& [number, env, key] : {std::tuple{c.realAccount, "real", "real_account"},
                                               std::tuple{c.demoAccount, "demo", "demo_account"}}) {
            if (number.empty())
                continue;
            const FixtureAccount* a = FindAccount(out, number);
            if (!a || a->env != env)
                Fail(doc, e[key], "account " + number + " is not a " + env + " account of the fixture");
        }
        out.customers.push_back(c);
    }
}

// Must run after ParseAccounts. A message without an "account" keeps an empty one, which marks it
// as public when it is written.
void ParseMessages(const JsonDoc& doc, const Json::Value& list, FixtureData& out) {
    out.messages.clear();
    for (const Json::Value& e : list) {
        FixtureMessage m;
        // The object test is needed here because isMember is called before any Member call has
        // checked the entry's type.
        if (e.isObject() && e.isMember("account")) {
            m.account = Text(doc, e, "account", 9, false);
            if (!FindAccount(out, m.account))
                Fail(doc, e["account"], "account " + m.account + " is not an account of the fixture");
        }
        m.column = Text(doc, e, "column", 8, false);
        if (e.isMember("subcolumn"))
            m.subcolumn = Text(doc, e, "subcolumn", 8, true);
        m.lang = Text(doc, e, "lang", 5, false);
        if (m.lang != "zh_CN" && m.lang != "zh_TW" && m.lang != "en")
            Fail(doc, e["lang"], "\"lang\" is zh_CN, zh_TW or en");
        m.title = Text(doc, e, "title", 512, false);
        m.content = Text(doc, e, "content", 65536, true);
        if (e.isMember("url"))
            m.url = Text(doc, e, "url", 1024, true);
        const auto time = ParseUtcTime(Text(doc, e, "time", 32, false));
        if (!time)
            Fail(doc, e["time"], "\"time\" is a UTC time such as 2026-03-02 08:00:00");
        m.time = *time;
        // The pointers lead to the flags of the message being built, so the assignment through
        // flag sets m.valid or m.deleted. A missing key leaves the flag as FixtureMessage
        // initialises it.
        for (const auto& [key, flag] : {std::pair{"valid", &m.valid}, std::pair{"deleted", &m.deleted}})
            if (e.isMember(key)) {
                if (!e[key].isBool())
                    Fail(doc, e[key], std::string("\"") + key + "\" must be true or false");
                *flag = e[key].asBool();
            }
        out.messages.push_back(m);
    }
}

// Kept apart from the instrument parser because instruments and sessions come from different
// files, and a reset may replace either one alone. No line is given, as the mismatch can lie on
// either side.
void CheckCalendarGroups(const JsonDoc& doc, const FixtureData& out) {
    for (size_t i = 0; i < out.instruments.size(); ++i)
        if (!out.calendar.sessions.count(out.instruments[i].calendarGroup))
            throw Failure{{doc.name, 0,
                           "instrument " + out.instruments[i].name + " follows calendar group " +
                               out.instruments[i].calendarGroup + ", which has no sessions"}};
}

// A section that is present replaces its whole list; an absent one keeps the old data. New entries
// are checked against whatever is held at that moment, so a body with only "accounts" is checked
// against the groups kept from before. Groups must therefore precede accounts, accounts precede
// customers and messages, and instruments precede contracts.
void ApplySections(const JsonDoc& doc, const Json::Value& root, FixtureData& out) {
    if (root.isMember("instruments"))
        ParseInstruments(doc, Array(doc, root, "instruments", 1, 1024), out);
    if (root.isMember("dated_contracts"))
        ParseContracts(doc, Array(doc, root, "dated_contracts", 0, 64), out);
    if (root.isMember("sessions"))
        ParseSessions(doc, Array(doc, root, "sessions", 1, 256), out);
    if (root.isMember("holidays"))
        ParseHolidays(doc, Array(doc, root, "holidays", 0, 1024), out);
    if (root.isMember("company"))
        ParseCompany(doc, root["company"], out);
    if (root.isMember("new_demo_accounts"))
        ParseOpening(doc, root["new_demo_accounts"], out);
    if (root.isMember("groups"))
        ParseGroups(doc, Array(doc, root, "groups", 1, 256), out);
    if (root.isMember("accounts"))
        ParseAccounts(doc, Array(doc, root, "accounts", 0, 100000), out);
    if (root.isMember("customers"))
        ParseCustomers(doc, Array(doc, root, "customers", 0, 100000), out);
    if (root.isMember("messages"))
        ParseMessages(doc, Array(doc, root, "messages", 0, 100000), out);
}

} // namespace

// Gives "server/accounts.json:12: message", or "server/accounts.json: message" when the line is 0.
std::string FixtureError::Text() const {
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
}

// Reads only the keys Account and Password of the section Visitor, all matched with exact case. On
// false, error is set and out may hold values that did not pass the checks.
bool LoadVisitorIni(const std::filesystem::path& file, VisitorAccount& out, FixtureError& error) {
    const std::string name = "config/visitor.ini";
    std::string text;
    if (!ReadText(file, text)) {
        error = {name, 0, "cannot be read"};
        return false;
    }
    std::istringstream in(text);
    std::string line, section;
    // The last two serve both as "was the key seen" (0 means no) and as the line to report when
    // its value is wrong.
    int lineNo = 0, accountLine = 0, passwordLine = 0;
    out = {};
    while (std::getline(in, line)) {
        ++lineNo;
        // The file is read in binary mode, so lines ending in CR LF still carry the CR. Left in
        // place, it would become part of the value and fail the length checks.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // The npos test must stay first, since a blank line has no character to look at.
        if (first == std::string::npos || line[first] == ';' || line[first] == '#')
            continue;
        if (line[first] == '[') {
            const size_t close = line.find(']', first);
            if (close == std::string::npos) {
                error = {name, lineNo, "a section name needs its closing ']'"};
                return false;
            }
            // The name is taken without trimming, so "[ Visitor ]" is a different section. Text
            // after the bracket is ignored.
            section = line.substr(first + 1, close - first - 1);
            continue;
        }
        // Splits at the first '=', so a value may contain more of them. This runs before the
        // section test, so a malformed line is an error in any section.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = {name, lineNo, "a line must be a section, a comment or key=value"};
            return false;
        }
        // Strips spaces and tabs from both ends; a text made of nothing else becomes empty.
        auto trim = [](std::string s) {
            const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (section != "Visitor")
            continue;
        // When a key is repeated, the last one wins, and its line is the one reported.
        if (key == "Account") {
            out.number = value;
            accountLine = lineNo;
        } else if (key == "Password") {
            out.password = value;
            passwordLine = lineNo;
        }
    }
    // The terminal takes a 9-digit number beginning with 3 for a demo account.
    if (!accountLine || out.number.size() != 9 || !AllDigits(out.number) || out.number[0] != '3') {
        error = {name, accountLine, "[Visitor] Account must be a demo account number: 9 digits beginning with 3"};
        return false;
    }
    // Starts from the length test and is then narrowed by each character, so one wrong character
    // is enough to make it false.
    bool plain = out.password.size() == 8;
    for (char c : out.password)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    if (!passwordLine || !plain) {
        error = {name, passwordLine, "[Visitor] Password must be 8 lower-case letters or digits"};
        return false;
    }
    return true;
}

// On false, out may be partly filled and should not be used. The sections are parsed in the order
// their cross-references need, and the documents stay alive throughout because the parsers work on
// references into them.
bool LoadFixture(const std::filesystem::path& serverDir, const std::filesystem::path& visitorIni, FixtureData& out,
                 FixtureError& error) {
    try {
        out = {};
        const JsonDoc instruments = LoadJson(serverDir / "instruments.json", "server/instruments.json");
        const JsonDoc calendar = LoadJson(serverDir / "calendar.json", "server/calendar.json");
        const JsonDoc accounts = LoadJson(serverDir / "accounts.json", "server/accounts.json");
        ParseInstruments(instruments, Array(instruments, instruments.root, "instruments", 1, 1024), out);
        if (instruments.root.isMember("dated_contracts"))
            ParseContracts(instruments, Array(instruments, instruments.root, "dated_contracts", 0, 64), out);
        ParseSessions(calendar, Array(calendar, calendar.root, "sessions", 1, 256), out);
        ParseHolidays(calendar, Array(calendar, calendar.root, "holidays", 0, 1024), out);
        // Possible only now that both the instruments and the sessions are in place. The
        // instruments file is named in the error, since it holds the reference.
        CheckCalendarGroups(instruments, out);
        ParseCompany(accounts, Member(accounts, accounts.root, "company"), out);
        if (accounts.root.isMember("new_demo_accounts"))
            ParseOpening(accounts, accounts.root["new_demo_accounts"], out);
        ParseGroups(accounts, Array(accounts, accounts.root, "groups", 1, 256), out);
        ParseAccounts(accounts, Array(accounts, accounts.root, "accounts", 0, 100000), out);
        ParseCustomers(accounts, Array(accounts, accounts.root, "customers", 0, 100000), out);
        if (accounts.root.isMember("messages"))
            ParseMessages(accounts, Array(accounts, accounts.root, "messages", 0, 100000), out);
    } catch (const Failure& f) {
        error = f.error;
        return false;
    }
    // Handled outside the try block because LoadVisitorIni reports through its return value and
    // does not throw Failure.
    VisitorAccount visitor;
    if (!LoadVisitorIni(visitorIni, visitor, error))
        return false;
    // The visitor is appended to the same account list below, so its number must not already be in
    // it.
    if (FindAccount(out, visitor.number)) {
        error = {"config/visitor.ini", 0, "the visitor account " + visitor.number + " is also a fixture account"};
        return false;
    }
    // The visitor joins the first demo group in file order, so reordering the groups can change
    // the visitor's currency and margins.
    const FixtureGroup* demo = nullptr;
    for (const FixtureGroup& g : out.groups)
        if (!demo && g.env == "demo")
            demo = &g;
    if (!demo) {
        error = {"server/accounts.json", 0, "no demo group for the visitor account"};
        return false;
    }
    // Has no phone, so it will not be linked to a customer. The visitor flag is what lets
    // ApplyFixtureBody recognise it and carry it over a reset.
    FixtureAccount v;
    v.number = visitor.number;
    v.env = "demo";
    v.password = visitor.password;
    v.group = demo->id;
    v.userName = "Visitor";
    v.balance = 100000;
    v.visitor = true;
    out.accounts.push_back(v);
    return true;
}

// Works directly on data: when it returns false, sections handled before the error have already
// been replaced, so a caller that needs the old state must keep a copy.
bool ApplyFixtureBody(const Json::Value& body, FixtureData& data, FixtureError& error) {
    JsonDoc doc;
    doc.name = "reset body";
    doc.root = body;
    try {
        if (!body.isObject())
            throw Failure{{doc.name, 0, "the body must be a JSON object"}};
        // Keep the visitor account across a replaced account list.
        std::vector<FixtureAccount> visitors;
        // Has to happen before ApplySections, because ParseAccounts clears the list.
        for (const FixtureAccount& a : data.accounts)
            if (a.visitor)
                visitors.push_back(a);
        ApplySections(doc, body, data);
        // Needed only if the list was replaced; otherwise the visitor is still there. It is not
        // added if the body brings an account with the same number, nor if its group no longer
        // exists.
        if (body.isMember("accounts"))
            for (const FixtureAccount& v : visitors)
                if (!FindAccount(data, v.number) && FindGroup(data, v.group))
                    data.accounts.push_back(v);
        // Runs for every body, even one that has neither section, as it covers the combined old
        // and new data.
        CheckCalendarGroups(doc, data);
    } catch (const Failure& f) {
        error = f.error;
        error.line = 0; // a body held in memory has no useful line numbers
        return false;
    }
    return true;
}

// Turns a calendar group's sessions into ranges of minutes within one day, with both ends
// included. The map key merges equal ranges of the two seasons and sorts the result by day, start
// and end. An unknown group gives an empty list.
std::vector<TradeTimeRow> TradeTimesOf(const MarketCatalog& calendar, const std::string& calendarGroup) {
    std::map<std::tuple<int, int, int>, std::set<int>> rows; // (weekday, start, end) -> seasons
    const auto group = calendar.sessions.find(calendarGroup);
    if (group != calendar.sessions.end())
        for (const auto& [season, days] : group->second)
            for (const auto& [weekday, t] : days) {
                // A session over midnight becomes two rows. Monday's 22:00 to 21:00 (1320, 1260)
                // gives day 0 from 1320 to 1439 and day 1 from 0 to 1259.
                if (t.openMinute > t.closeMinute) {
                    // Opens the day before (Sunday for Monday's session).
                    rows[{weekday - 1, t.openMinute, 1439}].insert(season);
                    // A close at 00:00 leaves nothing on the day itself, and without this test the
                    // row would end at minute -1.
                    if (t.closeMinute > 0)
                        rows[{weekday, 0, t.closeMinute - 1}].insert(season);
                } else if (t.openMinute < t.closeMinute) {
                    // The closing minute itself is not traded: 09:00 to 17:30 becomes 540 to 1049.
                    // Equal opening and closing times match neither branch and give no row.
                    rows[{weekday, t.openMinute, t.closeMinute - 1}].insert(season);
                }
            }
    std::vector<TradeTimeRow> out;
    for (const auto& [row, in] : rows) {
        const auto& [day, start, end] = row;
        // -1 stands for both seasons; otherwise the set holds a single season, 0 for winter or 1
        // for summer. Hours that are the same all year thus take one row instead of two.
        out.push_back(TradeTimeRow{day, start, end, in.count(0) && in.count(1) ? -1 : *in.begin()});
    }
    return out;
}

// Uses plain INSERTs inside one Store transaction and removes nothing, so clearing old rows is up
// to the caller. Customers go in before accounts and accounts before messages, because the later
// statements look up the earlier rows.
void WriteFixture(Store& store, const FixtureData& data) {
    std::string allNames;
    for (const Instrument& i : data.instruments)
        allNames += (allNames.empty() ? "" : ",") + i.name;
    store.Transaction([&](Store& s) {
        sqlite3* db = s.Handle();
        Statement(db, "INSERT INTO company (id, name, order_delay) VALUES (?1, ?2, ?3)")
            .Bind(1, data.companyId)
            .Bind(2, data.companyName)
            .Bind(3, data.orderDelay)
            .Run();
        for (const FixtureGroup& g : data.groups)
            Statement(db, "INSERT INTO trade_groups (id, env, name, currency, level_margin, company_id, "
                          "symbol_list_id, time_list_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
                .Bind(1, g.id)
                .Bind(2, g.env)
                .Bind(3, g.name)
                .Bind(4, g.currency)
                .Bind(5, g.levelMargin)
                .Bind(6, data.companyId)
                .Bind(7, g.symbolList)
                .Bind(8, g.timeList)
                .Run();
        // ?7 appears twice, so list_key and type_word get the same value; that is why there are
        // fourteen columns but thirteen bindings.
        for (const Instrument& i : data.instruments)
            Statement(db, "INSERT INTO instruments (code_id, code, name, name_zh, name_tw, name_en, list_key, "
                          "type_word, digits, spread_points, base_price, volatility, calendar_group, position) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
                .Bind(1, static_cast<std::int64_t>(i.codeId))
                .Bind(2, i.code)
                .Bind(3, i.name)
                .Bind(4, i.names[0])
                .Bind(5, i.names[1])
                .Bind(6, i.names[2])
                .Bind(7, static_cast<std::int64_t>(i.listKey))
                .Bind(8, i.digits)
                .Bind(9, i.spreadPoints)
                .Bind(10, i.basePrice)
                .Bind(11, i.volatility)
                .Bind(12, i.calendarGroup)
                .Bind(13, i.position)
                .Run();
        // The season number is stored as a word here, and LoadCatalog maps the word back to 0 or
        // 1.
        for (const auto& [group, seasons] : data.calendar.sessions)
            for (const auto& [season, days] : seasons)
                for (const auto& [weekday, t] : days)
                    Statement(db, "INSERT INTO sessions (calendar_group, season, weekday, open_minute, close_minute)"
                                  " VALUES (?1, ?2, ?3, ?4, ?5)")
                        .Bind(1, group)
                        .Bind(2, season ? "summer" : "winter")
                        .Bind(3, weekday)
                        .Bind(4, t.openMinute)
                        .Bind(5, t.closeMinute)
                        .Run();
        // An empty symbol list is expanded to all instrument names at this point, so the table
        // holds explicit names and a catalog read back does too.
        for (const HolidayWindow& h : data.calendar.holidays)
            Statement(db, "INSERT INTO holidays (from_time, to_time, name, symbols) VALUES (?1, ?2, ?3, ?4)")
                .Bind(1, h.from)
                .Bind(2, h.to)
                .Bind(3, h.name)
                .Bind(4, h.symbols.empty() ? allNames : h.symbols)
                .Run();
        // Every instrument is a symbol of every group; reference quotes carry their trade state (2: quotes only).
        // Dated contracts follow their instrument's prices and settings under their own name.
        auto insertSymbol = [&](const FixtureGroup& g, size_t k, const std::string& name, int type, std::int64_t start,
                                std::int64_t end) {
            // Both lists are read with the same index; the name comes separately because a dated
            // contract borrows these settings.
            const Instrument& i = data.instruments[k];
            const FixtureTradeSettings& t = data.trade[k];
            // ?2 fills both name and dip_name. The maintenance and stop-out margins are a half and
            // a fifth of the initial one in whole-number division: 1005 gives 502 and 201. A
            // holiday margin of 0 leaves all four holiday columns at 0.
            Statement(db, "INSERT INTO symbols (group_id, name, source, digits, contract, company_id, margin_initial, "
                          "margin_maintenance, margin_stopout, min_volume, volume_step, max_volume, entry_list, "
                          "stop_level, max_stop_level, pips_ratio, base_currency, profit_currency, margin_currency, "
                          "trade_state, dip_name, spread, spread_offset, buy_rate, sale_rate, holiday_margin_initial, "
                          "holiday_margin_maintenance, holiday_margin_stopout, holiday_margin_hedged, type, "
                          "start_time, end_time) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                          "?15, ?16, ?17, ?18, ?19, ?20, ?2, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31)")
                .Bind(1, g.id)
                .Bind(2, name)
                .Bind(3, i.code) // the quote code text the terminal packs into the quote's code id
                .Bind(4, i.digits)
                .Bind(5, t.contract)
                .Bind(6, data.companyId)
                .Bind(7, t.margin)
                .Bind(8, t.margin / 2)
                .Bind(9, t.margin / 5)
                .Bind(10, t.minVolume)
                .Bind(11, t.volumeStep)
                .Bind(12, t.maxVolume)
                .Bind(13, t.entries)
                .Bind(14, t.stopLevel)
                .Bind(15, t.maxStopLevel)
                .Bind(16, t.pipsRatio)
                .Bind(17, t.baseCurrency)
                .Bind(18, t.profitCurrency)
                .Bind(19, t.marginCurrency)
                .Bind(20, t.tradeState)
                .Bind(21, t.dealingSpread)
                .Bind(22, t.dealingOffset)
                .Bind(23, t.buyRate)
                .Bind(24, t.saleRate)
                .Bind(25, t.holidayMargin)
                .Bind(26, t.holidayMargin / 2)
                .Bind(27, t.holidayMargin / 5)
                .Bind(28, t.holidayMargin ? 100 : 0)
                .Bind(29, type)
                .Bind(30, start)
                .Bind(31, end)
                .Run();
            // Must be read before the next INSERT on this connection, since the tier and trade
            // time rows below change the last row id.
            const std::int64_t symbolId = sqlite3_last_insert_rowid(db);
            // Tiers belong to a group in the fixture but to a symbol in the table, so they are
            // repeated for each symbol of the group.
            for (const FixtureTier& tier : g.tiers)
                Statement(db, "INSERT INTO margin_levels (symbol_id, range_min, range_max, margin_init, margin_maint)"
                              " VALUES (?1, ?2, ?3, ?4, ?5)")
                    .Bind(1, symbolId)
                    .Bind(2, tier.from)
                    .Bind(3, tier.to)
                    .Bind(4, tier.margin)
                    .Bind(5, tier.maintenance)
                    .Run();
            for (const TradeTimeRow& row : TradeTimesOf(data.calendar, i.calendarGroup))
                Statement(db, "INSERT INTO trade_times (symbol_id, day_of_week, start_minute, end_minute, season) "
                              "VALUES (?1, ?2, ?3, ?4, ?5)")
                    .Bind(1, symbolId)
                    .Bind(2, row.dayOfWeek)
                    .Bind(3, row.start)
                    .Bind(4, row.end)
                    .Bind(5, row.season)
                    .Run();
        };
        // With two groups, three instruments and one dated contract this writes 2 * (3 + 1) = 8
        // symbols. Instruments get type 0 and no time window, contracts type 2 and their own.
        for (const FixtureGroup& g : data.groups) {
            for (size_t k = 0; k < data.instruments.size(); ++k)
                insertSymbol(g, k, data.instruments[k].name, 0, 0, 0);
            // Finds the instrument by name to get its index. If a reset replaced the instruments
            // but kept the contracts, a contract whose instrument is gone matches nothing and gets
            // no symbol.
            for (const FixtureContract& c : data.contracts)
                for (size_t k = 0; k < data.instruments.size(); ++k)
                    if (data.instruments[k].name == c.instrument)
                        insertSymbol(g, k, c.name, 2, c.start, c.end);
        }
        for (const FixtureCustomer& c : data.customers)
            Statement(db, "INSERT INTO customers (phone, password_hash, uuid, zep4_customer_id, zep4_demo_customer_id,"
                          " real_account, demo_account) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
                .Bind(1, c.phone)
                .Bind(2, PasswordHash::Make(c.password))
                .Bind(3, c.uuid)
                .Bind(4, c.customerId)
                .Bind(5, c.demoCustomerId)
                .Bind(6, c.realAccount)
                .Bind(7, c.demoAccount)
                .Run();
        for (const FixtureAccount& a : data.accounts) {
            // Can be null when a reset replaced the groups and kept the accounts; the currency
            // then falls back to USD.
            const FixtureGroup* g = FindGroup(data, a.group);
            // The subquery finds the customer by phone and yields NULL for an empty or unknown
            // one. The user_id of 0 is a placeholder that the UPDATE after this loop replaces,
            // because the row id is not known before the insert.
            Statement insert(db, "INSERT INTO accounts (number, env, password_hash, customer_id, phone, user_id, "
                                 "user_name, group_id, currency, visitor, balance) VALUES (?1, ?2, ?3, (SELECT id FROM "
                                 "customers WHERE phone = ?4 AND ?4 <> ''), ?4, 0, ?5, ?6, ?7, ?8, ?9)");
            insert.Bind(1, a.number)
                .Bind(2, a.env)
                .Bind(3, PasswordHash::Make(a.password))
                .Bind(4, a.phone)
                .Bind(5, a.userName)
                .Bind(6, a.group)
                .Bind(7, g ? g->currency : std::string("USD"))
                .Bind(8, a.visitor ? 1 : 0)
                .Bind(9, a.balance);
            insert.Run();
        }
        // The user id of the login reply: the account's own row id.
        s.Exec("UPDATE accounts SET user_id = id WHERE user_id = 0");
        // A private message whose account a reset removed is left out, never made public.
        for (const FixtureMessage& m : data.messages)
            Statement(db, "INSERT INTO messages (account_id, column_type, subcolumn, lang, title, content, url, isvalid, "
                          "deleted, createtime, updatetime) SELECT (SELECT id FROM accounts WHERE number = ?1), ?2, ?3, "
                          "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10 WHERE ?1 = '' OR EXISTS (SELECT 1 FROM accounts WHERE "
                          "number = ?1)")
                .Bind(1, m.account)
                .Bind(2, m.column)
                .Bind(3, m.subcolumn)
                .Bind(4, m.lang)
                .Bind(5, m.title)
                .Bind(6, m.content)
                .Bind(7, m.url)
                .Bind(8, std::int64_t{m.valid ? 1 : 0})
                .Bind(9, std::int64_t{m.deleted ? 1 : 0})
                .Bind(10, m.time)
                .Run();
    });
}

// Reads back what WriteFixture stored for the market: instruments, sessions and holidays. Trade
// settings, groups and accounts are not part of it.
MarketCatalog LoadCatalog(Store& store) {
    MarketCatalog c;
    // Held across all three queries, so that other threads using this mutex cannot change the
    // tables between them. It is recursive, so a thread that already holds it may call this.
    std::lock_guard<std::recursive_mutex> lock(store.Mutex());
    sqlite3* db = store.Handle();
    // The numbers passed to in.Int, in.Text and in.Double below are positions in this column list,
    // so the two must be changed together.
    Statement in(db, "SELECT code_id, code, name, name_zh, name_tw, name_en, list_key, digits, spread_points, "
                     "base_price, volatility, calendar_group, position FROM instruments ORDER BY position");
    while (in.Step()) {
        Instrument i;
        i.codeId = static_cast<std::uint32_t>(in.Int(0));
        i.code = in.Text(1);
        i.name = in.Text(2);
        i.names[0] = in.Text(3);
        i.names[1] = in.Text(4);
        i.names[2] = in.Text(5);
        i.listKey = static_cast<std::uint32_t>(in.Int(6));
        i.digits = static_cast<int>(in.Int(7));
        i.spreadPoints = static_cast<int>(in.Int(8));
        i.basePrice = in.Double(9);
        i.volatility = in.Double(10);
        i.calendarGroup = in.Text(11);
        i.position = static_cast<int>(in.Int(12));
        c.instruments.push_back(i);
    }
    // Needs no ORDER BY, as each row is placed by its group, season and weekday.
    Statement ss(db, "SELECT calendar_group, season, weekday, open_minute, close_minute FROM sessions");
    while (ss.Step())
        c.sessions[ss.Text(0)][ss.Text(1) == "summer" ? 1 : 0][static_cast<int>(ss.Int(2))] =
            SessionTimes{static_cast<int>(ss.Int(3)), static_cast<int>(ss.Int(4))};
    // WriteFixture sets neither enable nor deleted, so for its rows this filter depends on the
    // column defaults of the table.
    Statement hs(db, "SELECT from_time, to_time, name, symbols FROM holidays WHERE enable = 1 AND deleted = 0");
    while (hs.Step())
        c.holidays.push_back(HolidayWindow{hs.Int(0), hs.Int(1), hs.Text(2), hs.Text(3)});
    return c;
}
