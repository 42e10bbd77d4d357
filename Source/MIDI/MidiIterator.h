// Walking the MIDI model in play order. A CMidiTrackIterator walks one track
// measure by measure, along its part's play order (repeats and jumps
// unrolled, times growing as they are played) or, without one, along the
// part's systems. A CMidiFlatIterator merges the track iterators of many
// tracks into one stream ordered by time. Playback and the file writer read
// the model through them; the model must not change structure under a live
// iterator (deleted events and removed tracks are reported to it).
#pragma once

#include "Score/PlayOrder.h"

#include <list>
#include <vector>

namespace qv {

class CMidi;
class CMidiMeasure;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;

// Where the current event plays: the event, and the measure it plays in
// when that is not its own (a measure repeating the one before) or when
// there is no event (a jump marker).
class CMidiEventCursor {
public:
    bool Set(CMidiTrackEvent* pEvent, int nDirection);
    bool SetAt(CMidiTrackEvent* pEvent, CMidiMeasure* pMeasure, int nDirection);
    void Clear();

    CMidiTrackEvent* GetEvent() const { return m_pEvent; }
    CMidiMeasure* GetPositionMeasure() const { return m_pPositionMeasure; }
    // +1 walking forward, -1 backward, 0 cleared.
    int GetDirection() const { return m_nDirection; }
    // The time on the part's linear time line (system start ticks).
    int GetTime() const;
    CMidiPart* GetPart() const;
    CMidiMeasure* GetMeasure() const;

private:
    CMidiMeasure* m_pPositionMeasure = nullptr;
    CMidiTrackEvent* m_pEvent = nullptr;
    int m_nDirection = 0;
};

class IMidiIterator {
public:
    virtual ~IMidiIterator() = default;
    // Before the event that Next must yield at the time (ticks of the
    // iterator's time line).
    virtual void Seek(int nMode, int nTime) = 0;
    virtual void SetDirection(bool bForward, int nMode, int nTime) = 0;
    virtual bool Next() = 0;
    virtual CMidiSystem* GetSystem() const = 0;
    // INT_MIN before the start walking forward (INT_MAX backward), INT_MAX
    // at the end (INT_MIN backward).
    virtual int GetTime(int nMode) const = 0;
    int GetTime() const { return GetTime(0); }
    virtual bool IsBeforeStart() const = 0;
    virtual bool IsAtEnd() const = 0;
    bool IsValid() const { return !IsBeforeStart() && !IsAtEnd(); }
    virtual bool IsForward() const = 0;
};

class CMidiTrackIterator : public IMidiIterator {
public:
    // Without a play order the part's systems are walked in their order.
    CMidiTrackIterator(bool bForward, CMidiTrack* pTrack, const CPlayOrder* pPlayOrder, bool bOwnsPlayOrder);
    ~CMidiTrackIterator() override;
    CMidiTrackIterator(const CMidiTrackIterator&) = delete;
    CMidiTrackIterator& operator=(const CMidiTrackIterator&) = delete;

    void Seek(int nMode, int nTime) override;
    void SetDirection(bool bForward, int nMode, int nTime) override;
    // Seeks by the part's linear time line (system start ticks).
    void SeekToScoreTime(int nMode, int nTime);
    void SetDirectionToScoreTime(bool bForward, int nMode, int nTime);
    // The direction without seeking: before the start becomes the end and
    // the end before the start.
    void SwitchDirection(bool bForward);
    bool Next() override;
    CMidiSystem* GetSystem() const override { return m_pSystem; }
    using IMidiIterator::GetTime;
    int GetTime(int nMode) const override;
    bool IsBeforeStart() const override { return m_bBeforeStart; }
    bool IsAtEnd() const override;
    bool IsForward() const override { return m_bForward; }
    // The system the walk enters after the current one, null at the end.
    CMidiSystem* PeekNextSystem() const;

    const CMidiEventCursor& GetCursor() const { return m_cursor; }
    CMidiTrack* GetTrack() const { return m_pTrack; }
    const CPlayOrder* GetPlayOrder() const { return m_pPlayOrder; }
    int GetPlayIndex() const { return m_nPlayIndex; }

private:
    using Node = std::list<CMidiTrackEvent*>::const_iterator;

    int ArriveInSystem(CMidiSystem* pNew);
    bool EnterNextSystem();
    bool EnterPreviousSystem();
    void PositionInSystem(int nMode, int nOffset);
    void FlipEnds();
    // The MIDI system of a play-order entry, null outside the order.
    CMidiSystem* EntrySystem(int nEntry) const;
    int EntryStart(int nEntry) const;
    CMidiMeasure* OwnMeasure() const;
    CMidiMeasure* SourceMeasure(CMidiSystem* pSystem) const;

    CMidiEventCursor m_cursor;
    CMidiTrack* m_pTrack;
    const CPlayOrder* m_pPlayOrder;
    bool m_bOwnsPlayOrder;
    int m_nPlayIndex = -1;
    CMidiSystem* m_pSystem = nullptr;
    CMidiMeasure* m_pMeasure = nullptr;
    Node m_node;
    bool m_bBeforeStart = true;
    bool m_bForward;
    bool m_bJumpPending = false;
    int m_nStart = 0;
};

class CMidiFlatIterator : public IMidiIterator {
public:
    // Every track of every part of the model, parts and tracks in order;
    // with bCreatePlayOrders each part walks the play order of its score
    // part.
    CMidiFlatIterator(bool bForward, CMidi* pMidi, bool bCreatePlayOrders);
    // Every track of one part, along the given play order.
    CMidiFlatIterator(bool bForward, CMidiPart* pPart, const CPlayOrder* pPlayOrder, bool bOwnsPlayOrder);
    // The given tracks only, of any parts; with bCreatePlayOrders each
    // track's part walks its play order, built once for the part.
    CMidiFlatIterator(bool bForward, std::vector<CMidiTrack*> tracks, bool bCreatePlayOrders);
    ~CMidiFlatIterator() override;
    CMidiFlatIterator(const CMidiFlatIterator&) = delete;
    CMidiFlatIterator& operator=(const CMidiFlatIterator&) = delete;

    void Seek(int nMode, int nTime) override;
    void SetDirection(bool bForward, int nMode, int nTime) override;
    void SeekToScoreTime(int nMode, int nTime);
    bool Next() override;
    CMidiSystem* GetSystem() const override;
    using IMidiIterator::GetTime;
    int GetTime(int nMode) const override;
    bool IsBeforeStart() const override;
    bool IsAtEnd() const override;
    bool IsForward() const override { return m_bForward; }
    void SwitchDirection(bool bForward);

    // The event being played (null for a jump marker or at the end).
    const CMidiEventCursor& GetCursor() const { return m_cursor; }
    CMidiTrackIterator* GetCurrentIterator() const;
    const CPlayOrder* GetPlayOrder(int nPartIndex) const;
    void AddTrack(CMidiTrack* pTrack);
    void RemoveTrack(CMidiTrack* pTrack);
    // An event being deleted under the iterator: whoever stands on it steps on.
    void OnEventRemoved(const CMidiTrackEvent* pEvent);

private:
    void EnsurePlayOrder(CMidiPart* pPart);
    void SortIterators(size_t nFrom, size_t nTo);
    void Reposition(size_t nIndex);
    void CopyCursor();

    CMidiEventCursor m_cursor;
    std::vector<CMidiTrackIterator*> m_iterators;
    int m_nMode = 0;
    std::vector<const CPlayOrder*> m_playOrders;
    bool m_bOwnsPlayOrders;
    bool m_bForward;
};

// Whether a comes before b in a flat iterator: by time, then by global
// track number, or within one part by play-order entry (or system), a
// cursor without event first.
bool CompareTrackIterators(const CMidiTrackIterator* pA, const CMidiTrackIterator* pB, int nMode);

} // namespace qv
