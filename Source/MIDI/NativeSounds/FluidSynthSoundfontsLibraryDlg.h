// The "Soundfonts Library" dialog: the list of soundfont files the user
// chooses a device's soundfont from. Add appends a chosen ".sf2" file,
// Remove takes out the current one, Reset stores the built-in list at once;
// OK stores the list as shown, Cancel keeps the stored list.
// GUI thread only.
#pragma once

#include "MIDI/NativeSounds/FluidSynthSettings.h"

#include "Mac/MacMFC/Dialogs/Dialog.h"

class QListWidget;

namespace qv {

class CFluidSynthSoundfontsLibraryDlg : public CDialog {
    Q_OBJECT
public:
    explicit CFluidSynthSoundfontsLibraryDlg(CWnd* pParentWnd = nullptr);
    ~CFluidSynthSoundfontsLibraryDlg() override;

    // Fills the list from the library.
    BOOL OnInitDialog() override;
    // Stores the list's files in their order, then OK.
    void OnOK() override;

    void OnAdd();
    void OnRemove();
    void OnReset();

private:
    QListWidget* GetList() const;

    CFluidSynthSoundfontsManager m_library;
};

} // namespace qv
