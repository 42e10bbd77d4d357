/*
 * Keeps a private copy of selected music and pastes it into other places. A copy is loaded into a
 * score of a scratch document, trimmed there, and finished by dropping incomplete objects and
 * renumbering ids. A paste clears the associations, merges the copy's text styles into the target
 * score, inserts the music, and then compacts the style table to what was really used; pasting at
 * a barline does the same with instrument templates. The merge and compact steps share the style
 * map and options as members, so they have to run as a pair around the insertion.
 */
#include "Score/Operations/ScoreClipboard.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Score/ApplicationProperty.h"
#include "Score/Clef.h"
#include "Score/ETextStyleMgr.h"
#include "Score/InstrumentTemplates.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/OpScore.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/ScratchDocument.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Text.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// A chunk that marks where music starts: not a clef, a meta event or a
// spanner part.
bool IsMusic(const CMeasureChunk* pChunk)
{
    return pChunk->GetTag() != TAG_CLEF && pChunk->GetTag() != MakeTag("meta") && !pChunk->IsLongChunkEnd()
           && !pChunk->IsLongChunk();
}

// Visits the text chunks that measures hold directly. A system may have no measure at an index,
// hence the null test.
template <class Visit>
void ForEachText(CPart* pPart, Visit visit)
{
    for (CSystem* pSystem : pPart->GetSystemManager()->GetSystems()) {
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pSystem->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                if (auto* pText = dynamic_cast<CTextChunk*>(pChunk))
                    visit(pText);
            }
        }
    }
}

} // namespace

namespace {

CScoreClipboard* g_pApplicationScoreClipboard = nullptr;

// The clipboard goes with the application object, while the documents and
// Qt it may still hold are alive.
void DestroyApplicationScoreClipboard()
{
    delete g_pApplicationScoreClipboard;
    // Set to null so that a later ForApplication builds a new clipboard instead of returning the
    // deleted one.
    g_pApplicationScoreClipboard = nullptr;
}

} // namespace

CScoreClipboard& CScoreClipboard::ForApplication()
{
    if (g_pApplicationScoreClipboard == nullptr) {
        g_pApplicationScoreClipboard = new CScoreClipboard();
        // Qt runs post routines while the application object is being destroyed. Without an
        // application object none is registered, and the clipboard then stays until the process
        // ends.
        if (QCoreApplication::instance() != nullptr)
            qAddPostRoutine(DestroyApplicationScoreClipboard);
    }
    return *g_pApplicationScoreClipboard;
}

CScoreClipboard::CScoreClipboard()
{
    m_options.flags[PasteOptions::FLAG_BARLINE_LEFT] = 1;
}

CScoreClipboard::~CScoreClipboard()
{
    Clear();
}

int CScoreClipboard::CountPartsWithSelection(CScore* pScore)
{
    return pScore != nullptr ? pScore->CommitPartSelection() : 0;
}

void CScoreClipboard::Clear()
{
    if (m_pScore != nullptr) {
        // The parts go while their document still exists, from the last one down so that no index
        // shifts.
        while (m_pScore->GetPartCount() > 0)
            m_pScore->RemovePart(m_pScore->GetPartCount() - 1);
    }
    m_pPart = nullptr;
    // The document owns the private score.
    m_pDocument.reset();
    // The reset has destroyed this score. LoadPart creates document and score together when the
    // document is null, so both pointers must be cleared together.
    m_pScore = nullptr;
}

// ----------------------------------------------------------------------- copy

bool CScoreClipboard::LoadPart(CPart* pPart, bool bSelectionOnly)
{
    // A null part leaves the former copy in place, whereas a failed ReadCopy further down comes
    // after the clearing and leaves no part at all.
    if (pPart == nullptr)
        return false;
    // Document and score are made once and kept from copy to copy; only the part in them is
    // exchanged.
    if (m_pDocument == nullptr) {
        m_pDocument = std::make_unique<CScratchDocument>();
        m_pScore = new CScore;
        m_pDocument->SetScore(m_pScore);
    }
    while (m_pScore->GetPartCount() > 0)
        m_pScore->RemovePart(m_pScore->GetPartCount() - 1);
    m_pPart = nullptr;

    CScoreObjectList objects;
    CPart* pCopy = pPart->ReadCopy(m_pScore, bSelectionOnly, &objects);
    if (pCopy == nullptr)
        return false;
    m_pScore->AddPart(pCopy);
    m_pPart = pCopy;
    // The merge steps of a paste read styles and templates from the private score, so it needs its
    // own libraries and does not depend on the source score still being there.
    if (const CScore* pSource = pPart->GetScore())
        m_pScore->CopyLibrariesFrom(*pSource);
    CSystemManager* pManager = m_pPart->GetSystemManager();
    pManager->RenumberSystems();
    for (CStaff* pStaff : pManager->GetStaves()) {
        pStaff->RelinkKeySignatures();
        pStaff->UpdateClefContexts();
    }
    return true;
}

void CScoreClipboard::DropEmptySystems()
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    auto refreshClefs = [pManager] {
        for (CStaff* pStaff : pManager->GetStaves())
            pStaff->UpdateClefContexts();
    };
    // Loops over a copy of the list, because removing a system changes the manager's own list
    // during the loop.
    for (CSystem* pSystem : std::vector<CSystem*>(pManager->GetSystems())) {
        if (!pSystem->IsEmpty())
            continue;
        // A clef change the column carries survives it.
        CSystem::CarryClefChangesForward(pSystem, m_pDocument->GetIdCounter());
        // The carried clefs may have changed later columns, so the contexts are refreshed even if
        // the removal then declines.
        refreshClefs();
        if (CSystem::RemoveIfEmpty(pSystem, nullptr, true))
            refreshClefs();
    }
}

void CScoreClipboard::DropEmptyStaves()
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    // Runs from the last staff down, so that a staff taken out does not shift the indices still to
    // be visited.
    for (int i = pManager->GetStaffCount() - 1; i >= 0; --i)
        pManager->GetStaff(i)->StripIfEmpty(nullptr);
}

// Runs the change in a transaction of its own on the scratch document, so that trimming the copy
// does not become part of the undo step of a target document.
template <class Change>
void CScoreClipboard::ChangePrivatePart(Change change)
{
    // The clipboard's own part: every change applies at once.
    CTransaction standalone(m_pDocument.get(), nullptr, m_pDocument->GetIdCounter());
    standalone.SetScoreOverride(m_pScore);
    standalone.Begin(0);
    change(&standalone);
    standalone.End();
}

void CScoreClipboard::TrimSpannerEnds()
{
    ChangePrivatePart([this](CTransaction* pTransaction) {
        for (CStaff* pStaff : std::vector<CStaff*>(m_pPart->GetSystemManager()->GetStaves()))
            pStaff->TrimSpannerEnds(pTransaction);
    });
}

void CScoreClipboard::FinishCopy()
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    // Spanners the copy does not hold whole (a marker outside the selection
    // or trimmed away) are not pasted: they go.
    ChangePrivatePart([pManager](CTransaction* pTransaction) {
        for (CStaff* pStaff : pManager->GetStaves())
            pStaff->RecalcAndPurgeLongChunks(pTransaction);
    });
    CScoreObjectList objects;
    // This first list only serves to find incomplete objects. It is collected anew below, since
    // dropping some of them makes it out of date.
    m_pPart->CollectObjects(&objects);
    DropIncompleteObjects(&objects);
    // A copy left without staves or columns is given up entirely, so that no paste starts from an
    // empty frame.
    if (pManager->GetStaffCount() == 0 || pManager->GetSystemCount() == 0) {
        Clear();
        return;
    }
    objects.clear();
    m_pPart->CollectObjects(&objects);
    // Numbering comes last, so that only objects that stay in the copy receive ids. The paste
    // associations are keyed by these ids.
    RenumberIds(m_pDocument->GetIdCounter(), objects);
}

void CScoreClipboard::CopyPart(CPart* pPart, bool bTrimSystems, bool bTrimStaves)
{
    if (!LoadPart(pPart, true))
        return;
    // Spanner ends are trimmed before the tests for empty systems and staves, so those tests see
    // the copy without them.
    TrimSpannerEnds();
    if (bTrimSystems)
        DropEmptySystems();
    if (bTrimStaves)
        DropEmptyStaves();
    FinishCopy();
}

void CScoreClipboard::CopyStaff(CPart* pPart, bool bTrimSystems, int nStaffIndex)
{
    if (!LoadPart(pPart, true))
        return;
    // Empty columns are dropped while all staves are still present, so a column with music only on
    // another staff stays and the chosen staff keeps its spacing.
    if (bTrimSystems)
        DropEmptySystems();
    CSystemManager* pManager = m_pPart->GetSystemManager();
    for (int i = pManager->GetStaffCount() - 1; i >= 0; --i) {
        // An index that fits no staff strips them all; if none remains, FinishCopy clears the
        // clipboard.
        if (i != nStaffIndex)
            pManager->GetStaff(i)->StripForClipboard(nullptr);
    }
    FinishCopy();
}

void CScoreClipboard::ExpandMultiRests()
{
    if (m_pPart == nullptr)
        return;
    ChangePrivatePart([this](CTransaction* pTransaction) { m_pPart->GetSystemManager()->ExpandMultiRests(pTransaction); });
}

// ---------------------------------------------------------- styles, templates

void CScoreClipboard::MergeTextStyles(CScore* pTarget, CTransaction* pTransaction)
{
    // Both are emptied for each paste: the map is filled by the merge with target indices by
    // clipboard index, and the set collects the target indices in use.
    m_styleMap.clear();
    m_usedStyles.clear();
    pTarget->ChangeTextStylesUndoable(*m_pScore, pTransaction, &m_styleMap);
    // The options only borrow these two members. CompactTextStyles sets the pointers back to null
    // when the paste is done.
    m_options.pStyleMap = &m_styleMap;
    m_options.pUsedStyles = &m_usedStyles;
}

// Rebuilds the style table from the state before the merge plus the added styles in use. Say the
// score had 10 styles and the merge added 10, 11 and 12, of which only 12 is used: if no equal
// style exists, it is added to the compact table as 10, the pasted texts change from 12 to 10, and
// the table shrinks from 13 styles to 11.
void CScoreClipboard::CompactTextStyles(CScore* pTarget, CTransaction* pTransaction, const CETextStyleMgr& before)
{
    const CETextStyleMgr merged(pTarget->GetTextStyles());
    const int first = int(before.GetSize());
    auto mapped = [this](int nStyle) {
        const auto found = m_styleMap.find(nStyle);
        return found != m_styleMap.end() ? found->second : nStyle;
    };
    // The styles the pasted texts refer to.
    std::vector<std::pair<CTextChunk*, int>> pasted;
    // Looks up the pasted twin of each clipboard text by its id. A text that was not pasted has
    // none and does not count as a use of its style.
    ForEachText(m_pPart, [&](CTextChunk* pText) {
        if (auto* pCopy = dynamic_cast<CTextChunk*>(Find(pText->GetId()))) {
            const int style = mapped(pText->GetText().GetStyle());
            pasted.emplace_back(pCopy, style);
            m_usedStyles.insert(style);
        }
    });
    CETextStyleMgr compact(before);
    std::map<int, int> final;
    for (int j = first; j < int(merged.GetSize()); ++j) {
        if (m_usedStyles.count(j) != 0)
            final[j] = compact.FindOrAdd(merged, j);
    }
    // The texts move to their final indices before the table is replaced, so none of them refers
    // past the end of the shorter table.
    for (auto& [pCopy, style] : pasted) {
        const auto found = final.find(style);
        const int want = found != final.end() ? found->second : style;
        if (pCopy->GetText().GetStyle() != want) {
            CTextLines text = pCopy->GetText();
            text.SetStyle(want);
            pCopy->SetTextUndoable(pTransaction, text);
        }
    }
    // Equal sizes mean that each added style was used and none was folded into another, so the
    // merged table can stay.
    if (compact.GetSize() != merged.GetSize())
        pTransaction->Execute(new COpScoreTextStylesChange(pTarget, compact));
    m_options.pStyleMap = nullptr;
    m_options.pUsedStyles = nullptr;
}

void CScoreClipboard::MergeTemplates(CScore* pTarget, CTransaction* pTransaction)
{
    std::vector<int> map;
    pTarget->ChangeInstrumentTemplatesUndoable(*m_pScore, pTransaction, &map);
    // A slot without a valid mapping maps to itself, so any index below kTemplates can be looked
    // up.
    for (int i = 0; i < PasteOptions::kTemplates; ++i)
        m_options.templateMap[i] = i < int(map.size()) && map[size_t(i)] >= 0 ? map[size_t(i)] : i;
    // Starts the marks at zero for this paste; CompactTemplates keeps only added templates whose
    // mark is set.
    std::fill(std::begin(m_options.usedTemplates), std::end(m_options.usedTemplates), 0);
}

void CScoreClipboard::CompactTemplates(CSystemManager* pTarget, CTransaction* pTransaction,
                                       const CInstrumentTemplateSet& before)
{
    CScore* pScore = pTarget->GetOwner() != nullptr ? pTarget->GetOwner()->GetScore() : nullptr;
    if (pScore == nullptr)
        return;
    const CInstrumentTemplateSet merged(pScore->GetInstrumentTemplates());
    const int first = before.GetCount();
    // The merge added nothing, so there is nothing to drop.
    if (merged.GetCount() == first)
        return;
    CInstrumentTemplateSet compact(before);
    std::map<int, int> final;
    // With 4 templates before and 6 after the merge, 4 and 5 are the added ones. If only 5 is
    // marked and no equal one exists, it becomes 4, and staves using 5 are switched to 4.
    for (int j = first; j < merged.GetCount() && j < PasteOptions::kTemplates; ++j) {
        if (m_options.usedTemplates[j] != 0)
            final[j] = compact.FindOrAddTemplate(merged, j);
    }
    // Goes over all staves of the target, not just pasted ones. Staves with older templates are
    // not affected, as final holds only indices from first on.
    for (CStaff* pStaff : pTarget->GetStaves()) {
        const auto found = final.find(pStaff->GetTemplate());
        if (found != final.end() && found->second != found->first)
            pTransaction->Execute(new COpStaffTemplate(pStaff, found->second));
    }
    pTransaction->Execute(new COpScoreVoicesChange(pScore, compact));
}

// ---------------------------------------------------------------------- paste

bool CScoreClipboard::PasteAtBarline(CSystemManager* pTarget, int nIndex, CTransaction* pTransaction, int nReplace)
{
    CScore* pScore = pTarget != nullptr && pTarget->GetOwner() != nullptr ? pTarget->GetOwner()->GetScore() : nullptr;
    if (IsEmpty() || pScore == nullptr || pTransaction == nullptr)
        return false;
    CPasteAssociationsMap::Clear();
    m_options.flags[PasteOptions::FLAG_INCLUDE_HIDDEN] = 0;
    m_options.flags[PasteOptions::FLAG_TIME_AND_LAYOUT] = 1;
    if (nReplace != 0) {
        // Replacing never asks how bars are pasted.
        m_options.flags[PasteOptions::FLAG_INSERT_COLUMNS] = 0;
        m_options.flags[PasteOptions::FLAG_REPLACE] = BYTE(nReplace);
    } else if (m_bShowDialog && m_prompt && ApplicationBoolProperty(PROP_SHOW_PASTE_DIALOG, true)) {
        // A refusal returns before Begin, so the score is unchanged and no undo step is opened.
        if (!m_prompt(*this))
            return false;
    }

    pTransaction->Begin(IDS_UNDO_PASTE);
    // Each snapshot has to be taken before its merge, because its size tells the compact step
    // where the added entries begin.
    const CInstrumentTemplateSet templatesBefore(pScore->GetInstrumentTemplates());
    MergeTemplates(pScore, pTransaction);
    const CETextStyleMgr stylesBefore(pScore->GetTextStyles());
    MergeTextStyles(pScore, pTransaction);
    m_pPart->PasteInto(pTarget, nIndex, pTransaction, this, &m_options);
    CompactTemplates(pTarget, pTransaction, templatesBefore);
    CompactTextStyles(pScore, pTransaction, stylesBefore);
    pTransaction->End();
    return true;
}

bool CScoreClipboard::PasteAtPosition(CMeasure* pTarget, int x, CTransaction* pTransaction, int nReplace)
{
    CScore* pScore = pTarget != nullptr ? pTarget->GetScore() : nullptr;
    if (IsEmpty() || pScore == nullptr || pTransaction == nullptr)
        return false;
    CPasteAssociationsMap::Clear();
    m_options.flags[PasteOptions::FLAG_REPLACE] = BYTE(nReplace);
    m_options.flags[PasteOptions::FLAG_INCLUDE_HIDDEN] = 0;
    m_options.flags[PasteOptions::FLAG_TIME_AND_LAYOUT] = 0;

    // The first column of the copy that holds music, and where in it the
    // music starts.
    CMeasure* pStart = m_pPart->GetSystemManager()->GetFirstMeasure(false);
    // -1 stands for no music found yet. The loop below looks through a whole column, staff by
    // staff, and keeps the smallest position: 256 on one staff and 128 on the next give 128.
    int d = -1;
    int skipped = 0;
    for (; pStart != nullptr; pStart = pStart->GetNextMeasureOfStaff(), ++skipped) {
        for (const CMeasure* pMeasure = pStart; pMeasure != nullptr; pMeasure = pMeasure->GetMeasureBelow(false)) {
            const auto& chunks = pMeasure->GetChunks();
            const auto found = std::find_if(chunks.begin(), chunks.end(), IsMusic);
            if (found != chunks.end() && (d < 0 || (*found)->GetPosition() < d))
                d = (*found)->GetPosition();
        }
        if (d >= 0)
            break;
    }
    // Nothing but clefs, meta events and spanner parts was copied. This returns before Begin, so
    // no undo step is left.
    if (pStart == nullptr)
        return false;
    // Empty columns before the music land in the measures before the target.
    for (; skipped > 0; --skipped) {
        CMeasure* pPrev = pTarget->GetPrevMeasureOfStaff();
        if (pPrev == nullptr)
            break;
        pTarget = pPrev;
    }
    // Moves the first music to x and the rest by the same amount: with x at 512 and music starting
    // at 128, everything shifts by 384.
    int shift = x - d;
    // A measure's paste takes no negative offset: one measure earlier, the
    // same place is a positive one.
    if (shift < 0) {
        if (CMeasure* pPrev = pTarget->GetPrevMeasureOfStaff()) {
            pTarget = pPrev;
            shift += MEASURE_X_END;
        } else {
            // There is no earlier measure to start from, so the music keeps its own positions and
            // begins right of x.
            shift = 0;
        }
    }

    pTransaction->Begin(IDS_UNDO_PASTE);
    const CETextStyleMgr stylesBefore(pScore->GetTextStyles());
    MergeTextStyles(pScore, pTransaction);
    const int column = pStart->GetSystemIndex();
    // A separate pointer walks down the staves, since pTarget is still needed after the loop to
    // find the part to rebuild.
    CMeasure* pStaffTarget = pTarget;
    for (CStaff* pStaff : m_pPart->GetSystemManager()->GetStaves()) {
        // The target has fewer staves below than the copy, so the remaining staves of the copy are
        // not pasted.
        if (pStaffTarget == nullptr)
            break;
        if (nReplace != 0) {
            // The range the pasted music covers on this staff is cleared first.
            int first = column;
            while (first < pStaff->GetMeasureCount() && pStaff->GetMeasure(first) != nullptr
                   && pStaff->GetMeasure(first)->GetChunks().empty())
                ++first;
            const int last = pStaff->GetMeasureCount() - 1;
            if (first <= last) {
                const CMeasure* pFirst = pStaff->GetMeasure(first);
                const auto& chunks = pFirst->GetChunks();
                const auto found = std::find_if(chunks.begin(), chunks.end(), [](const CMeasureChunk* pChunk) {
                    return pChunk->GetTag() != TAG_CLEF;
                });
                // Positions are counted on one axis from the start of the target measure, each
                // measure taking MEASURE_X_END. Music at 128 one column further on, with a shift
                // of 64, starts at MEASURE_X_END + 192. Leading clefs do not count.
                long long start = (found != chunks.end() ? (*found)->GetPosition() : 0)
                                  + (long long)(first - column) * MEASURE_X_END + shift;
                const CMeasure* pLast = pStaff->GetMeasure(last);
                long long end = (long long)(last - column) * MEASURE_X_END + shift
                                + (pLast != nullptr && !pLast->GetChunks().empty()
                                       ? pLast->GetChunks().back()->GetPosition()
                                       : 0);
                for (CMeasure* pMeasure = pStaffTarget; pMeasure != nullptr && end >= 0;
                     pMeasure = pMeasure->GetNextMeasureOfStaff()) {
                    // With that start the first measure is left alone; after the subtraction below
                    // the second is cleared from 192, and later ones from 0 because start is then
                    // negative. The end is cut to the measure, and the loop stops once it falls
                    // below 0.
                    if (start < MEASURE_X_END)
                        pMeasure->DeleteChunksUndoable(pTransaction, 0, int(std::max(0LL, start)),
                                                       int(std::min<long long>(end, MEASURE_X_END)), true, false);
                    start -= MEASURE_X_END;
                    end -= MEASURE_X_END;
                }
            }
        }
        long long offset = shift;
        // Each measure is pasted relative to the same target measure, with an offset one measure
        // larger than the one before. PasteInto takes an int, so the loop ends before the offset
        // would overflow it.
        for (int i = column; i < pStaff->GetMeasureCount() && offset <= INT_MAX; ++i, offset += MEASURE_X_END) {
            if (CMeasure* pMeasure = pStaff->GetMeasure(i))
                pMeasure->PasteInto(pStaffTarget, pTransaction, this, m_options.flags, int(offset));
        }
        // The staff's spanners follow its measures, shifted the same way.
        if (CStaff* pTargetStaff = pStaffTarget->GetStaff())
            pStaff->PasteInto(pTargetStaff, pTransaction, this, nullptr, nullptr,
                              pTargetStaff->GetMeasureIndex(pStaffTarget), shift, true);
        pStaffTarget = pStaffTarget->GetMeasureBelow(false);
    }
    // The pasted events may bring their own clefs and key signatures and
    // land between events already there: every column times its events
    // again and every staff chains its keys and clefs anew, so that what
    // follows the paste reads in the context the paste left.
    if (CPart* pTargetPart = pTarget->GetSystem() != nullptr ? pTarget->GetSystem()->GetPart() : nullptr) {
        CSystemManager* pManager = pTargetPart->GetSystemManager();
        pManager->RebuildVerticalEvents();
        pManager->RelinkStaffContexts();
    }
    // Compacting before End keeps the style changes in the same undo step as the music.
    CompactTextStyles(pScore, pTransaction, stylesBefore);
    pTransaction->End();
    return true;
}

bool CScoreClipboard::PasteStaff(CStaff* pTarget, CTransaction* pTransaction, const PasteOptions& options, int nReplace,
                                 int nSystemIndex)
{
    CScore* pScore = pTarget != nullptr && pTarget->GetPart() != nullptr ? pTarget->GetPart()->GetScore() : nullptr;
    // Only the first staff of the copy is pasted, whatever else it holds.
    CStaff* pSource = m_pPart != nullptr ? m_pPart->GetSystemManager()->GetFirstStaff(false) : nullptr;
    if (pSource == nullptr || pScore == nullptr || pTransaction == nullptr)
        return false;
    CPasteAssociationsMap::Clear();
    PasteOptions staffOptions = options;
    // nReplace overrides the flag in a local copy, so the caller's options stay as they are.
    staffOptions.flags[PasteOptions::FLAG_REPLACE] = BYTE(nReplace);
    const CETextStyleMgr stylesBefore(pScore->GetTextStyles());
    MergeTextStyles(pScore, pTransaction);
    // There is no Begin or End here: the changes join the transaction the caller runs. A negative
    // system index pastes from the first column.
    pSource->PasteInto(pTarget, pTransaction, this, staffOptions.flags, nullptr, std::max(0, nSystemIndex), 0, false);
    CompactTextStyles(pScore, pTransaction, stylesBefore);
    return true;
}

} // namespace qv
