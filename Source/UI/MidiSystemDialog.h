// "Measure Properties": the time signature, key and mode and the tempo of
// one column of a MIDI part, opened by a double click on the measure in a
// MIDI view's ruler. The tempo shown is the one in force at the column's
// start. After OK the view writes the values back as one undo step.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "UI/MidiSignatureDialog.h"

namespace qv {

class CMidiSystemDialog : public CMidiSignatureDialog, public CMidiSystemDialogIds {
    Q_OBJECT
public:
    CMidiSystemDialog(CMidiSystem* pSystem, CWnd* pParentWnd = nullptr);
    ~CMidiSystemDialog() override;
};

} // namespace qv
