/*
 * Measures how far printed staves tilt and how far apart their lines lie. DetectStaffSkew takes a
 * band of rows across the middle half of the page's width, looks at it in narrow strips, treats
 * short dark runs as stave lines and groups five evenly spaced ones into a stave. If too few
 * strips hold a stave, it moves the band down and tries again. WalkChain then follows one stave
 * from strip to strip, and a least-squares line through those points gives the angle. The gaps
 * counted on the way give the spacing, which SuggestScanResolution passes to ResolutionForSpacing.
 */
#include "ImageEditor/Scanning/StaffSkewDetector.h"

#include "Image/ImageDesc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

constexpr int kStripWidth = 16;
constexpr int kStripStep = 17;
// More than half of a strip's 16 pixels must be ink, so a note stem a few pixels wide does not
// make a row dark by itself.
constexpr int kDarkCount = 9;
constexpr int kMaxBandRows = 1024;
constexpr int kMaxCandidates = 32;
constexpr int kMaxStrips = 20;
constexpr int kMaxStaves = 20;
constexpr int kGaps = 150;
constexpr int kStaveGapTolerance = 3;
constexpr int kChainReach = 16;
constexpr int kMinStrips = 5;
constexpr int kMinChain = 5;
constexpr int kGoodSpacing = 23;
constexpr double kSkewDegreesPerRadian = 57.29577950560105;

struct Strip {
    int x = 0;
    int nStaves = 0;
    std::array<int, kMaxStaves> y{};
};

// Ink pixels (clear bits) among the 16 of a strip in one row.
int InkInStrip(const BYTE* pRow, int x)
{
    int nInk = 0;
    for (int i = 0; i < kStripWidth; ++i) {
        const int nx = x + i;
        // Pixels are packed from the high bit down: x = 10 is byte 1, mask 0x20. The caller must
        // keep x + 16 within the row.
        nInk += (pRow[nx >> 3] & (0x80 >> (nx & 7))) == 0 ? 1 : 0;
    }
    return nInk;
}

// The stave of a strip nearest to y (the first on ties).
int NearestStave(const Strip& strip, int y, int* pnDistance)
{
    // y[0] is read before any count is looked at, so the strip must hold at least one stave.
    int nBest = 0;
    int nBestDistance = std::abs(strip.y[0] - y);
    for (int k = 1; k < strip.nStaves; ++k) {
        const int nDistance = std::abs(strip.y[k] - y);
        if (nDistance < nBestDistance) {
            nBest = k;
            nBestDistance = nDistance;
        }
    }
    *pnDistance = nBestDistance;
    return nBest;
}

// Walks from the reference stave through the strips on both sides; calls
// join(x, y) for every point of the chain, the reference first.
template <typename Join>
void WalkChain(const std::array<Strip, kMaxStrips>& strips, int nStrips, int nReference, int nStave, Join join)
{
    const int nStartY = strips[std::size_t(nReference)].y[std::size_t(nStave)];
    join(strips[std::size_t(nReference)].x, nStartY);
    for (const int nDirection : {-1, 1}) {
        int nY = nStartY;
        for (int s = nReference + nDirection; s >= 0 && s < nStrips; s += nDirection) {
            const Strip& strip = strips[std::size_t(s)];
            int nDistance = 0;
            const int k = NearestStave(strip, nY, &nDistance);
            if (nDistance < kChainReach) {
                // The row moves with each joined point, so a tilted stave may drift far more than
                // 16 rows in total while each step stays below 16. A strip whose nearest stave is
                // too far away is passed over, and the old row is kept for the next one.
                nY = strip.y[std::size_t(k)];
                join(strip.x, nY);
            }
        }
    }
}

} // namespace

double DetectStaffSkew(const ImageDesc* pImage, bool bWantSpacing, int& nSpacing)
{
    if (pImage == nullptr || pImage->bits == nullptr)
        return 0;
    nSpacing = 0;
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    const int nLongestLine = GetYRes(pImage) / 5 + 1;
    const int x0 = (nWidth / 4) & ~7;
    const int xEnd = nWidth - nWidth / 4;
    int y0 = nHeight / 8;
    const int h = std::min(nHeight / 2, kMaxBandRows);

    // The histogram keeps its counts when the band moves down, while the strips start afresh.
    std::array<int, kGaps> histogram{};
    std::array<Strip, kMaxStrips> strips{};
    std::array<bool, kMaxBandRows> dark{};
    int nStrips = 0;
    for (;;) {
        nStrips = 0;
        for (int x = x0; x + kStripWidth <= xEnd && nStrips < kMaxStrips; x += kStripStep) {
            for (int r = 0; r < h; ++r)
                dark[std::size_t(r)] = InkInStrip(GetImageRow(pImage, y0 + r), x) >= kDarkCount;
            // Lines: runs of dark rows no thicker than a stave line can be,
            // ended inside the band.
            std::array<int, kMaxCandidates> candidates{};
            int nCandidates = 0;
            for (int r = 0; r < h && nCandidates < kMaxCandidates;) {
                if (!dark[std::size_t(r)]) {
                    ++r;
                    continue;
                }
                const int nFirst = r;
                while (r < h && dark[std::size_t(r)])
                    ++r;
                const int nLast = r - 1;
                // A run that reaches the band's last row is dropped, as its full thickness is
                // unknown. Rows 10 to 13 of the band give the candidate y0 + 11.
                if (r < h && nLast - nFirst + 1 <= nLongestLine)
                    candidates[std::size_t(nCandidates++)] = y0 + (nFirst + nLast) / 2;
            }
            for (int k = 1; k < nCandidates; ++k) {
                const int nGap = candidates[std::size_t(k)] - candidates[std::size_t(k - 1)];
                if (nGap >= 1 && nGap < kGaps)
                    ++histogram[std::size_t(nGap)];
                nSpacing = nGap;
            }
            // Staves: five lines whose gaps match the first within 3 rows.
            Strip& strip = strips[std::size_t(nStrips)];
            strip.x = x;
            strip.nStaves = 0;
            for (int k = 0; k + 4 < nCandidates && strip.nStaves < kMaxStaves; ++k) {
                const int nFirstGap = candidates[std::size_t(k + 1)] - candidates[std::size_t(k)];
                bool bStave = true;
                // Gaps of 20, 22, 18 and 23 pass, while 20, 20, 20 and 24 do not.
                for (int j = 1; j < 4 && bStave; ++j) {
                    const int nGap = candidates[std::size_t(k + j + 1)] - candidates[std::size_t(k + j)];
                    bStave = std::abs(nGap - nFirstGap) <= kStaveGapTolerance;
                }
                if (bStave)
                    strip.y[std::size_t(strip.nStaves++)] = candidates[std::size_t(k + 1)];
            }
            // A strip without staves leaves the count alone, so the next column reuses its slot
            // and NearestStave never meets an empty strip.
            if (strip.nStaves > 0)
                ++nStrips;
        }
        if (nStrips >= kMinStrips)
            break;
        // Half-band steps let a stave cut by one band's lower edge lie whole in the next. With
        // 3000 rows the bands start at 375, 887 and 1399; the next would end at 2935, past the
        // limit of 2625. The test of h stops a page one row high, whose band could never advance.
        y0 += h / 2;
        if (h <= 0 || y0 + h >= nHeight - nHeight / 8)
            return 0;
    }

    if (bWantSpacing) {
        std::array<int, kGaps> smoothed{};
        for (int g = 0; g < kGaps; ++g) {
            smoothed[std::size_t(g)] = histogram[std::size_t(g)];
            // Each gap gathers its neighbours within 2 and counts itself twice. Counts of 3, 5 and
            // 4 at gaps 22, 23 and 24 become 15, 17 and 16, so 23 wins. A tie goes to the smaller
            // gap.
            for (int k = std::max(1, g - 2); k <= std::min(kGaps - 1, g + 2); ++k)
                smoothed[std::size_t(g)] += histogram[std::size_t(k)];
        }
        int nBest = 0;
        for (int g = 1; g < kGaps; ++g) {
            if (smoothed[std::size_t(g)] > smoothed[std::size_t(nBest)])
                nBest = g;
        }
        nSpacing = nBest;
    }

    int nReference = 0;
    for (int s = 1; s < nStrips; ++s) {
        if (strips[std::size_t(s)].nStaves > strips[std::size_t(nReference)].nStaves)
            nReference = s;
    }
    int nChosen = 0;
    int nLongest = 0;
    // Every stave of the reference strip is tried as a start, and the one joined in the most
    // strips is kept, the upper one on a tie.
    for (int k = 0; k < strips[std::size_t(nReference)].nStaves; ++k) {
        int nLength = 0;
        WalkChain(strips, nStrips, nReference, k, [&nLength](int, int) { ++nLength; });
        if (nLength > nLongest) {
            nLongest = nLength;
            nChosen = k;
        }
    }
    if (nLongest < kMinChain)
        return 0;
    double dN = 0, dSumX = 0, dSumY = 0, dSumXY = 0, dSumXX = 0;
    WalkChain(strips, nStrips, nReference, nChosen, [&](int x, int y) {
        dN += 1;
        dSumX += x;
        dSumY += y;
        dSumXY += double(x) * y;
        dSumXX += double(x) * x;
    });
    const double dDenominator = dN * dSumXX - dSumX * dSumX;
    if (dN < kMinChain || dDenominator == 0)
        return 0;
    // Rows grow downwards, hence the minus sign below. Five points 17 pixels apart, each one row
    // lower than the last, give 850 / 14450 = 1/17 and an angle of about -3.37 degrees.
    const double dSlope = (dN * dSumXY - dSumX * dSumY) / dDenominator;
    return -std::atan(dSlope) * kSkewDegreesPerRadian;
}

int ResolutionForSpacing(int nSpacing, int nXRes, int nYRes)
{
    if (nSpacing <= 0 || std::abs(nSpacing - kGoodSpacing) <= 4)
        return nXRes;
    // The space is counted in rows, so the vertical resolution applies. A space of 15 at 300 dpi
    // gives 6900 / 15 = 460, thus 46 tens. A space of 50 gives 13 tens, raised to 150 dpi, and one
    // of 10 gives 69, lowered to 600.
    const int nTens = nYRes * kGoodSpacing / nSpacing / 10;
    if (nTens < 15)
        return 150;
    if (nTens >= 60)
        return 600;
    return nTens * 10;
}

int SuggestScanResolution(const ImageDesc* pImage)
{
    if (pImage == nullptr)
        return 0;
    // This stays 0 for an image without bits, and the horizontal resolution is then returned
    // unchanged.
    int nSpacing = 0;
    DetectStaffSkew(pImage, true, nSpacing);
    return ResolutionForSpacing(nSpacing, GetXRes(pImage), GetYRes(pImage));
}

} // namespace qv
