#pragma once

// CState: the connection state of the market-data servers, the trade login flag, the data-source flag and the
// process-wide running flag that gates every feed callback. Created on first use, deleted only at the
// application's exit.
//
// The feed libraries' threads write the states while the interface thread reads them; every field is a single
// atomic word, so no lock is needed for them.
//
// A market reset (the charts ask for their data again, code 29 to the quote store's windows) is owed after a
// reconnection and after an account switch. It becomes due at the next successful login of its server kind and
// runs, once, when the session can be asked for data again: the dictionary of the session has been filed (the
// charts look their product up in it before asking) and the trade side's data server, which answers the charts'
// bars, minutes and ticks, is connected. The logins, the dictionary and the trade side's connection come on two
// feed threads in any order; each of them looks whether a due reset can run now, under one lock.

#include <atomic>
#include <mutex>

#include "core/DataBase.h"
#include "platform/String.h"

// Connection state values, the same for every server. Readers treat connected and reconnected alike.
constexpr int NET_STATE_NONE = 0;
constexpr int NET_STATE_CONNECTED = 1;
constexpr int NET_STATE_DISCONNECTED = 2;
constexpr int NET_STATE_RECONNECTED = 3;
constexpr int NET_STATE_FAILED = 4;

// Data-change codes of the connection state.
constexpr WPARAM STATE_CODE_NET_STATE = 18;
constexpr WPARAM STATE_CODE_TRADE_LOGIN = 21;
constexpr WPARAM STATE_CODE_LOGIN_FAILED = 22;
constexpr WPARAM STATE_CODE_SOURCE_LOST = 33;
constexpr WPARAM STATE_CODE_NET_STATE_DONE = 39;

// The longest market-data login name sent; a longer one is cut.
constexpr int kFeedLoginNameMax = 80;

class CState : public CDataBase {
public:
    static CState* GetInstance();
    // The application's exit; the next GetInstance makes a new one.
    static void DeleteInstance();
    ~CState() override = default;

    // The three server states become "not connected"; the reconnect mark and the trade login flag become 0. The
    // reset-pending, running and data-source flags keep their values.
    void Clear() override;

    // A server-state report of the feed (state, server type, kind): stores the state in the field it names,
    // posts 18 unless the change is one of the silent ones, logs in again on states 1 and 3, marks the reset of
    // the server type owed on state 3, runs a due reset the trade side's connection was waiting for, and posts 39
    // at the end.
    void ChangeNetState(int nState, int nServerType, int nKind);
    // A login-state report of the feed (server kind, result, user type): a success makes the reset owed for that
    // kind due and runs it if the session can be asked for data; a failure posts 22 with the result.
    void OnLoginState(int nServerKind, int nResult, int nUserType);
    // The dictionary filed a block (feed thread): runs a due reset that was waiting for it.
    void OnDictionaryFiled();
    // The account switch has torn the old session's feeds down and emptied the market data: no server is connected
    // and the reset of every market kind is owed to the new session.
    void BeginNewSession();
    // The trade login flag the trading login progress reported (0 not logged in, 1 logging in, 2 logged in);
    // posts 21.
    void SetLoginInfo(int nFlag);
    // Keeps the data source's flag; a lost source posts 33.
    void SetDataSourceState(bool bConnected);

    // The trading side has started (logging in or logged in).
    bool IsTradeStarted() const { return m_nTradeLoginFlag != 0; }
    // The trading side is logged in and the market server is connected.
    bool IsTradeLoggedIn() const;

    // Set by start-up once the program is ready for feed data, cleared by the main frame's close; while it is
    // false the feed callbacks drop their data.
    void SetRunning(bool bRunning) { m_bRunning = bRunning; }
    bool IsRunning() const { return m_bRunning; }

    std::atomic<int> m_nMarketState{NET_STATE_NONE};    // the market server of type 1
    std::atomic<int> m_nMarketState2{NET_STATE_NONE};   // market servers of any other type
    std::atomic<int> m_nTradeDataState{NET_STATE_NONE}; // the trade-side data server
    std::atomic<int> m_nTradeReconnect{0};              // 1 while the trade server must reconnect
    // Resets owed, until the next login of their server kind (1 or 4: stocks; 2: derivatives) makes them due.
    std::atomic<int> m_bStockResetPending{0};
    std::atomic<int> m_bDerivResetPending{0};
    std::atomic<bool> m_bDataSourceConnected{false};
    std::atomic<int> m_nTradeLoginFlag{0}; // 0 not logged in, 1 logging in, 2 logged in
    // Set by the login window for a visitor login: the market data is then logged in with a random number.
    std::atomic<int> m_bVisitorLogin{0};
    // Which of the two top-level windows the user sees: the mini window and the main window (1 shown).
    std::atomic<int> m_nMiniWndShown{0};
    std::atomic<int> m_nMainWndShown{0};

private:
    CState() = default;
    // The name the market data logs in with: the login account, or a random number for a visitor; at most 80
    // characters.
    CString MakeLoginName() const;
    // The dictionary of the session is filed and the trade side's data server is connected.
    bool CanAskForData() const;
    // Runs each due reset once when the session can be asked for data.
    void RunDueResets();

    std::atomic<bool> m_bRunning{false};
    std::mutex m_resetLock; // makes one caller see what the others filed before it: each due reset runs once
    std::atomic<bool> m_bStockResetDue{false};
    std::atomic<bool> m_bDerivResetDue{false};
};
