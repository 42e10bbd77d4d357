// First and second endings: a level line above a staff with a hook down at
// one end or both, its numbers read under the line beside the left hook.
#include "Recognition/Locators/Endings.h"

#include "Recognition/Locators/ArcTracer.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>
#include <cstdio>

namespace qv {

int EndingNumberBit(char c)
{
    if (c == '1' || c == 'I' || c == 'l')
        return 1;
    if (c >= '2' && c <= '8')
        return 1 << (c - '1');
    return 0;
}

bool CArcTracer::FindEnding(const IntRect& run)
{
    const int L = run.left, R = run.right, y = run.top, cx = (L + R) / 2;
    auto outside = [&](int k) {
        const int s = std::max(m_pTable->entries[k].lineSpacing, 1);
        return y > BottomY(cx, k) + s || y < TopY(cx, k) - s;
    };
    if (!outside(m_staff))
        return false;
    int d = m_staff;
    if (y > BottomY(L)) {
        if (m_staff + 1 >= m_staffCount)
            return false;
        d = m_staff + 1;
    }
    if (!outside(d))
        return false;
    const int Sd = std::max(m_pTable->entries[d].lineSpacing, 1);
    // A line, not a beam or a block of ink.
    long thickness = 0;
    int blackColumns = 0;
    for (int c = L; c < R; ++c) {
        const RowRun q = RunInColumn(c, y);
        if (q.black) {
            thickness += std::min(q.Length(), m_B);
            ++blackColumns;
        }
    }
    const double mean = blackColumns > 0 ? double(thickness) / blackColumns : 0.0;
    // A bracket's line is drawn about as thin as a stave line; a beam over
    // stems without heads (tablature) is not, though the tablature's wide
    // spaces make B large.
    const int lines = std::max(m_pEntry->breakpoints[0].lineCount, 1);
    const double lineThickness = double(m_Lw) / lines;
    if (mean >= 0.9 * m_B || mean > 2 * lineThickness + 1)
        return false;
    // The line's ends, over small gaps and the hooks' joins.
    const int thick = 2 * m_Lw / 5 + 2;
    auto follow = [&](int u, int row, int dir, int maxGap) {
        for (int guard = 0; guard < m_pRuns->Width(); ++guard) {
            const RowRun v = RunInColumn(u, row);
            if (!v.black || v.Length() >= thick)
                break;
            int best = u, bestRow = row;
            for (int r = v.s; r < v.e; ++r) {
                const RowRun h = RunInRow(u, r);
                if (!h.black)
                    continue;
                const int edge = dir < 0 ? h.s : h.e - 1;
                if (dir < 0 ? edge < best : edge > best)
                    best = edge, bestRow = r;
                const RowRun gap = RunInRow(dir < 0 ? h.s - 1 : h.e, r);
                if (!gap.black && gap.Length() < maxGap && gap.s > 0 && gap.e < m_pRuns->Width()) {
                    const int over = dir < 0 ? gap.s - 1 : gap.e;
                    if (Black(over, r) && (dir < 0 ? over < best : over > best))
                        best = over, bestRow = r;
                }
            }
            if (best == u)
                break;
            u = best, row = bestRow;
        }
        return CurvePoint{u, row};
    };
    const CurvePoint left = follow(L, y, -1, 3), right = follow(R - 1, y, 1, 5);
    const int u = left.x, r = right.x + 1;
    if (y - std::min({y, left.y, right.y + 1}) > m_B)
        return false;
    if (d > 0 && std::min({y, left.y, right.y}) < BottomY(u, d - 1))
        return false;
    if (r - u < 5 * m_W)
        return false;
    for (const std::unique_ptr<CEnding>& e : m_endings)
        if (e->box.left <= u && e->box.right >= r && e->box.top <= y && y <= e->box.bottom)
            return false;
    const int lineHeight = std::max(1, std::min(m_B, int(std::lround(mean))));
    if (OverlapsNoteOrStem({u, y, r - u, lineHeight}))
        return false;
    // Each hook's depth: the deepest ink hanging from the line, or within
    // B rows under it, over the columns at that end. (Columns beside a thin
    // hook show only the line: they add nothing and refuse nothing.)
    auto depth = [&](int from, int to, int step) {
        int out = 0;
        for (int c = from; step > 0 ? c <= to : c >= to; c += step) {
            RowRun q = RunInColumn(c, y + 1);
            if (!q.black) {
                if (q.e - (y + 1) >= m_B)
                    continue;
                q = RunInColumn(c, q.e);
                if (!q.black)
                    continue;
            }
            out = std::max(out, int(q.e) - std::max(int(q.s), y));
        }
        return out;
    };
    const int half = std::max(m_W / 2, 1);
    const int leftDepth = depth(u, u + half - 1, 1), rightDepth = depth(r - 1, r - half + 1, -1);
    auto ending = std::make_unique<CEnding>();
    ending->staff = d;
    ending->leftHook = leftDepth >= 1.5 * Sd ? 1 : 0;
    ending->rightHook = rightDepth >= 1.5 * Sd ? 1 : 0;
    if (!ending->leftHook && !ending->rightHook)
        return false;
    ending->box = {u, y, r, y + std::max(leftDepth, rightDepth)};
    IntRect probe = ending->box;
    if ((m_pLocator != nullptr && m_pLocator->HitsChordDiagram(probe)) || ending->box.bottom > TopY(u, d))
        return false;
    // Text or a beam group under the line, not an open bracket.
    const IntRect& box = ending->box;
    const int Z = (3 * m_S + 1) / 2, step = std::max((Z + 1) / 2, 1);
    for (int l = box.bottom - 1; l >= (box.bottom + box.top) / 2; --l) {
        int total = 0;
        for (int x = box.left; x + Z <= box.right; x += step) {
            long black = 0;
            for (int row = l; row < l + 2; ++row)
                if (const int16_t* rec = m_pRuns->RowRecord(row))
                    black += CRunImage::CountBlackInSpan(rec, x, x + Z);
            if (1000 * black < 450L * Z * 2)
                break;
            total += step;
        }
        if (total * 3 >= box.Width()) {
            int32_t staves[kMaxLocStaves];
            if (m_pLocator == nullptr || m_pLocator->StavesOverlapping({box.left, l, total, 2}, staves) == 0)
                return false;
        }
    }
    if (ending->leftHook)
        ReadEndingNumbers(*ending);
    m_endings.push_back(std::move(ending));
    return true;
}

void CArcTracer::ReadEndingNumbers(CEnding& ending) const
{
    IntRect box = ending.box;
    box.bottom += box.Height() / 2;
    box.bottom = std::min(box.bottom, TopY((box.left + box.right) / 2, ending.staff) - 1);
    if (box.IsEmpty())
        return;
    // Below the line and right of the hook.
    const ShortRect shortBox{int16_t(box.left), int16_t(box.top), int16_t(box.right), int16_t(box.bottom)};
    std::vector<int16_t> profile(std::size_t(std::max(box.Width(), box.Height())) + 1, 0);
    int16_t mn = 0, mx = 0, mean = 0;
    m_pRuns->RowProfile(shortBox, mn, mx, mean, profile.data());
    int threshold = std::min((mx + mean) / 2, box.Width() / 2);
    for (int i = box.Height() / 2; i >= 0; --i)
        if (profile[std::size_t(i)] > threshold) {
            box.top += i + 1;
            break;
        }
    const ShortRect afterLine{int16_t(box.left), int16_t(box.top), int16_t(box.right), int16_t(box.bottom)};
    std::fill(profile.begin(), profile.end(), int16_t(0));
    m_pRuns->ColumnProfile(afterLine, mn, mx, mean, profile.data());
    threshold = std::min((mx + mean) / 2, box.Height() / 2);
    for (int i = 0; i < box.Width() / 2; ++i)
        if (profile[std::size_t(i)] < threshold) {
            box.left += i;
            break;
        }
    box.left += 1, box.top += 1, box.right -= 1, box.bottom -= 1;
    if (box.IsEmpty())
        return;
    const int S = std::max(m_pTable->entries[ending.staff].lineSpacing, 1);
    // The digits are cut out one by one (the ink between empty columns)
    // and each read as a number: the text engine reads a lone digit in a
    // wide, mostly empty area poorly. Where that reads nothing, the area.
    int running = box.left;
    for (int x = box.left; m_numberReader && x < box.right;) {
        auto inked = [&](int c) {
            const RowRun q = RunInColumn(c, box.top);
            return q.black || q.e < box.bottom;
        };
        while (x < box.right && !inked(x))
            ++x;
        if (x >= box.right || x - running >= 2 * S)
            break;
        int end = x;
        while (end < box.right && inked(end))
            ++end;
        // The digit's rows: the first band of ink from the top (a tuplet's
        // number or a slur may stand lower in the same columns).
        std::vector<int> rows(std::size_t(box.Height()), 0);
        for (int c = x; c < end; ++c)
            for (int y = box.top; y < box.bottom;) {
                const RowRun q = RunInColumn(c, y);
                if (q.black)
                    for (int r = std::max(int(q.s), box.top); r < std::min(int(q.e), box.bottom); ++r)
                        ++rows[std::size_t(r - box.top)];
                y = std::max(int(q.e), y + 1);
            }
        IntRect digit{x, 0, end, 0};
        int r = 0;
        while (r < box.Height() && rows[std::size_t(r)] == 0)
            ++r;
        digit.top = box.top + r;
        while (r < box.Height() && (rows[std::size_t(r)] > 0 || (r + 1 < box.Height() && rows[std::size_t(r + 1)] > 0)))
            ++r;
        digit.bottom = box.top + r;
        // A dot joined to the digit's foot: columns inked only in the
        // band's lowest third, at its right.
        while (digit.right - digit.left > digit.Height() / 2) {
            const RowRun q = RunInColumn(digit.right - 1, digit.top);
            const int firstInk = q.black ? digit.top : q.e;
            if (firstInk < digit.bottom - digit.Height() / 3)
                break;
            --digit.right;
        }
        x = end;
        // Dots and specks beside the digits.
        if (digit.Height() < box.Height() / 3)
            continue;
        const int number = m_numberReader(digit);
        if (number >= 1 && number <= 8)
            ending.numbers |= uint8_t(1 << (number - 1));
        else if (number >= 10 && number <= 88 && number % 10 >= 1 && number % 10 <= 8 && number / 10 <= 8)
            ending.numbers |= uint8_t((1 << (number / 10 - 1)) | (1 << (number % 10 - 1)));
        else
            break;
        running = end;
    }
    if (ending.numbers != 0 || !m_reader)
        return;
    running = box.left;
    for (const OcrSymbol& symbol : m_reader(box)) {
        if (symbol.Rect.left - running >= 2 * S || symbol.Rect.top - box.top >= 2 * S)
            continue;
        const CString& text = symbol.Recognized;
        const int bit = text.GetLength() > 0 ? EndingNumberBit(char(text.GetAt(0))) : 0;
        if (bit == 0)
            continue;
        ending.numbers |= uint8_t(bit);
        running = symbol.Rect.right;
    }
}

CArcTracer::NumberReader CArcTracer::TextEngineNumberReader(glyphon::Glyphon* pEngine, const PageImages& page)
{
    return [pEngine, &page](const IntRect& r) {
        std::unique_ptr<CTextOcr> pOcr = CreateTextOcr(pEngine, nullptr);
        return pOcr != nullptr ? pOcr->RecognizeChar(page, CRect(r.left, r.top, r.right, r.bottom)) : -1;
    };
}

} // namespace qv
