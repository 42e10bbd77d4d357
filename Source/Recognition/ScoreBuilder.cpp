// CScoreBuilder: life cycle, the measure columns of a page's printed
// systems, the stave map's cursors and the look-ups the emitters use.
#include "Recognition/ScoreBuilder.h"

#include "Ids/PropertyIds.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Score/ApplicationProperty.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qv {

namespace {

// ToLayout scales pixels by this number over the page's dpi: at 300 dpi, 100 pixels become 3048
// layout units. The two limits below are in the same units, three quarters and one quarter of an
// inch.
constexpr int kLayoutPerInch = 9144;
constexpr int kMaxTopMargin = 6858;
constexpr int kLineOffset = 2286;

// Staff flags a staff-table entry sets on its staff.
void ApplyGroupTests(int nWord, int nShift, int* pFlags)
{
    // Bits 2 and 3 of the word are read together: both set give 0x10 alone, 0x4 alone gives 0x10
    // and 0x20, 0x8 alone gives 0x10 and 0x40. Bits are only added, so what an earlier system set
    // on the same staff stays.
    if ((nWord & 0xC) != 0)
        *pFlags |= 0x10 << nShift;
    if ((nWord & 0xC) == 0x4)
        *pFlags |= 0x20 << nShift;
    if ((nWord & 0x4) == 0 && (nWord & 0x8) != 0)
        *pFlags |= 0x40 << nShift;
}

// The bounds are narrowed to 16 bits, so page coordinates have to fit an int16_t.
ShortRect ShortRectOf(const StaffEntry& entry)
{
    const IntRect r = StaffRecordBounds(entry);
    return {int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

} // namespace

// Opens one transaction that stays open for the builder's whole life; the destructor ends it.
CScoreBuilder::CScoreBuilder(CScore* pPageScore)
    : m_pScore(pPageScore), m_pIdCounter(pPageScore != nullptr ? pPageScore->GetIdCounter() : nullptr)
{
    m_pTransaction = std::make_unique<CTransaction>(pPageScore != nullptr ? pPageScore->GetDocument() : nullptr,
                                                    nullptr, m_pIdCounter);
    // Without a score there is no counter to share, so ids come from the transaction's own. This
    // has to follow the transaction's creation and precede the first NextId.
    if (m_pIdCounter == nullptr)
        m_pIdCounter = m_pTransaction->GetIdCounter();
    m_pTransaction->SetScoreOverride(pPageScore);
    m_pTransaction->Begin(0);
}

CScoreBuilder::~CScoreBuilder()
{
    m_pTransaction->End();
}

DWORD CScoreBuilder::NextId()
{
    return TakeNextObjectId(m_pIdCounter);
}

// Rounds toward zero, and hands pixels back unscaled while no dpi is set. The product is an int,
// which overflows above some 234,000 pixels.
int CScoreBuilder::ToLayout(int nPixels) const
{
    return m_nDpi > 0 ? nPixels * kLayoutPerInch / m_nDpi : nPixels;
}

bool CScoreBuilder::PartLinking() const
{
    return ApplicationIntProperty(PROP_PART_LINKING, 0) != 0;
}

// ------------------------------------------------------------- life cycle

void CScoreBuilder::StartPart()
{
    auto* pPart = new CPart(NextId());
    pPart->AttachForRecognition(m_pScore);
    m_pScore->AddPart(pPart);
    pPart->GetPageTemplates().SetMode(CPageTemplates::MODE_PAGE_LIST);
    m_pPart = pPart;
    m_nState = STATE_PART;
    // BeginPage increments before use, so the part's first page gets ordinal 0. m_nPageIndex is
    // not restarted here and runs on across parts.
    m_nPageOrdinal = -1;
}

bool CScoreBuilder::BeginPage(const CString& strImagePath, int nImagePage, int nWidth, int nHeight, int nDpi)
{
    // The size is checked before anything changes, so a refused page leaves the state, counters
    // and stave map as they were.
    if (nWidth > kMaxRecognizedPageSide || nHeight > kMaxRecognizedPageSide || nWidth < 0 || nHeight < 0) {
        char text[160];
        std::snprintf(text, sizeof text, kPageTooLargeText, nWidth, nHeight);
        ShowRecognitionMessage(text, "ERROR", MB_ICONERROR);
        return false;
    }
    m_nState = STATE_PAGE;
    m_pageSystems.clear();
    ++m_nPageIndex;
    ++m_nPageOrdinal;
    // The cursors are indices into the stave map, so a new map makes the old positions meaningless
    // and all of them are reset with it.
    m_pStaveMap = std::make_unique<StaveMap>();
    for (int k = 0; k < kCursors; ++k)
        ResetCursor(k);
    // The caller counts image pages from 1, the stored entry from 0.
    if (m_pPart != nullptr && !strImagePath.IsEmpty())
        m_pPart->GetPageImages().SetEntry(m_nPageOrdinal, strImagePath, nImagePage - 1);
    // The dpi has to be settled before the template is sized and before any ToLayout call for this
    // page.
    m_nDpi = nDpi > 0 ? nDpi : 300;
    m_nPageHeight = nHeight;
    m_pageTemplate = CPageTemplate();
    m_pageTemplate.SetSizeFromPixels(nWidth, nHeight, m_nDpi);
    return true;
}

namespace {

// A system's staves top down, ossia or not: per full staff the number of
// ossias directly above it.
std::vector<int> OssiasAboveEachStaff(const std::vector<bool>& ossias)
{
    // Ossia, staff, ossia, ossia, staff gives {1, 2}. The result has one element per full staff,
    // and ossias below the last full staff are dropped.
    std::vector<int> above;
    int pending = 0;
    for (const bool ossia : ossias) {
        if (ossia) {
            ++pending;
        } else {
            above.push_back(pending);
            pending = 0;
        }
    }
    return above;
}

} // namespace

// Turns the page's staff table into systems, one AddSystem call each; every call returns the index
// after its last staff. Spacing comes afterwards because it measures gaps across system borders
// and needs the complete stave map.
void CScoreBuilder::BuildSystems(const StaffTable& table)
{
    if (m_pPart == nullptr || m_pStaveMap == nullptr)
        return;
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    for (int first = 0; first < count;)
        first = AddSystem(table, first);
    ComputeStaffSpacing();
    m_nState = STATE_SYSTEMS;
}

// Adds one printed system: first the part gets the staves it still lacks, then a column is chosen
// or created, the stave map records the staves, and visibility is settled before table entries are
// handed to the measures. Returns the first staff index of the next system.
int CScoreBuilder::AddSystem(const StaffTable& table, int nFirst)
{
    const int last = LastStaffOfSystem(table, nFirst);
    const int n = last - nFirst + 1;
    // An ossia is no staff of the system's width: the width is a full
    // staff's.
    int widthIndex = n > 1 ? last - 1 : nFirst;
    // The search starts at the last staff but one and climbs past ossias. If even the top staff is
    // an ossia, the system's last staff supplies the width.
    while (widthIndex > nFirst && table.entries[widthIndex].ossiaMark != 0)
        --widthIndex;
    if (table.entries[widthIndex].ossiaMark != 0)
        widthIndex = last;
    const StaffEntry& widthEntry = table.entries[widthIndex];
    const int width =
        ToLayout(widthEntry.breakpoints[std::max(0, widthEntry.breakpointCount - 1)].x - widthEntry.breakpoints[0].x);

    std::vector<bool> ossias;
    for (int i = nFirst; i <= last; ++i)
        ossias.push_back(table.entries[i].ossiaMark != 0);
    const std::vector<int> ossiasAbove = OssiasAboveEachStaff(ossias);
    const int normal = int(ossiasAbove.size());

    CSystemManager* pManager = m_pPart->GetSystemManager();
    // A new staff gets a measure in every column already built, so that each column keeps one
    // measure per staff.
    auto addStaff = [&](int at, int kind) {
        CStaff* pStaff = m_pPart->InsertStaff(at, NextId(), kind);
        for (CSystem* pColumn : pManager->GetSystems()) {
            auto* pMeasure = new CMeasure(NextId());
            pMeasure->AttachToStaff(pColumn, pStaff);
            pMeasure->SetParam(CMeasure::PARAM_SPACE_ABOVE, 0);
            pMeasure->SetParam(CMeasure::PARAM_SPACE_BELOW, 0);
            // The columns built so far have no ossia there.
            if (kind != CStaff::KIND_NORMAL)
                pMeasure->SetVisible(false);
        }
    };
    // With part linking new staves go to the end, otherwise to the top. Smaller systems thus line
    // up with the first staves when linked and with the last ones when not; MarkShownMeasures
    // counts from the same side.
    while (pManager->CountVisibleStaves() < normal)
        addStaff(PartLinking() ? pManager->GetStaffCount() : 0, CStaff::KIND_NORMAL);
    // Each ossia has an ossia staff of its own directly above its staff;
    // the finishing pass merges neighbouring ones.
    for (int j = 0; j < normal; ++j) {
        // Without linking the system's staves are the lowest visible ones: with four visible and
        // two needed, j = 0 picks index 2 and j = 1 picks index 3.
        CStaff* pStaff = pManager->FindVisibleStaff(PartLinking() ? j : pManager->CountVisibleStaves() - normal + j);
        if (pStaff == nullptr)
            continue;
        // Ossia staves left by earlier systems are counted first, so only the shortfall is added.
        // GetIndex is read anew for each insertion because the staff moves down by one every time.
        int have = 0;
        for (const CStaff* pAbove = pStaff->GetPrevStaff(); pAbove != nullptr && pAbove->IsOssiaStaff();
             pAbove = pAbove->GetPrevStaff())
            ++have;
        for (; have < ossiasAbove[size_t(j)]; ++have)
            addStaff(pStaff->GetIndex(), CStaff::KIND_OSSIA_ABOVE);
    }

    CSystem* pColumn = nullptr;
    if (nFirst == 0 && pManager->GetSystemCount() == 1) {
        pColumn = pManager->GetSystem(0);
    } else {
        // Two statements fix the order in which the ids are drawn; as call arguments their order
        // would be up to the compiler.
        const DWORD barlineId = NextId();
        const DWORD systemId = NextId();
        pColumn = pManager->CreateSystem(systemId, barlineId, 0x7FFFFFFF, false);
        for (CStaff* pStaff : pManager->GetStaves())
            (new CMeasure(NextId()))->AttachToStaff(pColumn, pStaff);
    }
    // This list runs parallel to the systems of the stave map: the same index means the same
    // printed system in both, which FindColumn and ComputeStaffSpacing depend on.
    m_pageSystems.push_back(pColumn);
    pColumn->SetWidth(std::max(1, width));

    StaveMapSystem* pRecord = m_pStaveMap->AddSystem();
    for (int i = nFirst; i <= last; ++i) {
        const StaffEntry& entry = table.entries[i];
        // The stave keeps its staff table index as page stave number. Negative counts are raised
        // to 0 before the cast, which would otherwise turn them into huge unsigned values.
        pRecord->AddStave(ShortRectOf(entry), uint32_t(i), entry.ossiaMark != 0,
                          uint32_t(std::max(0, entry.breakpoints[0].lineCount)), uint32_t(std::max(0, entry.lineSpacing)));
    }
    // Has to come before the entry loop below, which tells by visibility which measures take a
    // table entry.
    MarkShownMeasures(pColumn, *pRecord);

    ++m_nSystemsBuilt;
    // The sizes include ossias. The page being built has not been counted in m_nPagesEnded yet,
    // hence the + 1; a new extreme restarts its count, an equal one adds to it.
    if (n < m_nSmallestStaves) {
        m_nSmallestStaves = n;
        m_nSmallestCount = 1;
        m_nSmallestPage = m_nPagesEnded + 1;
    } else if (n == m_nSmallestStaves) {
        ++m_nSmallestCount;
    }
    if (n > m_nLargestStaves) {
        m_nLargestStaves = n;
        m_nLargestCount = 1;
        m_nLargestPage = m_nPagesEnded + 1;
    } else if (n == m_nLargestStaves) {
        ++m_nLargestCount;
    }

    int left = pRecord->staves.front()->rect.left;
    for (const StaveMapEntry* pEntry : pRecord->staves)
        left = std::min<int>(left, pEntry->rect.left);
    const int leftLayout = ToLayout(left);
    pColumn->SetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT, leftLayout);
    // Indents are measured from the page edges here; EndPage later moves the part common to all
    // systems into the page margins.
    pColumn->SetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT, m_pageTemplate.width - leftLayout - width - 1);

    // Hidden staves take no table entry.
    int entry = nFirst;
    for (int s = 0; s < pColumn->GetMeasureCount() && entry <= last; ++s) {
        CMeasure* pMeasure = pColumn->GetMeasure(s);
        if (pMeasure == nullptr || !pMeasure->IsVisible())
            continue;
        SetMeasureFromEntry(pMeasure, table.entries[entry]);
        ++entry;
    }
    return nFirst + n;
}

void CScoreBuilder::SetMeasureFromEntry(CMeasure* pMeasure, const StaffEntry& entry) const
{
    // These flags belong to the staff, not the measure, so each system's entry works on what
    // earlier systems left. With just one of the two link bits set, one flag is cleared and the
    // other keeps its former value.
    int flags = pMeasure->GetStaff()->GetFlags();
    switch (entry.linkFlags & 0xC) {
    case 0x4:
        flags &= ~0x4;
        break;
    case 0x8:
        flags &= ~0x2;
        break;
    case 0xC:
        flags &= ~0x6;
        break;
    default:
        flags |= 0x6;
        break;
    }
    ApplyGroupTests(entry.barlineLinkFlags, 0, &flags);
    ApplyGroupTests(entry.bracketFlags, 4, &flags);
    pMeasure->GetStaff()->SetFlags(flags);

    const StaveBreakpoint& first = entry.breakpoints[0];
    const StaveBreakpoint& lastBreak = entry.breakpoints[std::max(0, entry.breakpointCount - 1)];
    int lines = first.lineCount;
    const int top = lines > 0 ? first.lineY[0] : 0;
    const int bottom = lines > 0 ? first.lineY[std::min(lines, kMaxStaveLines) - 1] : 0;
    // The rectangle stays in page pixels, while the staff space set below is in layout units.
    pMeasure->SetRecogRect(m_nPageOrdinal, first.x, top, lastBreak.x, bottom);
    int distance = 0;
    // Five lines from row 100 to row 180 give 80 / 4 = 20 pixels, or 609 layout units at 300 dpi.
    // The division is done in whole pixels first, so a fraction of a pixel is lost before scaling.
    if (lines >= 2)
        distance = ToLayout((bottom - top) / (lines - 1));
    else if (lines == 1)
        distance = ToLayout(entry.lineSpacing);
    else
        distance = ToLayout(bottom - top);
    // An entry without lines takes over the line count of the staff's previous measure. The
    // distance is worked out before this, since it depends on the lines actually found.
    if (lines <= 0) {
        const CMeasure* pPrevious = pMeasure->GetPrevMeasureOfStaff();
        lines = pPrevious != nullptr ? pPrevious->GetLineCount() : CMeasure::kDefaultLineCount;
    }
    pMeasure->SetParam(CMeasure::PARAM_STAFF_SPACE, distance);
    pMeasure->SetLineCount(lines);
}

// Shows as many full staves as the system has, counted from the side AddSystem aligns to, then the
// ossia staves that belong to them. The first pass must be complete before the second, which looks
// up the full staff below each ossia.
void CScoreBuilder::MarkShownMeasures(CSystem* pColumn, const StaveMapSystem& system) const
{
    const int measures = pColumn->GetMeasureCount();
    if (measures == 0)
        return;
    std::vector<bool> ossias;
    for (const StaveMapEntry* pEntry : system.staves)
        ossias.push_back(pEntry->ossia);
    const std::vector<int> ossiasAbove = OssiasAboveEachStaff(ossias);
    const int nCount = int(ossiasAbove.size());
    const bool fromTop = PartLinking();
    // Which full staff of the system each measure's staff is, -1 for none.
    std::vector<int> order(size_t(measures), -1);
    int shown = 0;
    for (int i = 0; i < measures; ++i) {
        const int at = fromTop ? i : measures - 1 - i;
        CMeasure* pMeasure = pColumn->GetMeasure(at);
        if (pMeasure == nullptr || pMeasure->IsOnSpecialStaff())
            continue;
        // Counting from the bottom with four full staves and a system of two, measures 3 and 2 get
        // orders 1 and 0; measures 1 and 0 keep -1 and are hidden.
        if (shown < nCount)
            order[size_t(at)] = fromTop ? shown : nCount - 1 - shown;
        pMeasure->SetVisible(shown < nCount);
        ++shown;
    }
    // An ossia staff's measure is shown where the system has an ossia over
    // the full staff below it.
    std::vector<int> used(ossiasAbove.size(), 0);
    // Going upward, below holds the order of the nearest full staff underneath. When a staff has
    // more ossia staves than this system needs, the ones closest to it are shown; those over a
    // hidden staff are hidden too.
    for (int i = measures - 1, below = -1; i >= 0; --i) {
        CMeasure* pMeasure = pColumn->GetMeasure(i);
        if (pMeasure == nullptr)
            continue;
        if (!pMeasure->IsOnSpecialStaff()) {
            below = order[size_t(i)];
            continue;
        }
        const bool bShow = below >= 0 && used[size_t(below)] < ossiasAbove[size_t(below)];
        if (bShow)
            ++used[size_t(below)];
        pMeasure->SetVisible(bShow);
    }
}

// Counts visible measures only, because a stave cursor numbers the staves as printed, ossias
// included. Returns null when the column shows fewer staves than that.
CMeasure* CScoreBuilder::ShownMeasure(CSystem* pColumn, int nStave) const
{
    if (pColumn == nullptr || nStave < 0)
        return nullptr;
    int shown = 0;
    for (int i = 0; i < pColumn->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pColumn->GetMeasure(i);
        if (pMeasure == nullptr || !pMeasure->IsVisible())
            continue;
        if (shown == nStave)
            return pMeasure;
        ++shown;
    }
    return nullptr;
}

void CScoreBuilder::ComputeStaffSpacing()
{
    // Cursor 3 serves as scratch here and is reset before and after, so a position held in it does
    // not survive the call.
    const int cursor = 3;
    ResetCursor(cursor);
    CMeasure* pPrevious = nullptr;
    CSystem* pPreviousColumn = nullptr;
    int previousBottom = 0;
    const int total = m_pStaveMap->StaveTotal();
    for (int k = 0; k < total; ++k) {
        if (!SelectStave(cursor, k))
            break;
        const StaveMapEntry* pEntry = CurrentStaff(cursor);
        CMeasure* pMeasure = ShownMeasure(m_pageSystems[size_t(m_systemCursor[cursor])], m_staveCursor[cursor]);
        if (pMeasure == nullptr)
            continue;
        CSystem* pColumn = pMeasure->GetSystem();
        // The first stave's distance is taken from the top of the page, every other one from the
        // bottom of the stave before it, even across systems.
        int d = ToLayout(pEntry->rect.top - (k == 0 ? 0 : previousBottom));
        // A stave starting above the previous one's bottom has a negative distance. That goes to
        // the system, and the measures get 0.
        if (d < 0) {
            pColumn->SetLayoutParam(CSystem::PARAM_SPACE_ABOVE, d);
            d = 0;
        } else if (pColumn != pPreviousColumn) {
            pColumn->SetLayoutParam(CSystem::PARAM_SPACE_ABOVE, 0);
        }
        // The gap is shared between the two staves: 100 units become 50 below the upper and 50
        // above the lower. An odd unit is dropped.
        if (pPrevious != nullptr) {
            d /= 2;
            pPrevious->SetParam(CMeasure::PARAM_SPACE_BELOW, d);
        }
        pMeasure->SetParam(CMeasure::PARAM_SPACE_ABOVE, d);
        if (k == total - 1)
            pMeasure->SetParam(CMeasure::PARAM_SPACE_BELOW, m_pageTemplate.height - ToLayout(pEntry->rect.bottom));
        pPrevious = pMeasure;
        pPreviousColumn = pColumn;
        previousBottom = pEntry->rect.bottom;
    }
    ResetCursor(cursor);
}

// Closes the page: space common to its systems moves from the columns and outer measures into the
// page template, which is then handed to the part. A page without systems still adds its template,
// keeping page numbering in step.
void CScoreBuilder::EndPage()
{
    m_nState = STATE_PART;
    // From here until the next BeginPage the cursors find no stave; m_pageSystems stays filled.
    m_pStaveMap.reset();
    if (!m_pageSystems.empty()) {
        int left = 0x7FFFFFFF;
        int right = 0x7FFFFFFF;
        for (const CSystem* pColumn : m_pageSystems) {
            // The smallest indent becomes the margin and each system keeps the excess: indents of
            // 1500 and 1800 give a margin of 1500 and leave 0 and 300.
            left = std::min(left, pColumn->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT));
            right = std::min(right, pColumn->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT));
        }
        m_pageTemplate.leftMargin = left;
        m_pageTemplate.rightMargin = right;
        for (CSystem* pColumn : m_pageSystems) {
            pColumn->SetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT,
                                    pColumn->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT) - left);
            pColumn->SetLayoutParam(CSystem::PARAM_LINE_OFFSET, kLineOffset - left);
            pColumn->SetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT,
                                    pColumn->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT) - right);
        }
        if (CMeasure* pFirst = m_pageSystems.front()->FindFirstVisibleMeasure()) {
            // Only space up to the limit becomes margin: of 8000 units above the first stave, 6858
            // go to the template and 1142 stay with the measure.
            const int top = std::min(pFirst->GetSpaceAbove(), kMaxTopMargin);
            m_pageTemplate.topMargin = top;
            pFirst->SetParam(CMeasure::PARAM_SPACE_ABOVE, pFirst->GetSpaceAbove() - top);
        }
        if (CMeasure* pLast = m_pageSystems.back()->FindLastVisibleMeasure()) {
            const int s = pLast->GetStaffSpace();
            // Four staff spaces are held back for the last measure before any margin is taken.
            // With s = 600, 5000 units below give a margin of 2600 and leave 2400; 2000 units give
            // no margin at all.
            const int bottom = std::max(0, std::min(pLast->GetSpaceBelow(), 4 * s + kMaxTopMargin) - 4 * s);
            m_pageTemplate.bottomMargin = bottom;
            pLast->SetParam(CMeasure::PARAM_SPACE_BELOW, pLast->GetSpaceBelow() - bottom);
        }
    }
    if (m_pPart != nullptr)
        m_pPart->GetPageTemplates().AddRecognizedPage(m_pageTemplate);
    ++m_nPagesEnded;
}

// Lets go of the part without ending the transaction, which stays open until the destructor.
// BuildSystems does nothing while there is no part.
void CScoreBuilder::Detach()
{
    m_pPart = nullptr;
    m_nState = STATE_DETACHED;
}

// ---------------------------------------------------------------- cursors

void CScoreBuilder::ResetCursor(int k)
{
    m_systemCursor[k] = -1;
    m_staveCursor[k] = -1;
}

void CScoreBuilder::ResetStave(int k)
{
    m_staveCursor[k] = -1;
}

void CScoreBuilder::CopyCursor(int from, int to)
{
    m_systemCursor[to] = m_systemCursor[from];
    m_staveCursor[to] = m_staveCursor[from];
}

int CScoreBuilder::SystemCount() const
{
    return m_pStaveMap != nullptr ? int(m_pStaveMap->Systems().size()) : 0;
}

// Either steps on or jumps to system a. Since a reset cursor holds -1, the first step lands on
// system 0; running past the end resets it, so a loop can start over. The stave cursor is cleared
// on every move.
bool CScoreBuilder::StepSystem(int k, int a)
{
    const int next = a == kNextStep ? m_systemCursor[k] + 1 : a;
    if (next < 0 || next >= SystemCount()) {
        ResetCursor(k);
        return false;
    }
    m_systemCursor[k] = next;
    m_staveCursor[k] = -1;
    return true;
}

int CScoreBuilder::StaveCount(int k) const
{
    const StaveMapSystem* pSystem = CurrentSystem(k);
    return pSystem != nullptr ? int(pSystem->staves.size()) : 0;
}

bool CScoreBuilder::StepStave(int k, int a)
{
    // kNextStep goes forward, -1 goes back, and any other value is an index within the system.
    int next = a;
    if (a == kNextStep)
        next = m_staveCursor[k] + 1;
    else if (a == -1)
        next = m_staveCursor[k] - 1;
    if (next < 0 || next >= StaveCount(k)) {
        // Only the stave is cleared on failure; the cursor stays on its system.
        m_staveCursor[k] = -1;
        return false;
    }
    m_staveCursor[k] = next;
    return true;
}

// Turns a stave number counted over the whole page into system and stave: with systems of 2 and 3
// staves, number 3 is stave 1 of system 1. On failure the cursor keeps its position, unlike the
// stepping methods.
bool CScoreBuilder::SelectStave(int k, int nPageStave)
{
    if (m_pStaveMap == nullptr || nPageStave < 0)
        return false;
    int before = 0;
    const auto& systems = m_pStaveMap->Systems();
    for (size_t i = 0; i < systems.size(); ++i) {
        const int size = int(systems[i]->staves.size());
        if (nPageStave < before + size) {
            m_systemCursor[k] = int(i);
            m_staveCursor[k] = nPageStave - before;
            return true;
        }
        before += size;
    }
    return false;
}

bool CScoreBuilder::SelectStaveBelow(int k, int y)
{
    const int stave = m_pStaveMap != nullptr ? m_pStaveMap->FirstStaveBelow(y) : -1;
    return stave >= 0 && SelectStave(k, stave);
}

bool CScoreBuilder::SelectStaveAbove(int k, int y)
{
    const int stave = m_pStaveMap != nullptr ? m_pStaveMap->LastStaveAbove(y) : -1;
    return stave >= 0 && SelectStave(k, stave);
}

bool CScoreBuilder::SelectStaveAt(int k, int y)
{
    // A negative answer from the map needs no check here, as SelectStave rejects it.
    return m_pStaveMap != nullptr && SelectStave(k, m_pStaveMap->StaveAtOrBelow(y));
}

bool CScoreBuilder::SelectNearestStave(int k, int y)
{
    return m_pStaveMap != nullptr && SelectStave(k, m_pStaveMap->NearestStave(y));
}

StaveMapSystem* CScoreBuilder::CurrentSystem(int k) const
{
    const int i = m_systemCursor[k];
    // SystemCount is 0 without a stave map, so the range test also keeps the map from being
    // dereferenced when null.
    return i >= 0 && i < SystemCount() ? m_pStaveMap->Systems()[size_t(i)] : nullptr;
}

StaveMapEntry* CScoreBuilder::CurrentStaff(int k) const
{
    StaveMapSystem* pSystem = CurrentSystem(k);
    const int j = m_staveCursor[k];
    return pSystem != nullptr && j >= 0 && j < int(pSystem->staves.size()) ? pSystem->staves[size_t(j)] : nullptr;
}

int CScoreBuilder::CurrentPageStave(int k) const
{
    const StaveMapEntry* pEntry = CurrentStaff(k);
    return pEntry != nullptr ? int(pEntry->pageStave) : -1;
}

// --------------------------------------------------------------- look-ups

CSystem* CScoreBuilder::FindColumn(int k, int x, int* pInside) const
{
    // x is in layout units from the system's left edge. When null is returned, *pInside is left
    // unwritten.
    const int i = m_systemCursor[k];
    if (i < 0 || i >= int(m_pageSystems.size()))
        return nullptr;
    CSystem* pColumn = m_pageSystems[size_t(i)];
    CSystem* pNextPrinted = size_t(i) + 1 < m_pageSystems.size() ? m_pageSystems[size_t(i) + 1] : nullptr;
    int sum = 0;
    // A printed system may span several columns. With widths 1000 and 800, x = 1300 lands in the
    // second with 300 inside. The walk halts before the next printed system, so an x beyond the
    // end stays in the last column with an offset larger than its width.
    while (x >= sum + pColumn->GetWidth()) {
        CSystem* pNext = pColumn->GetNext();
        if (pNext == nullptr || pNext == pNextPrinted)
            break;
        sum += pColumn->GetWidth();
        pColumn = pNext;
    }
    *pInside = x - sum;
    return pColumn;
}

CMeasure* CScoreBuilder::FindMeasure(int k, int x, int* pInside) const
{
    const StaveMapSystem* pRecord = CurrentSystem(k);
    if (pRecord == nullptr || m_staveCursor[k] < 0)
        return nullptr;
    // x comes in layout units from the page's left edge, while the map's rectangle is in pixels,
    // hence the conversion before subtracting.
    CSystem* pColumn = FindColumn(k, x - ToLayout(pRecord->rect.left), pInside);
    return ShownMeasure(pColumn, m_staveCursor[k]);
}

CMeasure* CScoreBuilder::MeasureAtPixel(int k, int x, int* pInside) const
{
    return FindMeasure(k, ToLayout(x), pInside);
}

// Scales the room right of the indent to 0 to 32768: with indent 200 and width 1000, an inside of
// 600 gives 16384. Nothing is clamped, so a point left of the indent comes out negative. Doubles
// keep the product from overflowing an int.
int CScoreBuilder::XToPosition(const CMeasure* pMeasure, int nInside)
{
    const int indent = pMeasure->GetContentLeft();
    const int usable = pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetWidth() - indent : 0;
    // Clefs, keys and time signatures can push the indent up to the
    // column's width or past it: no width is left to place anything in.
    if (usable <= 0)
        return 0;
    return int(double(nInside - indent) * 32768.0 / double(usable));
}

bool CScoreBuilder::IsPageSystem(const CMeasure* pMeasure) const
{
    // The list holds the one column AddSystem recorded per printed system, so a measure in a
    // further column of that system does not match.
    return pMeasure != nullptr &&
           std::find(m_pageSystems.begin(), m_pageSystems.end(), pMeasure->GetSystem()) != m_pageSystems.end();
}

bool CScoreBuilder::IsLastColumn(const CSystem* pColumn) const
{
    const CSystem* pNext = pColumn->GetNext();
    // A column ends its printed system when nothing follows it or when the next column begins
    // another system of this page.
    return pNext == nullptr || std::find(m_pageSystems.begin(), m_pageSystems.end(), pNext) != m_pageSystems.end();
}

CSubRecord CScoreBuilder::SourceRegion(const IntRect& r) const
{
    CSubRecord region;
    region.left = r.left;
    region.top = r.top;
    region.right = r.right;
    region.bottom = r.bottom;
    // The ordinal is -1 between StartPart and the first page; it is stored as 0 then.
    region.marker = short(std::max(0, m_nPageOrdinal));
    return region;
}

int CScoreBuilder::FinePos(int k, int y) const
{
    const StaveMapEntry* pEntry = CurrentStaff(k);
    // Without a current stave a fixed position stands in, and the top flag is set in both cases.
    return (pEntry != nullptr ? pEntry->YToStavePos(y) : 0x800400) | 0x8000000;
}

} // namespace qv
