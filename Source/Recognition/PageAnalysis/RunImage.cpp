#include "Recognition/PageAnalysis/RunImage.h"

#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qv {

namespace {

// Growth of the lists: fixed steps, with a headroom that a row (or a group of
// 16 columns) can never exceed before the next check.
constexpr uint32_t kRowGrowBytes = 640000;
constexpr uint32_t kRowHeadroomWords = 40000;
constexpr uint32_t kColumnGrowBytes = 2560000;
constexpr uint32_t kColumnHeadroomWords = 160000;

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
bool EnsureRoom(HGLOBAL& handle, int16_t*& base, uint32_t& capacity, uint32_t pos, uint32_t needed, uint32_t step)
{
    while (capacity / 2 < pos + needed) {
        HGLOBAL grown = GlobalReAlloc(handle, std::size_t(capacity) + step, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (grown == nullptr) {
            ShowRecognitionMessage(kRleGrowFailed, "ERROR", MB_ICONERROR);
            return false;
        }
        handle = grown;
        base = static_cast<int16_t*>(GlobalLock(handle));
        capacity += step;
    }
    return true;
}

// A byte of the bitmap as a black mask: bit set = black pixel.
inline uint8_t BlackMask(uint8_t byte, int polarity)
{
    return polarity != 0 ? uint8_t(~byte) : byte;
}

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
}

bool CRunImage::Create(const uint8_t* bits)
{
    Release();
    if (info_->width == 0 || info_->height == 0 || info_->width > kMaxRunImageSide ||
        info_->height > kMaxRunImageSide)
        return false;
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
    if (RebuildRunImage(bits) == 0) {
        Release();
        return false;
    }
    return true;
}

int CRunImage::RebuildRunImage(const uint8_t* bits)
{
    if (rowsHandle_ == nullptr || columnsHandle_ == nullptr)
        return 0;
    uint32_t rowCapacity = info_->imageBytes / 2;
    uint32_t columnCapacity = info_->imageBytes / 2;
    // The blocks may be larger than the nominal capacity after an earlier
    // build; growing from the nominal size keeps what they hold.
    rowCapacity = std::max<uint32_t>(rowCapacity, GlobalSize(rowsHandle_));
    columnCapacity = std::max<uint32_t>(columnCapacity, GlobalSize(columnsHandle_));
    if (BuildRowRuns(*info_, bits, rowsHandle_, rows_, rowCapacity) == 0)
        return 0;
    if (BuildColumnRuns(*info_, bits, columnsHandle_, columns_, columnCapacity) == 0)
        return 0;
    return 1;
}

int32_t CRunImage::BuildRowRuns(const PageBitmapInfo& info, const uint8_t* bits, HGLOBAL& handle, int16_t*& base,
                                uint32_t& capacity)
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
        rec[1] = previousLength;
        std::fill(rec + 2, rec + kRunRecordHeader, int16_t(0));
        int16_t* out = rec + kRunRecordHeader;

        const uint8_t* row = bits + std::size_t(height - 1 - y) * bytesPerRow;
        int colour = 0; // 0 white, 1 black
        int last = 0;   // last boundary written
        int g = 0;      // length of the current run
        int black = 0;
        for (int i = 0; i < bytesPerRow; ++i) {
            const uint8_t m = BlackMask(row[i], info.polarity);
            if (m == 0x00 || m == 0xFF) {
                const int byteColour = m == 0xFF ? 1 : 0;
                if (byteColour == colour) {
                    g += 8;
                } else {
                    last += g;
                    *out++ = int16_t(last);
                    if (colour == 1)
                        black += g;
                    colour = byteColour;
                    g = 8;
                }
                continue;
            }
            for (int bit = 7; bit >= 0; --bit) {
                const int pixel = (m >> bit) & 1;
                if (pixel == colour) {
                    ++g;
                } else {
                    last += g;
                    *out++ = int16_t(last);
                    if (colour == 1)
                        black += g;
                    colour = pixel;
                    g = 1;
                }
            }
        }
        *out++ = int16_t(last + g);
        if (colour == 0)
            *out++ = int16_t(last + g);
        else
            black += g;
        rec[2] = int16_t(black);
        rec[0] = int16_t(out - rec);
        previousLength = rec[0];
        pos += uint32_t(rec[0]);
    }
    return int32_t(pos);
}

int32_t CRunImage::BuildColumnRuns(const PageBitmapInfo& info, const uint8_t* bits, HGLOBAL& handle,
                                   int16_t*& base, uint32_t& capacity)
{
    const int height = info.height;
    const int width = info.width;
    const int bytesPerRow = info.bytesPerRow;
    const int groups = bytesPerRow / 2;
    // One scratch block per column of a group; a column holds at most
    // height + 2 boundaries behind its header.
    const std::size_t scratchWords = std::size_t(kRunRecordHeader) + height + 4;
    std::array<HGLOBAL, 16> scratchHandles{};
    std::array<int16_t*, 16> scratch{};
    auto releaseScratch = [&] {
        for (HGLOBAL& h : scratchHandles)
            h = GlobalFree(h);
    };
    for (int j = 0; j < 16; ++j) {
        scratchHandles[j] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, scratchWords * 2);
        scratch[j] = static_cast<int16_t*>(GlobalLock(scratchHandles[j]));
        if (scratch[j] == nullptr) {
            releaseScratch();
            ShowRecognitionMessage("Can't allocate memory for the column runs of the page", "ERROR", MB_ICONERROR);
            return 0;
        }
    }

    const uint32_t headroom =
        std::max<uint32_t>(kColumnHeadroomWords, uint32_t(16 * (kRunRecordHeader + height + 2)));
    uint32_t pos = 2 * (width / 16) + 8;
    int16_t previousLength = 0;
    std::array<int, 16> runStart{};
    std::array<int, 16> count{};
    std::array<int, 16> black{};
    for (int w = 0; w < groups; ++w) {
        if (!EnsureRoom(handle, base, capacity, pos, headroom, kColumnGrowBytes)) {
            releaseScratch();
            return 0;
        }
        WriteIndexEntry(base, w, int32_t(pos));
        runStart.fill(0);
        count.fill(0);
        black.fill(0);
        // Only the bits that change from one row to the next produce
        // boundaries, so a group costs one word read per row plus its runs.
        uint16_t previous = 0; // black mask of the row above, bit 15 = column 16w
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = bits + std::size_t(height - 1 - y) * bytesPerRow + 2 * w;
            const uint16_t word = uint16_t((BlackMask(row[0], info.polarity) << 8) | BlackMask(row[1], info.polarity));
            uint16_t changed = word ^ previous;
            while (changed != 0) {
                const int bit = 15 - __builtin_ctz(changed);
                changed &= uint16_t(changed - 1);
                const int j = bit; // column 16w + j has bit 15 - j
                int16_t* out = scratch[j] + kRunRecordHeader;
                out[count[j]++] = int16_t(y);
                if ((previous >> (15 - j)) & 1)
                    black[j] += y - runStart[j];
                runStart[j] = y;
            }
            previous = word;
        }
        for (int j = 0; j < 16; ++j) {
            int16_t* rec = scratch[j];
            int16_t* out = rec + kRunRecordHeader;
            out[count[j]++] = int16_t(height);
            if ((previous >> (15 - j)) & 1)
                black[j] += height - runStart[j];
            else
                out[count[j]++] = int16_t(height);
            rec[0] = int16_t(kRunRecordHeader + count[j]);
            rec[1] = previousLength;
            rec[2] = int16_t(black[j]);
            std::fill(rec + 3, rec + kRunRecordHeader, int16_t(0));
            std::memcpy(base + pos, rec, std::size_t(rec[0]) * 2);
            pos += uint32_t(rec[0]);
            previousLength = rec[0];
        }
    }
    releaseScratch();
    return int32_t(pos);
}

const int16_t* CRunImage::RecordOf(const int16_t* base, int n, int count) const
{
    if (base == nullptr || n < 0 || n >= count)
        return nullptr;
    const int16_t* rec = base + ReadIndexEntry(base, n / 16);
    for (int k = n % 16; k > 0; --k)
        rec += rec[0];
    return rec;
}

const int16_t* CRunImage::RowRecord(int y) const
{
    return RecordOf(rows_, y, info_->height);
}

const int16_t* CRunImage::ColumnRecord(int x) const
{
    return RecordOf(columns_, x, info_->width);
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
