// Atoms and steps that add, remove and rename tracks of a MIDI model that
// plays no score (a model read from a MIDI file). A track is named by its
// id and its part's id, its measures by their ids per column, so that undo
// and redo make the same track that later atoms name. A track goes only
// when it is empty: its events are taken out first, each by an atom that
// brings it back whole.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Operations/OpMidi.h"

#include <utility>
#include <vector>

namespace qv {

class CTransaction;

// Inserts an empty track at an index of the part, with a measure in every
// column; as the inverse (or made with bRemove) takes that empty track
// away again. The end of track, when the track had one, comes back at its
// tick.
class COpMidiTrackIns : public CMidiAtomOperation {
public:
    COpMidiTrackIns(CMidiPart* pPart, int nTrackId, int nIndex);
    // Removal of the track, which must hold nothing but its end of track
    // by the time the atom applies.
    explicit COpMidiTrackIns(CMidiTrack* pTrack);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiTrackIns() = default;
    bool Insert(CMidiPart* pPart);
    bool Remove(CMidiPart* pPart);

    bool m_bRemove = false;
    int m_nTrackId = 0;
    int m_nIndex = 0;
    int m_nEndOfTrack = -1;
    // Column id -> measure id of the track.
    std::vector<std::pair<int, int>> m_measureIds;
};

// Gives a text meta event (a track name, marker, ...) another text; the
// inverse gives the old one back.
class COpMidiMetaTextChg : public CMidiAtomOperation {
public:
    COpMidiMetaTextChg(CMidiTrackEvent* pEvent, const CString& strText);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpMidiMetaTextChg() = default;
    CString m_strText;
    CString m_strOldText;
};

// The steps on tracks, each run in the transaction's open step (the caller
// begins and ends it). A track that plays a staff changes through its
// staff: the score's step makes the model again.

// The name: a staff's name, else the text of the track-name event at the
// start of the track's first measure, made when missing. False when
// nothing could take the name.
bool RenameMidiTrackUndoable(CTransaction* pTransaction, CMidiTrack* pTrack, const CString& strName);
// A new empty track at the index of the part (limited to the part's end),
// named when the name is not empty; null when none could be made, and for
// a part that plays a score.
CMidiTrack* InsertMidiTrackUndoable(CTransaction* pTransaction, CMidiPart* pPart, int nIndex,
                                    const CString& strName);
// A part that plays a score gets a new last staff instead (its own nested
// step "Create staff"), named when the name is not empty; the model
// follows when the step ends. False when no staff could be made.
bool InsertScoreStaffUndoable(CTransaction* pTransaction, CMidiPart* pPart, const CString& strName);
// Every event of the track, then the track itself; a staff's track goes
// with its staff, which leaves the score. False (nothing changed) for a
// track that its part does not allow to go.
bool RemoveMidiTrackUndoable(CTransaction* pTransaction, CMidiTrack* pTrack);

// Delete Track as a step of its own: "Delete staff" for a staff's track,
// else "Remove midi track". False, with no step, when the track stays.
bool DeleteMidiTrackStep(CTransaction* pTransaction, CMidiTrack* pTrack);

} // namespace qv
