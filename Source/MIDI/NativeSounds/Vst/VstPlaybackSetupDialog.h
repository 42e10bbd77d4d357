// The "VST Playback Setup" dialog: the list of instrument plug-ins in use
// (property 1824), of which the device plays the first. Add and Change take
// a library the user chooses, probe it and list it by the instrument's name;
// a library that is no VST instrument is refused with a message. Move up,
// Move down and Remove arrange the list; OK stores it in the form the host
// reads, the top entry marked as the one to play. "Default Plugins" puts
// back the default list. GUI thread only.
#pragma once

#include "Mac/MacMFC/Dialogs/Dialog.h"

class QListWidget;
class QListWidgetItem;

namespace qv {

class CVstPlaybackSetupDialog : public CDialog {
    Q_OBJECT
public:
    explicit CVstPlaybackSetupDialog(CWnd* pParentWnd = nullptr);
    ~CVstPlaybackSetupDialog() override;

    // Lists the stored plug-ins, the one that plays first.
    BOOL OnInitDialog() override;
    // Stores the list as shown, then OK.
    void OnOK() override;

    void OnAdd();
    void OnChange();
    void OnMoveUp();
    void OnMoveDown();
    void OnRemove();
    void OnDefaultPlugins();

private:
    QListWidget* GetList() const;
    // Fills the list from a text in the form of 1824.
    void Fill(const CString& strText);
    // Asks for a library and probes it; its entry's piece, or empty (the
    // refusal shown) when there is none to take.
    QString ChooseInstrument();
    void Move(int nBy);
};

} // namespace qv
