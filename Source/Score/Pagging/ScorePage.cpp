/*
 * Holds one page of a part: a stack of system lines that the page owns, placed below the title and
 * composer bands. AddSystem fits and appends lines until one is refused, and FillToBottom then
 * turns the height left over into equal gaps. AddToDrawContext registers the page and its lines
 * with a draw context; UpdateLinePositions and Draw look the page up there by its index. The
 * searches walk the same stack from the top, and stepping between lines can cross to the
 * neighbouring page through the part.
 */
#include "Score/Pagging/ScorePage.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/ApplicationProperty.h"
#include "Score/Barline.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/LayoutViewState.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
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

// Defined here, where CSystemLayout is a complete type, because destroying the owned lines needs
// it.
CScorePage::~CScorePage() = default;

namespace {

// Callers add and subtract in long long, so sums of extreme sizes can't overflow on the way; the
// result stops at the int limits instead of wrapping.
int ClampPageToInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

// Goes negative when the margins exceed the page: width 100 with margins of 60 and 60 gives -20.
int CScorePage::GetPrintableWidth() const
{
    return ClampPageToInt((long long)m_template.width - m_template.leftMargin - m_template.rightMargin);
}

// The title and composer bands are not taken off here; code that needs the room for lines
// subtracts them itself.
int CScorePage::GetPrintableHeight() const
{
    return ClampPageToInt((long long)m_template.height - m_template.topMargin - m_template.bottomMargin);
}

// An index out of range gives null, and the stepping methods rely on it: on an empty page they may
// ask for 0 or -1.
CSystemLayout* CScorePage::GetLayout(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetLayoutCount() ? m_layouts[size_t(nIndex)].get() : nullptr;
}

// On true the page owns the line. On false the caller still owns it and offers it to another page,
// but it may already have been fitted to this page's width.
bool CScorePage::AddSystem(CSystemLayout* pLayout)
{
    // Fitting places every symbol of the line: a part of many pages would
    // fit the line that begins each page twice, for the full page and for
    // the next one, although the width alone decides the result; a line
    // kept from a former build of the pages is fitted already.
    {
        // The last line of a part that its music fills by less than four
        // fifths keeps its own widths, as engravers leave a short last line:
        // one measure stretched across the page reads as a wrong spacing.
        const CSystem* pLast = pLayout->GetLastSystem();
        const long long used = pLayout->GetUsedWidth();
        // With a printable width of 1000, a used width of 799 gives 3995 < 4000 and stays ragged,
        // while 800 is stretched. Only a line whose last system has no successor qualifies.
        const bool bRagged = pLast != nullptr && pLast->GetNext() == nullptr && used * 5 < 4LL * GetPrintableWidth();
        if (!pLayout->IsFittedTo(GetPrintableWidth(), !bRagged, GetPrintableHeight()))
            pLayout->FitTo(GetPrintableWidth(), !bRagged);
    }
    const long long printable = GetPrintableHeight();
    // The first line of a page is taken whatever its height and even with a forced break.
    // Otherwise a line higher than the page would be refused by one page after another.
    if (!m_layouts.empty()) {
        // With 1000 printable, bands of 100 and 50 and 700 used, a line of 150 just fits and one
        // of 151 is refused. The gaps of FillToBottom don't count, as they are made from what is
        // left.
        const long long needed = (long long)m_nTitleBand + m_nComposerBand + m_nUsedHeight + pLayout->GetHeight();
        const CSystem* pFirst = pLayout->GetSystem();
        if (needed > printable || (pFirst != nullptr && pFirst->IsLineBreakForced()))
            return false;
    }
    // Shrinking comes before the height is added, so that m_nUsedHeight counts the height the line
    // really ends up with.
    pLayout->ShrinkTo(GetPrintableHeight());
    m_nUsedHeight = ClampPageToInt((long long)m_nUsedHeight + pLayout->GetHeight());
    pLayout->SetPage(this);
    m_layouts.emplace_back(pLayout);
    pLayout->UpdateColumns();
    return true;
}

// Hands the lines over in order and leaves the page ready for AddSystem to fill again. The lines
// keep their pointer to this page until another AddSystem replaces it, and the bands and the
// spread stay as they were.
std::vector<std::unique_ptr<CSystemLayout>> CScorePage::TakeLayouts()
{
    std::vector<std::unique_ptr<CSystemLayout>> layouts;
    layouts.swap(m_layouts);
    m_nUsedHeight = 0;
    return layouts;
}

// Sets the page height so that the printable part holds the bands and the first line exactly:
// margins of 50 and 50, bands of 30 and 20 and a line of 200 give 350. Further lines are not
// counted.
void CScorePage::FitHeightToFirstSystem()
{
    if (m_layouts.empty())
        return;
    m_template.height = ClampPageToInt((long long)m_template.topMargin + m_template.bottomMargin + m_nTitleBand +
                                   m_nComposerBand + m_layouts.front()->GetHeight());
}

// Call it once the page has its lines. The spread is not part of m_nUsedHeight, so a second call
// gives the same result.
void CScorePage::FillToBottom()
{
    // Cleared first, so that the early return below can't leave a gap from an earlier set of
    // lines.
    m_nSpread = 0;
    // The right piece of a split line rises to its left piece's height by
    // a negative extra space: a gap before it would tear the two apart.
    if (m_layouts.size() < 2 || std::any_of(m_layouts.begin(), m_layouts.end(),
                                            [](const auto& pLayout) { return pLayout->GetExtraSpace() < 0; }))
        return;
    const long long left = (long long)GetPrintableHeight() - m_nTitleBand - m_nComposerBand - m_nUsedHeight;
    const CStaffLine* pLine = m_layouts.front()->GetFirstLine();
    // Caps a gap at six staff spaces, so a page with few lines isn't pulled apart. With 90 left
    // and four lines each gap would be 30, but a space of 4 limits it to 24. Without a staff line
    // the cap is 6.
    const long long most = 6LL * (pLine != nullptr ? std::max(pLine->m_nSpace, 1) : 1);
    if (left > 0)
        m_nSpread = int(std::min(left / (long long)(m_layouts.size() - 1), most));
}

// Must add up the same way as AddToDrawContext places the lines. With a top margin of 50, bands of
// 30 and 20, a first line of 200 and a spread of 24, the second line starts at 324. A line that
// isn't on the page gives the position after the last one, its gap included.
int CScorePage::GetLayoutTop(const CSystemLayout* pLayout) const
{
    long long top = (long long)m_template.topMargin + m_nTitleBand + m_nComposerBand;
    for (const auto& pPlaced : m_layouts) {
        if (pPlaced.get() == pLayout)
            break;
        top += (long long)pPlaced->GetHeight() + m_nSpread;
    }
    return ClampPageToInt(top);
}

int CScorePage::IndexOfLayout(const CSystemLayout* pLayout) const
{
    for (size_t i = 0; i < m_layouts.size(); ++i) {
        if (m_layouts[i].get() == pLayout)
            return int(i);
    }
    return -1;
}

bool CScorePage::IsFirstLayout(const CSystemLayout* pLayout) const
{
    return !m_layouts.empty() && m_layouts.front().get() == pLayout;
}

bool CScorePage::IsLastLayout(const CSystemLayout* pLayout) const
{
    return !m_layouts.empty() && m_layouts.back().get() == pLayout;
}

// Null without a part; past the last page the answer is whatever GetPage gives for that index.
CScorePage* CScorePage::GetNextPage() const
{
    return m_pPart != nullptr ? m_pPart->GetPage(m_nPageIndex + 1) : nullptr;
}

CScorePage* CScorePage::GetPreviousPage() const
{
    return m_pPart != nullptr ? m_pPart->GetPage(m_nPageIndex - 1) : nullptr;
}

// Null, or a line of another page, gives this page's first line, so a walk can start from null.
// After crossing to the next page, go on from that page: asking this one again would start over at
// its top.
CSystemLayout* CScorePage::GetNextLayout(const CSystemLayout* pLayout, bool bAcrossPages) const
{
    const int index = IndexOfLayout(pLayout);
    if (pLayout == nullptr || index < 0)
        return GetLayout(0);
    if (index + 1 < GetLayoutCount())
        return GetLayout(index + 1);
    const CScorePage* pNext = bAcrossPages ? GetNextPage() : nullptr;
    return pNext != nullptr ? pNext->GetLayout(0) : nullptr;
}

// Null starts from the bottom of the page. Unlike in GetNextLayout, a line that isn't here counts
// as the first one and leads to the previous page, or to null when pages aren't crossed.
CSystemLayout* CScorePage::GetPreviousLayout(const CSystemLayout* pLayout, bool bAcrossPages) const
{
    if (pLayout == nullptr)
        return GetLayout(GetLayoutCount() - 1);
    const int index = IndexOfLayout(pLayout);
    if (index > 0)
        return GetLayout(index - 1);
    // The first line, or one of another page: the previous page's last.
    const CScorePage* pPrevious = bAcrossPages ? GetPreviousPage() : nullptr;
    // An empty previous page asks for index -1 and so gives null; the search doesn't go back
    // further.
    return pPrevious != nullptr ? pPrevious->GetLayout(pPrevious->GetLayoutCount() - 1) : nullptr;
}

// Both ends count: a line with systems 4 to 7 is found for 4, 6 and 7.
CSystemLayout* CScorePage::FindLayoutBySystemIndex(int nIndex) const
{
    for (const auto& pLayout : m_layouts) {
        const CSystem* pFirst = pLayout->GetSystem();
        const CSystem* pLast = pLayout->GetLastSystem();
        if (pFirst != nullptr && pLast != nullptr && pFirst->GetIndex() <= nIndex && nIndex <= pLast->GetIndex())
            return pLayout.get();
    }
    return nullptr;
}

// Goes by the measure numbers of the line's first and last systems, which need not equal the
// system indices. If several lines take in the number, the topmost wins.
CSystemLayout* CScorePage::FindLayoutByMeasureNumber(int nNumber) const
{
    for (const auto& pLayout : m_layouts) {
        const CSystem* pFirst = pLayout->GetSystem();
        const CSystem* pLast = pLayout->GetLastSystem();
        if (pFirst != nullptr && pLast != nullptr && pFirst->GetMeasureNumber() <= nNumber &&
            nNumber <= pLast->GetMeasureNumber())
            return pLayout.get();
    }
    return nullptr;
}

// Compares the column pointers themselves, so neither indices nor measure numbers have to be up to
// date.
CSystemLayout* CScorePage::FindLayoutOfSystem(const CSystem* pSystem) const
{
    for (const auto& pLayout : m_layouts) {
        for (int c = 0; c < pLayout->GetColumnCount(); ++c) {
            if (pLayout->GetColumnSystem(c) == pSystem)
                return pLayout.get();
        }
    }
    return nullptr;
}

void CScorePage::RelayoutSystems()
{
    for (const auto& pLayout : m_layouts)
        pLayout->Relayout(false);
}

void CScorePage::DeleteStaffLines(CTransaction* pTransaction, const CStaff* pStaff, int nFirstSystemIndex)
{
    for (const auto& pLayout : m_layouts) {
        const CSystem* pFirst = pLayout->GetSystem();
        // The line's first system decides: from index 5 on, a line of systems 4 to 7 is passed
        // over whole and one that begins at 8 is handled.
        if (pFirst == nullptr || pFirst->GetIndex() < nFirstSystemIndex)
            continue;
        if (CStaffLine* pLine = pLayout->FindLine(pStaff))
            pLine->DeleteStaff(pTransaction);
    }
}

void CScorePage::CopyLayoutParameters(CTransaction* pTransaction)
{
    for (const auto& pLayout : m_layouts)
        pLayout->CopyLayoutParameters(pTransaction);
}

// The page goes in before its lines. The spread moves the cursor before each line but the first,
// which gives the gaps that GetLayoutTop counts.
void CScorePage::AddToDrawContext(CDrawContext* pContext)
{
    const bool bEndsRow = m_template.variant == 1 || m_template.variant == 3;
    pContext->AddPage(this, m_template.width, m_template.height, m_template.leftMargin, m_template.topMargin,
                      m_template.rightMargin, m_template.bottomMargin, m_nTitleBand, m_nComposerBand, bEndsRow);
    for (const auto& pLayout : m_layouts) {
        if (pLayout != m_layouts.front())
            pContext->MoveCursorY(m_nSpread);
        pLayout->AddToDrawContext(pContext);
    }
}

// Expects the page to be in the context already, as after AddToDrawContext, because the origin is
// read by its index there.
void CScorePage::UpdateLinePositions(CDrawContext* pContext)
{
    const int page = pContext->GetPageIndex(this);
    for (const auto& pLayout : m_layouts) {
        // Set anew for each line, since indents differ: a page origin of 1000, a margin of 50 and
        // an indent of 30 give 1080.
        pContext->SetOriginX(pContext->GetPageOrigin(page).x + m_template.leftMargin + pLayout->GetLeftIndent());
        for (int i = 0; i < pLayout->GetLineCount(); ++i)
            pLayout->GetLine(i)->UpdatePositions(pContext);
    }
}

// The default stands in only when there is no part, score or property owner. Otherwise the answer
// of GetLocalInt counts, whatever the default says.
int CScorePage::GetDocumentInt(int nProperty, int nDefault) const
{
    const CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    const IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    return pProperties != nullptr ? pProperties->GetLocalInt(PropertyId(nProperty)) : nDefault;
}

void CScorePage::DrawBackground(CDrawContext* pContext, const CBitmap* pImage, const CRect& clip,
                                const CString& text)
{
    pContext->DrawPage(this, true);
    if (pImage != nullptr)
        pContext->DrawPageImage(this, pImage);
    else
        pContext->DrawPageText(this, text, clip);
}

// Without a part the answer is false and both outputs stay as the caller set them.
bool CScorePage::GetImageInfo(CString* pPath, int* pImagePage) const
{
    return m_pPart != nullptr && m_pPart->GetPageImages().GetEntryInfo(m_nPageIndex, pPath, pImagePage);
}

// The part's name is added only when the score has several parts and this one is named, as in
// "Sonata - Violin".
CString CScorePage::GetTitleLine() const
{
    const CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return CString();
    CString line = pScore->GetTitle();
    if (pScore->GetPartCount() > 1 && !m_pPart->GetName().IsEmpty())
        line += " - " + m_pPart->GetName();
    return line;
}

// Paints from back to front: page and margins, page number, texts, tint and marks of the current
// line, then the music. A null state leaves out the page, the margin frame and the marks, but
// still draws the number, texts and lines.
void CScorePage::Draw(CDrawContext* pContext, const ILayoutViewState* pState, const void* pClip)
{
    // The template mode whose margins print preview shows.
    constexpr int kModeWithPreviewMargins = 5;
    const int page = pContext->GetPageIndex(this);
    // A page that was never added to this context has no place to be drawn at.
    if (page < 0)
        return;
    if (pState != nullptr) {
        pContext->DrawPage(this, false);
        const bool bPreviewMargins = pState->IsPrintPreview() && m_pPart != nullptr
                                     && m_pPart->GetPageTemplates().GetMode() == kModeWithPreviewMargins;
        // On screen the user's option decides about the margin frame, in print preview the
        // template mode does, and an image copy never shows it.
        const bool bViewMargins = !pState->IsPrintPreview() && ApplicationBoolProperty(PROP_SHOW_PAGE_MARGINS, false);
        if (!pState->IsImageCopy() && (bViewMargins || bPreviewMargins))
            pContext->DrawMarginFrame(this, m_template.topMargin, m_template.bottomMargin, m_template.leftMargin,
                                      m_template.rightMargin);
    }
    const int which = GetDocumentInt(PROP_PAGE_NUMBERS, 0);
    // 0 numbers each page and 1 leaves out the first; other values show no numbers. Without
    // document properties the default is 0, so numbers appear.
    if (which == 0 || (which == 1 && m_nPageIndex != 0)) {
        const bool bAtTop = GetDocumentInt(PROP_PAGE_NUMBER_BOTTOM, 1) == 0;
        int align = 1;
        // Choices 0 to 2 give the same alignment on each page. Choice 3 and the default depend on
        // the template variant and are opposites: variant 2 gets 1 from the former and -1 from the
        // latter. Without document properties choice 2 applies, which gives 0.
        switch (GetDocumentInt(PROP_PAGE_NUMBER_ALIGN, 2)) {
        case 0: align = -1; break;
        case 1: align = 1; break;
        case 2: align = 0; break;
        case 3: align = m_template.variant == 2 ? 1 : -1; break;
        default: align = m_template.variant == 2 ? -1 : 1; break;
        }
        // The page index starts at 0, so with a first number of 5 the third page shows 7.
        const int number = GetDocumentInt(PROP_FIRST_PAGE_NUMBER, 1) + m_nPageIndex;
        pContext->DrawPageNumber(this, bAtTop, bAtTop ? m_template.topMargin : m_template.bottomMargin,
                                 m_template.leftMargin, m_template.rightMargin, align, number);
    }
    // A score here also proves that m_pPart is set, which the texts below use without a further
    // test.
    const CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    if (m_nTitleBand != 0 && pScore != nullptr)
        pContext->DrawTitleText(this, m_pPart->GetParam(CPart::PARAM_TITLE_OFFSET) + m_nTitleBand, GetTitleLine());
    if (m_nComposerBand != 0 && pScore != nullptr) {
        // The composer's line lies below the title band, so both bands count: an offset of 5 with
        // bands of 20 and 30 gives 55.
        const int nOffset = m_pPart->GetParam(CPart::PARAM_COMPOSER_OFFSET) + m_nComposerBand + m_nTitleBand;
        pContext->DrawComposerText(this, nOffset, pScore->GetComposer());
        // The subtitle and the lyricist share the composer's line.
        pContext->DrawCreditText(this, nOffset, pScore->GetSubtitle(), true);
        pContext->DrawCreditText(this, nOffset, pScore->GetLyricist(), false);
    }
    if (m_nPageIndex == 0 && pScore != nullptr)
        pContext->DrawRightsText(this, pScore->GetRights());
    pContext->SetOriginX(pContext->GetPageOrigin(page).x + m_template.leftMargin);
    if (pState != nullptr) {
        // Must come before the current page and line are read, so that they match the score as it
        // is now.
        pState->SyncWithScore();
        // The current line of the view's page shows its tint and marks.
        const CSystemLayout* pCurrent = pState->GetCurrentPage() == this ? pState->GetCurrentLayout() : nullptr;
        // IndexOfLayout compares pointers without following them, so a current line that this page
        // doesn't hold is left alone.
        if (pCurrent != nullptr && IndexOfLayout(pCurrent) >= 0) {
            if (pState->ShowsGroupTint()) {
                pState->SyncWithScore();
                pCurrent->DrawGroupTint(pContext);
            }
            if (pState->ShowsSystemMarks()) {
                pState->SyncWithScore();
                pCurrent->DrawSystemMarks(pContext);
            }
        }
    }
    // The lines come last, so the notes lie over the tint instead of under it.
    for (const auto& pLayout : m_layouts)
        pLayout->Draw(pContext, pState, pClip);
}

void CScorePage::CollectMeasuresInRect(CScoreSelection* pSelection, CDrawContext* pContext)
{
    for (const auto& pLayout : m_layouts)
        pLayout->CollectMeasuresInRect(pSelection, pContext);
}

void CScorePage::CollectItemsInRect(CScoreSelection* pSelection, CDrawContext* pContext, int nMode, int nTool,
                                    int nFlags)
{
    for (const auto& pLayout : m_layouts)
        pLayout->CollectItemsInRect(pSelection, pContext, nMode, nTool, nFlags);
}

// Keeps the smallest distance over the lines of the page; a negative one means that the line
// offers nothing. On a tie the upper line stays. When it returns false, the outputs have not been
// written.
bool CScorePage::FindNearestLine(CPoint point, CDrawContext* pContext, CStaffLine** ppLine, CSystemLayout** ppLayout)
{
    long long best = -1;
    for (const auto& pLayout : m_layouts) {
        CStaffLine* pLine = nullptr;
        const long long d = pLayout->DistanceTo(point, pContext, &pLine);
        if (d >= 0 && (best < 0 || d < best)) {
            best = d;
            *ppLine = pLine;
            *ppLayout = pLayout.get();
        }
    }
    return best >= 0;
}

// Takes a staff line only if its layout reports a hit at the point, with no fallback to the
// nearest. The topmost hit wins, and without one the outputs keep their values.
bool CScorePage::FindLineAt(CPoint point, CDrawContext* pContext, CStaffLine** ppLine, CSystemLayout** ppLayout)
{
    for (const auto& pLayout : m_layouts) {
        if (CStaffLine* pLine = pLayout->FindLineAt(point, pContext)) {
            *ppLine = pLine;
            *ppLayout = pLayout.get();
            return true;
        }
    }
    return false;
}

} // namespace qv
