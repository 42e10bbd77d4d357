#pragma once

// Helpers shared by the music-font tests: the list of the font's character
// codes, loading the font from the resource bundle, writing glyphs the way the
// score renderer's glyph primitives do, and finding ink in the result.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <vector>

namespace qv::test {

struct MusicGlyph
{
    unsigned char byte;
    const char* symbol;
};

// Every code of the music font: the 153 entries of the renderer's glyph
// table plus the stemmed quarter (3E) and half (40) notes of tempo marks.
const std::vector<MusicGlyph>& MusicGlyphs();

// Registers ":/fonts/Velmar12.ttf" once and returns the family it declares
// (empty when the resource or the font is unusable).
QString LoadMusicFont();

// Where a picture for people to look at is saved: the build tree's test
// artefacts (build/test/artefacts beside bin/), made when missing, never the
// folder the test runs in.
QString ArtefactPath(const QString& fileName);

// The character that draws byte b of a music string.
inline QChar MusicChar(unsigned char b) { return QChar(char16_t(0xF000 + b)); }

// Text-alignment flags of the device context that the glyph primitives use.
enum class Align { BaselineLeft, BaselineRight, BaselineCentre, TopCentre, BottomCentre };

// Writes music-font glyphs as the renderer does: the font's character height
// is staffSpace * 440 / 75 pixels, and a glyph is placed by its alignment
// against the point (baseline, ascent or descent line; left, right or centre
// of its advance).
class GlyphWriter
{
public:
    GlyphWriter(QPainter& painter, int staffSpace);

    void Write(const QString& glyphs, int x, int y, Align align = Align::BaselineLeft);
    void Write(unsigned char byte, int x, int y, Align align = Align::BaselineLeft)
    {
        Write(QString(MusicChar(byte)), x, y, align);
    }
    int Advance(unsigned char byte) const;
    int StaffSpace() const { return space_; }

private:
    QPainter& painter_;
    QFont font_;
    int space_;
};

// Glyph ink is black; staff lines and guides are drawn in blue so that the
// probes below never mistake them for a symbol.
inline const QColor kGuideColor(0, 90, 255);
bool IsInk(QRgb pixel);

// Bounding box of the ink inside `area` (null when there is none).
QRect InkBox(const QImage& image, const QRect& area);

// Bounding box of the ink connected (8-neighbourhood) to the ink pixel nearest
// to `seed` within two pixels (null when there is no ink there).
QRect ConnectedInk(const QImage& image, QPoint seed);

// Number of separate ink runs met walking down column x from y0 to y1.
int InkRunsInColumn(const QImage& image, int x, int y0, int y1, std::vector<int>* runCentres = nullptr);

QImage NewCanvas(int width, int height);

} // namespace qv::test
