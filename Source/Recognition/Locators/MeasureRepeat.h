// The measure repeat sign: a slash between two dots in the middle of a
// five-line staff, telling the player to repeat the bar before. The
// detector fits a left-over candidate to the sign's extent between the
// second and fourth stave line and scores its rows for a slash that falls
// to the left with a dot on either side.
#pragma once

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <cstdint>

namespace qv {

class MeasureRepeatDetector {
public:
    void Bind(const CRunImage* pImage, const StaffTable* pTable, int16_t* pProfile, int nCapacity);

    // True when rect of staff `staff` holds the sign; rect becomes its
    // fitted extent and LowConfidence() tells a modest score.
    bool Detect(int staff, IntRect& rect);
    bool LowConfidence() const { return m_lowConfidence != 0; }
    // The row score of the last fitted candidate (0 to 1).
    double LastScore() const { return m_lastScore; }

    // A run of a row: its colour (0 black, 1 white, -1 none) and extent.
    struct Run {
        int colour = -1;
        int start = 0;
        int end = 0; // exclusive
    };
    // The run at or after x of row y, its short pieces bridged.
    Run NextRun(int x, int y) const;

private:
    struct RowRuns {
        int n = 0;
        Run first, last;
    };
    bool Fit(IntRect& rect, int a, int b);
    double RowScan(const IntRect& rect, int line2, int line3, int line4);
    RowRuns AnalyseRow(const IntRect& rect, int y) const;
    double PairScore(int n, const Run& remembered, const Run& current, int* pK) const;
    int ColumnCount(int x, int top, int bottom) const;

    const CRunImage* m_pImage = nullptr;
    const StaffTable* m_pTable = nullptr;
    int16_t* m_pProfile = nullptr;
    int m_nCapacity = 0;
    int m_minGap = 2;
    int m_driftLimit = 2;
    int m_minPairRows = 3;
    uint8_t m_lowConfidence = 0;
    double m_lastScore = 0;
};

// The located measure repeat signs: each marks its bar as repeating the
// one before.
class CLocMgrMeasureRepeat : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    struct TRepeatData : TLocMgrData {
        uint8_t lowConfidence = 0;
    };
    void AddRepeat(int nStaff, const IntRect& r, bool bLowConfidence);
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
};

} // namespace qv
