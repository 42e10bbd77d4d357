// The automatic drum track of a score: which drum pattern style plays over
// which range of score measures. The list always covers measures 0 to the
// end without gaps once it has been read, cleared or edited; an entry with an
// empty name is a silent range. Only named entries are stored in score files.
#pragma once

#include "Score/DrumData.h"

#include <list>

namespace qv {

class CRozReader;
class CRozWriter;

class CDrumPatternList {
public:
    using Entries = std::list<CDrumData>;

    CDrumPatternList() = default;
    // Copies the entries and the current index; the copy's walk starts at
    // its first entry and its current entry is set from the index.
    CDrumPatternList(const CDrumPatternList& other);
    CDrumPatternList& operator=(const CDrumPatternList& other);

    const Entries& GetEntries() const { return m_entries; }
    int GetCount() const { return int(m_entries.size()); }

    // Removes every entry, leaving one silent range over the whole score.
    void Clear();
    // Adds the style (loaded with its steps) from the measure to the end.
    void Add(const CString& strName, int nStart);
    // Appends a copy, without sorting or normalising.
    void Append(const CDrumData& entry);
    // Sorts, trims overlaps, merges equal neighbours, drops empty ranges
    // (and, with bDropEmpty, silent entries) and fills the gaps with silence.
    // Returns whether gaps were filled.
    bool Normalize(bool bDropEmpty);
    bool FillGaps();
    // Whether some entry has steps; named entries without steps are loaded
    // on the way, up to the first that has them.
    bool HasSteps();

    // The selection of the automatic drum track dialog.
    void SetCurrent(int nIndex);
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    const CDrumData* GetCurrent() const;
    bool IsCurrentFirst() const;
    bool IsCurrentLast() const;
    const CDrumData* GetNextOfCurrent() const;
    int GetMinStart() const;
    int GetMaxEnd() const;
    bool MoveCurrentDown();
    bool MoveCurrentUp();
    // Turns the current entry into silence.
    void DeleteCurrent();
    // The current entry's first and last measure, and the first measure of
    // the entry after it (the dialog's Begin and End); no normalising.
    void SetCurrentRange(int nStart, int nEnd);
    void SetNextStart(int nStart);

    // The walk of the MIDI model over the entries.
    void Rewind();
    bool Next(const CDrumData** ppEntry);
    // The walk goes on at the first entry covering the measure (or ends).
    void SeekMeasure(unsigned nMeasure);

    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;

private:
    void SortByStart();
    bool IsCurrentValid() const { return m_nCurrentIndex >= 0 && m_current != m_entries.end(); }
    bool MoveCurrent(bool bDown);

    Entries m_entries;
    Entries::iterator m_walk = m_entries.end();
    Entries::iterator m_current = m_entries.end();
    int m_nCurrentIndex = -1;
};

} // namespace qv
