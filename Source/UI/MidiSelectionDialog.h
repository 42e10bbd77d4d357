// "Select": marks a range of a MIDI model for the MIDI views: a set of
// tracks, a time span (or the whole length) and a set of voices (the score's
// four voices for a model that plays a score, else the sixteen channels).
// On OK the model's old range marks are cleared and the chosen tracks'
// measures and events in the span and voices are marked; Cancel leaves the
// marks alone. The marks are no undo step. Times are typed (a text that is
// no time is taken back with a beep) or stepped with the arrows beside
// them; leaving an edit snaps the time to the opening view's grid and keeps
// it within the model's length, and "To" never stays before "From".
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/MidiCheckedEdit.h"

namespace Ui {
class CMidiSelectionDialog;
}

namespace qv {

class CMidi;
class CMidiTrack;

class CMidiSelectionDialog : public CDialog, public CMidiSelectionDialogIds {
    Q_OBJECT
public:
    CMidiSelectionDialog(CMidi* pMidi, CWnd* pParentView);
    ~CMidiSelectionDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

    void OnFullTime();
    void OnAllVoices();
    void OnAllTracks();
    void OnSelectAll();
    void OnTracksSelChange();
    void OnVoicesSelChange();
    void OnTimeFromUpdate();
    void OnTimeToUpdate();
    void OnTimeFromKillFocus();
    void OnTimeToKillFocus();

    CListBox m_listVoices;
    CScrollBar m_scrollFrom;
    CScrollBar m_scrollTo;
    CEdit m_editFrom;
    CEdit m_editTo;
    CString m_strFrom;
    CString m_strTo;
    CListBox m_listTracks;
    int m_nAllTracks = 0;
    int m_nFullTime = 0;
    int m_nAllVoices = 0;
    CMidi* m_pMidi;
    // The row the time edits keep selected; none: all rows.
    CMidiTrack* m_pPreferredTrack = nullptr;
    int m_nFrom = -1;
    int m_nTo = -1;
    int m_nMinimum = -1;
    int m_nMaximum = -1;
    // Bit i: voice row i; all bits: every voice.
    DWORD m_dwVoiceMask = DWORD(-1);

private:
    int ParseTime(const QString& strText) const;
    // The time limited to the minimum and the maximum (each when set).
    int Limit(int nTime) const;
    // A time read from an edit or stepped: snapped, limited and stored as
    // the from (bFrom) or to time, the other end following so that to is
    // never before from.
    void TakeTime(bool bFrom, int nTime);
    void ShowTimeFrom();
    void ShowTimeTo();
    // "Full" and the track rows in step with the span.
    void SyncChecks();
    void SelectAllRows(CListBox& list, bool bSelect);
    // Checks or clears the box without running its handler.
    void SetCheckQuietly(int nID, int nCheck);

    CMidiCheckedEdit m_fromText{[this](const QString& s) { return ParseTime(s) >= 0; }};
    CMidiCheckedEdit m_toText{[this](const QString& s) { return ParseTime(s) >= 0; }};
    // Set while the dialog changes the lists itself.
    bool m_bSyncing = false;
};

} // namespace qv
