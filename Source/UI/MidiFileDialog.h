// "File Settings": the settings of a MIDI model as a whole, read from the
// first column of one of its parts: time signature, key and mode, tempo,
// the time base (ticks per quarter) and, for a model that plays a score,
// the score's instrument identification system. After OK the caller
// (CMidiView::EditFileSettings) writes them back as one undo step.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "UI/MidiSignatureDialog.h"

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CMidiPart;

class CMidiFileDialog : public CMidiSignatureDialog, public CMidiFileDialogIds {
    Q_OBJECT
public:
    // The melodic instrument bank kinds offered, 0 to 6.
    static constexpr int kIdSystemCount = 7;

    CMidiFileDialog(CMidiPart* pPart, CWnd* pParentWnd = nullptr);
    ~CMidiFileDialog() override;

    void DoDataExchange(CDataExchange* pDX) override;
    // A time base that is no number of at least 1 keeps the dialog open,
    // with a beep and the text selected.
    void OnOK() override;

    // The time base typed or chosen (0 when the text holds no number).
    int GetTimeBase() const;
    int GetIdSystem() const { return m_nIdSystem; }

    CComboBox m_comboTimeBase;
    CString m_strTimeBase;
    int m_nIdSystem = 0;
};

} // namespace qv
