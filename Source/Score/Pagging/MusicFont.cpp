#include "Score/Pagging/MusicFont.h"

#include "Base/Logging.h"
#include "Score/Note.h"

#include <QtCore/QFile>
#include <QtGui/QFontDatabase>

#include <array>

namespace qv {

namespace {

// The font byte of every glyph index.
constexpr std::array<BYTE, MUSIC_GLYPH_COUNT> kGlyphBytes = {
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, // 0-9 time digits
    0x45, 0x44, 0x4F, 0x4D,                                     // 10-13 breve, whole, half, black heads
    0x46, 0x47, 0x48, 0x49, 0x4A,                               // 14-18 flags, stem up
    0x54, 0x55, 0x56, 0x57, 0x58,                               // 19-23 flags, stem down
    0x6F, 0x70, 0x71, 0x6C, 0x6D, 0x6E,                         // 24-29 clefs, small clefs
    0x43,                                                       // 30 pair of dots
    0x72, 0xA0, 0x73, 0xA1, 0x74, 0xA2, 0x75, 0xA3, 0x76, 0xA4, // 31-40 accidentals
    0x6A, 0x6B,                                                 // 41-42 common and cut time
    0x62, 0x61, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,       // 43-51 rests
    0x42, 0x50, 0x51, 0x52, 0x53, 0x77, 0x78,                   // 52-58 dot, articulations, mordents
    0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A,             // 59-66 further ornaments
    0x7E, 0x7C, 0x7A,                                           // 67-69 segno, fermatas
    0x9B, 0x9C, 0x9D, 0x9E,                                     // 70-73 trills
    0x8F, 0x90, 0x91, 0x92,                                     // 74-77 tremolo strokes
    0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, // 78-87 small digits
    0x5B, 0x3A, 0x3B, 0x7B, 0x24, 0x25, 0x5E,                   // 88-94 grace head .. trill wave
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9,                               // 95-99 small accidentals
    0xAA, 0xAB, 0xAC, 0xAD, 0xAE,                               // 100-104 the same in parentheses
    0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, // 105-114 circled digits
    0x4B, 0x59, 0x7D, 0x8B, 0xB3, 0x79, 0xB1, 0xB2, 0x21,       // 115-123 pedal .. breath mark
    0xB4, 0xB5, 0xB6, 0xB7, 0x60,                               // 124-128 second flag set, arpeggio
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, // 129-138 filled circled digits
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8,                               // 139-143 shaped heads
    0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,                         // 144-149 small flags
    0xCF, 0xD0,                                                 // 150-151 program-change markers
    0xB8,                                                       // 152 small percussion clef
    0xE0, 0xE1, 0xE2,                                           // 153-155 longa heads (stem up, down), longa rest
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9,                   // 156-162 staccatissimo .. soft accent
    0xEA, 0xEB, 0xEC, 0xED,                                     // 163-166 scoop, plop, doit, falloff
    0xEE, 0xEF, 0xF0, 0xF1, 0xF2,                               // 167-171 harmonics .. snap pizzicato
    0xF3, 0xF4, 0xF5,                                           // 172-174 caesuras, breath tick
    0xD1, 0xD2, 0xD3, 0xD4, 0xD5,                               // 175-179 slash, square, circle-x heads
    0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB,                         // 180-185 inverted triangle, arrow heads
    0xDC, 0xDD, 0xDE, 0xDF,                                     // 186-189 slashed, back slashed heads
    0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD,             // 190-197 cluster, re, fa, ti heads
    0xFE, 0xFF, 0x8C, 0x8D, 0x8E, 0x9F,                         // 198-203 angled, square, double-angled fermatas
    0xAF, 0xB0, 0xB9, 0x5A, 0x5C, 0x5D,                         // 204-209 double-square, double-dot, half-curve
};

} // namespace

QString RegisterMusicFont()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kMusicFontResource));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            LOG(WARNING) << "The music font " << kMusicFontResource
                         << (QFile::exists(QString::fromLatin1(kMusicFontResource)) ? " could not be registered"
                                                                                     : " is missing");
            return QString();
        }
        return families.first();
    }();
    return family;
}

int MusicGlyphByte(int nGlyphIndex)
{
    if (nGlyphIndex < 0 || nGlyphIndex >= MUSIC_GLYPH_COUNT)
        return -1;
    return kGlyphBytes[size_t(nGlyphIndex)];
}

int HeadKindGlyph(int nHeadKind, bool bOpen)
{
    if (nHeadKind >= CNoteChunk::HEAD_TRIANGLE && nHeadKind <= CNoteChunk::HEAD_CROSS)
        return GLYPH_SHAPE_HEAD_1 + nHeadKind - CNoteChunk::HEAD_TRIANGLE;
    if (nHeadKind >= CNoteChunk::HEAD_SLASH && nHeadKind <= CNoteChunk::HEAD_TI_OPEN)
        return GLYPH_HEAD_SLASH + nHeadKind - CNoteChunk::HEAD_SLASH;
    if (nHeadKind == CNoteChunk::HEAD_NONE)
        return -1;
    if (nHeadKind == CNoteChunk::HEAD_NORMAL_OPEN)
        return GLYPH_HALF_HEAD;
    return bOpen ? GLYPH_HALF_HEAD : GLYPH_BLACK_HEAD;
}

int AccidentalGlyph(int nCode, bool bSmall)
{
    // Normal glyph, the same in parentheses; small glyph, in parentheses.
    struct Row {
        int nCode;
        int nNormal;
        int nSmall;
    };
    static constexpr Row kRows[] = {{ACCIDENTAL_SHARP, 31, 95},
                                    {ACCIDENTAL_DOUBLE_SHARP, 33, 96},
                                    {ACCIDENTAL_FLAT, 35, 97},
                                    {ACCIDENTAL_DOUBLE_FLAT, 37, 98},
                                    {ACCIDENTAL_NATURAL, 39, 99}};
    const bool bParentheses = (nCode & ACCIDENTAL_PARENTHESIS) != 0;
    for (const Row& row : kRows) {
        if ((nCode & ~ACCIDENTAL_PARENTHESIS) == row.nCode)
            return bSmall ? row.nSmall + (bParentheses ? 5 : 0) : row.nNormal + (bParentheses ? 1 : 0);
    }
    return -1;
}

} // namespace qv
