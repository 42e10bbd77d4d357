// CSystemManager: putting recognised pages together and tidying what
// recognition produced. A page's part is appended to the last part column
// by column with its staves matched to the staves already there; the
// finishing passes then brace two-staff parts, pan piano staves, drop or
// merge ossia staves, copy dynamics to the partner staff of a brace and
// give chord symbols and hidden leading measures a common look.
#include "Score/SystemManager.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/ApplicationProperty.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/DynamicsSpanner.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TabLinker.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <climits>
#include <deque>
#include <utility>

namespace qv {

namespace {

// The grouping flags of a staff: three fields of member, first and last
// bits; the third field is the brace of a grand staff.
constexpr int kFirstGroupField = 0x7;
constexpr int kBraceMember = 0x100;
constexpr int kBraceFirst = 0x300;
constexpr int kBraceLast = 0x500;
// Pitch positions of dynamics marks with the low byte cleared: below this
// a mark belongs under its staff (toward the staff below).
constexpr int kBelowStaffPitchPos = 0x8800400;
// Every ending bit set: an ending whose number recognition could not read.
constexpr int kUnreadEnding = 255;
// The pans of the two staves of a piano part.
constexpr int kUpperPianoPan = 114;
constexpr int kLowerPianoPan = 14;

bool StavesMatch(const CStaff* pA, const CStaff* pB)
{
    return pA->GetOssiaKind() == pB->GetOssiaKind() && pA->IsPercussion() == pB->IsPercussion()
           && pA->IsTablature() == pB->IsTablature();
}

bool InBrace(const CStaff* pStaff)
{
    return pStaff != nullptr && (pStaff->GetFlags() & kBraceMember) != 0;
}

CMeasure* MeasureInSystemOf(const CStaff* pStaff, const CMeasure* pModel)
{
    if (pStaff == nullptr || pModel == nullptr || pModel->GetSystem() == nullptr)
        return nullptr;
    return pStaff->GetMeasure(pModel->GetSystem()->GetIndex());
}

int CountOf(const std::map<DWORD, int>& counts, DWORD nTag)
{
    auto found = counts.find(nTag);
    return found != counts.end() ? found->second : 0;
}

// A clef-only column opened by a begin-repeat barline: the left barline
// takes the repeat on.
int WithBeginRepeat(int nType)
{
    switch (nType) {
    case CBarlineChunk::TYPE_DOUBLE:
        return CBarlineChunk::TYPE_DOUBLE_REPEAT_START;
    case CBarlineChunk::TYPE_FINAL:
        return CBarlineChunk::TYPE_FINAL_REPEAT_START;
    case CBarlineChunk::TYPE_REPEAT_END:
        return CBarlineChunk::TYPE_REPEAT_BOTH;
    default:
        return CBarlineChunk::TYPE_REPEAT_START;
    }
}

// What the line counts of a recognised staff make of it.
struct StaffLines {
    bool bFewLines = false;
    bool bTablature = false;
    bool bMostlyFour = false;
};

StaffLines ClassifyLines(const CStaff* pStaff)
{
    StaffLines result;
    const int count = pStaff->GetMeasureCount();
    const CMeasure* pFirstVisible = nullptr;
    int six = 0;
    int five = 0;
    int four = 0;
    for (int i = 0; i < count; ++i) {
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure == nullptr || !pMeasure->IsVisible())
            continue;
        if (pFirstVisible == nullptr)
            pFirstVisible = pMeasure;
        // Under a treble, bass or C clef a staff of four or six lines is a
        // five-line staff with a line found short or one too many: counted as
        // tablature it would lose its clef, key and pitches.
        const CClefChunk* pClef = pMeasure->GetStartClef();
        const bool bPitched = pClef != nullptr && pClef->GetType() != CClefChunk::TYPE_PERCUSSION &&
                              pClef->GetType() != CClefChunk::TYPE_TABLATURE;
        const int lines = bPitched && (pMeasure->GetLineCount() == 4 || pMeasure->GetLineCount() == 6)
                              ? 5
                              : pMeasure->GetLineCount();
        six += lines == 6 ? 1 : 0;
        five += lines == 5 ? 1 : 0;
        four += lines == 4 ? 1 : 0;
    }
    bool bFew = pFirstVisible != nullptr && pFirstVisible->GetLineCount() <= 4;
    for (int i = 1; bFew && i < count; ++i) {
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        bFew = pMeasure == nullptr || pMeasure->GetLineCount() <= 4;
    }
    const CMeasure* pFirst = pStaff->GetMeasure(0);
    if (!bFew && pFirst != nullptr && pFirst->GetStartClef() == nullptr) {
        for (int i = 0; !bFew && i < count; ++i) {
            const CMeasure* pMeasure = pStaff->GetMeasure(i);
            const CClefChunk* pClef = pMeasure != nullptr ? pMeasure->GetStartClef() : nullptr;
            bFew = pClef != nullptr && pClef->GetType() == CClefChunk::TYPE_PERCUSSION;
        }
    }
    result.bFewLines = bFew;
    result.bTablature = five < four || five < six;
    result.bMostlyFour = six < four;
    return result;
}

// The chunks of the tag (only the selected ones with bSetSelected) take
// the lowest pitch position among them (among the selected ones with
// bFromSelected); false when there is none.
bool AlignToLowest(CSystemManager* pManager, CTransaction* pTransaction, DWORD nTag, bool bFromSelected,
                   bool bSetSelected)
{
    const int lowest = pManager->GetLowestPitchPosition(nTag, bFromSelected);
    if (lowest == INT_MAX)
        return false;
    for (CStaff* pStaff : pManager->GetStaves())
        pStaff->SetPitchPositionUndoable(pTransaction, nTag, bSetSelected, lowest);
    return true;
}

} // namespace

// ------------------------------------------------------- appending pages

void CSystemManager::ShiftImageIndices(int nDelta)
{
    for (CSystem* pSystem : m_systems) {
        for (int i = 0; pSystem != nullptr && i < pSystem->GetMeasureCount(); ++i) {
            CMeasure* pMeasure = pSystem->GetMeasure(i);
            if (pMeasure == nullptr || pMeasure->GetRecogPage() == -1)
                continue;
            const int* rect = pMeasure->GetRecogRect();
            pMeasure->SetRecogRect(pMeasure->GetRecogPage() + nDelta, rect[0], rect[1], rect[2], rect[3]);
        }
    }
}

void CSystemManager::RemapTextStyles(CTransaction* pTransaction, const std::map<int, int>& styles)
{
    for (CSystem* pSystem : m_systems) {
        for (int i = 0; pSystem != nullptr && i < pSystem->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(i))
                pMeasure->RemapTextStylesUndoable(pTransaction, styles);
        }
    }
}

std::vector<std::pair<CStaff*, CStaff*>> CSystemManager::PairStaves(const CSystemManager* pOther, bool bFromBottom) const
{
    std::deque<std::pair<CStaff*, CStaff*>> pairs;
    const std::vector<CStaff*>& mine = m_staves;
    const std::vector<CStaff*>& theirs = pOther->m_staves;
    if (!bFromBottom) {
        size_t a = 0;
        size_t b = 0;
        while (a < mine.size() && b < theirs.size()) {
            if (StavesMatch(mine[a], theirs[b])) {
                pairs.emplace_back(mine[a], theirs[b]);
            } else {
                pairs.emplace_back(mine[a], nullptr);
                pairs.emplace_back(nullptr, theirs[b]);
            }
            ++a;
            ++b;
        }
        for (; a < mine.size(); ++a)
            pairs.emplace_back(mine[a], nullptr);
        for (; b < theirs.size(); ++b)
            pairs.emplace_back(nullptr, theirs[b]);
    } else {
        // The same walk from the last staves upwards, each pair put in
        // front, so that unmatched staves end up above the matched ones.
        size_t a = mine.size();
        size_t b = theirs.size();
        while (a > 0 && b > 0) {
            --a;
            --b;
            if (StavesMatch(mine[a], theirs[b])) {
                pairs.emplace_front(mine[a], theirs[b]);
            } else {
                pairs.emplace_front(nullptr, theirs[b]);
                pairs.emplace_front(mine[a], nullptr);
            }
        }
        while (a > 0)
            pairs.emplace_front(mine[--a], nullptr);
        while (b > 0)
            pairs.emplace_front(nullptr, theirs[--b]);
    }
    return {pairs.begin(), pairs.end()};
}

void CSystemManager::AppendPartSystems(CSystemManager* pOther, bool bFromBottom)
{
    if (pOther == nullptr || pOther == this || m_systems.empty() || pOther->m_systems.empty())
        return;
    std::vector<std::pair<CStaff*, CStaff*>> pairs = PairStaves(pOther, bFromBottom);
    // Position j of the list is the staff's index in both managers: each
    // side gets a staff, with measures in all its columns, where it has none.
    for (size_t j = 0; j < pairs.size(); ++j) {
        if (pairs[j].first == nullptr) {
            pairs[j].first = CreateStaff(NewObjectId(), pairs[j].second->GetOssiaKind(), int(j));
            pairs[j].first->SyncMeasuresToSystems();
        }
    }
    for (size_t j = 0; j < pairs.size(); ++j) {
        if (pairs[j].second == nullptr) {
            pairs[j].second = pOther->CreateStaff(NewObjectId(), pairs[j].first->GetOssiaKind(), int(j));
            pairs[j].second->SyncMeasuresToSystems();
        }
    }

    CSystem* pLastOld = GetLastSystem();
    std::vector<CSystem*> moved;
    moved.swap(pOther->m_systems);
    for (CSystem* pSystem : moved) {
        if (pSystem != nullptr)
            SetSystemAt(GetSystemCount(), pSystem);
    }

    // The seam: the old last right barline takes over what the new first
    // left barline carried, and stands on both sides.
    CBarlineChunk* pRight = pLastOld->GetRightBarline();
    CSystem* pFirstNew = pLastOld->GetIndex() + 1 < GetSystemCount() ? GetSystem(pLastOld->GetIndex() + 1) : nullptr;
    if (pRight != nullptr && pFirstNew != nullptr) {
        CBarlineChunk* pLeft = pFirstNew->GetLeftBarline();
        if (pLeft != nullptr && pLeft != pRight)
            pRight->MergeFrom(pLeft);
        pRight->SetSystem(pFirstNew, CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
    }
    for (CSystem* pSystem : m_systems) {
        if (pSystem->GetRightBarline() != nullptr)
            pSystem->GetRightBarline()->SetPart(m_pOwner);
    }
    RenumberSystems();
    for (const auto& [pMine, pTheirs] : pairs)
        pMine->AbsorbStaff(pTheirs);
}

// ------------------------------------------------ the recognition pass

void CSystemManager::CompleteRecognisedPart(CTransaction* pTransaction, const ILyricHyphenation* pWords,
                                            IProgress* pProgress)
{
    // Staves of few lines are percussion, or tablature when their measures
    // mostly have six or four lines (four-line ones percussion when the
    // option says so).
    for (CStaff* pStaff : std::vector<CStaff*>(m_staves)) {
        pStaff->AfterLoad();
        const StaffLines lines = ClassifyLines(pStaff);
        bool bTablature = lines.bTablature;
        const bool bFourLineTablature = bTablature && lines.bMostlyFour
                                        && !ApplicationBoolProperty(PROP_FOUR_LINES_TO_PERCUSSION, false);
        if (lines.bFewLines && !bFourLineTablature) {
            pStaff->ConvertToPercussionUndoable(pTransaction, pProgress);
            bTablature = false;
        }
        if (bTablature)
            pStaff->ConvertToTablatureUndoable(pTransaction, lines.bMostlyFour ? 4 : 6, nullptr, false, pProgress);
    }
    EachStaff([](CStaff* pStaff) { pStaff->RecalcLongChunks(); });
    EachSystem([pTransaction](CSystem* pSystem) { pSystem->NormalizeAfterRecognitionUndoable(pTransaction); });
    MergeEmptyColumns(pTransaction);
    NumberEndings();
    EachStaff([pTransaction](CStaff* pStaff) {
        pStaff->RecalcLongChunks();
        pStaff->RemoveDuplicateKeySignaturesUndoable(pTransaction);
    });
    RelinkTimeSignatures();
    EachStaff([](CStaff* pStaff) { pStaff->UpdateClefContexts(); });

    if (pProgress != nullptr)
        pProgress->BeginRange(GetStaffCount());
    NormalizeAllVoices(pTransaction);
    EachStaff([pTransaction, pWords, pProgress](CStaff* pStaff) {
        pStaff->RepairTiesUndoable(pTransaction);
        pStaff->RecalcTrillsAndTuplets();
        pStaff->HyphenateLyrics(pWords, nullptr);
        if (pProgress != nullptr)
            pProgress->Step();
    });
    if (pProgress != nullptr)
        pProgress->EndRange();

    EachStaff([](CStaff* pStaff) {
        pStaff->RecalcLongChunks();
        pStaff->UpdatePedals();
    });
    NormalizeAllVoices(pTransaction);
    // The voices of a bar may be numbered anew once its tuplets have
    // changed its lengths, while a tuplet keeps the number its voice had:
    // a group under a bar's lower voice then took the upper voice's chords.
    // Each takes again the voice of its outermost member.
    EachStaff([](CStaff* pStaff) { pStaff->RecalcTrillsAndTuplets(); });
    LinkTablatureStaves(this);
}

void CSystemManager::MergeEmptyColumns(CTransaction* pTransaction)
{
    // The last column is never treated; a join shortens the list, and the
    // column that moves into place i waits for the next pass.
    for (int i = 0; i < GetSystemCount() - 1; ++i) {
        CSystem* pSystem = GetSystem(i);
        if (pSystem->HasRepeatLastMeasure() || (i > 0 && GetSystem(i - 1)->HasRepeatLastMeasure()))
            continue;
        std::map<DWORD, int> counts;
        pSystem->CountByTag(&counts);
        CBarlineChunk* pLeft = pSystem->GetLeftBarline();
        CBarlineChunk* pRight = pSystem->GetRightBarline();
        // A multi-measure rest has no events and is no empty column.
        if (pLeft == nullptr || pRight == nullptr || CountOf(counts, TAG_VERTICAL_EVENT) > 0 ||
            pSystem->GetMultiRest() > 0)
            continue;
        CSystem* pNext = GetSystem(i + 1);
        if (CountOf(counts, TAG_CLEF) > 0) {
            // A clef-only column stands no longer between a begin repeat and
            // the music it opens.
            if (pRight->GetType() == CBarlineChunk::TYPE_REPEAT_START && pRight->RemoveUndoable(pTransaction, true))
                pLeft->SetParamUndoable(pTransaction, CBarlineChunk::PARAM_TYPE, WithBeginRepeat(pLeft->GetType()));
            continue;
        }
        if (i == 0)
            continue;
        const bool bKey = CountOf(counts, TAG_KEY_SIGNATURE) > 0;
        const bool bTime = CountOf(counts, TAG_TIME_SIGNATURE) > 0;
        if (!bKey && !bTime) {
            std::map<DWORD, int> nextCounts;
            pNext->CountByTag(&nextCounts);
            if (CountOf(nextCounts, TAG_KEY_SIGNATURE) == 0)
                continue;
            pNext->ReapplyKeySignaturesUndoable(pTransaction);
            pSystem->ReapplyKeySignaturesUndoable(pTransaction);
        } else {
            // The signatures are stated again where the music goes on.
            if (bKey) {
                pNext->ReapplyKeySignaturesUndoable(pTransaction);
                pSystem->ReapplyKeySignaturesUndoable(pTransaction);
            }
            if (bTime) {
                pNext->ReapplyTimeSignatureUndoable(pTransaction);
                pSystem->ReapplyTimeSignatureUndoable(pTransaction);
            }
        }
        pRight->SetParamUndoable(pTransaction, CBarlineChunk::PARAM_TYPE, pLeft->GetType());
        pLeft->RemoveUndoable(pTransaction, true);
    }
}

void CSystemManager::NumberEndings()
{
    CSystem* pFirst = GetFirstSystem();
    if (pFirst == nullptr)
        return;
    // An ending recognition could not read (all bits) becomes the first
    // one where it starts a run, and the next one where it follows another
    // ending at a barline where that one stops.
    int f = pFirst->GetLeftBarline() != nullptr ? pFirst->GetLeftBarline()->GetEndingNumbers() : 0;
    for (CSystem* pSystem : m_systems) {
        CBarlineChunk* pBarline = pSystem->GetRightBarline();
        if (pBarline == nullptr)
            continue;
        const int bits = pBarline->GetEndingNumbers();
        const bool bStops = pBarline->GetEndingStops();
        int carried = 0;
        if (!bStops || bits == 0) {
            if (bits == kUnreadEnding) {
                pBarline->SetEndingNumbers(1);
                f = 1;
            } else if (bits != 0) {
                f = bits;
            }
            carried = bStops ? 0 : f;
        } else {
            if (bits == kUnreadEnding)
                pBarline->SetEndingNumbers(f == 0 ? 1 : 2 * f);
            carried = pBarline->GetEndingNumbers();
        }
        f = carried;
    }
}

// --------------------------------------------------------- staff passes

void CSystemManager::MergeConsecutiveOssiaStaves()
{
    for (int i = 0; i + 1 < GetStaffCount(); ++i) {
        CStaff* pStaff = m_staves[size_t(i)];
        CStaff* pNext = m_staves[size_t(i + 1)];
        if (pStaff->IsOssiaStaff() && pNext->IsOssiaStaff())
            pStaff->MoveContentTo(pNext);
    }
}

void CSystemManager::DeleteUnusedOssiaStaves(CTransaction* pTransaction)
{
    // An ossia staff's deletion takes no other staff with it, so the copy
    // of the list stays valid; each deletion is a "Delete staff" step of
    // its own (or part of the caller's step).
    for (CStaff* pStaff : std::vector<CStaff*>(m_staves)) {
        if (pStaff->IsOssiaStaff() && !pStaff->UpdateOssiaVisibility(pTransaction))
            pStaff->DeleteUndoable(pTransaction);
    }
}

void CSystemManager::NormalizeAllVoices(CTransaction* pTransaction)
{
    // From the first measure of the first column that the layout shows,
    // down the column; each run continues along its staff.
    CMeasure* pMeasure = GetFirstMeasure(true);
    CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    for (; pMeasure != nullptr && pSystem != nullptr; pMeasure = pSystem->GetNextMeasureBelow(pMeasure, true))
        pMeasure->NormalizeVoicesUndoable(pTransaction, false, false);
}

void CSystemManager::BraceTwoStaffPart(CTransaction* pTransaction)
{
    if (CountVisibleStaves() != 2)
        return;
    int normal = 0;
    for (CStaff* pStaff : m_staves) {
        int brace = 0;
        if (!pStaff->IsOssiaStaff()) {
            brace = normal == 0 ? kBraceFirst : kBraceLast;
            ++normal;
        } else if (normal == 1) {
            brace = kBraceMember;
        }
        pStaff->SetFlagsUndoable(pTransaction, (pStaff->GetFlags() & kFirstGroupField) | brace);
    }
}

void CSystemManager::SetPianoPans(CTransaction* pTransaction, CStaff* pUpper, CStaff* pLower)
{
    if (pUpper != nullptr)
        pUpper->InsertPanControlUndoable(pTransaction, kUpperPianoPan);
    if (pLower != nullptr)
        pLower->InsertPanControlUndoable(pTransaction, kLowerPianoPan);
}

void CSystemManager::CopyLeadingMeasureLayout(CTransaction* pTransaction)
{
    for (CStaff* pStaff : m_staves)
        pStaff->SpreadFirstShownSpacingUndoable(pTransaction);
}

bool CSystemManager::AlignPitchPositions(CTransaction* pTransaction, DWORD nTag, bool bSelectedOnly)
{
    return AlignToLowest(this, pTransaction, nTag, bSelectedOnly, bSelectedOnly);
}

bool CSystemManager::AlignToSelectedPitchPosition(CTransaction* pTransaction, DWORD nTag)
{
    return AlignToLowest(this, pTransaction, nTag, true, false);
}

// ------------------------------------------- dynamics of braced staves

void CSystemManager::CopyDynamicsToBracedStaves(CTransaction* pTransaction)
{
    const std::vector<CStaff*> staves = m_staves;
    for (CStaff* pStaff : staves) {
        for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
            CMeasure* pMeasure = pStaff->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            // What the copies add to a measure is not visited again.
            const std::vector<CMeasureChunk*> chunks = pMeasure->GetChunks();
            for (CMeasureChunk* pChunk : chunks) {
                if (pChunk->IsHidden())
                    continue;
                const DWORD tag = pChunk->GetTag();
                if (tag == SpannerTagOf(TAG_CRESCENDO, '[') || tag == SpannerTagOf(TAG_HAIRPIN, '['))
                    CopyHairpinToPartnerStaff(pTransaction, pChunk);
                else if (tag == TAG_DYNAMICS_SYMBOL)
                    CopyDynamicToPartnerStaff(pTransaction, static_cast<CDynaSymbolChunk*>(pChunk));
            }
        }
    }
    for (CStaff* pStaff : m_staves)
        pStaff->UpdateDynamicsContexts();
}

void CSystemManager::CopyDynamicToPartnerStaff(CTransaction* pTransaction, CDynaSymbolChunk* pSymbol)
{
    CMeasure* pMeasure = pSymbol != nullptr ? pSymbol->GetMeasure() : nullptr;
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (pTransaction == nullptr || !InBrace(pStaff))
        return;
    const bool bBelow = (pSymbol->GetPitchPos() & ~0xFF) < kBelowStaffPitchPos;
    CStaff* pPartner = bBelow ? pStaff->GetNextStaff() : pStaff->GetPrevStaff();
    CMeasure* pTarget = InBrace(pPartner) ? MeasureInSystemOf(pPartner, pMeasure) : nullptr;
    if (pTarget == nullptr)
        return;
    CDynaSymbolChunk* pCopy = pTransaction->InsertDynamicsSymbol(pTarget, pSymbol->GetLevel(), pSymbol->GetPosition());
    if (pCopy == nullptr)
        return;
    pCopy->SetPitchPosUndoable(pTransaction, pSymbol->GetPitchPos());
    pCopy->SetHiddenUndoable(pTransaction, true);
}

CMeasureChunk* CSystemManager::FindPartnerCopy(const CMeasureChunk* pOwn)
{
    if (pOwn == nullptr)
        return nullptr;
    const auto rangeOf = [](const CMeasureChunk* pChunk) {
        const auto* pMarker = dynamic_cast<const CLongChunkEnd*>(pChunk);
        return pMarker != nullptr ? dynamic_cast<const CRelativeDynamicChunkData*>(pMarker->GetData()) : nullptr;
    };
    const auto* pMark = dynamic_cast<const CDynaSymbolChunk*>(pOwn);
    const CRelativeDynamicChunkData* pRange = rangeOf(pOwn);
    if (pMark == nullptr && pRange == nullptr)
        return nullptr;
    const auto isCopy = [&](const CMeasureChunk* pOther) {
        if (pMark != nullptr) {
            const auto* pSame = static_cast<const CDynaSymbolChunk*>(pOther);
            return pSame->GetPosition() == pMark->GetPosition() && pSame->GetLevel() == pMark->GetLevel() &&
                   pSame->GetVelocity() == pMark->GetVelocity();
        }
        const CRelativeDynamicChunkData* pSame = rangeOf(pOther);
        return pSame != nullptr && pSame->GetSubtype() == pRange->GetSubtype() && pSame->GetValue() == pRange->GetValue() &&
               pSame->GetBeginPermill() == pRange->GetBeginPermill() && pSame->GetEndPermill() == pRange->GetEndPermill();
    };
    CSystem* pColumn = pOwn->GetMeasure() != nullptr ? pOwn->GetMeasure()->GetSystem() : nullptr;
    for (int i = 0; pColumn != nullptr && i < pColumn->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pColumn->GetMeasure(i);
        if (pMeasure == nullptr || !InBrace(pMeasure->GetStaff()))
            continue;
        for (CMeasureChunk* pOther : pMeasure->GetChunks()) {
            if (pOther != pOwn && pOther->GetTag() == pOwn->GetTag() && isCopy(pOther))
                return pOther;
        }
    }
    return nullptr;
}

void CSystemManager::CopyHairpinToPartnerStaff(CTransaction* pTransaction, CMeasureChunk* pStartMarker)
{
    CMeasure* pMeasure = pStartMarker != nullptr ? pStartMarker->GetMeasure() : nullptr;
    CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    if (pTransaction == nullptr || !InBrace(pStaff))
        return;
    // The other staff of the brace: below the brace's first staff, above
    // its last (a staff of another instrument may stand above the first).
    CStaff* pPartner = nullptr;
    if ((pStaff->GetFlags() & CStaff::FLAG_GRAND_STAFF_FIRST) != 0)
        pPartner = pStaff->GetNextStaff();
    else if ((pStaff->GetFlags() & CStaff::FLAG_GRAND_STAFF_LAST) != 0)
        pPartner = pStaff->GetPrevStaff();
    else
        pPartner = InBrace(pStaff->GetPrevStaff()) ? pStaff->GetPrevStaff() : pStaff->GetNextStaff();
    if (!InBrace(pPartner))
        return;
    auto* pMarker = dynamic_cast<CLongChunkEnd*>(pStartMarker);
    CLongChunkData* pSource = pMarker != nullptr ? pMarker->GetData() : nullptr;
    if (pSource == nullptr || (pSource->GetTag() != TAG_CRESCENDO && pSource->GetTag() != TAG_HAIRPIN))
        return;
    auto* pEnd = dynamic_cast<CMeasureChunk*>(pSource->GetEnd());
    CMeasure* pFrom = MeasureInSystemOf(pPartner, pMeasure);
    CMeasure* pTo = pEnd != nullptr ? MeasureInSystemOf(pPartner, pEnd->GetMeasure()) : nullptr;
    if (pFrom == nullptr || pTo == nullptr)
        return;
    const auto* pDynamics = static_cast<const CDynamicCommonChunkData*>(pSource);
    CLongChunkData* pCopy = pTransaction->CreateDynamicsSpannerUndoable(
        pFrom, pStartMarker->GetPosition(), pTo, pEnd->GetPosition(), pSource->GetTag(), pDynamics->GetSubtype());
    if (pCopy == nullptr)
        return;
    pCopy->SetValue(pSource->GetValue());
    pCopy->CopyPropertiesUndoable(pTransaction, pSource);
    pCopy->SetHiddenUndoable(pTransaction, true);
    for (CChunk* pEnds : {pCopy->GetStart(), pCopy->GetEnd()}) {
        if (auto* pChunk = dynamic_cast<CMeasureChunk*>(pEnds))
            pChunk->SetHiddenUndoable(pTransaction, true);
    }
}

} // namespace qv
