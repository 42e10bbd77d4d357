#include "Recognition/Locators/PedalLine.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

// A line followed through its notches one segment after the other: a page
// holds no more segments in a row than this.
constexpr int kMaxSegments = 64;

bool Intersect(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The thickness of the staff's lines: the median of their column runs at
// nine places along the top and bottom line.
int StaffLineWeight(const CRunImage& image, const StaffEntry& staff)
{
    std::vector<int> runs;
    const int s = staff.lineSpacing;
    for (int k = 1; k <= 9; ++k) {
        const int x = staff.left + (staff.right - staff.left) * k / 10;
        if (x < 0 || x >= image.Width())
            continue;
        const StaffSpan span = EntrySpanAt(staff, x);
        for (int y : {span.top, span.bottom})
            for (int dy : {0, -1, 1}) {
                int16_t top = int16_t(y + dy), end = 0;
                if (y + dy < 0 || y + dy >= image.Height() || image.FindRunInColumn(x, top, end) != 0)
                    continue;
                if (end - top > 0 && 2 * (end - top) < s)
                    runs.push_back(end - top);
                break;
            }
    }
    if (runs.empty())
        return std::max(1, s / 10);
    std::nth_element(runs.begin(), runs.begin() + std::ptrdiff_t(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

LongPedalTracer::LongPedalTracer(const CRunImage& image, const StaffEntry& staff)
    : m_image(image), m_staff(staff), m_space(staff.lineSpacing)
{
    // Two and a half line thicknesses: the line itself, as heavy as the
    // staff's lines or a little heavier, and none of the strokes it meets.
    m_maxThick = std::max(2, int(2.5 * StaffLineWeight(image, staff)));
}

bool LongPedalTracer::IsBlack(int x, int y) const
{
    int16_t a = int16_t(x), b = 0;
    return x >= 0 && y >= 0 && x < m_image.Width() && y < m_image.Height() && m_image.FindRunInRow(a, b, y) == 0;
}

bool LongPedalTracer::BlackRunInColumn(int x, int y, int* pTop, int* pBottom) const
{
    if (x < 0 || y < 0 || x >= m_image.Width() || y >= m_image.Height())
        return false;
    int16_t top = int16_t(y), end = 0;
    if (m_image.FindRunInColumn(x, top, end) != 0)
        return false;
    *pTop = top;
    *pBottom = end;
    return true;
}

bool LongPedalTracer::BlackRunInRow(int x, int y, int* pLeft, int* pRight) const
{
    if (x < 0 || y < 0 || x >= m_image.Width() || y >= m_image.Height())
        return false;
    int16_t left = int16_t(x), end = 0;
    if (m_image.FindRunInRow(left, end, y) != 0)
        return false;
    *pLeft = left;
    *pRight = end;
    return true;
}

bool LongPedalTracer::IsBelowStaff(const IntRect& r) const
{
    const int cx = (r.left + r.right) / 2;
    if (cx < m_staff.left || cx > m_staff.right)
        return false;
    // Half a space clear of the bottom line: the rows of that line's own
    // ink lie just below its y, and followed along the staff they would
    // make a line held between the barlines.
    return EntrySpanAt(m_staff, cx).bottom + m_space / 2 < r.top;
}

bool LongPedalTracer::LineIsBelowStaff() const
{
    for (int x : {m_line.left, m_line.right - 1}) {
        const int c = std::clamp(x, m_staff.left, m_staff.right);
        if (EntrySpanAt(m_staff, c).bottom + m_space / 2 >= m_line.top)
            return false;
    }
    return true;
}

double LongPedalTracer::LineScore(const IntRect& rect)
{
    m_candidate = rect;
    m_line = {};
    const int x = (rect.left + rect.right) / 2;
    const int y = rect.bottom - 1;
    if (rect.IsEmpty() || x < 0 || x >= m_image.Width() || y < 0 || y >= m_image.Height() || m_space <= 0)
        return 0;
    // The black run of the centre column nearest the candidate's bottom.
    int top = 0, bottom = 0;
    if (!BlackRunInColumn(x, y, &top, &bottom)) {
        int16_t a = int16_t(y), b = 0;
        m_image.FindRunInColumn(x, a, b);
        const bool up = a > 0, down = b < m_image.Height();
        if (!up && !down)
            return 0;
        const int row = up && (!down || y - (a - 1) <= b - y) ? a - 1 : b;
        if (!BlackRunInColumn(x, row, &top, &bottom))
            return 0;
    }
    // The line is followed along the staff's slant, not along one page
    // row: on a scan a page row leaves the line after a few hundred
    // pixels. In each column the line's run is the one at the row the
    // slant gives (or one row off); columns where something crosses it (a
    // hook, a stem, a notch's leg) do not count as line.
    const bool thin = bottom - top <= m_maxThick;
    const int startRow = thin ? (top + bottom - 1) / 2 : y;
    const int startBottom = EntrySpanAt(m_staff, std::clamp(x, m_staff.left, m_staff.right)).bottom;
    auto rowAt = [&](int c) {
        return startRow + EntrySpanAt(m_staff, std::clamp(c, m_staff.left, m_staff.right)).bottom - startBottom;
    };
    m_line = thin ? IntRect{x, top, x + 1, bottom} : IntRect{x, y, x + 1, y + 1};
    int counted = thin ? 1 : 0;
    // How far the line's middle strays from the slant, at most and at
    // least: a hairpin's leg drifts through the row window, a pedal line
    // stays with the staff.
    int minDrift = 0, maxDrift = 0;
    for (int dir : {-1, 1}) {
        int c = x + dir;
        for (; c >= 0 && c < m_image.Width(); c += dir) {
            const int row = rowAt(c);
            int t = 0, b = 0;
            bool black = false;
            for (int dy : {0, -1, 1})
                if (BlackRunInColumn(c, row + dy, &t, &b)) {
                    black = true;
                    break;
                }
            if (!black)
                break;
            if (b - t <= m_maxThick) {
                ++counted;
                // Runs as thick as the line's own: where a notch's leg or
                // a hook leaves it, the run thickens.
                if (b - t <= bottom - top + 1) {
                    const int drift = (t + b - 1) / 2 - row;
                    minDrift = std::min(minDrift, drift);
                    maxDrift = std::max(maxDrift, drift);
                }
                m_line.top = std::min(m_line.top, t);
                m_line.bottom = std::max(m_line.bottom, b);
            }
            (dir < 0 ? m_line.left : m_line.right) = dir < 0 ? c : c + 1;
        }
        (dir < 0 ? m_leftRow : m_rightRow) = rowAt(c - dir);
    }
    if (thin && maxDrift - minDrift > 3)
        return 0;
    const double width = m_line.Width();
    return std::min(1.0, width / (4 * m_space)) * counted / width;
}

int LongPedalTracer::EndScore(int dir, EndInfo* pEnd)
{
    const int row = dir > 0 ? m_rightRow : m_leftRow;
    const int endColumn = dir > 0 ? m_line.right - 1 : m_line.left;
    pEnd->kind = kPlainEnd;
    pEnd->row = row;
    pEnd->from = dir > 0 ? m_line.right : m_line.left;
    const int beyond = endColumn + dir;
    if (beyond < 0 || beyond >= m_image.Width())
        return 0;
    // e: where the row meets ink again past the white after the line.
    int16_t a = int16_t(beyond), b = 0;
    int e = -2;
    if (m_image.FindRunInRow(a, b, row) == 1) {
        e = dir > 0 ? b : a - 1;
        if (e < 0 || e >= m_image.Width())
            e = -2;
    }
    int top = 0, bottom = 0;
    if (!BlackRunInColumn(endColumn, row, &top, &bottom) && !BlackRunInColumn(endColumn, m_saved.top, &top, &bottom))
        return 1;
    // From the end column on, each column's run at the middle of the run
    // before: up a hook, or up and over a notch down to where the line
    // goes on.
    int h = top, g = bottom, walked = 0, last = endColumn, y = (top + bottom) / 2;
    // A hook stands in the line's last columns: on a scan its outer column
    // may be broken, the end column then holding only the line.
    for (int k = 1; k <= m_maxThick / 2; ++k) {
        int t = 0, u = 0;
        if (BlackRunInColumn(endColumn - dir * k, row, &t, &u)) {
            h = std::min(h, t);
            g = std::max(g, u);
        }
    }
    bool reached = false;
    for (int c = endColumn + dir; c >= 0 && c < m_image.Width() && walked <= 8 * m_space; c += dir) {
        if (c == e) {
            reached = true;
            break;
        }
        // One row off is the same stroke: a thin leg meets the next
        // column's run at its middle's row or the one beside it.
        int t = 0, u = 0;
        if (!BlackRunInColumn(c, y, &t, &u) && !BlackRunInColumn(c, y + 1, &t, &u) &&
            !BlackRunInColumn(c, y - 1, &t, &u))
            break;
        h = std::min(h, t);
        g = std::max(g, u);
        ++walked;
        last = c;
        y = (t + u) / 2;
    }
    // A stroke on down through the line (a stem, a barline) ends no pedal.
    if (g > m_line.bottom + 1)
        return 0;
    if (reached && h < row && g >= row - m_maxThick && g - h > m_maxThick)
        pEnd->kind = kNotchEnd;
    else if (walked < m_maxThick && g - h > m_maxThick && h < row - m_maxThick && h > row - 2 * m_space)
        // A hook rises about a space; a stem that ends on the line rises
        // to its note.
        pEnd->kind = kShortEnd;
    else if (walked == 0 && g - h <= m_maxThick) {
        // A line with a plain end runs on into the next system: it ends at
        // the staff's end (at the start, after the clef and key). Anywhere
        // else a plain end is a tuplet's bracket broken by its number, or a
        // word's extender.
        const bool atStaffEnd = dir > 0 ? m_line.right >= m_staff.right - 2 * m_space
                                        : m_line.left <= m_staff.left + 8 * m_space;
        if (!atStaffEnd)
            return 0;
    } else
        return 0;
    if (dir > 0)
        m_line.right = last + 1;
    else
        m_line.left = last;
    m_line.top = std::min(m_line.top, h);
    m_line.bottom = std::max(m_line.bottom, g);
    return 1;
}

double LongPedalTracer::Score(EndInfo* pLeft, EndInfo* pRight)
{
    const double line = LineScore(m_candidate);
    if (m_line.IsEmpty() || !LineIsBelowStaff())
        return 0;
    m_saved = m_line;
    const int left = EndScore(-1, pLeft);
    const int right = EndScore(1, pRight);
    return 0.5 * line + 0.25 * left + 0.25 * right;
}

bool LongPedalTracer::TraceSegment(const IntRect& rect, bool bLeft, bool bRight, int depth, EndInfo* pLeft,
                                   EndInfo* pRight)
{
    m_candidate = rect;
    if (!IsBelowStaff(rect))
        return false;
    EndInfo left, right;
    if (Score(&left, &right) < 0.875)
        return false;
    if (pLeft != nullptr)
        *pLeft = left;
    if (pRight != nullptr)
        *pRight = right;
    if (bLeft && left.kind != kPlainEnd)
        ExtendEnd(-1, left, depth);
    if (bRight && right.kind != kPlainEnd)
        ExtendEnd(1, right, depth);
    return true;
}

void LongPedalTracer::ExtendEnd(int dir, const EndInfo& end, int depth)
{
    if (depth >= kMaxSegments)
        return;
    const IntRect line = m_line, saved = m_saved;
    const int row = end.row;
    int x = dir > 0 ? m_line.right : m_line.left - 1;
    bool found = IsBlack(x, row);
    if (!found && end.kind == kShortEnd) {
        // Some engravers draw a change as the end's hook standing against
        // the next line's starting hook, a little apart: that hook within
        // half a space, rising from the line's row, goes on with the line.
        for (int k = 1; k <= m_space / 2 && !found; ++k) {
            const int c = x + dir * k;
            int t = 0, b = 0;
            if (BlackRunInColumn(c, row, &t, &b) || BlackRunInColumn(c, row + 1, &t, &b) ||
                BlackRunInColumn(c, row - 1, &t, &b)) {
                if (b - t > m_maxThick && t < row - m_maxThick && t > row - 2 * m_space && b <= m_line.bottom + 1) {
                    x = c;
                    found = true;
                } else
                    break;
            }
        }
    }
    if (!found)
        return;
    int a = 0, b = 0, y = row;
    if (!BlackRunInRow(x, y, &a, &b) && !BlackRunInRow(x, ++y, &a, &b) && !BlackRunInRow(x, y -= 2, &a, &b))
        return;
    const IntRect continuation{a, y, b, y + 1};
    if (!TraceSegment(continuation, dir < 0, dir > 0, depth + 1, nullptr, nullptr)) {
        if (!IsBelowStaff(continuation) || LineScore(continuation) <= 0.2) {
            m_line = line;
            m_saved = saved;
            return;
        }
    }
    const int nearEnd = dir > 0 ? continuation.left : continuation.right;
    m_changes.push_back((end.from + nearEnd) / 2);
    m_line = IntRectUnion(line, m_line);
}

bool LongPedalTracer::Trace(const IntRect& rect)
{
    m_changes.clear();
    m_line = {};
    m_candidate = rect;
    if (!IsBelowStaff(rect))
        return false;
    EndInfo left, right;
    if (!TraceSegment(rect, true, true, 0, &left, &right))
        return false;
    std::sort(m_changes.begin(), m_changes.end());
    return !(left.kind == kPlainEnd && right.kind == kPlainEnd && m_changes.empty());
}

// ---------------------------------------------------------------- manager

void CLocMgrLongPedal::AddLine(int nStaff, const IntRect& r, const std::vector<int>& changes)
{
    auto pItem = std::make_unique<TLongPedalData>();
    pItem->staff = nStaff;
    pItem->rect = r;
    pItem->changes = changes;
    Append(std::move(pItem));
}

bool CLocMgrLongPedal::HitsLine(const IntRect& r) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (Intersect(GetAt(i).rect, r))
            return true;
    return false;
}

bool CLocMgrLongPedal::TryLine(const CRunImage& image, const StaffTable& table, int staff, const IntRect& r)
{
    if (HitsLine(r))
        return true;
    if (staff < 0 || staff >= std::clamp(table.staffCount, 0, kMaxStaves))
        return false;
    LongPedalTracer tracer(image, table.entries[staff]);
    if (!tracer.Trace(r))
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        if (!Intersect(GetAt(i).rect, tracer.Line()))
            continue;
        const IntRect merged = IntRectUnion(GetAt(i).rect, tracer.Line());
        std::vector<int> changes = ChangesAt(i);
        for (int x : tracer.Changes())
            if (std::find(changes.begin(), changes.end(), x) == changes.end())
                changes.push_back(x);
        std::sort(changes.begin(), changes.end());
        const int itemStaff = GetAt(i).staff;
        RemoveAt(i);
        AddLine(itemStaff, merged, changes);
        return true;
    }
    AddLine(staff, tracer.Line(), tracer.Changes());
    return true;
}

void CLocMgrLongPedal::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    const TLongPedalData& item = static_cast<const TLongPedalData&>(GetAt(i));
    builder.EmitLongPedal(nCursor, item.rect, item.changes);
}

void LocateLongPedals(const CRunImage& image, const StaffTable& table, CLocMgrLongPedal& pedals)
{
    pedals.Clear();
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = table.entries[i];
        const int s = entry.lineSpacing;
        if (s < 4 || entry.breakpoints[0].lineCount != 5)
            continue;
        const StaffSpan start = EntrySpanAt(entry, entry.left), end = EntrySpanAt(entry, entry.right);
        const int top = std::min(start.bottom, end.bottom) + 1;
        int bottom = std::min(image.Height(), std::max(start.bottom, end.bottom) + 8 * s);
        // Halfway to the staff below at most.
        if (i + 1 < count) {
            const StaffSpan next = EntrySpanAt(table.entries[i + 1], entry.left);
            bottom = std::min(bottom, (next.top + std::max(start.bottom, end.bottom)) / 2);
        }
        const int left = std::max(0, entry.left), right = std::min(image.Width(), entry.right + 1);
        for (int y = std::max(0, top); y < bottom; ++y)
            for (int x = left; x < right;) {
                int16_t a = int16_t(x), b = 0;
                const int colour = image.FindRunInRow(a, b, y);
                if (b <= x)
                    break;
                if (colour == 0 && b - a >= 3 * s)
                    pedals.TryLine(image, table, i, IntRect{a, y, b, y + 1});
                x = b;
            }
    }
}

} // namespace qv
