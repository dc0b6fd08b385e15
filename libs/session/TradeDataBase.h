#pragma once

// CTradeDataBase: what the session library sees of the trade-data store. On its network thread the library pushes
// every decoded command object into the store's queue and sets a few identity values; the terminal pops the
// commands on its interface thread (the store itself is CTradeData in the program). The login name is kept here so
// the library and the terminal read it alike.

#include <cstdint>

#include "platform/String.h"

namespace zep4 {
// Base of the session library's received-command objects (Commands.h); whoever pops a command deletes it through
// this base. Every command knows its code and the sequence of its packet (the client sequence of the request it
// answers, 0 when nobody asked).
class CCmdBase {
public:
    CCmdBase() = default;
    CCmdBase(std::uint16_t wCode, std::uint32_t nPacketSeq) : m_wCode(wCode), m_nPacketSeq(nPacketSeq) {}
    virtual ~CCmdBase() = default;

    std::uint16_t GetCode() const { return m_wCode; }
    std::uint32_t GetPacketSeq() const { return m_nPacketSeq; }

private:
    std::uint16_t m_wCode = 0;
    std::uint32_t m_nPacketSeq = 0;
};
} // namespace zep4

class CTradeDataBase {
public:
    CTradeDataBase() = default;
    CTradeDataBase(const CTradeDataBase&) = delete;
    CTradeDataBase& operator=(const CTradeDataBase&) = delete;

    // Appends a received command (the store owns it from then on); any thread.
    virtual void PushCommand(zep4::CCmdBase* pCommand) = 0;
    // Removes and returns the oldest command, null when the queue is empty (never waits); the caller deletes it.
    virtual zep4::CCmdBase* PopCommand() = 0;
    virtual void SetIdentityText1(const CString& text) = 0;
    // The login password: kept in memory for the web-login builders, never logged or written.
    virtual void SetLoginPassword(const CString& password) = 0;
    virtual void SetIdentityText3(const CString& text) = 0;
    virtual void SetIdentityText4(const CString& text) = 0;
    // Accepted and ignored.
    virtual void SetUnusedValue(std::uint32_t value) = 0;
    virtual void SetLibraryValue(std::int32_t value) = 0;
    // The trade server's clock, seconds; 0 is ignored.
    virtual void SetServerTime(std::int64_t time) = 0;
    virtual ~CTradeDataBase() = default;
    virtual bool Reset() = 0;
    virtual void ClearLists() = 0;
    virtual void SetIdentityText5(const CString& text) = 0;
    virtual void SetLibraryFlag1(std::uint8_t flag) = 0;
    virtual void SetLibraryFlag2(std::uint8_t flag) = 0;

    // The login account name ("86" and the number for a phone login).
    CString GetLoginName() const;
    void SetLoginName(const CString& name);

private:
    CString m_strLoginName;
};
