// The 56-byte guitar-chord record shared by the chord library, the chord
// dialogs and the guitar-chord symbol of a score: the chord name's parts and
// the fretboard diagram (strings, fret lines shown, first fret, one word per
// string).
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>

namespace qv {

struct CGuitarChunkData {
    static constexpr int kSize = 56;
    static constexpr int kMaxStrings = 16;
    static constexpr int kDefaultStrings = 6;
    static constexpr int kDefaultFretLines = 5;

    std::array<BYTE, kSize> bytes{};

    // The layout byte's counts as stored (0: not set).
    int StoredStringCount() const { return bytes[22] >> 4; }
    int StoredFretLineCount() const { return bytes[22] & 0x0F; }
    // The counts a diagram shows: the defaults stand in for unset ones.
    int StringCount() const { return StoredStringCount() != 0 ? StoredStringCount() : kDefaultStrings; }
    int FretLineCount() const { return StoredFretLineCount() != 0 ? StoredFretLineCount() : kDefaultFretLines; }
    int FirstFret() const { return bytes[23] & 0x0F; }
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
};

} // namespace qv
