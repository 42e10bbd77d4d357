#include "Score/Pagging/ScorePage.h"

#include "Score/Pagging/SystemLayout.h"
#include "Score/System.h"

#include <algorithm>
#include <climits>

namespace qv {

CScorePage::CScorePage(int nPageIndex, CPart* pPart)
    : CScorePage(CPageTemplate(), nPageIndex, pPart)
{
}

CScorePage::CScorePage(const CPageTemplate& pageTemplate, int nPageIndex, CPart* pPart)
    : m_template(pageTemplate)
    , m_nPageIndex(nPageIndex)
    , m_pPart(pPart)
{
    m_layouts.reserve(10);
}

CScorePage::~CScorePage() = default;

namespace {

int ClampToInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

int CScorePage::GetPrintableWidth() const
{
    return ClampToInt((long long)m_template.width - m_template.leftMargin - m_template.rightMargin);
}

int CScorePage::GetPrintableHeight() const
{
    return ClampToInt((long long)m_template.height - m_template.topMargin - m_template.bottomMargin);
}

CSystemLayout* CScorePage::GetLayout(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetLayoutCount() ? m_layouts[size_t(nIndex)].get() : nullptr;
}

bool CScorePage::AddSystem(CSystemLayout* pLayout)
{
    pLayout->SetWidth(GetPrintableWidth());
    pLayout->BuildStaffLines();
    const long long printable = GetPrintableHeight();
    if (!m_layouts.empty()) {
        const long long needed = (long long)m_nTitleBand + m_nComposerBand + m_nUsedHeight + pLayout->GetHeight();
        const CSystem* pFirst = pLayout->GetSystem();
        if (needed > printable || (pFirst != nullptr && pFirst->IsLineBreakForced()))
            return false;
    }
    if (pLayout->GetHeight() > printable)
        pLayout->Shrink(ClampToInt(pLayout->GetHeight() - printable));
    m_nUsedHeight = ClampToInt((long long)m_nUsedHeight + pLayout->GetHeight());
    pLayout->SetPage(this);
    m_layouts.emplace_back(pLayout);
    return true;
}

void CScorePage::FitHeightToFirstSystem()
{
    if (m_layouts.empty())
        return;
    m_template.height = ClampToInt((long long)m_template.topMargin + m_template.bottomMargin + m_nTitleBand +
                                   m_nComposerBand + m_layouts.front()->GetHeight());
}

int CScorePage::GetLayoutTop(const CSystemLayout* pLayout) const
{
    long long top = (long long)m_template.topMargin + m_nTitleBand + m_nComposerBand;
    for (const auto& pPlaced : m_layouts) {
        if (pPlaced.get() == pLayout)
            break;
        top += pPlaced->GetHeight();
    }
    return ClampToInt(top);
}

} // namespace qv
