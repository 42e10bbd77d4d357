/*
 * Implements the rubato mark, whose tempo is not stored but derived on request from the tempo in
 * force before it and a per-mille amount. GetPrevailingTempo finds that tempo by walking back
 * through all staves at once; GetQuarterTempo bends it, and SetQuarterTempoUndoable solves for the
 * amount instead. An earlier metronome mark or tempo word that changes therefore changes the
 * result here without touching this chunk. Amounts are changed undoably through
 * COpTempoRubatoData, also on deletion and insertion. Two free functions map amounts to heights in
 * the score view and back.
 */
#include "Score/TempoRubato.h"

#include "Ids/StringIds.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/OpTempo.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/TempoSymbol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace qv {

namespace {

constexpr int kLowestPosition = 0x7FF900;
constexpr int kHighestPosition = 0x800F00;
constexpr int kPositionSpan = kHighestPosition - kLowestPosition; // 5632, 22 steps

// The chunk before this one along its staff: the one before it in its
// measure, else the last of the nearest earlier measure that has chunks.
CMeasureChunk* PreviousChunkOfStaff(const CMeasureChunk* pChunk)
{
    CMeasure* pMeasure = pChunk->GetMeasure();
    const auto& chunks = pMeasure->GetChunks();
    const auto found = std::find(chunks.begin(), chunks.end(), pChunk);
    // A chunk missing from its measure's list is treated like the first one: the search goes on in
    // the earlier measures.
    if (found != chunks.begin() && found != chunks.end())
        return *(found - 1);
    for (pMeasure = pMeasure->GetPrevMeasureOfStaff(); pMeasure != nullptr;
         pMeasure = pMeasure->GetPrevMeasureOfStaff()) {
        if (!pMeasure->GetChunks().empty())
            return pMeasure->GetChunks().back();
    }
    return nullptr;
}

// Where a chunk stands along the part: its column, then its x.
std::pair<int, int> PlaceOf(const CMeasureChunk* pChunk)
{
    // Pairs compare by column first, so x 50 in column 3 comes after x 900 in column 2.
    return {pChunk->GetMeasure()->GetSystemIndex(), pChunk->GetPosition()};
}

} // namespace

// ======================================================== CTempoRubatoChunk

CTempoRubatoChunk::CTempoRubatoChunk(DWORD nId)
    : CMeasureSimplePosChunk(TAG_TEMPO_RUBATO, nId, kDefaultPitchPos)
{
}

void CTempoRubatoChunk::Read(CRozReader* pReader)
{
    CMeasureSimplePosChunk::Read(pReader);
    // The amount is taken as stored, without the limit of 150 that editing applies, so code using
    // it must cope with larger values.
    m_nRubato = ReadScalar<int>(pReader);
}

void CTempoRubatoChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureSimplePosChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<int>(pWriter, m_nRubato);
}

void CTempoRubatoChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nSymbolWidth, std::vector<int>* pIndices,
                              int)
{
    PlaceTempoMark(this, pPool, nOriginX, nSymbolWidth, pIndices);
}

// Merges the staves backwards in time: one cursor per staff, and each round examines the latest of
// them and then steps it back. The first tempo symbol met before the mark is thus the nearest in
// any staff. This relies on the chunks of a measure standing in order of x.
int CTempoRubatoChunk::GetPrevailingTempo() const
{
    const CSystem* pColumn = m_pMeasure != nullptr ? m_pMeasure->GetSystem() : nullptr;
    const CScore* pScore = pColumn != nullptr ? pColumn->GetScore() : nullptr;
    if (pScore == nullptr)
        return kTempoOutsideScore;
    // One candidate per staff: the last chunk at or before this column.
    std::vector<CMeasureChunk*> candidates;
    for (int staff = 0; staff < pColumn->GetMeasureCount(); ++staff) {
        for (CMeasure* pMeasure = pColumn->GetMeasure(staff); pMeasure != nullptr;
             pMeasure = pMeasure->GetPrevMeasureOfStaff()) {
            if (!pMeasure->GetChunks().empty()) {
                // This may be a chunk to the right of the mark; the comparison with the mark's
                // place below skips it.
                candidates.push_back(pMeasure->GetChunks().back());
                break;
            }
        }
    }
    const std::pair<int, int> here = PlaceOf(this);
    while (!candidates.empty()) {
        // Among equal places max_element returns the first, and the cursors stay in staff order,
        // so the staff with the lower index wins a tie.
        const auto latest = std::max_element(candidates.begin(), candidates.end(),
                                             [](const CMeasureChunk* a, const CMeasureChunk* b) {
                                                 return PlaceOf(a) < PlaceOf(b);
                                             });
        CMeasureChunk* pChunk = *latest;
        // Other rubato marks never count, nor a tempo change at the same place.
        if (PlaceOf(pChunk) < here) {
            // Tags are tested rather than ITempoChange, which rubato marks implement too. Amounts
            // therefore do not pile up: after a tempo of 120, two marks of 100 in a row both give
            // 132.
            if (pChunk->GetTag() == TAG_TEMPO_MARK)
                return static_cast<const CTempoMarkChunk*>(pChunk)->GetQuarterTempo();
            if (pChunk->GetTag() == TAG_TEMPO_WORD)
                return static_cast<const CTempoSymbolChunk*>(pChunk)->GetQuarterTempo();
        }
        // A staff with nothing earlier drops out. Since each round steps a cursor back or removes
        // it, the loop ends.
        if (CMeasureChunk* pPrevious = PreviousChunkOfStaff(pChunk))
            *latest = pPrevious;
        else
            candidates.erase(latest);
    }
    return pScore->GetDefaultTempoValue();
}

int CTempoRubatoChunk::GetQuarterTempo() const
{
    const long long prevailing = GetPrevailingTempo();
    // Adding 500 rounds an increase to the nearest whole: 120 with an amount of 50 gives 120 +
    // 6500 / 1000 = 126. The 64-bit type keeps a large stored amount from overflowing the product.
    const long long tempo = prevailing + (prevailing * m_nRubato + 500) / 1000;
    return int(std::clamp<long long>(tempo, INT_MIN, INT_MAX));
}

void CTempoRubatoChunk::SetQuarterTempoUndoable(CTransaction* pTransaction, int nQuarterTempo)
{
    // Several amounts can give the same tempo, so a request for the present one must not recompute
    // it: under 120 an amount of 50 gives 126, and working back from 126 would replace it with 45.
    if (pTransaction == nullptr || nQuarterTempo == GetQuarterTempo())
        return;
    const long long prevailing = GetPrevailingTempo();
    // No amount bends a tempo of 0 into another: the mark stays as it is.
    if (prevailing == 0)
        return;
    const long long amount = ((nQuarterTempo - prevailing) * 1000 - 500) / prevailing;
    pTransaction->Begin(IDS_UNDO_TEMPO_RUBATO_PROPERTIES);
    // The limit can leave the mark short of the tempo asked for: 240 under a prevailing 120 needs
    // 995, is held to 150 and gives 138.
    pTransaction->Execute(new COpTempoRubatoData(this, int(std::clamp<long long>(amount, -kMaxRubato, kMaxRubato))));
    pTransaction->End();
}

// The amount is recorded if a transaction is already open; no step is begun here.
bool CTempoRubatoChunk::DeleteUndoable(CTransaction* pTransaction)
{
    // The mark comes back from its kind and place alone; its amount is put
    // back by the inverse of this atom, taken back after it.
    if (pTransaction != nullptr && pTransaction->IsOpen())
        pTransaction->Execute(new COpTempoRubatoData(this, m_nRubato));
    return CMeasureSimplePosChunk::DeleteUndoable(pTransaction);
}

void CTempoRubatoChunk::MoveToTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nTime)
{
    MoveTempoChunkToTimeUndoable(this, pTransaction, pSystem, nTime);
}

// The range of 5632 maps to 300 per mille and the division rounds down before 150 is taken off.
// The middle line gives exactly 0, one step of 256 above it 13 and one step below it -14.
int RubatoFromPosition(int nPosition)
{
    const int position = std::clamp(nPosition, kLowestPosition, kHighestPosition);
    return (position - kLowestPosition) * (2 * CTempoRubatoChunk::kMaxRubato) / kPositionSpan
           - CTempoRubatoChunk::kMaxRubato;
}

// The ends and 0 map exactly to the ends and the middle line. Other heights lose their fraction:
// 13 lands 244 above the middle rather than a full 256.
int PositionFromRubato(int nRubato)
{
    const int amount = std::clamp(nRubato, -CTempoRubatoChunk::kMaxRubato, CTempoRubatoChunk::kMaxRubato);
    return kLowestPosition + (amount + CTempoRubatoChunk::kMaxRubato) * kPositionSpan
                                 / (2 * CTempoRubatoChunk::kMaxRubato);
}

// ============================================================ CTransaction

CTempoRubatoChunk* CTransaction::InsertTempoRubato(CMeasure* pMeasure, int x, DWORD nId, double dValue)
{
    // The insertion carries no amount, so the mark is created first, looked up by its id and then
    // given its amount in a second operation. Both belong to the caller's step, as none is begun
    // here.
    if (pMeasure == nullptr || !Execute(new COpMeasureChunkIns(pMeasure, TAG_TEMPO_RUBATO, x, nId, 0)))
        return nullptr;
    auto* pMark = dynamic_cast<CTempoRubatoChunk*>(pMeasure->FindChunkById(nId));
    if (pMark == nullptr)
        return nullptr;
    // The view's amount, truncated; one beyond the editing range (or not a
    // number) is kept within it.
    const double value = std::isnan(dValue) ? 0.0
                                            : std::clamp(dValue, double(-CTempoRubatoChunk::kMaxRubato),
                                                         double(CTempoRubatoChunk::kMaxRubato));
    // The conversion drops the fraction toward zero, so -12.7 becomes -12. It relies on the limits
    // above, since converting a NaN or a value beyond int is undefined.
    Execute(new COpTempoRubatoData(pMark, int(value)));
    return pMark;
}

} // namespace qv
