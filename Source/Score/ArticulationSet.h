// ArticulationSet: the fifteen bytes of a chord that say which articulation
// marks stand at it and on which side (negative above, positive below), its
// stroke tremolo, bowing and sforzato, three playback amounts, and the
// accidentals drawn with its ornaments; then the further marks (staccatissimo,
// stress, string techniques, the lines of brass and jazz before and after the
// heads), which the chord's record stores only when one is set. Chords
// store, draw and play from it and change it only as a whole.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>

namespace qv {

class CRozReader;
class CRozWriter;

struct ArticulationSet {
    enum Byte {
        STACCATO = 0,
        ACCENT = 1,
        SOFT_ACCENT = 2,
        TURN = 3,
        TENUTO = 4,
        MORDENT = 5,
        INVERTED_MORDENT = 6,
        TREMOLO_STROKES = 7,
        BOWING = 8,
        SFORZATO = 9,
        AMOUNT_10 = 10,
        AMOUNT_11 = 11,
        AMOUNT_12 = 12,
        ORNAMENT_ACCIDENTAL_ABOVE = 13,
        ORNAMENT_ACCIDENTAL_BELOW = 14,
        kSize = 15,
    };
    // The first versions that store the sforzato byte and the ornament accidentals.
    static constexpr int kSforzatoVersion = 513;
    static constexpr int kOrnamentAccidentalVersion = 517;

    // The further marks: the side (negative above, positive below) or, for
    // the lines before and after the heads, 1 when present.
    enum Further {
        STACCATISSIMO = 0,
        SPICCATO = 1,
        STRESS = 2,
        UNSTRESS = 3,
        // The <> accent (byte SOFT_ACCENT is the wedge the palette names so).
        SWELL_ACCENT = 4,
        // The side, twice over for an artificial harmonic (the diamond).
        HARMONIC = 5,
        OPEN_STRING = 6,
        STOPPED = 7,
        SNAP_PIZZICATO = 8,
        SCOOP = 9,
        PLOP = 10,
        DOIT = 11,
        FALLOFF = 12,
        kFurtherSize = 13,
    };
    // The first further mark that lies beside the heads, not above or below.
    static constexpr int kFirstLine = SCOOP;

    std::array<signed char, kSize> bytes{};
    std::array<signed char, kFurtherSize> further{};

    signed char& operator[](int nIndex) { return bytes[size_t(nIndex)]; }
    signed char operator[](int nIndex) const { return bytes[size_t(nIndex)]; }
    bool operator==(const ArticulationSet& other) const { return bytes == other.bytes && further == other.further; }
    bool HasFurther() const;

    // No marks; the playback amounts from the application's properties.
    void Init();
    // A mark above: a negative mark byte or bowing, or a sforzato (drawn
    // below, counted with the marks above).
    bool HasAbove() const;
    bool HasBelow() const;
    // Clears the marks above and the bowing; the sforzato stays.
    void ClearAbove();
    void ClearBelow();
    // Bytes 0-8, 9 (from 513), 12, 10, 11, 13-14 (from 517); older files
    // keep what the set held for the missing bytes.
    void Read(CRozReader* pReader);
    // Always all fifteen in the order of the newest version.
    void Write(CRozWriter* pWriter) const;
    // The further marks at the end of the chord's record: a count, then that
    // many bytes (a later version's further bytes are skipped). Nothing is
    // read at the record's end, nothing written when none is set, so that a
    // record without them reads and saves byte for byte as before.
    void ReadFurther(CRozReader* pReader);
    void WriteFurther(CRozWriter* pWriter) const;
};

} // namespace qv
