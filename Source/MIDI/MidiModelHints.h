// The update hints through which a MIDI model tells the MIDI views of its
// document that its structure changes: a track about to leave its part (4)
// and gone (5), a track inserted (6), a part about to leave the model (7) and
// gone (8), a part inserted (9), and the instruments with notes in a track
// changed (19, no object). Each object lives only for the one notice.
//
// The notices reach the document's MIDI views alone, through the notifier
// the view layer installs: the score's own views do not know these codes,
// and a notice arrives while the model is in the middle of a change, when a
// score view must not lay itself out. Without a notifier nothing is sent.
#pragma once

#include "Mac/MacMFC/Document/Hint.h"

namespace qv {

class CMidiPart;
class CMidiTrack;
class IScoreDocument;

class CMidiTrackRemoveHint : public CHint {
public:
    static constexpr int kRemoving = 4;
    static constexpr int kRemoved = 5;
    CMidiTrackRemoveHint(int nKind, CMidiTrack* pTrack, int nTrackId);
    // Still alive while its hint is sent (deleted, when asked, afterwards).
    CMidiTrack* GetTrack() const { return m_pTrack; }
    int GetTrackId() const { return m_nTrackId; }

private:
    CMidiTrack* m_pTrack;
    int m_nTrackId;
};

class CMidiTrackInsertHint : public CHint {
public:
    static constexpr int kKind = 6;
    explicit CMidiTrackInsertHint(CMidiTrack* pTrack) : CHint(kKind), m_pTrack(pTrack) {}
    CMidiTrack* GetTrack() const { return m_pTrack; }

private:
    CMidiTrack* m_pTrack;
};

class CMidiPartRemoveHint : public CHint {
public:
    static constexpr int kRemoving = 7;
    static constexpr int kRemoved = 8;
    CMidiPartRemoveHint(int nKind, CMidiPart* pPart, int nPartId);
    // Still alive while its hint is sent.
    CMidiPart* GetPart() const { return m_pPart; }
    int GetPartId() const { return m_nPartId; }

private:
    CMidiPart* m_pPart;
    int m_nPartId;
};

class CMidiPartInsertHint : public CHint {
public:
    static constexpr int kKind = 9;
    explicit CMidiPartInsertHint(CMidiPart* pPart) : CHint(kKind), m_pPart(pPart) {}
    CMidiPart* GetPart() const { return m_pPart; }

private:
    CMidiPart* m_pPart;
};

// The set of instruments with notes in a track changed; sent without object.
constexpr int kMidiInstrumentsHint = 19;

// Passes a hint with its object (or null) to every MIDI view of the document.
using MidiViewNotifier = void (*)(IScoreDocument* pDocument, int nHint, CHint* pHint);
// Installs the notifier (null: none) and answers the one it replaces.
MidiViewNotifier SetMidiViewNotifier(MidiViewNotifier pfnNotifier);
// Through the installed notifier; nothing without a document or notifier.
void NotifyMidiViews(IScoreDocument* pDocument, int nHint, CHint* pHint);

} // namespace qv
