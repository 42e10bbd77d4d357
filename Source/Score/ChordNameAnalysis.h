// What a chord symbol means musically, for the MusicXML harmony element:
// root and bass with their alterations, one of MusicXML's kind names chosen
// by the tonality and the extension, and the degrees added, altered or left
// out that the augmentation text names ("#11", "b5#9", "(add9)", "no3").
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/GuitarChunkData.h"

#include <array>
#include <vector>

namespace qv {

class IPropertiesOwner;

struct HarmonyDegree {
    int Value = 0;
    int Alter = 0;
    bool PlusMinus = false;
    bool PrintObject = true;
    // "add", "alter" or "subtract".
    CString Type;
};

struct HarmonyDescription {
    CString RootStep;
    int RootAlter = 0;
    CString Kind;
    int BassAlter = 0;
    CString BassStep;
    // The kind's own text, set for suspended chords ("sus4", "m7sus2").
    CString KindText;
    bool ParenthesesDegrees = false;
    // In the order the text names them; none when any part of the text
    // names no degree.
    std::vector<HarmonyDegree> Degrees;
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
