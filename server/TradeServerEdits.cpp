// The live edit hooks of the trade servers: symbols, trading times, holidays, margin tiers and the company record
// change in the store, the engine reads them again (after a holiday edit the price simulator is built again, so
// prices and trading follow it), the sessions concerned get the live message of the change, and a symbol or
// trading-time edit bumps its group's list version (persisted) so that the next login asks for the new list. A new
// symbol takes its model's trading times (each sent as an added trading time), since it trades only inside them.
//
// Each hook takes {"action": ..., "fields": {column: value}}; only the columns below may be set, each with its type,
// so a hook body never names anything else of the store.

#include <cmath>
#include <map>
#include <optional>

#include "Store.h"
#include "TradeLists.h"
#include "TradeSession.h"

namespace {

// The JSON type a column's value must have; ReadFields tests it before a value reaches a
// statement. The tables below map each column to its kind, and a column missing from them is
// refused by name.
enum class Kind { kInt, kReal, kText };
using Columns = std::map<std::string, Kind>;

// The id, group_id and name columns are left out on purpose: symbol_edit finds a symbol by group
// and name and then works by id, so an edit can neither rename a symbol nor move it to another
// group.
const Columns kSymbolColumns = {
    {"dip_name", Kind::kText},
    {"update_name", Kind::kText},
    {"enable", Kind::kInt},
    {"digits", Kind::kInt},
    {"contract", Kind::kInt},
    {"spread", Kind::kInt},
    {"spread_offset", Kind::kInt},
    {"margin_initial", Kind::kInt},
    {"margin_maintenance", Kind::kInt},
    {"margin_stopout", Kind::kInt},
    {"margin_hedged", Kind::kInt},
    {"min_volume", Kind::kReal},
    {"volume_step", Kind::kReal},
    {"max_volume", Kind::kReal},
    {"entry_list", Kind::kText},
    {"stop_level", Kind::kInt},
    {"max_stop_level", Kind::kInt},
    {"buy_rate", Kind::kReal},
    {"sale_rate", Kind::kReal},
    {"three_day_interest", Kind::kInt},
    {"trade_state", Kind::kInt},
    {"start_time", Kind::kInt},
    {"end_time", Kind::kInt},
    {"range0", Kind::kInt},
    {"range4", Kind::kInt},
    {"range2", Kind::kInt},
    {"holiday_margin_initial", Kind::kInt},
    {"holiday_margin_maintenance", Kind::kInt},
    {"holiday_margin_stopout", Kind::kInt},
};
// symbol_id is not settable. session_edit passes it to InsertRow as a fixed value, and listing it
// here would let an INSERT name the same column twice.
const Columns kTradeTimeColumns = {
    {"day_of_week", Kind::kInt}, {"start_minute", Kind::kInt}, {"end_minute", Kind::kInt}, {"holiday", Kind::kInt},
    {"enable", Kind::kInt},      {"exclude1", Kind::kInt},     {"exclude2", Kind::kInt},
    {"season", Kind::kInt}};
// A holiday is taken off through the "deleted" column, so its row stays and the change goes out as
// an ordinary update.
const Columns kHolidayColumns = {{"from_time", Kind::kInt}, {"to_time", Kind::kInt},  {"enable", Kind::kInt},
                                 {"name", Kind::kText},     {"symbols", Kind::kText}, {"deleted", Kind::kInt}};
// Neither symbol_id nor modified_time may come from the body, since tier_edit fills in both
// itself.
const Columns kTierColumns = {{"range_min", Kind::kReal},   {"range_max", Kind::kReal},     {"margin_init", Kind::kInt},
                              {"margin_maint", Kind::kInt}, {"hedged_percent", Kind::kInt}, {"status", Kind::kInt}};

// The "fields" of a hook body checked against the columns a table may have set: column -> value.
struct Fields {
    // Holds each column at most once, because the names come from the member names of one JSON
    // object. The position in this vector decides the parameter number in UpdateRow and InsertRow.
    std::vector<std::pair<std::string, Json::Value>> values;

    // Used for the required columns of an add. It tells only that the column was given; its type
    // was already checked by ReadFields.
    bool Has(const std::string& column) const {
        for (const auto& [c, v] : values)
            if (c == column)
                return true;
        return false;
    }
};

// Returns nullopt with error set when a column or value is refused, but an empty Fields when the
// body has no "fields" at all. Callers must keep the two apart: an update without fields is a
// valid request that changes no column, while nullopt has to end the hook.
std::optional<Fields> ReadFields(const Json::Value& body, const Columns& columns, std::string& error) {
    Fields out;
    if (!body.isMember("fields"))
        return out;
    const Json::Value& fields = body["fields"];
    if (!fields.isObject()) {
        error = "\"fields\" is an object of column values";
        return std::nullopt;
    }
    for (const std::string& name : fields.getMemberNames()) {
        const auto it = columns.find(name);
        if (it == columns.end()) {
            error = "\"" + name + "\" cannot be set";
            return std::nullopt;
        }
        const Json::Value& v = fields[name];
        // JSON null and booleans fail all three tests, so a hook cannot store NULL. isInt64 also
        // takes a real without a fraction (5.0 passes, 5.5 does not), and isDouble also takes
        // integers, so "min_volume": 1 is accepted. Infinite values are kept out of the real
        // columns.
        const bool ok = it->second == Kind::kText  ? v.isString()
                        : it->second == Kind::kInt ? v.isInt64()
                                                   : v.isDouble() && std::isfinite(v.asDouble());
        if (!ok) {
            error = "\"" + name + "\" has a value of the wrong type";
            return std::nullopt;
        }
        out.values.emplace_back(name, v);
    }
    return out;
}

// The integer test must come before the double one, because isDouble is true for integers as well.
// A whole number given for a real column, such as 1, is therefore bound as an integer.
void BindValue(Statement& st, int index, const Json::Value& v) {
    if (v.isString())
        st.Bind(index, v.asString());
    else if (v.isInt64())
        st.Bind(index, static_cast<std::int64_t>(v.asInt64()));
    else
        st.Bind(index, v.asDouble());
}

// UPDATE table SET <fields> WHERE id = ?; the number of rows changed.
int UpdateRow(sqlite3* db, const char* table, std::int64_t id, const Fields& f) {
    // An UPDATE with an empty SET list is not valid SQL, so the row is counted instead. The result
    // still means 1 for a known id and 0 for an unknown one, which the holiday "get" uses as its
    // existence check.
    if (f.values.empty()) {
        Statement st(db, (std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = ?1").c_str());
        st.Bind(1, id);
        return st.Step() ? static_cast<int>(st.Int(0)) : 0;
    }
    // Column names cannot be bound as parameters and are joined in as text, so they must come from
    // the column tables or from constants in this code. Parameter 1 is the id and the fields start
    // at 2: digits and spread on symbols give "UPDATE symbols SET digits = ?2, spread = ?3 WHERE
    // id = ?1".
    std::string sql = std::string("UPDATE ") + table + " SET ";
    for (size_t i = 0; i < f.values.size(); ++i)
        sql += (i ? ", " : "") + f.values[i].first + " = ?" + std::to_string(i + 2);
    sql += " WHERE id = ?1";
    Statement st(db, sql.c_str());
    st.Bind(1, id);
    for (size_t i = 0; i < f.values.size(); ++i)
        BindValue(st, static_cast<int>(i + 2), f.values[i].second);
    st.Run();
    // SQLite counts the rows the WHERE clause matched, even when the new values equal the old
    // ones, so 0 means that no such id exists. It must be read before another statement on this
    // connection changes rows.
    return sqlite3_changes(db);
}

// INSERT INTO table (<fixed>, <fields>); the new row's id.
std::int64_t InsertRow(sqlite3* db, const char* table, const std::vector<std::pair<std::string, Json::Value>>& fixed,
                       const Fields& f) {
    // The fixed values come first, so with symbol_id fixed and day_of_week given the statement
    // reads "(symbol_id, day_of_week) VALUES (?1, ?2)". Fixed and given columns must not overlap,
    // and at least one value is needed; the callers ensure this through their column tables and
    // required fields.
    std::vector<std::pair<std::string, Json::Value>> all = fixed;
    all.insert(all.end(), f.values.begin(), f.values.end());
    std::string names, marks;
    for (size_t i = 0; i < all.size(); ++i) {
        names += (i ? ", " : "") + all[i].first;
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    Statement st(db, (std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")").c_str());
    for (size_t i = 0; i < all.size(); ++i)
        BindValue(st, static_cast<int>(i + 1), all[i].second);
    st.Run();
    // The row id belongs to the connection's latest insert, so it is taken right after Run.
    return sqlite3_last_insert_rowid(db);
}

// Adds one in SQL and then reads the value back, so a stored 7 returns 8. Call it inside the
// transaction that makes the edit, so that the list and its version change together. The column
// name goes into the SQL as text and must be a constant; an unknown group gives 0.
std::int64_t BumpVersion(sqlite3* db, const char* column, std::int64_t groupId) {
    Statement(db, (std::string("UPDATE trade_groups SET ") + column + " = " + column + " + 1 WHERE id = ?1").c_str())
        .Bind(1, groupId)
        .Run();
    Statement v(db, (std::string("SELECT ") + column + " FROM trade_groups WHERE id = ?1").c_str());
    v.Bind(1, groupId);
    return v.Step() ? v.Int(0) : 0;
}

// The group of a symbol (0 when there is none).
std::int64_t GroupOfSymbol(sqlite3* db, std::int64_t symbolId) {
    Statement st(db, "SELECT group_id FROM symbols WHERE id = ?1");
    st.Bind(1, symbolId);
    return st.Step() ? st.Int(0) : 0;
}

// A missing or non-string action becomes the empty string, which none of the hooks accepts, so it
// is refused by the same check as an unknown word.
std::string Action(const Json::Value& body) {
    return body.get("action", "").isString() ? body.get("action", "").asString() : std::string();
}

bool ReadId(const Json::Value& body, const char* key, std::int64_t& id, std::string& error) {
    // HookInt fails with its own error text for some inputs and with an empty one for others; the
    // empty case gets a message here, so a failed ReadId never leaves the caller without a reason
    // to return.
    if (!HookInt(body, key, id, error)) {
        if (error.empty())
            error = std::string("\"") + key + "\" names the record";
        return false;
    }
    return true;
}

} // namespace

// The hooks that edit lists share one path: the body is checked first, then RunHook does the rest
// on the trade strand, where the store transaction comes first, any engine reload second and the
// messages last. A StoreError thrown inside the transaction skips the later steps, so no session
// hears of an edit that failed.
void TradeServer::RegisterEditHooks(HookServer& hooks) {
    // Sends a frame to every logged-in session of a group (0: of every group).
    auto toGroup = [this](std::int64_t groupId, const auto& msg) {
        // Walks m_sessions, which belongs to the trade strand, so toGroup may be called only
        // inside RunHook. A zero accountId marks a session that is not logged in; it is passed
        // over and not counted in the "sent" figure the hooks report.
        int sent = 0;
        for (const SessionPtr& s : m_sessions)
            if (s->accountId && (groupId == 0 || s->groupId == groupId)) {
                s->Send(msg, 0);
                ++sent;
            }
        return sent;
    };

    // The handler keeps its own copy of toGroup, because it runs after RegisterEditHooks has
    // returned and its locals are gone.
    hooks.Register("symbol_edit", [this, toGroup](const Json::Value& body) {
        const std::string action = Action(body);
        std::string error;
        std::int64_t groupId = 0;
        if (action != "add" && action != "update" && action != "delete")
            return HookResult::Fail("\"action\" is add, update or delete");
        // The group is needed for every action, since a symbol is looked up by its name within a
        // group.
        if (!ReadId(body, "group", groupId, error))
            return HookResult::Fail(error);
        if (!body["symbol"].isString())
            return HookResult::Fail("\"symbol\" names the symbol");
        const std::string name = body["symbol"].asString();
        const auto fields = ReadFields(body, kSymbolColumns, error);
        if (!fields)
            return HookResult::Fail(error);
        if (action == "add" && !body["from"].isString())
            return HookResult::Fail("\"from\" names the symbol of the group the new one starts as a copy of");
        return RunHook([&](TradeEngine& engine) {
            // These are declared outside the transaction because the reload and the messages after
            // it need them. timeVersion stays 0 unless trading times were copied, and that 0 later
            // keeps the time version out of the answer.
            std::int64_t id = 0, version = 0, timeVersion = 0;
            std::vector<wire::DataSymbol> record;
            std::vector<wire::TradeTimeInfo> times; // a new symbol's trading times
            m_ctx.store.Transaction([&](Store& store) {
                sqlite3* db = store.Handle();
                if (action == "add") {
                    // Every column of the model symbol but its id and name.
                    std::string columns;
                    // The column list is read from the table itself, so a column added to symbols
                    // later is copied without a change here. With columns id, name, group_id and
                    // digits the list becomes ", group_id, digits", whose leading comma follows
                    // "name" in the INSERT and ?1 in the SELECT. Copying group_id puts the new
                    // symbol in its model's group.
                    Statement info(db, "PRAGMA table_info(symbols)");
                    while (info.Step())
                        if (info.Text(1) != "id" && info.Text(1) != "name")
                            columns += ", " + info.Text(1);
                    Statement copy(db, ("INSERT INTO symbols (name" + columns + ") SELECT ?1" + columns +
                                        " FROM symbols WHERE group_id = ?2 AND name = ?3")
                                           .c_str());
                    copy.Bind(1, name).Bind(2, groupId).Bind(3, body["from"].asString()).Run();
                    // An INSERT from a SELECT that finds nothing is no SQL error, so an unknown
                    // model shows only as zero changed rows.
                    if (sqlite3_changes(db) == 0)
                        throw StoreError("no symbol " + body["from"].asString() + " in group " +
                                         std::to_string(groupId));
                    // Must be taken before the trading times are copied, as those inserts replace
                    // the connection's last row id.
                    id = sqlite3_last_insert_rowid(db);
                    // The new symbol trades when its model does.
                    Statement copyTimes(db,
                                        "INSERT INTO trade_times (symbol_id, day_of_week, start_minute, end_minute, "
                                        "holiday, enable, exclude1, exclude2, season) SELECT ?1, day_of_week, "
                                        "start_minute, end_minute, holiday, enable, exclude1, exclude2, season FROM "
                                        "trade_times WHERE "
                                        "symbol_id = (SELECT id FROM symbols WHERE group_id = ?2 AND name = ?3)");
                    copyTimes.Bind(1, id).Bind(2, groupId).Bind(3, body["from"].asString()).Run();
                    times = StoredTradeTimes(db, "t.symbol_id = ?1", id, m_ctx.clock.Now());
                    // A model without trading times leaves the group's time list as it was, so its
                    // version stays too and terminals need not fetch the list again.
                    if (!times.empty())
                        timeVersion = BumpVersion(db, "time_list_version", groupId);
                } else {
                    Statement find(db, "SELECT id FROM symbols WHERE group_id = ?1 AND name = ?2");
                    find.Bind(1, groupId).Bind(2, name);
                    if (!find.Step())
                        throw StoreError("no symbol " + name + " in group " + std::to_string(groupId));
                    // From here on the row is addressed by id, for an update or a delete as for an
                    // add.
                    id = find.Int(0);
                }
                if (action == "delete") {
                    // Kept for the positions and deals that name it; gone from the lists and not tradable.
                    Statement(db, "UPDATE symbols SET enable = 0 WHERE id = ?1").Bind(1, id).Run();
                } else {
                    // An add comes through here as well: the copy is made first and the given
                    // fields then overwrite it. Adding with "digits": 3 gives a symbol with 3
                    // digits and the model's values everywhere else. The row is known to exist, so
                    // the returned count is not needed.
                    UpdateRow(db, "symbols", id, *fields);
                }
                // Read after the change and within the same transaction, so the live message
                // carries what was stored, including columns the hook did not name.
                record = StoredSymbols(db, "id = ?1", id);
                version = BumpVersion(db, "symbol_list_version", groupId);
            });
            // Comes after the transaction so that the engine reads the finished edit, and before
            // the messages so that it already works with the new symbol when terminals hear of it.
            engine.Reload();
            HookResult r;
            r.data["id"] = Json::Int64(id);
            r.data["symbol_list_version"] = Json::Int64(version);
            if (action == "delete")
                r.data["sent"] = toGroup(groupId, wire::SymbolDeleteMessage{static_cast<std::uint32_t>(id)});
            else if (action == "add")
                r.data["sent"] = toGroup(groupId, wire::SymbolAddMessage{record.at(0)});
            else
                r.data["sent"] = toGroup(groupId, wire::SymbolUpdateMessage{record.at(0)});
            // Sent after the symbol's own message, because each of these times refers to the new
            // symbol's id. The list is empty for an update or a delete.
            for (const wire::TradeTimeInfo& t : times)
                toGroup(groupId, wire::TradeTimeAddMessage{t});
            if (timeVersion)
                r.data["time_list_version"] = Json::Int64(timeVersion);
            m_ctx.log.Printf(3, "Trade: symbol %s of group %lld: %s (hook)", name.c_str(),
                             static_cast<long long>(groupId), action.c_str());
            return r;
        });
    });

    hooks.Register("session_edit", [this, toGroup](const Json::Value& body) {
        const std::string action = Action(body);
        std::string error;
        std::int64_t id = 0;
        if (action != "add" && action != "update" && action != "delete" && action != "get")
            return HookResult::Fail("\"action\" is add, update, delete or get");
        // For an add the id names the symbol that gets the trading time; for the other actions it
        // names the trading time itself.
        if (!ReadId(body, action == "add" ? "symbol_id" : "id", id, error))
            return HookResult::Fail(error);
        const auto fields = ReadFields(body, kTradeTimeColumns, error);
        if (!fields)
            return HookResult::Fail(error);
        // Fields on a "get" are refused rather than ignored, so the caller is not left believing
        // that they were stored.
        if (action == "get" && !fields->values.empty())
            return HookResult::Fail("\"get\" sends the stored trading time and changes nothing");
        if (action == "add" &&
            !(fields->Has("day_of_week") && fields->Has("start_minute") && fields->Has("end_minute")))
            return HookResult::Fail("a new trading time needs day_of_week, start_minute and end_minute");
        return RunHook([&](TradeEngine& engine) {
            std::int64_t groupId = 0, version = 0;
            std::vector<wire::TradeTimeInfo> record;
            m_ctx.store.Transaction([&](Store& store) {
                sqlite3* db = store.Handle();
                if (action == "add") {
                    groupId = GroupOfSymbol(db, id);
                    // Without this check an add could store a trading time for a symbol that does
                    // not exist, and there would be no group to bump or notify.
                    if (!groupId)
                        throw StoreError("no symbol " + std::to_string(id));
                    // The id changes its meaning here from the symbol to the new trading time,
                    // which the statements, the answer and the messages below rely on.
                    id = InsertRow(db, "trade_times", {{"symbol_id", Json::Int64(id)}}, *fields);
                }
                // This first read serves every action: it proves the trading time exists, gives
                // the symbol whose group is concerned, and must come before a delete removes the
                // row.
                record = StoredTradeTimes(db, "t.id = ?1", id, m_ctx.clock.Now());
                if (record.empty())
                    throw StoreError("no trading time " + std::to_string(id));
                groupId = GroupOfSymbol(db, record[0].SymbolID);
                if (action == "get")
                    return; // nothing changes: no new version
                if (action == "delete")
                    Statement(db, "DELETE FROM trade_times WHERE id = ?1").Bind(1, id).Run();
                else if (action == "update")
                    UpdateRow(db, "trade_times", id, *fields);
                // An update has to be read again, or the message would carry the old times. After
                // a delete there is nothing left to read, so the earlier record is kept.
                record = action == "delete" ? record : StoredTradeTimes(db, "t.id = ?1", id, m_ctx.clock.Now());
                version = BumpVersion(db, "time_list_version", groupId);
            });
            HookResult r;
            r.data["id"] = Json::Int64(id);
            // A "get" leaves before the reload and reports no version, since the list has not
            // changed.
            if (action == "get") {
                r.data["sent"] = toGroup(groupId, wire::TradeTimeGetMessage{record.at(0)});
                return r;
            }
            engine.Reload(); // orders are taken by the new trading times from now on
            r.data["time_list_version"] = Json::Int64(version);
            if (action == "delete")
                r.data["sent"] = toGroup(groupId, wire::TradeTimeDeleteMessage{static_cast<std::uint32_t>(id)});
            else if (action == "add")
                r.data["sent"] = toGroup(groupId, wire::TradeTimeAddMessage{record.at(0)});
            else
                r.data["sent"] = toGroup(groupId, wire::TradeTimeUpdateMessage{record.at(0)});
            return r;
        });
    });

    hooks.Register("holiday_edit", [this, toGroup](const Json::Value& body) {
        const std::string action = Action(body);
        std::string error;
        std::int64_t id = 0;
        // There is no delete action; see the note on the "deleted" column in the table of holiday
        // columns.
        if (action != "add" && action != "update" && action != "get")
            return HookResult::Fail("\"action\" is add, update or get (a holiday is removed by \"deleted\": 1)");
        if (action != "add" && !ReadId(body, "id", id, error))
            return HookResult::Fail(error);
        const auto fields = ReadFields(body, kHolidayColumns, error);
        if (!fields)
            return HookResult::Fail(error);
        if (action == "get" && !fields->values.empty())
            return HookResult::Fail("\"get\" sends the stored holiday and changes nothing");
        if (action == "add" &&
            !(fields->Has("from_time") && fields->Has("to_time") && fields->Has("name") && fields->Has("symbols")))
            return HookResult::Fail("a new holiday needs from_time, to_time, name and symbols");
        // The result is kept instead of returned at once, because the simulator is rebuilt after
        // the strand's work has ended. That happens only when the edit succeeded and was not a
        // "get", and only if a reload function is set.
        HookResult result = RunHook([&](TradeEngine&) {
            std::vector<wire::HolidayInfo> record;
            m_ctx.store.Transaction([&](Store& store) {
                sqlite3* db = store.Handle();
                // A "get" takes the UpdateRow branch with no fields, which only counts the row:
                // nothing is written, yet an unknown id is still reported.
                if (action == "add")
                    id = InsertRow(db, "holidays", {}, *fields);
                else if (UpdateRow(db, "holidays", id, *fields) == 0)
                    throw StoreError("no holiday " + std::to_string(id));
                record = StoredHolidays(db, "id = ?1", id);
            });
            HookResult r;
            r.data["id"] = Json::Int64(id);
            // Group 0 sends to every logged-in session, as holidays are not tied to a group here.
            r.data["sent"] = action == "add"   ? toGroup(0, wire::HolidayAddMessage{record.at(0)})
                             : action == "get" ? toGroup(0, wire::HolidayGetMessage{record.at(0)})
                                               : toGroup(0, wire::HolidayUpdateMessage{record.at(0)});
            return r;
        });
        // Prices and trading follow the holidays of the store from now on.
        if (result.ok && action != "get" && m_ctx.reloadSimulator)
            m_ctx.reloadSimulator();
        return result;
    });

    hooks.Register("tier_edit", [this, toGroup](const Json::Value& body) {
        const std::string action = Action(body);
        std::string error;
        std::int64_t id = 0;
        if (action != "add" && action != "update" && action != "delete" && action != "replace")
            return HookResult::Fail("\"action\" is add, update, delete or replace");
        // An add and a replace work on a symbol and take its id; an update and a delete take the
        // id of one tier.
        if (!ReadId(body, action == "add" || action == "replace" ? "symbol_id" : "id", id, error))
            return HookResult::Fail(error);
        // A replacement is a list of new tiers, each as the fields of an add.
        std::vector<Fields> tiers;
        if (action == "replace") {
            // The limit is checked before any work is done, so a replace, which starts from an
            // emptied list, cannot exceed the tiers allowed per symbol. An empty list is accepted
            // and leaves the symbol without tiers.
            if (!body["tiers"].isArray() || body["tiers"].size() > wire::kMaxMarginLevelsPerSymbol)
                return HookResult::Fail("\"tiers\" is a list of at most 100 tiers");
            for (const Json::Value& t : body["tiers"]) {
                // ReadFields looks for a member called "fields", so each tier is wrapped in one
                // and passes the same column and type checks as a single add.
                Json::Value wrapped(Json::objectValue);
                wrapped["fields"] = t;
                auto f = ReadFields(wrapped, kTierColumns, error);
                if (!f)
                    return HookResult::Fail(error);
                tiers.push_back(*f);
            }
        } else {
            // The other actions always put exactly one entry in tiers, even when the body has no
            // fields, so tiers[0] exists for the update below.
            auto f = ReadFields(body, kTierColumns, error);
            if (!f)
                return HookResult::Fail(error);
            tiers.push_back(*f);
        }
        for (const Fields& f : tiers)
            if ((action == "add" || action == "replace") &&
                !(f.Has("range_min") && f.Has("range_max") && f.Has("margin_init") && f.Has("margin_maint")))
                return HookResult::Fail("a new tier needs range_min, range_max, margin_init and margin_maint");
        return RunHook([&](TradeEngine& engine) {
            // A symbolId of 0 means the body named a tier, and its symbol is then looked up inside
            // the transaction.
            std::int64_t symbolId = action == "add" || action == "replace" ? id : 0, groupId = 0;
            std::vector<wire::SymbolMarginLevel> record;
            const Json::Value now = Json::Int64(m_ctx.clock.Now());
            m_ctx.store.Transaction([&](Store& store) {
                sqlite3* db = store.Handle();
                if (!symbolId) {
                    Statement st(db, "SELECT symbol_id FROM margin_levels WHERE id = ?1");
                    st.Bind(1, id);
                    if (!st.Step())
                        throw StoreError("no tier " + std::to_string(id));
                    symbolId = st.Int(0);
                }
                groupId = GroupOfSymbol(db, symbolId);
                if (!groupId)
                    throw StoreError("no symbol " + std::to_string(symbolId));
                // The old tiers go in the same transaction that inserts the new ones, so the two
                // sets are never mixed under one symbol.
                if (action == "replace")
                    Statement(db, "DELETE FROM margin_levels WHERE symbol_id = ?1").Bind(1, symbolId).Run();
                if (action == "add") {
                    Statement count(db, "SELECT COUNT(*) FROM margin_levels WHERE symbol_id = ?1");
                    count.Bind(1, symbolId);
                    // The count is taken before the insert: with 99 tiers one more is allowed,
                    // with 100 the add is refused.
                    if (count.Step() && count.Int(0) >= wire::kMaxMarginLevelsPerSymbol)
                        throw StoreError("the symbol has 100 tiers already");
                }
                if (action == "add" || action == "replace") {
                    for (const Fields& f : tiers)
                        id = InsertRow(db, "margin_levels",
                                       {{"symbol_id", Json::Int64(symbolId)}, {"modified_time", now}}, f);
                } else if (action == "update") {
                    // The time stamp is appended to a copy of the fields, so the SET list is never
                    // empty and an update without fields still renews modified_time.
                    Fields f = tiers[0];
                    f.values.emplace_back("modified_time", now);
                    UpdateRow(db, "margin_levels", id, f);
                }
                // A replace reads all of the symbol's tiers for the batch message, the other
                // actions just the one. The read stands before the delete because the row is gone
                // afterwards.
                record = action == "replace" ? StoredTiers(db, "m.symbol_id = ?1", symbolId)
                                             : StoredTiers(db, "m.id = ?1", id);
                if (action == "delete")
                    Statement(db, "DELETE FROM margin_levels WHERE id = ?1").Bind(1, id).Run();
            });
            engine.Reload();
            HookResult r;
            r.data["id"] = Json::Int64(id);
            if (action == "replace") {
                // One page is enough, since the limit on a replacement keeps the list within a
                // single symbol's maximum. An empty replacement sends a page with no levels.
                wire::MarginLevelBatchPage page;
                page.nSymbolId = static_cast<std::uint32_t>(symbolId);
                page.nFinished = 1;
                page.levels = record;
                r.data["sent"] = toGroup(groupId, page);
            } else if (action == "delete") {
                r.data["sent"] = toGroup(groupId, wire::MarginLevelDeleteMessage{static_cast<std::uint32_t>(id)});
            } else if (action == "add") {
                r.data["sent"] = toGroup(groupId, wire::MarginLevelAddMessage{record.at(0)});
            } else {
                r.data["sent"] =
                    toGroup(groupId, wire::MarginLevelUpdateMessage{static_cast<std::uint32_t>(id), record.at(0)});
            }
            return r;
        });
    });

    hooks.Register("company_edit", [this](const Json::Value& body) {
        // Company 1 is meant when the body gives no "id"; only an id that HookInt reports as an
        // error ends the hook.
        std::int64_t id = 1, delay = 0;
        std::string error;
        HookInt(body, "id", id, error);
        if (!error.empty())
            return HookResult::Fail(error);
        // Unlike the id, the delay is required. The range is that of the single byte the message
        // carries: 256 would arrive as 0 after the cast below.
        if (!HookInt(body, "order_delay", delay, error) || delay < 0 || delay > 255)
            return HookResult::Fail(error.empty() ? "\"order_delay\" is 0 to 255 seconds" : error);
        return RunHook([&](TradeEngine&) {
            // Collected in the transaction and used after it to pick the sessions; only the keys
            // matter.
            std::map<std::int64_t, bool> groups; // the company's groups
            m_ctx.store.Transaction([&](Store& store) {
                sqlite3* db = store.Handle();
                Statement(db, "UPDATE company SET order_delay = ?1 WHERE id = ?2").Bind(1, delay).Bind(2, id).Run();
                // Zero changed rows means an unknown company, as setting the delay it already has
                // still counts as one row.
                if (sqlite3_changes(db) == 0)
                    throw StoreError("no company " + std::to_string(id));
                Statement g(db, "SELECT id FROM trade_groups WHERE company_id = ?1");
                g.Bind(1, id);
                while (g.Step())
                    groups[g.Int(0)] = true;
            });
            int sent = 0;
            const wire::CompanyMessage m{static_cast<std::uint8_t>(delay), static_cast<std::uint32_t>(id)};
            // toGroup takes one group or all of them, while a company may have several, so the
            // sessions are matched here against the collected set.
            for (const SessionPtr& s : m_sessions)
                if (s->accountId && groups.count(s->groupId)) {
                    s->Send(m, 0);
                    ++sent;
                }
            HookResult r;
            r.data["sent"] = sent;
            return r;
        });
    });
}
