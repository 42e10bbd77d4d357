// The MusicXML element names of the chord's further marks and the notehead
// values of the head kinds, which the import reads and the export writes back
// by the same tables.
#pragma once

#include "Score/ArticulationSet.h"
#include "Score/DurationChunk.h"
#include "Score/Note.h"

namespace qv::musicxml {

// By ArticulationSet::Further.
inline constexpr const char* kFurtherMarkNames[ArticulationSet::kFurtherSize] = {
    "staccatissimo", "spiccato", "stress", "unstress", "soft-accent", "harmonic", "open-string",
    "stopped", "snap-pizzicato", "scoop", "plop", "doit", "falloff"};

// The string players' marks stand among the technical marks, the others
// among the articulations.
constexpr bool IsTechnicalMark(int nFurther)
{
    return nFurther >= ArticulationSet::HARMONIC && nFurther <= ArticulationSet::SNAP_PIZZICATO;
}

// The fermata element's values by FermataShape (index 0 unused).
inline constexpr const char* kFermataShapeNames[] = {"",        "normal",        "angled",     "square",
                                                     "double-angled", "double-square", "double-dot", "half-curve"};

// A notehead value and the head kinds it gives filled and open (the same
// kind where the shape has no inside). The export writes the first value of
// a kind; the shape-note names follow the shapes they stand for.
struct NoteheadName {
    const char* pszValue;
    int nFilled;
    int nOpen;
};

inline constexpr NoteheadName kNoteheadNames[] = {
    {"normal", CNoteChunk::HEAD_NORMAL, CNoteChunk::HEAD_NORMAL_OPEN},
    {"triangle", CNoteChunk::HEAD_TRIANGLE, CNoteChunk::HEAD_TRIANGLE_OPEN},
    {"diamond", CNoteChunk::HEAD_DIAMOND, CNoteChunk::HEAD_DIAMOND_OPEN},
    {"x", CNoteChunk::HEAD_CROSS, CNoteChunk::HEAD_CROSS},
    {"slash", CNoteChunk::HEAD_SLASH, CNoteChunk::HEAD_SLASH_OPEN},
    {"square", CNoteChunk::HEAD_SQUARE, CNoteChunk::HEAD_SQUARE_OPEN},
    {"circle-x", CNoteChunk::HEAD_CIRCLE_X, CNoteChunk::HEAD_CIRCLE_X},
    {"inverted triangle", CNoteChunk::HEAD_TRIANGLE_INVERTED, CNoteChunk::HEAD_TRIANGLE_INVERTED_OPEN},
    {"arrow up", CNoteChunk::HEAD_ARROW_UP, CNoteChunk::HEAD_ARROW_UP_OPEN},
    {"arrow down", CNoteChunk::HEAD_ARROW_DOWN, CNoteChunk::HEAD_ARROW_DOWN_OPEN},
    {"slashed", CNoteChunk::HEAD_SLASHED, CNoteChunk::HEAD_SLASHED_OPEN},
    {"back slashed", CNoteChunk::HEAD_BACK_SLASHED, CNoteChunk::HEAD_BACK_SLASHED_OPEN},
    {"cluster", CNoteChunk::HEAD_CLUSTER, CNoteChunk::HEAD_CLUSTER_OPEN},
    {"re", CNoteChunk::HEAD_RE, CNoteChunk::HEAD_RE_OPEN},
    {"fa", CNoteChunk::HEAD_FA, CNoteChunk::HEAD_FA_OPEN},
    {"ti", CNoteChunk::HEAD_TI, CNoteChunk::HEAD_TI_OPEN},
    {"none", CNoteChunk::HEAD_NONE, CNoteChunk::HEAD_NONE},
    {"cross", CNoteChunk::HEAD_CROSS, CNoteChunk::HEAD_CROSS},
    {"do", CNoteChunk::HEAD_TRIANGLE, CNoteChunk::HEAD_TRIANGLE_OPEN},
    {"mi", CNoteChunk::HEAD_DIAMOND, CNoteChunk::HEAD_DIAMOND_OPEN},
    {"so", CNoteChunk::HEAD_NORMAL, CNoteChunk::HEAD_NORMAL_OPEN},
    {"la", CNoteChunk::HEAD_SQUARE, CNoteChunk::HEAD_SQUARE_OPEN},
    {"fa up", CNoteChunk::HEAD_FA, CNoteChunk::HEAD_FA_OPEN},
};

} // namespace qv::musicxml
