// The trade windows' texts that are shown cut by character counts, in each language's table: every cut falls between
// words and leaves out nothing but blanks; the texts the ticket's buttons show exist in every table; and the stop-level
// dialog's success heading is each language's own.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "src/trading/SessionTestSupport.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/TicketTexts.h"

namespace {

CString WithoutBlanks(const CString& text) {
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != u' ')
            out += text[i];
    return out;
}

bool IsLetter(char16_t c) {
    return c < 128 && std::isalnum(static_cast<int>(c));
}

// Whether cutting the text after n characters splits a word of letters (a cut inside a Chinese text can only be
// read by eye: the pictures show it).
bool SplitsAWord(const CString& text, int n) {
    return n > 0 && n < text.GetLength() && IsLetter(text[n - 1]) && IsLetter(text[n]);
}

class TicketTextsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { UseProgramTexts(GetParam()); }
    void TearDown() override { UseProgramTexts(0); }
};

} // namespace

TEST_P(TicketTextsTest, TimeOutNoticeLinesKeepEveryWordWhole) {
    const std::vector<CString> lines = TimeoutHintLines();
    ASSERT_EQ(lines.size(), 7u);
    CString shown;
    for (const CString& line : lines) {
        EXPECT_FALSE(line.IsEmpty());
        shown += line;
    }
    CString whole;
    for (UINT id : {62144u, 62147u, 62150u, 62153u, 62500u, 62503u})
        whole += TicketText(id);
    // Nothing is left out and nothing shown twice, blanks apart.
    EXPECT_EQ(WithoutBlanks(shown), WithoutBlanks(whole)) << CStringToUtf8(shown);
    const struct {
        UINT id;
        int head, tail; // characters shown from the start and from the end
    } cuts[] = {{62144, 5, 9}, {62500, 20, 8}, {62503, 12, 6}};
    for (const auto& cut : cuts) {
        const CString text = TicketText(cut.id);
        SCOPED_TRACE(CStringToUtf8(text));
        EXPECT_FALSE(SplitsAWord(text, cut.head));
        EXPECT_FALSE(SplitsAWord(text, text.GetLength() - cut.tail));
        // The pieces neither overlap nor leave more than blanks between them.
        ASSERT_LE(cut.head + cut.tail, text.GetLength());
        EXPECT_TRUE(WithoutBlanks(text.Mid(cut.head, text.GetLength() - cut.head - cut.tail)).IsEmpty());
    }
}

// The modification's caption takes the first four characters of text 46201, its result button the first two of
// text 61533 and the one-click pop-up's caption the first four of text 46243.
TEST_P(TicketTextsTest, CaptionCutsEndOnAWordAndTheButtonTextsExist) {
    const struct {
        UINT id;
        int shown;
    } cuts[] = {{46201, 4}, {61533, 2}, {46243, 4}};
    for (const auto& cut : cuts)
        EXPECT_FALSE(SplitsAWord(TicketText(cut.id), cut.shown)) << CStringToUtf8(TicketText(cut.id));
    for (UINT id : {23711u, 23714u, 61533u, 61539u, 61542u, 61545u, 7072u, 43141u})
        EXPECT_FALSE(TicketText(id).IsEmpty()) << id;
}

// The failure pages' way back (the close and stop windows) is named in the interface's language: English read 返回.
TEST_P(TicketTextsTest, TheFailurePagesBackButtonSpeaksTheLanguage) {
    EXPECT_EQ(TicketText(TEXT_BACK_BUTTON), GetParam() == 2 ? CString(u"Back") : CString(u"返回"));
}

// The stop-level dialog's success heading is a whole text of each language, never a cut of the failure text.
TEST_P(TicketTextsTest, StopLevelSuccessHeadingIsItsLanguagesOwnText) {
    const char* const headings[] = {"止损止盈设置成功", "止損止盈設定成功", "Stop levels set"};
    EXPECT_EQ(CStringToUtf8(CDlgSettingStopLoseWin::SuccessHeading()), headings[GetParam()]);
}

// The words a trader read wrong, in each language: the new order's caption names the ticket and nothing before it,
// the question before a cancel names the order by its number and product, the platform's reason for a system cancel
// stands in brackets after what the system did, and another login of the account is told in a line short enough for
// the login window's status line.
TEST_P(TicketTextsTest, TheWordsOfTheCaptionTheCancelAndTheReasonsReadWhole) {
    const struct {
        const char* caption;
        const char* question; // for order 9 of the product 黄金
        const char* reason;
        const char* elsewhere;
    } words[] = {
        {"新订单", "确定要撤销挂单 #9（黄金）吗？", "（当日订单到期）", "您的账户已在别处登录，请重新登录"},
        {"新訂單", "確定要撤銷掛單 #9（黄金）嗎？", "（當日訂單到期）", "您的帳戶已在別處登入，請重新登入"},
        {"New Order", "Cancel pending order #9 (黄金)?", "(day order expired)",
         "Logged in elsewhere. Please log in again"},
    };
    const auto& w = words[GetParam()];
    EXPECT_EQ(CStringToUtf8(TicketText(46207)), w.caption);
    CString question;
    question.Format(TicketText(30999), u"9", u"黄金");
    EXPECT_EQ(CStringToUtf8(question), w.question);
    EXPECT_EQ(CStringToUtf8(TicketText(64938)), w.reason);
    EXPECT_EQ(CStringToUtf8(TicketText(26012)), w.elsewhere);
}

INSTANTIATE_TEST_SUITE_P(Languages, TicketTextsTest, ::testing::Values(0, 1, 2));
