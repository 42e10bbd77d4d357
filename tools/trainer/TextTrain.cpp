// Text trainer: makes the own text engine's trained data (the 133 classifier
// machines, the class-range table, the digit and italic models) from
// characters rendered in the text fonts the engravers use, upright and
// italic, at the sizes text has on 200 to 400 dpi pages, clean and degraded.
// Every character is cut at its ink and measured by the engine's own
// picture and feature code, so training sees what recognition sees.
//
//   text_train OUT.bin MANIFEST.json [--seed N] [--heldout-features FILE] [--pages DIR]...
//   text_train measure HELDOUT.txt
//   text_train cut OUT.txt DIR...
//
// Training writes the data file, a manifest (seed, fonts, sizes, sample
// counts) and, with --heldout-features, the held-out characters (rendered
// with another seed at other sizes, thresholds and noise; one line each: the
// label, the italic flag (-1 not known) and the 183 values). --pages adds
// the characters cut from the engraved pages of a ground-truth folder (its
// training seeds only); cut writes those of folders in the same form, for
// measuring on held-out pages. measure reads such a file with the data the
// program was built with and prints, as JSON, the accuracy per class of the
// engine's character flow (tree, reject marker and range test), of the
// digit classifier and of the italic test. Run it niced: it uses at most 3
// threads.
#include "Image/Image.h"
#include "Image/ImageDesc.h"
#include "Image/ImageLibReport.h"
#include "Image/TiffFile.h"
#include "Recognition/ocr/CharFeatures.h"
#include "Recognition/ocr/DigitItalicClassifiers.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/Svm.h"
#include "Recognition/ocr/TextOcrData.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace qv;

namespace {

constexpr int F = kCharFeatureCount;

struct Font {
    const char* path;
    bool italic;
    // 0: a text face, every class is rendered. Otherwise only the digits,
    // from this code point for 0 on: the music fonts' time-signature and
    // fingering digits, and the bold italic faces of tuplet numbers.
    char32_t digitsFrom = 0;
};

// The engravers' text fonts and the system's others: DejaVu, Liberation,
// the URW base fonts (Nimbus Roman for Times, C059 for Century Schoolbook,
// P052 for Palatino, Nimbus Sans for Helvetica), with the bold faces of
// titles.
const Font kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", true},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", true},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", false},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", true},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", false},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf", true},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf", true},
    {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/C059-Italic.otf", true},
    {"/usr/share/fonts/opentype/urw-base35/P052-Roman.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/P052-Italic.otf", true},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Italic.otf", true},
    {"/usr/share/fonts/opentype/urw-base35/C059-Bold.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Bold.otf", false},
    // The music font's digits (time signatures and fingerings share them)
    // and the bold italic digits of tuplet numbers.
    {"/usr/share/lilypond/2.24.1/fonts/otf/emmentaler-20.otf", false, U'0'},
    {"/usr/share/fonts/opentype/urw-base35/C059-BdIta.otf", true, U'0'},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-BoldItalic.otf", true, U'0'},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf", true, U'0'},
};

// The classes of the tree and the characters printed for each.
std::map<std::string, QString> ClassTexts()
{
    std::map<std::string, QString> texts;
    for (char c = '1'; c <= '9'; ++c)
        texts[std::string(1, c)] = QString(QChar(c));
    for (char c = 'a'; c <= 'z'; ++c)
        texts[std::string(1, c)] = QString(QChar(c));
    // Capitals without a class of their own share the lower-case class.
    for (const char* p = "copsuvwxz"; *p; ++p)
        texts[std::string(1, *p)] += QChar(QChar::toUpper(char32_t(*p)));
    for (const char* p = "ABDEFGHIJKLMNQRTY"; *p; ++p)
        texts[std::string("_") + *p] = QString(QChar(*p));
    const std::pair<const char*, QString> signs[] = {
        {"sa", "'"}, {"sd", "."}, {"se", "!"}, {"sf", QString(QChar(0x266D))}, {"sh", "#"}, {"si", ":"},
        {"sj", ";"}, {"sl", "("}, {"sm", "-"}, {"sn", "&"}, {"sq", "?"}, {"sr", ")"}, {"ss", "/"}, {"st", "="},
        {"gs", QString(QChar(0xDF))}};
    for (const auto& [label, text] : signs)
        texts[label] = text;
    return texts;
}

struct Sample {
    std::string label; // a class, "*" for the reject samples, "0" for the digit zero
    int italic = 0;    // 1 italic, 0 upright, -1 not known (characters cut from pages)
    std::vector<double> x;
};

// The box of the ink pixels added, edges inclusive; right < 0 when none.
struct InkBox {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    void Add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

struct RenderParams {
    int pixelSize;
    int threshold;
    int noise;
};

std::vector<double> CutAndMeasure(const QImage& grey, const RenderParams& p, std::mt19937& rng, int cropMode);
std::vector<double> MeasureGlyph(const CImage& image, int left, int top, int right, int bottom);

// Renders the text, thresholds it (with noise for degraded print), cuts it
// at its ink and measures it as the engine does. Empty when no ink is left.
std::vector<double> Measure(const QFont& font, const QString& text, const RenderParams& p, std::mt19937& rng,
                            int cropMode = 0)
{
    const int side = p.pixelSize * (2 + text.size());
    QImage grey(side, p.pixelSize * 3, QImage::Format_Grayscale8);
    grey.fill(255);
    {
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(p.pixelSize * 0.5, p.pixelSize * 2.0), text);
    }
    return CutAndMeasure(grey, p, rng, cropMode);
}

// Thresholds a grey picture (with noise for degraded print), cuts it at its
// ink and measures it. Empty when no ink is left.
std::vector<double> CutAndMeasure(const QImage& grey, const RenderParams& p, std::mt19937& rng, int cropMode)
{
    std::uniform_int_distribution<int> noise(-p.noise, p.noise);
    InkBox box;
    CImage image(grey.width(), grey.height());
    image.Fill(0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int v = row[x] + (p.noise ? noise(rng) : 0);
            if (v < p.threshold) {
                image.SetPixel(x, y, 1);
                box.Add(x, y);
            }
        }
    }
    if (box.right < 0)
        return {};
    int left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    // Fragments: the left or the top half of the character alone.
    if (cropMode == 1)
        right = left + (right - left) / 2;
    else if (cropMode == 2)
        bottom = top + (bottom - top) / 2;
    return MeasureGlyph(image, left, top, right, bottom);
}

// The features of the ink of the image between the edges (inclusive), as
// the engine's character flow measures a candidate. Empty for a glyph the
// engine would not classify.
std::vector<double> MeasureGlyph(const CImage& image, int left, int top, int right, int bottom)
{
    const CRect rect(0, 0, right - left + 1, bottom - top + 1);
    if (rect.Height() < 2 || rect.Width() > 350)
        return {};
    CNormalizedPictureInterface picture;
    picture.SetImage(&image, rect, left, top);
    CharFeatureExtractor extractor;
    extractor.SetPicture(&picture);
    extractor.UpdateFeatures();
    CVector features(F);
    int w = 0, h = 0;
    extractor.AssembleFeatures(F, features, w, h);
    return std::vector<double>(features.GetData(), features.GetData() + F);
}

struct FontSet {
    struct Face {
        QFont font;
        bool italic;
        char32_t digitsFrom;
    };
    std::vector<Face> fonts;
    std::vector<std::string> names;
};

FontSet LoadFonts()
{
    FontSet set;
    for (const Font& f : kFonts) {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(f.path));
        if (id < 0) {
            std::fprintf(stderr, "text_train: cannot load %s, left out\n", f.path);
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        QFont font(families.value(0));
        font.setItalic(f.italic);
        if (std::strstr(f.path, "Bold"))
            font.setBold(true);
        set.fonts.push_back({font, f.italic, f.digitsFrom});
        set.names.push_back(QFileInfo(QString::fromUtf8(f.path)).fileName().toStdString());
    }
    return set;
}

// Characters of every class, digit zero and rejects (touching pairs,
// fragments, specks and pieces of music symbols), over fonts x sizes x
// print conditions.
std::vector<Sample> MakeSamples(const FontSet& fonts, const std::vector<int>& sizes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Sample> samples;
    std::map<std::string, QString> texts = ClassTexts();
    texts["0"] = "0";
    std::uniform_int_distribution<int> thresholds(100, 190);
    const char* pairs[] = {"rn", "ab", "th", "ow", "ee", "ll", "fi", "ri", "12", "ct", "mm", "wa", "AB", "Th"};
    for (const auto& [font, bItalic, digitsFrom] : fonts.fonts) {
        const int italic = bItalic;
        for (const int size : sizes) {
            QFont sized = font;
            sized.setPixelSize(size);
            for (int variant = 0; variant < 2; ++variant) {
                const RenderParams p{size, thresholds(rng), variant ? 60 : 0};
                if (digitsFrom) {
                    for (int d = 0; d < 10; ++d) {
                        const char32_t code = digitsFrom + char32_t(d);
                        std::vector<double> x = Measure(sized, QString::fromUcs4(&code, 1), p, rng);
                        if (!x.empty())
                            samples.push_back({std::string(1, char('0' + d)), italic, std::move(x)});
                    }
                    continue;
                }
                for (const auto& [label, chars] : texts)
                    for (const QChar ch : chars) {
                        std::vector<double> x = Measure(sized, QString(ch), p, rng);
                        if (!x.empty())
                            samples.push_back({label, italic, std::move(x)});
                    }
                for (const char* pair : pairs) {
                    std::vector<double> x = Measure(sized, QString::fromLatin1(pair), p, rng);
                    if (!x.empty())
                        samples.push_back({"*", italic, std::move(x)});
                }
                for (const char* fragment : {"m", "w", "H", "g", "B"}) {
                    std::vector<double> x = Measure(sized, QString::fromLatin1(fragment), p, rng, 1 + variant);
                    if (!x.empty())
                        samples.push_back({"*", italic, std::move(x)});
                }
            }
        }
    }
    // Pieces of music symbols: noteheads, stems with a flag, beams, slur
    // arcs and specks, drawn at the sizes of the text.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 1200; ++n) {
        const int size = sizes[std::size_t(n) % sizes.size()];
        QImage grey(size * 3, size * 3, QImage::Format_Grayscale8);
        grey.fill(255);
        {
            QPainter painter(&grey);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(Qt::black, std::max(1.0, size * 0.08)));
            painter.setBrush(Qt::black);
            const double s = size;
            switch (n % 5) {
            case 0: painter.drawEllipse(QRectF(s, s, s * (0.6 + 0.3 * unit(rng)), s * 0.45)); break;
            case 1:
                painter.drawLine(QPointF(s, s * 0.3), QPointF(s, s * 2.2));
                painter.drawLine(QPointF(s, s * 0.3), QPointF(s * 1.6, s * (0.9 + 0.4 * unit(rng))));
                break;
            case 2:
                painter.drawPolygon(QPolygonF({QPointF(s * 0.3, s), QPointF(s * 2.5, s * (0.6 + unit(rng))),
                                               QPointF(s * 2.5, s * (0.9 + unit(rng))), QPointF(s * 0.3, s * 1.3)}));
                break;
            case 3:
                painter.setBrush(Qt::NoBrush);
                painter.drawArc(QRectF(s * 0.3, s, s * 2.4, s * (0.5 + unit(rng))), 0, 180 * 16);
                break;
            default: {
                const double r = 1 + unit(rng) * s * 0.12;
                painter.drawEllipse(QPointF(s, s), r, r * (0.5 + unit(rng)));
            }
            }
        }
        std::vector<double> x = CutAndMeasure(grey, RenderParams{size, 128, 0}, rng, 0);
        if (!x.empty())
            samples.push_back({"*", false, std::move(x)});
    }
    return samples;
}

// Characters cut from engraved pages with truth (folders of the
// ground-truth tool), so that training sees the engravers' own print:
// their rasteriser, their fonts at their sizes, and the music font's
// time-signature and tuplet digits. A text of the truth is cut into its ink
// components near its box; components that overlap in x are one glyph (the
// dots of i, j, colons and umlauts join their letters); the text is used
// only when it makes as many glyphs as it has characters, and when nothing
// of it runs into other ink beyond the box. An umlaut is measured without
// its dots, as the engine's components give it to the classifier.
struct Blob : InkBox {
    std::vector<std::pair<int, int>> pixels;
    bool leaks = false;
};

// The class a character of the truth belongs to; empty for a character
// without a class (a comma, a music-font sign), which still counts as a
// glyph. bBase is set for an umlaut, measured by its base letter alone.
std::string PageLabel(char32_t c, bool& bBase)
{
    bBase = false;
    switch (c) {
    case U'\u00E4': bBase = true; return "a";
    case U'\u00F6': bBase = true; return "o";
    case U'\u00FC': bBase = true; return "u";
    case U'\u00C4': bBase = true; return "_A";
    case U'\u00D6': bBase = true; return "o";
    case U'\u00DC': bBase = true; return "u";
    case U'\u00DF': return "gs";
    // The music font's flat and sharp beside a chord symbol's letter.
    case U'\u266D': return "sf";
    case U'\u266F': return "sh";
    default: break;
    }
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
        return std::string(1, char(c));
    if (c >= 'A' && c <= 'Z') {
        if (std::strchr("ABDEFGHIJKLMNQRTY", int(c)))
            return std::string("_") + char(c);
        return std::string(1, char(c - 'A' + 'a'));
    }
    static const std::pair<char, const char*> signs[] = {{'\'', "sa"}, {'.', "sd"}, {'!', "se"}, {'#', "sh"},
                                                         {':', "si"}, {';', "sj"}, {'(', "sl"}, {'-', "sm"},
                                                         {'&', "sn"}, {'?', "sq"}, {')', "sr"}, {'/', "ss"},
                                                         {'=', "st"}};
    for (const auto& [sign, label] : signs)
        if (c == char32_t(sign))
            return label;
    return {};
}

// The 8-connected ink components of the page inside the box widened by
// margin; a component reaching the widened box's edge leaks.
std::vector<Blob> BlobsNear(const CImage& page, int x0, int y0, int x1, int y1, int margin)
{
    const int left = std::max(0, x0 - margin), top = std::max(0, y0 - margin);
    const int right = std::min(page.GetWidth() - 1, x1 + margin), bottom = std::min(page.GetHeight() - 1, y1 + margin);
    std::vector<Blob> blobs;
    if (right < left || bottom < top)
        return blobs;
    const int w = right - left + 1, h = bottom - top + 1;
    std::vector<char> seen(std::size_t(w) * std::size_t(h), 0);
    std::vector<std::pair<int, int>> stack;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (seen[std::size_t(y - top) * w + std::size_t(x - left)] || !page.GetPixel(x, y))
                continue;
            Blob blob;
            stack.assign(1, {x, y});
            seen[std::size_t(y - top) * w + std::size_t(x - left)] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                blob.pixels.push_back({px, py});
                blob.Add(px, py);
                if (px == left || px == right || py == top || py == bottom)
                    blob.leaks = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < left || nx > right || ny < top || ny > bottom)
                            continue;
                        char& s = seen[std::size_t(ny - top) * w + std::size_t(nx - left)];
                        if (!s && page.GetPixel(nx, ny)) {
                            s = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            blobs.push_back(std::move(blob));
        }
    return blobs;
}

std::vector<double> MeasurePixels(const std::vector<std::pair<int, int>>& pixels)
{
    InkBox box;
    for (const auto& [x, y] : pixels)
        box.Add(x, y);
    if (box.right < 0)
        return {};
    const int left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    CImage image(right - left + 1, bottom - top + 1);
    image.Fill(0);
    for (const auto& [x, y] : pixels)
        image.SetPixel(x - left, y - top, 1);
    return MeasureGlyph(image, 0, 0, right - left, bottom - top);
}

// The glyphs of one text near its box, left to right, or none when the
// text cannot be cut cleanly.
std::vector<std::vector<const Blob*>> GlyphsOf(const std::vector<Blob>& blobs, int x0, int y0, int x1, int y1)
{
    std::vector<const Blob*> inside;
    for (const Blob& b : blobs) {
        if (b.right < x0 || b.left > x1 || b.bottom < y0 || b.top > y1)
            continue; // ink of a neighbour within the margin
        if (b.leaks)
            return {};
        inside.push_back(&b);
    }
    std::sort(inside.begin(), inside.end(), [](const Blob* a, const Blob* b) { return a->left < b->left; });
    std::vector<std::vector<const Blob*>> glyphs;
    std::vector<std::pair<int, int>> spans;
    for (const Blob* b : inside) {
        bool joined = false;
        for (std::size_t g = 0; g < glyphs.size() && !joined; ++g) {
            const int overlap = std::min(spans[g].second, b->right) - std::max(spans[g].first, b->left) + 1;
            const int narrower = std::min(spans[g].second - spans[g].first, b->right - b->left) + 1;
            if (overlap * 2 >= narrower) {
                glyphs[g].push_back(b);
                spans[g] = {std::min(spans[g].first, b->left), std::max(spans[g].second, b->right)};
                joined = true;
            }
        }
        if (!joined) {
            glyphs.push_back({b});
            spans.push_back({b->left, b->right});
        }
    }
    return glyphs;
}

// Clears the staff lines crossing the box from a copy of the page's box:
// in each column, the run of ink through a line that is no taller than the
// line goes.
std::vector<std::pair<int, int>> InkWithoutStaffLines(const CImage& page, int x0, int y0, int x1, int y1,
                                                      const QJsonObject& staff)
{
    const QJsonArray lineY = staff.value("line_y").toArray(), lineYRight = staff.value("line_y_right").toArray();
    const double xLeft = staff.value("x_left").toDouble(), xRight = staff.value("x_right").toDouble();
    const int thick = int(std::ceil(staff.value("line_thickness").toDouble(1))) + 2;
    std::set<std::pair<int, int>> cleared;
    for (int x = x0; x <= x1; ++x)
        for (int k = 0; k < lineY.size(); ++k) {
            const double a = lineY[k].toDouble(), b = lineYRight.size() > k ? lineYRight[k].toDouble() : a;
            const double t = xRight > xLeft ? (x - xLeft) / (xRight - xLeft) : 0.0;
            const int yc = int(std::lround(a + (b - a) * t));
            if (yc < 0 || yc >= page.GetHeight() || !page.GetPixel(x, yc))
                continue;
            int up = yc, down = yc;
            while (up > 0 && page.GetPixel(x, up - 1) && yc - up < thick)
                --up;
            while (down + 1 < page.GetHeight() && page.GetPixel(x, down + 1) && down - yc < thick)
                ++down;
            if (down - up + 1 <= thick)
                for (int y = up; y <= down; ++y)
                    cleared.insert({x, y});
        }
    std::vector<std::pair<int, int>> ink;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (page.GetPixel(x, y) && !cleared.count({x, y}))
                ink.push_back({x, y});
    return ink;
}

struct ImageDescDeleter {
    void operator()(ImageDesc* p) const { DeleteImage(p); }
};

// Every clean page of the folders' truth files, cut into labelled glyphs.
// What the pages were: their seeds, engravers and resolutions.
struct PageSource {
    std::set<int> seeds, dpis;
    std::set<std::string> files; // pages engraved from MusicXML files, by file
    std::set<std::string> engravers;
    int pages = 0;
};

// The seeds as ranges ("1-60, 75").
std::string SeedRanges(const std::set<int>& seeds)
{
    std::string out;
    for (auto it = seeds.begin(); it != seeds.end();) {
        const int first = *it;
        int last = first;
        while (++it != seeds.end() && *it == last + 1)
            last = *it;
        out += (out.empty() ? "" : ", ") + std::to_string(first) + (last > first ? "-" + std::to_string(last) : "");
    }
    return out;
}

// The engravers' music symbols that text areas meet and that are not
// shaped like a class of the tree: noteheads, rests, clefs, flags,
// fermatas, accents, wedges, hairpins, slurs, ties and beams. (Stems,
// barlines and ledger lines are strokes like l and the hyphen, dots like
// the full stop, sharps and flats are classes, dynamics are letters.)
bool IsRejectSymbol(const QString& cls)
{
    static const char* const kPrefixes[] = {"notehead_", "rest_", "clef_", "flag_", "fermata_", "accent", "marcato_",
                                            "staccatissimo_", "hairpin_", "slur", "tie", "beam"};
    for (const char* prefix : kPrefixes)
        if (cls.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// The first of each engraver's symbols of a class, page by page.
constexpr int kRejectsPerClass = 120;

std::vector<Sample> PageCharacters(const std::vector<std::string>& dirs, std::map<std::string, int>& counts,
                                   bool bVariants, PageSource* pSource = nullptr)
{
    std::vector<Sample> samples;
    std::map<std::string, int> rejects;
    // With bVariants each glyph also comes one pixel bolder and one lighter,
    // as darker or lighter print or another staff size draws it.
    auto add = [&](const std::string& label, const std::vector<std::pair<int, int>>& ink, const std::string& what) {
        std::vector<double> x = MeasurePixels(ink);
        if (x.empty())
            return;
        samples.push_back({label, -1, std::move(x)});
        ++counts[what];
        if (!bVariants)
            return;
        const std::set<std::pair<int, int>> set(ink.begin(), ink.end());
        std::vector<std::pair<int, int>> bolder(ink), lighter;
        for (const auto& [x, y] : ink) {
            if (!set.count({x + 1, y}))
                bolder.push_back({x + 1, y});
            // A run loses its first pixel when it is longer than two.
            if (set.count({x - 1, y}) || !set.count({x + 1, y}) || !set.count({x + 2, y}))
                lighter.push_back({x, y});
        }
        for (const auto* variant : {&bolder, &lighter}) {
            std::vector<double> v = MeasurePixels(*variant);
            if (!v.empty())
                samples.push_back({label, -1, std::move(v)});
        }
    };
    for (const std::string& dir : dirs) {
        QStringList files = QDir(QString::fromStdString(dir + "/pages")).entryList({"*.json"}, QDir::Files);
        files.sort();
        for (const QString& name : files) {
            QFile file(QString::fromStdString(dir + "/pages/") + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject truth = QJsonDocument::fromJson(file.readAll()).object();
            if (truth.value("variant").toString() != "clean")
                continue;
            const std::string tiff =
                dir + "/pages/" + truth.value("images").toObject().value("bilevel").toString().toStdString();
            TiffHandle* pTiff = OpenTiffRead(tiff.c_str());
            if (!pTiff) {
                std::fprintf(stderr, "text_train: cannot open %s, left out\n", tiff.c_str());
                continue;
            }
            std::unique_ptr<ImageDesc, ImageDescDeleter> desc(NewImageDesc());
            const int code = ReadTiffPage(pTiff, desc.get());
            CloseTiff(pTiff);
            if (code != kImageOk) {
                std::fprintf(stderr, "text_train: cannot read %s, left out\n", tiff.c_str());
                continue;
            }
            const CImage page(desc.release());
            if (pSource) {
                if (truth.value("layout").toString() == "file")
                    pSource->files.insert(truth.value("score").toString().mid(2).toStdString());
                else
                    pSource->seeds.insert(truth.value("seed").toInt());
                pSource->dpis.insert(truth.value("dpi").toInt());
                pSource->engravers.insert(truth.value("engraver").toString().toStdString());
                ++pSource->pages;
            }
            const QJsonArray staves = truth.value("staves").toArray();
            const std::string engraver = truth.value("engraver").toString().toStdString();
            for (const QJsonValue& value : truth.value("symbols").toArray()) {
                const QJsonObject symbol = value.toObject();
                const QString cls = symbol.value("class").toString();
                const QJsonArray box = symbol.value("bbox").toArray();
                const int x0 = box[0].toInt(), y0 = box[1].toInt(), x1 = box[2].toInt() - 1, y1 = box[3].toInt() - 1;
                if (IsRejectSymbol(cls)) {
                    int& n = rejects[engraver + " " + cls.toStdString()];
                    const int staff = symbol.value("staff").toInt(-1);
                    if (n >= kRejectsPerClass || staff < 0 || staff >= staves.size())
                        continue;
                    ++n;
                    add("*", InkWithoutStaffLines(page, x0, y0, x1, y1, staves[staff].toObject()),
                        engraver + " music symbols");
                    continue;
                }
                if (cls.startsWith("timesig_") || cls.startsWith("tuplet_")) {
                    const QString digit = cls.mid(cls.indexOf('_') + 1);
                    if (digit.size() != 1 || !digit[0].isDigit())
                        continue;
                    std::vector<std::pair<int, int>> ink;
                    if (cls.startsWith("timesig_")) {
                        const int staff = symbol.value("staff").toInt(-1);
                        if (staff < 0 || staff >= staves.size())
                            continue;
                        ink = InkWithoutStaffLines(page, x0, y0, x1, y1, staves[staff].toObject());
                    } else {
                        const std::vector<Blob> blobs = BlobsNear(page, x0, y0, x1, y1, 3);
                        const std::vector<std::vector<const Blob*>> glyphs = GlyphsOf(blobs, x0, y0, x1, y1);
                        for (const auto& glyph : glyphs)
                            for (const Blob* b : glyph)
                                ink.insert(ink.end(), b->pixels.begin(), b->pixels.end());
                    }
                    add(digit.toStdString(), ink, engraver + " " + cls.left(cls.indexOf('_')).toStdString());
                    continue;
                }
                const QString text = symbol.value("text").toString().normalized(QString::NormalizationForm_C);
                if (text.isEmpty() || text.contains('_'))
                    continue;
                // The ground-truth tool's rasteriser lacks Verovio's chord
                // glyphs (it draws boxes of hex digits in their place) and
                // its chord boxes miss the drawing: such glyphs would teach
                // the classes wrong shapes.
                if (cls == "chord_symbol" && engraver == "verovio")
                    continue;
                std::vector<char32_t> chars;
                for (const char32_t c : text.toUcs4())
                    if (!QChar::isSpace(c))
                        chars.push_back(c);
                const std::vector<Blob> blobs = BlobsNear(page, x0, y0, x1, y1, 3);
                const std::vector<std::vector<const Blob*>> glyphs = GlyphsOf(blobs, x0, y0, x1, y1);
                if (glyphs.size() != chars.size())
                    continue;
                for (std::size_t k = 0; k < chars.size(); ++k) {
                    bool bBase = false;
                    const std::string label = PageLabel(chars[k], bBase);
                    if (label.empty())
                        continue;
                    std::vector<std::pair<int, int>> ink;
                    const Blob* largest = nullptr;
                    for (const Blob* b : glyphs[k]) {
                        ink.insert(ink.end(), b->pixels.begin(), b->pixels.end());
                        if (!largest || b->pixels.size() > largest->pixels.size())
                            largest = b;
                    }
                    if (bBase) {
                        if (glyphs[k].size() < 3)
                            continue;
                        ink = largest->pixels;
                    }
                    add(label, ink, engraver + " " + cls.toStdString());
                }
            }
        }
    }
    return samples;
}

// At most this many page glyphs a class (the reject class too).
constexpr std::size_t kPageSamplesPerClass = 3000;

// Each label's page samples, at most kPageSamplesPerClass of them chosen
// with the seed, a rarer label's repeated up to six times towards that.
std::vector<Sample> BalancePageSamples(std::vector<Sample> samples, unsigned seed)
{
    std::map<std::string, std::vector<std::size_t>> byLabel;
    for (std::size_t i = 0; i < samples.size(); ++i)
        byLabel[samples[i].label].push_back(i);
    std::mt19937 rng(seed + 7);
    std::vector<Sample> out;
    for (auto& [label, indices] : byLabel) {
        std::shuffle(indices.begin(), indices.end(), rng);
        const std::size_t n = std::min(kPageSamplesPerClass, 6 * indices.size());
        for (std::size_t k = 0; k < n; ++k)
            out.push_back(samples[indices[k % indices.size()]]);
    }
    return out;
}

// The class of the tree a sample trains: the tree has no zero, whose
// shape it reads as the round letter (O and o share that class too); the
// line's context makes it a digit.
const std::string& TreeClass(const std::string& label)
{
    static const std::string round = "o";
    return label == "0" ? round : label;
}

// The leaf classes below a machine.
void LeafClasses(const CSVM& machine, std::set<std::string>& classes)
{
    if (!machine.GetFirstChild()) {
        for (const CString& label : {machine.GetFirstLabel(), machine.GetSecondLabel()})
            if (label != CString("*"))
                classes.insert(label.GetString());
        return;
    }
    LeafClasses(*machine.GetFirstChild(), classes);
    LeafClasses(*machine.GetSecondChild(), classes);
}

struct TrainedMachine {
    textocr::MachineData data;
    double trainAccuracy = 0;
    int supportVectors = 0; // before they are grouped into the stored rows
};

// A linear support-vector machine (hinge loss, dual coordinate descent) on
// features scaled by their full scale, with the offset as a constant
// feature. The scaling is folded into the stored vectors (each value over
// its full scale squared), so that the engine's plain inner product with
// the raw features gives the trained decision value. Positive samples are
// the side a decision value above 0 selects.
TrainedMachine TrainMachine(const std::string& name, const std::vector<const std::vector<double>*>& positives,
                            const std::vector<const std::vector<double>*>& negatives, int positiveLabel,
                            int negativeLabel, unsigned seed)
{
    std::vector<const std::vector<double>*> xs(positives);
    xs.insert(xs.end(), negatives.begin(), negatives.end());
    const std::size_t n = xs.size(), nPos = positives.size();
    double fullScale[F];
    for (int j = 0; j < F; ++j)
        fullScale[j] = CharFeatureFullScale(j);
    std::vector<std::vector<double>> scaled(n, std::vector<double>(F + 1));
    std::vector<double> qii(n);
    for (std::size_t i = 0; i < n; ++i) {
        double q = 0;
        for (int j = 0; j < F; ++j) {
            scaled[i][std::size_t(j)] = (*xs[i])[std::size_t(j)] / fullScale[j];
            q += scaled[i][std::size_t(j)] * scaled[i][std::size_t(j)];
        }
        scaled[i][F] = 1.0;
        qii[i] = q + 1.0;
    }
    // Balance the two sides: each side's loss weighs as much as the other's.
    const double C = 20.0;
    const double cPos = C * double(n) / (2.0 * std::max<std::size_t>(nPos, 1));
    const double cNeg = C * double(n) / (2.0 * std::max<std::size_t>(n - nPos, 1));
    std::vector<double> alpha(n, 0.0), w(F + 1, 0.0);
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::mt19937 rng(seed);
    for (int epoch = 0; epoch < 200; ++epoch) {
        std::shuffle(order.begin(), order.end(), rng);
        double maxChange = 0;
        for (const std::size_t i : order) {
            const double y = i < nPos ? 1.0 : -1.0;
            const double upper = i < nPos ? cPos : cNeg;
            double g = 0;
            for (int j = 0; j <= F; ++j)
                g += w[std::size_t(j)] * scaled[i][std::size_t(j)];
            g = y * g - 1.0;
            const double old = alpha[i];
            const double next = std::clamp(old - g / qii[i], 0.0, upper);
            if (next != old) {
                const double d = (next - old) * y;
                for (int j = 0; j <= F; ++j)
                    w[std::size_t(j)] += d * scaled[i][std::size_t(j)];
                alpha[i] = next;
                maxChange = std::max(maxChange, std::abs(next - old));
            }
        }
        if (maxChange < 1e-4)
            break;
    }
    TrainedMachine result;
    textocr::MachineData& data = result.data;
    data.name = name;
    data.modelLabels[0] = positiveLabel;
    data.modelLabels[1] = negativeLabel;
    // The machine is linear, so its decision value depends only on the sum
    // of coefficient times vector over each side. Each side's support
    // vectors are stored in at most kRowsPerSide groups of consecutive
    // vectors, a group as its coefficient-weighted mean with the group's
    // coefficient sum: the same decisions from a data file a tenth the size.
    constexpr std::size_t kRowsPerSide = 8;
    for (int side = 0; side < 2; ++side) {
        std::vector<std::size_t> support;
        for (std::size_t i = side ? nPos : 0; i < (side ? n : nPos); ++i)
            if (alpha[i] > 0)
                support.push_back(i);
        result.supportVectors += int(support.size());
        const std::size_t groups = std::min(kRowsPerSide, support.size());
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t from = support.size() * g / groups, to = support.size() * (g + 1) / groups;
            double sum = 0;
            std::vector<double> row(F, 0.0);
            for (std::size_t k = from; k < to; ++k) {
                const std::size_t i = support[k];
                sum += alpha[i];
                for (int j = 0; j < F; ++j)
                    row[std::size_t(j)] += alpha[i] * (*xs[i])[std::size_t(j)];
            }
            for (int j = 0; j < F; ++j)
                data.supportVectors.push_back(row[std::size_t(j)] / sum / (fullScale[j] * fullScale[j]));
            data.coefficients.push_back(side ? -sum : sum);
            ++data.vectorCounts[side];
        }
    }
    data.l = data.vectorCounts[0] + data.vectorCounts[1];
    if (data.l == 0) {
        data.supportVectors.assign(F, 0.0);
        data.coefficients.assign(1, 0.0);
        data.vectorCounts[0] = data.l = 1;
    }
    data.rho = -w[F];
    std::size_t correct = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0;
        for (int j = 0; j <= F; ++j)
            s += w[std::size_t(j)] * scaled[i][std::size_t(j)];
        correct += (s > 0) == (i < nPos);
    }
    result.trainAccuracy = n ? double(correct) / double(n) : 1.0;
    return result;
}

struct MachineJob {
    const CSVM* machine;
    std::vector<const std::vector<double>*> positives;
    std::vector<const std::vector<double>*> negatives;
    int positiveLabel = 1;
    int negativeLabel = 2;
};

// One job per machine: an inner machine separates the samples of its two
// sub-trees, a leaf its class from the other classes and the rejects.
void CollectJobs(const CSVM& machine, const std::vector<Sample>& samples, std::vector<MachineJob>& jobs)
{
    MachineJob job;
    job.machine = &machine;
    const bool bPositiveFirst = machine.GetModel().modelLabels[0] == machine.GetFirstValue();
    job.positiveLabel = bPositiveFirst ? machine.GetFirstValue() : machine.GetSecondValue();
    job.negativeLabel = bPositiveFirst ? machine.GetSecondValue() : machine.GetFirstValue();
    std::set<std::string> first, second;
    if (machine.GetFirstChild()) {
        LeafClasses(*machine.GetFirstChild(), first);
        LeafClasses(*machine.GetSecondChild(), second);
    } else {
        first.insert(machine.GetFirstLabel().GetString());
        second.insert(machine.GetSecondLabel().GetString());
    }
    const bool bLeaf = !machine.GetFirstChild();
    std::set<std::string> all;
    LeafClasses(machine, all);
    for (const Sample& sample : samples) {
        const std::string& label = TreeClass(sample.label);
        bool inFirst = first.count(label) > 0, inSecond = second.count(label) > 0;
        if (bLeaf) {
            // The "*" side holds every other class and the rejects.
            if (!inFirst && !inSecond) {
                inFirst = first.count("*") > 0;
                inSecond = second.count("*") > 0;
            }
        }
        if (!inFirst && !inSecond)
            continue;
        (inFirst == bPositiveFirst ? job.positives : job.negatives).push_back(&sample.x);
    }
    jobs.push_back(std::move(job));
    if (machine.GetFirstChild()) {
        CollectJobs(*machine.GetFirstChild(), samples, jobs);
        CollectJobs(*machine.GetSecondChild(), samples, jobs);
    }
}

// Logistic regression by gradient descent on features scaled to 0..1.
std::vector<double> TrainLogistic(const std::vector<std::vector<double>>& xs, const std::vector<int>& ys, int epochs)
{
    const std::size_t d = xs.empty() ? 0 : xs[0].size();
    std::vector<double> w(d + 1, 0.0);
    std::size_t nPos = 0;
    for (int y : ys)
        nPos += std::size_t(y);
    const double wPos = ys.size() / (2.0 * std::max<std::size_t>(nPos, 1));
    const double wNeg = ys.size() / (2.0 * std::max<std::size_t>(ys.size() - nPos, 1));
    for (int epoch = 0; epoch < epochs; ++epoch) {
        std::vector<double> grad(d + 1, 0.0);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            double s = w[d];
            for (std::size_t j = 0; j < d; ++j)
                s += w[j] * xs[i][j];
            const double p = 1.0 / (1.0 + std::exp(-s));
            const double e = (p - ys[i]) * (ys[i] ? wPos : wNeg);
            for (std::size_t j = 0; j < d; ++j)
                grad[j] += e * xs[i][j];
            grad[d] += e;
        }
        for (std::size_t j = 0; j <= d; ++j)
            w[j] -= 2.0 * grad[j] / double(xs.size()) + (j < d ? 1e-4 * w[j] : 0.0);
    }
    return w;
}

// Scale and offset mapping each feature's training range onto 0..1.
void RangeScaling(const std::vector<const Sample*>& samples, const std::vector<int>& features,
                  std::vector<double>& scale, std::vector<double>& offset)
{
    scale.assign(features.size(), 0.0);
    offset.assign(features.size(), 0.0);
    for (std::size_t k = 0; k < features.size(); ++k) {
        double lo = 1e300, hi = -1e300;
        for (const Sample* s : samples) {
            lo = std::min(lo, s->x[std::size_t(features[k])]);
            hi = std::max(hi, s->x[std::size_t(features[k])]);
        }
        if (hi > lo) {
            scale[k] = 1.0 / (hi - lo);
            offset[k] = -lo / (hi - lo);
        }
    }
}

// What the engine's character flow makes of a vector: the label stored for
// an accepted character, "*" for a rejected one.
// pTree receives the tree's own label (before the range test).
std::string FlowLabel(OcrContext& context, const CVector& x, std::string* pTree = nullptr)
{
    const CString label = ClassifyLabel(context, x);
    if (pTree)
        *pTree = (unsigned char)label[0] == 0xA7 ? "gs" : label.GetString();
    if (label.GetLength() == 0 || label[0] == '*')
        return "*";
    if ((unsigned char)label[0] == 0xA7)
        return "gs";
    const bool outside = label.GetLength() == 1 ? IsOutsideClassRange(x, 0, label[0])
                                                : IsOutsideClassRange(x, label[0], label[1]);
    return outside ? "*" : std::string(label.GetString());
}

int Usage()
{
    std::fprintf(stderr, "usage: text_train OUT.bin MANIFEST.json [--seed N] [--heldout-features FILE]\n"
                         "                  [--pages DIR]...\n"
                         "       text_train measure HELDOUT.txt\n"
                         "       text_train cut OUT.txt DIR...\n");
    return 2;
}

struct Tally {
    int correct = 0;
    int total = 0;
};

int Measure(const char* pszPath)
{
    std::ifstream in(pszPath);
    if (!in) {
        std::fprintf(stderr, "text_train: cannot read %s\n", pszPath);
        return 2;
    }
    OcrContext context;
    std::map<std::string, Tally> flow, digit;
    // Wrong readings by what was read; "novel" for a character the tree
    // named right and the range test refused.
    std::map<std::pair<std::string, std::string>, int> confusions;
    Tally italic, letters, digits;
    std::string label;
    while (in >> label) {
        int italicFlag = 0;
        in >> italicFlag;
        CVector x(F);
        for (int j = 0; j < F; ++j) {
            double v = 0;
            in >> v;
            x.Set(j, v);
        }
        if (!in)
            break;
        if (label != "0") {
            Tally& t = flow[label];
            ++t.total;
            std::string tree;
            const std::string read = FlowLabel(context, x, &tree);
            t.correct += read == label;
            if (read != label)
                ++confusions[{label, read == "*" && tree == label ? "novel" : read}];
            if (label != "*") {
                ++letters.total;
                letters.correct += read == label;
                if (italicFlag >= 0) {
                    ++italic.total;
                    italic.correct += IsItalic(x) == italicFlag;
                }
            }
        }
        if (label.size() == 1 && label[0] >= '0' && label[0] <= '9') {
            int best = -1, second = -1;
            const int read = ClassifyDigitFeatures(textocr::TrainedData().digit, x, nullptr, best, second);
            Tally& t = digit[label];
            ++t.total;
            t.correct += read == label[0] - '0';
            ++digits.total;
            digits.correct += read == label[0] - '0';
        }
    }
    auto print = [](const std::map<std::string, Tally>& tallies) {
        std::string out;
        for (const auto& [name, t] : tallies) {
            char line[96];
            std::snprintf(line, sizeof line, "%s\"%s\": %.4f", out.empty() ? "" : ", ", name.c_str(),
                          t.total ? double(t.correct) / t.total : 0.0);
            out += line;
        }
        return out;
    };
    std::vector<std::pair<int, std::pair<std::string, std::string>>> wrong;
    for (const auto& [pair, n] : confusions)
        wrong.push_back({n, pair});
    std::sort(wrong.begin(), wrong.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string worst;
    for (std::size_t k = 0; k < wrong.size() && k < 20; ++k)
        worst += (k ? ", \"" : "\"") + wrong[k].second.first + " as " + wrong[k].second.second
            + "\": " + std::to_string(wrong[k].first);
    auto rate = [](const Tally& t) { return t.total ? double(t.correct) / t.total : 0.0; };
    std::printf("{\"characters\": %.4f, \"of\": %d, \"italic\": %.4f, \"digit_classifier\": %.4f, \"digits_of\": %d,\n"
                " \"per_class\": {%s},\n \"digits\": {%s},\n \"most_confused\": {%s}}\n",
                rate(letters), letters.total, rate(italic), rate(digits), digits.total, print(flow).c_str(),
                print(digit).c_str(), worst.c_str());
    return 0;
}

bool WriteFeatures(const std::string& path, const std::vector<Sample>& samples)
{
    std::ofstream out(path);
    for (const Sample& sample : samples) {
        out << sample.label << ' ' << sample.italic;
        for (double v : sample.x)
            out << ' ' << v;
        out << '\n';
    }
    return bool(out);
}

std::string CountsJson(const std::map<std::string, int>& counts)
{
    std::string out;
    for (const auto& [name, n] : counts)
        out += (out.empty() ? "\"" : ", \"") + name + "\": " + std::to_string(n);
    return "{" + out + "}";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "measure") == 0)
        return Measure(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "cut") == 0) {
        std::map<std::string, int> counts;
        const std::vector<Sample> cut = PageCharacters(std::vector<std::string>(argv + 3, argv + argc), counts, false);
        std::printf("%zu characters %s\n", cut.size(), CountsJson(counts).c_str());
        return WriteFeatures(argv[2], cut) ? 0 : 1;
    }
    if (argc < 3)
        return Usage();
    unsigned seed = 1;
    std::string heldoutPath;
    std::vector<std::string> pageDirs;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--heldout-features") == 0 && i + 1 < argc)
            heldoutPath = argv[++i];
        else if (std::strcmp(argv[i], "--pages") == 0 && i + 1 < argc)
            pageDirs.push_back(argv[++i]);
        else
            return Usage();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const FontSet fonts = LoadFonts();
    // 8 to 24 pt at 200 to 400 dpi: 22 to 133 pixels per em. Held out:
    // sizes in between and other thresholds and noise.
    const std::vector<int> trainSizes = {22, 28, 36, 46, 58, 72, 96, 130};
    const std::vector<int> heldoutSizes = {25, 32, 41, 52, 65, 84, 112};
    std::printf("rendering with %zu fonts...\n", fonts.fonts.size());
    std::fflush(stdout);
    std::vector<Sample> train = MakeSamples(fonts, trainSizes, seed);
    const std::vector<Sample> heldout = MakeSamples(fonts, heldoutSizes, seed + 1000);
    std::map<std::string, int> pageCounts;
    PageSource pageSource;
    std::vector<Sample> pageCharacters = PageCharacters(pageDirs, pageCounts, true, &pageSource);
    const std::size_t nPageCharacters = pageCharacters.size();
    // The pages hold thousands of the lyrics' e, n and r beside a few
    // hundred c or 7: unbalanced, the inner machines would give the rare
    // classes' borders away to the common ones, so the classes are
    // evened out.
    pageCharacters = BalancePageSamples(std::move(pageCharacters), seed);
    const std::size_t nPageSamples = pageCharacters.size();
    train.insert(train.end(), std::make_move_iterator(pageCharacters.begin()),
                 std::make_move_iterator(pageCharacters.end()));
    std::printf("%zu training characters (%zu samples of %zu glyphs from pages) and %zu held-out characters\n",
                train.size(), nPageSamples, nPageCharacters, heldout.size());
    std::fflush(stdout);

    textocr::Data data;
    const std::unique_ptr<CSVM> tree = MakeClassifierTree();
    std::vector<MachineJob> jobs;
    CollectJobs(*tree, train, jobs);
    // Inner machines first; then every training character is routed down
    // the trained inner machines, and a leaf learns to tell its class from
    // what actually arrives there (other classes and rejects), as in use.
    std::map<const CSVM*, TrainedMachine> trained;
    auto trainAll = [&](bool bLeaves) {
        std::vector<MachineJob*> todo;
        for (MachineJob& job : jobs)
            if (!job.machine->GetFirstChild() == bLeaves)
                todo.push_back(&job);
        std::vector<TrainedMachine> results(todo.size());
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t k = t; k < todo.size(); k += 3)
                    results[k] = TrainMachine(todo[k]->machine->GetName(), todo[k]->positives, todo[k]->negatives,
                                              todo[k]->positiveLabel, todo[k]->negativeLabel, seed + unsigned(k));
            });
        for (std::thread& thread : threads)
            thread.join();
        for (std::size_t k = 0; k < todo.size(); ++k)
            trained[todo[k]->machine] = std::move(results[k]);
    };
    trainAll(false);
    std::map<const CSVM*, std::vector<double>> weights;
    for (const auto& [machine, result] : trained) {
        std::vector<double> w(F, 0.0);
        for (int i = 0; i < result.data.l; ++i)
            for (int j = 0; j < F; ++j)
                w[std::size_t(j)] += result.data.coefficients[std::size_t(i)]
                    * result.data.supportVectors[std::size_t(i) * F + std::size_t(j)];
        weights[machine] = std::move(w);
    }
    std::map<const CSVM*, std::vector<const std::vector<double>*>> arrivals;
    for (const Sample& sample : train) {
        const CSVM* at = tree.get();
        while (at->GetFirstChild()) {
            const TrainedMachine& m = trained[at];
            double s = -m.data.rho;
            const std::vector<double>& w = weights[at];
            for (int j = 0; j < F; ++j)
                s += w[std::size_t(j)] * sample.x[std::size_t(j)];
            const int value = s > 0 ? m.data.modelLabels[0] : m.data.modelLabels[1];
            at = value == at->GetFirstValue() ? at->GetFirstChild() : at->GetSecondChild();
        }
        arrivals[at].push_back(&sample.x);
    }
    std::vector<const std::vector<double>*> rejects;
    for (const Sample& sample : train)
        if (sample.label == "*")
            rejects.push_back(&sample.x);
    for (MachineJob& job : jobs) {
        if (job.machine->GetFirstChild())
            continue;
        const bool bClassPositive = job.machine->GetModel().modelLabels[0] == job.machine->GetFirstValue()
            ? job.machine->GetFirstLabel() != CString("*")
            : job.machine->GetSecondLabel() != CString("*");
        std::vector<const std::vector<double>*>& mine = bClassPositive ? job.positives : job.negatives;
        std::vector<const std::vector<double>*>& others = bClassPositive ? job.negatives : job.positives;
        const std::set<const std::vector<double>*> classSet(mine.begin(), mine.end());
        others.clear();
        for (const std::vector<double>* x : arrivals[job.machine])
            if (!classSet.count(x))
                others.push_back(x);
        // A leaf nothing else reaches still learns to refuse the rejects.
        if (others.size() < 50)
            others.insert(others.end(), rejects.begin(), rejects.end());
    }
    trainAll(true);
    std::size_t nVectors = 0, nRows = 0;
    // In the tree's order, so that a seed gives the same file every time.
    for (const MachineJob& job : jobs) {
        TrainedMachine& result = trained[job.machine];
        nVectors += std::size_t(result.supportVectors);
        nRows += std::size_t(result.data.l);
        std::printf("%s %d support vectors, stored %d (%d + %d), training %.4f\n", result.data.name.c_str(),
                    result.supportVectors, result.data.l, result.data.vectorCounts[0], result.data.vectorCounts[1],
                    result.trainAccuracy);
        data.machines.push_back(std::move(result.data));
    }
    std::printf("%zu machines, %zu support vectors in %zu rows\n", data.machines.size(), nVectors, nRows);

    // Class ranges, widened by a tenth of the full scale each way so that
    // print unlike the rendered characters is not rejected as novel.
    data.classRanges.assign(std::size_t(textocr::kClassRangeRows) * F, 0);
    for (int j = 0; j < F; ++j) {
        data.classRanges[std::size_t(132) * F + std::size_t(j)] = CharFeatureFullScale(j);
        for (int k = 0; k < 66; ++k) {
            data.classRanges[std::size_t(2 * k) * F + std::size_t(j)] = CharFeatureFullScale(j);
            data.classRanges[std::size_t(2 * k + 1) * F + std::size_t(j)] = 0;
        }
    }
    for (const Sample& sample : train) {
        const std::string& label = TreeClass(sample.label);
        if (label == "*" || label == "gs")
            continue;
        const int k = label.size() == 1 ? ClassRangeSlot(0, label[0]) : ClassRangeSlot(label[0], label[1]);
        for (int j = 0; j < F; ++j) {
            int& lo = data.classRanges[std::size_t(2 * k) * F + std::size_t(j)];
            int& hi = data.classRanges[std::size_t(2 * k + 1) * F + std::size_t(j)];
            lo = std::min(lo, int(std::floor(sample.x[std::size_t(j)])));
            hi = std::max(hi, int(std::ceil(sample.x[std::size_t(j)])));
        }
    }
    for (int k = 0; k < 66; ++k)
        for (int j = 0; j < F; ++j) {
            const int margin = std::max(1, CharFeatureFullScale(j) / 10);
            int& lo = data.classRanges[std::size_t(2 * k) * F + std::size_t(j)];
            int& hi = data.classRanges[std::size_t(2 * k + 1) * F + std::size_t(j)];
            lo = std::max(0, lo - margin);
            hi = hi + margin;
        }

    // Digits: one linear score per digit over the first 69 features. The
    // rendered digits weigh as much as the page digits together, so that
    // the engravers' few digit faces do not crowd out the text faces'.
    std::vector<const Sample*> digits, renderedDigits;
    for (const Sample& s : train)
        if (s.label.size() == 1 && s.label[0] >= '0' && s.label[0] <= '9')
            (s.italic >= 0 ? renderedDigits : digits).push_back(&s);
    const std::size_t nRenderedCopies = renderedDigits.empty()
        ? 0
        : std::max<std::size_t>(1, (digits.size() + renderedDigits.size() / 2) / renderedDigits.size());
    for (std::size_t k = 0; k < nRenderedCopies; ++k)
        digits.insert(digits.end(), renderedDigits.begin(), renderedDigits.end());
    std::vector<int> digitFeatures(69);
    for (int j = 0; j < 69; ++j)
        digitFeatures[std::size_t(j)] = j;
    RangeScaling(digits, digitFeatures, data.digit.scale, data.digit.offset);
    std::vector<std::vector<double>> dx;
    for (const Sample* s : digits) {
        std::vector<double> v(69);
        for (int j = 0; j < 69; ++j)
            v[std::size_t(j)] = s->x[std::size_t(j)] * data.digit.scale[std::size_t(j)] + data.digit.offset[std::size_t(j)];
        dx.push_back(std::move(v));
    }
    data.digit.weights.assign(690, 0.0);
    data.digit.bias.assign(10, 0.0);
    data.digit.aspectRanges.assign(20 * F, 0);
    for (int d = 0; d < 10; ++d) {
        std::vector<int> ys;
        int lo = 99, hi = 0;
        for (const Sample* s : digits) {
            ys.push_back(s->label[0] - '0' == d);
            if (s->label[0] - '0' == d) {
                lo = std::min(lo, int(s->x[0]));
                hi = std::max(hi, int(s->x[0]));
            }
        }
        const std::vector<double> w = TrainLogistic(dx, ys, 400);
        for (int j = 0; j < 69; ++j)
            data.digit.weights[std::size_t(j * 10 + d)] = w[std::size_t(j)];
        data.digit.bias[std::size_t(d)] = -w[69];
        data.digit.aspectRanges[std::size_t(2 * d) * F] = std::max(0, lo - 2);
        data.digit.aspectRanges[std::size_t(2 * d + 1) * F] = std::min(99, hi + 2);
    }

    // Italics: every accepted character of the classes, italic fonts against upright.
    std::vector<const Sample*> letters;
    for (const Sample& s : train)
        if (s.label != "*" && s.italic >= 0)
            letters.push_back(&s);
    std::vector<int> italicFeatures;
    for (int j = 0; j < F; ++j)
        if (j != 146)
            italicFeatures.push_back(j);
    RangeScaling(letters, italicFeatures, data.italic.scale, data.italic.offset);
    std::vector<std::vector<double>> ix;
    std::vector<int> iy;
    for (const Sample* s : letters) {
        std::vector<double> v(italicFeatures.size());
        for (std::size_t k = 0; k < italicFeatures.size(); ++k)
            v[k] = s->x[std::size_t(italicFeatures[k])] * data.italic.scale[k] + data.italic.offset[k];
        ix.push_back(std::move(v));
        iy.push_back(s->italic);
    }
    const std::vector<double> iw = TrainLogistic(ix, iy, 400);
    data.italic.weights.assign(iw.begin(), iw.end() - 1);
    data.italic.bias = -iw.back();
    data.trained = true;

    const std::vector<unsigned char> bytes = textocr::SerializeData(data);
    {
        std::ofstream out(argv[1], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "text_train: cannot write %s\n", argv[1]);
            return 1;
        }
    }

    textocr::Data parsed;
    if (!textocr::ParseData(bytes.data(), bytes.size(), parsed)) {
        std::fprintf(stderr, "text_train: the data written does not read back\n");
        return 1;
    }
    std::ofstream manifest(argv[2]);
    manifest << "{\n  \"tool\": \"tools/trainer/text_train\",\n  \"seed\": " << seed << ",\n  \"heldout_seed\": "
             << seed + 1000 << ",\n  \"fonts\": [";
    for (std::size_t i = 0; i < fonts.names.size(); ++i)
        manifest << (i ? ", " : "") << "\"" << fonts.names[i] << "\"";
    manifest << "],\n  \"train_pixel_sizes\": [22, 28, 36, 46, 58, 72, 96, 130],\n"
             << "  \"heldout_pixel_sizes\": [25, 32, 41, 52, 65, 84, 112],\n"
             << "  \"training_pages\": {\"tool\": \"scripts/groundtruth generate|engrave --no-degraded\", \"seeds\": \""
             << SeedRanges(pageSource.seeds) << "\", \"musicxml_files\": [";
    for (const std::string& name : pageSource.files)
        manifest << (name == *pageSource.files.begin() ? "" : ", ") << "\"" << name << "\"";
    manifest << "], \"engravers\": [";
    for (const std::string& engraver : pageSource.engravers)
        manifest << (engraver == *pageSource.engravers.begin() ? "" : ", ") << "\"" << engraver << "\"";
    manifest << "], \"dpi\": [";
    for (const int dpi : pageSource.dpis)
        manifest << (dpi == *pageSource.dpis.begin() ? "" : ", ") << dpi;
    manifest << "], \"pages\": " << pageSource.pages << "},\n  \"page_characters\": " << CountsJson(pageCounts) << ",\n"
             << "  \"page_samples\": " << nPageSamples << ",\n"
             << "  \"training_characters\": " << train.size() << ",\n  \"heldout_characters\": " << heldout.size()
             << ",\n  \"support_vectors\": " << nVectors << ",\n  \"stored_rows\": " << nRows << "\n}\n";

    if (!heldoutPath.empty() && !WriteFeatures(heldoutPath, heldout)) {
        std::fprintf(stderr, "text_train: cannot write %s\n", heldoutPath.c_str());
        return 1;
    }
    return 0;
}
