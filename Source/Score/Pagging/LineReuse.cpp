/*
 * Lets a rebuild of a part's pages take over former printed lines whose columns did not change.
 * When keeping is allowed, the constructor empties the old pages into a pool keyed by each line's
 * first column and marks the changed columns with their neighbours. Substitute then swaps a
 * freshly made line for its pooled twin, and RecalcSpanners works out the spanners that touch the
 * remaining new lines. Finish clears the change log and records the conditions the next build is
 * compared with. The calls belong in that order, with the pages filled before RecalcSpanners,
 * which looks up each column's line in them.
 */
#include "Score/Pagging/LineReuse.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Chunk.h"
#include "Score/LayoutChangeLog.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace qv {

namespace {

// The document settings the placement of every line reads: staff labels,
// lyrics shown, own clefs only, rhythm errors marked, measure numbers.
constexpr int kLineSettings[] = {PROP_SHOW_PART_NAMES,     PROP_LYRIC_APPEARANCE,      PROP_SHOW_OWN_CLEFS_ONLY,
                                 8252,                     PROP_NUMBER_FIRST_MEASURE,  PROP_FIRST_MEASURE_NUMBER,
                                 PROP_MEASURE_NUMBERS,     PROP_MEASURE_NUMBER_INTERVAL};

// The column index of the measure, INT_MIN without one.
int ColumnOf(const CMeasure* pMeasure)
{
    const CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    return pSystem != nullptr ? pSystem->GetIndex() : INT_MIN;
}

} // namespace

CLineReuse::CLineReuse(CSystemManager* pManager, std::vector<std::unique_ptr<CScorePage>>* pPages, bool bSingleLine,
                       bool bKeep)
    : m_pManager(pManager)
    , m_bSingleLine(bSingleLine)
{
    const CLayoutChangeLog& log = pManager->GetLayoutChanges();
    // CurrentConditions reads m_pManager and m_bSingleLine, which the initialiser list has already
    // set. The whole vector must equal the recorded one, so a single toggled setting is enough to
    // keep no line.
    m_bKeeping = bKeep && !log.IsAllChanged() && log.GetBuildConditions() == CurrentConditions();
    if (!m_bKeeping)
        return;
    const std::vector<CSystem*>& systems = pManager->GetSystems();
    m_changed.assign(systems.size(), 0);
    for (const CSystem* pSystem : log.GetSystems()) {
        const int index = pSystem->GetIndex();
        // A change in column 5 marks 4, 5 and 6; a change in column 0 marks only 0 and 1, because
        // k = -1 fails the range test.
        for (int k = index - 1; k <= index + 1; ++k) {
            if (k >= 0 && k < int(m_changed.size()))
                m_changed[size_t(k)] = 1;
        }
    }
    for (const auto& pPage : *pPages) {
        for (auto& pLayout : pPage->TakeLayouts()) {
            // The index is taken before the push, so it names the slot this line is about to fill.
            // A line without a first column gets no key and stays in the pool until destruction.
            if (const CSystem* pFirst = pLayout->GetSystem())
                m_formerByFirst[pFirst] = m_former.size();
            m_former.push_back(std::move(pLayout));
        }
    }
}

CLineReuse::~CLineReuse() = default;

// The order of the entries is part of the comparison: five build values, then the eight settings.
// Without properties the settings read as 0, and the fifth entry tells that apart from settings
// that really are 0.
std::vector<int> CLineReuse::CurrentConditions() const
{
    const CPart* pPart = m_pManager->GetOwner();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    const IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    std::vector<int> conditions = {m_bSingleLine ? 1 : 0, AreHiddenSymbolsShown() ? 1 : 0,
                                   m_pManager->GetLabelRoom(true), m_pManager->GetLabelRoom(false),
                                   pProperties != nullptr ? 1 : 0};
    for (const int setting : kLineSettings)
        conditions.push_back(pProperties != nullptr ? pProperties->GetLocalInt(PropertyId(setting)) : 0);
    return conditions;
}

void CLineReuse::Substitute(std::unique_ptr<CSystemLayout>* ppLine)
{
    if (!m_bKeeping || *ppLine == nullptr)
        return;
    const auto found = m_formerByFirst.find((*ppLine)->GetSystem());
    if (found == m_formerByFirst.end())
        return;
    std::unique_ptr<CSystemLayout>& pFormer = m_former[found->second];
    if (pFormer == nullptr || !pFormer->HasSameColumnsAs(**ppLine))
        return;
    // One changed column rejects the whole line. An index outside the table made by the
    // constructor counts as changed too.
    for (int c = 0; c < pFormer->GetColumnCount(); ++c) {
        const int index = pFormer->GetColumnSystem(c)->GetIndex();
        if (index < 0 || index >= int(m_changed.size()) || m_changed[size_t(index)] != 0)
            return;
    }
    // The record is made before the swap, while pFormer still owns the former line. Its key is the
    // address of the line itself, which the swap does not alter; afterwards the pool owns the made
    // line.
    m_kept[pFormer.get()] = KeptLine{pFormer->GetColumnCount(), pFormer->GetFitCount()};
    ppLine->swap(pFormer);
}

void CLineReuse::RecalcSpanners(const std::vector<std::unique_ptr<CScorePage>>& pages)
{
    if (!m_bKeeping || m_kept.empty()) {
        for (CStaff* pStaff : m_pManager->GetStaves())
            pStaff->RecalcLongChunks();
        return;
    }
    // The line of each column, and how many columns before each index lie
    // in lines made again.
    const size_t count = m_pManager->GetSystems().size();
    std::vector<CSystemLayout*> lineOf(count, nullptr);
    for (const auto& pPage : pages) {
        for (int i = 0; i < pPage->GetLayoutCount(); ++i) {
            CSystemLayout* pLayout = pPage->GetLayout(i);
            for (int c = 0; c < pLayout->GetColumnCount(); ++c) {
                const int index = pLayout->GetColumnSystem(c)->GetIndex();
                if (index >= 0 && size_t(index) < count)
                    lineOf[size_t(index)] = pLayout;
            }
        }
    }
    // This must precede the walk below, which takes membership in m_kept as the sign of an
    // untouched line. A line taken over with 4 columns that now has 5 is dropped here and treated
    // as new.
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        const CSystemLayout* pLayout = it->first;
        if (pLayout->GetColumnCount() != it->second.columns || pLayout->GetFitCount() != it->second.fits)
            it = m_kept.erase(it);
        else
            ++it;
    }
    // The spanners with a piece in a line made again: a spanner has a piece
    // in every measure it spans, so these are all that touch such a line.
    std::unordered_map<const CStaff*, std::unordered_set<const CLongChunkData*>> touched;
    // The sets hold the spanner's shared data, so one with pieces in several of these measures is
    // entered once per staff.
    for (size_t k = 0; k < count; ++k) {
        if (lineOf[k] == nullptr || m_kept.count(lineOf[k]) != 0)
            continue;
        const CSystem* pSystem = m_pManager->GetSystems()[k];
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pSystem->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                const CLongChunkData* pData =
                    pChunk->IsLongChunk() ? static_cast<const CLongChunk*>(pChunk)->GetData() : nullptr;
                if (pData != nullptr)
                    touched[pMeasure->GetStaff()].insert(pData);
            }
        }
    }
    // In each staff's order, as a full build works them out.
    for (CStaff* pStaff : m_pManager->GetStaves()) {
        const auto found = touched.find(pStaff);
        if (found == touched.end())
            continue;
        // A recalculation may destroy nothing but pieces, so the list stands;
        // a copy keeps the walk safe all the same.
        const std::vector<CLongChunkData*> spanners = pStaff->GetLongChunks();
        for (CLongChunkData* pData : spanners) {
            if (found->second.count(pData) == 0)
                continue;
            pData->Recalc();
            // The kept lines it crosses are placed again when next drawn.
            for (const CLongChunk* pPiece : pData->GetPieces()) {
                // A piece without a measure yields INT_MIN and fails the test for column >= 0, so
                // it clears nothing.
                const int column = ColumnOf(pPiece->GetMeasure());
                CSystemLayout* pLayout = column >= 0 && size_t(column) < count ? lineOf[size_t(column)] : nullptr;
                if (pLayout != nullptr && m_kept.count(pLayout) != 0)
                    pLayout->ClearPlacement();
            }
        }
    }
}

void CLineReuse::Finish()
{
    CLayoutChangeLog& log = m_pManager->GetLayoutChanges();
    log.Clear();
    log.SetBuildConditions(CurrentConditions());
}

} // namespace qv
