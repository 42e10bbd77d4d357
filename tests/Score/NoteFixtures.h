// A chord of one note in a new vertical event, built directly (no undo),
// for tests of pitches and accidental contexts.
#pragma once

#include "Score/Note.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

namespace qv::test {

// A quarter chord in voice 0 of a new event at x holding one note; the
// measure's accidental context is refreshed.
inline CNoteChunk* AddNote(ScoreGrid& grid, CMeasure* pMeasure, int x, DWORD nWord, BYTE nAccidental)
{
    CVerticalEventChunk* pEvent = grid.InsertEvent(pMeasure, x);
    auto* pStem = new CStemChunk(grid.NewId(), 4, 0);
    pStem->SetVoice(0);
    pStem->SetVerticalEvent(pEvent);
    auto* pNote = new CNoteChunk(grid.NewId(), nWord, nAccidental);
    pStem->AddNote(pNote);
    pMeasure->RefreshClefContext();
    return pNote;
}

} // namespace qv::test
