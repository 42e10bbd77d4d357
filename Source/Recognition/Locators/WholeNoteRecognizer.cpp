#include "Recognition/Locators/WholeNoteRecognizer.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Locators/ShapeMoments.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qv {

namespace {

// The whole-note code of the networks.
constexpr int kWholeNote = 97;

} // namespace

WholeNoteRecognizer::WholeNoteRecognizer(const CRunImage& image, const StaffTable& staves, Classifier classify)
    : image_(image), staves_(staves), classify_(std::move(classify))
{
}

bool WholeNoteRecognizer::ColumnRun(int x, int y, int& start, int& end) const
{
    if (x < 0 || x >= image_.Width() || y < 0 || y >= image_.Height()) {
        start = end = y;
        return false;
    }
    int16_t s = int16_t(y), e = 0;
    const bool black = image_.FindRunInColumn(x, s, e) == 0;
    start = s;
    end = e;
    return black;
}

bool WholeNoteRecognizer::RowRun(int x, int y, int& start, int& end) const
{
    if (x < 0 || x >= image_.Width() || y < 0 || y >= image_.Height()) {
        start = end = x;
        return false;
    }
    int16_t s = int16_t(x), e = 0;
    const bool black = image_.FindRunInRow(s, e, y) == 0;
    start = s;
    end = e;
    return black;
}

void WholeNoteRecognizer::AddHead(const IntRect& box, int code)
{
    if (int(heads_.size()) < kMaxHeads)
        heads_.push_back({box, code});
}

bool WholeNoteRecognizer::Locate(const IntRect& area, int staff)
{
    heads_.clear();
    if (staff < 0 || staff >= kMaxStaves || staff >= staves_.staffCount)
        return false;
    staff_ = staves_.entries[staff];
    space_ = staff_.lineSpacing;
    if (space_ < 4)
        return false;
    IntRect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, image_.Width()),
              std::min(area.bottom, image_.Height())};
    if (r.IsEmpty())
        return false;
    const int slotCount = int(r.Height() / (0.9 * space_));
    // Paper above the ink is no part of a slot.
    for (int s = 0, e = 0; r.top < r.bottom && !RowRun(r.left, r.top, s, e) && e >= r.right;)
        ++r.top;
    if (slotCount == 0 || r.IsEmpty())
        return false;
    const double e = double(r.Height()) / slotCount;
    for (int i = 0; i < slotCount; ++i) {
        Box box{r.left, r.top + int(i * e), r.right - 1, r.top + int((i + 1) * e) - 1};
        if (Fit(box)) {
            FindChordNeighbours(box);
            continue;
        }
        // The fit may have run into ink beside the head (an accidental, a
        // barline's end): start again past the palest column it left.
        if (r.Width() <= 2 || box.l >= box.r || box.t > box.b || box.l < 0 || box.r >= image_.Width())
            continue;
        std::vector<int16_t> profile(std::size_t(box.W()) + 1, 0);
        int16_t least = 0, most = 0, mean = 0;
        image_.ColumnProfile(ShortRect{int16_t(box.l), int16_t(box.t), int16_t(box.r + 1), int16_t(box.b + 1)}, least,
                             most, mean, profile.data());
        const auto first = std::min_element(profile.begin(), profile.begin() + box.W());
        Box again = box;
        again.l = box.l + int(first - profile.begin()) + 1;
        if (again.l < again.r && Fit(again))
            FindChordNeighbours(again);
    }
    // The network has the last word.
    heads_.erase(std::remove_if(heads_.begin(), heads_.end(),
                                [&](const Head& h) {
                                    const bool inPage = !h.box.IsEmpty() && h.box.left >= 0 && h.box.top >= 0 &&
                                                        h.box.right <= image_.Width() &&
                                                        h.box.bottom <= image_.Height();
                                    return !inPage || (classify_ && classify_(h.box) != kWholeNote);
                                }),
                 heads_.end());
    return !heads_.empty();
}

bool WholeNoteRecognizer::Fit(Box& box)
{
    if (space_ < 4)
        return false;
    if (box.W() / space_ < 1.3)
        box.r = box.l + std::max(1, int(std::lround(acceptedCount_ > 0 ? meanWidth_ : 2 * space_))) - 1;
    box.l = std::max(box.l, 0);
    box.t = std::max(box.t, 0);
    box.r = std::min(box.r, image_.Width() - 1);
    box.b = std::min(box.b, image_.Height() - 1);
    if (box.l > box.r || box.t > box.b)
        return false;
    TrimRows(box);
    if (box.t > box.b)
        return false;
    FitSides(box);
    if (box.l > box.r)
        return false;
    TrimRows(box);
    if (box.t > box.b)
        return false;
    ExtendRows(box);
    FitSides(box);
    if (box.H() <= space_ / 2 || box.W() <= space_ / 2)
        return false;
    if (!TestHead(box))
        return false;
    AddHead(IntRect{box.l, box.t, box.r + 1, box.b + 1}, m_.code);
    return true;
}

void WholeNoteRecognizer::TrimRows(Box& box) const
{
    // The last paper row from the top (or the bottom) that runs in from
    // one side past the box's middle: the head starts after it.
    auto lastPaperRow = [&](int from, int step, int rows) {
        const int w = box.W();
        int found = -1;
        for (int side = 0; side < 2 && found < 0; ++side)
            for (int k = 0, y = from; k < rows; ++k, y += step) {
                int s = 0, e = 0;
                const int x = side == 0 ? box.l : box.r;
                if (RowRun(x, y, s, e))
                    continue;
                if (side == 0 ? e - box.l > w / 2 : box.r - s > w / 2)
                    found = y;
            }
        return found;
    };
    if (const int y = lastPaperRow(box.t, 1, box.H() / 2); y >= 0)
        box.t = y + 1;
    if (box.t > box.b)
        return;
    if (const int y = lastPaperRow(box.b, -1, box.H() / 2); y >= 0)
        box.b = y - 1;
}

void WholeNoteRecognizer::FitSides(Box& box) const
{
    const int ym = (box.t + box.b) / 2;
    auto run = [&](int x, int& length) {
        int s = 0, e = 0;
        const bool black = ColumnRun(x, ym, s, e);
        length = e - s;
        return black;
    };
    const int width = image_.Width();
    // (a) Out to the left over ink that thins towards the head's end.
    for (int w = box.W(), length = 0; box.l > 0 && run(box.l, length) && length <= w;) {
        if (length == w) {
            int before = 0;
            run(box.l - 1, before);
            if (before >= w)
                break;
        }
        --box.l;
        w = length;
    }
    // (b) Off the paper.
    for (int length = 0; box.l < box.r && !run(box.l, length);)
        ++box.l;
    // (c) Past thin ink (a line running in), unless the outline rises
    // steeply right after it.
    const double rise = std::max(0.1 * space_, 2.0);
    const int thin = int(std::ceil(0.4 * space_));
    for (int length = 0; box.l <= box.r;) {
        run(box.l, length);
        if (length > thin)
            break;
        int next = 0, after = 0;
        run(box.l + 1, next);
        run(box.l + 2, after);
        if (next - length > rise && after - next > rise)
            break;
        ++box.l;
    }
    if (box.l > box.r)
        return;
    // (d) Out to the right over ink no taller than the column before it;
    // a line of equal thin runs is left after a few columns.
    for (int h = box.H(), equal = 0; box.r + 1 < width;) {
        int s = 0, e = 0;
        if (!ColumnRun(box.r + 1, ym, s, e))
            break;
        const int part = std::min(e, box.b + 1) - std::max(s, box.t);
        if (part > h)
            break;
        if (part < h || part >= space_ / 2) {
            ++box.r;
            h = part;
            equal = 0;
            continue;
        }
        if (++equal > 3) {
            box.r -= equal;
            break;
        }
        int length = 0;
        run(box.r + 2, length);
        if (length > h)
            break;
        ++box.r;
        h = part;
    }
    // (e) Back off the paper.
    box.r = std::min(box.r + 1, width - 1);
    for (int length = 0; box.r > box.l && !run(box.r, length);)
        --box.r;
    // (f) Back past thin ink, as on the left.
    for (int length = 0; box.r >= box.l;) {
        run(box.r, length);
        if (length >= 0.4 * space_)
            break;
        int next = 0, after = 0;
        run(box.r - 1, next);
        run(box.r - 2, after);
        if (next - length > rise && after - next > rise)
            break;
        --box.r;
    }
}

void WholeNoteRecognizer::ExtendRows(Box& box) const
{
    // A box lower than a space was cut inside the head: follow its hollow
    // down and then its ring, and the hollow up.
    if (int(box.H() / space_) != 0)
        return;
    const int height = image_.Height(), limit = int(2 * space_);
    auto inside = [&](int s, int e) { return s > box.l && e - 1 < box.r; };
    int probe = (box.l + box.r) / 2, s = 0, e = 0;
    if (!RowRun(probe, box.b, s, e) && inside(s, e)) {
        probe = (s + e - 1) / 2;
        int y = box.b + 1;
        for (; y < height && y - box.b <= limit; ++y) {
            const bool black = RowRun(probe, y, s, e);
            if (!black && inside(s, e)) {
                box.b = y;
                probe = (s + e - 1) / 2;
                continue;
            }
            box.b = y;
            if (black)
                probe = (s + e - 1) / 2;
            break;
        }
        for (++y; y < height && y - box.b <= 1 && RowRun(probe, y, s, e) && inside(s, e); ++y) {
            box.b = y;
            probe = (s + e - 1) / 2;
        }
    }
    if (int(box.H() / space_) != 0)
        return;
    probe = (box.l + box.r) / 2;
    for (int moved = 0; box.t > 0 && moved < limit && !RowRun(probe, box.t, s, e) && inside(s, e); ++moved) {
        --box.t;
        probe = (s + e - 1) / 2;
    }
}

WholeNoteRecognizer::Hole WholeNoteRecognizer::MeasureHole(int x, int y, const Box& box) const
{
    Hole hole;
    int ys = 0, ye = 0;
    if (ColumnRun(x, y, ys, ye)) {
        hole.ok = true; // ink, no hollow: the bands refuse it
        return hole;
    }
    ys = std::max(ys, box.t);
    ye = std::min(ye, box.b + 1);
    int thinRows = 0, rows = 0, widest = 0, from = x, to = x + 1;
    long sum = 0;
    for (int row = ys; row < ye; ++row) {
        int s = 0, e = 0;
        RowRun(x, row, s, e);
        s = std::max(s, box.l);
        e = std::min(e, box.r + 1);
        int inkStart = 0, inkEnd = 0;
        const int ink = s > box.l && RowRun(s - 1, row, inkStart, inkEnd) ? s - std::max(inkStart, box.l) : 0;
        if (ink < 5 && ++thinRows > 5)
            return hole;
        const int w = e - s;
        sum += w;
        ++rows;
        if (w > widest) {
            widest = w;
            from = s;
            to = e;
        }
    }
    hole.ok = true;
    hole.width = widest;
    hole.meanWidth = rows > 0 ? double(sum) / rows : 0;
    // Its height, and how much of its top climbs from left to right.
    const int middle = (ys + ye) / 2;
    int columns = 0, climbing = 0, lastStart = -1;
    for (int c = from; c < to; ++c) {
        int s = 0, e = 0;
        if (ColumnRun(c, middle, s, e)) {
            lastStart = -1;
            continue;
        }
        s = std::max(s, box.t);
        e = std::min(e, box.b + 1);
        hole.height = std::max(hole.height, e - s);
        ++columns;
        if (lastStart >= 0 && s < lastStart)
            ++climbing;
        lastStart = s;
    }
    hole.slope = columns > 0 ? double(climbing) / columns : 0;
    return hole;
}

int WholeNoteRecognizer::Crossings(const Box& box, int cy) const
{
    const int c0 = int(0.2 * space_), cx = (box.l + box.r) / 2;
    auto columnLength = [&](int x, int y) {
        int s = 0, e = 0;
        ColumnRun(x, y, s, e);
        return e - s;
    };
    auto count = [&](int y, bool centre) {
        int n = 0;
        for (int x = box.l; x <= box.r;) {
            int s = 0, e = 0;
            const bool black = RowRun(x, y, s, e);
            s = std::max(s, box.l);
            e = std::min(e, box.r + 1);
            if (e <= x)
                break;
            x = e;
            if (!black)
                continue;
            const int w = e - s, mid = (s + e - 1) / 2;
            if (!centre) {
                n += w > 2 || columnLength(mid, y) > c0;
                continue;
            }
            if (w <= 2 || (m_.onLine && columnLength(mid, y) <= c0))
                continue;
            ++n;
            // Ink across the middle of the hollow.
            const int p = s > cx ? e - 1 : s;
            if (std::abs(p - cx) < p - box.l && std::abs(p - cx) < box.r - p)
                n = 9;
        }
        return n;
    };
    int most = count((box.t + cy) / 2, false);
    if (most <= 2) {
        most = std::max(most, count(cy, true));
        if (most <= 2)
            most = std::max(most, count((cy + box.b) / 2, false));
    }
    return most;
}

bool WholeNoteRecognizer::TestHead(const Box& box)
{
    m_ = Measures{};
    const int w = box.W(), h = box.H(), cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2;
    const double s2 = space_ / 2;
    // 1. A line through the head: rows inked across the box in its middle half.
    int first = -1, last = -1;
    for (int y = box.t + h / 4; y <= box.b - h / 4; ++y) {
        int s = 0, e = 0;
        if (RowRun(box.l, y, s, e) && s <= box.l && e > box.r) {
            if (first < 0)
                first = y;
            last = y;
        } else if (first >= 0) {
            break;
        }
    }
    int lineY = 0;
    if (first >= 0) {
        lineY = (first + last) / 2;
        m_.onLine = std::min(lineY - box.t, box.b - lineY) >= std::abs(lineY - cy);
    }
    // 2. Ink in every row between the outer ones.
    if (h > 2) {
        std::vector<int16_t> profile(std::size_t(h) + 1, 0);
        int16_t least = 0, most = 0, mean = 0;
        image_.RowProfile(ShortRect{int16_t(box.l), int16_t(box.t + 1), int16_t(box.r + 1), int16_t(box.b)}, least,
                          most, mean, profile.data());
        if (std::any_of(profile.begin(), profile.begin() + (h - 2), [](int16_t v) { return v <= 0; }))
            return false;
    }
    // 3. The stave position from the lines at the head's column.
    const StaveBreakpoint lines = StaffEntryLinesAt(staff_, cx);
    const int n = std::clamp(int(lines.lineCount), 0, kMaxStaveLines);
    if (n < 1)
        return false;
    const int topY = lines.lineY[0], bottomY = lines.lineY[n - 1];
    const double d = (bottomY - cy) / s2;
    int k = int(d);
    if (d - k > 0.5)
        ++k;
    int result = k;
    if ((std::abs(k) % 2 == 0) != m_.onLine) {
        result = k - 1;
        if (cy > topY - s2 && cy < bottomY + s2) {
            if (m_.onLine) {
                for (int i = 0; i < n; ++i)
                    if (std::abs(lines.lineY[i] - cy) < s2) {
                        result = 2 * (n - 1) - 2 * i;
                        break;
                    }
            } else {
                for (int i = 0; i + 1 < n; ++i)
                    if (lines.lineY[i] < cy && cy < lines.lineY[i + 1]) {
                        result = 2 * (n - 1) - 1 - 2 * i;
                        break;
                    }
            }
        }
    }
    m_.code = 128 + result;
    if (std::any_of(heads_.begin(), heads_.end(), [&](const Head& head) { return head.code == m_.code; }))
        return false;
    // 4. The hollow: above and below the line through it, or the one white
    // region about its centre.
    if (m_.onLine) {
        const int thick = std::max(9, staff_.lineThickness / 5 + 2);
        Hole parts[2];
        // The line's own thickness at the head: the table's figure is the
        // barline pass's column weight by now.
        int lineThickness = 0;
        for (int side = 0; side < 2; ++side) {
            bool found = false;
            for (int o = 0; o <= w && !found; ++o)
                for (const int x : {cx + o, cx - o}) {
                    if (found || x < box.l || x > box.r)
                        continue;
                    int s = 0, e = 0;
                    if (!ColumnRun(x, lineY, s, e) || e - s > thick)
                        continue;
                    const int y = side == 0 ? s - 1 : e;
                    int ws = 0, we = 0;
                    if (y < box.t || y > box.b || ColumnRun(x, y, ws, we))
                        continue;
                    // The hollow closes inside the box.
                    if (side == 0 ? ws <= box.t : we - 1 >= box.b)
                        continue;
                    parts[side] = MeasureHole(x, y, box);
                    lineThickness = e - s;
                    found = true;
                }
            if (!found || !parts[side].ok)
                return false;
        }
        for (Hole& part : parts) {
            if (part.height == 0 || part.height > 0.8 * space_)
                return false;
            if (part.height < 0.3 * space_)
                part.slope = 0;
            m_.holeWidth = std::max<double>(m_.holeWidth, part.width);
        }
        m_.holeHeight = parts[0].height + parts[1].height + lineThickness;
        m_.holeSlope = std::max(parts[0].slope, parts[1].slope);
    } else {
        const Hole hole = MeasureHole(cx, cy, box);
        if (!hole.ok)
            return false;
        m_.holeWidth = hole.width;
        m_.meanHoleWidth = hole.meanWidth;
        m_.holeHeight = hole.height;
        m_.holeSlope = hole.slope;
    }
    // The ring closes above and below the hollow, on a line too: a letter's
    // crossbar between its two stems (an fff's) passes for a line through
    // a head, and under it the paper between the stems runs out of the box.
    for (const int y : {box.t + 1, box.b - 1}) {
        int s = 0, e = 0;
        if (RowRun(cx, y, s, e))
            continue;
        if (s <= box.l || e - 1 >= box.r || e - s <= 0.4 * w)
            continue;
        return false;
    }
    // 5. Crossings of the ring.
    m_.crossings = Crossings(box, cy);
    // 6. Size and shape.
    ShapeMoments moments(image_);
    moments.Compute(IntRect{box.l, box.t, box.r + 1, box.b + 1});
    m_.hu1 = moments.Hu1();
    m_.hu2 = moments.Hu2();
    const double S = space_, t = m_.hu1, o = m_.hu2;
    // The spread of the head's ink. Both engravers' heads on a line reach
    // t 0.38 and o 0.25 (the line runs through the box to both sides), and
    // in a space o 0.25: narrower bands lost a third of the heads on lines.
    const bool shape = m_.onLine ? t > 0.24 && t < 0.39 && o > 0.06 && o < 0.26
                                 : t > 0.31 && t < 0.422 && o > 0.02 && o < 0.26;
    if (m_.code < 117 || m_.code > 145 || m_.crossings >= 3)
        return false;
    if (m_.holeHeight / S <= 0.49 || m_.holeHeight / S >= 1.01)
        return false;
    if (!(m_.onLine || m_.meanHoleWidth > 3) || m_.holeSlope >= 0.4)
        return false;
    if (m_.holeWidth / S <= 0.24 || m_.holeWidth / S >= 0.91)
        return false;
    if (w / S <= (m_.onLine ? 1.29 : 1.32) || w / S >= 2.51)
        return false;
    if (h / S <= 0.49 || h / S >= 1.51)
        return false;
    if (!shape || !CountLedgers(box, m_.code))
        return false;
    // 7. The page's heads so far steer the width of later narrow boxes.
    const double a = acceptedCount_;
    meanHeight_ = meanHeight_ * a / (a + 1) + h / (a + 1);
    meanWidth_ = meanWidth_ * a / (a + 1) + w / (a + 1);
    ++acceptedCount_;
    return true;
}

bool WholeNoteRecognizer::CountLedgers(const Box& box, int code)
{
    if (code >= 127 && code <= 137)
        return true;
    const bool above = code > 136;
    const int k = above ? code - 136 : 128 - code;
    const int left = box.l - box.W() / 10;
    const int right = box.r + (box.r - left + 1) / 10;
    const StaveBreakpoint lines = StaffEntryLinesAt(staff_, (box.l + box.r) / 2);
    const int n = std::clamp(int(lines.lineCount), 1, kMaxStaveLines);
    const int s = int(space_);
    const int top = above ? box.t + int(0.3 * space_) : lines.lineY[n - 1] + s / 2;
    const int bottom = above ? lines.lineY[0] - s / 2 : box.b - int(0.3 * space_);
    const int most = std::min(k / 2 + 2, 20);
    int count = 0;
    if (left >= 0 && right < image_.Width() && top >= 0 && bottom < image_.Height() && bottom >= top) {
        std::vector<int16_t> profile(std::size_t(bottom - top + 2), 0);
        int16_t least = 0, high = 0, mean = 0;
        image_.RowProfile(ShortRect{int16_t(left), int16_t(top), int16_t(right + 1), int16_t(bottom + 1)}, least, high,
                          mean, profile.data());
        // A ledger line crosses the head's whole width; a run of such rows
        // thinner than half a space is one line.
        const int full = (4 * box.W()) / 5;
        for (int y = 0; y <= bottom - top && count < most;) {
            if (profile[std::size_t(y)] < full) {
                ++y;
                continue;
            }
            int end = y;
            while (end <= bottom - top && profile[std::size_t(end)] >= full)
                ++end;
            count += end - y < s / 2;
            y = end;
        }
    }
    m_.ledgers = count;
    return count >= 1 && count == k / 2;
}

void WholeNoteRecognizer::FindChordNeighbours(const Box& head)
{
    // A second-apart chord sets its heads on both sides of one column, a
    // half head up or down.
    const int w = head.W(), half = head.H() / 2, shifted = int(0.7 * w);
    auto tryAt = [&](int dx, int dy) {
        for (const int step : {w, shifted}) {
            Box box{head.l + dx * step, head.t + dy * half, head.r + dx * step, head.b + dy * half};
            if (Fit(box))
                return true;
        }
        return false;
    };
    tryAt(-1, 1);
    tryAt(1, 1);
    if (tryAt(1, -1))
        tryAt(-1, -1);
}

WholeNoteRecognizer::Classifier WholeNoteNetwork(glyphon::Glyphon& engine)
{
    return [pEngine = &engine](const IntRect& head) {
        return int(pEngine->ClassifyWholeNote(glyphon::SymbolBox{head.left, head.top, head.Width(), head.Height()}).code);
    };
}

void KeepOutlinedHits(std::vector<WholeNoteHit>& hits, WholeNoteRecognizer& recognizer, const StaffTable& staves)
{
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const WholeNoteHit& h) {
                                  if (h.staff < 0 || h.staff >= std::min(staves.staffCount, kMaxStaves))
                                      return true;
                                  // The probe's window with room for the outline's walks;
                                  // then without the room on the right, where a dotted
                                  // note's dot would join its outline.
                                  const int s = staves.entries[h.staff].lineSpacing;
                                  const int cx = (h.box.left + h.box.right) / 2, cy = (h.box.top + h.box.bottom) / 2;
                                  for (const int nRight : {h.box.right + s / 2, h.box.right}) {
                                      const IntRect box{h.box.left - s / 2, h.box.top - s / 4, nRight,
                                                        h.box.bottom + s / 4};
                                      if (!recognizer.Locate(box, h.staff))
                                          continue;
                                      for (int k = 0; k < recognizer.GetCount(); ++k) {
                                          const IntRect& r = recognizer.HeadAt(k).box;
                                          if (cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom)
                                              return false;
                                      }
                                  }
                                  return true;
                              }),
               hits.end());
}

} // namespace qv
