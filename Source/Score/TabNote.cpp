/*
 * Implements one fret number on a tablature string: its record, pitch, editing, dragging,
 * deletion, voice change, pasting and drawing. The string and fret define the note; inside a
 * measure its pitch is worked out from them and the staff's tuning, while the recorded pitch
 * serves a note outside one. Edits go through undoable parameter changes or through the chord,
 * which refreshes its layout. PlaceFret makes the box that Draw needs, and AddHitItems the handle
 * that DragTo answers to.
 */
#include "Score/TabNote.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Measure.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Stem.h"
#include "Score/Operations/OpNote.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/TabStem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

// The first version that stores a tablature note's velocity and pitch.
constexpr int kVelocityVersion = 579;
// Cells of the spanner row a note keeps (tablature notes leave them empty).
constexpr int kTabNoteSpannerCells = 4;
// The frets a string reaches when a pitch looks for one.
constexpr int kMaxPlayableFret = 24;
// The note-value tools, from the double whole to the 128th and the grace note.
// Where a note converted from tablature stands until its pitch is set.
constexpr DWORD kNewNoteWord = 0x88000;
// How far the edit frame stands off the fret number, in pitch positions.
constexpr int kEditFrameMargin = 170;

} // namespace

// Serves as a loop bound and string limit, so a missing measure has 0 strings and a line count
// above kMaxTabStrings is cut to it.
int TabStringCount(const CMeasure* pMeasure)
{
    return pMeasure != nullptr ? std::clamp(pMeasure->GetLineCount(), 0, kMaxTabStrings) : 0;
}

UINT TablatureDrawFlags(const CChunk* pChunk, int nFlags)
{
    UINT flags = UINT(nFlags);
    if (pChunk->IsPendingSelected())
        flags |= DRAW_SELECTED;
    if (pChunk->IsHidden())
        flags |= DRAW_HIDDEN;
    return flags;
}

CTabulatureNoteChunk::CTabulatureNoteChunk(DWORD nId)
    : CNoteBaseChunk(TAG_TAB_NOTE, nId)
{
}

// ------------------------------------------------------------------ record

void CTabulatureNoteChunk::PrepareLinkIds()
{
    CChunk::PrepareLinkIds();
    // Read stores the stem id straight into the first cell of this row, so the cell must exist by
    // then.
    m_linkIds[kLinkRowStem].assign(1, 0);
    m_linkIds[kLinkRowSpanners].assign(kTabNoteSpannerCells, 0);
}

void CTabulatureNoteChunk::Read(CRozReader* pReader)
{
    CNoteBaseChunk::Read(pReader);
    pReader->ReadRaw(&m_linkIds[kLinkRowStem][0], 4);
    BYTE string = 0;
    BYTE fret = 0;
    pReader->ReadRaw(&string, 1);
    pReader->ReadRaw(&fret, 1);
    m_nString = string;
    m_nFret = fret;
    // Older records end after the fret, and reading on would consume bytes that belong to what
    // follows. Velocity and pitch then keep the values the note already had. The order of fields
    // must stay that of WriteBody.
    if (pReader->GetVersion() >= kVelocityVersion) {
        BYTE velocity = 0;
        signed char pitch = 0;
        pReader->ReadRaw(&velocity, 1);
        pReader->ReadRaw(&pitch, 1);
        m_nVelocity = velocity;
        m_nSoundingPitch = pitch;
    }
}

void CTabulatureNoteChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CNoteBaseChunk::WriteBody(pWriter, bSelectionOnly);
    // A note outside a measure keeps the pitch it was read with.
    if (GetMeasure() != nullptr)
        RefreshSoundingPitch();
    const DWORD stemId = m_pStem != nullptr ? m_pStem->GetId() : 0;
    const BYTE string = BYTE(m_nString);
    const BYTE fret = BYTE(m_nFret);
    const BYTE velocity = BYTE(m_nVelocity);
    // The pitch has one signed byte. The clamp stores 130 as 127, where a plain cast would turn it
    // into -126.
    const auto pitch = static_cast<signed char>(std::clamp(m_nSoundingPitch, -128, 127));
    pWriter->WriteRaw(&stemId, 4);
    pWriter->WriteRaw(&string, 1);
    pWriter->WriteRaw(&fret, 1);
    pWriter->WriteRaw(&velocity, 1);
    pWriter->WriteRaw(&pitch, 1);
}

void CTabulatureNoteChunk::Link(CScoreObject*)
{
}

// True means the note has deleted itself, so the caller must not use the pointer again. A note
// with a chord is kept.
bool CTabulatureNoteChunk::DropIfIncomplete(CTransaction*)
{
    if (m_pStem != nullptr)
        return false;
    delete this;
    return true;
}

// -------------------------------------------------------------- parameters

CTabulatureStemChunk* CTabulatureNoteChunk::GetTabStem() const
{
    return dynamic_cast<CTabulatureStemChunk*>(m_pStem);
}

int CTabulatureNoteChunk::GetParam(int nIndex) const
{
    switch (nIndex) {
    case PARAM_FRET:
        return m_nFret;
    case PARAM_STRING:
        return m_nString;
    default:
        return CNoteBaseChunk::GetParam(nIndex);
    }
}

// Writes at once, without undo or a range check, so the range is up to the caller. Base class
// parameters make the chord refresh its layout too.
void CTabulatureNoteChunk::SetParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case PARAM_FRET:
        m_nFret = nValue;
        break;
    case PARAM_STRING:
        m_nString = nValue;
        break;
    default:
        CNoteBaseChunk::SetParam(nIndex, nValue);
        break;
    }
    // The MIDI note re-reads the note once the MIDI model keeps peers.
    if (CTabulatureStemChunk* pStem = GetTabStem())
        pStem->RefreshLayout();
}

int CTabulatureNoteChunk::GetSoundingPitch(bool) const
{
    // Inside a measure the pitch is computed on each call, so a change of string, fret or tuning
    // shows at once. The argument has no effect.
    const CMeasure* pMeasure = GetMeasure();
    return pMeasure != nullptr ? pMeasure->GetLinePitchPos(m_nString, m_nFret) : m_nSoundingPitch;
}

DWORD CTabulatureNoteChunk::GetStringPitchWord() const
{
    const CMeasure* pMeasure = GetMeasure();
    const int lowest = pMeasure != nullptr ? pMeasure->GetLowestLinePos() : CMeasure::kDefaultLowestLinePos;
    // Strings lie two staff positions apart, counted from the lowest line: string 0 is on it,
    // string 3 six positions away. The mask keeps a negative position from spilling into the flag
    // bits.
    return PITCH_WORD_OWN_STAFF | ((DWORD(lowest) + 2 * DWORD(m_nString)) & PITCH_WORD_POSITION_MASK);
}

void CTabulatureNoteChunk::SetSoundingPitch(int nPitch, CTransaction* pTransaction)
{
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    // The own string first, then every string from the lowest.
    std::vector<int> strings{m_nString};
    for (int string = 0; string < TabStringCount(pMeasure); ++string) {
        if (string != m_nString)
            strings.push_back(string);
    }
    for (int string : strings) {
        // The fret is the distance from the open string. For pitch 50, an own string tuned to 45
        // gives fret 5; one tuned to 55 gives -5, and the search goes on from the lowest string.
        // If none fits, string and fret stay as they are.
        const int fret = nPitch - pMeasure->GetLinePitchPos(string, 0);
        if (fret >= 0 && fret <= kMaxPlayableFret) {
            SetParamUndoable(pTransaction, PARAM_STRING, string);
            SetParamUndoable(pTransaction, PARAM_FRET, fret);
            break;
        }
    }
    // The chord is rearranged even when no fret was found. This can delete notes beyond the
    // staff's strings, so a caller that still needs the note must look it up again, as
    // CNoteChunk::PasteConverted does by id.
    if (CTabulatureStemChunk* pStem = GetTabStem())
        pStem->RearrangeEventUndoable(pTransaction);
}

// ----------------------------------------------------------------- editing

void CTabulatureNoteChunk::TypeFretDigitUndoable(CTransaction* pTransaction, int nDigit)
{
    // A new number starts from the digit alone; otherwise the digit is appended, so 1 followed by
    // 2 gives 12. The remainder keeps the result within 0 to kMaxTabFret.
    const int fret = m_nEditState == EDIT_NEW_NUMBER ? nDigit : (nDigit + m_nFret * 10) % (kMaxTabFret + 1);
    if (pTransaction != nullptr)
        pTransaction->Begin(0);
    SetParamUndoable(pTransaction, PARAM_FRET, fret);
    if (pTransaction != nullptr)
        pTransaction->End();
}

void CTabulatureNoteChunk::EraseFretDigitUndoable(CTransaction* pTransaction)
{
    if (pTransaction != nullptr)
        pTransaction->Begin(0);
    // Whole division drops the last digit: 12 becomes 1, then 0. The note itself stays.
    SetParamUndoable(pTransaction, PARAM_FRET, m_nFret / 10);
    if (pTransaction != nullptr)
        pTransaction->End();
}

// ---------------------------------------------------- place, drag, palette

void CTabulatureNoteChunk::PlaceFret(CGraphicEntryPool* pPool, int nStaffSpace, int x, std::vector<int>* pIndices)
{
    const int half = nStaffSpace * 9 / 8 * 3 / 4;
    // One staff position is 256 units. The box reaches one position to either side and strings are
    // two apart, so boxes of neighbouring strings meet without overlapping.
    const int y = int(GetStringPitchWord() * 256);
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, x - half, y - 256, x + half, y + 256, x);
    pIndices->push_back(index);
}

void CTabulatureNoteChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if (pPool == nullptr || pEntry == nullptr)
        return;
    const int index = TakeHandle(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(pEntry->left + (pEntry->right - pEntry->left) / 2, GetStringPitchWord() * 256, 0, this,
                        HANDLE_MOVE_PITCH);
    (*pPool)[index].flags |= 0x1;
    pIndices->push_back(index);
}

void CTabulatureNoteChunk::DragTo(CDrawnItem* pItem, int, int y, CTransaction* pTransaction)
{
    const CMeasure* pMeasure = GetMeasure();
    if (pItem == nullptr || pItem->handleKind != HANDLE_MOVE_PITCH || pMeasure == nullptr)
        return;
    // Staff positions in 16 bits, as the pitch words hold them.
    const auto base = static_cast<short>(WORD(DWORD(pMeasure->GetLowestLinePos()) + 2 * DWORD(m_nString)));
    const auto moved = static_cast<short>(base - static_cast<short>(y / 256));
    int target = 0;
    if (moved < -1) {
        if (m_nString >= TabStringCount(pMeasure) - 1)
            return;
        target = m_nString + 1;
    } else if (moved >= 2) {
        if (m_nString < 1)
            return;
        target = m_nString - 1;
    } else {
        return;
    }
    // The note keeps its sound on the new string.
    const int fret = GetSoundingPitch(false) - pMeasure->GetLinePitchPos(target, 0);
    // The string changes only if the same pitch lies within its frets. Fret 7 on a string tuned to
    // 40 sounds 47 and becomes fret 2 on one tuned to 45.
    if (fret < 0 || fret > kMaxTabFret)
        return;
    CTabulatureStemChunk* pStem = GetTabStem();
    // A note already on the target string trades places with this one. Both frets are checked
    // before either note is written, so a refused trade leaves the chord unchanged.
    CTabulatureNoteChunk* pOther = pStem != nullptr ? pStem->FindNoteOnString(target) : nullptr;
    if (pOther != nullptr && pOther != this) {
        const int otherFret = pOther->GetSoundingPitch(false) - pMeasure->GetLinePitchPos(m_nString, 0);
        if (otherFret < 0 || otherFret > kMaxTabFret)
            return;
        pOther->SetParamUndoable(pTransaction, PARAM_STRING, m_nString);
        pOther->SetParamUndoable(pTransaction, PARAM_FRET, otherFret);
    }
    SetParamUndoable(pTransaction, PARAM_STRING, target);
    SetParamUndoable(pTransaction, PARAM_FRET, fret);
}

// The mode is a set of bits, so several tests can apply. Inserting takes the note tools, removing
// also takes tool 0, and inserting combined with selecting accepts tool 0 as well.
bool CTabulatureNoteChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int)
{
    const bool bNoteTool = nTool >= ID_TOOL_NOTE_BREVE && nTool <= ID_TOOL_CLUSTER;
    if ((nMode & kModeInsert) != 0 && bNoteTool)
        return true;
    if ((nMode & kModeRemove) != 0 && (nTool == 0 || bNoteTool))
        return true;
    return (nMode & 0x400) != 0 || ((nMode & kModeInsert) != 0 && (nMode & kModeSelect) != 0 && nTool == 0);
}

// ----------------------------------------------------------------- delete

bool CTabulatureNoteChunk::DeleteUndoable(CTransaction* pTransaction)
{
    // Without a drawn item the rule for the last note of a chord does not apply, so the branch
    // that deletes chord or event is not taken.
    return DeleteUndoable(pTransaction, nullptr);
}

bool CTabulatureNoteChunk::DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem)
{
    if (pTransaction == nullptr) {
        DetachAndDestroy();
        return true;
    }
    pTransaction->Begin(IDS_UNDO_DELETE_NOTEHEAD);
    bool bDone = true;
    CTabulatureStemChunk* pStem = GetTabStem();
    CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    // Only a deletion aimed at this note's own drawn item takes the chord along. If that chord is
    // alone in its event, the event goes instead, so no empty one is left.
    if (pItem != nullptr && pItem->chunk == this && pStem != nullptr && pStem->GetNotes().size() == 1) {
        // The last note takes its chord along, or the event it fills alone.
        if (pEvent != nullptr && pEvent->CountVoiceChunks() == 1)
            bDone = pEvent->DeleteUndoable(pTransaction);
        else
            bDone = pStem->DeleteUndoable(pTransaction);
    } else if (pTransaction->HasHistory()) {
        // Undo creates the note afresh; these atoms' inverses give it back
        // its string, fret and velocity.
        SetParamUndoable(pTransaction, PARAM_STRING, 0);
        SetParamUndoable(pTransaction, PARAM_FRET, 0);
        SetVelocityUndoable(pTransaction, kDefaultVelocity);
        // Must come after the three changes above: undo runs backwards, so the note exists again
        // before its velocity, fret and string are restored.
        bDone = pTransaction->Execute(new COpNoteDel(this));
    } else {
        DetachAndDestroy();
    }
    pTransaction->End();
    return bDone;
}

// ------------------------------------------------------------------ voice

void CTabulatureNoteChunk::SetVoiceUndoable(CTransaction* pTransaction, int nVoice)
{
    CTabulatureStemChunk* pStem = GetTabStem();
    CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    // Folds any number onto the two tablature voices: 2 gives 0, while 3 and -1 give 1.
    const int voice = ((nVoice % 2) + 2) % 2;
    if (pEvent == nullptr || pTransaction == nullptr || voice == pStem->GetVoice())
        return;
    CDurationChunk* pChunk = pEvent->GetVoiceChunk(voice);
    auto* pTarget = dynamic_cast<CTabulatureStemChunk*>(pChunk);
    // The other voice holds something that is not a tablature chord. The note cannot join it, so
    // nothing changes.
    if (pChunk != nullptr && pTarget == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_CHANGE_VOICE);
    if (pTarget == nullptr) {
        // A lone note takes its whole chord to the free voice. This path returns early and so
        // needs its own End.
        if (pStem->GetNotes().size() == 1) {
            pStem->SetVoiceUndoable(pTransaction, voice);
            pTransaction->End();
            return;
        }
        pTarget = pTransaction->InsertTabStem(pEvent, voice, pStem->GetDurationCode());
        if (pTarget != nullptr)
            pTarget->SetDotsUndoable(pTransaction, pStem->GetDots(), false);
    }
    if (pTarget != nullptr) {
        ChangeStemUndoable(pTransaction, pTarget);
        // The chord is empty when its lone note joined a chord already standing in the other
        // voice.
        if (pStem->GetNotes().empty())
            pStem->DeleteUndoable(pTransaction);
    }
    pTransaction->End();
}

// ------------------------------------------------------------------ paste

void CTabulatureNoteChunk::PasteInto(CTabulatureStemChunk* pTarget, CTransaction* pTransaction,
                                     CPasteAssociationsMap* pMap)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    CTabulatureNoteChunk* pCopy = pTransaction->InsertTabNote(pTarget, m_nString);
    if (pCopy == nullptr)
        return;
    if (pMap != nullptr)
        pMap->Associate(GetId(), pCopy);
    // The fret is copied, not the pitch, so on a staff with another tuning the note keeps its
    // fingering and sounds differently.
    pCopy->SetParamUndoable(pTransaction, PARAM_FRET, m_nFret);
}

void CTabulatureNoteChunk::PasteConverted(CStemChunk* pTarget, CTransaction* pTransaction,
                                          CPasteAssociationsMap* pMap)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    // The sound is read from the source note. The copy is inserted at a fixed place and gets its
    // real position from SetSoundingPitch at the end.
    const int pitch = GetSoundingPitch(false);
    CNoteChunk* pCopy = pTransaction->InsertNote(pTarget, kNewNoteWord);
    if (pCopy == nullptr)
        return;
    if (pMap != nullptr)
        pMap->Associate(GetId(), pCopy);
    pCopy->SetSoundingPitch(pitch, pTransaction);
}

// ---------------------------------------------------------------- drawing

void CTabulatureNoteChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry*, int nFlags, int)
{
    const ChunkGraphicEntry* pItem = GetFirstDrawnItem();
    if (pContext == nullptr || pItem == nullptr)
        return;
    if (m_nEditState != EDIT_NONE)
        pContext->DrawTabMark(pItem->left, pItem->bottom - kEditFrameMargin, pItem->right,
                              pItem->top + kEditFrameMargin);
    // Needs the matching PopColor below, or this colour would carry over to whatever is drawn
    // next.
    pContext->PushStateColor(TablatureDrawFlags(this, nFlags), GetVoice(), 0);
    pContext->DrawTabFret(pItem->anchor, int(GetStringPitchWord()), m_nFret);
    pContext->PopColor(1);
}

int CTabulatureNoteChunk::GetToolId(CDrawnItem*)
{
    return 0;
}

} // namespace qv
