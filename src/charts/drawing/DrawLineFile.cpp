/*
 * Converts a pane's drawn objects to XML text and back, reads and writes that text as a file, and
 * builds the file's path from account, chart kind, product and pane. Saving takes FormatDrawLines
 * and then WriteDrawLineFile; loading takes ReadDrawLineFile, which screens the raw bytes before
 * ParseDrawLines turns the text into objects. Reading is lenient: an unreadable attribute gets a
 * fallback value and a note in the report while its object is kept, and a cut element or a full
 * list ends the reading but keeps what came before. The path functions give an empty string when
 * the account has no usable folder.
 */
#include "charts/drawing/DrawLineFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/XmlDocument.h"
#include "platform/FileSystem.h"

namespace {

constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// The largest slot offset, in either direction, that ReadAnchor accepts; beyond it the anchor
// counts as unreadable.
constexpr double kMaxOffset = 1000000.0;
// LOGFONTW holds 32 characters of face name; stopping at 31 leaves room for the closing zero.
constexpr int kFaceChars = 31;

// A character outside ASCII becomes '?', which no number contains, so such a value fails to parse
// instead of being misread.
std::string Narrow(const CString& s) {
    std::string out;
    for (char16_t c : s.str())
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The whole value as one number (surrounding blanks and a leading '+' allowed); false otherwise. The format
// arguments go to std::from_chars, so a decimal point is '.' whatever the locale.
template <typename T, typename... Format> bool ParseWhole(const CString& value, T& out, Format... format) {
    std::string s = Narrow(value);
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    s = s.substr(first, last - first + 1);
    // std::from_chars takes no leading '+', so it is stepped over here.
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    const char* e = s.data() + s.size();
    const auto r = std::from_chars(b, e, out, format...);
    // Both tests are needed: an overflow shows in ec, trailing characters only in ptr. " 12 "
    // gives 12, while "12x" stops at the x and fails.
    return r.ec == std::errc() && r.ptr == e;
}

// A whole decimal integer.
bool ParseInt(const CString& value, long long& out) {
    return ParseWhole(value, out);
}

// A finite decimal number.
bool ParseNumber(const CString& value, double& out) {
    // std::from_chars reads "inf" and "nan" as valid numbers, so finiteness is tested separately.
    return ParseWhole(value, out, std::chars_format::general) && std::isfinite(out);
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// "RRGGBB" into a COLORREF; false unless the value starts with six hex digits.
bool ParseColor(const CString& value, COLORREF& cr) {
    const std::u16string& s = value.str();
    if (s.size() < 6)
        return false;
    int d[6];
    for (int i = 0; i < 6; ++i)
        if ((d[i] = HexDigit(s[static_cast<std::size_t>(i)])) < 0)
            return false;
    // cr is written only once all six digits are good, so a failure leaves the caller's value
    // alone. "FF8000" gives RGB(255, 128, 0); characters after the sixth are ignored.
    cr = RGB(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
    return true;
}

// Thirteen numbers then the face name; false when a number is missing or out of its range.
bool ParseFont(const CString& value, LOGFONTW& lf) {
    const std::u16string& s = value.str();
    long long n[13];
    std::size_t pos = 0;
    for (int i = 0; i < 13; ++i) {
        const std::size_t comma = s.find(u',', pos);
        if (comma == std::u16string::npos)
            return false;
        if (!ParseInt(CString(s.substr(pos, comma - pos)), n[i]))
            return false;
        // After the thirteenth comma pos stands at the face name, which may therefore contain
        // commas itself.
        pos = comma + 1;
    }
    // The ranges are checked before the casts below: a 300 stored in a BYTE would silently become
    // 44.
    auto within = [](long long v, long long lo, long long hi) { return v >= lo && v <= hi; };
    if (!within(n[0], -1000, 1000) || !within(n[1], -1000, 1000) || !within(n[2], -3600, 3600) ||
        !within(n[3], -3600, 3600) || !within(n[4], 0, 1000))
        return false;
    for (int i = 5; i < 13; ++i)
        if (!within(n[i], 0, 255))
            return false;
    // lf stays untouched until every number has passed. Clearing it also supplies the zero that
    // ends the face name copied below.
    lf = LOGFONTW{};
    lf.lfHeight = static_cast<LONG>(n[0]);
    lf.lfWidth = static_cast<LONG>(n[1]);
    lf.lfEscapement = static_cast<LONG>(n[2]);
    lf.lfOrientation = static_cast<LONG>(n[3]);
    lf.lfWeight = static_cast<LONG>(n[4]);
    lf.lfItalic = static_cast<BYTE>(n[5]);
    lf.lfUnderline = static_cast<BYTE>(n[6]);
    lf.lfStrikeOut = static_cast<BYTE>(n[7]);
    lf.lfCharSet = static_cast<BYTE>(n[8]);
    lf.lfOutPrecision = static_cast<BYTE>(n[9]);
    lf.lfClipPrecision = static_cast<BYTE>(n[10]);
    lf.lfQuality = static_cast<BYTE>(n[11]);
    lf.lfPitchAndFamily = static_cast<BYTE>(n[12]);
    // A value that ends with the thirteenth comma leaves pos at the string's length, where substr
    // gives an empty face name.
    const std::u16string face = s.substr(pos, kFaceChars);
    for (std::size_t i = 0; i < face.size(); ++i)
        lf.lfFaceName[i] = face[i];
    return true;
}

// The inverse of ParseFont, so the order of the fields must match in both. The layer's default
// text font comes out as "-12,0,0,0,400,0,0,0,134,0,0,0,0," with nothing after the last comma. The
// loop's bound covers a face name that fills its array without a closing zero.
CString FormatFont(const LOGFONTW& lf) {
    CString face;
    for (int i = 0; i < 32 && lf.lfFaceName[i] != 0; ++i)
        face += CString(std::u16string(1, lf.lfFaceName[i]));
    CString out;
    out.Format(u"%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s", static_cast<int>(lf.lfHeight),
               static_cast<int>(lf.lfWidth), static_cast<int>(lf.lfEscapement), static_cast<int>(lf.lfOrientation),
               static_cast<int>(lf.lfWeight), lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
               lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, face);
    return out;
}

// The layer's text font: what a text whose font cannot be read gets.
LOGFONTW DefaultTextFont() {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfCharSet = 134;
    return lf;
}

// One anchor; a bad time, offset or price becomes 0 and the time 0 keeps the object from being drawn.
void ReadAnchor(const XmlDocument& doc, const char16_t* time, const char16_t* offset, const char16_t* price,
                DrawLineAnchor& a, DrawLineReadReport& report) {
    long long t = 0;
    double o = 0, p = 0;
    // The time may be written signed or unsigned, because FormatDrawLines prints the DWORD as an
    // int: 4294967295 is saved as -1, and the cast below turns -1 back into 4294967295.
    const bool timeOk = ParseInt(doc.GetAttribute(time), t) && t >= INT32_MIN && t <= UINT32_MAX;
    const bool offsetOk = ParseNumber(doc.GetAttribute(offset), o) && std::fabs(o) <= kMaxOffset;
    // The limit lies just under the largest float, so the narrowing cast below stays in range.
    const bool priceOk = ParseNumber(doc.GetAttribute(price), p) && std::fabs(p) <= 3.4e38;
    if (!timeOk || !offsetOk || !priceOk) {
        report.Add(CString(u"anchor not a number: ") + time);
        // One bad value of the three also drops a readable time, while a readable offset or price
        // is kept.
        a = DrawLineAnchor{};
        a.dOffset = offsetOk ? o : 0.0;
        a.fPrice = priceOk ? static_cast<float>(p) : 0.0f;
        return;
    }
    a.dwTime = static_cast<DWORD>(static_cast<std::uint32_t>(t));
    a.dOffset = o;
    a.fPrice = static_cast<float>(p);
}

// Whether element index is written whole: an empty-element tag ended with "/>" or an element with its end tag.
bool IsWhole(const XmlDocument& doc, int index, const CString& text) {
    // text must be the very string doc was parsed from, because the entry's start and length are
    // used as positions in it.
    const XmlElemEntry& e = doc.Entry(index);
    if (e.nFlags & XMLF_UNENDED)
        return false;
    if (e.nEndTagLen > 0)
        return true;
    const std::u16string& s = text.str();
    // One past the start tag's last character: for "<a/>" at position 0 the length is 4, and the
    // characters at 2 and 3 must be '/' and '>'.
    const std::size_t end = static_cast<std::size_t>(e.nStart) + static_cast<std::size_t>(e.nStartTagLen);
    return end >= 2 && end <= s.size() && s[end - 2] == u'/' && s[end - 1] == u'>';
}

} // namespace

// Writes the chosen colour (m_clr2), not the display colour, which depends on the theme and is
// worked out again after loading. Offsets and prices get six decimals, so 12.345 is written as
// 12.345000. An empty list gives the declaration alone.
CString FormatDrawLines(const std::vector<std::unique_ptr<CDrawLineObject>>& objects) {
    std::u16string out = kDeclaration;
    for (const auto& o : objects) {
        CString line;
        line.Format(u"<DrawLine type=\"%d\" text=\"%s\" font=\"%s\" color=\"%02X%02X%02X\" begin_time=\"%d\" "
                    u"begin_offset=\"%f\" begin_price=\"%f\" end_time=\"%d\" end_offset=\"%f\" end_price=\"%f\"/>\r\n",
                    o->m_nToolType, XmlDocument::EncodeText(o->m_strText, XML_ENCODE_ATTRIBUTE),
                    XmlDocument::EncodeText(FormatFont(o->m_font), XML_ENCODE_ATTRIBUTE), GetRValue(o->m_clr2),
                    GetGValue(o->m_clr2), GetBValue(o->m_clr2), static_cast<int>(o->m_begin.dwTime), o->m_begin.dOffset,
                    static_cast<double>(o->m_begin.fPrice), static_cast<int>(o->m_end.dwTime), o->m_end.dOffset,
                    static_cast<double>(o->m_end.fPrice));
        out += line.str();
    }
    return CString(std::move(out));
}

// Appends to objects without clearing it, so entries the caller already has stay in front.
void ParseDrawLines(const CString& text, std::vector<std::unique_ptr<CDrawLineObject>>& objects,
                    DrawLineReadReport& report) {
    const std::u16string& raw = text.str();
    // A byte order mark and blanks may precede the first '<'. Text with nothing else in it is not
    // reported as bad.
    const std::size_t lead = raw.find_first_not_of(u" \t\r\n\uFEFF");
    if (lead != std::u16string::npos && raw[lead] != u'<') {
        report.Add(u"not XML");
        return;
    }
    // A file cut inside an element ends after its last closing bracket.
    const std::size_t lastClose = raw.rfind(u'>');
    // Only blanks may follow the last '>'. A tail such as "<DrawLine ty" is reported, and the
    // whole elements before it are still read.
    if (lastClose != std::u16string::npos && raw.find_first_not_of(u" \t\r\n", lastClose + 1) != std::u16string::npos)
        report.Add(u"the file ends inside an element");
    // The format has no root: its elements stand side by side, which the document reports but reads.
    XmlDocument doc;
    doc.ParseText(text);
    int count = 0;
    while (doc.FindElement(u"DrawLine")) {
        if (!IsWhole(doc, doc.GetCurElem(), text)) {
            report.Add(u"an element is cut");
            break;
        }
        // Tested before the object is made, so exactly kMaxDrawLines are accepted; only objects
        // from this text count, not those already in the list.
        if (count == kMaxDrawLines) {
            report.Add(u"more objects than a pane keeps");
            break;
        }
        ++count;
        auto o = std::make_unique<CDrawLineObject>();
        long long type = 0;
        if (ParseInt(doc.GetAttribute(u"type"), type) && type >= INT32_MIN && type <= INT32_MAX)
            o->m_nToolType = static_cast<int>(type);
        else
            report.Add(u"type not a number");
        o->m_strText = doc.GetAttribute(u"text");
        if (!ParseFont(doc.GetAttribute(u"font"), o->m_font)) {
            report.Add(u"font unreadable");
            // Relies on the type having been read above: only type 22 gets a usable font, the
            // others a zeroed one.
            o->m_font = o->m_nToolType == 22 ? DefaultTextFont() : LOGFONTW{};
        }
        COLORREF cr = kDrawColourNotSet;
        if (!ParseColor(doc.GetAttribute(u"color"), cr)) {
            report.Add(u"color not six hex digits");
            cr = kDrawColourNotSet;
        }
        // Both colours start as the chosen one; CDrawLayer::LoadDrawLines then derives the display
        // colour from m_clr2.
        o->m_clr = o->m_clr2 = cr;
        ReadAnchor(doc, u"begin_time", u"begin_offset", u"begin_price", o->m_begin, report);
        ReadAnchor(doc, u"end_time", u"end_offset", u"end_price", o->m_end, report);
        objects.push_back(std::move(o));
    }
}

// False means the file could not be opened or read. A file that is too large or binary gives true
// with a note in the report and no objects added, so a caller must look at the report as well.
bool ReadDrawLineFile(const CString& path, std::vector<std::unique_ptr<CDrawLineObject>>& objects,
                      DrawLineReadReport& report) {
    std::ifstream in(ResolvePathNative(path), std::ios::binary);
    if (!in)
        return false;
    std::string bytes;
    char buffer[65536];
    // The last, short block makes read fail although it delivered bytes; gcount keeps it. A file
    // of 70000 bytes arrives as 65536 and then 4464.
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so an oversized file is given up early rather than held in
        // memory whole.
        if (static_cast<long long>(bytes.size()) > kMaxDrawLineFileBytes) {
            report.Add(u"file too large");
            return true;
        }
    }
    if (in.bad())
        return false;
    if (bytes.find('\0') != std::string::npos) {
        report.Add(u"binary content");
        return true;
    }
    CString text, status;
    // The bytes gathered above served only for the checks; the text is loaded from the file again
    // through XmlDocument.
    if (!XmlDocument::LoadFileText(path, text, status))
        return false;
    ParseDrawLines(text, objects, report);
    return true;
}

bool WriteDrawLineFile(const CString& path, const CString& text) {
    CString status;
    return XmlDocument::SaveFileText(path, text, status);
}

namespace {

// <program>/UserData/<account><folder>, created (one level) when missing; empty when it cannot be used.
CString KindFolder(const char16_t* folder) {
    const CConfig* config = CConfig::GetInstance();
    const CString account = config ? config->GetUserName() : CString();
    // The account name becomes part of a path, so it is checked before it is joined to one.
    if (!IsSafeFolderName(account))
        return CString();
    const CString accountDir = GetAppDir() + u"UserData/" + account;
    if (!PathFileExists(accountDir)) {
        // One flag for all chart kinds and panes: the missing folder is logged once per run, not
        // at every path request.
        static bool logged = false;
        if (!logged) {
            logged = true;
            WriteLog(2, u"drawn-object files: the account folder is missing; nothing is written");
        }
        return CString();
    }
    // folder brings its own leading slash.
    const CString dir = accountDir + folder;
    if (!PathFileExists(dir))
        CreateDirectory(dir);
    return dir;
}

// <kind folder>/<stem>.xml for the main pane, <stem>_<pane>.xml for the others; empty without a folder.
CString PaneFile(const char16_t* folder, const CString& stem, int nPane) {
    const CString dir = KindFolder(folder);
    if (dir.IsEmpty())
        return dir;
    CString path;
    // With the stem "600", pane 0 gives "600.xml" and pane 2 gives "600_2.xml".
    if (nPane == 0)
        path.Format(u"%s/%s.xml", dir, stem);
    else
        path.Format(u"%s/%s_%d.xml", dir, stem, nPane);
    return path;
}

CString Numbered(int n) {
    CString s;
    s.Format(u"%d", n);
    return s;
}

} // namespace

// The folder of its own matters: product 5 on pane 1 is "5_1.xml" here, the same name the K-line
// chart uses for product 5, period 1, main pane.
CString FenShiDrawLineFile(int nCodeId, int nPane) {
    return PaneFile(u"/FenShi_DrawLineData", Numbered(nCodeId), nPane);
}

// The period is part of the stem, so each period of a product keeps its own objects: product 5,
// period 3 gives "5_3.xml" for the main pane and "5_3_1.xml" for pane 1.
CString KlineDrawLineFile(int nCodeId, int nPeriod, int nPane) {
    CString stem;
    stem.Format(u"%d_%d", nCodeId, nPeriod);
    return PaneFile(u"/DrawLineData", stem, nPane);
}

CString TickDrawLineFile(int nCodeId, int nPane) {
    return PaneFile(u"/TickDrawLineData", Numbered(nCodeId), nPane);
}
