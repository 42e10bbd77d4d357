/*
 * Fills the shared signature dialog for one column before it opens: time signature, key and mode
 * from the column, the tempo in force one tick after its start from the column's file.
 */
#include "UI/MidiSystemDialog.h"

#include "MIDI/MidiSystem.h"

#include "ui_MidiSystemDialog.h"

namespace qv {

CMidiSystemDialog::CMidiSystemDialog(CMidiSystem* pSystem, CWnd* pParentWnd) : CMidiSignatureDialog(IDD, pParentWnd)
{
    ReadSignature(pSystem);
    ReadTempo(pSystem != nullptr ? pSystem->GetMidi() : nullptr, pSystem != nullptr ? pSystem->GetStart() + 1 : 1);
    SetWidthPolicy(kSizePolicyFixed);
    RegisterFormFactory<Ui::CMidiSystemDialog>(
        [this](Ui::CMidiSystemDialog& ui, QVQtDialog*) { TagSignatureControls(ui); });
}

CMidiSystemDialog::~CMidiSystemDialog()
{
    DestroyWindow();
}

} // namespace qv
