// What a chord symbol means musically, for the MusicXML harmony element:
// root and bass with their alterations, one of MusicXML's kind names chosen
// by the tonality and the extension, and at most one added or altered degree
// read from the augmentation text.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/GuitarChunkData.h"

#include <array>

namespace qv {

class IPropertiesOwner;

struct HarmonyDescription {
    CString RootStep;
    int RootAlter = 0;
    CString Kind;
    int BassAlter = 0;
    CString BassStep;
    // The kind's own text, set for suspended chords ("sus4", "m7sus2").
    CString KindText;
    bool ParenthesesDegrees = false;
    int DegreeValue = 0;
    int DegreeAlter = 0;
    bool PlusMinus = false;
    bool DegreePrintObject = true;
    // "add" or "alter"; empty: the chord has no degree.
    CString DegreeType;
};

// The semitones above the root of a kind's third, fifth, seventh, ninth,
// eleventh and thirteenth (0: the kind has no such degree); the intervals of
// "major" for a name that is no kind.
std::array<int, 6> GetHarmonyKindIntervals(const char* pszKind);
// The interval of degree d (3, 5, 7 ... 13; 2 and 4 give the third and
// fifth too); 0 for any other degree.
int DegreeInterval(const std::array<int, 6>& intervals, int nDegree);

// The record's meaning. The kind text of suspended chords writes the
// tonality in the form the score's property "Long tonality chord names"
// (8196) chooses (long without properties).
HarmonyDescription AnalyzeChordName(const CGuitarChunkData& chord, const IPropertiesOwner* pProperties);

} // namespace qv
