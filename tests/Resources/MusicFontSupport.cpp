/*
 * Supplies the glyph table, font and canvas for drawing music symbols, then measures the dark
 * pixels they leave. The table and the font family are built on first use and kept for the life of
 * the process, and a GlyphWriter takes its font from that cached family. Writing first moves the
 * point to where the text's left baseline must start, and only then draws. The probes read the
 * finished image and share one colour test, so guide lines and labels in lighter or bluer colours
 * do not count as ink. Text work in Qt needs a running QGuiApplication, so none of the font calls
 * belong in static initialisers.
 */
#include "MusicFontSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <vector>

namespace qv::test {

// The list is built by the first call and returned by reference ever after, so callers may keep
// pointers into it. Its order is digits, the named table, then circled and filled numbers in turn;
// a caller that lays glyphs out by index shows them in this order.
const std::vector<MusicGlyph>& MusicGlyphs()
{
    static const std::vector<MusicGlyph> glyphs = [] {
        std::vector<MusicGlyph> list;
        static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // The digits sit at their ASCII codes, so d = 7 gives 0x37. The cast is required because
        // brace initialisation refuses to narrow a computed int to unsigned char.
        for (int d = 0; d < 10; ++d)
            list.push_back({static_cast<unsigned char>(0x30 + d), digits[d]});
        const std::vector<MusicGlyph> named = {
            {0x45, "breve head"}, {0x44, "whole head"}, {0x4F, "half head"}, {0x4D, "black head"},
            {0x46, "1 flag up"}, {0x47, "2 flags up"}, {0x48, "3 flags up"}, {0x49, "4 flags up"},
            {0x4A, "5 flags up"}, {0x54, "1 flag down"}, {0x55, "2 flags down"},
            {0x56, "3 flags down"}, {0x57, "4 flags down"}, {0x58, "5 flags down"},
            {0x6F, "G clef"}, {0x70, "F clef"}, {0x71, "C clef"}, {0x6C, "small G clef"},
            {0x6D, "small F clef"}, {0x6E, "small C clef"}, {0x43, "pair of dots"},
            {0x72, "sharp"}, {0xA0, "(sharp)"}, {0x73, "double sharp"}, {0xA1, "(double sharp)"},
            {0x74, "flat"}, {0xA2, "(flat)"}, {0x75, "double flat"}, {0xA3, "(double flat)"},
            {0x76, "natural"}, {0xA4, "(natural)"}, {0x6A, "common time"}, {0x6B, "cut time"},
            {0x62, "breve rest"}, {0x61, "whole rest"}, {0x63, "half rest"}, {0x64, "quarter rest"},
            {0x65, "8th rest"}, {0x66, "16th rest"}, {0x67, "32nd rest"}, {0x68, "64th rest"},
            {0x69, "128th rest"}, {0x42, "dot"}, {0x50, "tenuto"}, {0x51, "strong accent above"},
            {0x52, "strong accent below"}, {0x53, "accent"}, {0x77, "inverted mordent"},
            {0x78, "mordent"}, {0x93, "ornament 93"}, {0x94, "ornament 94"}, {0x95, "ornament 95"},
            {0x96, "ornament 96"}, {0x97, "ornament 97"}, {0x98, "ornament 98"},
            {0x99, "ornament 99"}, {0x9A, "ornament 9A"}, {0x7E, "segno"},
            {0x7C, "fermata above"}, {0x7A, "fermata below"}, {0x9B, "trill"},
            {0x9C, "trill sharp"}, {0x9D, "trill flat"}, {0x9E, "trill natural"},
            {0x8F, "tremolo 1"}, {0x90, "tremolo 2"}, {0x91, "tremolo 3"}, {0x92, "tremolo 4"},
            {0x26, "small 0"}, {0x27, "small 1"}, {0x28, "small 2"}, {0x29, "small 3"},
            {0x2A, "small 4"}, {0x2B, "small 5"}, {0x2C, "small 6"}, {0x2D, "small 7"},
            {0x2E, "small 8"}, {0x2F, "small 9"}, {0x5B, "grace head"},
            {0x3A, "flag up, set 2"}, {0x3B, "flag down, set 2"}, {0x7B, "multimeasure rest"},
            {0x24, "bracket top"}, {0x25, "bracket bottom"}, {0x5E, "trill wave"},
            {0xA5, "small sharp"}, {0xA6, "small double sharp"}, {0xA7, "small flat"},
            {0xA8, "small double flat"}, {0xA9, "small natural"}, {0xAA, "small (sharp)"},
            {0xAB, "small (double sharp)"}, {0xAC, "small (flat)"}, {0xAD, "small (double flat)"},
            {0xAE, "small (natural)"}, {0x4B, "pedal down"}, {0x59, "pedal up"}, {0x7D, "coda"},
            {0x8B, "measure repeat"}, {0xB3, "percussion clef"}, {0xB8, "small percussion clef"}, {0x79, "turn"},
            {0xB1, "down-bow"}, {0xB2, "up-bow"}, {0x21, "breath mark"},
            {0xB4, "2 flags up, set 2"}, {0xB5, "2 flags down, set 2"},
            {0xB6, "3 flags up, set 2"}, {0xB7, "3 flags down, set 2"}, {0x60, "arpeggio"},
            {0xC4, "triangle head"}, {0xC5, "open triangle head"}, {0xC6, "diamond head"},
            {0xC7, "open diamond head"}, {0xC8, "cross head"}, {0xC9, "small flag up"},
            {0xCA, "small flag down"}, {0xCB, "small 2 flags up"}, {0xCC, "small 2 flags down"},
            {0xCD, "small 3 flags up"}, {0xCE, "small 3 flags down"},
            {0xCF, "program change below"}, {0xD0, "program change above"},
            {0x3E, "tempo quarter"}, {0x40, "tempo half"},
            {0xE3, "staccatissimo above"}, {0xE4, "staccatissimo below"}, {0xE5, "spiccato"},
            {0xE6, "stress"}, {0xE7, "unstress above"}, {0xE8, "unstress below"}, {0xE9, "soft accent"},
            {0xEA, "scoop"}, {0xEB, "plop"}, {0xEC, "doit"}, {0xED, "falloff"}, {0xEE, "harmonic"},
            {0xEF, "artificial harmonic"}, {0xF0, "open string"}, {0xF1, "stopped"},
            {0xF2, "snap pizzicato"}, {0xF3, "caesura"}, {0xF4, "curved caesura"}, {0xF5, "breath tick"},
            {0xE0, "longa head up"}, {0xE1, "longa head down"}, {0xE2, "longa rest"},
            {0xD1, "slash head"}, {0xD2, "open slash head"}, {0xD3, "square head"},
            {0xD4, "open square head"}, {0xD5, "circle-x head"}, {0xD6, "inverted triangle head"},
            {0xD7, "open inverted triangle head"}, {0xD8, "arrow up head"}, {0xD9, "open arrow up head"},
            {0xDA, "arrow down head"}, {0xDB, "open arrow down head"}, {0xDC, "slashed head"},
            {0xDD, "open slashed head"}, {0xDE, "back slashed head"}, {0xDF, "open back slashed head"},
            {0xF6, "cluster head"}, {0xF7, "open cluster head"}, {0xF8, "re head"}, {0xF9, "open re head"},
            {0xFA, "fa head"}, {0xFB, "open fa head"}, {0xFC, "ti head"}, {0xFD, "open ti head"},
            {0xFE, "angled fermata above"}, {0xFF, "angled fermata below"}, {0x8C, "square fermata above"},
            {0x8D, "square fermata below"}, {0x8E, "double-angled fermata above"},
            {0x9F, "double-angled fermata below"}, {0xAF, "double-square fermata above"},
            {0xB0, "double-square fermata below"}, {0xB9, "double-dot fermata above"},
            {0x5A, "double-dot fermata below"}, {0x5C, "half-curve fermata above"},
            {0x5D, "half-curve fermata below"}};
        list.insert(list.end(), named.begin(), named.end());
        static const char* circled[] = {"circled 1", "circled 2", "circled 3", "circled 4",
                                        "circled 5", "circled 6", "circled 7", "circled 8",
                                        "circled 9", "circled 10"};
        static const char* filled[] = {"filled 1", "filled 2", "filled 3", "filled 4",
                                       "filled 5", "filled 6", "filled 7", "filled 8",
                                       "filled 9", "filled 10"};
        // The two runs are separate code ranges: i = 0 gives 0x81 and 0xBA, i = 9 gives 0x8A and
        // 0xC3. Both end just before codes used in the named table, 0x8B and 0xC4, so lengthening
        // either run would list a code twice.
        for (int i = 0; i < 10; ++i) {
            list.push_back({static_cast<unsigned char>(0x81 + i), circled[i]});
            list.push_back({static_cast<unsigned char>(0xBA + i), filled[i]});
        }
        return list;
    }();
    return glyphs;
}

// The folder is taken from the executable's place, not from the working directory. mkpath creates
// missing parents and also succeeds when the folder exists, so this can be called for each
// picture.
QString ArtefactPath(const QString& fileName)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(folder);
    return folder + "/" + fileName;
}

QString LoadMusicFont()
{
    // The static keeps a failure as well as a success: once the family is empty, later calls
    // return empty without trying again.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(":/fonts/Velmar12.ttf");
        // Qt answers -1 when it cannot load the font, which becomes an empty family name.
        if (id < 0)
            return QString();
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

GlyphWriter::GlyphWriter(QPainter& painter, int staffSpace)
    : painter_(painter), font_(LoadMusicFont()), space_(staffSpace)
{
    // Multiplying before dividing keeps the integer result close: a space of 20 gives 8800 / 75 =
    // 117 pixels, while 440 / 75 first would round to 5 and give 100. Qt wants a pixel size above
    // zero, so the staff space must be at least 1.
    font_.setPixelSize(staffSpace * 440 / 75);
}

// The string is aligned as a whole by its total advance, which can differ from the width of its
// ink. The painter keeps the music font and black pen afterwards, so a caller that mixes in other
// text must set its own font and pen again each time.
void GlyphWriter::Write(const QString& glyphs, int x, int y, Align align)
{
    const QFontMetrics metrics(font_);
    const int width = metrics.horizontalAdvance(glyphs);
    switch (align) {
    case Align::BaselineLeft: break;
    case Align::BaselineRight: x -= width; break;
    case Align::BaselineCentre: x -= width / 2; break;
    // Image y grows downwards, so a point on the ascent line needs the ascent added to reach the
    // baseline. Ascent and descent belong to the font, not the glyph, so a small glyph does not
    // touch the given point.
    case Align::TopCentre: x -= width / 2; y += metrics.ascent(); break;
    case Align::BottomCentre: x -= width / 2; y -= metrics.descent(); break;
    }
    painter_.setFont(font_);
    painter_.setPen(Qt::black);
    painter_.drawText(QPoint(x, y), glyphs);
}

// Measures with the font that Write draws with, so the result is the width Write uses when it
// aligns this one character.
int GlyphWriter::Advance(unsigned char byte) const
{
    return QFontMetrics(font_).horizontalAdvance(MusicChar(byte));
}

// The blue limit is what rejects the guide colour (0, 90, 255), whose red and green would pass.
// Grey antialiased edges at 110 or above are left out too, so measured boxes follow the dark core
// of a glyph.
bool IsInk(QRgb pixel)
{
    return qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 160;
}

QRect InkBox(const QImage& image, const QRect& area)
{
    // Clipping keeps every pixel read inside the image. An area wholly outside it becomes an empty
    // rectangle, whose bottom is above its top, and the loops do not run.
    const QRect clipped = area.intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (IsInk(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The left edge still holds its starting value only if no ink was met. Both corners are
    // inclusive, so a single ink pixel gives a box one wide and one high, not a null one.
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Flood fill from the first ink pixel near the seed. An explicit stack replaces recursion, whose
// depth would grow with the size of the symbol.
QRect ConnectedInk(const QImage& image, QPoint seed)
{
    QPoint start(-1, -1);
    // Squares of growing radius are searched, so distance counts the larger of dx and dy; ties go
    // to the upper row, then the left column. The break leaves just the inner loop, and the tests
    // on start.x() end the other two.
    for (int r = 0; r <= 2 && start.x() < 0; ++r)
        for (int dy = -r; dy <= r && start.x() < 0; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const QPoint p = seed + QPoint(dx, dy);
                if (image.rect().contains(p) && IsInk(image.pixel(p))) {
                    start = p;
                    break;
                }
            }
    if (start.x() < 0)
        return QRect();
    std::vector<bool> seen(size_t(image.width()) * size_t(image.height()), false);
    std::vector<QPoint> stack{start};
    seen[size_t(start.y()) * image.width() + start.x()] = true;
    QRect box(start, start);
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        box = box.united(QRect(p, p));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                if (!image.rect().contains(q))
                    continue;
                // Pixels are numbered row by row: in an image 100 wide, (3, 2) is 203. The bounds
                // check must come first, since x = -1 would otherwise name the last pixel of the
                // row above.
                const size_t index = size_t(q.y()) * image.width() + q.x();
                if (!seen[index] && IsInk(image.pixel(q))) {
                    // Marked when pushed, not when popped, so a pixel with several ink neighbours
                    // enters the stack once.
                    seen[index] = true;
                    stack.push_back(q);
                }
            }
    }
    return box;
}

// Centres are appended to runCentres without clearing it. The column and both ends must lie inside
// the image, because the pixels are read without clipping.
int InkRunsInColumn(const QImage& image, int x, int y0, int y1, std::vector<int>* runCentres)
{
    int runs = 0;
    int runStart = -1;
    // One step past y1 counts as blank, which closes a run that reaches the end of the range.
    for (int y = y0; y <= y1 + 1; ++y) {
        const bool ink = y <= y1 && IsInk(image.pixel(x, y));
        if (ink && runStart < 0)
            runStart = y;
        if (!ink && runStart >= 0) {
            ++runs;
            // Here y is the first blank row after the run, so rows 10 to 13 close at y = 14 and
            // give (10 + 13) / 2 = 11, rounded down.
            if (runCentres)
                runCentres->push_back((runStart + y - 1) / 2);
            runStart = -1;
        }
    }
    return runs;
}

QImage NewCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, which the ink probes could take for symbols, so the
    // canvas is filled before use.
    image.fill(Qt::white);
    return image;
}

} // namespace qv::test
