// Chunk-list managers: an editing command that applies a spanning symbol
// (slur, hairpin, trill, tuplet, ottava, accelerando) or an arpeggio to the
// selection turns the mixed selection list into an ordered run of one kind
// on one staff with them. Each keeps the objects of its kinds, narrows them
// to a staff, sorts them in score order (stable) and answers for the run's
// ends and pitch extent. They live for one command and own only their list.
#pragma once

#include "Score/ScoreObject.h"

#include <list>

namespace qv {

class CDurationChunk;
class CNoteChunk;
class CStaff;
class CStemChunk;
class CVerticalEventChunk;

class CChunkListManager {
public:
    virtual ~CChunkListManager() = default;
    // Appends, in the list's order, the objects of the manager's kinds that
    // it does not hold yet; how many were appended.
    virtual int Collect(const CScoreObjectList& objects) = 0;
    // Keeps, in order, the objects whose measure belongs to the staff (an
    // object without a measure goes); the new count.
    virtual int KeepStaff(const CStaff* pStaff) = 0;
    // Stable sort in score order.
    virtual void Sort() = 0;
    virtual int GetCount() const = 0;

    // The first and last member of a manager's list (which must not be empty).
    template <class Manager>
    static auto GetFirst(const Manager& manager) { return manager.GetList().front(); }
    template <class Manager>
    static auto GetLast(const Manager& manager) { return manager.GetList().back(); }
};

// Chords, tablature chords and rests ('stem', 'tstm', 'rest').
class CDurationChunkListManager : public CChunkListManager {
public:
    int Collect(const CScoreObjectList& objects) override;
    int KeepStaff(const CStaff* pStaff) override;
    void Sort() override;
    int GetCount() const override { return int(m_list.size()); }
    const std::list<CDurationChunk*>& GetList() const { return m_list; }

protected:
    virtual bool Takes(DWORD nTag) const;
    std::list<CDurationChunk*> m_list;
};

// Chords only ('stem').
class CStemListManager : public CDurationChunkListManager {
public:
    // The smallest (largest) pitch position over the vertical events of the
    // listed chords, all four voice slots of each; 0x7FFFFFFF (0) for none.
    int GetMinPitchPos() const;
    int GetMaxPitchPos() const;

protected:
    bool Takes(DWORD nTag) const override;
};

// Notes ('note'; tablature notes are not taken).
class CNoteChunkListManager : public CChunkListManager {
public:
    int Collect(const CScoreObjectList& objects) override;
    int KeepStaff(const CStaff* pStaff) override;
    // By system, by the place of the note's vertical event, by pitch.
    void Sort() override;
    int GetCount() const override { return int(m_list.size()); }
    // Only the notes whose chord stands on the vertical event; the new count.
    int KeepVerticalEvent(const CVerticalEventChunk* pEvent);
    // Lowest from 0x7FFFFFFF and highest from 0 over the notes' pitch words.
    void GetPitchRange(int* pLowest, int* pHighest) const;
    const std::list<CNoteChunk*>& GetList() const { return m_list; }

private:
    std::list<CNoteChunk*> m_list;
};

// Vertical events ('vert').
class CVeListManager : public CChunkListManager {
public:
    int Collect(const CScoreObjectList& objects) override;
    int KeepStaff(const CStaff* pStaff) override;
    void Sort() override;
    int GetCount() const override { return int(m_list.size()); }
    int GetMinPitchPos() const;
    int GetMaxPitchPos() const;
    const std::list<CVerticalEventChunk*>& GetList() const { return m_list; }

private:
    std::list<CVerticalEventChunk*> m_list;
};

} // namespace qv
