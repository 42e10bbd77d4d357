#include "Score/Pagging/SystemLayout.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/LayoutViewState.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/TextLines.h"
#include "Score/TimeSignature.h"
#include "Mac/MacMFC/GDI/DC.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

namespace {

int ClampLayoutToInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool IsShownChunk(const CChunk* pChunk)
{
    return pChunk != nullptr && (!pChunk->IsHidden() || AreHiddenSymbolsShown());
}

bool SystemLayoutIsRepeatStart(const CBarlineChunk* pBarline)
{
    if (pBarline == nullptr)
        return false;
    const int type = pBarline->GetType();
    return type == CBarlineChunk::TYPE_REPEAT_START || type == CBarlineChunk::TYPE_REPEAT_BOTH ||
           type == CBarlineChunk::TYPE_DOUBLE_REPEAT_START || type == CBarlineChunk::TYPE_FINAL_REPEAT_START;
}

// Room for the small clef of a measure whose own clef stands at its very
// start (a change at the barline in mid-line), with half a space around it;
// 0 for any other measure.
int ChangeClefRoom(const CMeasure* pMeasure, int nStaffSpace)
{
    const CClefChunk* pClef = pMeasure != nullptr ? pMeasure->GetStartClef() : nullptr;
    if (pClef == nullptr || pClef->GetMeasure() != pMeasure || pClef->GetPosition() != 0 || !IsShownChunk(pClef))
        return 0;
    return pClef->GetWidth(nStaffSpace, true) + nStaffSpace / 2;
}

// The column shows a time signature: one that starts there and is not hidden.
bool ShowsTimeSignature(const CSystem* pSystem)
{
    return pSystem != nullptr && pSystem->OwnsTimeSignature() && IsShownChunk(pSystem->GetTimeSignature());
}

// Walks from the staff towards the neighbouring line's staff (none: the
// line is the first or last): true when a staff on the way carries the
// group's edge bit or the part's staves run out first.
bool ReachesGroupEdge(const CStaff* pStaff, const CStaff* pNeighbour, int nEdge, int nStep)
{
    if (pNeighbour == nullptr)
        return true;
    for (; pStaff != pNeighbour; pStaff = nStep < 0 ? pStaff->GetPrevStaff() : pStaff->GetNextStaff()) {
        if (pStaff == nullptr || (pStaff->GetFlags() & nEdge) != 0)
            return true;
    }
    return false;
}

// Records of SystemStaffEntry are named by index in the fifth pool.
SystemStaffEntry& StaffEntry(CRecordPools* pPools, int nIndex)
{
    return pPools->staffEntries[nIndex];
}

} // namespace

CSystemLayout::CSystemLayout()
{
    m_columns.reserve(10);
    m_lines.reserve(10);
}

CSystemLayout::~CSystemLayout()
{
    ReleaseStaffEntries();
}

void CSystemLayout::AddColumn(CSystem* pSystem)
{
    if (pSystem == nullptr)
        return;
    if (m_columns.empty()) {
        m_nVerticalMargin = pSystem->GetLayoutParam(CSystem::PARAM_LINE_SPACING);
        // The stored indent, widened to hold the labels the line prints.
        const CSystemManager* pManager = pSystem->GetSystemManager();
        m_nLeftIndent = std::max(pSystem->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT),
                                 pManager != nullptr ? pManager->GetLabelRoom(pSystem->GetIndex() == 0) : 0);
        m_nRightIndent = pSystem->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT);
        m_nLabelOffset = pSystem->GetLayoutParam(CSystem::PARAM_LINE_OFFSET);
        m_nExtraSpace = pSystem->GetLayoutParam(CSystem::PARAM_SPACE_ABOVE);
    }
    ColumnEntry column;
    column.system = pSystem;
    m_columns.push_back(column);
    const size_t staves = size_t(pSystem->GetMeasureCount());
    if (m_shownStaves.size() < staves)
        m_shownStaves.resize(staves, false);
    for (size_t i = 0; i < staves; ++i) {
        const CMeasure* pMeasure = pSystem->GetMeasure(int(i));
        if (pMeasure != nullptr && pMeasure->IsVisible())
            m_shownStaves[i] = true;
    }
    m_nHeight = 0;
    m_nFittedWidth = -1;
    // Summed wide: a damaged file may hold columns of any width.
    m_nTotalWidth = ClampLayoutToInt((long long)m_nTotalWidth + pSystem->GetWidth());
}

CSystem* CSystemLayout::GetColumnSystem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetColumnCount() ? m_columns[size_t(nIndex)].system : nullptr;
}

CStaffLine* CSystemLayout::GetLine(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetLineCount() ? m_lines[size_t(nIndex)].get() : nullptr;
}

void CSystemLayout::SetWidth(int nWidth, bool bJustified)
{
    m_nAvailableWidth = ClampLayoutToInt((long long)nWidth - m_nLeftIndent - m_nRightIndent);
    m_bJustified = bJustified;
    const double factor =
        m_nTotalWidth > 0 && bJustified ? double(m_nAvailableWidth) / double(m_nTotalWidth) : 1.0;
    for (const ColumnEntry& column : m_columns)
        column.system->SetJustification(factor);
}

CSystemManager* CSystemLayout::GetSystemManager() const
{
    return m_columns.empty() ? nullptr : m_columns.front().system->GetSystemManager();
}

CRecordPools* CSystemLayout::GetScorePools() const
{
    const CSystemManager* pManager = GetSystemManager();
    const CPart* pPart = pManager != nullptr ? pManager->GetOwner() : nullptr;
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetRecordPools() : nullptr;
}

void CSystemLayout::BuildStaffLines(CRecordPools* pPools)
{
    m_lines.clear();
    m_nHeight = 0;
    m_nFittedWidth = -1;
    m_pPools = pPools != nullptr ? pPools : GetScorePools();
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
        if (bShown)
            pLine = std::make_unique<CStaffLine>(staves[i], this, m_pPools);
        for (const ColumnEntry& column : m_columns) {
            CMeasure* pMeasure = column.system->GetMeasure(int(i));
            if (pMeasure == nullptr)
                continue;
            pMeasure->SetShownInLayout(bShown);
            if (pLine)
                pLine->AddMeasure(pMeasure);
        }
        if (pLine) {
            pLine->ApplyMinimumExtent();
            m_lines.push_back(std::move(pLine));
        }
    }
    ComputeGroupFlags();
}

void CSystemLayout::ComputeGroupFlags()
{
    static constexpr int kGroups[5][3] = {
        {LINE_BARLINE_GROUP, LINE_BARLINE_FIRST, LINE_BARLINE_LAST},
        {LINE_BRACKET_GROUP, LINE_BRACKET_FIRST, LINE_BRACKET_LAST},
        {LINE_BRACE_GROUP, LINE_BRACE_FIRST, LINE_BRACE_LAST},
        {LINE_SUB_BRACKET_GROUP, LINE_SUB_BRACKET_FIRST, LINE_SUB_BRACKET_LAST},
        {LINE_INNER_SUB_BRACKET_GROUP, LINE_INNER_SUB_BRACKET_FIRST, LINE_INNER_SUB_BRACKET_LAST},
    };
    for (size_t i = 0; i < m_lines.size(); ++i) {
        CStaffLine* pLine = m_lines[i].get();
        const CStaff* pPrevious = i > 0 ? m_lines[i - 1]->m_pStaff : nullptr;
        const CStaff* pNext = i + 1 < m_lines.size() ? m_lines[i + 1]->m_pStaff : nullptr;
        int flags = (pLine->m_pStaff != nullptr ? pLine->m_pStaff->GetFlags() : 0) | LINE_BARLINE_GROUP;
        for (const auto& group : kGroups) {
            const int member = group[0];
            const int first = group[1];
            const int last = group[2];
            if ((flags & member) == 0)
                continue;
            // A group whose first (last) staff is hidden here starts (ends)
            // at the nearest shown staff of the group.
            if ((flags & first) == 0 && ReachesGroupEdge(pLine->m_pStaff, pPrevious, first, -1))
                flags |= first;
            if ((flags & last) == 0 && ReachesGroupEdge(pLine->m_pStaff, pNext, last, 1))
                flags |= last;
        }
        pLine->m_nFlags = flags;
    }
}

int CSystemLayout::ComputeHeight() const
{
    long long height = (long long)m_nExtraSpace + 2LL * m_nVerticalMargin;
    for (const auto& pLine : m_lines)
        height += (long long)pLine->m_nDistAbove + pLine->m_nDistBelow + pLine->GetStaffHeight();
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
    // Only the room the staves' contents leave free closes up: each side of
    // a staff keeps what its notes, clefs and marks reach into (and half a
    // space where nothing does), so that a system too tall for its page
    // runs past the page's foot rather than printing its staves over one
    // another. Squeezed evenly, 27 staves on a page had their clefs overlap.
    struct Slack {
        long long above, below;
    };
    std::vector<Slack> slack;
    slack.reserve(m_lines.size());
    long long total = 0;
    for (const auto& pLine : m_lines) {
        const long long half = std::max(pLine->m_nSpace, 1) / 2;
        const long long above = std::max(0LL, pLine->m_nDistAbove - std::max<long long>(pLine->m_nContentAbove, half));
        const long long below = std::max(0LL, pLine->m_nDistBelow - std::max<long long>(pLine->m_nContentBelow, half));
        slack.push_back({above, below});
        total += above + below;
    }
    if (total <= 0 || nAmount <= 0)
        return;
    const double share = std::min(1.0, double(nAmount) / double(total));
    for (size_t i = 0; i < m_lines.size(); ++i) {
        CStaffLine* pLine = m_lines[i].get();
        pLine->m_nDistAbove -= int(std::ceil(double(slack[i].above) * share));
        pLine->m_nDistBelow -= int(std::ceil(double(slack[i].below) * share));
    }
    m_nHeight = 0;
    m_nFittedWidth = -1;
}

void CSystemLayout::ShrinkTo(int nHeight)
{
    if (GetHeight() <= nHeight)
        return;
    const int fitted = m_nFittedWidth;
    Shrink(ClampLayoutToInt((long long)GetHeight() - nHeight));
    m_nFittedWidth = fitted;
    m_nShrunkTo = nHeight;
}

// ------------------------------------------------------------ the columns' plan

void CSystemLayout::UpdateColumns()
{
    ComputeColumnOffsets();
    ComputeTrailer();
}

void CSystemLayout::ComputeColumnOffsets()
{
    // The largest staff space of the lines; a tablature staff counts with a third.
    int u = 0;
    for (const auto& pLine : m_lines) {
        const bool bTablature = pLine->m_pStaff != nullptr && pLine->m_pStaff->IsTablature();
        u = std::max(u, bTablature ? pLine->m_nSpace / 3 : pLine->m_nSpace);
    }
    for (size_t c = 0; c < m_columns.size(); ++c) {
        ColumnEntry& column = m_columns[c];
        CSystem* pSystem = column.system;
        const bool bRepeat = SystemLayoutIsRepeatStart(pSystem->GetLeftBarline());
        column.leftPad = u / 2;
        column.changeClefRoom = 0;
        int widest = 0;
        if (c == 0) {
            for (const auto& pLine : m_lines) {
                if (!pLine->m_measures.empty())
                    widest = std::max(widest, pLine->m_measures.front()->GetStartClefWidth(pLine->m_nSpace));
            }
            column.clefEnd = column.leftPad + widest;
        } else {
            column.clefEnd = bRepeat ? column.leftPad + u / 2 + u : column.leftPad;
            // A clef that changes at the barline stands before it, at the end
            // of the previous column: the key signature that changes with it
            // follows the barline.
            for (const auto& pLine : m_lines) {
                if (c < pLine->m_measures.size())
                    widest = std::max(widest, ChangeClefRoom(pLine->m_measures[c], pLine->m_nSpace));
            }
            m_columns[c - 1].changeClefRoom = widest;
        }
        int keyWidth = 0;
        for (const auto& pLine : m_lines) {
            if (c >= pLine->m_measures.size())
                continue;
            const CMeasure* pMeasure = pLine->m_measures[c];
            const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
            if (!IsShownChunk(pKey))
                continue;
            if (c == 0)
                keyWidth = std::max(keyWidth, pKey->GetWidth(pLine->m_nSpace, false));
            else if (pMeasure->OwnsKeySignature())
                keyWidth = std::max(keyWidth, pKey->GetWidth(pLine->m_nSpace, true));
        }
        column.keyEnd = column.clefEnd + keyWidth;
        column.timeEnd = ShowsTimeSignature(pSystem)
                             ? column.keyEnd + pSystem->GetTimeSignature()->GetWidthInSpaces() * u
                             : column.keyEnd;
        // The notes keep half a space clear of the signatures before them (the
        // measure's own spacing keeps its room from there): a file's notes
        // placed at the start of their measure, and their accidentals, sat
        // on the time signature.
        const bool bHeader = (c == 0 && widest > 0) || column.timeEnd > column.clefEnd;
        column.notesStart = column.timeEnd + (bHeader ? u / 2 : 0);
        if (c == 0 && bRepeat) {
            column.timeEnd += u;
            column.notesStart = column.timeEnd + 2 * u;
        }
    }
}

void CSystemLayout::ComputeTrailer()
{
    int u = 0;
    for (const auto& pLine : m_lines)
        u = std::max(u, pLine->m_nSpace);
    for (ColumnEntry& column : m_columns)
        column.courtesyTimeEnd = column.courtesyKeyEnd = column.trailerWidth = 0;
    if (!m_columns.empty()) {
        ColumnEntry& last = m_columns.back();
        const CSystem* pNext = last.system->GetNext();
        if (pNext != nullptr) {
            const CTimeSignatureChunk* pTime = pNext->GetTimeSignature();
            if (pTime != nullptr && pTime != last.system->GetTimeSignature() && IsShownChunk(pTime))
                last.courtesyTimeEnd = pTime->GetWidthInSpaces() * u;
            last.courtesyKeyEnd = last.courtesyTimeEnd;
            for (const auto& pLine : m_lines) {
                if (pLine->m_measures.empty())
                    continue;
                const CMeasure* pFollowing = pLine->m_measures.back()->GetNextMeasureOfStaff();
                const CKeySignatureChunk* pKey = pFollowing != nullptr ? pFollowing->GetKeySignature() : nullptr;
                if (pKey != nullptr && pFollowing->OwnsKeySignature() && IsShownChunk(pKey))
                    last.courtesyKeyEnd = std::max(last.courtesyKeyEnd,
                                                   last.courtesyTimeEnd + pKey->GetWidth(pLine->m_nSpace, true));
            }
            last.trailerWidth =
                last.courtesyKeyEnd == last.courtesyTimeEnd ? last.courtesyKeyEnd : last.courtesyKeyEnd + u / 2;
            // The courtesy clef of a line whose next line starts with a new
            // clef stands before the end barline, as a change in mid-line.
            for (const auto& pLine : m_lines) {
                if (pLine->m_measures.empty())
                    continue;
                const CMeasure* pLast = pLine->m_measures.back();
                if (const CClefChunk* pClef = pLast->GetClefChangeAfter())
                    last.changeClefRoom =
                        std::max(last.changeClefRoom, pClef->GetWidth(pLine->m_nSpace, true) + pLine->m_nSpace / 2);
            }
        }
    }
    // The columns' measure areas: notes from the header to the trailer and
    // the clef that changes at the next barline.
    for (ColumnEntry& column : m_columns)
        column.system->SetMeasureArea(column.notesStart, column.system->GetJustifiedWidth(),
                                      column.trailerWidth + column.changeClefRoom);
}

void CSystemLayout::Relayout(bool bQuick)
{
    UpdateColumns();
    for (const auto& pLine : m_lines) {
        pLine->PlaceChunks(m_columns, bQuick);
        pLine->BuildHandles();
    }
}

void CSystemLayout::FitDistancesToContents()
{
    // Pages of damaged margins leave no room to place anything in.
    if (GetJustifiedWidth() <= 0)
        return;
    UpdateColumns();
    // The outlines in columns of the largest staff space of the lines.
    int step = 1;
    for (const auto& pLine : m_lines)
        step = std::max(step, pLine->m_nSpace);
    std::vector<StaffSkyline> skylines(m_lines.size());
    std::vector<std::pair<int, int>> settings;
    settings.reserve(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        CStaffLine* pLine = m_lines[i].get();
        settings.emplace_back(pLine->m_nDistAbove, pLine->m_nDistBelow);
        pLine->PlaceChunks(m_columns, false, false);
        skylines[i].step = step;
        pLine->FitDistancesToEntries(&skylines[i]);
        // Only the distances are kept: the page places its lines again when it
        // is drawn, and a score of many pages holding every line's records from
        // the pagination on would only make the pools grow.
        pLine->ReleaseEntries(false);
    }
    SetStavesBySkylines(skylines, settings);
    m_nHeight = 0;
}

void CSystemLayout::SetStavesBySkylines(const std::vector<StaffSkyline>& skylines,
                                        const std::vector<std::pair<int, int>>& settings)
{
    // Each side of a staff grew to hold the furthest reach of its notes and
    // marks; two neighbours whose furthest reaches stand in different columns
    // need not stand that far apart. They stand by their outlines: the lower
    // staff's top against the upper's bottom, column by column, with the
    // clearance the furthest reaches kept (half a space each), never closer
    // than the staves' own distances. The distances that close up are those
    // the contents grew, the lower staff's first.
    for (size_t i = 0; i + 1 < m_lines.size() && i + 1 < skylines.size(); ++i) {
        CStaffLine* pUpper = m_lines[i].get();
        CStaffLine* pLower = m_lines[i + 1].get();
        const std::vector<int>& below = skylines[i].below;
        const std::vector<int>& above = skylines[i + 1].above;
        // An ossia staff prints only its passages; a line never placed has
        // no outline.
        if (pUpper->IsSpecial() || pLower->IsSpecial() || below.empty() || above.empty())
            continue;
        long long reach = 0;
        for (size_t c = 0; c < std::min(below.size(), above.size()); ++c)
            reach = std::max<long long>(reach, (long long)below[c] + above[c]);
        // A longer line's outline runs on alone.
        for (size_t c = above.size(); c < below.size(); ++c)
            reach = std::max<long long>(reach, below[c]);
        for (size_t c = below.size(); c < above.size(); ++c)
            reach = std::max<long long>(reach, above[c]);
        const long long own = (long long)settings[i].second + settings[i + 1].first;
        const long long needed = std::max(own, reach + (pUpper->m_nSpace + pLower->m_nSpace) / 2);
        long long excess = (long long)pUpper->m_nDistBelow + pLower->m_nDistAbove - needed;
        if (excess <= 0)
            continue;
        const long long lower = std::min<long long>(excess, std::max(0, pLower->m_nDistAbove - settings[i + 1].first));
        pLower->m_nDistAbove -= int(lower);
        excess -= lower;
        pUpper->m_nDistBelow -= int(std::min<long long>(excess, std::max(0, pUpper->m_nDistBelow - settings[i].second)));
    }
}

void CSystemLayout::FitTo(int nWidth, bool bJustified)
{
    SetWidth(nWidth, bJustified);
    BuildStaffLines();
    // Nothing the staves hold reaches into the system above or below.
    FitDistancesToContents();
    m_nFittedWidth = std::max(nWidth, 0);
    m_bFittedJustified = bJustified;
    m_nShrunkTo = -1;
    ++m_nFitCount;
}

bool CSystemLayout::IsFittedTo(int nWidth, bool bJustified, int nPageHeight) const
{
    return m_nFittedWidth >= 0 && m_nFittedWidth == nWidth && m_bFittedJustified == bJustified &&
           (m_nShrunkTo < 0 || m_nShrunkTo == nPageHeight);
}

bool CSystemLayout::HasSameColumnsAs(const CSystemLayout& other) const
{
    if (m_columns.size() != other.m_columns.size() || m_shownStaves != other.m_shownStaves ||
        m_nTotalWidth != other.m_nTotalWidth || m_nLeftIndent != other.m_nLeftIndent ||
        m_nRightIndent != other.m_nRightIndent || m_nLabelOffset != other.m_nLabelOffset ||
        m_nVerticalMargin != other.m_nVerticalMargin || m_nExtraSpace != other.m_nExtraSpace)
        return false;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].system != other.m_columns[c].system)
            return false;
    }
    return true;
}

void CSystemLayout::ClearPlacement()
{
    UpdateColumns();
    for (const auto& pLine : m_lines) {
        pLine->ReleaseEntries(false);
        pLine->ReleaseHandles();
        pLine->ReleaseVelocityPoints();
        pLine->ReleaseTempoPoints();
    }
}

// ------------------------------------------------------------ staff entries

SystemStaffEntry* CSystemLayout::GetStaffEntry(int nIndex) const
{
    if (m_pPools == nullptr || nIndex < 0 || nIndex >= GetStaffEntryCount())
        return nullptr;
    return &StaffEntry(m_pPools, m_staffEntries[size_t(nIndex)]);
}

SystemStaffEntry* CSystemLayout::FindStaffEntry(const CStaff* pStaff) const
{
    for (int i = 0; i < GetStaffEntryCount(); ++i) {
        SystemStaffEntry* pEntry = GetStaffEntry(i);
        if (pEntry->staff == pStaff)
            return pEntry;
    }
    return nullptr;
}

SystemStaffEntry* CSystemLayout::FindStaffEntryAt(CPoint pixel) const
{
    for (int index : m_staffEntries) {
        SystemStaffEntry& entry = StaffEntry(m_pPools, index);
        if (entry.handleRect.PtInRect(pixel))
            return &entry;
    }
    return nullptr;
}

void CSystemLayout::ReleaseStaffEntries()
{
    if (m_pPools != nullptr) {
        for (int index : m_staffEntries)
            GiveBackRecord(&m_pPools->staffEntries, index);
    }
    m_staffEntries.clear();
}

void CSystemLayout::BuildStaffEntries()
{
    ReleaseStaffEntries();
    const CSystemManager* pManager = GetSystemManager();
    if (m_pPools == nullptr || pManager == nullptr)
        return;
    const std::vector<CStaff*>& staves = pManager->GetStaves();
    std::vector<int> entries(staves.size(), -1);
    for (size_t i = 0; i < staves.size(); ++i) {
        const int index = TakeRecord(&m_pPools->staffEntries);
        if (index < 0)
            break;
        SystemStaffEntry& entry = StaffEntry(m_pPools, index);
        entry.staff = staves[i];
        entry.layout = this;
        entries[i] = index;
    }
    // The centre of each shown staff, from the top line of the first line.
    long long sum = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const CStaffLine* pLine = m_lines[i].get();
        if (i > 0)
            sum += pLine->m_nDistAbove;
        const int height = pLine->GetStaffHeight();
        sum += height / 2;
        const int staff = pManager->IndexOfStaff(pLine->m_pStaff);
        if (staff >= 0 && size_t(staff) < entries.size() && entries[size_t(staff)] >= 0) {
            SystemStaffEntry& entry = StaffEntry(m_pPools, entries[size_t(staff)]);
            entry.line = m_lines[i].get();
            entry.x = 0;
            entry.y = ClampLayoutToInt(sum);
        }
        sum += height - height / 2 + pLine->m_nDistBelow;
    }
    // Hidden staves lie on the straight line between their shown neighbours.
    long long previousY = 0;
    long long previousIndex = 0;
    if (!m_lines.empty())
        previousY = -(m_lines.front()->GetStaffHeight() / 2) - (long long)m_lines.front()->m_nDistAbove;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] < 0)
            continue;
        SystemStaffEntry& entry = StaffEntry(m_pPools, entries[i]);
        if (entry.line != nullptr) {
            previousY = entry.y;
            previousIndex = (long long)i;
            continue;
        }
        long long nextY = sum;
        long long nextIndex = (long long)entries.size();
        for (size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j] >= 0 && StaffEntry(m_pPools, entries[j]).line != nullptr) {
                nextY = StaffEntry(m_pPools, entries[j]).y;
                nextIndex = (long long)j;
                break;
            }
        }
        const long long step = nextIndex != previousIndex ? (nextY - previousY) / (nextIndex - previousIndex) : 0;
        entry.y = ClampLayoutToInt(step * ((long long)i - previousIndex) + previousY);
    }
    // Ossia staves keep no entry.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] < 0)
            continue;
        if (staves[i]->IsOssiaStaff())
            GiveBackRecord(&m_pPools->staffEntries, entries[i]);
        else
            m_staffEntries.push_back(entries[i]);
    }
}

// ------------------------------------------------------------ drawing and picking

void CSystemLayout::AddToDrawContext(CDrawContext* pContext)
{
    // The extra space and the margin stand above the first line, the margin
    // below the last.
    pContext->MoveCursorY(m_nExtraSpace + m_nVerticalMargin);
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->AddToDrawContext(pContext, m_nLeftIndent, i == 0, i + 1 == m_lines.size());
    pContext->MoveCursorY(m_nVerticalMargin);
    BuildStaffEntries();
}

void CSystemLayout::Draw(CDrawContext* pContext, const ILayoutViewState* pState, const void* pClip)
{
    if (m_lines.empty())
        return;
    pContext->PushStateColor(DRAW_ACTIVE, -1, 0);
    const CStaffLine* pBracketStart = nullptr;
    const CStaffLine* pBraceStart = nullptr;
    const CStaffLine* pSubStart = nullptr;
    const CStaffLine* pInnerStart = nullptr;
    size_t braceStartIndex = 0;
    size_t subStartIndex = 0;
    size_t innerStartIndex = 0;
    const auto within = [this](size_t from, size_t to, int nGroup) {
        for (size_t j = from; j <= to; ++j) {
            if ((m_lines[j]->m_nFlags & nGroup) != 0)
                return true;
        }
        return false;
    };
    const auto bracketed = [&within](size_t from, size_t to) {
        return within(from, to, LINE_BRACKET_GROUP | LINE_BRACKET_FIRST | LINE_BRACKET_LAST);
    };
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const CStaffLine* pLine = m_lines[i].get();
        if ((pLine->m_nFlags & LINE_SUB_BRACKET_FIRST) != 0) {
            pSubStart = pLine;
            subStartIndex = i;
        }
        if ((pLine->m_nFlags & LINE_SUB_BRACKET_LAST) != 0 && pSubStart != nullptr) {
            pContext->DrawSubBracket(pSubStart, pLine, bracketed(subStartIndex, i) ? 1 : 0);
            pSubStart = nullptr;
        }
        // A section of a section stands left of the sub-bracket holding it.
        if ((pLine->m_nFlags & LINE_INNER_SUB_BRACKET_FIRST) != 0) {
            pInnerStart = pLine;
            innerStartIndex = i;
        }
        if ((pLine->m_nFlags & LINE_INNER_SUB_BRACKET_LAST) != 0 && pInnerStart != nullptr) {
            const int column = (bracketed(innerStartIndex, i) ? 1 : 0)
                               + (within(innerStartIndex, i,
                                         LINE_SUB_BRACKET_GROUP | LINE_SUB_BRACKET_FIRST | LINE_SUB_BRACKET_LAST)
                                      ? 1
                                      : 0);
            pContext->DrawSubBracket(pInnerStart, pLine, column);
            pInnerStart = nullptr;
        }
        if ((pLine->m_nFlags & LINE_BRACKET_FIRST) != 0)
            pBracketStart = pLine;
        if ((pLine->m_nFlags & LINE_BRACKET_LAST) != 0 && pBracketStart != nullptr) {
            pContext->DrawSystemBracket(pBracketStart, pLine);
            pBracketStart = nullptr;
        }
        if ((pLine->m_nFlags & LINE_BRACE_FIRST) != 0) {
            pBraceStart = pLine;
            braceStartIndex = i;
        }
        if ((pLine->m_nFlags & LINE_BRACE_LAST) != 0 && pBraceStart != nullptr) {
            pContext->DrawBrace(pBraceStart, pLine, bracketed(braceStartIndex, i));
            pBraceStart = nullptr;
        }
    }
    DrawLabels(pContext);
    pContext->PushOrigin();
    pContext->SetOriginX(pContext->GetOriginX() + m_nLeftIndent);
    for (const auto& pLine : m_lines)
        pLine->Draw(pContext, pState);
    // The tempo curve goes on from the previous line's first regular staff.
    const CSystemLayout* pPrevious = GetPreviousLayout();
    CStaffLine* pPreviousLine = pPrevious != nullptr ? pPrevious->GetFirstVisibleLine() : nullptr;
    const bool bLyrics = m_pPage == nullptr || m_pPage->GetDocumentInt(PROP_LYRIC_APPEARANCE, 0) == 0;
    const CStaffLine* pFirstRegular = GetFirstVisibleLine();
    for (const auto& pLine : m_lines) {
        pLine->DrawChunks(pContext, pState, pClip);
        if (bLyrics)
            pLine->DrawLyrics(pContext);
        if (pState != nullptr && pState->ShowsVelocityOverlay())
            pLine->DrawVelocityOverlay(pContext);
        if (pState != nullptr && pState->ShowsTempoOverlay() && pLine.get() == pFirstRegular)
            pLine->DrawTempoOverlay(pContext, m_columns, pPreviousLine);
    }
    // A barline's strokes run down from the line's first staff through the
    // staves below it: only the first line's barline entries draw, once
    // for the whole line.
    GetFirstLine()->DrawEndItems(pContext, pClip != nullptr);
    if (pState != nullptr) {
        const int mode = pState->GetPaletteMode();
        const bool bCurrent = pState->GetCurrentLayout() == this;
        if ((mode & PALETTE_MODE_NUDGE) != 0 && bCurrent) {
            for (const auto& pLine : m_lines) {
                if (pLine.get() == pState->GetCurrentLine())
                    pLine->DrawHandles(pContext);
            }
        }
        if ((mode & PALETTE_MODE_PROPERTIES) != 0 && bCurrent) {
            for (int index : m_staffEntries) {
                SystemStaffEntry& entry = m_pPools->staffEntries[index];
                entry.handleRect = pContext->DrawSystemHandle(entry.x, entry.y);
            }
        }
    }
    pContext->PopOrigin();
    pContext->PopColor(1);
}

CString CSystemLayout::LabelText(const CStaff* pStaff, int nShow, bool bFirstLine, bool* pSmall)
{
    *pSmall = true;
    if (pStaff == nullptr || pStaff->IsOssiaStaff())
        return CString();
    // A staff named by the user or a file shows its own abbreviation only,
    // not the one of the instrument template it was made from.
    const CString abbreviation = pStaff->GetOwnName().IsEmpty() ? pStaff->GetAbbreviation() : pStaff->GetOwnAbbreviation();
    CString text;
    switch (nShow) {
    case 0: // names, then abbreviations
        *pSmall = !bFirstLine;
        text = bFirstLine ? pStaff->GetName() : abbreviation;
        break;
    case 1: // names on the first line only
        *pSmall = false;
        text = bFirstLine ? pStaff->GetName() : CString();
        break;
    case 2: // abbreviations everywhere
        text = abbreviation;
        break;
    case 3: // abbreviations on the first line only
        text = bFirstLine ? abbreviation : CString();
        break;
    case 4: // staff numbers
        text.Format("%i.", pStaff->GetIndex() + 1);
        break;
    default:
        break;
    }
    return text;
}

CString CSystemLayout::GroupLabelText(const CStaff* pStaff, int nShow, bool bFirstLine, bool* pSmall)
{
    *pSmall = true;
    if (pStaff == nullptr || pStaff->IsOssiaStaff() || pStaff->GetGroupLabel().lastStaffId == 0)
        return CString();
    const CStaff::GroupLabel& label = pStaff->GetGroupLabel();
    switch (nShow) {
    case 0: // names, then abbreviations
        *pSmall = !bFirstLine;
        return bFirstLine ? label.name : label.abbreviation;
    case 1: // names on the first line only
        *pSmall = false;
        return bFirstLine ? label.name : CString();
    case 2: // abbreviations everywhere
        return label.abbreviation;
    case 3: // abbreviations on the first line only
        return bFirstLine ? label.abbreviation : CString();
    default: // staff numbers name no groups
        return CString();
    }
}

int CSystemLayout::FurnitureWidth(int nFlags)
{
    // As the brackets and braces are drawn left of the staves' start (in
    // layout units, bracket width f): a bracket reaches 3f with its hooks
    // a little further; a sub-bracket stands left of a bracket, a sub-bracket
    // inside it 2.5f further left (3f of room); a brace's "{" is about 1524 wide, shifted
    // 4f left beside a bracket.
    constexpr int f = 274;
    const bool bBracket = (nFlags & (LINE_BRACKET_GROUP | LINE_BRACKET_FIRST | LINE_BRACKET_LAST)) != 0;
    const bool bSub = (nFlags & (LINE_SUB_BRACKET_GROUP | LINE_SUB_BRACKET_FIRST | LINE_SUB_BRACKET_LAST)) != 0;
    int width = bBracket ? 4 * f : 0;
    if (bSub)
        width = std::max(width, bBracket ? 6 * f : 3 * f);
    if ((nFlags & (LINE_INNER_SUB_BRACKET_GROUP | LINE_INNER_SUB_BRACKET_FIRST | LINE_INNER_SUB_BRACKET_LAST)) != 0)
        width = std::max(width, (bBracket ? 6 * f : 3 * f) + (bSub ? 3 * f : 0));
    if ((nFlags & (LINE_BRACE_GROUP | LINE_BRACE_FIRST | LINE_BRACE_LAST)) != 0)
        width = std::max(width, (bBracket ? 4 * f : 0) + 1524 + f);
    return width;
}

int CSystemLayout::MeasureLabelRoom(const CSystemManager* pManager, int nShow, bool bFirstLine, int* pGroupWidth)
{
    if (pGroupWidth != nullptr)
        *pGroupWidth = 0;
    if (pManager == nullptr || nShow < 0 || nShow > 4
        || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 0;
    const CPart* pPart = pManager->GetOwner();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return 0;
    // Text is measured as the page draws it, in layout units.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    const auto width = [&](const CString& text, bool bSmall) {
        if (text.IsEmpty())
            return 0;
        const CTextLines lines = CTextLines::FromLines(text, kPartNameTextStyle);
        CTextDataDrawer drawer(&dc, &lines, &pScore->GetTextStyles(), bSmall ? 75.0 : 100.0, 0);
        return drawer.GetMaxLineWidth();
    };
    int widest = 0;
    int groups = 0;
    int furniture = 0;
    for (const CStaff* pStaff : pManager->GetStaves()) {
        if (pStaff == nullptr || pStaff->IsOssiaStaff())
            continue;
        furniture = std::max(furniture, FurnitureWidth(pStaff->GetFlags()));
        bool bSmall = false;
        const CString text = LabelText(pStaff, nShow, bFirstLine, &bSmall);
        widest = std::max(widest, width(text, bSmall));
        const CString group = GroupLabelText(pStaff, nShow, bFirstLine, &bSmall);
        groups = std::max(groups, width(group, bSmall));
    }
    if (pGroupWidth != nullptr)
        *pGroupWidth = groups;
    if (widest == 0 && groups == 0)
        return 0;
    return widest + furniture + 2 * kLabelGap + (groups > 0 ? groups + kLabelGap : 0);
}

int CSystemLayout::GetShowPartNames() const
{
    return m_pPage != nullptr ? m_pPage->GetDocumentInt(PROP_SHOW_PART_NAMES, kPartNamesHidden) : kPartNamesHidden;
}

void CSystemLayout::DrawLabels(CDrawContext* pContext) const
{
    const int show = GetShowPartNames();
    const bool bFirst = IsFirstOfPart();
    int furniture = 0;
    for (const auto& pLine : m_lines)
        furniture = std::max(furniture, FurnitureWidth(pLine->m_nFlags));
    // Names stand right-aligned before the brackets and braces, as
    // engravers set them; the indent was made wide enough for them.
    const int right = m_nLeftIndent - furniture - kLabelGap + (m_pPage != nullptr ? m_pPage->GetTemplate().leftMargin : 0);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const CStaffLine* pLine = m_lines[i].get();
        if (pLine->m_pStaff == nullptr || pLine->IsSpecial())
            continue;
        bool bSmall = true;
        const CString text = LabelText(pLine->m_pStaff, show, bFirst, &bSmall);
        if (text.IsEmpty())
            continue;
        // The staves of one grand staff that carry one name (a piano's
        // hands) are named once, between them.
        size_t last = i;
        while (show != 4 && last + 1 < m_lines.size() && (m_lines[last]->m_nFlags & LINE_BRACE_LAST) == 0
               && (m_lines[last + 1]->m_nFlags & LINE_BRACE_GROUP) != 0
               && (m_lines[last + 1]->m_nFlags & LINE_BRACE_FIRST) == 0 && !m_lines[last + 1]->IsSpecial()) {
            bool bNextSmall = true;
            if (LabelText(m_lines[last + 1]->m_pStaff, show, bFirst, &bNextSmall) != text)
                break;
            ++last;
        }
        pContext->DrawPartName(pLine, m_lines[last].get(), text, right, bSmall);
        i = last;
    }
    // Group names stand in a column of their own left of the staves'
    // labels, right-aligned in it and centred on the staves of their group.
    const CSystemManager* pManager = GetSystemManager();
    const int groupWidth = pManager != nullptr ? pManager->GetGroupLabelWidth(bFirst) : 0;
    if (groupWidth <= 0)
        return;
    const int groupRight = m_nLeftIndent - pManager->GetLabelRoom(bFirst) + kLabelGap + groupWidth
                           + (m_pPage != nullptr ? m_pPage->GetTemplate().leftMargin : 0);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const CStaffLine* pLine = m_lines[i].get();
        if (pLine->IsSpecial())
            continue;
        bool bSmall = true;
        const CString text = GroupLabelText(pLine->m_pStaff, show, bFirst, &bSmall);
        if (text.IsEmpty())
            continue;
        const size_t last = GroupEnd(i, pLine->m_pStaff->GetGroupLabel().lastStaffId);
        pContext->DrawPartName(pLine, m_lines[last].get(), text, groupRight, bSmall);
    }
}

size_t CSystemLayout::GroupEnd(size_t nFirst, DWORD nLastStaffId) const
{
    // By the staves' order: the group's last staff may be hidden here.
    int lastIndex = -1;
    if (const CSystemManager* pManager = GetSystemManager()) {
        for (const CStaff* pStaff : pManager->GetStaves()) {
            if (pStaff != nullptr && pStaff->GetId() == nLastStaffId)
                lastIndex = pStaff->GetIndex();
        }
    }
    size_t last = nFirst;
    while (last + 1 < m_lines.size() && m_lines[last + 1]->m_pStaff != nullptr
           && m_lines[last + 1]->m_pStaff->GetIndex() <= lastIndex)
        ++last;
    return last;
}

void CSystemLayout::DrawSystemMarks(CDrawContext* pContext) const
{
    if (!m_lines.empty())
        pContext->DrawSystemMarks(GetFirstLine(), GetLastLine());
}

void CSystemLayout::DrawGroupTint(CDrawContext* pContext) const
{
    if (!m_lines.empty())
        pContext->DrawGroupTint(GetFirstLine(), GetLastLine());
}

void CSystemLayout::CollectMeasuresInRect(CScoreSelection* pSelection, CDrawContext* pContext)
{
    for (const auto& pLine : m_lines)
        pLine->CollectMeasuresInRect(pSelection, pContext);
}

void CSystemLayout::CollectItemsInRect(CScoreSelection* pSelection, CDrawContext* pContext, int nMode, int nTool,
                                       int nFlags)
{
    for (const auto& pLine : m_lines)
        pLine->CollectItemsInRect(pSelection, pContext, nMode, nTool, nFlags);
}

long long CSystemLayout::DistanceTo(CPoint point, CDrawContext* pContext, CStaffLine** ppLine)
{
    long long best = -1;
    const double scale = pContext->GetScale() > 0 ? pContext->GetScale() : 100.0;
    for (const auto& pLine : m_lines) {
        pContext->SetCurrentStaffLine(pLine.get());
        long long d = 0;
        if (point.x < pLine->m_nStartX)
            d += ((long long)pLine->m_nStartX - point.x) * ((long long)pLine->m_nStartX - point.x);
        if (point.x > pLine->m_nEndX)
            d += ((long long)point.x - pLine->m_nEndX) * ((long long)point.x - pLine->m_nEndX);
        const int top = pContext->PositionToY(POSITION_CURRENT_STAFF | (pLine->m_nTopLinePos & 0xFFFF));
        const int bottom = pContext->PositionToY(POSITION_CURRENT_STAFF | (pLine->m_nBottomLinePos & 0xFFFF));
        if (point.y < top) {
            const long long dy = (long long)((top - point.y) * 100 / scale);
            d += dy * dy;
        } else if (point.y > bottom) {
            const long long dy = (long long)((point.y - bottom) * 100 / scale);
            d += dy * dy;
        }
        if (best < 0 || d < best) {
            best = d;
            if (ppLine != nullptr)
                *ppLine = pLine.get();
        }
    }
    return best < 0 ? -1 : std::min<long long>(best, INT_MAX);
}

CStaffLine* CSystemLayout::FindLineAt(CPoint point, CDrawContext* pContext)
{
    for (const auto& pLine : m_lines) {
        if (point.x < pLine->m_nStartX || point.x > pLine->m_nEndX)
            continue;
        pContext->SetCurrentStaffLine(pLine.get());
        // A point on the staff above or below reads as a position of that
        // staff: it is that line's, found when the loop comes to it (else a
        // click on the lower staff of a pair, or on an ossia below a staff,
        // took the line above).
        const int word = pContext->YToPosition(point.y, true, POSITION_CURRENT_STAFF);
        const int position = word & 0xFFFF;
        if ((word & ~0xFFFF) == POSITION_CURRENT_STAFF && position >= 0x8000 && position <= 0x8008)
            return pLine.get();
    }
    return nullptr;
}

// ------------------------------------------------------------ queries

int CSystemLayout::IndexOfLine(const CStaffLine* pLine) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].get() == pLine)
            return int(i);
    }
    return -1;
}

CStaffLine* CSystemLayout::FindLine(const CStaff* pStaff) const
{
    for (const auto& pLine : m_lines) {
        if (pLine->m_pStaff == pStaff)
            return pLine.get();
    }
    return nullptr;
}

CStaffLine* CSystemLayout::GetVisibleLine(int n) const
{
    for (const auto& pLine : m_lines) {
        if (pLine->IsSpecial())
            continue;
        if (n-- == 0)
            return pLine.get();
    }
    return nullptr;
}

int CSystemLayout::CountVisibleLines() const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(), [](const auto& pLine) { return !pLine->IsSpecial(); }));
}

int CSystemLayout::GetTop() const
{
    return m_pPage != nullptr ? m_pPage->GetLayoutTop(this) : 0;
}

int CSystemLayout::GetLineTop(const CStaffLine* pLine) const
{
    long long top = (long long)GetTop() + m_nExtraSpace + m_nVerticalMargin;
    for (const auto& pEach : m_lines) {
        if (pEach.get() == pLine)
            return ClampLayoutToInt(top + pLine->m_nDistAbove);
        top += (long long)pEach->m_nDistAbove + pEach->GetStaffHeight() + pEach->m_nDistBelow;
    }
    return ClampLayoutToInt(top);
}

CSystemLayout* CSystemLayout::GetPreviousLayout() const
{
    return m_pPage != nullptr ? m_pPage->GetPreviousLayout(this, true) : nullptr;
}

CSystemLayout* CSystemLayout::GetNextLayout() const
{
    return m_pPage != nullptr ? m_pPage->GetNextLayout(this, true) : nullptr;
}

bool CSystemLayout::IsFirstOnPage() const
{
    return m_pPage != nullptr && m_pPage->IsFirstLayout(this);
}

bool CSystemLayout::IsLastOnPage() const
{
    return m_pPage != nullptr && m_pPage->IsLastLayout(this);
}

bool CSystemLayout::IsFirstOfPart() const
{
    return m_pPage != nullptr && m_pPage->IsFirstPage() && m_pPage->IsFirstLayout(this);
}

void CSystemLayout::GetVoiceUsage(std::array<int, 400>* pTable) const
{
    pTable->fill(0);
    for (const auto& pLine : m_lines) {
        const int staff = pLine->GetStaffIndex();
        if (staff < 0 || staff >= 100)
            continue;
        for (int voice = 0; voice < 4; ++voice) {
            const bool bUsed = std::any_of(pLine->m_measures.begin(), pLine->m_measures.end(),
                                           [voice](const CMeasure* pMeasure) { return pMeasure->HasVoice(voice); });
            (*pTable)[size_t(staff * 4 + voice)] = bUsed ? 1 : 0;
        }
    }
}

// ------------------------------------------------------------ merging lines

bool CSystemLayout::CanMergeWithNext() const
{
    const CSystemLayout* pNext = GetNextLayout();
    if (pNext != nullptr && pNext->GetColumnCount() == GetColumnCount())
        return true;
    AfxMessageBox(IDS_MERGE_BARLINES_DIFFER, MB_ICONERROR);
    return false;
}

bool CSystemLayout::CanMergeWithPrevious() const
{
    const CSystemLayout* pPrevious = GetPreviousLayout();
    if (pPrevious != nullptr && pPrevious->GetColumnCount() == GetColumnCount())
        return true;
    AfxMessageBox(IDS_MERGE_BARLINES_DIFFER, MB_ICONERROR);
    return false;
}

} // namespace qv
