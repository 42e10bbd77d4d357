/*
 * Saves the column widths of a part's printed lines and later scales them to the new line widths.
 * Capture fills m_lines page by page, and Restore walks it in the same order, using the running
 * sum of column counts as the system index where each saved line began. Capture must therefore run
 * before Restore, with the same systems in the same order at both times.
 */
#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/Pagging/SpacingSnapshot.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

namespace qv {

namespace {

CSystemLayout* FindLayoutHolding(const CPart* pPart, int nSystemIndex)
{
    for (int i = 0; i < pPart->GetPageCount(); ++i) {
        if (CSystemLayout* pLayout = pPart->GetPage(i)->FindLayoutBySystemIndex(nSystemIndex))
            return pLayout;
    }
    return nullptr;
}

} // namespace

CSpacingSnapshot::CSpacingSnapshot(IProgress* pProgress, CPart* pPart)
    : m_pProgress(pProgress), m_pPart(pPart), m_pSystemManager(pPart != nullptr ? pPart->GetSystemManager() : nullptr)
{
}

CSpacingSnapshot::~CSpacingSnapshot() = default;

void CSpacingSnapshot::Capture(bool bRelayoutFirst)
{
    m_lines.clear();
    if (m_pPart == nullptr)
        return;
    if (bRelayoutFirst)
        m_pPart->Layout(false);
    for (int i = 0; i < m_pPart->GetPageCount(); ++i) {
        const CScorePage* pPage = m_pPart->GetPage(i);
        for (int j = 0; j < pPage->GetLayoutCount(); ++j) {
            const CSystemLayout* pLayout = pPage->GetLayout(j);
            LineWidths line;
            line.availableWidth = pLayout->GetAvailableWidth();
            for (const ColumnEntry& column : pLayout->GetColumns())
                line.columnWidths.push_back(column.system->GetJustifiedWidth());
            m_lines.push_back(std::move(line));
        }
    }
}

void CSpacingSnapshot::Restore(CTransaction* pTransaction)
{
    if (m_pPart == nullptr || m_pSystemManager == nullptr)
        return;
    if (m_pProgress != nullptr)
        m_pProgress->BeginRange(int(m_lines.size()));
    // Saved lines of 4, 3 and 5 columns start at systems 0, 4 and 7.
    int first = 0;
    for (const LineWidths& line : m_lines) {
        // Each line's resize moves the breaks of the lines after it.
        m_pPart->Layout(false);
        const CSystemLayout* pLayout = FindLayoutHolding(m_pPart, first);
        // The width check keeps the division off zero. A line saved at 1000 that now has 1500
        // gives 1.5, so a column of 151 becomes 226, the fraction being cut off.
        if (pLayout != nullptr && line.availableWidth > 0) {
            const double factor = double(pLayout->GetAvailableWidth()) / line.availableWidth;
            for (size_t k = 0; k < line.columnWidths.size(); ++k) {
                if (CSystem* pSystem = m_pSystemManager->GetSystem(first + int(k)))
                    pSystem->ResizeUndoable(pTransaction, int(factor * line.columnWidths[k]));
            }
        }
        // Advances for a skipped line too, so that later lines still match their systems.
        first += int(line.columnWidths.size());
        if (m_pProgress != nullptr)
            m_pProgress->Step();
    }
    if (m_pProgress != nullptr)
        m_pProgress->EndRange();
}

} // namespace qv
