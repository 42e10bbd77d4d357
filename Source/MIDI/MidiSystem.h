// CMidiSystem: one time column of a MIDI part (one measure column of the
// score part, or one bar of a MIDI file). It has a start tick, a metrum and
// a bar count that give its length, and one measure slot per track. The
// start ticks of the systems define absolute MIDI time. Score time counts
// 43008 ticks per quarter, MIDI time the model's division.
#pragma once

#include "MIDI/MidiObject.h"

#include <vector>

namespace qv {

class CMidi;
class CMidiMeasure;
class CMidiMetaKeySignature;
class CMidiPart;
class CMidiTrack;
class CSystem;
class CTransaction;

// The four ints of a time signature as the time-signature event writes them.
struct MidiMetrum {
    int numerator = 4;
    int denominator = 4;
    int clocks = 120;
    int thirtySeconds = 8;
    bool operator==(const MidiMetrum&) const = default;
};

class CMidiSystem : public CMidiObject, public ILinkedItem {
public:
    // Score ticks per whole note times two: the divisor of the conversions.
    static constexpr int kScoreTicksPerEighthWhole = 344064;

    CMidiSystem(int nId, CMidiPart* pPart);
    ~CMidiSystem() override;

    CSystem* GetScoreSystem() const;
    CMidiPart* GetPart() const { return m_pPart; }
    CMidi* GetMidi() const;
    CMidiSystem* GetNext() const { return m_pNext; }
    CMidiSystem* GetPrev() const { return m_pPrev; }
    int GetIndex() const { return m_nIndex; }

    int GetStart() const { return m_nStart; }
    // The next system's start, else start plus length.
    int GetEndTime() const;
    int GetLength() const;
    int GetBarLength() const;
    // 0 when the denominator is 0 or there is no model.
    int GetTicksPerBeat() const;
    // Whole beats and the rest; no beats when a beat has no length.
    void SplitTicks(int nTicks, int* pBeats, int* pRest) const;
    // Conversions between score ticks and the model's ticks, in 64 bits so
    // that long bars at a high division do not wrap; results beyond an int
    // are held at its limits.
    int ScoreToMidiTicks(int nScoreTicks) const;
    int MidiToScoreTicks(int nMidiTicks) const;
    // A duration that starts here in bars, beats and ticks, and back.
    void SplitDuration(int nTicks, int* pBars, int* pBeats, int* pTicks) const;
    int JoinDuration(int nBars, int nBeats, int nTicks) const;
    bool IsMultiRest() const;

    const MidiMetrum& GetMetrum() const { return m_metrum; }
    int GetBarCount() const { return m_nBarCount; }
    bool IsFixedLength() const { return m_bFixedLength; }
    // The metrum for this system and the following ones up to the next that
    // has a time signature of its own; start times follow.
    void SetMetrum(int nNumerator, int nDenominator, int nClocks, int nThirtySeconds);
    void SetMetrumRecord(const MidiMetrum& metrum);
    // At least 1.
    void SetBarCount(int nBars);
    void SetFixedLength(bool bFixed);
    // Start times from this system to the last.
    void RecalcStartTimes();
    // Every measure registers for synchronisation; the part processes them.
    void ResyncMeasures();

    // Measure slots, one per track of the part. GetMeasure answers null for
    // an index outside the slots.
    int GetMeasureCount() const { return int(m_measures.size()); }
    CMidiMeasure* GetMeasure(int nTrackIndex) const;
    CMidiMeasure* GetTrackMeasure(const CMidiTrack* pTrack) const;
    CMidiMeasure* GetFirstMeasure() const;
    CMidiMeasure* FindMeasureById(int nId) const;
    CMidiMeasure* GetMeasureAfter(const CMidiMeasure* pMeasure) const;
    CMidiMeasure* GetMeasureBefore(const CMidiMeasure* pMeasure) const;
    // Whether a measure of the system has a selected event; with the
    // pointers, the first and last such track index from 1 on (both 0 when
    // only the control track's measure has one).
    bool GetSelectedTrackRange(int* pFirst, int* pLast) const;
    // Hands every event of the first measure over to the other system's.
    void MoveControlEventsTo(CMidiSystem* pOther);
    void InsertMeasureSlot(int nIndex);
    void RemoveMeasureSlot(int nIndex);
    void SetMeasure(int nIndex, CMidiMeasure* pMeasure);

    // ---- undoable edits (MidiStructureEditing.cpp), inside the caller's
    // step. A column of a score changes through the score, one standing
    // alone through MIDI atoms.
    // The first key-signature event at the column's start among its
    // measures; null without one.
    CMidiMetaKeySignature* FindKeySignature() const;
    // Nothing when the column has these values and its own time signature
    // already; clocks and 32nds are kept. A column standing alone is given
    // a time-signature event when it has none, so that files keep the metre.
    void SetTimeSignatureUndoable(CTransaction* pTransaction, int nNumerator, int nDenominator);
    // The tempo in force at the column's start takes the value (when it
    // differs); without any, a tempo event at the start of the column.
    void SetTempoUndoable(CTransaction* pTransaction, int nMicroseconds);
    // Every measure of the column.
    void SetKeySignatureUndoable(CTransaction* pTransaction, int nSharpsFlats, int nMode);

private:
    friend class CMidiPart;
    // The length of one bar by the metrum, at the model's division.
    int GetMetrumBarLength() const;
    int GetDivision() const;

    CMidiSystem* m_pNext = nullptr;
    CMidiSystem* m_pPrev = nullptr;
    CMidiPart* m_pPart;
    std::vector<CMidiMeasure*> m_measures;
    int m_nStart = 0;
    // The bars of the systems before this one, kept with the start times so
    // that a time's bar number is found without counting from the first.
    int m_nFirstBar = 0;
    MidiMetrum m_metrum;
    int m_nBarCount = 1;
    bool m_bFixedLength = true;
    int m_nIndex = -1;
};

} // namespace qv
