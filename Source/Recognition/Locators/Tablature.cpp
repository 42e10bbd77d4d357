#include "Recognition/Locators/Tablature.h"

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/TabStem.h"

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
    ReadRhythm(table);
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
    // A digit's thin strokes near the line (a 4's slant and bar) stand out
    // too little for the profile: the box takes in the columns beside it
    // with any ink off the line's own rows, up to its neighbours.
    const int band = std::max(1, h / 10);
    auto inkOffLine = [&](int x) {
        return (y - band - 1 >= strip.top && Runs().ColumnHasInkWithin(x, strip.top, y - band - 1)) ||
               (y + band + 1 <= strip.bottom - 1 && Runs().ColumnHasInkWithin(x, y + band + 1, strip.bottom - 1));
    };
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        IntRect& r = candidates[k];
        const int leftLimit = k > 0 ? candidates[k - 1].right : strip.left;
        const int rightLimit = k + 1 < candidates.size() ? candidates[k + 1].left : strip.right;
        while (r.left > leftLimit && inkOffLine(r.left - 1))
            --r.left;
        while (r.right < rightLimit && inkOffLine(r.right))
            ++r.right;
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
    auto leavesStrip = [&](const IntRect& r, int row) {
        for (int x = r.left; x < r.right; ++x) {
            int16_t top = int16_t(row);
            int16_t end = 0;
            if (Runs().FindRunInColumn(x, top, end) == 0 && (strip.top - top > h / 2 || end - strip.bottom > h / 2))
                return true;
        }
        return false;
    };
    for (const IntRect& r : candidates) {
        if (r.IsEmpty())
            continue;
        // The digit's own rows: those with ink next to the line's, up to
        // the first white row each way. A stem over the staff whose end a
        // scan's blur brought within the strip lies past such a row.
        const ShortRect sr{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
        int16_t mean = 0;
        Runs().RowProfile(sr, low, high, mean, rows.data());
        int middle = std::clamp(y - r.top, 0, h - 1);
        for (int d = 1; rows[std::size_t(middle)] == 0 && d < h; ++d) {
            if (middle - d >= 0 && rows[std::size_t(middle - d)] != 0)
                middle -= d;
            else if (middle + d < h && rows[std::size_t(middle + d)] != 0)
                middle += d;
        }
        if (rows[std::size_t(middle)] == 0)
            continue;
        int top = middle, bottom = middle + 1;
        while (top > 0 && rows[std::size_t(top - 1)] != 0)
            --top;
        while (bottom < h && rows[std::size_t(bottom)] != 0)
            ++bottom;
        const IntRect box{r.left, r.top + top, r.right, r.top + bottom};
        // Ink filling the strip from edge to edge is no digit on its line
        // (a rest, a time signature's figure); ink running out of it, a
        // stem.
        if (top == 0 && bottom == h)
            continue;
        if ((top == 0 && leavesStrip(r, strip.top)) || (bottom == h && leavesStrip(r, strip.bottom - 1)))
            continue;
        const bool inClef = std::any_of(m_clefs.begin(), m_clefs.end(), [&](const std::pair<int, IntRect>& clef) {
            return clef.first == staff && IntRectOverlapArea(box, clef.second) > 0;
        });
        if (inClef)
            continue;
        m_frets.push_back(CTabFret{box, staff, j, -1, h});
    }
}

void CTabReader::ReadDigits(const NumberReader& read)
{
    if (!read)
        return;
    std::vector<CTabFret> kept;
    kept.reserve(m_frets.size());
    for (CTabFret& fret : m_frets) {
        fret.value = read(fret.rect);
        // Two digits close together (a 1 whose foot nearly meets the 0 of
        // a 10) were taken as one box, which reads as no number: each part
        // is read on its own, at the emptiest column of the box's middle.
        const int w = fret.rect.Width();
        if (fret.value >= 0 || w < fret.rect.Height() || 5 * fret.rect.Height() < 3 * fret.space) {
            kept.push_back(fret);
            continue;
        }
        std::vector<int16_t> cols(std::size_t(w) + 1, 0);
        const ShortRect box{int16_t(fret.rect.left), int16_t(fret.rect.top), int16_t(fret.rect.right),
                            int16_t(fret.rect.bottom)};
        int16_t low = 0, high = 0, mean = 0;
        Runs().ColumnProfile(box, low, high, mean, cols.data());
        const auto emptiest = std::min_element(cols.begin() + w / 4, cols.begin() + (w - w / 4));
        const int cut = fret.rect.left + int(emptiest - cols.begin());
        CTabFret first = fret, second = fret;
        first.rect.right = cut;
        second.rect.left = cut + 1;
        if (!first.rect.IsEmpty() && !second.rect.IsEmpty()) {
            first.value = read(first.rect);
            second.value = read(second.rect);
            if (first.value >= 0 && second.value >= 0) {
                kept.push_back(first);
                kept.push_back(second);
                continue;
            }
        }
        kept.push_back(fret);
    }
    m_frets = std::move(kept);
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

void CTabReader::ReadRhythm(const StaffTable& table)
{
    struct Stem {
        int left = 0, right = 0, top = 0, bottom = 0;
        int Length() const { return bottom - top; }
    };
    // The first black run of column x above row y least rows long that
    // ends within reach of it (shorter ones, the line's rows or a speck,
    // are passed over); none (top == bottom) otherwise.
    auto runEndingAbove = [&](int x, int y, int reach, int least) {
        for (int row = y - 1; row >= std::max(0, y - reach); --row) {
            int16_t top = int16_t(row);
            int16_t end = 0;
            if (Runs().FindRunInColumn(x, top, end) != 0)
                continue;
            if (end - top >= least)
                return Stem{x, x + 1, top, end};
            row = top;
        }
        return Stem{};
    };
    std::vector<Stem> stems(m_columns.size());
    std::vector<int> space(m_columns.size(), 0);
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
        const CTabColumn& column = m_columns[k];
        if (column.staff < 0 || column.staff >= std::min(table.staffCount, kMaxStaves))
            continue;
        const StaveBreakpoint lines =
            StaffEntryLinesAt(table.entries[column.staff], (column.rect.left + column.rect.right) / 2);
        const int s = TabSpaceAt(lines);
        if (s < 4 || Runs().Width() <= 0)
            continue;
        space[k] = s;
        // The stem stands over the column's middle, its foot within a
        // space and a half of the top line, or of the fret on it.
        const int above = std::min(lines.lineY[0] - 1, column.rect.top);
        Stem best;
        for (int x = std::max(0, column.rect.left); x < std::min(column.rect.right, Runs().Width()); ++x) {
            const Stem stem = runEndingAbove(x, above, 3 * s / 2, s / 3);
            if (stem.Length() > best.Length())
                best = stem;
        }
        if (best.Length() == 0)
            continue;
        // Its width: the columns beside it whose runs stand as long.
        auto standsAsLong = [&](int x) {
            return runEndingAbove(x, best.bottom + 1, 2, best.Length() * 3 / 4).Length() > 0;
        };
        while (best.left > 0 && standsAsLong(best.left - 1))
            --best.left;
        while (best.right < Runs().Width() && standsAsLong(best.right))
            ++best.right;
        stems[k] = best;
    }
    // A half note's stem is about half as long as the others.
    int full = 0;
    for (const Stem& stem : stems)
        full = std::max(full, stem.Length());
    if (full == 0)
        return;
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
        const Stem& stem = stems[k];
        const int s = space[k];
        if (stem.Length() == 0 || s == 0)
            continue;
        CTabColumn& column = m_columns[k];
        if (4 * stem.Length() < 3 * full) {
            column.code = 3;
        } else {
            // Beams and flags: the separate black runs over the stem's
            // upper part in the columns just beside it, on either side,
            // clear of the stem's ragged edge on a scan; on each side the
            // count most columns there show.
            int beams = 0;
            for (const int side : {-1, 1}) {
                std::vector<int> counts;
                for (int d = s / 10 + 1; d <= std::max(s / 10 + 1, s / 4); ++d) {
                    const int x = side < 0 ? stem.left - d : stem.right - 1 + d;
                    if (x < 0 || x >= Runs().Width())
                        continue;
                    int count = 0;
                    for (int y = stem.top; y < stem.top + (stem.Length() * 9) / 10;) {
                        int16_t top = int16_t(y);
                        int16_t end = 0;
                        const int colour = Runs().FindRunInColumn(x, top, end);
                        if (end <= y)
                            break;
                        if (colour == 0 && end - top <= s / 2 && end - top >= 2)
                            ++count;
                        y = end;
                    }
                    counts.push_back(count);
                }
                if (counts.empty())
                    continue;
                std::nth_element(counts.begin(), counts.begin() + counts.size() / 2, counts.end());
                beams = std::max(beams, counts[counts.size() / 2]);
            }
            column.code = std::min(8, 4 + beams);
        }
        // A dot: a small blot right of the stem's foot, clear of it.
        const int dotLeft = stem.right + 2;
        const int dotRight = std::min(Runs().Width(), stem.right + s / 2);
        const int dotTop = std::max(0, stem.bottom - s / 4);
        const int dotBottom = std::min(Runs().Height(), stem.bottom + 2);
        if (dotLeft < dotRight && dotTop < dotBottom) {
            const ShortRect area{int16_t(dotLeft), int16_t(dotTop), int16_t(dotRight), int16_t(dotBottom)};
            std::vector<int16_t> cols(std::size_t(dotRight - dotLeft) + 1, 0);
            int16_t low = 0, high = 0, mean = 0;
            Runs().ColumnProfile(area, low, high, mean, cols.data());
            int first = -1, last = -1, ink = 0;
            for (int c = 0; c < dotRight - dotLeft; ++c)
                if (cols[std::size_t(c)] > 0) {
                    if (first < 0)
                        first = c;
                    last = c;
                    ink += cols[std::size_t(c)];
                }
            // Clear of the stem, narrower and shorter than a third of a
            // space, and more ink than a scan's speck.
            if (first > 0 && last - first + 1 <= s / 3 && high <= s / 3 && 80 * ink >= s * s)
                column.dots = 1;
        }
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
    int made = 0;
    for (const CTabColumn& column : m_columns) {
        if (column.staff < 0 || column.staff >= table.staffCount || !builder.SelectStave(nCursor, column.staff))
            continue;
        const StaffEntry& entry = table.entries[column.staff];
        const int lines = entry.breakpointCount > 0 ? entry.breakpoints[0].lineCount : 0;
        const int code = column.code > 0 ? column.code : CTabulatureStemChunk::kUnreadRhythmCode;
        CTabulatureStemChunk* pChord = builder.AddTabChord(nCursor, column.rect, code);
        if (pChord == nullptr)
            continue;
        if (column.code > 0 && column.dots > 0)
            pChord->SetParam(CDurationChunk::PARAM_DOTS, column.dots);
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
    m_clefs.clear();
}

} // namespace qv
