// CMidiControllersView: one track of a MIDI part as a single lane of values
// over time, under the piano roll in its frame. The chooser in the corner
// picks what the lane shows: the velocities of the notes (a stem per note),
// the tempo of the part or one controller 1 to 127 (a step line); a value
// ruler fills the left column. Dragging the left button draws new values:
// velocities of the notes under the line, or control changes along it, the
// whole drag one undo step.
//
// The lane runs from 0 (top) to 128 (bottom) in value units: a velocity or
// controller value v sits at 127 - v, a tempo of B quarters a minute at
// (20 - B) x 127 / 280 + 127, so that 300 is at the top and 20 at the foot.
#pragma once

#include "Ids/StringIds.h"
#include "UI/MidiViews/GrCtControllerCmb.h"
#include "UI/MidiViews/MidiViewBase.h"

#include <memory>
#include <vector>

namespace qv {

class CMidiControlEvent;
class CMidiInstrument;

class CMidiControllersView : public CMidiViewBase, public CMidiPerTrackView {
    DECLARE_DYNCREATE(CMidiControllersView)
public:
    static constexpr int kLaneUnits = 128;
    static constexpr int kModeVelocity = 0;
    static constexpr int kModeTempo = 1;
    static constexpr int kDefaultTempo = 120;
    static constexpr int kDefaultLevel = 85;
    static constexpr int kMinTempo = 20;
    static constexpr int kMaxTempo = 300;
    // The undo labels of the drags.
    static constexpr int kOpVelocity = IDS_UNDO_CHANGE_NOTE_VELOCITY;
    static constexpr int kOpController = IDS_UNDO_CHANGE_CONTROLLER;
    static constexpr int kOpTempo = 63503;

    CMidiControllersView();
    ~CMidiControllersView() override;

    // ---- track
    CMidiTrack* GetTrack() const override { return m_pTrack; }
    void SetTrack(CMidiTrack* pTrack) override;
    void SetPart(CMidiPart* pPart) override;
    bool CopyTrack() override { return false; }

    // ---- what the lane shows: 0 velocity, 1 tempo, n + 1 controller n
    int GetLaneMode() const { return m_nLaneMode; }
    void SetLaneMode(int nMode);
    int GetController() const { return m_nLaneMode - 1; }
    CGrCtControllerCmb* GetChooser() const { return m_pChooser.get(); }
    // The value in force at the end of each cell, one per cell of the lane.
    const std::vector<int>& GetCarriedValues() const { return m_carried; }

    static int TempoToUnits(int nBeatsPerMinute);
    static int UnitsToTempo(int y);
    // The first of 1, 2, 5, 10, 20, 50, 100 that keeps the ruler's labels 15
    // pixels apart over a range of values in a lane of the height.
    static int RulerStep(int nRange, int nHeight);

    // ---- rows: one lane
    int GetFirstRow() const override { return 0; }
    int GetRowEnd() const override { return 1; }
    int GetRowFontUnits() const override { return kLaneUnits; }
    int GetRowHeight(int /*nRow*/) const override { return kLaneUnits; }
    CMidiMeasure* GetRowMeasure(CMidiSystem* pSystem, int nRow) const override;
    void FillMeasureRect(CMidiMeasureRect* pCell, CMidiMeasure* pMeasure, int nRow) override;

    // ---- layout and drawing
    void RebuildLayout() override;
    void DrawRowHeader(CDC* pDC, int y0, int y1, int nRow) override;
    void DrawRangeMarks(CDC* /*pDC*/) override {}
    void DrawItems(CDC* pDC) override;
    void UpdateTitle() override;
    void RecalcScrollSizes() override;
    void SetHeaderHeight(int nHeight) override;
    void SetLeftColumnWidth(int nWidth) override;

    // ---- editing (points in model units: ticks from the part's start,
    // value units of the lane)
    void DrawVelocities(CPoint q, CPoint p);
    void SetControllerAt(CPoint point);
    // Deletes the controller's changes after a's time up to b's; whether
    // any went.
    bool EraseControllers(CPoint a, CPoint b);
    // The tempo of the point's height at its time: the change there takes
    // it, else a new change is made.
    void SetTempoAt(CPoint point);
    // Deletes the tempo changes from a's time up to b's (the piece's
    // opening tempo stays); whether any went.
    bool EraseTempos(CPoint a, CPoint b);
    bool IsDrawing() const { return m_bDrawing; }

    // ---- commands

    // ---- window
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    bool RevalidateTargets() override;
    void ForgetTargets() override;
    // Moves to the next track, else the previous one, when the view's own leaves.
    void OnTrackLeaving(CMidiTrack* pTrack) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    void OnControllerChanged(int nIndex);
    void ResetCarriedValues();
    // The level a cell starts at: the previous cell's carried value, the
    // lane's default for the first.
    int LevelBefore(size_t nCell) const;
    int ValueToUnits(int nValue) const;
    // The cell of the lane whose span holds the time, or null.
    CMidiMeasureRect* CellAtTime(int nTick) const;
    // The tick inside the cell's measure for a time of the lane.
    static int MeasureTimeInCell(const CMidiMeasureRect& cell, int nTick);
    // The label of a drag in the lane; 0 where the lane cannot be drawn in
    // (a track or tempo that the score holds).
    int GetDrawLabel() const;
    // The measure of the lane at the point's time where values may be
    // drawn (a system played once), with its cell; null elsewhere.
    CMidiMeasure* EditableMeasureAt(CPoint point, CMidiMeasureRect** ppCell) const;
    // Whether the event is a change the lane shows (a tempo change, or a
    // control change of the lane's controller).
    bool IsLaneEvent(const CMidiTrackEvent* pEvent) const;
    CMidiTrackEvent* FindLaneEventAt(CMidiMeasure* pMeasure, int nOffset) const;
    // A bare new change of the lane's kind at the offset of the measure.
    CMidiTrackEvent* InsertLaneEvent(CMidiMeasure* pMeasure, int nOffset);
    // Deletes the lane's changes after a's time (from it, when asked) up to
    // b's in the cells between; whether any went.
    bool EraseLaneEvents(CPoint a, CPoint b, bool bWithStart);
    // The instrument new control changes of the track play through.
    CMidiInstrument* GetTrackInstrument() const;

    CMidiTrack* m_pTrack = nullptr;
    int m_nTrackIndex = 1;
    std::unique_ptr<CGrCtControllerCmb> m_pChooser;
    bool m_bDrawing = false;
    CPoint m_ptLast{0, 0};
    int m_nTempoLevel = 0;
    std::vector<int> m_carried;
    int m_nLaneMode = kModeVelocity;
};

} // namespace qv
