// "Track Properties": one track of a MIDI part, opened from the overview's
// track column. The user renames the track, deletes it, appends a new track
// to its part, or opens its piano roll or event list. The dialog carries
// each action out itself in the document's transaction, one undo step per
// change; every action button ends the dialog through OK, so an edited
// name is kept whichever button closes it, and only Cancel drops it.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace Ui {
class CMidiTrackDialog;
}

namespace qv {

class CDocument;
class CMidiTrack;
class CTransaction;

class CMidiTrackDialog : public CDialog, public CMidiTrackDialogIds {
    Q_OBJECT
public:
    // Undo labels.
    static constexpr int kLabelRename = IDS_UNDO_CHANGE_STAFF_NAME;      // "Change staff name"
    static constexpr int kLabelRemoveTrack = IDS_UNDO_REMOVE_MIDI_TRACK; // "Remove midi track"
    static constexpr int kLabelAddTrack = IDS_UNDO_ADD_MIDI_TRACK;    // "Add midi track"

    explicit CMidiTrackDialog(CWnd* pParentWnd = nullptr);
    ~CMidiTrackDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // A changed name becomes one undo step; the views refresh either way.
    void OnOK() override;

    void OnDeleteTrack();
    void OnNewTrack();
    void OnPianoRoll();
    void OnEventList();
    void OnNameSetFocus();

    CButton m_btnPianoRoll;
    CButton m_btnNew;
    CButton m_btnEventList;
    CButton m_btnDelete;
    CEdit m_editName;
    CString m_strName;
    // Set by the caller before the dialog runs; not owned. After Delete
    // Track it is null, after New Track the new track.
    CMidiTrack* m_pTrack = nullptr;
    CTransaction* m_pTransaction = nullptr;

private:
    void OpenView(int nKind);
    void RefreshViews() const;
    bool CanRemove() const;
    bool CanAppend() const;

    CDocument* m_pDocument = nullptr;
};

} // namespace qv
