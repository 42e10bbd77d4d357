// CMidiClipboard: the program's one clipboard of MIDI material. It keeps
// what the MIDI views copy as a small MIDI model of its own, with its own
// instruments, so that the content outlives the document it came from:
// one part whose first track is a control track, then the copied tracks,
// one system per copied system with its time signature, and the copied
// events, the range-marked ones that can be copied. A note tied over bar
// lines is copied as one note of the chain's whole notated length.
#pragma once

#include <map>
#include <memory>
#include <vector>

namespace qv {

class CMidi;
class CMidiInstrument;
class CMidiInstrumentList;
class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class CMidiTrackEvent;
class CTransaction;

// Paste modes.
inline constexpr int MIDI_PASTE_ADD = 0;
inline constexpr int MIDI_PASTE_REPLACE = 1;
inline constexpr int MIDI_PASTE_MAKE_ROOM = 2;

class CMidiClipboard {
public:
    CMidiClipboard();
    ~CMidiClipboard();
    CMidiClipboard(const CMidiClipboard&) = delete;
    CMidiClipboard& operator=(const CMidiClipboard&) = delete;

    // The marked events of the part's tracks, from the first system with a
    // mark to the last; false (the old content kept) when nothing is marked.
    bool CopyPart(CMidiPart* pPart);
    // The marked events of one track; false (the old content kept) when no
    // event was copied.
    bool CopyTrack(CMidiTrack* pTrack);
    // No content, no part, or a part without systems.
    bool IsEmpty() const;
    // Lets the content go: the clipboard is empty afterwards.
    void Clear();

    // The edits run in the model's document transaction as one step "Cut"
    // (cut and delete) or "Paste" (nested in a step the caller opened).
    // False when an edit failed: everything the call did is rolled back
    // then, and the history gains nothing.
    // Copies the marked events of the part's tracks (or of the track) and
    // takes them out; a tied note goes whole.
    bool CutPart(CMidiPart* pPart);
    bool CutTrack(CMidiTrack* pTrack);
    // As Cut, without copying.
    bool DeletePartSelection(CMidiPart* pPart);
    bool DeleteTrackSelection(CMidiTrack* pTrack);
    // Puts the content into the part nCount times from the time on, one
    // copy after the other; the clipboard's tracks go to the part's tracks
    // from nTrackIndex on (all into that one with bAllToOneTrack). The mode
    // adds to what is there, replaces what lies in the pasted stretch, or
    // moves it later to make room; the part gets bars as the paste needs.
    // Clipboard tracks beyond the part's last track are left out, or with
    // bNewTracks go into new tracks after it (a part that plays a score
    // gets none: the paste fails).
    bool Paste(CMidiPart* pPart, int nCount, int nTime, int nTrackIndex, int nMode, bool bAllToOneTrack,
               bool bNewTracks);
    // The target measures the last cut, delete or paste touched.
    const std::vector<CMidiMeasure*>& GetChangedMeasures() const { return m_changedMeasures; }

    CMidi* GetContent() const { return m_pMidi.get(); }
    // The index in its part of the first copied track.
    int GetFirstTrackIndex() const { return m_nFirstTrackIndex; }
    // The time of the first event and the span to the end of the last one.
    int GetStart() const { return m_nStart; }
    int GetLength() const { return m_nLength; }

private:
    // Copies the tracks nFirst..nLast of the part over the systems of the
    // range into a new model; answers the number of events copied, with
    // the new model in *ppMidi.
    int CopyRange(CMidiPart* pPart, int nFirst, int nLast, int nFirstSystem, int nLastSystem,
                  std::unique_ptr<CMidi>* ppMidi, std::unique_ptr<CMidiInstrumentList>* ppInstruments);
    bool CopyEvent(const CMidiTrackEvent* pEvent, CMidiMeasure* pTarget);
    void MeasureExtent();
    void TakeContent(std::unique_ptr<CMidi> pMidi, std::unique_ptr<CMidiInstrumentList> pInstruments, int nFirst);

    // Opens the step on the part's model (and, for a part that plays a
    // score, a transaction without history for its notes); false without
    // a document transaction.
    bool BeginEdit(CMidiPart* pPart, int nLabel);
    // Closes what BeginEdit opened, or rolls it all back.
    bool EndEdit(bool bDone);
    bool DeleteSelections(CMidiPart* pPart, CMidiTrack* pOnly);
    bool DeleteSelectedEvents(CMidiTrack* pTrack);
    void NoteChanged(CMidiMeasure* pMeasure);
    bool MapTracks(CMidiPart* pPart, int nTrackIndex, bool bAllToOneTrack, bool bNewTracks);
    bool MakeRoom(CMidiPart* pPart, int nCount, int nTime, int nMode);
    bool MapInstruments(CMidi* pTarget);
    // The voice instrument, in the voice the clipboard instrument's source
    // played in (else the first), of the staff of the first target track
    // that the instrument's events go to.
    CMidiInstrument* StaffInstrumentFor(const CMidiInstrument* pInstrument) const;
    bool PasteOnce(int nTime);
    bool PasteEvent(int nOffset, CMidiTrackEvent* pEvent, CMidiMeasure* pTarget);
    bool ClearRange(int nFrom, int nLength, CMidiTrack* pTrack);
    bool ShiftRange(int nFrom, int nLength, CMidiTrack* pTrack);
    // The track's measure whose column holds the tick; null past the end.
    static CMidiMeasure* MeasureHolding(const CMidiTrack* pTrack, int nTick);
    // A copy of the event at the tick in the track, with the target
    // instrument of the clipboard's; a note of the length.
    bool InsertCopyAt(const CMidiTrackEvent* pEvent, CMidiTrack* pTrack, int nTick, int nLength,
                      CMidiInstrument* pInstrument);

    std::unique_ptr<CMidiInstrumentList> m_pInstruments;
    std::unique_ptr<CMidi> m_pMidi;
    // While copying: source instrument -> the clipboard's copy; while
    // pasting: the clipboard's instrument -> the target's.
    std::map<const CMidiInstrument*, CMidiInstrument*> m_instrumentMap;
    // The clipboard's instruments whose source was a staff's voice, with
    // that voice; m_copyVoices while copying, until the content is taken.
    std::map<const CMidiInstrument*, int> m_voices;
    std::map<const CMidiInstrument*, int> m_copyVoices;
    // While pasting: clipboard track -> target track.
    std::vector<std::pair<CMidiTrack*, CMidiTrack*>> m_trackMap;
    CTransaction* m_pDocumentTransaction = nullptr;
    CTransaction* m_pActiveTransaction = nullptr;
    std::unique_ptr<CTransaction> m_pStandAlone;
    std::vector<CMidiMeasure*> m_changedMeasures;
    CMidiInstrumentList* m_pCopyInstruments = nullptr;
    int m_nFirstTrackIndex = 0;
    int m_nStart = 0;
    int m_nLength = 0;
};

// The program's clipboard, made at its first use and kept for the run.
CMidiClipboard& GetMidiClipboard();

} // namespace qv
