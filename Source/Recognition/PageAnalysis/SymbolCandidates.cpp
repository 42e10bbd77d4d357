#include "Recognition/PageAnalysis/SymbolCandidates.h"

#include "Recognition/PageAnalysis/StaffTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qv {

namespace {

constexpr int kMaxLines = kMaxStaveLines;

bool ByXThenY(const glyphon::SymbolBox& a, const glyphon::SymbolBox& b)
{
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

} // namespace

SymbolCandidates::SymbolCandidates(const EngineImage& image, const StaffTable& table, Classifier classify,
                                   bool bPedals)
    : m_source(image), m_table(table), m_classify(std::move(classify)), m_bPedals(bPedals)
{
}

int SymbolCandidates::LinesAt(int i, int x, int* pLines) const
{
    StaveBreakpoint lines;
    lines.x = x;
    StaffEntryLinesAtX(lines, m_table.entries[i]);
    const int n = std::clamp<int>(lines.lineCount, 0, kMaxLines);
    std::copy(lines.lineY, lines.lineY + n, pLines);
    return n;
}

int SymbolCandidates::NearestStaff(const glyphon::SymbolBox& box) const
{
    const int count = std::clamp(m_table.staffCount, 0, kMaxStaves);
    const int middle = box.y + box.height / 2;
    int best = -1, distance = 0;
    for (int i = 0; i < count; ++i) {
        int lines[kMaxLines];
        const int n = LinesAt(i, box.x + box.width / 2, lines);
        if (n == 0)
            continue;
        const int d = std::abs((lines[0] + lines[n - 1]) / 2 - middle);
        if (best < 0 || d < distance)
            best = i, distance = d;
    }
    return best;
}

bool SymbolCandidates::WithinStaff(int i, const glyphon::SymbolBox& box, int margin) const
{
    int lines[kMaxLines];
    const int n = LinesAt(i, box.x + box.width / 2, lines);
    return n > 0 && box.y >= lines[0] - margin && box.y + box.height <= lines[n - 1] + margin + 1;
}

void SymbolCandidates::EraseStaveLines()
{
    // A line's pixels are the short upright runs of ink through its rows;
    // a symbol's strokes across the line are taller and stay.
    m_copy.assign(m_source.pixels, m_source.pixels + std::size_t(m_source.width) * std::size_t(m_source.height));
    m_erased.clear();
    const int count = std::clamp(m_table.staffCount, 0, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = m_table.entries[i];
        // The upright runs of ink through the lines' rows, column by column.
        std::vector<LinePiece> runs;
        for (int x = std::max(0, int(entry.left)); x <= std::min(int(entry.right), m_source.width - 1); ++x) {
            int lines[kMaxLines];
            const int n = LinesAt(i, x, lines);
            for (int j = 0; j < n; ++j) {
                const int y = lines[j];
                if (y < 0 || y >= m_source.height || m_source.At(x, y) != 0)
                    continue;
                int y0 = y, y1 = y;
                while (y0 > 0 && m_source.At(x, y0 - 1) == 0)
                    --y0;
                while (y1 + 1 < m_source.height && m_source.At(x, y1 + 1) == 0)
                    ++y1;
                runs.push_back({x, y0, y1});
            }
        }
        // Runs up to a fifth of a space are the line's alone, and no more
        // than a row longer than the commonest run, the bare line: where
        // the lines are thinner than that, the corners where a flat's bowl
        // meets its stroke beside a line would go with the line and part
        // the sign. The staff entry's thickness word is no measure here:
        // the barline pass has put its column weight there (several times
        // a line's thickness, which took the bars of sharps and naturals
        // for line).
        std::vector<int> lengths(std::size_t(std::max(2, int(entry.lineSpacing))) + 2, 0);
        for (const LinePiece& run : runs)
            ++lengths[std::size_t(std::min(run.y1 - run.y0 + 1, int(lengths.size()) - 1))];
        const int commonest = int(std::max_element(lengths.begin() + 1, lengths.end() - 1) - lengths.begin());
        const int longest = std::min(std::max(2, (entry.lineSpacing + 2) / 5), commonest + 1);
        for (const LinePiece& run : runs) {
            if (run.y1 - run.y0 + 1 > longest)
                continue;
            m_erased.push_back(run);
            for (int r = run.y0; r <= run.y1; ++r)
                m_copy[std::size_t(r) * std::size_t(m_source.width) + std::size_t(run.x)] = 255;
        }
    }
    m_bare = m_copy;
}

bool SymbolCandidates::RestoreTouchingLinePieces(const glyphon::SymbolBox& box)
{
    bool restored = false;
    for (const LinePiece& piece : m_erased) {
        if (piece.x < box.x || piece.x >= box.x + box.width || piece.y1 < box.y - 1 || piece.y0 > box.y + box.height)
            continue;
        for (int r = piece.y0; r <= piece.y1; ++r) {
            uint8_t& pixel = m_copy[std::size_t(r) * std::size_t(m_source.width) + std::size_t(piece.x)];
            restored = restored || pixel != 0;
            pixel = 0;
        }
    }
    return restored;
}

glyphon::SymbolBox SymbolCandidates::GrowBoxFromInk(const glyphon::SymbolBox& box)
{
    if (m_copy.empty())
        EraseStaveLines();
    const EngineImage copy{m_copy.data(), m_source.width, m_source.height};
    const InkPoint seed = FindFirstInk(copy, box);
    if (seed.x < 0)
        return {-1, -1, -1, -1};
    const int staff = NearestStaff(box);
    int h = 40;
    if (staff >= 0) {
        int lines[kMaxLines];
        const int n = LinesAt(staff, box.x, lines);
        h = n > 1 ? lines[n - 1] - lines[0] : std::max(1, int(m_table.entries[staff].lineSpacing) * 4);
    }
    const glyphon::SymbolBox clip{std::max(0, seed.x - h / 2), seed.y - h,
                                  std::min(h, m_source.width - 1 - std::max(0, seed.x - h / 2)), 2 * h};
    return GrowWithin(seed, clip);
}

glyphon::SymbolBox SymbolCandidates::GrowWithin(InkPoint seed, const glyphon::SymbolBox& clip)
{
    const EngineImage copy{m_copy.data(), m_source.width, m_source.height};
    RegionGrower grower(copy);
    glyphon::SymbolBox grown, previous;
    for (int round = 0;; ++round) {
        grown = grower.ComponentBox(seed, clip);
        if ((round > 0 && grown == previous) || !RestoreTouchingLinePieces(grown))
            break;
        previous = grown;
    }
    return grown;
}

glyphon::SymbolBox SymbolCandidates::SignReach(const glyphon::SymbolBox& box, int a, int least) const
{
    // A sign stands within its probe's columns (the head and stem that end
    // the probe are no sign's), a space left of them at most and right of
    // the signs found before it, and three spaces tall about its note's
    // middle, or a chord's other note's.
    const int left = std::max({0, box.x - a, least}), right = std::min(m_source.width, box.x + box.width);
    const int top = std::max(0, box.y + box.height / 2 - 3 * a),
              bottom = std::min(m_source.height, box.y + box.height / 2 + 3 * a);
    return {left, top, right - left, bottom - top};
}

glyphon::SymbolBox SymbolCandidates::GrowSignFromInk(const glyphon::SymbolBox& box, int a, int least)
{
    const EngineImage copy{m_copy.data(), m_source.width, m_source.height};
    const InkPoint seed = FindFirstInk(copy, box);
    if (seed.x < 0 || a < 4)
        return {-1, -1, -1, -1};
    glyphon::SymbolBox grown = GrowWithin(seed, SignReach(box, a, least));
    if (grown.width <= 0 || grown.height <= 0)
        return {-1, -1, -1, -1};
    // The slur's thin stroke runs on beside the sign (over a ledger line's
    // end before the head): columns holding no more ink than such strokes,
    // half a space and a quarter of the sign's tallest column, are taken
    // off both sides, then the rows no kept column inks.
    auto columnInk = [&](int x) {
        int n = 0;
        for (int y = grown.y; y < grown.y + grown.height; ++y)
            n += copy.At(x, y) == 0 ? 1 : 0;
        return n;
    };
    int tallest = 0;
    for (int x = grown.x; x < grown.x + grown.width; ++x)
        tallest = std::max(tallest, columnInk(x));
    const int thin = std::max({2, a / 2, tallest / 4});
    int x0 = grown.x, x1 = grown.x + grown.width - 1;
    while (x0 < x1 && columnInk(x0) <= thin)
        ++x0;
    while (x1 > x0 && columnInk(x1) <= thin)
        --x1;
    int y0 = -1, y1 = -1;
    for (int y = grown.y; y < grown.y + grown.height; ++y)
        for (int x = x0; x <= x1; ++x)
            if (copy.At(x, y) == 0) {
                if (y0 < 0)
                    y0 = y;
                y1 = y;
                break;
            }
    // What is left must be a sign's size: a beam's stub with its stem is
    // taller.
    if (y0 < 0 || 2 * (y1 - y0 + 1) > 7 * a || x1 - x0 + 1 > 2 * a)
        return {-1, -1, -1, -1};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

glyphon::SymbolBox SymbolCandidates::GrowBrokenSign(const glyphon::SymbolBox& box, int a, int least) const
{
    const EngineImage copy{m_copy.data(), m_source.width, m_source.height};
    const InkPoint seed = FindFirstInk(copy, box);
    if (seed.x < 0 || a < 4)
        return {-1, -1, -1, -1};
    const glyphon::SymbolBox reach = SignReach(box, a, least);
    const int left = reach.x, top = reach.y, w = reach.width, h = reach.height;
    if (w <= 0 || h <= 0)
        return {-1, -1, -1, -1};
    std::vector<uint8_t> bridged(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bridged[std::size_t(y) * std::size_t(w) + std::size_t(x)] = copy.At(left + x, top + y);
    const int widest = std::max(2, a / 5);
    for (int x = 0; x < w; ++x) {
        int lastInk = -1;
        for (int y = 0; y < h; ++y) {
            if (bridged[std::size_t(y) * std::size_t(w) + std::size_t(x)] != 0)
                continue;
            if (lastInk >= 0 && y - lastInk - 1 <= widest)
                for (int g = lastInk + 1; g < y; ++g)
                    bridged[std::size_t(g) * std::size_t(w) + std::size_t(x)] = 0;
            lastInk = y;
        }
    }
    RegionGrower grower(EngineImage{bridged.data(), w, h});
    const glyphon::SymbolBox grown = grower.ComponentBox({seed.x - left, seed.y - top});
    if (grown.width <= 0 || grown.height <= 0)
        return {-1, -1, -1, -1};
    return {grown.x + left, grown.y + top, grown.width, grown.height};
}

glyphon::SymbolBox SymbolCandidates::CutAtJoin(const glyphon::SymbolBox& blob, int probeEnd, int a) const
{
    if (blob.x < 0 || blob.x + blob.width < probeEnd - 1)
        return {-1, -1, -1, -1};
    const EngineImage copy{m_copy.data(), m_source.width, m_source.height};
    const int end = blob.x + blob.width - 1, first = std::max(blob.x + a / 2, end - (a + 1) / 2);
    // The stave lines' pixels the blob took back are no part of the join.
    std::vector<LinePiece> lines;
    for (const LinePiece& piece : m_erased)
        if (piece.x >= first && piece.x < end && piece.y1 >= blob.y && piece.y0 < blob.y + blob.height)
            lines.push_back(piece);
    auto columnInk = [&](int x) {
        int n = 0;
        for (int y = blob.y; y < blob.y + blob.height; ++y)
            n += copy.At(x, y) == 0 ? 1 : 0;
        for (const LinePiece& piece : lines)
            if (piece.x == x)
                for (int y = std::max(piece.y0, blob.y); y <= std::min(piece.y1, blob.y + blob.height - 1); ++y)
                    n -= copy.At(x, y) == 0 ? 1 : 0;
        return n;
    };
    int cut = -1, thinnest = 0;
    for (int x = first; x < end; ++x)
        if (const int n = columnInk(x); cut < 0 || n < thinnest)
            cut = x, thinnest = n;
    if (cut <= blob.x || thinnest > std::max(2, a / 4))
        return {-1, -1, -1, -1};
    int y0 = -1, y1 = -1;
    for (int y = blob.y; y < blob.y + blob.height; ++y)
        for (int x = blob.x; x < cut; ++x)
            if (copy.At(x, y) == 0) {
                y0 = y0 < 0 ? y : y0;
                y1 = y;
                break;
            }
    if (y0 < 0)
        return {-1, -1, -1, -1};
    return {blob.x, y0, cut - blob.x, y1 - y0 + 1};
}

bool SymbolCandidates::OfASignsSize(const glyphon::SymbolBox& box, int a)
{
    // A sign is about three spaces tall at most and a double flat, the
    // widest, two spaces wide: a scan's ragged edges add a little.
    return box.height <= 4 * a && 2 * box.width <= 5 * a;
}

glyphon::SymbolBox SymbolCandidates::NearHeadEnd(const glyphon::SymbolBox& box, int a, bool bPastHeadInk) const
{
    // The probe's last inked column, and half a space left of it: a sign
    // standing before its head ends there.
    const EngineImage copy{m_copy.data(), m_source.width, m_source.height};
    auto inked = [&](int x) {
        for (int y = box.y; y < box.y + box.height; ++y)
            if (copy.At(x, y) == 0)
                return true;
        return false;
    };
    int x = box.x + box.width - 1;
    // Ink the probe's end touches is the head's own: its edge, where the
    // head found is narrower than its ink, or the ledger line it sits on
    // run on left of it. The sign stands before the gap left of that ink.
    if (bPastHeadInk) {
        if (x < box.x || !inked(x))
            return {box.x, box.y, 0, 0};
        while (x >= box.x && inked(x))
            --x;
    }
    for (; x >= box.x; --x)
        if (inked(x)) {
            const int left = std::max(box.x, x + 1 - std::max(2, a / 2));
            return {left, box.y, x + 1 - left, box.height};
        }
    return {box.x, box.y, 0, 0};
}

bool SymbolCandidates::InText(const glyphon::SymbolBox& box) const
{
    if (box.x < 0 || box.width <= 0 || box.height <= 0)
        return false;
    const int64_t area = int64_t(box.width) * box.height;
    const bool overlaps = std::any_of(m_textLines.begin(), m_textLines.end(), [&](const IntRect& line) {
        const int64_t w = std::min(line.right, box.x + box.width) - std::max(line.left, box.x);
        const int64_t h = std::min(line.bottom, box.y + box.height) - std::max(line.top, box.y);
        const int64_t lineArea = int64_t(line.Width()) * line.Height();
        return w > 0 && h > 0 && 10 * w * h >= 4 * std::min(area, lineArea);
    });
    if (!overlaps)
        return false;
    // The staff whose line span lies nearest: the box's rows between its
    // outer lines.
    const int count = std::clamp(m_table.staffCount, 0, kMaxStaves);
    int best = -1, distance = 0, top = 0, bottom = 0;
    for (int i = 0; i < count; ++i) {
        int lines[kMaxLines];
        const int n = LinesAt(i, box.x + box.width / 2, lines);
        if (n == 0)
            continue;
        const int d = box.y + box.height <= lines[0] ? lines[0] - (box.y + box.height)
                      : box.y > lines[n - 1]         ? box.y - lines[n - 1]
                                                     : 0;
        if (best < 0 || d < distance)
            best = i, distance = d, top = lines[0], bottom = lines[n - 1];
    }
    if (best < 0)
        return true;
    const int inside = std::min(box.y + box.height - 1, bottom) - std::max(box.y, top) + 1;
    return 10 * std::max(inside, 0) < 6 * box.height;
}

void SymbolCandidates::SelectCandidateBoxes(const std::vector<glyphon::SymbolBox>& input)
{
    m_inputInText.clear();
    m_componentsInText.clear();
    m_components.clear();
    m_classifiable.clear();
    m_other.clear();
    m_accepted.clear();
    m_rejected.clear();
    EraseStaveLines();
    // The blobs already named while the probes were searched.
    std::vector<Classified> named;
    for (const glyphon::SymbolBox& box : input) {
        if (box.x < 0 || box.y < 0 || box.x + box.width > m_source.width || box.y + box.height > m_source.height)
            continue;
        if (InText(box)) {
            m_inputInText.push_back(box);
            continue;
        }
        // A chord's signs stand side by side in its heads' probes, the
        // farthest first: each blob is grown, and after a sign the probe is
        // searched on right of it.
        glyphon::SymbolBox rest = box;
        auto name = [&](const glyphon::SymbolBox& blob) {
            const auto known =
                std::find_if(named.begin(), named.end(), [&](const Classified& c) { return c.box == blob; });
            if (known != named.end())
                return *known;
            named.push_back(m_classify(blob));
            return named.back();
        };
        auto isSign = [](const Classified& c) {
            return c.confidence >= 0.5f && c.code >= glyphon::code::Sharp && c.code <= glyphon::code::DoubleSharp;
        };
        int specks = 0;
        for (int n = 0; n < 3 && rest.width > 0; ++n) {
            glyphon::SymbolBox grown = GrowBoxFromInk(rest);
            // A sign a slur or a tie touches grows into its ink, wider than
            // any sign: it is grown again within a sign's reach.
            const int staff = grown.x >= 0 ? NearestStaff(grown) : -1;
            const int a = staff >= 0 ? m_table.entries[staff].lineSpacing : 0;
            // A scan's speck, a quarter of a space or less each way, is no
            // symbol, and as the probe's first ink it hid the sign behind
            // it: it is wiped from the copy and the probe searched again (a
            // few times at most).
            if (grown.x >= 0 && a > 0 && 4 * grown.width <= a && 4 * grown.height <= a && specks < 4) {
                for (int y = grown.y; y < grown.y + grown.height; ++y)
                    std::fill_n(m_copy.begin() + std::ptrdiff_t(y) * m_source.width + grown.x, grown.width, uint8_t(255));
                ++specks;
                --n;
                continue;
            }
            const int least = n == 0 ? 0 : rest.x;
            if (a > 0 && (2 * grown.width > 5 * a || grown.height >= 10 * a)) {
                const glyphon::SymbolBox sign = GrowSignFromInk(rest, a, least);
                if (sign.x >= 0)
                    grown = sign;
            }
            const bool inText = grown.x >= 0 && InText(grown);
            Classified sign{grown, 0, 0};
            if (grown.x >= 0 && !inText && OfASymbolsSize(grown))
                sign = name(grown);
            // A sign on a ledger line grows along it into the note's stem
            // and heads, and the probe's first ink may be the note's before
            // it (its head, a dot): where the blob is no sign, the ink
            // within a sign's reach is read, the probe's first and then the
            // ink nearest the head.
            if (grown.x >= 0 && !inText && a > 0 && (!isSign(sign) || !OfASignsSize(grown, a))) {
                for (const glyphon::SymbolBox& from : {rest, NearHeadEnd(rest, a)}) {
                    if (from.width <= 0)
                        continue;
                    const glyphon::SymbolBox within = GrowSignFromInk(from, a, std::max(least, from.x - a));
                    // Only a blob that ran on into other ink, half a space
                    // or more beyond the sign, is read again: the thin tail
                    // trimmed off a line that stands alone (an arpeggio's)
                    // leaves no sign.
                    const int m = a / 2;
                    const bool ranOn = grown.x < within.x - m || grown.y < within.y - m ||
                                       grown.x + grown.width > within.x + within.width + m ||
                                       grown.y + grown.height > within.y + within.height + m;
                    if (within.x < 0 || !ranOn || InText(within) || !OfASymbolsSize(within))
                        continue;
                    // Every sign but the double sharp is two spaces tall
                    // or more: a shorter piece is a mark's stroke.
                    const Classified c = name(within);
                    if (isSign(c) && (c.code == glyphon::code::DoubleSharp || within.height >= 2 * a)) {
                        grown = within;
                        sign = c;
                        break;
                    }
                }
            }
            // A box the scan's damage made of a sign, read again, is taken
            // only where the network is sure of the sign and it has a sign's
            // height (a double sharp is short).
            auto takeWhereSure = [&](const glyphon::SymbolBox& box) {
                if (!OfASignsSize(box, a) || InText(box) || !OfASymbolsSize(box))
                    return;
                const Classified c = name(box);
                if (isSign(c) && c.confidence >= 0.8f &&
                    (c.code == glyphon::code::DoubleSharp || box.height >= 2 * a)) {
                    grown = box;
                    sign = c;
                }
            };
            // A sign a scan broke leaves a piece of it, no sign and less than
            // a sign's height: the pieces are joined across their gaps and
            // read again (half a double flat cut off by its probe, joined to
            // the other ink in its columns, read a sharp at one half).
            if (grown.x >= 0 && !inText && a > 0 && !isSign(sign) && grown.height < 2 * a) {
                const glyphon::SymbolBox whole = GrowBrokenSign(rest, a, least);
                if (whole.x >= 0 && whole.height > grown.height)
                    takeWhereSure(whole);
            }
            // A sign the scan's blur joined to its head runs on to the
            // probe's end, and the head's ink there keeps the thin-column
            // trim from reaching the join: the blob is cut at its thinnest
            // column in the last half space (a double flat's two halves
            // join further left) and read again, and taken where the
            // network is sure of the sign.
            if (grown.x >= 0 && !inText && a > 0 && !isSign(sign)) {
                const glyphon::SymbolBox joined = GrowSignFromInk(rest, a, least);
                const glyphon::SymbolBox cut = CutAtJoin(joined, rest.x + rest.width, a);
                if (cut.x >= 0)
                    takeWhereSure(cut);
            }
            // A flat's stroke stands off its bowl where the rows that join
            // them lie next to the lines the bowl touches (a scan's blur
            // thickens them into the lines) and were taken off with them:
            // a thin stroke of a sign's height, no sign alone, is read
            // with the blob just right of it.
            if (grown.x >= 0 && !inText && a > 0 && !isSign(sign) && 2 * grown.width < a && grown.height >= 2 * a) {
                const int next = grown.x + grown.width;
                const int end = rest.x + rest.width;
                if (end - next > 0) {
                    const glyphon::SymbolBox beside = GrowBoxFromInk({next, rest.y, end - next, rest.height});
                    if (beside.x >= 0 && 4 * (beside.x - next) <= a) {
                        const int x0 = grown.x, y0 = std::min(grown.y, beside.y);
                        const int x1 = std::max(next, beside.x + beside.width);
                        const int y1 = std::max(grown.y + grown.height, beside.y + beside.height);
                        takeWhereSure({x0, y0, x1 - x0, y1 - y0});
                    }
                }
            }
            // A chord's signs a scan's blur brought up to each other meet
            // on a line, and the line's pieces put back for one sign join
            // it to the next: the blob is grown again on the copy with no
            // line put back, within a sign's reach, and taken where the
            // network is sure of it. A blob the reach cuts off above or
            // below is a longer stroke's (an arpeggio's), no sign.
            if (grown.x >= 0 && !inText && a > 0 && !isSign(sign) && !m_bare.empty()) {
                const EngineImage bare{m_bare.data(), m_source.width, m_source.height};
                const InkPoint seed = FindFirstInk(bare, rest);
                const glyphon::SymbolBox reach = SignReach(rest, a, least);
                if (seed.x >= 0) {
                    RegionGrower grower(bare);
                    const glyphon::SymbolBox alone = grower.ComponentBox(seed, reach);
                    if (alone.width > 0 && !(alone == grown) && alone.y > reach.y &&
                        alone.y + alone.height < reach.y + reach.height)
                        takeWhereSure(alone);
                }
            }
            // The ink nearest the head may be the head's own, touching the
            // probe's end (its edge, where the head found is narrower than
            // its ink, or its ledger line run on left of it), apart from the
            // sign: where nothing else read a sign, the ink before the gap
            // left of it is read, and taken where the network is sure.
            if (grown.x >= 0 && !inText && a > 0 && !isSign(sign)) {
                const glyphon::SymbolBox from = NearHeadEnd(rest, a, true);
                if (from.width > 0) {
                    const glyphon::SymbolBox within = GrowSignFromInk(from, a, std::max(least, from.x - a));
                    if (within.x >= 0)
                        takeWhereSure(within);
                }
            }
            const auto at = std::lower_bound(m_components.begin(), m_components.end(), grown, ByXThenY);
            if (at == m_components.end() || !(*at == grown))
                m_components.insert(at, grown);
            // Only a sign has another of the chord's on its right.
            if (!isSign(sign))
                break;
            const int next = grown.x + grown.width;
            if (next <= rest.x || 2 * (rest.x + rest.width - next) < a)
                break;
            rest.width -= next - rest.x;
            rest.x = next;
        }
    }
    // Sizes a symbol can have against the staff space.
    for (const glyphon::SymbolBox& box : m_components) {
        if (InText(box)) {
            m_componentsInText.push_back(box);
            continue;
        }
        (OfASymbolsSize(box) ? m_classifiable : m_other).push_back(box);
    }
    for (const glyphon::SymbolBox& box : m_classifiable) {
        const auto known = std::find_if(named.begin(), named.end(), [&](const Classified& c) { return c.box == box; });
        const Classified result = known != named.end() ? *known : m_classify(box);
        (result.confidence >= 0.5f ? m_accepted : m_rejected).push_back(result);
    }
    // A sign read inside another sign's box, of a sign's size, is that
    // sign's part (a double flat's half, which reads as a flat alone, grown
    // from one head of a chord where another head's search grew the whole
    // sign): the whole sign stands. A larger blob read as a sign is none.
    const auto isAccidental = [](const Classified& c) {
        return c.code >= glyphon::code::Sharp && c.code <= glyphon::code::DoubleSharp;
    };
    const auto isWholeSign = [&](const Classified& c) {
        const int staff = NearestStaff(c.box);
        return isAccidental(c) && staff >= 0 && OfASignsSize(c.box, m_table.entries[staff].lineSpacing);
    };
    const auto within = [](const glyphon::SymbolBox& inner, const glyphon::SymbolBox& outer) {
        return !(inner == outer) && inner.x >= outer.x && inner.y >= outer.y &&
               inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
    };
    const std::vector<Classified> accepted = m_accepted;
    m_accepted.erase(std::remove_if(m_accepted.begin(), m_accepted.end(),
                                    [&](const Classified& c) {
                                        return isAccidental(c) &&
                                               std::any_of(accepted.begin(), accepted.end(), [&](const Classified& o) {
                                                   return isWholeSign(o) && within(c.box, o.box);
                                               });
                                    }),
                     m_accepted.end());
}

bool SymbolCandidates::OfASymbolsSize(const glyphon::SymbolBox& box) const
{
    const int staff = box.x >= 0 ? NearestStaff(box) : -1;
    const int a = staff >= 0 ? m_table.entries[staff].lineSpacing : 0;
    const int c = int(0.5 * a);
    return c < box.height && c < box.width && box.width < int(5.5 * a) && box.height < 10 * a;
}

bool SymbolCandidates::IsBlockRest(int i, const glyphon::SymbolBox& box, int* pKind) const
{
    int lines[kMaxLines];
    if (LinesAt(i, box.x + box.width / 2, lines) != 5)
        return false;
    const int a = m_table.entries[i].lineSpacing;
    const int y1 = lines[1], y2 = lines[2];
    if (y2 < y1 || box.height > a || box.width > 2 * a || box.height >= box.width)
        return false;
    const int inside = std::min(box.y + box.height - 1, y2) - std::max(box.y, y1) + 1;
    if (10 * inside < 7 * box.height)
        return false;
    // Hanging from the line above is a whole rest, sitting on the one below
    // a half rest.
    *pKind = y2 - (box.y + box.height - 1) <= box.y - y1 ? 3 : 2;
    return true;
}

void SymbolCandidates::DispatchSymbols(const NoteheadSearch& search)
{
    namespace code = glyphon::code;
    m_unhandled.clear();
    m_handled.clear();
    m_rests.clear();
    m_accidentals.clear();
    m_pedals.clear();
    for (const Classified& result : m_accepted) {
        const glyphon::SymbolBox& box = result.box;
        const int staff = NearestStaff(box);
        if (staff < 0) {
            m_unhandled.push_back(result);
            continue;
        }
        const int a = m_table.entries[staff].lineSpacing;
        int kind = 0;
        switch (result.code) {
        case code::WholeRest:
        case code::HalfRest:
            if (!IsBlockRest(staff, box, &kind))
                kind = 0;
            break;
        case code::QuarterRest:
            kind = 2 * box.height > 3 * a && 2 * box.width > a && WithinStaff(staff, box, a / 2) ? 4 : 0;
            break;
        case code::EighthRest:
            kind = 2 * box.height > 3 * a && WithinStaff(staff, box, a / 2) ? 5 : 0;
            break;
        case code::SixteenthRest:
            kind = box.height > 2 * a && WithinStaff(staff, box, a / 2) ? 6 : 0;
            break;
        case code::ThirtySecondRest:
        case code::SixtyFourthRest:
        case code::HundredTwentyEighthRest:
            kind = box.height > 2 * a && WithinStaff(staff, box, 0) ? 7 + (result.code - code::ThirtySecondRest) : 0;
            break;
        case code::Sharp:
        case code::Flat:
        case code::Natural:
        case code::DoubleFlat:
        case code::DoubleSharp:
            // An accidental is a note's when it is wider than half a space;
            // a blob far larger than any sign is the sign's ink run on into
            // other symbols (stems, beams, a slur), which reads as a sign
            // but is none.
            if (2 * box.width > a && OfASignsSize(box, a)) {
                m_accidentals.push_back({staff, box, result.code, 0, result.confidence});
                continue;
            }
            break;
        case code::PedalDown:
        case code::PedalRelease: {
            int lines[kMaxLines];
            const int n = LinesAt(staff, box.x + box.width / 2, lines);
            const int height = n > 1 ? lines[n - 1] - lines[0] : 4 * a;
            if (m_bPedals && n > 0 && box.y > lines[n - 1] && box.width < height && box.height < height &&
                box.height > a) {
                m_pedals.push_back({staff, box, result.code, 0});
                continue;
            }
            break;
        }
        default:
            break;
        }
        if (kind != 0)
            m_rests.push_back({staff, box, result.code, kind});
        else
            m_unhandled.push_back(result);
    }
    if (search)
        ResolveGroupedSymbols(search);
}

int SymbolCandidates::AccidentalByte(glyphon::SymbolCode code)
{
    switch (code) {
    case glyphon::code::Sharp:
        return 0x80;
    case glyphon::code::Flat:
        return 0x20;
    case glyphon::code::Natural:
        return 0x08;
    case glyphon::code::DoubleFlat:
        return 0x30;
    case glyphon::code::DoubleSharp:
        return 0xC0;
    default:
        return 0;
    }
}

void SymbolCandidates::AccidentalReference(const glyphon::SymbolBox& box, glyphon::SymbolCode code, int* pX, int* pY)
{
    *pX = box.x + box.width - 1;
    // A flat's note stands level with its bowl, low on its stroke.
    const bool flat = code == glyphon::code::Flat || code == glyphon::code::DoubleFlat;
    *pY = flat ? box.y - 1 + 2 * box.height / 3 : (2 * box.y + box.height - 1) / 2;
}

void SymbolCandidates::ResolveGroupedSymbols(const NoteheadSearch& search)
{
    for (const Accepted& accidental : m_accidentals) {
        int x = 0, y = 0;
        AccidentalReference(accidental.box, accidental.code, &x, &y);
        if (search(accidental.staff, x, y, AccidentalByte(accidental.code), accidental.box))
            m_handled.push_back(accidental);
        else
            m_unhandled.push_back({accidental.box, accidental.code, accidental.confidence});
    }
}

} // namespace qv
