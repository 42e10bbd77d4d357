// Note editing beyond the values themselves: ties and glissandi the user
// creates, the note's deletion through its head or accidental, paste, the
// drag of a head, its palette answers, its place and drawing, and the match
// of recognised marks against its head.
#include "Score/Note.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "MIDI/NotePreview.h"
#include "Score/Clef.h"
#include "Score/DynaSymbol.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/Tie.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

const DWORD TAG_TIE = MakeTag("tie-");
const DWORD kGlissandoTag = MakeTag("gli-");
// The middle line's staff position: a note on or under it ties below.
constexpr DWORD kMiddleLinePosition = 32772;
// A tie reaches at most two systems ahead (sort keys hold the system index
// in their high half).
constexpr std::uint64_t kMaxTieReach = 0x200000000ULL;
// Semitones above C of the seven natural steps C to B, indexed by a diatonic step modulo 7. Step
// 35 is middle C: 35 % 7 gives entry 0 and 35 / 7 gives octave 5, so 0 + 12 * 5 = 60.
constexpr int kEditStepSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Paste options: at a barline, with clefs. Either keeps the written pitch.
constexpr int kPasteOptionAtBarline = 3;
// These constants are zero-based indices, so an options array handed to PasteInto must hold at
// least five bytes.
constexpr int kPasteOptionClefs = 4;

bool IsAccidentalItem(const CDrawnItem* pItem)
{
    // A null item counts as the head, so callers without a drawn item act on the note itself.
    return pItem != nullptr && (pItem->flags & NOTE_ACCIDENTAL_ITEM) != 0;
}

bool IsAccidentalTool(int nTool)
{
    // A range test: the accidental tools must keep ids that run from sharp to natural, and a tool
    // id put between them would count as an accidental here.
    return nTool >= ID_TOOL_SHARP && nTool <= ID_TOOL_NATURAL;
}

} // namespace

// ---------------------------------------------------------------- preview

void CNoteBaseChunk::PlayPreview()
{
    if (GetMidiNote() == nullptr || m_pStem == nullptr)
        return;
    CMeasure* pMeasure = GetMeasure();
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    // A negative voice is taken as voice 0, so the instrument lookup below gets no negative index.
    // Without a staff the note still plays, with a null instrument.
    const int voice = std::max(0, m_pStem->GetVoice());
    // Half the note's length, in the preview's ticks.
    PlayPreviewNote(GetSoundingPitch(false), m_pStem->GetDurationInUnits(kNotePreviewTicksPerQuarter) / 2,
                    pStaff != nullptr ? pStaff->GetVoiceInstrument(voice) : nullptr, 0);
}

void CNoteBaseChunk::SetScaledVelocityUndoable(CTransaction* pTransaction, int nVelocity)
{
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    // The reverse of the scaling done for playback: to sound at 80 under a mark of level 50, the
    // note stores 80 * 100 / 50 = 160. The division rounds down, and a level of 0 is taken as 1 to
    // avoid dividing by zero. Without a mark the value is stored unscaled.
    if (const CDynaSymbolChunk* pMark = pEvent != nullptr ? pEvent->GetDynamics() : nullptr)
        nVelocity = nVelocity * 100 / std::max(1, pMark->GetVelocity());
    SetVelocityUndoable(pTransaction, nVelocity);
}

// ------------------------------------------------------------------- ties

CTieChunkData* CNoteChunk::CreateTieUndoable(CTransaction* pTransaction, CNoteChunk* pEnd, bool bHidden, bool bBelow)
{
    if (pTransaction == nullptr || pEnd == nullptr || pEnd == this || pEnd->GetTag() != TAG_NOTE)
        return nullptr;
    // One tie out of a note and one into a note.
    const auto* pOut = dynamic_cast<const CTieChunkData*>(m_pTieOut);
    const auto* pIn = dynamic_cast<const CTieChunkData*>(pEnd->m_pTieIn);
    // Only a tie that has a note at its far end blocks a new one; a tie left with one end open
    // does not. This is looser than GetTieTarget and CanTie, which refuse on any tie pointer.
    if ((pOut != nullptr && pOut->GetEndNote() != nullptr) || (pIn != nullptr && pIn->GetStartNote() != nullptr))
        return nullptr;
    CMeasure* pMeasure = GetMeasure();
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    // The staff owns the new tie's data, so it is checked before Begin; no return between Begin
    // and End can leave the undo step open.
    if (pStaff == nullptr)
        return nullptr;
    pTransaction->Begin(IDS_UNDO_INSERT_TIE);
    // The id is drawn first because the create operation hands back no object: the tie is found
    // again on the staff by this id. A null result means that nothing was created, and the step
    // then closes without associations.
    const DWORD id = pTransaction->NewObjectId();
    pTransaction->Execute(new COpLongChunkCreate(pStaff, TAG_TIE, id, 0));
    auto* pTie = dynamic_cast<CTieChunkData*>(pStaff->FindLongChunkData(id));
    if (pTie != nullptr) {
        pTransaction->Execute(new COpLongChunkAssociate(pTie, this));
        pTransaction->Execute(new COpLongChunkAssociate(pTie, pEnd));
        pTransaction->Execute(new COpHideLongChunk(pTie, bHidden));
        pTie->SetPropertyUndoable(pTransaction, CTieChunkData::kPropertyBelow, bBelow ? 1 : 0);
    }
    pTransaction->End();
    // A tie's pieces and curve follow its two notes alone; the staff's other
    // spanners stay as they are (an import making thousands of ties would
    // otherwise work out every spanner of the staff once per tie).
    if (pTie != nullptr)
        pTie->Recalc();
    return pTie;
}

CTieChunkData* CNoteChunk::CreateTieAutoUndoable(CTransaction* pTransaction, CNoteChunk* pEnd, bool bHidden)
{
    // The staff bits are masked off before comparing, as any of them would lift the word above
    // every position. The bottom line is 0x8000 and the middle line four steps up, 0x8004 (32772):
    // a note there ties below, one at 0x8005 above.
    return CreateTieUndoable(pTransaction, pEnd, bHidden, PitchWordPosition(m_nPitchWord) <= kMiddleLinePosition);
}

CNoteChunk* CNoteChunk::GetTieTarget() const
{
    CNoteChunk* pTarget = FindTieCandidate();
    // When the nearest candidate is already tied into, the answer is null; no later note is tried
    // in its place.
    return pTarget != nullptr && pTarget->m_pTieIn == nullptr ? pTarget : nullptr;
}

CNoteChunk* CNoteChunk::FindTieCandidate() const
{
    CDurationChunk* pStem = m_pStem;
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    if (pStem == nullptr || pEvent == nullptr || pEvent->GetNext(false, true) == nullptr)
        return nullptr;
    CNoteChunk* pBest = nullptr;
    std::uint64_t bestKey = 0;
    // The note's own voice comes first and is met again later in the list. That repeat is
    // harmless, since only a strictly earlier chord replaces the best one; for the same reason the
    // own voice wins when several voices have the note at the same event.
    const int voices[] = {pStem->GetVoice(), 0, 1, 2, 3};
    for (int voice : voices) {
        CStemChunk* pChord = AsChord(CVerticalEventChunk::FindNextInVoiceAlongStaff(pStem, voice));
        // The whole pitch word is looked up, staff bits included, and the accidental plays no
        // part. Only the next chord of each voice is tried: if it lacks the note, that voice gives
        // no candidate, even if a later chord has one.
        CNoteChunk* pCandidate = pChord != nullptr ? pChord->FindNoteByPitch(m_nPitchWord) : nullptr;
        if (pCandidate == nullptr || pChord->GetVerticalEvent() == nullptr)
            continue;
        const std::uint64_t key = pChord->GetVerticalEvent()->GetSortKey();
        if (pBest == nullptr || key < bestKey) {
            pBest = pCandidate;
            bestKey = key;
        }
    }
    // The reach is added to the full key, so the low half counts too. From system 3 the limit lies
    // in system 5 at the same low half; a chord further along system 5 is out of reach.
    if (pBest == nullptr || bestKey > pEvent->GetSortKey() + kMaxTieReach)
        return nullptr;
    return pBest;
}

CNoteChunk* CNoteChunk::GetTieSource() const
{
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    // The previous time point of the staff: a marker or clef between the
    // two chords does not part them.
    const CVerticalEventChunk* pPrevious =
        pEvent != nullptr ? dynamic_cast<const CVerticalEventChunk*>(pEvent->GetPrevious(false, false)) : nullptr;
    if (pPrevious == nullptr)
        return nullptr;
    for (int voice = 0; voice < CVerticalEventChunk::kVoiceSlots; ++voice) {
        CStemChunk* pChord = AsChord(CVerticalEventChunk::FindPrevInVoiceAlongStaff(m_pStem, voice));
        // Only a chord standing exactly on the previous time point counts. If a half note in one
        // voice sounds against two quarters in another, the event before the next beat is the
        // second quarter's, and the half note is not offered as a source.
        if (pChord == nullptr || pChord->GetVerticalEvent() != pPrevious)
            continue;
        // The first voice that has the note decides. If that note already ties out, the result is
        // null and the higher voices are not searched.
        if (CNoteChunk* pNote = pChord->FindNoteByPitch(m_nPitchWord))
            return pNote->m_pTieOut != nullptr ? nullptr : pNote;
    }
    return nullptr;
}

bool CNoteChunk::CanTie() const
{
    // The pointer test comes first because it is cheap and spares the search along the staff.
    return m_pTieOut == nullptr && GetTieTarget() != nullptr;
}

CTieChunkData* CNoteChunk::TieToNextUndoable(CTransaction* pTransaction, bool bHidden, bool bBelow)
{
    // The target search rules out a note that is tied into; whether this note already ties out is
    // left to CreateTieUndoable, which then returns null.
    CNoteChunk* pTarget = GetTieTarget();
    return pTarget != nullptr ? CreateTieUndoable(pTransaction, pTarget, bHidden, bBelow) : nullptr;
}

CTieChunkData* CNoteChunk::TieToNextAutoUndoable(CTransaction* pTransaction, bool bHidden)
{
    CNoteChunk* pTarget = GetTieTarget();
    return pTarget != nullptr ? CreateTieAutoUndoable(pTransaction, pTarget, bHidden) : nullptr;
}

void CNoteChunk::DeleteTieOutUndoable(CTransaction* pTransaction)
{
    if (m_pTieOut != nullptr)
        m_pTieOut->DeleteUndoable(pTransaction, 0);
}

// -------------------------------------------------------------- glissandi

CNoteChunk* CNoteChunk::GetGlissTarget() const
{
    // The rank of a note is known only to a chord of normal notes, so any other kind of stem gives
    // no target.
    const auto* pChord = dynamic_cast<const CStemChunk*>(m_pStem);
    if (pChord == nullptr)
        return nullptr;
    CStemChunk* pNext = AsChord(CVerticalEventChunk::FindNextInVoiceAlongStaff(m_pStem, m_pStem->GetVoice()));
    // Rank is the index within the chord, not the pitch: the note at index 1 slides to the note at
    // index 1 of the next chord, wherever that is written. Unlike the tie search, no other voice
    // is tried.
    return pNext != nullptr ? pNext->GetNoteAt(pChord->IndexOfNote(this)) : nullptr;
}

void CNoteChunk::CreateGlissandoUndoable(CTransaction* pTransaction)
{
    CNoteChunk* pTarget = GetGlissTarget();
    CMeasure* pMeasure = GetMeasure();
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    // Everything that can be missing is checked before Begin, so a refused glissando leaves no
    // empty step in the history.
    if (pTransaction == nullptr || pTarget == nullptr || pStaff == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_INSERT_GLISSANDO);
    const DWORD id = pTransaction->NewObjectId();
    // Creation fails, and nothing else happens, while the staff cannot
    // hold glissandi.
    if (pTransaction->Execute(new COpLongChunkCreate(pStaff, kGlissandoTag, id, 0))) {
        if (CLongChunkData* pData = pStaff->FindLongChunkData(id)) {
            pTransaction->Execute(new COpLongChunkAssociate(pData, this));
            pTransaction->Execute(new COpLongChunkAssociate(pData, pTarget));
        }
    }
    // The step is closed whether or not the glissando was created, to keep Begin and End paired.
    pTransaction->End();
    // Unlike a new tie, which recalculates itself alone, a glissando has the spanners of the whole
    // staff worked out again, after the step is closed. This also runs when creation failed.
    pStaff->RecalcLongChunks();
    pStaff->AfterChangeLongChunks();
}

void CNoteChunk::DeleteGlissOutUndoable(CTransaction* pTransaction)
{
    if (m_pGlissOut != nullptr)
        m_pGlissOut->DeleteUndoable(pTransaction, 0);
}

// ----------------------------------------------------------------- delete

bool CNoteChunk::DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem)
{
    // Deleting the sign keeps the note and reports success even if there was no accidental to
    // remove. Any other item, or none, deletes the whole note.
    if (IsAccidentalItem(pItem)) {
        SetAccidentalUndoable(pTransaction, ACCIDENTAL_NONE);
        return true;
    }
    return DeleteUndoable(pTransaction);
}

// ------------------------------------------------------------------ paste

void CNoteChunk::PasteInto(CStemChunk* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                           const BYTE* pOptions)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    // A note written on a neighbouring staff that the target lacks comes
    // onto the target's own staff.
    DWORD word = m_nPitchWord;
    const CMeasure* pMeasure = pTarget->GetMeasure();
    const DWORD staff = PitchWordStaff(word);
    // Only the staff bits change and the position stays: 0x208003, written on the staff above,
    // becomes 0x88003. A target without a measure is treated as having no neighbours.
    if ((staff == PITCH_WORD_STAFF_ABOVE && (pMeasure == nullptr || pMeasure->GetMeasureAbove(true) == nullptr))
        || (staff == PITCH_WORD_STAFF_BELOW && (pMeasure == nullptr || pMeasure->GetMeasureBelow(true) == nullptr)))
        word = (word & ~PITCH_WORD_STAFF_MASK) | PITCH_WORD_OWN_STAFF;
    CNoteChunk* pCopy = pTransaction->InsertNote(pTarget, word);
    if (pCopy == nullptr)
        return;
    if (pMap != nullptr)
        pMap->Associate(GetId(), pCopy);
    // The stored velocity is copied, not the one GetParam scales by the dynamics; otherwise the
    // mark in force at the target would be applied on top of the one at the source.
    pCopy->SetVelocityUndoable(pTransaction, m_nVelocity);
    pCopy->SetHeadKindUndoable(pTransaction, m_nHeadKind);
    // The written accidental is set first: it is what remains when the test below ends the paste
    // with the written pitch kept.
    if (m_nAccidental != ACCIDENTAL_NONE)
        pCopy->SetAccidentalUndoable(pTransaction, m_nAccidental);
    if (pOptions == nullptr || pOptions[kPasteOptionAtBarline] != 0 || pOptions[kPasteOptionClefs] != 0)
        return;
    // The copy keeps the sound of the source in the target's clef and key.
    pCopy->m_nDiatonicStep = RefreshDiatonicStep();
    pCopy->m_nAlteration = RefreshAlteration();
    if (pCopy->GetClefForStaff(PitchWordStaff(pCopy->m_nPitchWord)) != nullptr) {
        // The sound is rebuilt from the source's refreshed step and alteration, with the ottava
        // shift of the target chord, in octaves, rather than that of the source. E flat above
        // middle C is step 37 with alteration -1: 4 - 1 + 12 * 5 = 63, or 75 under a target shift
        // of 1. A negative step, as when no measure is known, counts as 0.
        const int step = std::max(0, m_nDiatonicStep);
        pCopy->SetSoundingPitch(kEditStepSemitones[step % 7] + m_nAlteration + 12 * (step / 7)
                                    + 12 * pTarget->GetOttavaShift(),
                                pTransaction);
    } else {
        pCopy->SetSoundingPitch(int(word & 0xFFD0FFFF), pTransaction);
    }
}

// ------------------------------------------------------------------- drag

void CNoteChunk::DragTo(CDrawnItem* pItem, int, int y, CTransaction* pTransaction)
{
    if (pItem == nullptr || pItem->handleKind != HANDLE_MOVE_PITCH)
        return;
    // Handle heights are pitch words times 256, as AddHitItems sets them, so the shift gives back
    // the word with its staff bits and drops the fraction of a step: 0x8800480 becomes 0x88004.
    const DWORD word = DWORD(y) >> 8;
    // Kept because the undoable setter overwrites the member, while the stem update and the
    // preview test still need the former word.
    const DWORD old = m_nPitchWord;
    if (IsPendingSelected()) {
        // The whole selection moves by the steps and staves the head moved.
        const auto order = [](DWORD nStaff) {
            // Ranks the staves from bottom to top. Any staff bits other than below or own rank as
            // above.
            return nStaff == PITCH_WORD_STAFF_BELOW ? 0 : nStaff == PITCH_WORD_OWN_STAFF ? 1 : 2;
        };
        const int steps = int(PitchWordPosition(word)) - int(PitchWordPosition(old));
        // The sign is the reverse of the ranking: 1 means towards the staff below, -1 towards the
        // staff above. A jump across two staves still gives a shift of one.
        const int shift = order(PitchWordStaff(word)) < order(PitchWordStaff(old))   ? 1
                          : order(PitchWordStaff(word)) > order(PitchWordStaff(old)) ? -1
                                                                                     : 0;
        const CMeasure* pMeasure = GetMeasure();
        const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
        if (pStaff == nullptr)
            return;
        // Each event of this staff is handed the same steps and shift. Selected notes on other
        // staves are not reached from here, and this path ends without a preview.
        for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
            const CMeasure* pStaffMeasure = pStaff->GetMeasure(i);
            if (pStaffMeasure == nullptr)
                continue;
            for (CVerticalEventChunk* pEvent = pStaffMeasure->FindNextEvent(nullptr); pEvent != nullptr;
                 pEvent = pStaffMeasure->FindNextEvent(pEvent))
                pEvent->TransposeSelectedUndoable(pTransaction, steps, shift);
        }
        return;
    }
    // Passing false moves the whole tie chain, so tied notes stay at one pitch.
    SetPitchWordUndoable(pTransaction, word, false);
    if (auto* pChord = dynamic_cast<CStemChunk*>(m_pStem)) {
        pChord->UpdateStemForPitch(pTransaction, old, word);
        pChord->RefitSlursUndoable(pTransaction);
    }
    // A drag that ends within the same step leaves the word as it was and stays silent.
    if (m_nPitchWord != old)
        PlayPreview();
}

// ---------------------------------------------------------------- palette

bool CNoteChunk::MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption)
{
    const bool bAccidental = pEntry != nullptr && (pEntry->entryFlags & int(NOTE_ACCIDENTAL_ITEM)) != 0;
    // This option asks for accidental signs only and decides alone, before mode and tool are
    // looked at.
    if ((nOption & 0x1) != 0)
        return bAccidental;
    if ((nMode & kModeInsert) != 0) {
        if (IsAccidentalTool(nTool))
            return true;
        // A tool not listed here is not refused yet; it falls through to the remove and general
        // tests below, as the mode bits can be combined.
        switch (nTool) {
        case ID_TOOL_TIE:
            return CanTie();
        case ID_TOOL_GLISSANDO:
            return m_pGlissOut == nullptr && GetGlissTarget() != nullptr;
        case ID_TOOL_ARPEGGIO:
            return m_pStem != nullptr && m_pStem->GetVerticalEvent() != nullptr
                   && m_pStem->GetVerticalEvent()->GetArpeggio() == nullptr;
        default:
            break;
        }
    }
    if ((nMode & kModeRemove) != 0) {
        if (nTool == 0)
            return bAccidental;
        // Accepted whether or not the note carries a sign, unlike the tie and glissando tools,
        // which need something to remove.
        if (nTool == ID_TOOL_CLUSTER || IsAccidentalTool(nTool))
            return true;
        if (nTool == ID_TOOL_TIE)
            return m_pTieOut != nullptr;
        if (nTool == ID_TOOL_GLISSANDO)
            return m_pGlissOut != nullptr;
    }
    // What is left matches in the "all" mode, or when insert and select are both set and no tool
    // is chosen.
    return (nMode & kModeAll) != 0 || ((nMode & kModeInsert) != 0 && (nMode & kModeSelect) != 0 && nTool == 0);
}

int CNoteChunk::GetToolId(CDrawnItem* pItem)
{
    if (IsAccidentalItem(pItem)) {
        // The parenthesis bit is dropped first, so a sharp in parentheses, 0x84, still answers
        // with the sharp tool. A byte that matches no sign gets the chord's answer instead.
        switch (m_nAccidental & ~ACCIDENTAL_PARENTHESIS) {
        case ACCIDENTAL_NATURAL:
            return ID_TOOL_NATURAL;
        case ACCIDENTAL_FLAT:
            return ID_TOOL_FLAT;
        case ACCIDENTAL_DOUBLE_FLAT:
            return ID_TOOL_DOUBLE_FLAT;
        case ACCIDENTAL_SHARP:
            return ID_TOOL_SHARP;
        case ACCIDENTAL_DOUBLE_SHARP:
            return ID_TOOL_DOUBLE_SHARP;
        default:
            break;
        }
    }
    return m_pStem != nullptr ? m_pStem->GetToolId(pItem) : 0;
}

int CNoteChunk::GetSecondaryToolId1(CDrawnItem* pItem)
{
    // The parenthesis is reported separately from the sign. An accidental without one falls back
    // to the chord's answer, whereas the second and third secondary tools give 0 for any
    // accidental item.
    if (IsAccidentalItem(pItem) && (m_nAccidental & ACCIDENTAL_PARENTHESIS) != 0)
        return ID_TOOL_PARENTHESIS;
    return m_pStem != nullptr ? m_pStem->GetSecondaryToolId1(pItem) : 0;
}

int CNoteChunk::GetSecondaryToolId2(CDrawnItem* pItem)
{
    return IsAccidentalItem(pItem) || m_pStem == nullptr ? 0 : m_pStem->GetSecondaryToolId2(pItem);
}

int CNoteChunk::GetSecondaryToolId3(CDrawnItem* pItem)
{
    return IsAccidentalItem(pItem) || m_pStem == nullptr ? 0 : m_pStem->GetSecondaryToolId3(pItem);
}

int CNoteChunk::GetSecondaryToolId4(CDrawnItem* pItem)
{
    if (IsAccidentalItem(pItem) || m_nHeadKind < 0 || m_nHeadKind >= kPaletteHeadKinds)
        return 0;
    // The head tools must have consecutive ids in the order of the head kinds: the cross, kind 5,
    // answers with the normal head's id plus 5. Kinds past the palette return 0 above.
    return ID_TOOL_HEAD_NORMAL + m_nHeadKind;
}

// ------------------------------------------------------- place and draw

int CNoteChunk::LedgerLineLength(int nStaffSpace, int nHeadClass)
{
    // Multiplying before dividing keeps the precision of small spaces: a space of 16 gives 12 for
    // a grace head, 28 for a whole note and 24 otherwise.
    switch (nHeadClass) {
    case 1:
        return nStaffSpace * 3 / 4;
    case 2:
        return nStaffSpace * 7 / 4;
    default:
        return nStaffSpace * 6 / 4;
    }
}

void CNoteChunk::PlaceHead(CGraphicEntryPool* pPool, int nStaffSpace, int x, std::vector<int>* pIndices)
{
    // A head is 9/8 of a space wide and a grace head half that: 18 and 9 for a space of 16. The
    // accidental's box and columns below use the same width, so they shrink with a grace note.
    const int width = IsGrace() ? nStaffSpace * 9 / 16 : nStaffSpace * 9 / 8;
    // Heights are in 1/256 of a staff step. The head's box reaches one step up and down, the
    // accidental's three.
    const int y = int(m_nPitchWord * 256);
    const int head = TakeGraphicEntry(pPool);
    if (head < 0)
        return;
    // The stem's x is the anchor on either side; only the box changes sides, ending at the stem or
    // starting from it.
    if (IsLeftOfStem())
        (*pPool)[head].Set(this, x - width, y - 256, x, y + 256, x);
    else
        (*pPool)[head].Set(this, x, y - 256, x + width, y + 256, x);
    // The head goes in before its sign; Draw takes the first drawn item as the head.
    pIndices->push_back(head);
    if (m_nAccidental == ACCIDENTAL_NONE)
        return;
    // The signs stand in columns from the event's x on; the chord placed its
    // stem at the placement's origin plus the stem's x.
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    const auto* pChord = dynamic_cast<const CStemChunk*>(m_pStem);
    const int origin = pChord != nullptr && pEvent != nullptr ? x - pChord->GetStemX(nStaffSpace) : 0;
    // Columns count in quarter head widths from the event's x to the sign's right edge. With a
    // width of 18, column -4 puts that edge 18 units left of the event and column -6 puts it 27
    // left.
    const int right = origin + (pEvent != nullptr ? pEvent->GetX() : 0) + width * m_nAccidentalColumn / 4;
    const int sign = TakeGraphicEntry(pPool);
    // When the pool has no entry left for the sign, the head already placed stays.
    if (sign < 0)
        return;
    (*pPool)[sign].Set(this, right - width, y - 768, right, y + 768, right);
    (*pPool)[sign].entryFlags |= int(NOTE_ACCIDENTAL_ITEM);
    pIndices->push_back(sign);
}

void CNoteChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    // The head's entry draws the accidental as well, so the sign's own entry is skipped; otherwise
    // the sign would be drawn twice.
    if (pContext == nullptr || (pEntry != nullptr && (pEntry->entryFlags & int(NOTE_ACCIDENTAL_ITEM)) != 0))
        return;
    const ChunkGraphicEntry* pHead = GetFirstDrawnItem();
    if (pHead == nullptr)
        return;
    UINT flags = UINT(nFlags);
    if (IsPendingSelected())
        flags |= DRAW_SELECTED;
    if (IsHidden())
        flags |= DRAW_HIDDEN;
    // Paired with the PopColor at the end, so no path between the two may return early.
    pContext->PushStateColor(flags, GetVoice(), 0);
    const int x = pHead->anchor;
    // The head's x stands in when no accidental entry was placed, for instance because the pool
    // ran out.
    int accidentalX = x;
    for (int index : m_drawnItems) {
        const ChunkGraphicEntry& item = (*m_pDrawnItemPool)[index];
        if ((item.entryFlags & int(NOTE_ACCIDENTAL_ITEM)) != 0)
            accidentalX = item.anchor;
    }
    const int word = int(m_nPitchWord);
    // Grace heads are drawn without regard to duration or head kind; only the last branch passes
    // the kind on.
    if (IsGrace()) {
        pContext->DrawGraceHead(x, word, IsLeftOfStem());
        if (m_nAccidental != ACCIDENTAL_NONE)
            pContext->DrawGraceAccidental(accidentalX, word, m_nAccidental);
    } else if (GetStemDurationCode() == kLongaCode) {
        pContext->DrawLongaHead(x, word, IsLeftOfStem(), m_pStem->IsStemDown());
        if (m_nAccidental != ACCIDENTAL_NONE)
            pContext->DrawAccidental(accidentalX, word, m_nAccidental);
    } else {
        pContext->DrawNoteHead(x, GetStemDurationCode(), word, IsLeftOfStem(), m_nHeadKind);
        if (m_nAccidental != ACCIDENTAL_NONE)
            pContext->DrawAccidental(accidentalX, word, m_nAccidental);
    }
    pContext->PopColor(1);
}

void CNoteChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    // Only the head offers a handle to drag; the accidental's entry adds none.
    if (pPool == nullptr || pEntry == nullptr || (pEntry->entryFlags & int(NOTE_ACCIDENTAL_ITEM)) != 0)
        return;
    const int index = TakeHandle(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(pEntry->left + (pEntry->right - pEntry->left) / 2, m_nPitchWord * 256, 0, this,
                        HANDLE_MOVE_PITCH);
    (*pPool)[index].flags |= 0x1;
    pIndices->push_back(index);
}

// ------------------------------------------------------------ recognition

bool CNoteChunk::MatchRecognizedPoint(const RecognizedMark& mark, int nSide, int* pDistance) const
{
    if (!m_recogRect.IsPresent())
        return false;
    // Wide integers keep the products and squares below from overflowing with large image
    // coordinates.
    const long long left = m_recogRect.left;
    const long long right = m_recogRect.right;
    const long long top = m_recogRect.top;
    const long long bottom = m_recogRect.bottom;
    const long long w = right - left;
    const long long h = bottom - top;
    const long long px = nSide == 1 ? mark.x1 : mark.x2;
    const long long py = nSide == 1 ? mark.y1 : mark.y2;
    // Side 1 limits how far left of the head the point may lie, side 0 how far right, three head
    // widths in both cases. For a head from 100 to 120, side 1 needs x of at least 40 and side 0
    // at most 180. The opposite direction is bounded only by the distance test below.
    if ((nSide == 1 && px < left - 3 * w) || (nSide == 0 && px > right + 3 * w))
        return false;
    // The side the mark opens to may reach further from the head.
    if (mark.direction == 1) {
        // With top 200 and bottom 216, a downward mark may lie from 192 to 235; for any other
        // direction the window is 181 to 224.
        if (py < top - h / 2 || py > bottom + h * 6 / 5)
            return false;
    } else if (py < top - h * 6 / 5 || py > bottom + h / 2) {
        return false;
    }
    const long long cx = left + w / 2;
    const long long cy = top + h / 2;
    long long dy = py - cy;
    // Height is counted double on the side with the longer reach, so its extra room does not make
    // a far point win over a nearer one as easily.
    if ((mark.direction == 1 && py > cy) || (mark.direction != 1 && py < cy))
        dy *= 2;
    const long long distance = dy * dy + (px - cx) * (px - cx);
    // The limit is five head diagonals, compared as squares: a head of 20 by 16 needs a distance
    // below 25 * 656 = 16400, about 128 pixels. A rectangle of zero size never matches, since no
    // distance is below 0.
    if (distance >= 25 * (w * w + h * h))
        return false;
    // Written only on a match, so a caller's value survives a refusal. Since height may be
    // doubled, it is a weighted distance for ranking, and it is capped at the largest int.
    if (pDistance != nullptr)
        *pDistance = int(std::min<long long>(distance, 0x7FFFFFFF));
    return true;
}

} // namespace qv
