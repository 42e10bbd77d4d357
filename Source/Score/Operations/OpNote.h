// Atoms that add note heads to a chord, delete them, change their values and
// move them to another chord. A note is named by the path measure, event
// (level 4), chord (level 5), note (level 6).
#pragma once

#include "Score/Operations/ScoreValueAtom.h"

namespace qv {

class CDurationChunk;
class CNoteBaseChunk;

// Merge key: a run of changes of one note's parameter records one atom.
inline constexpr int MERGE_KEY_NOTE_PARAM = 8;

// A new note head with a given id in the chord. When the insertion locks a
// MIDI channel the instrument is kept by its id, which outlives a removal
// of the instrument that a pointer would not (0: none locked).
class COpNoteIns : public CScoreAtomOperation {
public:
    COpNoteIns(CDurationChunk* pStem, DWORD nId);
    COperation* CreateInverse() override;
    bool Apply() override;

    // nIndex: the place in a chord that keeps its notes in the order they
    // came (a tablature chord), -1 the end.
    static bool ApplyTo(CDurationChunk* pStem, DWORD nId, DWORD* pLockedInstrument, int nIndex = -1);
    DWORD GetLockedInstrumentId() const { return m_nLockedInstrument; }

private:
    friend class COpNoteDel;
    COpNoteIns() = default;
    DWORD m_nLockedInstrument = 0;
    // Where the undone deletion took the note from.
    int m_nIndex = -1;
};

// Takes a note head out of its chord and destroys it; unlocks the channel
// its insertion locked.
class COpNoteDel : public CScoreAtomOperation {
public:
    explicit COpNoteDel(CNoteBaseChunk* pNote);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CNoteBaseChunk* pNote, DWORD nLockedInstrument);
    DWORD GetLockedInstrumentId() const { return m_nLockedInstrument; }

private:
    friend class COpNoteIns;
    COpNoteDel() = default;
    DWORD m_nLockedInstrument = 0;
    int m_nIndex = -1;
};

// One parameter of a note (accidental, pitch word with or without its tie
// chain, velocity, head kind).
class COpNoteParam : public CScoreValueAtom<COpNoteParam, int> {
public:
    COpNoteParam(CNoteBaseChunk* pNote, int nIndex, int nValue);
    bool Store(int nValue);

    static bool ApplyTo(CNoteBaseChunk* pNote, int nIndex, int nValue);

private:
    friend class CScoreValueAtom<COpNoteParam, int>;
    COpNoteParam() = default;
};

// Moves a note head to another chord.
class COpNoteHeadChgStem : public CScoreAtomOperation {
public:
    COpNoteHeadChgStem(CNoteBaseChunk* pNote, CDurationChunk* pDestination);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CNoteBaseChunk* pNote, CDurationChunk* pDestination);

private:
    COpNoteHeadChgStem() = default;
    CScoreTargetPath m_destination;
};

} // namespace qv
