#pragma once

// CState: the connection state of the market-data servers, the trade login flag, the data-source flag and the
// process-wide running flag that gates every feed callback. Created on first use, deleted only at the
// application's exit.
//
// The feed libraries' threads write the states while the interface thread reads them; every field is a single
// atomic word, so no lock is needed.

#include <atomic>

#include "marketdata/DataBase.h"

// Connection state values, the same for every server. Readers treat connected and reconnected alike.
constexpr int NET_STATE_NONE = 0;
constexpr int NET_STATE_CONNECTED = 1;
constexpr int NET_STATE_DISCONNECTED = 2;
constexpr int NET_STATE_RECONNECTED = 3;
constexpr int NET_STATE_FAILED = 4;

class CState : public CDataBase {
public:
    static CState* GetInstance();
    // The application's exit; the next GetInstance makes a new one.
    static void DeleteInstance();
    ~CState() override = default;

    // The three server states become "not connected"; the reconnect mark and the trade login flag become 0. The
    // reset-pending, running and data-source flags keep their values.
    void Clear() override;

    // Set by start-up once the program is ready for feed data, cleared by the main frame's close; while it is
    // false the feed callbacks drop their data.
    void SetRunning(bool bRunning) { m_bRunning = bRunning; }
    bool IsRunning() const { return m_bRunning; }

    std::atomic<int> m_nMarketState{NET_STATE_NONE};    // the market server of type 1
    std::atomic<int> m_nMarketState2{NET_STATE_NONE};   // market servers of any other type
    std::atomic<int> m_nTradeDataState{NET_STATE_NONE}; // the trade-side data server
    std::atomic<int> m_nTradeReconnect{0};              // 1 while the trade server must reconnect
    std::atomic<int> m_bStockResetPending{0};
    std::atomic<int> m_bDerivResetPending{0};
    std::atomic<bool> m_bDataSourceConnected{false};
    std::atomic<int> m_nTradeLoginFlag{0}; // 0 not logged in, 1 logging in, 2 logged in

private:
    CState() = default;
    std::atomic<bool> m_bRunning{false};
};
