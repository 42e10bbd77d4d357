// CMidiOverView: one part of the document's MIDI model at a glance. Every
// track is a row, every measure a column, and each cell holds a miniature
// piano roll of the notes the track plays there, coloured by channel and
// scaled to the octaves the track uses. The user surveys the part, turns
// to the next or previous part, and double-clicks a track's name to open
// its piano roll.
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

    // ---- window
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // On a track's name: its piano roll opens.
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;

private:
    CMidiTrack* GetRowTrack(int nRow) const;
    void TurnPart(int nBy);

    std::vector<OverviewRowScale> m_rowScales;
    bool m_bShowTrack0 = false;
};

} // namespace qv
