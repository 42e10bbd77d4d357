/*
 * Keeps the measure ranges on which drum styles play as a list ordered by start, and fills
 * whatever no named style covers with unnamed silent entries. Add, MoveCurrent, DeleteCurrent and
 * Read change entries and then call Normalize, which ends in FillGaps; Append, SetCurrentRange and
 * SetNextStart leave that call to their caller. Two iterators into the list, the walk and the
 * selection, survive sorting and splicing because std::list does not move its nodes. A walk begins
 * with Rewind or SeekMeasure and goes on with Next until that returns false.
 */
#include "Score/DrumPatternList.h"

#include "Score/RozStream.h"

#include <iterator>

namespace qv {

namespace {

// The last measure the dialog's fields allow (measure 999, counted from 1).
constexpr int kLastDialogMeasure = 998;
// From this version on a record holds a count and that many ranges; between the two limits it
// holds a single style name.
constexpr WORD kFirstVersionWithRanges = 296;
constexpr WORD kFirstVersionWithStyle = 292;
// Ranges a file may hold: the dialog's fields end at measure 999, so more
// entries than this only come from damage, and are read past unkept.
constexpr int kMostStoredRanges = 1000;

// The bounds come in as long long so that callers can work out "end + 1" and "start - 1" without
// int overflow. The name stays empty, which is what marks the entry as silence.
CDrumData SilentRange(long long nStart, long long nEnd)
{
    CDrumData entry;
    entry.SetStartMeasure(int(nStart));
    entry.SetEndMeasure(int(nEnd));
    return entry;
}

} // namespace

CDrumPatternList::CDrumPatternList(const CDrumPatternList& other)
{
    *this = other;
}

CDrumPatternList& CDrumPatternList::operator=(const CDrumPatternList& other)
{
    if (this == &other)
        return *this;
    m_entries = other.m_entries;
    Rewind();
    // The other list's iterator points at a node of that list, so the selection is carried over as
    // an index and looked up again in the copied entries.
    const int index = other.m_nCurrentIndex;
    m_current = m_entries.end();
    m_nCurrentIndex = -1;
    if (index >= 0)
        SetCurrent(index);
    return *this;
}

void CDrumPatternList::SortByStart()
{
    // std::list sorts stably and keeps iterators valid.
    m_entries.sort([](const CDrumData& a, const CDrumData& b) { return a.GetStartMeasure() < b.GetStartMeasure(); });
}

void CDrumPatternList::Clear()
{
    m_entries.clear();
    m_walk = m_current = m_entries.end();
    m_nCurrentIndex = -1;
    // With no entries left this goes straight through to FillGaps, which puts in one silent entry
    // from 0 to the open end.
    Normalize(true);
}

void CDrumPatternList::Add(const CString& strName, int nStart)
{
    CDrumData entry;
    entry.SetName(strName);
    entry.Load(true);
    entry.SetStartMeasure(nStart);
    entry.SetEndMeasure(DRUM_RANGE_OPEN_END);
    // Placed last so that the stable sort puts it behind an older entry with the same start;
    // Normalize then cuts that older entry to an empty range and the new style replaces it.
    m_entries.push_back(entry);
    SortByStart();
    // An unnamed entry has to outlive the first pass, or it would be dropped before it could cut
    // the style in front of it. Silence added at 4 to a style on 0..end leaves the style 0..3.
    Normalize(!strName.IsEmpty());
}

void CDrumPatternList::Append(const CDrumData& entry)
{
    m_entries.push_back(entry);
}

// Compares list neighbours only, so the entries must already be ordered by start; the sort within
// FillGaps comes too late for the passes here.
bool CDrumPatternList::Normalize(bool bDropEmpty)
{
    // Every pass that changes something removes an entry or shortens one:
    // the passes end long before this bound, which only guards damaged input.
    const size_t maxPasses = 2 * m_entries.size() + 4;
    // Erasing a list node invalidates the iterators to that node alone, so the selection or walk
    // is reset just when it stands on the erased entry.
    auto erase = [this](Entries::iterator it) {
        if (it == m_current) {
            m_current = m_entries.end();
            m_nCurrentIndex = -1;
        }
        if (it == m_walk)
            m_walk = m_entries.end();
        return m_entries.erase(it);
    };
    for (size_t pass = 0; pass < maxPasses; ++pass) {
        if (bDropEmpty) {
            for (auto it = m_entries.begin(); it != m_entries.end();)
                it = it->GetName().IsEmpty() ? erase(it) : std::next(it);
        }
        bool changed = false;
        for (auto previous = m_entries.begin(); previous != m_entries.end() && std::next(previous) != m_entries.end();
             ++previous) {
            CDrumData& next = *std::next(previous);
            // On overlap the later entry wins: 0..end before 4..7 becomes 0..3. Compared without
            // sign, an end of -1 lies past a non-negative start and is cut back like an open end.
            if (unsigned(previous->GetEndMeasure()) >= unsigned(next.GetStartMeasure())) {
                previous->SetEndMeasure(int((long long)next.GetStartMeasure() - 1));
                changed = true;
            }
            // Touching neighbours of one name are joined into the later one, and the earlier gets
            // an empty range for the sweep below. 0..3 and 4..7 become 0..-1 and 0..7; the grown
            // entry can then join its own successor in the same pass.
            if (previous->GetName() == next.GetName()
                && (long long)previous->GetEndMeasure() + 1 == (long long)next.GetStartMeasure()) {
                next.SetStartMeasure(previous->GetStartMeasure());
                previous->SetEndMeasure(int((long long)previous->GetStartMeasure() - 1));
                changed = true;
            }
        }
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->GetStartMeasure() > it->GetEndMeasure() ? erase(it) : std::next(it);
        if (!changed)
            break;
        // After a change the old silent entries may no longer fit, so the next pass drops them and
        // FillGaps makes them anew.
        bDropEmpty = true;
    }
    return FillGaps();
}

// Needs sorted entries without overlaps. The silence is gathered in a list of its own, so the loop
// over m_entries does not meet it, and is then spliced in. A single entry 4..7 gets 0..3 and
// 8..end.
bool CDrumPatternList::FillGaps()
{
    Entries added;
    if (m_entries.empty()) {
        added.push_back(SilentRange(0, DRUM_RANGE_OPEN_END));
    } else {
        if (m_entries.front().GetStartMeasure() > 0)
            added.push_back(SilentRange(0, (long long)m_entries.front().GetStartMeasure() - 1));
        for (auto previous = m_entries.begin(); std::next(previous) != m_entries.end(); ++previous) {
            const long long start = (long long)previous->GetEndMeasure() + 1;
            const long long end = (long long)std::next(previous)->GetStartMeasure() - 1;
            if (start <= end)
                added.push_back(SilentRange(start, end));
        }
        if (m_entries.back().GetEndMeasure() != DRUM_RANGE_OPEN_END)
            added.push_back(SilentRange((long long)m_entries.back().GetEndMeasure() + 1, DRUM_RANGE_OPEN_END));
    }
    const bool anyAdded = !added.empty();
    m_entries.splice(m_entries.end(), added);
    SortByStart();
    return anyAdded;
}

// A named entry whose load yields no steps is tried again on each call.
bool CDrumPatternList::HasSteps()
{
    for (CDrumData& entry : m_entries) {
        if (!entry.GetName().IsEmpty() && !entry.HasSteps())
            entry.Load(true);
        if (entry.HasSteps())
            return true;
    }
    return false;
}

void CDrumPatternList::SetCurrent(int nIndex)
{
    // m_current may keep its node here, because IsCurrentValid also asks for a non-negative index.
    if (nIndex < 0) {
        m_nCurrentIndex = -1;
        return;
    }
    if (m_entries.empty()) {
        m_current = m_entries.end();
        m_nCurrentIndex = -1;
        return;
    }
    // An index past the end picks the last entry; DeleteCurrent counts on this when the list has
    // become shorter.
    const int index = std::min(nIndex, GetCount() - 1);
    m_current = std::next(m_entries.begin(), index);
    m_nCurrentIndex = index;
}

const CDrumData* CDrumPatternList::GetCurrent() const
{
    return IsCurrentValid() ? &*m_current : nullptr;
}

bool CDrumPatternList::IsCurrentFirst() const
{
    return IsCurrentValid() && m_current == m_entries.begin();
}

// Without a selection this is true while IsCurrentFirst is false.
bool CDrumPatternList::IsCurrentLast() const
{
    return !IsCurrentValid() || std::next(m_current) == m_entries.end();
}

const CDrumData* CDrumPatternList::GetNextOfCurrent() const
{
    if (!IsCurrentValid() || std::next(m_current) == m_entries.end())
        return nullptr;
    return &*std::next(m_current);
}

// The nearest named entry before the current one must keep one measure, while silence between them
// may vanish. With silence 0..3, a style 4..7, silence 8..9 and the current entry at 10, the
// answer is 4 + 1 = 5.
int CDrumPatternList::GetMinStart() const
{
    if (!IsCurrentValid() || m_current == m_entries.begin() || std::prev(m_current) == m_entries.begin())
        return 0;
    // The first entry never limits the start.
    for (auto it = std::prev(m_current); it != m_entries.begin(); --it) {
        if (!it->GetName().IsEmpty())
            return it->GetStartMeasure() + 1;
    }
    return 0;
}

// The counterpart of GetMinStart: with the current entry 0..3, silence 4..7 and a style 8..11, the
// answer is 11 - 1 = 10. The open end is tested before the name, as "open end - 1" is no usable
// limit.
int CDrumPatternList::GetMaxEnd() const
{
    if (!IsCurrentValid())
        return 0;
    if (m_current->GetEndMeasure() == DRUM_RANGE_OPEN_END)
        return kLastDialogMeasure;
    for (auto it = std::next(m_current); it != m_entries.end(); ++it) {
        if (it->GetEndMeasure() == DRUM_RANGE_OPEN_END)
            return kLastDialogMeasure;
        if (!it->GetName().IsEmpty())
            return it->GetEndMeasure() - 1;
    }
    return m_current->GetEndMeasure();
}

// Swaps the two ranges and not the styles' lengths: A on 0..3 and B on 4..9 become B on 0..3 and A
// on 4..9. Sorting relinks nodes only, so m_current still stands on the style that was moved.
bool CDrumPatternList::MoveCurrent(bool bDown)
{
    if (!IsCurrentValid() || (bDown ? IsCurrentLast() : IsCurrentFirst()))
        return false;
    CDrumData& other = bDown ? *std::next(m_current) : *std::prev(m_current);
    const int start = m_current->GetStartMeasure();
    const int end = m_current->GetEndMeasure();
    m_current->SetStartMeasure(other.GetStartMeasure());
    m_current->SetEndMeasure(other.GetEndMeasure());
    other.SetStartMeasure(start);
    other.SetEndMeasure(end);
    SortByStart();
    Normalize(false);
    return true;
}

bool CDrumPatternList::MoveCurrentDown()
{
    return MoveCurrent(true);
}

bool CDrumPatternList::MoveCurrentUp()
{
    return MoveCurrent(false);
}

void CDrumPatternList::DeleteCurrent()
{
    if (!IsCurrentValid())
        return;
    const int index = m_nCurrentIndex;
    // Clearing the silent tail would only bring it back, so the entry before it is stretched
    // instead: a style 4..7 before silence 8..end becomes 4..end.
    if (m_current->GetName().IsEmpty() && m_current->GetEndMeasure() == DRUM_RANGE_OPEN_END
        && m_current != m_entries.begin())
        std::prev(m_current)->SetEndMeasure(DRUM_RANGE_OPEN_END);
    m_current->Clear();
    Normalize(true);
    // The cleared entry may be gone: the selection stays at its row.
    SetCurrent(index);
}

void CDrumPatternList::SetCurrentRange(int nStart, int nEnd)
{
    if (!IsCurrentValid())
        return;
    m_current->SetStartMeasure(nStart);
    m_current->SetEndMeasure(nEnd);
}

// Belongs with SetCurrentRange: if the current entry grows from 0..3 to 0..5 while a named next
// entry still starts at 4, Normalize cuts it back to 0..3.
void CDrumPatternList::SetNextStart(int nStart)
{
    if (IsCurrentValid() && std::next(m_current) != m_entries.end())
        std::next(m_current)->SetStartMeasure(nStart);
}

// A new, cleared or freshly read list has its walk at the end, so Next gives nothing until the
// walk has been placed.
void CDrumPatternList::Rewind()
{
    m_walk = m_entries.begin();
}

bool CDrumPatternList::Next(const CDrumData** ppEntry)
{
    if (m_walk == m_entries.end()) {
        *ppEntry = nullptr;
        return false;
    }
    *ppEntry = &*m_walk;
    ++m_walk;
    return true;
}

void CDrumPatternList::SeekMeasure(unsigned nMeasure)
{
    m_walk = m_entries.begin();
    while (m_walk != m_entries.end()
           && !(unsigned(m_walk->GetStartMeasure()) <= nMeasure && nMeasure <= unsigned(m_walk->GetEndMeasure())))
        ++m_walk;
}

void CDrumPatternList::Read(CRozReader* pReader)
{
    m_entries.clear();
    m_walk = m_current = m_entries.end();
    m_nCurrentIndex = -1;
    // Every early return below thus leaves a list that covers the whole score.
    Normalize(true);
    const WORD version = pReader->GetVersion();
    if (version < kFirstVersionWithStyle)
        return;
    if (version < kFirstVersionWithRanges) {
        CString name;
        pReader->ReadCString(&name, STREAM_ENCODING_UTF8);
        if (!name.IsEmpty())
            Add(name, m_entries.empty() ? 0 : m_entries.back().GetStartMeasure() + 1);
        return;
    }
    WORD count = 0;
    pReader->ReadRaw(&count, 2);
    for (int i = 0; i < int(count) && pReader->InRecord(); ++i) {
        int start = 0;
        int end = 0;
        CString name;
        pReader->ReadRaw(&start, 4);
        pReader->ReadRaw(&end, 4);
        pReader->ReadCString(&name, STREAM_ENCODING_UTF8);
        // Skipped only after its fields are read, so the stream stands at the next entry.
        if (i >= kMostStoredRanges)
            continue;
        CDrumData entry;
        entry.SetName(name);
        entry.Load(true);
        entry.SetStartMeasure(start);
        entry.SetEndMeasure(end);
        // The last entry is normally the silent tail of the round before, so it is closed in front
        // of the new start. Stored ranges 4..7 and 12..15 end up with silence on 0..3, 8..11 and
        // from 16 on.
        if (!m_entries.empty())
            m_entries.back().SetEndMeasure(int((long long)start - 1));
        m_entries.push_back(entry);
        SortByStart();
        Normalize(!name.IsEmpty());
    }
}

void CDrumPatternList::Write(CRozWriter* pWriter) const
{
    WORD count = 0;
    // Must leave out the same entries as the loop below, or Read would take the bytes that follow
    // for ranges.
    for (const CDrumData& entry : m_entries)
        count = WORD(count + (entry.GetName().IsEmpty() ? 0 : 1));
    pWriter->WriteRaw(&count, 2);
    for (const CDrumData& entry : m_entries) {
        if (entry.GetName().IsEmpty())
            continue;
        const int start = entry.GetStartMeasure();
        const int end = entry.GetEndMeasure();
        pWriter->WriteRaw(&start, 4);
        pWriter->WriteRaw(&end, 4);
        pWriter->WriteCString(entry.GetName(), STREAM_ENCODING_UTF8);
    }
}

} // namespace qv
