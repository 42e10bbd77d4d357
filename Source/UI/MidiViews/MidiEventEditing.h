// Editing one event of a MIDI model through the event dialog, for the MIDI
// views and the score's editing context alike. GUI thread only.
#pragma once

namespace qv {

class CMidi;
class CMidiTrack;
class CMidiTrackEvent;
class CTransaction;
class CWnd;

// Runs the event dialog on the event. The caller may pass its transaction
// with a change of its own still open (a program change it has just
// inserted, its "Properties" step): OK closes it, Cancel rolls it back;
// Delete rolls it back and deletes the event in a step of its own "Delete
// midi event". The Delete button is offered only when bOfferDelete is set
// and the event is a program change with its own program. Answers the
// dialog's result (1 OK, 2 Cancel, 2016 Delete); 0 without a model or an
// event (the transaction is then rolled back). A caller whose transaction
// inserted the event offers no Delete: the rollback would take the event.
int EditMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CWnd* pParentView, CTransaction* pTransaction,
                  bool bOfferDelete);
// Deletes the event in a step "Delete midi event" of the model's
// transaction, after rolling back the transaction passed, if any.
void DeleteMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CTransaction* pTransaction);

// A new event of the status (a controller's number or a meta type as the
// subtype) at the absolute tick of the track, as one step "Insert midi
// event", with the values a new event starts from: a note C4 of velocity
// 85 and a beat's length, a tempo the piece's opening tempo, a time
// signature its column's (none where the column has one), other values 0,
// a meta event empty. It plays
// through the instrument of pNear (the event the user stands on) when it
// has one, else the track's at the tick; a track of its own gets a new
// instrument when it has none. On a track that plays a staff the score
// takes the event over in the step (and the model is made again from the
// score). False, with no step, when the track cannot take it (not
// editable, no model, a staff's track past the score's end, an end of
// track).
bool InsertNewMidiEvent(CMidiTrack* pTrack, int nTick, int nStatus, int nSubtype,
                                    const CMidiTrackEvent* pNear);

} // namespace qv
