/*
 * Reads and writes the text fields of a chord record held in one fixed byte array, spells its
 * label and orders records. Field and SetField carry the three texts between the array and
 * strings, and the fingering functions work on byte ranges of the same array. Label spelling and
 * label comparison share NormalizeTonality, so "M" and "maj" count as one tonality in both.
 * CompareChordsForSort chains the label, the primary flag and the layout, going on only while the
 * records tie.
 */
#include "Score/GuitarChunkData.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qv {

namespace {

constexpr char kLetters[] = " CDEFGAB";

int CompareBytes(std::string_view a, std::string_view b)
{
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (order != 0)
        return order;
    // On a common start the shorter text comes first: "7" before "7b5".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string Lower(std::string text)
{
    // The BYTE cast keeps characters above 127 from reaching tolower as negative values, which is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::tolower(BYTE(c))); });
    return text;
}

int CompareNumbers(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// --------------------------------------------------------------- the record

std::string CGuitarChunkData::Field(int nOffset, int nWidth) const
{
    const char* pText = reinterpret_cast<const char*>(bytes.data() + nOffset);
    // The width bounds the scan, so a field without a terminator does not run on into the next
    // one.
    return std::string(pText, strnlen(pText, size_t(nWidth)));
}

bool CGuitarChunkData::SetField(int nOffset, int nWidth, std::string_view text)
{
    // Without a terminator in the text, find gives npos and the width decides: "major" in the
    // 4-byte tonality is kept as "maj".
    const std::string_view kept = text.substr(0, std::min(text.find('\0'), size_t(nWidth - 1)));
    const bool bChanged = Field(nOffset, nWidth) != kept;
    // The whole width is zeroed because operator== compares all bytes; the tail of a longer old
    // text would make equal labels differ.
    std::fill_n(bytes.begin() + nOffset, nWidth, BYTE(0));
    std::copy(kept.begin(), kept.end(), bytes.begin() + nOffset);
    return bChanged;
}

void CGuitarChunkData::ClearFingering()
{
    std::fill(bytes.begin() + kFingering, bytes.end(), BYTE(0));
}

void CGuitarChunkData::CopyFingeringFrom(const CGuitarChunkData& source)
{
    // The first-fret byte is copied whole, so the source's primary flag comes along.
    std::copy(source.bytes.begin() + kGrid, source.bytes.end(), bytes.begin() + kGrid);
}

void CGuitarChunkData::ClearDiagram()
{
    std::fill(bytes.begin() + kGrid, bytes.end(), BYTE(0));
}

void CGuitarChunkData::ResetDiagram()
{
    ClearDiagram();
    bytes[kGrid] = kDefaultGrid;
    bytes[kFirstFret] = 1;
}

// --------------------------------------------------------------- the label

std::string NormalizeTonality(std::string_view tonality, bool bLong)
{
    if (tonality == "maj" || tonality == "ma" || tonality == "M")
        return bLong ? "maj" : "M";
    if (tonality == "min" || tonality == "mi" || tonality == "m")
        return bLong ? "min" : "m";
    return std::string(tonality);
}

std::string ChordNoteName(BYTE nNote)
{
    const int letter = nNote & 0x3F;
    // The array's size counts its terminator, so letters 0 to 7 are looked up and 8 to 63 give a
    // blank. 0x41 becomes "C#".
    std::string name(1, letter < int(sizeof kLetters) - 1 ? kLetters[letter] : ' ');
    if ((nNote & 0x40) != 0)
        name += '#';
    if ((nNote & 0x80) != 0)
        name += 'b';
    return name;
}

std::string GetChordLabel(const CGuitarChunkData& chord, bool bLongTonality)
{
    std::string label = ChordNoteName(chord.Root());
    label += NormalizeTonality(chord.Tonality(), bLongTonality);
    label += chord.Extension();
    label += chord.Augmentation();
    if (chord.Bass() != 0) {
        label += '/';
        label += ChordNoteName(chord.Bass());
    }
    return label;
}

// ------------------------------------------------------------- comparisons

int CompareChordLabels(const CGuitarChunkData& a, const CGuitarChunkData& b)
{
    // Roots compare as raw bytes: C# (0x41) comes after B (0x07), and C# and Db stay different
    // chords.
    if (a.Root() != b.Root())
        return CompareNumbers(a.Root(), b.Root());
    const std::string extA = a.Extension(), extB = b.Extension();
    const std::string augA = a.Augmentation(), augB = b.Augmentation();
    const std::string tonA = NormalizeTonality(a.Tonality(), true), tonB = NormalizeTonality(b.Tonality(), true);
    // C, Cmaj, CM and Cma are one chord; C7 and Cmaj7 are not.
    const bool bBareTriads = extA.empty() && extB.empty() && augA.empty() && augB.empty();
    const bool bMajorAlike = (tonA.empty() || tonA == "maj") && (tonB.empty() || tonB == "maj");
    if (!(bBareTriads && bMajorAlike)) {
        if (const int order = CompareBytes(tonA, tonB); order != 0)
            return order;
    }
    if (const int order = CompareBytes(extA, extB); order != 0)
        return order;
    if (const int order = CompareBytes(Lower(augA), Lower(augB)); order != 0)
        return order;
    return CompareNumbers(a.Bass(), b.Bass());
}

int CompareChordLayouts(const CGuitarChunkData& a, const CGuitarChunkData& b)
{
    if (a.FirstFret() != b.FirstFret())
        return CompareNumbers(a.FirstFret(), b.FirstFret());
    if (a.StoredStringCount() != b.StoredStringCount())
        return CompareNumbers(a.StoredStringCount(), b.StoredStringCount());
    if (a.StoredFretLineCount() != b.StoredFretLineCount())
        return CompareNumbers(a.StoredFretLineCount(), b.StoredFretLineCount());
    // The string counts are equal here, so a's serves both. Words beyond it are ignored, and a
    // stored count of 0 compares none.
    for (int i = 0; i < a.StoredStringCount(); ++i) {
        if (a.StringWord(i) != b.StringWord(i))
            return CompareNumbers(a.StringWord(i), b.StringWord(i));
    }
    return 0;
}

int CompareChordsForSort(const CGuitarChunkData& a, const CGuitarChunkData& b)
{
    if (const int order = CompareChordLabels(a, b); order != 0)
        return order;
    if (a.IsPrimary() != b.IsPrimary())
        return a.IsPrimary() ? -1 : 1;
    return CompareChordLayouts(a, b);
}

} // namespace qv
