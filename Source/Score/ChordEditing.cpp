// Chord editing beyond its stem: paste, the spanner markers that follow the
// chord's event, articulations and their palette tools, ties across the
// chord, splitting it into two voices and matching its notes.
#include "Score/Stem.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Slur.h"
#include "Score/Tie.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <set>

namespace qv {

namespace {
// MatchesFilter compares against both bits together: insert or select on its own does not take its
// early exit for tool 0.
constexpr int kModeInsertSelect = CChunk::kModeInsert | CChunk::kModeSelect;
// Bowing bytes of the set (as unsigned bytes) and sforzato kinds.
constexpr BYTE kDownBowAbove = 255;
// Stored in the set's signed byte, 255 becomes -1 and 254 becomes -2. Both are nonzero, so the
// bowing test in MatchesFilter sees either one.
constexpr BYTE kUpBowAbove = 254;
constexpr signed char kSforzato = 1;
// Must stay above kSforzato: GetMidiArticulations tells the two kinds apart with an equality test
// and a greater-than test.
constexpr signed char kSforzando = 2;

// Both ends count as inside. The tool ranges built on this depend on the order of the ids in
// ToolIds.h, so a tool id inserted in the middle of a range joins it without any change here.
bool InRange(int nValue, int nFirst, int nLast)
{
    return nValue >= nFirst && nValue <= nLast;
}

// A null item answers false, so the palette queries below treat a call without an item as one
// about the chord itself.
bool IsArticulationsAboveItem(const CDrawnItem* pItem)
{
    return pItem != nullptr && (int(pItem->flags) & CHORD_ITEM_ARTICULATIONS_ABOVE) != 0;
}

} // namespace

// ------------------------------------------------------------------- paste

void CStemChunk::PasteInto(CVerticalEventChunk* pTarget, int nSlot, CTransaction* pTransaction,
                           CPasteAssociationsMap* pMap, const BYTE* pOptions)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    // Tablature staves take tablature chords.
    if (pTarget->IsOnTablatureStaff()) {
        PasteIntoTablature(pTarget, nSlot, pTransaction, pMap);
        return;
    }
    // The new chord gets only the duration code here. Height, layer, fermata, dots, articulations
    // and notes are carried over one by one below, so a new chord property that should survive a
    // paste needs its own step.
    CStemChunk* pCopy = pTransaction->InsertStem(pTarget, nSlot, m_nDurationCode);
    if (pCopy == nullptr)
        return;
    // Files the copy under this chord's id before the notes are pasted with the same map.
    if (pMap != nullptr)
        pMap->Associate(GetId(), pCopy);
    pCopy->SetHeightUndoable(pTransaction, GetStemHeight());
    pCopy->SetLayerUndoable(pTransaction, m_nLayer);
    pCopy->SetFermataUndoable(pTransaction, m_nFermata);
    pCopy->SetParamByIdUndoable(pTransaction, PARAM_FERMATA_VALUE, m_nFermataValue);
    pCopy->SetDotsUndoable(pTransaction, m_nDots, false);
    pCopy->SetArticulationsUndoable(pTransaction, m_articulations);
    // Iterates over a snapshot, which keeps the loop valid should pasting alter m_notes.
    const std::vector<CNoteChunk*> notes = m_notes;
    for (CNoteChunk* pNote : notes)
        pNote->PasteInto(pCopy, pTransaction, pMap, pOptions);
}

// ------------------------------------------------------- spanner markers

void CStemChunk::MoveSpannerStartsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded)
{
    // The base class handles its own spanners first; the loop adds the slurs, which the chord
    // keeps in its own list.
    CDurationChunk::MoveSpannerStartsUndoable(pTransaction, x, bAnyMeasure, bOnlyIfNeeded);
    const std::vector<CSlurChunkData*> slurs = m_slurs;
    for (CSlurChunkData* pSlur : slurs) {
        // Only the chord at the slur's first event moves the start marker: of a slur over three
        // events, the first one's chord acts and the other two skip it. The last argument is true
        // for a slur that covers fewer than two events.
        if (pSlur->IsFirstCoveredEvent(m_pVerticalEvent))
            MoveSpannerMarkerUndoable(pTransaction, pSlur, true, x, bAnyMeasure, bOnlyIfNeeded,
                                      pSlur->CountCoveredEvents() < 2);
    }
}

// Mirror of MoveSpannerStartsUndoable for the end markers: the chord at the slur's last event
// acts, and the final flag is false whatever the slur covers.
void CStemChunk::MoveSpannerEndsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded)
{
    CDurationChunk::MoveSpannerEndsUndoable(pTransaction, x, bAnyMeasure, bOnlyIfNeeded);
    const std::vector<CSlurChunkData*> slurs = m_slurs;
    for (CSlurChunkData* pSlur : slurs) {
        if (pSlur->IsLastCoveredEvent(m_pVerticalEvent))
            MoveSpannerMarkerUndoable(pTransaction, pSlur, false, x, bAnyMeasure, bOnlyIfNeeded, false);
    }
}

// ------------------------------------------------------------ articulations

void CStemChunk::ChangeArticulationUndoable(CTransaction* pTransaction, int nKind, bool bAbove)
{
    if (pTransaction == nullptr)
        return;
    // The sign of a mark's byte holds its side: -1 above, 1 below, and 0 means the mark is absent.
    const signed char side = bAbove ? -1 : 1;
    // Works on a copy; m_articulations stays untouched until the operation at the end is handed
    // the complete new set.
    ArticulationSet set = m_articulations;
    // An ornament replaces the other ornaments and their accidentals.
    const auto ornament = [&set, side](int nByte) {
        // The chosen ornament is among the three cleared bytes, so its side has to be written
        // after this loop.
        for (int other : {ArticulationSet::TURN, ArticulationSet::MORDENT, ArticulationSet::INVERTED_MORDENT})
            set[other] = 0;
        set[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE] = 0;
        set[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW] = 0;
        set[nByte] = side;
    };
    // The side matters to kinds 1 to 4 and the ornaments 13 to 15. Tremolo, bowing and sforzato
    // kinds write fixed values and ignore bAbove. An unlisted kind leaves the set as it was.
    switch (nKind) {
    case 1:
        set[ArticulationSet::STACCATO] = side;
        break;
    case 2:
        set[ArticulationSet::TENUTO] = side;
        break;
    case 3:
        set[ArticulationSet::ACCENT] = side;
        break;
    case 4:
        set[ArticulationSet::SOFT_ACCENT] = side;
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        // The stroke count comes from the kind: 5 gives 1 stroke, 7 gives 3, 8 gives 4.
        set[ArticulationSet::TREMOLO_STROKES] = static_cast<signed char>(nKind - 4);
        break;
    case 9:
        set[ArticulationSet::BOWING] = static_cast<signed char>(kDownBowAbove);
        break;
    case 10:
        set[ArticulationSet::BOWING] = static_cast<signed char>(kUpBowAbove);
        break;
    case 11:
        // Kinds 11 and 12 run opposite to the stored values: 11 stores 2 and 12 stores 1. Both use
        // the same byte, so one replaces the other.
        set[ArticulationSet::SFORZATO] = kSforzando;
        break;
    case 12:
        set[ArticulationSet::SFORZATO] = kSforzato;
        break;
    case 13:
        ornament(ArticulationSet::TURN);
        break;
    case 14:
        ornament(ArticulationSet::MORDENT);
        break;
    case 15:
        ornament(ArticulationSet::INVERTED_MORDENT);
        break;
    default:
        break;
    }
    pTransaction->Begin(IDS_UNDO_CHANGE_ARTICULATION);
    pTransaction->Execute(new COpStemArticulationChg(this, set));
    pTransaction->End();
}

// Builds one entry per mark found, in a fixed order. A chord with an accent and a staccato returns
// ACCENT 7 followed by STACCATO_TENUTO 1; a chord without marks returns an empty list.
std::vector<CStemChunk::MidiArticulation> CStemChunk::GetMidiArticulations() const
{
    // Every mark plays, above or below alike.
    const ArticulationSet& a = m_articulations;
    std::vector<MidiArticulation> groups;
    if (a[ArticulationSet::ACCENT] != 0)
        groups.push_back({MidiArticulation::ACCENT, 7});
    if (a[ArticulationSet::SOFT_ACCENT] != 0)
        groups.push_back({MidiArticulation::ACCENT, 6});
    // One byte holds both kinds, so at most one of these two entries is added.
    if (a[ArticulationSet::SFORZATO] == kSforzato)
        groups.push_back({MidiArticulation::ACCENT, 4});
    else if (a[ArticulationSet::SFORZATO] > kSforzato)
        groups.push_back({MidiArticulation::ACCENT, 5});
    if (a[ArticulationSet::STACCATO] != 0)
        groups.push_back({MidiArticulation::STACCATO_TENUTO, 1});
    if (a[ArticulationSet::TENUTO] != 0)
        groups.push_back({MidiArticulation::STACCATO_TENUTO, 0});
    if (a[ArticulationSet::MORDENT] != 0)
        groups.push_back({MidiArticulation::MORDENT, 0});
    if (a[ArticulationSet::INVERTED_MORDENT] != 0)
        groups.push_back({MidiArticulation::MORDENT, 1});
    // The entry carries 0 whatever the number of strokes; a reader that needs the count has to
    // take it from the articulation set.
    if (a[ArticulationSet::TREMOLO_STROKES] != 0)
        groups.push_back({MidiArticulation::TREMOLO, 0});
    if (a[ArticulationSet::TURN] != 0)
        groups.push_back({MidiArticulation::TURN, 0});
    return groups;
}

// ------------------------------------------------------------------ palette

int CStemChunk::GetSecondaryToolId1(CDrawnItem* pItem)
{
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(m_pBeam);
    if (IsArticulationsAboveItem(pItem) || pBeam == nullptr || pBeam->GetStems().empty())
        return 0;
    // The first chord is tested before the last, so a beam with a single stem reports the
    // right-beam tool. Three beamed chords report right, middle and left in turn.
    if (pBeam->GetStems().front() == this)
        return ID_TOOL_RIGHT_BEAM;
    return pBeam->GetStems().back() == this ? ID_TOOL_LEFT_BEAM : ID_TOOL_MIDDLE_BEAM;
}

int CStemChunk::GetSecondaryToolId2(CDrawnItem* pItem)
{
    if (IsArticulationsAboveItem(pItem))
        return 0;
    switch (GetGraceKind()) {
    case GRACE_ACCIACCATURA:
        return ID_TOOL_ACCIACCATURA;
    case GRACE_APPOGGIATURA:
        return ID_TOOL_APPOGGIATURA;
    default:
        return 0;
    }
}

int CStemChunk::GetSecondaryToolId3(CDrawnItem* pItem)
{
    // The dots of an ornamented chord belong to its ornament's tool.
    if (IsArticulationsAboveItem(pItem) || m_articulations[ArticulationSet::MORDENT] != 0
        || m_articulations[ArticulationSet::INVERTED_MORDENT] != 0 || m_nDots == 0)
        return 0;
    // Two dots have their own tool; any other nonzero count reports the single-dot tool.
    return m_nDots == 2 ? ID_TOOL_DOUBLE_DOT : ID_TOOL_DOT;
}

int CStemChunk::GetSecondaryToolId4(CDrawnItem* pItem)
{
    // With several notes there is no single note to ask, so only a one-note chord passes the
    // question on.
    return m_notes.size() == 1 ? m_notes.front()->GetSecondaryToolId4(pItem) : 0;
}

// Tests run in the order insert, remove, then the two general mode bits. With several bits set, a
// tool not settled by the insert tests goes on to the remove tests, while the tie, dot and
// two-chord tremolo tools return their insert answer at once.
bool CStemChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    if (((nMode & kModeInsertSelect) == kModeInsertSelect && nTool == 0) || (nOption & 0x1) != 0)
        return true;
    const auto anyNote = [this](auto predicate) { return std::any_of(m_notes.begin(), m_notes.end(), predicate); };
    if ((nMode & kModeInsert) != 0) {
        // These tools are accepted on any chord, whatever marks it already has; the tests after
        // this depend on the chord's state.
        if (InRange(nTool, ID_TOOL_NOTE_BREVE, ID_TOOL_CLUSTER) || InRange(nTool, ID_TOOL_STACCATO, ID_TOOL_TREMOLO_4)
            || InRange(nTool, ID_TOOL_DUPLET, ID_TOOL_DECRESCENDO) || nTool == ID_TOOL_SFORZATO
            || nTool == ID_TOOL_SFORZANDO || InRange(nTool, ID_TOOL_OTTAVA_ALTA, ID_TOOL_UP_BOW)
            || nTool == ID_TOOL_SEPTUPLET)
            return true;
        if (nTool == ID_TOOL_MULTIPLE_TIE)
            return anyNote([](const CNoteChunk* pNote) { return pNote->CanTie(); });
        if (nTool == ID_TOOL_DOT || nTool == ID_TOOL_DOUBLE_DOT)
            return m_nDots < kMaxDots;
        // FindTremoloCandidate returns null for a chord already in a tremolo, so the second test
        // is needed to keep such chords accepting the tool.
        if (InRange(nTool, ID_TOOL_TWO_CHORD_TREMOLO_1, ID_TOOL_TWO_CHORD_TREMOLO_4))
            return FindTremoloCandidate() != nullptr || IsInTremolo();
    }
    // Removal matches only what the chord has, except that tool 0 and the plain note durations
    // match the chord itself.
    if ((nMode & kModeRemove) != 0) {
        const ArticulationSet& a = m_articulations;
        if (nTool == 0 || InRange(nTool, ID_TOOL_NOTE_BREVE, ID_TOOL_NOTE_128TH))
            return true;
        switch (nTool) {
        case ID_TOOL_MULTIPLE_TIE:
            // Tie index 1 is the tie leaving a note, index 0 the one arriving. A chord that only
            // receives ties does not match.
            return anyNote([](const CNoteChunk* pNote) { return pNote->GetTie(1) != nullptr; });
        case ID_TOOL_DOT:
        case ID_TOOL_DOUBLE_DOT:
            return m_nDots > 0;
        case ID_TOOL_STACCATO:
            return a[ArticulationSet::STACCATO] != 0;
        case ID_TOOL_TENUTO:
            return a[ArticulationSet::TENUTO] != 0;
        case ID_TOOL_ACCENT:
            return a[ArticulationSet::ACCENT] != 0;
        case ID_TOOL_SOFT_ACCENT:
            return a[ArticulationSet::SOFT_ACCENT] != 0;
        case ID_TOOL_FERMATA:
            return m_nFermata != 0;
        case ID_TOOL_MORDENT:
            return a[ArticulationSet::MORDENT] != 0;
        case ID_TOOL_INVERTED_MORDENT:
            return a[ArticulationSet::INVERTED_MORDENT] != 0;
        // The two tools share one byte, so either of them matches a chord with either mark. The
        // bow tools further down work the same way.
        case ID_TOOL_SFORZATO:
        case ID_TOOL_SFORZANDO:
            return a[ArticulationSet::SFORZATO] != 0;
        case ID_TOOL_TURN:
            return a[ArticulationSet::TURN] != 0;
        case ID_TOOL_DOWN_BOW:
        case ID_TOOL_UP_BOW:
            return a[ArticulationSet::BOWING] != 0;
        default:
            if (InRange(nTool, ID_TOOL_TREMOLO_1, ID_TOOL_TREMOLO_4))
                return a[ArticulationSet::TREMOLO_STROKES] != 0;
            if (InRange(nTool, ID_TOOL_TWO_CHORD_TREMOLO_1, ID_TOOL_TWO_CHORD_TREMOLO_4))
                return IsInTremolo();
            break;
        }
    }
    // Reached when no test above returned, including in remove mode with a tool the switch does
    // not list.
    return (nMode & 0x100) != 0 || (nMode & 0x400) != 0;
}

// Finds the chord that could form a two-chord tremolo with this one: the next in the same voice,
// with equal duration and dots, neither a grace chord nor in a tremolo already.
CStemChunk* CStemChunk::FindTremoloCandidate() const
{
    const CMeasure* pMeasure = GetMeasure();
    // The cast gives null when the next element in the voice is not a chord, so a rest there means
    // no candidate.
    auto* pNext = pMeasure != nullptr ? dynamic_cast<CStemChunk*>(pMeasure->FindNextInVoice(this, m_nVoice)) : nullptr;
    if (pNext == nullptr || pNext->m_nDurationCode != m_nDurationCode || pNext->m_nDots != m_nDots)
        return nullptr;
    if (GetGraceKind() != GRACE_NONE || pNext->GetGraceKind() != GRACE_NONE || IsInTremolo() || pNext->IsInTremolo())
        return nullptr;
    // From duration code 5 on, a beam on either chord rules the pair out; a pair with code 4 is
    // not tested for beams.
    if (m_nDurationCode >= 5 && (m_pBeam != nullptr || pNext->m_pBeam != nullptr))
        return nullptr;
    return pNext;
}

// ------------------------------------------------------ ties across the chord

void CStemChunk::InsertMultipleTieUndoable(CTransaction* pTransaction, bool bFlip)
{
    if (pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_INSERT_MULTIPLE_TIE);
    const std::vector<CNoteChunk*> notes = m_notes;
    for (CNoteChunk* pNote : notes) {
        // Notes that cannot tie are skipped, so bFlip leaves any ties they already have as they
        // are.
        if (!pNote->CanTie())
            continue;
        CTieChunkData* pTie = pNote->TieToNextAutoUndoable(pTransaction, false);
        // The flip starts from the side the new tie was given: a tie below is set to 0, one above
        // to 1.
        if (pTie != nullptr && bFlip)
            pTie->SetPropertyUndoable(pTransaction, CTieChunkData::kPropertyBelow, pTie->IsBelow() ? 0 : 1);
    }
    pTransaction->End();
}

void CStemChunk::DeleteMultipleTieUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_DELETE_MULTIPLE_TIE);
    const std::vector<CNoteChunk*> notes = m_notes;
    // Only outgoing ties are deleted; ties arriving from an earlier chord stay.
    for (CNoteChunk* pNote : notes)
        pNote->DeleteTieOutUndoable(pTransaction);
    pTransaction->End();
}

// Works in two passes: the first completes or deletes the half-connected ties of this chord's
// notes, the second ties the remaining notes of the chords involved.
void CStemChunk::RepairTiesUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    // Collects this chord and the chords found as sources of its incoming ties. The same source
    // chord may be added once per note; the set in the second pass filters the repeats.
    std::vector<CStemChunk*> chords{this};
    const std::vector<CNoteChunk*> notes = m_notes;
    for (CNoteChunk* pNote : notes) {
        if (auto* pIn = dynamic_cast<CTieChunkData*>(pNote->GetTie(0)); pIn != nullptr && !pIn->IsComplete()) {
            if (CNoteChunk* pSource = pNote->GetTieSource()) {
                pIn->AssociateUndoable(pTransaction, pSource);
                if (auto* pChord = dynamic_cast<CStemChunk*>(pSource->GetStem()))
                    chords.push_back(pChord);
            } else {
                pIn->DeleteUndoable(pTransaction, 0);
            }
        }
        if (auto* pOut = dynamic_cast<CTieChunkData*>(pNote->GetTie(1)); pOut != nullptr && !pOut->IsComplete()) {
            if (CNoteChunk* pTarget = pNote->FindTieCandidate()) {
                // The target's earlier incoming tie is removed before the new association, so two
                // ties do not end on the same note.
                if (CLongChunkData* pOld = pTarget->GetTie(0))
                    pOld->DeleteUndoable(pTransaction, 0);
                pOut->AssociateUndoable(pTransaction, pTarget);
            } else {
                pOut->DeleteUndoable(pTransaction, 0);
            }
        }
    }
    // The chords whose notes tie on tie every note that can.
    std::set<CStemChunk*> done;
    for (CStemChunk* pChord : chords) {
        if (!done.insert(pChord).second)
            continue;
        // Read after the repairs: a chord whose outgoing ties were all deleted above is skipped
        // here and gets no new ones.
        const std::vector<CNoteChunk*>& chordNotes = pChord->m_notes;
        if (std::none_of(chordNotes.begin(), chordNotes.end(), [](const CNoteChunk* p) { return p->GetTie(1) != nullptr; }))
            continue;
        pTransaction->Begin(IDS_UNDO_INSERT_MULTIPLE_TIE);
        const std::vector<CNoteChunk*> copy = chordNotes;
        for (CNoteChunk* pNote : copy) {
            if (pNote->CanTie())
                pNote->TieToNextAutoUndoable(pTransaction, false);
        }
        pTransaction->End();
    }
}

void CStemChunk::SetMatchingNotesParamUndoable(CTransaction* pTransaction, const CNoteChunk* pModel, int nValue)
{
    // Without a model every note gets the value. With one, its chord must agree in duration, dots
    // and whether it is beamed, or nothing changes.
    if (pModel != nullptr) {
        const auto* pModelChord = dynamic_cast<const CStemChunk*>(pModel->GetStem());
        if (pModelChord == nullptr || pModelChord->m_nDurationCode != m_nDurationCode
            || pModelChord->m_nDots != m_nDots || (pModelChord->m_pBeam != nullptr) != (m_pBeam != nullptr))
            return;
    }
    const std::vector<CNoteChunk*> notes = m_notes;
    for (CNoteChunk* pNote : notes) {
        // Written position, accidental and sounding pitch must all agree; the same position with
        // another accidental is left alone.
        if (pModel == nullptr
            || (pNote->GetPitchWord() == pModel->GetPitchWord() && pNote->GetAccidental() == pModel->GetAccidental()
                && pNote->GetSoundingPitch(false) == pModel->GetSoundingPitch(false)))
            pNote->SetParamUndoable(pTransaction, CNoteBaseChunk::PARAM_HEAD_KIND, nValue);
    }
}

// ------------------------------------------------------------ other edits

void CStemChunk::SplitChordUndoable(CTransaction* pTransaction)
{
    // The count is fixed before any note moves. Only an even, nonzero number can be halved: four
    // notes become two and two, while three are refused.
    const size_t count = m_notes.size();
    if (pTransaction == nullptr || m_pVerticalEvent == nullptr || count == 0 || count % 2 != 0
        || m_pVerticalEvent->FindFreeVoice() < 0)
        return;
    if (IsStemDown())
        FlipStemUndoable(pTransaction, false);
    CStemChunk* pLower = pTransaction->InsertStem(m_pVerticalEvent, -1, m_nDurationCode);
    if (pLower == nullptr || pLower == this)
        return;
    pLower->SetDotsUndoable(pTransaction, m_nDots, false);
    pLower->FlipStemUndoable(pTransaction, false);
    // Takes the front note afresh each turn, because the loop relies on ChangeStemUndoable
    // removing it from m_notes; an iterator over the list would not survive that. The bound uses
    // the original count, so with four notes two move and two stay.
    for (size_t moved = 0; moved < count / 2 && !m_notes.empty(); ++moved)
        m_notes.front()->ChangeStemUndoable(pTransaction, pLower);
}

// Returns the matching note nearest to the mark. The comparison is strict, so the earlier note
// wins a tie: distances 12, 5 and 5 pick the second note.
CNoteChunk* CStemChunk::FindNoteForMark(const RecognizedMark& mark, int nSide, int* pDistance) const
{
    CNoteChunk* pBest = nullptr;
    int best = 0x7FFFFFFF;
    for (CNoteChunk* pNote : m_notes) {
        int distance = 0;
        if (pNote->MatchRecognizedPoint(mark, nSide, &distance) && distance < best) {
            best = distance;
            pBest = pNote;
        }
    }
    // When no note matches, the result is null and the distance reported is 0x7FFFFFFF.
    if (pDistance != nullptr)
        *pDistance = best;
    return pBest;
}

void CStemChunk::GetRecogRect(CSubRecord* pRect) const
{
    // The base class goes first, so the notes' rectangles are merged into what it leaves in pRect.
    CDurationChunk::GetRecogRect(pRect);
    for (const CNoteChunk* pNote : m_notes)
        pRect->Merge(pNote->GetRecogRect());
}

namespace {

// One bound over the notes that have a rectangle: the smallest with
// bLowest (0x7FFFFFFF when none has one), else the largest (0 then).
int NotesRecogBound(const std::vector<CNoteChunk*>& notes, int CSubRecord::*pBound, bool bLowest)
{
    // Each start value gives way to the first real bound: lefts of 40 and 25 give 25. The maximum
    // starts at 0, so a negative right or bottom bound comes out as 0.
    int bound = bLowest ? 0x7FFFFFFF : 0;
    for (const CNoteChunk* pNote : notes) {
        const CSubRecord& rect = pNote->GetRecogRect();
        // Absent rectangles are left out, since a 0 stored in one would win the minimum over
        // positive bounds.
        if (rect.IsPresent())
            bound = bLowest ? std::min(bound, rect.*pBound) : std::max(bound, rect.*pBound);
    }
    return bound;
}

} // namespace

// The four getters together describe the box around the notes. If no note has a rectangle, left
// and top are 0x7FFFFFFF while right and bottom are 0, so callers must not compute a width or
// height from them unchecked.
int CStemChunk::GetRecogLeft() const
{
    return NotesRecogBound(m_notes, &CSubRecord::left, true);
}

int CStemChunk::GetRecogTop() const
{
    return NotesRecogBound(m_notes, &CSubRecord::top, true);
}

int CStemChunk::GetRecogRight() const
{
    return NotesRecogBound(m_notes, &CSubRecord::right, false);
}

int CStemChunk::GetRecogBottom() const
{
    return NotesRecogBound(m_notes, &CSubRecord::bottom, false);
}

} // namespace qv
