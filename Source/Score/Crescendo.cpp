/*
 * Stores, places and reshapes the two dynamics spanners and creates them inside a transaction.
 * Each spanner's data object adds one value to the shared dynamics data, a text or an opening, and
 * makes the pieces that refer back to it. For a hairpin, Place turns pitch and opening into a
 * graphic entry, AddHitItems puts handles on such an entry, and DragTo turns a moved handle into
 * undoable changes. AddHitItems sets the handle kind bits that DragTo branches on, so the two must
 * change together.
 */
#include "Score/Crescendo.h"

#include "Ids/ToolIds.h"
#include "Score/DynaSymbol.h"
#include "Score/Measure.h"
#include "Score/Operations/OpDynamics.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

namespace {

constexpr WORD kCrescendoFirstVersionWithText = 577;

// The space a wedge's end keeps from a dynamics mark's letters, and the
// length it keeps at least, in staff spaces.
constexpr int kGapToMarkQuarters = 1;
constexpr int kShortestWedgeSpaces = 2;

// Prefers the measure's line staff space and falls back to its staff space when that is not
// positive. The result is at least 1, so distances derived from it never come from a zero or
// negative space.
int LineSpaceOf(const CMeasure* pMeasure)
{
    const int space = pMeasure->GetLineStaffSpace() > 0 ? pMeasure->GetLineStaffSpace() : pMeasure->GetStaffSpace();
    return std::max(1, space);
}

// The left and right of the letters of a visible dynamics mark of the
// measure that stands within a staff space of x (the same time point) and
// overlaps the pitch range low..high; false when there is none.
bool DynamicsMarkAt(const CMeasure* pMeasure, int x, int nSpace, long long low, long long high, int* pLeft,
                    int* pRight)
{
    // The first match in chunk order wins, and the outputs stay untouched when nothing matches.
    // With a space of 20, a mark at x 100 with width factor 3 matches any x from 80 to 120 and
    // yields left 90 and right 160.
    for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        const auto* pMark = dynamic_cast<const CDynaSymbolChunk*>(pChunk);
        if (pMark == nullptr || pMark->IsHidden() || std::llabs((long long)pMark->GetX() - x) > nSpace)
            continue;
        const long long y = pMark->GetPitchPos();
        // One step is 256 pitch units. The bounds are exclusive: a mark that only touches the edge
        // of the range does not count as overlapping. The 64-bit arithmetic keeps pitches near the
        // int limits from overflowing.
        if (y - pMark->GetStepsBelow() * 256LL >= high || y + pMark->GetStepsAbove() * 256LL <= low)
            continue;
        // The box the mark is placed in (CSimpleMeasureChunk::Place).
        *pLeft = pMark->GetX() - nSpace / 2;
        *pRight = pMark->GetX() + nSpace * pMark->GetWidthFactor();
        return true;
    }
    return false;
}

} // namespace

// ===================================================== CCrescendoChunkData

CCrescendoChunkData::CCrescendoChunkData(DWORD nId, int nSubtype)
    : CRelativeDynamicChunkData(nId, GetCrescendoTypes(), nSubtype)
{
}

void CCrescendoChunkData::Read(CRozReader* pReader)
{
    CRelativeDynamicChunkData::Read(pReader);
    // Emptied before the version test, so that reading older data into an object that already has
    // a text does not leave the old text behind.
    m_strText.Empty();
    if (pReader->GetVersion() >= kCrescendoFirstVersionWithText)
        pReader->ReadCString(&m_strText, STREAM_ENCODING_UTF8);
}

// Must keep the field order of Read. The text is written without a version test, even when empty,
// because Read expects it from version 577 on.
void CCrescendoChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CRelativeDynamicChunkData::WriteBody(pWriter, bSelectionOnly);
    pWriter->WriteCString(m_strText, STREAM_ENCODING_UTF8);
}

void CCrescendoChunkData::CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pSource)
{
    // A null source and a source of another spanner type both give null here, so nothing is copied
    // unless both sides are crescendo lines.
    auto* pOther = dynamic_cast<CCrescendoChunkData*>(pSource);
    if (pOther == nullptr || pTransaction == nullptr)
        return;
    SetPitchesUndoable(pTransaction, pOther->GetValue());
    SetVoiceUndoable(pTransaction, pOther->GetVoice());
    SetUncommonNameUndoable(pTransaction, pOther->GetUncommonName());
    SetBeginEndUndoable(pTransaction, pOther->GetBeginPermill(), pOther->GetEndPermill());
}

CLongChunk* CCrescendoChunkData::CreatePiece(DWORD nId)
{
    return new CCrescendoChunk(nId, this);
}

// ======================================================= CHairpinChunkData

CHairpinChunkData::CHairpinChunkData(DWORD nId, int nSubtype)
    : CRelativeDynamicChunkData(nId, GetHairpinTypes(), nSubtype)
{
    // The pitch is a member of a base class, so it can only be set in the body, after the base
    // constructor has run.
    m_nBasePitch = kDefaultBasePitch;
}

void CHairpinChunkData::Read(CRozReader* pReader)
{
    CRelativeDynamicChunkData::Read(pReader);
    // Unlike the crescendo text, the opening is read without a version test; it has to stay last,
    // as in WriteBody.
    m_nOpening = ReadScalar<int>(pReader);
}

void CHairpinChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CRelativeDynamicChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<int>(pWriter, m_nOpening);
}

// Copies through the transaction only, so that undoing it also restores the target's pitch,
// opening, voice and factors. The opening travels as property 0.
void CHairpinChunkData::CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pSource)
{
    auto* pOther = dynamic_cast<CHairpinChunkData*>(pSource);
    if (pOther == nullptr || pTransaction == nullptr)
        return;
    SetPitchesUndoable(pTransaction, pOther->GetValue());
    SetProperty0Undoable(pTransaction, pOther->GetProperty0());
    SetVoiceUndoable(pTransaction, pOther->GetVoice());
    pTransaction->Execute(new COpDynamicsBeginEndPermill(this, pOther->GetBeginPermill(), pOther->GetEndPermill()));
}

void CHairpinChunkData::RecordValuesUndoable(CTransaction* pTransaction)
{
    CRelativeDynamicChunkData::RecordValuesUndoable(pTransaction);
    // Sets the opening to the value it already has: the point is to pass it through the
    // transaction along with the values the base class records, not to change it.
    SetProperty0Undoable(pTransaction, m_nOpening);
}

CLongChunk* CHairpinChunkData::CreatePiece(DWORD nId)
{
    // The piece's constructor accepts only hairpin data, which is what allows GetHairpinData to
    // use a static cast.
    return new CHarpinChunk(nId, this);
}

// Moves the wedge's start right, past a mark that stands at the start point within the wedge's
// height. With a space of 20 and a mark whose right is 160, the start becomes 165. Without a start
// measure or such a mark, the base position stands.
int CHairpinChunkData::GetStartLineX() const
{
    const int x = CLongChunkData::GetStartLineX();
    const CMeasure* pMeasure = GetStartMeasure();
    if (pMeasure == nullptr)
        return x;
    const int space = LineSpaceOf(pMeasure);
    int left = 0;
    int right = 0;
    if (!DynamicsMarkAt(pMeasure, x, space, (long long)GetValue() - m_nOpening, (long long)GetValue() + m_nOpening,
                        &left, &right))
        return x;
    long long start = (long long)right + space * kGapToMarkQuarters / 4;
    // Both ends share an x axis only within one measure, so only then can the length be kept. With
    // the end at 190 and a space of 20, a start of 165 is pulled back to 150.
    if (pMeasure == GetEndMeasure())
        start = std::min(start, (long long)CLongChunkData::GetEndLineX() - space * kShortestWedgeSpaces);
    // The lower bound is the unadjusted start: keeping the minimum length may cancel the shift but
    // never moves the start further left than x.
    return int(std::clamp<long long>(start, x, INT_MAX));
}

// Returns an offset from the base end position, not a position. With the end at 300, a space of 20
// and a mark whose left is 290, the wedge should stop at 285, so the result is -15, or the base
// extension if that is smaller.
int CHairpinChunkData::GetEndExtension(int nStaffSpace) const
{
    const int extension = CRelativeDynamicChunkData::GetEndExtension(nStaffSpace);
    const CMeasure* pMeasure = GetEndMeasure();
    if (pMeasure == nullptr)
        return extension;
    const int x = CLongChunkData::GetEndLineX();
    const int space = std::max(1, nStaffSpace);
    int left = 0;
    int right = 0;
    if (!DynamicsMarkAt(pMeasure, x, space, (long long)GetValue() - m_nOpening, (long long)GetValue() + m_nOpening,
                        &left, &right))
        return extension;
    long long end = (long long)left - space * kGapToMarkQuarters / 4;
    // Measures from the start already shifted by GetStartLineX, so marks at both ends are taken
    // into account. That method reads the base class's end position and not this extension, which
    // keeps the two from calling each other in a circle.
    if (pMeasure == GetStartMeasure())
        end = std::max(end, (long long)GetStartLineX() + space * kShortestWedgeSpaces);
    // The base extension is the upper bound, so a mark can only shorten the wedge, never lengthen
    // it.
    return int(std::clamp<long long>(end - x, INT_MIN, extension));
}

// ========================================================= CCrescendoChunk

CCrescendoChunk::CCrescendoChunk(DWORD nId, CCrescendoChunkData* pData)
    : CDynamicCommonChunk(nId, pData)
{
}

// ============================================================ CHarpinChunk

CHarpinChunk::CHarpinChunk(DWORD nId, CHairpinChunkData* pData)
    : CDynamicCommonChunk(nId, pData)
{
}

int CHarpinChunk::GetToolId(CDrawnItem*)
{
    const CHairpinChunkData* pData = GetHairpinData();
    // Any subtype but the softer one, and also a piece without data, reports the opening tool.
    return pData != nullptr && pData->GetSubtype() == DYNAMICS_SOFTER ? ID_TOOL_HAIRPIN_CLOSING
                                                                        : ID_TOOL_HAIRPIN_OPENING;
}

void CHarpinChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices, int)
{
    const CHairpinChunkData* pData = GetHairpinData();
    if (pData == nullptr)
        return;
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    // Only the last piece reaches the spanner's end; extending an earlier piece would push it past
    // its own right edge.
    const int extension = IsLastPiece() ? pData->GetEndExtension(nStaffSpace) : 0;
    // The entry runs from pitch y + opening to y - opening, so an opening of 512 makes a wedge
    // 1024 units high at its open end.
    const int y = pData->GetValue();
    const int opening = pData->GetProperty0();
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, y + opening, nOriginX + m_nPieceRight + extension,
                        y - opening, nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

// Handles sit on the edges of the entry, whose right side already contains the end extension when
// Place filled it for the last piece. The extension is passed along separately for the end
// handles, while start handles pass 0.
void CHarpinChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    const CHairpinChunkData* pData = GetHairpinData();
    if (pData == nullptr || pEntry == nullptr)
        return;
    const int y = pData->GetValue();
    const int opening = pData->GetProperty0();
    const int extension = pData->GetEndExtension(GetEntryStaffSpace(pEntry));
    const unsigned flags = HANDLE_LINE_RELATIVE_X;
    // The closed end is the start of an opening wedge and the end of a closing one.
    if (pData->GetSubtype() == DYNAMICS_LOUDER) {
        // Kind 5 is start plus line (1 + 4), so dragging the closed end moves both the marker and
        // the wedge's pitch. Kind 6 below is the same for the end (2 + 4).
        if (IsFirstPiece())
            AddHandle(pPool, pIndices, pEntry->left, y, 3, 5, 0, flags);
        if (IsLastPiece()) {
            AddHandle(pPool, pIndices, pEntry->right, y + opening, 3, 2 | HAIRPIN_HANDLE_OPENING | HAIRPIN_HANDLE_UPPER,
                      extension, flags);
            AddHandle(pPool, pIndices, pEntry->right, y - opening, 3, 2 | HAIRPIN_HANDLE_OPENING | HAIRPIN_HANDLE_LOWER,
                      extension, flags);
        }
    } else {
        if (IsFirstPiece()) {
            AddHandle(pPool, pIndices, pEntry->left, y + opening, 3, 1 | HAIRPIN_HANDLE_OPENING | HAIRPIN_HANDLE_UPPER,
                      0, flags);
            AddHandle(pPool, pIndices, pEntry->left, y - opening, 3, 1 | HAIRPIN_HANDLE_OPENING | HAIRPIN_HANDLE_LOWER,
                      0, flags);
        }
        if (IsLastPiece())
            AddHandle(pPool, pIndices, pEntry->right, y, 3, 6, extension, flags);
    }
}

// The tests are independent, not alternatives, because a handle's kind combines several bits. Kind
// 26 (2 + 8 + 16), an upper opening handle at the end, changes the opening and drags the end
// marker in the same call.
void CHarpinChunk::DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction)
{
    CHairpinChunkData* pData = GetHairpinData();
    if (pData == nullptr || pItem == nullptr)
        return;
    if ((pItem->handleKind & HAIRPIN_HANDLE_OPENING) != 0) {
        // The distance is absolute, so the upper and lower handles work alike and may cross the
        // line. Dragging to 300 below the pitch gives 300, and dragging to 50 above it gives the
        // minimum of 128.
        const long long distance = std::llabs(static_cast<long long>(y) - pData->GetValue());
        const int opening = distance < CHairpinChunkData::kMinOpening ? CHairpinChunkData::kMinOpening
                            : distance > 0x7FFFFFFF                    ? 0x7FFFFFFF
                                                                       : int(distance);
        pData->SetProperty0Undoable(pTransaction, opening);
    }
    if ((pItem->handleKind & 4) != 0 && pTransaction != nullptr)
        pTransaction->Execute(new COpLongChunkBasePitchEx(pData, y));
    // A kind without an end bit leaves this null; the cast below then gives null too, and no
    // marker moves.
    CChunk* pEnd = (pItem->handleKind & 2) != 0   ? pData->GetEnd()
                   : (pItem->handleKind & 1) != 0 ? pData->GetStart()
                                                  : nullptr;
    if (auto* pMarker = dynamic_cast<CLongChunkEnd*>(pEnd))
        pMarker->DragMarker(x - pItem->spare[0], pTransaction);
}

// ============================================================== CTransaction

CLongChunkData* CTransaction::CreateDynamicsSpannerUndoable(CMeasure* pMeasureA, int nXA, CMeasure* pMeasureB,
                                                            int nXB, DWORD nDataTag, int nSubtype)
{
    // Refuses any tag but the two dynamics ones, before anything is created.
    if (nDataTag != TAG_CRESCENDO && nDataTag != TAG_HAIRPIN)
        return nullptr;
    return CreateSpannerWithMarkersUndoable(this, pMeasureA, nXA, pMeasureB, nXB, nDataTag, nSubtype);
}

CCrescendoChunkData* CTransaction::CreateCrescendoUndoable(CMeasure* pMeasureA, int nXA, CMeasure* pMeasureB,
                                                           int nXB, int nSubtype)
{
    // A null result from the shared creator passes through the cast as null, so callers have a
    // single failure value to test.
    return dynamic_cast<CCrescendoChunkData*>(
        CreateDynamicsSpannerUndoable(pMeasureA, nXA, pMeasureB, nXB, TAG_CRESCENDO, nSubtype));
}

CHairpinChunkData* CTransaction::CreateHairpinUndoable(CMeasure* pMeasureA, int nXA, CMeasure* pMeasureB, int nXB,
                                                       int nSubtype)
{
    return dynamic_cast<CHairpinChunkData*>(
        CreateDynamicsSpannerUndoable(pMeasureA, nXA, pMeasureB, nXB, TAG_HAIRPIN, nSubtype));
}

} // namespace qv
