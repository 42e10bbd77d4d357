// CDragFeedback: the insertion cursor, the grey ghost of a note head with
// its ledger lines that follows the mouse over the current staff line while
// a note tool is active. The editing context feeds it the mouse point (in
// device pixels and layout units), decides whether it is shown, and draws it
// at the current point, then keeps that point as the previous one.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"

namespace qv {

class CDC;
class CDrawContext;
class CStaffLine;

class CDragFeedback {
public:
    // Hidden; the first draw at the previous point is skipped.
    void Reset();
    // Draw the cursor at the current (previous) point on the staff line,
    // whose left edge is lineLeft (layout units), inside an open drawing
    // context. snapToLines puts the head on the nearest staff line
    // (tablature). Drawing at the current point records its position word.
    void DrawCurrent(int nLineLeft, const CStaffLine* pLine, bool bSnapToLines);
    void DrawPrevious(int nLineLeft, const CStaffLine* pLine, bool bSnapToLines);
    // The same, with the drawing context opened on the device context and
    // closed again.
    void ShowCurrent(CDC* pDC, int nLineLeft, const CStaffLine* pLine, bool bSnapToLines);
    void ShowPrevious(CDC* pDC, int nLineLeft, const CStaffLine* pLine, bool bSnapToLines);

    // How far beyond the outer lines of a staff the cursor still shows, in
    // staff positions (none on a tablature staff).
    static constexpr int kReach = 11;

    unsigned position = 0; // position word last computed for the cursor
    CPoint prevPixel;      // where the cursor was drawn before, device pixels
    CPoint prevPoint;      // the same point in layout units
    CPoint curPixel;       // the mouse now, device pixels
    CPoint curPoint;       // the same point in layout units
    CDrawContext* drawContext = nullptr;
    int prevSkip = 1; // coming draws at the previous point to skip
    int curSkip = 0;  // coming draws at the current point to skip
    bool shown = false;

private:
    void Show(CDC* pDC, bool bCurrent, int nLineLeft, const CStaffLine* pLine, bool bSnapToLines);
    void Draw(CPoint pixel, CPoint point, int* pSkip, bool bRecordPosition, int nLineLeft, const CStaffLine* pLine,
              bool bSnapToLines);
};

} // namespace qv
