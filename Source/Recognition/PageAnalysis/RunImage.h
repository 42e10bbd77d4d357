// The run-length copy of a bilevel page that all page analysis reads: one
// record of black-run boundaries per pixel row and per pixel column, each list
// with an offset index of one entry per 16 lines, so that every later step
// costs time in proportion to runs rather than pixels.
//
// Block layout (rows and columns alike), 16-bit signed words:
//   - offset index: one 32-bit entry per 16 lines, the word offset of the
//     record of line 16k;
//   - line records back to back: word 0 the record length in words, word 1 the
//     previous record's length (0 for the first line), word 2 the number of
//     black pixels, words 3 to 7 zero, then the run boundaries b0, b1, ...;
//     black runs are [b0, b1), [b2, b3), ... A line that ends white is closed
//     by an empty black run [L, L).
// Row 0 is the top row of the page although the bitmap is stored bottom-up.
#pragma once

#include "Mac/MacMFC/WinApi/Memory.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// The page bitmap as page analysis sees it: a 1-bit bottom-up bitmap, rows
// padded to 4 bytes, most significant bit leftmost.
struct PageBitmapInfo {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bytesPerRow = 0; // (width + 31) / 8 with the two low bits cleared
    uint32_t imageBytes = 0;  // bytesPerRow x height
    int16_t polarity = 1;     // non-zero: a 0 bit is black; zero: a 1 bit is black
};

// Pages whose sides exceed this are refused: run boundaries and record
// lengths are 16-bit signed words.
inline constexpr int kMaxRunImageSide = 32000;

// Fills the description of a page of the given size (polarity 1). False, with
// the description emptied, for a size of 0 or above kMaxRunImageSide.
bool DescribePage(PageBitmapInfo& info, int width, int height);

// The words of a line record.
inline constexpr int kRunRecordHeader = 8;

class CRunImage {
public:
    // info, sixthInch and pageUnit belong to the page's owner and must outlive
    // the run image; the blocks start empty.
    CRunImage(const PageBitmapInfo* info, const int16_t* sixthInch, const int16_t* pageUnit);
    ~CRunImage();
    CRunImage(const CRunImage&) = delete;
    CRunImage& operator=(const CRunImage&) = delete;

    // Creation for a page (info already filled): allocates both lists at
    // imageBytes / 2 bytes (keeping blocks of an earlier build that are at
    // least that large) and builds them. Allocation failures show their
    // messages; false when the page cannot be analysed.
    bool Create(const uint8_t* bits);
    // Creation for a copy of the bits `page` was last built from with pixels
    // drawn on the rows drawnRows marks (an entry a row, row 0 the top,
    // non-zero where drawn), as Create(bits) builds it: the other rows take
    // page's records rather than being read again. Where page was not built
    // for a page of this form, the copy is built as Create builds it.
    bool CreateDrawnCopy(const uint8_t* bits, const CRunImage& page, const std::vector<uint8_t>& drawnRows);
    // Frees both lists; the image is empty afterwards.
    void Release();
    bool IsBuilt() const { return rows_ != nullptr && columns_ != nullptr; }

    // Runs both builders again on the existing blocks (after the bitmap was
    // changed); 1 when both succeed, else 0.
    int RebuildRunImage(const uint8_t* bits);

    // The builders. handle, base and capacity (bytes) are updated when the
    // block grows. They return the words written, index included, or 0 after
    // a failed growth (the block then keeps its size).
    static int32_t BuildRowRuns(const PageBitmapInfo& info, const uint8_t* bits, HGLOBAL& handle, int16_t*& base,
                                uint32_t& capacity);
    static int32_t BuildColumnRuns(const PageBitmapInfo& info, const uint8_t* bits, HGLOBAL& handle, int16_t*& base,
                                   uint32_t& capacity);

    int Width() const { return info_->width; }
    int Height() const { return info_->height; }
    const PageBitmapInfo& Info() const { return *info_; }
    int SixthInch() const { return *sixthInch_; }
    int PageUnit() const { return *pageUnit_; }

    // The record of row y or column x; null outside the page or before a build.
    const int16_t* RowRecord(int y) const;
    const int16_t* ColumnRecord(int x) const;
    // The list blocks (index first), null before a build.
    const int16_t* RowList() const { return rows_; }
    const int16_t* ColumnList() const { return columns_; }
    // The record after rec in its list (records are contiguous).
    static const int16_t* NextRecord(const int16_t* rec) { return rec + rec[0]; }

    // The run of a record that holds position p (0 <= p < length), clipped to
    // length: start and end (exclusive); 1 for a white run, 0 for a black run.
    static int RunAt(const int16_t* rec, int p, int length, int& start, int& end);
    // Black pixels of a record in [from, to).
    static int CountBlackInSpan(const int16_t* rec, int from, int to);
    // Black pixels of row y in [from, to), 0 <= from <= to <= width: the same
    // count as CountBlackInSpan on the row's record, read from the bits the
    // lists were built from a word at a time.
    int CountBlackInRow(int y, int from, int to) const;
    // Whether pixel (x, y) is black (0 <= x < width, 0 <= y < height), from
    // the same bits: a row word holds its columns from the highest bit down.
    bool PixelIsBlack(int x, int y) const
    {
        return ((rowBits_[std::size_t(y) * std::size_t(wordsPerRow_) + std::size_t(x / 64)] >> (63 - x % 64)) & 1) != 0;
    }
    // Whether CountBlackInRow(y, from, to) > 0, without the count: the row's
    // words are only tested until one holds ink.
    bool RowHasBlack(int y, int from, int to) const
    {
        if (from >= to)
            return false;
        const uint64_t* row = rowBits_.get() + std::size_t(y) * std::size_t(wordsPerRow_);
        const int first = from / 64, last = (to - 1) / 64;
        const uint64_t head = ~uint64_t(0) >> (from % 64);
        const uint64_t tail = ~uint64_t(0) << (63 - (to - 1) % 64);
        if (first == last)
            return (row[first] & head & tail) != 0;
        if ((row[first] & head) != 0 || (row[last] & tail) != 0)
            return true;
        for (int k = first + 1; k < last; ++k)
            if (row[k] != 0)
                return true;
        return false;
    }
    // counts[y - top] = CountBlackInRow(y, from, to) for top <= y < bottom.
    void CountBlackInRows(int top, int bottom, int from, int to, int32_t* counts) const;
    // Adds to counts[x - from] the black pixels of column x in rows
    // [top, bottom), from <= x < to, from the same bits.
    void AddBlackColumns(int top, int bottom, int from, int to, int32_t* counts) const;
    // The columns x, from <= x < to, with a black pixel in rows [top, bottom)
    // or in rows [top2, bottom2), from the same bits; a span that is empty or
    // leaves the page adds none, as its column profile would be all zero.
    int CountColumnsWithBlack(int from, int to, int top, int bottom, int top2, int bottom2) const;
    // Which columns x, from <= x < to, have a black pixel in rows [top,
    // bottom): whether a column profile is non-zero, without counting, a bit
    // a column, x at bit 63 - (x - from) % 64 of words[(x - from) / 64]
    // (leftmost first, as the rows' words hold them). The bits past `to` in
    // the last word are clear. The span must lie on the page.
    void MarkColumnsWithBlack(int from, int to, int top, int bottom, uint64_t* words) const;

    // ---- Run finds -------------------------------------------------------
    // Pixel (x, y): x becomes the start and end the end (exclusive) of the run
    // holding it; 1 for white, 0 for black. Outside the page: 1 with
    // x = end = 0 (y outside or x < 0) or x = end = width (x >= width).
    int FindRunInRow(int16_t& x, int16_t& end, int y) const;
    int FindRunInColumn(int x, int16_t& y, int16_t& end) const;

    // ---- Black counts and profiles ----------------------------------------
    // One entry per row of rect: black pixels in [left, right). Returns
    // max - min; every output 0 for a rectangle that is empty or leaves the
    // page. profile (optional) receives the rows' counts.
    int RowProfile(const ShortRect& rect, int16_t& min, int16_t& max, int16_t& mean, int16_t* profile) const;
    // The column twin; sum (optional) receives the total.
    int ColumnProfile(const ShortRect& rect, int16_t& min, int16_t& max, int16_t& mean, int16_t* profile,
                      int32_t* sum = nullptr) const;
    // Per column when the rectangle is taller than wide, else per row; returns
    // the total, 0 for a rectangle with no ink or partly outside the page.
    int RectProfile(const SizeRect& rect, int16_t* profile) const;
    // Per column; returns the total, 0 for an empty rectangle or one not
    // inside the page.
    int ColumnSums(const SizeRect& rect, int16_t* profile) const;
    // Per column x0..x1: black pixels of the column in [y(x), y(x) + h) along
    // the straight line (x0, y0)-(x1, y1). -1 for more than 10000 columns, 0
    // when x1 < x0, else the total.
    int LineBandProfile(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t h, int16_t* profile) const;

    // ---- Run lists ----------------------------------------------------------
    // Runs of row y of one colour (1 white, 0 black) that meet the ascending
    // intervals (lo, hi inclusive); out gets (start, end - 1) pairs. capacity
    // is in/out (room, then the number listed); 0 when the room is too small
    // (capacity unchanged, out holds what fitted).
    int ListRowRuns(const int32_t* intervals, int count, int y, int32_t* out, int& capacity, int colour) const;
    struct RunPair {
        int32_t lo = 0;
        int32_t hi = 0;
        bool operator==(const RunPair&) const = default;
    };
    // The column twin: intervals widened by one row when widen is set, cut to
    // the rows of clip (the whole page when clip has no width or height).
    void ListColumnRuns(const std::vector<RunPair>& intervals, int x, std::vector<RunPair>& out, const SizeRect& clip,
                        int colour, bool widen) const;

    // ---- Growing rectangles over ink (edges inclusive) ----------------------
    int GrowRectSideways(ShortRect& rect) const;
    int GrowRectWithin(ShortRect& rect, int limit) const;
    int ExtendRectDown(ShortRect& rect, int minLength) const;

    // ---- Rectangle helpers --------------------------------------------------
    void ClampRectToImage(ShortRect& rect) const;
    void ClampIntRectToImage(IntRect& rect) const;

    // Internal: the row ink test of the growth helpers.
    bool RowHasInkWithin(int y, int from, int to) const;
    bool ColumnHasInkWithin(int x, int from, int to) const;

private:
    // Where each record lies in its list, and the rows' black pixels as
    // 64-bit words (leftmost pixel in the top bit, bit set = black), both
    // made from the lists and bits of the last build.
    void IndexRecords();
    // Create and RebuildRunImage, the rows drawnRows leaves unmarked taken
    // from page where page is given.
    bool CreateFrom(const uint8_t* bits, const CRunImage* page, const uint8_t* drawnRows);
    int Rebuild(const uint8_t* bits, const CRunImage* page, const uint8_t* drawnRows);
    void CopyRowBits(const uint8_t* bits);

    const PageBitmapInfo* info_;
    const int16_t* sixthInch_;
    const int16_t* pageUnit_;
    HGLOBAL rowsHandle_ = nullptr;
    int16_t* rows_ = nullptr;
    HGLOBAL columnsHandle_ = nullptr;
    int16_t* columns_ = nullptr;
    std::vector<uint32_t> rowOffsets_;
    std::vector<uint32_t> columnOffsets_;
    // Not cleared when made, as CopyRowBits writes every word; held from one
    // build to the next, so a page read again (turned, or level once more)
    // touches no fresh memory for it.
    std::unique_ptr<uint64_t[]> rowBits_;
    std::size_t rowBitsCapacity_ = 0;
    int wordsPerRow_ = 0;
};

// Rectangle helpers against a page (edge form).
// Grows by dx, dy on each side and clips a non-empty result to the page;
// 1 when nothing was clipped.
int GrowRectInPage(const PageBitmapInfo& page, ShortRect& rect, int dx, int dy);
// 0 for an empty rect (out untouched); else out = rect clipped to the page and
// 1 when out is not empty.
int ClipRectToPage(const PageBitmapInfo& page, ShortRect& out, const ShortRect& rect);
// 0 when a or b is empty (out untouched); else out = the intersection and 1
// when it is not empty.
int IntersectRect(ShortRect& out, const ShortRect& a, const ShortRect& b);

// Messages of creation, fixed texts.
inline constexpr const char* kRleAllocFailed = "Can't allocate memory for Rle";
inline constexpr const char* kRleLockFailed = "Can't lock memory for Rle";
inline constexpr const char* kRleGrowFailed = "Not enought memory. Check whether you really process music notation "
                                              "sheet and whether staffline are horizaonally oriented";

} // namespace qv
