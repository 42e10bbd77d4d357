/*
 * Finds dynamic marks and, when asked, pedal signs around given rectangles of a page's run image,
 * and stores each under its kind. InkBlobGroups turns a band of the page into boxes of connected
 * ink. Recognize takes a rectangle and its staff, refuses ink already tried or located, fits the
 * box to the ink and lets the kinds compete in Take, where the smallest shape distance wins.
 * DynamicMarks owns one matcher per kind, and the recognizer lends them all its staff table and
 * one profile buffer. Fitted boxes are remembered as tried before matching, so the order of calls
 * decides what later calls still look at.
 */
#include "Recognition/Locators/DynamicsRecognizer.h"

#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/PageLocator.h"

#include <algorithm>

namespace qv {

// Works in three passes: union-find over the black runs ties connected ink together, the runs
// under one root are merged into a box, and boxes that stand close are joined. The result is
// sorted by left edge, with right and bottom exclusive; a band that lies off the page gives an
// empty list.
std::vector<IntRect> InkBlobGroups(const CRunImage& image, const IntRect& band, int gap)
{
    const IntRect b{std::max(0, band.left), std::max(0, band.top), std::min(band.right, image.Width()),
                    std::min(band.bottom, image.Height())};
    std::vector<IntRect> boxes;
    if (b.IsEmpty())
        return boxes;
    // The black runs of each row, joined to those of the row above that
    // touch them (diagonally too).
    struct RowRun {
        int start, end, y, root;
    };
    std::vector<RowRun> runs;
    std::vector<int> parent;
    // Finds the root of a run's set, pointing nodes on the way at their grandparents so that later
    // searches are shorter.
    auto find = [&](int i) {
        while (parent[std::size_t(i)] != i)
            i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        return i;
    };
    // The index range in runs of the row above. A row without ink leaves it empty, so blobs never
    // connect across a blank row.
    std::size_t previousFrom = 0, previousTo = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        const std::size_t from = runs.size();
        for (int x = b.left; x < b.right;) {
            int16_t a = int16_t(x), e = 0;
            const int colour = image.FindRunInRow(a, e, y);
            const int end = std::min<int>(e, b.right);
            // Without progress past x the loop would never end, so the rest of the row is given
            // up.
            if (end <= x)
                break;
            if (colour == 0) {
                const int id = int(runs.size());
                runs.push_back({std::max<int>(a, b.left), end, y, id});
                parent.push_back(id);
                // Ends are exclusive, so equality means a diagonal touch: a run 3 to 5 above and
                // one 5 to 8 below have black pixels at 4 and 5, and they join. A run that touches
                // two blobs above merges both, since its root is looked up afresh for each.
                for (std::size_t k = previousFrom; k < previousTo; ++k)
                    if (runs[k].start <= end && runs[k].end >= runs.back().start) {
                        const int p = find(int(k)), q = find(id);
                        if (p != q)
                            parent[std::size_t(q)] = p;
                    }
            }
            x = end;
        }
        previousFrom = from;
        previousTo = runs.size();
    }
    // Maps a root run to its box, -1 while it has none. The first run met opens the box and the
    // others under that root widen it.
    std::vector<int> boxOf(runs.size(), -1);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const int root = find(int(k));
        int& index = boxOf[std::size_t(root)];
        const IntRect r{runs[k].start, runs[k].y, runs[k].end, runs[k].y + 1};
        if (index < 0) {
            index = int(boxes.size());
            boxes.push_back(r);
        } else {
            IntRect& box = boxes[std::size_t(index)];
            box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        }
    }
    // A stroke narrower than the gap cut by the band's top or bottom is a
    // stem or barline reaching in from the staff: it is no letter, and
    // joined to a mark it stands over the mark's first letter.
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [&](const IntRect& r) {
                                   return r.Width() < gap && (r.top <= b.top || r.bottom >= b.bottom);
                               }),
                boxes.end());
    // Letters set apart join their neighbours until nothing joins.
    for (bool joined = true; joined;) {
        // Each join restarts the search: the erase shifts the later boxes and ends the use of p
        // and q, and the grown box may now reach one that was passed over before.
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                const IntRect& p = boxes[i];
                const IntRect& q = boxes[j];
                // With a gap of 5, a box ending at 20 joins one starting at 24 but not one
                // starting at 25. Their rows must overlap too, so ink that lies wholly above or
                // below stays apart.
                if (p.left - q.right < gap && q.left - p.right < gap && p.top < q.bottom && q.top < p.bottom) {
                    boxes[i] = {std::min(p.left, q.left), std::min(p.top, q.top), std::max(p.right, q.right),
                                std::max(p.bottom, q.bottom)};
                    boxes.erase(boxes.begin() + std::ptrdiff_t(j));
                    joined = true;
                }
            }
    }
    std::sort(boxes.begin(), boxes.end(), [](const IntRect& p, const IntRect& q) { return p.left < q.left; });
    return boxes;
}

DynamicMarks::DynamicMarks(CPageLocator* pOwner)
{
    const CRunImage& image = pOwner->Runs();
    m_marks = {std::make_unique<CDynamicPPPP>(image), std::make_unique<CDynamicPPP>(image),
               std::make_unique<CDynamicPP>(image),   std::make_unique<CDynamicP>(image),
               std::make_unique<CDynamicMP>(image),   std::make_unique<CDynamicFP>(image),
               std::make_unique<CDynamicMF>(image),   std::make_unique<CDynamicF>(image),
               std::make_unique<CDynamicFF>(image),   std::make_unique<CDynamicFFF>(image),
               std::make_unique<CDynamicFFFF>(image), std::make_unique<CDynamicSF>(image),
               std::make_unique<CDynamicSFZ>(image),  std::make_unique<CPedalPed>(pOwner),
               std::make_unique<CPedalStar>(pOwner)};
}

CPedalPed& DynamicMarks::PedalDown() const
{
    // The cast is unchecked: the mark at PEDAL_DOWN has to be the CPedalPed, so the list in the
    // constructor and the indices must change together. PedalRelease relies on the same for
    // CPedalStar.
    return static_cast<CPedalPed&>(Mark(PEDAL_DOWN));
}

CPedalStar& DynamicMarks::PedalRelease() const
{
    return static_cast<CPedalStar&>(Mark(PEDAL_RELEASE));
}

// Reaches the marks only. The boxes already tried are kept by DynamicsRecognizer, so one that
// lives on after this still refuses them.
void DynamicMarks::Clear()
{
    for (auto& mark : m_marks)
        mark->Clear();
}

void DynamicMarks::Bind(const StaffTable* pTable, int16_t* pProfile, int nCapacity)
{
    for (auto& mark : m_marks)
        mark->Bind(pTable, pProfile, nCapacity);
}

void DynamicMarks::EmitAll(CScoreBuilder& builder, int nCursor)
{
    for (auto& mark : m_marks)
        mark->EmitAll(builder, nCursor);
}

int DynamicMarks::ItemCount() const
{
    int n = 0;
    for (const auto& mark : m_marks)
        n += mark->GetCount();
    return n;
}

DynamicsRecognizer::DynamicsRecognizer(const CRunImage& image, const StaffTable& table, DynamicMarks& marks,
                                       bool bPedals, PedalClassifier pedalClassifier)
    : m_image(image), m_table(table), m_marks(marks), m_bPedals(bPedals),
      m_pedalClassifier(std::move(pedalClassifier)), m_profile(std::size_t(std::max(1, image.Width() + 2)))
{
    // The marks are handed a raw pointer into m_profile, so the vector must not be resized after
    // this.
    m_marks.Bind(&m_table, m_profile.data(), int(m_profile.size()));
}

bool DynamicsRecognizer::IsLocated(const IntRect& r) const
{
    // Asked in the order of the dynamics, then release before pedal down.
    for (int i = 0; i < DynamicMarks::kCount; ++i) {
        const int k = i == DynamicMarks::PEDAL_DOWN      ? DynamicMarks::PEDAL_RELEASE
                      : i == DynamicMarks::PEDAL_RELEASE ? DynamicMarks::PEDAL_DOWN
                                                         : i;
        // Each kind gets a fresh copy, so no test can alter the rectangle the next one sees.
        IntRect probe = r;
        if (m_marks.Mark(k).HasOverlapping(probe))
            return true;
    }
    return false;
}

// Columns off the page count as empty, which is what stops the growing loops at the page's edge.
// RowInk does the same for rows.
bool DynamicsRecognizer::ColumnInk(int x, const IntRect& r) const
{
    return x >= 0 && x < m_image.Width() && m_image.ColumnHasInkWithin(x, r.top, r.bottom - 1);
}

bool DynamicsRecognizer::RowInk(int y, const IntRect& r) const
{
    return y >= 0 && y < m_image.Height() && m_image.RowHasInkWithin(y, r.left, r.right - 1);
}

// Takes in columns while the one just outside the box has ink within the box's rows. Past four
// staff spaces of width the ink is too wide for a mark and the answer is false, with r left as
// grown.
bool DynamicsRecognizer::GrowRight(IntRect& r, double s) const
{
    while (ColumnInk(r.right, r)) {
        ++r.right;
        if (r.Width() > 4 * s)
            return false;
    }
    return true;
}

bool DynamicsRecognizer::GrowUp(IntRect& r, double s) const
{
    while (r.top > 0) {
        const int y = r.top - 1;
        int16_t a = int16_t(r.left), b = 0;
        // A white run that reaches the box's right edge means the row above is blank there, and
        // growth ends. Otherwise the second call measures the black run that follows the white.
        if (m_image.FindRunInRow(a, b, y) == 1) {
            if (b >= r.right)
                break;
            a = b;
            m_image.FindRunInRow(a, b, y);
        }
        // A hairline's end above the box alone (a stem's foot, a slur's
        // end) is not the mark's.
        if (b - a < 0.2 * s && !RowInk(y, IntRect{b, y, r.right, y + 1}))
            break;
        --r.top;
        if (r.Height() > 4 * s)
            return false;
    }
    return true;
}

// Moves r onto the ink it touches and says whether the result can be a mark of this staff. The
// rectangle is changed on failure too, and is left empty when it held no ink; Recognize uses that
// to decide whether to note it as tried.
bool DynamicsRecognizer::FitToInk(IntRect& r, int staff) const
{
    const int count = std::clamp(m_table.staffCount, 0, kMaxStaves);
    if (staff < 0 || staff >= count || r.IsEmpty())
        return false;
    const double s = m_table.entries[staff].lineSpacing;
    if (s <= 0)
        return false;
    r.left = std::max(0, r.left);
    r.top = std::max(0, r.top);
    r.right = std::min(r.right, m_image.Width());
    r.bottom = std::min(r.bottom, m_image.Height());
    if (r.IsEmpty())
        return false;
    const int cx = (r.left + r.right) / 2;
    auto lines = [&](int i) {
        StaveBreakpoint b;
        b.x = cx;
        StaffEntryLinesAtX(b, m_table.entries[i]);
        return b;
    };
    const StaveBreakpoint first = lines(0), last = lines(count - 1);
    // Ink more than four spaces above the first staff or below the last is refused. With the first
    // staff's top line at 200 and a spacing of 10, a box whose bottom is above 160 fails.
    if (first.lineCount > 0 && r.bottom < first.lineY[0] - 4 * m_table.entries[0].lineSpacing)
        return false;
    if (last.lineCount > 0 &&
        r.top > last.lineY[std::min(last.lineCount, kMaxStaveLines) - 1] + 4 * m_table.entries[count - 1].lineSpacing)
        return false;

    while (r.left < r.right && !ColumnInk(r.left, r))
        ++r.left;
    if (r.left >= r.right || !GrowRight(r, s))
        return false;
    while (ColumnInk(r.left - 1, r)) {
        --r.left;
        if (r.Width() > 4 * s)
            return false;
    }
    while (RowInk(r.bottom, r)) {
        ++r.bottom;
        if (r.Height() > 4 * s)
            return false;
    }
    if (!GrowUp(r, s))
        return false;
    // Across the staff's bottom line it is no mark below the staff.
    const StaveBreakpoint own = lines(staff);
    if (own.lineCount > 0) {
        const int bottomLine = own.lineY[std::min(own.lineCount, kMaxStaveLines) - 1];
        if (r.top < bottomLine && r.bottom > bottomLine)
            return false;
    }
    // An empty row in the upper half parts the mark from what stands over
    // it.
    int16_t lo = 0, hi = 0, mean = 0;
    if (r.Height() > int(m_profile.size()))
        return false;
    std::vector<int16_t> rows(std::size_t(r.Height()));
    m_image.RowProfile(ShortRect{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)}, lo, hi,
                       mean, rows.data());
    int lastEmpty = -1;
    for (int i = 0; i < r.Height() / 2; ++i)
        if (rows[std::size_t(i)] == 0)
            lastEmpty = i;
    // In a box 40 rows high only rows 0 to 19 are searched. Blank rows at 3 and 12 move the top
    // down by 12, and the loop below steps past the blank row itself.
    if (lastEmpty >= 0)
        r.top += lastEmpty;
    while (r.top < r.bottom && !RowInk(r.top, r))
        ++r.top;
    while (r.bottom > r.top && !RowInk(r.bottom - 1, r))
        --r.bottom;
    // The rows taken in since the first growth may hold ink that runs on to the right, so that
    // side is grown again before it is trimmed.
    if (r.IsEmpty() || !GrowRight(r, s))
        return false;
    while (r.right > r.left && !ColumnInk(r.right - 1, r))
        --r.right;
    if (r.right <= r.left || !GrowUp(r, s))
        return false;
    return r.Height() >= s;
}

// True only when a mark is taken now; ink that already belongs to a located mark gives false as
// well. A rectangle lying inside a box tried for the same staff is refused before any fitting.
bool DynamicsRecognizer::Recognize(const IntRect& rect, int staff)
{
    for (int i = 0; i < m_tried.GetCount(); ++i) {
        const CLocMgr::TLocMgrData& t = m_tried.GetAt(i);
        if (t.staff == staff && rect.left >= t.rect.left && rect.top >= t.rect.top && rect.right <= t.rect.right &&
            rect.bottom <= t.rect.bottom)
            return false;
    }
    if (IsLocated(rect))
        return false;
    IntRect r = rect;
    if (!FitToInk(r, staff)) {
        if (!r.IsEmpty())
            m_tried.AddIfFree(staff, r);
        return false;
    }
    // Fitting can grow the box onto a mark that the rectangle itself did not touch, so the
    // question is put again.
    if (IsLocated(r))
        return false;
    m_tried.AddIfFree(staff, r);
    // A scan's speck beside a mark widens its box past the mark's shape: a
    // box no mark takes is asked again without it.
    return Take(r, staff) || (TrimEndSpeck(r, m_table.entries[staff].lineSpacing) && Take(r, staff));
}

// Cuts a small speck off one end of r, trying the right end first, and leaves r unchanged when it
// returns false. A speck has to be set off by empty columns and be at most a quarter space, or 2
// pixels if that is more, both wide and high.
bool DynamicsRecognizer::TrimEndSpeck(IntRect& r, double s) const
{
    // The columns holding ink at either end, and the empty ones next in.
    const int most = std::max(2, int(s / 4));
    // Walks inward from one end and returns the width of the ink there, or 0 if it is no speck.
    // For columns 50 to 89 with ink at 87 to 89 and blanks at 84 to 86, the width is 3 and next is
    // 83, so the right edge becomes 84.
    auto inkRun = [&](int from, int step, int& next) {
        int x = from;
        while (x >= r.left && x < r.right && ColumnInk(x, r))
            x += step;
        const int width = std::abs(x - from);
        int gap = 0;
        while (x >= r.left && x < r.right && !ColumnInk(x, r)) {
            x += step;
            ++gap;
        }
        next = x;
        return gap > 0 && width <= most && x >= r.left && x < r.right ? width : 0;
    };
    // The height test keeps thin upright strokes: a narrow stem at the end passes the width test
    // but is too tall to be cut.
    auto speckRows = [&](int from, int to) {
        IntRect part{from, r.top, to, r.bottom};
        while (part.top < part.bottom && !RowInk(part.top, part))
            ++part.top;
        while (part.bottom > part.top && !RowInk(part.bottom - 1, part))
            --part.bottom;
        return part.Height() <= most;
    };
    int next = 0;
    IntRect trimmed = r;
    if (inkRun(r.right - 1, -1, next) > 0 && speckRows(next + 1, r.right))
        trimmed.right = next + 1;
    else if (inkRun(r.left, 1, next) > 0 && speckRows(r.left, next))
        trimmed.left = next;
    else
        return false;
    // The speck may have been what set the box's top or bottom, so the rows are fitted again.
    while (trimmed.top < trimmed.bottom && !RowInk(trimmed.top, trimmed))
        ++trimmed.top;
    while (trimmed.bottom > trimmed.top && !RowInk(trimmed.bottom - 1, trimmed))
        --trimmed.bottom;
    if (trimmed.IsEmpty())
        return false;
    r = trimmed;
    return true;
}

// Lets the kinds compete for the box and stores the winner. The best distance carries over from
// one group of kinds to the next, so a later kind has to beat the earlier ones.
bool DynamicsRecognizer::Take(const IntRect& r, int staff)
{
    const ShapeFeatures features = ComputeShapeFeatures(m_image, r);

    int best = kBestLimit, winner = -1;
    // Matching may move the rectangle, so each kind works on a copy. A negative distance is no
    // match, and the comparison is strict: of two kinds at an equal distance, the one asked first
    // keeps the win.
    auto ask = [&](int k, const IntRect& box, const ShapeFeatures& f, int* pLimit) {
        IntRect copy = box;
        const int d = m_marks.Mark(k).MatchShape(copy, staff, f);
        if (d >= 0 && d < *pLimit) {
            *pLimit = d;
            return true;
        }
        return false;
    };
    for (int k : {DynamicMarks::PPPP, DynamicMarks::PPP, DynamicMarks::PP, DynamicMarks::P})
        if (ask(k, r, features, &best))
            winner = k;
    if (winner == DynamicMarks::P) {
        // A p may be the end of a wider mark whose first letter stands
        // apart: try the box widened by its width to the left.
        IntRect e = r;
        e.left = std::max(0, r.left - r.Width());
        FitToInk(e, staff);
        const ShapeFeatures wide = ComputeShapeFeatures(m_image, e);
        // The wide box has a limit of its own, so its distances are not weighed against the lone
        // p's. Whichever wider mark fits best takes the ink even if the p was nearer; if none
        // fits, the p stays in the contest below.
        int limit = kBestLimit, wider = -1;
        for (int k : {DynamicMarks::PP, DynamicMarks::MP, DynamicMarks::FP})
            if (ask(k, e, wide, &limit))
                wider = k;
        if (wider >= 0) {
            m_marks.Mark(wider).AddIfFree(staff, e);
            return true;
        }
    }
    for (int k : {DynamicMarks::MP, DynamicMarks::FP, DynamicMarks::MF, DynamicMarks::F, DynamicMarks::FF,
                  DynamicMarks::FFF, DynamicMarks::FFFF, DynamicMarks::SF, DynamicMarks::SFZ})
        if (ask(k, r, features, &best))
            winner = k;
    if (m_bPedals)
        for (int k : {DynamicMarks::PEDAL_DOWN, DynamicMarks::PEDAL_RELEASE})
            if (ask(k, r, features, &best))
                winner = k;
    // An sf whose s and f both passed their letter tests is no ff, however
    // near the ff's features lie: the ff is told by its features alone.
    if (winner == DynamicMarks::FF) {
        IntRect copy = r;
        if (m_marks.Mark(DynamicMarks::SF).MatchShape(copy, staff, features) >= 0)
            winner = DynamicMarks::SF;
    }
    if (winner < 0)
        return false;
    if (winner == DynamicMarks::PEDAL_DOWN || winner == DynamicMarks::PEDAL_RELEASE) {
        // The pedal network confirms on a square about the mark, an eighth
        // larger on every side.
        const int W = r.Width(), H = r.Height(), m = std::max(W, H);
        // For a box 10 wide and 30 high, m is 30 and the left edge moves by -10, which centres the
        // square on the box. The margin of 30 / 8 = 3 then makes it 36 on a side.
        IntRect square{r.left, r.top, r.left + m, r.top + m};
        if (W <= H) {
            square.left += (W - H) / 2;
            square.right = square.left + m;
        } else {
            square.top -= (W - H) / 2;
            square.bottom = square.top + m;
        }
        square = {square.left - m / 8, square.top - m / 8, square.right + m / 8, square.bottom + m / 8};
        // The network tells a pedal sign from other ink; which of the two
        // it is the shapes tell better (it takes an engraved Ped. for a
        // release now and then, whose star the shapes never confuse).
        const int code = m_pedalClassifier ? m_pedalClassifier(square) : 0;
        // A refusal ends the attempt for this box: the runner-up among the dynamics is not tried
        // in the pedal's place.
        if (code != glyphon::code::PedalDown && code != glyphon::code::PedalRelease)
            return false;
    }
    // The box stored is r as it was fitted, not the copy that the winner's matching may have
    // narrowed.
    m_marks.Mark(winner).AddIfFree(staff, r);
    return true;
}

} // namespace qv
