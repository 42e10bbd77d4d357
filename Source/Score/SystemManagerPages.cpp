// The line and page breaker of a part: its systems grouped into printed
// lines that fit the page width, the lines stacked on pages made from the
// part's page templates.

#include "Score/SystemManager.h"

#include "Ids/PropertyIds.h"
#include "Score/Pagging/LineReuse.h"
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
#include <limits>

namespace qv {

namespace {

int AvailableWidth(const CPageTemplate& pageTemplate)
{
    // Worked out wide: the template of a damaged file may hold any numbers.
    return int(std::clamp<long long>((long long)pageTemplate.width - pageTemplate.leftMargin - pageTemplate.rightMargin,
                                     INT_MIN, INT_MAX));
}

// The most columns one line is tried with: a damaged file of thousands of
// columns of no width stays linear.
constexpr size_t kMostColumnsPerLine = 512;

// The cost of a line whose columns leave the share `slack` of its width
// free (they are stretched by that much), and of every line: squares, so
// that two half-full lines cost more than one full and one empty, and the
// free room is shared out evenly over the lines; the cost of a line keeps
// the search from taking more lines than it needs.
constexpr double kLineCost = 1.0;
constexpr double kSlackCost = 100.0;
// A line wider than the page: only a group that cannot be split stands so.
constexpr double kOverfullCost = 1e12;

} // namespace

void CSystemManager::ComputeLabelRooms()
{
    const CScore* pScore = m_pOwner != nullptr ? m_pOwner->GetScore() : nullptr;
    const IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    const int show = pProperties != nullptr ? pProperties->GetLocalInt(PropertyId(PROP_SHOW_PART_NAMES))
                                            : kPartNamesHidden;
    m_labelRooms = {CSystemLayout::MeasureLabelRoom(this, show, true, &m_groupLabelWidths[0]),
                    CSystemLayout::MeasureLabelRoom(this, show, false, &m_groupLabelWidths[1])};
}

std::vector<bool> ChooseLineStarts(const std::vector<CSystem*>& systems, long long nAvailable, bool bSingleLine)
{
    // Line starts chosen over the whole part (a total-fit search over the
    // places where a line may start, as book typesetting breaks
    // paragraphs), not line by line: the lines filled one after another
    // left the last lines of a page or part nearly empty and stretched.
    // Every line but the last (and one a forced break ends) is justified,
    // so the cost weighs how far its columns are stretched.
    const size_t count = systems.size();
    std::vector<bool> starts(count + 1, false);
    if (count == 0)
        return starts;
    starts[0] = true;
    if (bSingleLine)
        return starts;
    std::vector<long long> sum(count + 1, 0);
    std::vector<bool> forced(count + 1, false);
    std::vector<bool> allowed(count + 1, true);
    for (size_t k = 0; k < count; ++k) {
        sum[k + 1] = sum[k] + std::max(systems[k]->GetWidth(), 0);
        if (k > 0) {
            forced[k] = systems[k]->IsNewLineForced();
            allowed[k] = forced[k] || !systems[k]->IsKeptWithPrevious();
        }
    }
    forced[count] = allowed[count] = true;
    const double available = double(std::max<long long>(nAvailable, 1));
    std::vector<double> best(count + 1, std::numeric_limits<double>::infinity());
    std::vector<size_t> from(count + 1, 0);
    best[0] = 0.0;
    for (size_t j = 1; j <= count; ++j) {
        if (!allowed[j])
            continue;
        // Lines i..j-1, the shortest first; none runs over a forced break.
        for (size_t i = j; i-- > 0 && j - i <= kMostColumnsPerLine;) {
            if (i + 1 < j && forced[i + 1])
                break;
            if (!allowed[i] || best[i] == std::numeric_limits<double>::infinity())
                continue;
            // The line's indents as the line takes them: the left one
            // widened to hold the labels the line prints.
            const CSystem* pFirst = systems[i];
            const CSystemManager* pManager = pFirst->GetSystemManager();
            const int left = std::max(pFirst->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT),
                                      pManager != nullptr ? pManager->GetLabelRoom(pFirst->GetIndex() == 0) : 0);
            const double width =
                double(sum[j] - sum[i]) + left + pFirst->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT);
            double cost = kLineCost;
            if (width > available) {
                // More columns would only make it wider.
                bool bSplittable = false;
                for (size_t k = i + 1; k < j && !bSplittable; ++k)
                    bSplittable = allowed[k];
                if (bSplittable)
                    break;
                cost += kOverfullCost;
            } else if (!forced[j]) {
                const double slack = (available - width) / available;
                cost += kSlackCost * slack * slack;
            }
            if (best[i] + cost < best[j]) {
                best[j] = best[i] + cost;
                from[j] = i;
            }
            if (width > available)
                break;
        }
    }
    if (best[count] == std::numeric_limits<double>::infinity())
        return starts;
    for (size_t j = count; j > 0; j = from[j])
        starts[from[j]] = true;
    return starts;
}

void CSystemManager::BuildPageLayouts(std::vector<std::unique_ptr<CScorePage>>* pPages, CPageTemplates* pTemplates,
                                      bool bSingleLine, bool bKeepUnchanged)
{
    ComputeLabelRooms();
    CLineReuse reuse(this, pPages, bSingleLine, bKeepUnchanged);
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

    // The line starts are chosen for the page width; a page of another
    // width chooses them again from its first line on.
    std::vector<bool> starts = ChooseLineStarts(m_systems, available, bSingleLine);
    const auto replan = [&](size_t nFrom) {
        const std::vector<CSystem*> rest(m_systems.begin() + long(nFrom), m_systems.end());
        const std::vector<bool> restStarts = ChooseLineStarts(rest, available, bSingleLine);
        std::copy(restStarts.begin(), restStarts.end(), starts.begin() + long(nFrom));
    };
    size_t lineStart = 0;
    // The open line belongs to no page until one takes it.
    std::unique_ptr<CSystemLayout> pOpen;
    const size_t count = m_systems.size();
    for (size_t k = 1; k <= count; ++k) {
        if (!pOpen) {
            pOpen = std::make_unique<CSystemLayout>();
            lineStart = k - 1;
        }
        pOpen->AddColumn(m_systems[k - 1]);
        // The line closes after the last system; where the search over the
        // part starts the next line; before a system whose group no longer
        // fits (a page narrower than the first), unless it is kept with
        // this one; and before a system that begins a page (not in the long
        // view).
        auto closes = [&](int nAvailable) {
            if (k == count || starts[k])
                return true;
            const CSystem* pNext = m_systems[k];
            if (pOpen->GetUsedWidth() + pNext->GetGroupWidth() > nAvailable &&
                !pNext->IsKeptWithPrevious())
                return true;
            return !bSingleLine && pNext->IsNewLineForced();
        };
        if (!closes(available))
            continue;
        reuse.Substitute(&pOpen);
        if (pPage->AddSystem(pOpen.get())) {
            pOpen.release();
            continue;
        }
        // The page is full: the next page may be wider, so the line is
        // tested again against it before it goes there.
        pPage->FillToBottom();
        pageTemplate = pTemplates->NextTemplate();
        pPages->push_back(std::make_unique<CScorePage>(pageTemplate, int(pPages->size()), m_pOwner));
        pPage = pPages->back().get();
        if (const int width = AvailableWidth(pageTemplate); width != available) {
            available = width;
            replan(lineStart);
        }
        if (closes(available) && pPage->AddSystem(pOpen.get()))
            pOpen.release();
    }

    if (bSingleLine)
        pPages->back()->FitHeightToFirstSystem();
    // The lines planned their columns as their pages took them; the
    // spanners follow the symbols to their new places.
    reuse.RecalcSpanners(*pPages);
    reuse.Finish();
    if (m_pOwner != nullptr && m_pOwner->GetScore() != nullptr) {
        m_pOwner->GetScore()->MoveChangeCounter();
        m_pOwner->GetScore()->CollectPages();
    }
}

} // namespace qv
