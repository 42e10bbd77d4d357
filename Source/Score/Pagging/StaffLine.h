// A staff line: one staff of a part inside one system layout, the measures of
// that staff in the layout's columns side by side. The drawing context indexes
// its staff entries by staff line.
#pragma once

#include <vector>

namespace qv {

class CMeasure;
class CStaff;

class CStaffLine {
public:
    CStaffLine() = default;
    CStaffLine(const CStaffLine&) = delete;
    CStaffLine& operator=(const CStaffLine&) = delete;

    CStaff* m_pStaff = nullptr;
    // The staff's measure in each column of the line, left to right.
    std::vector<CMeasure*> m_measures;
    int m_nDistAbove = 0;     // distance above the staff
    int m_nDistBelow = 0;     // distance below the staff
    int m_nSpace = 1;         // staff space, at least 1
    int m_nTopLinePos = 0x8004;
    int m_nBottomLinePos = 0x8004;
    // Page x where the line starts and ends and y of its top and bottom staff
    // lines, recorded by the last drawing.
    int m_nStartX = 0;
    int m_nTopY = 0;
    int m_nEndX = 1;
    int m_nBottomY = 1;
};

} // namespace qv
