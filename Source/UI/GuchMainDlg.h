// The "Guitar Chord" dialog: where the chord of a chord symbol is chosen and
// the guitar-chord library is kept. The left half edits the chord's label
// (root, bass, tonality, extension, augmentation, display); the right half
// browses the library's variants of that label, shows the selected one's
// diagram and adds, changes, deletes, reorders and marks variants, and
// reaches the library files.
//
// The dialog works on its own working chord and its own library. Its caller
// gives the working chord the document's properties and a chord to start
// from, runs the dialog and, after OK, applies the working chord's record
// and display mode to the score itself. OK and Cancel both save a changed
// library to the user's file and remember the chord for the next opening.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChord.h"
#include "UI/GuchCtrl.h"
#include "UI/GuchLabelDialog.h"

namespace Ui {
class CGuchMainDlg;
}

namespace qv {

class CGuchMainDlg : public CGuchLabelDialog, public CGuchMainDlgIds {
    Q_OBJECT
public:
    // State bits.
    static constexpr DWORD kSkipIndexText = 0x1;
    static constexpr DWORD kSkipScaleText = 0x2;
    static constexpr DWORD kLibraryModified = 0x8000;
    static constexpr int kMinScale = 10;
    static constexpr int kMaxScale = 500;

    explicit CGuchMainDlg(CWnd* pParentWnd = nullptr);
    ~CGuchMainDlg() override;

    // The working chord takes the score chord's record; 1.
    int SetChord(const CGuitarChordChunk& chord);
    CGuitarChordChunk& GetWorkingChord() { return m_chord; }
    CGuchLibrary& GetLibrary() { return m_library; }
    int GetCurrentIndex() const { return m_nIndex; }
    bool IsLibraryModified() const { return (m_nState & kLibraryModified) != 0; }
    // Writes the library to the user's file when it was changed; TRUE then.
    BOOL SaveIfModified();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The buttons of the library half.
    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnReorder();
    void OnPrimary();
    void OnFile();
    // The label controls and the display list changed.
    void OnRebuildLabel();
    void OnLabelButton(int nId);
    void OnDisplayChanged();
    // Moving through the library.
    void OnSliderMoved(int nPosition);
    void OnIndexTextChanged();
    void OnScaleTextChanged();

    Ui::CGuchMainDlg* Form() const;
    const CGuchCtrl& GetDiagram() const { return m_diagram; }

private:
    std::optional<CGuchLabelControls> FormLabelControls() const override;
    void RefreshSliderAndSpin();
    void RefreshDiagram();
    void RefreshVariantLine();
    void RefreshButtons();
    void RefreshAll();
    void Reload();
    void SetIndexText(int nValue);
    void SetLongTonality(bool bLong);

    CGuchLibrary m_library;
    CGuchCtrl m_diagram;
    int m_nIndex = -1;
    DWORD m_nState = kSkipIndexText | kSkipScaleText;
};

// Registers the dialog as the one chord symbols in the score open (their
// change and the library look-up after transposing).
void RegisterGuitarChordDialog();

} // namespace qv
