// "Playback Setup": which outputs playback sends MIDI to, and the settings
// of the built-in sound devices. The ports are listed by letter (A-D the
// FluidSynth devices, E the VST device, then the system's ports), each with
// a check mark; the highlighted row's settings page stands on the right.
// Apply and OK store the checked ports by name in the settings store and
// switch the outputs to them; Cancel stores no port choice.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "MIDI/MidiOutputPorts.h"

#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/ScrollListBox.h"

#include <vector>

namespace Ui {
class CMidiDeviceDlg;
}

namespace qv {

class CMidiDeviceDialog : public CDialog, public CMidiDeviceDialogIds {
    Q_OBJECT
public:
    // The most ports the mask has bits for: the mapper and port indices 0-30.
    static constexpr int kMaxListedEntries = 32;

    explicit CMidiDeviceDialog(CWnd* pParentWnd = nullptr);
    ~CMidiDeviceDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnSelChange();
    void OnRefresh();
    // Stores the checked ports and switches the outputs to them.
    void Apply();
    // Whether the highlighted row is that port.
    bool IsPortSelected(int nPortIndex) const;

private:
    Ui::CMidiDeviceDlg* Form() const;
    void LoadPorts();
    void FillPortList();
    void UpdateSettingsPage();
    void UpdateTabStops();
    // The port index of the highlighted row, -2 when none is.
    int HighlightedPort() const;

    std::vector<CMidiPortInfo> m_ports;
    DWORD m_dwMask = 0;
    // The ports, letter and name, each with its box (control IDC_PORT_LIST).
    CCheckScrollListBox m_list;
};

} // namespace qv
