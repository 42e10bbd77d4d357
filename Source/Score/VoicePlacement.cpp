#include "Score/VoicePlacement.h"

#include "Score/Note.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace qv {

namespace {

// A note's place: its staff position together with the staff it is written
// on, as the chords' extents count them.
int NotePosition(const CNoteChunk* pNote)
{
    return int(pNote->GetPitchWord() & (PITCH_WORD_POSITION_MASK | PITCH_WORD_STAFF_MASK));
}

// Stem up the heads stand left of the stem, stem down right of it; a head
// of a second is set to the far side.
bool OnNormalSide(const CStemChunk* pChord, const CNoteChunk* pNote)
{
    return pNote->IsLeftOfStem() != pChord->IsStemDown();
}

const CNoteChunk* NoteAt(const CStemChunk* pChord, int nPosition)
{
    for (const CNoteChunk* pNote : pChord->GetNotes()) {
        if (NotePosition(pNote) == nPosition)
            return pNote;
    }
    return nullptr;
}

// Where a head begins, in displacement steps right of the event: the room
// its accidental may not enter. Read once the chords are placed.
int HeadClearance(const CStemChunk* pChord, const CNoteChunk* pNote)
{
    const bool bDisplaced = !OnNormalSide(pChord, pNote);
    return pChord->GetXOffset() + (bDisplaced && pChord->HasShiftedNotes() ? 4 : 0);
}

} // namespace

VoicePlacement::VoicePlacement(CVerticalEventChunk* pEvent)
    : m_pEvent(pEvent)
{
}

std::vector<CDurationChunk*> VoicePlacement::OrderEntries(const CVerticalEventChunk* pEvent)
{
    std::vector<CDurationChunk*> entries;
    if (pEvent == nullptr)
        return entries;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot))
            entries.push_back(pChunk);
    }
    // At most four entries: an insertion sort keeps slot order on ties
    // without the buffer a library stable sort would allocate on every run.
    for (size_t i = 1; i < entries.size(); ++i) {
        for (size_t j = i; j > 0 && entries[j]->GetLayer() < entries[j - 1]->GetLayer(); --j)
            std::swap(entries[j], entries[j - 1]);
    }
    // Two voices that share their heads: the stem-down chord is placed
    // first, so that the stem-up one finds its heads in the cells.
    for (size_t i = 0; i < entries.size(); ++i) {
        const CStemChunk* pUp = AsChord(entries[i]);
        if (pUp == nullptr || pUp->IsStemDown())
            continue;
        for (size_t j = i; j < entries.size(); ++j) {
            const CStemChunk* pDown = AsChord(entries[j]);
            if (pDown != nullptr && pDown != pUp && pDown->IsStemDown() && pUp->SharesNotesWith(pDown)) {
                std::swap(entries[i], entries[j]);
                break;
            }
        }
    }
    return entries;
}

VoiceRecord VoicePlacement::DescribeEvent(CVerticalEventChunk* pEvent)
{
    VoiceRecord record;
    record.pEvent = pEvent;
    for (CDurationChunk* pChunk : OrderEntries(pEvent)) {
        VoiceRecord::Entry entry;
        entry.pChunk = pChunk;
        entry.displacement = pChunk->GetXOffset();
        if (const CStemChunk* pChord = AsChord(pChunk))
            entry.notes = pChord->GetNotes();
        record.entries.push_back(std::move(entry));
    }
    return record;
}

void VoicePlacement::Run()
{
    m_entries.clear();
    m_groups.clear();
    m_nLow = m_nHigh = 0;
    if (m_pEvent == nullptr)
        return;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        if (CDurationChunk* pChunk = m_pEvent->GetVoiceChunk(slot))
            pChunk->SetXOffset(0);
    }
    m_entries = OrderEntries(m_pEvent);
    if (m_entries.empty() || !ComputeRange())
        return;
    for (CDurationChunk* pEntry : m_entries) {
        if (CStemChunk* pChord = AsChord(pEntry))
            PlaceChord(pChord);
        else
            PlaceOther(pEntry);
    }
    PlaceAccidentals();
}

void VoicePlacement::Arrange(CVerticalEventChunk* pEvent)
{
    // A voice alone meets no other: Run stands it at the event's x, and when
    // it shows no accidental it changes nothing else. Most events hold one
    // voice, and opening a score arranges every one of them.
    CDurationChunk* pAlone = nullptr;
    int voices = 0;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot)) {
            pAlone = pChunk;
            ++voices;
        }
    }
    const auto showsAccidental = [](const CNoteChunk* pNote) { return pNote->GetAccidental() != ACCIDENTAL_NONE; };
    if (voices == 1) {
        const CStemChunk* pChord = AsChord(pAlone);
        if (pChord == nullptr || std::none_of(pChord->GetNotes().begin(), pChord->GetNotes().end(), showsAccidental)) {
            pAlone->SetXOffset(0);
            return;
        }
    }
    VoicePlacement placement(pEvent);
    placement.Run();
}

bool VoicePlacement::ComputeRange()
{
    int low = INT_MAX;
    int high = 0;
    for (CDurationChunk* pEntry : m_entries) {
        if (const CStemChunk* pChord = AsChord(pEntry); pChord != nullptr && pChord->GetNotes().empty())
            return false;
        high = std::max(high, pEntry->GetTopExtent(false) >> 8);
        low = std::min(low, pEntry->GetBottomExtent(false) >> 8);
    }
    if (high != 0 && low != INT_MAX && low != high) {
        high += 5;
        low -= 5;
    }
    // Symbols beyond the window (notes written on a neighbouring staff, a
    // damaged pitch) are placed as if they stood at its edge.
    high = std::clamp(high, kLowestPosition, kHighestPosition);
    low = std::clamp(low, kLowestPosition, kHighestPosition);
    if (low == high)
        return false;
    m_nLow = std::min(low, high);
    m_nHigh = std::max(low, high);
    std::fill_n(m_cells.begin(), m_nHigh - m_nLow, Cell{});
    return true;
}

int VoicePlacement::LargestValue(int nFrom, int nTo) const
{
    int largest = 0;
    for (int position = std::max(nFrom, m_nLow); position <= nTo && position < m_nHigh; ++position)
        largest = std::max(largest, m_cells[size_t(position - m_nLow)].value);
    return largest;
}

void VoicePlacement::Reserve(int nFrom, int nTo, int nValue)
{
    for (int position = std::max(nFrom, m_nLow); position <= nTo && position < m_nHigh; ++position)
        CellAt(position) = Cell{nullptr, nValue};
}

void VoicePlacement::PlaceOther(CDurationChunk* pChunk)
{
    const int top = std::min(std::max((pChunk->GetTopExtent(false) >> 8) + 1, m_nLow + 2), m_nHigh - 2);
    const int bottom = std::max(std::min((pChunk->GetBottomExtent(false) >> 8) - 1, m_nHigh - 2), m_nLow + 2);
    const int displacement = LargestValue(bottom, top);
    pChunk->SetXOffset(displacement);
    Reserve(bottom, top, displacement + CRestChunk::RestWidthOfCode(pChunk->GetDurationCode()));
}

void VoicePlacement::PlaceChord(CStemChunk* pChord)
{
    const auto limit = [this](int position) { return std::max(std::min(position, m_nHigh - 2), m_nLow + 2); };
    const int from = limit(pChord->GetBottomExtent(false) >> 8);
    const int to = limit((pChord->GetTopExtent(false) >> 8) + 1);

    // Heads on the normal side move right past what stands at their
    // positions, unless the first of them can share a head standing there.
    int d = 0;
    bool bShared = false;
    bool bTested = false;
    for (const CNoteChunk* pNote : pChord->GetNotes()) {
        const int position = NotePosition(pNote);
        if (!OnNormalSide(pChord, pNote) || !InCells(position))
            continue;
        const Cell& cell = CellAt(position);
        if (!bTested && cell.pNote != nullptr && cell.pNote->CanShareHeadWith(pNote)) {
            bShared = true;
        } else {
            d = std::max(d, cell.value);
            bShared = false;
            bTested = true;
        }
    }
    const int e = pChord->HasShiftedNotes() ? 4 : 0;
    if (to >= from) {
        for (int j = from; j <= to; ++j) {
            if (!InCells(j))
                continue;
            const int f = CellAt(j).value;
            const CNoteChunk* pNote = NoteAt(pChord, j);
            if (f != 0 && f > d + e && (pNote == nullptr || OnNormalSide(pChord, pNote))) {
                d = std::max(d, f - e) + (bShared ? 1 : 0);
                bShared = false;
            }
        }
        Reserve(from, to, d + e + 1);
    }
    pChord->SetXOffset(d);

    // A head on the far side of the stem takes its neighbours' room too and
    // is recorded, so that a later voice can share it.
    for (const CNoteChunk* pNote : pChord->GetNotes()) {
        const int position = NotePosition(pNote);
        if (OnNormalSide(pChord, pNote) || !InCells(position))
            continue;
        Reserve(position - 1, position + 1, d + e + 4);
        CellAt(position).pNote = pNote;
    }

    // An unbeamed flag needs room beside the stem.
    const int code = pChord->GetDurationCode();
    if (code >= 5 && pChord->GetBeam() == nullptr) {
        const int lo = pChord->GetFlagLow();
        const int hi = pChord->GetFlagHigh();
        int top = (hi >> 8) - 1;
        if (pChord->IsStemDown())
            top = std::min(top, pChord->GetStemBottomPitch() - 1);
        const int bottom = (lo >> 8) + 1;
        const auto edge = [this](int position) { return std::max(m_nLow + 1, std::min(position, m_nHigh - 1)); };
        Reserve(edge(bottom), edge(top), d + e + 6);
    }
}

bool VoicePlacement::CollectAccidentals()
{
    for (CDurationChunk* pEntry : m_entries) {
        const CStemChunk* pChord = AsChord(pEntry);
        if (pChord == nullptr)
            continue;
        for (const CNoteChunk* pNote : pChord->GetNotes()) {
            if (pNote->GetAccidental() == ACCIDENTAL_NONE)
                continue;
            const bool bDisplaced = !OnNormalSide(pChord, pNote);
            const int clearance = HeadClearance(pChord, pNote);
            int above = 0;
            int below = 0;
            int width = 0;
            pNote->GetAccidentalExtents(&above, &below, &width);
            const int position = NotePosition(pNote);
            auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                      [position](const AccidentalGroup& g) { return g.position == position; });
            if (group != m_groups.end()) {
                group->clearance = std::min(group->clearance, clearance);
                group->above = std::max(group->above, above);
                group->below = std::max(group->below, below);
                group->width = std::max(group->width, width);
            } else {
                AccidentalGroup added;
                added.position = position;
                added.above = above;
                added.below = below;
                added.width = width;
                added.clearance = clearance;
                added.displaced = bDisplaced;
                m_groups.push_back(added);
            }
        }
    }
    return !m_groups.empty();
}

void VoicePlacement::PlaceAccidentals()
{
    if (!CollectAccidentals())
        return;
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const AccidentalGroup& a, const AccidentalGroup& b) {
        if (a.clearance != b.clearance)
            return a.clearance > b.clearance;
        if (a.displaced != b.displaced)
            return a.displaced;
        return a.position > b.position;
    });
    // Layers: each pass walks down the groups and takes every one that
    // clears the last one it took; the rest wait for the next pass. The
    // first group still waiting is always taken, so the passes end.
    int order = 0;
    for (bool bDeferred = true; bDeferred;) {
        bDeferred = false;
        long long a = LLONG_MAX / 4;
        long long b = 0;
        for (AccidentalGroup& group : m_groups) {
            if (group.placed)
                continue;
            if (a - group.above - b + 1 < group.position) {
                bDeferred = true;
                continue;
            }
            group.placed = true;
            group.order = order++;
            a = group.position;
            b = group.below;
        }
    }
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const AccidentalGroup& a, const AccidentalGroup& b) { return a.order < b.order; });
    for (AccidentalGroup& group : m_groups)
        group.placed = false;
    for (AccidentalGroup& group : m_groups) {
        group.x = AccidentalClearance(group);
        group.placed = true;
    }
    for (CDurationChunk* pEntry : m_entries) {
        CStemChunk* pChord = AsChord(pEntry);
        if (pChord == nullptr)
            continue;
        for (CNoteChunk* pNote : pChord->GetNotes()) {
            if (pNote->GetAccidental() == ACCIDENTAL_NONE)
                continue;
            const int position = NotePosition(pNote);
            for (const AccidentalGroup& group : m_groups) {
                if (group.position == position)
                    pNote->SetAccidentalColumn(group.x - 1);
            }
        }
    }
}

int VoicePlacement::AccidentalClearance(const AccidentalGroup& group) const
{
    int smallest = INT_MAX;
    for (int i = group.position - group.below; i <= group.position + group.above - 1; ++i) {
        for (CDurationChunk* pEntry : m_entries) {
            if ((pEntry->GetBottomExtent(false) >> 8) > i || i > (pEntry->GetTopExtent(false) >> 8))
                continue;
            const CStemChunk* pChord = AsChord(pEntry);
            int value = pEntry->GetXOffset();
            if (pChord != nullptr && pChord->HasShiftedNotes()) {
                value += 4;
                if (const CNoteChunk* pNote = NoteAt(pChord, i))
                    value = std::min(value, HeadClearance(pChord, pNote));
            }
            smallest = std::min(smallest, value);
        }
        for (const AccidentalGroup& placed : m_groups) {
            if (placed.placed && placed.position - placed.below < i && i < placed.position + placed.above)
                smallest = std::min(smallest, placed.x - placed.width);
        }
    }
    // An accidental byte without a glyph has no extent and meets nothing:
    // it stands at the event's x rather than at the far end of the int range.
    return smallest == INT_MAX ? 0 : smallest;
}

} // namespace qv
