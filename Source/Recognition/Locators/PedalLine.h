// Long pedal lines: a thin line below a staff, held down from a hook at its
// start to one at its end, notched where the pedal is changed. The tracer
// decides whether a horizontal run below a staff is such a line, follows
// it through its notches and gives the line's extent and the x of every
// change; the manager keeps the page's lines, uniting those that overlap,
// and emits each as one pedal line.
#pragma once

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <vector>

namespace qv {

class CRunImage;
struct StaffEntry;
struct StaffTable;

class LongPedalTracer {
public:
    // End kinds of a traced segment.
    enum : int { kShortEnd = 0, kPlainEnd = 1, kNotchEnd = 2 };

    LongPedalTracer(const CRunImage& image, const StaffEntry& staff);

    // True when rect (a run below the staff) starts a pedal line; Line()
    // and Changes() then hold the result.
    bool Trace(const IntRect& rect);
    const IntRect& Line() const { return m_line; }
    // The x of each pedal change, left to right.
    const std::vector<int>& Changes() const { return m_changes; }
    // The thickest column run that still counts as line.
    int MaxThick() const { return m_maxThick; }

    // The line's own score (0 to 1) of the segment at rect; sets Line().
    double LineScore(const IntRect& rect);

private:
    // What the examination of one end found: its kind, the line's end
    // before the end's ink was taken in, and the line's row there.
    struct EndInfo {
        int kind = kPlainEnd;
        int from = 0;
        int row = 0;
    };
    bool IsBelowStaff(const IntRect& r) const;
    // The line as followed, its ends' rows below the staff too.
    bool LineIsBelowStaff() const;
    // 1 when the end in direction dir (-1 left, +1 right) is one a pedal
    // line may have; Line() takes in the end's ink.
    int EndScore(int dir, EndInfo* pEnd);
    double Score(EndInfo* pLeft, EndInfo* pRight);
    bool TraceSegment(const IntRect& rect, bool bLeft, bool bRight, int depth, EndInfo* pLeft, EndInfo* pRight);
    void ExtendEnd(int dir, const EndInfo& end, int depth);
    bool BlackRunInColumn(int x, int y, int* pTop, int* pBottom) const;
    bool BlackRunInRow(int x, int y, int* pLeft, int* pRight) const;
    bool IsBlack(int x, int y) const;

    const CRunImage& m_image;
    const StaffEntry& m_staff;
    double m_space = 0;
    int m_maxThick = 2;
    IntRect m_candidate;
    IntRect m_saved;
    IntRect m_line;
    std::vector<int> m_changes;
    // The line's row at its two ends, as the last line score followed it.
    int m_leftRow = 0, m_rightRow = 0;
};

// The page's pedal lines, each with the x of its pedal changes.
class CLocMgrLongPedal : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    struct TLongPedalData : TLocMgrData {
        std::vector<int> changes;
    };
    void AddLine(int nStaff, const IntRect& r, const std::vector<int>& changes);
    const std::vector<int>& ChangesAt(int i) const { return static_cast<const TLongPedalData&>(GetAt(i)).changes; }
    // True when r meets a line already found (sharing more than an edge).
    bool HitsLine(const IntRect& r) const;
    // The run r below staff `staff`: true when it is (or lies on) a pedal
    // line, which is then kept, united with a line it overlaps.
    bool TryLine(const CRunImage& image, const StaffTable& table, int staff, const IntRect& r);
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
};

// Every staff's band below it searched for pedal lines: the long thin runs
// there are traced, and the lines found go to pedals.
void LocateLongPedals(const CRunImage& image, const StaffTable& table, CLocMgrLongPedal& pedals);

} // namespace qv
