#include "Recognition/Locators/BeadedBeamStems.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemEnds.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

struct TracedBeam {
    BeamSegment line;
    int end = 0; // the stems' end it leaves: 0 their tops, 1 their bottoms
};

// The longest black run of column x within rows [top, bottom).
int LongestRunInColumn(const CRunImage& runs, int x, int top, int bottom)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, runs.Height());
    int longest = 0;
    for (int y = top; y < bottom;) {
        int16_t start = int16_t(y), end = 0;
        const int white = runs.FindRunInColumn(x, start, end);
        if (end <= y)
            break;
        if (!white)
            longest = std::max(longest, std::min<int>(end, bottom) - std::max<int>(start, top));
        y = end;
    }
    return longest;
}

} // namespace

void AddStemsFromHeadsToBeadedBeams(CLocStave& stave)
{
    StaveParams& params = stave.Params();
    CPageLocator* pLocator = stave.Locator();
    if (params.staff == nullptr || pLocator == nullptr)
        return;
    const CRunImage& runs = pLocator->Runs();
    const int s = params.staff->lineSpacing;
    if (s < 4)
        return;
    const int w = std::max(2, int(params.medianStemWidth));
    // A head is at least 0.7 spaces wide and half a space tall; the lowest
    // (highest) head of a beamed stem stands within four spaces of its beam.
    const int reach = 4 * s;
    std::vector<TracedBeam> beams;
    for (int n = 0; n < stave.StemCount(); ++n) {
        CLocStem& stem = stave.GetStem(n);
        for (const int end : {0, 1}) {
            const BeamSegment& line = stem.EndSegmentRaw(end);
            if (!line.valid || line.x1 - line.x0 < 2 * s)
                continue;
            const bool known = std::any_of(beams.begin(), beams.end(), [&](const TracedBeam& b) {
                return b.end == end && b.line.x0 < line.x1 && line.x0 < b.line.x1 &&
                       std::abs(b.line.YAt((line.x0 + line.x1) / 2) - line.YAt((line.x0 + line.x1) / 2)) <= s / 2;
            });
            if (!known)
                beams.push_back({line, end});
        }
    }
    for (const TracedBeam& beam : beams) {
        const BeamSegment& line = beam.line;
        const int t = std::abs(line.thickness);
        // The band the heads stand in, at column x: from the inner edge of
        // the beam's stack (lines a third of a space apart at most) out.
        const auto region = [&](int x, int& top, int& bottom) {
            const int step = beam.end == 1 ? -1 : 1;
            int y = line.YAt(x) + t / 2;
            int inner = y;
            for (int lines = 0; lines < 4; ++lines) {
                // Along the black run through y, then the white run after it.
                int16_t start = int16_t(y), end = 0;
                if (y < 0 || y >= runs.Height() || runs.FindRunInColumn(x, start, end) != 0)
                    break;
                inner = step < 0 ? start : end - 1;
                const int next = inner + step;
                int16_t wStart = int16_t(next), wEnd = 0;
                if (next < 0 || next >= runs.Height() || runs.FindRunInColumn(x, wStart, wEnd) == 0)
                    break;
                const int white = wEnd - wStart;
                const int beyond = step < 0 ? wStart - 1 : wEnd;
                int16_t bStart = int16_t(std::max(beyond, 0)), bEnd = 0;
                if (white > s / 3 || beyond < 0 || beyond >= runs.Height() ||
                    runs.FindRunInColumn(x, bStart, bEnd) != 0 || bEnd - bStart > (3 * t) / 2 + 1)
                    break;
                y = beyond;
            }
            if (beam.end == 1) {
                top = inner - reach;
                bottom = inner - 1;
            } else {
                top = inner + 2;
                bottom = inner + reach;
            }
        };
        const int from = std::max(0, line.x0 - s / 2), to = std::min(runs.Width(), line.x1 + s / 2);
        std::vector<int> runsAt(std::size_t(std::max(0, to - from)));
        for (int x = from; x < to; ++x) {
            int top = 0, bottom = 0;
            region(x, top, bottom);
            runsAt[std::size_t(x - from)] = LongestRunInColumn(runs, x, top, bottom);
        }
        for (int x = from; x < to;) {
            if (runsAt[std::size_t(x - from)] < s / 2) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < to && runsAt[std::size_t(x - from)] >= s / 2)
                ++x;
            const int right = x;
            if (10 * (right - left) < 7 * s || right - left > 3 * s)
                continue;
            // The stem at the head's edge the beam's stems leave from: the
            // left edge of a head hanging from a beam below, the right one
            // of a head under a beam above.
            const int stemLeft = beam.end == 1 ? left : right - w;
            if (stemLeft < line.x0 - 2 || stemLeft + w > line.x1 + 2)
                continue;
            int top = 0, bottom = 0;
            region(stemLeft, top, bottom);
            // The heads' rows in the head's columns, from the beam out, white
            // gaps of a third of a space bridged.
            const int bandLeft = beam.end == 1 ? left : std::max(left, right - (3 * s) / 2);
            const int bandRight = beam.end == 1 ? std::min(right, left + (3 * s) / 2) : right;
            const int step = beam.end == 1 ? -1 : 1;
            int nearRow = -1, farRow = -1, white = 0;
            for (int y = beam.end == 1 ? bottom : top;
                 y >= std::max(0, top - 4 * s) && y < std::min(runs.Height(), bottom + 4 * s); y += step) {
                if (runs.CountBlackInRow(y, bandLeft, bandRight) >= s / 2) {
                    nearRow = nearRow < 0 ? y : nearRow;
                    farRow = y;
                    white = 0;
                } else if (nearRow >= 0 ? ++white > s / 3 : (beam.end == 1 ? y < top : y > bottom)) {
                    break;
                }
            }
            if (nearRow < 0)
                continue;
            // A stem of the staff at the head's edge (or through its columns)
            // serves it.
            bool served = false;
            for (int n = 0; n < stave.StemCount() && !served; ++n) {
                const IntRect& r = stave.GetStem(n).StemRect;
                served = (std::abs(r.left - stemLeft) <= s / 2 || (r.left <= right && left <= r.right)) &&
                         r.top < bottom + t + s && top - s < r.bottom;
            }
            if (served)
                continue;
            const int beamY = line.YAt(stemLeft);
            CLocStem fresh(pLocator);
            fresh.StemRect = beam.end == 1 ? IntRect{stemLeft, farRow, stemLeft + w, beamY + t}
                                           : IntRect{stemLeft, beamY, stemLeft + w, farRow + 1};
            fresh.Bounds = fresh.StemRect;
            // A stem not taken teaches the staff no beam thickness.
            const WeightedThickness learnt = params.beamThickness;
            bool traced = false;
            try {
                DetectStemEnds(fresh, params);
                traced = fresh.EndSegmentRaw(beam.end).valid && !fresh.EndSegmentRaw(1 - beam.end).valid;
            } catch (const CLocExc&) {
                // Not traced: no stem.
            }
            if (!traced) {
                params.beamThickness = learnt;
                continue;
            }
            int at = stave.StemCount();
            while (at > 0 && stave.GetStem(at - 1).StemRect.left < stemLeft)
                --at;
            try {
                stave.InsertStemAt(at, fresh);
            } catch (const CLocExc&) {
                return;
            }
        }
    }
}

} // namespace qv
