#include "Score/Pagging/SystemLayout.h"

#include "Score/Measure.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <climits>

namespace qv {

CSystemLayout::CSystemLayout()
{
    m_columns.reserve(10);
    m_lines.reserve(10);
}

CSystemLayout::~CSystemLayout() = default;

void CSystemLayout::AddColumn(CSystem* pSystem)
{
    if (pSystem == nullptr)
        return;
    if (m_columns.empty()) {
        m_nVerticalMargin = pSystem->GetLayoutParam(CSystem::PARAM_LINE_SPACING);
        m_nLeftIndent = pSystem->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT);
        m_nRightIndent = pSystem->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT);
        m_nLabelOffset = pSystem->GetLayoutParam(CSystem::PARAM_LINE_OFFSET);
        m_nExtraSpace = pSystem->GetLayoutParam(CSystem::PARAM_SPACE_ABOVE);
    }
    m_columns.push_back(pSystem);
    const size_t staves = size_t(pSystem->GetMeasureCount());
    if (m_shownStaves.size() < staves)
        m_shownStaves.resize(staves, false);
    for (size_t i = 0; i < staves; ++i) {
        const CMeasure* pMeasure = pSystem->GetMeasure(int(i));
        if (pMeasure != nullptr && pMeasure->IsVisible())
            m_shownStaves[i] = true;
    }
    m_nHeight = 0;
    // Summed wide: a damaged file may hold columns of any width.
    m_nTotalWidth = int(std::min<long long>(INT_MAX, (long long)m_nTotalWidth + pSystem->GetWidth()));
}

CSystem* CSystemLayout::GetColumnSystem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetColumnCount() ? m_columns[size_t(nIndex)] : nullptr;
}

CStaffLine* CSystemLayout::GetLine(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetLineCount() ? m_lines[size_t(nIndex)].get() : nullptr;
}

void CSystemLayout::SetWidth(int nWidth)
{
    m_nAvailableWidth =
        int(std::clamp<long long>((long long)nWidth - m_nLeftIndent - m_nRightIndent, INT_MIN, INT_MAX));
    // Every line, the last of a part included, fills the whole width.
    const double factor = m_nTotalWidth > 0 ? double(m_nAvailableWidth) / double(m_nTotalWidth) : 1.0;
    for (CSystem* pSystem : m_columns)
        pSystem->SetJustification(factor);
}

CSystemManager* CSystemLayout::GetSystemManager() const
{
    return m_columns.empty() ? nullptr : m_columns.front()->GetSystemManager();
}

void CSystemLayout::BuildStaffLines()
{
    m_lines.clear();
    m_nHeight = 0;
    CSystemManager* pManager = GetSystemManager();
    if (pManager == nullptr)
        return;
    const std::vector<CStaff*>& staves = pManager->GetStaves();
    if (m_shownStaves.size() < staves.size())
        m_shownStaves.resize(staves.size(), false);
    // A line always shows at least one staff.
    if (std::none_of(m_shownStaves.begin(), m_shownStaves.end(), [](bool bShown) { return bShown; })) {
        if (const CStaff* pFirst = pManager->FindVisibleStaff(0))
            m_shownStaves[size_t(pManager->IndexOfStaff(pFirst))] = true;
    }
    for (size_t i = 0; i < staves.size(); ++i) {
        const bool bShown = m_shownStaves[i];
        std::unique_ptr<CStaffLine> pLine;
        if (bShown) {
            pLine = std::make_unique<CStaffLine>();
            pLine->m_pStaff = staves[i];
        }
        for (CSystem* pSystem : m_columns) {
            CMeasure* pMeasure = pSystem->GetMeasure(int(i));
            if (pMeasure == nullptr)
                continue;
            pMeasure->SetShownInLayout(bShown);
            if (!pLine)
                continue;
            if (pLine->m_measures.empty()) {
                // The line's distances and staff come from its first measure.
                pLine->m_nDistAbove = pMeasure->GetSpaceAbove();
                pLine->m_nDistBelow = pMeasure->GetSpaceBelow();
                pLine->m_nSpace = std::max(1, pMeasure->GetStaffSpace());
                pLine->m_nBottomLinePos = pMeasure->GetLowestLinePos();
                // Worked out wide: a damaged measure may hold any numbers.
                pLine->m_nTopLinePos = int(std::clamp<long long>(
                    (long long)pMeasure->GetLowestLinePos() + 2LL * std::max(0, pMeasure->GetLineCount() - 1),
                    INT_MIN, INT_MAX));
            }
            pLine->m_measures.push_back(pMeasure);
        }
        if (pLine)
            m_lines.push_back(std::move(pLine));
    }
}

int CSystemLayout::ComputeHeight() const
{
    long long height = (long long)m_nExtraSpace + 2LL * m_nVerticalMargin;
    for (const auto& pLine : m_lines) {
        const long long staffHeight =
            ((long long)pLine->m_nTopLinePos - pLine->m_nBottomLinePos) * pLine->m_nSpace / 2;
        height += (long long)pLine->m_nDistAbove + pLine->m_nDistBelow + staffHeight;
    }
    return int(std::clamp<long long>(height, 0, INT_MAX));
}

int CSystemLayout::GetHeight()
{
    if (m_nHeight == 0)
        m_nHeight = ComputeHeight();
    return m_nHeight;
}

void CSystemLayout::Shrink(int nAmount)
{
    long long distances = 0;
    for (const auto& pLine : m_lines)
        distances += (long long)pLine->m_nDistAbove + pLine->m_nDistBelow;
    if (distances <= 0 || distances < nAmount)
        return;
    const double keep = 1.0 - double(nAmount) / double(distances);
    for (const auto& pLine : m_lines) {
        pLine->m_nDistAbove = int(pLine->m_nDistAbove * keep);
        pLine->m_nDistBelow = int(pLine->m_nDistBelow * keep);
    }
    m_nHeight = 0;
}

} // namespace qv
