// Fonts: face-name mapping, font faces per device size with metrics and cached glyph masks.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include "platform/gdi/FontFace.h"
#include "platform/gdi/GdiInternal.h"

namespace gdi {

namespace {

const char* const kCjkFamily = "WenQuanYi Zen Hei";
// The same design with hand-made bitmap strikes for small sizes (fonts-wqy-zenhei): the Chinese faces draw from
// bitmaps at these sizes on the original platform, crisp and black; outlines at 12 px come out grey and blurred.
const char* const kCjkBitmapFamily = "WenQuanYi Zen Hei Sharp";
constexpr int kCjkBitmapMinPixels = 12;
constexpr int kCjkBitmapMaxPixels = 16;
const char* const kSansFamily = "DejaVu Sans";
const char* const kSerifFamily = "DejaVu Serif";
const char* const kMonoFamily = "DejaVu Sans Mono";

// Face names the program uses, and the installed family that stands in for each. The one table of it.
struct FaceMapping {
    const char16_t* face;
    const char* family;
};
const FaceMapping kFaceTable[] = {
    // Chinese faces.
    {u"宋体", kCjkFamily},
    {u"新宋体", kCjkFamily},
    {u"SimSun", kCjkFamily},
    {u"NSimSun", kCjkFamily},
    {u"微软雅黑", kCjkFamily},
    {u"Microsoft YaHei", kCjkFamily},
    {u"Microsoft YaHei UI", kCjkFamily},
    {u"黑体", kCjkFamily},
    {u"SimHei", kCjkFamily},
    {u"楷体", kCjkFamily},
    {u"楷体_GB2312", kCjkFamily},
    {u"KaiTi", kCjkFamily},
    {u"仿宋", kCjkFamily},
    {u"仿宋_GB2312", kCjkFamily},
    {u"FangSong", kCjkFamily},
    {u"幼圆", kCjkFamily},
    {u"隶书", kCjkFamily},
    {u"华文细黑", kCjkFamily},
    {u"细明体", kCjkFamily},
    {u"新细明体", kCjkFamily},
    {u"新細明體", kCjkFamily},
    {u"細明體", kCjkFamily},
    {u"MingLiU", kCjkFamily},
    {u"PMingLiU", kCjkFamily},
    {u"標楷體", kCjkFamily},
    {u"微軟正黑體", kCjkFamily},
    {u"Microsoft JhengHei", kCjkFamily},
    // Western dialog and interface faces.
    {u"MS Shell Dlg", kSansFamily},
    {u"MS Shell Dlg 2", kSansFamily},
    {u"MS Sans Serif", kSansFamily},
    {u"Microsoft Sans Serif", kSansFamily},
    {u"Arial", kSansFamily},
    {u"Tahoma", kSansFamily},
    {u"Verdana", kSansFamily},
    {u"Segoe UI", kSansFamily},
    {u"System", kSansFamily},
    {u"Helvetica", kSansFamily},
    {u"Calibri", kSansFamily},
    {u"", kSansFamily},
    {u"Times New Roman", kSerifFamily},
    {u"Georgia", kSerifFamily},
    {u"Courier New", kMonoFamily},
    {u"Courier", kMonoFamily},
    {u"Consolas", kMonoFamily},
    {u"Lucida Console", kMonoFamily},
    {u"Fixedsys", kMonoFamily},
    {u"Terminal", kMonoFamily},
};

QString FamilyFor(const LOGFONTW& lf) {
    const char16_t* face = lf.lfFaceName;
    if (face[0] == u'@') // vertical-writing variant of a face: the same family
        ++face;
    CString name(face);
    for (const FaceMapping& m : kFaceTable)
        if (name.CompareNoCase(m.face) == 0)
            return QString::fromLatin1(m.family);
    return QString::fromUtf16(name.GetString(), name.GetLength());
}

QFont MakeQFont(const LOGFONTW& lf, int deviceHeight) {
    QFont f;
    QString family = FamilyFor(lf);
    f.setFamilies(QStringList{family, QString::fromLatin1(kSansFamily), QString::fromLatin1(kCjkFamily)});
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(false); // drawn by the layer, for GDI's placement
    f.setStrikeOut(false);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferAntialias);
    int h = deviceHeight;
    if (h == 0)
        h = -12;
    if (h < 0) {
        f.setPixelSize(std::max(1, -h));
    } else {
        // A positive height is the cell height (ascent + descent): find the character height giving it.
        f.setPixelSize(h);
        QFontMetrics fm(f);
        int cell = std::max(1, fm.ascent() + fm.descent());
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * h / cell))));
    }
    // Small Chinese text from the bitmap strikes; they are used only when the face is drawn without smoothing.
    if (family == QLatin1String(kCjkFamily) && f.pixelSize() >= kCjkBitmapMinPixels &&
        f.pixelSize() <= kCjkBitmapMaxPixels) {
        f.setFamilies(QStringList{QString::fromLatin1(kCjkBitmapFamily), QString::fromLatin1(kCjkFamily),
                                  QString::fromLatin1(kSansFamily)});
        f.setStyleStrategy(QFont::NoAntialias);
    }
    return f;
}

// The rows a text inks, relative to its baseline: the first (negative above the baseline) and one past the last.
std::pair<int, int> InkRows(const QFont& font, const QString& text) {
    const QFontMetrics m(font);
    const int size = font.pixelSize();
    QImage img(m.horizontalAdvance(text) + 2 * size, 4 * size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const int baseline = 2 * size;
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(size, baseline, text);
    }
    int first = 0, end = 0;
    bool any = false;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        if (std::any_of(row, row + img.width(), [](QRgb px) { return qAlpha(px) != 0; })) {
            if (!any)
                first = y - baseline;
            end = y - baseline + 1;
            any = true;
        }
    }
    return {first, end};
}

} // namespace

struct FontFace::Impl {
    QFont font;
    QFontMetrics metrics{QFont()};
};

FontFace::FontFace(const LOGFONTW& logFont, int deviceHeight) : lf(logFont), m_impl(std::make_unique<Impl>()) {
    m_impl->font = MakeQFont(lf, deviceHeight);
    m_impl->metrics = QFontMetrics(m_impl->font);
    const QFontMetrics& fm = m_impl->metrics;
    if (lf.lfWidth > 0) {
        int natural = std::max(1, fm.averageCharWidth());
        m_impl->font.setStretch(std::clamp(static_cast<int>(lf.lfWidth * 100 / natural), 1, 4000));
        m_impl->metrics = QFontMetrics(m_impl->font);
    }
    const QFontMetrics& m = m_impl->metrics;
    ascent = m.ascent();
    descent = m.descent();
    if (m_impl->font.family() == QLatin1String(kCjkBitmapFamily)) {
        // The strikes' Chinese glyphs reach one row above the face's ascent, and text is clipped to its line:
        // the line holds the tallest glyph and the lowest descender, as the bitmap faces of the original do.
        const auto [inkTop, inkBottom] = InkRows(m_impl->font, QString::fromUtf16(u"\u56FD\u5E73\u9F98gjpqy|"));
        ascent = std::max(ascent, -inkTop);
        descent = std::max(inkBottom, std::max(0, m_impl->font.pixelSize() - ascent));
    }
    height = ascent + descent;
    int em = m_impl->font.pixelSize();
    internalLeading = std::max(0, height - em);
    externalLeading = std::max(0, m.leading());
    aveCharWidth = std::max(1, m.averageCharWidth());
    maxCharWidth = std::max(aveCharWidth, m.maxWidth());
    weight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    italic = lf.lfItalic != 0;
    underline = lf.lfUnderline != 0;
    strikeOut = lf.lfStrikeOut != 0;
    underlinePos = std::max(1, m.underlinePos());
    lineWidth = std::max(1, m.lineWidth());
    strikeOutPos = std::max(1, m.strikeOutPos());
    escapement = lf.lfEscapement % 3600;
    family = CString(m_impl->font.family().toStdU16String());
    std::fill(std::begin(m_asciiAdvance), std::end(m_asciiAdvance), -1);
}

FontFace::~FontFace() = default;

const QFont& FontFace::Font() const {
    return m_impl->font;
}

// Advance of a character not in the ASCII array yet (or beyond it).
int FontFace::NewAdvance(char32_t c) {
    if (c >= 128) {
        auto it = m_advances.find(c);
        if (it != m_advances.end())
            return it->second;
    }
    int adv = 0;
    // Control characters take no room (GDI draws a box for some; nothing is better than a box here).
    if (c >= 0x20 && c != 0x7F)
        adv = m_impl->metrics.horizontalAdvance(QString::fromUcs4(&c, 1));
    if (c < 128)
        m_asciiAdvance[c] = adv;
    else
        m_advances.emplace(c, adv);
    return adv;
}

Glyph FontFace::Render(char32_t c) {
    Glyph g;
    g.advance = Advance(c);
    if (c < 0x21 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return g; // blank or control
    QString s = QString::fromUcs4(&c, 1);
    QRect br = m_impl->metrics.boundingRect(s);
    br.adjust(-2, -2, 2, 2);
    if (br.width() <= 0 || br.height() <= 0 || br.width() > 4096 || br.height() > 4096)
        return g;
    QImage img(br.width(), br.height(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setFont(m_impl->font);
        p.setPen(Qt::white);
        p.drawText(-br.left(), -br.top(), s);
    }
    // Trim to the inked area.
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x])) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0)
        return g;
    g.left = br.left() + x0;
    g.top = br.top() + y0;
    g.w = x1 - x0 + 1;
    g.h = y1 - y0 + 1;
    g.coverage.resize(static_cast<std::size_t>(g.w) * g.h);
    g.spans.assign(static_cast<std::size_t>(2 * g.h), 0);
    for (int y = 0; y < g.h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y0 + y));
        int first = g.w, end = 0;
        for (int x = 0; x < g.w; ++x) {
            auto a = static_cast<std::uint8_t>(qAlpha(row[x0 + x]));
            g.coverage[static_cast<std::size_t>(y) * g.w + x] = a;
            if (a) {
                first = std::min(first, x);
                end = x + 1;
            }
        }
        g.spans[static_cast<std::size_t>(2 * y)] = static_cast<std::uint16_t>(first);
        g.spans[static_cast<std::size_t>(2 * y + 1)] = static_cast<std::uint16_t>(end);
    }
    MakeOctets(g);
    return g;
}

// Cuts each row's inked span into octets of eight pixels from its first inked pixel on; the pixels of the last
// octet past the span's end are weighted zero. (Octets never overlap, so none reads pixels another has just
// written.)
void FontFace::MakeOctets(Glyph& g) {
    // Where pixel i of an octet keeps its weights (see GlyphOctet).
    static constexpr int kSlot[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    g.blendW = g.w;
    g.octets.clear();
    for (int y = 0; y < g.h; ++y) {
        const int first = g.spans[static_cast<std::size_t>(2 * y)], end = g.spans[static_cast<std::size_t>(2 * y + 1)];
        for (int ox = first; ox < end; ox += 8) {
            GlyphOctet o;
            o.x = static_cast<std::int16_t>(ox);
            o.y = static_cast<std::int16_t>(y);
            o.pixels = static_cast<std::int16_t>(std::min(8, end - ox));
            for (int i = 0; i < o.pixels; ++i) {
                const int c = g.coverage[static_cast<std::size_t>(y) * g.w + ox + i];
                const auto a = static_cast<std::uint16_t>(c + (c >> 7));
                std::uint16_t* w = o.weight + 4 * kSlot[i];
                w[0] = w[1] = w[2] = a;
                w[3] = 256;
            }
            g.octets.push_back(o);
            g.blendW = std::max(g.blendW, ox + 8);
        }
    }
}

// Glyph of a character not in the ASCII array yet (or beyond it).
const Glyph& FontFace::NewGlyph(char32_t c) {
    if (c < 128) {
        m_asciiGlyphs[c] = Render(c);
        m_asciiRendered[c] = true;
        return m_asciiGlyphs[c];
    }
    auto it = m_glyphs.find(c);
    if (it != m_glyphs.end())
        return it->second;
    return m_glyphs.emplace(c, Render(c)).first->second;
}

namespace {

using FaceKey = std::tuple<std::u16string, int, int, int, int, int, int, int, int>;

struct FaceCache {
    std::mutex mutex;
    std::map<FaceKey, std::shared_ptr<FontFace>> faces;
};

FaceCache& Cache() {
    static FaceCache* cache = new FaceCache; // lives for the process
    return *cache;
}

// Faces kept before unused ones are dropped.
constexpr std::size_t kMaxCachedFaces = 256;

} // namespace

QFont QtFontFor(const LOGFONTW& lf) {
    return MakeQFont(lf, lf.lfHeight);
}

std::shared_ptr<FontFace> FaceFor(FontData* font, int deviceHeight) {
    if (font->face && font->faceHeight == deviceHeight)
        return font->face;
    const LOGFONTW& lf = font->lf;
    FaceKey key{std::u16string(lf.lfFaceName),
                deviceHeight,
                lf.lfWidth,
                lf.lfWeight,
                lf.lfItalic,
                lf.lfUnderline * 2 + lf.lfStrikeOut,
                lf.lfEscapement,
                lf.lfQuality == NONANTIALIASED_QUALITY,
                0};
    auto& cache = Cache();
    std::shared_ptr<FontFace> face;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.faces.find(key);
        if (it != cache.faces.end()) {
            face = it->second;
        } else {
            if (cache.faces.size() >= kMaxCachedFaces) {
                for (auto i = cache.faces.begin(); i != cache.faces.end();)
                    i = i->second.use_count() == 1 ? cache.faces.erase(i) : std::next(i);
            }
            face = std::make_shared<FontFace>(lf, deviceHeight);
            cache.faces.emplace(key, face);
        }
    }
    font->face = face;
    font->faceHeight = deviceHeight;
    return face;
}

} // namespace gdi

CString MapFontFace(LPCTSTR lpszFaceName) {
    LOGFONTW lf{};
    for (int i = 0; lpszFaceName && i + 1 < LF_FACESIZE && lpszFaceName[i]; ++i)
        lf.lfFaceName[i] = lpszFaceName[i];
    QString family = gdi::FamilyFor(lf);
    return CString(family.toStdU16String());
}
