#pragma once

// The shipped fixture: what an empty database is filled with. It lives in the program folder under server/
// (instruments.json: the feed's codes and their trade settings; calendar.json: the session table and the holidays;
// accounts.json: the company, groups, demo accounts and customers with phones) plus the terminal's own
// config/visitor.ini, which names the shared visitor account for both sides. A broken file stops the start with a
// message naming the file and line (FixtureError). The reset hook loads a JSON body with the same sections, each
// present section replacing the shipped one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "MarketCatalog.h"

class Store;

struct FixtureError {
    std::string file;
    int line = 0;
    std::string message;
    std::string Text() const;
};

struct FixtureTradeSettings {
    int contract = 0;
    int margin = 0;
    std::string baseCurrency, profitCurrency, marginCurrency;
    double minVolume = 0.01, volumeStep = 0.01, maxVolume = 50;
    std::string entries;
    int stopLevel = 0, maxStopLevel = 0, pipsRatio = 1, tradeState = 1;
    int dealingSpread = 0, dealingOffset = 0; // the symbol's own widening of the feed prices, points
    double buyRate = 0, saleRate = 0;         // swap, percent a year
    int holidayMargin = 0;                    // per lot during holidays (0: the usual margin)
};

// A dated contract (symbol type 2) on an instrument's prices, tradable from start to end.
struct FixtureContract {
    std::string name, instrument;
    std::int64_t start = 0, end = 0;
};

// A volume tier of a level-margin group: lots in [from, to] at margin (and maintenance) per lot.
struct FixtureTier {
    double from = 0, to = 0;
    int margin = 0, maintenance = 0;
};

struct FixtureGroup {
    int id = 0;
    std::string env, name, currency;
    int levelMargin = 0, symbolList = 0, timeList = 0;
    std::vector<FixtureTier> tiers; // every symbol's tiers in a level-margin group
};

struct FixtureAccount {
    std::string number, env, password, userName, phone;
    int group = 0;
    double balance = 0;
    bool visitor = false;
};

struct FixtureCustomer {
    std::string phone, password, uuid, realAccount, demoAccount;
    std::int64_t customerId = 0, demoCustomerId = 0;
};

// A message of the message service: public when account is empty, else private to that account.
struct FixtureMessage {
    std::string account, column, subcolumn, lang, title, content, url;
    std::int64_t time = 0; // seconds since 1970, UTC: created and updated
    bool valid = true, deleted = false;
};

// How many demo accounts the web opens (/account/web), and how long such an account counts as the crowd's: the
// crowd (the shared visitor account and the accounts opened lately) holds at most half of a trade or message
// server's session places, so that anyone can mint accounts but not crowd out the owners of older ones.
struct AccountOpening {
    int perCustomerADay = 3; // for one customer (the binding account's), in any 24 hours
    int aDay = 100;          // in all, in any 24 hours
    int crowdDays = 7;       // days an account opened through the web counts as the crowd's
};

struct FixtureData {
    std::vector<Instrument> instruments;
    std::vector<FixtureTradeSettings> trade; // parallel to instruments
    std::vector<FixtureContract> contracts;  // dated contracts, symbols of every group
    MarketCatalog calendar;                  // sessions and holidays (instruments left empty)
    int companyId = 1, orderDelay = 0;
    std::string companyName;
    std::vector<FixtureGroup> groups;
    std::vector<FixtureAccount> accounts;
    std::vector<FixtureCustomer> customers;
    std::vector<FixtureMessage> messages;
    AccountOpening opening;
};

struct VisitorAccount {
    std::string number, password;
};

// Reads the visitor account of config/visitor.ini ([Visitor] Account, Password).
bool LoadVisitorIni(const std::filesystem::path& file, VisitorAccount& out, FixtureError& error);

// Reads the three fixture files of serverDir and the visitor file.
bool LoadFixture(const std::filesystem::path& serverDir, const std::filesystem::path& visitorIni, FixtureData& out,
                 FixtureError& error);

// Replaces the sections present in body (a reset hook's JSON: "instruments", "sessions", "holidays", "company",
// "groups", "accounts", "customers", "messages", "new_demo_accounts") in data; errors name "reset body".
bool ApplyFixtureBody(const Json::Value& body, FixtureData& data, FixtureError& error);

// A symbol's trading time of one weekday (0 Sunday .. 6 Saturday): minutes of the UTC day, both inclusive, in one
// season (0 winter, 1 summer) or in both (-1).
struct TradeTimeRow {
    int dayOfWeek = 0, start = 0, end = 0;
    int season = -1;
};
// The trading times of a calendar group's sessions, each with its season (a time both seasons share: -1), in weekday
// and minute order: a session that opens the evening before gives that weekday's evening and its own day's morning.
std::vector<TradeTimeRow> TradeTimesOf(const MarketCatalog& calendar, const std::string& calendarGroup);

// Writes the fixture into an empty database in one transaction (passwords as salted hashes).
void WriteFixture(Store& store, const FixtureData& data);

// Reads instruments, sessions and holidays back from the store.
MarketCatalog LoadCatalog(Store& store);
