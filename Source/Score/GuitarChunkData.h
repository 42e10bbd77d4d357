// The 56-byte guitar-chord record shared by the chord library, the chord
// dialogs and the guitar-chord symbol of a score: the chord label (root,
// tonality, extension, augmentation, bass) and one fretboard diagram
// (strings, rows, first fret, one word per string). Library files store it
// byte for byte (little-endian words); a score stores it field by field.
//
// Root and bass bytes: bits 0..5 the letter (1 C .. 7 B, 0 none), 0x40
// sharp, 0x80 flat. A string word: bits 0..3 the row of its mark (0 at the
// nut), 0x10 a dot (an open circle at row 0), 0x20 a muted string, 0x80 a
// barre starts here, bits 8..11 the barre's row, bits 12..15 the last string
// it covers.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <string>
#include <string_view>

namespace qv {

struct CGuitarChunkData {
    static constexpr int kSize = 56;
    static constexpr int kMaxStrings = 16;
    static constexpr int kDefaultStrings = 6;
    static constexpr int kDefaultFretLines = 5;

    // Field offsets and widths.
    static constexpr int kRoot = 0;
    static constexpr int kBass = 1;
    static constexpr int kTonality = 2;
    static constexpr int kTonalityWidth = 4;
    static constexpr int kExtension = 6;
    static constexpr int kExtensionWidth = 6;
    static constexpr int kAugmentation = 12;
    static constexpr int kAugmentationWidth = 10;
    static constexpr int kGrid = 22;
    static constexpr int kFirstFret = 23;
    static constexpr int kFingering = 24;
    // The grid of a fresh chord: 6 strings, 5 rows (four frets).
    static constexpr BYTE kDefaultGrid = 0x65;
    // The primary flag of a library record, in the first-fret byte.
    static constexpr BYTE kPrimaryFlag = 0x80;

    // String-word bits.
    static constexpr WORD kRowMask = 0x000F;
    static constexpr WORD kDot = 0x10;
    static constexpr WORD kMuted = 0x20;
    static constexpr WORD kMarkMask = 0x30;
    static constexpr WORD kBarre = 0x80;
    static constexpr WORD kBarreRowMask = 0x0F00;
    static constexpr WORD kBarreEndMask = 0xF000;

    std::array<BYTE, kSize> bytes{};

    BYTE Root() const { return bytes[kRoot]; }
    BYTE Bass() const { return bytes[kBass]; }
    void SetRoot(BYTE nRoot) { bytes[kRoot] = nRoot; }
    void SetBass(BYTE nBass) { bytes[kBass] = nBass; }
    // The texts up to their terminator (or the field's end when a damaged
    // record has none).
    std::string Tonality() const { return Field(kTonality, kTonalityWidth); }
    std::string Extension() const { return Field(kExtension, kExtensionWidth); }
    std::string Augmentation() const { return Field(kAugmentation, kAugmentationWidth); }
    // Stores at most the field's width less one characters, a terminator and
    // zeros behind it; true when the text changed.
    bool SetTonality(std::string_view text) { return SetField(kTonality, kTonalityWidth, text); }
    bool SetExtension(std::string_view text) { return SetField(kExtension, kExtensionWidth, text); }
    bool SetAugmentation(std::string_view text) { return SetField(kAugmentation, kAugmentationWidth, text); }

    BYTE Grid() const { return bytes[kGrid]; }
    void SetGrid(BYTE nGrid) { bytes[kGrid] = nGrid; }
    BYTE FirstFretByte() const { return bytes[kFirstFret]; }
    void SetFirstFretByte(BYTE nValue) { bytes[kFirstFret] = nValue; }
    bool IsPrimary() const { return (bytes[kFirstFret] & kPrimaryFlag) != 0; }
    void SetPrimary(bool bPrimary)
    {
        bytes[kFirstFret] = BYTE(bPrimary ? bytes[kFirstFret] | kPrimaryFlag : bytes[kFirstFret] & ~kPrimaryFlag);
    }

    // The grid byte's counts as stored (0: not set).
    int StoredStringCount() const { return bytes[kGrid] >> 4; }
    int StoredFretLineCount() const { return bytes[kGrid] & 0x0F; }
    // The counts a diagram shows: the defaults stand in for unset ones.
    int StringCount() const { return StoredStringCount() != 0 ? StoredStringCount() : kDefaultStrings; }
    int FretLineCount() const { return StoredFretLineCount() != 0 ? StoredFretLineCount() : kDefaultFretLines; }
    int FirstFret() const { return bytes[kFirstFret] & 0x0F; }
    // String i's word (0 for a string beyond the record).
    WORD StringWord(int i) const
    {
        return i >= 0 && i < kMaxStrings ? WORD(bytes[size_t(24 + 2 * i)] | (bytes[size_t(25 + 2 * i)] << 8)) : 0;
    }
    void SetStringWord(int i, WORD w)
    {
        if (i < 0 || i >= kMaxStrings)
            return;
        bytes[size_t(24 + 2 * i)] = BYTE(w & 0xFF);
        bytes[size_t(25 + 2 * i)] = BYTE(w >> 8);
    }

    // Zeroes the 16 string words; grid and first fret stay.
    void ClearFingering();
    // Takes grid, first fret and the string words (bytes 22..55) of another record.
    void CopyFingeringFrom(const CGuitarChunkData& source);
    // Zeroes bytes 22..55: no diagram.
    void ClearDiagram();
    // A record with no diagram becomes a fresh one: grid 0x65, first fret 1,
    // no marks.
    void ResetDiagram();

    bool operator==(const CGuitarChunkData& other) const = default;

private:
    std::string Field(int nOffset, int nWidth) const;
    bool SetField(int nOffset, int nWidth, std::string_view text);
};
static_assert(sizeof(CGuitarChunkData) == CGuitarChunkData::kSize, "stored byte for byte");

// The tonality in its long ("maj", "min") or short ("M", "m") form: "maj",
// "ma" and "M" are major, "min", "mi" and "m" minor; any other text (the
// empty one too) stays as it is.
std::string NormalizeTonality(std::string_view tonality, bool bLong);
// A root or bass byte as written: the letter, then "#" and/or "b" (a blank
// for no letter).
std::string ChordNoteName(BYTE nNote);
// The label everybody shows: root, tonality in the chosen form, extension,
// augmentation, and "/" with the bass when there is one.
std::string GetChordLabel(const CGuitarChunkData& chord, bool bLongTonality);

// Negative, 0 or positive. Same label: root bytes, tonalities in their long
// forms (an empty one equals "maj" on a bare triad), extensions (exact),
// augmentations (without case), bass bytes.
int CompareChordLabels(const CGuitarChunkData& a, const CGuitarChunkData& b);
// Same layout: first fret (not the primary flag), string count, row count,
// then the words of the strings in use.
int CompareChordLayouts(const CGuitarChunkData& a, const CGuitarChunkData& b);
// The library order: label, then the primary variant first, then layout.
int CompareChordsForSort(const CGuitarChunkData& a, const CGuitarChunkData& b);

} // namespace qv
