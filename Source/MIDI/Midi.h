// CMidi: the root of a MIDI model, the performance-side twin of a score.
// It holds one CMidiPart per score part; parts hold tracks and systems,
// tracks hold measures and measures hold events. A score document's model
// is paired object by object with its score through sync links and is
// rebuilt whenever a score is attached; a model read from a MIDI file, or
// the clipboard's, stands alone.
//
// The model is read and changed on the GUI thread only and takes no lock:
// playback fills its buffer of packed messages from the model on the GUI
// thread, and the timer thread sees only that buffer, so an edit never
// races with playback. Every structural change still stops playback first,
// because the buffered messages may name what the change removes.
#pragma once

#include "MIDI/MidiObject.h"
#include "MIDI/MidiPlaybackStyles.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <array>
#include <memory>
#include <vector>

namespace qv {

class CHint;
class CMidiInstrument;
class CMidiInstrumentList;
class CMidiPart;
class CMidiTempo;
class CMidiTrack;
class CScore;
class CTransaction;
class IScoreDocument;

class CMidi : public CMidiRangeSelectionObject {
public:
    static constexpr int kPortCount = 32;
    static constexpr int kDefaultDivision = 120;
    // A score's model, and so its files, count 960 ticks a quarter, as other
    // programs write theirs: every value down to the dotted 128th and the
    // triplets and quintuplets of each is a whole number of ticks (at 120 a
    // 128th was 3 ticks instead of 3.75, so the notes after it came early).
    static constexpr int kScoreDivision = 960;

    CMidi();
    // Removes every part, then deletes the tempo event.
    ~CMidi() override;

    void SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask) override;

    // ---- structure
    // A stand-alone start: the document, no parts, division 120.
    void Reset(IScoreDocument* pDocument);
    // Pairs the model with the score and rebuilds it from the score's parts;
    // null leaves the parts and makes the model stand alone.
    void AttachScore(CScore* pScore);
    CMidiPart* InsertNewPart(int nIndex);
    bool InsertPart(int nIndex, CMidiPart* pPart);
    // A part not in the model is ignored.
    void RemovePart(CMidiPart* pPart, bool bDelete);
    void RemoveAllParts();
    // Null for an index outside the parts.
    CMidiPart* GetPart(int nIndex) const;
    int GetPartCount() const { return int(m_parts.size()); }
    int IndexOfPart(const CMidiPart* pPart) const;
    CMidiPart* FindPartById(int nId) const;
    CMidiPart* GetNextPart(const CMidiPart* pPart) const;
    CMidiPart* GetPrevPart(const CMidiPart* pPart) const;
    CMidiTrack* GetFirstTrack() const;
    // Across parts, control and drum tracks included; null at the ends.
    CMidiTrack* GetNextTrack(const CMidiTrack* pTrack) const;
    CMidiTrack* GetPrevTrack(const CMidiTrack* pTrack) const;
    CScore* GetScore() const;
    IScoreDocument* GetDocument() const { return m_pDocument; }
    // A structure hint (MidiModelHints.h) with its object or null to the
    // MIDI views of the model's document; nothing without a document.
    void UpdateViews(int nHint, CHint* pHint) const;
    // A new id from the document's counter; 0 without a document.
    int NewObjectId();
    DWORD* GetObjectIdCounter() const;
    CMidiInstrumentList* GetInstrumentList() const { return m_pOwnInstruments; }
    // A new instrument of the model's list; null without one.
    CMidiInstrument* NewInstrument();
    // A new instrument for events moved to the channel that no instrument
    // plays on: program and transposition 0, the first selected output port
    // (a new instrument's port when none is selected), that port's
    // percussion flag for the channel, its channel locked.
    CMidiInstrument* NewChannelInstrument(int nChannel);
    void SetOwnInstrumentList(CMidiInstrumentList* pList) { m_pOwnInstruments = pList; }
    // A stand-alone model (one read from a file) keeps its instruments in a
    // list of its own, made here and destroyed after the parts.
    CMidiInstrumentList* MakeOwnInstrumentList();
    CTransaction* GetTransaction() const;
    void RelayoutScore();
    // Every measure orders its events by performed (0) or nominal (1) time.
    void SortEvents(int nMode);

    // ---- settings
    int GetDivision() const { return m_nDivision; }
    // Ticks per quarter, at least 1; every part's start times follow. The
    // tracks of a score take their times from it again; the others keep
    // every event at its tick (a bar then holds other ticks).
    void SetDivision(int nDivision);
    // Undoably, inside the caller's step (MidiStructureEditing.cpp); nothing
    // when unchanged or below 1. A model standing alone first gets columns
    // enough to hold its events at their ticks under the new division.
    void ChangeDivision(CTransaction* pTransaction, int nDivision);
    int GetFileFormat() const { return m_nFileFormat; }
    void SetFileFormat(int nFormat) { m_nFileFormat = nFormat; }
    // A format-0 model gives every part's first track's channel events
    // tracks of their own (CMidiPart::SplitChannels) and becomes format 1;
    // a model of another format is left alone.
    void ConvertToFormat1(bool bByChannel);
    bool AreChannelsLocked() const { return m_bChannelsLocked != 0; }
    // The model's flag and the channel lock of every instrument of its list
    // and every one some track plays notes through.
    void SetAllChannelsLocked(bool bLocked);
    int GetPortVolumeLeft(int nPort) const;
    int GetPortVolumeRight(int nPort) const;
    // Ports outside 0..31 are ignored; volumes are held to 0..0xFFFF.
    void SetPortVolumeLeft(int nPort, int nVolume);
    void SetPortVolumeRight(int nPort, int nVolume);
    int GetTransposition() const { return m_nTransposition; }
    // Held to -24..24.
    void SetTransposition(int nSemitones);
    // ---- playback styles (MidiPlaybackStyles.h)
    // The model's styles go to every part and from there to every ordinary
    // track, whose measures are filled again in them; parts and tracks made
    // later take them too.
    void AddStyle(CMidiStyle* pStyle);
    void RemoveStyle(int nKind);
    // The tracks' measures are filled again in their styles (after the
    // randomiser's ranges changed).
    void ReapplyStyles();
    const CMidiStylesGroup& GetStylesGroup() const { return m_stylesGroup; }
    // Swing and randomiser as settings: the styles held now, and the
    // randomiser's ranges last asked for.
    MidiPlaybackStyles GetPlaybackStyles() const;
    // Adds and removes styles until the model plays as asked; the
    // randomiser takes new ranges and plays again with them.
    void SetPlaybackStyles(const MidiPlaybackStyles& styles);

    // ---- time (through the first part)
    void TimeToBarBeatTick(int nTime, int* pBar, int* pBeat, int* pTick) const;
    int BarBeatTickToTime(int nBar, int nBeat, int nTick) const;
    CString FormatTime(int nTime, int nMode = -1) const;
    // 0 without parts, -1 for a text that does not parse.
    int ParseTime(const char* pszText, int nMode = -1) const;
    int GetEndTime() const;
    int GetBarCount() const;
    int DurationCodeToTicks(int nCode) const;
    CMidiTempo* GetTempoEventAt(int nTick) const;
    // At the model's tempo (120 quarters a minute without a tempo event).
    int TicksToMilliseconds(int nTicks) const;

    // ---- playback (asked through MidiModelPlayback.h; scrubbing starts
    // through StartScrubbing of Playback/MidiPlayback.h)
    // The model's player stops and lets go of the model (called as the
    // model is reset or destroyed).
    void StopPlayback();
    // The model is the one the program-wide playback plays now.
    bool IsPlaying() const;
    // The model plays in scrub mode.
    bool IsScrubbing() const;
    bool IsRecording() const { return false; }
    int GetPlayRangeStart() const;
    int GetPlayRangeEnd() const;
    void SetPlayRange(int nFirstBar, int nLastBar, bool bWholePiece);
    // The bar indices (from 0) as they were set, in either order; they
    // count while the whole-piece flag is off.
    int GetPlayRangeFirstBar() const { return m_playRangeBars[0]; }
    int GetPlayRangeLastBar() const { return m_playRangeBars[1]; }
    bool IsWholePiece() const { return m_bWholePiece != 0; }
    // Whether playback that reaches the range end (or the end of the model)
    // starts again at the range start; the player reads it at each start.
    bool GetLoop() const { return m_bLoop != 0; }
    void SetLoop(bool bLoop) { m_bLoop = bLoop ? 1 : 0; }
    void SetResumePosition(int nTick) { m_nResumePosition = nTick; }
    int GetResumePosition() const { return m_nResumePosition; }

    // ---- automatic drum track
    // The part plays the score's drum patterns in a track of its own
    // (CMidiPart::UpdateDrumTrack); every other part's drum track goes.
    // Null takes the drum track out of every part.
    void SetDrumTrackPart(CMidiPart* pPart);
    // The linked score's drum part gets the drum track when some style of
    // the score's drum patterns has steps; otherwise no part has one.
    void UpdateScoreDrumTrack();
    // The instrument drum patterns play through: the instrument list's; a
    // score's model has no list (its channels are handed out from the
    // instruments its tracks play through), so it keeps one of its own.
    CMidiInstrument* GetPercussionInstrument();

    // ---- editing state that the document's MIDI views share
    // The snap command (22401 no snap, 22402 whole ... 22410 32nd triplet;
    // 22404 after construction) and its grid in ticks at the division: 1
    // until a view applies the type. Any other id snaps to 128ths.
    int GetSnapType() const { return m_nSnapType; }
    int GetSnapGrid() const { return m_nSnapGrid; }
    void SetSnapType(int nCommandId);
    // The edit cursor, a tick; -1 for none.
    int GetEditCursor() const { return m_nEditCursor; }
    void SetEditCursor(int nTick) { m_nEditCursor = nTick; }

    // ---- tempo event and synchronisation
    CMidiTempo* GetTempoEvent() const { return m_pTempoEvent; }
    void EnsureTempoEvent();
    void ForgetTempoEvent() { m_pTempoEvent = nullptr; }
    void ProcessPendingSync(bool bReapply);

private:
    void GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const override;
    void RenumberParts(int nFrom);

    IScoreDocument* m_pDocument = nullptr;
    CMidiInstrumentList* m_pOwnInstruments = nullptr;
    std::unique_ptr<CMidiInstrumentList> m_pOwnedInstruments;
    std::unique_ptr<CMidiInstrument> m_pOwnPercussion;
    BYTE m_bChannelsLocked = 0;
    int m_nDivision = kDefaultDivision;
    int m_nFileFormat = 1;
    std::vector<CMidiPart*> m_parts;
    CMidiTempo* m_pTempoEvent = nullptr;
    std::array<int, kPortCount> m_portVolumeLeft;
    std::array<int, kPortCount> m_portVolumeRight;
    int m_nTransposition = 0;
    CMidiStylesGroup m_stylesGroup;
    int m_nRandomTimeRange = MidiPlaybackStyles().nTimeAmount;
    int m_nRandomVelocityRange = MidiPlaybackStyles().nVelocityAmount;
    int m_nResumePosition = -1;
    int m_nSnapType = 22404;
    int m_nSnapGrid = 1;
    int m_nEditCursor = -1;
    int m_playRangeBars[2] = {0, 0};
    BYTE m_bWholePiece = 1;
    BYTE m_bLoop = 0;
};

// ticks x tempo (microseconds per quarter) / division / 1000, in 64 bits;
// 0 for a division of 0 or below.
int MidiTicksToMilliseconds(int nDivision, int nTicks, int nTempo);

} // namespace qv
