// Chord symbols read from the page: whether one recognised word (C7, F#m,
// Bbmaj7, D/F#, Am7b5, G(add9) ...) is a chord name and, when it is, its
// root, quality, extension, one alteration and bass in a chord record. The
// reader scans left to right with first-match tables and tolerates the text
// reader's usual misreadings (l and I for 1, % for b, a lost parenthesis).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

struct CGuitarChunkData;

// True when the word reads as a chord name up to its end; the record (which
// the caller has cleared) then holds root and bass (step 1 C .. 7 B, 0x40
// sharp, 0x80 flat, bass 0 for none), quality ("m", "M", "aug", "dim"),
// extension ("6", "7", "9", "11", "13") and alteration. On false the record
// may hold part of a reading.
bool ParseChordSymbol(const CString& strWord, CGuitarChunkData* pChord);

} // namespace qv
