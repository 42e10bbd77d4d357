// CMidiPianoRoll: one track of a MIDI part as a piano roll. Time runs to
// the right in measure columns, pitch upward in 128 key rows of 256 units
// (pitch 127 at the top); every note is a bar whose thickness shows its
// velocity, a keyboard fills the left column and sounds the keys pressed
// on it, and the program changes sit as triangles in the lower half of the
// header. Notes are edited with the mouse: edges change start, duration
// and velocity, the body moves pitch and time, a right-button drag draws a
// new note.
#pragma once

#include "Ids/StringIds.h"
#include "UI/MidiViews/MidiViewBase.h"

namespace qv {

class CMidiInstrument;
class CMidiNote;

class CMidiPianoRoll : public CMidiViewBase, public CMidiPerTrackView {
    DECLARE_DYNCREATE(CMidiPianoRoll)
public:
    static constexpr int kRowUnits = 256;
    static constexpr int kRollUnits = 128 * kRowUnits;
    static constexpr int kMinHalfThickness = 3;
    // The undo label of a right-button drag that draws a note, which is
    // also its drag operation (the note drags are the view base's).
    static constexpr int kOpAddNote = IDS_UNDO_ADD_NOTE_IN_MIDI_VIEW;

    CMidiPianoRoll();
    ~CMidiPianoRoll() override;

    // ---- track
    CMidiTrack* GetTrack() const override { return m_pTrack; }
    void SetTrack(CMidiTrack* pTrack) override;
    void SetPart(CMidiPart* pPart) override;
    bool CopyTrack() override;

    // ---- rows: 128 keys of one layout row
    int GetFirstRow() const override { return 0; }
    int GetRowEnd() const override { return m_pTrack != nullptr ? 128 : 0; }
    int GetRowFontUnits() const override { return kRowUnits; }
    int GetRowHeight(int /*nRow*/) const override { return kRowUnits; }
    CMidiMeasure* GetRowMeasure(CMidiSystem* pSystem, int nRow) const override;

    // The bar of a note in its cell (offset s, shown duration d): its
    // thickness follows the velocity.
    static CRect NoteBarRect(int nPitch, int nOffset, int nDuration, int nVelocity);
    // The pitch of a client y (127 - units / 256), not limited.
    int PitchFromY(int y) const;
    // The key a press on the keyboard sounds (a point right of a black
    // key's three quarters is on the white key beside it), -1 off the keys.
    int KeyAt(CPoint point) const;
    void SoundKeyAt(CPoint point);

    // ---- layout and drawing
    void RebuildLayout() override;
    void FillNoteCell(CMidiMeasureRect* pNoteCell, CMidiMeasureRect* pStripCell, CMidiMeasure* pMeasure);
    void DrawFrame(CDC* pDC) override;
    void DrawProgramChangeStrip(CDC* pDC);
    void DrawRowHeaders(CDC* pDC) override;
    void DrawRowHeader(CDC* pDC, int y0, int y1, int nRow) override;
    void DrawItems(CDC* pDC) override;
    void DrawRangeMarks(CDC* pDC) override;
    void UpdateTitle() override;
    const std::vector<std::unique_ptr<CMidiMeasureRect>>& GetStrip() const { return m_strip; }

    // ---- editing
    void SelectInRect(const CRect& band) override;

    // ---- commands
    void OnSelectAll();
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnEditCut();
    void OnEditDelete();
    // Cut and Delete: in notated times, with marked events on the track.
    void OnUpdateEditCut(CCmdUI* pCmdUI);
    // At the edit cursor (0 without one).
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    // "Paste Special" at the edit cursor.
    void OnPasteSpecial();
    // Velocity/Duration: the marked notes' velocities and lengths scaled by
    // the percentages the dialog asks for, in notated times, as one step.
    void OnVelocityDuration();
    // Snap To: the model's snap type; then, in notated times, the track's
    // marked notes go onto the snap grid (lengths rounded up) as one step
    // "Snap notes".
    void OnSnapTo(UINT nID) override;
    // Delete Track: the track leaves the model (a staff's track with its
    // staff) as one step, and the view's frame closes. Enabled for a track
    // its part may lose.
    void OnDeleteTrack();
    void OnUpdateDeleteTrack(CCmdUI* pCmdUI);
    // Program Change...: the event dialog on the track's program change at
    // the edit cursor, made there first (in notated times) when there is
    // none; OK keeps it as one step "Insert midi event", Cancel leaves
    // nothing. The item is never checked.
    void OnProgramChange();
    void OnUpdateProgramChange(CCmdUI* pCmdUI);
    // Record: the view becomes the document's record target, or stops
    // being it. Recording is not offered, so the item stays greyed; it is
    // checked while the view is the target.
    void OnRecordTarget();
    void OnUpdateRecordTarget(CCmdUI* pCmdUI);
    // The note a right-button drag drew from a to e (absolute ticks) at the
    // pitch, as one step "Add note in midi view": velocity 85, through the
    // instrument in force there (a new one when the track has none), and
    // range-marked. On a track that plays a staff it is written into the
    // score's measures in the same step, in the voice of the instrument in
    // force. False, with no step, for a drag of no length, a track that
    // cannot be edited, or a staff's note past the score's last bar.
    bool AddNote(int a, int e, int nPitch);

    // ---- window
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    bool RevalidateTargets() override;
    void ForgetTargets() override;
    // Moves to the next track, else the previous one, when the view's own leaves.
    void OnTrackLeaving(CMidiTrack* pTrack) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    // On the keyboard's right quarter only the edges between two white
    // keys and the middles of the black keys resize the key rows.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    // The program change's triangle under a client point in the header, or
    // null.
    CMidiRect* ProgramChangeAt(CPoint point) const;

private:
    bool HasMarkedEvents() const;
    // The scale of the program-change strip's units in the header.
    double GetStripScaleY() const { return m_nRulerTop * 0.55 / kRowUnits; }
    // A press on a program change's triangle: a score's program change of
    // its own is only marked (it is a mark of the score); any other begins
    // a drag along the time axis, one step "Change note start time" at the
    // release. False when no drag began.
    bool BeginProgramChangeDrag(CPoint point);
    // Over a program change's triangle in the header (notated times): the
    // triangle is the hot item, and on an editable track it moves (zone 15).
    CMidiRect* HitHeaderItem(CPoint point, unsigned* pZone) const override;
    // A move while a program change is dragged: its time snapped, outlined
    // in the header. False when none is dragged.
    bool TrackProgramChangeDrag(CPoint point);
    void DrawProgramChangeOutline(CDC* pDC);
    // The model's track after (or before) the view's, across parts.
    void ShowNeighbourTrack(bool bNext) override;
    int DragPitchAt(const CMidiNote* pNote, CPoint point) const override;

    int m_nNewNotePitch = 60;
    CMidiTrack* m_pTrack = nullptr;
    int m_nTrackIndex = 1;
    bool m_bKeySounding = false;
    int m_nSoundingPitch = -1;
    std::vector<std::unique_ptr<CMidiMeasureRect>> m_strip;
};

} // namespace qv
