// The percussion map control of the percussion map dialog: one row of a
// drum-set map drawn as a staff of 1 to 5 lines with its 25 positions, the
// General MIDI percussion keys 35 to 81 by name in two columns, and a line
// from every key to the position it is mapped to. The user drags a key onto
// a position (or a position onto a key) to link them, right-clicks a
// position to clear it, and holds Shift to hear the key under the mouse.
// Each key sits on at most one position and each position holds at most one
// key. The control edits a 25-byte working copy of the row and tells its
// parent (WM_NOTIFY, code kLinksChanged) after every change of a link; the
// dialog copies the row back. Laid out in device pixels of a 460 x 400
// control. GUI thread only.
#pragma once

#include "Mac/MacMFC/Collections/Maps.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Score/DrumSetMap.h"

#include <QtCore/QPointer>

#include <array>
#include <vector>

namespace qv {

class CMidiInstrument;

struct CDrumField {
    enum Kind { KEY = 0, POSITION = 1 };
    CRect rect;
    // Key fields: the MIDI key; position fields: the key there, 0 = none.
    int value = 0;
    // Key fields: place in the key fields; position fields: 0..24.
    int index = 0;
    int kind = KEY;
    // Where links attach; a point with a negative coordinate is unusable.
    CPoint first;
    CPoint second{-1, -1};
};

class CDrumStatic : public CStatic {
public:
    static constexpr int kFirstKey = 35;
    static constexpr int kLastKey = 81;
    static constexpr int kKeyCount = kLastKey - kFirstKey + 1;
    static constexpr int kPositions = CDrumSetMap::kCells;
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 400;
    // The notification code the parent gets when a link changed.
    static constexpr UINT kLinksChanged = 1;

    CDrumStatic();
    ~CDrumStatic() override;

    // Shows row (line count - 1) of the map (owned by the caller, read only
    // when the fields are built); the drag ends. TRUE.
    BOOL Setup(const CDrumSetMap* pMap, int nLineCount);
    // Builds the fields again from the map for the line count set.
    void BuildFields();

    int GetLineCount() const { return m_nLineCount; }
    void SetLineCount(int nLineCount) { m_nLineCount = nLineCount; }
    const std::array<BYTE, kPositions>& GetWorkingRow() const { return m_workingRow; }
    // Row nRow of the map with the working row put in.
    void CopyWorkingRowTo(CDrumSetMap& map, int nRow) const;
    bool IsDragging() const { return m_bDragging; }
    int GetSoundingKey() const { return m_nSoundingKey; }

    // The field whose rect holds the point: the keys from the last to the
    // first, then the positions; false when none.
    bool HitTest(CPoint point, CDrumField& field) const;

    void OnDraw(CDC* pDC) override;
    void InstallEventFilters() override;
    void OnDestroy() override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;

private:
    void DrawStaff(CDC* pDC);
    void DrawField(CDC* pDC, const CDrumField& field, bool bHighlight);
    void DrawLinks(CDC* pDC);
    // The pair of usable points, one of each field, nearest horizontally;
    // on a tie the first pair wins (a's points in order, b's first point
    // before its second). False when either has no usable point.
    static bool FindClosestPoints(const CDrumField& a, const CDrumField& b, CPoint& pointA, CPoint& pointB);
    bool IsDragPair(const CDrumField& a, const CDrumField& b) const;
    void Drop();
    void Audition(CPoint point);
    void StopSound();
    void StopDragging();
    void NotifyParent();
    void Repaint();

    const CDrumSetMap* m_pMap = nullptr;
    int m_nLineCount = 1;
    CRect m_frame{162, 12, 297, 388};
    COLORREF m_crBackground = 0xFFFFFF;
    COLORREF m_crLine = 0x000000;
    COLORREF m_crText = 0x000000;
    COLORREF m_crHighlight = 0xFF0000;
    std::vector<CDrumField> m_keyFields;
    std::vector<CDrumField> m_positionFields;
    // Key -> place of its field in m_keyFields.
    CMap<int, int, int, int> m_keyIndex;
    std::array<BYTE, kPositions> m_workingRow{};
    std::array<CString, kKeyCount> m_drumNames;
    bool m_bDragging = false;
    CDrumField m_source;
    bool m_bTargetValid = false;
    CDrumField m_target;
    int m_nSoundingKey = 0;
    CFont m_font;
    CPen m_linkPen;
    CPen m_highlightPen;
    bool m_bGdiMade = false;
    // Passes the frame's focus loss; goes with the control.
    QPointer<QObject> m_pFocusFilter;
};

} // namespace qv
