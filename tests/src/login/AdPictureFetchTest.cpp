/*
 * Runs a table of hand-built list replies through ParseAdList and compares its verdict with the
 * one each row expects. Ad builds one entry, Reply wraps it in an accepted envelope, and rows
 * about a bad envelope spell out their raw text instead. No request is sent; the addresses are
 * only text to parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "login/AdPictureFetch.h"
#include "platform/Encoding.h"
#include "support/DeepJson.h"

namespace {

std::string Reply(const std::string& ad) {
    return R"({"code":"AMS_OK","ads":[)" + ad + "]}";
}

// Arguments are pasted in unescaped, so a quote or backslash in an address would break the JSON
// and the row would be refused for the wrong reason.
std::string Ad(const std::string& picture, const std::string& link = "http://127.0.0.1:1/web/demo/regdemo",
               int position = 1000) {
    return R"({"position":)" + std::to_string(position) + R"(,"text":"注册模拟账户","link":")" + link +
           R"(","picture":")" + picture + R"("})";
}

} // namespace

// The list reply gives the store an entry only when its addresses are safe to fetch, name a local file and open.
TEST(AdPictureFetchTest, TheEntryOfThePositionIsTakenOnlyWithSafeAddresses) {
    // The oversized row appends 70000 spaces to an otherwise acceptable reply; JSON allows
    // trailing whitespace, so only the length can get it refused.
    const struct {
        const char* what;
        std::string reply;
        bool taken;
    } cases[] = {
        {"a picture and a page", Reply(Ad("http://127.0.0.1:1/ams/ads/1000.bmp")), true},
        {"an https picture in capitals", Reply(Ad("https://ads.example/a/1000.PNG")), true},
        {"no link", Reply(Ad("http://h/1000.gif", "")), true},
        {"another position only", Reply(Ad("http://h/1000.png", "http://h/", 101)), false},
        {"a picture with a query", Reply(Ad("http://h/1000.png?x=1")), false},
        {"a point only in the folder", Reply(Ad("http://h/a.png/evil")), false},
        {"a program", Reply(Ad("http://h/1000.exe")), false},
        {"a local picture", Reply(Ad("file:///etc/1000.png")), false},
        {"a local link", Reply(Ad("http://h/1000.png", "file:///bin/sh")), false},
        {"a refusal", R"({"code":"AMS_NOT_FOUND_USER","ads":[]})", false},
        {"a code that is an object", R"({"code":{"AMS_OK":1},"ads":[]})", false},
        {"a code that is a list", R"({"code":["AMS_OK"],"ads":[]})", false},
        {"not JSON", "<html>Service unavailable</html>", false},
        {"nested 1,000 deep", DeepJson(), false},
        {"oversized", Reply(Ad("http://h/1000.png")) + std::string(70000, ' '), false},
    };
    for (const auto& c : cases) {
        // A fresh entry per row keeps text from an earlier accepted reply from satisfying the
        // checks below.
        AdEntry entry;
        EXPECT_EQ(ParseAdList(c.reply, kLoginAdPosition, entry), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(CStringToUtf8(entry.strText), "注册模拟账户") << c.what;
            EXPECT_FALSE(entry.strPicture.IsEmpty()) << c.what;
        }
    }
}
