/*
 * Passes the dialog's chord to the label controls of its form, and does nothing while there is no
 * form, except in LabelControls.
 */
#include "UI/GuchLabelDialog.h"

#include <utility>

namespace qv {

CGuchLabelControls CGuchLabelDialog::LabelControls() const
{
    return *FormLabelControls();
}

void CGuchLabelDialog::ShowLabel()
{
    if (std::optional<CGuchLabelControls> controls = FormLabelControls()) {
        // The old value is put back instead of false, so a fill inside a longer one leaves the
        // outer guard on.
        const bool bFilling = std::exchange(m_bFilling, true);
        controls->Show(m_chord);
        m_bFilling = bFilling;
    }
}

void CGuchLabelDialog::UpdatePreview()
{
    if (std::optional<CGuchLabelControls> controls = FormLabelControls())
        controls->ShowPreview(m_chord);
}

void CGuchLabelDialog::RefreshTonality()
{
    if (std::optional<CGuchLabelControls> controls = FormLabelControls()) {
        const bool bFilling = std::exchange(m_bFilling, true);
        controls->RefreshTonalityItems(m_chord);
        m_bFilling = bFilling;
    }
}

} // namespace qv
