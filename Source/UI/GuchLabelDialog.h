// CGuchLabelDialog: a dialog that edits its chord's label in the shared
// label controls (the guitar-chord dialog and the chord editor). Filling the
// controls from the chord keeps the dialog's own change handlers quiet
// (m_bFilling), and nothing is filled before the dialog's form exists.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/GuitarChord.h"
#include "UI/GuchLabelControls.h"

#include <optional>

namespace qv {

class CGuchLabelDialog : public CDialog {
public:
    using CDialog::CDialog;

protected:
    // The form's label controls; none before the form exists.
    virtual std::optional<CGuchLabelControls> FormLabelControls() const = 0;
    // The same where the form is known to exist.
    CGuchLabelControls LabelControls() const;

    // Every label control and the preview from the chord.
    void ShowLabel();
    void UpdatePreview();
    // The tonality items in the chord's form, and the preview.
    void RefreshTonality();

    CGuitarChordChunk m_chord;
    // Set while the controls are filled from the chord.
    bool m_bFilling = false;
};

} // namespace qv
