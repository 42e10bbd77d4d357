// Per-staff parameters of the locators: the staff's geometry from its
// StaffEntry, running estimates of notehead widths and beam thickness learnt
// while the staff is worked on, and the page's eleven work buffers. Also the
// fuzzy score of the notehead and stem measurements.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <cstdint>

namespace qv {

inline constexpr int kWorkBufferCount = 11;

// A running mean: mean = (count / 2 + sum) / count.
struct RunningWidth {
    int32_t mean = 0;
    int32_t count = 0;
    int32_t sum = 0;
};

// A weighted running mean: mean = (weight / 2 + sum) / weight.
struct WeightedThickness {
    int32_t mean = 0;
    int32_t weight = 0;
    int32_t sum = 0;
};

struct StaveParams {
    int32_t valid = 0;
    const StaffEntry* staff = nullptr;
    const PageBitmapInfo* page = nullptr;
    int32_t staffHeight = 0; // distance of the staff's outer lines
    RunningWidth flaggedHeadWidth;
    RunningWidth plainHeadWidth;
    WeightedThickness beamThickness;
    int32_t lineInkMedian = 0;
    int32_t medianStemWidth = 0; // of the staff's stems, once measured
    int16_t** workBuffers = nullptr; // the page's table of 11 buffers, or null
    double topLineSlope = 0;        // dy/dx of the top line over the staff's x range
};

// Fills the parameters of a staff; throws CLocExc_BadStaveParamsCut (after
// filling) when the staff has fewer than two breakpoints.
void SetUpStaveParams(StaveParams& params, const StaffEntry* staff, const PageBitmapInfo* page,
                      int32_t flaggedWidth0, int32_t plainWidth0, int32_t lineInkMedian);
// valid = 0, no staff, page or buffers, statistics zero; staffHeight,
// lineInkMedian and topLineSlope keep their values.
void ResetStaveParams(StaveParams& params);
// Work buffer index (0 to 10); CLocExc_BadStaveParamsTrBuf without buffers,
// CLocExc_BadStaveParamsTrBufNum(index) for any other index.
int16_t* GetStaveParamBuffer(const StaveParams& params, int index);

void AddFlaggedHeadWidth(StaveParams& params, int32_t width);
void AddPlainHeadWidth(StaveParams& params, int32_t width);
// A beam thickness measured on a segment standing for beamCount stacked
// beams, weighted 4 - beamCount (ignored at 4 or more).
void AddBeamSample(StaveParams& params, int32_t thickness, int32_t beamCount);
void SetBeamThickness(StaveParams& params, int32_t thickness);

// 1000 x lineThickness / (lines x lineSpacing).
int32_t LineThicknessRatio(const StaveParams& params);
bool HasThickLines(const StaveParams& params);
bool HasThinLines(const StaveParams& params);
// The shortest black column run that counts as beam ink.
int32_t MinBeamRun(const StaveParams& params);
// Clamps each edge on its own into the page (0 .. width - 1, 0 .. height - 1).
void ClampRectInsidePage(const StaveParams& params, IntRect& rect);
// (left x, top-line y of the first breakpoint); CLocExc_BadStaveParamsCut
// without a staff or with fewer than two breakpoints.
struct StavePoint {
    int32_t x = 0;
    int32_t y = 0;
};
StavePoint StaveStartPoint(const StaveParams& params);

// One rule of a fuzzy score: a trapezoid membership of value.
struct FuzzyRule {
    double weight = 0;
    double lower = 0;
    double upper = 0;
    double plateauLow = 0;
    double plateauHigh = 0;
    double value = 0;
    double membership = 0;
};
// Weighted mean membership of the first n - 1 rules, written into the value
// and membership of the last rule and returned (0 for n = 1 or no weight).
double FuzzyScore(FuzzyRule* rules, int n);

} // namespace qv
