/*
 * Builds and keeps the stem table of one staff and answers geometric questions about that staff.
 * SetUpStems turns scanned strokes into stem records and extra strokes, and AddClassifiedStems
 * promotes some of the extras. DetectStemBeams, AnalyseStemNotes and MeasureStemWidth then work
 * over the table, so they need it filled first. Insertions keep the left edges falling with the
 * index, and FindNoteByKey relies on that order. The staff queries go through EntrySpanAt, which
 * reads the line positions at a given column instead of assuming level lines.
 */
#include "Recognition/Locators/LocStave.h"

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemEnds.h"
#include "Recognition/Locators/StrokeScan.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

CLocStave::CLocStave(CPageLocator* pLocator, int nStaff) : m_pLocator(pLocator), m_staff(nStaff)
{
    // The default-constructed records have a null page locator; assigning a bound record gives
    // each stem and its notes the pointer.
    for (CLocStem& stem : m_stems)
        stem = CLocStem(pLocator);
}

CLocStem& CLocStave::GetStem(int n)
{
    // A negative n becomes a huge unsigned value, so one comparison refuses both ends: -1 and 256
    // throw, 255 passes.
    if (unsigned(n) > unsigned(kMaxStaveStems - 1))
        throw CLocExc_BadNumStem(n);
    return m_stems[n];
}

void CLocStave::InsertStemAt(int a, const CLocStem& stem)
{
    if (a < 0 || a > m_stemCount || m_stemCount >= kMaxStaveStems)
        throw CLocExc_BadNumStem(a);
    // Runs from the end downwards so that each record is copied on before its slot is overwritten.
    for (int i = m_stemCount; i > a; --i)
        m_stems[i] = m_stems[i - 1];
    m_stems[a] = stem;
    ++m_stemCount;
}

int CLocStave::InsertSharedStem(CLocStem& stem)
{
    if (m_stemCount > kMaxStaveStems - 2)
        return -1;
    int at = m_stemCount;
    // Equal left edges stop the walk, so a new stem lands after its equals: with edges 900, 500,
    // 300, a stem at 500 goes to index 2.
    while (at > 0 && m_stems[at - 1].StemRect.left < stem.StemRect.left) {
        m_stems[at] = m_stems[at - 1];
        --at;
    }
    m_stems[at] = stem;
    ++m_stemCount;
    // The table holds a copy, so the copy and the caller's stem must each be marked.
    m_stems[at].CrossStaffCandidate = 1;
    stem.CrossStaffCandidate = 1;
    return at;
}

void CLocStave::RemoveStem(int n)
{
    if (n < 0 || n >= m_stemCount)
        throw CLocExc_BadNumStem(n);
    for (int i = n; i + 1 < m_stemCount; ++i)
        m_stems[i] = m_stems[i + 1];
    --m_stemCount;
    // The shift leaves a second copy of the last stem in the freed slot, which GetStem can still
    // reach beyond the count.
    m_stems[m_stemCount].Reset();
}

void CLocStave::SetUpStems(int16_t** ppWorkBuffers, const StrokeList& first, const StrokeList& second)
{
    if (m_params.valid == 0)
        throw CLocExc_BadStaveParams();
    m_params.workBuffers = ppWorkBuffers;
    for (int i = 0; i < second.count && i < kMaxStrokes; ++i) {
        const ShortRect& r = second.strokes[i];
        const int16_t width = int16_t(r.right - r.left);
        const int16_t height = int16_t(r.bottom - r.top);
        // Strokes without area are skipped, and those that find the extra table full are dropped
        // without an exception.
        if (width > 0 && height > 0 && m_extraCount < kMaxExtraStrokes)
            m_extra[m_extraCount++] = SizeRect{r.left, r.top, width, height};
    }
    const int count = std::min(int(first.count), kMaxStrokes);
    const auto usable = [&first](int i) {
        const ShortRect& r = first.strokes[i];
        return r.right - r.left > 0 && r.bottom - r.top > 0;
    };
    // A staff with lyrics under it and chord names over it can hold more
    // strokes than it has room for stems, the letters' upright strokes among
    // them; the room filled in the scan's order left out the strokes found
    // last, a bar's stems with them. There the strokes that reach to within
    // a space of the staff's lines, as a stem of a head on or near the staff
    // does, take the room first, and the others fill what is left.
    std::vector<bool> taken(std::size_t(std::max(count, 0)), true);
    int strokes = 0;
    for (int i = 0; i < count; ++i)
        strokes += usable(i) ? 1 : 0;
    // Below 255 usable strokes everything fits and taken stays true throughout, so the staff lines
    // need not be read.
    if (strokes >= kMaxStaveStems - 1 && m_params.staff != nullptr) {
        const int s = m_params.staff->lineSpacing;
        const auto nearStaff = [&](const ShortRect& r) {
            const StaffSpan span = EntrySpanAt(*m_params.staff, (r.left + r.right) / 2);
            // With lines from 400 to 480 and a spacing of 20, a stroke whose top is at 500 still
            // counts as near, one starting at 501 does not.
            return r.top <= span.bottom + s && r.bottom >= span.top - s;
        };
        int room = kMaxStaveStems - 1;
        for (int i = 0; i < count; ++i) {
            taken[std::size_t(i)] = usable(i) && nearStaff(first.strokes[i]) && room > 0;
            room -= taken[std::size_t(i)] ? 1 : 0;
        }
        for (int i = 0; i < count; ++i)
            if (!taken[std::size_t(i)] && usable(i) && !nearStaff(first.strokes[i]) && room > 0) {
                taken[std::size_t(i)] = true;
                --room;
            }
    }
    // The choice above only marks strokes; storing them in list order keeps the order in which the
    // scan delivered them.
    for (int i = 0; i < count; ++i) {
        const ShortRect& r = first.strokes[i];
        if (!usable(i) || !taken[std::size_t(i)])
            continue;
        // Reached when stems were already in the table, or when there is no staff to choose by and
        // the list holds more than 255 usable strokes.
        if (m_stemCount >= kMaxStaveStems - 1)
            throw CLocExc_NoEmptyStem();
        CLocStem& stem = m_stems[m_stemCount++];
        stem.StemRect = stem.Bounds = IntRect{r.left, r.top, r.right, r.bottom};
    }
    AddClassifiedStems();
}

void CLocStave::AddClassifiedStems()
{
    const int s = m_params.staff ? m_params.staff->lineSpacing : 0;
    for (int k = 0; k < m_extraCount; ++k) {
        const SizeRect& r = m_extra[k];
        const glyphon::SymbolBox stroke{r.x, r.y, r.width, r.height};
        bool covered = false;
        // Stems added earlier in this loop are tested too, so two extra strokes lying on each
        // other give one stem.
        for (int n = 0; n < m_stemCount && !covered; ++n) {
            const IntRect& stemRect = m_stems[n].StemRect;
            const glyphon::SymbolBox stem{stemRect.left, stemRect.top, stemRect.Width(), stemRect.Height()};
            const int64_t smaller =
                std::min(int64_t(r.width) * r.height, int64_t(stem.width) * stem.height);
            // Covered means that at least half of the smaller area is shared. The test for a
            // positive area comes first because it guards the division.
            covered = smaller > 0 && int64_t(glyphon::IntersectionArea(stroke, stem)) * 1000 / smaller >= 500;
        }
        if (covered)
            continue;
        const int d = 3 * s;
        // A square of three staff spaces centred on the stroke: with x 100, width 5 and spacing
        // 20, the middle column is 102 and the window starts at 72, 60 wide.
        const glyphon::SymbolBox window{(2 * r.x + r.width - 1) / 2 - d / 2, (2 * r.y + r.height - 1) / 2 - d / 2, d,
                                        d};
        if (m_pLocator->ClassifyStemMiddle(window) != kCodeStemMiddle)
            continue;
        if (m_stemCount >= kMaxStaveStems)
            throw CLocExc_BadNumStem(m_stemCount);
        CLocStem fresh(m_pLocator);
        fresh.StemRect = fresh.Bounds = IntRect{r.x, r.y, r.x + r.width, r.y + r.height};
        int at = m_stemCount;
        while (at > 0 && m_stems[at - 1].StemRect.left < r.x) {
            m_stems[at] = m_stems[at - 1];
            --at;
        }
        m_stems[at] = fresh;
        ++m_stemCount;
    }
}

void CLocStave::DetectStemBeams()
{
    for (int n = 0; n < m_stemCount; ++n) {
        try {
            // Only the CLocExc family is held back here; any other exception leaves the loop and
            // the remaining stems untouched.
            DetectStemEnds(m_stems[n], m_params);
        } catch (const CLocExc&) {
            // The other stems are traced all the same.
        }
    }
}

void CLocStave::AnalyseStemNotes()
{
    for (int n = 0; n < m_stemCount; ++n) {
        try {
            m_stems[n].LocateNotes(m_params);
        } catch (const CLocExc&) {
            // The other stems are searched all the same.
        }
    }
}

void CLocStave::MeasureStemWidth()
{
    if (m_stemCount == 0)
        return;
    std::vector<int> widths;
    widths.reserve(std::size_t(m_stemCount));
    for (int n = 0; n < m_stemCount; ++n)
        widths.push_back(m_stems[n].StemRect.Width());
    std::sort(widths.begin(), widths.end());
    // For an even count this is the upper of the two middle values: widths 3, 4, 6, 9 give 6.
    m_params.medianStemWidth = widths[std::size_t(m_stemCount / 2)];
}

void CLocStave::CollectStems()
{
    // Comparing sizes is enough: entry n is the address of slot n, and slots never move, only
    // their contents do.
    if (int(m_stemList.size()) == m_stemCount)
        return;
    m_stemList.clear();
    for (int n = 0; n < m_stemCount; ++n)
        m_stemList.push_back(&m_stems[n]);
}

CLocNote* CLocStave::FindNoteByKey(int x, int y)
{
    CollectStems();
    const int probe = StavePosCode(m_params, IntRect{x, y, x, y});
    const int space = m_params.staff ? m_params.staff->lineSpacing : 0;
    int first = 0;
    // Skips the stems right of the point; the loop below then walks back over them from the
    // nearest outwards. For edges 900, 500, 300 and x 450, first is 2 and the search visits 500,
    // then 900.
    while (first < int(m_stemList.size()) && m_stemList[std::size_t(first)]->StemRect.left > x)
        ++first;
    for (int n = first - 1; n >= 0; --n) {
        CLocStem& stem = *m_stemList[std::size_t(n)];
        if (stem.NotesRect.left > x + 3 * space)
            break;
        for (int i = 0; i < stem.NoteCount; ++i)
            if (stem.Note(i).NotePos == probe)
                return &stem.Note(i);
    }
    return nullptr;
}

int CLocStave::SystemIndex() const
{
    const StaffTable* pTable = m_pLocator->Table();
    if (pTable == nullptr)
        return -1;
    const int count = std::min(pTable->staffCount, kMaxStaves);
    int system = -1;
    // Each staff not joined to the one above opens a system, and staff 0 does so whatever its
    // flag. If staves 1 and 3 are joined upwards, staff 3 is in system 1.
    for (int i = 0; i < count && i <= m_staff; ++i)
        if (i == 0 || (pTable->entries[i].systemFlags & kSystemJoinsAbove) == 0)
            ++system;
    return m_staff < count ? system : -1;
}

SizeRect ReferenceSpan(CPageLocator& locator, const StaveParams& params)
{
    CLocStave* pStave = locator.FindStaveByParams(&params);
    std::vector<SizeRect> spans;
    for (int n = 0; pStave && n < pStave->StemCount(); ++n) {
        CLocStem& stem = pStave->GetStem(n);
        const IntRect& s = stem.StemRect;
        for (int i = 0; i < stem.NoteCount; ++i) {
            const CLocNote& note = stem.Note(i);
            if (!note.Solid)
                continue;
            const IntRect& h = note.HeadRect;
            SizeRect span{h.left, h.top, h.Width(), h.Height()};
            // Both are doubled centres, which compares them without losing a half pixel.
            const int headCentre = h.left + h.right, stemCentre = s.left + s.right;
            if (headCentre < stemCentre) {
                span.width = s.right - h.left;
            } else if (headCentre > stemCentre) {
                span.x = s.left;
                span.width = h.right - s.left;
            } else {
                span.width = h.Height();
            }
            spans.push_back(span);
        }
    }
    SizeRect best;
    if (spans.empty())
        return best;
    double mean = 0;
    for (const SizeRect& span : spans)
        mean += span.width;
    mean /= double(spans.size());
    // Starting at the mean still lets a span win when widths are positive, as one of them is at
    // most the mean. Widths 20, 22, 30 have mean 24, so 22 is chosen; the earlier span wins a tie.
    double bestDistance = mean;
    for (const SizeRect& span : spans)
        if (std::abs(span.width - mean) < bestDistance) {
            bestDistance = std::abs(span.width - mean);
            best = span;
        }
    return best;
}

StaffSpan EntrySpanAt(const StaffEntry& entry, int x)
{
    StaveBreakpoint lines;
    lines.x = x;
    StaffEntryLinesAtX(lines, entry);
    // Keeps the index n - 1 inside lineY even for a count of zero; a single line gives the same
    // top and bottom.
    const int n = std::clamp(lines.lineCount, 1, kMaxStaveLines);
    return {lines.lineY[0], lines.lineY[n - 1]};
}

StaffSpan CLocStave::StaffSpanAt(int x) const
{
    return m_params.staff ? EntrySpanAt(*m_params.staff, x) : StaffSpan{};
}

bool CLocStave::RectWithinStaff(const IntRect& r, int nMargin) const
{
    // Only rows are compared, at the rectangle's middle column; the staff's left and right ends
    // play no part.
    const StaffSpan span = StaffSpanAt((r.left + r.right) / 2);
    return r.top >= span.top - nMargin && r.bottom <= span.bottom + nMargin;
}

bool CLocStave::RectOverlapsStaff(const SizeRect& r) const
{
    if (m_params.staff == nullptr)
        return false;
    const StaffSpan span = StaffSpanAt((2 * r.x + r.width - 1) / 2);
    // The rectangle's rows end at y + height - 1, while the staff's bottom line is included.
    // Against a top line at 400, y 390 with height 10 misses and height 11 overlaps.
    const bool rows = r.y < span.bottom + 1 && span.top < r.y + r.height;
    const bool columns = r.x <= m_params.staff->right && m_params.staff->left < r.x + r.width;
    return rows && columns;
}

int CLocStave::DistanceToStaff(const SizeRect& r) const
{
    const StaffSpan span = StaffSpanAt((2 * r.x + r.width - 1) / 2);
    // A rectangle ending on the row just above the top line is at distance 0, while one starting
    // on the row just below the bottom line is at distance 1.
    if (r.y + r.height <= span.top)
        return span.top - (r.y + r.height);
    if (r.y > span.bottom)
        return r.y - span.bottom;
    return 0;
}

} // namespace qv
