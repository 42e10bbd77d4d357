// The structure commands at the current line: systems, the current staff
// and ossia staves.
#pragma once

#include "Score/Pagging/ScoreToolFamily.h"

namespace qv {

class CMeasure;
class CSystemManager;

class StructureTools : public ScoreToolFamily {
public:
    using ScoreToolFamily::ScoreToolFamily;

    // A column before the current line's first (after its last) column.
    void InsertSystemBefore();
    void InsertSystemAfter();
    // The current line's columns go; the last column of a part is emptied.
    void DeleteSystems();
    // The current staff is cleared and hidden in the current line.
    void DeleteCurrentStaff();
    // An ossia staff above (below) the staff line under the desk pixel
    // point, with an ossia range over the clicked measure; the ossia range
    // under the point goes, and its staff with the last of them.
    void InsertOssia(CPoint pixel, bool bAbove);
    void DeleteOssiaAt(CPoint pixel);
    // The page and line under the desk pixel point become current; the
    // measure of the line under it (null for none) and x from the line's start.
    CMeasure* PickMeasureAt(CPoint pixel, int* pLineX);
    // The voices of every measure of the part ordered again.
    void NormalizePartVoices(CSystemManager* pManager);

private:
    void InsertSystemNextTo(bool bBefore);
};

} // namespace qv
