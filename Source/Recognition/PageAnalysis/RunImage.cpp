#include "Recognition/PageAnalysis/RunImage.h"

#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

// Growth of the lists: fixed steps. The row list keeps a headroom that a row
// can never exceed before the next check; the column list grows by what a
// group of columns was found to need.
constexpr uint32_t kRowGrowBytes = 640000;
constexpr uint32_t kRowHeadroomWords = 40000;
constexpr uint32_t kColumnGrowBytes = 2560000;

void WriteIndexEntry(int16_t* base, int entry, int32_t offset)
{
    std::memcpy(base + 2 * entry, &offset, sizeof offset);
}

int32_t ReadIndexEntry(const int16_t* base, int entry)
{
    int32_t offset;
    std::memcpy(&offset, base + 2 * entry, sizeof offset);
    return offset;
}

// Makes room for `needed` more words behind `pos`, growing the block by fixed
// steps. False after a failed reallocation (message shown, block unchanged).
// Only the `pos` words written so far move to the grown block, and the rest
// is left uncleared: every record is written whole before it is read.
// Clearing the grown block and copying all of the old one touched several
// times the memory the runs take (3.1 MB for 0.6 MB of column runs on a
// 300 dpi scan), and on a session's first page each page of it is a fault.
bool EnsureRoom(HGLOBAL& handle, int16_t*& base, uint32_t& capacity, uint32_t pos, uint32_t needed, uint32_t step)
{
    if (capacity / 2 >= pos + needed)
        return true;
    uint32_t grownCapacity = capacity;
    while (grownCapacity / 2 < pos + needed)
        grownCapacity += step;
    // A missing block cannot grow, as a reallocation of it would fail.
    HGLOBAL grown = handle != nullptr && base != nullptr ? GlobalAlloc(GMEM_MOVEABLE, grownCapacity) : nullptr;
    auto* grownBase = static_cast<int16_t*>(GlobalLock(grown));
    if (grownBase == nullptr) {
        GlobalFree(grown);
        ShowRecognitionMessage(kRleGrowFailed, "ERROR", MB_ICONERROR);
        return false;
    }
    // (On a tiny page the first check comes before the index at the block's
    // start is written, and that index may not fit in the block.)
    std::memcpy(grownBase, base, std::min<std::size_t>(std::size_t(pos) * 2, GlobalSize(handle)));
    GlobalFree(handle);
    handle = grown;
    base = grownBase;
    capacity = grownCapacity;
    return true;
}

// A byte of the bitmap as a black mask: bit set = black pixel.
inline uint8_t BlackMask(uint8_t byte, int polarity)
{
    return polarity != 0 ? uint8_t(~byte) : byte;
}

// Pixels 64k to 64k + 63 of a bitmap row as a black mask, leftmost pixel in
// the top bit; the bits past the row's last byte (rows are padded to 4 bytes,
// not 8) are clear.
inline uint64_t BlackWord(const uint8_t* row, int k, int bytesPerRow, int polarity)
{
    const int at = 8 * k;
    uint64_t word;
    uint64_t valid = ~uint64_t(0);
    if (at + 8 <= bytesPerRow) {
        std::memcpy(&word, row + at, 8);
        word = __builtin_bswap64(word);
    } else {
        uint32_t half;
        std::memcpy(&half, row + at, 4);
        word = uint64_t(__builtin_bswap32(half)) << 32;
        valid <<= 32;
    }
    return (polarity != 0 ? ~word : word) & valid;
}

// Bits set in a word, without the call a compiler makes for the builtin on a
// processor it may not assume to count them itself.
inline int BitsSet(uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((v * 0x0101010101010101ull) >> 56);
}

// The black words of a page's rows (BlackWord's form, row 0 the top row):
// read from the bitmap, or from the run image's copy of them, which a
// rebuild makes first so that neither builder converts the bitmap again.
struct BitmapWords {
    const uint8_t* bits;
    int height;
    int bytesPerRow;
    int polarity;
    uint64_t operator()(int y, int k) const
    {
        return BlackWord(bits + std::size_t(height - 1 - y) * bytesPerRow, k, bytesPerRow, polarity);
    }
};

struct CopiedWords {
    const uint64_t* words;
    int wordsPerRow;
    uint64_t operator()(int y, int k) const { return words[std::size_t(y) * wordsPerRow + k]; }
};

BitmapWords WordsOf(const PageBitmapInfo& info, const uint8_t* bits)
{
    return BitmapWords{bits, info.height, info.bytesPerRow, info.polarity};
}

template <class Words>
int32_t BuildRows(const PageBitmapInfo& info, const Words& words, HGLOBAL& handle, int16_t*& base, uint32_t& capacity,
                  const CRunImage* page = nullptr, const uint8_t* drawnRows = nullptr);
template <class Words>
int32_t BuildColumns(const PageBitmapInfo& info, const Words& words, HGLOBAL& handle, int16_t*& base,
                     uint32_t& capacity);

} // namespace

bool DescribePage(PageBitmapInfo& info, int width, int height)
{
    info = PageBitmapInfo{};
    if (width <= 0 || height <= 0 || width > kMaxRunImageSide || height > kMaxRunImageSide)
        return false;
    info.width = uint16_t(width);
    info.height = uint16_t(height);
    info.bytesPerRow = uint16_t(((width + 31) / 8) & ~3);
    info.imageBytes = uint32_t(info.bytesPerRow) * uint32_t(height);
    info.polarity = 1;
    return true;
}

CRunImage::CRunImage(const PageBitmapInfo* info, const int16_t* sixthInch, const int16_t* pageUnit)
    : info_(info), sixthInch_(sixthInch), pageUnit_(pageUnit)
{
}

CRunImage::~CRunImage()
{
    Release();
}

void CRunImage::Release()
{
    rowsHandle_ = GlobalFree(rowsHandle_);
    columnsHandle_ = GlobalFree(columnsHandle_);
    rows_ = nullptr;
    columns_ = nullptr;
    rowOffsets_.clear();
    columnOffsets_.clear();
    rowBits_.reset();
    rowBitsCapacity_ = 0;
    wordsPerRow_ = 0;
}

bool CRunImage::Create(const uint8_t* bits)
{
    return CreateFrom(bits, nullptr, nullptr);
}

bool CRunImage::CreateDrawnCopy(const uint8_t* bits, const CRunImage& page, const std::vector<uint8_t>& drawnRows)
{
    const bool sameForm = &page != this && page.IsBuilt() && page.Width() == Width() && page.Height() == Height() &&
                          page.Info().bytesPerRow == Info().bytesPerRow &&
                          page.Info().polarity == Info().polarity && drawnRows.size() >= std::size_t(Height());
    return sameForm ? CreateFrom(bits, &page, drawnRows.data()) : Create(bits);
}

bool CRunImage::CreateFrom(const uint8_t* bits, const CRunImage* page, const uint8_t* drawnRows)
{
    if (info_->width == 0 || info_->height == 0 || info_->width > kMaxRunImageSide ||
        info_->height > kMaxRunImageSide) {
        Release();
        return false;
    }
    // A page read again (turned level, or read level once more) keeps the
    // blocks its first reading grew: growing them again would copy its runs
    // once a step.
    if (IsBuilt() && GlobalSize(rowsHandle_) >= info_->imageBytes / 2 &&
        GlobalSize(columnsHandle_) >= info_->imageBytes / 2) {
        if (Rebuild(bits, page, drawnRows) == 0) {
            Release();
            return false;
        }
        return true;
    }
    Release();
    auto allocate = [this](HGLOBAL& handle, int16_t*& base) {
        handle = GlobalAlloc(GMEM_MOVEABLE, info_->imageBytes / 2);
        if (handle == nullptr) {
            ShowRecognitionMessage(kRleAllocFailed, "MESSAGE", MB_ICONERROR | MB_OK);
            return false;
        }
        base = static_cast<int16_t*>(GlobalLock(handle));
        if (base == nullptr) {
            ShowRecognitionMessage(kRleLockFailed, "MESSAGE", MB_YESNO);
            handle = GlobalFree(handle);
            return false;
        }
        return true;
    };
    if (!allocate(rowsHandle_, rows_) || !allocate(columnsHandle_, columns_)) {
        Release();
        return false;
    }
    if (Rebuild(bits, page, drawnRows) == 0) {
        Release();
        return false;
    }
    return true;
}

int CRunImage::RebuildRunImage(const uint8_t* bits)
{
    return Rebuild(bits, nullptr, nullptr);
}

int CRunImage::Rebuild(const uint8_t* bits, const CRunImage* page, const uint8_t* drawnRows)
{
    if (rowsHandle_ == nullptr || columnsHandle_ == nullptr)
        return 0;
    uint32_t rowCapacity = info_->imageBytes / 2;
    uint32_t columnCapacity = info_->imageBytes / 2;
    // The blocks may be larger than the nominal capacity after an earlier
    // build; growing from the nominal size keeps what they hold.
    rowCapacity = std::max<uint32_t>(rowCapacity, GlobalSize(rowsHandle_));
    columnCapacity = std::max<uint32_t>(columnCapacity, GlobalSize(columnsHandle_));
    CopyRowBits(bits);
    const CopiedWords words{rowBits_.get(), wordsPerRow_};
    if (BuildRows(*info_, words, rowsHandle_, rows_, rowCapacity, page, drawnRows) == 0 ||
        BuildColumns(*info_, words, columnsHandle_, columns_, columnCapacity) == 0) {
        rowBits_.reset();
        rowBitsCapacity_ = 0;
        wordsPerRow_ = 0;
        return 0;
    }
    IndexRecords();
    return 1;
}

void CRunImage::IndexRecords()
{
    auto index = [](const int16_t* base, int count, std::vector<uint32_t>& offsets) {
        offsets.resize(std::size_t(count));
        for (int n = 0; n < count; n += 16) {
            uint32_t offset = uint32_t(ReadIndexEntry(base, n / 16));
            for (int k = n; k < std::min(n + 16, count); ++k) {
                offsets[std::size_t(k)] = offset;
                offset += uint32_t(base[offset]);
            }
        }
    };
    index(rows_, info_->height, rowOffsets_);
    index(columns_, info_->width, columnOffsets_);
}

void CRunImage::CopyRowBits(const uint8_t* bits)
{
    const int height = info_->height;
    const int bytesPerRow = info_->bytesPerRow;
    wordsPerRow_ = (bytesPerRow + 7) / 8;
    // Every word is written below: the row's whole words, then the half
    // word that ends a row of 4 bytes past a multiple of 8 (BlackWord's).
    const std::size_t words = std::size_t(wordsPerRow_) * std::size_t(height);
    if (rowBitsCapacity_ < words) {
        rowBits_ = std::make_unique_for_overwrite<uint64_t[]>(words);
        rowBitsCapacity_ = words;
    }
    const int wholeWords = bytesPerRow / 8;
    const uint64_t flip = info_->polarity != 0 ? ~uint64_t(0) : 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bits + std::size_t(height - 1 - y) * bytesPerRow;
        uint64_t* out = rowBits_.get() + std::size_t(y) * wordsPerRow_;
        for (int k = 0; k < wholeWords; ++k) {
            uint64_t word;
            std::memcpy(&word, row + 8 * k, 8);
            out[k] = __builtin_bswap64(word) ^ flip;
        }
        if (wholeWords < wordsPerRow_)
            out[wholeWords] = BlackWord(row, wholeWords, bytesPerRow, info_->polarity);
    }
}

namespace {

// The bits set in words [first, last] of a row, the first masked by head and
// the last by tail.
inline int CountInWords(const uint64_t* row, int first, int last, uint64_t head, uint64_t tail)
{
    if (first == last)
        return BitsSet(row[first] & head & tail);
    int total = BitsSet(row[first] & head) + BitsSet(row[last] & tail);
    for (int k = first + 1; k < last; ++k)
        total += BitsSet(row[k]);
    return total;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Processors since 2008 count a word's bits in one instruction; the build
// may not assume it, so it is asked for where the processor has it.
[[gnu::target("popcnt")]] int CountInWordsByInstruction(const uint64_t* row, int first, int last, uint64_t head,
                                                        uint64_t tail)
{
    if (first == last)
        return __builtin_popcountll(row[first] & head & tail);
    int total = __builtin_popcountll(row[first] & head) + __builtin_popcountll(row[last] & tail);
    for (int k = first + 1; k < last; ++k)
        total += __builtin_popcountll(row[k]);
    return total;
}

// The rows' counts: a rectangle within one word costs a masked count a row,
// and a wider one's inner words are counted four a step.
[[gnu::target("popcnt")]] void CountRowsByInstruction(const uint64_t* row, std::size_t stride, int rows, int first,
                                                     int last, uint64_t head, uint64_t tail, int32_t* counts)
{
    if (first == last) {
        const uint64_t mask = head & tail;
        for (int i = 0; i < rows; ++i, row += stride)
            counts[i] = __builtin_popcountll(row[first] & mask);
        return;
    }
    for (int i = 0; i < rows; ++i, row += stride) {
        int total = __builtin_popcountll(row[first] & head) + __builtin_popcountll(row[last] & tail);
        const uint64_t* w = row + first + 1;
        const uint64_t* end = row + last;
        for (; end - w >= 4; w += 4)
            total += __builtin_popcountll(w[0]) + __builtin_popcountll(w[1]) + __builtin_popcountll(w[2]) +
                     __builtin_popcountll(w[3]);
        for (; w < end; ++w)
            total += __builtin_popcountll(*w);
        counts[i] = total;
    }
}

const bool kHasPopcount = (__builtin_cpu_init(), __builtin_cpu_supports("popcnt") != 0);

// AddBlackColumns with the 256-bit vector instructions (most processors
// since 2013; the build may not assume them): a row's word becomes 64 byte
// lanes, each all ones where its column's bit is set, and is taken from 64
// byte-wide counters held in two registers, a few instructions a row for
// the word's 64 columns. The counters go into counts every 255 rows, before
// a byte can overflow. The words hold their columns from the highest bit
// down, as the row's bytes did.
[[gnu::target("avx2")]] void AddBlackColumnsByVectors(const uint64_t* bits, std::size_t wordsPerRow, int top,
                                                      int bottom, int from, int to, int32_t* counts)
{
    const int first = from / 64, last = (to - 1) / 64;
    const uint64_t head = ~uint64_t(0) >> (from % 64);
    const uint64_t tail = ~uint64_t(0) << (63 - (to - 1) % 64);
    // Column c of a word is bit 7 - c % 8 of its byte 7 - c / 8: the byte
    // each lane takes from the word spread over both halves, and its bit.
    const __m256i lowBytes = _mm256_setr_epi8(7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6, //
                                              5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4);
    const __m256i highBytes = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, //
                                               1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i laneBits = _mm256_set1_epi64x(int64_t(0x0102040810204080));
    alignas(32) uint8_t lanes[64];
    for (int k = first; k <= last; ++k) {
        const uint64_t mask = (k == first ? head : ~uint64_t(0)) & (k == last ? tail : ~uint64_t(0));
        const int x0 = std::max(from, 64 * k), x1 = std::min(to, 64 * (k + 1));
        for (int y0 = top; y0 < bottom; y0 += 255) {
            const int y1 = std::min(bottom, y0 + 255);
            __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
            const uint64_t* word = bits + std::size_t(y0) * wordsPerRow + std::size_t(k);
            for (int y = y0; y < y1; ++y, word += wordsPerRow) {
                const uint64_t w = *word & mask;
                if (w == 0)
                    continue;
                const __m256i all = _mm256_set1_epi64x(int64_t(w));
                const __m256i l = _mm256_and_si256(_mm256_shuffle_epi8(all, lowBytes), laneBits);
                const __m256i h = _mm256_and_si256(_mm256_shuffle_epi8(all, highBytes), laneBits);
                low = _mm256_sub_epi8(low, _mm256_cmpeq_epi8(l, laneBits));
                high = _mm256_sub_epi8(high, _mm256_cmpeq_epi8(h, laneBits));
            }
            if (x0 == 64 * k && x1 == 64 * (k + 1)) {
                // Sixteen lanes at a time widened to 16 bits, then each eight
                // to 32.
                const __m128i sixteens[4] = {_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1),
                                             _mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1)};
                int32_t* out = counts + (x0 - from);
                for (int g = 0; g < 4; ++g) {
                    const __m256i wide = _mm256_cvtepu8_epi16(sixteens[g]);
                    __m256i* at = reinterpret_cast<__m256i*>(out + 16 * g);
                    _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at),
                                                             _mm256_cvtepu16_epi32(_mm256_castsi256_si128(wide))));
                    _mm256_storeu_si256(at + 1, _mm256_add_epi32(_mm256_loadu_si256(at + 1),
                                                                 _mm256_cvtepu16_epi32(_mm256_extracti128_si256(wide, 1))));
                }
            } else {
                _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), low);
                _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 32), high);
                for (int x = x0; x < x1; ++x)
                    counts[x - from] += lanes[x - 64 * k];
            }
        }
    }
}

const bool kColumnsByVectors = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
#endif

} // namespace

int CRunImage::CountBlackInRow(int y, int from, int to) const
{
    if (from >= to)
        return 0;
    const uint64_t* row = rowBits_.get() + std::size_t(y) * wordsPerRow_;
    const int first = from / 64, last = (to - 1) / 64;
    const uint64_t head = ~uint64_t(0) >> (from % 64);
    const uint64_t tail = ~uint64_t(0) << (63 - (to - 1) % 64);
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasPopcount)
        return CountInWordsByInstruction(row, first, last, head, tail);
#endif
    return CountInWords(row, first, last, head, tail);
}

int CRunImage::CountColumnsWithBlack(int from, int to, int top, int bottom, int top2, int bottom2) const
{
    const int height = info_->height;
    from = std::max(from, 0);
    to = std::min(to, int(info_->width));
    if (from >= to || rowBits_ == nullptr)
        return 0;
    auto usable = [height](int t, int b) { return t >= 0 && b <= height && t < b; };
    const bool one = usable(top, bottom), two = usable(top2, bottom2);
    if (!one && !two)
        return 0;
    const int first = from / 64, last = (to - 1) / 64;
    const uint64_t head = ~uint64_t(0) >> (from % 64);
    const uint64_t tail = ~uint64_t(0) << (63 - (to - 1) % 64);
    int total = 0;
    for (int k = first; k <= last; ++k) {
        uint64_t any = 0;
        if (one)
            for (int y = top; y < bottom; ++y)
                any |= rowBits_[std::size_t(y) * wordsPerRow_ + k];
        if (two)
            for (int y = top2; y < bottom2; ++y)
                any |= rowBits_[std::size_t(y) * wordsPerRow_ + k];
        if (k == first)
            any &= head;
        if (k == last)
            any &= tail;
        total += BitsSet(any);
    }
    return total;
}

void CRunImage::MarkColumnsWithBlack(int from, int to, int top, int bottom, uint64_t* words) const
{
    if (from >= to)
        return;
    const int count = to - from, shift = from % 64, first = from / 64, last = (to - 1) / 64;
    const int n = (count + 63) / 64;
    std::fill(words, words + n, uint64_t(0));
    // Each page word's columns land in two of the span's words where the
    // span does not begin on a word's first column.
    for (int k = first; k <= last; ++k) {
        uint64_t any = 0;
        for (int y = top; y < bottom; ++y)
            any |= rowBits_[std::size_t(y) * wordsPerRow_ + k];
        const int i = k - first;
        if (i < n)
            words[i] |= any << shift;
        if (shift != 0 && i > 0)
            words[i - 1] |= any >> (64 - shift);
    }
    if (count % 64 != 0)
        words[n - 1] &= ~uint64_t(0) << (64 - count % 64);
}

void CRunImage::CountBlackInRows(int top, int bottom, int from, int to, int32_t* counts) const
{
    if (top >= bottom)
        return;
    if (from >= to) {
        std::fill(counts, counts + (bottom - top), 0);
        return;
    }
    const uint64_t* row = rowBits_.get() + std::size_t(top) * wordsPerRow_;
    const int first = from / 64, last = (to - 1) / 64;
    const uint64_t head = ~uint64_t(0) >> (from % 64);
    const uint64_t tail = ~uint64_t(0) << (63 - (to - 1) % 64);
    // A rectangle across most of the row (the page's content, its borders
    // found) is the row's count, which its record holds, less the few words
    // outside: the words left of `from` with its own word's bits before it,
    // and from `to`'s word on. The record counts every word of the row,
    // padding included, as these bits hold it.
    const int finalWord = wordsPerRow_ - 1;
    if (first + (finalWord - last) + 4 < last - first) {
        auto outside = [&](const uint64_t* r) {
#if defined(__x86_64__) && defined(__GNUC__)
            if (kHasPopcount)
                return CountInWordsByInstruction(r, 0, first, ~uint64_t(0), ~head) +
                       CountInWordsByInstruction(r, last, finalWord, ~tail, ~uint64_t(0));
#endif
            return CountInWords(r, 0, first, ~uint64_t(0), ~head) +
                   CountInWords(r, last, finalWord, ~tail, ~uint64_t(0));
        };
        for (int i = 0; i < bottom - top; ++i, row += wordsPerRow_)
            counts[i] = rows_[rowOffsets_[std::size_t(top + i)] + 2] - outside(row);
        return;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasPopcount) {
        CountRowsByInstruction(row, std::size_t(wordsPerRow_), bottom - top, first, last, head, tail, counts);
        return;
    }
#endif
    for (int i = 0; i < bottom - top; ++i, row += wordsPerRow_)
        counts[i] = CountInWords(row, first, last, head, tail);
}

void CRunImage::AddBlackColumns(int top, int bottom, int from, int to, int32_t* counts) const
{
    // Eight columns a step: each byte adds its eight pixels to eight
    // byte-wide counters held in one word, which no rectangle of at most 255
    // rows can overflow. Over more than a few rows, the rows first go into
    // counters of four bits, one word per bit (a column's count spread over
    // the four words): a row is added there in a few logical steps for its 64
    // columns, and only every 15 rows do the four words go into the byte
    // counters, a table step per byte of each.
    static const std::array<uint64_t, 256> spread = [] {
        std::array<uint64_t, 256> table{};
        for (int v = 0; v < 256; ++v)
            for (int i = 0; i < 8; ++i)
                table[std::size_t(v)] |= uint64_t((v >> (7 - i)) & 1) << (8 * i);
        return table;
    }();
    if (from >= to || top >= bottom)
        return;
#if defined(__x86_64__) && defined(__GNUC__)
    if (kColumnsByVectors) {
        AddBlackColumnsByVectors(rowBits_.get(), std::size_t(wordsPerRow_), top, bottom, from, to, counts);
        return;
    }
#endif
    const int first = from / 64, last = (to - 1) / 64;
    const uint64_t head = ~uint64_t(0) >> (from % 64);
    const uint64_t tail = ~uint64_t(0) << (63 - (to - 1) % 64);
    constexpr int kWordsAtOnce = 8;
    // Four-bit counters hold 15 rows; below that many rows they save nothing.
    constexpr int kNibbleRows = 15;
    for (int y0 = top; y0 < bottom; y0 += 255) {
        const int y1 = std::min(bottom, y0 + 255);
        for (int k0 = first; k0 <= last; k0 += kWordsAtOnce) {
            const int k1 = std::min(last, k0 + kWordsAtOnce - 1);
            const int words = k1 - k0 + 1;
            std::array<uint64_t, kWordsAtOnce> mask;
            for (int w = 0; w < words; ++w)
                mask[std::size_t(w)] = (k0 + w == first ? head : ~uint64_t(0)) & (k0 + w == last ? tail : ~uint64_t(0));
            std::array<uint64_t, 8 * kWordsAtOnce> lanes;
            std::fill(lanes.begin(), lanes.begin() + 8 * words, uint64_t(0));
            auto addBytes = [&](uint64_t* lane, uint64_t word, int shift) {
                for (int b = 0; b < 8; ++b)
                    lane[b] += spread[std::size_t((word >> (56 - 8 * b)) & 0xFF)] << shift;
            };
            if (y1 - y0 < kNibbleRows) {
                for (int y = y0; y < y1; ++y) {
                    const uint64_t* row = rowBits_.get() + std::size_t(y) * wordsPerRow_ + k0;
                    for (int w = 0; w < words; ++w)
                        if (const uint64_t word = row[w] & mask[std::size_t(w)]; word != 0)
                            addBytes(lanes.data() + 8 * w, word, 0);
                }
            } else {
                for (int r0 = y0; r0 < y1; r0 += kNibbleRows) {
                    const int r1 = std::min(y1, r0 + kNibbleRows);
                    std::array<uint64_t, 4 * kWordsAtOnce> bit;
                    std::fill(bit.begin(), bit.begin() + 4 * words, uint64_t(0));
                    for (int y = r0; y < r1; ++y) {
                        const uint64_t* row = rowBits_.get() + std::size_t(y) * wordsPerRow_ + k0;
                        for (int w = 0; w < words; ++w) {
                            uint64_t* b = bit.data() + 4 * w;
                            const uint64_t c0 = row[w] & mask[std::size_t(w)];
                            const uint64_t c1 = b[0] & c0;
                            b[0] ^= c0;
                            const uint64_t c2 = b[1] & c1;
                            b[1] ^= c1;
                            const uint64_t c3 = b[2] & c2;
                            b[2] ^= c2;
                            b[3] |= c3;
                        }
                    }
                    for (int w = 0; w < words; ++w)
                        for (int p = 0; p < 4; ++p)
                            if (const uint64_t word = bit[std::size_t(4 * w + p)]; word != 0)
                                addBytes(lanes.data() + 8 * w, word, p);
                }
            }
            // Byte i of lane word j counts column 64 * k0 + 8 * j + i.
            const int x0 = std::max(from, 64 * k0), x1 = std::min(to, 64 * (k1 + 1));
            for (int j = (x0 - 64 * k0) / 8; 64 * k0 + 8 * j < x1; ++j) {
                const int base = 64 * k0 + 8 * j;
                uint64_t v = lanes[std::size_t(j)];
                if (base >= x0 && base + 8 <= x1) {
                    int32_t* out = counts + (base - from);
                    for (int i = 0; i < 8; ++i, v >>= 8)
                        out[i] += int32_t(v & 0xFF);
                } else {
                    for (int i = 0; i < 8; ++i, v >>= 8)
                        if (base + i >= x0 && base + i < x1)
                            counts[base + i - from] += int32_t(v & 0xFF);
                }
            }
        }
    }
}

int32_t CRunImage::BuildRowRuns(const PageBitmapInfo& info, const uint8_t* bits, HGLOBAL& handle, int16_t*& base,
                                uint32_t& capacity)
{
    return BuildRows(info, WordsOf(info, bits), handle, base, capacity);
}

int32_t CRunImage::BuildColumnRuns(const PageBitmapInfo& info, const uint8_t* bits, HGLOBAL& handle,
                                   int16_t*& base, uint32_t& capacity)
{
    return BuildColumns(info, WordsOf(info, bits), handle, base, capacity);
}

namespace {

template <class Words>
int32_t BuildRows(const PageBitmapInfo& info, const Words& words, HGLOBAL& handle, int16_t*& base, uint32_t& capacity,
                  const CRunImage* page, const uint8_t* drawnRows)
{
    const int height = info.height;
    const int bytesPerRow = info.bytesPerRow;
    const int length = bytesPerRow * 8;
    const uint32_t headroom = std::max<uint32_t>(kRowHeadroomWords, kRunRecordHeader + length + 2);
    uint32_t pos = 2 * (height / 16) + 4;
    int16_t previousLength = 0;
    for (int y = 0; y < height; ++y) {
        if (!EnsureRoom(handle, base, capacity, pos, headroom, kRowGrowBytes))
            return 0;
        if (y % 16 == 0)
            WriteIndexEntry(base, y / 16, int32_t(pos));
        int16_t* rec = base + pos;
        if (page != nullptr && drawnRows[y] == 0) {
            // A row of the page as it was: the record its build wrote, but
            // for the length of the record before it.
            const int16_t* from = page->RowRecord(y);
            std::memcpy(rec, from, std::size_t(from[0]) * 2);
            rec[1] = previousLength;
            previousLength = rec[0];
            pos += uint32_t(rec[0]);
            continue;
        }
        rec[1] = previousLength;
        std::fill(rec + 2, rec + kRunRecordHeader, int16_t(0));
        int16_t* out = rec + kRunRecordHeader;

        // A boundary is every pixel whose colour differs from the one before
        // it (white before the row): a word's changes are its bits against
        // the bits shifted in from the left, one step per boundary.
        uint64_t before = 0; // the pixel left of the current word, in bit 63
        auto boundaries = [&](uint64_t changes, int x) {
            while (changes != 0) {
                const int bit = __builtin_clzll(changes);
                *out++ = int16_t(x + bit);
                changes &= ~(uint64_t(1) << (63 - bit));
            }
        };
        int k = 0, x = 0;
        for (; x + 64 <= length; ++k, x += 64) {
            const uint64_t word = words(y, k);
            boundaries(word ^ ((word >> 1) | before), x);
            before = word << 63;
        }
        // A row of 4 bytes past a multiple of 8 ends in half a word.
        if (x < length) {
            const uint64_t word = words(y, k);
            boundaries((word ^ ((word >> 1) | before)) & (~uint64_t(0) << (x + 64 - length)), x);
            before = (word >> (x + 64 - length)) << 63;
        }
        // The last run ends at the row's end; a row ending white closes with
        // an empty black run there.
        *out++ = int16_t(length);
        if (before == 0)
            *out++ = int16_t(length);
        // The black runs are the boundary pairs, far fewer than the row's
        // words on a page of music.
        int black = 0;
        for (const int16_t* b = rec + kRunRecordHeader; b < out; b += 2)
            black += b[1] - b[0];
        rec[2] = int16_t(black);
        rec[0] = int16_t(out - rec);
        previousLength = rec[0];
        pos += uint32_t(rec[0]);
    }
    return int32_t(pos);
}

template <class Words>
int32_t BuildColumns(const PageBitmapInfo& info, const Words& words, HGLOBAL& handle, int16_t*& base,
                     uint32_t& capacity)
{
    const int height = info.height;
    const int bytesPerRow = info.bytesPerRow;
    const int length = bytesPerRow * 8;
    // The columns are read 64 at a time (32 in a row's last word when rows
    // end half-way into one), one word a row. One scratch record per column
    // of a group; a column holds at most height + 2 boundaries behind its
    // header.
    constexpr int kGroup = 64;
    const std::size_t scratchWords = std::size_t(kRunRecordHeader) + height + 4;
    // Each record is written before it is read, so the block is not cleared.
    HGLOBAL scratchHandle = GlobalAlloc(GMEM_MOVEABLE, kGroup * scratchWords * 2);
    int16_t* scratchBlock = static_cast<int16_t*>(GlobalLock(scratchHandle));
    if (scratchBlock == nullptr) {
        GlobalFree(scratchHandle);
        ShowRecognitionMessage("Can't allocate memory for the column runs of the page", "ERROR", MB_ICONERROR);
        return 0;
    }
    auto scratch = [&](int j) { return scratchBlock + std::size_t(j) * scratchWords; };

    uint32_t pos = 2 * (info.width / 16) + 8;
    int16_t previousLength = 0;
    // Where each column's next boundary goes in its scratch record.
    std::array<int16_t*, kGroup> next{};
    for (int g = 0; g * kGroup < length; ++g) {
        const int columns = std::min(kGroup, length - g * kGroup);
        for (int j = 0; j < kGroup; ++j)
            next[std::size_t(j)] = scratch(j) + kRunRecordHeader;
        // Only the bits that change from one row to the next produce
        // boundaries, so a group costs one word read per row plus its runs
        // (a column's boundaries come in row order, whichever column of a
        // row is taken first).
        uint64_t previous = 0; // black mask of the row above, bit 63 = column 64g
        for (int y = 0; y < height; ++y) {
            const uint64_t word = words(y, g);
            for (uint64_t changed = word ^ previous; changed != 0; changed &= changed - 1) {
                const int j = 63 - __builtin_ctzll(changed); // column 64g + j has bit 63 - j
                *next[std::size_t(j)]++ = int16_t(y);
            }
            previous = word;
        }
        // The group's records, closings included, are now known to the word,
        // and the block grows for them alone. Room asked for before the runs
        // are read would have to hold a group black and white on every row,
        // and would grow a 300 dpi page's block to 3 MB for its 0.3-0.7 MB
        // of runs, copying what it held.
        uint32_t groupWords = 0;
        for (int j = 0; j < columns; ++j)
            groupWords += uint32_t(next[std::size_t(j)] - scratch(j)) + 2;
        if (!EnsureRoom(handle, base, capacity, pos, groupWords, kColumnGrowBytes)) {
            GlobalFree(scratchHandle);
            return 0;
        }
        for (int j = 0; j < columns; ++j) {
            if (j % 16 == 0)
                WriteIndexEntry(base, (g * kGroup + j) / 16, int32_t(pos));
            int16_t* rec = scratch(j);
            int16_t* out = rec + kRunRecordHeader;
            int16_t* end = next[std::size_t(j)];
            *end++ = int16_t(height);
            if (((previous >> (63 - j)) & 1) == 0)
                *end++ = int16_t(height);
            // The black runs are the boundary pairs.
            int black = 0;
            for (const int16_t* b = out; b < end; b += 2)
                black += b[1] - b[0];
            rec[0] = int16_t(end - rec);
            rec[1] = previousLength;
            rec[2] = int16_t(black);
            std::fill(rec + 3, rec + kRunRecordHeader, int16_t(0));
            std::memcpy(base + pos, rec, std::size_t(rec[0]) * 2);
            pos += uint32_t(rec[0]);
            previousLength = rec[0];
        }
    }
    GlobalFree(scratchHandle);
    return int32_t(pos);
}

} // namespace

const int16_t* CRunImage::RowRecord(int y) const
{
    if (rows_ == nullptr || y < 0 || y >= int(rowOffsets_.size()))
        return nullptr;
    return rows_ + rowOffsets_[std::size_t(y)];
}

const int16_t* CRunImage::ColumnRecord(int x) const
{
    if (columns_ == nullptr || x < 0 || x >= int(columnOffsets_.size()))
        return nullptr;
    return columns_ + columnOffsets_[std::size_t(x)];
}

int CRunImage::RunAt(const int16_t* rec, int p, int length, int& start, int& end)
{
    const int16_t* b = rec + kRunRecordHeader;
    const int n = rec[0] - kRunRecordHeader; // boundaries, even
    if (p < b[1]) {
        if (p < b[0]) {
            start = 0;
            end = std::min<int>(b[0], length);
            return 1;
        }
        start = b[0];
        end = std::min<int>(b[1], length);
        return 0;
    }
    // The first pair whose end exceeds p (pair ends ascend).
    int lo = 1, hi = n / 2; // pair indexes; pair 0 is already ruled out
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (b[2 * mid + 1] > p)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo < n / 2) {
        if (p >= b[2 * lo]) {
            start = std::min<int>(b[2 * lo], length);
            end = std::min<int>(b[2 * lo + 1], length);
            return 0;
        }
        start = std::min<int>(b[2 * lo - 1], length);
        end = std::min<int>(b[2 * lo], length);
        return 1;
    }
    start = end = std::min<int>(b[n - 1], length);
    return 0;
}

int CRunImage::CountBlackInSpan(const int16_t* rec, int from, int to)
{
    const int16_t* b = rec + kRunRecordHeader;
    const int n = rec[0] - kRunRecordHeader;
    if (from >= to || to < b[0] || from >= b[n - 1])
        return 0;
    // The first pair whose end exceeds from.
    int lo = 0, hi = n / 2;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (b[2 * mid + 1] > from)
            hi = mid;
        else
            lo = mid + 1;
    }
    int total = 0;
    for (int i = lo; i < n / 2 && b[2 * i] <= to; ++i) {
        const int s = std::max<int>(b[2 * i], from);
        const int e = std::min<int>(b[2 * i + 1], to);
        if (e > s)
            total += e - s;
    }
    return total;
}

} // namespace qv
