#include <gtest/gtest.h>

#include "session/Commands.h"
#include "session/ItemRecords.h"
#include "session/QdConSession.h"
#include "session/RecordConvert.h"

namespace {

// The terminal's record, through the wire's instantiation and its bytes, and back.
template <class Wire, class Term> Term ThroughTheWire(const Term& record) {
    Wire wireRecord;
    EXPECT_TRUE(session::ConvertRecord(record, wireRecord));
    std::vector<std::uint8_t> bytes;
    wire::EncodeFields(wireRecord, bytes);
    wire::Reader reader(bytes.data(), bytes.size());
    Wire decoded;
    wire::DecodeFields(reader, decoded);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.Left(), 0u);
    Term back;
    EXPECT_TRUE(session::ConvertRecord(decoded, back));
    return back;
}

} // namespace

// Every field of the terminal's records survives the wire: texts (Chinese included) in CString and in the
// narrow code-page-936 fields, numbers, fixed arrays, lists and nested records.
TEST(SessionRecordConvert, TerminalRecordsSurviveTheWire) {
    ZEP4_DATA_SYMBOL symbol;
    symbol.id = 7;
    symbol.Name = u"XAUUSD";
    symbol.DipName = u"现货黄金";
    symbol.strReserved43 = u"r43";
    symbol.nReserved47[1] = 47;
    symbol.entries = {0.01, 0.5, 2};
    symbol.limitDistances[2] = 123456789012345LL;
    symbol.spread = -3;
    const auto s = ThroughTheWire<wire::DataSymbol>(symbol);
    EXPECT_EQ(s.DipName, CString(u"现货黄金"));
    EXPECT_EQ(s.strReserved43, CString(u"r43"));
    EXPECT_EQ(s.nReserved47[1], 47u);
    EXPECT_EQ(s.entries, symbol.entries);
    EXPECT_EQ(s.limitDistances[2], 123456789012345LL);
    EXPECT_EQ(s.spread, -3);

    ZEP4_DATA_DEALTODAYLIST page;
    page.TotalCount = 3;
    page.deals.resize(2);
    page.deals[1].Comment = u"平仓";
    page.deals[1].ADst = 10234.5;
    const auto p = ThroughTheWire<wire::DealTodayList>(page);
    ASSERT_EQ(p.deals.size(), 2u);
    EXPECT_EQ(p.deals[1].Comment, CString(u"平仓"));
    EXPECT_DOUBLE_EQ(p.deals[1].ADst, 10234.5);
    EXPECT_EQ(p.TotalCount, 3u);

    LoginUserInfo reply;
    reply.result = 0;
    reply.user.m_nID = 11;
    reply.user.m_szUserName.Set(CStringToAnsi(u"李四"));
    reply.user.m_szShortText.Set("VIP");
    reply.user.m_cFlags[2] = 9;
    reply.account.m_nID = 5001;
    reply.account.m_dBalance = 100000;
    const auto r = ThroughTheWire<wire::LoginReply>(reply);
    EXPECT_EQ(r.user.m_nID, 11u);
    EXPECT_EQ(r.user.m_szUserName.Get(), CStringToAnsi(u"李四"));
    EXPECT_EQ(r.user.m_szShortText.Get(), "VIP");
    EXPECT_EQ(r.user.m_cFlags[2], 9);
    EXPECT_EQ(r.account.m_nID, 5001u);
    EXPECT_DOUBLE_EQ(r.account.GetBalance(), 100000);
}

// CCommTools: ZeroStruct clears every field; CopyStruct fills a display row from a position and leaves the
// terminal's own figures alone.
TEST(SessionRecordConvert, CommToolsClearAnOrderAndCopyAPosition) {
    ZEP4_DATA_ORDER order;
    order.id = 5;
    order.Comment = u"x";
    order.nReserved138[1] = 3;
    order.seq = 300;
    CCommTools::ZeroStruct(&order);
    EXPECT_EQ(order.id, 0u);
    EXPECT_TRUE(order.Comment.IsEmpty());
    EXPECT_EQ(order.nReserved138[1], 0u);
    EXPECT_EQ(order.seq, 0u);

    _st_Data2_Pos position;
    position.posid = 4321;
    position.symbol = u"XAGUSD";
    position.volume = 2.5;
    position.price = 30.125;
    position.time = 1765000000;
    position.swap = -1.5;
    position.commission = 0.75;
    position.dr = 2;
    position.stoploss = 31;
    position.takeprofit = 29;
    ZEP4_CHICANG_INDENT row;
    row.margin = 99;
    row.convcodeid = 77;
    CCommTools::CopyStruct(&row, &position);
    EXPECT_EQ(row.strPosId, CString(u"4321"));
    EXPECT_EQ(row.symbol.Get(), "XAGUSD");
    EXPECT_DOUBLE_EQ(row.volume, 2.5);
    EXPECT_DOUBLE_EQ(row.openprice, 30.125);
    EXPECT_EQ(row.opentime, 1765000000);
    EXPECT_DOUBLE_EQ(row.swap, -1.5);
    EXPECT_DOUBLE_EQ(row.commission, 0.75);
    EXPECT_EQ(row.dir, 2);
    EXPECT_DOUBLE_EQ(row.stoploss, 31);
    EXPECT_DOUBLE_EQ(row.takeprofit, 29);
    EXPECT_DOUBLE_EQ(row.margin, 99);
    EXPECT_EQ(row.convcodeid, 77u);
}
