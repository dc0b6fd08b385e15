// The drawn-object files: the bytes written, what reading gives back, damaged files, the paths of the three
// chart kinds, and the layer's load and save around them.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "charts/drawing/DrawLineFile.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "platform/Encoding.h"
#include "src/charts/drawing/DrawLayerRig.h"
#include "src/core/ProgramFolderFixture.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or can't be opened gives an empty string rather than an error. Binary
// mode keeps the "\r\n" line ends as they are on disk, which the byte comparisons depend on.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The string is written by its length, so zero bytes inside it
// reach the disk too; the binary case in RefusedAndMissingFiles needs that.
void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A folder of its own under the test output.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(TESSERA_TEST_OUTPUT_DIR) / "drawing-files" / name;
    // Clears what an earlier run left, so a stale "1.xml" or "pane.xml.bad" can't satisfy a check.
    // Two tests must not use the same name, or one would wipe the other's folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The values here and the literal kTextLine describe the same object: change one and the other
// must follow. m_end keeps its defaults, which the file shows as zeros.
std::unique_ptr<CDrawLineObject> Text() {
    auto o = std::make_unique<CDrawLineObject>();
    o->m_nToolType = 22;
    // Holds the five characters that XML has named entities for, so kTextLine shows an escape for
    // each of them.
    o->m_strText = u"a&b<c>d'e\"f";
    o->m_font.lfHeight = -12;
    o->m_font.lfWeight = 400;
    o->m_font.lfCharSet = 134;
    // The array includes its terminating zero, so the copy below moves 16 units: the 15 characters
    // of the name and the end mark.
    const char16_t face[] = u"Microsoft YaHei";
    std::copy(std::begin(face), std::end(face), o->m_font.lfFaceName);
    o->m_clr2 = RGB(255, 0, 0);
    o->m_begin = DrawLineAnchor{1700000300u, 0.0, 3245.5f};
    return o;
}

// Tool type, text, font and colour stay at the object's defaults, so kSegmentLine also pins those:
// type 0, an empty text, a font of zeros and the colour FF00FF. The prices are exact in binary, so
// their six decimals print without rounding noise.
std::unique_ptr<CDrawLineObject> Segment() {
    auto o = std::make_unique<CDrawLineObject>();
    o->m_begin = DrawLineAnchor{1700000000u, 0.0, 100.25f};
    o->m_end = DrawLineAnchor{1700000600u, -2.0, 99.0f};
    return o;
}

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// The font attribute is thirteen numbers followed by the face name: height comes first (-12),
// weight fifth (400), character set ninth (134). The order of the attributes counts as well, since
// the file is compared byte by byte.
constexpr char kTextLine[] =
    "<DrawLine type=\"22\" text=\"a&amp;b&lt;c&gt;d&apos;e&quot;f\" "
    "font=\"-12,0,0,0,400,0,0,0,134,0,0,0,0,Microsoft YaHei\" color=\"FF0000\" begin_time=\"1700000300\" "
    "begin_offset=\"0.000000\" begin_price=\"3245.500000\" end_time=\"0\" end_offset=\"0.000000\" "
    "end_price=\"0.000000\"/>\r\n";
// With an empty face name the font list still ends in its comma, after the thirteenth number.
constexpr char kSegmentLine[] =
    "<DrawLine type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"FF00FF\" begin_time=\"1700000000\" "
    "begin_offset=\"0.000000\" begin_price=\"100.250000\" end_time=\"1700000600\" end_offset=\"-2.000000\" "
    "end_price=\"99.000000\"/>\r\n";

} // namespace

// The bytes of a file, and the same objects read back; '.' whatever the process's locale.
TEST(DrawLineFile, ByteExactRoundTrip) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied into a string because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    // Where the second locale isn't installed, setlocale fails and leaves the current one in
    // force, so that pass simply repeats the first.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, locale); // a decimal comma where the locale is installed
        SCOPED_TRACE(locale);
        std::vector<std::unique_ptr<CDrawLineObject>> objects;
        objects.push_back(Text());
        objects.push_back(Segment());
        const fs::path file = Scratch("roundtrip") / "1.xml";
        ASSERT_TRUE(WriteDrawLineFile(CString(file.u16string()), FormatDrawLines(objects)));
        EXPECT_EQ(Bytes(file), std::string(kDeclaration) + kTextLine + kSegmentLine);
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

        std::vector<std::unique_ptr<CDrawLineObject>> back;
        DrawLineReadReport report;
        ASSERT_TRUE(ReadDrawLineFile(CString(file.u16string()), back, report));
        EXPECT_EQ(report.nErrors, 0) << CStringToUtf8(report.strFirst);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0]->m_strText, objects[0]->m_strText);
        EXPECT_EQ(CString(back[0]->m_font.lfFaceName), CString(u"Microsoft YaHei"));
        EXPECT_EQ(back[0]->m_font.lfHeight, -12);
        EXPECT_EQ(back[0]->m_clr2, RGB(255, 0, 0));
        // Pins the byte order: a COLORREF keeps red in its low byte, so the "FF0000" of the file,
        // written red first, must come back as 0x0000FF.
        EXPECT_EQ(back[0]->m_clr2, 0x0000FFu);
        EXPECT_FLOAT_EQ(back[0]->m_begin.fPrice, 3245.5f);
        EXPECT_EQ(back[1]->m_end.dwTime, 1700000600u);
        EXPECT_EQ(back[1]->m_end.dOffset, -2.0);
        EXPECT_FLOAT_EQ(back[1]->m_begin.fPrice, 100.25f);
        // Formatting what was read must give the same text again, which covers the written
        // attributes that have no check of their own above.
        EXPECT_EQ(FormatDrawLines(back), FormatDrawLines(objects));
    }
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(CStringToUtf8(FormatDrawLines({})), kDeclaration);
}

// Damaged files: what is kept, and that each is reported.
TEST(DrawLineFile, DamagedFiles) {
    const std::string good = std::string(kSegmentLine);
    struct Case {
        const char* name;
        std::string text;
        int objects;
        // Compared with nErrors > 0, so a case states whether anything was reported, not how many
        // errors there were.
        bool reported;
        // Run on the first object read; nullptr where the object count and the report say enough.
        std::function<void(const CDrawLineObject&)> check;
    };
    // Builds a lone element without the XML declaration. The type 99 case is built this way and
    // expects no report, so a missing declaration doesn't count as damage.
    auto line = [](const std::string& attrs) { return "<DrawLine " + attrs + "/>\r\n"; };
    const std::string anchors =
        "begin_time=\"1700000000\" begin_offset=\"0\" begin_price=\"1\" end_time=\"1700000000\" "
        "end_offset=\"0\" end_price=\"1\"";
    const std::string rest = " text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"00FF00\" " + anchors;
    std::string many = kDeclaration;
    // One element more than the limit: the first kMaxDrawLines are kept, and the surplus one must
    // cause a report.
    for (int i = 0; i < kMaxDrawLines + 1; ++i)
        many += good;
    // A bad attribute costs its own value, not the object: these cases still expect one object,
    // with a default in place of what could not be used. For instance a character set of 300
    // doesn't fit a byte and must read as 0, not as the 44 that plain truncation would give.
    const std::vector<Case> cases = {
        {"clean", std::string(kDeclaration) + good, 1, false, nullptr},
        {"not XML", "hello, world", 0, true, nullptr},
        {"cut inside an element", std::string(kDeclaration) + good + good + "<DrawLine type=\"4\" te", 2, true,
         nullptr},
        {"too many elements", many, kMaxDrawLines, true, nullptr},
        {"type not a number", line("type=\"abc\"" + rest), 1, true,
         [](const CDrawLineObject& o) { EXPECT_EQ(o.m_nToolType, 0); }},
        {"type outside the catalogue", line("type=\"99\"" + rest), 1, false,
         [](const CDrawLineObject& o) { EXPECT_EQ(o.m_nToolType, 99); }},
        {"colour not hex", line("type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"GG0000\" " + anchors),
         1, true, [](const CDrawLineObject& o) { EXPECT_EQ(o.m_clr2, RGB(255, 0, 255)); }},
        {"font short on a text", line("type=\"22\" text=\"x\" font=\"1,2,3\" color=\"00FF00\" " + anchors), 1, true,
         [](const CDrawLineObject& o) {
             // The three numbers of the short list are not used in part: a height of 1 would show
             // that. A text gets the text font's height and character set instead.
             EXPECT_EQ(o.m_font.lfHeight, -12);
             EXPECT_EQ(o.m_font.lfCharSet, 134);
         }},
        {"font weight out of range",
         line("type=\"0\" text=\"\" font=\"0,0,0,0,5000,0,0,0,0,0,0,0,0,\" color=\"00FF00\" " + anchors), 1, true,
         [](const CDrawLineObject& o) { EXPECT_EQ(o.m_font.lfWeight, 0); }},
        {"byte out of range",
         line("type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,300,0,0,0,0,\" color=\"00FF00\" " + anchors), 1, true,
         [](const CDrawLineObject& o) { EXPECT_EQ(o.m_font.lfCharSet, 0); }},
        {"long face name cut at 31",
         line("type=\"22\" text=\"x\" font=\"-12,0,0,0,400,0,0,0,134,0,0,0,0,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\" "
              "color=\"00FF00\" " +
              anchors),
         1, false,
         [](const CDrawLineObject& o) {
             // lfFaceName has room for 32 units including the terminator, so 31 characters stay:
             // the 26 letters and "01234". The cut is not reported as an error.
             EXPECT_EQ(CString(o.m_font.lfFaceName), CString(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"));
         }},
        {"time not a number",
         line("type=\"0\"" + std::string(" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"00FF00\" ") +
              "begin_time=\"x\" begin_offset=\"0\" begin_price=\"1\" end_time=\"1\" end_offset=\"0\" end_price=\"1\""),
         1, true, [](const CDrawLineObject& o) { EXPECT_EQ(o.m_begin.dwTime, 0u); }},
        {"offset NaN",
         line("type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"00FF00\" "
              "begin_time=\"5\" begin_offset=\"nan\" begin_price=\"1\" end_time=\"5\" end_offset=\"0\" "
              "end_price=\"1\""),
         1, true,
         [](const CDrawLineObject& o) {
             EXPECT_EQ(o.m_begin.dOffset, 0.0);
             // The file says begin_time 5, yet 0 is expected: an unusable offset resets the time
             // of its anchor as well.
             EXPECT_EQ(o.m_begin.dwTime, 0u);
         }},
        {"offset beyond a million slots",
         line("type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"00FF00\" begin_time=\"5\" "
              "begin_offset=\"2000000\" begin_price=\"1\" end_time=\"5\" end_offset=\"0\" end_price=\"1\""),
         1, true, [](const CDrawLineObject& o) { EXPECT_EQ(o.m_begin.dOffset, 0.0); }},
        {"price infinite",
         line("type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"00FF00\" begin_time=\"5\" "
              "begin_offset=\"0\" begin_price=\"1\" end_time=\"5\" end_offset=\"0\" end_price=\"1e999\""),
         1, true,
         [](const CDrawLineObject& o) {
             EXPECT_EQ(o.m_end.fPrice, 0.0f);
             // 1e999 is beyond the range of a double. As with the NaN offset, the anchor's time
             // goes back to 0 although the file gives 5.
             EXPECT_EQ(o.m_end.dwTime, 0u);
         }},
        {"other elements skipped", std::string(kDeclaration) + "<Other a=\"1\"/>\r\n" + good, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CDrawLineObject>> objects;
        DrawLineReadReport report;
        ParseDrawLines(Utf8ToCString(c.text), objects, report);
        EXPECT_EQ(static_cast<int>(objects.size()), c.objects);
        EXPECT_EQ(report.nErrors > 0, c.reported) << CStringToUtf8(report.strFirst);
        if (c.check && !objects.empty())
            c.check(*objects[0]);
    }

    // Each element starts afresh: one without font and colour does not take those of the one before it.
    std::vector<std::unique_ptr<CDrawLineObject>> objects;
    DrawLineReadReport report;
    ParseDrawLines(
        Utf8ToCString(std::string(kDeclaration) + kTextLine + "<DrawLine type=\"22\" text=\"y\" " + anchors + "/>\r\n"),
        objects, report);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->m_clr2, RGB(255, 0, 255));
    EXPECT_EQ(objects[1]->m_font.lfHeight, -12); // the text font, not the face of the element before
    // This is the check that tells the two fonts apart, since the element before also has height
    // -12; a carried-over font would show its face name here.
    EXPECT_EQ(CString(objects[1]->m_font.lfFaceName), CString());
}

// Files refused whole: binary, too large; a missing file reads as nothing, without a report.
TEST(DrawLineFile, RefusedAndMissingFiles) {
    const fs::path dir = Scratch("refused");
    std::vector<std::unique_ptr<CDrawLineObject>> objects;
    DrawLineReadReport report;
    // False means there was no file to read. A file that exists but is refused returns true and
    // counts an error, as the two cases below show.
    EXPECT_FALSE(ReadDrawLineFile(CString((dir / "none.xml").u16string()), objects, report));
    EXPECT_EQ(report.nErrors, 0);

    // The length 3 is needed: without it the string would end at the leading zero byte and nothing
    // binary would be written. The segment after those bytes is valid, yet it must not be kept.
    Put(dir / "binary.xml", std::string(kDeclaration) + std::string("\0\x01\x02", 3) + kSegmentLine);
    EXPECT_TRUE(ReadDrawLineFile(CString((dir / "binary.xml").u16string()), objects, report));
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(report.nErrors, 1);

    std::string big = kDeclaration;
    // Stops at the first size above the limit, so the file is too large by at most one segment
    // line.
    while (static_cast<long long>(big.size()) <= kMaxDrawLineFileBytes)
        big += kSegmentLine;
    Put(dir / "big.xml", big);
    // A report of its own, because the earlier one already counts the binary file's error.
    DrawLineReadReport bigReport;
    EXPECT_TRUE(ReadDrawLineFile(CString((dir / "big.xml").u16string()), objects, bigReport));
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(bigReport.nErrors, 1);
}

// The paths of the three kinds under the account, the kind's folder made when missing; no account folder, no
// path.
TEST(DrawLineFile, PathsOfTheThreeKinds) {
    const ProgramFolderLock folderLock; // UserData of the program folder is emptied by fixture tests
    CConfig* config = CConfig::GetInstance();
    // The config is a single shared instance, so the account is put back at the end for the tests
    // that follow.
    const CString savedAccount = config->m_strLoginAccount;
    const fs::path account = fs::path(CStringToUtf8(GetAppDir())) / "UserData" / "drawtest";
    fs::remove_all(account);
    config->m_strLoginAccount = u"drawtest";
    // Has to come before the account folder is created: it checks that a missing one gives an
    // empty path.
    EXPECT_TRUE(FenShiDrawLineFile(3223601, 0).IsEmpty());
    fs::create_directories(account);
    const std::string base = (account).string();
    // A last argument of 0 adds nothing to the name, while another value is appended after an
    // underscore: 2 gives "3223601_2.xml". K-line names also carry the middle argument, as in
    // "3223601_5_4.xml".
    EXPECT_EQ(CStringToUtf8(FenShiDrawLineFile(3223601, 0)), base + "/FenShi_DrawLineData/3223601.xml");
    EXPECT_EQ(CStringToUtf8(FenShiDrawLineFile(3223601, 2)), base + "/FenShi_DrawLineData/3223601_2.xml");
    EXPECT_EQ(CStringToUtf8(KlineDrawLineFile(3223601, 5, 0)), base + "/DrawLineData/3223601_5.xml");
    EXPECT_EQ(CStringToUtf8(KlineDrawLineFile(3223601, 5, 4)), base + "/DrawLineData/3223601_5_4.xml");
    EXPECT_EQ(CStringToUtf8(TickDrawLineFile(7, 0)), base + "/TickDrawLineData/7.xml");
    EXPECT_EQ(CStringToUtf8(TickDrawLineFile(7, 1)), base + "/TickDrawLineData/7_1.xml");
    // The test made just the account folder, so these three exist because the path functions
    // created them.
    for (const char* folder : {"FenShi_DrawLineData", "DrawLineData", "TickDrawLineData"})
        EXPECT_TRUE(fs::is_directory(account / folder)) << folder;
    config->m_strLoginAccount = u"../x";
    EXPECT_TRUE(FenShiDrawLineFile(1, 0).IsEmpty());
    config->m_strLoginAccount = savedAccount;
    fs::remove_all(account);
}

// The layer saves after each change and loads what it saved; a damaged file is copied aside before the layer
// first writes over it; a delete-all leaves the declaration only.
TEST(DrawLineFile, LayerSavesLoadsAndKeepsADamagedFileAside) {
    const fs::path dir = Scratch("layer");
    const CString file((dir / "pane.xml").u16string());
    std::string saved;
    {
        // The inner block destroys this rig before the second one loads the file.
        drawtest::LayerRig r;
        r.kind.strFile = file;
        r.Place(0, {150, 200}, {250, 100});
        // Set between the two placements, so the second object takes white and the first keeps the
        // earlier colour.
        r.layer.m_crNew = RGB(255, 255, 255);
        r.Place(19, {200, 150});
        // Nothing here asks for a save: the bytes are on disk because placing an object writes the
        // file.
        saved = Bytes(dir / "pane.xml");
        EXPECT_NE(saved.find("type=\"19\""), std::string::npos);
    }

    // No layer holds the file now: it is read.
    drawtest::LayerRig again;
    again.kind.strFile = file;
    again.layer.LoadDrawLines();
    ASSERT_EQ(again.layer.GetCount(), 2);
    // m_clr holds the chosen colour XORed with the background, not the colour itself, so the
    // expected value is built the same way.
    EXPECT_EQ(again.layer.Objects()[1]->m_clr, XorColor(RGB(255, 255, 255), DrawBackgroundColor()));
    EXPECT_EQ(again.layer.Objects()[0]->m_pt1.x, 150);
    EXPECT_EQ(again.layer.GetPainter()->GetZones().size(), 2u);

    // Two whole elements and a third cut short: the load keeps the two but finds the file damaged,
    // which is what makes the next write copy it aside.
    Put(dir / "pane.xml", saved + "<DrawLine type=\"x");
    again.layer.LoadDrawLines();
    // Still 2 and not 4: loading replaces the layer's objects instead of adding to them.
    EXPECT_EQ(again.layer.GetCount(), 2);
    again.layer.DeleteAll();
    EXPECT_EQ(Bytes(dir / "pane.xml"), kDeclaration);
    // The copy holds the damaged bytes exactly, cut element included, not a cleaned-up rewrite of
    // the two objects.
    EXPECT_EQ(Bytes(dir / "pane.xml.bad"), saved + "<DrawLine type=\"x");
}
