// The line and page breaker of a part: its systems grouped into printed
// lines that fit the page width, the lines stacked on pages made from the
// part's page templates.

#include "Score/SystemManager.h"

#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Mac/MacMFC/Properties/Properties.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

int AvailableWidth(const CPageTemplate& pageTemplate)
{
    // Worked out wide: the template of a damaged file may hold any numbers.
    return int(std::clamp<long long>((long long)pageTemplate.width - pageTemplate.leftMargin - pageTemplate.rightMargin,
                                     INT_MIN, INT_MAX));
}

} // namespace

void CSystemManager::ComputeLabelRooms()
{
    const CScore* pScore = m_pOwner != nullptr ? m_pOwner->GetScore() : nullptr;
    const IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    const int show = pProperties != nullptr ? pProperties->GetLocalInt(PropertyId(PROP_SHOW_PART_NAMES))
                                            : kPartNamesHidden;
    m_labelRooms = {CSystemLayout::MeasureLabelRoom(this, show, true), CSystemLayout::MeasureLabelRoom(this, show, false)};
}

void CSystemManager::BuildPageLayouts(std::vector<std::unique_ptr<CScorePage>>* pPages, CPageTemplates* pTemplates,
                                      bool bSingleLine)
{
    ComputeLabelRooms();
    const size_t formerCount = pPages->size();
    pPages->clear();
    pPages->reserve(formerCount + 1);

    // The systems' stored widths and the first system's indents: the width a
    // single line of them needs.
    long long total = 0;
    for (const CSystem* pSystem : m_systems)
        total += pSystem->GetWidth();
    if (!m_systems.empty()) {
        total += m_systems.front()->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT);
        total += m_systems.front()->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT);
    }

    pTemplates->ResetPageCounter();
    CPageTemplate pageTemplate = pTemplates->NextTemplate();
    if (bSingleLine) {
        pageTemplate.width = int(std::clamp<long long>(
            (long long)pageTemplate.leftMargin + pageTemplate.rightMargin + total, 1, INT_MAX));
    }
    int available = AvailableWidth(pageTemplate);
    pPages->push_back(std::make_unique<CScorePage>(pageTemplate, 0, m_pOwner));
    CScorePage* pPage = pPages->back().get();
    if (m_pOwner != nullptr && m_pOwner->GetParam(CPart::PARAM_SHOW_TITLE) != 0)
        pPage->m_nTitleBand = PART_TITLE_AREA;
    if (m_pOwner != nullptr && m_pOwner->GetParam(CPart::PARAM_SHOW_COMPOSER) != 0)
        pPage->m_nComposerBand = PART_COMPOSER_AREA;

    // The open line belongs to no page until one takes it.
    std::unique_ptr<CSystemLayout> pOpen;
    const size_t count = m_systems.size();
    for (size_t k = 1; k <= count; ++k) {
        if (!pOpen)
            pOpen = std::make_unique<CSystemLayout>();
        pOpen->AddColumn(m_systems[k - 1]);
        // The line closes after the last system; before a system whose group
        // no longer fits, unless it is kept with this one; and before a
        // system that begins a page (not in the long view).
        auto closes = [&](int nAvailable) {
            if (k == count)
                return true;
            const CSystem* pNext = m_systems[k];
            if (pOpen->GetUsedWidth() + pNext->GetGroupWidth() > nAvailable &&
                !pNext->IsKeptWithPrevious())
                return true;
            return !bSingleLine && pNext->IsLineBreakForced();
        };
        if (!closes(available))
            continue;
        if (pPage->AddSystem(pOpen.get())) {
            pOpen.release();
            continue;
        }
        // The page is full: the next page may be wider, so the line is
        // tested again against it before it goes there.
        const CScorePage* pFull = pPage;
        pageTemplate = pTemplates->NextTemplate();
        pPages->push_back(std::make_unique<CScorePage>(pageTemplate, int(pPages->size()), m_pOwner));
        pPage = pPages->back().get();
        available = AvailableWidth(pageTemplate);
        if (closes(available) && pPage->AddSystem(pOpen.get(), pFull))
            pOpen.release();
    }

    if (bSingleLine)
        pPages->back()->FitHeightToFirstSystem();
    // The lines planned their columns as their pages took them; the
    // spanners follow the symbols to their new places.
    for (CStaff* pStaff : m_staves)
        pStaff->RecalcLongChunks();
    if (m_pOwner != nullptr && m_pOwner->GetScore() != nullptr) {
        m_pOwner->GetScore()->MoveChangeCounter();
        m_pOwner->GetScore()->CollectPages();
    }
}

} // namespace qv
