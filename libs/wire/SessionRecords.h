#pragma once

// The records of the trading session as they travel between libs/session and the trade server: symbols and their
// margin tiers, trading times, holidays, the group and its list versions, orders, positions, deals, accounts, the
// login request and the login replies, and the page records of today's deals and of the position history.
//
// Each record is defined once, here, as a template over its text types:
//   P::Text       a text of the record (the terminal's CString, the server's UTF-8 std::string)
//   P::Narrow<N>  a fixed-width narrow text of N bytes with its terminator (the terminal's FixedText<N>,
//                 the server's std::string)
//   P::Deal, P::Pos, P::User, P::Account  the record types nested in the page records and the login reply
// libs/session derives the records' own names from the instantiations with the terminal's types (struct
// ZEP4_DATA_ORDER : BasicDataOrder<SessionText> {}, adding no field); the server and this library's codec use
// WireText. Records without texts are plain structs. Fields keep
// the records' order and widths; the comment after a field gives its byte offset in the record the terminal
// knows. Every field travels (the reserved ones too, so a copy through the wire is a whole copy); on the wire a
// text is UTF-8 with the bound its field list gives, in UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "wire/Schema.h"

namespace wire {

template <class P> struct BasicDataPos;
template <class P> struct BasicDataDeal;
template <class P> class BasicItemUser;
class ItemAccout;

// The types of the wire's own instantiation (server side and codec): texts in UTF-8 std::string, and the records
// nested in others (the terminal's instantiation names its own record types there).
struct WireText {
    using Text = std::string;
    template <std::size_t N> using Narrow = std::string;
    using Deal = BasicDataDeal<WireText>;
    using Pos = BasicDataPos<WireText>;
    using User = BasicItemUser<WireText>;
    using Account = ItemAccout;
};

// Bounds of the session records' texts and lists, in UTF-16 units and elements.
constexpr std::uint32_t kMaxSessionComment = 63;   // comments of orders, positions, deals and answers
constexpr std::uint32_t kMaxSessionToken = 32;     // the session token of the login information
constexpr std::uint32_t kMaxSessionName = 63;      // names, codes, currencies, login texts, reserved texts
constexpr std::uint32_t kMaxHolidaySymbols = 1023; // the holiday's list of trade codes
constexpr std::uint32_t kMaxLotPresets = 5;        // the symbol's entry list: lot presets
constexpr std::uint32_t kMaxPageRecords = 50;      // records of one list page

// ---- symbols and what describes them --------------------------------------------------------------------------

// One trade symbol (product) of the account's group.
template <class P> struct BasicDataSymbol {
    using Text = typename P::Text;
    std::uint32_t id = 0;                       // 0: symbol id
    std::uint32_t UUID = 0;                     // 4
    std::int64_t UUTime = 0;                    // 8
    std::uint32_t Groupid = 0;                  // 16: trading group of the symbol
    Text Name;                                  // 20: trade symbol code as the server names it
    Text Source;                                // 24: quote code of the feed that prices the symbol
    Text strUpdateName;                         // 28: display name received in a later symbol update
    std::uint8_t Enable = 0;                    // 32: 1 enabled; 0 or 2 disabled
    std::uint8_t Digits = 0;                    // 33: price decimals
    std::uint32_t Contract = 0;                 // 34: contract size, units per lot
    std::int16_t spread = 0;                    // 38: spread in points
    std::int16_t spreadOffset = 0;              // 40: the part of the spread taken off the sell side
    std::uint8_t cInterestType = 0;             // 42: swap interest-type flag
    Text strReserved43;                         // 43
    std::uint32_t nReserved47[2] = {};          // 47
    std::uint32_t CompanyId = 0;                // 55
    std::uint32_t marginInitial = 0;            // 59: initial margin per lot, US dollars
    std::uint32_t marginMaintenance = 0;        // 63
    std::uint32_t marginStopout = 0;            // 67
    std::uint16_t marginHedged = 0;             // 71
    std::uint32_t specialMarginInitial = 0;     // 73
    std::uint32_t specialMarginMaintenance = 0; // 77
    std::uint32_t specialMarginStopout = 0;     // 81
    std::uint16_t specialMarginHedged = 0;      // 85
    std::uint32_t holidayMarginInitial = 0;     // 87
    std::uint32_t holidayMarginMaintenance = 0; // 91
    std::uint32_t holidayMarginStopout = 0;     // 95
    std::uint16_t holidayMarginHedged = 0;      // 99
    double minVolume = 0;                       // 101: minimum lots
    double volumeStep = 0;                      // 109: lot step
    double maxVolume = 0;                       // 117: maximum lots
    std::vector<double> entries;                // 125: the entry list: lot presets, in order (at most 5)
    Text strReserved133;                        // 133
    std::uint32_t nReserved137[2] = {};         // 137
    std::uint8_t cReserved145 = 0;              // 145
    double MlVolume = 0;                        // 146
    std::uint32_t StopLevel = 0;                // 154: minimum stop distance in points
    std::uint32_t MaxStopL = 0;                 // 158: maximum stop distance in points
    std::uint8_t PipsRatio = 0;                 // 162: pips ratio, short form
    double buyRate = 0;                         // 163: swap rate of buy positions, percent
    double saleRate = 0;                        // 171: swap rate of sell positions, percent
    std::uint32_t LargePipsRatio = 0;           // 179: pips ratio, wide form (0: the short form counts)
    double dReserved183 = 0;                    // 183
    Text strReserved191;                        // 191
    double dReserved195[2] = {};                // 195
    std::uint8_t threeDayInterest = 0;          // 211: weekday of the triple swap, 0 = Sunday
    Text strBaseCurrency_;                      // 212
    Text strProfitCurrency_;                    // 216
    Text marginCurrency;                        // 220
    std::uint8_t uTradeState = 0;               // 224: 0 not tradable, 1 tradable, 2 reference only, 3 close only
    std::uint32_t nReserved225[3] = {};         // 225
    double minLots[2] = {};                     // 237: the lot block's two minimum-lot values
    double dReserved253[2] = {};                // 253
    std::uint8_t cReserved269 = 0;              // 269
    std::int64_t starttime = 0;                 // 270: first trading moment of a dated contract
    std::int64_t endtime = 0;                   // 278: last trading moment of a dated contract
    std::uint16_t uRange_ = 0;                  // 286: price range (slippage) of account type 0
    std::uint16_t uRangeType4 = 0;              // 288: price range of account type 4
    std::uint16_t uRangeType2 = 0;              // 290: price range of account type 2
    std::uint16_t nReserved292 = 0;             // 292
    std::int64_t limitDistances[3] = {};        // 294: the three limit distances of the order ticket
    std::uint8_t cReserved318 = 0;              // 318
    std::uint8_t type = 0;                      // 319: symbol type; 2 = dated contract
    std::uint16_t nReserved320[3] = {};         // 320
    double dReserved326 = 0;                    // 326
    std::uint8_t cCommissionKind = 0;           // 334: commission kind of the order ticket
    Text DipName;                               // 335: display name
    Text strReserved339;                        // 339

    // LargePipsRatio when it is not 0, else PipsRatio (0 when both are 0).
    std::uint32_t GetPipsRatio() const { return LargePipsRatio != 0 ? LargePipsRatio : PipsRatio; }
};

// One volume tier of a symbol's margin table (at most 100 per symbol).
template <class P> struct BasicSymbolMarginLevel {
    std::uint32_t uID = 0;              // 0: tier id
    std::uint32_t UUID = 0;             // 4
    std::int64_t UUTime = 0;            // 8
    std::uint32_t symbolid = 0;         // 16
    double RangeMin = 0;                // 20: lower bound of the tier, lots
    double rangeMax = 0;                // 28: upper bound of the tier, lots
    double MarginInit = 0;              // 36: initial margin per lot
    double MarginMaint = 0;             // 44: maintenance margin per lot
    double dReserved52 = 0;             // 52
    std::uint16_t HedgedPercent = 0;    // 60: hedged margin, percent
    double dReserved62[3] = {};         // 62
    std::uint16_t nReserved86 = 0;      // 86
    double dReserved88[3] = {};         // 88
    std::uint16_t nReserved112 = 0;     // 112
    std::uint32_t nReserved114[3] = {}; // 114
    std::int64_t ModiTime = 0;          // 126: time of the last change
    std::uint32_t nReserved134 = 0;     // 134
    std::uint8_t status = 0;            // 138
    typename P::Text strReserved139;    // 139
};

// One trading session of a symbol on one weekday; minutes of the UTC day, both ends inclusive.
template <class P> struct BasicTradeTimeInfo {
    std::uint32_t ID = 0;              // 0: trading-time id
    std::uint32_t UUID = 0;            // 4
    std::int64_t UUTime = 0;           // 8
    std::uint32_t SymbolID = 0;        // 16
    std::uint8_t DayOfWeek = 0;        // 20: 0 or 7 Sunday, 1 to 6 Monday to Saturday
    std::uint16_t StartTime = 0;       // 21: minutes after midnight
    std::uint16_t EndTime = 0;         // 23: minutes after midnight
    std::uint8_t cReserved25 = 0;      // 25
    std::uint8_t Holiday = 0;          // 26: 1 holiday session
    std::uint8_t Enable = 0;           // 27: 1 in force
    std::uint8_t cSheetExcluded28 = 0; // 28: set: left out of the contract sheet
    typename P::Text strReserved29;    // 29
    std::uint32_t nReserved33[6] = {}; // 33
    std::uint8_t cSheetExcluded57 = 0; // 57: set: left out of the contract sheet
    typename P::Text strReserved58;    // 58
};

// One holiday window; it applies to the symbols whose trade code its symbol-list text contains.
template <class P> struct BasicHolidayInfo {
    using Text = typename P::Text;
    std::uint32_t ID = 0;              // 0: holiday id
    std::uint32_t UUID = 0;            // 4
    std::int64_t UUTime = 0;           // 8
    std::uint8_t Deleted = 0;          // 16: 1 the holiday was deleted
    std::int64_t FromTime = 0;         // 17: start of the window
    std::int64_t ToTime = 0;           // 25: end of the window
    Text SymbolList;                   // 33: trade codes the holiday applies to
    std::uint8_t Enable = 0;           // 37: 1 in force
    std::uint8_t cReserved38[3] = {};  // 38
    std::uint32_t nReserved41[2] = {}; // 41
    Text name;                         // 49
    std::uint16_t nReserved53 = 0;     // 53
    std::uint8_t cReserved55 = 0;      // 55
    std::uint32_t nReserved56[6] = {}; // 56
    std::uint8_t cReserved80 = 0;      // 80
    Text strReserved81;                // 81
};

// The account's trading group; its Name chooses how quote codes map to trade symbols.
template <class P> struct BasicGroupInfo {
    using Text = typename P::Text;
    std::uint32_t id = 0;              // 0: group id
    std::uint32_t UUID = 0;            // 4
    std::int64_t UUTime = 0;           // 8
    std::uint32_t nReserved16 = 0;     // 16
    Text Name;                         // 20
    Text Currency;                     // 24: account currency of the group
    Text strReserved28[2];             // 28
    std::uint8_t cReserved36 = 0;      // 36
    std::uint8_t LevelMargin = 0;      // 37: 1 margins follow the symbol's volume tiers
    std::uint32_t nReserved38 = 0;     // 38
    Text Company;                      // 42
    Text strReserved46[5];             // 46
    std::uint16_t nReserved66[3] = {}; // 66
    std::uint8_t cReserved72 = 0;      // 72
    std::uint16_t nReserved73 = 0;     // 73
    std::uint8_t cReserved75 = 0;      // 75
    std::uint32_t nReserved76[2] = {}; // 76
    std::uint32_t CreateUserID = 0;    // 84
    std::uint32_t nReserved88[3] = {}; // 88
    std::uint8_t cReserved100 = 0;     // 100
    std::uint8_t cReserved101[8] = {}; // 101
    Text strReserved109;               // 109
};

// Versions of the group's symbol and trading-time lists: equal versions let the cached lists be reused.
struct GroupListVersionItem {
    std::uint32_t ID = 0;                   // 0
    std::uint32_t UUID = 0;                 // 4
    std::int64_t UUTime = 0;                // 8
    std::uint16_t SymbolListId = 0;         // 16
    std::uint64_t SymbolListVersion = 0;    // 18
    std::uint16_t TradeTimeListId = 0;      // 26
    std::uint64_t TradeTimeListVersion = 0; // 28
};

// ---- orders, positions, deals ---------------------------------------------------------------------------------

// One pending order, or the request for a new order, an order change or a market order.
template <class P> struct BasicDataOrder {
    using Text = typename P::Text;
    std::uint32_t id = 0;               // 0: order id (0 in a new request)
    std::uint32_t UUID = 0;             // 4
    std::int64_t UUTime = 0;            // 8
    std::uint32_t linkid = 0;           // 16: in a modification the stored order's id
    std::uint8_t cReserved20 = 0;       // 20
    Text Comment;                       // 21
    std::uint32_t groupid = 0;          // 25
    std::uint32_t accountid = 0;        // 29: the user id of the login reply
    std::uint32_t pos = 0;              // 33: position of a closing order
    std::uint8_t dir = 0;               // 37: 1 buy, 2 sell
    std::uint8_t type = 0;              // 38: 1 market, 2 limit, 4 stop, 8 close
    std::uint8_t status = 0;            // 39
    Text symbol;                        // 40: trade symbol code
    double volume = 0;                  // 44: lots
    double price = 0;                   // 52: order price (requested price of a market order)
    double dReserved60 = 0;             // 60
    std::uint8_t usedip = 0;            // 68: 1 stop-loss and take-profit given as distances in points
    double stoploss = 0;                // 69
    double takeprofit = 0;              // 77
    std::uint16_t nReserved85 = 0;      // 85
    std::uint16_t losspoint = 0;        // 87
    std::uint16_t winpoint = 0;         // 89
    std::int64_t ordertime = 0;         // 91: order time
    double dReserved99[2] = {};         // 99
    std::uint32_t nReserved115[2] = {}; // 115
    std::uint32_t accextid = 0;         // 123: id of the account extension record
    std::uint32_t nReserved127[2] = {}; // 127
    std::uint16_t range = 0;            // 135: accepted price range (slippage) of a market order
    std::uint8_t Type = 0;              // 137: validity of a pending order (1 day, 2 good till cancelled)
    std::uint32_t nReserved138[2] = {}; // 138
    Text strReserved146;                // 146
    std::uint32_t nReserved150 = 0;     // 150
    Text strReserved154;                // 154
    Text strReserved158;                // 158
    std::uint32_t seq = 0;              // 162: client sequence number of the request
};

// One open position as the server sends it.
template <class P> struct BasicDataPos {
    using Text = typename P::Text;
    std::uint32_t posid = 0;            // 0: position id
    std::uint32_t UUID = 0;             // 4
    std::int64_t UUTime = 0;            // 8: time of the last change
    std::uint32_t accountid = 0;        // 16
    std::uint32_t nReserved20 = 0;      // 20
    std::uint8_t dr = 0;                // 24: 1 buy, 2 sell
    std::uint8_t Status = 0;            // 25: 1 changed, 2 closed
    double volume = 0;                  // 26: lots
    double dReserved34 = 0;             // 34
    Text symbol;                        // 42: trade symbol code
    double price = 0;                   // 46: open price
    std::int64_t time = 0;              // 54: open time
    Text strReserved62;                 // 62
    double curprice = 0;                // 66: current (or close) price
    std::int64_t close_time = 0;        // 74
    Text strReserved82;                 // 82
    double stoploss = 0;                // 86
    double takeprofit = 0;              // 94
    std::uint16_t nReserved102 = 0;     // 102
    double dReserved104[2] = {};        // 104
    double swap = 0;                    // 120: accumulated swap
    double commission = 0;              // 128
    Text Comment;                       // 136
    std::uint32_t orderid = 0;          // 140: the order that opened the position
    std::uint32_t nReserved144[3] = {}; // 144
    double dReserved156[4] = {};        // 156
    Text strReserved188;                // 188
};

// One deal (execution).
template <class P> struct BasicDataDeal {
    using Text = typename P::Text;
    std::uint32_t id = 0;              // 0: deal id
    std::uint32_t UUID = 0;            // 4
    std::int64_t UUTime = 0;           // 8
    std::uint32_t nReserved16[2] = {}; // 16
    std::uint32_t posid = 0;           // 24
    std::uint32_t orderid = 0;         // 28
    std::uint8_t dr = 0;               // 32: 1 buy, 2 sell
    std::uint8_t Status = 0;           // 33
    std::uint8_t Reason = 0;           // 34
    Text Symbol;                       // 35
    double volume = 0;                 // 39: lots
    double price = 0;                  // 47
    std::int64_t dealtime = 0;         // 55
    Text strReserved63;                // 63
    double openprice = 0;              // 67
    double dReserved75 = 0;            // 75
    std::int64_t opentime = 0;         // 83
    Text strReserved91;                // 91
    double dReserved95 = 0;            // 95
    double Profit = 0;                 // 103
    double Swap = 0;                   // 111
    double Commission = 0;             // 119
    double ASrc = 0;                   // 127: balance before the deal
    double ADst = 0;                   // 135: balance after the deal
    Text strReserved143;               // 143
    std::uint32_t nReserved147 = 0;    // 147
    Text Comment;                      // 151
    std::uint32_t nReserved155 = 0;    // 155
    double dReserved159[4] = {};       // 159
    Text strReserved191;               // 191
};

// A page of today's deals: the deals of the page, the page's size and the total of today's deals.
template <class P> struct BasicDealTodayList {
    std::uint32_t ID = 0;
    std::uint32_t nReserved4 = 0;
    std::uint32_t nReserved8 = 0;
    std::uint8_t cReserved12 = 0;
    std::uint32_t PageCount = 0;  // 13
    std::uint32_t TotalCount = 0; // 17
    std::vector<typename P::Deal> deals;
};

// A page of the position history.
template <class P> struct BasicPosHistoryList {
    std::uint32_t ID = 0;
    std::uint32_t UUID = 0;
    std::int64_t UUTime = 0;
    std::vector<typename P::Pos> positions;
};

// ---- accounts and the login ------------------------------------------------------------------------------------

// One trading account of the user.
template <class P> struct BasicAccountInfo {
    using Text = typename P::Text;
    std::uint32_t AccID = 0;            // 0: account id
    std::uint32_t UUID = 0;             // 4
    std::int64_t UUTime = 0;            // 8
    std::uint32_t UserID = 0;           // 16
    std::uint32_t GroupID = 0;          // 20: trading group (chooses the symbol and trading-time lists)
    std::uint8_t Enable = 0;            // 24: 1 enabled
    std::uint8_t CloseOnly = 0;         // 25: 1 the account may only close positions
    double Balance = 0;                 // 26
    double Credit = 0;                  // 34
    double Bonus = 0;                   // 42
    double Equity = 0;                  // 50
    double Margin = 0;                  // 58: used margin
    double WarnAmount = 0;              // 66: margin warning line
    double StopOutAmount = 0;           // 74: stop-out line (the margin warning sounds when it reaches the equity)
    double FreeMargin = 0;              // 82
    double MarginLevel = 0;             // 90
    double dReserved98 = 0;             // 98
    std::uint8_t Status = 0;            // 106: account type; 0, 2 and 4 choose a symbol's slippage range
    std::uint32_t LastDealID = 0;       // 107
    std::uint32_t nReserved111[5] = {}; // 111
    Text strReserved131[2];             // 131
    double dReserved139[3] = {};        // 139
    std::uint16_t nReserved163 = 0;     // 163
    Text strReserved165;                // 165
};

// Login types of the login request.
constexpr std::uint8_t kLoginTypeAccount = 0;
constexpr std::uint8_t kLoginTypePhone = 3;

// The trade login request.
template <class P> struct BasicUserLogin {
    using Text = typename P::Text;
    std::uint8_t LoginType = kLoginTypeAccount; // 0: 0 account number, 3 mobile phone
    std::uint32_t nZero1 = 0;                   // 1
    Text LoginName;                             // 5: the account number, or "86" followed by the phone number
    Text Phone;                  // 9: the phone number of a phone login (the login name again), else empty
    Text Password;               // 13
    std::uint8_t cOne17 = 1;     // 17
    Text strEmpty18;             // 18
    Text Mac;                    // 22: first adapter's hardware address, "%02X-...", empty when unreadable
    std::uint32_t CompanyId = 0; // 26
    std::uint32_t nZero30 = 0;   // 30
    std::uint8_t cZero34 = 0;    // 34
    std::int64_t LocalTime = 0;  // 35: local time of the request, seconds since 1970
};

// The login-information reply (command 0x1309).
template <class P> struct BasicUserLoginInfo {
    std::uint32_t id = 0;                    // 0
    std::uint8_t ret = 0;                    // 4: result
    typename P::template Narrow<64> comment; // 5
    typename P::template Narrow<136> token;  // 69: the session token (32 characters travel)
    std::uint32_t AccID = 0;                 // 205
    std::uint32_t nReserved209[4] = {};      // 209
    std::uint32_t GroupID = 0;               // 225
    typename P::template Narrow<21> phone;   // 229: the customer's phone
};

// The common head of the login reply's user and account: id, UUID, UUTime.
class ItemBase {
public:
    ItemBase() = default;
    ItemBase(const ItemBase& other) = default;
    ItemBase& operator=(const ItemBase& other) = default;
    virtual ~ItemBase() = default;

    std::uint32_t GetID() const { return m_nID; }
    std::uint32_t GetUUID() const { return m_nUUID; }
    std::int64_t GetUUTime() const { return m_nUUTime; }

    std::int64_t m_nUUTime = 0;
    std::uint32_t m_nID = 0;
    std::uint32_t m_nUUID = 0;
};

// The trading account the login opened.
class ItemAccout : public ItemBase {
public:
    ItemAccout() = default;
    ItemAccout(const ItemAccout& other) = default;
    ItemAccout& operator=(const ItemAccout& other) = default;
    ~ItemAccout() override = default;

    // Each getter returns its field unchanged.
    std::uint32_t GetUserID() const { return m_nUserID; }
    std::uint32_t GetGroupID() const { return m_nGroupID; }
    std::uint8_t GetEnable() const { return m_cEnable; }
    std::uint8_t IsCloseOnly() const { return m_cCloseOnly; }
    double GetBalance() const { return m_dBalance; }
    double GetCredit() const { return m_dCredit; }
    double GetBonus() const { return m_dBonus; }
    double GetEquity() const { return m_dEquity; }
    double GetMargin() const { return m_dMargin; }
    double GetFreeMargin() const { return m_dFreeMargin; }
    double GetMarginLevel() const { return m_dMarginLevel; }
    std::uint8_t GetStatus() const { return m_cStatus; }
    std::uint32_t GetLastDealID() const { return m_nLastDealID; }

    std::uint32_t m_nUserID = 0;
    std::uint32_t m_nGroupID = 0;
    std::uint8_t m_cEnable = 0;
    std::uint8_t m_cCloseOnly = 0; // any value other than 0 means close only
    double m_dBalance = 0;
    double m_dCredit = 0;
    double m_dBonus = 0;
    double m_dEquity = 0;
    double m_dMargin = 0;
    double m_dFreeMargin = 0;
    double m_dMarginLevel = 0;
    std::uint8_t m_cStatus = 0;
    std::uint32_t m_nLastDealID = 0;
    std::uint32_t m_nReserved[2] = {};
};

// The login user: thirteen fixed-width texts, the user id and a few figures. Text 1 the login name, text 2 the
// user name, text 3 the phone number (digits, without the country code 86), text 4 the e-mail address, the short
// text the name shown in brackets after the masked account; texts 5 to 13 are empty.
template <class P> class BasicItemUser : public ItemBase {
public:
    template <std::size_t N> using Narrow = typename P::template Narrow<N>;

    Narrow<21> m_szLoginName; // text 1
    Narrow<64> m_szUserName;  // text 2
    Narrow<33> m_szPhone;     // text 3
    Narrow<33> m_szEmail;     // text 4
    Narrow<33> m_szText5;
    Narrow<64> m_szText6;
    Narrow<128> m_szText7;
    Narrow<64> m_szText8;
    Narrow<64> m_szText9;
    Narrow<64> m_szText10;
    Narrow<64> m_szText11;
    Narrow<32> m_szText12;
    Narrow<256> m_szText13;
    std::uint32_t m_nUserID = 0; // accountid of every order, argument of CancelOrder and KeepLive
    Narrow<16> m_szShortText;    // shown in brackets after the masked account
    std::uint32_t m_nFigures[2] = {};
    std::uint8_t m_cFlags[3] = {};
    std::uint32_t m_nReserved[2] = {};
};

// The login reply of a successful trade login (the login-user-info slot of the session handler).
template <class P> struct BasicLoginReply {
    std::uint32_t id = 0;
    std::uint8_t result = 0;
    typename P::User user;
    typename P::Account account;
};

// ---- field lists ----------------------------------------------------------------------------------------------

template <class P> struct Schema<BasicDataSymbol<P>> {
    static constexpr const char* kName = "symbol";
    static constexpr auto kFields = std::make_tuple(
        F("id", &BasicDataSymbol<P>::id), F("UUID", &BasicDataSymbol<P>::UUID),
        F("UUTime", &BasicDataSymbol<P>::UUTime), F("Groupid", &BasicDataSymbol<P>::Groupid),
        F("Name", &BasicDataSymbol<P>::Name, kMaxSessionName),
        F("Source", &BasicDataSymbol<P>::Source, kMaxSessionName),
        F("strUpdateName", &BasicDataSymbol<P>::strUpdateName, kMaxSessionName),
        F("Enable", &BasicDataSymbol<P>::Enable), F("Digits", &BasicDataSymbol<P>::Digits),
        F("Contract", &BasicDataSymbol<P>::Contract), F("spread", &BasicDataSymbol<P>::spread),
        F("spreadOffset", &BasicDataSymbol<P>::spreadOffset), F("cInterestType", &BasicDataSymbol<P>::cInterestType),
        F("strReserved43", &BasicDataSymbol<P>::strReserved43, kMaxSessionName),
        F("nReserved47", &BasicDataSymbol<P>::nReserved47), F("CompanyId", &BasicDataSymbol<P>::CompanyId),
        F("marginInitial", &BasicDataSymbol<P>::marginInitial),
        F("marginMaintenance", &BasicDataSymbol<P>::marginMaintenance),
        F("marginStopout", &BasicDataSymbol<P>::marginStopout), F("marginHedged", &BasicDataSymbol<P>::marginHedged),
        F("specialMarginInitial", &BasicDataSymbol<P>::specialMarginInitial),
        F("specialMarginMaintenance", &BasicDataSymbol<P>::specialMarginMaintenance),
        F("specialMarginStopout", &BasicDataSymbol<P>::specialMarginStopout),
        F("specialMarginHedged", &BasicDataSymbol<P>::specialMarginHedged),
        F("holidayMarginInitial", &BasicDataSymbol<P>::holidayMarginInitial),
        F("holidayMarginMaintenance", &BasicDataSymbol<P>::holidayMarginMaintenance),
        F("holidayMarginStopout", &BasicDataSymbol<P>::holidayMarginStopout),
        F("holidayMarginHedged", &BasicDataSymbol<P>::holidayMarginHedged),
        F("minVolume", &BasicDataSymbol<P>::minVolume), F("volumeStep", &BasicDataSymbol<P>::volumeStep),
        F("maxVolume", &BasicDataSymbol<P>::maxVolume), F("entries", &BasicDataSymbol<P>::entries, kMaxLotPresets),
        F("strReserved133", &BasicDataSymbol<P>::strReserved133, kMaxSessionName),
        F("nReserved137", &BasicDataSymbol<P>::nReserved137), F("cReserved145", &BasicDataSymbol<P>::cReserved145),
        F("MlVolume", &BasicDataSymbol<P>::MlVolume), F("StopLevel", &BasicDataSymbol<P>::StopLevel),
        F("MaxStopL", &BasicDataSymbol<P>::MaxStopL), F("PipsRatio", &BasicDataSymbol<P>::PipsRatio),
        F("buyRate", &BasicDataSymbol<P>::buyRate), F("saleRate", &BasicDataSymbol<P>::saleRate),
        F("LargePipsRatio", &BasicDataSymbol<P>::LargePipsRatio), F("dReserved183", &BasicDataSymbol<P>::dReserved183),
        F("strReserved191", &BasicDataSymbol<P>::strReserved191, kMaxSessionName),
        F("dReserved195", &BasicDataSymbol<P>::dReserved195),
        F("threeDayInterest", &BasicDataSymbol<P>::threeDayInterest),
        F("strBaseCurrency_", &BasicDataSymbol<P>::strBaseCurrency_, kMaxSessionName),
        F("strProfitCurrency_", &BasicDataSymbol<P>::strProfitCurrency_, kMaxSessionName),
        F("marginCurrency", &BasicDataSymbol<P>::marginCurrency, kMaxSessionName),
        F("uTradeState", &BasicDataSymbol<P>::uTradeState), F("nReserved225", &BasicDataSymbol<P>::nReserved225),
        F("minLots", &BasicDataSymbol<P>::minLots), F("dReserved253", &BasicDataSymbol<P>::dReserved253),
        F("cReserved269", &BasicDataSymbol<P>::cReserved269), F("starttime", &BasicDataSymbol<P>::starttime),
        F("endtime", &BasicDataSymbol<P>::endtime), F("uRange_", &BasicDataSymbol<P>::uRange_),
        F("uRangeType4", &BasicDataSymbol<P>::uRangeType4), F("uRangeType2", &BasicDataSymbol<P>::uRangeType2),
        F("nReserved292", &BasicDataSymbol<P>::nReserved292), F("limitDistances", &BasicDataSymbol<P>::limitDistances),
        F("cReserved318", &BasicDataSymbol<P>::cReserved318), F("type", &BasicDataSymbol<P>::type),
        F("nReserved320", &BasicDataSymbol<P>::nReserved320), F("dReserved326", &BasicDataSymbol<P>::dReserved326),
        F("cCommissionKind", &BasicDataSymbol<P>::cCommissionKind),
        F("DipName", &BasicDataSymbol<P>::DipName, kMaxSessionName),
        F("strReserved339", &BasicDataSymbol<P>::strReserved339, kMaxSessionName));
};

template <class P> struct Schema<BasicSymbolMarginLevel<P>> {
    static constexpr const char* kName = "margin_level";
    static constexpr auto kFields = std::make_tuple(
        F("uID", &BasicSymbolMarginLevel<P>::uID), F("UUID", &BasicSymbolMarginLevel<P>::UUID),
        F("UUTime", &BasicSymbolMarginLevel<P>::UUTime), F("symbolid", &BasicSymbolMarginLevel<P>::symbolid),
        F("RangeMin", &BasicSymbolMarginLevel<P>::RangeMin), F("rangeMax", &BasicSymbolMarginLevel<P>::rangeMax),
        F("MarginInit", &BasicSymbolMarginLevel<P>::MarginInit),
        F("MarginMaint", &BasicSymbolMarginLevel<P>::MarginMaint),
        F("dReserved52", &BasicSymbolMarginLevel<P>::dReserved52),
        F("HedgedPercent", &BasicSymbolMarginLevel<P>::HedgedPercent),
        F("dReserved62", &BasicSymbolMarginLevel<P>::dReserved62),
        F("nReserved86", &BasicSymbolMarginLevel<P>::nReserved86),
        F("dReserved88", &BasicSymbolMarginLevel<P>::dReserved88),
        F("nReserved112", &BasicSymbolMarginLevel<P>::nReserved112),
        F("nReserved114", &BasicSymbolMarginLevel<P>::nReserved114),
        F("ModiTime", &BasicSymbolMarginLevel<P>::ModiTime),
        F("nReserved134", &BasicSymbolMarginLevel<P>::nReserved134), F("status", &BasicSymbolMarginLevel<P>::status),
        F("strReserved139", &BasicSymbolMarginLevel<P>::strReserved139, kMaxSessionName));
};

template <class P> struct Schema<BasicTradeTimeInfo<P>> {
    static constexpr const char* kName = "trade_time";
    static constexpr auto kFields = std::make_tuple(
        F("ID", &BasicTradeTimeInfo<P>::ID), F("UUID", &BasicTradeTimeInfo<P>::UUID),
        F("UUTime", &BasicTradeTimeInfo<P>::UUTime), F("SymbolID", &BasicTradeTimeInfo<P>::SymbolID),
        F("DayOfWeek", &BasicTradeTimeInfo<P>::DayOfWeek), F("StartTime", &BasicTradeTimeInfo<P>::StartTime),
        F("EndTime", &BasicTradeTimeInfo<P>::EndTime), F("cReserved25", &BasicTradeTimeInfo<P>::cReserved25),
        F("Holiday", &BasicTradeTimeInfo<P>::Holiday), F("Enable", &BasicTradeTimeInfo<P>::Enable),
        F("cSheetExcluded28", &BasicTradeTimeInfo<P>::cSheetExcluded28),
        F("strReserved29", &BasicTradeTimeInfo<P>::strReserved29, kMaxSessionName),
        F("nReserved33", &BasicTradeTimeInfo<P>::nReserved33),
        F("cSheetExcluded57", &BasicTradeTimeInfo<P>::cSheetExcluded57),
        F("strReserved58", &BasicTradeTimeInfo<P>::strReserved58, kMaxSessionName));
};

template <class P> struct Schema<BasicHolidayInfo<P>> {
    static constexpr const char* kName = "holiday";
    static constexpr auto kFields = std::make_tuple(
        F("ID", &BasicHolidayInfo<P>::ID), F("UUID", &BasicHolidayInfo<P>::UUID),
        F("UUTime", &BasicHolidayInfo<P>::UUTime), F("Deleted", &BasicHolidayInfo<P>::Deleted),
        F("FromTime", &BasicHolidayInfo<P>::FromTime), F("ToTime", &BasicHolidayInfo<P>::ToTime),
        F("SymbolList", &BasicHolidayInfo<P>::SymbolList, kMaxHolidaySymbols),
        F("Enable", &BasicHolidayInfo<P>::Enable), F("cReserved38", &BasicHolidayInfo<P>::cReserved38),
        F("nReserved41", &BasicHolidayInfo<P>::nReserved41), F("name", &BasicHolidayInfo<P>::name, kMaxSessionName),
        F("nReserved53", &BasicHolidayInfo<P>::nReserved53), F("cReserved55", &BasicHolidayInfo<P>::cReserved55),
        F("nReserved56", &BasicHolidayInfo<P>::nReserved56), F("cReserved80", &BasicHolidayInfo<P>::cReserved80),
        F("strReserved81", &BasicHolidayInfo<P>::strReserved81, kMaxSessionName));
};

template <class P> struct Schema<BasicGroupInfo<P>> {
    static constexpr const char* kName = "group";
    static constexpr auto kFields = std::make_tuple(
        F("id", &BasicGroupInfo<P>::id), F("UUID", &BasicGroupInfo<P>::UUID), F("UUTime", &BasicGroupInfo<P>::UUTime),
        F("nReserved16", &BasicGroupInfo<P>::nReserved16), F("Name", &BasicGroupInfo<P>::Name, kMaxSessionName),
        F("Currency", &BasicGroupInfo<P>::Currency, kMaxSessionName),
        F("strReserved28", &BasicGroupInfo<P>::strReserved28, kMaxSessionName),
        F("cReserved36", &BasicGroupInfo<P>::cReserved36), F("LevelMargin", &BasicGroupInfo<P>::LevelMargin),
        F("nReserved38", &BasicGroupInfo<P>::nReserved38), F("Company", &BasicGroupInfo<P>::Company, kMaxSessionName),
        F("strReserved46", &BasicGroupInfo<P>::strReserved46, kMaxSessionName),
        F("nReserved66", &BasicGroupInfo<P>::nReserved66), F("cReserved72", &BasicGroupInfo<P>::cReserved72),
        F("nReserved73", &BasicGroupInfo<P>::nReserved73), F("cReserved75", &BasicGroupInfo<P>::cReserved75),
        F("nReserved76", &BasicGroupInfo<P>::nReserved76), F("CreateUserID", &BasicGroupInfo<P>::CreateUserID),
        F("nReserved88", &BasicGroupInfo<P>::nReserved88), F("cReserved100", &BasicGroupInfo<P>::cReserved100),
        F("cReserved101", &BasicGroupInfo<P>::cReserved101),
        F("strReserved109", &BasicGroupInfo<P>::strReserved109, kMaxSessionName));
};

template <> struct Schema<GroupListVersionItem> {
    static constexpr const char* kName = "list_version";
    static constexpr auto kFields = std::make_tuple(
        F("ID", &GroupListVersionItem::ID), F("UUID", &GroupListVersionItem::UUID),
        F("UUTime", &GroupListVersionItem::UUTime), F("SymbolListId", &GroupListVersionItem::SymbolListId),
        F("SymbolListVersion", &GroupListVersionItem::SymbolListVersion),
        F("TradeTimeListId", &GroupListVersionItem::TradeTimeListId),
        F("TradeTimeListVersion", &GroupListVersionItem::TradeTimeListVersion));
};

template <class P> struct Schema<BasicDataOrder<P>> {
    static constexpr const char* kName = "order";
    static constexpr auto kFields = std::make_tuple(
        F("id", &BasicDataOrder<P>::id), F("UUID", &BasicDataOrder<P>::UUID), F("UUTime", &BasicDataOrder<P>::UUTime),
        F("linkid", &BasicDataOrder<P>::linkid), F("cReserved20", &BasicDataOrder<P>::cReserved20),
        F("Comment", &BasicDataOrder<P>::Comment, kMaxSessionComment), F("groupid", &BasicDataOrder<P>::groupid),
        F("accountid", &BasicDataOrder<P>::accountid), F("pos", &BasicDataOrder<P>::pos),
        F("dir", &BasicDataOrder<P>::dir), F("type", &BasicDataOrder<P>::type), F("status", &BasicDataOrder<P>::status),
        F("symbol", &BasicDataOrder<P>::symbol, kMaxSessionName), F("volume", &BasicDataOrder<P>::volume),
        F("price", &BasicDataOrder<P>::price), F("dReserved60", &BasicDataOrder<P>::dReserved60),
        F("usedip", &BasicDataOrder<P>::usedip), F("stoploss", &BasicDataOrder<P>::stoploss),
        F("takeprofit", &BasicDataOrder<P>::takeprofit), F("nReserved85", &BasicDataOrder<P>::nReserved85),
        F("losspoint", &BasicDataOrder<P>::losspoint), F("winpoint", &BasicDataOrder<P>::winpoint),
        F("ordertime", &BasicDataOrder<P>::ordertime), F("dReserved99", &BasicDataOrder<P>::dReserved99),
        F("nReserved115", &BasicDataOrder<P>::nReserved115), F("accextid", &BasicDataOrder<P>::accextid),
        F("nReserved127", &BasicDataOrder<P>::nReserved127), F("range", &BasicDataOrder<P>::range),
        F("Type", &BasicDataOrder<P>::Type), F("nReserved138", &BasicDataOrder<P>::nReserved138),
        F("strReserved146", &BasicDataOrder<P>::strReserved146, kMaxSessionName),
        F("nReserved150", &BasicDataOrder<P>::nReserved150),
        F("strReserved154", &BasicDataOrder<P>::strReserved154, kMaxSessionName),
        F("strReserved158", &BasicDataOrder<P>::strReserved158, kMaxSessionName), F("seq", &BasicDataOrder<P>::seq));
};

template <class P> struct Schema<BasicDataPos<P>> {
    static constexpr const char* kName = "position";
    static constexpr auto kFields = std::make_tuple(
        F("posid", &BasicDataPos<P>::posid), F("UUID", &BasicDataPos<P>::UUID), F("UUTime", &BasicDataPos<P>::UUTime),
        F("accountid", &BasicDataPos<P>::accountid), F("nReserved20", &BasicDataPos<P>::nReserved20),
        F("dr", &BasicDataPos<P>::dr), F("Status", &BasicDataPos<P>::Status), F("volume", &BasicDataPos<P>::volume),
        F("dReserved34", &BasicDataPos<P>::dReserved34), F("symbol", &BasicDataPos<P>::symbol, kMaxSessionName),
        F("price", &BasicDataPos<P>::price), F("time", &BasicDataPos<P>::time),
        F("strReserved62", &BasicDataPos<P>::strReserved62, kMaxSessionName), F("curprice", &BasicDataPos<P>::curprice),
        F("close_time", &BasicDataPos<P>::close_time),
        F("strReserved82", &BasicDataPos<P>::strReserved82, kMaxSessionName), F("stoploss", &BasicDataPos<P>::stoploss),
        F("takeprofit", &BasicDataPos<P>::takeprofit), F("nReserved102", &BasicDataPos<P>::nReserved102),
        F("dReserved104", &BasicDataPos<P>::dReserved104), F("swap", &BasicDataPos<P>::swap),
        F("commission", &BasicDataPos<P>::commission), F("Comment", &BasicDataPos<P>::Comment, kMaxSessionComment),
        F("orderid", &BasicDataPos<P>::orderid), F("nReserved144", &BasicDataPos<P>::nReserved144),
        F("dReserved156", &BasicDataPos<P>::dReserved156),
        F("strReserved188", &BasicDataPos<P>::strReserved188, kMaxSessionName));
};

template <class P> struct Schema<BasicDataDeal<P>> {
    static constexpr const char* kName = "deal";
    static constexpr auto kFields = std::make_tuple(
        F("id", &BasicDataDeal<P>::id), F("UUID", &BasicDataDeal<P>::UUID), F("UUTime", &BasicDataDeal<P>::UUTime),
        F("nReserved16", &BasicDataDeal<P>::nReserved16), F("posid", &BasicDataDeal<P>::posid),
        F("orderid", &BasicDataDeal<P>::orderid), F("dr", &BasicDataDeal<P>::dr),
        F("Status", &BasicDataDeal<P>::Status), F("Reason", &BasicDataDeal<P>::Reason),
        F("Symbol", &BasicDataDeal<P>::Symbol, kMaxSessionName), F("volume", &BasicDataDeal<P>::volume),
        F("price", &BasicDataDeal<P>::price), F("dealtime", &BasicDataDeal<P>::dealtime),
        F("strReserved63", &BasicDataDeal<P>::strReserved63, kMaxSessionName),
        F("openprice", &BasicDataDeal<P>::openprice), F("dReserved75", &BasicDataDeal<P>::dReserved75),
        F("opentime", &BasicDataDeal<P>::opentime),
        F("strReserved91", &BasicDataDeal<P>::strReserved91, kMaxSessionName),
        F("dReserved95", &BasicDataDeal<P>::dReserved95), F("Profit", &BasicDataDeal<P>::Profit),
        F("Swap", &BasicDataDeal<P>::Swap), F("Commission", &BasicDataDeal<P>::Commission),
        F("ASrc", &BasicDataDeal<P>::ASrc), F("ADst", &BasicDataDeal<P>::ADst),
        F("strReserved143", &BasicDataDeal<P>::strReserved143, kMaxSessionName),
        F("nReserved147", &BasicDataDeal<P>::nReserved147),
        F("Comment", &BasicDataDeal<P>::Comment, kMaxSessionComment),
        F("nReserved155", &BasicDataDeal<P>::nReserved155), F("dReserved159", &BasicDataDeal<P>::dReserved159),
        F("strReserved191", &BasicDataDeal<P>::strReserved191, kMaxSessionName));
};

template <class P> struct Schema<BasicDealTodayList<P>> {
    static constexpr const char* kName = "deal_today_list";
    static constexpr auto kFields = std::make_tuple(
        F("ID", &BasicDealTodayList<P>::ID), F("nReserved4", &BasicDealTodayList<P>::nReserved4),
        F("nReserved8", &BasicDealTodayList<P>::nReserved8), F("cReserved12", &BasicDealTodayList<P>::cReserved12),
        F("PageCount", &BasicDealTodayList<P>::PageCount), F("TotalCount", &BasicDealTodayList<P>::TotalCount),
        F("deals", &BasicDealTodayList<P>::deals, kMaxPageRecords));
};

template <class P> struct Schema<BasicPosHistoryList<P>> {
    static constexpr const char* kName = "position_history_list";
    static constexpr auto kFields =
        std::make_tuple(F("ID", &BasicPosHistoryList<P>::ID), F("UUID", &BasicPosHistoryList<P>::UUID),
                        F("UUTime", &BasicPosHistoryList<P>::UUTime),
                        F("positions", &BasicPosHistoryList<P>::positions, kMaxPageRecords));
};

template <class P> struct Schema<BasicAccountInfo<P>> {
    static constexpr const char* kName = "account";
    static constexpr auto kFields = std::make_tuple(
        F("AccID", &BasicAccountInfo<P>::AccID), F("UUID", &BasicAccountInfo<P>::UUID),
        F("UUTime", &BasicAccountInfo<P>::UUTime), F("UserID", &BasicAccountInfo<P>::UserID),
        F("GroupID", &BasicAccountInfo<P>::GroupID), F("Enable", &BasicAccountInfo<P>::Enable),
        F("CloseOnly", &BasicAccountInfo<P>::CloseOnly), F("Balance", &BasicAccountInfo<P>::Balance),
        F("Credit", &BasicAccountInfo<P>::Credit), F("Bonus", &BasicAccountInfo<P>::Bonus),
        F("Equity", &BasicAccountInfo<P>::Equity), F("Margin", &BasicAccountInfo<P>::Margin),
        F("WarnAmount", &BasicAccountInfo<P>::WarnAmount), F("StopOutAmount", &BasicAccountInfo<P>::StopOutAmount),
        F("FreeMargin", &BasicAccountInfo<P>::FreeMargin), F("MarginLevel", &BasicAccountInfo<P>::MarginLevel),
        F("dReserved98", &BasicAccountInfo<P>::dReserved98), F("Status", &BasicAccountInfo<P>::Status),
        F("LastDealID", &BasicAccountInfo<P>::LastDealID), F("nReserved111", &BasicAccountInfo<P>::nReserved111),
        F("strReserved131", &BasicAccountInfo<P>::strReserved131, kMaxSessionName),
        F("dReserved139", &BasicAccountInfo<P>::dReserved139), F("nReserved163", &BasicAccountInfo<P>::nReserved163),
        F("strReserved165", &BasicAccountInfo<P>::strReserved165, kMaxSessionName));
};

template <class P> struct Schema<BasicUserLogin<P>> {
    static constexpr const char* kName = "user_login";
    static constexpr auto kFields = std::make_tuple(
        F("LoginType", &BasicUserLogin<P>::LoginType), F("nZero1", &BasicUserLogin<P>::nZero1),
        F("LoginName", &BasicUserLogin<P>::LoginName, kMaxSessionName),
        F("Phone", &BasicUserLogin<P>::Phone, kMaxSessionName),
        F("Password", &BasicUserLogin<P>::Password, kMaxSessionName), F("cOne17", &BasicUserLogin<P>::cOne17),
        F("strEmpty18", &BasicUserLogin<P>::strEmpty18, kMaxSessionName),
        F("Mac", &BasicUserLogin<P>::Mac, kMaxSessionName), F("CompanyId", &BasicUserLogin<P>::CompanyId),
        F("nZero30", &BasicUserLogin<P>::nZero30), F("cZero34", &BasicUserLogin<P>::cZero34),
        F("LocalTime", &BasicUserLogin<P>::LocalTime));
};

template <class P> struct Schema<BasicUserLoginInfo<P>> {
    static constexpr const char* kName = "user_login_info";
    static constexpr auto kFields = std::make_tuple(
        F("id", &BasicUserLoginInfo<P>::id), F("ret", &BasicUserLoginInfo<P>::ret),
        F("comment", &BasicUserLoginInfo<P>::comment, 63), F("token", &BasicUserLoginInfo<P>::token, kMaxSessionToken),
        F("AccID", &BasicUserLoginInfo<P>::AccID), F("nReserved209", &BasicUserLoginInfo<P>::nReserved209),
        F("GroupID", &BasicUserLoginInfo<P>::GroupID), F("phone", &BasicUserLoginInfo<P>::phone, 20));
};

template <> struct Schema<ItemAccout> {
    static constexpr const char* kName = "item_account";
    static constexpr auto kFields = std::make_tuple(
        F("ID", &ItemAccout::m_nID), F("UUID", &ItemAccout::m_nUUID), F("UUTime", &ItemAccout::m_nUUTime),
        F("nUserID", &ItemAccout::m_nUserID), F("nGroupID", &ItemAccout::m_nGroupID),
        F("cEnable", &ItemAccout::m_cEnable), F("cCloseOnly", &ItemAccout::m_cCloseOnly),
        F("dBalance", &ItemAccout::m_dBalance), F("dCredit", &ItemAccout::m_dCredit),
        F("dBonus", &ItemAccout::m_dBonus), F("dEquity", &ItemAccout::m_dEquity), F("dMargin", &ItemAccout::m_dMargin),
        F("dFreeMargin", &ItemAccout::m_dFreeMargin), F("dMarginLevel", &ItemAccout::m_dMarginLevel),
        F("cStatus", &ItemAccout::m_cStatus), F("nLastDealID", &ItemAccout::m_nLastDealID),
        F("nReserved", &ItemAccout::m_nReserved));
};

template <class P> struct Schema<BasicItemUser<P>> {
    static constexpr const char* kName = "item_user";
    static constexpr auto kFields = std::make_tuple(
        F("ID", &BasicItemUser<P>::m_nID), F("UUID", &BasicItemUser<P>::m_nUUID),
        F("UUTime", &BasicItemUser<P>::m_nUUTime), F("szLoginName", &BasicItemUser<P>::m_szLoginName, 20),
        F("szUserName", &BasicItemUser<P>::m_szUserName, 63), F("szPhone", &BasicItemUser<P>::m_szPhone, 32),
        F("szEmail", &BasicItemUser<P>::m_szEmail, 32), F("szText5", &BasicItemUser<P>::m_szText5, 32),
        F("szText6", &BasicItemUser<P>::m_szText6, 63), F("szText7", &BasicItemUser<P>::m_szText7, 127),
        F("szText8", &BasicItemUser<P>::m_szText8, 63), F("szText9", &BasicItemUser<P>::m_szText9, 63),
        F("szText10", &BasicItemUser<P>::m_szText10, 63), F("szText11", &BasicItemUser<P>::m_szText11, 63),
        F("szText12", &BasicItemUser<P>::m_szText12, 31), F("szText13", &BasicItemUser<P>::m_szText13, 255),
        F("nUserID", &BasicItemUser<P>::m_nUserID), F("szShortText", &BasicItemUser<P>::m_szShortText, 15),
        F("nFigures", &BasicItemUser<P>::m_nFigures), F("cFlags", &BasicItemUser<P>::m_cFlags),
        F("nReserved", &BasicItemUser<P>::m_nReserved));
};

template <class P> struct Schema<BasicLoginReply<P>> {
    static constexpr const char* kName = "login_reply";
    static constexpr auto kFields =
        std::make_tuple(F("id", &BasicLoginReply<P>::id), F("result", &BasicLoginReply<P>::result),
                        F("user", &BasicLoginReply<P>::user), F("account", &BasicLoginReply<P>::account));
};

// The wire's own instantiations, for the server and the codec.
using DataSymbol = BasicDataSymbol<WireText>;
using SymbolMarginLevel = BasicSymbolMarginLevel<WireText>;
using TradeTimeInfo = BasicTradeTimeInfo<WireText>;
using HolidayInfo = BasicHolidayInfo<WireText>;
using GroupInfo = BasicGroupInfo<WireText>;
using DataOrder = BasicDataOrder<WireText>;
using DataPos = BasicDataPos<WireText>;
using DataDeal = BasicDataDeal<WireText>;
using DealTodayList = BasicDealTodayList<WireText>;
using PosHistoryList = BasicPosHistoryList<WireText>;
using AccountInfo = BasicAccountInfo<WireText>;
using UserLogin = BasicUserLogin<WireText>;
using UserLoginInfo = BasicUserLoginInfo<WireText>;
using ItemUser = BasicItemUser<WireText>;
using LoginReply = BasicLoginReply<WireText>;

} // namespace wire
