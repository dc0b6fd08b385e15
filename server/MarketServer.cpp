/*
 * Serves market data over TCP: takes connections on a demo and a real port, answers their queries
 * and pushes quotes as the platform's clock moves. Sessions, day states, answer rules and held
 * timers belong to m_strand, and connection callbacks, clock steps, hooks, Reset and Stop post
 * their work there. A query leaves OnFrame for its session's own strand, where AnswerQuery
 * computes the frames, and returns to m_strand, where Answer sends, holds or drops them. Ticks go
 * from PushClockStep or PushAnchor through Push to the subscribed sessions. Pushes reach a session
 * only after its login.
 */
#include "MarketServer.h"

#include <algorithm>
#include <future>

#include <asio/bind_executor.hpp>
#include <asio/post.hpp>

#include "DefaultPorts.h"
#include "MarketQueries.h"
#include "SessionFaults.h"
#include "wire/Codec.h"
#include "wire/Connection.h"
#include "wire/Utf.h"

namespace {

constexpr int kHelloSeconds = 10;       // no hello within this closes a connection quietly
constexpr int kServerTimeSeconds = 30;  // the server time goes out again this often (market clock)
constexpr size_t kCancelledKept = 1024; // cancelled request ids remembered per connection
// The largest frame a client may send (its largest request is about 1 KB), and the time a begun frame has to
// arrive whole: what a connection can make the server hold stays small.
constexpr std::size_t kMaxClientFrame = 64 * 1024;
constexpr int kFrameSeconds = 5;

using FramePtr = std::shared_ptr<const std::vector<std::uint8_t>>;

// Encodes once into a shared, constant buffer, so that Push can hand one encoding to all
// subscribers. Answers and the login report repeat the request's sequence number; startup data,
// pushes and hook notices use 0.
template <class M> FramePtr MakeFrame(const M& msg, std::uint32_t seq) {
    return std::make_shared<const std::vector<std::uint8_t>>(wire::EncodeFrame(msg, seq));
}

float F(double v) {
    return static_cast<float>(v);
}

wire::FeedQuote ToFeedQuote(const MarketQueries::Quote& q) {
    wire::FeedQuote f;
    f.dwTypeWord = q.typeWord;
    f.nCodeId = static_cast<std::int32_t>(q.codeId);
    if (!q.valid)
        return f; // no tick yet: every price stays "no value"
    // A previous close of 0 means the simulator had none; it goes out as "no value" so that it
    // cannot be taken for a price of zero.
    f.fPreClose = q.previousClose != 0 ? F(q.previousClose) : wire::kNoValue;
    f.fOpen = F(q.open);
    f.fHigh = F(q.high);
    f.fLow = F(q.low);
    f.fPrice = F(q.latest);
    f.fCurVolume = F(q.currentVolume);
    f.fVolume = F(q.volume);
    f.fAmount = F(q.amount);
    f.fChange = F(q.change);
    f.fBuy = F(q.buy);
    f.fSell = F(q.sell);
    f.nTime = static_cast<std::int32_t>(q.time);
    f.nOrderFlag = 1; // a quote with a tick is live: the lists draw it in colour, and it sorts with the others
    f.kind.forex.fHighestBuy = F(q.highestBuy);
    f.kind.forex.fLowestBuy = F(q.lowestBuy);
    f.kind.forex.fHighestSell = F(q.highestSell);
    f.kind.forex.fLowestSell = F(q.lowestSell);
    return f;
}

// The fixture's texts are checked against these bounds when it loads.
template <size_t N> void CopyText(char16_t (&to)[N], const std::string& utf8) {
    std::size_t units = 0;
    wire::Utf8ToUtf16(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), to, N, units);
    // The terminator is written only when a unit is left over: with N = 8 a text of 5 units gets
    // its 0 at index 5, and one that fills all 8 has none.
    if (units < N)
        to[units] = 0;
}

} // namespace

// A connection and what it asked for.
struct MarketServer::Session {
    explicit Session(asio::io_context& io) : queries(asio::make_strand(io)) {}
    std::shared_ptr<wire::Connection> conn;
    // The connection's queries are answered here, one after the other and off m_strand, so that neither the pushes
    // nor the other connections wait for them; the frames go back to m_strand to be sent.
    asio::strand<asio::io_context::executor_type> queries;
    // A plain int is enough because it is raised and lowered on m_strand only, although the work
    // it counts runs on the queries strand.
    int outstanding = 0; // queries taken and not yet answered
    // Set when the connection closed or the server stops: its queries still queued are dropped, not computed.
    std::atomic<bool> gone{false};
    // Set once in Accept from the port's index and only read afterwards; market_drop picks its
    // connections by it, and the log and journal name it.
    int env = 1;  // 1 demo, 0 real (by the port it came in on)
    int side = 0; // from the hello
    bool loggedIn = false;
    ConnectionCaps::Slot slot; // this connection's place under the caps
    std::set<std::uint32_t> subscribed;
    // The set answers lookups and the list remembers age. Both must hold the same ids, so whatever
    // changes one has to change the other, as the login and the cancel branch of OnFrame do.
    std::set<std::int32_t> cancelled;
    std::list<std::int32_t> cancelledOrder;
};

// The running quote of a code's trading day, kept from the pushes.
struct MarketServer::DayState {
    SimQuote q;
};

// A delay or swallow hook: the next `count` answers to requests named `request` ("any" for all).
struct MarketServer::AnswerRule {
    std::string request;
    int count = 0;
    std::int64_t delayMs = 0; // < 0: never answered
};

MarketServer::MarketServer(PlatformContext& ctx)
    : m_ctx(ctx), m_strand(asio::make_strand(ctx.io)), m_sockets(ctx.io, m_strand, ctx.log, "Market") {}

MarketServer::~MarketServer() = default;

std::vector<PlatformComponent::PortSpec> MarketServer::Ports() const {
    // The order counts: Accept takes index 0 as the demo port and the other as the real one.
    return {{"market_demo", DefaultPort("market_demo")}, {"market_real", DefaultPort("market_real")}};
}

void MarketServer::Start(std::vector<asio::ip::tcp::acceptor> acceptors) {
    m_sockets.Start(std::move(acceptors), [this](size_t i) { Accept(i); });
}

void MarketServer::Accept(size_t which) {
    m_sockets[which].async_accept(
        asio::bind_executor(m_strand, [this, which](const std::error_code& ec, asio::ip::tcp::socket socket) {
            // Tested before ec, because Stop closes the listeners and the pending accept then ends
            // with an error; going on to AcceptFailed could open the port again after the stop.
            if (m_stopped)
                return;
            if (ec) {
                // Out of file descriptors, a connection reset before it was taken, the socket closed by a refuse
                // hook: the sockets decide whether and when to accept again.
                m_sockets.AcceptFailed(which, ec);
                return;
            }
            auto s = std::make_shared<Session>(m_ctx.io);
            // The handlers live in the connection, which the session owns. A shared pointer in
            // them would close a ring that keeps both alive, so they hold a weak one and do
            // nothing once the session is gone.
            std::weak_ptr<Session> weak = s;
            // The slot is taken before the connection object exists, hence the test of s->conn in
            // the callback that closes this connection for the caps.
            s->slot = m_caps.Admit(m_strand, [weak] {
                if (auto s = weak.lock(); s && s->conn)
                    s->conn->Close();
            });
            if (!s->slot) {
                m_caps.Refuse(socket, m_ctx.log, "Market");
                // Each way out of this handler has to arm the next accept, except after a stop or
                // an error; without it the port would take no further connection.
                Accept(which);
                return;
            }
            s->env = which == 0 ? 1 : 0;
            wire::ConnectionSettings settings;
            settings.bClient = false;
            settings.cEnvironment = static_cast<std::uint8_t>(s->env);
            settings.helloTimeout = std::chrono::seconds(kHelloSeconds);
            settings.maxReceivedFrame = kMaxClientFrame;
            settings.frameTimeout = std::chrono::seconds(kFrameSeconds);
            wire::Connection::Handlers h;
            h.onHello = [this, weak](const wire::HelloMessage& hello) {
                const std::uint8_t side = hello.cSide;
                // The verdict on the side is returned at once, while the session's field is set on
                // m_strand. Frames are posted to the same strand later, so side is in place when
                // the login that follows the hello is handled.
                asio::post(m_strand, [weak, side] {
                    if (auto s = weak.lock())
                        s->side = side;
                });
                return side == wire::kSideMarket || side == wire::kSideTradeData;
            };
            h.onFrame = [this, weak](wire::Frame& frame) {
                // The handler gets the frame by reference and the posted work runs after it has
                // returned, so the contents are moved into an object that the work owns.
                auto f = std::make_shared<wire::Frame>(std::move(frame));
                asio::post(m_strand, [this, weak, f] {
                    if (auto s = weak.lock())
                        OnFrame(s, *f);
                });
            };
            h.onClose = [this, weak](wire::Connection::CloseReason reason) {
                asio::post(m_strand, [this, weak, reason] {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    // A connection that never said hello leaves no line here, which keeps port
                    // probes out of the log.
                    if (reason != wire::Connection::CloseReason::HelloTimeout)
                        m_ctx.log.Printf(4, "Market: %s closed (reason %d)", s->conn->Peer().c_str(),
                                         static_cast<int>(reason));
                    // Raised before the session leaves the list: queries still waiting on its
                    // strand hold the session themselves, and this flag is what tells them to drop
                    // their work.
                    s->gone = true;
                    m_sessions.remove(s);
                });
            };
            s->conn = wire::Connection::Create(std::move(socket), settings, std::move(h));
            // This entry is the session's lasting owner, since the handlers hold weak pointers.
            // Without it the session would end together with this accept handler.
            m_sessions.push_back(s);
            m_ctx.log.Printf(4, "Market: %s connected (%s)", s->conn->Peer().c_str(), s->env ? "demo" : "real");
            s->conn->Start();
            Accept(which);
        }));
}

void MarketServer::SendStartup(const std::shared_ptr<Session>& s) {
    // One simulator serves the whole startup, so that code times and dictionary come from the same
    // catalog even if the platform puts another in place meanwhile.
    auto sim = m_ctx.Simulator();
    const MarketCatalog& cat = sim->Catalog();
    const std::int64_t now = m_ctx.clock.Now();
    s->conn->SendFrame(MakeFrame(wire::DataSourceStateMessage{1}, 0));
    s->conn->SendFrame(MakeFrame(wire::ServerTimeMessage{static_cast<std::uint32_t>(now)}, 0));
    for (const Instrument& inst : cat.instruments) {
        wire::CodeTimeRecord r;
        r.nCodeId = inst.codeId;
        // The wire field has 16 bits, which is ample for a minute of the day.
        r.wOpenTime = static_cast<std::uint16_t>(cat.OpenMinute(inst, now));
        s->conn->SendFrame(MakeFrame(r, 0));
    }
    wire::BourseInfoMessage bourse;
    // Seven entries, one for each key from 0x080301 to 0x080307, with only the key filled in.
    for (std::uint32_t key = 0x080301; key <= 0x080307; ++key) {
        wire::BourseEntry e;
        e.nKey = static_cast<std::int32_t>(key);
        bourse.entries.push_back(e);
    }
    s->conn->SendFrame(MakeFrame(bourse, 0));
    wire::DictionaryMessage dict;
    for (const Instrument& inst : cat.instruments) {
        wire::DictEntry e;
        e.nCodeId = static_cast<std::int32_t>(inst.codeId);
        e.dwTypeWord = inst.listKey;
        e.nDigits = inst.digits;
        e.cClientGroups = 1;
        e.nClientMask = 1;
        CopyText(e.szCode, inst.name);
        CopyText(e.szNameGB, inst.names[0]);
        CopyText(e.szNameBig5, inst.names[1]);
        CopyText(e.szNameEn, inst.names[2]);
        dict.entries.push_back(e);
    }
    s->conn->SendFrame(MakeFrame(dict, 0));
}

// Last step of a query, on m_strand. The first rule that fits decides whether the frames are held,
// swallowed or sent; with no rule they go out at once, unless the client has cancelled the id.
void MarketServer::Answer(const std::shared_ptr<Session>& s, const char* request, std::int32_t requestId,
                          std::vector<FramePtr> frames) {
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (it->request != "any" && it->request != request)
            continue;
        // Copied before the erase, after which the iterator may no longer be read. The first
        // matching rule in order of registration is used up first: with count 2 it covers two
        // answers, and the third goes to the next rule or straight out.
        const std::int64_t delay = it->delayMs;
        if (--it->count <= 0)
            m_rules.erase(it);
        if (delay < 0) {
            m_ctx.log.Printf(3, "Market: answer to %s %d swallowed (hook)", request, requestId);
            return;
        }
        auto timer = std::make_shared<asio::steady_timer>(m_strand, std::chrono::milliseconds(delay));
        // Kept in m_delayed so that Stop can cancel the held answers; the handler takes its own
        // timer out again. Answers to later requests may overtake one that is held here.
        m_delayed.insert(timer);
        timer->async_wait([this, timer, s, requestId, frames = std::move(frames)](const std::error_code& ec) {
            m_delayed.erase(timer);
            // ec is set when Stop cancelled the timer. The id is looked up only now, so a cancel
            // that arrives during the delay still stops the answer.
            if (ec || s->cancelled.count(requestId))
                return;
            for (const FramePtr& f : frames)
                s->conn->SendFrame(f);
        });
        return;
    }
    if (s->cancelled.count(requestId))
        return;
    for (const FramePtr& f : frames)
        s->conn->SendFrame(f);
}

// Runs on m_strand. Login, subscription and cancel change the session and are finished here;
// queries are only counted, journalled and passed on, so that a long computation does not hold up
// the pushes.
void MarketServer::OnFrame(const std::shared_ptr<Session>& s, wire::Frame& frame) {
    const std::uint32_t seq = frame.nSeq;
    Json::Value entry(Json::objectValue);
    const bool journal = m_ctx.journal.Enabled();
    if (journal) {
        entry["service"] = "market";
        entry["env"] = s->env ? "demo" : "real";
        entry["request"] = wire::MessageName(frame.wCode) ? wire::MessageName(frame.wCode) : "unknown";
        entry["seq"] = seq;
    }

    if (auto* login = std::get_if<wire::LoginMessage>(&frame.body)) {
        if (journal) {
            entry["name"] = login->strName;
            m_ctx.journal.Append(entry);
        }
        m_ctx.log.Printf(3, "Market: login of %s from %s (side %d)", ServerLog::Escaped(login->strName).c_str(),
                         s->conn->Peer().c_str(), s->side);
        // Logged-in places are limited apart from the connection itself: a session that got a slot
        // in Accept can still be turned away here.
        if (!m_caps.LoggedIn(s->slot)) {
            m_ctx.log.Printf(2, "Market: %s closed: every logged-in place is taken", s->conn->Peer().c_str());
            s->conn->Close();
            return;
        }
        s->loggedIn = true;
        // A new login may number its requests from the start again; ids cancelled earlier would
        // otherwise silence answers to new requests with the same numbers.
        s->cancelled.clear();
        s->cancelledOrder.clear();
        // The login report goes out ahead of the startup data, and only the market side gets that
        // data; a trade-data connection receives just the report.
        s->conn->SendFrame(MakeFrame(wire::LoginStateReport{1, 0, 0}, seq));
        if (s->side == wire::kSideMarket)
            SendStartup(s);
        return;
    }
    if (auto* sub = std::get_if<wire::SubscribeMessage>(&frame.body)) {
        if (journal) {
            entry["count"] = static_cast<int>(sub->codes.size());
            m_ctx.journal.Append(entry);
        }
        const MarketCatalog& cat = m_ctx.Simulator()->Catalog();
        // A subscription replaces the one before it, it does not add to it, so an empty list ends
        // the pushes. Unknown codes are left out and counted for a single log line.
        s->subscribed.clear();
        int unknown = 0;
        for (std::int32_t code : sub->codes) {
            if (cat.IndexOf(static_cast<std::uint32_t>(code)) >= 0)
                s->subscribed.insert(static_cast<std::uint32_t>(code));
            else
                ++unknown;
        }
        if (unknown > 0)
            m_ctx.log.Printf(2, "Market: subscription of %d unknown codes from %s", unknown, s->conn->Peer().c_str());
        return;
    }
    if (auto* cancel = std::get_if<wire::CancelRequest>(&frame.body)) {
        if (journal) {
            entry["id"] = cancel->nId;
            entry["code_id"] = cancel->nCodeId;
            m_ctx.journal.Append(entry);
        }
        // A repeated id is not listed twice; otherwise dropping its older entry would erase an id
        // still meant to be remembered. With the 1025th distinct id the oldest one goes, so 1024
        // stay.
        if (s->cancelled.insert(cancel->nId).second) {
            s->cancelledOrder.push_back(cancel->nId);
            if (s->cancelledOrder.size() > kCancelledKept) {
                s->cancelled.erase(s->cancelledOrder.front());
                s->cancelledOrder.pop_front();
            }
        }
        return;
    }
    if (!IsQuery(frame)) {
        m_ctx.log.Printf(2, "Market: %s sent %s, which a market server does not take", s->conn->Peer().c_str(),
                         wire::MessageName(frame.wCode) ? wire::MessageName(frame.wCode) : "unknown");
        return;
    }
    if (journal)
        m_ctx.journal.Append(QueryJournalEntry(frame, std::move(entry)));
    // The client is cut off rather than queued without end: each waiting query holds its frame,
    // and its answer would hold more.
    if (s->outstanding >= kMaxOutstanding) {
        m_ctx.log.Printf(2, "Market: %s has %d requests unanswered; the connection is closed", s->conn->Peer().c_str(),
                         s->outstanding);
        s->conn->Close();
        return;
    }
    ++s->outstanding;
    auto query = std::make_shared<wire::Frame>(std::move(frame));
    // The time is taken on arrival, so the answer shows the market as it was when the request came
    // in, however long the query waits in line.
    const std::int64_t now = m_ctx.clock.Now();
    asio::post(s->queries, [this, s, query, now] {
        // Read on the queries strand while m_strand may be setting it, which is why gone is
        // atomic.
        if (s->gone)
            return;
        auto answer = std::make_shared<QueryAnswer>(AnswerQuery(*query, s->conn->Peer(), now));
        asio::post(m_strand, [this, s, answer] {
            // Lowered before the test of gone and before any hook can hold the answer, so a
            // delayed or swallowed answer no longer counts toward kMaxOutstanding.
            --s->outstanding;
            // An answer computed while the connection closed or the server stopped goes nowhere: a delay hook's timer
            // armed for it now would outlive the stop, which cancelled the held answers before it came.
            if (s->gone)
                return;
            Answer(s, answer->request, answer->id, std::move(answer->frames));
        });
    });
}

// These types must match the branches of AnswerQuery, which relies on this test. A new kind of
// query needs an entry here, a branch there and its fields in QueryJournalEntry.
bool MarketServer::IsQuery(const wire::Frame& frame) {
    return std::holds_alternative<wire::MarketPageRequest>(frame.body) ||
           std::holds_alternative<wire::QuoteListMessage>(frame.body) ||
           std::holds_alternative<wire::BarRequest>(frame.body) ||
           std::holds_alternative<wire::TickRequest>(frame.body) ||
           std::holds_alternative<wire::UptrendRequest>(frame.body);
}

Json::Value MarketServer::QueryJournalEntry(const wire::Frame& frame, Json::Value entry) {
    if (auto* page = std::get_if<wire::MarketPageRequest>(&frame.body)) {
        entry["id"] = page->nId;
        entry["list_key"] = page->nKey;
    } else if (auto* list = std::get_if<wire::QuoteListMessage>(&frame.body)) {
        entry["id"] = list->nId;
        entry["count"] = static_cast<int>(list->items.size());
    } else if (auto* bar = std::get_if<wire::BarRequest>(&frame.body)) {
        entry["id"] = bar->nId;
        entry["code_id"] = bar->nCodeId;
        entry["period"] = bar->nPeriod;
        entry["count"] = bar->sCount;
    } else if (auto* tick = std::get_if<wire::TickRequest>(&frame.body)) {
        entry["id"] = tick->nId;
        entry["code_id"] = tick->nCodeId;
        entry["position"] = tick->nPos;
        entry["count"] = tick->nCount;
    } else if (auto* up = std::get_if<wire::UptrendRequest>(&frame.body)) {
        entry["id"] = up->nId;
        entry["code_id"] = up->nCodeId;
        entry["day"] = up->nStartDay;
        entry["count"] = up->sCount;
    }
    return entry;
}

// Runs on a session's queries strand, for several sessions possibly at the same time. It therefore
// touches nothing that belongs to m_strand and gets the peer's name and the time as arguments
// instead of a session.
MarketServer::QueryAnswer MarketServer::AnswerQuery(const wire::Frame& frame, const std::string& peer,
                                                    std::int64_t now) {
    auto sim = m_ctx.Simulator();
    const MarketCatalog& cat = sim->Catalog();
    const std::uint32_t seq = frame.nSeq;
    // Gives the catalog index, or a negative number after logging the unknown code; the caller
    // decides whether that means an empty page or a skipped item.
    auto instrument = [&](std::int32_t codeId, const char* what) -> int {
        const int k = cat.IndexOf(static_cast<std::uint32_t>(codeId));
        if (k < 0)
            m_ctx.log.Printf(2, "Market: %s for unknown code %d from %s", what, codeId, peer.c_str());
        return k;
    };
    if (auto* page = std::get_if<wire::MarketPageRequest>(&frame.body)) {
        int count = page->wCount;
        if (count > MarketQueries::kMaxPageRows) {
            m_ctx.log.Printf(2, "Market: page of %d rows asked by %s, clamped to %d", count, peer.c_str(),
                             MarketQueries::kMaxPageRows);
            count = MarketQueries::kMaxPageRows;
        }
        // Only the low 24 bits name the list: 0x01080301 is looked up as 0x080301, and the reply
        // carries the masked key too.
        const std::uint32_t key = static_cast<std::uint32_t>(page->nKey) & 0xFFFFFF;
        const auto order = MarketQueries::ListOrder(*sim, key, page->wSortColumn, page->wDirection, now);
        wire::QuotePageMessage out;
        out.nKey = static_cast<std::int32_t>(key);
        out.wSortColumn = page->wSortColumn;
        out.wDirection = page->wDirection;
        out.wFirstPos = page->wPos;
        // A first position past the end gives an empty page that is still sent. With 70 codes,
        // position 60 and a count of 20, ten rows go out.
        for (size_t i = page->wPos; i < order.size() && static_cast<int>(out.quotes.size()) < count; ++i) {
            const int k = cat.IndexOf(order[i]);
            out.quotes.push_back(ToFeedQuote(MarketQueries::MakeQuote(cat.instruments[k], sim->QuoteAt(k, now))));
        }
        return {"page_request", page->nId, {MakeFrame(out, seq)}};
    }
    if (auto* list = std::get_if<wire::QuoteListMessage>(&frame.body)) {
        std::vector<FramePtr> frames;
        // Each known code becomes a page of its own with one quote, all under the request's
        // sequence number; kSingleQuoteColumn in the sort field sets them apart from pages of a
        // list.
        for (const auto& item : list->items) {
            const int k = instrument(item.nCodeId, "quote list");
            if (k < 0)
                continue;
            const Instrument& inst = cat.instruments[k];
            wire::QuotePageMessage out;
            out.nKey = static_cast<std::int32_t>(inst.listKey);
            out.wSortColumn = wire::kSingleQuoteColumn;
            out.quotes.push_back(ToFeedQuote(MarketQueries::MakeQuote(inst, sim->QuoteAt(k, now))));
            frames.push_back(MakeFrame(out, seq));
        }
        return {"quote_list_request", list->nId, std::move(frames)};
    }
    if (auto* bar = std::get_if<wire::BarRequest>(&frame.body)) {
        wire::BarPageMessage out;
        out.nCodeId = static_cast<std::uint32_t>(bar->nCodeId);
        out.nPeriod = static_cast<std::uint32_t>(bar->nPeriod);
        out.nOrder = 0;
        const int k = instrument(bar->nCodeId, "bars");
        // An unknown period gets its own log line, as Bars would just return an empty page for it.
        // In each case, an unknown code included, a page goes back, so the request does not stay
        // open.
        if (k >= 0 && MarketQueries::PeriodSeconds(bar->nPeriod) == 0)
            m_ctx.log.Printf(2, "Market: bars of unknown period %d asked by %s: empty page", bar->nPeriod,
                             peer.c_str());
        else if (k >= 0) {
            const auto page =
                MarketQueries::Bars(*sim, k, bar->nPeriod, bar->nStartTime, bar->sCount, bar->nEdgeTime, now);
            if (page.clamped)
                m_ctx.log.Printf(2, "Market: bar request of %d rows clamped to %d", bar->sCount,
                                 MarketQueries::kMaxBarRows);
            const int d = cat.instruments[k].digits;
            // The simulator counts in whole points; they become prices with the instrument's
            // digits only here, at the edge to the wire, and the tick count stands in for the
            // volume.
            for (const SimBar& b : page.rows)
                out.rows.push_back(
                    wire::BarPageRow{static_cast<std::uint32_t>(b.time), F(PriceSimulator::ToPrice(b.open, d)),
                                     F(PriceSimulator::ToPrice(b.high, d)), F(PriceSimulator::ToPrice(b.low, d)),
                                     F(PriceSimulator::ToPrice(b.close, d)), F(b.ticks), 0.0f});
        }
        return {"bar_request", bar->nId, {MakeFrame(out, seq)}};
    }
    if (auto* tick = std::get_if<wire::TickRequest>(&frame.body)) {
        wire::TickPageMessage out;
        out.nCodeId = static_cast<std::uint32_t>(tick->nCodeId);
        const int k = instrument(tick->nCodeId, "ticks");
        if (k >= 0) {
            const auto page = MarketQueries::Ticks(*sim, k, tick->nPos, tick->nCount, now);
            if (page.clamped)
                m_ctx.log.Printf(2, "Market: tick request of %d clamped to %d", tick->nCount, MarketQueries::kMaxTicks);
            const int d = cat.instruments[k].digits;
            // Each entry carries the tick's number within the day, which is what the position of a
            // later request refers to.
            for (const SimTick& t : page.ticks)
                out.entries.push_back(wire::TickPageEntry{static_cast<std::uint32_t>(t.time),
                                                          F(PriceSimulator::ToPrice(t.bid, d)), 1.0f, 0, t.index});
        }
        return {"tick_request", tick->nId, {MakeFrame(out, seq)}};
    }
    if (auto* up = std::get_if<wire::UptrendRequest>(&frame.body)) {
        std::vector<FramePtr> frames;
        const int k = instrument(up->nCodeId, "time-share");
        if (k >= 0) {
            const auto page = MarketQueries::TimeShare(*sim, k, up->nStartDay, up->sCount, now);
            if (page.clamped)
                m_ctx.log.Printf(2, "Market: time-share of %d days clamped to %d", up->sCount,
                                 MarketQueries::kMaxTimeShareDays);
            // One frame for each trading day, oldest first as TimeShare returns them, all with the
            // sequence number of the one request.
            for (const auto& day : page.days) {
                wire::UptrendPageMessage out;
                out.nCodeId = static_cast<std::uint32_t>(up->nCodeId);
                out.nDay = static_cast<std::uint32_t>(day.day);
                out.fClose = F(day.close);
                for (const auto& r : day.rows)
                    out.rows.push_back(wire::UptrendPageRow{static_cast<std::uint32_t>(r.time), F(r.price),
                                                            F(r.average), F(r.volume)});
                frames.push_back(MakeFrame(out, seq));
            }
        }
        if (frames.empty()) {
            // No trading day in reach: one empty page for the asked day, so the request is answered.
            wire::UptrendPageMessage out;
            out.nCodeId = static_cast<std::uint32_t>(up->nCodeId);
            out.nDay = up->nStartDay;
            frames.push_back(MakeFrame(out, seq));
        }
        return {"uptrend_request", up->nId, std::move(frames)};
    }
    return {"unknown", 0, {}}; // IsQuery let it through: not reached
}

// Brings the code's day state up to the tick and sends the resulting quote to its subscribers.
// Ticks of a code have to arrive in time order, because the last one sets the latest price and the
// tick count.
void MarketServer::Push(int k, const SimTick& tick, PriceSimulator& sim) {
    const Instrument& inst = sim.Catalog().instruments[k];
    auto& day = m_days[inst.codeId];
    // A state is begun on the code's first push and on its first tick of another trading day, so
    // yesterday's high and low do not leak into today.
    if (!day || day->q.last.day != tick.day) {
        day = std::make_unique<DayState>();
        day->q.open = day->q.high = day->q.low = tick.bid;
        SimBar prev;
        const std::int64_t p = sim.PreviousTradingDay(k, tick.day);
        if (p && sim.DayBar(k, p, prev))
            day->q.previousClose = prev.close;
        // A number above 1 means earlier ticks of the day were not pushed from here. The
        // simulator's quote then replaces everything set above, the previous close included.
        if (tick.index > 1) {
            // Joining a day under way: its state so far.
            day->q = sim.QuoteAt(k, tick.time);
        }
    }
    SimQuote& q = day->q;
    q.high = std::max(q.high, tick.bid);
    q.low = std::min(q.low, tick.bid);
    q.last = tick;
    q.ticksToday = tick.index;
    const FramePtr frame = MakeFrame(wire::QuotePushMessage{ToFeedQuote(MarketQueries::MakeQuote(inst, tick, q))}, 0);
    // The frame is already encoded, so a further subscriber costs only a lookup and a send.
    for (const auto& s : m_sessions)
        if (s->loggedIn && s->subscribed.count(inst.codeId))
            s->conn->SendFrame(frame);
}

void MarketServer::OnClock(std::int64_t fromMs, std::int64_t toMs, std::function<void()> done) {
    // The platform calls on a strand of its own; the sessions and the day states live on m_strand.
    asio::post(m_strand, [this, fromMs, toMs, done = std::move(done)] {
        // done is called after the pushes of this step have been handed over, so the platform can
        // use it to wait before it moves the clock on.
        PushClockStep(fromMs, toMs);
        done();
    });
}

void MarketServer::PushClockStep(std::int64_t fromMs, std::int64_t toMs) {
    auto sim = m_ctx.Simulator();
    // Another simulator means other prices: day states from the old one would mix its highs, lows
    // and closes into the new quotes.
    if (sim != m_sim) {
        m_sim = sim;
        m_days.clear();
    }
    // Only whole seconds count. A step from 1900 to 2100 ms covers second 1 to 2 and asks for its
    // ticks; one from 2100 to 2900 ms covers nothing and sends nothing.
    const std::int64_t from = fromMs / 1000, to = toMs / 1000;
    if (to > from) {
        std::vector<std::pair<SimTick, int>> all;
        std::vector<SimTick> ticks;
        for (size_t k = 0; k < sim->Catalog().instruments.size(); ++k) {
            ticks.clear();
            sim->Ticks(static_cast<int>(k), from, to, ticks);
            for (const SimTick& t : ticks)
                all.emplace_back(t, static_cast<int>(k));
        }
        // Ticks were collected code by code; sorting by time puts them in market order. The sort
        // must be stable, as several ticks of a code may share a second and Push needs them in
        // sequence.
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.first.time < b.first.time; });
        for (const auto& [t, k] : all)
            Push(k, t, *sim);
        // With 30 seconds to a slot, 89 is in slot 2 and 90 in slot 3. The time goes out when the
        // slot changes, once even if a step jumps over several slots.
        const std::int64_t slot = to / kServerTimeSeconds;
        if (slot != m_lastServerTimeSlot) {
            m_lastServerTimeSlot = slot;
            const FramePtr f = MakeFrame(wire::ServerTimeMessage{static_cast<std::uint32_t>(to)}, 0);
            for (const auto& s : m_sessions)
                if (s->loggedIn && s->side == wire::kSideMarket)
                    s->conn->SendFrame(f);
        }
    }
}

void MarketServer::OnPriceAnchor(std::uint32_t codeId, std::int64_t second) {
    asio::post(m_strand, [this, codeId, second] { PushAnchor(codeId, second); });
}

void MarketServer::PushAnchor(std::uint32_t codeId, std::int64_t second) {
    // Anchors are pushed outside the clock steps, so the state in m_days has to belong to the
    // simulator asked here.
    auto sim = m_ctx.Simulator();
    if (sim != m_sim)
        return; // the next clock step starts the new simulator's days
    const int k = sim->Catalog().IndexOf(codeId);
    if (k < 0)
        return;
    // The anchor's tick comes after the base ticks of its second, which were pushed already.
    std::vector<SimTick> ticks;
    sim->Ticks(k, second - 1, second, ticks);
    if (!ticks.empty())
        Push(k, ticks.back(), *sim);
}

void MarketServer::RegisterHooks(HookServer& hooks) {
    // Runs fn on the strand and waits for its answer.
    auto onStrand = [this](std::function<HookResult()> fn) {
        // The posted work refers to this local task, which holds because get() does not return
        // until it has run. A caller already on m_strand would wait for itself forever.
        std::packaged_task<HookResult()> task(std::move(fn));
        auto result = task.get_future();
        asio::post(m_strand, [&task] { task(); });
        return result.get();
    };
    hooks.Register("market_drop", [this, onStrand](const Json::Value& body) {
        const std::string env = body.get("env", "all").asString();
        if (env != "all" && env != "demo" && env != "real")
            return HookResult::Fail("\"env\" is demo, real or all");
        std::int64_t refuseMs = 0;
        std::string error;
        if (!ParseRefuseMs(body, refuseMs, error))
            return HookResult::Fail(error);
        return onStrand([this, env, refuseMs] {
            int dropped = 0;
            for (const auto& s : std::list<std::shared_ptr<Session>>(m_sessions))
                if (env == "all" || (env == "demo") == (s->env == 1)) {
                    s->conn->Close();
                    ++dropped;
                }
            // Refused connects: nothing listens on either market port until the time is up.
            m_sockets.Refuse("", refuseMs);
            m_ctx.log.Printf(3, "Market: %d connections dropped (hook), connects refused for %lld ms", dropped,
                             static_cast<long long>(refuseMs));
            HookResult r;
            r.data["dropped"] = dropped;
            return r;
        });
    });
    hooks.Register("market_delay", [this, onStrand](const Json::Value& body) {
        AnswerRule rule;
        rule.request = body.get("request", "any").asString();
        if (rule.request != "any" && (rule.request.find("request") == std::string::npos))
            return HookResult::Fail("\"request\" names a request (page_request, quote_list_request, bar_request, "
                                    "tick_request, uptrend_request) or any");
        std::int64_t count = 1, delay = 0;
        std::string error;
        HookInt(body, "count", count, error);
        HookInt(body, "delay_ms", delay, error);
        if (!error.empty())
            return HookResult::Fail(error);
        if (count < 1 || count > 100000 || delay < 0 || delay > 600000)
            return HookResult::Fail("\"count\" is 1 to 100,000 and \"delay_ms\" 0 to 600,000");
        rule.count = static_cast<int>(count);
        // Swallowing is expressed as a negative delay. The range check above has turned down
        // negative input, so -1 can come only from here.
        rule.delayMs = body.get("swallow", false).asBool() ? -1 : delay;
        return onStrand([this, rule] {
            m_rules.push_back(rule);
            return HookResult{};
        });
    });
    hooks.Register("feed_state", [this, onStrand](const Json::Value& body) {
        // The frames are built and the input is checked before going to the strand, so a bad
        // request fails without having sent half of its messages.
        std::vector<FramePtr> frames;
        if (body.isMember("data_source")) {
            if (!body["data_source"].isInt())
                return HookResult::Fail("\"data_source\" is 0 or 1");
            frames.push_back(MakeFrame(wire::DataSourceStateMessage{body["data_source"].asInt()}, 0));
        }
        if (body.isMember("market_state")) {
            const Json::Value& m = body["market_state"];
            if (!m["type"].isInt() || !m["state"].isInt())
                return HookResult::Fail("\"market_state\" is {\"type\": n, \"state\": n}");
            frames.push_back(MakeFrame(wire::MarketStateNotice{static_cast<std::uint8_t>(m["type"].asInt()),
                                                               static_cast<std::uint8_t>(m["state"].asInt())},
                                       0));
        }
        if (frames.empty())
            return HookResult::Fail("give \"data_source\" and/or \"market_state\"");
        return onStrand([this, frames] {
            int sent = 0;
            // Only logged-in market connections get the notices; the reply counts connections, not
            // frames, so two notices to three clients give 3.
            for (const auto& s : m_sessions)
                if (s->loggedIn && s->side == wire::kSideMarket) {
                    for (const FramePtr& f : frames)
                        s->conn->SendFrame(f);
                    ++sent;
                }
            HookResult r;
            r.data["connections"] = sent;
            return r;
        });
    });
}

// Closes the connections and forgets day states and rules, but leaves the listeners open, so
// clients can connect again at once. It blocks until that is done and must not be called from
// m_strand.
void MarketServer::Reset() {
    std::promise<void> done;
    asio::post(m_strand, [this, &done] {
        // Walks a copy of the list, so that the loop does not depend on what closing a connection
        // does to m_sessions.
        for (const auto& s : std::list<std::shared_ptr<Session>>(m_sessions))
            s->conn->Close();
        m_days.clear();
        m_rules.clear();
        done.set_value();
    });
    done.get_future().wait();
}

void MarketServer::Stop() {
    // Listeners first, then the connections, and the queries still queued dropped; waits until that ran (at most
    // half a second: the platform's stop as a whole keeps within its 2 s).
    auto stopped = std::make_shared<std::promise<void>>();
    // Shared with the posted work, unlike the promise in Reset: the wait below can run out, and
    // the work may then set the promise after this function has returned.
    std::future<void> done = stopped->get_future();
    asio::post(m_strand, [this, stopped] {
        // Set before the listeners close, because their pending accepts end with an error and the
        // handlers look at this flag to decide not to accept again.
        m_stopped = true;
        m_sockets.Close();
        for (const auto& s : m_sessions) {
            // Clearing the list does not end a session that a waiting query still holds; the flag
            // makes that query return without computing anything.
            s->gone = true;
            s->conn->Close();
        }
        m_ctx.log.Printf(2, "Market: stopped, connections closed: %zu", m_sessions.size());
        m_sessions.clear();
        // Cancelling only queues the handlers, which run later on this strand and erase their
        // timers there, so the set does not change under this loop.
        for (const auto& timer : m_delayed)
            timer->cancel();
        stopped->set_value();
    });
    done.wait_for(std::chrono::milliseconds(500));
}
