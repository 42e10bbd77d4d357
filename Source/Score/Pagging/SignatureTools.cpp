// The palette's signatures: clefs, key signatures and time signatures at
// the measure under the click, or changing the picked clef. Every change is
// one undo step under its own label; the staff relinks its keys afterwards.
#include "Score/Pagging/SignatureTools.h"

#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

constexpr int kSignatureLabelTimeSignature = 44068;
constexpr int kSignatureLabelKeySignature = 44069;
constexpr int kSignatureLabelClef = 44070;

// Both ends of each range belong to it. The soprano clef lies outside the clef range and is
// therefore tested on its own.
constexpr int kSignatureFirstClefTool = 16447;
constexpr int kSignatureLastClefTool = 16455;
constexpr int kSignatureSopranoClefTool = 16578;
constexpr int kSignatureFirstTimeTool = 16474;
constexpr int kSignatureLastTimeTool = 16481;
constexpr int kSignatureFirstKeyTool = 16482;
constexpr int kSignatureLastKeyTool = 16496;

// The time signatures of the tools 16474 to 16481.
constexpr std::array<std::array<int, 2>, 8> kSignatureTimeSignatures{
    {{4, 0}, {2, 0}, {2, 2}, {2, 4}, {3, 4}, {4, 4}, {3, 8}, {6, 8}}};

} // namespace

// Changes the picked clef if there is one, else the clef at the start of the clicked measure, else
// a newly inserted one. All three ways meet in the same type change inside one transaction.
void SignatureTools::InsertClef(const ScorePointerRecord& click)
{
    const int nClefTool = FindSelectedPaletteTool(kSignatureFirstClefTool, kSignatureLastClefTool);
    const bool bSoprano = IsPaletteToolPressed(kSignatureSopranoClefTool);
    if (nClefTool == 0 && !bSoprano)
        return;
    // Types of the range count from 1: tool 16447 gives 1 and 16455 gives 9. The soprano tool has
    // the fixed type 12 and wins when both are pressed.
    const int nType = bSoprano ? 12 : nClefTool - (kSignatureFirstClefTool - 1);
    const bool bHidden = IsHiddenMode();
    // Comes before the line and the picked entry are read, so that both are taken as they stand
    // after the sync.
    Context().EnsureSynced();
    if (Line() == nullptr || Line()->m_pStaff == nullptr)
        return;
    const bool bPercussion = Line()->m_pStaff->IsPercussion();
    // Null when nothing is picked or the picked chunk is no clef, which leads to the search by
    // click position.
    auto* pPicked = dynamic_cast<CClefChunk*>(HotItem() != nullptr ? HotItem()->chunk : nullptr);
    // The clef shown at a line's start on behalf of an earlier measure is
    // not the one clicked.
    if (pPicked != nullptr && !bPercussion && (HotItem()->entryFlags & 0x80) != 0)
        pPicked = nullptr;
    // On a percussion staff only a picked clef can be changed; none is inserted.
    if (bPercussion && pPicked == nullptr)
        return;
    // No return stands between here and End, so the transaction is closed even when the click hits
    // no measure.
    Transaction()->Begin(kSignatureLabelClef);
    CClefChunk* pClef = pPicked;
    if (pClef == nullptr) {
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        if (Line()->MeasureAt(click.point.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
            const int nPlace = pMeasure->PositionFromX(nOffset);
            // A click at or before the first position reuses the clef already there instead of
            // stacking a second one. With none there, a place of -3 is raised to 0 for the
            // insertion.
            pClef = nPlace <= 0 ? pMeasure->FindClefAtStart() : nullptr;
            if (pClef == nullptr)
                pClef = Transaction()->InsertClef(pMeasure, std::max(nPlace, 0), Transaction()->NewObjectId());
        }
    }
    if (pClef != nullptr) {
        if (bHidden)
            pClef->SetHiddenUndoable(Transaction(), true);
        pClef->SetTypeUndoable(Transaction(), nType);
    }
    Transaction()->End();
}

void SignatureTools::InsertTimeSignature(int x, int nTool, int nNumerator, int nDenominator, bool bHidden)
{
    if (Line() == nullptr || Transaction() == nullptr)
        return;
    // A tool of the range overrides the numbers passed in: 16478 is entry 4 of the table, 3 over
    // 4. With any other tool the caller's numbers stand.
    if (nTool >= kSignatureFirstTimeTool && nTool <= kSignatureLastTimeTool) {
        nNumerator = kSignatureTimeSignatures[size_t(nTool - kSignatureFirstTimeTool)][0];
        nDenominator = kSignatureTimeSignatures[size_t(nTool - kSignatureFirstTimeTool)][1];
    }
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (Line()->MeasureAt(x, false, &pMeasure, &nOffset) && pMeasure != nullptr && pMeasure->GetSystem() != nullptr) {
        CSystem* pColumn = pMeasure->GetSystem();
        Transaction()->Begin(kSignatureLabelTimeSignature);
        // The signature belongs to the column, not to one staff. It is changed in place only when
        // the column owns it; otherwise the column gets a new one.
        CTimeSignatureChunk* pTime = pColumn->OwnsTimeSignature()
                                         ? pColumn->GetTimeSignature()
                                         : Transaction()->InsertTimeSignature(pColumn, Transaction()->NewObjectId());
        if (pTime != nullptr) {
            pTime->ChangeUndoable(Transaction(), nNumerator, nDenominator, true);
            if (bHidden)
                pTime->SetHiddenUndoable(Transaction(), true);
        }
        // Cut time in the first column: the default tempo counts half notes.
        if (pColumn->GetIndex() == 0 && Score() != nullptr)
            Score()->ApplyCutTimeDefaultTempo(Transaction());
        Transaction()->End();
    }
    // Runs after the transaction has ended and before the relayout, and also when the click hit no
    // measure.
    if (Part() != nullptr)
        Part()->GetSystemManager()->RebuildVerticalEvents();
    RelayoutAndSync(false);
}

void SignatureTools::InsertKeySignature(int x, int nTool, bool bHidden)
{
    Context().EnsureSynced();
    if (Line() == nullptr || Line()->m_pStaff == nullptr || Transaction() == nullptr)
        return;
    CStaff* pStaff = Line()->m_pStaff;
    // Checked before the transaction begins, so a refused click leaves no undo step.
    if (pStaff->IsPercussion() || pStaff->IsTablature()) {
        ShowStatusMessage("Key signatures cannot be placed on percussion or tablature staves.");
        return;
    }
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (!Line()->MeasureAt(x, false, &pMeasure, &nOffset) || pMeasure == nullptr)
        return;
    // Both stay 0 for tool 16482, the first of the range, and for a tool outside it.
    int nCount = 0;
    int nKind = 0;
    if (nTool > kSignatureFirstKeyTool && nTool <= kSignatureFirstKeyTool + 7) {
        // Tools 16483 to 16489 give counts 1 to 7, so 16485 is 3 with kind 0x80.
        nCount = nTool - kSignatureFirstKeyTool;
        nKind = 0x80;
    } else if (nTool > kSignatureFirstKeyTool + 7 && nTool <= kSignatureLastKeyTool) {
        // The second group starts its count again: 16490 to 16496 give 1 to 7, so 16492 is 3 with
        // kind 0x20.
        nCount = nTool - (kSignatureFirstKeyTool + 7);
        nKind = 0x20;
    }
    Transaction()->Begin(kSignatureLabelKeySignature);
    if (!pMeasure->OwnsKeySignature())
        Transaction()->InsertKeySignature(Transaction()->NewObjectId(), pMeasure);
    // Asked from the measure again, so a signature just inserted and one it already owned take the
    // same path; null skips the change.
    if (CKeySignatureChunk* pKey = pMeasure->GetKeySignature()) {
        if (bHidden)
            pKey->SetHiddenUndoable(Transaction(), true);
        pKey->ChangeUndoable(Transaction(), nCount, nKind, true);
    }
    Transaction()->End();
    // Relinking needs the finished change, so it follows End, and the relayout comes last to work
    // with the relinked keys.
    pStaff->RelinkKeySignatures();
    RelayoutAndSync(false);
}

} // namespace qv
