// The curve pass of a page: every staff's band is scanned for long
// horizontal runs, top down and bottom up, and each run is offered to the
// shape tests; then the ties between the staff's notes are searched.
#include "Recognition/Locators/ArcTracer.h"

#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

// FindOverBeams runs before any row is scanned, FindAtDigits once the staff loop is done, and
// CompleteBrackets last of all. The table and the staff count are set before the early return, so
// they belong to this page even when there is nothing to scan.
void CArcTracer::Run(const StaffTable& table)
{
    m_pTable = &table;
    m_staffCount = std::clamp(table.staffCount, 0, std::min(kMaxStaves, kMaxLocStaves));
    if (m_staffCount == 0 || m_pRuns == nullptr || !m_pRuns->IsBuilt())
        return;
    if (m_pTuplets != nullptr)
        m_pTuplets->FindOverBeams(*this);
    for (int i = 0; i < m_staffCount; ++i) {
        // Has to come first in the loop: TopY and BottomY without a staff index, and later
        // ExamineRun, work on the selected staff.
        SelectStaff(i);
        const StaffEntry& entry = table.entries[i];
        const int x0 = entry.left;
        const int top = TopY(x0);
        IntRect band;
        band.left = std::max(entry.left, 0);
        band.right = std::min(entry.right + 1, m_pRuns->Width());
        // Neighbouring staves share their gap at its middle: a bottom line at 300 and the next top
        // line at 400 part the bands at row 350. The outermost staves have no neighbour on one
        // side and reach a fixed multiple of m_H instead, cut at the image edge.
        band.top = i == 0 ? std::max(0, top - 2 * m_H) : (BottomY(x0, i - 1) + top) / 2;
        band.bottom = i + 1 == m_staffCount ? std::min(top + 3 * m_H, m_pRuns->Height())
                                            : (BottomY(x0) + TopY(x0, i + 1)) / 2;
        if (band.right > band.left && band.bottom > band.top)
            ScanBand(band);
        FindTies();
    }
    if (m_pTuplets != nullptr)
        m_pTuplets->FindAtDigits(*this);
    DropClosedArcs();
    if (m_pTuplets != nullptr)
        m_pTuplets->CompleteBrackets(*this);
}

void CArcTracer::ScanBand(const IntRect& band)
{
    auto scanRow = [&](int y, bool bTopDown) {
        const int16_t* rec = m_pRuns->RowRecord(y);
        // With no more than m_W black pixels in the whole span no single run can be longer than
        // m_W, so the row needs no walk.
        if (rec == nullptr || CRunImage::CountBlackInSpan(rec, band.left, band.right) <= m_W)
            return;
        int x = band.left;
        while (x < band.right) {
            const RowRun q = RunInRow(x, y);
            if (q.e <= x)
                break;
            if (q.black && q.Length() > m_W) {
                m_minSpread = m_W / 2;
                ExamineRun({q.s, y, q.e, y}, bTopDown);
            }
            x = q.e;
        }
    };
    for (int y = band.top; y < band.bottom; ++y)
        scanRow(y, true);
    for (int y = band.bottom - 1; y > band.top; --y)
        scanRow(y, false);
}

bool CArcTracer::ExamineRun(const IntRect& run, bool bTopDown)
{
    const int cx = (run.left + run.right) / 2, y = run.top;
    StaveBreakpoint lines;
    lines.x = cx;
    StaffEntryLinesAtX(lines, *m_pEntry);
    // Runs this near a stave line are taken for the line itself; an m_Lw of 20 gives (4 + 2) / 2 =
    // 3 rows either way.
    const int closeBy = (m_Lw / 5 + 2) / 2;
    for (int l = 0; l < std::min(lines.lineCount, 5); ++l)
        if (std::abs(lines.lineY[l] - y) <= closeBy)
            return false;
    // A run touching the box of a known arc is skipped, so an arc found from one row is not traced
    // again from its other rows or by the bottom-up pass.
    for (const std::unique_ptr<CArcheInfo>& a : m_arcs)
        if (a->bounds.top <= y && y <= a->bounds.bottom && run.left <= a->bounds.right && run.right >= a->bounds.left)
            return false;
    for (const std::unique_ptr<CEnding>& e : m_endings)
        if (e->box.top <= y && y <= e->box.bottom && run.left <= e->box.right && run.right >= e->box.left)
            return false;
    if (bTopDown) {
        // A bracket's line and hooks are not a curve as well.
        if (FindEnding(run))
            return true;
        if (m_pTuplets != nullptr && (y < TopY(cx) || y > BottomY(cx)) && m_pTuplets->FindBracket(*this, run))
            return true;
    }
    // The arc is the last resort, traced only when neither hairpin test accepts the run. The
    // result true means the run was tested, not that a shape was found.
    if (!FindCrescendo(run) && !FindDiminuendo(run))
        TraceArcFromRun(run, bTopDown);
    return true;
}

} // namespace qv
