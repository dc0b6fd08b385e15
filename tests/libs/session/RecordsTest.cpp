#include <cstring>

#include <gtest/gtest.h>

#include "session/AccountRecords.h"
#include "session/ItemRecords.h"
#include "session/SymbolRecords.h"
#include "session/TradeDataBase.h"
#include "session/TradeRecords.h"

namespace {

TEST(SessionRecords, PipsRatioPrefersTheWideForm) {
    struct Case {
        std::uint32_t large;
        std::uint8_t small;
        std::uint32_t expected;
    } cases[] = {{0, 10, 10}, {100, 10, 100}, {0, 0, 0}, {1, 0, 1}, {70000, 255, 70000}};
    for (const Case& c : cases) {
        ZEP4_DATA_SYMBOL s;
        s.LargePipsRatio = c.large;
        s.PipsRatio = c.small;
        EXPECT_EQ(s.GetPipsRatio(), c.expected) << c.large << "/" << int(c.small);
    }
}

TEST(SessionRecords, SymbolCopiesAreIndependentAndSelfAssignmentKeepsTheEntryList) {
    ZEP4_DATA_SYMBOL s;
    s.id = 7;
    s.Name = u"XAUUSD";
    s.DipName = u"黄金";
    s.entries = {0.1, 0.5, 1.0};
    s.limitDistances[2] = 123456789012345LL;

    ZEP4_DATA_SYMBOL copy(s);
    copy.Name = u"changed";
    copy.entries.push_back(2.0);
    EXPECT_EQ(s.Name, CString(u"XAUUSD"));
    EXPECT_EQ(s.entries.size(), 3u);
    EXPECT_EQ(copy.limitDistances[2], 123456789012345LL);
    EXPECT_EQ(copy.DipName, CString(u"黄金"));

    ZEP4_DATA_SYMBOL& self = s;
    s = self;
    ASSERT_EQ(s.entries.size(), 3u);
    EXPECT_DOUBLE_EQ(s.entries[1], 0.5);
    EXPECT_EQ(s.Name, CString(u"XAUUSD"));
}

TEST(SessionRecords, FixedTextIsCutAndAlwaysTerminated) {
    FixedText<4> t;
    EXPECT_TRUE(t.IsEmpty());
    t = "abcdef";
    EXPECT_EQ(t.Get(), "abc");
    EXPECT_EQ(t.sz[3], 0);
    t = std::string_view("x\0yz", 4); // bytes after a zero byte are no part of the text
    EXPECT_EQ(t.Get(), "x");
    EXPECT_EQ(std::strlen(t.c_str()), 1u);

    // A field written directly without a terminator still reads at most N - 1 bytes.
    std::memset(t.sz, 'q', sizeof t.sz);
    EXPECT_EQ(t.Get(), "qqq");
}

TEST(SessionRecords, AccountGettersReturnTheStoredValuesUnchanged) {
    CItemAccout a;
    a.m_nID = 42;
    a.m_nUUID = 43;
    a.m_nUUTime = -5;
    a.m_nUserID = 9001;
    a.m_nGroupID = 3;
    a.m_cEnable = 1;
    a.m_cCloseOnly = 7;
    a.m_dBalance = -1234.5;
    a.m_dCredit = 1;
    a.m_dBonus = 2;
    a.m_dEquity = 3;
    a.m_dMargin = 4;
    a.m_dFreeMargin = 5;
    a.m_dMarginLevel = 6;
    a.m_cStatus = 4;
    a.m_nLastDealID = 77;

    const CItemAccout c(a);
    EXPECT_EQ(c.GetID(), 42u);
    EXPECT_EQ(c.GetUUID(), 43u);
    EXPECT_EQ(c.GetUUTime(), -5);
    EXPECT_EQ(c.GetUserID(), 9001u);
    EXPECT_EQ(c.GetGroupID(), 3u);
    EXPECT_EQ(c.GetEnable(), 1);
    EXPECT_EQ(c.IsCloseOnly(), 7);
    EXPECT_DOUBLE_EQ(c.GetBalance(), -1234.5);
    EXPECT_DOUBLE_EQ(c.GetCredit(), 1);
    EXPECT_DOUBLE_EQ(c.GetBonus(), 2);
    EXPECT_DOUBLE_EQ(c.GetEquity(), 3);
    EXPECT_DOUBLE_EQ(c.GetMargin(), 4);
    EXPECT_DOUBLE_EQ(c.GetFreeMargin(), 5);
    EXPECT_DOUBLE_EQ(c.GetMarginLevel(), 6);
    EXPECT_EQ(c.GetStatus(), 4);
    EXPECT_EQ(c.GetLastDealID(), 77u);

    CItemBase base;
    base = c; // the base part alone
    EXPECT_EQ(base.GetID(), 42u);
    EXPECT_EQ(base.GetUUTime(), -5);
}

TEST(SessionRecords, UserCopyKeepsEveryText) {
    CItemUser u;
    u.m_nID = 5;
    u.m_szLoginName = "12345678";
    u.m_szPhone = "13800000000";
    u.m_szText13 = std::string(300, 'z');
    u.m_nUserID = 88;
    u.m_szShortText = "Li";
    const CItemUser c(u);
    EXPECT_EQ(c.GetID(), 5u);
    EXPECT_EQ(c.m_szLoginName.Get(), "12345678");
    EXPECT_EQ(c.m_szPhone.Get(), "13800000000");
    EXPECT_EQ(c.m_szText13.Get().size(), 255u);
    EXPECT_EQ(c.m_nUserID, 88u);
    EXPECT_EQ(c.m_szShortText.Get(), "Li");
}

TEST(SessionRecords, LoginRequestOfAccountAndPhone) {
    ZEP4_USERLOGIN phone;
    phone.SetPhoneLogin(u"13912345678", u"pw");
    EXPECT_EQ(phone.LoginType, LOGIN_TYPE_PHONE);
    EXPECT_EQ(phone.LoginName, CString(u"8613912345678"));
    EXPECT_EQ(phone.Phone, CString(u"13912345678"));

    ZEP4_USERLOGIN account;
    account.SetAccountLogin(u"80001234", u"pw");
    EXPECT_EQ(account.LoginType, LOGIN_TYPE_ACCOUNT);
    EXPECT_EQ(account.LoginName, CString(u"80001234"));
    EXPECT_TRUE(account.Phone.IsEmpty());
    EXPECT_EQ(account.cOne17, 1);
}

TEST(SessionRecords, PositionRowStartsEmptyAndAnUpdateTakesOnlyTheFigures) {
    ZEP4_CHICANG_INDENT row;
    EXPECT_EQ(row.strPosId, CString(u"0"));
    EXPECT_TRUE(row.symbol.IsEmpty());
    EXPECT_EQ(row.pProduct, nullptr);
    EXPECT_EQ(row.ratefactor, 0);

    row.strPosId = u"17";
    row.symbol = "XAUUSD";
    row.convcodeid = 99;
    row.ratefactor = 6.5;
    auto* product = reinterpret_cast<TradeProduct*>(&row); // any address: the update must not touch the link
    row.pProduct = product;

    ZEP4_CHICANG_INDENT later;
    later.strPosId = u"18";
    later.symbol = "EURUSD";
    later.volume = 2.5;
    later.openprice = 1900.5;
    later.dir = 2;
    later.totalprofit = -3.25;
    later.takeprofit = 1950;
    later.convcodeid = 5;
    later.ratefactor = 1;
    row.UpdateFigures(later);

    EXPECT_EQ(row.strPosId, CString(u"17"));
    EXPECT_EQ(row.symbol.Get(), "XAUUSD");
    EXPECT_EQ(row.convcodeid, 99u);
    EXPECT_DOUBLE_EQ(row.ratefactor, 6.5);
    EXPECT_EQ(row.pProduct, product);
    EXPECT_DOUBLE_EQ(row.volume, 2.5);
    EXPECT_DOUBLE_EQ(row.openprice, 1900.5);
    EXPECT_EQ(row.dir, 2);
    EXPECT_DOUBLE_EQ(row.totalprofit, -3.25);
    EXPECT_DOUBLE_EQ(row.takeprofit, 1950);
}

} // namespace
