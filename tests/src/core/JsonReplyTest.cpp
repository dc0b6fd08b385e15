// The one reader of the servers' JSON replies: an object is read, anything else (including the texts the library
// throws on) is refused without leaving a half-read value behind.

#include <gtest/gtest.h>

#include <string>

#include "core/JsonReply.h"
#include "support/DeepJson.h"

TEST(JsonReplyTest, OnlyAnObjectIsReadAndEveryOtherTextIsRefused) {
    const struct {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"an object", R"({"code":"OK","n":1})", true},
        {"nested 900 deep", DeepJson(900), true},
        {"nested 1,000 deep", DeepJson(1000), false},
        {"nested 100,000 deep", DeepJson(100000), false},
        {"an array", "[1,2]", false},
        {"a number", "12", false},
        {"not JSON", "<html>Service unavailable</html>", false},
        {"cut short", R"({"code":)", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        Json::Value root(Json::arrayValue);
        EXPECT_EQ(ParseJsonObject(c.text, root, u"test reply"), c.read) << c.what;
        EXPECT_EQ(root.isObject(), c.read) << c.what;
        if (!c.read) {
            EXPECT_TRUE(root.isNull()) << c.what;
        }
    }
}
