// The music font Velmar12 and its glyph table.
//
// Every music symbol is one character of Velmar12, embedded as
// ":/fonts/Velmar12.ttf": byte b of a music string is drawn as the character
// U+F000 + b (SymbolChar). Drawing routines name symbols by their index in the
// glyph table below, never by byte.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QString>

namespace qv {

inline constexpr char kMusicFontFace[] = "Velmar12";
inline constexpr char kMusicFontResource[] = ":/fonts/Velmar12.ttf";

// Registers the embedded music font with the application's font database once
// and returns the family it declares; empty (and logged) when the resource is
// missing or unusable. Needs a QGuiApplication.
QString RegisterMusicFont();

// Indices of the glyph table that have a name in the code.
enum MusicGlyph {
    GLYPH_DIGIT_0 = 0,
    GLYPH_BREVE_HEAD = 10,
    GLYPH_WHOLE_HEAD = 11,
    GLYPH_HALF_HEAD = 12,
    GLYPH_BLACK_HEAD = 13,
    GLYPH_FLAG_UP_1 = 14,
    GLYPH_FLAG_DOWN_1 = 19,
    GLYPH_CLEF_G = 24,
    GLYPH_CLEF_F = 25,
    GLYPH_CLEF_C = 26,
    GLYPH_CLEF_G_SMALL = 27,
    GLYPH_CLEF_F_SMALL = 28,
    GLYPH_CLEF_C_SMALL = 29,
    GLYPH_SHARP = 31,
    GLYPH_FLAT = 35,
    GLYPH_COMMON_TIME = 41,
    GLYPH_CUT_TIME = 42,
    GLYPH_REST_BREVE = 43,
    GLYPH_DOT = 52,
    GLYPH_TENUTO = 53,
    GLYPH_STRONG_ACCENT_ABOVE = 54,
    GLYPH_STRONG_ACCENT_BELOW = 55,
    GLYPH_ACCENT = 56,
    GLYPH_INVERTED_MORDENT = 57,
    GLYPH_MORDENT = 58,
    GLYPH_SEGNO = 67,
    GLYPH_FERMATA_ABOVE = 68,
    GLYPH_FERMATA_BELOW = 69,
    GLYPH_TRILL = 70,
    GLYPH_TRILL_SHARP = 71,
    GLYPH_TRILL_FLAT = 72,
    GLYPH_TRILL_NATURAL = 73,
    GLYPH_GRACE_HEAD = 88,
    GLYPH_MULTI_REST = 91,
    GLYPH_BRACKET_TOP = 92,
    GLYPH_BRACKET_BOTTOM = 93,
    GLYPH_TRILL_WAVE = 94,
    GLYPH_PEDAL_DOWN = 115,
    GLYPH_PEDAL_UP = 116,
    GLYPH_CODA = 117,
    GLYPH_MEASURE_REPEAT = 118,
    GLYPH_CLEF_PERCUSSION = 119,
    GLYPH_TURN = 120,
    GLYPH_DOWN_BOW = 121,
    GLYPH_UP_BOW = 122,
    GLYPH_BREATH = 123,
    GLYPH_ARPEGGIO = 128,
    GLYPH_SHAPE_HEAD_1 = 139,
    GLYPH_PROGRAM_CHANGE_BELOW = 150,
    GLYPH_PROGRAM_CHANGE_ABOVE = 151,
    GLYPH_CLEF_PERCUSSION_SMALL = 152,
    GLYPH_LONGA_HEAD_UP = 153,
    GLYPH_LONGA_HEAD_DOWN = 154,
    GLYPH_REST_LONGA = 155,
    GLYPH_STACCATISSIMO_ABOVE = 156,
    GLYPH_STACCATISSIMO_BELOW = 157,
    GLYPH_SPICCATO = 158,
    GLYPH_STRESS = 159,
    GLYPH_UNSTRESS_ABOVE = 160,
    GLYPH_UNSTRESS_BELOW = 161,
    GLYPH_SOFT_ACCENT = 162,
    GLYPH_SCOOP = 163,
    GLYPH_PLOP = 164,
    GLYPH_DOIT = 165,
    GLYPH_FALLOFF = 166,
    GLYPH_HARMONIC = 167,
    GLYPH_HARMONIC_ARTIFICIAL = 168,
    GLYPH_OPEN_STRING = 169,
    GLYPH_STOPPED = 170,
    GLYPH_SNAP_PIZZICATO = 171,
    GLYPH_CAESURA = 172,
    GLYPH_CAESURA_CURVED = 173,
    GLYPH_BREATH_TICK = 174,
    // Further head shapes, filled then open, in the order of the note's head
    // kinds from HEAD_SLASH on (one circle-x).
    GLYPH_HEAD_SLASH = 175,
    GLYPH_HEAD_TI_OPEN = 197,
    // Fermatas of further shapes, above then below each, in the order of
    // CDurationChunk::FermataShape from FERMATA_ANGLED on.
    GLYPH_FERMATA_ANGLED_ABOVE = 198,
    MUSIC_GLYPH_COUNT = 210
};

// The stemmed notes of metronome marks, outside the table.
inline constexpr BYTE MUSIC_BYTE_TEMPO_QUARTER = 0x3E;
inline constexpr BYTE MUSIC_BYTE_TEMPO_HALF = 0x40;

// The font byte of a glyph index; -1 outside the table.
int MusicGlyphByte(int nGlyphIndex);

// The glyph of a note's head kind (CNoteChunk::HeadKind) on a half note
// (bOpen) or a shorter one: the black or half head for the normal kind, -1
// for the kind that draws no head.
int HeadKindGlyph(int nHeadKind, bool bOpen);

// The glyph index of an accidental code (a note's accidental byte; value 4
// asks for parentheses), normal or small; -1 for a code without a glyph.
int AccidentalGlyph(int nCode, bool bSmall);

} // namespace qv
