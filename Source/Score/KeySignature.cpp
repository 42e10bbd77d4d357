/*
 * Keeps a key signature tied to the measures it governs and to its neighbours along the staff, and
 * derives from them what is shown. The first governed measure is the owner, so the order of that
 * list matters: loading appends and sorts once afterwards, while attaching sorts only when a
 * measure arrives out of order. Width and naturals depend on the previous key, so the chain must
 * be linked before placing. Edits check count and kind first; values read from a file are checked
 * later, when a damaged key destroys itself and the staff relinks.
 */
#include "Score/KeySignature.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/OpKeySignature.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"

#include <algorithm>
#include <unordered_set>

namespace qv {

namespace {
// Diatonic steps (C 0 .. B 6) in the order the accidentals are written.
constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
// The sharps' order reversed. A key of n accidentals uses the first n, so two flats give steps 6
// and 2, B and E.
constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};
constexpr int kLineStart = 0x1;

} // namespace

bool CKeySignatureChunk::IsValidKey(int nCount, int nKind)
{
    return nCount >= 0 && nCount <= kMaxAccidentals && (nKind == KIND_NONE || nKind == KIND_FLATS || nKind == KIND_SHARPS);
}

CKeySignatureChunk::CKeySignatureChunk(DWORD nId)
    : CChunk(TAG_KEY_SIGNATURE, nId)
{
}

CKeySignatureChunk::~CKeySignatureChunk()
{
    if (m_pPrevious != nullptr && m_pPrevious->m_pNext == this)
        m_pPrevious->m_pNext = nullptr;
    if (m_pNext != nullptr && m_pNext->m_pPrevious == this)
        m_pNext->m_pPrevious = nullptr;
    std::vector<CMeasure*> measures;
    // The list is emptied first, so the loop runs over a vector that no call back into this object
    // can alter.
    measures.swap(m_governedMeasures);
    for (CMeasure* pMeasure : measures) {
        if (pMeasure->GetKeySignature() == this)
            pMeasure->SetKeySignaturePointer(nullptr);
    }
}

void CKeySignatureChunk::SetNext(CKeySignatureChunk* pNext)
{
    if (pNext == this)
        return;
    // Up to four keys are touched. With A linked to B and C to D, A.SetNext(D) clears B's previous
    // link, then C's next link, and joins A and D.
    if (m_pNext != nullptr && m_pNext->m_pPrevious == this)
        m_pNext->m_pPrevious = nullptr;
    m_pNext = pNext;
    if (pNext == nullptr)
        return;
    if (pNext->m_pPrevious != nullptr && pNext->m_pPrevious->m_pNext == pNext)
        pNext->m_pPrevious->m_pNext = nullptr;
    pNext->m_pPrevious = this;
}

void CKeySignatureChunk::SetPrevious(CKeySignatureChunk* pPrevious)
{
    if (pPrevious == this)
        return;
    if (m_pPrevious != nullptr && m_pPrevious->m_pNext == this)
        m_pPrevious->m_pNext = nullptr;
    m_pPrevious = pPrevious;
    if (pPrevious == nullptr)
        return;
    if (pPrevious->m_pNext != nullptr && pPrevious->m_pNext->m_pPrevious == pPrevious)
        pPrevious->m_pNext->m_pPrevious = nullptr;
    pPrevious->m_pNext = this;
}

void CKeySignatureChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    BYTE courtesy = 0;
    BYTE hidden = 0;
    pReader->ReadRaw(&m_nKind, 1);
    pReader->ReadRaw(&m_nCount, 1);
    pReader->ReadRaw(&courtesy, 1);
    pReader->ReadRaw(&hidden, 1);
    m_bShowCourtesy = courtesy != 0;
    m_bHidden = hidden != 0;
    BYTE mode = 0;
    // A record without a mode ends here; the byte then stays 0 and the mode unnamed.
    if (pReader->InRecord())
        pReader->ReadRaw(&mode, 1);
    SetMode(mode);
}

void CKeySignatureChunk::WriteBody(CRozWriter* pWriter, bool)
{
    const BYTE courtesy = m_bShowCourtesy ? 1 : 0;
    const BYTE hidden = m_bHidden ? 1 : 0;
    pWriter->WriteRaw(&m_nKind, 1);
    pWriter->WriteRaw(&m_nCount, 1);
    pWriter->WriteRaw(&courtesy, 1);
    pWriter->WriteRaw(&hidden, 1);
    // An unnamed mode leaves the byte out, which Read recognises by the end of the record; a field
    // added after it would make that test ambiguous.
    if (m_nMode != MODE_UNNAMED) {
        const BYTE mode = BYTE(m_nMode);
        pWriter->WriteRaw(&mode, 1);
    }
}

void CKeySignatureChunk::AfterLoad()
{
    // AddGovernedMeasure does not sort, and the front of the list decides the owner.
    SortGovernedMeasures();
}

bool CKeySignatureChunk::DropIfIncomplete(CTransaction*)
{
    if (IsValidKey(m_nCount, m_nKind))
        return false;
    LOG(WARNING) << "Key signature " << m_nId << " of " << int(m_nCount) << " accidentals of kind " << int(m_nKind)
                 << " dropped as damaged";
    // The staff is fetched before the delete because it is reached through this key's own list.
    // The relink comes after, so that the chain is rebuilt without this key.
    CMeasure* pOwner = GetOwner();
    CStaff* pStaff = pOwner != nullptr ? pOwner->GetStaff() : nullptr;
    delete this;
    if (pStaff != nullptr)
        pStaff->RelinkKeySignatures();
    return true;
}

bool CKeySignatureChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    const bool bKeyTool = nTool >= ID_TOOL_KEY_C_MAJOR && nTool <= ID_TOOL_KEY_7_FLATS;
    // Mode 0x10 needs a key tool, 0x40 also accepts none, and either bit of 0x100100 matches with
    // any tool. 0x10 together with 0x10000 matches when no tool is set.
    return (nOption & 1) != 0 || ((nMode & 0x10) != 0 && bKeyTool) || ((nMode & 0x40) != 0 && (nTool == 0 || bKeyTool))
        || (nMode & 0x100100) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

int CKeySignatureChunk::NaturalsToCancel() const
{
    if (m_pPrevious == nullptr)
        return 0;
    const int previous = m_pPrevious->m_nCount;
    // After 4 sharps, 1 sharp cancels 3 and 3 flats cancel all 4; 5 sharps would give -1, which is
    // raised to 0.
    if (m_pPrevious->m_nKind != m_nKind)
        return previous;
    return std::max(previous - int(m_nCount), 0);
}

std::vector<int> CKeySignatureChunk::GetNaturalPositions(int nClefType) const
{
    const int naturals = NaturalsToCancel();
    if (naturals == 0)
        return {};
    const std::array<int, 7> row = ClefKeySignaturePositions(nClefType, m_pPrevious->m_nKind == KIND_FLATS);
    // With the same kind the row is entered after the accidentals that stay: from 4 sharps to 1,
    // entries 1 to 3 are returned. A change of kind starts at entry 0. The previous key exists
    // here, since without one the count of naturals is 0.
    const int first = m_pPrevious->m_nKind == m_nKind ? m_nCount : 0;
    return std::vector<int>(row.begin() + first, row.begin() + std::min(first + naturals, 7));
}

std::vector<int> CKeySignatureChunk::GetAccidentalPositions(int nClefType) const
{
    const std::array<int, 7> row = ClefKeySignaturePositions(nClefType, m_nKind == KIND_FLATS);
    // Capped at the row's 7 entries, since a count read from a file may be larger until
    // DropIfIncomplete has run.
    return std::vector<int>(row.begin(), row.begin() + std::min<int>(m_nCount, kMaxAccidentals));
}

int CKeySignatureChunk::GetInkTopPosition(const ChunkGraphicEntry& entry) const
{
    constexpr int kGlyphRise = 3;
    const int clefType = int(entry.spare);
    std::vector<int> positions = GetAccidentalPositions(clefType);
    // As drawn: a change inside a line shows its naturals too.
    if ((entry.entryFlags & 0x1) == 0) {
        const std::vector<int> naturals = GetNaturalPositions(clefType);
        positions.insert(positions.end(), naturals.begin(), naturals.end());
    }
    if (positions.empty())
        return 0;
    return *std::max_element(positions.begin(), positions.end()) + kGlyphRise;
}

bool CKeySignatureChunk::IsRepeatOfPrevious() const
{
    // The mode is not compared: two sharps in major followed by two sharps in minor is a repeat
    // and shows nothing inside a line.
    return m_pPrevious != nullptr && m_pPrevious->m_nKind == m_nKind && m_pPrevious->m_nCount == m_nCount;
}

int CKeySignatureChunk::GetWidth(int nStaffSpace, bool bWithChange) const
{
    if (bWithChange && IsRepeatOfPrevious())
        return 0;
    const int naturals = bWithChange ? NaturalsToCancel() : 0;
    // With a staff space of 10, going from 4 sharps to 1 takes 10 * (3 + 1) + 5 = 45 inside a
    // line, and 15 at a line start.
    return nStaffSpace * (naturals + m_nCount) + nStaffSpace / 2;
}

void CKeySignatureChunk::FillAccidentalContext(AccidentalContext* pTable) const
{
    const bool bSharps = m_nKind == KIND_SHARPS;
    const int* order = bSharps ? kSharpOrder : kFlatOrder;
    // Steps the key does not name keep the value the caller put in the table. Two sharps set steps
    // 3 and 0, F and C, to 1 in all 11 octaves.
    for (int i = 0; i < std::min<int>(m_nCount, kMaxAccidentals); ++i) {
        for (auto& octave : *pTable)
            octave[size_t(order[i])] = static_cast<signed char>(bSharps ? 1 : -1);
    }
}

void CKeySignatureChunk::Place(CGraphicEntryPool* pPool, int x, int nStaffSpace, std::vector<int>* pIndices, int nFlags,
                               int nClefType)
{
    const bool bLineStart = (nFlags & kLineStart) != 0;
    if (!bLineStart && IsRepeatOfPrevious())
        return;
    const int width = GetWidth(nStaffSpace, !bLineStart);
    if (width == 0)
        return;
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    ChunkGraphicEntry& entry = (*pPool)[index];
    entry.Set(this, x, 0x87fff00, x + width, 0x8800900, x);
    entry.entryFlags |= nFlags;
    entry.spare = nClefType;
    pIndices->push_back(index);
}

bool CKeySignatureChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return false;
    // A measure that only carries a key over gets one of its own; one that owns its key has it
    // changed in place.
    if (!pTarget->OwnsKeySignature())
        pTransaction->InsertKeySignature(pTransaction->NewObjectId(), pTarget);
    CKeySignatureChunk* pKey = pTarget->GetKeySignature();
    // If the insertion failed, the measure may still point to a key owned by an earlier one, and
    // changing that would alter the other measures it governs.
    if (pKey == nullptr || pKey->GetOwner() != pTarget)
        return false;
    if (pMap != nullptr)
        pMap->Associate(m_nId, pKey);
    // The mode is passed outright, since the default of -1 would drop it when the key changes.
    return pKey->ChangeUndoable(pTransaction, m_nCount, m_nKind, m_bShowCourtesy, m_nMode);
}

void CKeySignatureChunk::SortGovernedMeasures()
{
    // Measures are mostly attached in staff order, when the list stays sorted.
    const auto bySystem = [](const CMeasure* a, const CMeasure* b) { return a->GetSystemIndex() < b->GetSystemIndex(); };
    if (!std::is_sorted(m_governedMeasures.begin(), m_governedMeasures.end(), bySystem))
        std::stable_sort(m_governedMeasures.begin(), m_governedMeasures.end(), bySystem);
}

int CKeySignatureChunk::GetToolId(CDrawnItem*)
{
    if (m_nCount == 0 || m_nCount > kMaxAccidentals)
        return ID_TOOL_KEY_C_MAJOR;
    // Relies on the ids for 1 to 7 accidentals being consecutive: 3 flats give ID_TOOL_KEY_1_FLAT
    // + 2.
    return (m_nKind == KIND_FLATS ? ID_TOOL_KEY_1_FLAT : ID_TOOL_KEY_1_SHARP) + m_nCount - 1;
}

int CKeySignatureChunk::GetFifths() const
{
    if (m_nKind == KIND_SHARPS)
        return m_nCount;
    return m_nKind == KIND_FLATS ? -int(m_nCount) : 0;
}

bool CKeySignatureChunk::Set(int nCount, int nKind, bool bShowCourtesy)
{
    if (!IsValidKey(nCount, nKind))
        return false;
    m_nCount = BYTE(nCount);
    m_nKind = BYTE(nKind);
    m_bShowCourtesy = bShowCourtesy;
    // The MIDI measures of the governed measures take the key once they exist.
    return true;
}

bool CKeySignatureChunk::ChangeUndoable(CTransaction* pTransaction, int nCount, int nKind, bool bShowCourtesy,
                                        int nMode)
{
    if (!IsValidKey(nCount, nKind))
        return false;
    if (pTransaction != nullptr && pTransaction->HasHistory())
        return pTransaction->Execute(new COpKeySignatureChg(this, nCount, nKind, bShowCourtesy, nMode));
    // Compared before ApplyTo overwrites the values. With nMode -1, a change of the courtesy flag
    // alone keeps the mode, while 2 sharps becoming 3 names none.
    const bool bSameKey = nCount == m_nCount && nKind == m_nKind;
    return COpKeySignatureChg::ApplyTo(this, nCount, nKind, bShowCourtesy,
                                       nMode >= 0 ? nMode : bSameKey ? m_nMode : int(MODE_UNNAMED));
}

void CKeySignatureChunk::SetHiddenUndoable(CTransaction* pTransaction, bool bHidden)
{
    if (pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_CHUNK_VISIBILITY);
    pTransaction->Execute(new COpHideKeySignature(this, bHidden));
    pTransaction->End();
}

bool CKeySignatureChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return COpKeySignatureDel::ApplyTo(this);
    pTransaction->Begin(IDS_UNDO_CHANGE_KEY_SIGNATURE);
    bool bDeleted = false;
    if (pTransaction->HasHistory()) {
        pTransaction->Execute(new COpKeySignatureChg(this, m_nCount, m_nKind, m_bShowCourtesy));
        SetHiddenUndoable(pTransaction, false);
        bDeleted = pTransaction->Execute(new COpKeySignatureDel(this));
    } else {
        bDeleted = COpKeySignatureDel::ApplyTo(this);
    }
    pTransaction->End();
    return bDeleted;
}

void CKeySignatureChunk::AttachToMeasure(CMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return;
    CKeySignatureChunk* pFormer = pMeasure->GetKeySignature();
    if (pFormer == this)
        return;
    // This call may destroy pFormer, which must not be used afterwards.
    if (pFormer != nullptr)
        pFormer->DetachFromMeasure(pMeasure, true, nullptr); // an emptied one is owned by nobody
    pMeasure->SetKeySignaturePointer(this);
    // A staff's relink attaches its measures in column order: only a measure
    // that comes before the last one needs the list sorted again (checking
    // the whole list on every attach made a relink quadratic in the staff's
    // length).
    const bool bInOrder = m_governedMeasures.empty()
        || m_governedMeasures.back()->GetSystemIndex() <= pMeasure->GetSystemIndex();
    m_governedMeasures.push_back(pMeasure);
    if (!bInOrder)
        SortGovernedMeasures();
}

void CKeySignatureChunk::AddGovernedMeasure(CMeasure* pMeasure)
{
    // Neither looks for duplicates nor sets the measure's pointer; the order is left to AfterLoad.
    m_governedMeasures.push_back(pMeasure);
}

bool CKeySignatureChunk::DetachFromMeasures(const std::vector<CMeasure*>& measures, bool bDeleteWhenEmpty)
{
    const std::unordered_set<const CMeasure*> leaving(measures.begin(), measures.end());
    // Only the list changes; the measures' own pointers are not cleared here. If the front measure
    // leaves, the next remaining one becomes the owner.
    std::erase_if(m_governedMeasures, [&](const CMeasure* pMeasure) { return leaving.count(pMeasure) != 0; });
    if (!bDeleteWhenEmpty || !m_governedMeasures.empty())
        return false;
    delete this;
    return true;
}

bool CKeySignatureChunk::DetachFromMeasure(CMeasure* pMeasure, bool bDeleteWhenEmpty, CScoreObjectList* pRemoved)
{
    // A measure is governed once: the search stops where it is found
    // (erasing every match tested the whole list for each measure a new
    // key takes over).
    const auto found = std::find(m_governedMeasures.begin(), m_governedMeasures.end(), pMeasure);
    if (found != m_governedMeasures.end())
        m_governedMeasures.erase(found);
    if (pMeasure != nullptr && pMeasure->GetKeySignature() == this)
        pMeasure->SetKeySignaturePointer(nullptr);
    if (!bDeleteWhenEmpty || !m_governedMeasures.empty())
        return false;
    // Listed just before it is destroyed, so the caller may compare the pointer but not follow it.
    if (pRemoved != nullptr)
        pRemoved->push_back(this);
    delete this;
    return true;
}

} // namespace qv
