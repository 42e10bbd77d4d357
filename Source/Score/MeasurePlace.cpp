// What a measure places on its staff line: the clef and key at the line
// start, the time signature where it changes, its chunks and the lyric
// anchors of its events, the barlines of its column and, at the line end,
// the courtesy time and key signatures of the next column.
#include "Score/Measure.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <climits>

namespace qv {

namespace {

// Pitch positions one step above the top line and one below the lowest
// line of a five-line staff: the height of a barline's entry.
constexpr int kBarlineTop = 0x08800900;
constexpr int kBarlineBottom = 0x087FFF00;
// A start clef that is carried over, or stands inside the measure.
constexpr int kCarriedClef = 0x80;

bool IsShown(const CChunk* pChunk)
{
    return !pChunk->IsHidden() || AreHiddenSymbolsShown();
}

bool MeasurePlaceIsRepeatStart(int nType)
{
    return nType == CBarlineChunk::TYPE_REPEAT_START || nType == CBarlineChunk::TYPE_REPEAT_BOTH
           || nType == CBarlineChunk::TYPE_DOUBLE_REPEAT_START || nType == CBarlineChunk::TYPE_FINAL_REPEAT_START;
}

} // namespace

void CMeasure::Place(CGraphicEntryPool* pPool, int x, int nStaffSpace, std::vector<int>* pItems,
                     std::vector<int>* pLyricItems, int nStartFlags, bool bAtLineEnd, const ColumnOffsets& offsets)
{
    m_nDrawnX = x;
    if (m_pStartClef != nullptr && nStartFlags != 0) {
        const CScore* pScore = GetScore();
        IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
        const bool bOwnOnly = pProperties != nullptr && pProperties->GetLocalInt(PROP_SHOW_OWN_CLEFS_ONLY) == 1;
        const bool bOwn = m_pStartClef->GetMeasure() == this;
        if (!bOwnOnly || bOwn) {
            int flags = nStartFlags;
            if (!bOwn || m_pStartClef->GetPosition() != 0)
                flags |= kCarriedClef;
            if (IsShown(m_pStartClef))
                m_pStartClef->Place(pPool, x + offsets.clef, nStaffSpace, pItems, flags);
        }
    }
    if (m_pKeySignature != nullptr && (nStartFlags != 0 || OwnsKeySignature()) && IsShown(m_pKeySignature)) {
        const int clefType = m_pStartClef != nullptr ? m_pStartClef->GetType() : CClefChunk::TYPE_TREBLE;
        m_pKeySignature->Place(pPool, x + offsets.key, nStaffSpace, pItems, nStartFlags & 0xFF, clefType);
    }
    if (CTimeSignatureChunk* pTime = GetTimeSignature();
        pTime != nullptr && pTime->GetOwner() == m_pSystem && IsShown(pTime))
        pTime->Place(pPool, x + offsets.time, nStaffSpace, pItems);
    for (CMeasureChunk* pChunk : m_chunks) {
        if (!IsShown(pChunk))
            continue;
        if (nStartFlags == 0 && pChunk == m_pStartClef && pChunk->GetPosition() == 0) {
            // A clef that changes at the barline in mid-line stands before
            // the barline, in the room the previous column keeps at its end,
            // not on the notes' first place: the music up to the barline is
            // read in the old clef, and the key signature follows it.
            const int left = x - nStaffSpace / 4 - m_pStartClef->GetWidth(nStaffSpace, true);
            pChunk->Place(pPool, left - pChunk->GetX(), nStaffSpace, pItems, 0);
            continue;
        }
        pChunk->Place(pPool, x, nStaffSpace, pItems, (nStartFlags & 0xFF) * 2);
    }
    PlaceEventExtras(pPool, x, nStaffSpace, pLyricItems);
    if (!bAtLineEnd || m_pSystem == nullptr)
        return;
    CSystem* pNextSystem = m_pSystem->GetNext();
    if (pNextSystem == nullptr)
        return;
    CTimeSignatureChunk* pNextTime = pNextSystem->GetTimeSignature();
    if (pNextTime != nullptr && pNextTime != GetTimeSignature() && pNextTime->GetShowCourtesy() && IsShown(pNextTime))
        pNextTime->Place(pPool, x + m_pSystem->GetRightX() - offsets.courtesyTime, nStaffSpace, pItems);
    // A clef that changes where the next line starts stands before this
    // line's end barline too, as small as a change in mid-line.
    if (CClefChunk* pClef = GetClefChangeAfter()) {
        const int barline = x + m_pSystem->GetRightX() - offsets.trailer;
        const int left = barline - nStaffSpace / 4 - pClef->GetWidth(nStaffSpace, true);
        pClef->Place(pPool, left - pClef->GetX(), nStaffSpace, pItems, 0);
    }
    const CMeasure* pNext = GetNextMeasureOfStaff();
    CKeySignatureChunk* pNextKey = pNext != nullptr ? pNext->GetKeySignature() : nullptr;
    if (pNextKey != nullptr && pNextKey != m_pKeySignature && pNextKey->GetShowCourtesy() && IsShown(pNextKey)) {
        const int clefType = m_pEndClef != nullptr ? m_pEndClef->GetType() : CClefChunk::TYPE_TREBLE;
        pNextKey->Place(pPool, x + m_pSystem->GetRightX() - offsets.courtesyKey, nStaffSpace, pItems, 0, clefType);
    }
}

CClefChunk* CMeasure::GetClefChangeAfter() const
{
    const CMeasure* pNext = GetNextMeasureOfStaff();
    CClefChunk* pClef = pNext != nullptr ? pNext->GetStartClef() : nullptr;
    if (pClef == nullptr || pClef->GetMeasure() != pNext || pClef->GetPosition() != 0 || !IsShown(pClef))
        return nullptr;
    if (m_pEndClef != nullptr && m_pEndClef->GetType() == pClef->GetType())
        return nullptr;
    return pClef;
}

void CMeasure::PlaceBarline(CGraphicEntryPool* pPool, bool bLeft, int x, int nStaffSpace, std::vector<int>* pJumps,
                            std::vector<int>* pItems, bool bPlaceJumps, bool bAtLineStart, bool bAtLineEnd,
                            const ColumnOffsets& offsets)
{
    if (m_pSystem == nullptr)
        return;
    CBarlineChunk* pBarline = bLeft ? m_pSystem->GetLeftBarline() : m_pSystem->GetRightBarline();
    if (pBarline == nullptr || !IsShown(pBarline))
        return;
    const int s = nStaffSpace;
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    ChunkGraphicEntry& entry = (*pPool)[index];
    const int left = bAtLineStart ? x : x - s;
    const int right = bLeft ? x + offsets.leftBarlineExtent + s : x + s;
    entry.Set(pBarline, left, kBarlineBottom, right, kBarlineTop, x);
    entry.entryFlags |= ENTRY_BARLINE | (bAtLineStart ? ENTRY_FIRST_COLUMN : 0) | (bAtLineEnd ? ENTRY_LAST_COLUMN : 0);
    pItems->push_back(index);
    if (bPlaceJumps)
        pBarline->PlaceJumps(pPool, x, pJumps, s, bAtLineStart, bAtLineEnd);
    if (bAtLineStart && MeasurePlaceIsRepeatStart(pBarline->GetType())) {
        // The repeat sign stands again after the line's clef and key.
        const int copy = TakeGraphicEntry(pPool);
        if (copy < 0)
            return;
        const int o = offsets.repeatCopy;
        ChunkGraphicEntry& second = (*pPool)[copy];
        second.Set(pBarline, x + o - s, kBarlineBottom, x + s + o, kBarlineTop, x + o);
        second.entryFlags |= ENTRY_REPEAT_START_COPY | ENTRY_BARLINE;
        pItems->push_back(copy);
    }
}

void CMeasure::PlaceEventExtras(CGraphicEntryPool* pPool, int x, int nStaffSpace, std::vector<int>* pLyricItems)
{
    if (pLyricItems == nullptr)
        return;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
            static_cast<CVerticalEventChunk*>(pChunk)->PlaceLyricEntry(pPool, x, nStaffSpace, pLyricItems);
    }
}

void CMeasure::CountTags(std::map<DWORD, int>* pCounts) const
{
    for (const CMeasureChunk* pChunk : m_chunks)
        ++(*pCounts)[pChunk->GetTag()];
    if (OwnsKeySignature())
        ++(*pCounts)[TAG_KEY_SIGNATURE];
}

// ------------------------------------------------------------- recognition

CNoteChunk* CMeasure::FindNearestNote(const RecognizedMark& mark, int nSide, bool bSearchNeighbours, int* pDistance,
                                      const std::vector<RecognizedMark>* pCompetitors) const
{
    CNoteChunk* pBest = nullptr;
    int best = 0x7FFFFFFF;
    const auto offer = [&pBest, &best](CNoteChunk* pNote, int nDistance) {
        if (pNote != nullptr && nDistance < best) {
            pBest = pNote;
            best = nDistance;
        }
    };
    if (bSearchNeighbours) {
        for (const CMeasure* pOther : {GetNextMeasureOfStaff(), GetPrevMeasureOfStaff()}) {
            int distance = 0x7FFFFFFF;
            if (pOther == nullptr)
                continue;
            CNoteChunk* pNote = pOther->FindNearestNote(mark, nSide, false, &distance, nullptr);
            offer(pNote, distance);
        }
    }
    for (const CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() != TAG_VERTICAL_EVENT)
            continue;
        int distance = 0x7FFFFFFF;
        CNoteChunk* pNote = static_cast<const CVerticalEventChunk*>(pChunk)->FindNoteForMark(mark, nSide, &distance);
        offer(pNote, distance);
    }
    // Two marks on one note: they share its chord between them.
    const RecognizedMark* pRival = nullptr;
    int rivals = 0;
    if (pBest != nullptr && pCompetitors != nullptr) {
        for (const RecognizedMark& competitor : *pCompetitors) {
            int distance = 0;
            if (FindNearestNote(competitor, nSide, true, &distance, nullptr) == pBest) {
                pRival = &competitor;
                ++rivals;
            }
        }
    }
    const auto* pChord = pBest != nullptr ? dynamic_cast<const CStemChunk*>(pBest->GetStem()) : nullptr;
    if (rivals == 1 && pChord != nullptr) {
        const std::vector<CNoteChunk*>& notes = pChord->GetNotes();
        long long bestSum = LLONG_MAX;
        // This mark on the first note of a pairing, the rival on the second.
        const auto pair = [&](CNoteChunk* pMine, CNoteChunk* pTheirs) {
            int mine = 0;
            int theirs = 0;
            if (pMine->MatchRecognizedPoint(mark, nSide, &mine) && pTheirs->MatchRecognizedPoint(*pRival, nSide, &theirs)
                && (long long)mine + theirs < bestSum) {
                bestSum = (long long)mine + theirs;
                pBest = pMine;
                best = mine;
            }
        };
        for (size_t i = 0; i < notes.size(); ++i) {
            for (size_t j = i + 1; j < notes.size(); ++j) {
                pair(notes[i], notes[j]);
                pair(notes[j], notes[i]);
            }
        }
    }
    if (pDistance != nullptr)
        *pDistance = pBest != nullptr ? best : 0x7FFFFFFF;
    return pBest;
}

} // namespace qv
