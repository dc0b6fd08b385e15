/*
 * Checks text conversions between hex, Base64, UTF-8, UTF-16 and code page 936, plus the CRC-32,
 * by comparing fixed inputs with literal results. Each test stands alone and calls free functions,
 * so no state passes between them. Zero bytes, null pointers and impossible counts get cases of
 * their own, because the functions differ there: some stop at a zero byte, some return an empty
 * result, and some refuse and leave the output as it was.
 */
#include "core/TextConvert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

TEST(TextConvertTest, HexToBytesReadsUpperCasePairs) {
    struct Case {
        const char16_t* hex;
        std::string bytes;
    };
    // The s suffix takes the length from the literal, so the zero byte that ends the result for
    // FF00 counts. A plain char pointer would stop in front of it and compare one byte short.
    const Case cases[] = {
        {u"", ""s},       {u"ABC", ""s}, // odd length
        {u"0A", "\x0A"s}, {u"FF00", "\xFF\x00"s}, {u"0123456789ABCDEF", "\x01\x23\x45\x67\x89\xAB\xCD\xEF"s},
        {u"0a", "\x31"s}, // lower case is not a hex digit here: '0'*16 + ('a' - 48) = 0x31
        {u"G0", "\x70"s}, // (71 - 48) * 16 modulo 256
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexToBytes(CString(c.hex)), c.bytes) << CStringToUtf8(CString(c.hex));
}

TEST(TextConvertTest, Crc32IsTheZlibChecksum) {
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(Crc32(nullptr, 5), 0u);
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32(fox.data(), fox.size()), 0x414FA339u);
    // Four zero bytes still give a checksum other than 0, because this CRC starts from a register
    // of all ones. A version starting from 0 would return 0 here.
    const unsigned char zeros[4] = {0, 0, 0, 0};
    EXPECT_EQ(Crc32(zeros, sizeof(zeros)), 0x2144DF1Cu);
}

TEST(TextConvertTest, Base64EncodeWritesPaddedTextWithoutTerminator) {
    struct Case {
        std::string data;
        std::u16string text;
    };
    const Case cases[] = {
        {""s, u""},
        {"f"s, u"Zg=="},
        {"fo"s, u"Zm8="},
        {"foo"s, u"Zm9v"},
        {"foob"s, u"Zm9vYg=="},
        {"foobar"s, u"Zm9vYmFy"},
        {"\xFF\xFE\xFD"s, u"//79"},
        {"\x00\x00"s, u"AAA="},
    };
    for (const Case& c : cases) {
        const int nCount = static_cast<int>(c.data.size());
        // The four spare '#' characters give the check below something to read even when the text
        // is empty. For "f" the buffer holds 8 characters, 4 are written, and out[4] must still be
        // '#'; a terminator would have replaced it.
        std::vector<char16_t> out(c.text.size() + 4, u'#');
        const int nWritten = Base64Encode(c.data.data(), nCount, out.data());
        EXPECT_EQ(nWritten, static_cast<int>(c.text.size())) << c.data;
        EXPECT_EQ(Base64Encode(c.data.data(), nCount, nullptr), nWritten) << "length query of " << c.data;
        EXPECT_EQ(std::u16string(out.data(), c.text.size()), c.text) << c.data;
        EXPECT_EQ(out[c.text.size()], u'#') << "nothing written past the encoding of " << c.data;
    }
}

TEST(TextConvertTest, Base64EncodeRefusesNullDataAndNegativeCounts) {
    char16_t out[8] = {u'#', u'#'};
    EXPECT_EQ(Base64Encode(nullptr, 3, out), -1);
    EXPECT_EQ(Base64Encode(nullptr, 0, nullptr), -1);
    EXPECT_EQ(Base64Encode("abc", -1, out), -1);
    EXPECT_EQ(out[0], u'#');
    // A count whose encoded length an int cannot hold is refused rather than reported wrong.
    EXPECT_EQ(Base64Encode("abc", 2147483647, nullptr), -1);
}

TEST(TextConvertTest, Utf8ToWStringStopsAtTheFirstZero) {
    EXPECT_EQ(Utf8ToWString("abc\xE4\xB8\xAD\xE6\x96\x87"), u"abc中文");
    EXPECT_EQ(Utf8ToWString("ab\0cd"), u"ab");
    EXPECT_EQ(Utf8ToWString(""), u"");
    EXPECT_EQ(Utf8ToWString(nullptr), u"");
}

TEST(TextConvertTest, Utf8ToAnsiConvertsTheGivenBytesToCodePage936) {
    // The old content shows that a successful call replaces the string instead of appending to it.
    std::string ansi = "old";
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87 ok"; // 中文 ok
    EXPECT_TRUE(Utf8ToAnsi(utf8.data(), static_cast<int>(utf8.size()), ansi));
    EXPECT_EQ(ansi, "\xD6\xD0\xCE\xC4 ok");

    EXPECT_TRUE(Utf8ToAnsi(utf8.data(), 3, ansi)); // only the bytes counted
    EXPECT_EQ(ansi, "\xD6\xD0");

    const std::string zero = "ab\0cd"s;
    EXPECT_TRUE(Utf8ToAnsi(zero.data(), static_cast<int>(zero.size()), ansi));
    EXPECT_EQ(ansi, "ab"); // up to the first zero byte

    // A refused call must leave the caller's string alone, so the value set here has to outlast
    // all three failures.
    ansi = "kept";
    EXPECT_FALSE(Utf8ToAnsi(utf8.data(), 0, ansi));
    EXPECT_FALSE(Utf8ToAnsi(utf8.data(), -2, ansi));
    EXPECT_FALSE(Utf8ToAnsi(nullptr, 4, ansi));
    EXPECT_EQ(ansi, "kept");
}

TEST(TextConvertTest, AnsiTextEndsAtTheFirstZeroByte) {
    EXPECT_EQ(AnsiToCString("ab\0cd"s), CString(u"ab"));
    EXPECT_EQ(AnsiToCString("\xD6\xD0\xCE\xC4\0\0\0"s), CString(u"中文")); // zero padding of a cipher block
    EXPECT_EQ(AnsiToCString(""s), CString());
    // The rest of the array is filled with zeros, so the pointer overload finds its end right
    // after the two bytes.
    const char szBuffer[8] = "\xD6\xD0";
    EXPECT_EQ(AnsiToCString(szBuffer), CString(u"中"));
    EXPECT_EQ(AnsiToCString(static_cast<const char*>(nullptr)), CString());

    EXPECT_EQ(CStringToAnsi(CString(u"中文 ok")), "\xD6\xD0\xCE\xC4 ok");
    EXPECT_EQ(CStringToAnsi(CString()), "");
}
