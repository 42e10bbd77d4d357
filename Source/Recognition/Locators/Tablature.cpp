#include "Recognition/Locators/Tablature.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

int64_t TabArea(const IntRect& r)
{
    return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height();
}

int TabSpaceAt(const StaveBreakpoint& lines)
{
    return lines.lineCount > 1 ? (lines.lineY[lines.lineCount - 1] - lines.lineY[0]) / (lines.lineCount - 1) : 0;
}

} // namespace

void CTabReader::Run(const StaffTable& table, const BarlineTable& barlines, const NumberReader& read)
{
    FindCandidates(table, barlines);
    ReadDigits(read);
    JoinDigits();
    GroupColumns();
}

void CTabReader::FindCandidates(const StaffTable& table, const BarlineTable& barlines)
{
    for (int i = 0; i < std::min(table.staffCount, kMaxStaves); ++i) {
        const StaffEntry& entry = table.entries[i];
        const int lineCount = entry.breakpointCount > 0 ? entry.breakpoints[0].lineCount : 0;
        if ((lineCount != 4 && lineCount != 6) || std::find(m_pitched.begin(), m_pitched.end(), i) != m_pitched.end())
            continue;
        const StaveBarlineList& list = barlines.lists[i];
        // Cells 1 to count hold the staff's barlines: a measure lies between
        // two of them (the cell after the last holds nothing of this staff).
        const int count = std::clamp(list.Count(), 0, kBarlineCells - 1);
        for (int k = 1; k < count; ++k) {
            const int x0 = list.cells[k].right;
            const int x1 = list.cells[k + 1].left;
            const StaveBreakpoint a = StaffEntryLinesAt(entry, x0);
            const StaveBreakpoint b = StaffEntryLinesAt(entry, x1);
            if (a.lineCount != lineCount || b.lineCount != lineCount)
                continue;
            const int space = (TabSpaceAt(a) + TabSpaceAt(b)) / 2 + 1;
            if (x1 - x0 < 2 * space)
                continue;
            for (int j = 0; j < lineCount; ++j) {
                const IntRect strip{x0, std::min(a.lineY[j], b.lineY[j]) - space / 2, x1,
                                    std::max(a.lineY[j], b.lineY[j]) + space / 2};
                ScanLine(strip, b.lineY[j], j, i);
            }
        }
    }
}

void CTabReader::ScanLine(const IntRect& strip, int y, int j, int staff)
{
    if (strip.left < 0 || strip.top < 0 || strip.right > Runs().Width() || strip.bottom > Runs().Height() ||
        strip.top >= strip.bottom || strip.left >= strip.right)
        return;
    const int h = strip.Height();
    const int m = h / 6 + 1;
    const int w = strip.Width();
    std::vector<int16_t> upper(std::size_t(w) + 1, 0);
    std::vector<int16_t> lower(std::size_t(w) + 1, 0);
    int16_t low = 0;
    int16_t high = 0;
    int16_t meanUpper = 0;
    int16_t meanLower = 0;
    const ShortRect above{int16_t(strip.left), int16_t(strip.top), int16_t(strip.right), int16_t(y - m)};
    const ShortRect below{int16_t(strip.left), int16_t(y + m), int16_t(strip.right), int16_t(strip.bottom)};
    if (above.top < above.bottom)
        Runs().ColumnProfile(above, low, high, meanUpper, upper.data());
    if (below.top < below.bottom)
        Runs().ColumnProfile(below, low, high, meanLower, lower.data());
    const int o = meanUpper + meanLower;
    // Runs of columns whose ink off the line stands out.
    std::vector<IntRect> candidates;
    std::vector<int16_t> rows(std::size_t(h) + 1, 0);
    int start = -1;
    for (int c = 0; c <= w; ++c) {
        const bool inked = c < w && upper[std::size_t(c)] + lower[std::size_t(c)] > o;
        if (inked && start < 0)
            start = c;
        if (inked || start < 0)
            continue;
        if (c < w) {
            const IntRect r{strip.left + start, strip.top, strip.left + c, strip.bottom};
            const ShortRect sr{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
            int16_t mean = 0;
            Runs().RowProfile(sr, low, high, mean, rows.data());
            const int empty = int(std::count(rows.begin(), rows.begin() + h, int16_t(0)));
            if (2 * empty < h)
                candidates.push_back(r);
        }
        start = -1;
    }
    // A digit's parts a line's width apart are one digit.
    for (std::size_t k = 0; k + 1 < candidates.size(); ++k) {
        IntRect& first = candidates[k];
        IntRect& second = candidates[k + 1];
        if (second.left - first.right <= m && second.right - first.left < h) {
            second.left = first.left;
            first = IntRect{};
        }
    }
    // A stem standing on the staff (the rhythm over a tablature) reaches far
    // beyond the strip, a digit on its line half a space at most.
    auto leavesStrip = [&](const IntRect& r) {
        for (int x = r.left; x < r.right; ++x)
            for (const int row : {strip.top, strip.bottom - 1}) {
                int16_t top = int16_t(row);
                int16_t end = 0;
                if (Runs().FindRunInColumn(x, top, end) == 0 &&
                    (strip.top - top > h / 2 || end - strip.bottom > h / 2))
                    return true;
            }
        return false;
    };
    for (const IntRect& r : candidates) {
        if (r.IsEmpty() || leavesStrip(r))
            continue;
        // The digit's own rows.
        IntRect box = r;
        const ShortRect sr{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
        int16_t mean = 0;
        Runs().RowProfile(sr, low, high, mean, rows.data());
        while (box.top < box.bottom && rows[std::size_t(box.top - r.top)] == 0)
            ++box.top;
        while (box.bottom > box.top && rows[std::size_t(box.bottom - 1 - r.top)] == 0)
            --box.bottom;
        if (!box.IsEmpty())
            m_frets.push_back(CTabFret{box, staff, j, -1, h});
    }
}

void CTabReader::ReadDigits(const NumberReader& read)
{
    if (!read)
        return;
    for (CTabFret& fret : m_frets)
        fret.value = read(fret.rect);
}

void CTabReader::JoinDigits()
{
    auto unread = [](const CTabFret& f) { return f.value < 0; };
    std::erase_if(m_frets, unread);
    for (std::size_t k = 0; k + 1 < m_frets.size(); ++k) {
        CTabFret& q = m_frets[k];
        CTabFret& r = m_frets[k + 1];
        if (q.value == 1 && r.value >= 0 && q.staff == r.staff && q.line == r.line &&
            r.rect.left - q.rect.right < std::max({q.rect.Width(), r.rect.Width(), q.space / 2})) {
            q.rect.right = r.rect.right;
            q.rect.top = std::min(q.rect.top, r.rect.top);
            q.rect.bottom = std::max(q.rect.bottom, r.rect.bottom);
            q.value = 10 + r.value;
            r.value = -1;
        }
    }
    std::erase_if(m_frets, unread);
}

void CTabReader::GroupColumns()
{
    for (const CTabFret& fret : m_frets) {
        const int l = fret.rect.left;
        const int r = fret.rect.right;
        auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](const CTabColumn& c) {
            return c.staff == fret.staff && l < (7 * c.rect.right + c.rect.left) / 8 &&
                   (7 * c.rect.left + c.rect.right) / 8 < r;
        });
        if (it == m_columns.end()) {
            m_columns.push_back(CTabColumn{fret.rect, fret.staff, {fret}});
            continue;
        }
        it->frets.push_back(fret);
        it->rect = {std::min(it->rect.left, fret.rect.left), std::min(it->rect.top, fret.rect.top),
                    std::max(it->rect.right, fret.rect.right), std::max(it->rect.bottom, fret.rect.bottom)};
    }
}

bool CTabReader::HitsFret(const IntRect& r) const
{
    for (const CTabColumn& column : m_columns)
        for (const CTabFret& fret : column.frets) {
            const int64_t smaller = std::min(TabArea(r), TabArea(fret.rect));
            const int64_t w = std::min(r.right, fret.rect.right) - std::max(r.left, fret.rect.left);
            const int64_t h = std::min(r.bottom, fret.rect.bottom) - std::max(r.top, fret.rect.top);
            if (smaller > 0 && w > 0 && h > 0 && w * h * 1000 / smaller > 499)
                return true;
        }
    return false;
}

int CTabReader::Emit(CScoreBuilder& builder, int nCursor, const StaffTable& table) const
{
    // A tablature chord's length is the staff above's business: the
    // shortest the builder knows stands in for it.
    constexpr int kTabChordCode = 9;
    int made = 0;
    for (const CTabColumn& column : m_columns) {
        if (column.staff < 0 || column.staff >= table.staffCount || !builder.SelectStave(nCursor, column.staff))
            continue;
        const StaffEntry& entry = table.entries[column.staff];
        const int lines = entry.breakpointCount > 0 ? entry.breakpoints[0].lineCount : 0;
        CTabulatureStemChunk* pChord = builder.AddTabChord(nCursor, column.rect, kTabChordCode);
        if (pChord == nullptr)
            continue;
        ++made;
        for (const CTabFret& fret : column.frets)
            builder.AddTabNote(pChord, lines - fret.line - 1, fret.value);
    }
    return made;
}

void CTabReader::Clear()
{
    m_frets.clear();
    m_columns.clear();
    m_pitched.clear();
}

} // namespace qv
