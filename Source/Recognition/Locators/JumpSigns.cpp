#include "Recognition/Locators/JumpSigns.h"

#include "Recognition/Locators/PictureClassifiers.h"
#include "Recognition/Locators/StrokeScan.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageContext.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/Jump.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

void CLocMgrJumps::AddJump(int nStaff, const IntRect& r, char kind)
{
    auto pItem = std::make_unique<TJumpData>();
    pItem->staff = nStaff;
    pItem->rect = r;
    pItem->kind = kind;
    Append(std::move(pItem));
}

void CLocMgrJumps::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    const TJumpData& item = static_cast<const TJumpData&>(GetAt(i));
    builder.EmitJump(nCursor, item.rect, item.kind == 'S' ? CJumpChunk::TYPE_SEGNO : CJumpChunk::TYPE_CODA);
}

JumpSignScanner::JumpSignScanner(const CRunImage& runs, CLocMgrJumps& jumps, Classifier classify)
    : m_runs(runs), m_jumps(jumps), m_classify(std::move(classify))
{
}

void JumpSignScanner::ScanBar(const StaffEntry& entry, const ShortRect& band, int& runningX, int staff)
{
    const int s = entry.lineSpacing;
    const int b = band.left;
    const int x0 = std::max({runningX + 1, b - 4 * s, 0}), x1 = std::min(b + 4 * s, m_runs.Width());
    const int y0 = std::max<int>(band.top, 0), y1 = std::max(band.bottom - s / 2, 0);
    runningX = b + 4 * s;
    if (s <= 0 || x0 >= x1 || y0 >= y1)
        return;
    std::vector<int16_t> columns(std::size_t(x1 - x0), 0);
    int16_t lo, hi, mean;
    m_runs.ColumnProfile(ShortRect{int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)}, lo, hi, mean, columns.data());
    // A column opens a blob at more than half a space of ink: the thin
    // strokes of an engraved segno seldom reach a whole space in a column.
    const int threshold = s / 2;
    if (hi <= threshold)
        return;
    std::vector<int16_t> rows(std::size_t(y1 - y0), 0);
    int open = -1;
    // A run still open at the window's end is cut by it: it is left for the
    // next bar's window, which starts there.
    for (int c = 0; c < x1 - x0; ++c) {
        if (columns[std::size_t(c)] > threshold) {
            if (open < 0)
                open = c;
            continue;
        }
        if (open < 0)
            continue;
        const int c0 = open, c1 = c;
        open = -1;
        std::fill(rows.begin(), rows.end(), int16_t(0));
        m_runs.RowProfile(ShortRect{int16_t(x0 + c0), int16_t(y0), int16_t(x0 + c1), int16_t(y1)}, lo, hi, mean,
                          rows.data());
        for (int y = 0; y < y1 - y0;) {
            if (rows[std::size_t(y)] < 1) {
                ++y;
                continue;
            }
            int end = y;
            while (end + 1 < y1 - y0 && rows[std::size_t(end) + 1] >= 1)
                ++end;
            ClassifyBlob(IntRect{x0 + c0, y0 + y, x0 + c1, y0 + end + 1}, entry, runningX, staff);
            y = end + 1;
        }
    }
}

void JumpSignScanner::ClassifyBlob(const IntRect& blob, const StaffEntry& entry, int& runningX, int staff)
{
    const int s = entry.lineSpacing;
    if (2 * blob.Height() < 3 * s)
        return;
    // The sign's whole ink, as long as it stays within six spaces both ways
    // (a slur or a beam running on is no sign).
    ShortRect grown{int16_t(blob.left), int16_t(blob.top), int16_t(blob.right - 1), int16_t(blob.bottom - 1)};
    if (m_runs.GrowRectWithin(grown, 6 * s) == 0)
        return;
    const IntRect r{grown.left, grown.top, grown.right + 1, grown.bottom + 1};
    if (r.Width() < s || r.Height() < s)
        return;
    const int64_t area = int64_t(r.Width()) * r.Height();
    for (int i = 0; i < m_jumps.GetCount();) {
        const IntRect& item = m_jumps.GetAt(i).rect;
        const bool meets = item.left < r.right && r.left < item.right && item.top < r.bottom && r.top < item.bottom;
        if (!meets) {
            ++i;
            continue;
        }
        if (area < int64_t(item.Width()) * item.Height()) {
            runningX = r.right;
            return;
        }
        // The larger blob stands for the sign.
        m_jumps.RemoveAt(i);
    }
    runningX = r.right;
    const char kind = m_classify ? m_classify(r) : '0';
    if (kind == 'C') {
        // A coda's upright stroke crosses its ring: black through the
        // middle row for more than four fifths of its width.
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        for (int x = cx - 3; x <= cx + 2; ++x) {
            if (x < 0 || x >= m_runs.Width())
                continue;
            int16_t y = int16_t(cy), end = 0;
            if (m_runs.FindRunInColumn(x, y, end) == 0 && 5 * (end - y) > 4 * r.Width()) {
                m_jumps.AddJump(staff, r, 'C');
                return;
            }
        }
        return;
    }
    if (kind != '0' && kind != 0)
        m_jumps.AddJump(staff, r, kind);
}

std::vector<IntRect> TextLineBoxes(const CTextOcr* pText)
{
    std::vector<IntRect> boxes;
    if (pText != nullptr)
        // The words, not their lines: a sign may stand in a line of text or
        // make one of its own, read as the letter or digit it looks like (a
        // segno as an 8 or an S), and a line's box spans whatever it joined.
        for (const OcrSymbolList& line : pText->Lines())
            for (const OcrSymbol& symbol : line)
                if (symbol.IsRecognized() && symbol.Recognized.GetLength() >= 2)
                    boxes.push_back(IntRect{symbol.Rect.left, symbol.Rect.top, symbol.Rect.right, symbol.Rect.bottom});
    return boxes;
}

void LocateJumpSigns(const PageContext& page, CLocMgrJumps& jumps, JumpSignScanner::Classifier classify,
                     std::vector<IntRect> textBoxes)
{
    if (page.staffTable == nullptr || page.onStaffBarlines == nullptr || !page.runImage.IsBuilt())
        return;
    const CRunImage& runs = page.runImage;
    if (!classify) {
        classify = [&runs, texts = std::move(textBoxes), classifier = JumpSignClassifier()](const IntRect& blob) mutable {
            const int64_t area = int64_t(blob.Width()) * blob.Height();
            for (const IntRect& t : texts) {
                const int64_t w = std::min(t.right, blob.right) - std::max(t.left, blob.left);
                const int64_t h = std::min(t.bottom, blob.bottom) - std::max(t.top, blob.top);
                if (w > 0 && h > 0 && 2 * w * h > area)
                    return '0';
            }
            return classifier.Classify(runs, blob);
        };
    }
    JumpSignScanner scanner(runs, jumps, std::move(classify));
    const int count = std::min(page.staffTable->staffCount, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = page.staffTable->entries[i];
        if (entry.breakpoints[0].lineCount != 5 || entry.lineSpacing < 4)
            continue;
        int runningX = 0;
        const int bars = page.onStaffBarlines->lists[i].Count();
        for (int k = 1; k <= std::max(bars, 1); ++k) {
            StaffStretch stretch;
            if (page.MeasureStretch(i, k, stretch))
                scanner.ScanBar(entry, stretch.bands[0], runningX, i);
        }
    }
}

} // namespace qv
