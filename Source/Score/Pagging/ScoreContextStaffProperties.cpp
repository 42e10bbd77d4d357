// The staff dialog: opened from the score view's context menu ("Staff
// Properties", "TAB...") or by the Properties tool on a staff's handle; its
// settings go to the staff, or every staff of the part, over a range of
// systems as one step behind the progress dialog.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/SpacingSnapshot.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/StructureTools.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Score/Pagging/ScoreEditPrompts.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// Both ApplyStaffProperties and ApplyDrumSet open their transaction under this id, so the two
// dialogs share one undo entry name.
constexpr int kStaffPropsUndo = 44151;
constexpr UINT kStaffPropsWaitText = 268;
// Key of a document property. When it is set, or when there is no document to ask, measure widths
// are captured before the changes and put back after them.
constexpr int kStaffPropsKeepSpacing = 8251;
// Must match the number of step() calls in ApplyStaffProperties, one at the end of each numbered
// stage, or the progress range would not fill exactly.
constexpr int kStaffPropsSteps = 6;
// Staff-line distances of a tablature and of a melody staff made from one.
constexpr int kStaffPropsTabDistance = 914;
// Half the tablature distance: 2 x 457 = 914.
constexpr int kStaffPropsMelodyDistance = 457;
// The measures per printed line when the dialog opens.
constexpr int kStaffPropsMeasures = 4;
// Line/Staff Spacing..., which the dialog's spacing button asks for.
constexpr int kStaffPropsSpacingCommand = 35025;

} // namespace

// Returns true as soon as a staff was found under the pixel, even if the user then cancels the
// dialog; false means that no dialog was shown.
bool ScoreContext::EditStaffPropertiesAt(CPoint pixel, bool bTablature)
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pTransaction == nullptr || IsPrintPreview())
        return false;
    int x = 0;
    CMeasure* pMeasure = m_pStructure->PickMeasureAt(pixel, &x);
    if (m_pLine == nullptr || m_pLine->m_pStaff == nullptr)
        return false;
    // pMeasure may still be null here. EditStaffProperties then looks one up from the line's first
    // system.
    EditStaffProperties(m_pLine->m_pStaff, m_pLine, pMeasure, bTablature);
    return true;
}

// Fills the dialog from the staff and a sample measure, copies the answers into a
// StaffPropertiesChoice, and lets ApplyStaffProperties carry them out inside a layout task.
// Nothing in the score changes before the dialog returns IDOK.
void ScoreContext::EditStaffProperties(CStaff* pStaff, CStaffLine* pLine, CMeasure* pHitMeasure, bool bTablature)
{
    if (pStaff == nullptr || m_pPart == nullptr || m_pTransaction == nullptr)
        return;
    CSystemLayout* pLayout = m_pSystem;
    CSystemManager* pManager = m_pPart->GetSystemManager();
    // The hit line's measure in the line's first system stands for the line.
    if (pHitMeasure == nullptr && pLine != nullptr && pLayout != nullptr && pManager != nullptr)
        pHitMeasure = pStaff->GetMeasure(pManager->IndexOfSystem(pLayout->GetSystem()));
    // The fallback to measure 0 only gives the dialog a staff type to show. pHitMeasure itself
    // stays null, so the line still counts as unknown and no line distance is taken from measure
    // 0.
    CMeasure* pMeasure = pHitMeasure != nullptr ? pHitMeasure : pStaff->GetMeasure(0);
    StaffPropFields dialog;
    dialog.m_strPartName = pStaff->GetName();
    dialog.m_bLineKnown = pHitMeasure != nullptr;
    dialog.m_bShowStaff = dialog.m_bLineKnown ? TRUE : FALSE;
    dialog.m_nMeasures = kStaffPropsMeasures;
    dialog.m_drumSet = pStaff->GetDrumSetMap();
    // Only percussion and tablature staves preselect their type; for other staves the dialog keeps
    // its own default.
    if (pMeasure != nullptr && (pStaff->IsPercussion() || pStaff->IsTablature()))
        dialog.SelectStaffType(pMeasure->GetLineCount(), pMeasure->GetLowestLinePos(), int(pMeasure->GetHiddenLines()),
                               pStaff->IsPercussion() ? StaffPropFields::KIND_PERCUSSION : StaffPropFields::KIND_TABLATURE);
    // Comes after the preselection so that the tablature entry wins: the dialog opens with the
    // type change switched on and entry 1 chosen.
    if (bTablature) {
        dialog.m_bApplyType = TRUE;
        dialog.m_nStaffType = 1;
    }
    const int nResult = GetScoreEditPrompts().Ask(dialog);
    // Leaves without applying the other answers in the dialog; only the spacing command is posted.
    if (nResult == StaffPropFields::kResultOpenSpacing) {
        GetCommandRegistry().PostCommand(kStaffPropsSpacingCommand);
        return;
    }
    if (nResult != IDOK)
        return;
    StaffPropertiesChoice choice;
    choice.pStaff = pStaff;
    choice.pLine = dialog.m_bLineKnown ? pLine : nullptr;
    choice.pLayout = pLayout;
    // Zero stands for "no line known"; stage 2 of ApplyStaffProperties tests for a value above
    // zero and then leaves the distances alone.
    choice.nLineDistance = pHitMeasure != nullptr ? pHitMeasure->GetStaffSpace() : 0;
    choice.bVisibility = dialog.m_bVisibility != FALSE;
    choice.bShow = dialog.m_bShowStaff != FALSE;
    choice.bApplyType = dialog.m_bApplyType != FALSE;
    const StaffPropFields::StaffType& type = dialog.GetStaffType();
    choice.nTypeLines = type.nLines;
    choice.nTypeTopLine = type.nTopLine;
    choice.nTypeHiddenLines = type.nHiddenLines;
    choice.nTypeKind = type.nKind;
    choice.bConvertFingerings = dialog.m_bConvertFingerings != FALSE;
    choice.bLineSpacing = dialog.m_bLineSpacing != FALSE;
    // Zero means that the measures per line stay as they are.
    choice.nMeasures = dialog.m_bSetMeasures != FALSE ? dialog.m_nMeasures : 0;
    choice.nScope = dialog.m_nApplyTo;
    choice.customTuning = dialog.m_customTuning;
    choice.nCustomStrings = dialog.m_nCustomStrings;
    // Points into the local dialog rather than copying the map. Left unset when the map was not
    // edited, which makes stage 4 skip.
    if (dialog.m_bDrumSetChanged)
        choice.pDrumSet = &dialog.m_drumSet;
    // The lambda holds choice by reference, and choice may point into dialog, so both locals must
    // live until the task has finished. The code relies on RunLayoutTask not returning earlier.
    RunLayoutTask([this, &choice](IProgress* pProgress) {
        ApplyStaffProperties(choice, pProgress);
        return true;
    });
    RelayoutAndSync(true);
}

// Runs six stages inside one transaction, so a single Undo takes back all of them. The order
// matters: widths are captured before anything changes and restored after the last change, and
// only then are measures redistributed.
void ScoreContext::ApplyStaffProperties(const StaffPropertiesChoice& choice, IProgress* pProgress)
{
    CPart* pPart = m_pPart;
    CSystemManager* pManager = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pManager == nullptr || choice.pStaff == nullptr || m_pTransaction == nullptr)
        return;
    const auto step = [pProgress] {
        if (pProgress != nullptr)
            pProgress->Step(1);
    };
    if (pProgress != nullptr) {
        pProgress->SetStatusText(kStaffPropsWaitText);
        pProgress->BeginRange(kStaffPropsSteps);
    }
    // All early returns lie above this call. A return added further down would have to call End
    // first.
    m_pTransaction->Begin(kStaffPropsUndo);

    // 1. The systems and staves in scope.
    int nFirst = 0;
    int nLast = pManager->GetSystemCount() - 1;
    const CSystemLayout* pLayout = choice.pLine != nullptr ? choice.pLayout : nullptr;
    const int nLineFirst = pLayout != nullptr ? pManager->IndexOfSystem(pLayout->GetSystem()) : -1;
    // Both indices stay -1 when the line is unknown, and the line-based scopes then fall back to
    // the full range of systems.
    const int nLineLast = pLayout != nullptr ? pManager->IndexOfSystem(pLayout->GetLastSystem()) : -1;
    // With 10 systems and a line holding systems 3 to 5, SCOPE_LINE gives 3 to 5, SCOPE_SYSTEM_ON
    // gives 3 to 9, and the other scopes give 0 to 9.
    if ((choice.nScope == StaffPropFields::SCOPE_SYSTEM_ON || choice.nScope == StaffPropFields::SCOPE_LINE) && nLineFirst >= 0)
        nFirst = nLineFirst;
    if (choice.nScope == StaffPropFields::SCOPE_LINE && nLineLast >= 0)
        nLast = nLineLast;
    std::vector<CStaff*> staves;
    if (choice.nScope == StaffPropFields::SCOPE_ALL_PARTS)
        staves = pManager->GetStaves();
    else
        staves.push_back(choice.pStaff);
    std::unique_ptr<CSpacingSnapshot> pSnapshot;
    IPropertiesOwner* pDocument = m_pScore != nullptr ? m_pScore->GetDocumentProperties() : nullptr;
    if (pDocument == nullptr || pDocument->GetLocalBool(kStaffPropsKeepSpacing) != FALSE) {
        // Has to be taken before stage 2, since the later stages may alter the widths it is meant
        // to bring back.
        pSnapshot = std::make_unique<CSpacingSnapshot>(nullptr, pPart);
        pSnapshot->Capture(false);
    }
    step();

    // 2. The hit line's staff-line distance.
    if (choice.bLineSpacing && choice.pLine != nullptr && choice.nLineDistance > 0) {
        // Ossia staves keep their own distance, and stage 3 passes over them too.
        for (CStaff* pStaff : staves)
            if (!pStaff->IsOssiaStaff())
                pStaff->SetLineSpacingUndoable(m_pTransaction, choice.nLineDistance, nFirst, nLast);
    }
    step();

    // 3. Shown or hidden.
    if (choice.bVisibility) {
        for (CStaff* pStaff : staves) {
            if (pStaff->IsOssiaStaff())
                continue;
            // Showing works on the computed range for any scope, while hiding takes a different
            // route for each: the line drops the staff from that line alone, "system on" hides it
            // from nFirst, and the part scope hides it from system 0.
            if (choice.bShow)
                pStaff->ShowMeasuresUndoable(m_pTransaction, nFirst, nLast, true);
            else if (choice.nScope == StaffPropFields::SCOPE_LINE && choice.pLine != nullptr)
                choice.pLine->DeleteStaff(m_pTransaction);
            else if (choice.nScope == StaffPropFields::SCOPE_SYSTEM_ON)
                pPart->HideStaffFromUndoable(m_pTransaction, pStaff, nFirst);
            else if (choice.nScope == StaffPropFields::SCOPE_PART)
                pPart->HideStaffFromUndoable(m_pTransaction, pStaff, 0);
        }
    }
    step();

    // 4. The percussion map.
    if (choice.pDrumSet != nullptr) {
        for (CStaff* pStaff : staves)
            pStaff->SetDrumSetUndoable(m_pTransaction, *choice.pDrumSet);
        // Once after the loop is enough, as the rebuild belongs to the manager and not to a single
        // staff.
        pManager->RebuildVerticalEvents();
    }
    step();

    // 5. The staff type.
    if (choice.bApplyType) {
        const StaffPropFields::StaffType type{choice.nTypeLines, choice.nTypeTopLine, choice.nTypeHiddenLines,
                                            choice.nTypeKind};
        // Tablature and melody distances run from system 0 to this one, not over nFirst to nLast,
        // because the conversions take no range and act on the staff as a whole.
        const int nLastSystem = pManager->GetSystemCount() - 1;
        for (CStaff* pStaff : staves) {
            if (type.nKind == StaffPropFields::KIND_PERCUSSION) {
                // A staff that is already percussion skips the conversion but still gets the new
                // lines, so going from five lines to one only changes the layout, and only within
                // the chosen range.
                if (!pStaff->IsPercussion())
                    pStaff->ConvertToPercussionUndoable(m_pTransaction, pProgress);
                pStaff->SetLineLayoutUndoable(m_pTransaction, nFirst, nLast, type.nLines, type.nTopLine,
                                              type.nHiddenLines);
            } else if (type.nKind == StaffPropFields::KIND_TABLATURE) {
                // A negative line count marks the custom tuning entry. A type with 6 lines gives 6
                // strings and a null tuning; one with -1 and nCustomStrings of 7 gives 7 strings
                // and the dialog's tuning.
                const bool bCustom = type.nLines < 0;
                const int nStrings = bCustom ? choice.nCustomStrings : type.nLines;
                pStaff->ConvertToTablatureUndoable(m_pTransaction, nStrings, bCustom ? &choice.customTuning : nullptr,
                                                   choice.bConvertFingerings, pProgress);
                // Asked again after the conversion, so the wide distance goes only to a staff that
                // really is a tablature now. It also replaces a distance set in stage 2.
                if (pStaff->IsTablature())
                    pStaff->SetLineSpacingUndoable(m_pTransaction, kStaffPropsTabDistance, 0, nLastSystem);
            } else {
                // Remembered before converting, since the staff's kind is about to change. A
                // former percussion staff keeps its distance; a former tablature is narrowed from
                // its wide spacing.
                const bool bWasTablature = pStaff->IsTablature();
                if (bWasTablature || pStaff->IsPercussion())
                    pStaff->ConvertToNormalUndoable(m_pTransaction, pProgress);
                if (bWasTablature)
                    pStaff->SetLineSpacingUndoable(m_pTransaction, kStaffPropsMelodyDistance, 0, nLastSystem);
            }
        }
    }
    step();

    // 6. The widths back, the measures per line, the layout.
    if (pSnapshot != nullptr)
        pSnapshot->Restore(m_pTransaction);
    // Follows the restore so that the requested measures per line have the last word over the old
    // widths.
    if (choice.nMeasures > 0)
        pPart->DistributeSystems(m_pTransaction, nFirst, nLast, choice.nMeasures);
    m_pTransaction->End();
    step();
}

// ---------------------------------------------------------------- drum set

CStaff* ScoreContext::GetFirstPercussionStaff() const
{
    CSystemManager* pManager = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
    if (pManager == nullptr)
        return nullptr;
    for (CStaff* pStaff : pManager->GetStaves()) {
        if (pStaff->IsPercussion())
            return pStaff;
    }
    return nullptr;
}

namespace {

// The measure whose lines stand for the staff's: the first with a clef of
// its own, else the first.
CMeasure* DrumSetLinesMeasure(const CStaff* pStaff)
{
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure != nullptr && pMeasure->GetStartClef() != nullptr)
            return pMeasure;
    }
    // May be null for a staff without measures; EditDrumSet tests for that and then leaves the
    // dialog's line count at its default.
    return pStaff->GetMeasure(0);
}

} // namespace

// Shows the map of the first percussion staff, but OK applies the result to every percussion staff
// of the part through ApplyDrumSet.
void ScoreContext::EditDrumSet()
{
    EnsureSynced();
    if (m_pScore == nullptr || m_pTransaction == nullptr || IsPrintPreview())
        return;
    CStaff* pStaff = GetFirstPercussionStaff();
    if (pStaff == nullptr)
        return;
    DrumSetFields dialog;
    dialog.m_resultMap = pStaff->GetDrumSetMap();
    // Any nonzero hidden value takes off exactly one line: 3 lines with one hidden show as 2, and
    // 5 lines with none hidden stay 5.
    if (const CMeasure* pMeasure = DrumSetLinesMeasure(pStaff)) {
        // Two-line percussion is three lines with one hidden.
        dialog.m_nLineCount = pMeasure->GetLineCount() - (pMeasure->GetHiddenLines() != 0 ? 1 : 0);
    }
    if (GetScoreEditPrompts().Ask(dialog) != IDOK)
        return;
    const CDrumSetMap map = dialog.m_resultMap;
    RunLayoutTask([this, pStaff, &map](IProgress* pProgress) {
        ApplyDrumSet(pStaff, map, pProgress);
        return true;
    });
    RelayoutAndSync(true);
}

void ScoreContext::ApplyDrumSet(CStaff* pEdited, const CDrumSetMap& map, IProgress* pProgress)
{
    CSystemManager* pManager = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
    if (pManager == nullptr || pEdited == nullptr || m_pTransaction == nullptr)
        return;
    const std::vector<CStaff*> staves = pManager->GetStaves();
    if (pProgress != nullptr) {
        pProgress->SetStatusText(kStaffPropsWaitText);
        // One step per staff, percussion or not, which is why the Step call below sits outside the
        // percussion test.
        pProgress->BeginRange(int(staves.size()));
    }
    const CMeasure* pEditedFirst = pEdited->GetMeasure(0);
    // One OK, one step: Undo gives every staff its map and lines back.
    m_pTransaction->Begin(kStaffPropsUndo);
    for (CStaff* pStaff : staves) {
        if (pStaff->IsPercussion()) {
            const CMeasure* pFirst = pStaff->GetMeasure(0);
            // Only the line counts are compared. If the edited staff has 5 lines and another has
            // 1, that one takes over the count, lowest position and hidden lines for all its
            // measures. Equal counts, as with the edited staff itself, leave the lines untouched
            // and change just the map.
            if (pFirst != nullptr && pEditedFirst != nullptr && pFirst->GetLineCount() != pEditedFirst->GetLineCount())
                pStaff->SetLineLayoutUndoable(m_pTransaction, 0, pStaff->GetMeasureCount() - 1,
                                              pEditedFirst->GetLineCount(), pEditedFirst->GetLowestLinePos(),
                                              int(pEditedFirst->GetHiddenLines()));
            pStaff->SetDrumSetUndoable(m_pTransaction, map);
        }
        if (pProgress != nullptr)
            pProgress->Step(1);
    }
    // Runs after every staff has its new map and before the transaction closes.
    pManager->RebuildVerticalEvents();
    m_pTransaction->End();
}

} // namespace qv
