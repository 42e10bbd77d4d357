// The layout handshake of the editing context after a change, the small
// questions the view and the drawing routines ask, and the rulers' markers
// with their drags (one undo step "Change position").
#include "Score/Pagging/ScoreContext.h"

#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Ossia.h"
#include "Score/Staff.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/Ruler.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Pagging/ScoreEditView.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

namespace {

constexpr int kStructureChangePositionLabel = 44134;     // "Change position"
// Ruler markers: the high byte the kind, the low byte a staff line index.
constexpr int kRulerLeftIndent = 256;
constexpr int kRulerRightEnd = 512;
constexpr int kRulerLabelOffset = 768;
constexpr int kRulerSystemTop = 1024;
constexpr int kRulerLineTop = 1280;
constexpr int kRulerLineBottom = 1536;
constexpr int kRulerBelowLast = 1792;
constexpr int kRulerPageTop = 2048;
constexpr int kRulerPageBottom = 2304;
constexpr int kRulerTitleBand = 2560;
constexpr int kRulerComposerBand = 2816;
constexpr int kRulerPageLeft = 3072;
constexpr int kRulerPageRight = 3328;
// The palette's Hand and Zoom modes show no layout markers.
constexpr int kStructureHandOrZoomModes = 0x200800;
// Document properties: the display of part names, and whether a margin
// drag keeps the spacing of the part.
constexpr int kStructureDocPartNames = 8240;
constexpr int kStructureDocKeepSpacing = 8251;
// The page-template mode that applies margin adjustments.
constexpr int kStructureAdjustedPageMode = 5;
// The staff markers' colours: fill, dark and light edge.
constexpr COLORREF kRulerTopFill = 0x0000FF;
constexpr COLORREF kRulerTopDark = 0x000033;
constexpr COLORREF kRulerTopLight = 0xCCCCFF;
constexpr COLORREF kRulerBottomFill = 0xFF0000;
constexpr COLORREF kRulerBottomDark = 0x330000;
constexpr COLORREF kRulerBottomLight = 0xFFCCCC;

} // namespace

// ---------------------------------------------------------------- layout and view

void ScoreContext::RecalcCurrentPart()
{
    if (m_pScore == nullptr || m_pPart == nullptr)
        return;
    m_pScore->RelayoutParts(m_pPart);
    EnsureSynced();
}

void ScoreContext::ClearPagePlacement()
{
    if (m_pPage == nullptr)
        return;
    for (int i = 0; i < m_pPage->GetLayoutCount(); ++i)
        m_pPage->GetLayout(i)->ClearPlacement();
}

bool ScoreContext::IsLastPage() const
{
    return m_pScore != nullptr && m_pScore->GetPageCount() == m_pageIndex + 1;
}

bool ScoreContext::IsEditingController() const
{
    return m_bEditTempo || m_bEditVelocity;
}

bool ScoreContext::IsHiddenMode() const
{
    return (GetPaletteMode() & PALETTE_MODE_SHOW_HIDDEN) != 0;
}

bool ScoreContext::IsNudgeMode() const
{
    return (GetPaletteMode() & PALETTE_MODE_NUDGE) != 0;
}

bool ScoreContext::IsPropertiesMode() const
{
    return (GetPaletteMode() & PALETTE_MODE_PROPERTIES) != 0;
}

// ---------------------------------------------------------------- systems

// ---------------------------------------------------------------- ossia staves

// ---------------------------------------------------------------- rulers

bool ScoreContext::IsPrintPreview() const
{
    return m_pView != nullptr && m_pView->IsPrintPreviewShown();
}

void ScoreContext::UpdateRulers(CRuler* pVertical, CRuler* pHorizontal)
{
    EnsureSynced();
    if (!IsMainPane() || pVertical == nullptr || pHorizontal == nullptr)
        return;
    pVertical->GetMarkers().clear();
    pHorizontal->GetMarkers().clear();
    if (m_pPage == nullptr || m_pSystem == nullptr || m_pPart == nullptr)
        return;
    const CPageTemplate& page = m_pPage->GetTemplate();
    const bool bPreview = IsPrintPreview();
    if (!bPreview && !m_renderForOutput && (GetPaletteMode() & kStructureHandOrZoomModes) == 0) {
        pHorizontal->AddMarker(m_pSystem->GetLeftIndent() + page.leftMargin, kRulerLeftIndent, false, false);
        pHorizontal->AddMarker(page.width - m_pSystem->GetRightIndent() - page.rightMargin, kRulerRightEnd, false,
                               false);
        // The label offset counts where the layout shows part names.
        const int nNames = m_pPage->GetDocumentInt(kStructureDocPartNames, 0);
        if (((nNames == 1 || nNames == 3) && m_pSystem->IsFirstOfPart()) || nNames == 0 || nNames == 2 || nNames == 4)
            pHorizontal->AddMarker(m_pSystem->GetLabelOffset() + page.leftMargin, kRulerLabelOffset, true, false);
        // The lower edges of the title and composer lines of the part's
        // first page: a drag moves the line in its band.
        const int nTitleBand = m_pPage->m_nTitleBand;
        const int nComposerBand = m_pPage->m_nComposerBand;
        if (nTitleBand != 0)
            pVertical->AddMarker(m_pPart->GetParam(CPart::PARAM_TITLE_OFFSET) + page.topMargin + nTitleBand,
                                 kRulerTitleBand, true, false);
        if (nComposerBand != 0)
            pVertical->AddMarker(m_pPart->GetParam(CPart::PARAM_COMPOSER_OFFSET) + nTitleBand + page.topMargin +
                                     nComposerBand,
                                 kRulerComposerBand, true, false);
        pVertical->AddMarker(m_pSystem->GetContentTop(), kRulerSystemTop, true, true);
        for (int i = 0; i < m_pSystem->GetLineCount(); ++i) {
            const CStaffLine* pLine = m_pSystem->GetLine(i);
            const int nTop = m_pSystem->GetLineTop(pLine);
            const int nBottom = nTop + pLine->GetStaffHeight();
            pVertical->AddColoredMarker(nTop, kRulerLineTop + i, true, false, kRulerTopFill, kRulerTopDark,
                                        kRulerTopLight);
            pVertical->AddColoredMarker(nBottom, kRulerLineBottom + i, false, false, kRulerBottomFill,
                                        kRulerBottomDark, kRulerBottomLight);
            if (i + 1 == m_pSystem->GetLineCount())
                pVertical->AddColoredMarker(nBottom + pLine->m_nDistBelow, kRulerBelowLast + i, false, true,
                                            kRulerTopFill, kRulerTopDark, kRulerTopLight);
        }
    } else if (bPreview && !m_renderForOutput &&
               m_pPart->GetPageTemplates().GetMode() == kStructureAdjustedPageMode) {
        pVertical->AddMarker(page.topMargin, kRulerPageTop, true, false);
        pVertical->AddMarker(page.height - page.bottomMargin, kRulerPageBottom, true, false);
        pHorizontal->AddMarker(page.leftMargin, kRulerPageLeft, true, false);
        pHorizontal->AddMarker(page.width - page.rightMargin, kRulerPageRight, true, false);
    }
}

void ScoreContext::SetLineDistance(int nLineIndex, int y)
{
    EnsureSynced();
    CStaffLine* pLine = m_pSystem != nullptr ? m_pSystem->GetLine(nLineIndex) : nullptr;
    if (pLine == nullptr)
        return;
    const int nTop = m_pSystem->GetLineTop(pLine);
    long long d = (long long)y - (nTop - pLine->m_nDistAbove);
    if (CStaffLine* pPrevious = nLineIndex > 0 ? m_pSystem->GetLine(nLineIndex - 1) : nullptr) {
        // The room between the two staves is shared evenly.
        d = std::max(0LL, d + pPrevious->m_nDistBelow) / 2;
        pLine->SetDistanceAbove(m_pTransaction, int(d));
        pPrevious->SetDistanceBelow(m_pTransaction, int(d));
    } else {
        pLine->SetDistanceAbove(m_pTransaction, int(std::max(0LL, d)));
    }
}

void ScoreContext::SetLineBottom(int nLine, int nValue)
{
    const auto bottomOf = [this, nLine]() -> long long {
        const CStaffLine* pLine = m_pSystem != nullptr ? m_pSystem->GetLine(nLine) : nullptr;
        return pLine != nullptr ? (long long)m_pSystem->GetLineTop(pLine) + pLine->GetStaffHeight() : LLONG_MIN;
    };
    CStaffLine* pLine = m_pSystem->GetLine(nLine);
    const long long nOldSpace = pLine->m_nSpace;
    const long long nOldBottom = bottomOf();
    const long long nSpan = (long long)nValue - m_pSystem->GetLineTop(pLine);
    const long long nAsked = nSpan * 2 / ((long long)pLine->m_nTopLinePos - pLine->m_nBottomLinePos);
    const long long nSpace = std::clamp(nAsked, 2LL, (long long)INT_MAX);
    pLine->SetStaffSpace(m_pTransaction, int(nSpace));
    // Dropped at the smallest staff's height or above it: the smallest
    // staff, wherever its top goes then.
    if (nAsked <= 2)
        return;
    // The room kept above the staff for the notes over it grows with the
    // space too, so the staff's top moves down as it grows and its bottom
    // lands below the drop. The bottom follows the space in a straight
    // line (both heights scale with it): one step along that line from the
    // two places measured puts it where it was dropped.
    RecalcCurrentPart();
    const long long nNewBottom = bottomOf();
    if (nNewBottom == LLONG_MIN || nOldBottom == LLONG_MIN || nNewBottom == nOldBottom || nSpace == nOldSpace ||
        nNewBottom == nValue)
        return;
    const double slope = double(nNewBottom - nOldBottom) / double(nSpace - nOldSpace);
    const long long nBetter = std::clamp((long long)std::llround(double(nSpace) + double(nValue - nNewBottom) / slope),
                                         2LL, (long long)INT_MAX);
    if (nBetter == nSpace)
        return;
    if (CStaffLine* pNow = m_pSystem->GetLine(nLine))
        pNow->SetStaffSpace(m_pTransaction, int(nBetter));
}

void ScoreContext::ApplyRulerDrag(int nId, int nValue)
{
    EnsureSynced();
    if (m_pPart == nullptr || m_pPage == nullptr || m_pSystem == nullptr || m_pTransaction == nullptr)
        return;
    const CPageTemplate& page = m_pPage->GetTemplate();
    const int k = nId & 0xFF;
    CStaffLine* pLine = m_pSystem->GetLine(k);
    m_pTransaction->Begin(kStructureChangePositionLabel);
    switch (nId & ~0xFF) {
    case kRulerLeftIndent:
        m_pSystem->SetLeftIndent(m_pTransaction, nValue - page.leftMargin);
        break;
    case kRulerRightEnd:
        m_pSystem->SetRightIndent(m_pTransaction, page.width - page.rightMargin - nValue);
        break;
    case kRulerLabelOffset:
        m_pSystem->SetLabelOffset(m_pTransaction, nValue - page.leftMargin);
        break;
    case kRulerSystemTop:
        m_pSystem->SetExtraSpaceAll(m_pTransaction, nValue - m_pSystem->GetTop());
        break;
    case kRulerLineTop:
        SetLineDistance(k, nValue);
        break;
    case kRulerLineBottom:
        // A staff of one line has no height to scale its space by.
        if (pLine != nullptr && pLine->m_nTopLinePos > pLine->m_nBottomLinePos)
            SetLineBottom(k, nValue);
        break;
    case kRulerBelowLast:
        if (pLine != nullptr) {
            const long long nBelow = (long long)nValue - m_pSystem->GetLineTop(pLine) - pLine->GetStaffHeight();
            pLine->SetDistanceBelow(m_pTransaction, nBelow < 1 ? 0 : int(std::min(nBelow, (long long)INT_MAX)));
        }
        break;
    case kRulerPageTop:
    case kRulerPageBottom:
    case kRulerPageLeft:
    case kRulerPageRight: {
        CPageTemplates templates = m_pPart->GetPageTemplates();
        const int nPage = m_pPage->GetPageIndex();
        bool bKeepSpacing = false;
        if (nId == kRulerPageTop) {
            templates.AdjustTopMargin(nPage, nValue - page.topMargin);
        } else if (nId == kRulerPageBottom) {
            templates.AdjustBottomMargin(nPage, page.height - page.bottomMargin - nValue);
        } else {
            bKeepSpacing = m_pPage->GetDocumentInt(kStructureDocKeepSpacing, 0) != 0;
            if (nId == kRulerPageLeft)
                templates.AdjustLeftMargin(nPage, nValue - page.leftMargin);
            else
                templates.AdjustRightMargin(nPage, page.width - page.rightMargin - nValue);
        }
        m_pPart->SetPageTemplatesUndoable(m_pTransaction, templates, bKeepSpacing, nullptr);
        break;
    }
    case kRulerTitleBand:
        m_pPart->SetParamUndoable(m_pTransaction, CPart::PARAM_TITLE_OFFSET,
                                  nValue - m_pPage->m_nTitleBand - page.topMargin);
        break;
    case kRulerComposerBand:
        m_pPart->SetParamUndoable(m_pTransaction, CPart::PARAM_COMPOSER_OFFSET,
                                  nValue - m_pPage->m_nComposerBand - m_pPage->m_nTitleBand - page.topMargin);
        break;
    default:
        break;
    }
    if (m_pScore->GetParam(0) != 0)
        m_pScore->SetParamUndoable(m_pTransaction, 0, 0);
    RecalcCurrentPart();
    for (int i = 0; i < m_pPart->GetPageCount(); ++i)
        m_pPart->GetPage(i)->CopyLayoutParameters(m_pTransaction);
    m_pTransaction->End();
}

} // namespace qv
