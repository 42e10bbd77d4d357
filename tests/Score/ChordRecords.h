// Chord records for tests: a label and, when given, a diagram.
#pragma once

#include "Score/GuitarChunkData.h"

#include <vector>

namespace qv::test {

inline CGuitarChunkData ChordRecord(BYTE nRoot, const char* pszTonality = "", const char* pszExtension = "",
                                    const char* pszAugmentation = "", BYTE nBass = 0)
{
    CGuitarChunkData chord;
    chord.SetRoot(nRoot);
    chord.SetBass(nBass);
    chord.SetTonality(pszTonality);
    chord.SetExtension(pszExtension);
    chord.SetAugmentation(pszAugmentation);
    chord.SetGrid(CGuitarChunkData::kDefaultGrid);
    chord.SetFirstFretByte(1);
    return chord;
}

// Six strings and four frets from the first fret on, the words string 0 first.
inline CGuitarChunkData ChordDiagram(BYTE nRoot, const char* pszTonality, const char* pszExtension,
                                     const std::vector<WORD>& words, BYTE nFirstFret = 1)
{
    CGuitarChunkData chord = ChordRecord(nRoot, pszTonality, pszExtension);
    chord.SetFirstFretByte(nFirstFret);
    for (size_t i = 0; i < words.size(); ++i)
        chord.SetStringWord(int(i), words[i]);
    return chord;
}

} // namespace qv::test
