// Scaling the velocities and durations of the selected notes of a measure,
// a track or a part by factors, each change an undo atom of the given
// transaction. A note counts as selected when it or any piece of its tie
// chain is marked or selected; a chain is scaled once, through its first
// piece, as one note of its whole length. Tracks that are not editable (the
// automatic drum track) are left alone. Factors of exactly 1.0 change
// nothing. GUI thread only.
//
// A track that plays a staff takes its notes from the score: it is scaled
// only when the caller passes pStaffChange, a transaction without history.
// Its notes' velocities then go to the score notes behind them in
// pTransaction (at least 1, as a score note sounds), their lengths change
// in the model through pStaffChange, and the caller writes the measures of
// the changed chains back into the score in the step. Without it such a
// track is left alone.
#pragma once

#include <vector>

namespace qv {

class CMidiMeasure;
class CMidiNote;
class CMidiPart;
class CMidiTrack;
class CTransaction;

// New velocity: old x factor, rounded half up and held in 0-127. New
// length: the chain's notated length x factor, rounded half up, at least
// one tick. Each returns whether the walk may go on (always true).
bool ScaleMeasureNotes(CTransaction* pTransaction, CMidiMeasure* pMeasure, double dVelocity, double dDuration,
                       CTransaction* pStaffChange = nullptr);
bool ScaleTrackNotes(CTransaction* pTransaction, CMidiTrack* pTrack, double dVelocity, double dDuration,
                     CTransaction* pStaffChange = nullptr);
bool ScalePartNotes(CTransaction* pTransaction, CMidiPart* pPart, double dVelocity, double dDuration);

// The first notes of the track's tie chains that count as selected (one
// of their pieces marked or selected), in track order.
std::vector<CMidiNote*> SelectedNoteChains(const CMidiTrack* pTrack);

} // namespace qv
