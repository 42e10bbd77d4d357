// CMidiOverView: one part of the document's MIDI model at a glance. Every
// track is a row, every measure a column, and each cell holds a miniature
// piano roll of the notes the track plays there, coloured by channel and
// scaled to the octaves the track uses. The user surveys the part, turns
// to the next or previous part, double-clicks a track's name to open its
// piano roll and right-clicks it for the track's properties. A click on a
// name marks the whole track, a band marks the notes it touches; the Edit
// commands copy, cut, delete and paste the marked passages of the part
// through the MIDI clipboard, each one undo step.
#pragma once

#include "UI/MidiViews/MidiViewBase.h"

#include <vector>

namespace qv {

// How a row maps pitch to row units: the whole octaves the track's notes
// span, with two semitones to spare below and above.
struct OverviewRowScale {
    double dUnitsPerSemitone = 0.0;
    int nLow = 0;
    int nHigh = 0;
};

class CMidiOverView : public CMidiViewBase {
    DECLARE_DYNCREATE(CMidiOverView)
public:
    static constexpr int kRowUnits = 256;
    static constexpr int kMinHalfThickness = 3;

    CMidiOverView();
    ~CMidiOverView() override;

    // The scale of a track whose notes lie between nLow and nHigh (-1 when
    // it has none).
    static OverviewRowScale ScaleForPitches(int nLow, int nHigh);
    // A note's rectangle in its cell (ticks from the cell's start, row
    // units), at least 2 x 3 units thick and kept inside the row.
    static CRect NoteRect(const OverviewRowScale& scale, int nPitch, int nStart, int nDuration);

    bool IsTrack0Shown() const { return m_bShowTrack0; }
    const std::vector<OverviewRowScale>& GetRowScales() const { return m_rowScales; }

    // ---- rows: one per track of the part, the control track when shown
    int GetFirstRow() const override { return m_bShowTrack0 ? 0 : 1; }
    int GetRowEnd() const override;
    int GetRowFontUnits() const override { return kRowUnits / 2; }
    int GetRowHeight(int /*nRow*/) const override { return kRowUnits; }
    CMidiMeasure* GetRowMeasure(CMidiSystem* pSystem, int nRow) const override;
    void FillMeasureRect(CMidiMeasureRect* pCell, CMidiMeasure* pMeasure, int nRow) override;
    void RebuildLayout() override;
    void DrawRowHeader(CDC* pDC, int y0, int y1, int nRow) override;
    void UpdateTitle() override;
    // A part whose notes all still sit in its control track shows it.
    void SetPart(CMidiPart* pPart) override;

    // ---- commands
    virtual void OnShowTrack0();
    virtual void OnUpdateShowTrack0(CCmdUI* pCmdUI);
    virtual void OnNextPart();
    virtual void OnPreviousPart();
    virtual void OnUpdateNextPart(CCmdUI* pCmdUI);
    virtual void OnUpdatePreviousPart(CCmdUI* pCmdUI);
    // The single marked track of the shown rows, deleted in one step.
    virtual void OnDeleteTrack();
    virtual void OnUpdateDeleteTrack(CCmdUI* pCmdUI);
    virtual void OnPasteSpecial();
    virtual void OnCopy();
    // Cut, Delete, Paste and Paste Special change notated times only.
    virtual void OnPaste();
    virtual void OnCut();
    virtual void OnDelete();
    virtual void OnSelectAll();
    virtual void OnVelocityDuration();
    virtual void OnUpdateCopy(CCmdUI* pCmdUI);
    virtual void OnUpdateEditMarks(CCmdUI* pCmdUI);
    virtual void OnUpdatePaste(CCmdUI* pCmdUI);
    // Snap To: the model's snap type; then, in notated times, the part's
    // marked notes go onto the snap grid (starts to the nearest point,
    // lengths up to the next, as in the piano roll) as one step "Snap notes".
    void OnSnapTo(UINT nID) override;

    // ---- the part's Edit operations through the MIDI clipboard, each one
    // step of the document ("Cut", "Paste", "Change velocities/durations")
    // after which every view rebuilds; a part that plays a score has the
    // measures the edit touched written again in it. False, with nothing
    // changed, without a part or transaction, or when the edit failed.
    bool CopyPart();
    bool CutPart();
    bool DeletePartMarks();
    // The clipboard from the time on, its tracks into the part's tracks
    // from the first one it was copied from.
    bool PastePart(int nTime);
    // Paste Special at the time, proposing the part's track of the index
    // (limited to the last; none for a negative one): the clipboard as the
    // dialog chooses, one step "Paste"; true also when it is cancelled.
    bool PasteSpecialPart(int nTime, int nTrackIndex);
    bool PasteIntoPart(int nTime, int nCount, int nTrackIndex, int nMode, bool bAllToOneTrack, bool bNewTracks);
    // The marked notes' velocities and lengths scaled by the percentages
    // over every editable track of the part, one step (a score's part: its
    // staves' notes and bars in the score); nothing when both are 100.
    bool ScalePartMarks(UINT nVelocityPercent, UINT nDurationPercent);
    // Whether an event of the part is marked.
    bool HasMarks() const;
    // The one shown track that is marked as a whole; null for none or more
    // than one.
    CMidiTrack* GetSingleMarkedTrack() const;

    // ---- window
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // On a track's name: its piano roll opens.
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    // On a note: the drag its edge or body chooses; the overview offers
    // the move over the whole note, as its cursor shows.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // After a note drag: its step ends. On a track's name: the whole track
    // is marked.
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    bool IsTracking() const override;
    // On a track's name: its Track Properties.
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void SelectInRect(const CRect& band) override;
    // The horizontal wheel moves twenty lines a notch: the columns are narrow.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // The overview replaces the start-up task window; a MIDI file imported
    // from there is offered its conversion into a score once it shows.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

private:
    CMidiTrack* GetRowTrack(int nRow) const;
    // The track of the row whose name the client point is on; null
    // elsewhere, without a part or while tracking.
    CMidiTrack* GetTrackAtName(CPoint point) const;
    void TurnPart(int nBy);
    // The pitch nearest the point on the scale of the note's row.
    int DragPitchAt(const CMidiNote* pNote, CPoint point) const override;
    bool RunPartEdit(int nLabel, bool (*pEdit)(CMidiPart*, const int*), const int* pArgs);

    std::vector<OverviewRowScale> m_rowScales;
    bool m_bShowTrack0 = false;
};

} // namespace qv
