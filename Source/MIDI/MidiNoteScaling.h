// Scaling the velocities and durations of the selected notes of a measure,
// a track or a part by factors, each change an undo atom of the given
// transaction. A note counts as selected when it or any piece of its tie
// chain is marked or selected; a chain is scaled once, through its first
// piece, as one note of its whole length. Tracks that are not editable (the
// automatic drum track) and tracks that play a staff (their notes come from
// the score) are left alone. Factors of exactly 1.0 change nothing.
// GUI thread only.
#pragma once

namespace qv {

class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class CTransaction;

// New velocity: old x factor, rounded half up and held in 0-127. New
// length: the chain's notated length x factor, rounded half up, at least
// one tick. Each returns whether the walk may go on (always true).
bool ScaleMeasureNotes(CTransaction* pTransaction, CMidiMeasure* pMeasure, double dVelocity, double dDuration);
bool ScaleTrackNotes(CTransaction* pTransaction, CMidiTrack* pTrack, double dVelocity, double dDuration);
bool ScalePartNotes(CTransaction* pTransaction, CMidiPart* pPart, double dVelocity, double dDuration);

} // namespace qv
