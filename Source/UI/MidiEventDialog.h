// The dialog that edits one event of a MIDI model: the event names its
// parameters, each parameter brings its own editor (an edit or a list),
// and the dialog shows a labelled row for each of the first nine; rows the
// event has no parameter for stay hidden. OK applies every changed value
// in one step "Change midi event" (no step when nothing changed); Cancel
// changes nothing; the optional Delete button only reports that the user
// asked for the deletion (result 2016), which the caller carries out.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

#include <vector>

namespace Ui {
class CMidiEventDialog;
}

namespace qv {

class CMidiParam;
class CMidiTrackEvent;

class CMidiEventDialog : public CDialog, public CMidiEventDialogIds {
    Q_OBJECT
public:
    static constexpr int kSlots = 10;

    // The time mode: 1 shows and edits nominal times, 0 performed ones.
    CMidiEventDialog(CMidiTrackEvent* pEvent, CWnd* pParentWnd = nullptr, bool bDeletable = false,
                     int nTimeMode = 0);
    ~CMidiEventDialog() override;

    BOOL OnInitDialog() override;
    // A refused value beeps and keeps the dialog open on its editor.
    void OnOK() override;
    void OnCancel() override;
    void OnDelete();

    Ui::CMidiEventDialog* Form() const;
    // Whether OK applied a change (the views are then refreshed).
    bool HasChanged() const { return m_bChanged; }

private:
    void ReleaseEditors();

    CMidiTrackEvent* m_pEvent; // not owned
    bool m_bDeletable;
    int m_nTimeMode;
    bool m_bChanged = false;
    std::vector<CMidiParam*> m_params; // owned while the dialog is open
    std::vector<CWnd*> m_editors;      // owned while the dialog is open
};

} // namespace qv
