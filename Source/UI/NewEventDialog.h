// "Create New Event": which kind of MIDI event to make (its status byte)
// and, for a controller or a meta event, which controller or meta type.
// The caller restricts the kinds offered with a mask before running it and
// makes the event itself after OK; the dialog changes nothing.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CNewEventDialog;
}

namespace qv {

class CNewEventDialog : public CDialog, public CNewEventDialogIds {
    Q_OBJECT
public:
    // Bits of the kinds mask.
    static constexpr WORD kKindNote = 0x0001;
    static constexpr WORD kKindNoteOff = 0x0002;
    static constexpr WORD kKindControl = 0x0004;
    static constexpr WORD kKindMeta = 0x0008;
    static constexpr WORD kKindSysEx = 0x0010;
    static constexpr WORD kKindProgram = 0x0020;
    static constexpr WORD kKindKeyPressure = 0x0040;
    static constexpr WORD kKindChannelPressure = 0x0080;
    static constexpr WORD kKindPitchBend = 0x0100;
    static constexpr WORD kAllKinds = 0x7FFF;

    static constexpr int kStatusControl = 176;
    static constexpr int kStatusMeta = 255;

    explicit CNewEventDialog(CWnd* pParentWnd = nullptr);
    ~CNewEventDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    // The subtypes of the chosen kind, or none (the combo and its label
    // disabled) for kinds without.
    void OnEventTypeChange();

    CStatic m_labelSubtype;
    CComboBox m_comboType;
    CComboBox m_comboSubtype;
    // In: the kinds offered (bits above).
    WORD m_wAllowedKinds = kAllKinds;
    // In: the kind preselected; out: the status chosen, 0 for none.
    int m_nStatus = 0;
    // Out: the controller number or meta type; 0 for other kinds.
    int m_nSubtype = 0;
    // The model plays a score, and the event goes to its control track:
    // then only tempo and time signatures are offered there.
    BOOL m_bLinkedToScore = FALSE;
    BOOL m_bControlTrack = FALSE;

private:
    bool m_bReady = false;
};

} // namespace qv
