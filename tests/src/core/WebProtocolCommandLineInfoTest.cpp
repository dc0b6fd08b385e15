#include "core/WebProtocolCommandLineInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProgramFolderFixture.h"
#include "core/Cipher.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"

namespace {

// The parse with the shipped cipher keys in the program folder and the log in a file of the test's own.
class WebProtocolCommandLineInfoTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        CopyShipped("config/cipher.ini");
        const std::filesystem::path dir = std::filesystem::path(TESSERA_TEST_OUTPUT_DIR) / "urlscheme";
        std::filesystem::create_directories(dir);
        m_log = dir / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt");
        // A file left by an earlier run would otherwise mix its lines into what Log() returns.
        std::filesystem::remove(m_log);
        // The log path and level are globals of the whole process, so both are kept here and put
        // back in TearDown.
        m_savedPath = g_strLogPath;
        m_nSavedLevel = g_nLogLevel;
        g_strLogPath = Utf8ToCString(m_log.string());
        g_nLogLevel = 1;
    }
    void TearDown() override {
        g_strLogPath = m_savedPath;
        g_nLogLevel = m_nSavedLevel;
        ProgramFolderFixture::TearDown();
    }

    // A missing file gives an empty string, in which no secret would be found either. The log test
    // therefore also looks for lines that must be there.
    std::string Log() const {
        std::ifstream in(m_log, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Uses the same key as the parser and gets it by way of cipher.ini, so it can only be called
    // once SetUp has copied that file.
    static CString Encrypt(const char* pszQuery) {
        AesContext ctx;
        ctx.m_strKey = GetCipherKey(CipherKeyId::AesKey1);
        return CString(AesEncryptToHex(ctx, pszQuery).c_str());
    }

    std::filesystem::path m_log;
    CString m_savedPath;
    int m_nSavedLevel = 0;
};

// The values of one record after a parse. When nothing is found, the language stays zh_CN, the
// account type stays real, and the other texts are empty.
struct Expected {
    const char16_t* pszLogin;
    const char16_t* pszPwd;
    const char16_t* pszLang;
    const char16_t* pszAccountType;
    const char16_t* pszToken;
    int bRgsLogin;
};

// The parameter is added to each message because the cases run in a loop, and a bare mismatch
// would not tell which one failed.
void ExpectRecord(const CWebProtocolCommandLineInfo& info, const Expected& e, const CString& strParam) {
    const std::string strWhere = CStringToUtf8(strParam);
    EXPECT_EQ(info.m_strLoginName, e.pszLogin) << strWhere;
    EXPECT_EQ(info.m_strPwd, e.pszPwd) << strWhere;
    EXPECT_EQ(info.m_strLang, e.pszLang) << strWhere;
    EXPECT_EQ(info.m_strAccountType, e.pszAccountType) << strWhere;
    EXPECT_EQ(info.m_strToken, e.pszToken) << strWhere;
    EXPECT_EQ(info.bRgsLogin, e.bRgsLogin) << strWhere;
}

} // namespace

TEST_F(WebProtocolCommandLineInfoTest, PlainQueriesFillTheRecord) {
    struct Case {
        const char16_t* pszParam;
        Expected expected;
    };
    // bRgsLogin becomes 1 only when both a name and a password were found; either of them alone
    // leaves it at 0. Unknown keys such as foo are passed over, and extra slashes and question
    // marks before the first item do no harm.
    const Case cases[] = {
        {u"qdzep4://rgs//??login_name=alice&pwd=s3cret", {u"alice", u"s3cret", u"zh_CN", u"real", u"", 1}},
        {u"qdzep4://rgs?foo=1&lang=en_US&login_name=bob&pwd=pw", {u"bob", u"pw", u"en_US", u"real", u"", 1}},
        {u"qdzep4://rgs?login_name=bob&other=x&pwd=pw&account_type=demo&token=t1",
         {u"bob", u"pw", u"zh_CN", u"demo", u"t1", 1}},
        // An empty item ends the examination: the password is never reached.
        {u"qdzep4://rgs?login_name=bob&&pwd=pw", {u"bob", u"", u"zh_CN", u"real", u"", 0}},
        // A later item of the same key wins; keys are case-sensitive and must start the item.
        {u"qdzep4://rgs?login_name=a&login_name=b&PWD=x&xpwd=y", {u"b", u"", u"zh_CN", u"real", u"", 0}},
        // Only a password.
        {u"qdzep4://rgs?pwd=pw&lang=en_US", {u"", u"pw", u"en_US", u"real", u"", 0}},
        // Values stand as they are: no percent-decoding.
        {u"qdzep4://rgs?login_name=a%40b&pwd=p%26", {u"a%40b", u"p%26", u"zh_CN", u"real", u"", 1}},
    };
    for (const Case& c : cases) {
        // A new object for each case, since fields filled by one parse would show up in the next.
        CWebProtocolCommandLineInfo info;
        info.ParseParam(c.pszParam, FALSE, TRUE);
        ExpectRecord(info, c.expected, c.pszParam);
    }
}

TEST_F(WebProtocolCommandLineInfoTest, ParametersOfOtherFormsLeaveTheRecordAlone) {
    // The scheme has to be in lower case and the part after it has to be rgs. Anything else, even
    // with a complete name and password, leaves the defaults.
    for (const char16_t* pszParam :
         {u"QDZEP4://rgs?login_name=a&pwd=b", u"qdzep4://xyz?login_name=a&pwd=b", u"--d", u""}) {
        CWebProtocolCommandLineInfo info;
        info.ParseParam(pszParam, FALSE, TRUE);
        ExpectRecord(info, {u"", u"", u"zh_CN", u"real", u"", 0}, pszParam);
    }
    CWebProtocolCommandLineInfo info;
    info.ParseParam(nullptr, FALSE, TRUE);
    EXPECT_EQ(info.bRgsLogin, 0);
}

TEST_F(WebProtocolCommandLineInfoTest, EncryptedQueriesAreDecryptedWithTheFirstAesKey) {
    // "&amp;" in the plaintext stands for "&"; the plaintext's length is not a multiple of 16, so the
    // ciphertext carries padding that must not end up in the last value.
    const CString strCipher = Encrypt("login_name=carol&amp;pwd=p@ss&lang=zh_TW&account_type=demo&token=tk");
    const CString strParam = CString(u"qdzep4://rgs/?") + strCipher;
    CWebProtocolCommandLineInfo info;
    info.ParseParam(strParam, FALSE, TRUE);
    ExpectRecord(info, {u"carol", u"p@ss", u"zh_TW", u"demo", u"tk", 1}, strParam);

    // A lone plain item has no "&", so it is taken as ciphertext, which it is not.
    CWebProtocolCommandLineInfo single;
    single.ParseParam(u"qdzep4://rgs/?login_name=a", FALSE, TRUE);
    ExpectRecord(single, {u"", u"", u"zh_CN", u"real", u"", 0}, u"single");

    // Ciphertext whose plaintext has a single item yields no items either.
    CWebProtocolCommandLineInfo one;
    one.ParseParam(CString(u"qdzep4://rgs?") + Encrypt("login_name=a"), FALSE, TRUE);
    EXPECT_EQ(one.m_strLoginName, u"");
    EXPECT_EQ(one.bRgsLogin, 0);

    // Tampered ciphertext (bad padding) gives nothing.
    CString strBroken = strCipher;
    // Changes the last digit to one that is sure to differ and is still a hex digit, so the length
    // and the form stay valid and only the decryption can fail.
    strBroken.SetAt(strBroken.GetLength() - 1, strBroken[strBroken.GetLength() - 1] == u'0' ? u'1' : u'0');
    CWebProtocolCommandLineInfo broken;
    broken.ParseParam(CString(u"qdzep4://rgs?") + strBroken, FALSE, TRUE);
    EXPECT_EQ(broken.bRgsLogin, 0);
    EXPECT_EQ(broken.m_strPwd, u"");
}

TEST_F(WebProtocolCommandLineInfoTest, TheLogNeverShowsThePasswordTokenOrCiphertext) {
    const CString strCipher = Encrypt("login_name=carol&pwd=CipherPw1&token=CipherTok1");
    CWebProtocolCommandLineInfo encrypted;
    // The two parses pass opposite flag values, so the "flag=0,last=1" looked for below can only
    // come from the plain one.
    encrypted.ParseParam(CString(u"qdzep4://rgs?") + strCipher, TRUE, FALSE);
    CWebProtocolCommandLineInfo plain;
    plain.ParseParam(u"qdzep4://rgs?login_name=dave&pwd=PlainPw2&token=PlainTok2", FALSE, TRUE);
    // Makes sure the password really was decrypted. Otherwise its absence from the log would prove
    // nothing.
    ASSERT_EQ(encrypted.m_strPwd, u"CipherPw1");

    const std::string strLog = Log();
    // The ciphertext counts as a secret too, because whoever holds the key can get the password
    // back from it.
    for (const std::string& secret : {std::string("CipherPw1"), std::string("CipherTok1"), std::string("PlainPw2"),
                                      std::string("PlainTok2"), CStringToUtf8(strCipher)})
        EXPECT_EQ(strLog.find(secret), std::string::npos) << secret;
    EXPECT_NE(strLog.find("ParseParam...param=qdzep4://rgs?login_name=dave&pwd=***&token=***,flag=0,last=1"),
              std::string::npos)
        << strLog;
    // The decrypted text is logged as well, so the masking has to be applied again after
    // decryption and not only to the parameter as it came in.
    EXPECT_NE(strLog.find("after decrypt dst=login_name=carol&pwd=***&token=***"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("ParseParam... bRgsLogin"), std::string::npos);
}

TEST(MaskSchemeSecretsTest, MasksOnlyPasswordAndTokenValues) {
    // Keys are matched here without regard to case, unlike in the parser: PWD is ignored as a
    // login item, but its value is still hidden. The whole key has to match, so xpwd keeps its
    // value, and an empty value gets no asterisks.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"login_name=a&pwd=b&lang=c", u"login_name=a&pwd=***&lang=c"},
        {u"qdzep4://rgs?PWD=x&Token=y", u"qdzep4://rgs?PWD=***&Token=***"},
        {u"xpwd=keep&pwd=", u"xpwd=keep&pwd="},
        {u"plain text", u"plain text"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MaskSchemeSecrets(in), out) << CStringToUtf8(in);
}

TEST(IsNumericTextTest, AcceptsDigitsWithAtMostOnePoint) {
    // At least one digit is needed, which rules out "." and the empty text. The point may stand
    // first or last, but signs, spaces and commas are refused.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"1.25", true}, {u"3", true},       {u".5", true},     {u"5.", true},    {u"", false},
        {u".", false},   {u"...", false},    {u"1.2.3", false}, {u"1,25", false}, {u"-3", false},
        {u" 1", false},  {u"\u0661", false}, // an Arabic-Indic digit is no ASCII digit
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsNumericText(text), expected) << CStringToUtf8(text);
}

TEST_F(WebProtocolCommandLineInfoTest, TheShellCommandStaysTheNewDocumentCommand) {
    CWebProtocolCommandLineInfo info;
    // Calling through the base reference shows that the override is reached by virtual dispatch,
    // as it is when a framework knows only the base type.
    CCommandLineInfo& base = info;
    base.ParseParam(u"qdzep4://rgs?login_name=a&pwd=b", FALSE, TRUE);
    EXPECT_EQ(info.bRgsLogin, 1);
    // The link must not be taken for a document to open, so the command stays FileNew and the file
    // name stays empty.
    EXPECT_EQ(base.m_nShellCommand, CCommandLineInfo::FileNew);
    EXPECT_TRUE(base.m_strFileName.IsEmpty());
}
