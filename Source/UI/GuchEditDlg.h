// The chord editor: one guitar chord's label (root, bass, tonality,
// extension, augmentation) on the tab "Label" and its fretboard diagram on
// the tab "Frets", where dots, open and muted strings and barres are set
// with the mouse in the diagram. Opened by the guitar-chord dialog in one of
// two modes:
// - adding (title "Add Guitar Chords", with the library): "Add" appends the
//   chord to the library and leaves the editor open, "Done" closes it;
// - changing (title "Change Guitar Chord", no library): only the diagram can
//   be edited and OK closes the editor for the caller to store the chord.
// The caller fills GetChord() before DoModal and reads it afterwards. The
// mouse tool chosen stays for the next opening. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Score/GuitarChord.h"
#include "UI/GuchCtrl.h"
#include "UI/GuchLabelDialog.h"

namespace Ui {
class CGuchEditDlg;
}

namespace qv {

class CGuchLibrary;

class CGuchEditDlg : public CGuchLabelDialog, public CGuchEditDlgIds {
    Q_OBJECT
public:
    // The cursor while a barre is dragged.
    static constexpr int kBarreDragCursor = 1039;
    static constexpr int kTabLabel = 0;
    static constexpr int kTabFrets = 1;

    // nTitle: 102 (adding, with the library) or 103 (changing, without).
    CGuchEditDlg(UINT nTitle, CWnd* pParentWnd, CGuchLibrary* pLibrary);
    ~CGuchEditDlg() override;

    BOOL OnInitDialog() override;
    // Adding: appends the chord to the library (asking first when its label
    // is there with another diagram) and stays open; changing: ends with OK.
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CGuitarChordChunk& GetChord() { return m_chord; }
    bool IsAddMode() const { return m_pLibrary != nullptr; }
    // Adding: "Add" is enabled exactly when the library lacks this chord.
    void UpdateOkButton();

    // The mouse on the diagram, in the diagram's client coordinates.
    void OnDiagramLButtonDown(CPoint point);
    void OnDiagramMouseMove(CPoint point);
    void OnDiagramLButtonUp(CPoint point);
    void OnDiagramRButtonDown(CPoint point);
    // The string and row under a point of the diagram (false outside it).
    bool HitTest(CPoint point, int* pString, int* pRow) const;

    // 1024..1026 choose a mouse tool; any other id unchecks all three.
    void SelectTool(int nTool);
    static int GetCurrentTool();
    void OnClear();
    void OnCopy();
    void OnPaste();

    Ui::CGuchEditDlg* Form() const;
    const CGuchCtrl& GetDiagram() const { return m_diagram; }

private:
    void InitFretControls();
    void InitLabelControls();
    std::optional<CGuchLabelControls> FormLabelControls() const override;
    void OnLabelChanged();
    void OnLabelButton(int nId);
    void OnStringsFretsChanged();
    void OnPositionChanged();
    void RequestUpdateOkButton();
    void Repaint();
    void ApplyToolCursor(int nCursor);

    UINT m_nTitle;
    CGuchLibrary* m_pLibrary;
    CGuchCtrl m_diagram;
    int m_nBarreStart = -1;
};

} // namespace qv
