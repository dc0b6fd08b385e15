/*
 * Pins down the exact text that the formatting helpers give for volumes, prices and plain numbers,
 * including when a dash replaces a value. It also covers cutting a code at its slash and packing
 * short codes into an integer. Results are compared as UTF-8.
 */
#include <gtest/gtest.h>

#include "core/NumberText.h"
#include "platform/Encoding.h"

namespace {

std::string Text(const CString& s) {
    return CStringToUtf8(s);
}

TEST(NumberText, VolumeTexts) {
    struct Case {
        float v;
        const char* plain;
        // Differs from plain only for -2500, which this form leaves unshortened.
        const char* orDash;
    } cases[] = {
        {1500000.0f, "1.5M", "1.5M"}, {2000.0f, "2K", "2K"},    {999.0f, "999", "999"},
        {-2500.0f, "-2.5K", "-2500"}, {10000.0f, "10K", "10K"}, {1234567.0f, "1.23M", "1.23M"},
        {0.00001f, "0", "0"},
    };
    for (const Case& c : cases) {
        CString out;
        FormatVolumeText(out, c.v);
        EXPECT_EQ(Text(out), c.plain) << c.v;
        // Reuses out, so the call has to replace the earlier text, not append to it.
        FormatVolumeTextOrDash(out, c.v);
        EXPECT_EQ(Text(out), c.orDash) << c.v;
    }
    CString out;
    FormatVolumeText(out, NoValueFloat());
    EXPECT_EQ(Text(out), "---");
    FormatVolumeTextOrDash(out, NoValueFloat());
    EXPECT_EQ(Text(out), "---");
}

TEST(NumberText, ZeroAndDashForms) {
    EXPECT_EQ(Text(FormatFloatOrZero(4, 0.00004)), "0.00"); // always two decimals for zero
    EXPECT_EQ(Text(FormatFloatOrZero(2, 1.005)), "1.01");   // the offset of 10^-(n+2) lifts the half
    EXPECT_EQ(Text(FormatFloatOrZero(0, 12.4)), "12");
    CString out;
    // With the flag false, 0.001 shows as zero at two decimals and becomes the dash; with it true,
    // zero is written out.
    FormatDoubleOrDash(false, out, 2, 0.001);
    EXPECT_EQ(Text(out), "---");
    FormatDoubleOrDash(true, out, 2, 0.0);
    EXPECT_EQ(Text(out), "0.00");
    FormatDoubleOrZero(out, 50, 1.5); // digits beyond 10 are clamped
    // One digit, the point and ten decimals make 12.
    EXPECT_EQ(Text(out).size(), 12u);
}

TEST(NumberText, PriceTexts) {
    CString out;
    // A missing value gives the dash even with the flag true, which only lets a zero price
    // through.
    FormatPriceText(out, 2, NoValueFloat(), true);
    EXPECT_EQ(Text(out), "---");
    FormatPriceText(out, 2, 0.000001f, false);
    EXPECT_EQ(Text(out), "---");
    FormatPriceText(out, 2, 0.0f, true);
    EXPECT_EQ(Text(out), "0.00");
    FormatPriceText(out, 3, 1900.5f, false);
    EXPECT_EQ(Text(out), "1900.500");
}

TEST(NumberText, CodeTextsAndShortCodes) {
    EXPECT_EQ(Text(TextAfterSlash(u"FX/EURUSD")), "EURUSD");
    EXPECT_EQ(Text(TextAfterSlash(u"A/B/C")), "B/C"); // the first '/' separates
    EXPECT_EQ(Text(TextAfterSlash(u"XAUUSD")), "XAUUSD");
    EXPECT_EQ(TextAfterSlashA("SH/600000"), "600000");

    // The first character sits in the lowest byte: 'A' is 0x41 and 'B' is 0x42, shifted up by 8.
    EXPECT_EQ(PackShortCode("AB"), 0x4241u);
    // Only four characters fit, so the rest is dropped.
    EXPECT_EQ(PackShortCode("XAUUSD"), PackShortCode("XAUU"));
    for (const char* code : {"A", "AB", "ABC", "ABCD", "121"})
        EXPECT_EQ(UnpackShortCode(PackShortCode(code)), code);
    EXPECT_EQ(UnpackShortCode(0), "");
}

} // namespace
