// Turns the resource sources under res/ into the C++ tables of platform/Resources.h, and writes the image files
// the program reads by name into its program folder.
//
//   tessera-resgen RES_DIR OUTPUT.cpp
//   tessera-resgen --files RES_DIR APP_DIR STAMP
//
// Every RES_DIR/*.res file is read (docs/resources.md gives the format); images named there are SVG files
// under RES_DIR/img/, rasterised here into PNG at the pixel size the line gives and embedded as bytes. With
// --files, the "file" lines are rasterised the same way and written under APP_DIR in the format their name
// ends with (.png, .bmp, .ico; .gif makes each SVG a frame of an animation), and STAMP is written last.
// Style expressions are copied into the output as C++ expressions, so an unknown style name fails the
// compile of the output, and a syntax error or a duplicate number fails this tool with file and line.
// The output is written to a temporary file and renamed over OUTPUT, so a failed run leaves no half file.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

struct Line {
    std::string file;
    int number = 0;
    std::vector<Token> tokens;
};

[[noreturn]] void Fail(const Line& line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", line.file.c_str(), line.number, what.c_str());
    std::exit(1);
}

// Splits a line into words and quoted texts; '#' outside quotes starts a comment. Quoted texts take the
// escapes \" \\ \n \t and \r. A '#' that starts the line or stands alone before a blank starts a comment
// (so "#FFFFFF" is a colour).
std::vector<Token> Tokenize(const std::string& s, const Line& where) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#' && (out.empty() || i + 1 == s.size() || s[i + 1] == ' ' || s[i + 1] == '\t')) {
            break;
        } else if (c == '"') {
            Token t;
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                char d = s[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < s.size()) {
                    char e = s[i++];
                    switch (e) {
                    case 'n': t.text += '\n'; break;
                    case 't': t.text += '\t'; break;
                    case 'r': t.text += '\r'; break;
                    case '"': t.text += '"'; break;
                    case '\\': t.text += '\\'; break;
                    default: Fail(where, std::string("unknown escape \\") + e);
                    }
                } else {
                    t.text += d;
                }
            }
            if (!closed) Fail(where, "unterminated text");
            out.push_back(t);
        } else if (c == '|') {
            out.push_back({"|", false});
            ++i;
        } else {
            Token t;
            while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '"' && s[i] != '|')
                t.text += s[i++];
            out.push_back(t);
        }
    }
    return out;
}

long ParseNumber(const Line& line, const Token& t, const char* what) {
    if (t.quoted || t.text.empty()) Fail(line, std::string("expected a number for ") + what);
    char* end = nullptr;
    long v = std::strtol(t.text.c_str(), &end, 0);
    if (*end != 0) Fail(line, std::string("bad number '") + t.text + "' for " + what);
    return v;
}

bool IsName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtol(s.c_str(), &end, 0);
    return *end == 0;
}

// A style expression: NAME | NUMBER | ~NAME ... joined by '|' (the '|' may be left out). Returns a C++
// expression; "base" is OR-ed in first (the styles every control has).
std::string StyleExpr(const Line& line, const std::vector<Token>& toks, size_t from, size_t to, const std::string& base) {
    std::vector<std::string> add, remove;
    if (!base.empty()) add.push_back(base);
    for (size_t i = from; i < to; ++i) {
        const Token& t = toks[i];
        if (t.text == "|" && !t.quoted) continue;
        if (t.quoted) Fail(line, "a style is a name or a number");
        if (t.text[0] == '~') {
            std::string n = t.text.substr(1);
            if (!IsName(n)) Fail(line, "bad style '" + t.text + "'");
            remove.push_back(n);
        } else if (IsName(t.text) || IsNumber(t.text)) {
            add.push_back(t.text);
        } else {
            Fail(line, "bad style '" + t.text + "'");
        }
    }
    // The added styles are grouped first, so that a removed style is taken out of all of them ("&" binds before "|").
    std::string e = "static_cast<DWORD>((";
    if (add.empty()) e += "0";
    for (size_t i = 0; i < add.size(); ++i) e += (i ? " | " : "") + std::string("static_cast<DWORD>(") + add[i] + ")";
    e += ")";
    for (auto& r : remove) e += " & ~static_cast<DWORD>(" + r + ")";
    return e + ")";
}

// UTF-8 to a u"" literal with every character outside printable ASCII escaped.
std::string U16Literal(const Line& line, const std::string& s) {
    std::string out = "u\"";
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
        else Fail(line, "text is not UTF-8");
        if (i + n > s.size()) Fail(line, "text is not UTF-8");
        for (int k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) Fail(line, "text is not UTF-8");
            cp = (cp << 6) | (d & 0x3F);
        }
        i += n;
        char buf[16];
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp < 0xA0) {
            // A hex escape would swallow a following hex digit: end the literal after it.
            std::snprintf(buf, sizeof buf, "\\x%02X\" u\"", cp);
            out += buf;
        } else if (cp < 0x10000) {
            std::snprintf(buf, sizeof buf, "\\u%04X", cp);
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, "\\U%08X", cp);
            out += buf;
        }
    }
    return out + "\"";
}

struct Control {
    std::string cls, text, style, exStyle;
    long id, x, y, cx, cy;
};
struct Dialog {
    long id = 0, x = 0, y = 0, cx = 0, cy = 0, pointSize = 8;
    std::string caption, font = "MS Shell Dlg", style, exStyle;
    std::vector<Control> controls;
};
struct MenuItem {
    int depth;
    std::string flags;
    long id;
    std::string text;
};
struct Menu {
    long id;
    std::vector<MenuItem> items;
};
struct Accel {
    std::string virt, key;
    long cmd;
};
struct AccelTable {
    long id;
    std::vector<Accel> entries;
};
struct Image {
    long id, w, h;
    QColor bg;
    std::vector<std::string> files;
    Line where;
};

std::vector<Dialog> g_dialogs;
std::vector<Menu> g_menus;
std::vector<AccelTable> g_accels;
std::map<int, std::map<long, std::string>> g_strings; // language -> id -> C++ literal
std::vector<Image> g_images;
// A tool bar: its button size and its command ids in order (0 for a separator); its picture is the image of the
// same number, one frame per button.
struct ToolBar {
    long id, w, h;
    std::vector<long> commands;
};
std::vector<ToolBar> g_toolbars;
std::vector<std::pair<std::string, Image>> g_files; // program-folder path -> its picture
std::map<std::string, std::map<long, Line>> g_seen; // kind -> id -> where first defined

// The format a program-folder file is written in, by its name's ending; empty for another ending.
const char* FileFormat(const std::string& path) {
    auto ends = [&](const char* e) {
        const std::string x(e);
        return path.size() > x.size() && path.compare(path.size() - x.size(), x.size(), x) == 0;
    };
    if (ends(".png")) return "PNG";
    if (ends(".bmp")) return "BMP";
    if (ends(".ico")) return "ICO";
    if (ends(".gif")) return "GIF";
    return "";
}

// WIDTH HEIGHT [background #RRGGBB] FRAME.svg... from token `first` on.
void ParsePicture(const Line& head, size_t first, Image& im) {
    im.where = head;
    im.w = ParseNumber(head, head.tokens[first], "width");
    im.h = ParseNumber(head, head.tokens[first + 1], "height");
    if (im.w <= 0 || im.h <= 0 || im.w > 4096 || im.h > 4096) Fail(head, "image size out of range");
    size_t j = first + 2;
    im.bg = Qt::transparent;
    if (head.tokens[j].text == "background") {
        if (head.tokens.size() < j + 3) Fail(head, "expected: background #RRGGBB FILE.svg");
        im.bg = QColor(QString::fromStdString(head.tokens[j + 1].text));
        if (!im.bg.isValid()) Fail(head, "bad colour '" + head.tokens[j + 1].text + "'");
        j += 2;
    }
    for (; j < head.tokens.size(); ++j) im.files.push_back(head.tokens[j].text);
}

void CheckUnique(const std::string& kind, long id, const Line& line) {
    auto& m = g_seen[kind];
    auto it = m.find(id);
    if (it != m.end())
        Fail(line, kind + " " + std::to_string(id) + " is already defined at " + it->second.file + ":" +
                       std::to_string(it->second.number));
    m[id] = line;
}

int LanguageNumber(const Line& line, const std::string& name) {
    if (name == "neutral") return 0;
    if (name == "zh-CN") return 1;
    if (name == "zh-TW") return 2;
    if (name == "en") return 3;
    Fail(line, "unknown language '" + name + "' (neutral, zh-CN, zh-TW, en)");
}

void ParseFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", path.string().c_str());
        std::exit(1);
    }
    std::vector<Line> lines;
    std::string s;
    int n = 0;
    while (std::getline(in, s)) {
        Line l;
        l.file = path.filename().string();
        l.number = ++n;
        l.tokens = Tokenize(s, l);
        if (!l.tokens.empty()) lines.push_back(l);
    }
    size_t i = 0;
    auto need = [&](const Line& l, size_t count, const char* form) {
        if (l.tokens.size() < count) Fail(l, std::string("expected: ") + form);
    };
    while (i < lines.size()) {
        const Line& head = lines[i++];
        const std::string& kind = head.tokens[0].text;
        if (kind == "dialog") {
            need(head, 2, "dialog ID");
            Dialog d;
            d.id = ParseNumber(head, head.tokens[1], "dialog id");
            CheckUnique("dialog", d.id, head);
            d.style = "static_cast<DWORD>(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)";
            d.exStyle = "0";
            bool ended = false;
            while (i < lines.size()) {
                const Line& l = lines[i++];
                const std::string& k = l.tokens[0].text;
                if (k == "end") { ended = true; break; }
                if (k == "caption") {
                    need(l, 2, "caption \"TEXT\"");
                    d.caption = U16Literal(l, l.tokens[1].text);
                } else if (k == "position") {
                    need(l, 3, "position X Y");
                    d.x = ParseNumber(l, l.tokens[1], "x");
                    d.y = ParseNumber(l, l.tokens[2], "y");
                } else if (k == "size") {
                    need(l, 3, "size CX CY");
                    d.cx = ParseNumber(l, l.tokens[1], "width");
                    d.cy = ParseNumber(l, l.tokens[2], "height");
                } else if (k == "font") {
                    need(l, 3, "font \"FACE\" POINTS");
                    d.font = l.tokens[1].text;
                    d.pointSize = ParseNumber(l, l.tokens[2], "point size");
                } else if (k == "style") {
                    d.style = StyleExpr(l, l.tokens, 1, l.tokens.size(), "");
                } else if (k == "exstyle") {
                    d.exStyle = StyleExpr(l, l.tokens, 1, l.tokens.size(), "");
                } else if (k == "control") {
                    need(l, 8, "control CLASS ID \"TEXT\" X Y CX CY [style ...] [exstyle ...]");
                    Control c;
                    c.cls = l.tokens[1].text;
                    c.id = ParseNumber(l, l.tokens[2], "control id");
                    if (!l.tokens[3].quoted) Fail(l, "the control's text is quoted");
                    c.text = U16Literal(l, l.tokens[3].text);
                    c.x = ParseNumber(l, l.tokens[4], "x");
                    c.y = ParseNumber(l, l.tokens[5], "y");
                    c.cx = ParseNumber(l, l.tokens[6], "width");
                    c.cy = ParseNumber(l, l.tokens[7], "height");
                    // After the rectangle: [style EXPR] [exstyle EXPR], in either order.
                    std::vector<Token> st, ex;
                    std::vector<Token>* into = nullptr;
                    for (size_t j = 8; j < l.tokens.size(); ++j) {
                        const Token& t = l.tokens[j];
                        if (!t.quoted && t.text == "style") into = &st;
                        else if (!t.quoted && t.text == "exstyle") into = &ex;
                        else if (!into) Fail(l, "after the rectangle: style ... exstyle ...");
                        else into->push_back(t);
                    }
                    c.style = StyleExpr(l, st, 0, st.size(), "WS_CHILD | WS_VISIBLE");
                    c.exStyle = StyleExpr(l, ex, 0, ex.size(), "");
                    d.controls.push_back(c);
                } else {
                    Fail(l, "unknown dialog line '" + k + "'");
                }
            }
            if (!ended) Fail(head, "dialog without end");
            if (d.cx <= 0 || d.cy <= 0) Fail(head, "dialog without a size");
            g_dialogs.push_back(d);
        } else if (kind == "menu") {
            need(head, 2, "menu ID");
            Menu m;
            m.id = ParseNumber(head, head.tokens[1], "menu id");
            CheckUnique("menu", m.id, head);
            int depth = 0;
            bool ended = false;
            while (i < lines.size()) {
                const Line& l = lines[i++];
                const std::string& k = l.tokens[0].text;
                auto flags = [&](size_t from, std::string f) {
                    for (size_t j = from; j < l.tokens.size(); ++j) {
                        const std::string& w = l.tokens[j].text;
                        if (w == "checked") f += " | MF_CHECKED";
                        else if (w == "grayed") f += " | MF_GRAYED";
                        else if (w == "disabled") f += " | MF_DISABLED";
                        else if (w == "radio") f += " | MFT_RADIOCHECK";
                        else if (w == "ownerdraw") f += " | MF_OWNERDRAW";
                        else Fail(l, "unknown item flag '" + w + "' (checked, grayed, disabled, radio, ownerdraw)");
                    }
                    return f;
                };
                if (k == "end") {
                    if (depth == 0) { ended = true; break; }
                    --depth;
                } else if (k == "popup") {
                    need(l, 2, "popup \"TEXT\" [flags]");
                    m.items.push_back({depth, flags(2, "MF_POPUP"), 0, U16Literal(l, l.tokens[1].text)});
                    ++depth;
                } else if (k == "item") {
                    need(l, 3, "item \"TEXT\" ID [flags]");
                    m.items.push_back({depth, flags(3, "MF_STRING"), ParseNumber(l, l.tokens[2], "command id"),
                                       U16Literal(l, l.tokens[1].text)});
                } else if (k == "separator") {
                    m.items.push_back({depth, "MF_SEPARATOR", 0, "u\"\""});
                } else {
                    Fail(l, "unknown menu line '" + k + "'");
                }
            }
            if (!ended) Fail(head, "menu without end");
            g_menus.push_back(m);
        } else if (kind == "accelerators") {
            need(head, 2, "accelerators ID");
            AccelTable t;
            t.id = ParseNumber(head, head.tokens[1], "table id");
            CheckUnique("accelerators", t.id, head);
            bool ended = false;
            while (i < lines.size()) {
                const Line& l = lines[i++];
                if (l.tokens[0].text == "end") { ended = true; break; }
                if (l.tokens[0].text != "key") Fail(l, "expected: key KEY COMMAND [ctrl] [shift] [alt]");
                need(l, 3, "key KEY COMMAND [ctrl] [shift] [alt]");
                Accel a;
                const Token& key = l.tokens[1];
                if (key.quoted) {
                    if (key.text.size() != 1 || !std::isalnum(static_cast<unsigned char>(key.text[0])))
                        Fail(l, "a quoted key is one letter or digit");
                    a.key = std::to_string(std::toupper(static_cast<unsigned char>(key.text[0])));
                } else if (IsName(key.text) && key.text.rfind("VK_", 0) == 0) {
                    a.key = key.text;
                } else {
                    Fail(l, "the key is \"A\" or a VK_ name");
                }
                a.cmd = ParseNumber(l, l.tokens[2], "command id");
                a.virt = "FVIRTKEY";
                for (size_t j = 3; j < l.tokens.size(); ++j) {
                    const std::string& w = l.tokens[j].text;
                    if (w == "ctrl") a.virt += " | FCONTROL";
                    else if (w == "shift") a.virt += " | FSHIFT";
                    else if (w == "alt") a.virt += " | FALT";
                    else Fail(l, "unknown modifier '" + w + "' (ctrl, shift, alt)");
                }
                t.entries.push_back(a);
            }
            if (!ended) Fail(head, "accelerators without end");
            g_accels.push_back(t);
        } else if (kind == "strings") {
            need(head, 2, "strings LANGUAGE");
            int lang = LanguageNumber(head, head.tokens[1].text);
            bool ended = false;
            while (i < lines.size()) {
                const Line& l = lines[i++];
                if (l.tokens[0].text == "end") { ended = true; break; }
                if (l.tokens.size() != 2 || !l.tokens[1].quoted) Fail(l, "expected: ID \"TEXT\"");
                long id = ParseNumber(l, l.tokens[0], "string id");
                CheckUnique("string " + head.tokens[1].text, id, l);
                g_strings[lang][id] = U16Literal(l, l.tokens[1].text);
            }
            if (!ended) Fail(head, "strings without end");
        } else if (kind == "image") {
            need(head, 5, "image ID WIDTH HEIGHT [background #RRGGBB] FILE.svg...");
            Image im;
            im.id = ParseNumber(head, head.tokens[1], "image id");
            CheckUnique("image", im.id, head);
            ParsePicture(head, 2, im);
            g_images.push_back(im);
        } else if (kind == "file") {
            need(head, 5, "file PATH WIDTH HEIGHT [background #RRGGBB] FILE.svg...");
            const std::string path = head.tokens[1].text;
            const fs::path rel(path);
            if (rel.is_absolute() || path.find("..") != std::string::npos || path.find('\\') != std::string::npos)
                Fail(head, "a file's path is relative to the program folder, without '..'");
            if (!*FileFormat(path)) Fail(head, "a file ends with .png, .bmp, .ico or .gif");
            for (const auto& f : g_files)
                if (f.first == path)
                    Fail(head, "file " + path + " is already defined at " + f.second.where.file + ":" +
                                   std::to_string(f.second.where.number));
            Image im;
            ParsePicture(head, 2, im);
            g_files.emplace_back(path, im);
        } else if (kind == "toolbar") {
            need(head, 4, "toolbar ID WIDTH HEIGHT");
            ToolBar bar;
            bar.id = ParseNumber(head, head.tokens[1], "tool bar id");
            CheckUnique("toolbar", bar.id, head);
            CheckUnique("image", bar.id, head);
            Image im;
            im.id = bar.id;
            im.where = head;
            im.bg = Qt::transparent;
            bar.w = im.w = ParseNumber(head, head.tokens[2], "width");
            bar.h = im.h = ParseNumber(head, head.tokens[3], "height");
            if (im.w <= 0 || im.h <= 0 || im.w > 256 || im.h > 256) Fail(head, "button size out of range");
            bool ended = false;
            while (i < lines.size()) {
                const Line& l = lines[i++];
                const std::string& k = l.tokens[0].text;
                if (k == "end") { ended = true; break; }
                if (k == "separator") {
                    bar.commands.push_back(0);
                } else if (k == "button") {
                    need(l, 3, "button COMMAND FILE.svg");
                    const long cmd = ParseNumber(l, l.tokens[1], "command id");
                    if (cmd <= 0 || cmd > 0xFFFF) Fail(l, "a button's command is 1 to 65535");
                    bar.commands.push_back(cmd);
                    im.files.push_back(l.tokens[2].text);
                } else {
                    Fail(l, "expected: button COMMAND FILE.svg, separator or end");
                }
            }
            if (!ended) Fail(head, "toolbar without end");
            if (im.files.empty()) Fail(head, "a tool bar has at least one button");
            g_images.push_back(im);
            g_toolbars.push_back(bar);
        } else {
            Fail(head, "unknown resource kind '" + kind +
                           "' (dialog, menu, accelerators, strings, image, file, toolbar)");
        }
    }
}

// An image with a background is drawn with that colour as its transparent key. Anti-aliased edges would blend into
// the key and survive keying as a fringe of the key's tint, so each pixel becomes either the key (mostly uncovered)
// or the drawing's own colour at full strength (mostly covered). Edges inside the drawing stay smooth.
void HardenAgainstKey(QImage& strip, const QColor& key) {
    const QRgb keyPixel = key.rgb();
    for (int y = 0; y < strip.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb straight = qUnpremultiply(row[x]);
            row[x] = qAlpha(straight) >= 128 ? (straight | 0xFF000000u) : keyPixel;
        }
    }
}

// Renders the frames side by side into one strip.
QImage RenderStrip(const Image& im, const fs::path& imgDir) {
    const int frames = static_cast<int>(im.files.size());
    QImage strip(static_cast<int>(im.w) * frames, static_cast<int>(im.h), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < frames; ++f) {
        fs::path file = imgDir / im.files[f];
        QSvgRenderer svg(QString::fromStdString(file.string()));
        if (!svg.isValid()) Fail(im.where, "cannot read SVG " + file.filename().string());
        svg.render(&p, QRectF(f * im.w, 0, im.w, im.h));
    }
    p.end();
    if (im.bg.alpha() != 0) HardenAgainstKey(strip, im.bg);
    return strip;
}

// The strip as PNG bytes.
QByteArray Rasterise(const Image& im, const fs::path& imgDir) {
    const QImage strip = RenderStrip(im, imgDir);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!strip.save(&buf, "PNG")) Fail(im.where, "cannot encode PNG");
    return png;
}

// An animated GIF of the strip's frames, 100 ms each, looping, composed over the background (white when none).
// The palette holds the frames' colours in order of appearance; past 256 a pixel takes the nearest kept colour.
// The image data is LZW-coded with a clear code every 250 codes, so every code stays 9 bits wide.
QByteArray EncodeGif(const QImage& strip, int frameWidth, QColor bg) {
    if (bg.alpha() == 0) bg = Qt::white;
    const int frames = strip.width() / frameWidth, h = strip.height();
    QImage flat(strip.size(), QImage::Format_RGB32);
    flat.fill(bg);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, strip);
    }
    std::vector<QRgb> palette;
    std::map<QRgb, int> index;
    auto colourOf = [&](QRgb c) {
        c &= 0xFFFFFF;
        auto it = index.find(c);
        if (it != index.end()) return it->second;
        if (palette.size() < 256) {
            palette.push_back(c);
            return index[c] = static_cast<int>(palette.size()) - 1;
        }
        int best = 0;
        long bestDist = -1;
        for (size_t i = 0; i < palette.size(); ++i) {
            const long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]), db = qBlue(c) - qBlue(palette[i]);
            const long d = dr * dr + dg * dg + db * db;
            if (bestDist < 0 || d < bestDist) bestDist = d, best = static_cast<int>(i);
        }
        return best;
    };
    std::vector<std::vector<uint8_t>> pixels(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < frameWidth; ++x)
                pixels[static_cast<size_t>(f)].push_back(static_cast<uint8_t>(colourOf(flat.pixel(f * frameWidth + x, y))));
    QByteArray out("GIF89a");
    auto u16 = [&](int v) { out.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF)); };
    u16(frameWidth);
    u16(h);
    out.append(static_cast<char>(0xF7)).append('\0').append('\0'); // a global table of 256 colours
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
        out.append(static_cast<char>(qRed(c))).append(static_cast<char>(qGreen(c))).append(static_cast<char>(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (const std::vector<uint8_t>& frame : pixels) {
        out.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8); // ten hundredths of a second
        out.append('\x2C');
        u16(0);
        u16(0);
        u16(frameWidth);
        u16(h);
        out.append('\0').append('\x08'); // no local table; LZW minimum code size 8
        QByteArray codes;
        uint32_t bits = 0;
        int count = 0;
        auto put = [&](int code) {
            bits |= static_cast<uint32_t>(code) << count;
            count += 9;
            while (count >= 8) {
                codes.append(static_cast<char>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (size_t i = 0; i < frame.size(); ++i) {
            if (i % 250 == 0) put(256);
            put(frame[i]);
        }
        put(257);
        if (count > 0) codes.append(static_cast<char>(bits & 0xFF));
        for (int at = 0; at < codes.size(); at += 255) {
            const int n = std::min(255, static_cast<int>(codes.size()) - at);
            out.append(static_cast<char>(n)).append(codes.mid(at, n));
        }
        out.append('\0');
    }
    out.append('\x3B');
    return out;
}

} // namespace

// Writes every "file" line's picture under appDir (each through a temporary file renamed over it), then the stamp.
int WriteProgramFiles(const fs::path& imgDir, const fs::path& appDir, const fs::path& stamp) {
    for (const auto& [path, im] : g_files) {
        QImage picture = RenderStrip(im, imgDir);
        const char* format = FileFormat(path);
        if (std::string(format) == "BMP") picture = picture.convertToFormat(QImage::Format_RGB32);
        const fs::path target = appDir / path;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        const fs::path tmp = target.string() + ".tmp";
        if (std::string(format) == "GIF") {
            const QByteArray gif = EncodeGif(picture, static_cast<int>(im.w), im.bg);
            std::ofstream(tmp, std::ios::binary).write(gif.constData(), gif.size());
        } else if (!picture.save(QString::fromStdString(tmp.string()), format)) {
            Fail(im.where, "cannot write " + path);
        }
        fs::rename(tmp, target, ec);
        if (ec) Fail(im.where, "cannot write " + path + ": " + ec.message());
    }
    std::ofstream(stamp) << g_files.size() << " files\n";
    return 0;
}

void ParseAll(const fs::path& resDir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(resDir))
        if (e.is_regular_file() && e.path().extension() == ".res") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) ParseFile(f);
}

// The toolkit asks for the user's runtime folder and, where none is set (a build machine's shell), makes
// /tmp/runtime-<user> and leaves it behind: the generator runs with a folder of its own, removed when it ends.
class OwnRuntimeFolder {
public:
    OwnRuntimeFolder() {
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            return;
        std::string folder = (fs::temp_directory_path() / "tessera-resgen-XXXXXX").string();
        if (mkdtemp(folder.data())) {
            m_folder = folder;
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder));
        }
    }
    ~OwnRuntimeFolder() {
        std::error_code ec;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ec);
    }
    OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
    OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

private:
    fs::path m_folder;
};

int main(int argc, char** argv) {
    const bool filesMode = argc == 5 && std::string(argv[1]) == "--files";
    if (argc != 3 && !filesMode) {
        std::fprintf(stderr, "usage: tessera-resgen RES_DIR OUTPUT.cpp\n"
                             "       tessera-resgen --files RES_DIR APP_DIR STAMP\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const OwnRuntimeFolder runtime; // outlives the application object
    QGuiApplication app(argc, argv);
    if (filesMode) {
        ParseAll(argv[2]);
        return WriteProgramFiles(fs::path(argv[2]) / "img", argv[3], argv[4]);
    }
    const fs::path resDir = argv[1];
    const fs::path output = argv[2];
    ParseAll(resDir);

    auto byId = [](const auto& a, const auto& b) { return a.id < b.id; };
    std::sort(g_dialogs.begin(), g_dialogs.end(), byId);
    std::sort(g_menus.begin(), g_menus.end(), byId);
    std::sort(g_accels.begin(), g_accels.end(), byId);
    std::sort(g_images.begin(), g_images.end(), byId);
    std::sort(g_toolbars.begin(), g_toolbars.end(), byId);

    std::ostringstream o;
    o << "// Generated by tools/resgen from res/*.res. Do not edit.\n"
         "#include \"platform/res/ResourceData.h\"\n\n"
         "namespace resdata {\nnamespace {\n";
    for (const auto& d : g_dialogs) {
        o << "const DialogItemTemplate kDialog" << d.id << "Items[] = {\n";
        for (const auto& c : d.controls)
            o << "    {" << U16Literal(Line{}, c.cls) << ", " << c.id << ", " << c.text << ", " << c.x << ", " << c.y
              << ", " << c.cx << ", " << c.cy << ", " << c.style << ", " << c.exStyle << "},\n";
        if (d.controls.empty()) o << "    {u\"\", 0, u\"\", 0, 0, 0, 0, 0, 0},\n";
        o << "};\n";
    }
    for (const auto& m : g_menus) {
        o << "const MenuItemTemplate kMenu" << m.id << "Items[] = {\n";
        for (const auto& it : m.items)
            o << "    {" << it.depth << ", " << it.flags << ", " << it.id << ", " << it.text << "},\n";
        if (m.items.empty()) o << "    {0, 0, 0, u\"\"},\n";
        o << "};\n";
    }
    for (const auto& t : g_accels) {
        o << "const ACCEL kAccel" << t.id << "[] = {\n";
        for (const auto& a : t.entries)
            o << "    {static_cast<BYTE>(" << a.virt << "), static_cast<WORD>(" << a.key << "), " << a.cmd << "},\n";
        if (t.entries.empty()) o << "    {0, 0, 0},\n";
        o << "};\n";
    }
    for (const auto& [lang, table] : g_strings) {
        o << "const StringEntry kStrings" << lang << "[] = {\n";
        for (const auto& [id, text] : table) o << "    {" << id << ", " << text << "},\n";
        o << "};\n";
    }
    for (const auto& t : g_toolbars) {
        o << "const UINT kToolBar" << t.id << "Commands[] = {";
        for (long c : t.commands) o << c << ", ";
        o << "};\n";
    }
    const fs::path imgDir = resDir / "img";
    for (const auto& im : g_images) {
        QByteArray png = Rasterise(im, imgDir);
        o << "const BYTE kImage" << im.id << "[] = {";
        for (int k = 0; k < png.size(); ++k) {
            if (k % 24 == 0) o << "\n   ";
            o << ' ' << static_cast<unsigned>(static_cast<unsigned char>(png[k])) << ',';
        }
        o << "\n};\n";
    }
    o << "} // namespace\n\n";

    o << "const DialogTemplate kDialogs[] = {\n";
    for (const auto& d : g_dialogs)
        o << "    {" << d.id << ", " << (d.caption.empty() ? "u\"\"" : d.caption) << ", " << d.x << ", " << d.y << ", "
          << d.cx << ", " << d.cy << ", " << U16Literal(Line{}, d.font) << ", " << d.pointSize << ", " << d.style
          << ", " << d.exStyle << ", kDialog" << d.id << "Items, " << d.controls.size() << "},\n";
    o << "};\nconst int kDialogCount = " << g_dialogs.size() << ";\n";
    o << "const MenuTemplate kMenus[] = {\n";
    for (const auto& m : g_menus) o << "    {" << m.id << ", kMenu" << m.id << "Items, " << m.items.size() << "},\n";
    if (g_menus.empty()) o << "    {0, nullptr, 0},\n";
    o << "};\nconst int kMenuCount = " << g_menus.size() << ";\n";
    o << "const AcceleratorTable kAccelerators[] = {\n";
    for (const auto& t : g_accels) o << "    {" << t.id << ", kAccel" << t.id << ", " << t.entries.size() << "},\n";
    if (g_accels.empty()) o << "    {0, nullptr, 0},\n";
    o << "};\nconst int kAcceleratorCount = " << g_accels.size() << ";\n";
    o << "const StringTable kStringTables[] = {\n";
    for (const auto& [lang, table] : g_strings)
        o << "    {" << lang << ", kStrings" << lang << ", " << table.size() << "},\n";
    if (g_strings.empty()) o << "    {0, nullptr, 0},\n";
    o << "};\nconst int kStringTableCount = " << g_strings.size() << ";\n";
    o << "const ImageEntry kImages[] = {\n";
    for (const auto& im : g_images)
        o << "    {" << im.id << ", kImage" << im.id << ", sizeof kImage" << im.id << ", " << im.files.size() << "},\n";
    if (g_images.empty()) o << "    {0, nullptr, 0, 0},\n";
    o << "};\nconst int kImageCount = " << g_images.size() << ";\n";
    o << "const ToolBarTemplate kToolBars[] = {\n";
    for (const auto& t : g_toolbars)
        o << "    {" << t.id << ", " << t.w << ", " << t.h << ", kToolBar" << t.id << "Commands, " << t.commands.size()
          << "},\n";
    if (g_toolbars.empty()) o << "    {0, 0, 0, nullptr, 0},\n";
    o << "};\nconst int kToolBarCount = " << g_toolbars.size() << ";\n";
    o << "} // namespace resdata\n";

    const fs::path tmp = output.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << o.str();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", tmp.string().c_str());
            return 1;
        }
    }
    fs::rename(tmp, output);
    return 0;
}
