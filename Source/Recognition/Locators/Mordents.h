// CMordentFinder: the mordent sign above or below one note group. An object
// that the group's centre column meets within 2.7 staff spaces, wider than a
// space, at most 2.5 spaces wide and 2.1 tall, whose outlines zig-zag: with
// a stroke through its middle a mordent (kind 2), without one an inverted
// mordent (kind 0).
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>
#include <vector>

namespace qv {

class CRunImage;
struct StaveParams;

class CMordentFinder {
public:
    CMordentFinder(const CRunImage* pRuns, const StaveParams* pParams);

    // Searches above and below the group rectangle g, then beyond the
    // stem's end (direction -1 for a group whose heads hang at the stem's
    // bottom, +1 for the other). True when a sign was found: kind, above
    // and box tell which and where.
    bool FindNear(const IntRect& g, const IntRect& stem, int direction);

    // A plateau of an outline: columns [first, end) at row y.
    struct Extremum {
        int16_t first = 0;
        int16_t end = 0;
        int32_t y = 0;
    };
    // The score of the traced outline (exposed for its tests): counts of
    // peaks and dips and their alternation; 0.89 or more is a sign.
    double Score();
    // The traced columns (top row, bottom row exclusive) from box.left on.
    struct ColumnRun {
        int16_t top = 0;
        int16_t bottom = 0;
    };
    std::vector<ColumnRun> columns;

    int kind = 3; // 3 while nothing is found
    IntRect box;
    int above = 0;

private:
    bool WalkColumn(int x, int y0, int a);
    bool TraceSide(int side);
    bool BridgeStroke();
    void TopExtrema(std::vector<Extremum>& peaks, std::vector<Extremum>& dips) const;
    void BottomExtrema(std::vector<Extremum>& highs, std::vector<Extremum>& lows) const;
    void Prune(std::vector<Extremum>& L, std::vector<Extremum>& M, bool bShallow) const;
    void RemoveExtremum(std::vector<Extremum>& L, std::vector<Extremum>& M, std::size_t i) const;
    static double PatternScore(const std::vector<Extremum>& A, const std::vector<Extremum>& B,
                               const std::vector<Extremum>& C, const std::vector<Extremum>& D);

    const CRunImage* m_pRuns;
    const StaveParams* m_pParams;
    int m_space = 0;
    int m_lineThickness = 0;
    std::vector<IntRect> m_tried;
};

} // namespace qv
