#include "core/XmlDocument.h"

#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Walks the elements under parent by FindSiblingFrom and returns their names joined by ','.
std::string Names(const XmlDocument& doc, int parent) {
    std::string out;
    for (int i = doc.FindSiblingFrom(parent, 0, nullptr); i; i = doc.FindSiblingFrom(parent, i, nullptr)) {
        if (!out.empty())
            out += ',';
        out += CStringToUtf8(doc.GetTagName(i));
    }
    return out;
}

std::string TempPath(const char* name) {
    return std::string(::testing::TempDir()) + "xmldoc-" + std::to_string(getpid()) + "-" + name;
}

} // namespace

TEST(XmlDocumentTest, SeveralTopLevelElementsAreAllFoundThoughTheParseFails) {
    XmlDocument doc;
    const CString text = u"<DrawLine id=\"1\"/>\r\n<DrawLine id=\"2\"></DrawLine>\r\n<DrawLine id='3'/>\r\n";
    EXPECT_FALSE(doc.ParseText(text));
    EXPECT_EQ(doc.GetParseError(), u"Root element has sibling");
    std::string ids;
    for (int i = doc.FindSiblingFrom(0, 0, u"DrawLine"); i; i = doc.FindSiblingFrom(0, i, u"DrawLine")) {
        ids += CStringToUtf8(doc.GetTagName(i));
        ids += '/';
    }
    EXPECT_EQ(ids, "DrawLine/DrawLine/DrawLine/");
    // The cursor reads each one's attributes in turn.
    std::string values;
    while (doc.FindElement(u"DrawLine"))
        values += CStringToUtf8(doc.GetAttribute(u"id"));
    EXPECT_EQ(values, "123");
}

TEST(XmlDocumentTest, ErrorTextsAndUnendedElements) {
    struct Case {
        const char16_t* text;
        bool result;
        const char16_t* error;
    } cases[] = {
        {u"<a><b></a>", false, u"End tag 'a' at offset 6 does not match start tag 'b' at offset 3"},
        {u"</x>", false, u"No root element"},
        {u"", false, u"Empty document"},
        {u"<a><b/></a>", true, u""},
        {u"<?xml version=\"1.0\"?><!-- c --><!DOCTYPE a [<!ENTITY x \"y\">]><a><![CDATA[<z>]]></a>", true, u""},
        {u"<a>< 1</a>", false, u"Incorrect tag name character at offset 3"},
        {u"<a><!-x></a>", false, u"Incorrect comment tag at offset 3"},
        {u"<a><!-- open", false, u"Comment at offset 3 unterminated"},
        {u"<r><a b=\"x>", false, u"Element tag at offset 3 unterminated"},
        {u"<a></b></a>", false, u"No start tag for end tag 'b' at offset 3"},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        EXPECT_EQ(doc.ParseText(c.text), c.result) << CStringToUtf8(c.text);
        if (!c.result) {
            EXPECT_EQ(CStringToUtf8(doc.GetParseError()), CStringToUtf8(c.error)) << CStringToUtf8(c.text);
        }
    }

    // <a><b></a>: both indexed, b unended (cut back to its start tag) and a flagged as holding it.
    XmlDocument doc;
    doc.ParseText(u"<a><b><c/></a>");
    ASSERT_TRUE(doc.FindElement(u"a"));
    const int a = doc.GetCurElem();
    EXPECT_EQ(Names(doc, a), "b,c"); // c moved out of the unended b, after it
    const int b = doc.FindSiblingFrom(a, 0, u"b");
    EXPECT_TRUE(doc.Entry(b).nFlags & XMLF_UNENDED);
    EXPECT_EQ(doc.Entry(b).nLength, 3);
    EXPECT_TRUE(doc.Entry(a).nFlags & XMLF_HAS_UNENDED);
    EXPECT_EQ(doc.Entry(doc.FindSiblingFrom(a, 0, u"c")).Level(), 1);
    EXPECT_EQ(doc.Entry(a).nLength, 14);

    // <a><b>: nothing ends; b is closed first (its text is the one recorded), then a, whose child follows it.
    XmlDocument open;
    EXPECT_FALSE(open.ParseText(u"<a><b>"));
    EXPECT_EQ(Names(open, 0), "a,b");
    EXPECT_TRUE(open.Entry(open.FindSiblingFrom(0, 0, u"b")).nFlags & XMLF_UNENDED);
    XmlDocument inner;
    EXPECT_FALSE(inner.ParseText(u"<r><a><b></r>"));
    EXPECT_EQ(inner.GetParseError(), u"End tag 'r' at offset 9 does not match start tag 'b' at offset 6");
}

TEST(XmlDocumentTest, NamesMatchWholeWordsAndTheCursorWalksInOrder) {
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText(u"<TIMEZONE><ServerList/><Server n=\"1\"/><Server n=\"2\"><day/></Server></TIMEZONE>"));
    ASSERT_TRUE(doc.FindElement(u"TIMEZONE"));
    ASSERT_TRUE(doc.EnterElem());
    EXPECT_TRUE(doc.FindElement(u"Server"));
    EXPECT_EQ(doc.GetAttribute(u"n"), u"1"); // ServerList is not Server
    EXPECT_TRUE(doc.FindElement(u"Server="));
    EXPECT_EQ(doc.GetAttribute(u"n="), u"2");
    EXPECT_FALSE(doc.FindElement(u"ServerList")); // only behind the current element
    EXPECT_EQ(doc.GetAttribute(u"n"), u"2");      // a failed search leaves the cursor
    EXPECT_TRUE(doc.FindChildElement(u"day"));
    EXPECT_TRUE(doc.LeaveElem());
    EXPECT_EQ(doc.GetTagName(doc.GetCurElem()), u"TIMEZONE");
    EXPECT_FALSE(doc.LeaveElem());
    EXPECT_EQ(doc.GetAttribute(u"missing"), u"");

    // Names holding U+0000 are compared by length: never equal to a shorter name, never read past it.
    const CString zeroText(std::u16string(u"<AB\0\0C a\0\0=\"1\" a=\"2\"/>", 22));
    XmlDocument zero;
    ASSERT_TRUE(zero.ParseText(zeroText));
    EXPECT_FALSE(zero.FindElement(u"AB"));
    XmlDocument zeroAttr;
    ASSERT_TRUE(zeroAttr.ParseText(zeroText));
    ASSERT_TRUE(zeroAttr.FindElement());
    EXPECT_EQ(zeroAttr.GetAttribute(u"a"), u"2");
}

TEST(XmlDocumentTest, SetAttributeAndAppendElementEditTheTextByteForByte) {
    XmlDocument doc;
    doc.ParseText(u"<r><e/><f x='1' /></r>");
    ASSERT_TRUE(doc.FindElement(u"r") && doc.EnterElem() && doc.FindElement(u"e"));
    ASSERT_TRUE(doc.SetAttribute(u"v", u"a<b"));
    EXPECT_EQ(doc.GetText(), u"<r><e v=\"a&lt;b\"/><f x='1' /></r>");
    ASSERT_TRUE(doc.SetAttribute(u"v", u"c"));
    EXPECT_EQ(doc.GetText(), u"<r><e v=\"c\"/><f x='1' /></r>");
    ASSERT_TRUE(doc.FindElement(u"f"));
    ASSERT_TRUE(doc.SetAttribute(u"y", u"\"q'"));
    EXPECT_EQ(doc.GetText(), u"<r><e v=\"c\"/><f x='1' y=\"&quot;q&apos;\" /></r>");
    EXPECT_EQ(doc.GetAttribute(u"y"), u"\"q'");
    EXPECT_EQ(doc.GetAttribute(u"x"), u"1");
    // The index followed the edits: the document still walks and the lengths add up.
    EXPECT_EQ(doc.Entry(0).nLength, doc.GetText().GetLength());
    ASSERT_TRUE(doc.LeaveElem());
    EXPECT_EQ(doc.Entry(doc.GetCurElem()).nLength, doc.GetText().GetLength());

    XmlDocument built;
    EXPECT_FALSE(built.SetAttribute(u"v", u"1")); // cursor on nothing
    ASSERT_TRUE(built.AppendElement(u"x", u""));
    EXPECT_EQ(built.GetText(), u"<x/>\r\n");
    ASSERT_TRUE(built.AppendElement(u"y", u"1"));
    EXPECT_EQ(built.GetText(), u"<x/>\r\n<y>1</y>\r\n");
    // A child of the empty x: x is rewritten with an end tag around it.
    XmlDocument nested;
    nested.ParseText(u"<x/>");
    ASSERT_TRUE(nested.FindElement(u"x") && nested.EnterElem());
    ASSERT_TRUE(nested.AppendElement(u"c", u"a&b"));
    EXPECT_EQ(nested.GetText(), u"<x>\r\n<c>a&amp;b</c>\r\n</x>");
    ASSERT_TRUE(nested.SetAttribute(u"k", u"v"));
    EXPECT_EQ(nested.GetText(), u"<x>\r\n<c k=\"v\">a&amp;b</c>\r\n</x>");
    // The edited text parses back to the same structure.
    XmlDocument again;
    EXPECT_TRUE(again.ParseText(nested.GetText()));
    ASSERT_TRUE(again.FindElement(u"x") && again.FindChildElement(u"c"));
}

TEST(XmlDocumentTest, CharacterReferences) {
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText(u"<a v='&#65;&#x42;&amp;' w='&#0;' z='&#65' u='&bogus; &lt' />"));
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetAttribute(u"v"), u"AB&");
    EXPECT_EQ(doc.GetAttribute(u"w"), u"&#0;");
    EXPECT_EQ(doc.GetAttribute(u"z"), u"&#65");
    EXPECT_EQ(doc.GetAttribute(u"u"), u"&bogus; &lt");
    EXPECT_EQ(XmlDocument::EncodeText(u"<'&\">"), u"&lt;'&amp;\"&gt;");
    EXPECT_EQ(XmlDocument::EncodeText(u"<'&\">", XML_ENCODE_ATTRIBUTE), u"&lt;&apos;&amp;&quot;&gt;");
}

TEST(XmlDocumentTest, FilesAreUtf8AndKeepCharactersBeyondTheBasicPlane) {
    const std::string path = TempPath("plane.xml");
    const std::string bytes = "<a t=\"\xF0\x9F\x98\x80\xE4\xB8\xAD\"/>";
    std::ofstream(path, std::ios::binary) << bytes;
    CString text, status;
    ASSERT_TRUE(XmlDocument::LoadFileText(CString(path.c_str()), text, status));
    EXPECT_EQ(CStringToUtf8(status), "16 bytes to 12 wide chars");
    EXPECT_EQ(text.GetLength(), 12); // a surrogate pair and one more character in the value
    EXPECT_EQ(text[6], 0xD83D);
    EXPECT_EQ(text[7], 0xDE00);

    const std::string out = TempPath("plane-out.xml");
    ASSERT_TRUE(XmlDocument::SaveFileText(CString(out.c_str()), text, status));
    EXPECT_EQ(CStringToUtf8(status), "12 wide chars to 16 bytes");
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);

    // Invalid sequences become U+FFFD; the byte that broke one is read again.
    const std::pair<std::string, std::u16string> broken[] = {
        {std::string("A\xE4\xB8" "B\xF8" "C"), u"A\uFFFDB\uFFFDC"},  // cut short; never a lead
        {std::string("N\x80\x80="), u"N\uFFFD\uFFFD="},               // continuation bytes as leads
        {std::string("\xC0\x80\xC1\xBF"), u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // overlong forms of U+0000 and '?'
        {std::string("\xE0\x80\xBC"), u"\uFFFD\uFFFD\uFFFD"},            // overlong '<' in three bytes
        {std::string("\xF0\x80\x80\xBC"), u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // and in four
        {std::string("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {std::string("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {std::string("\xC3\xA9\xEF\xBF\xBF"), u"\u00E9\uFFFF"},          // valid edges stay
    };
    for (const auto& [in, want] : broken) {
        std::ofstream(path, std::ios::binary) << in;
        ASSERT_TRUE(XmlDocument::LoadFileText(CString(path.c_str()), text, status));
        EXPECT_EQ(text, CString(want.c_str())) << testing::PrintToString(in);
    }
    // A lone surrogate is written as a question mark.
    ASSERT_TRUE(XmlDocument::SaveFileText(CString(out.c_str()), CString(u"x\xD800"), status));
    std::ifstream in2(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in2), {}), "x?");

    EXPECT_FALSE(XmlDocument::LoadFileText(CString((path + ".missing").c_str()), text, status));
    EXPECT_EQ(status, CString(std::strerror(ENOENT)));
    std::remove(path.c_str());
    std::remove(out.c_str());
}

TEST(XmlDocumentTest, LargeDocumentsGrowTheTableAcrossSegments) {
    std::u16string text = u"<r>";
    for (int i = 0; i < 70000; ++i)
        text += u"<i/>";
    text += u"</r>";
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText(CString(text)));
    EXPECT_EQ(doc.GetEntryCount(), 70002);
    ASSERT_TRUE(doc.FindElement(u"r") && doc.EnterElem());
    int n = 0;
    while (doc.FindElement(u"i"))
        ++n;
    EXPECT_EQ(n, 70000);
}
